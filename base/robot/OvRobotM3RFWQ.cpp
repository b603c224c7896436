/*
 * Sets up the "m3rfw-q" model; apart from the subclass, only the width differs from "m3rf-q", 490
 * instead of 505, so other changes usually concern both.
 */
#include "OvRobotM3RFWQ.h"

#include "OvRobotSonarGroups.h"

#include <cstring>

OvRobotM3RFWQ::OvRobotM3RFWQ()
{
  strcpy(mySubclass, "m3rfw-q");
  myRobotRadius = 500;
  myRobotWidth = 490;
  myRobotLength = 626;
  myRobotLengthFront = 313;
  myRobotLengthRear = 313;
  myAbsoluteMaxRVelocity = 300;
  myAbsoluteMaxVelocity = 1200;
  myDiffConvFactor = 0.0034;
  myLaserX = 125;
  mySonarNum = 16;
  myGPSPX = -160;
  myGPSPY = 120;
  strcpy(myGPSType, "novatel");

  setSonarGroup(0, OvRobotSonarGroups::S3);
  setSonarGroup(8, OvRobotSonarGroups::S4);
}

OvRobotM3RFWQ::~OvRobotM3RFWQ() = default;
