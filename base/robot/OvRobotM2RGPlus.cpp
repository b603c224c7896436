/*
 * Sets up the "m2rg+" model; apart from the subclass, only the distance factor differs from
 * "m2rg", 0.465 in place of 1.32, so shared changes belong in both.
 */
#include "OvRobotM2RGPlus.h"

#include "OvRobotSonarGroups.h"

#include <cstring>

OvRobotM2RGPlus::OvRobotM2RGPlus()
{
  strcpy(mySubclass, "m2rg+");
  myRobotRadius = 500;
  myRobotWidth = 505;
  myRobotLength = 626;
  myRobotLengthFront = 313;
  myRobotLengthRear = 313;
  myAbsoluteMaxRVelocity = 300;
  myAbsoluteMaxVelocity = 1200;
  myDistConvFactor = 0.465;
  myDiffConvFactor = 0.0034;
  myLaserX = 160;
  myLaserY = 7;
  mySonarNum = 16;

  setSonarGroup(0, OvRobotSonarGroups::S3);
  setSonarGroup(8, OvRobotSonarGroups::S4);
}

OvRobotM2RGPlus::~OvRobotM2RGPlus() = default;
