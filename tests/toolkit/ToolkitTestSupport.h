#ifndef TOLVANE_TESTS_TOOLKITTESTSUPPORT_H
#define TOLVANE_TESTS_TOOLKITTESTSUPPORT_H

#include "OvQRobotToolkit.h"

#include <QString>
#include <QStringList>

#include <atomic>

/// A robot toolkit without a connection, for tests that need toolkits in
/// the environment's registry: every producer and data it is asked for is
/// null; its name, central-server answer and connect-finished answer are
/// set by the test.
class TestRobotToolkit : public OvQRobotToolkit
{
public:
  explicit TestRobotToolkit(int robotId, const QString &name = QString())
    : OvQRobotToolkit(robotId), myName(name)
  {
  }

  void setName(const QString &name) { myName = name; }
  void setCentralServer(bool isCentral) { myIsCentralServer = isCentral; }
  void setConnectFinished(bool isFinished) { myIsConnectFinished = isFinished; }

  QString robotName() const override { return myName; }
  bool isCentralServer() const override { return myIsCentralServer; }
  bool isConnectFinished() const override { return myIsConnectFinished; }

  void init() override {}
  OvQRobotCommander *getRobotCommander() override { return nullptr; }
  bool dataExists(const QString &) override { return false; }
  QStringList getAuxDataNames() override { return QStringList(); }
  OvQAudioData *getAudioData() override { return nullptr; }

  OvQRobotProducer *getRobotProducer() override { return nullptr; }
  OvQClientActionProducer *getClientActionProducer() override { return nullptr; }
  OvQCameraCollectionProducer *getCameraCollectionProducer() override { return nullptr; }
  OvQDataProducer *getCameraProducer(const QString &) override { return nullptr; }
  OvQCommMonitorProducer *getCommMonitorProducer() override { return nullptr; }
  OvQDockingStatusProducer *getDockingStatusProducer() override { return nullptr; }
  OvQClientRobotAuxPolyProducer *getLocalizationProducer() override { return nullptr; }
  OvQMappingStatusProducer *getMappingStatusProducer() override { return nullptr; }
  OvQClientRobotAuxPolyProducer *getPathProducer() override { return nullptr; }
  OvQRobotStatusProducer *getRobotStatusProducer() override { return nullptr; }
  OvQClientRobotTaskListProducer *getSchedTaskListProducer() override { return nullptr; }
  OvQClientRobotTaskListProducer *getTaskListProducer() override { return nullptr; }
  OvQClientRobotAuxPolyProducer *getAuxDataProducer(const QString &) override { return nullptr; }
  OvQClientRobotAuxTextProducer *getAuxTextProducer() override { return nullptr; }
  OvQVideoProducer *getVideoProducer(const QString &) override { return nullptr; }
  OvQMapProducer *getMapProducer() override { return nullptr; }
  OvQRouteListProducer *getRouteListProducer() override { return nullptr; }
  OvQClientSubRobotListProducer *getSubRobotListProducer() override { return nullptr; }

private:
  QString myName;
  std::atomic<bool> myIsCentralServer{false};
  std::atomic<bool> myIsConnectFinished{true};
};

#endif // TOLVANE_TESTS_TOOLKITTESTSUPPORT_H
