/*
 * Sets up, in the constructor alone, the parameters of the model "surv", such as no bumpers, no
 * move command and no settable limits.
 */
#include "OvRobotSurv.h"

#include <cstring>

OvRobotSurv::OvRobotSurv()
{
  strcpy(mySubclass, "surv");
  myRobotRadius = 180;
  myVelConvFactor = 0.6154;
  myDiffConvFactor = 0.011;
  myHaveMoveCommand = false;
  mySwitchToBaudRate = 0;
  myNumFrontBumpers = 0;
  myNumRearBumpers = 0;
  myLaserPossessed = true;
  myLaserPowerControlled = false;
  myLaserX = 312;
  mySettableVelMaxes = false;
  mySettableAccsDecs = false;
}

OvRobotSurv::~OvRobotSurv() = default;
