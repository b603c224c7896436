#ifndef OVRATIOINPUTROBOTJOYDRIVE_H
#define OVRATIOINPUTROBOTJOYDRIVE_H

#include "OvFunctor.h"

class OvActionRatioInput;
class OvRobot;
class OvRobotJoyHandler;

/// Feeds a ratio action from the joystick wired to the robot's controller
/// (the library's robot joystick handler; made for this robot and installed
/// when there is none, and kept by the library).
///
/// With require button, the stick drives only while its first button is
/// held. Without it, a dead zone of 33 percent either way keeps a resting
/// stick from creeping: an axis inside it counts as 0, and a stick inside it
/// on both axes sends one stop, then nothing until it leaves the zone. The
/// rotation takes x as it comes (left positive). Runs on the robot's cycle
/// thread; destroy it before its ratio action.
class OvRatioInputRobotJoydrive
{
public:
  OvRatioInputRobotJoydrive(OvRobot *robot, OvActionRatioInput *input, int priority = 75,
                            bool requireDeadmanPushed = true);
  /// Leaves the ratio action's fire callbacks.
  virtual ~OvRatioInputRobotJoydrive();

  OvRatioInputRobotJoydrive(const OvRatioInputRobotJoydrive &) = delete;
  OvRatioInputRobotJoydrive &operator=(const OvRatioInputRobotJoydrive &) = delete;

  void fireCallback();

protected:
  OvRobot *myRobot;                   ///< not owned
  OvActionRatioInput *myInput;        ///< not owned
  OvRobotJoyHandler *myRobotJoyHandler; ///< not owned: the library's
  bool myRequireDeadmanPushed;
  bool myDeadZoneLast = false;
  OvFunctorC<OvRatioInputRobotJoydrive> myFireCB;
};

#endif // OVRATIOINPUTROBOTJOYDRIVE_H
