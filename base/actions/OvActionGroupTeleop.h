#ifndef OVACTIONGROUPTELEOP_H
#define OVACTIONGROUPTELEOP_H

#include "OvActionGroup.h"

class OvActionJoydrive;

/// Drives the robot from the joystick (OvActionJoydrive "joydrive" at 70,
/// moving without a button held) and the keyboard (OvActionKeydrive
/// "keydrive" at 69) under the four safety limiters.
class OvActionGroupTeleop : public OvActionGroup
{
public:
  explicit OvActionGroupTeleop(OvRobot *robot);
  ~OvActionGroupTeleop() override;

  /// The joystick's full speed from its throttle: low at one end, high at
  /// the other.
  void setThrottleRange(int lowSpeed, int highSpeed);

protected:
  OvActionJoydrive *myJoydrive;
};

#endif // OVACTIONGROUPTELEOP_H
