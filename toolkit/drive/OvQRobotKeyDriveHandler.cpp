#include "OvQRobotKeyDriveHandler.h"

#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQInputCodes.h"
#include "OvQKeyRepeats.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotCommands.h"
#include "OvQRobotToolkit.h"
#include "OvQSystemEventFunctorImpl.h"

#include <QEvent>
#include <QTimer>
#include <QtDebug>

#include "OvTime.h"

namespace {

/// Milliseconds of the monotonic clock.
qint64 monotonicMSecs()
{
  const OvTime now;
  return static_cast<qint64>(now.getSeconds()) * 1000 + now.getMilliseconds();
}

} // namespace

OvQRobotKeyDriveHandler::OvQRobotKeyDriveHandler(int robotId, bool isFollowingCurrentRobot)
  : QObject(nullptr),
    myRobotId(0),
    myModifierMask(OvQInputCodes::KEY_BUTTON_MASK),
    myKeys{OvQInputCodes::KEY_UP, OvQInputCodes::KEY_DOWN, OvQInputCodes::KEY_RIGHT, OvQInputCodes::KEY_LEFT,
           NO_KEY, NO_KEY},
    myKeyModifiers{0, 0, 0, 0, 0, 0},
    myAreKeysPressed{false, false, false, false, false, false},
    myAreKeysDown{false, false, false, false, false, false},
    myLastSendTime(0),
    myHasSent(false),
    myResendTimer(new QTimer(this))
{
  myResendTimer->setSingleShot(true);
  myResendTimer->setTimerType(Qt::PreciseTimer);
  connect(myResendTimer, &QTimer::timeout, this, &OvQRobotKeyDriveHandler::handleResendTimeout);
  // The handler's own step, also for a subclass still being made.
  OvQRobotKeyDriveHandler::setRobotId(robotId);
  if (isFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this, nullptr);
}

OvQRobotKeyDriveHandler::~OvQRobotKeyDriveHandler() = default;

void OvQRobotKeyDriveHandler::releaseKeys()
{
  forgetKeysDown();
  if (!isActive() || !isAnyKeyPressed(false))
    return;
  isAnyKeyPressed(true);
  markSendTime();
  stopRobot();
}

int OvQRobotKeyDriveHandler::robotId() const
{
  return myRobotId;
}

void OvQRobotKeyDriveHandler::setKey(int direction, int key, int modifiers)
{
  if (direction < 0 || direction >= DIRECTION_COUNT)
    return;
  myKeys[direction] = key;
  myKeyModifiers[direction] = modifiers;
}

int OvQRobotKeyDriveHandler::getKey(int direction)
{
  if (direction < 0 || direction >= DIRECTION_COUNT)
    return NO_KEY;
  return myKeys[direction];
}

int OvQRobotKeyDriveHandler::getKeyModifiers(int direction)
{
  if (direction < 0 || direction >= DIRECTION_COUNT)
    return -1;
  return myKeyModifiers[direction];
}

void OvQRobotKeyDriveHandler::setModifierMask(int mask)
{
  myModifierMask = mask;
}

int OvQRobotKeyDriveHandler::getModifierMask()
{
  return myModifierMask;
}

void OvQRobotKeyDriveHandler::keyPressed(const QObject *sender, const QString &text, int state, int key)
{
  doKeyPressed(sender, text, state, key);
}

void OvQRobotKeyDriveHandler::keyReleased(const QObject *sender, const QString &text, int state, int key)
{
  doKeyReleased(sender, text, state, key);
}

void OvQRobotKeyDriveHandler::focusChanged(const QObject *, bool hasFocus)
{
  handleFocusChanged(hasFocus);
}

bool OvQRobotKeyDriveHandler::isActive()
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  return commander != nullptr && commander->isCommandAvailable(OvQRobotCommands::DRIVE) &&
         !commander->isCommandAvailable(OvQRobotCommands::RATIO_DRIVE);
}

void OvQRobotKeyDriveHandler::handleRobotCommandSent(int commandId)
{
  if (commandId != OvQRobotCommands::DRIVE)
    isAnyKeyPressed(true);
}

void OvQRobotKeyDriveHandler::setRobotId(int robotId)
{
  if (robotId != myRobotId)
    releaseKeysBeforeRobotChange();
  if (!myCommander.isNull())
    disconnect(myCommander, SIGNAL(robotCommandSent(int)), this, SLOT(handleRobotCommandSent(int)));
  if (!myToolkit.isNull())
    disconnect(myToolkit, &OvQRobotToolkit::aboutToShutdown, this,
               &OvQRobotKeyDriveHandler::handleRobotAboutToShutdown);
  myRobotId = robotId;
  myCommander = OvQRobotCommander::getIt(robotId);
  if (!myCommander.isNull())
    connect(myCommander, SIGNAL(robotCommandSent(int)), this, SLOT(handleRobotCommandSent(int)));
  myToolkit = robotId != 0 ? OvQRobotToolkit::getIt(robotId) : nullptr;
  if (!myToolkit.isNull())
    connect(myToolkit, &OvQRobotToolkit::aboutToShutdown, this,
            &OvQRobotKeyDriveHandler::handleRobotAboutToShutdown);
}

