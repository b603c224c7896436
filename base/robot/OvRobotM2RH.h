#ifndef OVROBOTM2RH_H
#define OVROBOTM2RH_H

#include "OvRobotParams.h"

/// Parameter set of the "m2rh" robot model.
class OvRobotM2RH : public OvRobotParams
{
public:
  OvRobotM2RH();
  ~OvRobotM2RH() override;
};

#endif // OVROBOTM2RH_H
