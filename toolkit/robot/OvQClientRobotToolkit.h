#ifndef OVQCLIENTROBOTTOOLKIT_H
#define OVQCLIENTROBOTTOOLKIT_H

#include "OvFunctor.h"
#include "OvQRobotServerInfo.h"
#include "OvQRobotToolkit.h"
#include "OvQUserInfo.h"

#include <QColor>
#include <QList>

#include <atomic>
#include <map>
#include <string>
#include <utility>
#include <vector>

class OvClientBase;
class OvNetPacket;
class OvQClientConnectThread;
class OvQClientRobotCommander;
class OvQClientRobotUserPrefs;
class OvQDataSubject;

/// The toolkit of a robot (or of a central server in front of robots)
/// reached over the network.
///
/// The road of a connection:
/// - init() makes the client base and starts the connect thread, which logs
///   in with the user info and posts the connect event once the server has
///   accepted;
/// - on the GUI thread customEvent() then registers the loss callbacks,
///   checkDataExists() learns once which data types the server offers,
///   requestData() makes the data subjects (each data getter makes its
///   producer, which starts asking) and sends the list requests;
/// - every awaited subject and list reports once; when the reports reach the
///   count after requestData() has finished, the toolkit is initialized.
///
/// The connection's loop runs in the shared client loop; a central server
/// (one that offers the sub-robot list) runs its own loop thread.
///
/// Packets arrive on the loop thread. The list receivers only copy the
/// packet into a packet event; the lists are read on the GUI thread.
/// Producer and data getters may be called on any thread: each member is
/// written only under the toolkit lock and, once set, stays set until the
/// toolkit is destroyed.
///
/// Owns its client base, its connect thread, its packet functors and,
/// through the base, every producer and data subject. The destructor
/// releases them before it deletes the client base, and deletes the client
/// base only once its loop no longer runs.
class OvQClientRobotToolkit : public OvQRobotToolkit
{
  Q_OBJECT

public:
  /// Pause between connection attempts unless the start-up sets another.
  static constexpr int DEFAULT_CONNECTION_TIMEOUT = 100;

  /// Kinds of the packet events the toolkit posts to itself.
  enum PacketKind
  {
    AUX_DATA_LIST_KIND = 1,       ///< "listDrawings"
    AUX_DATA_LIST_ITEM_KIND = 2,  ///< "getDrawingList"
    COMMAND_LIST_KIND = 3,        ///< "listCommands"
    STRING_COMMAND_LIST_KIND = 4  ///< "listStringCommands"
  };

  /// The environment's toolkit for the id when it is a networked one (null
  /// when it is of another kind); else a new toolkit, not yet registered.
  static OvQClientRobotToolkit *create(int robotId, const OvQUserInfo &userInfo,
                                       const OvQRobotServerInfo &serverInfo);

  /// The client connection preferences of the whole program, shared by all
  /// networked toolkits; made on first use (read at once, no parent).
  static OvQClientRobotUserPrefs *sharedClientRobotUserPrefs();
  /// The request interval in ms of a data type for a robot, from the client
  /// preferences: -1 when they hold none for the type. 1000, with an
  /// assertion line, when the robot has no networked toolkit.
  static int getRequestInterval(const QString &dataTypeName, int robotId);

  OvQClientRobotToolkit(int robotId, const OvQUserInfo &userInfo,
                        const OvQRobotServerInfo &serverInfo);
  ~OvQClientRobotToolkit() override;

  // --- Identity and connection ---

  /// The server info's display name, or its host text when it has none.
  QString robotName() const override;
  bool hasPassword() const override;
  /// True once the sub-robot list data exists (the server offers it).
  bool isCentralServer() const override;
  /// The id the central server gave this connection; 0 until it answered.
  int connectionId() const override;
  /// Pause between connection attempts; takes effect at the next init().
  void setConnectionTimeout(int msecs) override;
  int getConnectionTimeout() const;

  /// Makes the client base and starts the connect thread.
  void init() override;
  /// No connect thread, or it is not running.
  bool isConnectFinished() const override;

  /// A copy of the user name and password the toolkit connects with.
  OvQUserInfo userInfo() const;
  QString serverHostName() const;
  int serverPort() const;
  const OvQRobotServerInfo &getServerInfo() const;
  /// The client base, null before init().
  OvClientBase *getClientBase() const;
  /// The connect thread, null before init().
  OvQClientConnectThread *getConnectThread() const;

