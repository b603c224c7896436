#ifndef OVROBOTHAULERQFW_H
#define OVROBOTHAULERQFW_H

#include "OvRobotParams.h"

/// Parameter set of the "hauler-q-fw" robot model.
class OvRobotHaulerQFw : public OvRobotParams
{
public:
  OvRobotHaulerQFw();
  ~OvRobotHaulerQFw() override;
};

#endif // OVROBOTHAULERQFW_H
