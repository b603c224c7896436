#ifndef OVROBOTM2RD_H
#define OVROBOTM2RD_H

#include "OvRobotParams.h"

/// Parameter set of the "m2rd" robot model.
class OvRobotM2RD : public OvRobotParams
{
public:
  OvRobotM2RD();
  ~OvRobotM2RD() override;
};

#endif // OVROBOTM2RD_H
