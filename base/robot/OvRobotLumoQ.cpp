#include "OvRobotLumoQ.h"

#include <cstring>

OvRobotLumoQ::OvRobotLumoQ()
{
  strcpy(mySubclass, "lumo-q");
  myRobotRadius = 180;
  myRobotWidth = 279;
  myRobotLength = 330;
  myRobotLengthFront = 160;
  myRobotLengthRear = 170;
  myAbsoluteMaxRVelocity = 300;
  myAbsoluteMaxVelocity = 1000;
  myDiffConvFactor = 0.011;
  strcpy(myLaserPort, "");
  mySonarNum = 8;

  setSonarUnit(0, 70, 100, 90);
  setSonarUnit(1, 125, 75, 41);
  setSonarUnit(2, 144, 30, 15);
  setSonarUnit(3, 144, -30, -15);
  setSonarUnit(4, 120, -75, -41);
  setSonarUnit(5, 70, -100, -90);
  setSonarUnit(6, -146, -58, -145);
  setSonarUnit(7, -146, 58, 145);
}

OvRobotLumoQ::~OvRobotLumoQ() = default;
