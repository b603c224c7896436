/*
 * Sets up the "m2rh" model, with the body, laser offsets and sonar groups of "m2rg" but its own
 * distance and rotation factors and an explicit range factor.
 */
#include "OvRobotM2RH.h"

#include "OvRobotSonarGroups.h"

#include <cstring>

OvRobotM2RH::OvRobotM2RH()
{
  strcpy(mySubclass, "m2rh");
  myRobotRadius = 500;
  myRobotWidth = 505;
  myRobotLength = 626;
  myRobotLengthFront = 313;
  myRobotLengthRear = 313;
  myAbsoluteMaxRVelocity = 300;
  myAbsoluteMaxVelocity = 1200;
  myDistConvFactor = 1.136;
  myRangeConvFactor = 0.268;
  myDiffConvFactor = 0.0032;
  myLaserX = 160;
  myLaserY = 7;
  mySonarNum = 16;

  setSonarGroup(0, OvRobotSonarGroups::S3);
  setSonarGroup(8, OvRobotSonarGroups::S4);
}

OvRobotM2RH::~OvRobotM2RH() = default;
