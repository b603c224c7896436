#ifndef OVQROBOTSTATUSPRODUCER_H
#define OVQROBOTSTATUSPRODUCER_H

#include "OvQDataProducer.h"

/// Fills a robot's status data: one request per status type the server
/// offers, one setter call per packet. The status data holds it without
/// owning it.
class OvQRobotStatusProducer : public OvQDataProducer
{
public:
  ~OvQRobotStatusProducer() override = default;
};

#endif // OVQROBOTSTATUSPRODUCER_H
