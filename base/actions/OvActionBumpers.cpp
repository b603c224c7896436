/*
 * Runs a small state machine over successive fire() calls, kept in myBumping, the start time, the
 * signed back-off speed and the target heading. A hit in the direction of travel fills these in;
 * the following calls read them to back off, then turn in place, and finally clear myBumping.
 * findDegreesToTurn() converts the pressed bumpers into the angle from which the target heading is
 * made.
 */
#include "OvActionBumpers.h"

#include <cmath>

#include "OvLog.h"
#include "OvMath.h"
#include "OvRobot.h"
#include "OvRobotParams.h"

OvActionBumpers::OvActionBumpers(const char *name, double backOffSpeed, int backOffTime, int turnTime,
                                 bool setMaximums)
  : OvAction(name, "Reacts to the bumpers triggering"), mySetMaximums(setMaximums),
    myBackOffSpeed(backOffSpeed), myBackOffTime(backOffTime), myTurnTime(turnTime)
{
  appendArgument(OvArg("back off speed", &myBackOffSpeed, "Speed at which to back away (mm/sec)"));
  appendArgument(OvArg("back off time", &myBackOffTime, "Number of msec to back up for (msec)"));
  appendArgument(OvArg("turn time", &myTurnTime, "Number of msec to allow for turn (msec)"));
  appendArgument(OvArg("set maximums", &mySetMaximums, "Whether to set maximum vels or not (bool)"));
}

double OvActionBumpers::findDegreesToTurn(int bumps, Side side) const
{
  if (myRobot == nullptr)
    return 0;
  const OvRobotParams *params = myRobot->getRobotParams();
  const int count = side == FRONT ? params->getNumFrontBumpers() : params->getNumRearBumpers();
  double sum = 0;
  int counted = 0;
  for (int i = 0; i < count && i <= 7; ++i)
  {
    if ((bumps & (1 << (i + 1))) == 0)
      continue;
    // With 5 bumpers each covers 27 degrees, and their centres lie at -54, -27, 0, 27 and 54.
    const double width = 135.0 / count;
    sum += i * width + width / 2 - 67.5;
    ++counted;
  }
  // Only bumpers beyond the counted ones pressed: nothing to turn from.
  if (counted == 0)
    return 0;
  const double average = sum / counted;
  // Bumpers 0 and 1 of 5 average -40.5 and give -27 degrees; the middle one alone averages 0 and
  // gives 67.5.
  return average < 0 ? -(67.5 + average) : 67.5 - average;
}

OvActionDesired *OvActionBumpers::fire(OvActionDesired /*currentDesired*/)
{
  myDesired.reset();
  if (myRobot == nullptr)
    return nullptr;
  const OvRobotParams *params = myRobot->getRobotParams();
  const int stall = myRobot->getStallValue();
  // The high byte of the stall value holds the front bumpers and the low byte the rear ones; the
  // mask drops bit 0 of each, which is no bumper.
  const int front = params->getFrontBumpers() ? ((stall & 0xFF00) >> 8) & myBumpMask : 0;
  const int rear = params->getRearBumpers() ? (stall & myBumpMask) & 0xFF : 0;
  if (front != 0)
    OvLog::log(OvLog::Verbose, "########## Front bump %x\n", front);
  if (rear != 0)
    OvLog::log(OvLog::Verbose, "########## Rear bump %x\n", rear);

  const double heading = myRobot->getTh();
  if (myBumping)
  {
    const int elapsed = myStartBack.elapsedMsec();
    if (elapsed < myBackOffTime)
    {
      // Backing into something on the other side: stop instead.
      if ((mySpeedNow < 0 && rear != 0) || (mySpeedNow > 0 && front != 0))
        myDesired.setVel(0, OvActionDesired::MAX_STRENGTH);
      else
        myDesired.setVel(mySpeedNow, OvActionDesired::MAX_STRENGTH);
      myDesired.setDeltaHeading(0, OvActionDesired::MAX_STRENGTH);
      return &myDesired;
    }
    // The clock is not restarted for the turn, so with the defaults the turn ends at the latest
    // 6000 ms after the hit.
    if (elapsed < myBackOffTime + myTurnTime &&
        std::fabs(OvMath::angleDifference(heading, myHeadingToTurnTo)) > 3)
    {
      myDesired.setVel(0, OvActionDesired::MAX_STRENGTH);
      myDesired.setHeading(myHeadingToTurnTo, OvActionDesired::MAX_STRENGTH);
      return &myDesired;
    }
    // Control goes on below, so a bumper pressed while the robot is moving can start a new
    // back-off in this same cycle.
    myBumping = false;
    OvLog::log(OvLog::Normal, "Bumpers: done");
  }

  const double vel = myRobot->getVelocity();
  // Between -5 and 5 mm/s a pressed bumper starts nothing.
  if (vel > 5)
  {
    if (front == 0)
      return nullptr;
    const double turn = findDegreesToTurn(front, FRONT);
    OvLog::log(OvLog::Normal, "Bumpers: Bumped a forward bumper while going forward, turning %.0f", turn);
    myHeadingToTurnTo = OvMath::normalizeAngle(heading + turn);
    // The sign matters later: a negative speed makes the back-off watch the rear bumpers, a
    // positive one the front.
    mySpeedNow = -myBackOffSpeed;
  }
  else if (vel < -5 && rear != 0)
  {
    const double turn = findDegreesToTurn(rear, REAR);
    OvLog::log(OvLog::Normal, "Bumpers: Bumped a rear bumper while going backwards, turning %.0f \n",
               turn);
    myHeadingToTurnTo = OvMath::angleDifference(heading, turn);
    mySpeedNow = myBackOffSpeed;
  }
  else
    return nullptr;

  myStartBack.setToNow();
  myBumping = true;
  myDesired.setVel(mySpeedNow, OvActionDesired::MAX_STRENGTH);
  myDesired.setHeading(myHeadingToTurnTo, OvActionDesired::MAX_STRENGTH);
  if (mySetMaximums)
  {
    if (mySpeedNow > 0)
      myDesired.setMaxTransVel(mySpeedNow, OvActionDesired::MAX_STRENGTH, true);
    else
      myDesired.setMaxTransNegVel(mySpeedNow, OvActionDesired::MAX_STRENGTH, true);
  }
  return &myDesired;
}
