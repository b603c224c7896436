#ifndef OVROBOT_H
#define OVROBOT_H

#include <atomic>
#include <list>
#include <string>

#include "OvASyncTask.h"
#include "OvCondition.h"
#include "OvFunctor.h"
#include "OvMutex.h"
#include "OvSyncTask.h"

class OvRobot;

/// The robot's cycle thread: runs the robot's task tree once per cycle,
/// paced by the robot's cycle time, until its running flag is cleared.
class OvSyncLoop : public OvASyncTask
{
public:
  OvSyncLoop();
  ~OvSyncLoop() override;

  /// The name of the task whose body runs now, "Unknown running" when none
  /// does, "Unknown" when the loop is not running.
  const char *getThreadActivity() override;
  void *runThread(void *arg) override;

  void setRobot(OvRobot *robot) { myRobot = robot; }
  /// Whether the loop ends once the robot is no longer connected.
  void stopRunIfNotConnected(bool stopRun) { myStopRunIfNotConnected = stopRun; }

private:
  bool myStopRunIfNotConnected = false;
  OvRobot *myRobot = nullptr;
  // Holds the text getThreadActivity hands out until its next call.
  std::string myActivity;
};

/// One robot base and its synchronous task cycle.
///
/// The robot's tree of tasks, rooted at "SyncTasks", runs once per cycle on
/// the robot's cycle thread ("OvSyncLoop", started by runAsync) or on the
/// thread that calls run:
///
///   85 "Packet Handler"   reads the controller's packets (robot unlocked)
///   70 "Robot Locker"     locks the robot
///   65 "Sensor Interp"    branch for sensor tasks (addSensorInterpTask)
///   55 "Action Handler"
///   45 "State Reflector"
///   25 "User Tasks"       branch for user tasks (addUserTask)
///   20 "Robot Unlocker"   unlocks the robot
///
/// Sensor and user tasks therefore run with the robot's (recursive) mutex
/// held, and must not wait on threads that lock it. Every other thread takes
/// lock/unlock around its calls on the robot; the tree operations do not lock.
///
/// A robot enters the library's robot list when made (unless asked not to)
/// and leaves it when destroyed; the library stops every listed robot
/// (stopRunning) when a terminating signal arrives.
class OvRobot
{
public:
  /// The results of the robot's waits.
  enum WaitResult
  {
    WAIT_CONNECTED = 0,
    WAIT_FAILED_CONN = 1,
    WAIT_RUN_EXIT = 2,
    WAIT_TIMEDOUT = 3,
    WAIT_INTR = 4,
    WAIT_FAIL = 5
  };

  /// Without a name (null or empty) the robot is called after its place in
  /// the library's robot list: "robot" for the first listed robot, "robot%d"
  /// with its 1-based place further down, and "robot%d" with the list's
  /// length when it is not listed (yet). obsolete is not used.
  explicit OvRobot(const char *name = nullptr, bool obsolete = true, bool addToRobotList = true,
                   bool doStandardInit = true, bool addOrvoExitCallback = false);
  /// Stops the cycle (disconnecting), deletes the task tree and leaves the
  /// library's robot list and exit callbacks.
  virtual ~OvRobot();

  OvRobot(const OvRobot &) = delete;
  OvRobot &operator=(const OvRobot &) = delete;

  // --- Running the cycle ---

  /// Runs the cycle on the calling thread until it stops.
  void run(bool stopRunIfNotConnected = false);
  /// Starts the cycle on its own thread and returns.
  void runAsync(bool stopRunIfNotConnected = false);
  bool isRunning() const { return mySyncLoop.getRunning(); }
  /// Asks the cycle to stop after the current cycle (without waiting for it);
  /// with doDisconnect, a robot that is connected or still connecting is
  /// disconnected as well. Wakes every thread waiting on the robot.
  virtual void stopRunning(bool doDisconnect = true);
  /// Runs the task tree once on the calling thread, without locking.
  void loopOnce();

  int lock() { return myMutex.lock(); }
  int tryLock() { return myMutex.tryLock(); }
  int unlock() { return myMutex.unlock(); }

  unsigned int getCycleTime() const { return myCycleTime; }
  void setCycleTime(unsigned int ms) { myCycleTime = ms; }
  /// 0 switches the cycle-time warnings off.
  unsigned int getCycleWarningTime() { return myCycleWarningTime; }
  void setCycleWarningTime(unsigned int ms) { myCycleWarningTime = ms; }
  unsigned int getConnectionCycleMultiplier() const { return myConnectionCycleMultiplier; }
  void setConnectionCycleMultiplier(unsigned int multiplier)
  {
    myConnectionCycleMultiplier = multiplier;
  }
  /// Chained cycles do not sleep while connected: the controller's packets
  /// pace them.
  bool isCycleChained() const { return myCycleChained; }
  void setCycleChained(bool chained) { myCycleChained = chained; }
  /// Set by whoever knows the current cycle will be slow; cleared at the
  /// start of every cycle.
  bool getNoTimeWarningThisCycle() { return myNoTimeWarningThisCycle; }
  void setNoTimeWarningThisCycle(bool noWarning) { myNoTimeWarningThisCycle = noWarning; }
  unsigned int getCounter() const { return myCounter; }
  void incCounter() { ++myCounter; }
  OvSyncTask *getSyncTaskRoot() { return mySyncTaskRoot; }

