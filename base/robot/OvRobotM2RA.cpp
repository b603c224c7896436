/*
 * Sets up the "m2ra" model, whose 16 sonars come from two shared groups.
 */
#include "OvRobotM2RA.h"

#include "OvRobotSonarGroups.h"

#include <cstring>

OvRobotM2RA::OvRobotM2RA()
{
  strcpy(mySubclass, "m2ra");
  myRobotWidth = 425;
  myRobotLength = 511;
  // Measured from the robot's centre, front and rear add up to the length: 210 + 301 = 511.
  myRobotLengthFront = 210;
  myRobotLengthRear = 301;
  myAbsoluteMaxRVelocity = 500;
  myAbsoluteMaxVelocity = 2200;
  myDistConvFactor = 0.84;
  myRangeConvFactor = 0.268;
  myDiffConvFactor = 0.0056;
  myLaserX = 17;
  myLaserY = 8;
  mySonarNum = 16;

  setSonarGroup(0, OvRobotSonarGroups::S5);
  setSonarGroup(8, OvRobotSonarGroups::S6);
}

OvRobotM2RA::~OvRobotM2RA() = default;
