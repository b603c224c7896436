#ifndef OVQENV_H
#define OVQENV_H

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QRecursiveMutex>
#include <QSettings>
#include <QString>

#include "OvQMapId.h"

#include <atomic>
#include <string>

class OvQEmitSignalEvent;
class OvQMapData;
class OvQRobotToolkit;
class OvQNullRobotToolkit;
class OvQMainWindowUserPrefs;
class OvQLocationUserPrefs;
class OvQLogUserPrefs;
class OvQKeyboardUserPrefs;
class OvQRobotServerUserPrefs;
class OvQUserNameUserPrefs;
struct OvQEnvImpl;

/// The one environment of the toolkit, reached through getIt().
///
/// It holds what belongs to the whole process rather than to one robot: the
/// registry of robot toolkits by robot id (id 0 is served by a null toolkit),
/// the robot id counter, the current robot and the signal that every
/// robot-bound widget follows, the preferences shared by all robots, the
/// settings factory and icon folder, the log set-up, the registry of map data
/// (one per map, shared by the robots on it), and the orderly shutdown of
/// every toolkit when the main window closes.
///
/// Any thread may query it; its signals, timers and events run on the GUI
/// thread. Everything mutable is guarded by one recursive mutex, because the
/// locked operations call one another; signals are emitted with it released.
class OvQEnv : public QObject
{
  Q_OBJECT

public:
  /// The settings domain used until the application sets its own.
  static const char *const DEFAULT_DOMAIN;
  /// The settings product name used when the application set none.
  static const char *const DEFAULT_APP_NAME;

  /// Emit-signal ids the environment posts to itself.
  static constexpr int EMIT_ENV_SHUTDOWN_COMPLETE = 98712;
  static constexpr int EMIT_ENV_DELETE_MAP_DATA = 98713;

  /// The environment, made on first call; the application deletes it when
  /// it exits.
  static OvQEnv *getIt();

  // --- Names of the program ---
  virtual void setDomain(const QString &domain);
  virtual QString getDomain();
  virtual void setAppName(const QString &appName);
  virtual QString getAppName();
  virtual void setAppVersion(const QString &appVersion);
  virtual QString getAppVersion();

  // --- Settings factory ---
  /// A new settings object for the domain and application name in the
  /// current format, scope and search path; the caller deletes it.
  virtual QSettings *createSettings();
  virtual QSettings::Format getSettingsFormat();
  virtual void setSettingsFormat(QSettings::Format format);
  virtual QSettings::Scope getSettingsScope();
  virtual void setSettingsScope(QSettings::Scope scope);
  virtual QString getSettingsSearchPath();
  virtual void setSettingsSearchPath(const QString &path);

  // --- Shared preferences ---
  /// The application's main-window preferences; never deleted here.
  virtual void setMainWindowUserPrefs(OvQMainWindowUserPrefs *prefs);
  virtual OvQMainWindowUserPrefs *getMainWindowUserPrefs();
  virtual OvQLocationUserPrefs *getLocationUserPrefs();
  /// The log preferences, made on first use; making them sets up the log.
  virtual OvQLogUserPrefs *getLogUserPrefs();
  /// The log file in use; empty when not logging to a file.
  virtual QString getLogFileName();
  /// Whether the last log set-up failed.
  virtual bool isLogFileError();

  // --- Robots ---
  virtual int getCurrentRobotId();
  /// Makes the robot current and tells every listener, unless it already is
  /// current and the change is not forced.
  virtual void setCurrentRobotId(int robotId, bool isForced = false);
  virtual bool isMultiRobot();
  virtual void setMultiRobot(bool isMultiRobot);
  /// The id of the first registered robot (by id) with this name; 0 if none.
  virtual int getRobotIdByName(const QString &robotName);
  virtual QString getRobotName(int robotId);
  /// Ids of the registered robots in ascending order, without the multi-robot
  /// start-up toolkit and, on request, without the uninitialized ones.
  virtual QList<int> getRobotIdList(bool isInitializedOnly = false);
  /// A robot id never handed out before: 1, 2, ...
  virtual int getNextRobotId();
  /// Whether the robot's toolkit has left the registry.
  virtual bool isToolkitErased(int robotId);

  /// Connects currentRobotIdChanged(int) to the listener's slot (its
  /// setRobotId(int) when no slot is given), once however often it is added.
  virtual void addRobotIdListener(QObject *listener, const char *slot = nullptr);
  virtual void removeRobotIdListener(QObject *listener);

  virtual OvQRobotServerUserPrefs *getRobotServerUserPrefs();
  virtual OvQUserNameUserPrefs *getUserNameUserPrefs();
  virtual OvQKeyboardUserPrefs *getKeyboardUserPrefs();

  /// The registered toolkit of a robot or null; id 0 gives the null toolkit.
  virtual OvQRobotToolkit *getToolkit(int robotId);

  // --- Map data ---
  /// The map the robot is on, or the null id.
  virtual OvQMapId getMapId(int robotId);
  /// The map data of a map id, or null.
  virtual OvQMapData *getMapData(const OvQMapId &mapId);
  /// The map data of the robot's map, or null.
  virtual OvQMapData *getMapData(int robotId);
  /// Makes and registers the map data of a map; when there is one already,
  /// reports it and returns it. Callers that look the id up first hold
  /// lock() over both steps.
  virtual OvQMapData *createMapData(const OvQMapId &mapId, QObject *producer);
  /// Puts the robot on a map. It is not taken off a map it was on before:
  /// call clearRobotMap() first.
  virtual void setRobotMap(int robotId, const OvQMapId &mapId);
  /// Schedules the map data's deletion on the GUI thread: aboutToDeleteMapData()
  /// comes first, and until then getMapData() still finds it. False when the
  /// id has no map data.
  virtual bool deleteMapData(const OvQMapId &mapId);
  /// Whether map data is deleted once its last robot has left; safe from any
  /// thread.
  virtual void setDeleteOrphanMapData(bool isDelete);
  virtual bool isDeleteOrphanMapData();

