/*
 * Drives the robot's synchronous cycle and manages what surrounds it: setup, teardown, starting,
 * stopping, waiting and the task tree. initStandardParts builds the tree, run or runAsync starts
 * the loop, and OvSyncLoop::runThread then runs the tree once per cycle until the running flag
 * falls or a required connection is lost. That flag is the shared signal: stopRunning and the exit
 * callback clear it, the loop tests it between cycles, and waitForRunExit polls it. The robot's
 * lock is taken inside the tree by one leaf and released by another, so the loop must not hold it
 * while the tree runs.
 */
#include "OvRobot.h"

#include <chrono>
#include <pthread.h>

#include "Orvo.h"
#include "OvKeyHandler.h"
#include "OvLog.h"
#include "OvPriorityResolver.h"
#include "OvTime.h"
#include "OvUtil.h"

// ---------------------------------------------------------------------------
// The cycle thread

OvSyncLoop::OvSyncLoop()
{
  setThreadName("OvSyncLoop");
}

OvSyncLoop::~OvSyncLoop()
{
}

const char *OvSyncLoop::getThreadActivity()
{
  if (!getRunning())
    return "Unknown";
  OvSyncTask *root = (myRobot != nullptr) ? myRobot->getSyncTaskRoot() : nullptr;
  OvSyncTask *running = (root != nullptr) ? root->getRunning() : nullptr;
  if (running == nullptr)
    return "Unknown running";
  // Copied into a member so that the returned pointer does not hang on the task, which may be
  // removed later. It stays good until the next call replaces the text.
  myActivity = running->getName();
  return myActivity.c_str();
}

void *OvSyncLoop::runThread(void *arg)
{
  threadStarted();
  if (myRobot == nullptr)
  {
    OvLog::log(OvLog::Terse,
               "OvSyncLoop::runThread: Trying to run the synchronous loop without a robot.");
    // run raises the flag before the loop is entered; left up, it would make later calls of run
    // and runAsync refuse to start.
    setRunning(false);
    return nullptr;
  }
  if (myRobot->getSyncTaskRoot() == nullptr)
  {
    OvLog::log(OvLog::Terse,
               "OvSyncLoop::runThread: Can not run the synchronous loop without a task tree");
    setRunning(false);
    return nullptr;
  }

  // On the first pass loopStart holds only its construction time, not the start of a cycle, so the
  // lock-wait check has nothing to measure yet.
  bool firstCycle = true;
  // Set when the check after the tasks has already reported an overrun. Tasks that take 300 ms
  // against a limit of 250 would otherwise be reported again at the top of the next cycle, wrongly
  // blaming the lock.
  bool warned = false;
  OvTime loopStart;
  OvTime nextStart;
  while (getRunning())
  {
    // Covers only the bookkeeping at the start of a cycle. It is released before the tree runs
    // because the Robot Locker leaf takes the lock itself.
    myRobot->lock();
    unsigned int warningTime = myRobot->getCycleWarningTime();
    // loopStart still belongs to the previous cycle here, so the time includes its sleep and the
    // wait for the lock just taken. With a 100 ms cycle and a 250 ms limit, tasks that finish in
    // time followed by a 160 ms wait for the lock give about 260 ms and a warning. A limit of 0
    // turns the check off.
    if (!firstCycle && !warned && !myRobot->getNoTimeWarningThisCycle() && warningTime != 0 &&
        loopStart.elapsedMsec() > static_cast<int>(warningTime))
    {
      OvLog::log(OvLog::Normal,
                 "Warning: OvRobot cycle took too long because the loop was waiting for lock.");
      OvLog::log(OvLog::Normal, "\tThe cycle took %u ms, (%u ms normal %u ms warning)",
                 static_cast<unsigned int>(loopStart.elapsedMsec()), myRobot->getCycleTime(),
                 warningTime);
    }
    // Cleared after the check above, so a request made by a task covers both the check after the
    // tree and the one at the top of the next cycle, and then lapses.
    myRobot->setNoTimeWarningThisCycle(false);
    firstCycle = false;
    warned = false;

    loopStart.setToNow();
    // The deadline counts from this cycle's real start, not from the previous deadline, so time
    // lost in a long cycle is not made up by shortening later ones.
    nextStart = loopStart;
    nextStart.addMsec(myRobot->getCycleTime());
    myRobot->incCounter();
    myRobot->unlock();

    myRobot->getSyncTaskRoot()->run();

    // Tested after the tree, so one full cycle runs even if there was no connection to begin with.
    // If the flag is already down, the stop was asked for and no message is logged.
    if (myStopRunIfNotConnected && !myRobot->isConnected())
    {
      if (getRunning())
        OvLog::log(OvLog::Normal, "Exiting robot run because of lost connection.");
      break;
    }

    // Negative once the cycle has overrun its time, in which case the next one starts at once. A
    // chained cycle on a live connection does not sleep here at all, so its pace is set by the
    // tasks; without a connection it falls back to the timed sleep.
    int sleepTime = nextStart.mSecTo();
    if (myRobot->isCycleChained() && myRobot->isConnected())
      sleepTime = 0;

    // Read again because a task may have changed the limit during the cycle.
    warningTime = myRobot->getCycleWarningTime();
    if (!myRobot->getNoTimeWarningThisCycle() && warningTime != 0 &&
        loopStart.elapsedMsec() > static_cast<int>(warningTime))
    {
      OvLog::log(OvLog::Normal,
                 "Warning: OvRobot sync tasks too long at %u ms, (%u ms normal %u ms warning)",
                 static_cast<unsigned int>(loopStart.elapsedMsec()), myRobot->getCycleTime(),
                 warningTime);
      warned = true;
    }

    if (sleepTime > 0)
      OvUtil::sleep(static_cast<unsigned int>(sleepTime));
  }

  // The loop has ended however it left: a cycle that stopped on a lost
  // connection is no longer running either.
  setRunning(false);
  // The flag must be down before this wake-up: waitForRunExit looks at it again after waking and
  // would go back to waiting if the loop still seemed to run.
  myRobot->lock();
  myRobot->wakeAllRunExitWaitingThreads();
  myRobot->unlock();

  myRobot->lock();
  // The callbacks run from a copy and without the robot's lock, so they may lock the robot or
  // change the list without upsetting this walk. One removed during the walk is still called. Only
  // the copied list is deleted, not the functors.
  std::list<OvFunctor *> *runExitList = myRobot->getRunExitListCopy();
  myRobot->unlock();
  for (OvFunctor *functor : *runExitList)
    functor->invoke();
  delete runExitList;

  threadFinished();
  return nullptr;
}

