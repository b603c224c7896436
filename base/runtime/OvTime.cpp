/*
 * Time stamps are read, compared and shifted here as whole seconds plus leftover milliseconds.
 * Readings go through setToNow, which prefers a held test time, then the monotonic clock, then the
 * time of day. The elapsed and remaining queries build a fresh stamp and leave the subtraction to
 * msecUntil.
 */
#include "OvTime.h"

#include <sys/time.h>

#include <atomic>

#include "OvLog.h"

bool OvTime::ourMonotonicClock = true;

namespace
{
// The time a test holds the clock at, in milliseconds; negative while the
// clock runs.
std::atomic<long long> ourHeldMsec{-1};
} // namespace

void OvTime::holdClockForTesting(long long msec)
{
  // Below zero means a running clock, so a negative request is held as zero instead.
  ourHeldMsec.store(msec < 0 ? 0 : msec);
}

void OvTime::releaseClockForTesting()
{
  ourHeldMsec.store(-1);
}

void OvTime::setToNow()
{
  const long long held = ourHeldMsec.load(std::memory_order_relaxed);
  if (held >= 0)
  {
    mySec = static_cast<time_t>(held / 1000);
    myMSec = static_cast<int>(held % 1000);
    return;
  }
  if (ourMonotonicClock)
  {
    struct timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC, &ts) == 0)
    {
      mySec = ts.tv_sec;
      myMSec = static_cast<int>(ts.tv_nsec / 1000000);
      return;
    }
    // Cleared before logging so that the failure is reported only once.
    ourMonotonicClock = false;
    OvLog::logNoLock(OvLog::Terse,
                     "OvTime::setToNow: invalid return from clock_gettime.");
  }

  struct timeval tv;
  if (gettimeofday(&tv, NULL) == 0)
  {
    mySec = tv.tv_sec;
    myMSec = static_cast<int>(tv.tv_usec / 1000);
  }
  else
  {
    OvLog::logNoLock(OvLog::Terse,
                     "OvTime::setToNow: invalid return from gettimeofday.");
  }
}

// From 5 s 900 ms to 7 s 100 ms this gives 2 * 1000 + (100 - 900) = 1200.
int OvTime::msecUntil(const OvTime &other) const
{
  // Worked out in 64 bits; only the result is narrowed.
  long long diff = (static_cast<long long>(other.mySec) - mySec) * 1000 +
                   (other.myMSec - myMSec);
  return static_cast<int>(diff);
}

int OvTime::elapsedMsec() const
{
  OvTime now;
  return msecUntil(now);
}

int OvTime::mSecTo() const
{
  OvTime now;
  return now.msecUntil(*this);
}

void OvTime::addMsec(long ms)
{
  long long total = static_cast<long long>(mySec) * 1000 + myMSec;
  // Tested before adding: at 2 s 500 ms a shift of -2500 still passes and lands on zero, while
  // -2501 is refused.
  if (ms < 0 && ms < -total)
  {
    OvLog::log(OvLog::Terse,
               "OvTime::addMsec: tried to subtract too many milliseconds, "
               "would result in a negative time.");
    mySec = 0;
    myMSec = 0;
    return;
  }
  total += ms;
  mySec = static_cast<time_t>(total / 1000);
  myMSec = static_cast<int>(total % 1000);
}
