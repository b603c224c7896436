/*
 * Sets up the "hauler-q-fw" model with the same body, limits and ports as "hauler-q" but half the
 * sonars.
 */
#include "OvRobotHaulerQFw.h"

#include "OvRobotSonarGroups.h"

#include <cstring>

OvRobotHaulerQFw::OvRobotHaulerQFw()
{
  strcpy(mySubclass, "hauler-q-fw");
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
  mySonarNum = 16;
  strcpy(myGPSPort, "COM3");

  // S12 and S13 start at units 16 and 24 on "hauler-q"; here they move down to 0 and 8.
  setSonarGroup(0, OvRobotSonarGroups::S12);
  setSonarGroup(8, OvRobotSonarGroups::S13);
}

OvRobotHaulerQFw::~OvRobotHaulerQFw() = default;
