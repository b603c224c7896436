#ifndef OVROBOTM1TD_H
#define OVROBOTM1TD_H

#include "OvRobotParams.h"

/// Parameter set of the "m1td" robot model.
class OvRobotM1TD : public OvRobotParams
{
public:
  OvRobotM1TD();
  ~OvRobotM1TD() override;
};

#endif // OVROBOTM1TD_H
