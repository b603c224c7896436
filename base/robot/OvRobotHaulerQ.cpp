/*
 * Fills in the size, speed limits, bumpers, ports and sonar layout of the "hauler-q" model, all in
 * the constructor.
 */
#include "OvRobotHaulerQ.h"

#include "OvRobotSonarGroups.h"

#include <cstring>

OvRobotHaulerQ::OvRobotHaulerQ()
{
  strcpy(mySubclass, "hauler-q");
  myRobotRadius = 550;
  myRobotDiagonal = 240;
  myRobotWidth = 680;
  myRobotLength = 911;
  myRobotLengthFront = 369;
  myRobotLengthRear = 542;
  myAbsoluteMaxRVelocity = 360;
  myAbsoluteMaxVelocity = 2000;
  myDiffConvFactor = 0.00373;
  myFrontBumpers = true;
  myNumFrontBumpers = 7;
  myRearBumpers = true;
  strcpy(myLaserPort, "COM2");
  myLaserFlipped = true;
  myLaserX = 251;
  mySonarNum = 32;
  strcpy(myGPSPort, "COM3");

  // The start units lie 8 apart, so the four groups together cover units 0 to 31, matching
  // mySonarNum.
  setSonarGroup(0, OvRobotSonarGroups::S10);
  setSonarGroup(8, OvRobotSonarGroups::S11);
  setSonarGroup(16, OvRobotSonarGroups::S12);
  setSonarGroup(24, OvRobotSonarGroups::S13);
}

OvRobotHaulerQ::~OvRobotHaulerQ() = default;
