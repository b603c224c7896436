/*
 * Turns a motor stall into a timed escape manoeuvre, carried out one cycle per call of fire. An
 * idle call that sees a stall picks an entry of mySequence, and recoverStep then fixes the side,
 * the cycle count and the target heading; later calls count down and issue the motion again.
 * myState and myCount carry the manoeuvre between cycles, myLastFired decides whether the next
 * stall steps on in the sequence, and both methods fill the same myDesired. recoverStep uses
 * myRobot untested, so fire has to rule out null first.
 */
#include "OvActionStallRecover.h"

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "OvConfig.h"
#include "OvConfigArg.h"
#include "OvLog.h"
#include "OvMath.h"
#include "OvRobot.h"
#include "OvRobotParams.h"

namespace
{
// Stalls closer together than this (seconds) step on in the sequence.
const std::time_t SEQUENCE_WINDOW = 5;
// A turn ends when the heading is this close to the target (degrees).
const double HEADING_REACHED = 3;
} // namespace

OvActionStallRecover::OvActionStallRecover(const char *name, double obstacleDistance, int cyclesToMove,
                                           double speed, double degreesToTurn)
  : OvAction(name, "Recovers the robot from a stall."), myObstacleDistance(obstacleDistance),
    myCyclesToMove(cyclesToMove), mySpeed(speed), myDegreesToTurn(degreesToTurn)
{
  appendArgument(OvArg("obstacle distance", &myObstacleDistance,
                       "Distance at which not to move because of obstacle. (mm)"));
  // Zero or a negative number is accepted; the manoeuvre then ends in the cycle that starts it,
  // because recoverStep finishes at a count of 0 or less.
  appendArgument(OvArg("cycles to move", &myCyclesToMove, "Number of cycles to move (# of cycles)", INT_MIN,
                       INT_MAX));
  appendArgument(OvArg("speed", &mySpeed, "Speed at which to back up or go forward (mm/sec)"));
  appendArgument(OvArg("degrees to turn", &myDegreesToTurn, "Number of Degrees to turn (deg)"));

  // The order here is the order of the attempts. Plain TURNING leaves the side open until the
  // manoeuvre starts.
  appendBehaviour(DRIVING_BACKWARD | TURNING);
  appendBehaviour(DRIVING_FORWARD | TURNING);
  appendBehaviour(DRIVING_BACKWARD);
  appendBehaviour(DRIVING_FORWARD);
  appendBehaviour(TURNING_LEFT);
  appendBehaviour(TURNING_RIGHT);
  appendBehaviour(DRIVING_BACKWARD | TURNING_LEFT);
  appendBehaviour(DRIVING_BACKWARD | TURNING_RIGHT);
  appendBehaviour(DRIVING_FORWARD | TURNING_LEFT);
  appendBehaviour(DRIVING_FORWARD | TURNING_RIGHT);
}

OvActionStallRecover::~OvActionStallRecover() = default;

std::time_t OvActionStallRecover::now() const { return std::time(nullptr); }

void OvActionStallRecover::appendBehaviour(int behaviour)
{
  // Keys run from 0 without gaps, so fire can use mySequencePos directly as the key.
  mySequence[mySequenceNum] = behaviour;
  ++mySequenceNum;
}

void OvActionStallRecover::addToConfig(OvConfig *config, const char *section, int minimum)
{
  if (config == nullptr || section == nullptr)
  {
    OvLog::log(OvLog::Terse,
               "Could not add OvActionStallRecoverToConfig because config (%p) or section (%p) are null",
               static_cast<void *>(config), static_cast<const void *>(section));
    return;
  }
  const int priority = OvPriority::LEVEL_ADVANCED;
  const double infinity = std::numeric_limits<double>::infinity();
  config->addParam(OvConfigArg(OvConfigArg::SEPARATOR), section, priority);
  // The parameters get pointers to the members, so the config must not use them once this action
  // is destroyed. The obstacle distance is not published.
  config->addParam(OvConfigArg("StallRecoverSpeed", &mySpeed, "Speed at which to back away when stalled.",
                               minimum, infinity),
                   section, priority);
  config->addParam(OvConfigArg("StallRecoverDuration", &myCyclesToMove,
                               "Cycles of operation to move when recovering from stall.", minimum, INT_MAX),
                   section, priority);
  config->addParam(OvConfigArg("StallRecoverRotation", &myDegreesToTurn,
                               "Amount of rotation when recovering (degrees).", minimum, infinity),
                   section, priority);
  config->addParam(OvConfigArg(OvConfigArg::SEPARATOR), section, priority);
}

