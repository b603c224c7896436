/*
 * Combines the motion requests of several actions into one. Setters fill channels, each holding a
 * value, a strength and a limit flag, and two combining paths work on whole desires by handing the
 * job to each channel. Averaging runs as startAverage(), then addAverage() per further desire,
 * then endAverage(), gathering weighted sums inside the channels; merge() works in a single step
 * and hands a lower priority only the leftover strength. An absolute heading sits outside the
 * channels, so accountForRobotHeading() has to run before combining for it to have any effect.
 */
#include "OvActionDesired.h"

#include "OvLog.h"
#include "OvMath.h"

const double OvActionDesiredChannel::NO_STRENGTH = 0.0;
// The smallest strength that still counts as a request. setDesired() turns anything below it into
// exactly 0, so a stored strength is either 0 or at least this large, and dividing by a present
// strength is never a division by zero.
const double OvActionDesiredChannel::MIN_STRENGTH = 0.000001;
const double OvActionDesiredChannel::MAX_STRENGTH = 1.0;

// The same three values as in the channel class. The setters' default strengths come from this set
// while capping uses the channel's set, so the two have to stay equal.
const double OvActionDesired::NO_STRENGTH = 0.0;
const double OvActionDesired::MIN_STRENGTH = 0.000001;
const double OvActionDesired::MAX_STRENGTH = 1.0;

// ---------------------------------------------------------------------------
// One channel

namespace
{
// The one test for whether a request exists, shared by merging, averaging and logging. Values are
// not looked at, so a velocity of 0 at full strength is a real request to stand still.
bool isPresent(double strength)
{
  return strength >= OvActionDesiredChannel::MIN_STRENGTH;
}
} // namespace

OvActionDesiredChannel::OvActionDesiredChannel()
    : myDesired(0), myStrength(NO_STRENGTH), myLimitMode(true), myWeightedSum(0), myStrengthSum(0),
      mySmallerWins(true)
{
}

void OvActionDesiredChannel::setDesired(double desired, double strength, bool limitMode)
{
  myDesired = desired;
  myStrength = strength;
  myLimitMode = limitMode;
  // Capping here lets merge() rely on the leftover strength, MAX_STRENGTH minus its own, never
  // being negative.
  if (myStrength > MAX_STRENGTH)
    myStrength = MAX_STRENGTH;
  if (myStrength < MIN_STRENGTH)
    myStrength = NO_STRENGTH;
}

// The averaging sums may stay stale here because startAverage() overwrites both before they are
// used again.
void OvActionDesiredChannel::reset()
{
  myDesired = 0;
  myStrength = NO_STRENGTH;
  myLimitMode = true;
}

void OvActionDesiredChannel::merge(const OvActionDesiredChannel *other)
{
  double otherStrength = other->myStrength;
  double oldStrength = myStrength;
  // The lower priority gets only what is left: with 0.7 already taken, a request of 0.5 counts as
  // 0.3. At full strength nothing is left and an averaged value stays as it was.
  if (oldStrength + otherStrength > MAX_STRENGTH)
    otherStrength = MAX_STRENGTH - oldStrength;
  myStrength = oldStrength + otherStrength;
  // Settled before the value is computed, since it picks the rule below. An untouched channel is
  // in limit mode, so merging with one does not switch this channel to averaging.
  myLimitMode = myLimitMode && other->myLimitMode;

  if (myLimitMode && isPresent(myStrength))
  {
    // Tests the other side's original strength, not the reduced one, so a limit from a lower
    // priority can still tighten a channel that is already at full strength: 500 at 1.0 merged
    // with 300 at 0.2 gives 300 at 1.0. If only this side is present, its value stays.
    if (isPresent(oldStrength) && isPresent(other->myStrength))
      myDesired = mySmallerWins ? OvMath::minOf(myDesired, other->myDesired)
                                : OvMath::maxOf(myDesired, other->myDesired);
    else if (isPresent(other->myStrength))
      myDesired = other->myDesired;
  }
  else if (isPresent(myStrength))
  {
    // Weighted mean using the reduced strength. For example, 100 at 0.6 merged with 200 at 0.8
    // counts the second as 0.4 and gives (60 + 80) / 1.0 = 140.
    myDesired = (oldStrength * myDesired + other->myDesired * otherStrength) / myStrength;
  }
}

// Seeds the sums with this channel's own request, so the desire it is called on counts as the
// first contribution. Skipping it would let sums of an earlier round leak into the new one.
void OvActionDesiredChannel::startAverage()
{
  myWeightedSum = myDesired * myStrength;
  myStrengthSum = myStrength;
}

