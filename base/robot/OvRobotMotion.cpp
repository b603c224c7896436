// The robot's motion limits and its direct motion commands. The state
// reflector (OvRobotReflector.cpp) sends what is set here.

#include "OvRobot.h"

#include <climits>
#include <cmath>

#include "OvLog.h"
#include "OvMath.h"
#include "OvRobotParams.h"

// --- Limits ---

namespace
{
// Caps a velocity or acceleration at its absolute maximum.
double capped(double value, double absoluteMax, const char *setter)
{
  // Only the upper side is checked: with a maximum of 2200, 2500 becomes 2200 and 1800 passes
  // unchanged.
  if (value > absoluteMax)
  {
    OvLog::log(OvLog::Terse, "OvRobot: %s of %g is over the absolute max of %g, capping it",
               setter, value, absoluteMax);
    return absoluteMax;
  }
  return value;
}

// Caps a deceleration by its magnitude; the result is a magnitude.
double cappedDecel(double value, double absoluteMax, const char *setter)
{
  // The sign is dropped either way: with a maximum of 200, -150 gives 150 and -300 gives 200.
  if (std::fabs(value) > absoluteMax)
  {
    OvLog::log(OvLog::Terse, "OvRobot: %s of %g is over the absolute max of %g, capping it",
               setter, value, absoluteMax);
    return std::fabs(absoluteMax);
  }
  return std::fabs(value);
}
} // namespace

void OvRobot::setTransVelMax(double value)
{
  // The value is capped against the absolute maximum of this moment; a maximum raised later does
  // not bring back what was cut.
  myTransVelMax = capped(value, myAbsoluteMaxTransVel, "setTransVelMax");
}

void OvRobot::setTransAccel(double value)
{
  myTransAccel = capped(value, myAbsoluteMaxTransAccel, "setTransAccel");
}

void OvRobot::setTransDecel(double value)
{
  myTransDecel = cappedDecel(value, myAbsoluteMaxTransDecel, "setTransDecel");
}

void OvRobot::setRotVelMax(double value)
{
  myRotVelMax = capped(value, myAbsoluteMaxRotVel, "rotVelMax");
}

void OvRobot::setRotAccel(double value)
{
  myRotAccel = capped(value, myAbsoluteMaxRotAccel, "setRotAccel");
}

void OvRobot::setRotDecel(double value)
{
  myRotDecel = cappedDecel(value, myAbsoluteMaxRotDecel, "setRotDecel");
}

void OvRobot::setLatVelMax(double value)
{
  myLatVelMax = capped(value, myAbsoluteMaxLatVel, "setLatVelMax");
}

void OvRobot::setLatAccel(double value)
{
  myLatAccel = capped(value, myAbsoluteMaxLatAccel, "setLatAccel");
}

void OvRobot::setLatDecel(double value)
{
  myLatDecel = cappedDecel(value, myAbsoluteMaxLatDecel, "setLatDecel");
}

// Sets the ceiling that setTransVelMax() caps against. A negative value is refused with nothing
// changed, and zero is accepted. The other absolute setters follow the same pattern.
bool OvRobot::setAbsoluteMaxTransVel(double value)
{
  if (value < 0)
    return false;
  myAbsoluteMaxTransVel = value;
  // Lowering the ceiling takes the current setting with it: 1200 under a new ceiling of 1000
  // becomes 1000. Raising it leaves the setting alone.
  if (myTransVelMax > value)
    myTransVelMax = value;
  return true;
}

bool OvRobot::setAbsoluteMaxTransAccel(double value)
{
  if (value < 0)
    return false;
  myAbsoluteMaxTransAccel = value;
  if (myTransAccel > value)
    myTransAccel = value;
  return true;
}

bool OvRobot::setAbsoluteMaxTransDecel(double value)
{
  if (value < 0)
    return false;
  myAbsoluteMaxTransDecel = value;
  // cappedDecel() stores decelerations as magnitudes, so a plain comparison is enough.
  if (myTransDecel > value)
    myTransDecel = value;
  return true;
}

bool OvRobot::setAbsoluteMaxRotVel(double value)
{
  if (value < 0)
    return false;
  myAbsoluteMaxRotVel = value;
  if (myRotVelMax > value)
    myRotVelMax = value;
  return true;
}

