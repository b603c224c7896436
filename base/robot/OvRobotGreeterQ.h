#ifndef OVROBOTGREETERQ_H
#define OVROBOTGREETERQ_H

#include "OvRobotParams.h"

/// Parameter set of the "greeter-q" robot model.
class OvRobotGreeterQ : public OvRobotParams
{
public:
  OvRobotGreeterQ();
  ~OvRobotGreeterQ() override;
};

#endif // OVROBOTGREETERQ_H
