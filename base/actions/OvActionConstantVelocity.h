#ifndef OVACTIONCONSTANTVELOCITY_H
#define OVACTIONCONSTANTVELOCITY_H

#include "OvAction.h"

/// Drives straight ahead at a fixed velocity (and holds the heading).
class OvActionConstantVelocity : public OvAction
{
public:
  OvActionConstantVelocity(const char *name = "Constant Velocity", double velocity = 400);
  ~OvActionConstantVelocity() override = default;

  OvActionDesired *fire(OvActionDesired currentDesired) override;
  OvActionDesired *getDesired() override { return &myDesired; }
  const OvActionDesired *getDesired() const override { return &myDesired; }

protected:
  double myVelocity;
  OvActionDesired myDesired;
};

#endif // OVACTIONCONSTANTVELOCITY_H
