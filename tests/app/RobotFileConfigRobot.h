#ifndef TOLVANE_TESTS_APP_ROBOTFILECONFIGROBOT_H
#define TOLVANE_TESTS_APP_ROBOTFILECONFIGROBOT_H

#include "OvQConfigData.h"

#include "ConfigServingRobotServer.h"
#include "RobotToolkitTestSupport.h"

#include <QString>

#include <string>

/// A robot whose configuration names a file on the robot, for the
/// configuration editor the program opens: the scripted configuration server
/// serves the section "Navigation" with the map file (a "RobotFile"
/// parameter offering map files) beside an ordinary number, and offers the
/// robot's file listing (of empty folders) and download, so that the robot
/// file box may browse; a networked toolkit connects to it over loopback and
/// is the current robot.
///
///   RobotFileConfigRobot robot;
///   ASSERT_TRUE(robot.connect());
///   ... a window or dialog for robot.robotId() ...
///   robot.release();   // after the widgets that show it
class RobotFileConfigRobot : public RobotToolkitTestT<OvQClientRobotToolkit>
{
public:
  static constexpr int WAIT_MS = 15000;
  static constexpr const char *SECTION = "Navigation";
  static constexpr const char *MAP_PARAM = "Map";
  static constexpr const char *MAP_VALUE = "maps/office.map";

  RobotFileConfigRobot() = default;
  ~RobotFileConfigRobot() override { release(); }

  int robotId() const { return ROBOT_ID; }

  /// Serves the configuration, connects the toolkit and waits until its
  /// configuration data holds the robot's copy.
  bool connect(const QString &robotName = QStringLiteral("Ada"))
  {
    ConfigServingRobotServer::Param map =
        ConfigServingRobotServer::stringParam(MAP_PARAM, MAP_VALUE, "");
    map = ConfigServingRobotServer::withPriority(map, 0, "The map the robot drives on.");
    map = ConfigServingRobotServer::withDisplayHint(map, "RobotFile:Map files (*.map)|*.map");
    const ConfigServingRobotServer::Param speed = ConfigServingRobotServer::withPriority(
        ConfigServingRobotServer::intParam("MaxSpeed", 750, 750, 0, 2000), 0, "The fastest the robot drives (mm/s).");
    configServer.serveConfig({{SECTION, "", {map, speed}}});
    configServer.setComment(SECTION, "The map the robot drives on and how fast it may drive.");
    // Every folder of the robot is empty.
    configServer.offer("getDirListing");
    configServer.replyWith("getDirListing", [](ScriptedRobotServer &robot, const RobotRequest &request) {
      if (request.kind == RobotRequest::ONCE)
        robot.send("getDirListing", WireWriter().u16(0).str(WireReader(request.data).str()).u16(0).u16(0));
    });
    configServer.offer("getFile");
    if (!configServer.start())
      return false;
    makeToolkitFor(OvQRobotServerInfo(QStringLiteral("127.0.0.1"), configServer.port(), robotName));
    if (!connectAndWait())
      return false;
    OvQConfigData *data = toolkit->getConfigData();
    return data != nullptr &&
           waitGui(
               [data] {
                 return data->isInitialized() && !data->isConfigModified(OvQConfigData::USER_CONFIG) &&
                        !data->isConfigModified(OvQConfigData::SERVER_CONFIG);
               },
               WAIT_MS);
  }

  /// Lets the robot go: the toolkit leaves the environment and the server
  /// stops. Safe to repeat.
  void release()
  {
    if (myIsReleased)
      return;
    myIsReleased = true;
    TearDown();
    configServer.stop();
  }

  ConfigServingRobotServer configServer;

private:
  void TestBody() override {}

  bool myIsReleased = false;
};

#endif // TOLVANE_TESTS_APP_ROBOTFILECONFIGROBOT_H
