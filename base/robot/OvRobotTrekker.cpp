/*
 * Overwrites the inherited robot parameters with the values of one model; whatever the constructor
 * does not assign stays as the base constructor set it.
 */
#include "OvRobotTrekker.h"

#include <cstring>

OvRobotTrekker::OvRobotTrekker()
{
  strcpy(mySubclass, "trekker");
  myRobotRadius = 833;
  myRobotDiagonal = 400;
  myRobotWidth = 1270;
  myRobotLength = 1410;
  myAbsoluteMaxRVelocity = 190;
  myAbsoluteMaxVelocity = 2200;
  myDiffConvFactor = 0.0056;
  myHaveMoveCommand = false;
  myFrontBumpers = true;
  myRearBumpers = true;
  myNumRearBumpers = 3;
  myLaserPossessed = true;
  myLaserX = 690;
  myHasLatVel = true;
  myAbsoluteMaxLatVelocity = 2200;
  myGPSPX = -200;
  strcpy(myGPSType, "trimble");
  myGPSBaud = 38400;
}

OvRobotTrekker::~OvRobotTrekker() = default;
