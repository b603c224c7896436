/*
 * Sets up the "m2rf" model, placing its 16 sonars one by one instead of through shared groups.
 */
#include "OvRobotM2RF.h"

#include <cstring>

OvRobotM2RF::OvRobotM2RF()
{
  strcpy(mySubclass, "m2rf");
  myRobotRadius = 500;
  myRobotWidth = 505;
  myRobotLength = 626;
  myRobotLengthFront = 313;
  myRobotLengthRear = 313;
  myAbsoluteMaxRVelocity = 300;
  myAbsoluteMaxVelocity = 1200;
  myDistConvFactor = 1.32;
  myRangeConvFactor = 0.268;
  myDiffConvFactor = 0.0034;
  myLaserX = 160;
  myLaserY = 7;
  mySonarNum = 16;

  // Arguments are unit, x, y and heading. Units 0 to 7 mirror about the x axis: unit 0 at y 136,
  // heading 90, pairs with unit 7 at y -136, heading -90.
  setSonarUnit(0, 147, 136, 90);
  setSonarUnit(1, 193, 119, 50);
  setSonarUnit(2, 227, 79, 30);
  setSonarUnit(3, 245, 27, 10);
  setSonarUnit(4, 245, -27, -10);
  setSonarUnit(5, 227, -79, -30);
  setSonarUnit(6, 193, -119, -50);
  setSonarUnit(7, 147, -136, -90);
  setSonarUnit(8, -144, -136, -90);
  setSonarUnit(9, -189, -119, -130);
  setSonarUnit(10, -223, -79, -150);
  setSonarUnit(11, -241, -27, -170);
  setSonarUnit(12, -241, 27, 170);
  setSonarUnit(13, -223, 79, 150);
  setSonarUnit(14, -189, 119, 130);
  setSonarUnit(15, -144, 136, 90);
}

OvRobotM2RF::~OvRobotM2RF() = default;
