/*
 * Wraps a pthread mutex with status codes, log lines and warnings about slow locking. The pthread
 * mutex is recursive whatever kind was asked for; the non-recursive kind is enforced by a mark
 * that lock and tryLock check once they hold the mutex and that unlock clears before releasing it.
 * With unlock warnings on, lock also stamps a time from which unlock works out how long the mutex
 * was held. Messages go through OvLog::logNoLock, because the log itself locks an OvMutex and a
 * locking log call here would come back into this code.
 */
#include "OvMutex.h"

#include <optional>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#include "OvLog.h"

#include "Orvo.h"
#include "OvFunctor.h"
#include "OvThread.h"

// Both limits are in seconds and shared by all mutexes; 0 turns the warning off.
double OvMutex::ourLockWarningSeconds = 0;
double OvMutex::ourUnlockWarningSeconds = 0;
// When set, it is invoked in place of Orvo::shutdown on a forbidden second lock; the program exits
// afterwards either way.
OvFunctor *OvMutex::ourNonRecursiveDeadlockFunctor = nullptr;

namespace
{
// The calling thread as the log lines name it, asked without a lock: a line
// about a lock that failed must not lock again, and the registry's own
// mutex is one of those that can fail (once it went with the program's
// statics while a thread still ran).
const char *threadName()
{
  return OvThread::getThisThreadNameNoLock();
}

// The calling thread's identifier as the log lines show it, 0 for a thread
// that did not start through OvThread.
int threadNumber()
{
  return static_cast<int>(static_cast<uintptr_t>(OvThread::getThisThreadNoLock()));
}
} // namespace

OvMutex::OvMutex(bool recursive)
    : myFailedInit(false), myLog(false), myNonRecursive(!recursive),
      myWasAlreadyLocked(false), myFirstLock(true)
{
  // A failure does not stop construction: myFailedInit stays set, and lock, tryLock and unlock
  // then return STATUS_FAILED_INIT without touching the pthread mutex.
  if (!initMutex())
    OvLog::logNoLock(OvLog::Terse, "OvMutex::OvMutex: Failed to initialize mutex");
}

// The copy gets a fresh, unlocked mutex and takes over only the log settings, since a pthread
// mutex must not be copied and the original may be held at that moment.
OvMutex::OvMutex(const OvMutex &other)
    : myFailedInit(false), myLog(other.myLog), myLogName(other.myLogName),
      myNonRecursive(false), myWasAlreadyLocked(false), myFirstLock(true)
{
  // Holders of a copied object relock re-entrantly just as with the
  // original, so the copy gets the recursive kind too.
  if (!initMutex())
    OvLog::logNoLock(OvLog::Terse, "OvMutex::OvMutex: Failed to initialize mutex");
}

// Each side keeps its own mutex, kind and lock state; only the log settings are assigned.
OvMutex &OvMutex::operator=(const OvMutex &other)
{
  if (this != &other)
  {
    myLog = other.myLog;
    myLogName = other.myLogName;
  }
  return *this;
}

bool OvMutex::initMutex()
{
  pthread_mutexattr_t attr;
  if (pthread_mutexattr_init(&attr) != 0)
  {
    myFailedInit = true;
    return false;
  }
  // Needed for the non-recursive kind too: a second lock by the same thread then returns and can
  // be reported by checkNonRecursive, where a plain mutex would hang.
  int ret = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  if (ret == 0)
    ret = pthread_mutex_init(&myMutex, &attr);
  // The attributes are read only during the init, so they can go whether it succeeded or not.
  pthread_mutexattr_destroy(&attr);
  if (ret != 0)
  {
    myFailedInit = true;
    return false;
  }
  return true;
}

OvMutex::~OvMutex()
{
  // A mutex that was never initialised must not be passed to pthread_mutex_destroy.
  if (myFailedInit)
    return;
  int ret = pthread_mutex_destroy(&myMutex);
  if (ret == EBUSY)
    OvLog::logNoLock(OvLog::Verbose,
                     "OvMutex::~OvMutex: Failed to destroy mutex %s. A thread is currently blocked waiting for this mutex.",
                     myLogName.c_str());
  else if (ret != 0)
    OvLog::logNoLock(OvLog::Terse,
                     "OvMutex::~OvMutex: Failed to destroy mutex %s. Unknown error.",
                     myLogName.c_str());
}

void OvMutex::setLogName(const char *logName)
{
  // A std::string cannot be assigned from a null pointer, so null clears the name.
  myLogName = logName != nullptr ? logName : "";
}

