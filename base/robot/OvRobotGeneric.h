#ifndef OVROBOTGENERIC_H
#define OVROBOTGENERIC_H

#include "OvRobotParams.h"

/// The generic parameter set, used when the controller reports a model
/// no other set names; it changes none of the defaults.
class OvRobotGeneric : public OvRobotParams
{
public:
  OvRobotGeneric();
  ~OvRobotGeneric() override;
};

#endif // OVROBOTGENERIC_H
