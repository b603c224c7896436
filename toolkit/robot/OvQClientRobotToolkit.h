#ifndef OVQCLIENTROBOTTOOLKIT_H
#define OVQCLIENTROBOTTOOLKIT_H

#include "OvQRobotServerInfo.h"
#include "OvQRobotToolkit.h"
#include "OvQUserInfo.h"

class OvClientBase;
class OvQClientConnectThread;
class OvQClientRobotUserPrefs;

/// The toolkit of a robot reached over the network.
///
/// init() makes the client base and starts the connect thread; the thread
/// posts the connect event once the server has accepted the login, and the
/// toolkit finishes the connection here, on the GUI thread: a central server
/// (one that offers "subRobotListData") runs its client base on a thread of
/// its own, every other connection is serviced by the shared client loop.
///
/// This form covers the connection: the producers, the commander and the
/// data made from the server's data list join it with their own classes,
/// and until then the toolkit counts as initialized once connected.
///
/// Owns its client base and its connect thread. The destructor lets the
/// thread go, waits for it, takes the client base out of the shared loop
/// (or stops its own thread) and only then deletes it.
class OvQClientRobotToolkit : public OvQRobotToolkit
{
  Q_OBJECT

public:
  /// Pause between connection attempts unless the start-up sets another.
  static constexpr int DEFAULT_CONNECTION_TIMEOUT = 100;

  /// The client connection preferences of the whole program, made on first
  /// use (read at once, saved when the application quits).
  static OvQClientRobotUserPrefs *getClientRobotUserPrefs();
  /// The request interval in ms of a data type for a robot, from its client
  /// preferences: -1 when the server sends on change, 0 when the data is
  /// not requested; -1 for a type the preferences do not list. 1000, with
  /// an assertion warning, when the robot has no client toolkit.
  static int getRequestInterval(const QString &dataTypeName, int robotId);
  /// The request interval in ms of one camera command: the user's interval
  /// for the camera's data of that command when there is one; else one
  /// derived from the server's interval (or from the "videoData" and
  /// "cameraData" intervals), which is then kept in the preferences. The
  /// server's interval for a command without data of its own, or without
  /// preferences or camera collection.
  int getCameraRequestInterval(const QString &cameraName, const QString &command,
                               int defaultInterval);

  OvQClientRobotToolkit(int robotId, const OvQUserInfo &userInfo,
                        const OvQRobotServerInfo &serverInfo);
  ~OvQClientRobotToolkit() override;

  /// The server info's display name, or its host text when it has none.
  QString robotName() const override;
  bool hasPassword() const override;
  /// Whether the server offers a sub-robot list; known once connected.
  bool isCentralServer() const override;
  void setConnectionTimeout(int msecs) override;
  int getConnectionTimeout() const;

  /// Makes the client base and starts connecting; see the class comment.
  void init() override;
  bool isConnectFinished() const override;
  void startNonBlockingShutdown() override;
  void finishNonBlockingShutdown() override;

  /// A copy of the user name and password the toolkit connects with.
  OvQUserInfo userInfo() const;
  QString getServerHostName() const;
  int getServerPort() const;
  const OvQRobotServerInfo &getServerInfo() const;
  /// The client base, null before init().
  OvClientBase *getClientBase() const;
  /// The connect thread, null before init().
  OvQClientConnectThread *getConnectThread() const;

  OvQRobotCommander *getRobotCommander() override;
  /// Whether the server's data list names the data type.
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

protected:
  void customEvent(QEvent *event) override;
  /// Finishes the connection on the GUI thread when the connect event came.
  virtual void handleConnected();
  /// Takes the client base out of the shared loop, or stops and joins its
  /// own thread; safe to repeat.
  void releaseClient();
  /// Ends the connect thread: lets it go, asks it to quit and waits.
  void endConnectThread();

  const OvQUserInfo myUserInfo;
  const OvQRobotServerInfo myServerInfo;
  int myConnectionTimeout = DEFAULT_CONNECTION_TIMEOUT;
  OvClientBase *myClient = nullptr;               // owned
  OvQClientConnectThread *myConnectThread = nullptr; // owned
  bool myIsSharedLoop = false;
  bool myIsOwnThread = false;
  std::atomic<bool> myIsCentralServer{false};
};

#endif // OVQCLIENTROBOTTOOLKIT_H
