/*
 * Checks OvTime, a stamp of whole seconds plus milliseconds, in reading the clock, arithmetic,
 * differences and deadlines. Tests on the real clock bracket a stamp between two direct readings,
 * while those that need exact spans hold time still with ManualClock. Stamps are folded into one
 * millisecond count for comparison. The last test flips a static switch shared by all stamps and
 * must restore it.
 */
#include <gtest/gtest.h>

#include <sys/time.h>
#include <time.h>

#include <string>
#include <thread>

#include "LogCapture.h"
#include "ManualClock.h"
#include "OvTime.h"

namespace
{
// Integer division drops the part below a millisecond: 5 s and 1,999,999 ns give 5001.
long long monotonicMsec()
{
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Seconds are widened before the multiplication, so large values do not overflow a narrower type.
long long stampMsec(const OvTime &t)
{
  return static_cast<long long>(t.getSeconds()) * 1000 + t.getMilliseconds();
}

OvTime stampAt(time_t sec, int msec)
{
  OvTime t;
  t.setSec(sec);
  t.setMSec(msec);
  return t;
}

const char *const kRefusal =
    "OvTime::addMsec: tried to subtract too many milliseconds, would result in "
    "a negative time.";
} // namespace

TEST(OvTimeTest, NewStampReadsTheMonotonicClock)
{
  long long before = monotonicMsec();
  OvTime t;
  long long after = monotonicMsec();
  EXPECT_GE(stampMsec(t), before);
  EXPECT_LE(stampMsec(t), after);
  EXPECT_GE(t.getMilliseconds(), 0);
  EXPECT_LE(t.getMilliseconds(), 999);
}

TEST(OvTimeTest, SetToNowMovesAnOldStampForward)
{
  OvTime t = stampAt(1, 0);
  long long before = monotonicMsec();
  t.setToNow();
  EXPECT_GE(stampMsec(t), before);
}

TEST(OvTimeTest, CopyCarriesBothFields)
{
  OvTime a = stampAt(42, 317);
  OvTime b(a);
  OvTime c;
  c = a;
  EXPECT_EQ(42, b.getSeconds());
  EXPECT_EQ(317, b.getMilliseconds());
  EXPECT_EQ(42, c.getSeconds());
  EXPECT_EQ(317, c.getMilliseconds());
}

struct AddCase
{
  long ms;
  time_t sec;
  int msec;
  bool refused;
};

TEST(OvTimeTest, AddMsecCarriesBorrowsAndRefusesNegativeTimes)
{
  // Each row starts from 10 s 700 ms, or 10700 ms. Adding 1500 gives 12200, so 12 s 200 ms; taking
  // 701 gives 9999, so a second is borrowed and 999 ms remain. Taking 10700 lands exactly on zero
  // and is allowed; one more is refused and leaves the stamp at zero.
  const AddCase cases[] = {
      {1500, 12, 200, false},  {-700, 10, 0, false},    {-701, 9, 999, false},
      {300, 11, 0, false},     {0, 10, 700, false},     {-10700, 0, 0, false},
      {-10701, 0, 0, true},    {-999999999, 0, 0, true},
  };
  LogCapture log;
  for (const AddCase &c : cases)
  {
    SCOPED_TRACE(c.ms);
    OvTime t = stampAt(10, 700);
    log.clear();
    t.addMsec(c.ms);
    EXPECT_EQ(c.sec, t.getSeconds());
    EXPECT_EQ(c.msec, t.getMilliseconds());
    EXPECT_EQ(c.refused, log.contains(kRefusal)) << log.text();
  }
}

TEST(OvTimeTest, AddMsecHandlesSpansBeyondThirtyTwoBits)
{
  // Three billion seconds: the millisecond total does not fit in 32 bits.
  OvTime t = stampAt(3000000000LL, 5);
  t.addMsec(2000);
  EXPECT_EQ(3000000002LL, t.getSeconds());
  EXPECT_EQ(5, t.getMilliseconds());
  // The stamp holds 3000000002 s and 5 ms, which is exactly this many milliseconds, so the result
  // is zero.
  t.addMsec(-3000000002005LL);
  EXPECT_EQ(0, t.getSeconds());
  EXPECT_EQ(0, t.getMilliseconds());
}

TEST(OvTimeTest, MsecUntilIsSignedDifference)
{
  OvTime first = stampAt(100, 900);
  OvTime second = stampAt(103, 400);
  // 103400 - 100900 = 2500, although the millisecond field alone goes down from 900 to 400.
  EXPECT_EQ(2500, first.msecUntil(second));
  EXPECT_EQ(-2500, second.msecUntil(first));
  EXPECT_EQ(0, first.msecUntil(first));
}

// The clock is held for the tests of elapsed times and deadlines, so that
// they count exactly the time the test moves on, however slowly it runs.
TEST(OvTimeTest, ElapsedCountsTheTimePassed)
{
  ManualClock clock;
  OvTime start;
  clock.advance(60);
  EXPECT_EQ(60, start.elapsedMsec());
  EXPECT_EQ(0, start.elapsedSec());
  // 60 + 940 makes exactly 1000 ms, the first point at which a whole second is counted.
  clock.advance(940);
  EXPECT_EQ(1000, start.elapsedMsec());
  EXPECT_EQ(1, start.elapsedSec());

  // A stamp moved 2.5 s into the past counts two whole seconds.
  OvTime past;
  past.addMsec(-2500);
  EXPECT_EQ(2500, past.elapsedMsec());
  EXPECT_EQ(2, past.elapsedSec());
}

TEST(OvTimeTest, ElapsedSecTruncatesTowardZeroForFutureStamps)
{
  ManualClock clock;
  // 1.9 s ahead: rounding down would give -2, truncation gives -1.
  OvTime future;
  future.addMsec(1900);
  EXPECT_EQ(-1, future.elapsedSec());
  EXPECT_EQ(-1900, future.elapsedMsec());
  // 0.1 s ahead: -0.1 s truncates to 0.
  clock.advance(1800);
  EXPECT_EQ(0, future.elapsedSec());
  EXPECT_EQ(-100, future.elapsedMsec());
}

TEST(OvTimeTest, MSecToCountsDownToADeadline)
{
  ManualClock clock;
  OvTime deadline;
  deadline.addMsec(3000);
  EXPECT_EQ(3000, deadline.mSecTo());
  clock.advance(2920);
  EXPECT_EQ(80, deadline.mSecTo());
  // 80 ms were left, so moving on by 81 passes the deadline by one and the count turns negative
  // instead of stopping at zero.
  clock.advance(81);
  EXPECT_EQ(-1, deadline.mSecTo());

  OvTime past;
  past.addMsec(-500);
  EXPECT_EQ(-500, past.mSecTo());
}

TEST(OvTimeTest, HeldClockIsReadOnEveryThreadUntilReleased)
{
  {
    ManualClock clock;
    const long long held = clock.msec();
    OvTime here;
    EXPECT_EQ(held, stampMsec(here));
    clock.advance(1234);
    long long there = 0;
    // The stamp is made on another thread, so the held time has to be shared by the process, not
    // kept per thread.
    std::thread other([&]() { there = stampMsec(OvTime()); });
    other.join();
    EXPECT_EQ(held + 1234, there);
  }
  // Released: stamps read the monotonic clock again.
  long long before = monotonicMsec();
  OvTime t;
  long long after = monotonicMsec();
  EXPECT_GE(stampMsec(t), before);
  EXPECT_LE(stampMsec(t), after);
}

TEST(OvTimeTest, WallClockIsUsedOnceTheMonotonicClockIsOff)
{
  // The test sets the switch back to true without saving it, so it must be true to begin with.
  ASSERT_TRUE(OvTime::ourMonotonicClock);
  OvTime::ourMonotonicClock = false;
  struct timeval before;
  gettimeofday(&before, nullptr);
  OvTime t;
  struct timeval after;
  gettimeofday(&after, nullptr);
  // Restored before the expectations, so a failing check cannot leave later tests on the wall
  // clock.
  OvTime::ourMonotonicClock = true;

  long long beforeMs =
      static_cast<long long>(before.tv_sec) * 1000 + before.tv_usec / 1000;
  long long afterMs =
      static_cast<long long>(after.tv_sec) * 1000 + after.tv_usec / 1000;
  EXPECT_GE(stampMsec(t), beforeMs);
  EXPECT_LE(stampMsec(t), afterMs);
}
