/*
 * Answers each cycle with a forward cap of 0 or with null, depending on two table sensors.
 */
#include "OvActionLimiterTableSensor.h"

#include "OvRobot.h"
#include "OvRobotParams.h"

OvActionLimiterTableSensor::OvActionLimiterTableSensor(const char *name)
  : OvAction(name, "Limits speed to 0 if a table is seen")
{
}

OvActionLimiterTableSensor::~OvActionLimiterTableSensor() = default;

OvActionDesired *OvActionLimiterTableSensor::fire(OvActionDesired)
{
  myDesired.reset();
  if (myRobot == nullptr)
    return nullptr;
  // The parameter is tested first, so a robot without these sensors is never asked for their
  // state.
  if (myRobot->getRobotParams()->getTableSensingIR() &&
      (myRobot->isTableIR1Triggered() || myRobot->isTableIR2Triggered()))
  {
    myDesired.setMaxTransVel(0, OvActionDesired::MAX_STRENGTH, true);
    return &myDesired;
  }
  return nullptr;
}
