// A scripted robot server to run the client against, by hand or from the
// start-up tests and benchmarks:
//
//   scripted_robot_server [--count N] [--user NAME --password TEXT] [--map] [--move] [--full]
//                         [--login-delay MS] [--data-delay MS] [--delay-from N] [--config N]
//                         [--log-commands FILE] [--refuse N] [--plain-from N] [--camera]
//                         [--motd TEXT] [--popups] [--other-map-from N]
//
// Starts N servers (1 by default, at most 1,000) that each play the usual
// robot on a free loopback port, prints "port <n>" for each and then
// "ready", and runs until its standard input closes (Ctrl-D by hand). Each
// server holds five descriptors and a thread of its own: the open-file limit
// is raised to the hard limit first, and a count that does not fit under it
// is refused before any server starts. On the way out it prints, per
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
//   --login-delay MS
//           each server answers a login MS milliseconds late, as a robot
//           on a slow link does: the client's connection is on its way in
//           that long (a "lose" meanwhile leaves the login unanswered)
//   --data-delay MS
//           each server holds its answers to the client's first data
//           request MS milliseconds back, as a robot with a large map does:
//           the client is connected and waits for its data that long
//           (a "lose" meanwhile ends the wait unanswered)
//   --delay-from N
//           the delays apply to the servers from the Nth on (counted from
//           0; 0 by default, every server): the robots before it are quick
//   --log-commands FILE
//           every packet a client sends to any of the servers is written to
//           FILE as it arrives, a line each: the wall-clock time in seconds
//           (microseconds after the point), the server's number (from 0),
//           the command's name (its number when the server does not offer
//           it) and, for the drives, their values: "ratioDrive" its four
//           texts, "driveJoystick" its translation and rotation, the
//           camera moves their pan, tilt and zoom in hundredths
//   --config N
//           the first N servers also serve a small configuration (a "Main"
//           section with a port and a name) that the client can edit; the
//           others offer none
//   --refuse N
//           server N (counted from 0) has a user table of its own that
//           knows nobody: it turns every login away as a wrong user or
//           password (reason 1)
//   --plain-from N
//           --full does not apply to the servers from the Nth on (counted
//           from 0): their robots offer no status channels, as a robot that
//           serves its pose and map only
//   --camera
//           the robot has a pan-tilt-zoom camera "ptz" with video
//           (ScriptedRobotServer::knownCamera(); from the second server on
//           the wider model knownWideCamera(), which stands beyond the
//           first one's ranges): its ranges and position are answered as
//           the client asks for them, each in its own time, and it is moved
//           with "ptz_setCameraAbs", "ptz_setCameraRel", "ptz_setCameraPct"
//           and "ptz_resetCamera"
//
//   --motd TEXT
//           the robot has a message of the day, TEXT at first ("" for none):
//           it answers "getMOTD" with it, announces each change with
//           "MOTDUpdated", and accepts "setMOTD" (its text becomes the
//           message, answered as done)
//   --popups
//           the robot can put up pop-up boxes on its client ("popupCreate",
//           "popupClose"; the client's answer comes as "popupClicked",
//           logged with the box's id and the button): see "popup" below
//   --other-map-from N
//           with --map, the servers from the Nth on (counted from 0) serve
//           another map: the same room under the name "scripted-annex.map",
//           without its goal "Kitchen"
//
// A line "lose <n>" on the standard input closes the connection of server n
// (from 0) to its client, as a link that breaks. With --popups, a line
// "popup <n> <text>" has server n ask its client a question with that text
// (buttons Yes and No; ids count up from 1 per server).
#include "ConfigServingRobotServer.h"
#include "OvFileLimit.h"
#include "ScriptedRobotServer.h"

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sys/time.h>
#include <unistd.h>

namespace {
const int MAX_COUNT = 1000;
// A server's listening, UDP and client sockets and its wake-up pipe.
const int DESCRIPTORS_PER_SERVER = 5;
// The standard streams and whatever the libraries open.
const int OTHER_DESCRIPTORS = 16;

/// Whether the request name is one of a camera's moves, which carry pan,
/// tilt and zoom.
bool isCameraMove(const std::string &name)
{
  for (const char *key : {"setCameraAbs", "setCameraRel", "setCameraPct"})
  {
    const std::string suffix = std::string("_") + key;
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      return true;
  }
  return false;
}

/// The command log shared by every server's thread: one line per packet,
/// flushed at once so that a reader sees it while the servers run.
class CommandLog
{
public:
  explicit CommandLog(std::FILE *file) : myFile(file) {}
  ~CommandLog()
  {
    if (myFile != nullptr)
      std::fclose(myFile);
  }
  CommandLog(const CommandLog &) = delete;
  CommandLog &operator=(const CommandLog &) = delete;

