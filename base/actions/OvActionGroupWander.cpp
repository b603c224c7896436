/*
 * Layers four actions by priority so that reactions to trouble rank above plain forward driving:
 * bumps first, then stalls, then obstacles ahead. Only the obstacle settings and the forward speed
 * come from the caller; the bump and stall settings are fixed here.
 */
#include "OvActionGroupWander.h"

#include "OvActionAvoidFront.h"
#include "OvActionBumpers.h"
#include "OvActionConstantVelocity.h"
#include "OvActionStallRecover.h"

OvActionGroupWander::OvActionGroupWander(OvRobot *robot, int forwardVel, int avoidFrontDist, int avoidVel,
                                         int avoidTurnAmt)
  : OvActionGroup(robot)
{
  addOwnedAction(new OvActionBumpers("bumpers", 100, 3000, 3000, false), 100);
  addOwnedAction(new OvActionStallRecover("stall recover", 225, 50, 150, 45), 90);
  addOwnedAction(new OvActionAvoidFront("Avoid Front", avoidFrontDist, avoidVel, avoidTurnAmt, true), 79);
  addOwnedAction(new OvActionConstantVelocity("Constant Velocity", forwardVel), 50);
}

OvActionGroupWander::~OvActionGroupWander()
{
  removeActions();
  dropActions();
}
