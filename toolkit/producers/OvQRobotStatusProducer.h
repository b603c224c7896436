#ifndef OVQROBOTSTATUSPRODUCER_H
#define OVQROBOTSTATUSPRODUCER_H

#include "OvQDataProducer.h"

class OvQRobotStatusData;

/// Fills a robot's status data: one request per status type the server
/// offers, one setter call per packet. The status data holds it without
/// owning it.
class OvQRobotStatusProducer : public OvQDataProducer
{
public:
  ~OvQRobotStatusProducer() override = default;

  /// Attaches the status data that the toolkit made for this producer and
  /// starts filling it; called once, on the GUI thread. Nothing here.
  virtual void setRobotStatusData(OvQRobotStatusData *statusData) { (void)statusData; }
};

#endif // OVQROBOTSTATUSPRODUCER_H