bool OvRobot::setAbsoluteMaxRotAccel(double value)
{
  if (value < 0)
    return false;
  myAbsoluteMaxRotAccel = value;
  if (myRotAccel > value)
    myRotAccel = value;
  return true;
}

bool OvRobot::setAbsoluteMaxRotDecel(double value)
{
  if (value < 0)
    return false;
  myAbsoluteMaxRotDecel = value;
  if (myRotDecel > value)
    myRotDecel = value;
  return true;
}

bool OvRobot::setAbsoluteMaxLatVel(double value)
{
  if (value < 0)
    return false;
  myAbsoluteMaxLatVel = value;
  if (myLatVelMax > value)
    myLatVelMax = value;
  return true;
}

bool OvRobot::setAbsoluteMaxLatAccel(double value)
{
  if (value < 0)
    return false;
  myAbsoluteMaxLatAccel = value;
  if (myLatAccel > value)
    myLatAccel = value;
  return true;
}

bool OvRobot::setAbsoluteMaxLatDecel(double value)
{
  if (value < 0)
    return false;
  myAbsoluteMaxLatDecel = value;
  if (myLatDecel > value)
    myLatDecel = value;
  return true;
}

bool OvRobot::hasLatVelocity() const
{
  return myParams->getHasLatVel();
}

bool OvRobot::hasSettableVelMaxes() const
{
  return myParams->getSettableVelMaxes();
}

bool OvRobot::hasSettableAccsDecs() const
{
  return myParams->getSettableAccsDecs();
}

// --- Direct motion ---

void OvRobot::setVel(double velocity)
{
  // The type codes belong to one axis: 2 is a velocity here but a heading in myRotType.
  myTransType = 2;
  myTransVal = velocity;
  myTransVal2 = 0;
  myTransSetTime.setToNow();
}

// Takes over both axes, so a heading or rotational velocity set earlier is dropped. The left wheel
// goes into myTransVal and the right one into myTransVal2.
void OvRobot::setVel2(double leftVelocity, double rightVelocity)
{
  myTransType = 3;
  myTransVal = leftVelocity;
  myTransVal2 = rightVelocity;
  myTransSetTime.setToNow();
  // The wheels decide the rotation.
  myRotType = 1;
  myRotVal = 0;
  myRotSetTime.setToNow();
}

void OvRobot::move(double distance)
{
  myTransType = 5;
  myTransVal = distance;
  myTransVal2 = 0;
  myTransSetTime.setToNow();
  // isMoveDone() measures from this pose, so it has to be taken anew for each move.
  myTransMoveStart = getPose();
}

namespace
{
// A rotational command ends wheel-velocity control.
void endWheelVelocities(int *transType, double *transVal, double *transVal2)
{
  // Only wheel control is ended; a plain velocity or a move goes on alongside the rotation.
  // Without this, two commands would claim the rotation.
  if (*transType == 3)
  {
    *transType = 1;
    *transVal = 0;
    *transVal2 = 0;
  }
}
} // namespace

void OvRobot::setHeading(double heading)
{
  myRotType = 2;
  myRotVal = heading;
  myRotSetTime.setToNow();
  endWheelVelocities(&myTransType, &myTransVal, &myTransVal2);
}

void OvRobot::setDeltaHeading(double deltaHeading)
{
  // The target is fixed from the heading at the time of the call, so a second call during a turn
  // counts from where the robot points then, not from the first target.
  setHeading(OvMath::sumAngles(getTh(), deltaHeading));
}

void OvRobot::setRotVel(double velocity)
{
  myRotType = 3;
  myRotVal = velocity;
  myRotSetTime.setToNow();
  endWheelVelocities(&myTransType, &myTransVal, &myTransVal2);
}

void OvRobot::setLatVel(double latVelocity)
{
  myLatType = 2;
  myLatVal = latVelocity;
  myLatSetTime.setToNow();
}

bool OvRobot::isMoveDone(double delta) const
{
  // A delta near zero selects the configured tolerance, so an exact match cannot be asked for.
  if (std::fabs(delta) < 0.001)
    delta = myMoveDoneDist;
  // With no move under way there is nothing to wait for, so the answer is true.
  if (myTransType != 4 && myTransType != 5)
    return true;
  // Uses the straight-line distance from the start, whatever the direction: after move(-1000) with
  // a delta of 50, it is done from 950 on.
  return !(myTransMoveStart.findDistanceTo(getPose()) < std::fabs(myTransVal) - delta);
}

