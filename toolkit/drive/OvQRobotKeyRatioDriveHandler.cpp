#include "OvQRobotKeyRatioDriveHandler.h"

#include "OvQInputCodes.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotCommands.h"
#include "OvQRobotData.h"
#include "OvQRobotToolkit.h"

#include <QEvent>

namespace {
const int KEY_F = 0x46;
const int KEY_B = 0x42;
const double KEY_FULL_RATIO = 100.0;
}

OvQRobotKeyRatioDriveHandler::OvQRobotKeyRatioDriveHandler(int robotId, bool isFollowingCurrentRobot)
  : OvQRobotKeyDriveHandler(robotId, isFollowingCurrentRobot),
    myThrottleKeys{KEY_F, KEY_B},
    myThrottleKeyModifiers{OvQInputCodes::CONTROL_BUTTON, OvQInputCodes::CONTROL_BUTTON}
{
}

OvQRobotKeyRatioDriveHandler::~OvQRobotKeyRatioDriveHandler() = default;

bool OvQRobotKeyRatioDriveHandler::isActive()
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  return commander != nullptr && commander->isCommandAvailable(OvQRobotCommands::RATIO_DRIVE) &&
         !hasLateralMotion();
}

void OvQRobotKeyRatioDriveHandler::handleRobotCommandSent(int commandId)
{
  // The owner hears the keys go up, so that a palette does not show a key
  // as held whose drive has ended (its real release finds none held).
  if (commandId != OvQRobotCommands::RATIO_DRIVE)
    isAnyKeyPressed(true);
}

void OvQRobotKeyRatioDriveHandler::doKeyPressed(const QObject *sender, QString text, int state, int key)
{
  if (!isActive())
    return;

  int step;
  if (key == myThrottleKeys[THROTTLE_UP] && state == myThrottleKeyModifiers[THROTTLE_UP])
    step = THROTTLE_STEP;
  else if (key == myThrottleKeys[THROTTLE_DOWN] && state == myThrottleKeyModifiers[THROTTLE_DOWN])
    step = -THROTTLE_STEP;
  else
  {
    // The drive keys' step paces their repeats itself, and lets no change
    // of chord wait for the send interval.
    OvQRobotKeyDriveHandler::doKeyPressed(sender, text, state, key);
    return;
  }
  if (!isKeyEventAccepted(QEvent::KeyPress, sender, text, state, key))
    return;

  if (OvQRobotCommander::getIt(myRobotId) == nullptr)
    return;
  OvQRobotCommanderUserPrefs *prefs = OvQRobotCommander::getUserPrefs(true);
  if (prefs == nullptr)
    return;
  const int throttle = qBound(OvQRobotCommands::MIN_THROTTLE_RATIO, prefs->getKeyThrottleRatio() + step,
                              OvQRobotCommands::MAX_THROTTLE_RATIO);
  prefs->setKeyThrottleRatio(throttle);
  markSendTime();
  driveRobot();
}

void OvQRobotKeyRatioDriveHandler::driveRobot()
{
  sendRatioDrive(0.0);
}

void OvQRobotKeyRatioDriveHandler::stopRobot()
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (commander == nullptr)
    return;
  commander->sendCommand(OvQRobotCommands::RATIO_DRIVE, 0.0, 0.0, 0.0, 0.0);
}

void OvQRobotKeyRatioDriveHandler::setThrottleKey(int index, int key, int modifiers)
{
  if (index < 0 || index >= THROTTLE_KEY_COUNT)
    return;
  myThrottleKeys[index] = key;
  myThrottleKeyModifiers[index] = modifiers;
}

int OvQRobotKeyRatioDriveHandler::getThrottleKey(int index)
{
  if (index < 0 || index >= THROTTLE_KEY_COUNT)
    return NO_KEY;
  return myThrottleKeys[index];
}

int OvQRobotKeyRatioDriveHandler::getThrottleKeyModifiers(int index)
{
  if (index < 0 || index >= THROTTLE_KEY_COUNT)
    return -1;
  return myThrottleKeyModifiers[index];
}

bool OvQRobotKeyRatioDriveHandler::hasLateralMotion()
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  OvQRobotData *data = toolkit != nullptr ? toolkit->getRobotData() : nullptr;
  return data != nullptr && data->hasLatVelocity();
}

void OvQRobotKeyRatioDriveHandler::sendRatioDrive(double lateral)
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (commander == nullptr)
    return;
  OvQRobotCommanderUserPrefs *prefs = OvQRobotCommander::getUserPrefs(true);
  const double throttle =
      prefs != nullptr ? prefs->getKeyThrottleRatio() : OvQRobotCommanderUserPrefs::DEFAULT_KEY_THROTTLE_RATIO;

  double translation = 0.0;
  double rotation = 0.0;
  if (myAreKeysPressed[FORWARD])
    translation += KEY_FULL_RATIO;
  if (myAreKeysPressed[REVERSE])
    translation -= KEY_FULL_RATIO;
  if (myAreKeysPressed[TURN_RIGHT])
    rotation -= KEY_FULL_RATIO;
  if (myAreKeysPressed[TURN_LEFT])
    rotation += KEY_FULL_RATIO;
  commander->sendCommand(OvQRobotCommands::RATIO_DRIVE, translation, rotation, throttle, lateral);
}
