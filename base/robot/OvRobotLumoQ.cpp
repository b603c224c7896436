/*
 * Sets up the "lumo-q" model, which has the body and limits of "lumo" but leaves the distance and
 * velocity factors to the base class.
 */
#include "OvRobotLumoQ.h"

#include "OvRobotSonarGroups.h"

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

  setSonarGroup(0, OvRobotSonarGroups::S2);
}

OvRobotLumoQ::~OvRobotLumoQ() = default;
