#ifndef TOLVANE_TESTS_APP_STATUSTESTROBOT_H
#define TOLVANE_TESTS_APP_STATUSTESTROBOT_H

#include "OvQDockingStatusData.h"
#include "OvQEnv.h"
#include "OvQRobotCommands.h"
#include "OvQRobotStatusData.h"
#include "OvQScheduleData.h"

#include "QtWaitFor.h"
#include "SimpleCommander.h"
#include "ToolkitTestSupport.h"

#include <QString>

#include <memory>

/// A robot in the registry whose status channels and docking the test
/// reports. It has status data with the motors channel unless told
/// otherwise, docking data only when asked, and a commander that records
/// what it is sent.
class StatusTestRobot
{
public:
  StatusTestRobot(int robotId, const QString &name, bool hasMotors = true, bool hasDocking = false)
    : statusData(std::make_unique<OvQRobotStatusData>(robotId, nullptr)), commander(robotId),
      myToolkit(robotId, name, this)
  {
    statusData->setStatusAvailable(OvQRobotStatusData::STATUS_MOTORS, hasMotors);
    if (hasDocking)
      dockingData = std::make_unique<OvQDockingStatusData>(robotId, nullptr);
    OvQEnv::getIt()->addToolkit(&myToolkit);
  }
  ~StatusTestRobot()
  {
    OvQEnv::getIt()->removeToolkit(myToolkit.robotId());
    processPostedEvents();
  }

  /// Offers "enableMotors" from now on.
  void offerEnable() { commander.setState(OvQRobotCommands::ENABLE_MOTORS, true); }
  void reportMotors(int state)
  {
    statusData->setMotorsState(state);
    processPostedEvents();
  }
  void reportShutdown(int secs, bool isForced = true)
  {
    dockingData->setDockInfo(1, isForced, secs);
    processPostedEvents();
  }

  std::unique_ptr<OvQRobotStatusData> statusData;
  std::unique_ptr<OvQDockingStatusData> dockingData;
  SimpleCommander commander;
  /// The robot's schedule; none unless the test sets one (not owned).
  OvQScheduleData *scheduleData = nullptr;

private:
  class Toolkit : public TestRobotToolkit
  {
  public:
    Toolkit(int robotId, const QString &name, StatusTestRobot *robot) : TestRobotToolkit(robotId, name), myRobot(robot) {}
    OvQRobotStatusData *getRobotStatusData() override { return myRobot->statusData.get(); }
    OvQDockingStatusData *getDockingStatusData() override { return myRobot->dockingData.get(); }
    OvQRobotCommander *getRobotCommander() override { return &myRobot->commander; }
    OvQScheduleData *getScheduleData() override { return myRobot->scheduleData; }

  private:
    StatusTestRobot *myRobot;
  };
  Toolkit myToolkit;
};

#endif // TOLVANE_TESTS_APP_STATUSTESTROBOT_H
