#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <unistd.h>

#include "LogCapture.h"
#include "ManualClock.h"
#include "OvFunctor.h"
#include "OvLog.h"
#include "OvMutex.h"
#include "WaitFor.h"

namespace
{

bool waitForFlag(const std::atomic<bool> &flag, int msecs = 5000)
{
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msecs);
  while (!flag.load())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Runs fn on another thread and returns its result.
template <typename Fn>
int onOtherThread(Fn fn)
{
  int result = -1;
  std::thread t([&] { result = fn(); });
  t.join();
  return result;
}

// Captures the log at Verbose, so that tests can read back what the mutex
// logged, and puts the mutex class's settings back afterwards.
class MutexTest : public ::testing::Test
{
protected:
  void TearDown() override
  {
    OvMutex::ourLockWarningSeconds = 0;
    OvMutex::ourUnlockWarningSeconds = 0;
    OvMutex::ourNonRecursiveDeadlockFunctor = nullptr;
    OvLog::ourMutex.setLog(false);
  }

  // The lines as a log file would hold them: each one ended by a newline.
  std::string logText() const
  {
    std::string text;
    for (const std::string &line : myLog.lines())
      text += line + "\n";
    return text;
  }

  LogCapture myLog;
};

TEST_F(MutexTest, HolderRelocksAndNeedsAsManyUnlocks)
{
  OvMutex mutex;
  EXPECT_EQ(mutex.lock(), 0);
  EXPECT_EQ(mutex.lock(), 0);
  EXPECT_EQ(mutex.tryLock(), 0);
  EXPECT_EQ(onOtherThread([&] { return mutex.tryLock(); }), 3);
  EXPECT_EQ(mutex.unlock(), 0);
  EXPECT_EQ(mutex.unlock(), 0);
  EXPECT_EQ(onOtherThread([&] { return mutex.tryLock(); }), 3);
  EXPECT_EQ(mutex.unlock(), 0);
  EXPECT_EQ(onOtherThread([&] {
              int r = mutex.tryLock();
              mutex.unlock();
              return r;
            }),
            0);
  EXPECT_EQ(logText(), "");
}

TEST_F(MutexTest, CopyIsAFreshRecursiveMutex)
{
  OvMutex original;
  original.setLogName("Holder::myMutex");
  original.setLog(true);
  ASSERT_EQ(original.lock(), 0);

  OvMutex copy(original);
  EXPECT_STREQ(copy.getLogName(), "Holder::myMutex");
  EXPECT_TRUE(copy.getLog());
  // Unlocked although the original is held.
  EXPECT_EQ(onOtherThread([&] {
              int r = copy.tryLock();
              copy.unlock();
              return r;
            }),
            0);
  // The holder of a copy relocks re-entrantly (a default-kind mutex would
  // report itself busy here).
  ASSERT_EQ(copy.lock(), 0);
  EXPECT_EQ(copy.tryLock(), 0);
  EXPECT_EQ(copy.lock(), 0);
  EXPECT_EQ(copy.unlock(), 0);
  EXPECT_EQ(copy.unlock(), 0);
  EXPECT_EQ(copy.unlock(), 0);
  EXPECT_EQ(original.unlock(), 0);

  // Copies of copies, and copies held in containers, stay recursive too.
  OvMutex assigned;
  assigned = copy;
  EXPECT_STREQ(assigned.getLogName(), "Holder::myMutex");
  OvMutex second(copy);
  ASSERT_EQ(second.lock(), 0);
  EXPECT_EQ(second.tryLock(), 0);
  EXPECT_EQ(second.unlock(), 0);
  EXPECT_EQ(second.unlock(), 0);
  ASSERT_EQ(assigned.lock(), 0);
  EXPECT_EQ(assigned.tryLock(), 0);
  EXPECT_EQ(assigned.unlock(), 0);
  EXPECT_EQ(assigned.unlock(), 0);
}

TEST_F(MutexTest, CopyOfANonRecursiveMutexHasTheCheckOff)
{
  OvMutex original(false);
  OvMutex copy(original);
  EXPECT_EQ(copy.lock(), 0);
  EXPECT_EQ(copy.lock(), 0);
  EXPECT_EQ(copy.unlock(), 0);
  EXPECT_EQ(copy.unlock(), 0);
}

TEST_F(MutexTest, TryLockOnAnotherThreadsMutex)
{
  OvMutex mutex;
  mutex.setLogName("Test::myMutex");
  ASSERT_EQ(mutex.lock(), 0);
  EXPECT_EQ(onOtherThread([&] { return mutex.tryLock(); }), 3);
  EXPECT_EQ(logText(), "") << "busy tryLock is silent without lock logging";

  mutex.setLog(true);
  EXPECT_EQ(onOtherThread([&] { return mutex.tryLock(); }), 3);
  std::string text = logText();
  EXPECT_NE(text.find("Try locking Test::myMutex from thread "), std::string::npos) << text;
  EXPECT_NE(text.find("OvMutex::tryLock: Mutex Test::myMutex is already locked\n"),
            std::string::npos)
      << text;
  mutex.setLog(false);
  EXPECT_EQ(mutex.unlock(), 0);
}

TEST_F(MutexTest, UnlockByANonHolderFails)
{
  OvMutex mutex;
  mutex.setLogName("Test::myMutex");
  EXPECT_EQ(mutex.unlock(), 3);
  ASSERT_EQ(mutex.lock(), 0);
  EXPECT_EQ(onOtherThread([&] { return mutex.unlock(); }), 3);
  EXPECT_EQ(onOtherThread([&] { return mutex.tryLock(); }), 3) << "still held";
  EXPECT_EQ(mutex.unlock(), 0);

  std::string text = logText();
  std::regex line("OvMutex::unlock: Trying to unlock a mutex \\('Test::myMutex'\\) which "
                  "this thread \\('[^']*' -?[0-9]+ pid " +
                  std::to_string(getpid()) + "\\) does not own\n");
  auto begin = std::sregex_iterator(text.begin(), text.end(), line);
  EXPECT_EQ(std::distance(begin, std::sregex_iterator()), 2) << text;
}

TEST_F(MutexTest, LockLoggingLinesNameMutexThreadAndPid)
{
  OvMutex mutex;
  mutex.setLogName("Test::myMutex");
  mutex.setLog(true);
  ASSERT_EQ(mutex.lock(), 0);
  ASSERT_EQ(mutex.tryLock(), 0);
  ASSERT_EQ(mutex.unlock(), 0);
  ASSERT_EQ(mutex.unlock(), 0);

  std::string id = "'[^']*' -?[0-9]+ pid " + std::to_string(getpid());
  std::regex expected("Locking 'Test::myMutex' from thread " + id + "\n" +
                      "Try locking Test::myMutex from thread [^ ]* -?[0-9]+ pid [0-9]+\n" +
                      "Try locked 'Test::myMutex' from thread " + id + "\n" +
                      "Unlocking 'Test::myMutex' from thread " + id + "\n" +
                      "Unlocking 'Test::myMutex' from thread " + id + "\n");
  std::string text = logText();
  EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(MutexTest, LoggingTheLogsOwnMutexDoesNotReenterTheLog)
{
  OvLog::ourMutex.setLog(true);
  std::atomic<bool> done(false);
  std::thread t([&done] {
    OvLog::log(OvLog::Normal, "the message");
    done = true;
  });
  bool finished = waitForFlag(done);
  t.join();
  OvLog::ourMutex.setLog(false);
  ASSERT_TRUE(finished);
  std::string text = logText();
  std::string::size_type locking = text.find("Locking 'OvLog::ourMutex' from thread");
  std::string::size_type message = text.find("the message\n");
  std::string::size_type unlocking = text.find("Unlocking 'OvLog::ourMutex' from thread");
  ASSERT_NE(locking, std::string::npos) << text;
  ASSERT_NE(message, std::string::npos) << text;
  ASSERT_NE(unlocking, std::string::npos) << text;
  EXPECT_LT(locking, message);
  EXPECT_LT(message, unlocking);
}

TEST_F(MutexTest, ErrorTexts)
{
  OvMutex mutex;
  EXPECT_STREQ(mutex.getError(1), "Failed to initialize");
  EXPECT_STREQ(mutex.getError(2), "General failure");
  EXPECT_STREQ(mutex.getError(3), "Mutex already locked");
  EXPECT_EQ(mutex.getError(0), nullptr);
  EXPECT_EQ(mutex.getError(9), nullptr);
  EXPECT_EQ(mutex.getError(-1), nullptr);
}

TEST_F(MutexTest, GetMutexIsTheSystemMutex)
{
  OvMutex mutex;
  ASSERT_EQ(pthread_mutex_lock(mutex.getMutex()), 0);
  EXPECT_EQ(mutex.tryLock(), 0) << "recursive kind";
  EXPECT_EQ(mutex.unlock(), 0);
  EXPECT_EQ(onOtherThread([&] { return mutex.tryLock(); }), 3);
  ASSERT_EQ(pthread_mutex_unlock(mutex.getMutex()), 0);
}

// The warnings' clock is held: a hold or a wait lasts exactly as long as the
// test moves the clock on, however the threads are scheduled.
TEST_F(MutexTest, UnlockWarningAfterAHeldLock)
{
  ManualClock clock;
  OvMutex mutex;
  mutex.setLogName("Test::myMutex");
  // Locked before the warning was switched on: no lock time was recorded, so
  // the first unlock does not warn however long it was held.
  ASSERT_EQ(mutex.lock(), 0);
  OvMutex::ourUnlockWarningSeconds = 0.03;
  clock.advance(40);
  ASSERT_EQ(mutex.unlock(), 0);
  EXPECT_EQ(logText(), "");

  // A hold under the threshold stays quiet.
  ASSERT_EQ(mutex.lock(), 0);
  clock.advance(29);
  ASSERT_EQ(mutex.unlock(), 0);
  EXPECT_EQ(logText(), "");

  ASSERT_EQ(mutex.lock(), 0);
  clock.advance(40);
  ASSERT_EQ(mutex.unlock(), 0);
  std::string text = logText();
  std::regex line("LockWarning: unlocking 'Test::myMutex' from thread \\('[^']*' -?[0-9]+ "
                  "pid [0-9]+\\) was locked for 0\\.040 sec\n");
  EXPECT_TRUE(std::regex_match(text, line)) << text;
}

TEST_F(MutexTest, LockWarningForASlowLock)
{
  ManualClock clock;
  OvMutex mutex;
  mutex.setLogName("Test::myMutex");
  OvMutex::ourLockWarningSeconds = 0.02;

  // Uncontended: no warning.
  ASSERT_EQ(mutex.lock(), 0);
  ASSERT_EQ(mutex.unlock(), 0);
  EXPECT_EQ(logText(), "");

  // Another thread waits 60 ms for the lock this one holds. It logs its
  // locking after it read the clock and before it blocks.
  mutex.setLog(true);
  ASSERT_EQ(mutex.lock(), 0);
  std::thread waiter([&] {
    mutex.lock();
    mutex.unlock();
  });
  const bool waiting =
      ::waitFor([&] { return myLog.count("Locking 'Test::myMutex' from thread") == 2; });
  clock.advance(60);
  EXPECT_EQ(mutex.unlock(), 0);
  waiter.join();
  ASSERT_TRUE(waiting);
  mutex.setLog(false);
  // Only the waiter's lock warns, with the time it waited.
  EXPECT_EQ(1u, myLog.count("LockWarning")) << logText();
  std::regex line("LockWarning: locking 'Test::myMutex' from thread '[^']*' -?[0-9]+ pid "
                  "[0-9]+ took 0\\.060 sec");
  bool found = false;
  for (const std::string &text : myLog.lines())
    found = found || std::regex_match(text, line);
  EXPECT_TRUE(found) << logText();
}

TEST_F(MutexTest, ContendedLockBlocksUntilTheHolderUnlocks)
{
  OvMutex mutex;
  int counter = 0;
  const int threads = 4;
  const int rounds = 2000;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      for (int i = 0; i < rounds; ++i)
      {
        mutex.lock();
        mutex.lock();
        int seen = counter;
        counter = seen + 1;
        mutex.unlock();
        mutex.unlock();
      }
    });
  for (std::thread &w : workers)
    w.join();
  EXPECT_EQ(counter, threads * rounds);
}

