#ifndef OVQMAPPINGSTATUSPRODUCER_H
#define OVQMAPPINGSTATUSPRODUCER_H

#include "OvQDataProducer.h"

/// Fills a robot's mapping status from the server's replies to the scan
/// status request and its scan start and stop notices. The mapping status
/// holds it without owning it.
class OvQMappingStatusProducer : public OvQDataProducer
{
public:
  ~OvQMappingStatusProducer() override = default;
};

#endif // OVQMAPPINGSTATUSPRODUCER_H
