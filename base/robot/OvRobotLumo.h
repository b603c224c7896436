#ifndef OVROBOTLUMO_H
#define OVROBOTLUMO_H

#include "OvRobotParams.h"

/// Parameter set of the "lumo" robot model.
class OvRobotLumo : public OvRobotParams
{
public:
  OvRobotLumo();
  ~OvRobotLumo() override;
};

#endif // OVROBOTLUMO_H
