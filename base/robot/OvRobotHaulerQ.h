#ifndef OVROBOTHAULERQ_H
#define OVROBOTHAULERQ_H

#include "OvRobotParams.h"

/// Parameter set of the "hauler-q" robot model.
class OvRobotHaulerQ : public OvRobotParams
{
public:
  OvRobotHaulerQ();
  ~OvRobotHaulerQ() override;
};

#endif // OVROBOTHAULERQ_H
