#ifndef OVROBOTM2RAE_H
#define OVROBOTM2RAE_H

#include "OvRobotParams.h"

/// Parameter set of the "m2rc" robot model.
class OvRobotM2RAe : public OvRobotParams
{
public:
  OvRobotM2RAe();
  ~OvRobotM2RAe() override;
};

#endif // OVROBOTM2RAE_H
