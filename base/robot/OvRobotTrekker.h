#ifndef OVROBOTTREKKER_H
#define OVROBOTTREKKER_H

#include "OvRobotParams.h"

/// Parameter set of the "trekker" robot model.
class OvRobotTrekker : public OvRobotParams
{
public:
  OvRobotTrekker();
  ~OvRobotTrekker() override;
};

#endif // OVROBOTTREKKER_H
