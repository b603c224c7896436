/*
 * Arbitrates which mode of the process drives the robot, and reports the outcome to network
 * clients. A request enters through baseActivate, which queues it when a lock or pending idle work
 * stands in the way, and otherwise deactivates the current mode and makes the caller active.
 * baseDeactivate steps aside when a next mode is marked, or else tries the queue and then the
 * default modes. The two reach each other through the virtual activate and deactivate, so they
 * depend on ourSwitchMutex being recursive. The robot's user task runs the active mode or polls
 * the defaults, and broadcasts changes of the busy state.
 */
#include "OvServerMode.h"

#include <algorithm>

#include "OvNetPacket.h"
#include "OvRobot.h"
#include "OvServerBase.h"
#include "OvServerClient.h"
#include "OvServerModeIdle.h"
#include "OvUtil.h"

// Must stay recursive: baseActivate holds it while it calls the old mode's deactivate, whose
// baseDeactivate, unlockMode and broadcast each lock it again.
OvMutex OvServerMode::ourSwitchMutex;
OvServerMode *OvServerMode::ourActiveMode = nullptr;
// Set only while a switch is under way. A non-null value tells baseDeactivate that a successor is
// chosen, so it must not start a mode from the queue or the defaults.
OvServerMode *OvServerMode::ourNextActiveMode = nullptr;
OvServerMode *OvServerMode::ourLastActiveMode = nullptr;
bool OvServerMode::ourActiveModeLocked = false;
bool OvServerMode::ourActiveModeWillUnlockIfRequested = false;
std::list<OvServerMode *> OvServerMode::ourModes;
std::list<OvServerMode *> OvServerMode::ourDefaultModes;
// Newest request at the front. baseActivate removes a mode before it pushes it, so a mode waits
// here at most once.
std::list<OvServerMode *> OvServerMode::ourRequestedActivateModes;
bool OvServerMode::ourUserTaskAdded = false;
OvRobot *OvServerMode::ourUserTaskRobot = nullptr;
OvGlobalFunctor OvServerMode::ourUserTaskCB(&OvServerMode::modeUserTask);
// Maps a mode's name to the name of a command it added; a mode with several commands has several
// entries.
std::multimap<std::string, std::string> OvServerMode::ourModeDataMap;
OvMutex OvServerMode::ourModeDataMapMutex;
OvGlobalFunctor2<OvServerClient *, OvNetPacket *>
    OvServerMode::ourGetModeDataListCB(&OvServerMode::getModeDataList);
OvGlobalFunctor2<OvServerClient *, OvNetPacket *>
    OvServerMode::ourGetModeInfoCB(&OvServerMode::getModeInfo);
OvGlobalFunctor2<OvServerClient *, OvNetPacket *>
    OvServerMode::ourGetModeBusyCB(&OvServerMode::getModeBusy);
OvGlobalRetFunctor<int>
    OvServerMode::ourActivityTimeCB(&OvServerMode::getActiveModeActivityTimeSecSince);
// This and the two flags below hold what was last broadcast. The pointer is only compared, never
// followed.
OvServerMode *OvServerMode::ourBroadcastActiveMode = nullptr;
bool OvServerMode::ourBroadcastActiveModeLocked = false;
bool OvServerMode::ourBroadcastActiveModeWillUnlockIfRequested = false;
bool OvServerMode::ourIsBusy = false;
// The first server given to any mode. Modes built without a server broadcast through it, and so
// does the static user task.
OvServerBase *OvServerMode::ourServerBase = nullptr;
OvServerMode *OvServerMode::ourIdleMode = nullptr;
OvMutex OvServerMode::ourIdleModeMutex;
// Goes true before the idle mode exists, whereas ourIdleMode is set only once it is fully built.
bool OvServerMode::ourIdleModeCreated = false;

namespace
{
/// Locks the robot the modes drive and the mode's own robot (when another
/// one), which every switch calls into, ahead of the switch mutex.
class RobotsLocker
{
public:
  // With the same robot in both places it is locked once. With shared A and own B the order is A,
  // then B. For the very first mode shared is null and only its own robot is locked.
  RobotsLocker(OvRobot *shared, OvRobot *own) : myShared(shared), myOwn(own == shared ? nullptr : own)
  {
    if (myShared != nullptr)
      myShared->lock();
    if (myOwn != nullptr)
      myOwn->lock();
  }
  // Unlocks in reverse order and through the pointers kept here, so it still releases the right
  // robot after the destructor of the last mode has set ourUserTaskRobot to null.
  ~RobotsLocker()
  {
    if (myOwn != nullptr)
      myOwn->unlock();
    if (myShared != nullptr)
      myShared->unlock();
  }

private:
  OvRobot *myShared;
  OvRobot *myOwn;
};

// Holds the mutex for one scope, so that each early return of a switch releases exactly the level
// it took.
class SwitchLocker
{
public:
  explicit SwitchLocker(OvMutex *mutex) : myMutex(mutex) { myMutex->lock(); }
  ~SwitchLocker() { myMutex->unlock(); }

private:
  OvMutex *myMutex;
};
} // namespace

