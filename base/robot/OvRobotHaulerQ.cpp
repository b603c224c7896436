#include "OvRobotHaulerQ.h"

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

  setSonarUnit(0, 152, 278, 90);
  setSonarUnit(1, 200, 267, 65);
  setSonarUnit(2, 241, 238, 45);
  setSonarUnit(3, 274, 200, 35);
  setSonarUnit(4, 300, 153, 25);
  setSonarUnit(5, 320, 96, 15);
  setSonarUnit(6, 332, 33, 5);
  setSonarUnit(7, 0, 0, -180);
  setSonarUnit(8, 332, -33, -5);
  setSonarUnit(9, 320, -96, -15);
  setSonarUnit(10, 300, -153, -25);
  setSonarUnit(11, 274, -200, -35);
  setSonarUnit(12, 241, -238, -45);
  setSonarUnit(13, 200, -267, -65);
  setSonarUnit(14, 152, -278, -90);
  setSonarUnit(15, 0, 0, -180);
  setSonarUnit(16, -298, -278, -90);
  setSonarUnit(17, -347, -267, -115);
  setSonarUnit(18, -388, -238, -135);
  setSonarUnit(19, -420, -200, -145);
  setSonarUnit(20, -447, -153, -155);
  setSonarUnit(21, -467, -96, -165);
  setSonarUnit(22, -478, -33, -175);
  setSonarUnit(23, 0, 0, -180);
  setSonarUnit(24, -478, 33, 175);
  setSonarUnit(25, -467, 96, 165);
  setSonarUnit(26, -447, 153, 155);
  setSonarUnit(27, -420, 200, 145);
  setSonarUnit(28, -388, 238, 135);
  setSonarUnit(29, -347, 267, 115);
  setSonarUnit(30, -298, 278, 90);
  setSonarUnit(31, 0, 0, -180);
}

OvRobotHaulerQ::~OvRobotHaulerQ() = default;
