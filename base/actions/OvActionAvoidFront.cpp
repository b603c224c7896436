/*
 * Picks a turn direction when something comes too close ahead and keeps it in myTurning from cycle
 * to cycle. fire() measures the free distance, returns early when there is nothing to avoid, and
 * otherwise asks for a heading step and a reduced speed. The sector record and the current step
 * belong to one avoidance and start afresh when a new direction is chosen.
 */
#include "OvActionAvoidFront.h"

#include "OvRobot.h"
#include "OvRobotParams.h"

OvActionAvoidFront::OvActionAvoidFront(const char *name, double obstacleDistance, double avoidSpeed,
                                       double turnAmount, bool useTableIR)
  : OvAction(name, "Slows down and avoids obstacles in front of the robot."),
    myObsDist(obstacleDistance), myAvoidVel(avoidSpeed), myTurnAmount(turnAmount),
    myUseTableIRIfAvail(useTableIR)
{
  appendArgument(OvArg("obstacle distance", &myObsDist, "Distance at which to turn. (mm)"));
  appendArgument(
      OvArg("avoid speed", &myAvoidVel, "Speed at which to go while avoiding an obstacle. (mm/sec)"));
  appendArgument(OvArg("turn ammount", &myTurnAmount,
                       "Degrees to turn relative to current heading while avoiding obstacle (deg)"));
  appendArgument(OvArg("use table IR", &myUseTableIRIfAvail,
                       "true to use table sensing IR for avoidance if the robot has them, false otherwise"));
}

OvActionDesired *OvActionAvoidFront::fire(OvActionDesired currentDesired)
{
  // A higher priority owns the heading: forget the direction of the turn.
  if (currentDesired.getDeltaHeadingStrength() >= 1.0)
    myTurning = 0;

  myDesired.reset();
  if (myRobot == nullptr)
    return nullptr;

  const OvRobotParams *params = myRobot->getRobotParams();
  double bearing = 0;
  const double dist = myRobot->nearestRangeInSector(-70, 70, &bearing, nullptr, true);
  const double diff = dist - params->getRobotRadius();
  const bool tableIR = myUseTableIRIfAvail && params->getTableSensingIR();
  const bool tableHit =
      tableIR && (myRobot->isTableIR1Triggered() || myRobot->isTableIR2Triggered());

  if (diff > myObsDist && !tableHit)
  {
    // The zero heading change replaces the last turn request once; while the way stays clear,
    // later cycles return no desire.
    if (myTurning != 0)
    {
      myDesired.setDeltaHeading(0, OvActionDesired::MAX_STRENGTH);
      myTurning = 0;
      return &myDesired;
    }
    myTurning = 0;
    return nullptr;
  }

  if (myTurning == 0)
  {
    // The table IRs decide ahead of the range bearing. An obstacle at -20 degrees gives a left
    // turn, one dead ahead a right turn.
    if (tableIR && myRobot->isTableIR1Triggered())
      myTurning = 1;
    else if (tableIR && myRobot->isTableIR2Triggered())
      myTurning = -1;
    else if (bearing < 0)
      myTurning = 1;
    else
      myTurning = -1;
    myTurnAmountNow = myTurnAmount;
    myQuadrants.clear();
  }

  myQuadrants.update(myRobot->getTh());
  if (myQuadrants.didAll())
  {
    myQuadrants.clear();
    // With the default step, 15 degrees becomes 7.5, then 3.75.
    myTurnAmountNow /= 2;
    if (myTurnAmountNow == 0)
      myTurnAmountNow = myTurnAmount;
  }
  myDesired.setDeltaHeading(myTurning * myTurnAmountNow, OvActionDesired::MAX_STRENGTH);

  // With the defaults, 300 mm of free distance gives 200 * 300 / 450 = 133 mm/s; at 225 mm or
  // less, or on a table hit, the robot turns on the spot.
  if (diff > myObsDist / 2 && !tableHit)
    myDesired.setVel(myAvoidVel * diff / myObsDist, OvActionDesired::MAX_STRENGTH);
  else
    myDesired.setVel(0, OvActionDesired::MAX_STRENGTH);
  return &myDesired;
}