// Registers the mode and, when it is the first of its kind, sets up the shared user task, the
// server data and the idle mode. A null name becomes an empty string, since a std::string must not
// be built from a null pointer.
OvServerMode::OvServerMode(OvRobot *robot, OvServerBase *server, const char *name)
    : myActivateCallbacks("", OvLog::Verbose),
      myDeactivateCallbacks("", OvLog::Verbose),
      mySingleShotDeactivateCallbacks("", OvLog::Verbose, true),
      myIsActive(false),
      myRobot(robot),
      myServer(server),
      myName(name != nullptr ? name : ""),
      myVerboseLogLevel(OvLog::Normal)
{
  // The lists get their names here and not in the initializer list because they are declared
  // before myName, and members are initialized in order of declaration: myName would not exist
  // yet.
  myActivateCallbacks.setName(("OvServerMode::" + myName + "::myActivateCallbacks").c_str());
  myDeactivateCallbacks.setName(("OvServerMode::" + myName + "::myDeactivateCallbacks").c_str());
  mySingleShotDeactivateCallbacks.setName(
      ("OvServerMode::" + myName + "::mySingleShotDeactivateCallbacks").c_str());
  mySingleShotDeactivateCallbacks.setSingleShot(true);
  myActivityTimeMutex.setLogName(("OvServerMode::" + myName + "::myActivityTimeMutex").c_str());
  ourModeDataMapMutex.setLogName("OvServerMode::ourModeDataMapMutex");
  ourSwitchMutex.setLogName("OvServerMode::ourSwitchMutex");

  // Held to the end of the constructor, past the creation of the idle mode. The idle mode's own
  // pass through this constructor locks ourUserTaskRobot again, so the robot's lock must allow the
  // same thread to take it twice.
  RobotsLocker robots(ourUserTaskRobot, myRobot);
  {
    SwitchLocker switchLock(&ourSwitchMutex);
    ourModes.push_front(this);

    // Runs for the first mode that has a robot. Later modes, the idle mode included, find the flag
    // set, so the task is added to one robot only.
    if (!ourUserTaskAdded && myRobot != nullptr)
    {
      ourUserTaskAdded = true;
      ourUserTaskRobot = myRobot;
      myRobot->addUserTask("server mode", 50, &ourUserTaskCB);
      if (myServer != nullptr)
      {
        myServer->addData("getModeDataList", "Gets the list of commands associated with modes.",
                          &ourGetModeDataListCB, "none",
                          "ubyte4: numData;  repeating numData times, string: mode; string: data",
                          "RobotInfo", "RETURN_SINGLE");
        myServer->addData(
            "getModeInfo",
            "Gets the current mode active and if its locked and will or won't unlock (for lists "
            "of which commands are with which modes use getModeDataList) commands associated "
            "with modes.",
            &ourGetModeInfoCB, "none",
            "string: mode; uByte: locked (1 == locked, 0 == unlocked); uByte: "
            "willUnlockIfRequested (1 == will, 0 == won't)",
            "RobotInfo", "RETURN_SINGLE");
        myServer->addData("modeBusyChanged",
                          "Broadcast when the busy state (non-zero idle time) of the active mode "
                          "changes",
                          &ourGetModeBusyCB, "None", "byte: 1 if busy, 0 if idle", "RobotInfo",
                          "RETURN_SINGLE");
      }
    }
    // Tested apart from the user task, because the first mode with a server need not be the first
    // one with a robot.
    if (ourServerBase == nullptr && myServer != nullptr)
    {
      ourServerBase = myServer;
      // The server's slow/idle thread holds idle work back while the active
      // mode reports activity.
      ourServerBase->setActivityTimeSecSinceFunctor(&ourActivityTimeCB);
    }
  }

  ourIdleModeMutex.lock();
  if (ourIdleMode == nullptr && !ourIdleModeCreated && myRobot != nullptr)
  {
    // Raised before the idle mode is built: that constructor runs through this same code, and
    // without the flag it would create an idle mode of its own, and so on without end. The mutex
    // is released first because the nested call locks it too.
    ourIdleModeCreated = true;
    ourIdleModeMutex.unlock();
    OvServerMode *idle = new OvServerModeIdle(myServer, myRobot);
    SwitchLocker switchLock(&ourSwitchMutex);
    // Published only after construction is complete, so a switch on another thread cannot reach a
    // half-built idle mode.
    ourIdleMode = idle;
  }
  else
  {
    ourIdleModeMutex.unlock();
  }
}

