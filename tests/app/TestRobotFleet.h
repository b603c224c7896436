#ifndef TOLVANE_TESTS_APP_TESTROBOTFLEET_H
#define TOLVANE_TESTS_APP_TESTROBOTFLEET_H

#include "OvQEnv.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotStatusProducer.h"

#include "FakeProducer.h"
#include "QtWaitFor.h"
#include "TestCommandedRobot.h"
#include "ToolkitTestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QString>

#include <map>
#include <memory>

/// A robot of a fleet: a toolkit without a connection whose status data the
/// test drives (the data is the robot's own, made with it). It has no
/// commander until the test asks for one with commander().
class TestFleetRobot : public TestRobotToolkit
{
public:
  TestFleetRobot(int robotId, const QString &name)
    : TestRobotToolkit(robotId, name), myStatusData(new OvQRobotStatusData(robotId, &myStatusProducer)),
      myCommander(robotId)
  {
  }
  ~TestFleetRobot() override { myStatusData->destroy(); }

  OvQRobotStatusData *getRobotStatusData() override { return myStatusData; }
  OvQRobotCommander *getRobotCommander() override
  {
    if (myOwnCommander != nullptr)
      return myOwnCommander;
    return myIsCommanderShown ? &myCommander : nullptr;
  }

  /// The robot's commander, whose commands the test reports; from the first
  /// call on the toolkit hands it out.
  TestCommander &commander()
  {
    myIsCommanderShown = true;
    return myCommander;
  }

  /// The toolkit hands out this commander instead (not owned; a networked
  /// one, say); null goes back to the reporting one.
  void useCommander(OvQRobotCommander *commander) { myOwnCommander = commander; }

private:
  CountingProducer<OvQRobotStatusProducer> myStatusProducer;
  OvQRobotStatusData *myStatusData; // released with destroy()
  TestCommander myCommander;
  bool myIsCommanderShown = false;
  OvQRobotCommander *myOwnCommander = nullptr;
};

/// Robots in the environment's registry for the length of a test, made
/// connected and initialized as a start-up leaves them. What a robot
/// announces (initialized, connection changes) reaches the environment's
/// signals on the GUI thread, so each change is followed by a pass of the
/// event loop. At the end every robot still registered leaves the registry
/// (announcing its shutdown) and the current robot goes back to 0.
///
///   TestRobotFleet fleet;
///   fleet.add(301, "b");
///   fleet.disconnect(301);      // robotConnectionChanged(301, false)
///   fleet.remove(301);          // robotToolkitShutdown(301, "b")
class TestRobotFleet
{
public:
  TestRobotFleet() = default;
  ~TestRobotFleet()
  {
    for (auto &entry : myRobots)
      if (OvQEnv::getIt()->getToolkit(entry.first) == entry.second.get())
        OvQEnv::getIt()->removeToolkit(entry.first);
    OvQEnv::getIt()->setCurrentRobotId(0);
    processPostedEvents();
    myRobots.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    processPostedEvents();
  }
  TestRobotFleet(const TestRobotFleet &) = delete;
  TestRobotFleet &operator=(const TestRobotFleet &) = delete;

  /// Registers a robot; by default initialized and connected, with both
  /// announcements delivered before the call returns.
  TestFleetRobot &add(int robotId, const QString &name, bool isInitialized = true, bool isConnected = true)
  {
    std::unique_ptr<TestFleetRobot> &robot = myRobots[robotId];
    robot = std::make_unique<TestFleetRobot>(robotId, name);
    OvQEnv::getIt()->addToolkit(robot.get());
    if (isInitialized)
      robot->setInit(true);
    if (isConnected)
      robot->setConnected(true);
    processPostedEvents();
    return *robot;
  }
  void connect(int robotId) { setConnected(robotId, true); }
  void disconnect(int robotId) { setConnected(robotId, false); }
  /// Takes the robot out of the registry, as its toolkit's shutdown does.
  void remove(int robotId)
  {
    OvQEnv::getIt()->removeToolkit(robotId);
    processPostedEvents();
  }
  TestFleetRobot &robot(int robotId) { return *myRobots.at(robotId); }
  OvQRobotStatusData &status(int robotId) { return *robot(robotId).getRobotStatusData(); }

private:
  void setConnected(int robotId, bool isConnected)
  {
    robot(robotId).setConnected(isConnected);
    processPostedEvents();
  }

  std::map<int, std::unique_ptr<TestFleetRobot>> myRobots;
};

#endif // TOLVANE_TESTS_APP_TESTROBOTFLEET_H
