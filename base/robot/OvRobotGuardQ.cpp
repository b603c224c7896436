/*
 * Replaces base class defaults for one model in the constructor body.
 */
#include "OvRobotGuardQ.h"

#include "OvRobotSonarGroups.h"

#include <cstring>

OvRobotGuardQ::OvRobotGuardQ()
{
  strcpy(mySubclass, "guard-q");
  myRobotWidth = 425;
  myRobotLength = 510;
  // Front and rear add up to myRobotLength: 255 + 255 = 510.
  myRobotLengthFront = 255;
  myRobotLengthRear = 255;
  myAbsoluteMaxRVelocity = 500;
  myAbsoluteMaxVelocity = 2200;
  myDiffConvFactor = 0.0056;
  myRequestIOPackets = true;
  myFrontBumpers = true;
  myNumFrontBumpers = 6;
  myRearBumpers = true;
  myNumRearBumpers = 6;
  myLaserFlipped = true;
  myLaserX = 37;
  mySonarNum = 16;
  strcpy(myLaserIgnore, "76 75 74 73 72 -72 -73 -74 -75 -76");

  // Two groups of eight fill units 0 to 15.
  setSonarGroup(0, OvRobotSonarGroups::S14);
  setSonarGroup(8, OvRobotSonarGroups::S15);
}

OvRobotGuardQ::~OvRobotGuardQ() = default;