// Takes the mode out of the shared state and, when only the idle mode remains, deletes that as
// well. Derived parts are already gone here, so a mode has to stop its own work before this runs.
OvServerMode::~OvServerMode()
{
  OvRobot *taskRobot = ourUserTaskRobot;
  RobotsLocker robots(taskRobot, myRobot);
  OvServerMode *idleToDelete = nullptr;
  {
    SwitchLocker switchLock(&ourSwitchMutex);
    leaveStaticLists();
    // Once only the idle mode is left nothing uses it any more: it goes,
    // and the shared state starts afresh for the next first mode.
    if (this != ourIdleMode && ourIdleMode != nullptr && ourModes.size() == 1 &&
        ourModes.front() == ourIdleMode)
      idleToDelete = ourIdleMode;
  }
  // Done with the switch mutex released, as the idle mode's destructor enters this same code and
  // takes the robot locks and then the mutex in the usual order.
  delete idleToDelete;

  SwitchLocker switchLock(&ourSwitchMutex);
  // When the idle mode was deleted just above, its destructor has already done this reset. The
  // second pass then does no harm: ourUserTaskAdded is false, so the task is not removed twice,
  // and the rest only writes the same starting values again.
  if (ourModes.empty())
  {
    if (ourUserTaskAdded && ourUserTaskRobot != nullptr)
      ourUserTaskRobot->remUserTask(&ourUserTaskCB);
    ourUserTaskAdded = false;
    ourUserTaskRobot = nullptr;
    if (ourServerBase != nullptr)
      ourServerBase->setActivityTimeSecSinceFunctor(nullptr);
    ourServerBase = nullptr;
    ourIsBusy = false;
    ourBroadcastActiveMode = nullptr;
    ourBroadcastActiveModeLocked = false;
    ourBroadcastActiveModeWillUnlockIfRequested = false;
    ourActiveModeLocked = false;
    ourActiveModeWillUnlockIfRequested = false;
    ourModeDataMapMutex.lock();
    ourModeDataMap.clear();
    ourModeDataMapMutex.unlock();
    ourIdleModeMutex.lock();
    ourIdleMode = nullptr;
    ourIdleModeCreated = false;
    ourIdleModeMutex.unlock();
  }
}

void OvServerMode::leaveStaticLists()
{
  removeFromList(&ourModes, this);
  removeFromList(&ourDefaultModes, this);
  removeFromList(&ourRequestedActivateModes, this);
  // The lock flags belong to the active mode, so they are cleared along with it; otherwise the
  // next mode would appear locked without having asked for it.
  if (ourActiveMode == this)
  {
    ourActiveMode = nullptr;
    ourActiveModeLocked = false;
    ourActiveModeWillUnlockIfRequested = false;
  }
  if (ourNextActiveMode == this)
    ourNextActiveMode = nullptr;
  if (ourLastActiveMode == this)
    ourLastActiveMode = nullptr;
  // A mode created later could be given the same address and would then compare equal to the one
  // last broadcast.
  if (ourBroadcastActiveMode == this)
    ourBroadcastActiveMode = nullptr;
  // The idle mode remembers which mode it interrupted. That pointer is cleared so that it does not
  // outlive the mode.
  if (ourIdleMode != nullptr && ourIdleMode != this)
  {
    OvServerModeIdle *idle = dynamic_cast<OvServerModeIdle *>(ourIdleMode);
    if (idle != nullptr && idle->getModeInterrupted() == this)
      idle->setModeInterrupted(nullptr);
  }
  if (this == ourIdleMode)
  {
    ourIdleModeMutex.lock();
    ourIdleMode = nullptr;
    ourIdleModeMutex.unlock();
  }
  ourModeDataMapMutex.lock();
  // The map is keyed by name, not by object, and erase drops all entries of that name. With two
  // modes called "a", the commands stay listed until the second one goes. This mode has already
  // left ourModes and so does not count itself.
  bool sameNameLeft = false;
  for (OvServerMode *mode : ourModes)
    if (mode->myName == myName)
      sameNameLeft = true;
  if (!sameNameLeft)
    ourModeDataMap.erase(myName);
  ourModeDataMapMutex.unlock();
}