  void write(int serverIndex, const ScriptedRobotServer &server, const ScriptedPacket &packet)
  {
    timeval now;
    gettimeofday(&now, nullptr);
    std::string name = server.nameOf(packet.command);
    if (name.empty())
      name = std::to_string(packet.command);
    std::string values;
    WireReader reader(packet.data);
    if (name == "ratioDrive")
      for (int i = 0; i < 4; ++i)
        values += " " + reader.str();
    else if (name == "driveJoystick")
    {
      const int translation = reader.i16();
      const int rotation = reader.i16();
      values = " " + std::to_string(translation) + " " + std::to_string(rotation);
    }
    else if (isCameraMove(name))
    {
      for (int i = 0; i < 3; ++i)
        values += " " + std::to_string(reader.i16());
    }
    else if (name == "popupClicked")
    {
      const unsigned id = reader.u32();
      const int button = static_cast<std::int8_t>(reader.u8());
      values = " " + std::to_string(id) + " " + std::to_string(button);
    }
    std::lock_guard<std::mutex> lock(myMutex);
    std::fprintf(myFile, "%ld.%06ld %d %s%s\n", static_cast<long>(now.tv_sec), static_cast<long>(now.tv_usec),
                 serverIndex, name.c_str(), values.c_str());
    std::fflush(myFile);
  }

private:
  std::mutex myMutex;
  std::FILE *myFile;
};

/// The known room under another name, without its goal "Kitchen": a map that
/// differs from the others' in a goal that an installation may be set at.
void offerOtherMap(ScriptedRobotServer &server)
{
  std::string text = ScriptedRobotServer::knownMapText();
  const size_t kitchen = text.find("\"Kitchen\"");
  if (kitchen != std::string::npos)
  {
    const size_t start = text.rfind('\n', kitchen);
    const size_t end = text.find('\n', kitchen);
    text.erase(start == std::string::npos ? 0 : start + 1,
               end == std::string::npos ? std::string::npos : end - (start == std::string::npos ? 0 : start + 1) + 1);
  }
  server.offerMap(text, "scripted-annex.map");
}

/// A question box with the text, buttons Yes and No, Yes by default and
/// No for Escape, as a robot's own pop-up.
void sendQuestion(ScriptedRobotServer &server, std::uint32_t id, const std::string &text)
{
  server.send("popupCreate", ScriptedRobotServer::popup(id, "Robot question", text, {"Yes", "No"}, 0, 1, 4,
                                                        "question" + std::to_string(id)));
}
} // namespace