// Runs with the mutex held, so the mark needs no lock of its own. The first lock sets it and
// unlock clears it; as other threads cannot get this far in between, a mark found set means that
// the holder itself has locked again.
void OvMutex::checkNonRecursive()
{
  if (!myNonRecursive)
    return;
  if (!myWasAlreadyLocked)
  {
    myWasAlreadyLocked = true;
    return;
  }
  if (ourNonRecursiveDeadlockFunctor != nullptr)
  {
    OvLog::logNoLock(OvLog::Terse,
                     "OvMutex: '%s' tried to lock recursively even though it is nonrecursive, from thread '%s' %d pid %d, invoking functor '%s'",
                     myLogName.c_str(), threadName(), threadNumber(),
                     static_cast<int>(getpid()),
                     ourNonRecursiveDeadlockFunctor->getName());
    ourNonRecursiveDeadlockFunctor->invoke();
  }
  else
  {
    OvLog::logNoLock(OvLog::Terse,
                     "OvMutex: '%s' tried to lock recursively even though it is nonrecursive, from thread '%s' %d pid %d, calling Orvo::shutdown",
                     myLogName.c_str(), threadName(), threadNumber(),
                     static_cast<int>(getpid()));
    Orvo::shutdown();
  }
  // Both branches end here, so a forbidden second lock never returns to its caller.
  exit(255);
}

int OvMutex::lock()
{
  // The clock is read only while lock warnings are on: locking is frequent
  // and nearly always quick.
  std::optional<OvTime> start;
  if (ourLockWarningSeconds > 0)
    start.emplace();
  if (myLog)
    OvLog::logNoLock(OvLog::Terse, "Locking '%s' from thread '%s' %d pid %d",
                     myLogName.c_str(), threadName(), threadNumber(),
                     static_cast<int>(getpid()));
  if (myFailedInit)
  {
    OvLog::logNoLock(OvLog::Terse,
                     "OvMutex::lock: Initialization of mutex '%s' from thread ('%s' %d pid %d) failed, failed lock",
                     myLogName.c_str(), threadName(), threadNumber(),
                     static_cast<int>(getpid()));
    OvLog::logNoLock(OvLog::Terse, "OvMutex::lock: Initialization of mutex failed, failed lock");
    return STATUS_FAILED_INIT;
  }
  // A repeated lock by the holder succeeds at once and is counted; the mutex is free for others
  // only after as many unlocks.
  int ret = pthread_mutex_lock(&myMutex);
  if (ret != 0)
  {
    if (ret == EDEADLK)
    {
      OvLog::logNoLock(OvLog::Terse,
                       "OvMutex::lock: Trying to lock mutex '%s' from thread ('%s' %d pid %d) which is already locked by this thread",
                       myLogName.c_str(), threadName(), threadNumber(),
                       static_cast<int>(getpid()));
      return STATUS_ALREADY_LOCKED;
    }
    OvLog::logNoLock(OvLog::Terse,
                     "OvMutex::lock: Failed to lock mutex ('%s') from thread ('%s' %d pid %d) due to an unknown error",
                     myLogName.c_str(), threadName(), threadNumber(),
                     static_cast<int>(getpid()));
    return STATUS_FAILED;
  }
  checkNonRecursive();
  // start is tested as well because the warnings may have been switched on while this thread was
  // waiting, in which case no start time was taken.
  if (ourLockWarningSeconds > 0 && start)
  {
    int elapsed = start->elapsedMsec();
    // Milliseconds are compared as seconds: with a limit of 1.5, a wait of 1500 ms gives 1.5 and
    // is logged as "took 1.500 sec".
    if (elapsed / 1000.0 >= ourLockWarningSeconds)
      OvLog::logNoLock(OvLog::Normal,
                       "LockWarning: locking '%s' from thread '%s' %d pid %d took %.3f sec",
                       myLogName.c_str(), threadName(), threadNumber(),
                       static_cast<int>(getpid()), elapsed / 1000.0);
  }
  if (ourUnlockWarningSeconds > 0)
  {
    // Stamped only while holding the mutex. A repeated lock by the holder stamps it anew, so the
    // held time counts from the latest lock.
    myLockTime.setToNow();
    myFirstLock = false;
  }
  return 0;
}

