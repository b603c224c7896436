/*
 * Turns key presses into velocity and turn requests, one answer per robot cycle. The arrow
 * functors only change pending values; fire then adds the pending velocity to the kept speed,
 * fills myDesired and clears what was pending. Attaching to a robot or activating binds the
 * functors in the key handler, and deactivating or destroying unbinds them. Limits and step sizes
 * are read at each press and cycle, so changing them needs no rebinding.
 */
#include "OvActionKeydrive.h"

#include <cmath>

#include "Orvo.h"
#include "OvKeyHandler.h"
#include "OvLog.h"
#include "OvRobot.h"

OvActionKeydrive::OvActionKeydrive(const char *name, double transVelMax, double turnAmountMax,
                                   double velIncrement, double turnIncrement)
    : OvAction(name, "This action reads the keyboard arrow keys and sets the translational and "
                     "rotational velocities based on this."),
      myUpCB(this, &OvActionKeydrive::up), myDownCB(this, &OvActionKeydrive::down),
      myLeftCB(this, &OvActionKeydrive::left), myRightCB(this, &OvActionKeydrive::right),
      mySpaceCB(this, &OvActionKeydrive::space)
{
  appendArgument(OvArg("trans vel max", &myTransVelMax, "The maximum speed to go (mm/sec)"));
  appendArgument(OvArg("turn amount max", &myTurnAmountMax, "The maximum amount to turn (deg/cycle)"));
  appendArgument(OvArg("vel increment per keypress", &myVelIncrement,
                       "The amount to increment velocity by per keypress (mm/sec)"));
  appendArgument(OvArg("turn increment per keypress", &myTurnIncrement,
                       "The amount to turn by per keypress (deg)"));
  setLimits(transVelMax, turnAmountMax);
  setStepSizes(velIncrement, turnIncrement);
}

// Unbinds before the functor members are destroyed, because the key handler was given their
// addresses. Unlike giveUpKeys it ignores the results, as deactivate may already have given up the
// keys.
OvActionKeydrive::~OvActionKeydrive()
{
  OvKeyHandler *keyHandler = Orvo::getKeyHandler();
  if (keyHandler == nullptr)
    return;
  keyHandler->unbindFunctor(&myUpCB);
  keyHandler->unbindFunctor(&myDownCB);
  keyHandler->unbindFunctor(&myLeftCB);
  keyHandler->unbindFunctor(&myRightCB);
  keyHandler->unbindFunctor(&mySpaceCB);
}

// Both limits serve as plus and minus bounds, so they should not be negative. A kept speed above a
// lowered limit is cut in the next fire, not here.
void OvActionKeydrive::setLimits(double transVelMax, double turnAmountMax)
{
  myTransVelMax = transVelMax;
  myTurnAmountMax = turnAmountMax;
}

void OvActionKeydrive::setStepSizes(double velIncrement, double turnIncrement)
{
  myVelIncrement = velIncrement;
  myTurnIncrement = turnIncrement;
}

// Presses within a cycle add up: three at 25 mm/sec make a pending change of 75. The limit is
// applied only in fire, once this has joined the speed.
void OvActionKeydrive::up()
{
  myDeltaVel += myVelIncrement;
}

void OvActionKeydrive::down()
{
  myDeltaVel -= myVelIncrement;
}

// Here the sum is cut at once: with 8 degrees per press and a maximum of 24, a fourth press in the
// same cycle gives 32 and is held at 24.
void OvActionKeydrive::left()
{
  myDeltaHeading += myTurnIncrement;
  if (myDeltaHeading > myTurnAmountMax)
    myDeltaHeading = myTurnAmountMax;
}

void OvActionKeydrive::right()
{
  myDeltaHeading -= myTurnIncrement;
  if (myDeltaHeading < -myTurnAmountMax)
    myDeltaHeading = -myTurnAmountMax;
}

void OvActionKeydrive::space()
{
  myPreviousVelWasSet = false;
  mySpeed = 0;
  myDeltaHeading = 0;
}

// Each binding is tried on its own, so a key that is already taken does not stop the others from
// being bound.
void OvActionKeydrive::takeKeys()
{
  OvKeyHandler *keyHandler = Orvo::getKeyHandler();
  if (keyHandler == nullptr)
  {
    OvLog::log(OvLog::Terse,
               "OvActionKeydrive::takeKeys: There is no key handler, keydrive will not work.");
    return;
  }
  if (!keyHandler->bindKey(OvKeyHandler::KEY_UP, &myUpCB))
    OvLog::log(OvLog::Terse, "The key handler already has a key for up, keydrive will not work correctly.");
  if (!keyHandler->bindKey(OvKeyHandler::KEY_DOWN, &myDownCB))
    OvLog::log(OvLog::Terse, "The key handler already has a key for down, keydrive will not work correctly.");
  if (!keyHandler->bindKey(OvKeyHandler::KEY_LEFT, &myLeftCB))
    OvLog::log(OvLog::Terse, "The key handler already has a key for left, keydrive will not work correctly.");
  if (!keyHandler->bindKey(OvKeyHandler::KEY_RIGHT, &myRightCB))
    OvLog::log(OvLog::Terse,
               "The key handler already has a key for right, keydrive will not work correctly.");
  if (!keyHandler->bindKey(OvKeyHandler::KEY_SPACE, &mySpaceCB))
    OvLog::log(OvLog::Terse,
               "The key handler already has a key for space, keydrive will not work correctly.");
}