  /// The shared client preferences; the first call on each toolkit connects
  /// their interval changes to handleDataRequestIntervalChanged().
  OvQClientRobotUserPrefs *getClientRobotUserPrefs();
  /// The serial port of the microphone switch; a null text stores "".
  void setMicrophoneSwitchPort(const QString &port);
  /// Follows the log preferences' command tracing.
  void connectLogPrefs();

  /// The request interval in ms of one camera command: the preference of
  /// the camera's data type for the command when there is one; else one
  /// derived from the server's default (or from the "videoData" and
  /// "cameraData" preferences), which is then kept in the preferences, as
  /// is the slow interval. The default for a command without a data type,
  /// or without preferences or camera collection.
  int getCameraRequestInterval(const QString &cameraName, const QString &command,
                               int defaultInterval);
  /// Makes the video producer of every camera of the collection.
  void createVideoProducers();

  // --- Data existence ---

  /// Decides once per connection, for every data type, whether the server
  /// offers it, by the request names the producers use.
  virtual void checkDataExists();
  /// lookupDataExists(); subclasses may answer otherwise.
  bool dataExists(const QString &dataTypeName) override;
  /// The answer of the last checkDataExists(); false for a type without an
  /// entry and for an empty name. Any thread.
  virtual bool lookupDataExists(const QString &dataTypeName);
  bool hasMapData() override;

  // --- Data requests and initialization ---

  /// Makes and awaits the offered data subjects and sends the list requests.
  virtual void requestData();
  /// Awaits the subject (a data subject as QObject) when wait is set and it
  /// has a name; null is ignored.
  virtual void requestDataObject(QObject *subject, bool wait);
  /// Adds the handler, sends the list request once and awaits dataName;
  /// false, without taking the handler, when the server does not offer it.
  virtual bool requestList(const char *packetName, const char *dataName,
                           OvFunctor1<OvNetPacket *> *handlerCB);
  /// Counts one report of an awaited item: a name counts once for each
  /// time it is awaited; a report of a name not awaited (any more) is not
  /// counted.
  virtual void handleDataInitialized(const QString &dataName);

  int getRequestedCount() const;
  int getReceivedCount() const;
  /// The awaited names not reported yet, in the order awaited.
  QStringList getPendingDataNames() const;
  bool isRequestDataDone() const;

  // --- Server lists ---

  /// Registers a server drawing with the robot's prototype manager; false
  /// for a size of 0 or less, a layer outside -100..100 or an unknown shape.
  bool registerPrototype(const QString &name, const QString &shape, const QColor &primary,
                         const QColor &secondary, int size, int layer, int visibility);

  // --- Getters ---

  /// Made once the connection has read the server's data list (the
  /// commands it offers); null until then.
  OvQRobotCommander *getRobotCommander() override;
  QStringList getAuxDataNames() override;
  OvQAudioData *getAudioData() override;
  /// The base's collection when the server offers a camera list; else one
  /// default camera "Camera" of type "VCC4", built once from the camera
  /// requests the server offers. Null until the connection has read the
  /// server's data list.
  OvQCameraCollectionData *getCameraCollectionData() override;
  OvQConfigData *getConfigData() override;
  OvQConfigData *getServerConfigData() override;
  OvQScheduleData *getScheduleData() override;
  OvQDirData *getDirData() override;
  OvQClientFileTransferMgr *getFileTransferMgr() override;
  OvQClientMessageMgr *getMessageMgr() override;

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

  /// Sends the location preferences' computer name and nearest goal name
  /// to the robot when they changed; the first call (flag false) follows
  /// the preferences from then on.
  virtual void setLocationInfo(bool isFromPrefsChange);

  // --- Shutdown ---

  void startNonBlockingShutdown() override;
  void finishNonBlockingShutdown() override;
  /// Both halves at once: the calling (GUI) thread never waits.
  void shutdown() override;

  // --- Receivers run on the connection's loop thread ---

  /// "identGetConnectionID": stores the id.
  void handleConnectionId(OvNetPacket *packet);
  /// "listDrawings", "getDrawingList", "listCommands",
  /// "listStringCommands": each posts a packet event of its kind.
  void receiveAuxDataList(OvNetPacket *packet);
  void receiveAuxDataListItem(OvNetPacket *packet);
  void receiveCommandList(OvNetPacket *packet);
  void receiveStringCommandList(OvNetPacket *packet);

public slots:
  void handleServerShutdown();
  void handleServerDisconnectOnError();
  void handleAboutToQuit();
  void handleMapDataLoaded(const QString &mapName, bool isLoaded);
  /// Resumes the producers paused when their subjects initialized.
  void setStartupComplete() override;
  void handleLogPrefsChanged();
  /// Connected to initialized() of each awaited subject.
  void handleDataInitialized();
  void handleDataRequestIntervalChanged(const QString &dataTypeName, int interval);
  /// Slows the video while the robot's audio is in use.
  void handleListening();
  void handleLocationPrefsChanged();

protected:
  void customEvent(QEvent *event) override;