void OvQRobotKeyDriveHandler::handleKeyPressed(const QString &text, int state, int key)
{
  doKeyPressed(sender(), text, state, key);
}

void OvQRobotKeyDriveHandler::handleKeyReleased(const QString &text, int state, int key)
{
  doKeyReleased(sender(), text, state, key);
}

void OvQRobotKeyDriveHandler::handleFocusChanged(bool hasFocus)
{
  if (hasFocus)
    return;
  // A key that stays down goes on repeating to the widget that has the
  // focus now, or to this one once it is back: not as this handler's drive.
  forgetKeysDown();
  if (!isActive() || !isAnyKeyPressed(false))
    return;
  isAnyKeyPressed(true);
  markSendTime();
  stopRobot();
}

void OvQRobotKeyDriveHandler::doKeyPressed(const QObject *sender, QString text, int state, int key)
{
  if (!isActive())
    return;

  // A modifier going down changes the chord of every key held: one held
  // without it ends now, not at a repeat of its own, which the keyboard may
  // never send and the send interval may hold back.
  const int modifier = OvQInputCodes::modifierOfKey(key);
  if (modifier != 0 && findKey(key, state, true) < 0)
  {
    endChangedChords((state | modifier) & myModifierMask);
    return;
  }

  const int direction = findKey(key, state, false);
  if (direction < 0)
  {
    // A drive key pressed with other modifiers than its own ends its
    // direction, as a release of the key would: also when the press is a
    // repeat (its modifier let go while the key stays down), so it goes on
    // as a release that is none. The send interval paces drives only; it
    // never keeps a chord that has changed.
    const int looseDirection = findKey(key, state, true);
    if (looseDirection >= 0)
      doKeyReleased(nullptr, text, myKeyModifiers[looseDirection], key);
    return;
  }

  if (!isKeyEventAccepted(QEvent::KeyPress, sender, text, state, key))
    return;
  if (!isAutoRepeatFrom(sender))
    myAreKeysDown[direction] = true;
  else if (!myAreKeysDown[direction])
    return;
  if (!myAreKeysPressed[direction])
  {
    myAreKeysPressed[direction] = true;
    emit directionKeyPressed(direction);
  }
  markSendTime();
  driveRobot();
}

void OvQRobotKeyDriveHandler::doKeyReleased(const QObject *sender, QString text, int state, int key)
{
  if (!isActive() || !isKeyEventAccepted(QEvent::KeyRelease, sender, text, state, key))
    return;

  // A modifier let go while a key stays down: the key held with it ends
  // its direction at once, whatever the keyboard repeats afterwards.
  const int modifier = OvQInputCodes::modifierOfKey(key);
  if (modifier != 0 && findKey(key, state, true) < 0)
  {
    endChangedChords(state & ~modifier & myModifierMask);
    return;
  }

  const int direction = findKey(key, state, true);
  if (direction < 0)
    return;
  myAreKeysDown[direction] = false;
  if (!myAreKeysPressed[direction])
  {
    qDebug("OvQRobotKeyDriveHandler::doKeyReleased() not myAreKeysPressed (%i)", direction);
    return;
  }
  qDebug("OvQRobotKeyDriveHandler::doKeyReleased() resetting key pressed d = %i", direction);
  myAreKeysPressed[direction] = false;
  emit directionKeyReleased(direction);
  driveOrStopAfterRelease();
}

void OvQRobotKeyDriveHandler::endChangedChords(int modifiers)
{
  bool isAnyEnded = false;
  for (int direction = 0; direction < DIRECTION_COUNT; ++direction)
  {
    if (myKeys[direction] == NO_KEY || myKeyModifiers[direction] == modifiers)
      continue;
    // Its repeats drive nothing, also once its own modifiers are back,
    // until it is pressed anew.
    myAreKeysDown[direction] = false;
    if (!myAreKeysPressed[direction])
      continue;
    qDebug("OvQRobotKeyDriveHandler::endChangedChords() resetting key pressed d = %i", direction);
    myAreKeysPressed[direction] = false;
    emit directionKeyReleased(direction);
    isAnyEnded = true;
  }
  if (isAnyEnded)
    driveOrStopAfterRelease();
}

void OvQRobotKeyDriveHandler::driveOrStopAfterRelease()
{
  if (isAnyKeyPressed(false))
  {
    qDebug("OvQRobotKeyDriveHandler::doKeyReleased() isAnyKeyPressed driveRobot");
    markSendTime();
    driveRobot();
  }
  else
  {
    qDebug("OvQRobotKeyDriveHandler::doKeyReleased() stopRobot");
    markSendTime();
    stopRobot();
  }
}