void OvActionKeydrive::giveUpKeys()
{
  OvKeyHandler *keyHandler = Orvo::getKeyHandler();
  if (keyHandler == nullptr)
  {
    OvLog::log(OvLog::Terse, "OvActionKeydrive::giveUpKeys: There is no key handler, something is "
                             "probably horribly wrong .");
    return;
  }
  if (!keyHandler->unbindFunctor(&myUpCB))
    OvLog::log(OvLog::Terse,
               "OvActionKeydrive: The key handler already didn't have a key for up, something is wrong.");
  if (!keyHandler->unbindFunctor(&myDownCB))
    OvLog::log(OvLog::Terse, "OvActionKeydrive: The key handler already didn't have a key for down, "
                             "something is wrong.");
  if (!keyHandler->unbindFunctor(&myLeftCB))
    OvLog::log(OvLog::Terse, "OvActionKeydrive: The key handler already didn't have a key for left, "
                             "something is wrong.");
  if (!keyHandler->unbindFunctor(&myRightCB))
    OvLog::log(OvLog::Terse, "OvActionKeydrive: The key handler already didn't have a key for right, "
                             "something is wrong.");
  if (!keyHandler->unbindFunctor(&mySpaceCB))
    OvLog::log(OvLog::Terse,
               "OvActionKeydrive: The key handler didn't have a key for space, something is wrong.");
}

void OvActionKeydrive::setRobot(OvRobot *robot)
{
  OvAction::setRobot(robot);
  if (robot == nullptr)
    return;
  // The handler must exist before takeKeys, which looks it up and binds nothing when there is
  // none.
  OvKeyHandler::getOrMakeLibraryHandler(robot);
  takeKeys();
}

void OvActionKeydrive::activate()
{
  if (!myIsActive)
    takeKeys();
  myIsActive = true;
}

void OvActionKeydrive::deactivate()
{
  // Guarded because giveUpKeys logs each key it fails to unbind. Speed and turn are zeroed below
  // so that the next activation does not resume the old motion.
  if (myIsActive)
    giveUpKeys();
  myIsActive = false;
  mySpeed = 0;
  myDeltaHeading = 0;
}

OvActionDesired *OvActionKeydrive::fire(OvActionDesired currentDesired)
{
  myDesired.reset();

  // A higher priority action commands the velocity outright.
  if (std::fabs(currentDesired.getVelStrength() - 1.0) < 1e-13)
    myPreviousVelWasSet = true;

  // Only a speed the robot falls short of is pulled in: with 300 kept and the robot at 120, it
  // becomes 120. A kept speed of 0 stays 0 even if the robot is moving.
  if (myPreviousVelWasSet)
  {
    const double velocity = (myRobot != nullptr) ? myRobot->getVelocity() : mySpeed;
    if (mySpeed > 0 && velocity < mySpeed)
      mySpeed = velocity;
    if (mySpeed < 0 && velocity > mySpeed)
      mySpeed = velocity;
    myPreviousVelWasSet = false;
  }

  // The caps act on the kept speed before the key change is added, so a press counts from the
  // capped value: 300 under a cap of 100 becomes 100, and one down press of 25 then gives 75.
  if (currentDesired.getMaxTransVelStrength() != 0 && mySpeed > currentDesired.getMaxTransVel())
    mySpeed = currentDesired.getMaxTransVel();
  if (currentDesired.getMaxTransNegVelStrength() != 0 &&
      mySpeed < currentDesired.getMaxTransNegVel())
    mySpeed = currentDesired.getMaxTransNegVel();

  mySpeed += myDeltaVel;
  if (mySpeed > myTransVelMax)
    mySpeed = myTransVelMax;
  if (mySpeed < -myTransVelMax)
    mySpeed = -myTransVelMax;

  myDesired.setVel(mySpeed, OvActionDesired::MAX_STRENGTH);
  myDeltaVel = 0;
  // The turn is sent once and cleared, whereas the speed is kept and sent again each cycle.
  myDesired.setDeltaHeading(myDeltaHeading, OvActionDesired::MAX_STRENGTH);
  myDeltaHeading = 0;
  return &myDesired;
}