void OvActionDesiredChannel::addAverage(const OvActionDesiredChannel *other)
{
  myLimitMode = myLimitMode && other->myLimitMode;
  if (myLimitMode)
  {
    if (isPresent(myStrength) && isPresent(other->myStrength))
      myDesired = mySmallerWins ? OvMath::minOf(myDesired, other->myDesired)
                                : OvMath::maxOf(myDesired, other->myDesired);
    else if (isPresent(other->myStrength))
      myDesired = other->myDesired;
  }
  // The sums grow in limit mode too, because a later contribution that is not a limit switches the
  // channel to averaging, and the mean must then include the earlier ones. Strengths are not
  // capped here, so each keeps its full weight.
  myWeightedSum += other->myDesired * other->myStrength;
  myStrengthSum += other->myStrength;
}

void OvActionDesiredChannel::endAverage()
{
  // Nobody asked for anything, so the division below is skipped. Only the strength is cleared; the
  // value left behind means nothing without it.
  if (myStrengthSum < MIN_STRENGTH)
  {
    myStrength = NO_STRENGTH;
    return;
  }
  // Divides by the uncapped sum and caps afterwards: 100 at 0.5 and 300 at 1.0 give 350 / 1.5,
  // about 233, with strength 1.0. In limit mode the value chosen by addAverage() stands.
  if (!myLimitMode)
    myDesired = myWeightedSum / myStrengthSum;
  myStrength = myStrengthSum;
  if (myStrength > MAX_STRENGTH)
    myStrength = MAX_STRENGTH;
}

// ---------------------------------------------------------------------------
// The desire

OvActionDesired::OvActionDesired() : myHeading(0), myHeadingStrength(0), myHeadingSet(false)
{
  // For these two decelerations the harder braking wins between limits: 300 and 600 combine to
  // 600. reset() leaves this choice alone, so setting it once here is enough.
  myTransDecel.setSmallerWins(false);
  myRotDecel.setSmallerWins(false);
}

OvActionDesired::~OvActionDesired() = default;

void OvActionDesired::setVel(double vel, double strength)
{
  // Velocities are targets, not limits, so the flag is false and competing requests are averaged
  // instead of the smaller one winning.
  myVel.setDesired(vel, strength, false);
}

void OvActionDesired::setDeltaHeading(double deltaHeading, double strength)
{
  myDeltaHeading.setDesired(deltaHeading, strength, false);
}

void OvActionDesired::setHeading(double heading, double strength)
{
  // Kept as an absolute angle because the turn it calls for depends on where the robot points
  // later. The strength is stored uncapped; it is capped when accountForRobotHeading() passes it
  // to the DeltaHeading channel.
  myHeading = heading;
  myHeadingStrength = strength;
  myHeadingSet = true;
}

void OvActionDesired::setRotVel(double rotVel, double strength)
{
  myRotVel.setDesired(rotVel, strength, false);
}

void OvActionDesired::setMaxTransVel(double maxVel, double strength, bool limitMode)
{
  myMaxTransVel.setDesired(maxVel, strength, limitMode);
}

void OvActionDesired::setMaxTransNegVel(double maxVel, double strength, bool limitMode)
{
  myMaxTransNegVel.setDesired(maxVel, strength, limitMode);
}

void OvActionDesired::setTransAccel(double accel, double strength, bool limitMode)
{
  myTransAccel.setDesired(accel, strength, limitMode);
}

void OvActionDesired::setTransDecel(double decel, double strength, bool limitMode)
{
  myTransDecel.setDesired(decel, strength, limitMode);
}

void OvActionDesired::setMaxRotVel(double maxVel, double strength, bool limitMode)
{
  myMaxRotVel.setDesired(maxVel, strength, limitMode);
}

void OvActionDesired::setRotAccel(double accel, double strength, bool limitMode)
{
  myRotAccel.setDesired(accel, strength, limitMode);
}

void OvActionDesired::setRotDecel(double decel, double strength, bool limitMode)
{
  myRotDecel.setDesired(decel, strength, limitMode);
}

void OvActionDesired::setLeftLatVel(double latVel, double strength)
{
  myLatVel.setDesired(latVel, strength, false);
}

void OvActionDesired::setRightLatVel(double latVel, double strength)
{
  // Left and right share one signed channel, so opposite requests offset each other: left 100 and
  // right 100 at equal strength average to 0. Within one desire the later call replaces the
  // earlier.
  myLatVel.setDesired(-latVel, strength, false);
}

void OvActionDesired::setMaxLeftLatVel(double maxVel, double strength, bool limitMode)
{
  myMaxLeftLatVel.setDesired(maxVel, strength, limitMode);
}

void OvActionDesired::setMaxRightLatVel(double maxVel, double strength, bool limitMode)
{
  myMaxRightLatVel.setDesired(maxVel, strength, limitMode);
}

void OvActionDesired::setLatAccel(double accel, double strength, bool limitMode)
{
  myLatAccel.setDesired(accel, strength, limitMode);
}

