/*
 * Runs the body of an OvASyncTask on a thread of its own, on a plain std::thread and in the
 * calling thread, and checks what the body saw and what the thread registry holds. Worker records
 * its surroundings at the start of the body, and the tests read those records once the body is
 * over, after a join or a direct call. The fixture exchanges the registry for an empty one during
 * each test, so entries left by other code do not count. Where a test needs a body to be under
 * way, it polls with waitUntil.
 */
#include "OvASyncTask.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "OvFunctor.h"
#include "OvLog.h"

namespace
{
const std::chrono::seconds DEADLINE(10);

// The condition is tried before the clock is read, so one that already holds returns at once. The
// steady clock keeps a change of the system time from stretching or cutting the wait.
bool waitUntil(const std::function<bool()> &condition)
{
  auto deadline = std::chrono::steady_clock::now() + DEADLINE;
  while (!condition())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::vector<int> currentMask()
{
  sigset_t set;
  // With a null new set the first argument is ignored and the call only reads the mask of the
  // calling thread.
  pthread_sigmask(SIG_BLOCK, nullptr, &set);
  std::vector<int> signals;
  // The loop goes upwards, so the result is sorted by signal number and can be compared with a
  // list in that order. Comparing with 1 also leaves out numbers for which sigismember reports an
  // error.
  for (int sig = 1; sig < NSIG; ++sig)
    if (sigismember(&set, sig) == 1)
      signals.push_back(sig);
  return signals;
}

// Works until told to stop, recording how it was run.
class Worker : public OvASyncTask
{
public:
  Worker() { setThreadName("worker"); }
  // When a check failed before the test joined, the object must still not
  // go while a thread it created runs the body.
  ~Worker() override
  {
    stopRunning();
    ourThreadsMutex.lock();
    MapType::iterator it = ourThreads.find(myThread);
    // After a join the registry entry is gone, so a task is not joined twice. A task run in the
    // calling thread also has an entry and reads as joinable, so getFunc is needed to tell it from
    // one started by create; joining it would mean a thread waiting for itself.
    bool unjoined = getFunc() != nullptr && getJoinable() &&
                    it != ourThreads.end() && it->second == this;
    // The mutex is released before the join, because the entry leaves the registry in the course
    // of it, and that change may need the same mutex.
    ourThreadsMutex.unlock();
    if (unjoined)
      join(nullptr);
  }

  void *runThread(void *arg) override
  {
    // The records are complete before threadStarted, so a test that has seen the start mark does
    // not overtake them.
    seenArg = arg;
    seenSelf = OvThread::self();
    seenName = OvThread::getThisThreadName();
    seenMask = currentMask();
    seenThread = pthread_self();
    threadStarted();
    while (getRunning() && !returnAtOnce)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    threadFinished();
    // The address of a member is a value that only this object can give, so a test can tell that
    // join or runInThisThread passed on the result of this very body.
    return &result;
  }

  bool returnAtOnce = false;
  // Starts as a value that is not null, so that a null found later shows that the body ran and was
  // given null.
  void *seenArg = reinterpret_cast<void *>(1);
  OvThread *seenSelf = nullptr;
  std::string seenName;
  std::vector<int> seenMask;
  pthread_t seenThread = 0;
  int result = 0;
};

// Derives from OvThread to reach the registry and its mutex; only its static methods are used.
class RegistryPeek : public OvThread
{
public:
  static void swap(MapType &other)
  {
    ourThreadsMutex.lock();
    ourThreads.swap(other);
    ourThreadsMutex.unlock();
  }
  static OvThread *entry(ThreadType thread)
  {
    ourThreadsMutex.lock();
    MapType::iterator it = ourThreads.find(thread);
    OvThread *found = (it == ourThreads.end()) ? nullptr : it->second;
    ourThreadsMutex.unlock();
    return found;
  }
};

// SetUp swaps the real entries into mySaved and leaves the registry empty. TearDown swaps them
// back, and whatever a test left behind goes away with mySaved, which holds only pointers and does
// not own the threads.
class OvASyncTaskTest : public ::testing::Test
{
protected:
  void SetUp() override { RegistryPeek::swap(mySaved); }
  void TearDown() override { RegistryPeek::swap(mySaved); }

  OvThread::MapType mySaved;
};
} // namespace

TEST_F(OvASyncTaskTest, BaseCreateStartsNothing)
{
  struct Counter
  {
    int calls = 0;
    void count() { ++calls; }
  } counter;
  OvFunctorC<Counter> body(&counter, &Counter::count);

  Worker worker;
  // The call goes through the base type to reach the create that takes a functor. For a task it
  // returns 0, the same as a successful start, yet it starts no thread and does not keep the
  // functor.
  OvThread &asThread = worker;
  EXPECT_EQ(0, asThread.create(&body, true, true));
  EXPECT_FALSE(worker.getRunning());
  EXPECT_EQ(0u, worker.getOSThread());
  EXPECT_EQ(nullptr, worker.getFunc());
  EXPECT_EQ(0, counter.calls);
  EXPECT_EQ(nullptr, worker.getThreadActivity());
}

TEST_F(OvASyncTaskTest, CreateRunsBodyOnRegisteredThreadWithSignalsBlocked)
{
  Worker worker;
  ASSERT_EQ(0, worker.create(true, true));
  EXPECT_TRUE(worker.getJoinable());
  // The body must be under way before its entry is looked up; it stays there until stopRunning, so
  // the entry cannot vanish in between.
  ASSERT_TRUE(waitUntil([&] { return worker.isThreadStarted(); }));
  EXPECT_EQ(&worker, RegistryPeek::entry(worker.getOSThread()));

  worker.stopRunning();
  void *result = nullptr;
  ASSERT_EQ(0, worker.join(&result));
  EXPECT_EQ(&worker.result, result);
  EXPECT_TRUE(worker.isThreadFinished());
  EXPECT_EQ(nullptr, worker.seenArg);
  EXPECT_EQ(worker.getOSThread(), worker.seenThread);
  EXPECT_NE(pthread_self(), worker.seenThread);
  // Listed by rising number, as currentMask returns them. A new thread inherits the mask of its
  // creator, so the equality also relies on the test's thread blocking no other signal.
  std::vector<int> common = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM};
  EXPECT_EQ(common, worker.seenMask);
  // The join took the entry out of the registry, although the object still remembers its thread
  // id.
  EXPECT_EQ(nullptr, RegistryPeek::entry(worker.getOSThread()));
}