void OvServerMode::removeFromList(std::list<OvServerMode *> *list, OvServerMode *mode)
{
  // Takes out every occurrence, so a mode added twice as a default is gone after one call. A mode
  // that is not in the list changes nothing.
  list->remove(mode);
}

void OvServerMode::forceUnlock()
{
  OvLog::log(OvLog::Terse, "Mode %s being forcibly unlocked", myName.c_str());
  unlockMode();
}

// Decides in a fixed order: a lock held by another mode first, then pending idle work, then the
// actual switch. A false result means that the caller must not start its work now; the queue may
// call its activate again later.
bool OvServerMode::baseActivate()
{
  RobotsLocker robots(ourUserTaskRobot, myRobot);
  SwitchLocker switchLock(&ourSwitchMutex);

  // Another mode is locked in: wait in the queue and ask it to give way.
  if (ourActiveMode != nullptr && ourActiveMode != this && ourActiveModeLocked)
  {
    OvLog::log(myVerboseLogLevel, "Could not switch to %s mode because of lock.",
               myName.c_str());
    OvLog::log(myVerboseLogLevel, "Removing this (%s) from requested activate modes",
               myName.c_str());
    // Removing first moves a repeated request to the front instead of doubling it: with the queue
    // [b, a], a new request from a gives [a, b].
    removeFromList(&ourRequestedActivateModes, this);
    OvLog::log(myVerboseLogLevel,
               "Mode %s wants to be activated, adding to requested activate modes.",
               myName.c_str());
    ourRequestedActivateModes.push_front(this);
    // The active mode may give way inside this call, in which case its baseDeactivate can already
    // start this mode through the queue. The outer call still returns false, so the mode's work is
    // started once, by the nested activate.
    ourActiveMode->requestUnlock();
    return false;
  }

  // Idle processing takes the robot first.
  OvServerBase *server = myServer != nullptr ? myServer : ourServerBase;
  // The idle mode is exempt from this test; otherwise its own activation further down would be
  // turned away by the very work it is meant to handle.
  if (this != ourIdleMode && ourIdleMode != nullptr && server != nullptr &&
      server->idleProcessingPending())
  {
    if (ourActiveMode == ourIdleMode)
    {
      OvLog::log(myVerboseLogLevel,
                 "Since idle already active didn't set nextActiveMode when mode %s tried to "
                 "activate, just returning",
                 myName.c_str());
      return false;
    }
    // Marked before the running mode is deactivated, so that its baseDeactivate returns early and
    // does not hand the robot to a queued or default mode in between.
    ourNextActiveMode = ourIdleMode;
    if (ourActiveMode != nullptr)
      OvLog::log(myVerboseLogLevel,
                 "Setting nextActiveMode explicitly to idle mode from mode %s trying to "
                 "activate while %s is active",
                 myName.c_str(), ourActiveMode->getName());
    else
      OvLog::log(myVerboseLogLevel,
                 "Setting nextActiveMode explicitly to idle mode from mode %s trying to "
                 "activate while no mode is active",
                 myName.c_str());
    if (ourActiveMode != nullptr && ourActiveMode != ourIdleMode)
    {
      // Has to be noted before deactivate, which clears ourActiveMode.
      OvServerModeIdle *idle = dynamic_cast<OvServerModeIdle *>(ourIdleMode);
      if (idle != nullptr)
        idle->setModeInterrupted(ourActiveMode);
      ourActiveMode->deactivate();
    }
    OvLog::log(myVerboseLogLevel, "Removing this (%s) from requested activate modes",
               myName.c_str());
    removeFromList(&ourRequestedActivateModes, this);
    OvLog::log(myVerboseLogLevel,
               "Mode %s wants to be activated, denying for now because of idle, but adding "
               "to requested activate modes",
               myName.c_str());
    // Left waiting in the queue, from which the idle mode's baseDeactivate picks it up when the
    // idle work is over.
    ourRequestedActivateModes.push_front(this);
    ourIdleMode->activate();
    return false;
  }

  // As with idle above, the mark makes the old mode's baseDeactivate stop early. It also has this
  // mode removed from the queue there, so that it is not activated a second time later on.
  ourNextActiveMode = this;
  if (ourActiveMode != nullptr)
    OvLog::log(myVerboseLogLevel, "Setting nextActiveMode to mode %s (ourActiveMode %s)",
               myName.c_str(), ourActiveMode->getName());
  else
    OvLog::log(myVerboseLogLevel, "Setting nextActiveMode to mode %s (ourActiveMode NULL)",
               myName.c_str());
  if (ourActiveMode != nullptr)
    ourActiveMode->deactivate();
  myIsActive = true;
  // Starts the activity clock anew, so the mode counts as busy from its first moment and idle work
  // is not let in on the strength of an old time.
  setActivityTimeToNow();
  ourLastActiveMode = ourActiveMode;
  ourActiveMode = this;
  ourNextActiveMode = nullptr;
  OvLog::log(myVerboseLogLevel, "Setting nextActiveMode to NULL");
  // Ends any motion left over from before, ahead of the callbacks and of the work the mode starts
  // once this returns true.
  if (myRobot != nullptr)
  {
    myRobot->stop();
    myRobot->clearDirectMotion();
  }
  // Called with the robot locks and the switch mutex held; a callback that waits for another
  // thread needing either of them would hang.
  myActivateCallbacks.invoke();
  OvLog::log(myVerboseLogLevel, "Activated %s mode", myName.c_str());
  checkBroadcastModeInfoPacket();
  return true;
}

