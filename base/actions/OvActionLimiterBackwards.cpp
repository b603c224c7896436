/*
 * Turns the nearest range reading behind the robot into a cap on backward velocity, once per cycle
 * in fire. The constructor stores the distances, speed and width ratio and registers them as
 * arguments; fire reads them afresh each time and leaves its answer in myDesired.
 */
#include "OvActionLimiterBackwards.h"

#include <cmath>

#include "OvMath.h"
#include "OvRobot.h"
#include "OvRobotParams.h"

OvActionLimiterBackwards::OvActionLimiterBackwards(const char *name, double stopDistance, double slowDistance,
                                                   double maxBackwardsSpeed, double widthRatio)
  : OvAction(name, "Slows the robot down so as not to hit anything in front of it."),
    myStopDist(stopDistance), mySlowDist(slowDistance), myMaxBackwardsSpeed(maxBackwardsSpeed),
    myWidthRatio(widthRatio)
{
  appendArgument(OvArg("stop distance", &myStopDist, "Distance at which to stop. (mm)"));
  appendArgument(OvArg("slow distance", &mySlowDist, "Distance at which to slow down. (mm)"));
  appendArgument(OvArg("maximum backwards speed", &myMaxBackwardsSpeed,
                       "Maximum backwards speed, scales from this to 0 at stopDistance (-mm/sec)"));
  appendArgument(OvArg("width ratio", &myWidthRatio, "The ratio of robot width to how wide an area to check (ratio)"));
}

OvActionLimiterBackwards::~OvActionLimiterBackwards() = default;

OvActionDesired *OvActionLimiterBackwards::fire(OvActionDesired)
{
  const double lookBehind = OvMath::maxOf(myStopDist, mySlowDist);
  myDesired.reset();
  if (myRobot == nullptr)
    return nullptr;

  const OvRobotParams *params = myRobot->getRobotParams();
  const double length = params->getRobotLength();
  // A width of 400 mm and a ratio of 1.5 give 300 mm to each side.
  const double halfWidth = params->getRobotWidth() / 2 * myWidthRatio;
  const double distance =
      myRobot->nearestRangeInBox(-length / 2, -halfWidth, lookBehind - length, halfWidth, nullptr, nullptr, true) -
      params->getRobotRadius();

  // Accepts the speed with either sign, since the minus is put back below.
  const double maxSpeed = std::fabs(myMaxBackwardsSpeed);
  // The thresholds are negative and a measured distance is positive, hence the negations. With
  // -250, -600 and -250 mm/sec, a distance of 425 gives (-425 + 250) / (-600 + 250) = 0.5, so a
  // cap of -125.
  if (distance < -myStopDist)
    myDesired.setMaxTransNegVel(0, OvActionDesired::MAX_STRENGTH, true);
  else if (distance > -mySlowDist)
    myDesired.setMaxTransNegVel(-maxSpeed, OvActionDesired::MAX_STRENGTH, true);
  else
    myDesired.setMaxTransNegVel(-maxSpeed * ((-distance - myStopDist) / (mySlowDist - myStopDist)),
                                OvActionDesired::MAX_STRENGTH, true);
  return &myDesired;
}