void OvActionDesired::setLatDecel(double decel, double strength, bool limitMode)
{
  myLatDecel.setDesired(decel, strength, limitMode);
}

void OvActionDesired::reset()
{
  myRotVel.reset();
  myVel.reset();
  myDeltaHeading.reset();
  myMaxTransVel.reset();
  myMaxTransNegVel.reset();
  myMaxRotVel.reset();
  myTransAccel.reset();
  myTransDecel.reset();
  myRotAccel.reset();
  myRotDecel.reset();
  myLatVel.reset();
  myMaxLeftLatVel.reset();
  myMaxRightLatVel.reset();
  myLatAccel.reset();
  myLatDecel.reset();
  myHeadingStrength = 0;
  myHeadingSet = false;
}

void OvActionDesired::merge(const OvActionDesired *other)
{
  if (other == nullptr)
    return;
  myVel.merge(&other->myVel);
  // A heading change and a rotational velocity exclude each other: whichever
  // a higher priority already asked for keeps the rotation.
  if (myDeltaHeading.getStrength() > NO_STRENGTH)
  {
    myDeltaHeading.merge(&other->myDeltaHeading);
  }
  else if (myRotVel.getStrength() > NO_STRENGTH)
  {
    myRotVel.merge(&other->myRotVel);
  }
  else
  {
    myDeltaHeading.merge(&other->myDeltaHeading);
    myRotVel.merge(&other->myRotVel);
  }
  // Each channel is merged on its own strength, so a higher priority that has used up the velocity
  // still leaves these open to lower ones.
  myMaxTransVel.merge(&other->myMaxTransVel);
  myMaxTransNegVel.merge(&other->myMaxTransNegVel);
  myMaxRotVel.merge(&other->myMaxRotVel);
  myTransAccel.merge(&other->myTransAccel);
  myTransDecel.merge(&other->myTransDecel);
  myRotAccel.merge(&other->myRotAccel);
  myRotDecel.merge(&other->myRotDecel);
  myLatVel.merge(&other->myLatVel);
  myMaxLeftLatVel.merge(&other->myMaxLeftLatVel);
  myMaxRightLatVel.merge(&other->myMaxRightLatVel);
  myLatAccel.merge(&other->myLatAccel);
  myLatDecel.merge(&other->myLatDecel);
}

void OvActionDesired::startAverage()
{
  myRotVel.startAverage();
  myVel.startAverage();
  myDeltaHeading.startAverage();
  myMaxTransVel.startAverage();
  myMaxTransNegVel.startAverage();
  myMaxRotVel.startAverage();
  myTransAccel.startAverage();
  myTransDecel.startAverage();
  myRotAccel.startAverage();
  myRotDecel.startAverage();
  myLatVel.startAverage();
  myMaxLeftLatVel.startAverage();
  myMaxRightLatVel.startAverage();
  myLatAccel.startAverage();
  myLatDecel.startAverage();
}

void OvActionDesired::addAverage(const OvActionDesired *other)
{
  if (other == nullptr)
    return;
  myVel.addAverage(&other->myVel);
  // The rotation requests are examined in the opposite order from merge().
  if (myRotVel.getStrength() > NO_STRENGTH)
  {
    myRotVel.addAverage(&other->myRotVel);
  }
  else if (myDeltaHeading.getStrength() > NO_STRENGTH)
  {
    myDeltaHeading.addAverage(&other->myDeltaHeading);
  }
  else
  {
    myRotVel.addAverage(&other->myRotVel);
    myDeltaHeading.addAverage(&other->myDeltaHeading);
  }
  myMaxTransVel.addAverage(&other->myMaxTransVel);
  myMaxTransNegVel.addAverage(&other->myMaxTransNegVel);
  myMaxRotVel.addAverage(&other->myMaxRotVel);
  myTransAccel.addAverage(&other->myTransAccel);
  myTransDecel.addAverage(&other->myTransDecel);
  myRotAccel.addAverage(&other->myRotAccel);
  myRotDecel.addAverage(&other->myRotDecel);
  myLatVel.addAverage(&other->myLatVel);
  myMaxLeftLatVel.addAverage(&other->myMaxLeftLatVel);
  myMaxRightLatVel.addAverage(&other->myMaxRightLatVel);
  myLatAccel.addAverage(&other->myLatAccel);
  myLatDecel.addAverage(&other->myLatDecel);
}

void OvActionDesired::endAverage()
{
  // Until this step the channels' strengths are still those of the desire that startAverage() was
  // called on; the summed strengths take effect only here.
  myRotVel.endAverage();
  myVel.endAverage();
  myDeltaHeading.endAverage();
  myMaxTransVel.endAverage();
  myMaxTransNegVel.endAverage();
  myMaxRotVel.endAverage();
  myTransAccel.endAverage();
  myTransDecel.endAverage();
  myRotAccel.endAverage();
  myRotDecel.endAverage();
  myLatVel.endAverage();
  myMaxLeftLatVel.endAverage();
  myMaxRightLatVel.endAverage();
  myLatAccel.endAverage();
  myLatDecel.endAverage();
}