OvActionDesired *OvActionStallRecover::fire(OvActionDesired currentDesired)
{
  if (myRobot == nullptr)
    return nullptr;
  const bool leftStalled = myRobot->isLeftMotorStalled();
  const bool rightStalled = myRobot->isRightMotorStalled();
  if (leftStalled)
    OvLog::log(OvLog::Verbose, "########## Left stall");
  if (rightStalled)
    OvLog::log(OvLog::Verbose, "########## Right stall");

  // A stronger action holds the robot: yield to it.
  if (currentDesired.getVelStrength() >= OvActionDesired::MAX_STRENGTH ||
      currentDesired.getDeltaHeadingStrength() >= OvActionDesired::MAX_STRENGTH ||
      currentDesired.getHeadingStrength() >= OvActionDesired::MAX_STRENGTH ||
      currentDesired.getRotVelStrength() >= OvActionDesired::MAX_STRENGTH)
  {
    // Dropping to idle abandons the manoeuvre for good: when the stronger action lets go, only a
    // new stall starts another one.
    if (myState == STATE_RECOVERING)
    {
      myState = STATE_IDLE;
      myCount = -1;
      OvLog::log(OvLog::Normal, "StallRecover: done (interrupted)");
    }
    return nullptr;
  }

  myDesired.reset();
  if (myState == STATE_RECOVERING)
  {
    // Refreshing the time in every cycle makes the window run from the end of the manoeuvre, not
    // its start. The stall flags no longer matter here, so a manoeuvre goes on after the motors
    // come free.
    myLastFired = now();
    recoverStep();
    return &myDesired;
  }
  if (myState != STATE_IDLE)
  {
    OvLog::log(OvLog::Normal, "StallRecover: Bad state");
    return &myDesired;
  }

  if (!leftStalled && !rightStalled)
    return nullptr;
  std::string message;
  if (leftStalled && rightStalled)
    message = "StallRecover: Both motors stalled";
  else if (leftStalled)
    message = "StallRecover: Left motor stalled";
  else
    message = "StallRecover: Right motor stalled";

  const std::time_t time = now();
  // With the last activity at second 100, a stall at 105 steps on and one at 106 starts again at
  // 0. Position 9 of ten steps to 10, which wraps to 0 below.
  if (time - myLastFired > SEQUENCE_WINDOW)
    mySequencePos = 0;
  else
    ++mySequencePos;
  if (mySequencePos >= mySequenceNum)
    mySequencePos = 0;
  myBehaviour = mySequence[mySequencePos];

  if (myBehaviour & DRIVING_FORWARD)
    message += " driving_forward";
  if (myBehaviour & DRIVING_BACKWARD)
    message += " driving_backward";
  if (myBehaviour & TURNING)
    message += " turning";
  if (myBehaviour & TURNING_LEFT)
    message += " turning_left";
  if (myBehaviour & TURNING_RIGHT)
    message += " turning_right";
  // An entry without bits neither drives nor turns, so recoverStep ends it in this same cycle.
  if (myBehaviour == 0)
    message += " messed";
  OvLog::log(OvLog::Normal, "%s", message.c_str());

  // Standing still is the starting point; recoverStep replaces the velocity if the manoeuvre
  // drives.
  myDesired.setVel(0, OvActionDesired::MAX_STRENGTH);
  myDesired.setDeltaHeading(0, OvActionDesired::MAX_STRENGTH);
  myLastFired = time;
  recoverStep();
  return &myDesired;
}

