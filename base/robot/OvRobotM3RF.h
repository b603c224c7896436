#ifndef OVROBOTM3RF_H
#define OVROBOTM3RF_H

#include "OvRobotParams.h"

/// Parameter set of the "m3rf" robot model.
class OvRobotM3RF : public OvRobotParams
{
public:
  OvRobotM3RF();
  ~OvRobotM3RF() override;
};

#endif // OVROBOTM3RF_H
