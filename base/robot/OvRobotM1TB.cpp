/*
 * Sets up the "m1tb" model, including motion defaults and switches that the other constructors
 * leave to the base class.
 */
#include "OvRobotM1TB.h"

#include "OvRobotSonarGroups.h"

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
  // The 1.0 forces floating-point division; 1/300 would be 0.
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

  // The explicit 7 matches mySonarNum.
  setSonarGroup(0, OvRobotSonarGroups::S9, 7);
}

OvRobotM1TB::~OvRobotM1TB() = default;
