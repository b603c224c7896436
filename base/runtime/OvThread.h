#ifndef OVTHREAD_H
#define OVTHREAD_H

#include <pthread.h>

#include <atomic>
#include <map>
#include <string>

#include "OvLog.h"
#include "OvMutex.h"

class OvFunctor;

/// One POSIX thread that runs a functor.
///
/// Every thread started through create is entered in a process-wide registry
/// keyed by its system identifier, so that any code can find the object of the
/// calling thread (self, getThisThreadName) and so that shutdown can stop,
/// join or cancel all of them (stopAll, joinAll, cancelAll).
///
/// Result codes: 0 success; 1 unknown failure (create); 2 not enough system
/// resources (create); 3 no such thread (join, detach); 4 the thread is
/// detached or another thread is already joining it (join); 5 a thread tried
/// to join itself (join); 6 the thread is already detached (detach).
class OvThread
{
public:
  typedef pthread_t ThreadType;
  typedef std::map<ThreadType, OvThread *> MapType;

  enum Status
  {
    STATUS_FAILED = 1,
    STATUS_NORESOURCE = 2,
    STATUS_NO_SUCH_THREAD = 3,
    STATUS_INVALID = 4,
    STATUS_JOIN_SELF = 5,
    STATUS_ALREADY_DETACHED = 6
  };

  /// An idle object: not running, not joinable, no body, identifier 0.
  explicit OvThread(bool blockAllSignals = true);
  /// Adopts an existing system thread; not running and not registered.
  OvThread(ThreadType thread, bool joinable, bool blockAllSignals = true);
  /// Stores the body and starts it at once.
  OvThread(OvFunctor *func, bool joinable = true, bool blockAllSignals = true);
  /// Removes the registry entry of this identifier; the system thread is
  /// neither stopped nor joined.
  virtual ~OvThread();

  OvThread(const OvThread &) = delete;
  OvThread &operator=(const OvThread &) = delete;

  /// Starts a system thread running func and registers it.
  virtual int create(OvFunctor *func, bool joinable = true,
                     bool lowerPriority = true);
  /// Asks the body to end: clears the running flag.
  virtual void stopRunning() { myRunning = false; }
  /// Joins the system thread; on success the registry entry is removed.
  virtual int join(void **ret = nullptr);
  virtual int detach();
  /// Removes the registry entry, then cancels the system thread.
  virtual void cancel();

  virtual bool getRunning() const { return myRunning; }
  virtual bool getRunningWithLock();
  virtual bool getJoinable() const { return myJoinable; }
  virtual const ThreadType *getThread() const { return &myThread; }
  virtual ThreadType getOSThread() const { return myThread; }
  virtual OvFunctor *getFunc() const { return myFunc; }
  virtual void setRunning(bool running) { myRunning = running; }
  virtual const char *getThreadName() { return myName.c_str(); }
  /// Sets the name and, from it, the log name of this thread's own mutex.
  virtual void setThreadName(const char *name);
  /// What the thread is doing now; null unless a subclass says.
  virtual const char *getThreadActivity() { return nullptr; }
  /// Bodies call this first: records the start and logs the running line.
  virtual void threadStarted();
  /// Bodies call this last: records the end and logs the finished line.
  virtual void threadFinished();
  virtual bool isThreadStarted() const { return myStarted; }
  virtual bool isThreadFinished() const { return myFinished; }
  /// Logs the running line again.
  virtual void logThreadInfo();

  /// Registers the calling (main) thread if nothing is registered yet.
  static void init();
  /// The registered object of the calling thread, or null.
  static OvThread *self();
  static ThreadType osSelf() { return pthread_self(); }
  /// Name of the calling thread's object, or "unknown" when unregistered.
  static const char *getThisThreadName();
  static const ThreadType *getThisThread();
  static ThreadType getThisOSThread();
  /// The name the calling thread took when it started through this class
  /// (create, runInThisThread or init) or was renamed since, and its
  /// identifier; "unknown" and 0 for any other thread. Neither locks nor
  /// asks the registry: the mutex class names threads with these, so that a
  /// lock that fails (the registry's own among them) never locks again to
  /// say who tried.
  static const char *getThisThreadNameNoLock();
  static ThreadType getThisThreadNoLock();
  static void stopAll();
  /// Joins every joinable registered thread but the caller's, then empties
  /// the registry. Holds the registry lock throughout: a thread being joined
  /// must not need it to finish.
  static void joinAll();
  static void cancelAll();
  static void yieldProcessor();

  static OvLog::LogLevel getLogLevel() { return ourLogLevel; }
  static void setLogLevel(OvLog::LogLevel level) { ourLogLevel = level; }

protected:
  virtual int doJoin(void **ret = nullptr);

  /// Entry routine of every system thread started by create.
  static void *run(void *arg);
  static void removeFromRegistry(ThreadType thread);
  /// Makes this object the one getThisThreadNameNoLock() describes on the
  /// calling thread, with its name now.
  void recordThisThread();

  OvMutex myMutex;
  std::string myName;
  std::atomic<bool> myRunning;
  bool myJoinable;
  bool myBlockAllSignals;
  std::atomic<bool> myStarted;
  std::atomic<bool> myFinished;
  OvFunctor *myFunc;
  ThreadType myThread;
  std::atomic<int> myPID;

  static MapType ourThreads;
  static OvMutex ourThreadsMutex;
  static OvLog::LogLevel ourLogLevel;
  static const char *ourUnknownThreadName;
};

#endif // OVTHREAD_H
