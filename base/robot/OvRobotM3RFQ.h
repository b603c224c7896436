#ifndef OVROBOTM3RFQ_H
#define OVROBOTM3RFQ_H

#include "OvRobotParams.h"

/// Parameter set of the "m3rf-q" robot model.
class OvRobotM3RFQ : public OvRobotParams
{
public:
  OvRobotM3RFQ();
  ~OvRobotM3RFQ() override;
};

#endif // OVROBOTM3RFQ_H
