#ifndef CORVANTOOLKITINITIALIZER_H
#define CORVANTOOLKITINITIALIZER_H

#include "OvQRobotServerInfo.h"
#include "OvQUserInfo.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <map>

class QTimer;
class QWidget;

class CorvanHasStartupLogin;
class CorvanShowsToolkitInitStatus;
class CorvanToolkitInitStatusMonitor;
class OvQHasRobotServerInfo;
class OvQRobotServerUserPrefs;
class OvQRobotToolkit;
class OvQRobotUnionStartupToolkit;

/// Turns a user, a password and a list of robot servers into registered,
/// started robot toolkits, one per robot id.
///
/// Start-up: the program entry hands the splash to startup(), which runs
/// connection passes over the servers the splash names until one succeeds
/// or the splash closes, keeps the splash up while each robot initializes,
/// and builds the start-up toolkit that stands for all connected robots
/// (also for a single one); startupRobotId() is that toolkit's id. The
/// splash is polled, never listened to: it is a CorvanHasStartupLogin (its
/// three flags and the user) and an OvQHasRobotServerInfo (its servers).
/// The main window calls setStartupComplete() when it is first shown.
///
/// Afterwards: connectToRobot(user, server) connects one more robot for the
/// login dialog; the robots a central server announces are connected as
/// sub-robots of it; reconnectToRobot() queues a lost sub-robot, retried
/// about once a second while its central server still lists it. Progress
/// goes to one status display at a time (setStatusDisplay()): the splash,
/// the login dialog, otherwise the status monitor, which writes into the
/// main window's status bar.
///
///   CorvanToolkitInitializer *init = CorvanToolkitInitializer::getIt();
///   if (!init->startup(splash, OvQEnv::getIt()->getRobotServerUserPrefs()))
///     return 0;                                  // closed or nothing connected
///   CorvanMainWindow::getIt(init->startupRobotId());
///
/// Everything runs on the GUI thread under one recursive lock. The waits
/// (for Connect, for a robot to initialize) loop there: release the lock,
/// sleep 100 ms, process pending events, lock again; slots of this object
/// and of the dialogs run inside those loops.
///
/// Rules that hold whatever the caller does:
/// - a toolkit whose start-up failed (it reports itself initialized without
///   a connection: refused login, host not confirmed) is shut down and
///   unregistered; it never joins the start-up toolkit and is never chosen
///   as the current robot;
/// - a robot announced by a central server replaces only a toolkit reached
///   through that same central server; a clash with a robot connected
///   directly (or through another central server) is logged and ignored;
/// - a robot that a central server announced is always connected as its
///   sub-robot (through the sub-robot toolkit, which asks the operator
///   before the login goes to a host the operator did not name), also when
///   it is connected again; without its central server it is not connected.
///
/// Toolkits are made by createToolkit(), the one place a subclass (a test)
/// substitutes its own. Toolkits are owned by the environment once
/// registered; the status monitor is a child of the initializer.
class CorvanToolkitInitializer : public QObject
{
  Q_OBJECT

public:
  /// Pause between the reconnection attempts of one robot, and the delay
  /// before a withdrawn robot's shutdown is finished.
  static constexpr int RECONNECT_INTERVAL_MS = 1000;
  /// Pause between connection attempts of a reconnecting toolkit.
  static constexpr int RECONNECT_CONNECTION_TIMEOUT_MS = 1000;
  /// Time limits of a robot's initialization when no preferences say
  /// otherwise.
  static constexpr int DEFAULT_NORMAL_TIMEOUT_MS = 30000;
  static constexpr int DEFAULT_LONG_TIMEOUT_MS = 300000;
  /// One turn of the waits.
  /// The longest a wait sleeps without an event; it wakes at once on the
  /// event it waits for (a robot's initialized notice, a press on the splash).
  static constexpr int WAIT_WAKE_MS = 250;
  /// How long starting the pass's connections may hold the GUI thread
  /// before the splash gets its events.
  static constexpr int START_SLICE_MS = 20;
  /// How many robots of a pass are started and not yet initialized at
  /// most: each one's connection and data come back to the GUI thread, and
  /// what comes back between two of its turns must stay small. A robot that
  /// has not initialized after START_HOLD_MS leaves its place to the next.
  static constexpr int START_WINDOW = 32;
  static constexpr int START_HOLD_MS = 500;
  /// How often the splash's count of connected robots changes at most.
  static constexpr int PROGRESS_INTERVAL_MS = 50;
  /// How long the postponing text stays at least, and the turn of that wait.
  static constexpr int POSTPONE_SHOW_MS = 400;
  static constexpr int POSTPONE_SLEEP_MS = 50;
  /// How long why a robot of the pass failed stays shown before the count
  /// of connected robots replaces it; a pass that ends sooner keeps the
  /// splash up until it has stood that long, wherever the robot stood.
  static constexpr int FAILURE_HOLD_MS = 2000;
  /// How long the main window's status bar keeps why a robot of the
  /// start-up pass failed once the window shows, against every other text:
  /// the window may open before anyone could read it on the splash.
  static constexpr int WINDOW_FAILURE_HOLD_MS = 5000;

