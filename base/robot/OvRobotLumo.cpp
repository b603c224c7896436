/*
 * Sets up the "lumo" model, a small body with 8 sonars, in its constructor.
 */
#include "OvRobotLumo.h"

#include "OvRobotSonarGroups.h"

#include <cstring>

OvRobotLumo::OvRobotLumo()
{
  strcpy(mySubclass, "lumo");
  myRobotRadius = 180;
  myRobotWidth = 279;
  myRobotLength = 330;
  // Front and rear lengths must add up to myRobotLength: 160 + 170 = 330.
  myRobotLengthFront = 160;
  myRobotLengthRear = 170;
  myAbsoluteMaxRVelocity = 300;
  myAbsoluteMaxVelocity = 1000;
  myDistConvFactor = 0.5083;
  myVelConvFactor = 0.6154;
  myDiffConvFactor = 0.011;
  strcpy(myLaserPort, "");
  mySonarNum = 8;

  setSonarGroup(0, OvRobotSonarGroups::S1);
}

OvRobotLumo::~OvRobotLumo() = default;
