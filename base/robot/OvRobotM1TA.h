#ifndef OVROBOTM1TA_H
#define OVROBOTM1TA_H

#include "OvRobotParams.h"

/// Parameter set of the "m1ta" robot model.
class OvRobotM1TA : public OvRobotParams
{
public:
  OvRobotM1TA();
  ~OvRobotM1TA() override;
};

#endif // OVROBOTM1TA_H
