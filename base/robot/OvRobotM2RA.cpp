#include "OvRobotM2RA.h"

#include <cstring>

OvRobotM2RA::OvRobotM2RA()
{
  strcpy(mySubclass, "m2ra");
  myRobotWidth = 425;
  myRobotLength = 511;
  myRobotLengthFront = 210;
  myRobotLengthRear = 301;
  myAbsoluteMaxRVelocity = 500;
  myAbsoluteMaxVelocity = 2200;
  myDistConvFactor = 0.84;
  myRangeConvFactor = 0.268;
  myDiffConvFactor = 0.0056;
  myLaserX = 17;
  myLaserY = 8;
  mySonarNum = 16;

  setSonarUnit(0, 69, 136, 90);
  setSonarUnit(1, 114, 119, 50);
  setSonarUnit(2, 148, 78, 30);
  setSonarUnit(3, 166, 27, 10);
  setSonarUnit(4, 166, -27, -10);
  setSonarUnit(5, 148, -78, -30);
  setSonarUnit(6, 114, -119, -50);
  setSonarUnit(7, 69, -136, -90);
  setSonarUnit(8, -157, -136, -90);
  setSonarUnit(9, -203, -119, -130);
  setSonarUnit(10, -237, -78, -150);
  setSonarUnit(11, -255, -27, -170);
  setSonarUnit(12, -255, 27, 170);
  setSonarUnit(13, -237, 78, 150);
  setSonarUnit(14, -203, 119, 130);
  setSonarUnit(15, -157, 136, 90);
}

OvRobotM2RA::~OvRobotM2RA() = default;
