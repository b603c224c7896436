#ifndef OVACTIONGROUPINPUT_H
#define OVACTIONGROUPINPUT_H

#include "OvActionGroup.h"

class OvActionInput;

/// Drives the robot by values set from outside (OvActionInput "Input" at
/// 70) under the four safety limiters (table sensor, near and far forward
/// limiters, backward limiter).
class OvActionGroupInput : public OvActionGroup
{
public:
  explicit OvActionGroupInput(OvRobot *robot);
  ~OvActionGroupInput() override;

  void setVelocity(double velocity);
  void setRotVelocity(double rotVelocity);
  void setRelativeHeading(double deltaHeading);
  void setAbsoluteHeading(double heading);
  void clearInputs();
  /// Owned by the group.
  OvActionInput *getActionInput() const { return myInput; }

protected:
  OvActionInput *myInput;
};

#endif // OVACTIONGROUPINPUT_H
