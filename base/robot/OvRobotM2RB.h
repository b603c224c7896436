#ifndef OVROBOTM2RB_H
#define OVROBOTM2RB_H

#include "OvRobotParams.h"

/// Parameter set of the "m2rb" robot model.
class OvRobotM2RB : public OvRobotParams
{
public:
  OvRobotM2RB();
  ~OvRobotM2RB() override;
};

#endif // OVROBOTM2RB_H
