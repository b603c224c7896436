// A scripted robot server to run the client against, by hand or from the
// start-up tests and benchmarks:
//
//   scripted_robot_server [--count N] [--user NAME --password TEXT] [--map] [--move] [--full]
//
// Starts N servers (1 by default) that each play the usual robot on a free
// loopback port, prints "port <n>" for each and then "ready", and runs until
// its standard input closes (Ctrl-D by hand). On the way out it prints, per
// server, whether a login came and was accepted. Without --user every login
// is accepted.
//
//   --map   the robot serves a small map: a room of 8 x 6 m with three goals
//           and a dock (ScriptedRobotServer::knownMapText())
//   --move  the robot drives a slow circle in that room, a new pose at every
//           interval the client asks for (ScriptedRobotServer::knownCircle())
//   --full  the robot offers every feature the scripted robot has: the
//           commands, status channels, docking, mapping and comm monitor of
//           ScriptedRobotServer::offerEveryFeature()
#include "ScriptedRobotServer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

int main(int argc, char **argv)
{
  int count = 1;
  std::string user;
  std::string password;
  bool isCredentials = false;
  ScriptedRobotServer::Profile profile;
  for (int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--count" && hasValue)
      count = std::atoi(argv[++i]);
    else if (arg == "--user" && hasValue)
    {
      user = argv[++i];
      isCredentials = true;
    }
    else if (arg == "--password" && hasValue)
      password = argv[++i];
    else if (arg == "--map")
      profile.hasMap = true;
    else if (arg == "--move")
      profile.isMoving = true;
    else if (arg == "--full")
      profile.hasEveryFeature = true;
    else
    {
      std::fprintf(stderr, "usage: %s [--count N] [--user NAME --password TEXT] [--map] [--move] [--full]\n",
                   argv[0]);
      return 2;
    }
  }
  if (count < 1 || count > 500)
  {
    std::fprintf(stderr, "%s: --count must be from 1 to 500\n", argv[0]);
    return 2;
  }

  std::vector<std::unique_ptr<ScriptedRobotServer>> servers;
  for (int i = 0; i < count; ++i)
  {
    auto server = std::make_unique<ScriptedRobotServer>();
    if (isCredentials)
      server->setCredentials(user, password);
    server->offerRobotProfile(profile);
    if (!server->start())
    {
      std::fprintf(stderr, "%s: could not start a server\n", argv[0]);
      return 1;
    }
    std::printf("port %d\n", server->port());
    servers.push_back(std::move(server));
  }
  std::printf("ready\n");
  std::fflush(stdout);

  char buffer[256];
  while (read(STDIN_FILENO, buffer, sizeof buffer) > 0)
  {
  }

  for (size_t i = 0; i < servers.size(); ++i)
  {
    ScriptedRobotServer &server = *servers[i];
    const char *login = !server.loginReceived() ? "none" : server.loginAccepted() ? "accepted" : "rejected";
    std::printf("login %zu %s %s\n", i, login, server.loginUser().c_str());
    server.stop();
  }
  std::fflush(stdout);
  return 0;
}
