/*
 * Fills in the parameter values of the "chair-q" model. The assignments sit in the constructor
 * body, so they run after the OvRobotParams constructor and replace whatever it set.
 */
#include "OvRobotChairQ.h"

#include <cstring>

OvRobotChairQ::OvRobotChairQ()
{
  strcpy(mySubclass, "chair-q");
  myRobotRadius = 550;
  myRobotDiagonal = 300;
  myRobotWidth = 680;
  myRobotLength = 1340;
  myAbsoluteMaxRVelocity = 360;
  myAbsoluteMaxVelocity = 2000;
  myDiffConvFactor = 0.00373;
  myFrontBumpers = true;
  myNumFrontBumpers = 4;
  myRearBumpers = true;
  myNumRearBumpers = 3;
  myLaserPossessed = true;
  strcpy(myLaserPort, "COM2");
  myLaserFlipped = true;
  myLaserX = -418;
  mySettableVelMaxes = false;
  strcpy(myGPSPort, "COM3");
}

OvRobotChairQ::~OvRobotChairQ() = default;
