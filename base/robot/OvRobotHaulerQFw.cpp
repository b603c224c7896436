#include "OvRobotHaulerQFw.h"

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

  setSonarUnit(0, -298, -278, -90);
  setSonarUnit(1, -347, -267, -115);
  setSonarUnit(2, -388, -238, -135);
  setSonarUnit(3, -420, -200, -145);
  setSonarUnit(4, -447, -153, -155);
  setSonarUnit(5, -467, -96, -165);
  setSonarUnit(6, -478, -33, -175);
  setSonarUnit(7, 0, 0, -180);
  setSonarUnit(8, -478, 33, 175);
  setSonarUnit(9, -467, 96, 165);
  setSonarUnit(10, -447, 153, 155);
  setSonarUnit(11, -420, 200, 145);
  setSonarUnit(12, -388, 238, 135);
  setSonarUnit(13, -347, 267, 115);
  setSonarUnit(14, -298, 278, 90);
  setSonarUnit(15, 0, 0, -180);
}

OvRobotHaulerQFw::~OvRobotHaulerQFw() = default;
