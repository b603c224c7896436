#ifndef OVSERVERMODE_H
#define OVSERVERMODE_H

#include <atomic>
#include <list>
#include <map>
#include <string>

#include "OvCallbackList.h"
#include "OvFunctor.h"
#include "OvLog.h"
#include "OvMutex.h"
#include "OvTime.h"

class OvActionGroup;
class OvNetPacket;
class OvRobot;
class OvServerBase;
class OvServerClient;

/// The base of the robot server's operating modes. At most one mode of the
/// process is active and drives the robot; the active mode can lock itself
/// in, other modes that want to run wait in a queue (newest first), default
/// modes take over when nothing is active, and pending idle processing on
/// the server pre-empts every mode through the one shared idle mode
/// (OvServerModeIdle).
///
/// The first mode constructed creates the idle mode, adds the user task
/// "server mode" to its robot and publishes "getModeDataList", "getModeInfo"
/// and "modeBusyChanged" on its server; it also gives its server the
/// active mode's activity time for the idle work. The robot and the server
/// of a mode must outlive it.
///
/// A mode's activate returns at once when it is active, calls baseActivate
/// and starts its own work only when that returns true; its deactivate stops
/// its own work and calls baseDeactivate last.
///
/// Locks. All switching state (the active, next and last mode, the lock
/// flags, the queue and the lists of modes and default modes) is guarded by
/// one recursive mutex, ourSwitchMutex. Switching calls into the robot, so
/// baseActivate and baseDeactivate take the robot's lock before it: the
/// order is robot, then switch mutex, then the server's own mutexes (when
/// broadcasting), then ourModeDataMapMutex or a mode's activity time mutex.
/// The robot cycle's user task runs with the robot locked. Request handlers
/// that activate a mode may lock the robot first or not at all.
///
/// A destroyed mode leaves every static list; when the last mode but the
/// idle mode goes, the idle mode is destroyed too, the user task is taken
/// out of its robot and the shared state starts afresh.
class OvServerMode
{
public:
  OvServerMode(OvRobot *robot, OvServerBase *server, const char *name);
  virtual ~OvServerMode();

  OvServerMode(const OvServerMode &) = delete;
  OvServerMode &operator=(const OvServerMode &) = delete;

  /// The action group that drives the robot while the mode is active.
  virtual OvActionGroup *getActionGroup() { return nullptr; }
  virtual void activate() = 0;
  virtual void deactivate() = 0;
  /// Called on a waiting mode whose activation request is dropped.
  virtual void activationDenied() {}
  /// Called once per robot cycle on the active mode.
  virtual void userTask() {}
  /// Called on the locked active mode when another mode wants to activate.
  virtual void requestUnlock() {}
  virtual void forceUnlock();
  /// Called on default modes while no mode is active; a mode that wants to
  /// run activates itself here.
  virtual void checkDefault() {}
  /// Whether the mode has work of its own waiting; false here.
  virtual bool hasPendingWork() { return false; }

  /// The shared rules of activation; true when this mode became active.
  bool baseActivate();
  /// The shared rules of deactivation: hands the robot on to the newest
  /// waiting mode or to a default mode.
  void baseDeactivate();

  void lockMode(bool willUnlockIfRequested = false);
  void unlockMode();
  /// True when no mode is active, or the active one is not locked or will
  /// unlock when asked.
  static bool willUnlockIfRequested();

  /// 1 puts the mode at the front of the default modes, 2 at the back; any
  /// other value logs and puts it at the front.
  void addAsDefaultMode(int position = 2);

  /// Adds the data to the server and lists it with this mode for
  /// "getModeDataList".
  bool addModeData(const char *name, const char *description,
                   OvFunctor2<OvServerClient *, OvNetPacket *> *functor,
                   const char *argumentDescription,
                   const char *returnDescription,
                   const char *commandGroup = nullptr,
                   const char *dataFlags = nullptr);

  OvTime getActivityTime();
  void setActivityTimeToNow();
  /// Whole seconds since the active mode's activity, -1 when none is active.
  static int getActiveModeActivityTimeSecSince();

