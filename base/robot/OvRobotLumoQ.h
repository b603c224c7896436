#ifndef OVROBOTLUMOQ_H
#define OVROBOTLUMOQ_H

#include "OvRobotParams.h"

/// Parameter set of the "lumo-q" robot model.
class OvRobotLumoQ : public OvRobotParams
{
public:
  OvRobotLumoQ();
  ~OvRobotLumoQ() override;
};

#endif // OVROBOTLUMOQ_H
