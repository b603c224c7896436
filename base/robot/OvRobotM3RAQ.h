#ifndef OVROBOTM3RAQ_H
#define OVROBOTM3RAQ_H

#include "OvRobotParams.h"

/// Parameter set of the "m3ra-q" robot model.
class OvRobotM3RAQ : public OvRobotParams
{
public:
  OvRobotM3RAQ();
  ~OvRobotM3RAQ() override;
};

#endif // OVROBOTM3RAQ_H