// Gives up the active place and then looks for a successor: the queue from newest to oldest, and
// after it the default modes. Because a successor may become active inside this call, a mode has
// to finish stopping its own work before calling it.
void OvServerMode::baseDeactivate()
{
  RobotsLocker robots(ourUserTaskRobot, myRobot);
  SwitchLocker switchLock(&ourSwitchMutex);

  // Must come before myIsActive is cleared, since unlockMode acts only on a mode that is still
  // active. It leaves the lock flags false for whoever comes next.
  if (ourActiveMode == this && ourActiveModeLocked)
    unlockMode();
  myIsActive = false;
  if (ourActiveMode == this)
  {
    ourLastActiveMode = this;
    ourActiveMode = nullptr;
  }
  // Callbacks run when ourActiveMode is already null but before a successor is sought, so they see
  // the gap between two modes.
  myDeactivateCallbacks.invoke();
  mySingleShotDeactivateCallbacks.invoke();
  OvLog::log(myVerboseLogLevel, "Deactivated %s mode", myName.c_str());

  // A switch is under way: the newcomer takes over, nothing else starts.
  if (ourNextActiveMode != nullptr)
  {
    OvLog::log(myVerboseLogLevel,
               "Our next active mode %s, removing it from requested activate modes",
               ourNextActiveMode->getName());
    removeFromList(&ourRequestedActivateModes, ourNextActiveMode);
    OvLog::log(myVerboseLogLevel, "Deactivate %s mode returns (3)", myName.c_str());
    return;
  }

  OvLog::log(myVerboseLogLevel, "No next active mode %s", myName.c_str());
  // Each round either returns or takes one entry off the front, so a mode that declines to start
  // does not keep the loop going. With the queue [c, b], if c does not become active it is popped
  // and b is tried.
  while (!ourRequestedActivateModes.empty())
  {
    OvServerMode *front = ourRequestedActivateModes.front();
    OvLog::log(myVerboseLogLevel, "Trying to activate %s", front->getName());
    front->activate();
    // The front mode met pending idle work: baseActivate put it back at the front and started the
    // idle mode instead. Popping now would lose that request.
    if (ourActiveMode != nullptr && ourActiveMode == ourIdleMode)
    {
      OvLog::log(myVerboseLogLevel,
                 "Idle mode activated instead, so leaving the requestedActivateModes alone");
      return;
    }
    // A mode that did start is still at the front, because nothing was active and so no nested
    // baseDeactivate removed it.
    if (!ourRequestedActivateModes.empty())
    {
      OvLog::log(myVerboseLogLevel, "Popping front of requested activate modes (%s)",
                 ourRequestedActivateModes.front()->getName());
      ourRequestedActivateModes.pop_front();
    }
    // One mode has won and the others are told that their wait is over. With [c, b] and c started,
    // c has been popped and b gets activationDenied.
    if (ourActiveMode != nullptr)
    {
      OvLog::log(myVerboseLogLevel,
                 "and did, clearing requested activate modes (size = %i)",
                 static_cast<int>(ourRequestedActivateModes.size()));
      // A denied mode may ask again from activationDenied: the list is taken
      // first so that such a request is not lost among the denials.
      std::list<OvServerMode *> denied;
      denied.swap(ourRequestedActivateModes);
      for (OvServerMode *mode : denied)
        mode->activationDenied();
      OvLog::log(myVerboseLogLevel, "Deactivate %s mode returns (1)", myName.c_str());
      return;
    }
  }

  OvLog::log(myVerboseLogLevel,
             "Deactivate did not activate any modes, clearing requested activate modes "
             "(size = %i)",
             static_cast<int>(ourRequestedActivateModes.size()));
  {
    std::list<OvServerMode *> denied;
    denied.swap(ourRequestedActivateModes);
    for (OvServerMode *mode : denied)
      mode->activationDenied();
  }

  // A checkDefault may change the default list: walk a copy.
  std::list<OvServerMode *> defaults = ourDefaultModes;
  for (OvServerMode *mode : defaults)
  {
    if (ourActiveMode != nullptr)
      break;
    // An earlier checkDefault may have removed or destroyed this mode. The pointer is looked up in
    // the live list before it is followed, as the copy would still hold it.
    if (std::find(ourDefaultModes.begin(), ourDefaultModes.end(), mode) == ourDefaultModes.end())
      continue;
    OvLog::log(myVerboseLogLevel, "Checking default on %s mode", mode->getName());
    mode->checkDefault();
    if (ourActiveMode != nullptr)
    {
      OvLog::log(myVerboseLogLevel, "Deactivate %s mode returns (2)", myName.c_str());
      return;
    }
  }
  OvLog::log(myVerboseLogLevel, "Deactivate %s mode returns (3)", myName.c_str());
}

