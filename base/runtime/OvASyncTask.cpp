/*
 * Runs a task's body, runThread, either on a new thread, through OvThread::create and a functor
 * bound to this object, or on the calling thread, which first takes on the object's identity and
 * registry entry.
 */
#include "OvASyncTask.h"

OvASyncTask::OvASyncTask()
    : OvThread(true), myTaskFunc(this, &OvASyncTask::runThread, nullptr)
{
}

OvASyncTask::~OvASyncTask()
{
}

int OvASyncTask::create(OvFunctor *func, bool joinable, bool lowerPriority)
{
  return 0;
}

void OvASyncTask::run()
{
  runInThisThread(nullptr);
}

void OvASyncTask::runAsync()
{
  create(true, true);
}

int OvASyncTask::create(bool joinable, bool lowerPriority)
{
  return OvThread::create(&myTaskFunc, joinable, lowerPriority);
}

void *OvASyncTask::runInThisThread(void *arg)
{
  myJoinable = true;
  myRunning = true;
  myThread = pthread_self();
  recordThisThread();

  // The name is copied under the lock so that the logging below runs without holding it.
  myMutex.lock();
  std::string name = myName;
  myMutex.unlock();
  if (name.empty())
    OvLog::log(ourLogLevel, "Running anonymous thread with ID %d",
               static_cast<int>(myThread));
  else
    OvLog::log(ourLogLevel, "Running %s thread with ID %d", name.c_str(),
               static_cast<int>(myThread));

  if (ourThreadsMutex.lock() == 0)
  {
    ourThreads[myThread] = this;
    ourThreadsMutex.unlock();
  }

  return runThread(arg);
}
