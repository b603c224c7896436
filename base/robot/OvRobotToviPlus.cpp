/*
 * Fills the parameter set inherited from OvRobotParams with the values of one robot model: the
 * constructor overwrites single fields, then registers the sonar and infrared units by number, and
 * a field not assigned here keeps what the base constructor gave it.
 */
#include "OvRobotToviPlus.h"

#include <cstring>

OvRobotToviPlus::OvRobotToviPlus()
{
  strcpy(mySubclass, "tovi+");
  myRobotRadius = 340;
  myRobotWidth = 425;
  myRobotLength = 511;
  // Front and rear parts add up to the whole length: 210 + 301 = 511.
  myRobotLengthFront = 210;
  myRobotLengthRear = 301;
  myAbsoluteMaxRVelocity = 500;
  myAbsoluteMaxVelocity = 2200;
  myDistConvFactor = 0.485;
  myDiffConvFactor = 0.006;
  myRequestIOPackets = true;
  myTableSensingIR = true;
  myNewTableSensingIR = true;
  myFrontBumpers = true;
  myRearBumpers = true;
  myLaserX = 21;
  // Has to match the units 0 to 31 registered below: OvSonarTable::getClosestNumber() walks 0 to
  // count - 1 and logs every gap.
  mySonarNum = 32;
  myIRNum = 4;

  // Units 0 to 7 mirror each other left to right: unit 7 - n has the x of unit n, with y and
  // heading negated.
  setSonarUnit(0, 69, 136, 90);
  setSonarUnit(1, 114, 119, 50);
  setSonarUnit(2, 148, 78, 30);
  setSonarUnit(3, 166, 27, 10);
  setSonarUnit(4, 166, -27, -10);
  setSonarUnit(5, 148, -78, -30);
  setSonarUnit(6, 114, -119, -50);
  setSonarUnit(7, 69, -136, -90);
  // Same y and heading as units 0 to 7, but 89 or 90 further back.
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
  // Units 16 to 23 again, moved back by 34 or 35.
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

OvRobotToviPlus::~OvRobotToviPlus() = default;