// Only the active mode can lock itself in; a call from any other mode is logged and changes
// nothing. Locking again simply replaces the willUnlockIfRequested flag.
void OvServerMode::lockMode(bool willUnlockIfRequested)
{
  SwitchLocker switchLock(&ourSwitchMutex);
  if (myIsActive && ourActiveMode == this)
  {
    ourActiveModeLocked = true;
    ourActiveModeWillUnlockIfRequested = willUnlockIfRequested;
    OvLog::log(myVerboseLogLevel, "Locked into %s mode, will unlock %s", myName.c_str(),
               OvUtil::convertBool(willUnlockIfRequested));
    checkBroadcastModeInfoPacket();
  }
  else
  {
    OvLog::log(myVerboseLogLevel,
               "OvServerMode::lockMode: mode %s could not lock because it is not active",
               myName.c_str());
  }
}

void OvServerMode::unlockMode()
{
  SwitchLocker switchLock(&ourSwitchMutex);
  if (myIsActive && ourActiveMode == this)
  {
    ourActiveModeLocked = false;
    ourActiveModeWillUnlockIfRequested = false;
    OvLog::log(myVerboseLogLevel, "Unlocked from %s mode", myName.c_str());
    checkBroadcastModeInfoPacket();
  }
  else
  {
    OvLog::log(myVerboseLogLevel,
               "OvServerMode::unlockMode: mode %s could not unlock because it is not locked",
               myName.c_str());
  }
}

bool OvServerMode::willUnlockIfRequested()
{
  SwitchLocker switchLock(&ourSwitchMutex);
  // The flag matters only under a lock: after lockMode(true) this is true, after lockMode(false)
  // it is false, and after unlockMode it is true again.
  return ourActiveMode == nullptr || !ourActiveModeLocked || ourActiveModeWillUnlockIfRequested;
}

void OvServerMode::addAsDefaultMode(int position)
{
  SwitchLocker switchLock(&ourSwitchMutex);
  OvLog::log(myVerboseLogLevel, "Mode %s added as default mode", myName.c_str());
  // Order decides priority, as the defaults are asked from the front and the first to become
  // active ends the round.
  if (position == 2)
  {
    ourDefaultModes.push_back(this);
    return;
  }
  if (position != 1)
    OvLog::log(OvLog::Terse, "OvServerMode::addAsDefaultMode: bad list position.");
  ourDefaultModes.push_front(this);
}

