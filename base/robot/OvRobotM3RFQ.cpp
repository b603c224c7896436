/*
 * Sets up the "m3rf-q" model, with the body size of "m2rg", a laser further back at x 125, and the
 * GPS settings used by "m3ra-q".
 */
#include "OvRobotM3RFQ.h"

#include "OvRobotSonarGroups.h"

#include <cstring>

OvRobotM3RFQ::OvRobotM3RFQ()
{
  strcpy(mySubclass, "m3rf-q");
  myRobotRadius = 500;
  myRobotWidth = 505;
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

OvRobotM3RFQ::~OvRobotM3RFQ() = default;