// ---------------------------------------------------------------------------
// The robot

OvRobot::OvRobot(const char *name, bool obsolete, bool addToRobotList, bool doStandardInit,
                 bool addOrvoExitCallback)
    : myMotorPacketCB(this, &OvRobot::processMotorPacket),
      myEncoderPacketCB(this, &OvRobot::processEncoderPacket),
      myIOPacketCB(this, &OvRobot::processIOPacket), myConnected(false), myConnecting(false),
      myCycleTime(100), myCycleWarningTime(250),
      myConnectionCycleMultiplier(2), myCycleChained(true), myNoTimeWarningThisCycle(false),
      myCounter(1), myPacketHandlerCB(this, &OvRobot::packetHandler),
      myActionHandlerCB(this, &OvRobot::actionHandler),
      myStateReflectorCB(this, &OvRobot::stateReflector),
      myRobotLockerCB(this, &OvRobot::robotLocker),
      myRobotUnlockerCB(this, &OvRobot::robotUnlocker),
      myGetCycleWarningTimeCB(this, &OvRobot::getCycleWarningTime),
      myGetNoTimeWarningThisCycleCB(this, &OvRobot::getNoTimeWarningThisCycle),
      myOrvoExitCB(this, &OvRobot::orvoExitCallback)
{
  (void)obsolete;
  myMutex.setLogName("OvRobot::myMutex");
  // Done before Orvo::addRobot, so a robot created without a name is not yet in the list when
  // setName looks for its place.
  setName(name);
  myOrvoExitCB.setName("OvRobotExit");
  myMotorPacketCB.setName("OvRobot::motorPacket");
  myEncoderPacketCB.setName("OvRobot::encoderPacket");
  myIOPacketCB.setName("OvRobot::IOPacket");
  resetState();
  if (doStandardInit)
    initStandardParts();
  mySyncLoop.setRobot(this);
  if (addToRobotList)
    Orvo::addRobot(this);
  if (addOrvoExitCallback)
  {
    Orvo::addExitCallback(&myOrvoExitCB, 0);
    // Remembered so that the destructor withdraws the exit callback only if it was registered.
    myAddedOrvoExitCB = true;
  }
}

