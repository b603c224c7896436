#include "OvRobotM2RK.h"

#include <cstring>

OvRobotM2RK::OvRobotM2RK()
{
  strcpy(mySubclass, "m2rk");
  myRobotRadius = 300;
  myRobotWidth = 425;
  myRobotLength = 513;
  myAbsoluteMaxRVelocity = 500;
  myAbsoluteMaxVelocity = 2200;
  myDistConvFactor = 0.485;
  myRangeConvFactor = 0.268;
  myDiffConvFactor = 0.006;
  myTableSensingIR = true;
  myFrontBumpers = true;
  myRearBumpers = true;
  myLaserX = 16;
  myLaserY = 1;
  mySonarNum = 24;

  setSonarUnit(0, 69, 136, 90);
  setSonarUnit(1, 114, 119, 50);
  setSonarUnit(2, 148, 78, 30);
  setSonarUnit(3, 166, 27, 10);
  setSonarUnit(4, 166, -27, -10);
  setSonarUnit(5, 148, -78, -30);
  setSonarUnit(6, 114, -119, -50);
  setSonarUnit(7, 69, -136, -90);
  setSonarUnit(8, -20, 136, 90);
  setSonarUnit(9, 24, 119, 50);
  setSonarUnit(10, 58, 78, 30);
  setSonarUnit(11, 77, 27, 10);
  setSonarUnit(12, 77, -27, -10);
  setSonarUnit(13, 58, -78, -30);
  setSonarUnit(14, 24, -119, -50);
  setSonarUnit(15, -20, -136, -90);
  setSonarUnit(16, -157, -136, -90);
  setSonarUnit(17, -203, -119, -130);
  setSonarUnit(18, -237, -78, -150);
  setSonarUnit(19, -255, -27, -170);
  setSonarUnit(20, -255, 27, 170);
  setSonarUnit(21, -237, 78, 150);
  setSonarUnit(22, -203, 119, 130);
  setSonarUnit(23, -157, 136, 90);
}

OvRobotM2RK::~OvRobotM2RK() = default;
