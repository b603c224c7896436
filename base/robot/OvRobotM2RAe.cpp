/*
 * Sets up the model that the controller reports as "m2rc", which differs from "m2ra" only in its
 * subclass and distance factor.
 */
#include "OvRobotM2RAe.h"

#include "OvRobotSonarGroups.h"

#include <cstring>

OvRobotM2RAe::OvRobotM2RAe()
{
  // This matches the subtype that selects the class, not the class name.
  strcpy(mySubclass, "m2rc");
  myRobotWidth = 425;
  myRobotLength = 511;
  myRobotLengthFront = 210;
  myRobotLengthRear = 301;
  myAbsoluteMaxRVelocity = 500;
  myAbsoluteMaxVelocity = 2200;
  myDistConvFactor = 0.969;
  myRangeConvFactor = 0.268;
  myDiffConvFactor = 0.0056;
  myLaserX = 17;
  myLaserY = 8;
  mySonarNum = 16;

  setSonarGroup(0, OvRobotSonarGroups::S5);
  setSonarGroup(8, OvRobotSonarGroups::S6);
}

OvRobotM2RAe::~OvRobotM2RAe() = default;
