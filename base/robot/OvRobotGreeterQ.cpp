/*
 * Overwrites base class defaults in the constructor body; parameters not named here keep them.
 */
#include "OvRobotGreeterQ.h"

#include "OvRobotSonarGroups.h"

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

  // Groups start eight units apart, so four of them fill the 32 units of mySonarNum.
  setSonarGroup(0, OvRobotSonarGroups::S5);
  setSonarGroup(8, OvRobotSonarGroups::S6);
  setSonarGroup(16, OvRobotSonarGroups::S7);
  setSonarGroup(24, OvRobotSonarGroups::S8);

  // Indexes run from 0 to myIRNum - 1.
  setIRUnit(0, 1, 2, 333, -233);
  setIRUnit(1, 1, 2, 333, 233);
  setIRUnit(2, 1, 2, -2, -116);
  setIRUnit(3, 1, 2, -2, 116);
}

OvRobotGreeterQ::~OvRobotGreeterQ() = default;