  /// The instance, made on first use.
  static CorvanToolkitInitializer *getIt();
  /// Makes the given initializer the one getIt() returns (a subclass, in
  /// tests); null lets the next getIt() make a new one. Not owned by this
  /// call: the caller keeps what it made.
  static void setIt(CorvanToolkitInitializer *instance);
  /// The serial device of the microphone switch, handed to every networked
  /// toolkit made from now on; a null or empty text for none.
  static void setMicrophoneSwitchPort(const QString &port);
  static QString getMicrophoneSwitchPort();

  /// Makes no connection; the status monitor is made as a child and is the
  /// current status display.
  explicit CorvanToolkitInitializer(QObject *parent = nullptr);
  ~CorvanToolkitInitializer() override;

  // --- Start-up ---

  /// Runs the start-up with the splash (a CorvanHasStartupLogin and an
  /// OvQHasRobotServerInfo; normally also a CorvanShowsToolkitInitStatus).
  /// The time limits and the sub-robot delay are read from the preferences
  /// when given. True when robots are connected and start-up may go on;
  /// false when the splash closed or nothing connected.
  bool startup(QWidget *splash, OvQRobotServerUserPrefs *prefs);
  /// The robot id of the start-up toolkit made by the last successful
  /// startup(); 0 before and after a failed one.
  int startupRobotId();
  int getStartupRobotId() { return startupRobotId(); }
  /// True once the start-up toolkit was made.
  bool isTempStartupToolkit();
  /// The start-up toolkit; null before it was made and once it shut down.
  OvQRobotUnionStartupToolkit *getStartupToolkit();
  /// Ends start-up: the monitor becomes the status display, the splash is
  /// let go, and every toolkit of the last pass (and each of its
  /// sub-robots) is told that start-up is complete. Why a robot of that
  /// pass failed, when one did, goes to the main window's status bar for
  /// WINDOW_FAILURE_HOLD_MS. Robots of the pass that lost their connection
  /// while the splash was up are handed to the main window, which connects
  /// them again as it does a robot lost later (when the operator chose to
  /// always reconnect).
  void setStartupComplete();
  /// The server texts of the robots of the start-up pass that lost their
  /// connection while the splash was up, in the order lost.
  QStringList getLostAtStartupNames();
  bool isStartupComplete();

  // --- Status display ---

