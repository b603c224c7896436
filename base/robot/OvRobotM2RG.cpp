/*
 * Sets up the "m2rg" model, with the body and limits of "m2rf" but grouped sonars and the range
 * factor left to the base class.
 */
#include "OvRobotM2RG.h"

#include "OvRobotSonarGroups.h"

#include <cstring>

OvRobotM2RG::OvRobotM2RG()
{
  strcpy(mySubclass, "m2rg");
  myRobotRadius = 500;
  myRobotWidth = 505;
  myRobotLength = 626;
  myRobotLengthFront = 313;
  myRobotLengthRear = 313;
  myAbsoluteMaxRVelocity = 300;
  myAbsoluteMaxVelocity = 1200;
  myDistConvFactor = 1.32;
  myDiffConvFactor = 0.0034;
  myLaserX = 160;
  myLaserY = 7;
  mySonarNum = 16;

  setSonarGroup(0, OvRobotSonarGroups::S3);
  setSonarGroup(8, OvRobotSonarGroups::S4);
}

OvRobotM2RG::~OvRobotM2RG() = default;
