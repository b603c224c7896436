/*
 * Adjusts base class defaults for one model, including the ports of its laser and GPS.
 */
#include "OvRobotHauler.h"

#include "OvRobotSonarGroups.h"

#include <cstring>

OvRobotHauler::OvRobotHauler()
{
  strcpy(mySubclass, "hauler");
  myRobotRadius = 550;
  myRobotDiagonal = 240;
  myRobotWidth = 680;
  myRobotLength = 911;
  // The body is not centred lengthwise: 369 in front and 542 behind add up to the length of 911.
  myRobotLengthFront = 369;
  myRobotLengthRear = 542;
  myAbsoluteMaxRVelocity = 360;
  myAbsoluteMaxVelocity = 2000;
  myDistConvFactor = 0.5813;
  myDiffConvFactor = 0.00373;
  myFrontBumpers = true;
  myNumFrontBumpers = 7;
  myRearBumpers = true;
  strcpy(myLaserPort, "COM2");
  myLaserFlipped = true;
  myLaserX = 251;
  mySonarNum = 32;
  strcpy(myGPSPort, "COM3");

  // The last rear group stops at unit 30: unit 31 is declared by SonarNum
  // but has no position.
  setSonarGroup(0, OvRobotSonarGroups::S10);
  setSonarGroup(8, OvRobotSonarGroups::S11);
  setSonarGroup(16, OvRobotSonarGroups::S12);
  // The count of 7 covers units 24 to 30.
  setSonarGroup(24, OvRobotSonarGroups::S13, 7);
}

OvRobotHauler::~OvRobotHauler() = default;
