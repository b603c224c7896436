/*
 * Sets up the "m2rd" model, which shares body, limits, laser offsets and sonar groups with "m2ra"
 * and differs in myDistConvFactor and myDiffConvFactor.
 */
#include "OvRobotM2RD.h"

#include "OvRobotSonarGroups.h"

#include <cstring>

OvRobotM2RD::OvRobotM2RD()
{
  strcpy(mySubclass, "m2rd");
  myRobotWidth = 425;
  myRobotLength = 511;
  myRobotLengthFront = 210;
  myRobotLengthRear = 301;
  myAbsoluteMaxRVelocity = 500;
  myAbsoluteMaxVelocity = 2200;
  myDistConvFactor = 0.485;
  myRangeConvFactor = 0.268;
  myDiffConvFactor = 0.006;
  myLaserX = 17;
  myLaserY = 8;
  mySonarNum = 16;

  setSonarGroup(0, OvRobotSonarGroups::S5);
  setSonarGroup(8, OvRobotSonarGroups::S6);
}

OvRobotM2RD::~OvRobotM2RD() = default;
