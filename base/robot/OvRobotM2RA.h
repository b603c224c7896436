#ifndef OVROBOTM2RA_H
#define OVROBOTM2RA_H

#include "OvRobotParams.h"

/// Parameter set of the "m2ra" robot model.
class OvRobotM2RA : public OvRobotParams
{
public:
  OvRobotM2RA();
  ~OvRobotM2RA() override;
};

#endif // OVROBOTM2RA_H
