#ifndef OVQROBOTTOOLKIT_H
#define OVQROBOTTOOLKIT_H

#include "OvQDataProducer.h"
#include "OvQDestroyable.h"
#include "OvQHasRobotId.h"

#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
#include <string>
#include <type_traits>

class QEvent;
class QVariant;

class OvQAudioData;
class OvQCameraCollectionData;
class OvQCameraCollectionProducer;
class OvQCameraData;
class OvQClientActionData;
class OvQClientActionProducer;
class OvQClientFileTransferMgr;
class OvQClientMessageMgr;
class OvQClientRobotAuxPolyProducer;
class OvQClientRobotAuxTextProducer;
class OvQClientRobotTaskListProducer;
class OvQClientSubRobotListProducer;
class OvQCommMonitorData;
class OvQCommMonitorProducer;
class OvQConfigData;
class OvQDockingStatusData;
class OvQDockingStatusProducer;
class OvQDirData;
class OvQDownloadStatusData;
class OvQFileData;
class OvQMapData;
class OvQMapProducer;
class OvQMapRobotPrototypeMgr;
class OvQMappingStatusData;
class OvQMappingStatusProducer;
class OvQRobotAuxPolyData;
class OvQRobotAuxTextData;
class OvQRobotCommander;
class OvQRobotData;
class OvQRobotProducer;
class OvQRobotStatusData;
class OvQRobotStatusProducer;
class OvQRouteListData;
class OvQRouteListProducer;
class OvQScheduleData;
class OvQSubRobotListData;
class OvQTaskListData;
class OvQVideoData;
class OvQVideoProducer;

/// The per-robot facade: all of a robot's data, its producers, its
/// commander, its map item prototypes and its connection state are reached
/// through the toolkit of that robot id.
///
/// The base owns no connection. State setters may be called from any thread;
/// each posts an emit-signal event to the toolkit so that the matching Qt
/// signal is emitted on the GUI thread. Data subjects are made on first use
/// from the producers a subclass supplies.
///
/// The toolkit owns every object held in its members. Data subjects, the
/// commander and the managers are released through destroy(); producers are
/// stopped and deleted at once.
class OvQRobotToolkit : public QObject, public OvQDestroyable, public OvQHasRobotId
{
  Q_OBJECT

public:
  /// Emit-signal ids; each toolkit posts them only to itself.
  static constexpr int EMIT_INITIALIZED = 79701;
  static constexpr int EMIT_CONNECTION_CHANGED = 79702;
  static constexpr int EMIT_STATUS_MESSAGE_CHANGED = 79703;
  static constexpr int EMIT_ERROR_MESSAGE_CHANGED = 79704;
  static constexpr int EMIT_MAP_DATA_LOADED = 79705;
  static constexpr int EMIT_ROUTE_LIST_DATA_LOADED = 79706;
  static constexpr int EMIT_EXIT_ERROR_CODE_CHANGED = 79707;
  static constexpr int EMIT_DISCONNECT_ALL = 79708;

  /// The toolkit the environment holds for the id (the null toolkit for 0);
  /// null, with a log line unless that toolkit was already removed, when
  /// there is none.
  static OvQRobotToolkit *getIt(int robotId);
  /// Registers the toolkit with the environment under its robot id.
  static void setIt(OvQRobotToolkit *it);

  explicit OvQRobotToolkit(int robotId);
  ~OvQRobotToolkit() override;

  int robotId() const override;
  virtual QString robotName() const;
  /// "Robot <name>" / "robot <name>", or "Central ..." for a central server.
  virtual QString robotDescription(bool capitalized) const;
  virtual int parentRobotId() const;
  /// Own id on a central server, else the parent's.
  virtual int centralServerRobotId() const;
  virtual int connectionId() const;

  virtual void init() = 0;

