/*
 * Answers each cycle with a full-strength demand for no motion.
 */
#include "OvActionStop.h"

#include "OvRobot.h"
#include "OvRobotParams.h"

OvActionStop::OvActionStop(const char *name) : OvAction(name, "Stops the robot") {}

OvActionStop::~OvActionStop() = default;

OvActionDesired *OvActionStop::fire(OvActionDesired)
{
  myDesired.reset();
  myDesired.setVel(0, OvActionDesired::MAX_STRENGTH);
  myDesired.setDeltaHeading(0, OvActionDesired::MAX_STRENGTH);
  // Without a robot, the sideways part is left out because its ability cannot be queried.
  if (myRobot != nullptr && myRobot->hasLatVelocity())
    myDesired.setLeftLatVel(0, OvActionDesired::MAX_STRENGTH);
  return &myDesired;
}
