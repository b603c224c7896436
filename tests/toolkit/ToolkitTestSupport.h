#ifndef TOLVANE_TESTS_TOOLKITTESTSUPPORT_H
#define TOLVANE_TESTS_TOOLKITTESTSUPPORT_H

#include "OvQRobotToolkit.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
#include <string>

/// A robot toolkit without a connection, for tests that need toolkits in
/// the environment's registry: every producer and data it is asked for is
/// null; its name, central-server answer and connect-finished answer are
/// set by the test.
///
/// A test may stock it with subjects, as a connected robot's getters would
/// have made them (name and type them as the toolkit does: "robot", "path",
/// "localization", a drawing after itself). The robot, path, localization,
/// drawing, camera collection, auxiliary text, mapping status and robot
/// status data become the toolkit's and go with it; camera data and map data
/// stay the test's.
class TestRobotToolkit : public OvQRobotToolkit
{
public:
  explicit TestRobotToolkit(int robotId, const QString &name = QString())
    : OvQRobotToolkit(robotId), myName(name)
  {
  }

  void setName(const QString &name) { myName = name; }
  void setCentralServer(bool isCentral) { myIsCentralServer = isCentral; }
  /// The central server the robot is reached through (0: none).
  void setParentRobotId(int robotId) { myParentRobotId = robotId; }
  void setConnectFinished(bool isFinished) { myIsConnectFinished = isFinished; }
  /// The data types the robot's server offers (dataExists()); none at first.
  void setDataTypes(const QStringList &types) { myDataTypes = types; }

  void stockRobotData(OvQRobotData *data) { publishMember(myRobotData, data); }
  void stockPathData(OvQRobotAuxPolyData *data) { publishMember(myPathData, data); }
  void stockLocalizationData(OvQRobotAuxPolyData *data) { publishMember(myLocalizationData, data); }
  void stockCameraCollectionData(OvQCameraCollectionData *data)
  {
    publishMember(myCameraCollectionData, data);
  }
  void stockAuxTextData(OvQRobotAuxTextData *data) { publishMember(myAuxTextData, data); }
  void stockMappingStatusData(OvQMappingStatusData *data) { publishMember(myMappingStatusData, data); }
  void stockRobotStatusData(OvQRobotStatusData *data) { publishMember(myRobotStatusData, data); }
  /// A drawing the server listed, after those listed so far; a name is
  /// stocked once.
  void stockAuxData(const QString &name, OvQRobotAuxPolyData *data)
  {
    if (myAuxDataNames.contains(name))
      return;
    myAuxDataNames << name;
    (*myAuxDataMap)[name.toLatin1().toStdString()] = data;
  }
  /// Not owned; getCameraData() answers it for the camera.
  void setCameraData(const QString &cameraName, OvQCameraData *data) { myCameraData[cameraName] = data; }
  /// Not owned; getVideoData() answers it for the camera.
  void setVideoData(const QString &cameraName, OvQVideoData *data) { myVideoData[cameraName] = data; }
  /// Not owned; getMapData() answers it.
  void setMapData(OvQMapData *mapData) { myMapData = mapData; }

  QStringList getAuxDataNames() override { return myAuxDataNames; }
  OvQCameraData *getCameraData(const QString &cameraName) override
  {
    auto found = myCameraData.find(cameraName);
    return found != myCameraData.end() ? found->second : OvQRobotToolkit::getCameraData(cameraName);
  }
  OvQVideoData *getVideoData(const QString &cameraName) override
  {
    auto found = myVideoData.find(cameraName);
    return found != myVideoData.end() ? found->second : OvQRobotToolkit::getVideoData(cameraName);
  }
  OvQMapData *getMapData(QObject *receiver = nullptr, const char *member = nullptr) override
  {
    if (myMapData == nullptr)
      return OvQRobotToolkit::getMapData(receiver, member);
    if (receiver != nullptr && member != nullptr)
    {
      disconnect(this, SIGNAL(mapDataLoaded(const QString &, bool)), receiver, member);
      connect(this, SIGNAL(mapDataLoaded(const QString &, bool)), receiver, member);
    }
    return myMapData;
  }

  QString robotName() const override { return myName; }
  bool isCentralServer() const override { return myIsCentralServer; }
  int parentRobotId() const override { return myParentRobotId; }
  bool isConnectFinished() const override { return myIsConnectFinished; }

  void init() override {}
  OvQRobotCommander *getRobotCommander() override { return nullptr; }
  bool dataExists(const QString &dataTypeName) override { return myDataTypes.contains(dataTypeName); }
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
  std::atomic<int> myParentRobotId{0};
  std::atomic<bool> myIsConnectFinished{true};
  QStringList myAuxDataNames;
  QStringList myDataTypes;
  std::map<QString, OvQCameraData *> myCameraData; // not owned
  std::map<QString, OvQVideoData *> myVideoData;   // not owned
  OvQMapData *myMapData = nullptr;                 // not owned
};

#endif // TOLVANE_TESTS_TOOLKITTESTSUPPORT_H