TEST_F(OvASyncTaskTest, RunAsyncStartsJoinableThread)
{
  Worker worker;
  // Set before the start, so the new thread reads it without a race and leaves its loop at the
  // first test.
  worker.returnAtOnce = true;
  worker.runAsync();
  EXPECT_TRUE(worker.getJoinable());
  ASSERT_EQ(0, worker.join(nullptr));
  EXPECT_TRUE(worker.isThreadFinished());
  EXPECT_NE(pthread_self(), worker.seenThread);
}

TEST_F(OvASyncTaskTest, RunInThisThreadReplacesMainEntry)
{
  // Registers the calling thread, so that there is an entry for the task to replace.
  OvThread::init();
  OvThread *main = OvThread::self();
  ASSERT_NE(nullptr, main);

  {
    Worker worker;
    worker.returnAtOnce = true;
    void *result = worker.runInThisThread(&worker);
    EXPECT_EQ(&worker.result, result);
    EXPECT_EQ(&worker, worker.seenArg);
    EXPECT_EQ(&worker, worker.seenSelf);
    EXPECT_EQ("worker", worker.seenName);
    EXPECT_EQ(pthread_self(), worker.seenThread);
    EXPECT_EQ(pthread_self(), worker.getOSThread());
    // Still true although the body has returned, because nothing called stopRunning.
    EXPECT_TRUE(worker.getRunning());
    EXPECT_TRUE(worker.getJoinable());
    EXPECT_EQ(&worker, OvThread::self());
  }
  // The task took the main thread's entry with it.
  EXPECT_EQ(nullptr, OvThread::self());
}

TEST_F(OvASyncTaskTest, RunUsesCallingThreadWithoutArgument)
{
  Worker worker;
  worker.returnAtOnce = true;
  // A thread made by the standard library has no entry in the registry until the task running on
  // it makes one.
  std::thread runner([&] { worker.run(); });
  runner.join();
  EXPECT_EQ(nullptr, worker.seenArg);
  EXPECT_EQ(&worker, worker.seenSelf);
  EXPECT_EQ(worker.getOSThread(), worker.seenThread);
  // The thread is gone; only the task's object still names it.
  EXPECT_EQ(&worker, RegistryPeek::entry(worker.seenThread));
}

TEST_F(OvASyncTaskTest, RunningLineNamesTheTask)
{
  LogCapture log(OvLog::Normal);
  OvLog::LogLevel savedThreadLevel = OvThread::getLogLevel();
  // Raised to Terse so that the line about the running thread passes the Normal capture; the saved
  // level is put back after the thread has ended.
  OvThread::setLogLevel(OvLog::Terse);
  Worker named;
  named.returnAtOnce = true;
  Worker anonymous;
  anonymous.returnAtOnce = true;
  anonymous.setThreadName("");
  std::vector<std::string> namedLines;
  std::vector<std::string> anonymousLines;
  std::thread runner([&] {
    // Both tasks run on the same thread, one after the other, so one id serves for both expected
    // lines.
    named.runInThisThread();
    namedLines = log.lines();
    log.clear();
    anonymous.runInThisThread();
    anonymousLines = log.lines();
  });
  runner.join();
  OvThread::setLogLevel(savedThreadLevel);

  // The log line shows the thread id as an int, so the expected text needs the same narrowing.
  int id = static_cast<int>(named.getOSThread());
  ASSERT_FALSE(namedLines.empty());
  EXPECT_EQ("Running worker thread with ID " + std::to_string(id),
            namedLines[0]);
  ASSERT_FALSE(anonymousLines.empty());
  EXPECT_EQ("Running anonymous thread with ID " + std::to_string(id),
            anonymousLines[0]);
}
