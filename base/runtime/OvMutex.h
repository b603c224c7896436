#ifndef OVMUTEX_H
#define OVMUTEX_H

#include <pthread.h>

#include <string>

#include "OvTime.h"

class OvFunctor;

/// The lock of the libraries: a recursive POSIX mutex with result codes
/// instead of exceptions, optional per-lock logging, class-wide slow-lock and
/// long-hold warnings, and a check that treats a relock by the holder as a
/// fatal self-deadlock when the mutex is made non-recursive.
///
/// Result codes of lock, tryLock and unlock: 0 success; 1 the mutex failed to
/// initialise; 2 general failure; 3 lock: already locked by this thread,
/// tryLock: locked by another thread, unlock: this thread does not own it.
class OvMutex
{
public:
  enum Status
  {
    STATUS_FAILED_INIT = 1,
    STATUS_FAILED = 2,
    STATUS_ALREADY_LOCKED = 3
  };

  explicit OvMutex(bool recursive = true);
  /// A fresh, unlocked (recursive) mutex with the other's log name and
  /// lock-logging flag.
  OvMutex(const OvMutex &other);
  /// Takes over the log name and lock-logging flag; the system mutex and its
  /// lock state stay this object's own.
  OvMutex &operator=(const OvMutex &other);
  virtual ~OvMutex();

  virtual int lock();
  virtual int tryLock();
  virtual int unlock();
  /// Text of a result code, or null for a code without one.
  virtual const char *getError(int messageNumber) const;
  /// The system mutex, for waiting on it.
  virtual pthread_mutex_t *getMutex();

  void setLogName(const char *logName);
  const char *getLogName() const { return myLogName.c_str(); }
  void setLog(bool log) { myLog = log; }
  bool getLog() const { return myLog; }

  /// Locking that takes at least this many seconds logs a LockWarning; 0 off.
  static double ourLockWarningSeconds;
  /// Holding the lock at least this many seconds logs a LockWarning at
  /// unlock; 0 off.
  static double ourUnlockWarningSeconds;
  /// Invoked before the process exits on a non-recursive self-deadlock.
  static OvFunctor *ourNonRecursiveDeadlockFunctor;

  static void setLockWarningTime(double sec) { ourLockWarningSeconds = sec; }
  static void setUnlockWarningTime(double sec) { ourUnlockWarningSeconds = sec; }
  static void setNonRecursiveDeadlockFunctor(OvFunctor *functor)
  { ourNonRecursiveDeadlockFunctor = functor; }

protected:
  // Creates the system mutex, always of the recursive kind.
  bool initMutex();
  void checkNonRecursive();

  bool myFailedInit;
  pthread_mutex_t myMutex;
  bool myLog;
  std::string myLogName;
  bool myNonRecursive;
  bool myWasAlreadyLocked;
  bool myFirstLock;
  OvTime myLockTime;
};

#endif // OVMUTEX_H
