#ifndef OVROBOTM3RFWQ_H
#define OVROBOTM3RFWQ_H

#include "OvRobotParams.h"

/// Parameter set of the "m3rfw-q" robot model.
class OvRobotM3RFWQ : public OvRobotParams
{
public:
  OvRobotM3RFWQ();
  ~OvRobotM3RFWQ() override;
};

#endif // OVROBOTM3RFWQ_H
