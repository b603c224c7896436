#ifndef OVQROBOTUNIONSTARTUPTOOLKIT_H
#define OVQROBOTUNIONSTARTUPTOOLKIT_H

#include "OvQRobotToolkit.h"

#include <QList>
#include <QPointer>

#include <map>
#include <string>

class OvQRobotUnionStartupAudioData;
class OvQRobotUnionStartupCameraCollectionData;
class OvQRobotUnionStartupCommander;
class OvQRobotUnionStartupConfigData;
class OvQRobotUnionStartupMapRobotPrototypeMgr;
class OvQRobotUnionStartupRobotData;
class OvQRobotUnionStartupStatusData;

/// The toolkit that stands for all robots connected when a multi-robot
/// start-up builds its main window. It has a robot id of its own and answers
/// what a toolkit is asked (which data types, configuration, cameras, audio
/// features and commands exist) with the union of what its member robots
/// offer, so that whatever is built for its robot id covers every robot
/// present.
///
/// It connects to nothing and produces nothing: it owns union data objects
/// and a union commander, which never sends, and hands every other question
/// to its members. Until setInit(true) it gathers, remembering each answer
/// it gives; from then on the answers that describe features come from
/// what was remembered and no longer change, while the getters that hand
/// out data objects keep asking the members that remain.
///
/// Members join through addRobot() and leave when their toolkit shuts
/// down. They are held by guarded pointers and never owned: a member
/// deleted while the environment shuts down (when nothing is removed) is
/// skipped, never read. GUI thread only.
class OvQRobotUnionStartupToolkit : public OvQRobotToolkit
{
  Q_OBJECT

public:
  explicit OvQRobotUnionStartupToolkit(int robotId);
  ~OvQRobotUnionStartupToolkit() override;

  /// "Start-up".
  QString robotName() const override;
  /// The robot id of the first member that is a central server; 0 if none.
  int centralServerRobotId() const override;
  /// Does nothing: there is nothing to connect.
  void init() override;
  /// The union of the members' map item prototypes.
  OvQMapRobotPrototypeMgr *getPrototypeMgr() override;
  OvQRobotCommander *getRobotCommander() override;
  bool dataExists(const QString &dataTypeName) override;

  OvQRobotData *getRobotData() override;
  OvQClientActionData *getClientActionData() override;
  OvQCameraCollectionData *getCameraCollectionData() override;
  OvQCommMonitorData *getCommMonitorData() override;
  OvQConfigData *getConfigData() override;
  OvQConfigData *getServerConfigData() override;
  OvQDockingStatusData *getDockingStatusData() override;
  OvQDownloadStatusData *getDownloadStatusData() override;
  OvQRobotAuxPolyData *getLocalizationData() override;
  /// The first member's map data; the arguments are not used.
  OvQMapData *getMapData(QObject *receiver = nullptr, const char *member = nullptr) override;
  OvQMappingStatusData *getMappingStatusData() override;
  OvQRobotAuxPolyData *getPathData() override;
  OvQRobotStatusData *getRobotStatusData() override;
  OvQRouteListData *getRouteListData() override;
  OvQScheduleData *getScheduleData() override;
  OvQTaskListData *getSchedTaskListData() override;
  OvQTaskListData *getTaskListData() override;
  QStringList getAuxDataNames() override;
  OvQRobotAuxPolyData *getAuxData(const QString &name) override;
  bool hasAuxTextData() override;
  /// The custom texts of the member holding the most (the first of equals).
  OvQRobotAuxTextData *getAuxTextData() override;
  OvQAudioData *getAudioData() override;
  OvQDirData *getDirData() override;
  OvQClientFileTransferMgr *getFileTransferMgr() override;
  OvQClientMessageMgr *getMessageMgr() override;
  OvQSubRobotListData *getSubRobotListData() override;

  /// Every producer getter answers null.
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

  /// Adds the initialized toolkit of the robot as a member; a toolkit not
  /// initialized yet is ignored.
  virtual void addRobot(int robotId);
  /// The robot ids of the members, in the order added.
  QList<int> getMemberIds() const;

public slots:
  void setInit() override;
  /// Sets the state, then fixes the answers of the commander and the union
  /// data objects.
  void setInit(bool isInit) override;
  /// Drops the member whose toolkit shut down; nothing while the
  /// environment shuts down.
  void handleRobotToolkitShutdown(int robotId, const QString &robotName);

private:
  /// The first member's non-null answer, asked again of that member.
  template <class T, class Ask> T *firstMemberAnswer(Ask ask) const
  {
    for (const QPointer<OvQRobotToolkit> &member : myToolkitList)
    {
      OvQRobotToolkit *toolkit = member.data();
      if (toolkit != nullptr && ask(toolkit) != nullptr)
        return ask(toolkit);
    }
    return nullptr;
  }

  QList<QPointer<OvQRobotToolkit>> myToolkitList;
  OvQRobotUnionStartupCommander *myCommander = nullptr;
  OvQRobotUnionStartupAudioData *myUnionAudioData = nullptr;
  OvQRobotUnionStartupCameraCollectionData *myUnionCameraData = nullptr;
  OvQRobotUnionStartupRobotData *myUnionRobotData = nullptr;
  OvQRobotUnionStartupStatusData *myUnionStatusData = nullptr;
  OvQRobotUnionStartupConfigData *myUnionConfigData = nullptr;
  OvQRobotUnionStartupConfigData *myUnionServerConfigData = nullptr;
  OvQRobotUnionStartupMapRobotPrototypeMgr *myUnionPrototypeMgr = nullptr;
  std::map<std::string, bool> myDataNames;
  bool myHasAuxText = false;
  QStringList myAuxDataNames;
};

#endif // OVQROBOTUNIONSTARTUPTOOLKIT_H