bool OvServerMode::addModeData(const char *name, const char *description,
                               OvFunctor2<OvServerClient *, OvNetPacket *> *functor,
                               const char *argumentDescription, const char *returnDescription,
                               const char *commandGroup, const char *dataFlags)
{
  // Without a server, or when the server refuses the data, nothing is listed, so getModeDataList
  // names only commands that were accepted.
  if (myServer == nullptr ||
      !myServer->addData(name, description, functor, argumentDescription, returnDescription,
                         commandGroup, dataFlags))
  {
    OvLog::log(OvLog::Normal, "OvServerMode %s: Could not add mode data %s", myName.c_str(),
               name != nullptr ? name : "");
    return false;
  }
  ourModeDataMapMutex.lock();
  ourModeDataMap.insert(std::make_pair(myName, std::string(name)));
  ourModeDataMapMutex.unlock();
  return true;
}

OvTime OvServerMode::getActivityTime()
{
  // Copied under the mutex so that a reader on another thread does not see a time that is half
  // written.
  myActivityTimeMutex.lock();
  OvTime copy = myActivityTime;
  myActivityTimeMutex.unlock();
  return copy;
}

void OvServerMode::setActivityTimeToNow()
{
  myActivityTimeMutex.lock();
  myActivityTime.setToNow();
  myActivityTimeMutex.unlock();
}

// Keeps the switch mutex while it reads the time, so the active mode cannot leave the shared state
// and be destroyed in between. The mode's activity time mutex is taken inside it, in the
// documented order.
int OvServerMode::getActiveModeActivityTimeSecSince()
{
  SwitchLocker switchLock(&ourSwitchMutex);
  if (ourActiveMode == nullptr)
    return -1;
  return ourActiveMode->getActivityTime().elapsedSec();
}

OvServerMode *OvServerMode::getActiveMode()
{
  // The lock covers only the reading of the pointer; the mode may be switched out as soon as this
  // returns.
  SwitchLocker switchLock(&ourSwitchMutex);
  return ourActiveMode;
}

OvServerMode *OvServerMode::getLastActiveMode()
{
  SwitchLocker switchLock(&ourSwitchMutex);
  return ourLastActiveMode;
}

OvServerMode *OvServerMode::getIdleMode()
{
  SwitchLocker switchLock(&ourSwitchMutex);
  return ourIdleMode;
}

bool OvServerMode::isActiveModeLocked()
{
  SwitchLocker switchLock(&ourSwitchMutex);
  return ourActiveModeLocked;
}

std::list<OvServerMode *> OvServerMode::getRequestedActivateModes()
{
  SwitchLocker switchLock(&ourSwitchMutex);
  return ourRequestedActivateModes;
}

std::list<OvServerMode *> OvServerMode::getModes()
{
  SwitchLocker switchLock(&ourSwitchMutex);
  return ourModes;
}

std::list<OvServerMode *> OvServerMode::getDefaultModes()
{
  SwitchLocker switchLock(&ourSwitchMutex);
  return ourDefaultModes;
}

bool OvServerMode::isBusy()
{
  SwitchLocker switchLock(&ourSwitchMutex);
  return ourIsBusy;
}

void OvServerMode::addActivateCallback(OvFunctor *functor, int position)
{
  myActivateCallbacks.add(functor, position);
}

void OvServerMode::remActivateCallback(OvFunctor *functor)
{
  myActivateCallbacks.remove(functor);
}

void OvServerMode::addDeactivateCallback(OvFunctor *functor, int position)
{
  myDeactivateCallbacks.add(functor, position);
}

void OvServerMode::remDeactivateCallback(OvFunctor *functor)
{
  myDeactivateCallbacks.remove(functor);
}

// These run after the ordinary deactivate callbacks, under the same locks.
void OvServerMode::addSingleShotDeactivateCallback(OvFunctor *functor, int position)
{
  mySingleShotDeactivateCallbacks.add(functor, position);
}

void OvServerMode::remSingleShotDeactivateCallback(OvFunctor *functor)
{
  mySingleShotDeactivateCallbacks.remove(functor);
}

// Reads the switching state without locking, so the caller must hold the switch mutex. The order
// of the fields has to match the return description published for "getModeInfo", since both
// replies and broadcasts are built here. With no active mode the name is empty.
void OvServerMode::buildModeInfoPacket(OvNetPacket *packet)
{
  packet->strToBuf(ourActiveMode != nullptr ? ourActiveMode->getName() : "");
  packet->uByteToBuf(ourActiveModeLocked ? 1 : 0);
  packet->uByteToBuf(ourActiveModeWillUnlockIfRequested ? 1 : 0);
}