  /// Completes the connection when the connect event came.
  virtual void handleConnectEvent();
  virtual void handleAuxDataList(OvNetPacket *packet);
  virtual void handleAuxDataListItem(OvNetPacket *packet);
  virtual void processCommandList(OvNetPacket *packet);
  virtual void processStringCommandList(OvNetPacket *packet);
  virtual void handleCommandList(OvNetPacket *packet, bool isStringCommands);

  /// The commander getRobotCommander() makes once there is a client base;
  /// the caller holds the toolkit lock.
  virtual OvQClientRobotCommander *makeRobotCommander();
  /// The configuration data of getConfigData() and getServerConfigData():
  /// made, named and started on first use, outside the toolkit lock.
  OvQConfigData *makeConfigData(const char *name, const char *caller);
  /// The member's object, made on first use outside the toolkit lock (what
  /// is made here looks the toolkit up in the environment, whose lock comes
  /// before the toolkit's). make(client) gives null when the server does
  /// not offer what it needs; of two made at once the first published stays
  /// and started() runs on it, the other is destroyed. Null without a
  /// connection.
  template <class Member, class Make, class Started>
  Member *makeOutsideLock(Member *&member, const char *caller, Make make, Started started);

  /// Once: asks the client base to disconnect.
  virtual void startShutdownClient();
  /// Closes a live connection, goodbye first; true when deletable.
  virtual bool finishShutdownClient();

  /// The client log prefix; read on any thread.
  std::string clientLogPrefix() const;

  typedef OvFunctor1C<OvQClientRobotToolkit, OvNetPacket *> PacketCB;
  typedef OvFunctorC<OvQClientRobotToolkit> ClientCB;

  OvQClientConnectThread *myConnectThread = nullptr; // owned
  int myConnectionTimeout = DEFAULT_CONNECTION_TIMEOUT;
  const OvQRobotServerInfo myServerInfo;
  const OvQUserInfo myUserInfo;
  const bool myHasPassword;
  std::atomic<int> myConnectionId{0};
  OvClientBase *myClientBase = nullptr; // owned
  std::atomic<bool> myUseClientBaseManager{true};

  // Data existence (guarded by the toolkit lock).
  std::map<std::string, bool> myDataExistsMap;
  // Set once checkDataExists() has read the server's data list: what is
  // built from that list (the commander, the default camera) waits for it.
  std::atomic<bool> myIsDataListRead{false};
  // Initialization bookkeeping (guarded by the toolkit lock).
  int myRequestedCount = 0;
  int myReceivedCount = 0;
  std::vector<std::string> myPendingDataNames;
  bool myRequestDataDone = false;

  std::string myMicrophoneSwitchPort;
  // (drawing name, default request interval in ms), in the server's order;
  // guarded by the toolkit lock.
  std::vector<std::pair<std::string, int>> myAuxDataList;
  // The server's drawing list has ended; drawings sent after its end are
  // ignored. Guarded by the toolkit lock.
  bool myIsAuxDataListEnded = false;

  PacketCB *myAuxDataListCB = nullptr;       // "listDrawings"
  PacketCB *myAuxDataListItemCB = nullptr;   // "getDrawingList"
  PacketCB *myCommandListCB = nullptr;       // "listCommands"
  PacketCB *myStringCommandListCB = nullptr; // "listStringCommands"
  PacketCB *myConnectionIdCB = nullptr;      // "identGetConnectionID"

  std::atomic<bool> myPrefsConnected{false};
  /// Whether the application's aboutToQuit reaches handleAboutToQuit: made
  /// once, not asked of Qt, which would compare every connection of the
  /// signal (one per robot of a fleet) on each connect.
  bool myIsAboutToQuitConnected = false;
  std::atomic<bool> myIsClientShutdownStarted{false};
  std::atomic<bool> myIsClientShutdownFinished{false};
  std::string mySelfId;
  std::string myHereGoal;
  // Subjects whose producers were paused when they initialized; not owned.
  QList<OvQDataSubject *> myPausedSubjects;
  ClientCB *myDisconnectOnErrorCB = nullptr;
  ClientCB *myServerShutdownCB = nullptr;
  // Guarded by the toolkit lock.
  std::string myClientLogPrefix;
};

#endif // OVQCLIENTROBOTTOOLKIT_H
