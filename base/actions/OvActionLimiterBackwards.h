#ifndef OVACTIONLIMITERBACKWARDS_H
#define OVACTIONLIMITERBACKWARDS_H

#include "OvAction.h"

/// Caps the backward velocity that lower priorities may ask for. Its
/// distances are negative (behind the robot): beyond the slow distance the
/// cap is the maximum backwards speed, between slow and stop distance it
/// falls linearly to 0, and nearer than the stop distance backing is
/// forbidden. It always answers, so backing never exceeds the maximum
/// backwards speed.
///
///   OvActionLimiterBackwards back("speed limiter", -250, -600, -250, 1.5);
///   robot.addAction(&back, 80);
///
/// Without range data (the query answers -1) a negative stop distance
/// forbids backing. No lock: it runs on the robot's cycle under the robot's
/// mutex.
class OvActionLimiterBackwards : public OvAction
{
public:
  OvActionLimiterBackwards(const char *name = "speed limiter", double stopDistance = -250,
                           double slowDistance = -600, double maxBackwardsSpeed = -250, double widthRatio = 1.5);
  ~OvActionLimiterBackwards() override;

  OvActionDesired *fire(OvActionDesired currentDesired) override;
  OvActionDesired *getDesired() override { return &myDesired; }
  const OvActionDesired *getDesired() const override { return &myDesired; }

  double getStopDistance() const { return myStopDist; }
  double getSlowDistance() const { return mySlowDist; }
  double getMaxBackwardsSpeed() const { return myMaxBackwardsSpeed; }
  double getWidthRatio() const { return myWidthRatio; }

protected:
  double myStopDist;
  double mySlowDist;
  double myMaxBackwardsSpeed;
  double myWidthRatio;
  OvActionDesired myDesired;
};

#endif // OVACTIONLIMITERBACKWARDS_H
