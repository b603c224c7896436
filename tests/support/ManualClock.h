#ifndef TOLVANE_TESTS_MANUALCLOCK_H
#define TOLVANE_TESTS_MANUALCLOCK_H

#include <time.h>

#include "OvTime.h"

/// Holds OvTime's clock for the length of a scope: every stamp on every
/// thread reads the held time, which moves only when the test calls advance.
/// It starts at the monotonic clock's present reading, so stamps taken before
/// still compare sensibly, and the clock runs again on destruction.
///
/// Only what reads OvTime is held: waits on sockets, conditions and sleeps
/// still take their real time. Waits in the test itself go by waitFor, whose
/// deadline is a real one.
class ManualClock
{
public:
  ManualClock()
  {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    myMsec = static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    OvTime::holdClockForTesting(myMsec);
  }
  ~ManualClock() { OvTime::releaseClockForTesting(); }

  ManualClock(const ManualClock &) = delete;
  ManualClock &operator=(const ManualClock &) = delete;

  void advance(long msec)
  {
    myMsec += msec;
    OvTime::holdClockForTesting(myMsec);
  }
  /// The held time as a stamp.
  OvTime now() const { return OvTime(); }
  /// The held time in milliseconds (seconds * 1000 + milliseconds).
  long long msec() const { return myMsec; }

private:
  long long myMsec;
};

#endif // TOLVANE_TESTS_MANUALCLOCK_H
