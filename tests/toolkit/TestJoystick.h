#ifndef TOLVANE_TESTS_TESTJOYSTICK_H
#define TOLVANE_TESTS_TESTJOYSTICK_H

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

#endif // TOLVANE_TESTS_TESTJOYSTICK_H
