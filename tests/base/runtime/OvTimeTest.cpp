#include <gtest/gtest.h>

#include <sys/time.h>
#include <time.h>

#include <string>

#include "LogCapture.h"
#include "OvTime.h"

namespace
{
long long monotonicMsec()
{
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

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

// Spins until the monotonic clock has moved at least ms past start.
void waitUntilPassed(long long start, long long ms)
{
  while (monotonicMsec() - start < ms)
  {
    struct timespec nap = {0, 1000000};
    nanosleep(&nap, nullptr);
  }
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
  t.addMsec(-3000000002005LL);
  EXPECT_EQ(0, t.getSeconds());
  EXPECT_EQ(0, t.getMilliseconds());
}

TEST(OvTimeTest, MsecUntilIsSignedDifference)
{
  OvTime first = stampAt(100, 900);
  OvTime second = stampAt(103, 400);
  EXPECT_EQ(2500, first.msecUntil(second));
  EXPECT_EQ(-2500, second.msecUntil(first));
  EXPECT_EQ(0, first.msecUntil(first));
}

TEST(OvTimeTest, ElapsedCountsAtLeastTheTimeWaited)
{
  OvTime start;
  long long waitStart = monotonicMsec();
  waitUntilPassed(waitStart, 60);
  EXPECT_GE(start.elapsedMsec(), 60);
  EXPECT_GE(start.elapsedSec(), 0);

  // A stamp moved 2.5 s into the past counts two whole seconds.
  OvTime past;
  past.addMsec(-2500);
  EXPECT_GE(past.elapsedMsec(), 2500);
  EXPECT_GE(past.elapsedSec(), 2);
}

TEST(OvTimeTest, ElapsedSecTruncatesTowardZeroForFutureStamps)
{
  // 1.9 s ahead: rounding down would give -2, truncation gives -1, and the
  // answer stays -1 however slowly the test runs up to 0.9 s.
  OvTime future;
  future.addMsec(1900);
  EXPECT_EQ(-1, future.elapsedSec());
  EXPECT_LT(future.elapsedMsec(), 0);
}

TEST(OvTimeTest, MSecToCountsDownToADeadline)
{
  OvTime deadline;
  deadline.addMsec(3000);
  int left = deadline.mSecTo();
  EXPECT_LE(left, 3000);
  EXPECT_GT(left, 0);

  OvTime soon;
  soon.addMsec(80);
  long long waitStart = monotonicMsec();
  waitUntilPassed(waitStart, 81);
  EXPECT_LE(soon.mSecTo(), 0);

  OvTime past;
  past.addMsec(-500);
  EXPECT_LE(past.mSecTo(), -500);
}

TEST(OvTimeTest, WallClockIsUsedOnceTheMonotonicClockIsOff)
{
  ASSERT_TRUE(OvTime::ourMonotonicClock);
  OvTime::ourMonotonicClock = false;
  struct timeval before;
  gettimeofday(&before, nullptr);
  OvTime t;
  struct timeval after;
  gettimeofday(&after, nullptr);
  OvTime::ourMonotonicClock = true;

  long long beforeMs =
      static_cast<long long>(before.tv_sec) * 1000 + before.tv_usec / 1000;
  long long afterMs =
      static_cast<long long>(after.tv_sec) * 1000 + after.tv_usec / 1000;
  EXPECT_GE(stampMsec(t), beforeMs);
  EXPECT_LE(stampMsec(t), afterMs);
}
