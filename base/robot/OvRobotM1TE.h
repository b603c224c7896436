#ifndef OVROBOTM1TE_H
#define OVROBOTM1TE_H

#include "OvRobotParams.h"

/// Parameter set of the "m1te" robot model.
class OvRobotM1TE : public OvRobotParams
{
public:
  OvRobotM1TE();
  ~OvRobotM1TE() override;
};

#endif // OVROBOTM1TE_H
