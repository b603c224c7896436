#include "OvThread.h"

#include <cerrno>
#include <sched.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "OvFunctor.h"
#include "OvSignalHandler.h"

OvThread::MapType OvThread::ourThreads;
OvMutex OvThread::ourThreadsMutex;
OvLog::LogLevel OvThread::ourLogLevel = OvLog::Verbose;
const char *OvThread::ourUnknownThreadName = "unknown";

namespace
{
// The identifier is printed the way the life-cycle lines have always shown it.
int idNumber(OvThread::ThreadType thread)
{
  return static_cast<int>(thread);
}

// The objects init makes live until the process ends, yet joinAll and
// cancelAll drop them from the registry; this list (never destroyed, so it
// outlives the registry at exit) keeps them reachable.
std::vector<OvThread *> *ourInitThreads = new std::vector<OvThread *>;

// What the calling thread knows of itself without the registry: the object
// it runs for (only compared, never followed), that object's name and the
// thread's identifier. Plain data, with nothing to destroy, so that it stays
// readable until the thread's very end, after the program's statics too.
const size_t THIS_THREAD_NAME_SIZE = 128;
thread_local const OvThread *tlsThisThread = nullptr;
thread_local char tlsThisThreadName[THIS_THREAD_NAME_SIZE] = "";
thread_local OvThread::ThreadType tlsThisThreadId = 0;

void setThisThreadName(const std::string &name)
{
  std::strncpy(tlsThisThreadName, name.c_str(), THIS_THREAD_NAME_SIZE - 1);
  tlsThisThreadName[THIS_THREAD_NAME_SIZE - 1] = '\0';
}
} // namespace

OvThread::OvThread(bool blockAllSignals)
    : myRunning(false), myJoinable(false), myBlockAllSignals(blockAllSignals),
      myStarted(false), myFinished(false), myFunc(nullptr), myThread(0),
      myPID(0)
{
}

OvThread::OvThread(ThreadType thread, bool joinable, bool blockAllSignals)
    : myRunning(false), myJoinable(joinable),
      myBlockAllSignals(blockAllSignals), myStarted(false), myFinished(false),
      myFunc(nullptr), myThread(thread), myPID(0)
{
}

OvThread::OvThread(OvFunctor *func, bool joinable, bool blockAllSignals)
    : myRunning(false), myJoinable(false), myBlockAllSignals(blockAllSignals),
      myStarted(false), myFinished(false), myFunc(func), myThread(0),
      myPID(0)
{
  // Not the virtual create: a subclass is not built yet, and a task replaces
  // create with one that starts nothing.
  OvThread::create(func, joinable, true);
}

OvThread::~OvThread()
{
  if (myThread != 0)
    removeFromRegistry(myThread);
}

int OvThread::create(OvFunctor *func, bool joinable, bool lowerPriority)
{
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, joinable ? PTHREAD_CREATE_JOINABLE
                                              : PTHREAD_CREATE_DETACHED);
  myJoinable = joinable;
  myFunc = func;
  myRunning = true;

  // The new thread inherits the creator's mask, so blocking here closes the
  // window before the entry routine blocks the signals itself.
  if (myBlockAllSignals)
    OvSignalHandler::blockCommonThisThread();

  // The identifier is stored by pthread_create before the thread runs, so
  // the body's own log lines already show it.
  ThreadType previous = myThread;
  int ret = pthread_create(&myThread, &attr, &OvThread::run, this);
  if (ret != 0)
  {
    myThread = previous;
    pthread_attr_destroy(&attr);
    if (ret == EAGAIN)
    {
      OvLog::log(OvLog::Terse,
                 "OvThread::create: Error in create, not enough system resources in pthread_create() (EAGAIN)");
      return STATUS_NORESOURCE;
    }
    if (ret == ENOMEM)
    {
      OvLog::log(OvLog::Terse,
                 "OvThread::create: Error in create, not enough system resources in pthread_create() (ENOMEM)");
      return STATUS_NORESOURCE;
    }
    OvLog::log(OvLog::Terse, "OvThread::create: Unknown error in create.");
    return STATUS_FAILED;
  }
  ThreadType thread = myThread;

  myMutex.lock();
  std::string name = myName;
  myMutex.unlock();
  if (name.empty())
    OvLog::log(ourLogLevel, "Created anonymous thread with ID %d",
               idNumber(thread));
  else
    OvLog::log(ourLogLevel, "Created %s thread with ID %d", name.c_str(),
               idNumber(thread));

  // An identifier may still be held by a detached thread whose body has
  // returned; its entry stays until that object goes.
  if (ourThreadsMutex.lock() == 0)
  {
    ourThreads.insert(MapType::value_type(thread, this));
    ourThreadsMutex.unlock();
  }

  pthread_attr_destroy(&attr);
  return 0;
}

