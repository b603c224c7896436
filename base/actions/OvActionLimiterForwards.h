#ifndef OVACTIONLIMITERFORWARDS_H
#define OVACTIONLIMITERFORWARDS_H

#include "OvAction.h"

/// Caps the forward velocity that lower priorities may ask for as the robot
/// nears something ahead: no cap beyond the slow distance, a cap rising
/// linearly from 0 at the stop distance to the slow speed at the slow
/// distance, and 0 nearer than the stop distance. Distances are measured
/// forwards from the robot's front, in a box the robot's width times the
/// width ratio.
///
///   OvActionLimiterForwards near("Speed Limiter Near", 300, 600, 250, 1);
///   robot.addAction(&near, 90);
///
/// Without range data (the query answers -1) a positive stop distance caps
/// forward motion at 0. No lock: it runs on the robot's cycle under the
/// robot's mutex.
class OvActionLimiterForwards : public OvAction
{
public:
  OvActionLimiterForwards(const char *name = "speed limiter", double stopDistance = 250,
                          double slowDistance = 1000, double slowSpeed = 200, double widthRatio = 1);
  ~OvActionLimiterForwards() override;

  OvActionDesired *fire(OvActionDesired currentDesired) override;
  OvActionDesired *getDesired() override { return &myDesired; }
  const OvActionDesired *getDesired() const override { return &myDesired; }

  void setDistances(double stopDistance = 250, double slowDistance = 1000, double slowSpeed = 200,
                    double widthRatio = 1);

  double getStopDistance() const { return myStopDist; }
  double getSlowDistance() const { return mySlowDist; }
  double getSlowSpeed() const { return mySlowSpeed; }
  double getWidthRatio() const { return myWidthRatio; }

protected:
  double myStopDist;
  double mySlowDist;
  double mySlowSpeed;
  double myWidthRatio;
  OvActionDesired myDesired;
};

#endif // OVACTIONLIMITERFORWARDS_H
