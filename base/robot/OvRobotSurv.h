#ifndef OVROBOTSURV_H
#define OVROBOTSURV_H

#include "OvRobotParams.h"

/// Parameter set of the "surv" robot model.
class OvRobotSurv : public OvRobotParams
{
public:
  OvRobotSurv();
  ~OvRobotSurv() override;
};

#endif // OVROBOTSURV_H