OvRobot::~OvRobot()
{
  // Teardown order matters: first the loop is told to stop and the connection is closed, then the
  // thread is joined, and only then is the tree deleted, since the last cycle may still be running
  // its tasks.
  stopRunning(true);
  // The cycle thread still uses this robot until its current cycle ends.
  joinAsyncThread();
  delete mySyncTaskRoot;
  mySyncTaskRoot = nullptr;
  Orvo::delRobot(this);
  delete myKeyHandlerCB;
  myKeyHandlerCB = nullptr;
  // The key handler outlives the robot: its escape must not run on a freed
  // robot, nor stay taken from the next one.
  if (myKeyHandler != nullptr)
    myKeyHandler->unbindFunctor(&myKeyHandlerExitCB);
  myKeyHandler = nullptr;
  // Actions outlive the robot and must not call it; an owned resolver goes.
  detachActions();
  if (myAddedOrvoExitCB)
    Orvo::remExitCallback(&myOrvoExitCB);
}

void OvRobot::setName(const char *name)
{
  // An empty name counts as no name, and both lead to a generated one.
  if (name != nullptr && name[0] != '\0')
  {
    myName = name;
    return;
  }
  std::list<OvRobot *> *robots = Orvo::getRobotList();
  int place = 0;
  int index = 1;
  for (OvRobot *robot : *robots)
  {
    if (robot == this)
    {
      place = index;
      break;
    }
    ++index;
  }
  char buffer[64];
  // The first robot in the list becomes "robot" and the third "robot3". One that is not listed
  // takes the list's length as its number, so with two others listed it becomes "robot2".
  if (place == 1)
    snprintf(buffer, sizeof(buffer), "robot");
  else if (place > 1)
    snprintf(buffer, sizeof(buffer), "robot%d", place);
  else
    snprintf(buffer, sizeof(buffer), "robot%d", static_cast<int>(robots->size()));
  myName = buffer;
}

void OvRobot::initStandardParts()
{
  // The tree doubles as the mark that setup was done; a second pass would register the packet
  // handlers again and lose the first tree.
  if (mySyncTaskRoot != nullptr)
    return;
  addPacketHandler(&myMotorPacketCB, 1);
  addPacketHandler(&myEncoderPacketCB, 2);
  addPacketHandler(&myIOPacketCB, 2);
  mySyncTaskRoot = new OvSyncTask("SyncTasks");
  mySyncTaskRoot->setWarningTimeCB(&myGetCycleWarningTimeCB);
  mySyncTaskRoot->setNoTimeWarningCB(&myGetNoTimeWarningThisCycleCB);
  mySyncTaskRoot->addNewLeaf("Packet Handler", 85, &myPacketHandlerCB);
  // Priorities 70 and 20 put the locker and unlocker on either side of the sensor, action,
  // reflector and user entries, which therefore work under the robot's lock. The packet handler at
  // 85 lies outside that span. A new top-level entry that touches robot state needs a priority
  // between the two.
  mySyncTaskRoot->addNewLeaf("Robot Locker", 70, &myRobotLockerCB);
  mySyncTaskRoot->addNewBranch("Sensor Interp", 65);
  mySyncTaskRoot->addNewLeaf("Action Handler", 55, &myActionHandlerCB);
  mySyncTaskRoot->addNewLeaf("State Reflector", 45, &myStateReflectorCB);
  mySyncTaskRoot->addNewBranch("User Tasks", 25);
  mySyncTaskRoot->addNewLeaf("Robot Unlocker", 20, &myRobotUnlockerCB);
  myOwnsResolver = true;
  setResolver(new OvPriorityResolver);
}

void OvRobot::resetState()
{
  resetConnectionState();
  resetSensorState();
  resetMotionState();
}

// --- Running ---

void OvRobot::run(bool stopRunIfNotConnected)
{
  if (mySyncLoop.getRunning())
  {
    OvLog::log(OvLog::Terse, "The robot is already running, cannot run it again.");
    return;
  }
  // Raised before entering because runThread goes round only while the flag is set. The call then
  // occupies the calling thread until the loop ends.
  mySyncLoop.setRunning(true);
  mySyncLoop.stopRunIfNotConnected(stopRunIfNotConnected);
  mySyncLoop.runInThisThread();
}

