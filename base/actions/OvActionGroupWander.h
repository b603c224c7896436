#ifndef OVACTIONGROUPWANDER_H
#define OVACTIONGROUPWANDER_H

#include "OvActionGroup.h"

/// Wanders: drives on at a constant velocity ("Constant Velocity" at 50),
/// turns away from what is ahead ("Avoid Front" at 79), recovers from
/// stalls ("stall recover" at 90) and backs off from bumps ("bumpers" at
/// 100).
class OvActionGroupWander : public OvActionGroup
{
public:
  OvActionGroupWander(OvRobot *robot, int forwardVel = 400, int avoidFrontDist = 450, int avoidVel = 200,
                      int avoidTurnAmt = 15);
  ~OvActionGroupWander() override;
};

#endif // OVACTIONGROUPWANDER_H
