#ifndef OVROBOTTOVI_H
#define OVROBOTTOVI_H

#include "OvRobotParams.h"

/// Parameter set of the "tovi" robot model.
class OvRobotTovi : public OvRobotParams
{
public:
  OvRobotTovi();
  ~OvRobotTovi() override;
};

#endif // OVROBOTTOVI_H
