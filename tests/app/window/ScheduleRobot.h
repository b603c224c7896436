#ifndef TOLVANE_TESTS_APP_WINDOW_SCHEDULEROBOT_H
#define TOLVANE_TESTS_APP_WINDOW_SCHEDULEROBOT_H

// A robot whose schedule reports the robot it belongs to: its own, or the
// central server's for a robot behind one. What the scheduler-paused message
// needs of a robot, for the tests of the window and of its message registry.

#include "OvQScheduleData.h"

#include "ToolkitTestSupport.h"

#include <QString>

/// A schedule that reports the robot it was made for.
class TestScheduleData : public OvQScheduleData
{
public:
  explicit TestScheduleData(int robotId)
    : OvQScheduleData(QStringLiteral("schedule"), QStringLiteral("Schedule"), false), myRobotId(robotId)
  {
  }
  int robotId() const override { return myRobotId; }

private:
  int myRobotId;
};

/// A robot whose schedule is its own or, behind a central server, the
/// server's. Not registered: the test adds it to the environment.
class ScheduleRobot : public TestRobotToolkit
{
public:
  ScheduleRobot(int robotId, const QString &name, int scheduleRobotId)
    : TestRobotToolkit(robotId, name), mySchedule(new TestScheduleData(scheduleRobotId))
  {
  }
  ~ScheduleRobot() override { mySchedule->destroy(); }

  OvQScheduleData *getScheduleData() override { return mySchedule; }

private:
  TestScheduleData *mySchedule; // released with destroy()
};

#endif // TOLVANE_TESTS_APP_WINDOW_SCHEDULEROBOT_H
