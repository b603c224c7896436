#ifndef OVROBOTM2RJ_H
#define OVROBOTM2RJ_H

#include "OvRobotParams.h"

/// Parameter set of the "m2rj" robot model.
class OvRobotM2RJ : public OvRobotParams
{
public:
  OvRobotM2RJ();
  ~OvRobotM2RJ() override;
};

#endif // OVROBOTM2RJ_H