void *OvThread::run(void *arg)
{
  OvThread *thread = static_cast<OvThread *>(arg);
  thread->recordThisThread();
  if (thread->myBlockAllSignals)
    OvSignalHandler::blockCommonThisThread();

  OvRetFunctor<void *> *retFunc =
      dynamic_cast<OvRetFunctor<void *> *>(thread->myFunc);
  if (retFunc != nullptr)
    return retFunc->invokeR();
  thread->myFunc->invoke();
  return nullptr;
}

int OvThread::doJoin(void **ret)
{
  // An object that never started a thread has nothing to join; the system
  // call would dereference the empty identifier.
  int err = (myThread == 0) ? ESRCH : pthread_join(myThread, ret);
  if (err == ESRCH)
  {
    OvLog::log(OvLog::Terse,
               "OvThread::join: Error in join: No such thread found");
    return STATUS_NO_SUCH_THREAD;
  }
  if (err == EINVAL)
  {
    OvLog::log(OvLog::Terse,
               "OvThread::join: Error in join: Thread is detached or another thread is waiting");
    return STATUS_INVALID;
  }
  if (err == EDEADLK)
  {
    OvLog::log(OvLog::Terse,
               "OvThread::join: Error in join: Trying to join on self");
    return STATUS_JOIN_SELF;
  }
  return 0;
}

int OvThread::join(void **ret)
{
  int r = doJoin(ret);
  if (r != 0)
    return r;
  removeFromRegistry(myThread);
  return 0;
}

int OvThread::detach()
{
  int err = (myThread == 0) ? ESRCH : pthread_detach(myThread);
  if (err == ESRCH)
  {
    OvLog::log(OvLog::Terse,
               "OvThread::detach: Error in detach: No such thread found");
    return STATUS_NO_SUCH_THREAD;
  }
  if (err == EINVAL)
  {
    OvLog::log(OvLog::Terse,
               "OvThread::detach: Error in detach: OvThread is already detached");
    return STATUS_ALREADY_DETACHED;
  }
  myJoinable = false;
  return 0;
}

void OvThread::cancel()
{
  if (myThread == 0)
    return;
  removeFromRegistry(myThread);
  pthread_cancel(myThread);
}

bool OvThread::getRunningWithLock()
{
  myMutex.lock();
  bool running = myRunning;
  myMutex.unlock();
  return running;
}

void OvThread::setThreadName(const char *name)
{
  myMutex.lock();
  myName = (name != nullptr) ? name : "";
  std::string mutexName = myName + "ThreadMutex";
  myMutex.setLogName(mutexName.c_str());
  if (tlsThisThread == this)
    setThisThreadName(myName);
  myMutex.unlock();
}

void OvThread::threadStarted()
{
  myStarted = true;
  myPID = getpid();
  logThreadInfo();
}

void OvThread::threadFinished()
{
  myFinished = true;
  myPID = getpid();
  myMutex.lock();
  std::string name = myName;
  myMutex.unlock();
  if (name.empty())
    OvLog::log(ourLogLevel, "Anonymous thread (%d) with pid %d has finished",
               idNumber(myThread), myPID.load());
  else
    OvLog::log(ourLogLevel, "Thread %s (%d) with pid %d has finished",
               name.c_str(), idNumber(myThread), myPID.load());
}

