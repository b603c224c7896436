/*
 * Adds sideways motion to the ratio drive: the base classes track keys, pace repeats and stop the
 * robot, and call driveRobot here for the lateral share.
 */
#include "OvQRobotKeyLateralRatioDriveHandler.h"

#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"

namespace {
const int KEY_D = 0x44;
const int KEY_A = 0x41;
const double LATERAL_FULL_RATIO = 100.0;
}

OvQRobotKeyLateralRatioDriveHandler::OvQRobotKeyLateralRatioDriveHandler(int robotId,
                                                                         bool isFollowingCurrentRobot)
  : OvQRobotKeyRatioDriveHandler(robotId, isFollowingCurrentRobot)
{
  setKey(LATERAL_RIGHT, KEY_D, 0);
  setKey(LATERAL_LEFT, KEY_A, 0);
}

OvQRobotKeyLateralRatioDriveHandler::~OvQRobotKeyLateralRatioDriveHandler() = default;

// Tests lateral motion the opposite way to the base class, so the two never both claim a robot.
bool OvQRobotKeyLateralRatioDriveHandler::isActive()
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  return commander != nullptr && commander->isCommandAvailable(OvQRobotCommands::RATIO_DRIVE) &&
         hasLateralMotion();
}

// D alone gives -100, A alone 100, and both together cancel to 0.
void OvQRobotKeyLateralRatioDriveHandler::driveRobot()
{
  double lateral = 0.0;
  if (myAreKeysPressed[LATERAL_RIGHT])
    lateral -= LATERAL_FULL_RATIO;
  if (myAreKeysPressed[LATERAL_LEFT])
    lateral += LATERAL_FULL_RATIO;
  sendRatioDrive(lateral);
}
