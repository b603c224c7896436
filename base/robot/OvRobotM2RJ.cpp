/*
 * Sets up the "m2rj" model, with bumpers at both ends and 24 sonars.
 */
#include "OvRobotM2RJ.h"

#include "OvRobotSonarGroups.h"

#include <cstring>

OvRobotM2RJ::OvRobotM2RJ()
{
  strcpy(mySubclass, "m2rj");
  myRobotRadius = 300;
  myRobotWidth = 425;
  myRobotLength = 513;
  myAbsoluteMaxRVelocity = 500;
  myAbsoluteMaxVelocity = 2200;
  myDistConvFactor = 0.424;
  myRangeConvFactor = 0.268;
  myDiffConvFactor = 0.0056;
  myFrontBumpers = true;
  myRearBumpers = true;
  myLaserX = 17;
  myLaserY = 8;
  mySonarNum = 24;

  setSonarGroup(0, OvRobotSonarGroups::S5);
  // S7 takes units 8 to 15, so S6, at 8 on the 16-sonar models, starts at 16.
  setSonarGroup(8, OvRobotSonarGroups::S7);
  setSonarGroup(16, OvRobotSonarGroups::S6);
}

OvRobotM2RJ::~OvRobotM2RJ() = default;
