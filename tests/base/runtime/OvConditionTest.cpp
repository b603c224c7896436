#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sys/time.h>
#include <string>
#include <thread>
#include <vector>

#include "OvCondition.h"
#include "OvTime.h"

namespace
{

// Signals (or broadcasts) until done reaches want, since a signal sent before
// a waiter is waiting is lost.
bool wakeUntil(OvCondition &cond, const std::atomic<int> &done, int want,
               bool broadcast)
{
  OvTime start;
  while (done.load() < want)
  {
    if (start.elapsedMsec() > 5000)
      return false;
    EXPECT_EQ(broadcast ? cond.broadcast() : cond.signal(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(OvConditionTest, WaitWakesOnSignal)
{
  OvCondition cond;
  std::atomic<int> done(0);
  int result = -1;
  std::thread waiter([&] {
    result = cond.wait();
    done = 1;
  });
  EXPECT_TRUE(wakeUntil(cond, done, 1, false));
  waiter.join();
  EXPECT_EQ(result, 0);
}

TEST(OvConditionTest, BroadcastWakesEveryWaiter)
{
  OvCondition cond;
  const int waiters = 4;
  std::atomic<int> done(0);
  std::vector<int> results(waiters, -1);
  std::vector<std::thread> threads;
  for (int i = 0; i < waiters; ++i)
    threads.emplace_back([&, i] {
      results[i] = cond.timedWait(20000);
      ++done;
    });
  EXPECT_TRUE(wakeUntil(cond, done, waiters, true));
  for (std::thread &t : threads)
    t.join();
  for (int r : results)
    EXPECT_EQ(r, 0);
}

TEST(OvConditionTest, TimedWaitTimesOut)
{
  OvCondition cond;
  for (unsigned int msecs : {0u, 30u, 250u, 1200u})
  {
    OvTime start;
    EXPECT_EQ(cond.timedWait(msecs), 4) << msecs;
    // The deadline is a time of day with microseconds; the stamp has
    // milliseconds, so allow one millisecond of rounding.
    EXPECT_GE(start.elapsedMsec() + 1, static_cast<int>(msecs)) << msecs;
  }
}

TEST(OvConditionTest, TimedWaitCarriesIntoTheSeconds)
{
  OvCondition cond;
  // Start late in a second so that the milliseconds carry into the seconds.
  OvTime start;
  struct timeval tv;
  do
  {
    gettimeofday(&tv, nullptr);
    if (tv.tv_usec >= 900000)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (start.elapsedMsec() < 3000);
  ASSERT_GE(tv.tv_usec, 900000);

  // Without the carry the deadline's nanoseconds would pass one second and
  // the wait would fail at once instead of timing out.
  OvTime waitStart;
  EXPECT_EQ(cond.timedWait(999), 4);
  EXPECT_GE(waitStart.elapsedMsec() + 1, 999);
}

TEST(OvConditionTest, SignalWithoutWaiterIsLost)
{
  OvCondition cond;
  EXPECT_EQ(cond.signal(), 0);
  EXPECT_EQ(cond.broadcast(), 0);
  EXPECT_EQ(cond.timedWait(20), 4);
}

TEST(OvConditionTest, ErrorTexts)
{
  OvCondition cond;
  struct Case
  {
    int code;
    const char *text;
  } cases[] = {
      {1, "General failure"},
      {2, "Another thread is waiting on this condition so it can not be destroyed"},
      {3, "Failed to initialize thread. Requested action is imposesible"},
      {4, nullptr},
      {5, nullptr},
      {6, "The underlying mutex failed to init"},
      {7, "The underlying mutex failed in some fashion"},
      {0, nullptr},
      {8, nullptr},
  };
  for (const Case &c : cases)
  {
    if (c.text == nullptr)
      EXPECT_EQ(cond.getError(c.code), nullptr) << c.code;
    else
      EXPECT_STREQ(cond.getError(c.code), c.text) << c.code;
  }
}

// Puts the table of texts that all conditions share back to how it is before
// the process makes its first condition.
class FreshConditionTable : public OvCondition
{
public:
  static void forget() { ourStrMap.clear(); }
};

TEST(OvConditionTest, FirstConditionsMadeOnSeveralThreadsAllSeeTheirTexts)
{
  // Each round empties the shared table and lets every worker make its
  // condition at once; the workers live through all rounds, so a round costs
  // microseconds and the first fill is raced many times. Slow builds (the
  // sanitizers) run fewer rounds within the time budget.
  const int threadCount = 4;
  const int rounds = 100000;
  const int budgetMsec = 1000;
  std::atomic<int> round(0);
  std::atomic<int> finished(0);
  std::atomic<int> wrong(0);
  std::atomic<bool> stop(false);
  std::vector<std::thread> workers;
  for (int i = 0; i < threadCount; ++i)
    workers.emplace_back([&] {
      int seen = 0;
      for (;;)
      {
        int current;
        while ((current = round.load()) == seen && !stop.load())
          std::this_thread::yield();
        if (stop.load())
          return;
        seen = current;
        {
          OvCondition cond;
          const char *general = cond.getError(OvCondition::STATUS_FAILED);
          const char *mutexFailed = cond.getError(OvCondition::STATUS_MUTEX_FAILED);
          if (general == nullptr || std::string(general) != "General failure" ||
              mutexFailed == nullptr ||
              std::string(mutexFailed) != "The underlying mutex failed in some fashion" ||
              cond.getError(OvCondition::STATUS_WAIT_TIMEDOUT) != nullptr)
            ++wrong;
        }
        ++finished;
      }
    });
  OvTime started;
  for (int r = 1; r <= rounds && started.elapsedMsec() < budgetMsec; ++r)
  {
    FreshConditionTable::forget();
    finished = 0;
    round = r;
    while (finished.load() < threadCount)
      std::this_thread::yield();
  }
  stop = true;
  for (std::thread &t : workers)
    t.join();
  EXPECT_EQ(wrong.load(), 0);
}

} // namespace