void OvRobot::runAsync(bool stopRunIfNotConnected)
{
  if (mySyncLoop.getRunning())
  {
    OvLog::log(OvLog::Terse, "The robot is already running, cannot run it again.");
    return;
  }
  // A thread of an earlier run has ended its loop; reap it before the next.
  joinAsyncThread();
  mySyncLoop.stopRunIfNotConnected(stopRunIfNotConnected);
  // Records whether a thread really exists, since create returns 0 on success and joinAsyncThread
  // must not join one that was never made.
  myAsyncThreadMade = (mySyncLoop.create(true, false) == 0);
}

void OvRobot::joinAsyncThread()
{
  // A thread cannot join itself, so a call from within the cycle returns at once. The mark stays
  // set in that case, which lets a later call from another thread still reap it.
  if (!myAsyncThreadMade || pthread_equal(mySyncLoop.getOSThread(), pthread_self()))
    return;
  mySyncLoop.join();
  myAsyncThreadMade = false;
}

// Asks the loop to stop but does not wait for it: the current cycle runs to its end. Waiters are
// woken last, when the flag is already down. A connection still being made is dropped as well as a
// finished one.
void OvRobot::stopRunning(bool doDisconnect)
{
  if (myKeyHandler != nullptr)
    myKeyHandler->restore();
  mySyncLoop.setRunning(false);
  myBlockingConnectRun = false;
  if (doDisconnect && (myConnected || myConnecting))
    disconnect();
  wakeAllWaitingThreads();
}

void OvRobot::orvoExitCallback()
{
  // Unlike stopRunning, this leaves the key handler alone and wakes nobody itself; threads in
  // waitForRunExit are released when the loop ends.
  mySyncLoop.setRunning(false);
  if (myConnected || myConnecting)
    disconnect();
}

void OvRobot::loopOnce()
{
  // One cycle on the caller's thread, with no sleep, time warnings or run-exit callbacks. The
  // counter goes up after the tasks, whereas the loop raises it before them.
  if (mySyncTaskRoot != nullptr)
    mySyncTaskRoot->run();
  incCounter();
}

// --- Steps of the cycle ---

void OvRobot::robotLocker()
{
  // The lock stays held when this task returns and is released by robotUnlocker later in the same
  // cycle, so the two leaves must stay paired in the tree.
  lock();
}

void OvRobot::robotUnlocker()
{
  unlock();
}

// --- Callbacks and waits ---

void OvRobot::addRunExitCB(OvFunctor *functor, int position)
{
  // List order is call order: position 1 is called before the callbacks already present, position
  // 2 after them, and other values add nothing. The list keeps the pointer, so the functor must
  // live until it is removed.
  if (position == 1)
    myRunExitCBList.push_front(functor);
  else if (position == 2)
    myRunExitCBList.push_back(functor);
  else
    OvLog::log(OvLog::Terse, "OvRobot::addRunExitCB: Invalid position");
}

void OvRobot::remRunExitCB(OvFunctor *functor)
{
  // Takes out every entry for this functor, even if it was added more than once.
  myRunExitCBList.remove(functor);
}

std::list<OvFunctor *> *OvRobot::getRunExitListCopy()
{
  return new std::list<OvFunctor *>(myRunExitCBList);
}

// Returns WAIT_RUN_EXIT at once when the loop is not running, and 0 for msecs means no time limit.
// With 250 and a loop that keeps running, the waits are about 100, 100 and 50 ms, after which the
// next pass returns WAIT_TIMEDOUT.
OvRobot::WaitResult OvRobot::waitForRunExit(unsigned int msecs)
{
  // The loop may end between the check of the running flag and the start
  // of the wait, and a condition may wake without a broadcast: the wait is
  // cut into slices that look at the flag again.
  const unsigned int slice = 100;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msecs);
  while (isRunning())
  {
    unsigned int waitMs = slice;
    if (msecs != 0)
    {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0)
        return WAIT_TIMEDOUT;
      if (left < static_cast<long>(waitMs))
        waitMs = static_cast<unsigned int>(left);
    }
    int ret = myRunExitCond.timedWait(waitMs);
    // A wake-up and a finished slice are treated alike, because the running flag and the deadline
    // decide the result, not the reason for waking.
    if (ret == 0 || ret == OvCondition::STATUS_WAIT_TIMEDOUT)
      continue;
    if (ret == OvCondition::STATUS_WAIT_INTR)
      return WAIT_INTR;
    OvLog::log(OvLog::Normal, "OvRobot::waitForRunExit: Unknown error while waiting.");
    return WAIT_FAIL;
  }
  return WAIT_RUN_EXIT;
}

