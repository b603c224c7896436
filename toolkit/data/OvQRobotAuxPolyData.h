#ifndef OVQROBOTAUXPOLYDATA_H
#define OVQROBOTAUXPOLYDATA_H

#include "OvQPolyData.h"

#include <QRecursiveMutex>

class OvQRobotAuxPolyProducer;

/// One extra drawing that a robot server announces, such as the
/// localization points or the planned path. It is written at a high rate
/// from a connection's loop thread, so it has a mutex of its own, and it
/// pauses its producer while nobody observes it.
class OvQRobotAuxPolyData : public OvQPolyData
{
  Q_OBJECT

public:
  OvQRobotAuxPolyData(int robotId, OvQRobotAuxPolyProducer *producer);
  ~OvQRobotAuxPolyData() override;

  QRecursiveMutex *getMutex() override;
  /// A copy without a producer.
  OvQRobotAuxPolyData *clone() override;

  OvQRobotAuxPolyProducer *getAuxProducer();
  /// Forgets the typed producer too, so that getAuxProducer() never answers a
  /// producer that has stopped.
  void clearProducer() override;

protected:
  OvQRobotAuxPolyProducer *myProducer;
  QRecursiveMutex myMutex;
};

#endif // OVQROBOTAUXPOLYDATA_H
