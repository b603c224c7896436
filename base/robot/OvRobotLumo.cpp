#include "OvRobotLumo.h"

#include <cstring>

OvRobotLumo::OvRobotLumo()
{
  strcpy(mySubclass, "lumo");
  myRobotRadius = 180;
  myRobotWidth = 279;
  myRobotLength = 330;
  myRobotLengthFront = 160;
  myRobotLengthRear = 170;
  myAbsoluteMaxRVelocity = 300;
  myAbsoluteMaxVelocity = 1000;
  myDistConvFactor = 0.5083;
  myVelConvFactor = 0.6154;
  myDiffConvFactor = 0.011;
  strcpy(myLaserPort, "");
  mySonarNum = 8;

  setSonarUnit(0, 76, 100, 90);
  setSonarUnit(1, 125, 75, 41);
  setSonarUnit(2, 150, 30, 15);
  setSonarUnit(3, 150, -30, -15);
  setSonarUnit(4, 125, -75, -41);
  setSonarUnit(5, 76, -100, -90);
  setSonarUnit(6, -140, -58, -145);
  setSonarUnit(7, -140, 58, 145);
}

OvRobotLumo::~OvRobotLumo() = default;
