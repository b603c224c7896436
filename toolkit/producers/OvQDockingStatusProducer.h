#ifndef OVQDOCKINGSTATUSPRODUCER_H
#define OVQDOCKINGSTATUSPRODUCER_H

#include "OvQDataProducer.h"

/// Fills a robot's docking status from the server's docking information
/// packets. The docking status holds it without owning it.
class OvQDockingStatusProducer : public OvQDataProducer
{
public:
  ~OvQDockingStatusProducer() override = default;
};

#endif // OVQDOCKINGSTATUSPRODUCER_H
