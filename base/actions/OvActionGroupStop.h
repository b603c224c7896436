#ifndef OVACTIONGROUPSTOP_H
#define OVACTIONGROUPSTOP_H

#include "OvActionGroup.h"

/// Holds the robot still: an OvActionStop "stop" at priority 100.
class OvActionGroupStop : public OvActionGroup
{
public:
  explicit OvActionGroupStop(OvRobot *robot);
  ~OvActionGroupStop() override;
};

#endif // OVACTIONGROUPSTOP_H
