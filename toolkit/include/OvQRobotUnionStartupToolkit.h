/*
 * Declares a toolkit that takes the place of a single robot's toolkit for the whole group during
 * start-up. It overrides init() and the accessors of the commander, the data and the producers, so
 * code that holds it as a plain OvQRobotToolkit gets this class's answers instead of the base's.
 */
#ifndef OVQROBOTUNIONSTARTUPTOOLKIT_H
#define OVQROBOTUNIONSTARTUPTOOLKIT_H

#include "OvQRobotToolkit.h"

/// The toolkit that stands for all robots while a multi-robot start-up runs.
/// The environment leaves it out of its robot-id lists; it holds no
/// connection and offers no data.
class OvQRobotUnionStartupToolkit : public OvQRobotToolkit
{
  Q_OBJECT
public:
  // Explicit, so a bare robot id never turns into a toolkit by conversion.
  explicit OvQRobotUnionStartupToolkit(int robotId);
  ~OvQRobotUnionStartupToolkit() override;

  /// setConnected(true), then setInit(true).
  void init() override;

  OvQRobotCommander *getRobotCommander() override;
  bool dataExists(const QString &dataTypeName) override;
  QStringList getAuxDataNames() override;
  OvQAudioData *getAudioData() override;

  // Each signature has to match the base's. With override the compiler rejects one that has
  // drifted, where otherwise the base's accessor would answer for the union unnoticed.
  OvQRobotProducer *getRobotProducer() override;
  OvQClientActionProducer *getClientActionProducer() override;
  OvQCameraCollectionProducer *getCameraCollectionProducer() override;
  OvQDataProducer *getCameraProducer(const QString &cameraName) override;
  OvQCommMonitorProducer *getCommMonitorProducer() override;
  OvQDockingStatusProducer *getDockingStatusProducer() override;
  OvQClientRobotAuxPolyProducer *getLocalizationProducer() override;
  OvQMappingStatusProducer *getMappingStatusProducer() override;
  OvQClientRobotAuxPolyProducer *getPathProducer() override;
  OvQRobotStatusProducer *getRobotStatusProducer() override;
  OvQClientRobotTaskListProducer *getSchedTaskListProducer() override;
  OvQClientRobotTaskListProducer *getTaskListProducer() override;
  OvQClientRobotAuxPolyProducer *getAuxDataProducer(const QString &name) override;
  OvQClientRobotAuxTextProducer *getAuxTextProducer() override;
  OvQVideoProducer *getVideoProducer(const QString &cameraName) override;
  OvQMapProducer *getMapProducer() override;
  OvQRouteListProducer *getRouteListProducer() override;
  OvQClientSubRobotListProducer *getSubRobotListProducer() override;
};

#endif // OVQROBOTUNIONSTARTUPTOOLKIT_H
