#include "OvRobotGuardQ.h"

#include <cstring>

OvRobotGuardQ::OvRobotGuardQ()
{
  strcpy(mySubclass, "guard-q");
  myRobotWidth = 425;
  myRobotLength = 510;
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

  setSonarUnit(0, 83, 229, 90);
  setSonarUnit(1, 169, 202, 55);
  setSonarUnit(2, 232, 134, 30);
  setSonarUnit(3, 263, 46, 10);
  setSonarUnit(4, 263, -46, -10);
  setSonarUnit(5, 232, -134, -30);
  setSonarUnit(6, 169, -202, -55);
  setSonarUnit(7, 83, -229, -90);
  setSonarUnit(8, -83, -229, -90);
  setSonarUnit(9, -169, -202, -125);
  setSonarUnit(10, -232, -134, -150);
  setSonarUnit(11, -263, -46, -170);
  setSonarUnit(12, -263, 46, 170);
  setSonarUnit(13, -232, 134, 150);
  setSonarUnit(14, -169, 202, 125);
  setSonarUnit(15, -83, 229, 90);
}

OvRobotGuardQ::~OvRobotGuardQ() = default;
