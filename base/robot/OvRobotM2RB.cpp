/*
 * Sets up the "m2rb" model, with the body and sonar layout of "m2ra" but its own distance and
 * rotation factors and no laser offsets set here.
 */
#include "OvRobotM2RB.h"

#include "OvRobotSonarGroups.h"

#include <cstring>

OvRobotM2RB::OvRobotM2RB()
{
  strcpy(mySubclass, "m2rb");
  myRobotWidth = 425;
  myRobotLength = 511;
  myRobotLengthFront = 210;
  myRobotLengthRear = 301;
  myAbsoluteMaxRVelocity = 500;
  myAbsoluteMaxVelocity = 2200;
  myDistConvFactor = 0.826;
  myRangeConvFactor = 0.268;
  myDiffConvFactor = 0.0057;
  strcpy(myLaserPort, "");
  mySonarNum = 16;

  setSonarGroup(0, OvRobotSonarGroups::S5);
  setSonarGroup(8, OvRobotSonarGroups::S6);
}

OvRobotM2RB::~OvRobotM2RB() = default;