  /// Makes the widget the current status display; null makes the status
  /// monitor current again. A widget that is no CorvanShowsToolkitInitStatus
  /// still receives the toolkits' signals by slot name.
  void setStatusDisplay(QWidget *widget);
  /// The current status display through its interface (the monitor when no
  /// widget is current); null when the current widget lacks the interface.
  CorvanShowsToolkitInitStatus *getStatusDisplay();
  /// The object whose slots receive the toolkits' status and error texts:
  /// the current display widget, or the monitor.
  QObject *getStatusWidget();
  CorvanToolkitInitStatusMonitor *getStatusMonitor();

  // --- Time limits ---

  /// Time limit, in ms, for a robot behind a central server to initialize
  /// during start-up (normal), and while that robot downloads its map
  /// (long). startup() reads both from the preferences it is given.
  void setTimeouts(int normalMs, int longMs);
  int getNormalTimeout();
  int getLongTimeout();
  /// Whether a central server's robot list changes are held back while its
  /// robots are connected; startup() reads it from the preferences.
  void setDelaySubRobotChanges(bool isDelay);

  // --- Queues (inspection) ---

  /// Drops the toolkit's name from the postponed toolkits.
  void removeFromPending(OvQRobotToolkit *toolkit);
  /// The names of the toolkits whose initialization was postponed, sorted.
  QStringList getPendingNames();
  /// Drops the first reconnection entry of the same host and port.
  void removeFromReconnect(const OvQRobotServerInfo &server);
  /// The server texts of the reconnection entries, in queue order.
  QStringList getReconnectNames();
  /// The robot ids of the toolkits whose shutdown is to be finished.
  QList<int> getShutdownQueueIds();
  /// The server texts still queued for the running connection pass.
  QStringList getServerQueueNames();

  // --- Connecting ---

  /// Connects one robot directly (the login dialog): clears the pass's
  /// toolkit list first. The robot id, or 0.
  virtual int connectToRobot(const OvQUserInfo &user, const OvQRobotServerInfo &server);
  /// Connects one robot, as a sub-robot of the parent when one is given;
  /// during start-up waits until it initializes. The robot id, or 0.
  virtual int connectToRobot(const OvQUserInfo &user, const OvQRobotServerInfo &server,
                             OvQRobotToolkit *parent, bool isReconnect);
  /// Queues a robot behind the central server parent for reconnection, at
  /// most one entry per host and port; tried about a second later.
  virtual void reconnectToRobot(const OvQUserInfo &user, const OvQRobotServerInfo &server,
                                OvQRobotToolkit *parent);
  /// Shuts the toolkits of the toolkit's sub-robots and then the toolkit
  /// down, each finished before this returns (nothing is waited for).
  virtual void shutdownToolkit(OvQRobotToolkit *toolkit);
  /// What follows a toolkit's initialization (its sub-robots, the
  /// new-features check, the current robot); false when connecting its
  /// sub-robots failed or the toolkit is unusable.
  virtual bool handleToolkitInitialized(OvQRobotToolkit *toolkit);
  /// True while the splash is set (start-up runs).
  virtual bool isWaitForToolkitInit();
  /// Waits, processing events, until the toolkit initializes, the splash
  /// closes or is cancelled, or (for a sub-robot of a living parent) the
  /// time limit passes; a timed-out robot is postponed. False only when the
  /// splash is gone or closed.
  virtual bool waitForToolkitInit(OvQRobotToolkit *toolkit, OvQRobotToolkit *parent);
  /// True when the splash exists and reports a cancel request.
  virtual bool isWaitInterrupted();
  /// True while start-up runs and the operator pressed Escape: the running
  /// pass fails, whatever its robots reached.
  bool isPassCancelled();
  /// Whether the robot offers something that the start-up toolkit does not.
  virtual bool hasExtraFeatures(OvQRobotToolkit *newToolkit);
  /// One connection pass over the queued servers; the list is only tested
  /// for presence. True when the pass ended with robots connected, whatever
  /// place the servers that failed had in the list (or the splash closed).
  virtual bool connectToRobots(const OvQUserInfo &user, OvQHasRobotServerInfo *servers,
                               OvQRobotToolkit *parent);
  /// Shuts every toolkit of the current pass down.
  virtual void shutdownAll();
  /// The recursive lock of all members; the text names the caller.
  virtual void lock(const char *caller = nullptr);
  virtual void unlock(const char *caller = nullptr);

public slots:
  /// Finds the toolkit that sent initialized() and handles it.
  virtual void handleToolkitInitialized();
  /// The environment's robotConnectionChanged(int,bool).
  virtual void handleRobotConnectionChanged(int robotId, bool isConnected);
  /// A central server's sub-robot list: host-and-port text, robot name.
  virtual void handleSubRobotAdded(const QString &hostText, const QString &name);
  virtual void handleAboutToRemoveSubRobot(const QString &hostText, const QString &name);
  /// The start-up toolkit's aboutToShutdown(int).
  virtual void handleStartupToolkitShutdown(int robotId);
  virtual void handleShutdownToolkitTimeout();
  virtual void handleReconnectTimeout();
  /// A toolkit's map download began or ended (the robot id).
  virtual void handleDownloadingMapData(int robotId);
  virtual void handleDownloadMapDataComplete(int robotId);

protected:
  /// Makes the toolkit of a robot: a sub-robot toolkit of the parent when
  /// one is given, else a networked toolkit; not registered, not started.
  /// Null when none could be made.
  virtual OvQRobotToolkit *createToolkit(int robotId, const OvQUserInfo &user,
                                         const OvQRobotServerInfo &server, OvQRobotToolkit *parent);