  // --- Icons ---
  /// Icon file from the icon folder's sub-folder (which ends with "/"); the
  /// receiver's slot, when given, is called whenever the icon folder changes.
  virtual QPixmap getPixmap(const QString &fileName, const QString &relPathName,
                            QObject *receiver = nullptr,
                            const QString &slot = QString());
  /// Icon with its active and disabled variants (and its "on" variant on
  /// request) from the variant sub-folders of the folder; each also scaled
  /// up to the style's large icon size, for tool bars with large icons.
  virtual QIcon getIconSet(const QString &fileName, const QString &relPathName,
                           bool isOnState = false, QObject *receiver = nullptr,
                           const QString &slot = QString());
  /// The icon folder: the cached one, else the user's or the global setting,
  /// else the default folder.
  virtual QString getIconPath();
  /// The folder found at start-up; "/" is appended when missing.
  virtual void setDefaultIconPath(const QString &path);
  /// Replaces the icon folder and tells the icon receivers.
  virtual void setIconPath(const QString &path);

  /// Takes the robot off its map, and deletes a map left without robots
  /// when isDeleteOrphanMapData() is set.
  virtual void clearRobotMap(int robotId);

  /// Takes the robot's toolkit out of the registry without deleting it.
  virtual void removeToolkit(int robotId);

  virtual void lock();
  virtual void unlock();

public slots:
  /// Shuts every toolkit down, once; shutdownComplete() follows when all are
  /// gone.
  virtual void shutdown();
  virtual void freeMemory();
  virtual void handleToolkitConnectionChanged(int robotId, bool isConnected);
  virtual void handleToolkitShutdown(int robotId);
  virtual void handleToolkitInitialized();
  virtual void handleToolkitTimeout();
  virtual void handleLogTimeout();
  virtual void handleMemoryTimeout();
  virtual void handleLogUserPrefsChanged();
  /// Follows a map data whose id changed: it and its robots move to the new
  /// id.
  virtual void renameMap(const QString &newMapId, const QString &oldMapId);

public:
  /// Unregisters the robot's toolkit and announces it; with isDeleteLater
  /// the toolkit is deleted once it may be.
  virtual void handleToolkitShutdown(int robotId, bool isDeleteLater);
  virtual void clearRobotToolkit(int robotId);
  /// Registers a toolkit under its robot id; false for null or a taken id.
  virtual bool addToolkit(OvQRobotToolkit *toolkit);
  virtual void handleToolkitInitialized(OvQRobotToolkit *toolkit);

  /// Destroys the shut-down toolkits that may be deleted now.
  void deleteToolkits();
  /// True from the first shutdown() on; safe from any thread.
  bool isShuttingDown();
  /// Announces shutdownComplete() once every toolkit is gone.
  void checkShutdownComplete();
  /// Applies the log preferences; isPrefsChanged after the user changed them.
  void initLog(bool isPrefsChanged);
  /// Removes dated log files older than the preferences allow.
  void deleteOldLogFiles();

signals:
  void currentRobotIdChanged(int robotId);
  void robotConnectionChanged(int robotId, bool isConnected);
  /// A registered toolkit finished initializing; not emitted for one that
  /// left the registry before its notice arrived.
  void robotToolkitInitialized(int robotId, const QString &robotName);
  void robotToolkitShutdown(int robotId, const QString &robotName);
  void shutdownComplete();
  void iconPathChanged();
  void aboutToDeleteMapData(const QString &mapId);
  void logFileError();

protected:
  OvQEnv();
  ~OvQEnv() override;

  void customEvent(QEvent *event) override;
  /// Announces and destroys the map data named by the event.
  void handleDeleteMapDataEvent(OvQEmitSignalEvent *sigEvt);

  /// Deletes the environment when the application exits.
  static void deleteIt();

  OvQEnvImpl *myImpl;
  QRecursiveMutex myMutex;

  std::string myDomain;
  std::string myAppName;
  std::string myAppVersion;
  QSettings::Format mySettingsFormat;
  QSettings::Scope mySettingsScope;
  std::string mySettingsSearchPath;
  std::string myIconPath;
  std::string myDefaultIconPath;

  // Read without the lock by any thread.
  std::atomic<int> myCurrentRobotId;
  int myLastRobotId;

  OvQMainWindowUserPrefs *myMainWindowUserPrefs;
  std::atomic<OvQLocationUserPrefs *> myLocationUserPrefs;
  OvQLogUserPrefs *myLogUserPrefs;
  OvQLogUserPrefs *myPrevLogUserPrefs;
  bool myIsLogFileError;
  std::string myLogFileName;
  std::atomic<OvQKeyboardUserPrefs *> myKeyboardUserPrefs;
  std::atomic<OvQRobotServerUserPrefs *> myRobotServerUserPrefs;
  std::atomic<OvQUserNameUserPrefs *> myUserNameUserPrefs;
  std::atomic<OvQNullRobotToolkit *> myNullToolkit;
  std::atomic<bool> myIsDeleteOrphanMapData;
  // Data subjects on connection threads ask it to stop early.
  std::atomic<bool> myIsShuttingDown;
  bool myIsSettingCurrentRobot;

private:
  static std::atomic<OvQEnv *> ourInstance;

  OvQEnv(const OvQEnv &) = delete;
  OvQEnv &operator=(const OvQEnv &) = delete;
};

#endif // OVQENV_H
