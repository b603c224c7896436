#ifndef OVQDOCKINGSTATUSPRODUCER_H
#define OVQDOCKINGSTATUSPRODUCER_H

#include "OvQDataProducer.h"

class OvQDockingStatusData;

/// Fills a robot's docking status from the server's docking information
/// packets. The docking status holds it without owning it.
class OvQDockingStatusProducer : public OvQDataProducer
{
public:
  ~OvQDockingStatusProducer() override = default;

  /// Attaches the docking status that the toolkit made for this producer
  /// and starts filling it; called once, on the GUI thread. Nothing here.
  virtual void setDockingStatusData(OvQDockingStatusData *dockingStatusData) { (void)dockingStatusData; }
};

#endif // OVQDOCKINGSTATUSPRODUCER_H
