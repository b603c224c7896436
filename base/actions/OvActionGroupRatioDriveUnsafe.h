#ifndef OVACTIONGROUPRATIODRIVEUNSAFE_H
#define OVACTIONGROUPRATIODRIVEUNSAFE_H

#include "OvActionGroup.h"

class OvActionRatioInput;
class OvConfig;
class OvRatioInputJoydrive;
class OvRatioInputKeydrive;
class OvRatioInputRobotJoydrive;

/// The ratio driving of OvActionGroupRatioDrive without its limiters: an
/// OvActionRatioInput "RatioInput" at 50 fed by the keyboard (25), a
/// joystick on the computer (50) and one on the robot (75). The group owns
/// its action and the three inputs.
class OvActionGroupRatioDriveUnsafe : public OvActionGroup
{
public:
  explicit OvActionGroupRatioDriveUnsafe(OvRobot *robot);
  ~OvActionGroupRatioDriveUnsafe() override;

  OvActionRatioInput *getActionRatioInput() const { return myInput; }
  /// The ratio input's parameters only.
  void addToConfig(OvConfig *config, const char *section);

  OvRatioInputKeydrive *getKeydrive() const { return myKeydrive; }
  OvRatioInputJoydrive *getJoydrive() const { return myJoydrive; }
  OvRatioInputRobotJoydrive *getRobotJoydrive() const { return myRobotJoydrive; }

protected:
  OvActionRatioInput *myInput;
  OvRatioInputKeydrive *myKeydrive;
  OvRatioInputJoydrive *myJoydrive;
  OvRatioInputRobotJoydrive *myRobotJoydrive;
};

#endif // OVACTIONGROUPRATIODRIVEUNSAFE_H