  virtual bool isInitialized() const;
  /// Connects destroyed() to destroyedSlot (when given) and, while not yet
  /// initialized, initialized() to initSlot (when given), each at most once;
  /// returns isInitialized().
  virtual bool connectInitialized(QObject *receiver, const char *initSlot,
                                  const char *destroyedSlot = nullptr);
  virtual void setConnectionTimeout(int msecs);
  virtual bool isConnected() const;
  /// Whether the robot was connected at some time, even if it is no more: a
  /// robot that loses its connection stays one that had it.
  bool hasBeenConnected() const { return myHasBeenConnected; }
  virtual bool hasPassword() const;
  virtual bool isCentralServer() const;
  virtual bool isSubRobot() const;
  virtual int getExitErrorCode() const;
  virtual QString getErrorMessage() const;
  virtual bool isShuttingDown() const;
  virtual bool isUserFlagSet() const;
  virtual void setUserFlag(bool isSet);

  /// Starts and finishes the shutdown at once.
  virtual void shutdown();
  /// Once: emits aboutToShutdown(robotId()) and marks the shutdown started.
  virtual void startNonBlockingShutdown();
  /// Once: emits shutdownComplete(robotId()) and marks the shutdown complete.
  virtual void finishNonBlockingShutdown();
  virtual bool isConnectFinished() const;

  virtual OvQMapRobotPrototypeMgr *getPrototypeMgr();

  /// Emits destroyed() to the receivers on the GUI thread, disconnects them
  /// all and deletes the toolkit later.
  void destroy() override;

  virtual OvQRobotCommander *getRobotCommander() = 0;
  virtual bool dataExists(const QString &dataTypeName) = 0;

  // Data getters.
  virtual OvQRobotData *getRobotData();
  virtual OvQClientActionData *getClientActionData();
  virtual OvQCameraCollectionData *getCameraCollectionData();
  virtual OvQCameraData *getCameraData(const QString &cameraName);
  virtual OvQCommMonitorData *getCommMonitorData();
  virtual OvQConfigData *getConfigData();
  virtual OvQConfigData *getServerConfigData();
  virtual OvQDockingStatusData *getDockingStatusData();
  virtual OvQDownloadStatusData *getDownloadStatusData();
  virtual OvQRobotAuxPolyData *getLocalizationData();
  virtual OvQMapData *getMapData(QObject *receiver = nullptr, const char *member = nullptr);
  virtual bool hasMapData();
  virtual OvQMappingStatusData *getMappingStatusData();
  virtual OvQRobotAuxPolyData *getPathData();
  virtual OvQRobotStatusData *getRobotStatusData();
  virtual OvQRouteListData *getRouteListData();
  virtual OvQScheduleData *getScheduleData();
  virtual OvQTaskListData *getSchedTaskListData();
  virtual OvQTaskListData *getTaskListData();
  virtual QStringList getAuxDataNames() = 0;
  virtual OvQRobotAuxPolyData *getAuxData(const QString &name);
  virtual bool hasAuxTextData();
  virtual OvQRobotAuxTextData *getAuxTextData();
  virtual OvQAudioData *getAudioData() = 0;
  virtual OvQVideoData *getVideoData(const QString &cameraName);
  virtual OvQDirData *getDirData();
  virtual OvQClientFileTransferMgr *getFileTransferMgr();
  virtual OvQClientMessageMgr *getMessageMgr();
  virtual OvQSubRobotListData *getSubRobotListData();