void OvActionStallRecover::recoverStep()
{
  const double heading = myRobot->getTh();
  // A finished manoeuvre leaves myCount where it stopped, so it is the idle state that brings the
  // next one through this set-up.
  if (myCount == -1 || myState != STATE_RECOVERING)
  {
    myCount = myCyclesToMove;
    myState = STATE_RECOVERING;
    // 1 means left, 2 right and 3 both.
    mySide = (myRobot->isLeftMotorStalled() ? 1 : 0) + (myRobot->isRightMotorStalled() ? 2 : 0);
    if (myBehaviour & TURNING)
    {
      // Positive degrees are to the left. A stalled left motor, or a negative range on the right,
      // picks the right side before the opposite cases are looked at; otherwise the larger range
      // wins. At heading 10 with 45 degrees to turn, a left stall gives a target of -35.
      const double right = myRobot->nearestRangeInSector(-120, -60, nullptr, nullptr, true);
      const double left = myRobot->nearestRangeInSector(60, 120, nullptr, nullptr, true);
      int direction;
      if (mySide == 1 || right < 0)
        direction = -1;
      else if (mySide == 2 || left < 0)
        direction = 1;
      else
        direction = left > right ? 1 : -1;
      myDesiredHeading = heading + direction * myDegreesToTurn;
    }
    else if (myBehaviour & TURNING_LEFT)
      myDesiredHeading = heading + myDegreesToTurn;
    else if (myBehaviour & TURNING_RIGHT)
      myDesiredHeading = heading - myDegreesToTurn;
  }
  else
    --myCount;

  const int translationBits = DRIVING_BACKWARD | DRIVING_FORWARD;
  const int turningBits = TURNING | TURNING_LEFT | TURNING_RIGHT;
  bool translating = false;
  bool rotating = false;

  if (myBehaviour & translationBits)
  {
    if (!(myBehaviour & turningBits))
      myDesired.setRotVel(0, OvActionDesired::MAX_STRENGTH);
    double distance;
    if (myBehaviour & DRIVING_FORWARD)
      distance = myRobot->nearestRangeInSector(-120, 120, nullptr, nullptr, true);
    else
      distance = myRobot->nearestRangeInSector(120, -120, nullptr, nullptr, true);
    distance -= myRobot->getRobotParams()->getRobotRadius();
    // The first half ignores obstacles so that the robot can get away at all. With 50 cycles the
    // check applies from count 25 down: a range of 450 less a radius of 250 leaves 200, which is
    // under 225 and stops the drive. A combined turn still goes on.
    if (myCount <= 0 ||
        (distance > 0 && distance < myObstacleDistance && myCount <= myCyclesToMove / 2))
      myDesired.setVel(0, OvActionDesired::MAX_STRENGTH);
    else
    {
      if (myBehaviour & DRIVING_BACKWARD)
        myDesired.setVel(-mySpeed, OvActionDesired::MAX_STRENGTH);
      if (myBehaviour & DRIVING_FORWARD)
        myDesired.setVel(mySpeed, OvActionDesired::MAX_STRENGTH);
      translating = true;
    }
  }

  if (myBehaviour & turningBits)
  {
    if (!(myBehaviour & translationBits))
      myDesired.setVel(0, OvActionDesired::MAX_STRENGTH);
    // Zero degrees needs its own test, since the heading may drift from the target while driving.
    // The comparison is repeated each cycle, so a drift of 3 degrees or more resumes the turn
    // while the manoeuvre lasts.
    if (myCount <= 0 || myDegreesToTurn == 0 ||
        std::fabs(OvMath::angleDifference(heading, myDesiredHeading)) < HEADING_REACHED)
      myDesired.setRotVel(0, OvActionDesired::MAX_STRENGTH);
    else
    {
      myDesired.setHeading(myDesiredHeading, OvActionDesired::MAX_STRENGTH);
      rotating = true;
    }
  }

  // Driving and turning can finish separately; the manoeuvre ends when both have, or when the
  // count runs out. The reset also drops the zero speeds set above, so the last cycle asks for
  // nothing.
  if (myCount <= 0 || (!translating && !rotating))
  {
    myState = STATE_IDLE;
    OvLog::log(OvLog::Normal, "StallRecover: done");
    myDesired.reset();
  }
}
