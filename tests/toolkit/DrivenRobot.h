#ifndef TOLVANE_TESTS_TOOLKIT_DRIVENROBOT_H
#define TOLVANE_TESTS_TOOLKIT_DRIVENROBOT_H

#include "LoopbackClientRun.h"
#include "OvClientBase.h"
#include "OvQClientRobotCommander.h"
#include "OvQRobotData.h"
#include "ScriptedRobotServer.h"
#include "TestNetworkedRobot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

/// A request the server received: its name and its values as text (the
/// plain drive's two 16-bit fields as numbers, the ratio drive's four
/// doubles as the commander writes them, nothing for a stop).
typedef std::pair<std::string, std::vector<std::string>> DriveRequest;

inline DriveRequest driveRequest(int translation, int rotation)
{
  return {"driveJoystick", {std::to_string(translation), std::to_string(rotation)}};
}

inline DriveRequest ratioRequest(const char *translation, const char *rotation, const char *throttle,
                                 const char *lateral)
{
  return {"ratioDrive", {translation, rotation, throttle, lateral}};
}

/// A networked robot whose robot data the test hands it, so that it can
/// report lateral motion.
class DriveTestRobot : public TestNetworkedRobot
{
public:
  using TestNetworkedRobot::TestNetworkedRobot;
  OvQRobotData *getRobotData() override { return robotData; }
  /// Up once started, as a connected robot is: the stop of all robots
  /// reaches it.
  bool isInitialized() const override { return isUp; }
  OvQRobotData *robotData = nullptr; // not owned
  bool isUp = false;
};

/// A scripted robot server and a client connected to it over loopback, whose
/// commander writes a robot's drive and stop requests to the server, and
/// what the server received of them. Offer the names, then start().
///
///   DriveLink link;
///   link.offer({"ratioDrive", "stop"});
///   ASSERT_NO_FATAL_FAILURE(link.start());
///   robot.useCommander(link.makeCommander(robot.robotId()));
///   ... drive it ...
///   EXPECT_EQ(link.received(), (std::vector<DriveRequest>{ratioRequest("100", "0", "50", "0")}));
class DriveLink
{
public:
  DriveLink() = default;
  ~DriveLink()
  {
    clientRun.stop();
    server.stop();
  }
  DriveLink(const DriveLink &) = delete;
  DriveLink &operator=(const DriveLink &) = delete;

  void offer(const std::vector<std::string> &names)
  {
    for (const std::string &name : names)
      server.offer(name);
    server.offer("marker");
  }

  /// Starts the server and connects the client. Check with
  /// ASSERT_NO_FATAL_FAILURE.
  void start()
  {
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(clientRun.start(server.port()));
  }

  /// A commander for the robot that knows what the server offers; the
  /// caller hands it to the robot's toolkit.
  OvQClientRobotCommander *makeCommander(int robotId)
  {
    return new OvQClientRobotCommander(robotId, QStringLiteral("localhost"), &client);
  }

  /// The drive and stop requests the server received, once everything the
  /// client sent so far has arrived.
  std::vector<DriveRequest> received()
  {
    waitForAllSent();
    return arrived();
  }

  /// How many requests of the name (a custom command goes out under its
  /// own name) the server received, once everything the client sent so far
  /// has arrived.
  size_t receivedCount(const std::string &name)
  {
    waitForAllSent();
    return server.onceCount(name);
  }

  /// Waits until everything the client sent so far has arrived.
  void waitForAllSent()
  {
    const size_t before = server.countCommand(server.commandOf("marker"));
    client.requestOnce("marker", nullptr, true);
    EXPECT_TRUE(server.waitForCommand(server.commandOf("marker"), before + 1));
  }

  /// The drive and stop requests that have arrived so far.
  std::vector<DriveRequest> arrived() const
  {
    std::vector<DriveRequest> requests;
    for (const ScriptedPacket &packet : server.packets())
    {
      WireReader reader(packet.data);
      if (isCommand(packet, "driveJoystick"))
      {
        const int translation = reader.i16();
        const int rotation = reader.i16();
        requests.push_back(driveRequest(translation, rotation));
      }
      else if (isCommand(packet, "ratioDrive"))
      {
        DriveRequest request{"ratioDrive", {}};
        for (int i = 0; i < 4; ++i)
          request.second.push_back(reader.str());
        requests.push_back(request);
      }
      else if (isCommand(packet, "stop"))
      {
        requests.push_back({"stop", {}});
      }
    }
    return requests;
  }

  ScriptedRobotServer server;
  OvClientBase client;
  LoopbackClientRun clientRun{client};

private:
  bool isCommand(const ScriptedPacket &packet, const std::string &name) const
  {
    const std::uint16_t command = server.commandOf(name);
    return command != 0 && packet.command == command;
  }
};

/// A robot on its own drive link, registered with the environment (and the
/// current robot while it lives), whose commander writes the drive and stop
/// requests to the server. Offer the names, then start().
///
///   DrivenRobot robot(57);
///   robot.offer({"ratioDrive", "stop"});
///   ASSERT_NO_FATAL_FAILURE(robot.start());
///   ... drive it ...
///   EXPECT_EQ(robot.received(), (std::vector<DriveRequest>{ratioRequest("100", "0", "50", "0")}));
class DrivenRobot : public DriveLink
{
public:
  explicit DrivenRobot(int robotId) : robot(std::make_unique<DriveTestRobot>(robotId)) {}
  /// The connection ends before the robot goes.
  ~DrivenRobot()
  {
    clientRun.stop();
    server.stop();
  }

  /// Connects and gives the robot a commander that knows what the server
  /// offers. Check with ASSERT_NO_FATAL_FAILURE.
  void start()
  {
    ASSERT_NO_FATAL_FAILURE(DriveLink::start());
    robot->setRobotCommander(makeCommander(robot->robotId()));
    robot->isUp = true;
  }

  std::unique_ptr<DriveTestRobot> robot;
};

#endif // TOLVANE_TESTS_TOOLKIT_DRIVENROBOT_H
