#include "OvRobotGreeterQ.h"

#include <cstring>

OvRobotGreeterQ::OvRobotGreeterQ()
{
  strcpy(mySubclass, "greeter-q");
  myRobotRadius = 340;
  myRobotWidth = 425;
  myRobotLength = 513;
  myAbsoluteMaxRVelocity = 500;
  myAbsoluteMaxVelocity = 2200;
  myDiffConvFactor = 0.006;
  myRequestIOPackets = true;
  myTableSensingIR = true;
  myNewTableSensingIR = true;
  myFrontBumpers = true;
  myRearBumpers = true;
  myLaserX = 21;
  mySonarNum = 32;
  myIRNum = 4;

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
  setSonarUnit(16, -20, 136, 90);
  setSonarUnit(17, 24, 119, 50);
  setSonarUnit(18, 58, 78, 30);
  setSonarUnit(19, 77, 27, 10);
  setSonarUnit(20, 77, -27, -10);
  setSonarUnit(21, 58, -78, -30);
  setSonarUnit(22, 24, -119, -50);
  setSonarUnit(23, -20, -136, -90);
  setSonarUnit(24, -191, -136, -90);
  setSonarUnit(25, -237, -119, -130);
  setSonarUnit(26, -271, -78, -150);
  setSonarUnit(27, -290, -27, -170);
  setSonarUnit(28, -290, 27, 170);
  setSonarUnit(29, -271, 78, 150);
  setSonarUnit(30, -237, 119, 130);
  setSonarUnit(31, -191, 136, 90);

  setIRUnit(0, 1, 2, 333, -233);
  setIRUnit(1, 1, 2, 333, 233);
  setIRUnit(2, 1, 2, -2, -116);
  setIRUnit(3, 1, 2, -2, 116);
}

OvRobotGreeterQ::~OvRobotGreeterQ() = default;
