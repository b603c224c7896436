#ifndef OVCONDITION_H
#define OVCONDITION_H

#include <pthread.h>

#include <map>
#include <string>

#include "OvMutex.h"

/// A condition variable with its own mutex.
///
/// Result codes: 0 success; 1 general failure; 3 the condition failed to
/// initialise; 4 the timed wait timed out; 5 the wait was interrupted; 6 its
/// mutex failed to initialise; 7 its mutex failed in some other way.
class OvCondition
{
public:
  enum Status
  {
    STATUS_FAILED = 1,
    STATUS_FAILED_DESTROY = 2,
    STATUS_FAILED_INIT = 3,
    STATUS_WAIT_TIMEDOUT = 4,
    STATUS_WAIT_INTR = 5,
    STATUS_MUTEX_FAILED_INIT = 6,
    STATUS_MUTEX_FAILED = 7
  };

  OvCondition();
  virtual ~OvCondition();

  int signal();
  int broadcast();
  int wait();
  int timedWait(unsigned int msecs);
  /// Text of a result code, or null for a code without one.
  const char *getError(int messageNumber) const;

protected:
  /// Texts of the result codes, shared by every condition: filled by the
  /// first constructor under a file-local lock, read under the same lock.
  static std::map<int, std::string> ourStrMap;

  bool myFailedInit;
  pthread_cond_t myCond;
  OvMutex myMutex;

private:
  OvCondition(const OvCondition &) = delete;
  OvCondition &operator=(const OvCondition &) = delete;
};

#endif // OVCONDITION_H
