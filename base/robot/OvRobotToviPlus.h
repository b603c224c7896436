#ifndef OVROBOTTOVIPLUS_H
#define OVROBOTTOVIPLUS_H

#include "OvRobotParams.h"

/// Parameter set of the "tovi+" robot model.
class OvRobotToviPlus : public OvRobotParams
{
public:
  OvRobotToviPlus();
  ~OvRobotToviPlus() override;
};

#endif // OVROBOTTOVIPLUS_H