void deadlockFunctorBody()
{
  fprintf(stderr, "deadlock functor ran\n");
  fflush(stderr);
}

using MutexDeathTest = MutexTest;

TEST_F(MutexDeathTest, NonRecursiveRelockInvokesTheFunctorAndExits)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        OvLog::init(OvLog::StdErr, OvLog::Terse, "", false, false, false);
        OvGlobalFunctor functor(&deadlockFunctorBody);
        functor.setName("panic");
        OvMutex::ourNonRecursiveDeadlockFunctor = &functor;
        OvMutex mutex(false);
        mutex.setLogName("Test::myMutex");
        mutex.lock();
        mutex.lock();
      },
      ::testing::ExitedWithCode(255),
      "OvMutex: 'Test::myMutex' tried to lock recursively even though it is "
      "nonrecursive, from thread '.*' -?[0-9]+ pid [0-9]+, invoking functor "
      "'panic'\ndeadlock functor ran\n");
}

TEST_F(MutexDeathTest, NonRecursiveRelockShutsDownAndExits)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        OvLog::init(OvLog::StdErr, OvLog::Terse, "", false, false, false);
        OvMutex mutex(false);
        mutex.setLogName("Test::myMutex");
        mutex.lock();
        mutex.tryLock();
      },
      ::testing::ExitedWithCode(255),
      "OvMutex: 'Test::myMutex' tried to lock recursively even though it is "
      "nonrecursive, from thread '.*' -?[0-9]+ pid [0-9]+, calling Orvo::shutdown");
}