  // Producer getters; a null producer means the robot does not offer the data.
  virtual OvQRobotProducer *getRobotProducer() = 0;
  virtual OvQClientActionProducer *getClientActionProducer() = 0;
  virtual OvQCameraCollectionProducer *getCameraCollectionProducer() = 0;
  virtual OvQDataProducer *getCameraProducer(const QString &cameraName) = 0;
  virtual OvQCommMonitorProducer *getCommMonitorProducer() = 0;
  virtual OvQDockingStatusProducer *getDockingStatusProducer() = 0;
  virtual OvQClientRobotAuxPolyProducer *getLocalizationProducer() = 0;
  virtual OvQMappingStatusProducer *getMappingStatusProducer() = 0;
  virtual OvQClientRobotAuxPolyProducer *getPathProducer() = 0;
  virtual OvQRobotStatusProducer *getRobotStatusProducer() = 0;
  virtual OvQClientRobotTaskListProducer *getSchedTaskListProducer() = 0;
  virtual OvQClientRobotTaskListProducer *getTaskListProducer() = 0;
  virtual OvQClientRobotAuxPolyProducer *getAuxDataProducer(const QString &name) = 0;
  virtual OvQClientRobotAuxTextProducer *getAuxTextProducer() = 0;
  virtual OvQVideoProducer *getVideoProducer(const QString &cameraName) = 0;
  virtual OvQMapProducer *getMapProducer() = 0;
  /// The map producer made so far, without making one; null when none.
  virtual OvQMapProducer *findMapProducer();
  virtual OvQRouteListProducer *getRouteListProducer() = 0;
  virtual OvQClientSubRobotListProducer *getSubRobotListProducer() = 0;

public slots:
  /// Nothing in the base.
  virtual void setStartupComplete();
  /// Same as setInit(true).
  virtual void setInit();
  virtual void setInit(bool isInit);
  virtual void setConnected(bool isConnected);
  virtual void setExitErrorCode(int code);
  virtual void setErrorMessage(const QString &text);
  virtual void setStatusMessage(const QString &text);
  virtual void setMapDataLoaded(bool isLoaded);

signals:
  void initialized();
  void connectionChanged(bool isConnected);
  void connectionChanged(int robotId, bool isConnected);
  void aboutToShutdown(int robotId);
  void shutdownComplete(int robotId);
  void exitErrorCodeChanged(int code);
  void statusMessageChanged(const QString &text);
  void errorMessageChanged(const QString &text);
  void mapDataLoaded(const QString &mapName, bool isLoaded);
  void downloadingMapData(int percent);
  void downloadMapDataComplete(int status);
  void routeListDataLoaded(bool isLoaded);

public:
  /// The toolkit lock; the caller text is a label for lock tracing only.
  virtual void lock(const char *caller = nullptr);
  virtual void unlock(const char *caller = nullptr);

  /// The text put in front of the toolkit's log lines.
  std::string logPrefix() const;

  /// Moves an object made on another thread (a connection's loop thread)
  /// to the toolkit's thread, where the events it posts to itself are
  /// handled; called before anyone else can see the object. Objects that
  /// are not Qt objects stay as they are.
  template <class T> void keepOnToolkitThread(T *object) const
  {
    if constexpr (std::is_base_of<QObject, T>::value)
    {
      if (object != nullptr && object->thread() != thread())
        object->moveToThread(thread());
    }
  }

protected:
  /// "<robot name>[<robot id>]: " (at most 511 characters), the part of a log
  /// prefix that names the robot; empty when the robot has no name.
  std::string robotNamePrefix() const;

public:

protected:
  void customEvent(QEvent *event) override;

  /// Releases every owned member, each set to null afterwards; a second run
  /// finds nothing left to release.
  void deleteAll();

  /// Posts an emit-signal event to the toolkit itself; the event takes the
  /// parameter.
  void postSignal(int signalId, QVariant *param = nullptr);

  /// Reads a member that another thread may be setting; pairs with
  /// publishMember(). The getters' fast paths read their members this way,
  /// without the toolkit lock.
  template <class T> static T *loadMember(T *const &member)
  {
    return __atomic_load_n(&member, __ATOMIC_ACQUIRE);
  }
  /// Sets a member that other threads read with loadMember(); the caller
  /// holds the toolkit lock.
  template <class T> static void publishMember(T *&member, T *value)
  {
    __atomic_store_n(&member, value, __ATOMIC_RELEASE);
  }

  /// Clears the member and has its object delete itself later.
  template <class T> static void releaseDestroyable(T *&member)
  {
    OvQDestroyable *object =
        __atomic_exchange_n(&member, static_cast<T *>(nullptr), __ATOMIC_ACQ_REL);
    if (object != nullptr)
      object->destroy();
  }
  /// Clears the member, stops the producer and deletes it at once.
  template <class T> static void releaseProducer(T *&member)
  {
    OvQDataProducer *producer =
        __atomic_exchange_n(&member, static_cast<T *>(nullptr), __ATOMIC_ACQ_REL);
    if (producer != nullptr)
    {
      producer->stopProduction();
      delete producer;
    }
  }