void OvActionDesired::accountForRobotHeading(double robotHeading)
{
  if (!myHeadingSet)
    return;
  // Replaces any DeltaHeading already requested in this desire, strength included.
  setDeltaHeading(OvMath::angleDifference(myHeading, robotHeading), myHeadingStrength);
  // Makes a second call do nothing, so the turn is not recomputed from a newer robot heading. The
  // heading's strength stays until reset(), so log() and isAnythingDesired() still count it.
  myHeadingSet = false;
}

// Values are rounded to whole numbers for printing, so a request of 0.4 shows as 0; strengths are
// not printed.
void OvActionDesired::log() const
{
  const char *none = "";
  if (isPresent(myMaxTransVel.getStrength()))
    OvLog::log(OvLog::Normal, "\tMaxTransVel %.0f", myMaxTransVel.getDesired());
  if (isPresent(myMaxTransNegVel.getStrength()))
    OvLog::log(OvLog::Normal, "\tMaxTransNegVel %.0f", myMaxTransNegVel.getDesired());
  if (isPresent(myTransAccel.getStrength()))
    OvLog::log(OvLog::Normal, "\tTransAccel %.0f", myTransAccel.getDesired());
  if (isPresent(myTransDecel.getStrength()))
    OvLog::log(OvLog::Normal, "\tTransDecel %.0f", myTransDecel.getDesired());
  if (isPresent(myMaxRotVel.getStrength()))
    OvLog::log(OvLog::Normal, "%25s\tMaxRotVel %.0f", none, myMaxRotVel.getDesired());
  if (isPresent(myRotAccel.getStrength()))
    OvLog::log(OvLog::Normal, "%25s\tRotAccel %.0f", none, myRotAccel.getDesired());
  if (isPresent(myRotDecel.getStrength()))
    OvLog::log(OvLog::Normal, "%25s\tRotDecel %.0f", none, myRotDecel.getDesired());
  if (isPresent(myMaxLeftLatVel.getStrength()))
    OvLog::log(OvLog::Normal, "%12s\tMaxLeftLatVel %.0f", none, myMaxLeftLatVel.getDesired());
  if (isPresent(myMaxRightLatVel.getStrength()))
    OvLog::log(OvLog::Normal, "%12s\tMaxRightLatVel %.0f", none, myMaxRightLatVel.getDesired());
  if (isPresent(myLatAccel.getStrength()))
    OvLog::log(OvLog::Normal, "%12s\tLatAccel %.0f", none, myLatAccel.getDesired());
  if (isPresent(myLatDecel.getStrength()))
    OvLog::log(OvLog::Normal, "%12s\tLatDecel %.0f", none, myLatDecel.getDesired());
  if (isPresent(myVel.getStrength()))
    OvLog::log(OvLog::Normal, "\tVel %.0f", myVel.getDesired());
  if (isPresent(myHeadingStrength))
    OvLog::log(OvLog::Normal, "%25s\tHeading %.0f", none, myHeading);
  if (isPresent(myDeltaHeading.getStrength()))
    OvLog::log(OvLog::Normal, "%25s\tDeltaHeading %.0f", none, myDeltaHeading.getDesired());
  if (isPresent(myRotVel.getStrength()))
    OvLog::log(OvLog::Normal, "%25s\tRotVel %.0f", none, myRotVel.getDesired());
  if (isPresent(myLatVel.getStrength()))
    OvLog::log(OvLog::Normal, "%12s\tLatVel %.0f", none, myLatVel.getDesired());
}

bool OvActionDesired::isAnythingDesired() const
{
  // An absolute heading counts even before it is converted, so a desire holding nothing else is
  // still reported as wanting something.
  return isPresent(myMaxTransVel.getStrength()) || isPresent(myMaxTransNegVel.getStrength()) ||
         isPresent(myTransAccel.getStrength()) || isPresent(myTransDecel.getStrength()) ||
         isPresent(myMaxRotVel.getStrength()) || isPresent(myRotAccel.getStrength()) ||
         isPresent(myRotDecel.getStrength()) || isPresent(myMaxLeftLatVel.getStrength()) ||
         isPresent(myMaxRightLatVel.getStrength()) || isPresent(myLatAccel.getStrength()) ||
         isPresent(myLatDecel.getStrength()) || isPresent(myVel.getStrength()) ||
         isPresent(myHeadingStrength) || isPresent(myDeltaHeading.getStrength()) ||
         isPresent(myRotVel.getStrength()) || isPresent(myLatVel.getStrength());
}