  // --- Callbacks and waits ---

  /// Functors run (not owned), front to back, on the cycle's thread after
  /// the cycle ends. Position 1 adds at the front, 2 at the back; any other
  /// position is refused with a log line.
  void addRunExitCB(OvFunctor *functor, int position = 2);
  /// Removes every entry of functor.
  void remRunExitCB(OvFunctor *functor);
  /// A new list (the caller deletes it) of the run-exit functors in order.
  std::list<OvFunctor *> *getRunExitListCopy();
  /// Waits until the cycle ends; msecs 0 waits without limit. WAIT_RUN_EXIT
  /// at once when the cycle is not running.
  WaitResult waitForRunExit(unsigned int msecs = 0);
  void wakeAllWaitingThreads();
  void wakeAllRunExitWaitingThreads();

  // --- The task tree (false when there is no tree or no such branch) ---

  bool addUserTask(const char *name, int priority, OvFunctor *functor, int *state = nullptr);
  bool addSensorInterpTask(const char *name, int priority, OvFunctor *functor,
                           int *state = nullptr);
  /// Deletes the first direct child of the branch that matches, in ascending
  /// priority; nothing when none matches.
  void remUserTask(const char *name);
  void remUserTask(OvFunctor *functor);
  void remSensorInterpTask(const char *name);
  void remSensorInterpTask(OvFunctor *functor);
  OvSyncTask *findUserTask(const char *name);
  OvSyncTask *findUserTask(OvFunctor *functor);
  OvSyncTask *findTask(const char *name);
  OvSyncTask *findTask(OvFunctor *functor);
  void logUserTasks();
  void logAllTasks();

  // --- Identity and state ---

  /// The robot's name; never null.
  const char *getName() const { return myName.c_str(); }
  /// Null or empty picks a name from the robot's place in the robot list.
  void setName(const char *name);

  bool isConnected() const { return myConnected; }
  bool isTryingToConnect() const { return myConnecting; }

  /// Builds the standard task tree.
  void initStandardParts();
  /// Puts the sensor and motion state back as after construction.
  void resetState();

  // --- Steps of the cycle ---

  void packetHandler();
  void actionHandler();
  void stateReflector();
  void robotLocker();
  void robotUnlocker();
  /// Run by the library at exit: stops the cycle and disconnects.
  void orvoExitCallback();

protected:
  /// Sets or clears the cycle's running flag.
  void setRunning(bool running) { mySyncLoop.setRunning(running); }
  void setConnected(bool connected) { myConnected = connected; }
  void setTryingToConnect(bool connecting) { myConnecting = connecting; }

private:
  void disconnect();
  /// Joins the thread of an earlier runAsync, unless called on it.
  void joinAsyncThread();
  bool addTaskUnder(const char *branch, const char *name, int priority, OvFunctor *functor,
                    int *state);
  OvSyncTask *branch(const char *name);
  void deleteDirectChild(OvSyncTask *parent, OvSyncTask *child);

  OvMutex myMutex;
  OvSyncLoop mySyncLoop;
  OvSyncTask *mySyncTaskRoot = nullptr;
  bool myAsyncThreadMade = false;

  std::string myName;
  std::atomic<bool> myConnected;
  std::atomic<bool> myConnecting;

  std::atomic<unsigned int> myCycleTime;
  std::atomic<unsigned int> myCycleWarningTime;
  std::atomic<unsigned int> myConnectionCycleMultiplier;
  std::atomic<bool> myCycleChained;
  std::atomic<bool> myNoTimeWarningThisCycle;
  std::atomic<unsigned int> myCounter;

  OvFunctorC<OvRobot> myPacketHandlerCB;
  OvFunctorC<OvRobot> myActionHandlerCB;
  OvFunctorC<OvRobot> myStateReflectorCB;
  OvFunctorC<OvRobot> myRobotLockerCB;
  OvFunctorC<OvRobot> myRobotUnlockerCB;
  OvRetFunctorC<unsigned int, OvRobot> myGetCycleWarningTimeCB;
  OvRetFunctorC<bool, OvRobot> myGetNoTimeWarningThisCycleCB;

  std::list<OvFunctor *> myRunExitCBList;
  OvCondition myConnectCond;
  OvCondition myConnOrFailCond;
  OvCondition myRunExitCond;

  OvFunctorC<OvRobot> myOrvoExitCB;
  bool myAddedOrvoExitCB = false;
};

#endif // OVROBOT_H
