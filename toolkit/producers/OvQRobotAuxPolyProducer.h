#ifndef OVQROBOTAUXPOLYPRODUCER_H
#define OVQROBOTAUXPOLYPRODUCER_H

#include "OvQDataProducer.h"

class OvQRobotAuxPolyData;

/// Fills one auxiliary drawing of a robot from the server's packets.
class OvQRobotAuxPolyProducer : public OvQDataProducer
{
public:
  ~OvQRobotAuxPolyProducer() override = default;

  /// Attaches the point set to fill; called once, right after the point set
  /// was made with this producer.
  virtual void setPolyData(OvQRobotAuxPolyData *polyData) = 0;
};

#endif // OVQROBOTAUXPOLYPRODUCER_H
