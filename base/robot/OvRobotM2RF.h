#ifndef OVROBOTM2RF_H
#define OVROBOTM2RF_H

#include "OvRobotParams.h"

/// Parameter set of the "m2rf" robot model.
class OvRobotM2RF : public OvRobotParams
{
public:
  OvRobotM2RF();
  ~OvRobotM2RF() override;
};

#endif // OVROBOTM2RF_H
