#include "OvRobotM1TB.h"

#include <cstring>

OvRobotM1TB::OvRobotM1TB()
{
  strcpy(mySubclass, "m1tb");
  myRobotRadius = 220;
  myRobotDiagonal = 90;
  myAbsoluteMaxRVelocity = 100;
  myAbsoluteMaxVelocity = 400;
  myAngleConvFactor = 0.0061359;
  myDistConvFactor = 0.05066;
  myVelConvFactor = 2.5332;
  myRangeConvFactor = 0.1734;
  myDiffConvFactor = 1.0/300;
  myVel2Divisor = 4;
  myHaveMoveCommand = false;
  mySwitchToBaudRate = 0;
  myNumFrontBumpers = 0;
  myNumRearBumpers = 0;
  strcpy(myLaserPort, "");
  myTransVelMax = 400;
  myRotVelMax = 100;
  mySettableAccsDecs = false;
  mySonarNum = 7;

  setSonarUnit(0, 100, 100, 90);
  setSonarUnit(1, 120, 80, 30);
  setSonarUnit(2, 130, 40, 15);
  setSonarUnit(3, 130, 0, 0);
  setSonarUnit(4, 130, -40, -15);
  setSonarUnit(5, 120, -80, -30);
  setSonarUnit(6, 100, -100, -90);
}

OvRobotM1TB::~OvRobotM1TB() = default;
