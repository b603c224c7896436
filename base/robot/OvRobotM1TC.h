#ifndef OVROBOTM1TC_H
#define OVROBOTM1TC_H

#include "OvRobotParams.h"

/// Parameter set of the "m1tc" robot model.
class OvRobotM1TC : public OvRobotParams
{
public:
  OvRobotM1TC();
  ~OvRobotM1TC() override;
};

#endif // OVROBOTM1TC_H
