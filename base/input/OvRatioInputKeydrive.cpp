/*
 * Keeps a translation, a rotation and a lateral percentage that key presses change and that
 * fireCallback hands to the ratio action at each fire. The key handler reaches up, down and the
 * other key methods through functors that takeKeys binds and giveUpKeys unbinds. myHaveKeys links
 * the two sides: while it is false, the next fire makes sure a key handler exists and takes the
 * keys.
 */
#include "OvRatioInputKeydrive.h"

#include "Orvo.h"
#include "OvActionRatioInput.h"
#include "OvKeyHandler.h"
#include "OvLog.h"
#include "OvRobot.h"

OvRatioInputKeydrive::OvRatioInputKeydrive(OvRobot *robot, OvActionRatioInput *input,
                                           int priority, double velIncrement)
    : myRobot(robot), myInput(input), myVelIncrement(velIncrement),
      myLatVelIncrement(velIncrement), myUpCB(this, &OvRatioInputKeydrive::up),
      myDownCB(this, &OvRatioInputKeydrive::down), myLeftCB(this, &OvRatioInputKeydrive::left),
      myRightCB(this, &OvRatioInputKeydrive::right), myZCB(this, &OvRatioInputKeydrive::z),
      myXCB(this, &OvRatioInputKeydrive::x), mySpaceCB(this, &OvRatioInputKeydrive::space),
      myFireCB(this, &OvRatioInputKeydrive::fireCallback),
      myActivateCB(this, &OvRatioInputKeydrive::activate),
      myDeactivateCB(this, &OvRatioInputKeydrive::deactivate)
{
  myFireCB.setName("Keydrive");
  myInput->addFireCallback(priority, &myFireCB);
  myInput->addActivateCallback(&myActivateCB, 2);
  myInput->addDeactivateCallback(&myDeactivateCB, 2);
}

OvRatioInputKeydrive::~OvRatioInputKeydrive()
{
  myInput->RemFireCallback(&myFireCB);
  myInput->remActivateCallback(&myActivateCB);
  myInput->remDeactivateCallback(&myDeactivateCB);
  // No key may stay bound to a functor of a destroyed input.
  OvKeyHandler *keyHandler = Orvo::getKeyHandler();
  // Without a handler there are no bindings to remove.
  if (keyHandler == nullptr)
    return;
  // Unbinds directly instead of through giveUpKeys, which would log an error for each key if they
  // had never been taken.
  for (OvFunctor *functor : {&myUpCB, &myDownCB, &myLeftCB, &myRightCB, &mySpaceCB, &myZCB, &myXCB})
    keyHandler->unbindFunctor(functor);
}

void OvRatioInputKeydrive::up()
{
  // The step is added first and then cut to the limit: with an increment of 30, 90 becomes 120 and
  // is held at 100, and the next down gives 70.
  myTransRatio += myVelIncrement;
  if (myTransRatio > 100)
    myTransRatio = 100;
}

void OvRatioInputKeydrive::down()
{
  myTransRatio -= myVelIncrement;
  if (myTransRatio < -100)
    myTransRatio = -100;
}

void OvRatioInputKeydrive::left()
{
  // Set, not stepped, because fireCallback clears it after one use; holding the key turns on only
  // as long as repeated key events set it again.
  myRotRatio = 100;
}

void OvRatioInputKeydrive::right()
{
  myRotRatio = -100;
}

void OvRatioInputKeydrive::z()
{
  myLatRatio += myLatVelIncrement;
  if (myLatRatio > 100)
    myLatRatio = 100;
}

void OvRatioInputKeydrive::x()
{
  myLatRatio -= myLatVelIncrement;
  if (myLatRatio < -100)
    myLatRatio = -100;
}

void OvRatioInputKeydrive::space()
{
  myTransRatio = 0;
  myRotRatio = 0;
  myLatRatio = 0;
}

namespace
{

void bindOrSay(OvKeyHandler *keyHandler, int key, OvFunctor *functor, const char *name)
{
  // A key bound earlier keeps its functor. The failure is only logged, so the caller goes on to
  // bind the remaining keys.
  if (!keyHandler->bindKey(key, functor))
    OvLog::log(OvLog::Terse,
               "The key handler already has a key for %s, keydrive will not work correctly.", name);
}

} // namespace