  /// A server of the running pass, with the central server it is reached
  /// through (none for a robot connected directly).
  struct QueuedServer
  {
    OvQRobotServerInfo server;
    QPointer<OvQRobotToolkit> parent;
    bool hasParent = false;
    /// The toolkit already connecting for this server, started with the
    /// pass's others so that their connections overlap; none when it is
    /// made at its turn.
    QPointer<OvQRobotToolkit> started;
    int startedId = 0;
  };
  struct ReconnectEntry
  {
    OvQUserInfo user;
    OvQRobotServerInfo server;
    QPointer<OvQRobotToolkit> parent;
    QDateTime lastAttempt;
    /// Tells the entry apart while the queue changes under a visit.
    quint64 serial = 0;
  };
  struct ShutdownEntry
  {
    QPointer<OvQRobotToolkit> toolkit;
    QDateTime started;
  };

  /// The splash's interfaces; null once the splash is gone.
  CorvanHasStartupLogin *splashLogin();
  OvQHasRobotServerInfo *splashServers();
  /// Whether the operator closed the splash: it says so, or, while
  /// startup() runs, it is gone (a close from the window system deletes it).
  /// Either way the start-up is over: Quit.
  bool isSplashClosed();
  /// Adds the initialized toolkit (and its initialized sub-robots) to the
  /// start-up toolkit; one not initialized is handled when it initializes.
  void addToStartupToolkit(OvQRobotToolkit *toolkit, OvQRobotUnionStartupToolkit *startupToolkit);
  /// Asks the start-up toolkit, before it is initialized, every question
  /// about the features its robots offer, which it answers from then on as
  /// it answered them here.
  void primeStartupToolkit(OvQRobotUnionStartupToolkit *startupToolkit);
  /// Queues the servers of the list, reached through the parent.
  void queueServers(OvQHasRobotServerInfo *servers, OvQRobotToolkit *parent);
  /// Takes a failed toolkit out of the pass and shuts it down, which takes
  /// it out of the environment: at once when blocking, else in two halves a
  /// second apart (inside the toolkit's own signals, or after a cancel,
  /// when the pass's robots all go together).
  void discardFailedToolkit(OvQRobotToolkit *toolkit, bool isBlocking);
  /// Starts the toolkit's shutdown and queues its end for about a second
  /// later.
  void queueShutdown(OvQRobotToolkit *toolkit);
  /// A robot that initialized once the start-up toolkit exists: the
  /// new-features message, and the current robot when it is the only one.
  void handleToolkitInitializedAfterStartup(OvQRobotToolkit *toolkit);
  /// Connects the toolkit's status and error texts to the display widget,
  /// or takes all of its signals away from it.
  void connectStatusWidget(OvQRobotToolkit *toolkit);
  void disconnectStatusWidget(OvQRobotToolkit *toolkit);
  /// Whether the toolkit is reached through the central server of that id.
  static bool isUnderCentralServer(OvQRobotToolkit *toolkit, int centralRobotId);
  /// Runs pending events for a while, sleeping between turns.
  void processEventsFor(int msecs, int sleepMsecs);
  /// Processes the GUI thread's events, sleeping until the next one comes
  /// or maxMs pass; the lock is released meanwhile.
  void waitForEvents(int maxMs);
  /// Processes the events that are waiting, without sleeping; the lock is
  /// released meanwhile.
  void yieldToEvents();
  /// Makes, registers and starts the toolkit for the server (no waiting);
  /// the robot id, or 0.
  int startToolkit(const OvQUserInfo &user, const OvQRobotServerInfo &server, OvQRobotToolkit *parent,
                   bool isReconnect, QPointer<OvQRobotToolkit> *toolkitOut);
  /// Starts the toolkits of the queued direct servers together, so that
  /// their connections overlap, with at most START_WINDOW of them on their
  /// way in at a time; each is then waited for at its turn.
  void startQueuedServers(const OvQUserInfo &user);
  /// Waits, processing events, until fewer than START_WINDOW of the started
  /// robots are still on their way in; false when the splash closed or the
  /// operator cancelled meanwhile.
  bool waitForStartWindow(QList<QPair<QPointer<OvQRobotToolkit>, qint64>> *connecting, const QElapsedTimer &clock);
  /// Takes what startQueuedServers started off the queue.
  QList<QPointer<OvQRobotToolkit>> takeQueuedStarted();
  /// Shuts down what startQueuedServers started and takes it off the queue.
  void shutdownQueuedStarted();
  /// Quit: every robot of the pass goes, those started for the queue and
  /// those in the list alike.
  void shutdownPass();
  /// Shuts the toolkits and their sub-robots down; several together: all
  /// are told to go before the first is finished.
  void shutdownToolkits(const QList<QPointer<OvQRobotToolkit>> &toolkits);
  void collectForShutdown(OvQRobotToolkit *toolkit, QList<QPointer<OvQRobotToolkit>> *order);
  /// The toolkits and the robots behind each central server among them, in
  /// the order they are shut down (see collectForShutdown()).
  QList<QPointer<OvQRobotToolkit>> shutdownOrder(const QList<QPointer<OvQRobotToolkit>> &toolkits);
  /// Empties myToolkitList under the lock and returns what it held.
  QList<QPointer<OvQRobotToolkit>> takeToolkitList(const char *caller);
  /// Starts the shutdown of every toolkit of the current pass (and of its
  /// sub-robots) and leaves each to be finished a pause later from the
  /// event loop: the GUI thread does not sleep for their connections.
  void shutdownAllLater();
  /// Waits in the event loop until every shutdown left to be finished
  /// later is finished.
  void finishQueuedShutdowns();
  /// What connectToRobot does after starting its toolkit: the wait and its
  /// outcome.
  int finishConnect(QPointer<OvQRobotToolkit> toolkit, int robotId, OvQRobotToolkit *parent);
  enum ProgressShow
  {
    PROGRESS_IF_CHANGED, ///< once the interval has passed, if the count changed
    PROGRESS_IF_DUE,     ///< once the interval has passed
    PROGRESS_NOW
  };
  /// Shows how many robots of the start-up pass have connected; not while
  /// a failure is held.
  void showProgress(ProgressShow when);
  /// Shows why a robot of the pass failed and holds it for FAILURE_HOLD_MS
  /// against the pass's own progress texts.
  void showFailure(const QString &text);
  bool isFailureHeld() const;
  /// At the end of a successful pass: lets a failure shown just before it
  /// stay FAILURE_HOLD_MS on the splash, processing events.
  void holdFailure();
  /// A robot of the start-up pass reached directly lost its connection:
  /// the splash names it and why (held as a refusal is), beside the robots
  /// lost just before it whose names are still shown, it leaves the pass's
  /// count, and it is kept for the main window to connect again.
  void reportLostAtStartup(OvQRobotToolkit *toolkit);
  /// Whether a robot of the pass's list is connected and not going.
  bool hasConnectedRobot();

private:
  /// Holds the initializer's lock for a scope; the text names the caller.
  class InitializerLocker
  {
  public:
    InitializerLocker(CorvanToolkitInitializer *initializer, const char *caller)
      : myInitializer(initializer), myCaller(caller)
    {
      myInitializer->lock(myCaller);
    }
    ~InitializerLocker() { myInitializer->unlock(myCaller); }

