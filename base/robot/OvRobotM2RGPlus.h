#ifndef OVROBOTM2RGPLUS_H
#define OVROBOTM2RGPLUS_H

#include "OvRobotParams.h"

/// Parameter set of the "m2rg+" robot model.
class OvRobotM2RGPlus : public OvRobotParams
{
public:
  OvRobotM2RGPlus();
  ~OvRobotM2RGPlus() override;
};

#endif // OVROBOTM2RGPLUS_H