  const char *getName() const { return myName.c_str(); }
  const char *getMode() const { return myModeString.c_str(); }
  const char *getStatus() const { return myStatusString.c_str(); }
  bool isActive() const { return myIsActive; }
  OvRobot *getRobot() const { return myRobot; }
  OvServerBase *getServer() const { return myServer; }

  static OvServerMode *getActiveMode();
  static OvServerMode *getLastActiveMode();
  static OvServerMode *getIdleMode();
  static bool isActiveModeLocked();
  /// Copies, taken under the switch mutex.
  static std::list<OvServerMode *> getRequestedActivateModes();
  static std::list<OvServerMode *> getModes();
  static std::list<OvServerMode *> getDefaultModes();
  static bool isBusy();

  void addActivateCallback(OvFunctor *functor, int position = 50);
  void remActivateCallback(OvFunctor *functor);
  void addDeactivateCallback(OvFunctor *functor, int position = 50);
  void remDeactivateCallback(OvFunctor *functor);
  void addSingleShotDeactivateCallback(OvFunctor *functor, int position = 50);
  void remSingleShotDeactivateCallback(OvFunctor *functor);

  /// The request handlers; they ignore the request's fields.
  static void getModeDataList(OvServerClient *client, OvNetPacket *packet);
  static void getModeInfo(OvServerClient *client, OvNetPacket *packet);
  static void getModeBusy(OvServerClient *client, OvNetPacket *packet);

  /// The robot user task "server mode".
  static void modeUserTask();

protected:
  /// Broadcasts "getModeInfo" when the active mode or a lock flag changed
  /// since the last broadcast. The caller holds the switch mutex.
  void checkBroadcastModeInfoPacket();
  static void buildModeInfoPacket(OvNetPacket *packet);
  static void removeFromList(std::list<OvServerMode *> *list, OvServerMode *mode);
  /// Takes the mode out of every static list; the caller holds the switch
  /// mutex.
  void leaveStaticLists();

  OvCallbackList myActivateCallbacks;
  OvCallbackList myDeactivateCallbacks;
  OvCallbackList mySingleShotDeactivateCallbacks;
  std::atomic<bool> myIsActive;
  OvRobot *myRobot;
  OvServerBase *myServer;
  std::string myName;
  std::string myModeString;
  std::string myStatusString;
  OvTime myActivityTime;
  OvMutex myActivityTimeMutex;
  OvLog::LogLevel myVerboseLogLevel;

  static OvMutex ourSwitchMutex;
  static OvServerMode *ourActiveMode;
  static OvServerMode *ourNextActiveMode;
  static OvServerMode *ourLastActiveMode;
  static bool ourActiveModeLocked;
  static bool ourActiveModeWillUnlockIfRequested;
  static std::list<OvServerMode *> ourModes;
  static std::list<OvServerMode *> ourDefaultModes;
  static std::list<OvServerMode *> ourRequestedActivateModes;
  static bool ourUserTaskAdded;
  static OvRobot *ourUserTaskRobot;
  static OvGlobalFunctor ourUserTaskCB;
  static std::multimap<std::string, std::string> ourModeDataMap;
  static OvMutex ourModeDataMapMutex;
  static OvGlobalFunctor2<OvServerClient *, OvNetPacket *> ourGetModeDataListCB;
  static OvGlobalFunctor2<OvServerClient *, OvNetPacket *> ourGetModeInfoCB;
  static OvGlobalFunctor2<OvServerClient *, OvNetPacket *> ourGetModeBusyCB;
  static OvGlobalRetFunctor<int> ourActivityTimeCB;
  static OvServerMode *ourBroadcastActiveMode;
  static bool ourBroadcastActiveModeLocked;
  static bool ourBroadcastActiveModeWillUnlockIfRequested;
  static bool ourIsBusy;
  static OvServerBase *ourServerBase;
  static OvServerMode *ourIdleMode;
  static OvMutex ourIdleModeMutex;
  static bool ourIdleModeCreated;
};

#endif // OVSERVERMODE_H