void OvServerMode::checkBroadcastModeInfoPacket()
{
  SwitchLocker switchLock(&ourSwitchMutex);
  // Several steps of a switch call this, and only a real change is sent: a second lockMode(false)
  // in a row finds all three values equal and returns.
  if (ourActiveMode == ourBroadcastActiveMode &&
      ourActiveModeLocked == ourBroadcastActiveModeLocked &&
      ourActiveModeWillUnlockIfRequested == ourBroadcastActiveModeWillUnlockIfRequested)
    return;
  OvServerBase *server = myServer != nullptr ? myServer : ourServerBase;
  if (server != nullptr)
  {
    OvNetPacket sending(OvServerBase::PACKET_BUFFER_SIZE);
    buildModeInfoPacket(&sending);
    server->broadcastPacketTcp(&sending, "getModeInfo");
  }
  // Recorded even when there is no server to send through.
  ourBroadcastActiveMode = ourActiveMode;
  ourBroadcastActiveModeLocked = ourActiveModeLocked;
  ourBroadcastActiveModeWillUnlockIfRequested = ourActiveModeWillUnlockIfRequested;
}

void OvServerMode::getModeDataList(OvServerClient *client, OvNetPacket *)
{
  if (client == nullptr)
    return;
  OvNetPacket sending(OvServerBase::PACKET_BUFFER_SIZE);
  ourModeDataMapMutex.lock();
  // The count is written under the same lock as the entries, so the two agree. It counts commands,
  // not modes: two modes with two commands each give 4.
  sending.uByte4ToBuf(static_cast<unsigned int>(ourModeDataMap.size()));
  for (const auto &entry : ourModeDataMap)
  {
    sending.strToBuf(entry.first.c_str());
    sending.strToBuf(entry.second.c_str());
  }
  // Released before sending, so that a slow client does not hold up threads that need the map.
  ourModeDataMapMutex.unlock();
  client->sendPacketTcp(&sending);
}

void OvServerMode::getModeInfo(OvServerClient *client, OvNetPacket *)
{
  if (client == nullptr)
    return;
  OvNetPacket sending(OvServerBase::PACKET_BUFFER_SIZE);
  ourSwitchMutex.lock();
  buildModeInfoPacket(&sending);
  ourSwitchMutex.unlock();
  client->sendPacketTcp(&sending);
}

// Answers a request for "modeBusyChanged" with the value last computed by modeUserTask, so it can
// lag behind by one robot cycle.
void OvServerMode::getModeBusy(OvServerClient *client, OvNetPacket *)
{
  if (client == nullptr)
    return;
  OvNetPacket sending(OvServerBase::PACKET_BUFFER_SIZE);
  ourSwitchMutex.lock();
  sending.byteToBuf(ourIsBusy ? 1 : 0);
  ourSwitchMutex.unlock();
  client->sendPacketTcp(&sending);
}

void OvServerMode::modeUserTask()
{
  // Called with the robot already locked, which keeps the order of robot before switch mutex for
  // any activation that starts from here.
  SwitchLocker switchLock(&ourSwitchMutex);
  if (ourActiveMode != nullptr)
  {
    ourActiveMode->userTask();
  }
  else
  {
    std::list<OvServerMode *> defaults = ourDefaultModes;
    for (OvServerMode *mode : defaults)
    {
      // Stops at the first default that takes over. As in baseDeactivate, a copy is walked and
      // each mode is looked up again before use.
      if (ourActiveMode != nullptr)
        break;
      if (std::find(ourDefaultModes.begin(), ourDefaultModes.end(), mode) ==
          ourDefaultModes.end())
        continue;
      OvLog::log(OvLog::Terse, "Checking default on %s mode", mode->getName());
      mode->checkDefault();
      if (ourActiveMode != nullptr)
      {
        OvLog::log(OvLog::Normal, "Activated %s mode as default", mode->getName());
        break;
      }
    }
  }

  // Whole seconds are compared, so activity 0.4 s ago gives 0 and counts as busy, while 1.2 s ago
  // gives 1 and does not. It is worked out after the code above, so a default mode activated in
  // this cycle is included.
  const bool busy = (ourActiveMode != nullptr && getActiveModeActivityTimeSecSince() == 0);
  // Clients hear only of changes, not of every cycle.
  if (busy != ourIsBusy)
  {
    ourIsBusy = busy;
    if (ourServerBase != nullptr)
    {
      OvNetPacket sending(OvServerBase::PACKET_BUFFER_SIZE);
      sending.byteToBuf(busy ? 1 : 0);
      ourServerBase->broadcastPacketTcp(&sending, "modeBusyChanged");
    }
  }
}