TEST_F(MutexTest, NonRecursiveMutexLockedOnceAtATime)
{
  OvMutex mutex(false);
  for (int i = 0; i < 3; ++i)
  {
    ASSERT_EQ(mutex.lock(), 0);
    EXPECT_EQ(onOtherThread([&] { return mutex.tryLock(); }), 3);
    ASSERT_EQ(mutex.unlock(), 0);
  }
  // Another thread may lock it in turn: the check is only about the holder.
  EXPECT_EQ(onOtherThread([&] {
              int r = mutex.lock();
              mutex.unlock();
              return r;
            }),
            0);
  EXPECT_EQ(logText(), "");
}

// A mutex may be freed by the next thread to lock it as soon as its holder
// has unlocked it: the holder's unlock must not touch the mutex once it is
// released. ThreadSanitizer reports such a write on every run (it needs no
// unlucky timing); the sanitizer build reports the read of freed memory
// when the holder is preempted inside unlock.
TEST_F(MutexTest, TheNextHolderMayFreeTheMutexAsSoonAsItIsUnlocked)
{
  for (bool recursive : {true, false})
  {
    for (int round = 0; round < 200; ++round)
    {
      auto *mutex = new OvMutex(recursive);
      ASSERT_EQ(mutex->lock(), 0);
      std::atomic<bool> started{false};
      std::thread next([mutex, &started] {
        started = true;
        mutex->lock();
        mutex->unlock();
        delete mutex;
      });
      while (!started)
        std::this_thread::yield();
      ASSERT_EQ(mutex->unlock(), 0);
      next.join();
    }
  }
  EXPECT_EQ(logText(), "");
}

} // namespace
