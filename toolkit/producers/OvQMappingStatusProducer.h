#ifndef OVQMAPPINGSTATUSPRODUCER_H
#define OVQMAPPINGSTATUSPRODUCER_H

#include "OvQDataProducer.h"

class OvQMappingStatusData;

/// Fills a robot's mapping status from the server's replies to the scan
/// status request and its scan start and stop notices. The mapping status
/// holds it without owning it.
class OvQMappingStatusProducer : public OvQDataProducer
{
public:
  ~OvQMappingStatusProducer() override = default;

  /// Attaches the mapping status that the toolkit made for this producer
  /// and starts filling it; called once, on the GUI thread. Nothing here.
  virtual void setMappingStatusData(OvQMappingStatusData *mappingData) { (void)mappingData; }
};

#endif // OVQMAPPINGSTATUSPRODUCER_H
