#ifndef OVROBOTGUARDQ_H
#define OVROBOTGUARDQ_H

#include "OvRobotParams.h"

/// Parameter set of the "guard-q" robot model.
class OvRobotGuardQ : public OvRobotParams
{
public:
  OvRobotGuardQ();
  ~OvRobotGuardQ() override;
};

#endif // OVROBOTGUARDQ_H
