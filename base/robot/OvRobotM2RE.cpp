/*
 * Sets up the "m2re" model, with the body of "m2ra"; the range factor and the laser's y offset
 * keep their base class values.
 */
#include "OvRobotM2RE.h"

#include "OvRobotSonarGroups.h"

#include <cstring>

OvRobotM2RE::OvRobotM2RE()
{
  strcpy(mySubclass, "m2re");
  myRobotWidth = 425;
  myRobotLength = 511;
  myRobotLengthFront = 210;
  myRobotLengthRear = 301;
  myAbsoluteMaxRVelocity = 500;
  myAbsoluteMaxVelocity = 2200;
  myDistConvFactor = 0.485;
  myDiffConvFactor = 0.0056;
  myLaserX = 18;
  mySonarNum = 16;

  setSonarGroup(0, OvRobotSonarGroups::S5);
  setSonarGroup(8, OvRobotSonarGroups::S6);
}

OvRobotM2RE::~OvRobotM2RE() = default;
