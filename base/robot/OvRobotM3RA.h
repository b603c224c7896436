#ifndef OVROBOTM3RA_H
#define OVROBOTM3RA_H

#include "OvRobotParams.h"

/// Parameter set of the "m3ra" robot model.
class OvRobotM3RA : public OvRobotParams
{
public:
  OvRobotM3RA();
  ~OvRobotM3RA() override;
};

#endif // OVROBOTM3RA_H
