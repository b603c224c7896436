/*
 * Asks for the same velocity and an unchanged heading on every call of fire(), at full strength
 * and whatever the desire resolved so far.
 */
#include "OvActionConstantVelocity.h"

OvActionConstantVelocity::OvActionConstantVelocity(const char *name, double velocity)
  : OvAction(name, "Sets the robot to travel straight at a constant velocity."), myVelocity(velocity)
{
  appendArgument(OvArg("velocity", &myVelocity, "The velocity to make the robot travel at. (mm/sec)"));
}

OvActionDesired *OvActionConstantVelocity::fire(OvActionDesired /*currentDesired*/)
{
  myDesired.reset();
  myDesired.setVel(myVelocity, OvActionDesired::MAX_STRENGTH);
  myDesired.setDeltaHeading(0, OvActionDesired::MAX_STRENGTH);
  return &myDesired;
}
