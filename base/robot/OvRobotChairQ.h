#ifndef OVROBOTCHAIRQ_H
#define OVROBOTCHAIRQ_H

#include "OvRobotParams.h"

/// Parameter set of the "chair-q" robot model.
class OvRobotChairQ : public OvRobotParams
{
public:
  OvRobotChairQ();
  ~OvRobotChairQ() override;
};

#endif // OVROBOTCHAIRQ_H
