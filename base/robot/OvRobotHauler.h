#ifndef OVROBOTHAULER_H
#define OVROBOTHAULER_H

#include "OvRobotParams.h"

/// Parameter set of the "hauler" robot model.
class OvRobotHauler : public OvRobotParams
{
public:
  OvRobotHauler();
  ~OvRobotHauler() override;
};

#endif // OVROBOTHAULER_H
