#ifndef OVACTIONAVOIDFRONT_H
#define OVACTIONAVOIDFRONT_H

#include "OvAction.h"
#include "OvSectors.h"

/// Turns away from obstacles ahead (within 70 degrees either side) and slows
/// down near them; also reacts to the table-sensing IRs when asked to.
///
/// A turn keeps its direction until the way ahead is clear (one more cycle
/// then asks for no heading change) or a higher priority takes the heading at
/// full strength. When the robot has faced all eight 45-degree sectors during
/// one avoidance, the turn step halves, so that it stops going round in
/// circles. Without range sources the way is never clear: it keeps turning
/// in place.
class OvActionAvoidFront : public OvAction
{
public:
  OvActionAvoidFront(const char *name = "avoid front obstacles", double obstacleDistance = 450,
                     double avoidSpeed = 200, double turnAmount = 15, bool useTableIR = true);
  ~OvActionAvoidFront() override = default;

  OvActionDesired *fire(OvActionDesired currentDesired) override;
  OvActionDesired *getDesired() override { return &myDesired; }
  const OvActionDesired *getDesired() const override { return &myDesired; }

  /// 0 when not turning, 1 turning left (positive), -1 turning right.
  int getTurning() const { return myTurning; }
  double getTurnAmountNow() const { return myTurnAmountNow; }

protected:
  double myTurnAmountNow = 0;
  double myObsDist;
  double myAvoidVel;
  double myTurnAmount;
  bool myUseTableIRIfAvail;
  int myTurning = 0;
  OvActionDesired myDesired;
  OvSectors myQuadrants{8};
};

#endif // OVACTIONAVOIDFRONT_H
