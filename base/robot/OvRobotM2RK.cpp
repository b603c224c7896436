/*
 * Sets up the "m2rk" model, close to "m2rj" but with table-sensing IR, other laser offsets and
 * other conversion factors.
 */
#include "OvRobotM2RK.h"

#include "OvRobotSonarGroups.h"

#include <cstring>

OvRobotM2RK::OvRobotM2RK()
{
  strcpy(mySubclass, "m2rk");
  myRobotRadius = 300;
  myRobotWidth = 425;
  myRobotLength = 513;
  myAbsoluteMaxRVelocity = 500;
  myAbsoluteMaxVelocity = 2200;
  myDistConvFactor = 0.485;
  myRangeConvFactor = 0.268;
  myDiffConvFactor = 0.006;
  myTableSensingIR = true;
  myFrontBumpers = true;
  myRearBumpers = true;
  myLaserX = 16;
  myLaserY = 1;
  mySonarNum = 24;

  // The group order fixes the unit numbers, as on "m2rj".
  setSonarGroup(0, OvRobotSonarGroups::S5);
  setSonarGroup(8, OvRobotSonarGroups::S7);
  setSonarGroup(16, OvRobotSonarGroups::S6);
}

OvRobotM2RK::~OvRobotM2RK() = default;