int main(int argc, char **argv)
{
  int count = 1;
  std::string user;
  std::string password;
  bool isCredentials = false;
  int loginDelayMs = 0;
  int dataDelayMs = 0;
  int delayFrom = 0;
  std::string commandLogName;
  int configCount = 0;
  int refusing = -1;
  int plainFrom = -1;
  ScriptedRobotServer::Profile profile;
  bool hasCamera = false;
  bool hasMotd = false;
  std::string motd;
  bool hasPopups = false;
  int otherMapFrom = -1;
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
    else if (arg == "--login-delay" && hasValue)
      loginDelayMs = std::atoi(argv[++i]);
    else if (arg == "--data-delay" && hasValue)
      dataDelayMs = std::atoi(argv[++i]);
    else if (arg == "--delay-from" && hasValue)
      delayFrom = std::atoi(argv[++i]);
    else if (arg == "--log-commands" && hasValue)
      commandLogName = argv[++i];
    else if (arg == "--config" && hasValue)
      configCount = std::atoi(argv[++i]);
    else if (arg == "--refuse" && hasValue)
      refusing = std::atoi(argv[++i]);
    else if (arg == "--plain-from" && hasValue)
      plainFrom = std::atoi(argv[++i]);
    else if (arg == "--camera")
      hasCamera = true;
    else if (arg == "--motd" && hasValue)
    {
      hasMotd = true;
      motd = argv[++i];
    }
    else if (arg == "--popups")
      hasPopups = true;
    else if (arg == "--other-map-from" && hasValue)
      otherMapFrom = std::atoi(argv[++i]);
    else
    {
      std::fprintf(stderr,
                   "usage: %s [--count N] [--user NAME --password TEXT] [--map] [--move] [--full]"
                   " [--login-delay MS] [--data-delay MS] [--delay-from N] [--config N]"
                   " [--log-commands FILE] [--refuse N] [--plain-from N] [--camera] [--motd TEXT]"
                   " [--popups] [--other-map-from N]\n",
                   argv[0]);
      return 2;
    }
  }
  if (count < 1 || count > MAX_COUNT)
  {
    std::fprintf(stderr, "%s: --count must be from 1 to %d\n", argv[0], MAX_COUNT);
    return 2;
  }
  OvFileLimit::raiseToHard();
  const long room = OvFileLimit::roomFor(DESCRIPTORS_PER_SERVER, OTHER_DESCRIPTORS);
  if (room < count)
  {
    std::fprintf(stderr, "%s: the open-file limit %ld leaves room for %ld servers, not %d\n", argv[0],
                 OvFileLimit::getSoft(), room, count);
    return 1;
  }

  std::unique_ptr<CommandLog> commandLog;
  if (!commandLogName.empty())
  {
    std::FILE *file = std::fopen(commandLogName.c_str(), "a");
    if (file == nullptr)
    {
      std::fprintf(stderr, "%s: cannot open %s for the command log\n", argv[0], commandLogName.c_str());
      return 1;
    }
    commandLog = std::make_unique<CommandLog>(file);
  }

  // The log outlives the servers: they stop (and their threads end) before
  // main returns.
  std::vector<std::unique_ptr<ScriptedRobotServer>> servers;
  for (int i = 0; i < count; ++i)
  {
    std::unique_ptr<ScriptedRobotServer> server;
    if (i < configCount)
    {
      auto configServer = std::make_unique<ConfigServingRobotServer>();
      configServer->serveConfig({{"Main", "", {ConfigServingRobotServer::intParam("Port", 7272, 7272, 1, 65535),
                                               ConfigServingRobotServer::stringParam("Name", "robot", "robot")}}});
      server = std::move(configServer);
    }
    else
      server = std::make_unique<ScriptedRobotServer>();
    if (i == refusing)
      server->setReject(1);
    else if (isCredentials)
      server->setCredentials(user, password);
    ScriptedRobotServer::Profile robotProfile = profile;
    if (plainFrom >= 0 && i >= plainFrom)
      robotProfile.hasEveryFeature = false;
    server->offerRobotProfile(robotProfile);
    if (hasCamera)
      server->offerCameras({i == 0 ? ScriptedRobotServer::knownCamera() : ScriptedRobotServer::knownWideCamera()});
    if (robotProfile.hasMap && otherMapFrom >= 0 && i >= otherMapFrom)
      offerOtherMap(*server);
    if (hasMotd)
      server->offerMessageOfTheDay(motd);
    if (hasPopups)
      server->offerPopups();
    const bool isDelayed = i >= delayFrom;
    if (isDelayed && dataDelayMs > 0)
      server->setFirstRequestDelay(dataDelayMs);
    if (isDelayed && loginDelayMs > 0)
      server->setLoginDelay(loginDelayMs);
    if (commandLog)
    {
      CommandLog *log = commandLog.get();
      const ScriptedRobotServer *robotServer = server.get();
      server->setPacketObserver([log, i, robotServer](ScriptedServer &, const ScriptedPacket &packet) {
        log->write(i, *robotServer, packet);
      });
    }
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

  // Lines on the standard input: "lose <n>" closes server n's client
  // connection as a lost link would (no shutdown notice first).
  std::map<int, std::uint32_t> lastPopupIds;
  std::string pending;
  char buffer[256];
  ssize_t readCount;
  while ((readCount = read(STDIN_FILENO, buffer, sizeof buffer)) > 0)
  {
    pending.append(buffer, static_cast<size_t>(readCount));
    size_t end;
    while ((end = pending.find('\n')) != std::string::npos)
    {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (hasPopups && line.compare(0, 6, "popup ") == 0)
      {
        char *textStart = nullptr;
        const long index = std::strtol(line.c_str() + 6, &textStart, 10);
        if (index >= 0 && index < count && textStart != nullptr)
        {
          const std::string text = *textStart == ' ' ? std::string(textStart + 1) : std::string(textStart);
          sendQuestion(*servers[static_cast<size_t>(index)], ++lastPopupIds[static_cast<int>(index)], text);
        }
        continue;
      }
      if (line.compare(0, 5, "lose ") != 0)
        continue;
      const int index = std::atoi(line.c_str() + 5);
      if (index >= 0 && index < count)
        servers[static_cast<size_t>(index)]->closeClient();
    }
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
