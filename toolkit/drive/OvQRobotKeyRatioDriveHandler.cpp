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
    myThrottleKeyModifiers{OvQInputCodes::CONTROL_BUTTON, OvQInputCodes::CONTROL_BUTTON},
    myAreThrottleKeysDown{false, false}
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

  int index = -1;
  for (int throttle = 0; throttle < THROTTLE_KEY_COUNT; ++throttle)
  {
    if (key == myThrottleKeys[throttle] && state == myThrottleKeyModifiers[throttle])
      index = throttle;
    else if (key == myThrottleKeys[throttle])
      // Pressed, or repeated, with other modifiers than its own: its chord
      // is broken, and its repeats wait for a new press.
      myAreThrottleKeysDown[throttle] = false;
  }
  if (index < 0)
  {
    // A modifier going down breaks the chord of a held throttle key.
    if (OvQInputCodes::modifierOfKey(key) != 0)
      forgetThrottleKeysDown();
    // The drive keys' step paces their repeats itself, and lets no change
    // of chord wait for the send interval.
    OvQRobotKeyDriveHandler::doKeyPressed(sender, text, state, key);
    return;
  }
  const int step = index == THROTTLE_UP ? THROTTLE_STEP : -THROTTLE_STEP;
  if (!isKeyEventAccepted(QEvent::KeyPress, sender, text, state, key))
    return;
  // As a drive key's, a throttle key's repeats step only while the chord of
  // its own press holds: never after a modifier let go and pressed again.
  if (!isAutoRepeatFrom(sender))
    myAreThrottleKeysDown[index] = true;
  else if (!myAreThrottleKeysDown[index])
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

void OvQRobotKeyRatioDriveHandler::doKeyReleased(const QObject *sender, QString text, int state, int key)
{
  // A modifier let go breaks the chord of a held throttle key; the key's own
  // real release ends it.
  if (OvQInputCodes::modifierOfKey(key) != 0)
    forgetThrottleKeysDown();
  else if (isActive() && !isAutoRepeatFrom(sender))
  {
    for (int throttle = 0; throttle < THROTTLE_KEY_COUNT; ++throttle)
    {
      if (key == myThrottleKeys[throttle])
        myAreThrottleKeysDown[throttle] = false;
    }
  }
  OvQRobotKeyDriveHandler::doKeyReleased(sender, text, state, key);
}

void OvQRobotKeyRatioDriveHandler::forgetKeysDown()
{
  OvQRobotKeyDriveHandler::forgetKeysDown();
  forgetThrottleKeysDown();
}

void OvQRobotKeyRatioDriveHandler::forgetThrottleKeysDown()
{
  for (bool &isDown : myAreThrottleKeysDown)
    isDown = false;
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