  mutable QRecursiveMutex myMutex;
  std::atomic<bool> myIsInitialized{false};
  std::atomic<bool> myIsConnected{false};
  std::atomic<bool> myHasBeenConnected{false};
  std::atomic<bool> myIsShutdownStarted{false};
  std::atomic<bool> myIsShutdownComplete{false};
  std::atomic<bool> myIsUserFlagSet{false};
  std::atomic<int> myExitErrorCode{0};
  std::string myErrorMessage; // guarded by myMutex
  const int myRobotId;

  // Every member is written under the toolkit lock and, once set, stays set
  // until deleteAll(). The subjects that the base getters make, and
  // myPrototypeMgr, are set with publishMember() and read with loadMember()
  // on the getters' fast paths.
  OvQRobotCommander *myRobotCommander = nullptr;
  OvQRobotData *myRobotData = nullptr;
  OvQRobotProducer *myRobotProducer = nullptr;
  OvQClientActionData *myClientActionData = nullptr;
  OvQClientActionProducer *myClientActionProducer = nullptr;
  OvQCameraCollectionData *myCameraCollectionData = nullptr;
  OvQCameraCollectionProducer *myCameraCollectionProducer = nullptr;
  OvQCommMonitorData *myCommMonitorData = nullptr;
  OvQCommMonitorProducer *myCommMonitorProducer = nullptr;
  OvQConfigData *myConfigData = nullptr;
  OvQDirData *myDirData = nullptr;
  OvQDockingStatusData *myDockingStatusData = nullptr;
  OvQDockingStatusProducer *myDockingStatusProducer = nullptr;
  OvQDownloadStatusData *myDownloadStatusData = nullptr;
  OvQClientFileTransferMgr *myFileTransferMgr = nullptr;
  OvQRobotAuxPolyData *myLocalizationData = nullptr;
  OvQClientRobotAuxPolyProducer *myLocalizationProducer = nullptr;
  // Goes null by itself when the producer is deleted elsewhere.
  QPointer<OvQMapProducer> myMapProducerPtr;
  OvQMappingStatusData *myMappingStatusData = nullptr;
  OvQMappingStatusProducer *myMappingStatusProducer = nullptr;
  OvQClientMessageMgr *myMessageMgr = nullptr;
  OvQRobotAuxPolyData *myPathData = nullptr;
  OvQClientRobotAuxPolyProducer *myPathProducer = nullptr;
  OvQMapRobotPrototypeMgr *myPrototypeMgr = nullptr;
  OvQRobotStatusData *myRobotStatusData = nullptr;
  OvQRobotStatusProducer *myRobotStatusProducer = nullptr;
  OvQRouteListData *myRouteListData = nullptr;
  OvQRouteListProducer *myRouteListProducer = nullptr;
  // Not released by deleteAll().
  OvQScheduleData *myScheduleData = nullptr;
  OvQSubRobotListData *mySubRobotListData = nullptr;
  OvQClientSubRobotListProducer *mySubRobotListProducer = nullptr;
  OvQTaskListData *mySchedTaskListData = nullptr;
  OvQClientRobotTaskListProducer *mySchedTaskListProducer = nullptr;
  OvQTaskListData *myTaskListData = nullptr;
  OvQClientRobotTaskListProducer *myTaskListProducer = nullptr;
  OvQAudioData *myAudioData = nullptr;
  std::map<std::string, OvQRobotAuxPolyData *> *myAuxDataMap = nullptr;
  std::map<std::string, OvQClientRobotAuxPolyProducer *> *myAuxProducerMap = nullptr;
  OvQRobotAuxTextData *myAuxTextData = nullptr;
  OvQClientRobotAuxTextProducer *myAuxTextProducer = nullptr;

  // Put in front of the toolkit's log lines; rebuilt by setInit(true) for a
  // central server or in multi-robot mode, read on any thread: guarded by
  // myMutex.
  std::string myLogPrefix;
};

#endif // OVQROBOTTOOLKIT_H
