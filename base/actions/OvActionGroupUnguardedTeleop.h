#ifndef OVACTIONGROUPUNGUARDEDTELEOP_H
#define OVACTIONGROUPUNGUARDEDTELEOP_H

#include "OvActionGroup.h"

class OvActionJoydrive;

/// The joystick and keyboard driving of OvActionGroupTeleop without its
/// safety limiters.
class OvActionGroupUnguardedTeleop : public OvActionGroup
{
public:
  explicit OvActionGroupUnguardedTeleop(OvRobot *robot);
  ~OvActionGroupUnguardedTeleop() override;

  void setThrottleRange(int lowSpeed, int highSpeed);

protected:
  OvActionJoydrive *myJoydrive;
};

#endif // OVACTIONGROUPUNGUARDEDTELEOP_H
