#ifndef OVACTIONLIMITERTABLESENSOR_H
#define OVACTIONLIMITERTABLESENSOR_H

#include "OvAction.h"

/// Forbids forward motion (a MaxTransVel of 0 at full strength) while one of
/// the robot's first two table-sensing infrared sensors sees a table edge.
/// On a robot whose parameters say it has no such sensors it never asks for
/// anything. No lock: it runs on the robot's cycle under the robot's mutex.
class OvActionLimiterTableSensor : public OvAction
{
public:
  explicit OvActionLimiterTableSensor(const char *name = "TableSensorLimiter");
  ~OvActionLimiterTableSensor() override;

  OvActionDesired *fire(OvActionDesired currentDesired) override;
  OvActionDesired *getDesired() override { return &myDesired; }
  const OvActionDesired *getDesired() const override { return &myDesired; }

protected:
  OvActionDesired myDesired;
};

#endif // OVACTIONLIMITERTABLESENSOR_H