void OvRatioInputKeydrive::takeKeys()
{
  // Set before the handler is looked up, so it stays true even when there is none, and later fires
  // do not try again.
  myHaveKeys = true;
  OvKeyHandler *keyHandler = Orvo::getKeyHandler();
  if (keyHandler == nullptr)
  {
    OvLog::log(OvLog::Terse,
               "OvRatioInputKeydrive::takeKeys: There is no key handler, keydrive will not work.");
    return;
  }
  bindOrSay(keyHandler, OvKeyHandler::KEY_UP, &myUpCB, "up");
  bindOrSay(keyHandler, OvKeyHandler::KEY_DOWN, &myDownCB, "down");
  bindOrSay(keyHandler, OvKeyHandler::KEY_LEFT, &myLeftCB, "left");
  bindOrSay(keyHandler, OvKeyHandler::KEY_RIGHT, &myRightCB, "right");
  bindOrSay(keyHandler, OvKeyHandler::KEY_SPACE, &mySpaceCB, "space");
  // Other robots leave z and x free for other bindings.
  if (myRobot != nullptr && myRobot->hasLatVelocity())
  {
    // Both cases share one functor, so a single unbindFunctor call in giveUpKeys removes the pair.
    bindOrSay(keyHandler, 'z', &myZCB, "z");
    bindOrSay(keyHandler, 'Z', &myZCB, "Z");
    bindOrSay(keyHandler, 'x', &myXCB, "x");
    bindOrSay(keyHandler, 'X', &myXCB, "x");
  }
}

void OvRatioInputKeydrive::giveUpKeys()
{
  myHaveKeys = false;
  OvKeyHandler *keyHandler = Orvo::getKeyHandler();
  if (keyHandler == nullptr)
  {
    OvLog::log(OvLog::Terse, "OvRatioInputKeydrive::giveUpKeys: There is no key handler, something "
                             "is probably horribly wrong .");
    return;
  }
  // Unbinding goes by functor, not by key, so a binding that someone else holds on the same key
  // stays. A missing one is logged and the rest are still removed.
  if (!keyHandler->unbindFunctor(&myUpCB))
    OvLog::log(OvLog::Terse, "OvRatioInputKeydrive: The key handler already didn't have a key for "
                             "up, something is wrong.");
  if (!keyHandler->unbindFunctor(&myDownCB))
    OvLog::log(OvLog::Terse, "OvRatioInputKeydrive: The key handler already didn't have a key for "
                             "down, something is wrong.");
  if (!keyHandler->unbindFunctor(&myLeftCB))
    OvLog::log(OvLog::Terse, "OvRatioInputKeydrive: The key handler already didn't have a key for "
                             "left, something is wrong.");
  if (!keyHandler->unbindFunctor(&myRightCB))
    OvLog::log(OvLog::Terse, "OvRatioInputKeydrive: The key handler already didn't have a key for "
                             "right, something is wrong.");
  if (!keyHandler->unbindFunctor(&mySpaceCB))
    OvLog::log(OvLog::Terse, "OvRatioInputKeydrive: The key handler didn't have a key for space, "
                             "something is wrong.");
  // The same test as in takeKeys, so that lateral keys that were never bound are not reported as
  // missing.
  if (myRobot != nullptr && myRobot->hasLatVelocity())
  {
    if (!keyHandler->unbindFunctor(&myZCB))
      OvLog::log(OvLog::Terse, "OvRatioInputKeydrive: The key handler didn't have a key for z, "
                               "something is wrong.");
    if (!keyHandler->unbindFunctor(&myXCB))
      OvLog::log(OvLog::Terse, "OvRatioInputKeydrive: The key handler didn't have a key for x, "
                               "something is wrong.");
  }
}

void OvRatioInputKeydrive::activate()
{
  // Percentages left from an earlier run must not move the robot when the action starts again.
  myTransRatio = 0;
  myRotRatio = 0;
  myLatRatio = 0;
  if (myHaveKeys)
    takeKeys();
}

void OvRatioInputKeydrive::deactivate()
{
  // An action deactivated before its first fire has taken no keys, and giveUpKeys would log each
  // of them as missing.
  if (myHaveKeys)
    giveUpKeys();
}

void OvRatioInputKeydrive::fireCallback()
{
  // Translation and lateral keep their values from fire to fire, so the robot holds its speed
  // without further key presses.
  myInput->setTranslationRatio(myTransRatio);
  myInput->setRotationRatio(myRotRatio);
  myInput->setLateralRatio(myLatRatio);
  myInput->setThrottle(myThrottle);
  // A turn lasts one cycle per key event.
  myRotRatio = 0;

  if (myHaveKeys)
    return;
  // Must come before takeKeys, which looks up the installed handler itself and binds nothing when
  // there is none.
  OvKeyHandler::getOrMakeLibraryHandler(myRobot);
  takeKeys();
}
