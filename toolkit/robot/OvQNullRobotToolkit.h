#ifndef OVQNULLROBOTTOOLKIT_H
#define OVQNULLROBOTTOOLKIT_H

#include "OvQRobotToolkit.h"

/// The toolkit that stands for robot id 0, made by the environment. It has no
/// connection and no producers: init() reports it connected and initialized
/// through the usual events, and every producer getter answers null, so its
/// data getters give null except where no producer is needed.
class OvQNullRobotToolkit : public OvQRobotToolkit
{
public:
  explicit OvQNullRobotToolkit(int robotId);
  ~OvQNullRobotToolkit() override;

  /// setConnected(true), then setInit(true).
  void init() override;

  OvQRobotCommander *getRobotCommander() override;
  bool dataExists(const QString &dataTypeName) override;
  QStringList getAuxDataNames() override;
  OvQAudioData *getAudioData() override;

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

#endif // OVQNULLROBOTTOOLKIT_H
