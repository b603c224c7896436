#ifndef TOLVANE_TESTS_TESTJOYSTICK_H
#define TOLVANE_TESTS_TESTJOYSTICK_H

#include "OvQActionsJoystick.h"
#include "OvQJoystick.h"

#include <QTimer>

/// A poller of its own (not the program's) whose timer the test stops: the
/// test makes every poll itself.
class TestJoystick : public OvQJoystick
{
public:
  TestJoystick(OvJoyHandler *reader, bool isFollowingCurrentRobot)
    : OvQJoystick(reader, isFollowingCurrentRobot)
  {
    myTimer->stop();
  }
  ~TestJoystick() override = default;

  QTimer *timer() { return myTimer; }
};

/// The joystick actions working with a poller of the test's own (or none),
/// not following the current robot.
class TestJoystickActions : public OvQActionsJoystick
{
public:
  TestJoystickActions(int robotId, QObject *parent, OvQJoystick *joystick)
    : OvQActionsJoystick(robotId, parent, false, joystick)
  {
  }
};

#endif // TOLVANE_TESTS_TESTJOYSTICK_H
