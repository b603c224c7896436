#ifndef OVACTIONGROUPRATIODRIVE_H
#define OVACTIONGROUPRATIODRIVE_H

#include "OvActionGroup.h"

class OvActionDeceleratingLimiter;
class OvActionRatioInput;
class OvConfig;
class OvRatioInputJoydrive;
class OvRatioInputKeydrive;
class OvRatioInputRobotJoydrive;

/// Drives the robot by ratios from the keyboard (priority 25, steps of 5),
/// a joystick on the computer (50) and one on the robot (75), through an
/// OvActionRatioInput "RatioInput" at 50 under decelerating limiters:
/// "DeceleratingLimiterForward" at 40, "DeceleratingLimiterBackward" at 39
/// and, on a robot that moves sideways, "DeceleratingLimiterLateral" at 38
/// and "DeceleratingLimiterLateralRight" at 37.
///
///   OvActionGroupRatioDrive drive(&robot);
///   drive.addToConfig(robot.getRobotParams(), "Teleop");
///   drive.activateExclusive();
///
/// The group owns its actions and the three inputs.
class OvActionGroupRatioDrive : public OvActionGroup
{
public:
  explicit OvActionGroupRatioDrive(OvRobot *robot);
  ~OvActionGroupRatioDrive() override;

  OvActionRatioInput *getActionRatioInput() const { return myInput; }
  /// The ratio input's parameters, then the forward and backward limiters'
  /// with the prefixes "Forward" and "Backward".
  void addToConfig(OvConfig *config, const char *section);

  OvRatioInputKeydrive *getKeydrive() const { return myKeydrive; }
  OvRatioInputJoydrive *getJoydrive() const { return myJoydrive; }
  OvRatioInputRobotJoydrive *getRobotJoydrive() const { return myRobotJoydrive; }
  OvActionDeceleratingLimiter *getForwardLimiter() const { return myDeceleratingLimiterForward; }
  OvActionDeceleratingLimiter *getBackwardLimiter() const { return myDeceleratingLimiterBackward; }
  /// None on a robot without lateral motion.
  OvActionDeceleratingLimiter *getLateralLeftLimiter() const { return myDeceleratingLimiterLateralLeft; }
  OvActionDeceleratingLimiter *getLateralRightLimiter() const { return myDeceleratingLimiterLateralRight; }

protected:
  OvActionRatioInput *myInput;
  OvRatioInputKeydrive *myKeydrive;
  OvRatioInputJoydrive *myJoydrive;
  OvRatioInputRobotJoydrive *myRobotJoydrive;
  OvActionDeceleratingLimiter *myDeceleratingLimiterForward;
  OvActionDeceleratingLimiter *myDeceleratingLimiterBackward;
  OvActionDeceleratingLimiter *myDeceleratingLimiterLateralLeft = nullptr;
  OvActionDeceleratingLimiter *myDeceleratingLimiterLateralRight = nullptr;
};

#endif // OVACTIONGROUPRATIODRIVE_H
