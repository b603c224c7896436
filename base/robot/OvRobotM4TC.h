#ifndef OVROBOTM4TC_H
#define OVROBOTM4TC_H

#include "OvRobotParams.h"

/// Parameter set of the "m4tc" robot model.
class OvRobotM4TC : public OvRobotParams
{
public:
  OvRobotM4TC();
  ~OvRobotM4TC() override;
};

#endif // OVROBOTM4TC_H
