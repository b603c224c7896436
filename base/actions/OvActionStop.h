#ifndef OVACTIONSTOP_H
#define OVACTIONSTOP_H

#include "OvAction.h"

/// Asks the robot to stand still: Vel 0 and DeltaHeading 0 (and lateral
/// velocity 0 on a robot that moves sideways), all at full strength. It
/// always answers, so at the highest priority it holds the robot whatever
/// lower priorities want. No lock: it runs on the robot's cycle under the
/// robot's mutex.
class OvActionStop : public OvAction
{
public:
  explicit OvActionStop(const char *name = "stop");
  ~OvActionStop() override;

  OvActionDesired *fire(OvActionDesired currentDesired) override;
  OvActionDesired *getDesired() override { return &myDesired; }
  const OvActionDesired *getDesired() const override { return &myDesired; }

protected:
  OvActionDesired myDesired;
};

#endif // OVACTIONSTOP_H