void OvThread::logThreadInfo()
{
  myMutex.lock();
  std::string name = myName;
  myMutex.unlock();
  if (name.empty())
    OvLog::log(ourLogLevel, "Anonymous thread (%d) is running with pid %d",
               idNumber(myThread), myPID.load());
  else
    OvLog::log(ourLogLevel, "Thread %s (%d) is running with pid %d",
               name.c_str(), idNumber(myThread), myPID.load());
}

// Every use of the registry below first locks it, and leaves it alone when
// that fails: a registry whose lock is gone (with the program's statics, to a
// thread that outlived them) is gone itself.

void OvThread::removeFromRegistry(ThreadType thread)
{
  if (ourThreadsMutex.lock() != 0)
    return;
  ourThreads.erase(thread);
  ourThreadsMutex.unlock();
}

void OvThread::recordThisThread()
{
  myMutex.lock();
  setThisThreadName(myName);
  myMutex.unlock();
  tlsThisThread = this;
  tlsThisThreadId = pthread_self();
}

void OvThread::init()
{
  ourThreadsMutex.setLogName("OvThread::ourThreadsMutex");
  if (ourThreadsMutex.lock() != 0)
    return;
  if (ourThreads.empty())
  {
    OvThread *main = new OvThread(pthread_self(), true, true);
    main->setRunning(true);
    ourThreads[pthread_self()] = main;
    ourInitThreads->push_back(main);
    main->recordThisThread();
  }
  ourThreadsMutex.unlock();
}

OvThread *OvThread::self()
{
  OvThread *found = nullptr;
  if (ourThreadsMutex.lock() != 0)
    return nullptr;
  MapType::iterator it = ourThreads.find(pthread_self());
  if (it != ourThreads.end())
    found = it->second;
  ourThreadsMutex.unlock();
  return found;
}

const char *OvThread::getThisThreadName()
{
  OvThread *thread = self();
  if (thread == nullptr)
    return ourUnknownThreadName;
  return thread->getThreadName();
}

const OvThread::ThreadType *OvThread::getThisThread()
{
  OvThread *thread = self();
  if (thread == nullptr)
    return nullptr;
  return thread->getThread();
}

OvThread::ThreadType OvThread::getThisOSThread()
{
  OvThread *thread = self();
  if (thread == nullptr)
    return 0;
  return thread->getOSThread();
}

const char *OvThread::getThisThreadNameNoLock()
{
  return tlsThisThread != nullptr ? tlsThisThreadName : ourUnknownThreadName;
}

OvThread::ThreadType OvThread::getThisThreadNoLock()
{
  return tlsThisThread != nullptr ? tlsThisThreadId : 0;
}

void OvThread::stopAll()
{
  if (ourThreadsMutex.lock() != 0)
    return;
  for (MapType::iterator it = ourThreads.begin(); it != ourThreads.end(); ++it)
    it->second->stopRunning();
  ourThreadsMutex.unlock();
}

void OvThread::joinAll()
{
  OvThread *me = self();
  if (ourThreadsMutex.lock() != 0)
    return;
  for (MapType::iterator it = ourThreads.begin(); it != ourThreads.end(); ++it)
  {
    if (it->second->getJoinable() && me != nullptr && it->second != me)
      it->second->doJoin(nullptr);
  }
  ourThreads.clear();
  ourThreadsMutex.unlock();
}

void OvThread::cancelAll()
{
  if (ourThreadsMutex.lock() != 0)
    return;
  for (MapType::iterator it = ourThreads.begin(); it != ourThreads.end(); ++it)
  {
    pthread_cancel(it->first);
    it->second->stopRunning();
  }
  ourThreads.clear();
  ourThreadsMutex.unlock();
}

void OvThread::yieldProcessor()
{
  sched_yield();
}
