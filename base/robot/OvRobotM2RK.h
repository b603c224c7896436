#ifndef OVROBOTM2RK_H
#define OVROBOTM2RK_H

#include "OvRobotParams.h"

/// Parameter set of the "m2rk" robot model.
class OvRobotM2RK : public OvRobotParams
{
public:
  OvRobotM2RK();
  ~OvRobotM2RK() override;
};

#endif // OVROBOTM2RK_H