bool OvQRobotKeyDriveHandler::isAnyKeyPressed(bool clear)
{
  bool isAnyPressed = false;
  for (int direction = 0; direction < DIRECTION_COUNT; ++direction)
  {
    if (!myAreKeysPressed[direction])
      continue;
    isAnyPressed = true;
    if (clear)
    {
      myAreKeysPressed[direction] = false;
      emit directionKeyReleased(direction);
    }
  }
  return isAnyPressed;
}

int OvQRobotKeyDriveHandler::findKey(int key, int state, bool isIgnoringModifiers)
{
  for (int direction = 0; direction < DIRECTION_COUNT; ++direction)
  {
    if (myKeys[direction] == NO_KEY || myKeys[direction] != key)
      continue;
    if (isIgnoringModifiers || myKeyModifiers[direction] == (state & myModifierMask))
      return direction;
  }
  return -1;
}

void OvQRobotKeyDriveHandler::driveRobot()
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (commander == nullptr)
    return;
  OvQRobotCommanderUserPrefs *prefs = OvQRobotCommander::getUserPrefs(true);
  const int forward =
      prefs != nullptr ? prefs->getForwardKeyVelocity() : OvQRobotCommanderUserPrefs::DEFAULT_FORWARD_KEY_VELOCITY;
  const int reverse =
      prefs != nullptr ? prefs->getReverseKeyVelocity() : OvQRobotCommanderUserPrefs::DEFAULT_REVERSE_KEY_VELOCITY;
  const int turn =
      prefs != nullptr ? prefs->getTurnKeyVelocity() : OvQRobotCommanderUserPrefs::DEFAULT_TURN_KEY_VELOCITY;

  int translation = 0;
  int rotation = 0;
  if (myAreKeysPressed[FORWARD])
    translation += forward;
  if (myAreKeysPressed[REVERSE])
    translation -= reverse;
  if (myAreKeysPressed[TURN_RIGHT])
    rotation -= turn;
  if (myAreKeysPressed[TURN_LEFT])
    rotation += turn;
  commander->sendCommand(OvQRobotCommands::DRIVE, rotation, translation);
}

void OvQRobotKeyDriveHandler::stopRobot()
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (!OVQ_ASSERT(commander != NULL))
    return;
  commander->sendCommand(OvQRobotCommands::DRIVE, 0, 0);
}

bool OvQRobotKeyDriveHandler::isKeyEventAccepted(int eventType, const QObject *sender, const QString &, int,
                                                 int)
{
  if (!isAutoRepeatFrom(sender))
    return true;
  if (eventType == QEvent::KeyRelease)
    return false;

  const int interval = sendInterval();
  if (interval <= 0)
    return false;
  if (!myHasSent)
    return true;
  return qAbs(monotonicMSecs() - myLastSendTime) >= interval;
}

void OvQRobotKeyDriveHandler::markSendTime()
{
  myLastSendTime = monotonicMSecs();
  myHasSent = true;
  // Called before the drive or stop is sent: a stop has let go of the keys
  // already.
  const int interval = sendInterval();
  if (interval > 0 && isAnyKeyPressed(false))
    myResendTimer->start(interval);
  else
    myResendTimer->stop();
}

int OvQRobotKeyDriveHandler::sendInterval()
{
  if (OvQRobotCommander::getIt(myRobotId) == nullptr)
    return 0;
  OvQRobotCommanderUserPrefs *prefs = OvQRobotCommander::getUserPrefs(true);
  return prefs != nullptr ? qMax(0, prefs->getKeyDriveSendInterval()) : 0;
}

void OvQRobotKeyDriveHandler::handleResendTimeout()
{
  // The keys another command let go of (a stop) wait for their next
  // repeat; a focus lost or a change of robot has let go of them too.
  const int interval = sendInterval();
  if (interval <= 0 || !isActive() || !isAnyKeyPressed(false))
    return;
  // The pace is kept on the clock the repeats are measured with.
  const qint64 elapsed = qAbs(monotonicMSecs() - myLastSendTime);
  if (elapsed < interval)
  {
    myResendTimer->start(int(interval - elapsed));
    return;
  }
  markSendTime();
  driveRobot();
}

bool OvQRobotKeyDriveHandler::isAutoRepeatFrom(const QObject *sender)
{
  // Keys passed on straight from a repeat watcher (a window's key filter)
  // are told apart by it.
  if (const auto *repeats = qobject_cast<const OvQKeyRepeats *>(sender))
    return repeats->isAutoRepeat();
  OvQSystemEventFunctorImpl *source =
      dynamic_cast<OvQSystemEventFunctorImpl *>(const_cast<QObject *>(sender));
  return source != nullptr && source->isKeyAutoRepeat();
}

void OvQRobotKeyDriveHandler::forgetKeysDown()
{
  for (bool &isDown : myAreKeysDown)
    isDown = false;
}

void OvQRobotKeyDriveHandler::handleRobotAboutToShutdown()
{
  releaseKeys();
}

void OvQRobotKeyDriveHandler::releaseKeysBeforeRobotChange()
{
  forgetKeysDown();
  if (!isAnyKeyPressed(false))
    return;
  if (isActive())
    releaseKeys();
  else
    isAnyKeyPressed(true);
}