    InitializerLocker(const InitializerLocker &) = delete;
    InitializerLocker &operator=(const InitializerLocker &) = delete;

  private:
    CorvanToolkitInitializer *myInitializer;
    const char *myCaller;
  };

protected:
  QList<QPointer<OvQRobotToolkit>> myToolkitList;
  QPointer<QObject> myStatusWidgetPtr;
  CorvanShowsToolkitInitStatus *myStatusDisplay = nullptr;
  int myStartupRobotId = 0;
  bool myIsTempStartupToolkit = false;
  QPointer<OvQRobotUnionStartupToolkit> myStartupToolkitPtr;
  QPointer<QWidget> mySplashPtr;
  /// True while startup() runs: a splash that goes away meanwhile was
  /// closed.
  bool myIsStartupRunning = false;
  QPointer<CorvanToolkitInitStatusMonitor> myStatusMonitorPtr;
  int myWaitTimeout = -1;
  int myNormalTimeout = DEFAULT_NORMAL_TIMEOUT_MS;
  int myLongTimeout = DEFAULT_LONG_TIMEOUT_MS;
  int myWaitRobotId = 0;
  std::map<QString, QPointer<OvQRobotToolkit>> myPendingToolkits;
  QList<QueuedServer> myServerQueue;
  bool myIsAnyRobotInitialized = false;
  bool myIsStartupComplete = false;
  QList<ReconnectEntry> myReconnectQueue;
  QTimer *myReconnectTimer = nullptr;
  quint64 myNextReconnectSerial = 1;
  QList<ShutdownEntry> myShutdownQueue;
  QTimer *myShutdownTimer = nullptr;
  bool myIsDelaySubRobotChanges = false;
  QRecursiveMutex myMutex;
  QElapsedTimer myWaitTime;
  /// The toolkits the start-up pass started together, for its count.
  QList<QPointer<OvQRobotToolkit>> myPassStarted;
  int myShownProgress = -1;
  QElapsedTimer myProgressClock;
  /// Since the last failure of the pass was shown; invalid when none was.
  QElapsedTimer myFailureClock;
  /// The last failure of the start-up pass shown on the splash; empty when
  /// none was.
  QString myFailureText;
  /// A robot of the start-up pass lost while the splash was up.
  struct LostRobot
  {
    QString name;
    bool hasPassword = false;
  };
  QList<LostRobot> myLostAtStartup;
  /// The texts of the robots lost while the failure shown names them, each
  /// on a line of its own.
  QStringList myShownLosses;

  static CorvanToolkitInitializer *ourInstance;
  static QRecursiveMutex ourInstanceMutex;
  static QString ourMicrophoneSwitchPort;
};

#endif // CORVANTOOLKITINITIALIZER_H
