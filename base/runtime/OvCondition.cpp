/*
 * Wraps a POSIX condition variable together with its own mutex, so that callers wait and signal
 * without handling a lock. Both waits lock the mutex, block on the condition and unlock again,
 * then turn the outcome into 0 or a status code. Signalling does not take the mutex and stores
 * nothing, so a signal sent while no thread waits is lost. If the constructor could not create the
 * condition, myFailedInit makes these calls return STATUS_FAILED_INIT.
 */
#include "OvCondition.h"

#include <cerrno>
#include <mutex>
#include <sys/time.h>
#include <time.h>

#include "OvLog.h"

std::map<int, std::string> OvCondition::ourStrMap;

namespace
{
// Guards ourStrMap: conditions are made on any thread, and the first ones
// fill the table. Constant-initialised, so usable before static
// construction of this file has run.
std::mutex ourStrMapMutex;
}

OvCondition::OvCondition() : myFailedInit(false), myCond(), myMutex(true)
{
  myMutex.setLogName("OvCondition::myMutex");
  // A constructor has no result to return, so the failure is kept in the flag that the other
  // operations test first.
  if (pthread_cond_init(&myCond, nullptr) != 0)
  {
    OvLog::log(OvLog::Terse,
               "OvCondition::OvCondition: Unknown error trying to create the condition.");
    myFailedInit = true;
  }

  // Filled once; later constructors leave the table (and the texts that
  // getError handed out) alone.
  std::lock_guard<std::mutex> lock(ourStrMapMutex);
  // Tested under the lock, so two first conditions made at the same time cannot both fill the
  // table.
  if (ourStrMap.empty())
  {
    ourStrMap[STATUS_FAILED] = "General failure";
    ourStrMap[STATUS_FAILED_DESTROY] =
        "Another thread is waiting on this condition so it can not be destroyed";
    ourStrMap[STATUS_FAILED_INIT] =
        "Failed to initialize thread. Requested action is imposesible";
    ourStrMap[STATUS_MUTEX_FAILED_INIT] = "The underlying mutex failed to init";
    ourStrMap[STATUS_MUTEX_FAILED] = "The underlying mutex failed in some fashion";
  }
}

OvCondition::~OvCondition()
{
  // The condition was never created, and destroying an uninitialised one is undefined.
  if (myFailedInit)
    return;
  int ret = pthread_cond_destroy(&myCond);
  if (ret == EBUSY)
    OvLog::log(OvLog::Terse,
               "OvCondition::~OvCondition: Trying to destroy a condition that another thread is waiting on.");
  else if (ret != 0)
    OvLog::log(OvLog::Terse,
               "OvCondition::~OvCondition: Unknown error while trying to destroy the condition.");
}

int OvCondition::signal()
{
  if (myFailedInit)
  {
    OvLog::log(OvLog::Terse,
               "OvCondition::signal: Initialization of condition failed, failed to signal");
    return STATUS_FAILED_INIT;
  }
  // Having no waiter is not an error; the call then returns 0 too.
  if (pthread_cond_signal(&myCond) != 0)
  {
    OvLog::log(OvLog::Terse,
               "OvCondition::signal: Unknown error while trying to signal the condition.");
    return STATUS_FAILED;
  }
  return 0;
}

int OvCondition::broadcast()
{
  if (myFailedInit)
  {
    OvLog::log(OvLog::Terse,
               "OvCondition::broadcast: Initialization of condition failed, failed to broadcast");
    return STATUS_FAILED_INIT;
  }
  // All the threads waiting now are woken, but they come out of the wait one at a time, since each
  // must take the mutex again first.
  if (pthread_cond_broadcast(&myCond) != 0)
  {
    OvLog::log(OvLog::Terse,
               "OvCondition::broadcast: Unknown error while trying to broadcast the condition.");
    return STATUS_FAILED;
  }
  return 0;
}

namespace
{
// Translates a lock or unlock result into this class's own codes, so that getError() can find a
// text for it.
int mutexResult(int ret)
{
  if (ret == 0)
    return 0;
  if (ret == OvMutex::STATUS_FAILED_INIT)
    return OvCondition::STATUS_MUTEX_FAILED_INIT;
  return OvCondition::STATUS_MUTEX_FAILED;
}
} // namespace

int OvCondition::wait()
{
  if (myFailedInit)
  {
    OvLog::log(OvLog::Terse,
               "OvCondition::wait: Initialization of condition failed, failed to wait");
    return STATUS_FAILED_INIT;
  }
  int ret = myMutex.lock();
  if (ret != 0)
    return mutexResult(ret);

  // The mutex must be held on entry. The call releases it while blocked, which lets other threads
  // enter wait() too, and holds it again on return. POSIX allows a wake-up without a signal, so 0
  // does not prove that one was sent.
  int waitRet = pthread_cond_wait(&myCond, myMutex.getMutex());
  // Unlocking comes before the wait result is examined, so none of the returns below leaves the
  // mutex locked.
  ret = myMutex.unlock();

  if (waitRet == EINTR)
    return STATUS_WAIT_INTR;
  if (waitRet != 0)
  {
    OvLog::log(OvLog::Terse,
               "OvCondition::wait: Unknown error while trying to wait on the condition.");
    return STATUS_FAILED;
  }
  return mutexResult(ret);
}

int OvCondition::timedWait(unsigned int msecs)
{
  if (myFailedInit)
  {
    OvLog::log(OvLog::Terse,
               "OvCondition::wait: Initialization of condition failed, failed to wait");
    return STATUS_FAILED_INIT;
  }
  int ret = myMutex.lock();
  if (ret != 0)
    return mutexResult(ret);

  // The condition waits on the realtime clock, so the deadline is a time of
  // day; the nanosecond field must stay below one second.
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  // For 2750 ms at a clock fraction of 600000 us, usec is 1350000: the deadline is 2 + 1 seconds
  // later with 350000000 ns. As the deadline is a time of day, setting the system clock during the
  // wait changes how long it lasts.
  long long usec = static_cast<long long>(tv.tv_usec) +
                   static_cast<long long>(msecs % 1000) * 1000;
  struct timespec deadline;
  deadline.tv_sec = tv.tv_sec + static_cast<time_t>(msecs / 1000) +
                    static_cast<time_t>(usec / 1000000);
  deadline.tv_nsec = static_cast<long>((usec % 1000000) * 1000);

  int waitRet = pthread_cond_timedwait(&myCond, myMutex.getMutex(), &deadline);
  ret = myMutex.unlock();

  if (waitRet == EINTR)
    return STATUS_WAIT_INTR;
  // Running out of time is an expected outcome, so it is returned without a log line.
  if (waitRet == ETIMEDOUT)
    return STATUS_WAIT_TIMEDOUT;
  if (waitRet != 0)
  {
    OvLog::log(OvLog::Terse,
               "OvCondition::timedWait: Unknown error while trying to wait on the condition.");
    return STATUS_FAILED;
  }
  return mutexResult(ret);
}

const char *OvCondition::getError(int messageNumber) const
{
  std::lock_guard<std::mutex> lock(ourStrMapMutex);
  std::map<int, std::string>::const_iterator it = ourStrMap.find(messageNumber);
  if (it == ourStrMap.end())
    return nullptr;
  // The pointer stays usable after the lock is released, because entries are not changed or
  // removed once the table is filled. Numbers the constructor did not enter give null.
  return it->second.c_str();
}
