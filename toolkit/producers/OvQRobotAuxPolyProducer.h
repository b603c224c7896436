#ifndef OVQROBOTAUXPOLYPRODUCER_H
#define OVQROBOTAUXPOLYPRODUCER_H

#include "OvQDataProducer.h"

/// Fills one auxiliary drawing of a robot from the server's packets.
class OvQRobotAuxPolyProducer : public OvQDataProducer
{
public:
  ~OvQRobotAuxPolyProducer() override = default;
};

#endif // OVQROBOTAUXPOLYPRODUCER_H
