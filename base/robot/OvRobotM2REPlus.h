#ifndef OVROBOTM2REPLUS_H
#define OVROBOTM2REPLUS_H

#include "OvRobotParams.h"

/// Parameter set of the "m2re+" robot model.
class OvRobotM2REPlus : public OvRobotParams
{
public:
  OvRobotM2REPlus();
  ~OvRobotM2REPlus() override;
};

#endif // OVROBOTM2REPLUS_H