int OvMutex::tryLock()
{
  if (myFailedInit)
  {
    OvLog::logNoLock(OvLog::Terse,
                     "OvMutex::trylock: Initialization of mutex '%s' from thread ('%s' %d pid %d) failed, failed trylock",
                     myLogName.c_str(), threadName(), threadNumber(),
                     static_cast<int>(getpid()));
    return STATUS_FAILED_INIT;
  }
  if (myLog)
    OvLog::logNoLock(OvLog::Terse, "Try locking %s from thread %s %d pid %d",
                     myLogName.c_str(), threadName(), threadNumber(),
                     static_cast<int>(getpid()));
  int ret = pthread_mutex_trylock(&myMutex);
  if (ret == 0)
  {
    // A try by the thread that already holds the mutex succeeds too, so for the non-recursive kind
    // it ends the program here and does not return STATUS_ALREADY_LOCKED.
    checkNonRecursive();
    if (myLog)
      OvLog::logNoLock(OvLog::Terse, "Try locked '%s' from thread '%s' %d pid %d",
                       myLogName.c_str(), threadName(), threadNumber(),
                       static_cast<int>(getpid()));
    return 0;
  }
  // Another thread holds the mutex. That is a normal outcome of a try, so it is logged only when
  // logging is on for this mutex.
  if (ret == EBUSY)
  {
    if (myLog)
      OvLog::logNoLock(OvLog::Terse, "OvMutex::tryLock: Mutex %s is already locked",
                       myLogName.c_str());
    return STATUS_ALREADY_LOCKED;
  }
  OvLog::logNoLock(OvLog::Terse,
                   "OvMutex::trylock: Failed to trylock a mutex ('%s') from thread ('%s' %d pid %d) due to an unknown error",
                   myLogName.c_str(), threadName(), threadNumber(),
                   static_cast<int>(getpid()));
  return STATUS_FAILED;
}

int OvMutex::unlock()
{
  if (myLog)
    OvLog::logNoLock(OvLog::Terse, "Unlocking '%s' from thread '%s' %d pid %d",
                     myLogName.c_str(), threadName(), threadNumber(),
                     static_cast<int>(getpid()));
  // Done before the release, while the stamp still belongs to this thread. myFirstLock skips the
  // check when no lock has stamped a time yet, for instance when the warnings were switched on
  // after the mutex was locked.
  if (ourUnlockWarningSeconds > 0 && !myFirstLock)
  {
    int held = myLockTime.elapsedMsec();
    if (held / 1000.0 >= ourUnlockWarningSeconds)
      OvLog::logNoLock(OvLog::Normal,
                       "LockWarning: unlocking '%s' from thread ('%s' %d pid %d) was locked for %.3f sec",
                       myLogName.c_str(), threadName(), threadNumber(),
                       static_cast<int>(getpid()), held / 1000.0);
  }
  if (myFailedInit)
  {
    OvLog::logNoLock(OvLog::Terse,
                     "OvMutex::unlock: Initialization of mutex '%s' from thread '%s' %d pid %d failed, failed unlock",
                     myLogName.c_str(), threadName(), threadNumber(),
                     static_cast<int>(getpid()));
    return STATUS_FAILED_INIT;
  }
  // Nothing of the mutex is touched once it is released: the thread that
  // locks it next may own the object it lives in and free it at once.
  const bool nonRecursive = myNonRecursive;
  const bool wasAlreadyLocked = myWasAlreadyLocked;
  if (nonRecursive)
    myWasAlreadyLocked = false;
  int ret = pthread_mutex_unlock(&myMutex);
  if (ret == 0)
    return 0;
  // After a failed release the mutex is still with its holder, so the mark is put back; otherwise
  // the holder's next lock would pass as a first one.
  if (nonRecursive)
    myWasAlreadyLocked = wasAlreadyLocked;
  // The recursive type checks ownership, so an unlock by a thread that does not hold the mutex
  // gives EPERM. The status is the one tryLock uses for a busy mutex, and getError has the same
  // text for both.
  if (ret == EPERM)
  {
    OvLog::logNoLock(OvLog::Terse,
                     "OvMutex::unlock: Trying to unlock a mutex ('%s') which this thread ('%s' %d pid %d) does not own",
                     myLogName.c_str(), threadName(), threadNumber(),
                     static_cast<int>(getpid()));
    return STATUS_ALREADY_LOCKED;
  }
  OvLog::logNoLock(OvLog::Terse,
                   "OvMutex::unlock: Failed to unlock mutex ('%s') from thread ('%s' %d pid %d) due to an unknown error",
                   myLogName.c_str(), threadName(), threadNumber(),
                   static_cast<int>(getpid()));
  return STATUS_FAILED;
}

// Returns constant strings that the caller must not free, and null for any other number, including
// the 0 of success, so check the result before printing it.
const char *OvMutex::getError(int messageNumber) const
{
  switch (messageNumber)
  {
  case STATUS_FAILED_INIT:
    return "Failed to initialize";
  case STATUS_FAILED:
    return "General failure";
  case STATUS_ALREADY_LOCKED:
    return "Mutex already locked";
  default:
    return nullptr;
  }
}

pthread_mutex_t *OvMutex::getMutex()
{
  // The pointer is good only as long as this object lives. Locking through it directly bypasses
  // the non-recursive mark, the log lines and the time warnings.
  return &myMutex;
}
