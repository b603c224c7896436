#ifndef OVROBOTM2RG_H
#define OVROBOTM2RG_H

#include "OvRobotParams.h"

/// Parameter set of the "m2rg" robot model.
class OvRobotM2RG : public OvRobotParams
{
public:
  OvRobotM2RG();
  ~OvRobotM2RG() override;
};

#endif // OVROBOTM2RG_H
