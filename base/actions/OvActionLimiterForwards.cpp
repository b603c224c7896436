/*
 * Turns the nearest reading ahead of the robot into a cap on forward velocity, once per cycle in
 * fire. The settings are stored unchecked by setDistances, which the constructor also uses, and
 * apply from the next fire. A null answer means no request for this cycle, with myDesired left
 * reset.
 */
#include "OvActionLimiterForwards.h"

#include "OvMath.h"
#include "OvRobot.h"
#include "OvRobotParams.h"

OvActionLimiterForwards::OvActionLimiterForwards(const char *name, double stopDistance, double slowDistance,
                                                 double slowSpeed, double widthRatio)
  : OvAction(name, "Slows the robot down so as not to hit anything in front of it.")
{
  // Comes first because the fields have no initialiser and their addresses are handed out next.
  setDistances(stopDistance, slowDistance, slowSpeed, widthRatio);
  appendArgument(OvArg("stop distance", &myStopDist, "Distance at which to stop. (mm)"));
  appendArgument(OvArg("slow distance", &mySlowDist, "Distance at which to slow down. (mm)"));
  appendArgument(OvArg("slow speed", &mySlowSpeed, "Speed at which to slow to at the slow distance, (mm/sec)"));
  appendArgument(OvArg("width ratio", &myWidthRatio,
                       "Ratio of the width of the box to look at to the robot radius (multiplier)"));
}

OvActionLimiterForwards::~OvActionLimiterForwards() = default;

void OvActionLimiterForwards::setDistances(double stopDistance, double slowDistance, double slowSpeed,
                                           double widthRatio)
{
  myStopDist = stopDistance;
  mySlowDist = slowDistance;
  mySlowSpeed = slowSpeed;
  myWidthRatio = widthRatio;
}

OvActionDesired *OvActionLimiterForwards::fire(OvActionDesired)
{
  const double lookAhead = OvMath::maxOf(myStopDist, mySlowDist);
  myDesired.reset();
  if (myRobot == nullptr)
    return nullptr;

  const OvRobotParams *params = myRobot->getRobotParams();
  const double halfLength = params->getRobotLength() / 2;
  const double halfWidth = params->getRobotWidth() / 2 * myWidthRatio;
  // The box starts at the robot's centre, so half the length is added to its reach and taken off
  // the result.
  const double distance =
      myRobot->nearestRangeInBox(0, -halfWidth, halfLength + lookAhead, halfWidth, nullptr, nullptr, true) -
      halfLength;

  if (distance < myStopDist)
  {
    myDesired.setMaxTransVel(0, OvActionDesired::MAX_STRENGTH, true);
    return &myDesired;
  }
  if (distance > mySlowDist)
    return nullptr;
  // With 250, 1000 and 200 mm/sec, a distance of 625 gives 375 / 750 * 200 = 100.
  myDesired.setMaxTransVel((distance - myStopDist) / (mySlowDist - myStopDist) * mySlowSpeed,
                           OvActionDesired::MAX_STRENGTH, true);
  return &myDesired;
}