bool OvRobot::isHeadingDone(double delta) const
{
  if (std::fabs(delta) < 0.001)
    delta = myHeadingDoneDiff;
  // Only a command from setHeading() has a target to reach; otherwise the answer is true.
  if (myRotType != 2)
    return true;
  // For a target of 90 and a delta of 8, headings from 82 to 98 count as done.
  return std::fabs(OvMath::angleDifference(getTh(), myRotVal)) <= delta;
}

void OvRobot::stop()
{
  // Zeros are sent at once instead of waiting for the reflector. The setters below then replace
  // the stored commands, or the old motion would be sent again.
  comInt(11, 0);
  comInt(21, 0);
  if (hasLatVelocity())
    comInt(110, 0);
  setVel(0);
  setRotVel(0);
  setLatVel(0);
  resetActionRecord();
}

// Gives up direct control on every axis. The last types must be cleared too, because
// isDirectMotion() looks at both; after stop() it stays true until this is called.
void OvRobot::clearDirectMotion()
{
  myTransType = 0;
  myLastTransType = 0;
  myRotType = 0;
  myLastRotType = 0;
  myLatType = 0;
  myLastLatType = 0;
  resetActionRecord();
}

bool OvRobot::isDirectMotion() const
{
  if (myTransType != 0 || myLastTransType != 0 || myRotType != 0 || myLastRotType != 0)
    return true;
  // stop() sets a lateral type even on robots that cannot move sideways, so that axis counts only
  // where it exists.
  return hasLatVelocity() && (myLatType != 0 || myLastLatType != 0);
}

void OvRobot::suspendMotionReflection()
{
  // Current and last types are set alike, so no axis shows a change of type. isDirectMotion() is
  // true from here on, until clearDirectMotion().
  myTransType = 1;
  myLastTransType = 1;
  myRotType = 1;
  myLastRotType = 1;
  myLatType = 1;
  myLastLatType = 1;
}

// --- Reset ---

void OvRobot::resetMotionState()
{
  // Only the current settings are cleared; the absolute maximums keep their values.
  myTransVelMax = 0;
  myTransAccel = 0;
  myTransDecel = 0;
  myRotVelMax = 0;
  myRotAccel = 0;
  myRotDecel = 0;
  myLatVelMax = 0;
  myLatAccel = 0;
  myLatDecel = 0;

  myTransType = 0;
  myTransVal = 0;
  myTransVal2 = 0;
  // The stamps start from now, so ages are counted from the reset and not from an earlier command.
  myTransSetTime.setToNow();
  myRotType = 0;
  myRotVal = 0;
  myRotSetTime.setToNow();
  myLatType = 0;
  myLatVal = 0;
  myLatSetTime.setToNow();
  myDirectPrecedenceTime = 0;

  // The record of what was sent is cleared along with the commands, so nothing from before the
  // reset is compared with new values.
  myLastTransType = 0;
  myLastTransVal = 0;
  myLastTransVal2 = 0;
  myLastTransSent.setToNow();
  myLastRotType = 0;
  myLastRotVal = 0;
  myLastRotSent.setToNow();
  myLastLatType = 0;
  myLastLatVal = 0;
  myLastLatSent.setToNow();
  myLastSentTransVelMax = 0;
  myLastSentTransAccel = 0;
  myLastSentTransDecel = 0;
  myLastSentRotVelMax = 0;
  myLastSentRotAccel = 0;
  myLastSentRotDecel = 0;
  myLastSentLatVelMax = 0;
  myLastSentLatAccel = 0;
  myLastSentLatDecel = 0;
  myActionTransSet = false;
  myActionRotSet = false;
  myActionLatSet = false;
  myLastActionTransVal = 0;
  myLastActionRotVal = 0;
  myLastActionRotStopped = false;
  myLastActionRotHeading = false;
  myLastActionLatVal = 0;
  myLastPulseSent.setToNow();
  myTryingToMove = false;
  // Goes back to 500, so a different refresh time has to be set again after a reset.
  myStateReflectionRefreshTime = 500;
  myActionDesired.reset();
}
