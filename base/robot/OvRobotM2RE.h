#ifndef OVROBOTM2RE_H
#define OVROBOTM2RE_H

#include "OvRobotParams.h"

/// Parameter set of the "m2re" robot model.
class OvRobotM2RE : public OvRobotParams
{
public:
  OvRobotM2RE();
  ~OvRobotM2RE() override;
};

#endif // OVROBOTM2RE_H