void OvRobot::wakeAllWaitingThreads()
{
  wakeAllConnWaitingThreads();
  wakeAllConnOrFailWaitingThreads();
  myRunExitCond.broadcast();
}

void OvRobot::wakeAllRunExitWaitingThreads()
{
  myRunExitCond.broadcast();
}

// --- The task tree ---

OvSyncTask *OvRobot::branch(const char *name)
{
  // There is no tree if the robot was built without the standard parts. The null returned then
  // makes adding a task fail with false and turns removals and lookups into no-ops.
  if (mySyncTaskRoot == nullptr)
    return nullptr;
  return mySyncTaskRoot->findNonRecursive(name);
}

bool OvRobot::addTaskUnder(const char *branchName, const char *name, int priority,
                           OvFunctor *functor, int *state)
{
  OvSyncTask *parent = branch(branchName);
  if (parent == nullptr)
    return false;
  parent->addNewLeaf(name, priority, functor, state);
  return true;
}

bool OvRobot::addUserTask(const char *name, int priority, OvFunctor *functor, int *state)
{
  return addTaskUnder("User Tasks", name, priority, functor, state);
}

bool OvRobot::addSensorInterpTask(const char *name, int priority, OvFunctor *functor, int *state)
{
  return addTaskUnder("Sensor Interp", name, priority, functor, state);
}

void OvRobot::deleteDirectChild(OvSyncTask *parent, OvSyncTask *child)
{
  // The child is null when no task matched, so removing an unknown task does nothing.
  if (parent != nullptr && child != nullptr)
    delete child;
}

void OvRobot::remUserTask(const char *name)
{
  OvSyncTask *parent = branch("User Tasks");
  if (parent != nullptr)
    deleteDirectChild(parent, parent->findNonRecursive(name));
}

void OvRobot::remUserTask(OvFunctor *functor)
{
  OvSyncTask *parent = branch("User Tasks");
  if (parent != nullptr)
    deleteDirectChild(parent, parent->findNonRecursive(functor));
}

void OvRobot::remSensorInterpTask(const char *name)
{
  OvSyncTask *parent = branch("Sensor Interp");
  if (parent != nullptr)
    deleteDirectChild(parent, parent->findNonRecursive(name));
}

void OvRobot::remSensorInterpTask(OvFunctor *functor)
{
  OvSyncTask *parent = branch("Sensor Interp");
  if (parent != nullptr)
    deleteDirectChild(parent, parent->findNonRecursive(functor));
}

OvSyncTask *OvRobot::findUserTask(const char *name)
{
  OvSyncTask *parent = branch("User Tasks");
  // Searches with find, while remUserTask uses findNonRecursive, so do not assume that a task
  // found here can also be removed by that method.
  return (parent != nullptr) ? parent->find(name) : nullptr;
}

OvSyncTask *OvRobot::findUserTask(OvFunctor *functor)
{
  OvSyncTask *parent = branch("User Tasks");
  return (parent != nullptr) ? parent->find(functor) : nullptr;
}

OvSyncTask *OvRobot::findTask(const char *name)
{
  return (mySyncTaskRoot != nullptr) ? mySyncTaskRoot->find(name) : nullptr;
}

OvSyncTask *OvRobot::findTask(OvFunctor *functor)
{
  return (mySyncTaskRoot != nullptr) ? mySyncTaskRoot->find(functor) : nullptr;
}

void OvRobot::logUserTasks()
{
  OvSyncTask *parent = branch("User Tasks");
  if (parent != nullptr)
    parent->log(0);
}

void OvRobot::logAllTasks()
{
  if (mySyncTaskRoot != nullptr)
    mySyncTaskRoot->log(0);
}
