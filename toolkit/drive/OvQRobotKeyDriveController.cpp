/*
 * Keeps a list of drive handlers and passes key, focus and binding calls to the one in
 * myCurrentHandler. setRobotId makes that choice: it lets the old handler go, moves every handler
 * to the new robot, asks each whether it is active and relays the chosen one's direction signals.
 * The pointer stays null until then, and also when no handler suits the robot, so the forwarding
 * methods test it first.
 */
#include "OvQRobotKeyDriveController.h"

#include "OvQArrowKeys.h"
#include "OvQAssert.h"
#include "OvQRobotKeyLateralRatioDriveHandler.h"
#include "OvQRobotKeyRatioDriveHandler.h"

OvQRobotKeyDriveController::OvQRobotKeyDriveController(int robotId, bool isCreatingHandlers,
                                                       bool isFollowingCurrentRobot)
  : OvQRobotKeyDriveHandler(0, isFollowingCurrentRobot),
    myCurrentHandler(nullptr)
{
  if (isCreatingHandlers)
  {
    addHandler(new OvQRobotKeyLateralRatioDriveHandler(robotId, false));
    addHandler(new OvQRobotKeyRatioDriveHandler(robotId, false));
    addHandler(new OvQRobotKeyDriveHandler(robotId, false));
  }
  // setRobotId chooses among the handlers already listed, so they are added first. The base starts
  // at robot id 0, so passing 0 returns early there and leaves no current handler.
  if (!isFollowingCurrentRobot)
    setRobotId(robotId);
}

OvQRobotKeyDriveController::~OvQRobotKeyDriveController()
{
  for (OvQRobotKeyDriveHandler *handler : myHandlers)
    delete handler;
}

void OvQRobotKeyDriveController::releaseKeys()
{
  if (myCurrentHandler != nullptr)
    myCurrentHandler->releaseKeys();
}

// Answers with the controller's own id, so it is valid without a current handler too.
int OvQRobotKeyDriveController::robotId() const
{
  return OvQRobotKeyDriveHandler::robotId();
}

// Binds the current handler only; one chosen later for another robot keeps its own keys.
void OvQRobotKeyDriveController::setKey(int direction, int key, int modifiers)
{
  if (myCurrentHandler != nullptr)
    myCurrentHandler->setKey(direction, key, modifiers);
}

int OvQRobotKeyDriveController::getKey(int direction)
{
  return myCurrentHandler != nullptr ? myCurrentHandler->getKey(direction) : NO_KEY;
}

int OvQRobotKeyDriveController::getKeyModifiers(int direction)
{
  return myCurrentHandler != nullptr ? myCurrentHandler->getKeyModifiers(direction) : -1;
}

void OvQRobotKeyDriveController::setModifierMask(int mask)
{
  if (myCurrentHandler != nullptr)
    myCurrentHandler->setModifierMask(mask);
}

int OvQRobotKeyDriveController::getModifierMask()
{
  return myCurrentHandler != nullptr ? myCurrentHandler->getModifierMask() : 0;
}

void OvQRobotKeyDriveController::keyPressed(const QObject *sender, const QString &text, int state, int key)
{
  if (myCurrentHandler != nullptr)
    myCurrentHandler->keyPressed(sender, text, state, key);
}

void OvQRobotKeyDriveController::keyReleased(const QObject *sender, const QString &text, int state, int key)
{
  if (myCurrentHandler != nullptr)
    myCurrentHandler->keyReleased(sender, text, state, key);
}

// Unlike handleFocusChanged, this leaves the arrow-key mode alone.
void OvQRobotKeyDriveController::focusChanged(const QObject *sender, bool hasFocus)
{
  if (myCurrentHandler != nullptr)
    myCurrentHandler->focusChanged(sender, hasFocus);
}

bool OvQRobotKeyDriveController::isActive()
{
  return myCurrentHandler != nullptr;
}

// Add a handler once only, since the destructor deletes every entry. It is not considered until
// setRobotId next sees a different id.
void OvQRobotKeyDriveController::addHandler(OvQRobotKeyDriveHandler *handler)
{
  if (!OVQ_ASSERT(handler != NULL))
    return;
  myHandlers.push_back(handler);
}

OvQRobotKeyDriveHandler *OvQRobotKeyDriveController::getCurrentHandler() const
{
  return myCurrentHandler;
}

void OvQRobotKeyDriveController::handleRobotCommandSent(int commandId)
{
  if (myCurrentHandler != nullptr)
    myCurrentHandler->handleRobotCommandSent(commandId);
}

void OvQRobotKeyDriveController::setRobotId(int robotId)
{
  if (robotId == OvQRobotKeyDriveHandler::robotId())
    return;

  if (myCurrentHandler != nullptr)
  {
    // The keys held drove the robot the handler has now: stop that one
    // while the owner still hears the keys go up.
    myCurrentHandler->releaseKeysBeforeRobotChange();
    // The same handler may be chosen again, as when both robots use the plain drive; a connection
    // left in place would then emit each direction signal twice.
    disconnect(myCurrentHandler, nullptr, this, nullptr);
    myCurrentHandler = nullptr;
  }

  OvQRobotKeyDriveHandler::setRobotId(robotId);
  for (OvQRobotKeyDriveHandler *handler : myHandlers)
  {
    // Moved before it is asked, because isActive looks up the commander by the handler's own robot
    // id. If several are active, the last one added wins.
    handler->setRobotId(robotId);
    if (handler->isActive())
      myCurrentHandler = handler;
  }
  if (myCurrentHandler != nullptr)
  {
    connect(myCurrentHandler, SIGNAL(directionKeyPressed(int)), this, SIGNAL(directionKeyPressed(int)));
    connect(myCurrentHandler, SIGNAL(directionKeyReleased(int)), this, SIGNAL(directionKeyReleased(int)));
  }
}

// Calls doKeyPressed with this slot's sender: the handler's own handleKeyPressed would find no
// sender, and held-key repeats would pass as new presses.
void OvQRobotKeyDriveController::handleKeyPressed(const QString &text, int state, int key)
{
  if (myCurrentHandler != nullptr)
    myCurrentHandler->doKeyPressed(sender(), text, state, key);
}

void OvQRobotKeyDriveController::handleKeyReleased(const QString &text, int state, int key)
{
  if (myCurrentHandler != nullptr)
    myCurrentHandler->doKeyReleased(sender(), text, state, key);
}

void OvQRobotKeyDriveController::handleFocusChanged(bool hasFocus)
{
  if (myCurrentHandler == nullptr)
    return;
  myCurrentHandler->handleFocusChanged(hasFocus);
  if (hasFocus && OvQArrowKeys::isCreated())
    OvQArrowKeys::getIt()->setCurrentMode(OvQArrowKeys::ROBOT_MODE, false);
}

// Works without a current handler. Bits outside a handler's modifier mask would keep its keys from
// ever matching.
void OvQRobotKeyDriveController::setKeyModifiers(int modifiers)
{
  for (OvQRobotKeyDriveHandler *handler : myHandlers)
    for (int direction = 0; direction < DIRECTION_COUNT; ++direction)
      handler->setKey(direction, handler->getKey(direction), modifiers);
}
