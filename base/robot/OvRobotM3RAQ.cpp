/*
 * Sets up the "m3ra-q" model, a 16-sonar robot that also carries a GPS position and type.
 */
#include "OvRobotM3RAQ.h"

#include "OvRobotSonarGroups.h"

#include <cstring>

OvRobotM3RAQ::OvRobotM3RAQ()
{
  strcpy(mySubclass, "m3ra-q");
  myRobotWidth = 425;
  myRobotLength = 511;
  myRobotLengthFront = 210;
  myRobotLengthRear = 301;
  myAbsoluteMaxRVelocity = 500;
  myAbsoluteMaxVelocity = 2200;
  myDiffConvFactor = 0.0056;
  myLaserX = 18;
  mySonarNum = 16;
  // The receiver sits off the robot's origin, at x -160 and y 120.
  myGPSPX = -160;
  myGPSPY = 120;
  strcpy(myGPSType, "novatel");

  setSonarGroup(0, OvRobotSonarGroups::S5);
  setSonarGroup(8, OvRobotSonarGroups::S6);
}

OvRobotM3RAQ::~OvRobotM3RAQ() = default;
