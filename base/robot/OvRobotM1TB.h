#ifndef OVROBOTM1TB_H
#define OVROBOTM1TB_H

#include "OvRobotParams.h"

/// Parameter set of the "m1tb" robot model.
class OvRobotM1TB : public OvRobotParams
{
public:
  OvRobotM1TB();
  ~OvRobotM1TB() override;
};

#endif // OVROBOTM1TB_H
