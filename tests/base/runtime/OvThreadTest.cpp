/*
 * Runs OvThread against real threads: creation, naming, signal masks, join, detach, cancel, the
 * registry that maps thread ids to objects, and the log lines. A test wraps one of ThreadProbe's
 * bodies in a functor and passes it to create; the body writes what it sees into the probe, and
 * the test reads the plain fields once the thread is joined. Gate holds a body at a known point so
 * that a live thread can be inspected. ThreadRegistryPeek reads the shared registry directly, and
 * the fixture swaps its contents out around each test. Probe and functor must outlive the thread
 * that uses them.
 */
#include "OvThread.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CallbackFunctor.h"
#include "LogCapture.h"
#include "OvFunctor.h"
#include "OvLog.h"

namespace
{
const std::chrono::seconds THREAD_DEADLINE(10);

// A latch the test opens to let a thread body go on; bodies give up after
// the deadline so that a broken test fails instead of hanging.
class Gate
{
public:
  void open()
  {
    // The flag changes under the mutex that a waiter holds while testing it, so an opening cannot
    // fall between that test and the waiter's sleep and be lost.
    std::lock_guard<std::mutex> lock(myMutex);
    myOpen = true;
    myCondition.notify_all();
  }
  // Returns true at once if the gate was opened earlier, since the predicate is tested before
  // sleeping. Nothing closes the gate again, so one opening lets through later waits too. False
  // means the deadline passed first.
  bool wait()
  {
    std::unique_lock<std::mutex> lock(myMutex);
    return myCondition.wait_for(lock, THREAD_DEADLINE, [this] { return myOpen; });
  }

private:
  std::mutex myMutex;
  std::condition_variable myCondition;
  bool myOpen = false;
};

// Polls for states that offer nothing to wait on, such as an atomic flag or the kernel's thread
// count. The condition is tested before the clock, so one that already holds returns true without
// sleeping.
bool waitUntilThread(const std::function<bool()> &condition)
{
  // The steady clock keeps a change of the system time from shortening or stretching the wait.
  auto deadline = std::chrono::steady_clock::now() + THREAD_DEADLINE;
  while (!condition())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Threads of this process that still exist, as the kernel sees them; a
// detached thread has really ended once this count drops.
int liveThreadCountThread()
{
  int count = 0;
  DIR *dir = opendir("/proc/self/task");
  // A real count is at least one, because the calling thread is listed too, so -1 cannot be
  // mistaken for a count.
  if (dir == nullptr)
    return -1;
  // Each thread appears as an entry named by its id; skipping names with a leading dot leaves out
  // "." and "..".
  while (struct dirent *entry = readdir(dir))
    if (entry->d_name[0] != '.')
      ++count;
  closedir(dir);
  return count;
}

// Turns the opaque set into an ascending list of signal numbers, because sigset_t has no equality
// operator while vectors can be compared and printed by the test framework.
std::vector<int> maskOf(const sigset_t &set)
{
  std::vector<int> signals;
  for (int sig = 1; sig < NSIG; ++sig)
    if (sigismember(&set, sig) == 1)
      signals.push_back(sig);
  return signals;
}

std::vector<int> currentMaskThread()
{
  sigset_t set;
  // With a null new set the first argument has no effect, and the call only reads the calling
  // thread's mask.
  pthread_sigmask(SIG_BLOCK, nullptr, &set);
  return maskOf(set);
}

// Must stay in ascending numeric order (on Linux 1, 2, 3, 13, 15), because it is compared element
// by element with the sorted result of maskOf.
const std::vector<int> THREAD_COMMON_SIGNALS = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE,
                                         SIGTERM};

// Looks into the registry without going through the thread operations.
class ThreadRegistryPeek : public OvThread
{
public:
  // Gives null for an id that is not registered. The lock is released before returning, so the
  // pointer is good only as long as the test keeps the thread object alive.
  static OvThread *entry(ThreadType thread)
  {
    ourThreadsMutex.lock();
    MapType::iterator it = ourThreads.find(thread);
    OvThread *found = (it == ourThreads.end()) ? nullptr : it->second;
    ourThreadsMutex.unlock();
    return found;
  }
  static size_t size()
  {
    ourThreadsMutex.lock();
    size_t n = ourThreads.size();
    ourThreadsMutex.unlock();
    return n;
  }
  // Exchanges the contents, so a second call with the same map puts the first state back. The
  // fixture relies on this symmetry.
  static void swap(MapType &other)
  {
    ourThreadsMutex.lock();
    ourThreads.swap(other);
    ourThreadsMutex.unlock();
  }
  // Hands out the lock itself so that the death test can destroy the pthread mutex inside it.
  static OvMutex &registryMutex() { return ourThreadsMutex; }
  static const char *mutexLogName(OvThread &thread)
  {
    // A pointer to the inherited member reaches it on any thread object;
    // casting the object to this class would be undefined behaviour.
    OvMutex OvThread::*mutex = &ThreadRegistryPeek::myMutex;
    return (thread.*mutex).getLogName();
  }
};

// Every test starts with an empty registry and leaves the one it found.
class OvThreadTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The member map is still empty here, so the swap parks the existing entries in it and leaves
    // the registry empty.
    ThreadRegistryPeek::swap(mySaved);
    mySavedLogLevel = OvThread::getLogLevel();
  }
  void TearDown() override
  {
    // Restores the parked entries. Whatever the test left registered moves into the member map and
    // cannot leak into the next test's counts.
    ThreadRegistryPeek::swap(mySaved);
    OvThread::setLogLevel(mySavedLogLevel);
  }

  OvThread::MapType mySaved;
  OvLog::LogLevel mySavedLogLevel = OvLog::Verbose;
};

// What a thread body saw, recorded for the test to check after join.
struct ThreadProbe
{
  Gate release;
  // These two flags are atomic because tests poll them while the thread runs. The seen fields and
  // the self-join result are plain and written without a lock, so they may be read only after
  // join.
  std::atomic<bool> entered{false};
  std::atomic<bool> finished{false};
  OvThread *seenSelf = nullptr;
  std::string seenName;
  std::vector<int> seenMask;
  // Must be set before create for the bodies that use it: loopBody, joinSelfBody, and body when
  // callLifeCycle is on dereference it without a check.
  OvThread *thread = nullptr;
  // Starts at a value that no expected result uses, so a body that never ran shows up in the
  // check.
  int selfJoin = -1;
  bool callLifeCycle = false;
  // Only the address matters: retBody returns it, and the test looks for the same pointer coming
  // out of join.
  int marker = 0;

  void body()
  {
    seenMask = currentMaskThread();
    entered = true;
    // When the gate opens after create has returned, the thread is already registered, so the
    // lookups below can find it. The result is ignored, so after a timeout the body still runs to
    // its end.
    release.wait();
    seenSelf = OvThread::self();
    seenName = OvThread::getThisThreadName();
    if (callLifeCycle)
    {
      thread->threadStarted();
      thread->threadFinished();
    }
    finished = true;
  }
  void *retBody()
  {
    body();
    return &marker;
  }
  // Runs on the very thread it tries to join, which would never return if the join were not
  // refused.
  void joinSelfBody()
  {
    selfJoin = thread->join(nullptr);
  }
  // Leaves its loop only when another thread clears the running flag, which is how stopAll's
  // effect becomes visible.
  void loopBody()
  {
    entered = true;
    while (thread->getRunning())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    finished = true;
  }
  // Has no exit of its own. The usleep call is a cancellation point, so a pending cancel takes
  // effect there.
  void cancellableBody()
  {
    entered = true;
    for (;;)
      usleep(1000);
  }
};
} // namespace

TEST_F(OvThreadTest, IdleAndAdoptingObjectsStartNothing)
{
  OvThread idle;
  EXPECT_FALSE(idle.getRunning());
  EXPECT_FALSE(idle.getJoinable());
  EXPECT_EQ(nullptr, idle.getFunc());
  EXPECT_EQ(0u, idle.getOSThread());
  EXPECT_STREQ("", idle.getThreadName());
  EXPECT_EQ(nullptr, idle.getThreadActivity());
  EXPECT_FALSE(idle.isThreadStarted());
  EXPECT_FALSE(idle.isThreadFinished());

  // Adopting an existing id records the id and the joinable flag only: the object is neither
  // marked running nor entered in the registry.
  OvThread adopted(pthread_self(), true);
  EXPECT_EQ(pthread_self(), adopted.getOSThread());
  EXPECT_EQ(pthread_self(), *adopted.getThread());
  EXPECT_TRUE(adopted.getJoinable());
  EXPECT_FALSE(adopted.getRunning());
  EXPECT_EQ(0u, ThreadRegistryPeek::size());

  adopted.setRunning(true);
  EXPECT_TRUE(adopted.getRunningWithLock());
  adopted.stopRunning();
  EXPECT_FALSE(adopted.getRunningWithLock());
}

TEST_F(OvThreadTest, NameSetsTheThreadMutexLogName)
{
  OvThread thread;
  thread.setThreadName("mapLoader");
  EXPECT_STREQ("mapLoader", thread.getThreadName());
  // The log name is derived from the thread name by appending "ThreadMutex" to it.
  EXPECT_STREQ("mapLoaderThreadMutex", ThreadRegistryPeek::mutexLogName(thread));
}

TEST_F(OvThreadTest, CreateRegistersThreadAndJoinReturnsBodyResult)
{
  ThreadProbe probe;
  OvRetFunctorC<void *, ThreadProbe> body(&probe, &ThreadProbe::retBody);
  OvThread thread;
  thread.setThreadName("worker");

  // The body stays at the gate until the open below, so the checks in between describe a live,
  // registered thread.
  ASSERT_EQ(0, thread.create(&body, true, true));
  EXPECT_TRUE(thread.getRunning());
  EXPECT_TRUE(thread.getJoinable());
  EXPECT_EQ(&body, thread.getFunc());
  EXPECT_NE(0u, thread.getOSThread());
  EXPECT_EQ(&thread, ThreadRegistryPeek::entry(thread.getOSThread()));

  probe.release.open();
  void *result = nullptr;
  EXPECT_EQ(0, thread.join(&result));
  EXPECT_EQ(&probe.marker, result);
  EXPECT_EQ(&thread, probe.seenSelf);
  EXPECT_EQ("worker", probe.seenName);
  // Join removes the registry entry, but the object keeps its id, which is what this lookup uses.
  EXPECT_EQ(nullptr, ThreadRegistryPeek::entry(thread.getOSThread()));
  EXPECT_EQ(0u, ThreadRegistryPeek::size());
}

TEST_F(OvThreadTest, BodyWithoutResultJoinsWithNull)
{
  ThreadProbe probe;
  OvFunctorC<ThreadProbe> body(&probe, &ThreadProbe::body);

  // This constructor starts the thread at once; the body waits until the
  // creator has registered it.
  OvThread thread(&body, true);
  EXPECT_TRUE(thread.getRunning());
  probe.release.open();
  // Starts as a non-null pointer, so a null afterwards proves that join wrote the result.
  void *result = &probe;
  EXPECT_EQ(0, thread.join(&result));
  EXPECT_EQ(nullptr, result);
  EXPECT_TRUE(probe.finished);
  // A registered thread without a name reports an empty string, unlike an unregistered one, which
  // reports "unknown".
  EXPECT_STREQ("", probe.seenName.c_str());
}

TEST_F(OvThreadTest, UnregisteredThreadIsUnknown)
{
  OvThread other;
  const char *name = nullptr;
  const OvThread::ThreadType *thread = other.getThread();
  // The outputs start with values that differ from the expected ones, so a lookup that wrote
  // nothing would fail the checks.
  OvThread::ThreadType osThread = 1;
  OvThread *self = &other;
  // A plain std::thread bypasses OvThread, so the registry holds no entry for it.
  std::thread plain([&] {
    name = OvThread::getThisThreadName();
    thread = OvThread::getThisThread();
    osThread = OvThread::getThisOSThread();
    self = OvThread::self();
  });
  plain.join();
  EXPECT_STREQ("unknown", name);
  EXPECT_EQ(nullptr, thread);
  EXPECT_EQ(0u, osThread);
  EXPECT_EQ(nullptr, self);
}

TEST_F(OvThreadTest, InitRegistersCallingThreadOnceWithEmptyName)
{
  OvThread::init();
  OvThread *main = OvThread::self();
  ASSERT_NE(nullptr, main);
  EXPECT_STREQ("", OvThread::getThisThreadName());
  EXPECT_TRUE(main->getRunning());
  EXPECT_TRUE(main->getJoinable());
  EXPECT_EQ(pthread_self(), main->getOSThread());
  EXPECT_EQ(main->getThread(), OvThread::getThisThread());
  EXPECT_EQ(pthread_self(), OvThread::getThisOSThread());

  // The second call must keep the existing entry: same object, and still a single entry.
  OvThread::init();
  EXPECT_EQ(main, OvThread::self());
  EXPECT_EQ(1u, ThreadRegistryPeek::size());
}

// Signal masks are per thread, so each case runs its creating side on a
// thread of its own.
TEST_F(OvThreadTest, BlockSignalsFlagSetsMaskOfCreatorAndWorker)
{
  struct Case
  {
    bool blockSignals;
    int creatorBlocked;
    std::vector<int> creatorAfter;
    std::vector<int> worker;
  };
  // With the flag on, the creator's earlier mask is replaced, not extended: SIGUSR1 is missing
  // from the expected lists. With it off, SIGUSR2 stays blocked in the creator and the worker
  // inherits it, as new threads copy their creator's mask.
  const Case cases[] = {
      {true, SIGUSR1, THREAD_COMMON_SIGNALS, THREAD_COMMON_SIGNALS},
      {false, SIGUSR2, {SIGUSR2}, {SIGUSR2}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.blockSignals);
    ThreadProbe probe;
    probe.release.open();
    OvFunctorC<ThreadProbe> body(&probe, &ThreadProbe::body);
    std::vector<int> creatorAfter;
    int created = -1;
    int joined = -1;
    std::thread creator([&] {
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, c.creatorBlocked);
      // Setting the whole mask drops what was inherited from the test's main thread, so exactly
      // one signal is blocked before the object is built.
      pthread_sigmask(SIG_SETMASK, &set, nullptr);
      OvThread thread(c.blockSignals);
      created = thread.create(&body, true, true);
      creatorAfter = currentMaskThread();
      joined = thread.join(nullptr);
    });
    creator.join();
    EXPECT_EQ(0, created);
    EXPECT_EQ(0, joined);
    EXPECT_EQ(c.creatorAfter, creatorAfter);
    EXPECT_EQ(c.worker, probe.seenMask);
  }
}

TEST_F(OvThreadTest, JoinAndDetachReportErrors)
{
  LogCapture log(OvLog::Terse);
  OvThread idle;
  // An object that never had a thread yields 3 from both calls, and each logs under its own method
  // name.
  EXPECT_EQ(3, idle.join(nullptr));
  EXPECT_EQ(3, idle.detach());
  EXPECT_EQ((std::vector<std::string>{
                "OvThread::join: Error in join: No such thread found",
                "OvThread::detach: Error in detach: No such thread found"}),
            log.lines());

  // A thread joining its own object.
  ThreadProbe selfJoiner;
  OvFunctorC<ThreadProbe> selfJoinBody(&selfJoiner, &ThreadProbe::joinSelfBody);
  OvThread joiner;
  selfJoiner.thread = &joiner;
  ASSERT_EQ(0, joiner.create(&selfJoinBody, true, true));
  EXPECT_EQ(0, joiner.join(nullptr));
  // The inner join is refused with 5, so the body returns and the outer join from the test's
  // thread succeeds with 0.
  EXPECT_EQ(5, selfJoiner.selfJoin);
  EXPECT_TRUE(log.contains("OvThread::join: Error in join: Trying to join on self"));

  // Detached while the body still waits, so that the identifier stays valid.
  int before = liveThreadCountThread();
  ThreadProbe probe;
  OvFunctorC<ThreadProbe> body(&probe, &ThreadProbe::body);
  {
    OvThread thread;
    ASSERT_EQ(0, thread.create(&body, true, true));
    // Once this flag is set the body has only the gate ahead of it, so the thread is still alive
    // during the error checks below.
    ASSERT_TRUE(waitUntilThread([&] { return probe.entered.load(); }));
    EXPECT_EQ(0, thread.detach());
    EXPECT_FALSE(thread.getJoinable());
    log.clear();
    // The two errors are kept apart: a second detach gives 6, while joining a detached thread
    // gives 4.
    EXPECT_EQ(6, thread.detach());
    EXPECT_EQ(4, thread.join(nullptr));
    EXPECT_EQ((std::vector<std::string>{
                  "OvThread::detach: Error in detach: OvThread is already detached",
                  "OvThread::join: Error in join: Thread is detached or another "
                  "thread is waiting"}),
              log.lines());
    EXPECT_EQ(&thread, ThreadRegistryPeek::entry(thread.getOSThread()));

    probe.release.open();
    // A detached thread cannot be joined, so its end is seen in the thread count. The finished
    // flag would be too early, as the body sets it before the thread has exited.
    EXPECT_TRUE(waitUntilThread([&] { return liveThreadCountThread() <= before; }));
    // A detached thread whose body returned stays registered...
    EXPECT_EQ(&thread, ThreadRegistryPeek::entry(thread.getOSThread()));
  }
  // ...until its object goes.
  EXPECT_EQ(0u, ThreadRegistryPeek::size());
}

TEST_F(OvThreadTest, DetachedCreateIsNotJoinable)
{
  LogCapture log(OvLog::Terse);
  int before = liveThreadCountThread();
  ThreadProbe probe;
  OvFunctorC<ThreadProbe> body(&probe, &ThreadProbe::body);
  OvThread thread;
  ASSERT_EQ(0, thread.create(&body, false, true));
  EXPECT_FALSE(thread.getJoinable());
  ASSERT_TRUE(waitUntilThread([&] { return probe.entered.load(); }));
  EXPECT_EQ(4, thread.join(nullptr));
  EXPECT_EQ(1u, log.count("OvThread::join: Error in join: Thread is detached"));
  probe.release.open();
  // The wait also protects the locals: probe, functor and thread object must not be destroyed
  // while the detached thread can still use them.
  EXPECT_TRUE(waitUntilThread([&] { return liveThreadCountThread() <= before; }));
  EXPECT_TRUE(probe.finished);
}

TEST_F(OvThreadTest, StopAllAndJoinAllCollectEveryWorker)
{
  // The caller registers itself first, because joinAll from an unregistered thread joins nothing,
  // as the next test shows.
  OvThread::init();
  OvThread *main = OvThread::self();
  ASSERT_NE(nullptr, main);

  ThreadProbe probes[2];
  OvThread threads[2];
  // Threads keep the raw functor pointer, so each functor is allocated separately and its address
  // survives growth of the vector.
  std::vector<std::unique_ptr<OvFunctorC<ThreadProbe>>> bodies;
  for (int i = 0; i < 2; ++i)
  {
    probes[i].thread = &threads[i];
    bodies.emplace_back(new OvFunctorC<ThreadProbe>(&probes[i], &ThreadProbe::loopBody));
    ASSERT_EQ(0, threads[i].create(bodies.back().get(), true, true));
  }
  ASSERT_TRUE(waitUntilThread([&] { return probes[0].entered && probes[1].entered; }));
  // Two workers plus the calling thread registered by init.
  EXPECT_EQ(3u, ThreadRegistryPeek::size());

  OvThread::stopAll();
  EXPECT_FALSE(threads[0].getRunning());
  EXPECT_FALSE(threads[1].getRunning());
  // Both finished flags are checked right afterwards without polling, so joinAll must really have
  // waited. It also drops the caller's own entry, leaving the registry empty.
  OvThread::joinAll();
  EXPECT_TRUE(probes[0].finished);
  EXPECT_TRUE(probes[1].finished);
  EXPECT_EQ(0u, ThreadRegistryPeek::size());
}

TEST_F(OvThreadTest, JoinAllFromUnregisteredThreadJoinsNothing)
{
  ThreadProbe probe;
  OvFunctorC<ThreadProbe> body(&probe, &ThreadProbe::body);
  OvThread thread;
  ASSERT_EQ(0, thread.create(&body, true, true));
  ASSERT_TRUE(waitUntilThread([&] { return probe.entered.load(); }));

  // Returns while the worker is still held at the gate, yet empties the registry all the same.
  OvThread::joinAll();
  EXPECT_FALSE(probe.finished);
  EXPECT_EQ(0u, ThreadRegistryPeek::size());

  probe.release.open();
  // Joining through the object still works without a registry entry.
  EXPECT_EQ(0, thread.join(nullptr));
  EXPECT_TRUE(probe.finished);
}

TEST_F(OvThreadTest, CancelUnregistersAndEndsTheThread)
{
  ThreadProbe probe;
  OvFunctorC<ThreadProbe> body(&probe, &ThreadProbe::cancellableBody);
  OvThread thread;
  ASSERT_EQ(0, thread.create(&body, true, true));
  ASSERT_TRUE(waitUntilThread([&] { return probe.entered.load(); }));

  // The entry goes away at once, but the thread still has to be joined to collect its result.
  thread.cancel();
  EXPECT_EQ(nullptr, ThreadRegistryPeek::entry(thread.getOSThread()));
  void *result = nullptr;
  EXPECT_EQ(0, thread.join(&result));
  EXPECT_EQ(PTHREAD_CANCELED, result);
}

TEST_F(OvThreadTest, CancelAllStopsCancelsAndEmptiesRegistry)
{
  ThreadProbe probes[2];
  OvThread threads[2];
  std::vector<std::unique_ptr<OvFunctorC<ThreadProbe>>> bodies;
  for (int i = 0; i < 2; ++i)
  {
    bodies.emplace_back(
        new OvFunctorC<ThreadProbe>(&probes[i], &ThreadProbe::cancellableBody));
    ASSERT_EQ(0, threads[i].create(bodies.back().get(), true, true));
  }
  ASSERT_TRUE(waitUntilThread([&] { return probes[0].entered && probes[1].entered; }));

  // Clears the running flags, cancels both workers and empties the registry, but does not join:
  // each object is joined below.
  OvThread::cancelAll();
  EXPECT_EQ(0u, ThreadRegistryPeek::size());
  for (OvThread &thread : threads)
  {
    EXPECT_FALSE(thread.getRunning());
    void *result = nullptr;
    EXPECT_EQ(0, thread.join(&result));
    EXPECT_EQ(PTHREAD_CANCELED, result);
  }
}

TEST_F(OvThreadTest, LifeCycleLinesNameTheThread)
{
  struct Case
  {
    const char *name;
    const char *created;
    const char *running;
    const char *finished;
  };
  const Case cases[] = {
      {"worker", "Created worker thread with ID %d",
       "Thread worker (%d) is running with pid %d",
       "Thread worker (%d) with pid %d has finished"},
      {"", "Created anonymous thread with ID %d",
       "Anonymous thread (%d) is running with pid %d",
       "Anonymous thread (%d) with pid %d has finished"},
  };
  // The capture level lets Terse lines through. The next test uses the same capture with the class
  // level at Verbose, and there nothing arrives.
  LogCapture log(OvLog::Normal);
  OvThread::setLogLevel(OvLog::Terse);
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    ThreadProbe probe;
    OvFunctorC<ThreadProbe> body(&probe, &ThreadProbe::body);
    OvThread thread;
    thread.setThreadName(c.name);
    probe.thread = &thread;
    probe.callLifeCycle = true;

    log.clear();
    ASSERT_EQ(0, thread.create(&body, true, true));
    // The body logs its two lines only after this opening, and create has returned by then, so the
    // "Created" line must come first.
    probe.release.open();
    ASSERT_EQ(0, thread.join(nullptr));

    // The log prints the id as an int, so the wider pthread_t is narrowed in the same way to build
    // the expected text.
    int id = static_cast<int>(thread.getOSThread());
    char expected[256];
    std::vector<std::string> lines;
    std::snprintf(expected, sizeof(expected), c.created, id);
    lines.push_back(expected);
    std::snprintf(expected, sizeof(expected), c.running, id, getpid());
    lines.push_back(expected);
    std::snprintf(expected, sizeof(expected), c.finished, id, getpid());
    lines.push_back(expected);
    EXPECT_EQ(lines, log.lines());
    EXPECT_TRUE(thread.isThreadStarted());
    EXPECT_TRUE(thread.isThreadFinished());
  }
}

TEST_F(OvThreadTest, LifeCycleLinesFollowTheClassLevel)
{
  LogCapture log(OvLog::Normal);
  OvThread::setLogLevel(OvLog::Verbose);
  // Adopting the test's own id allows the life cycle calls to be made right here, without starting
  // a thread.
  OvThread thread(pthread_self(), false);
  thread.threadStarted();
  thread.logThreadInfo();
  EXPECT_TRUE(log.lines().empty()) << log.text();
  // The started flag is set even though the line itself was filtered out.
  EXPECT_TRUE(thread.isThreadStarted());
}

// A thread that outlives the program's statics finds the registry's lock
// gone: locking it fails. Whatever then asks the registry (a mutex's log
// line naming its thread, getThisThreadName itself) must not lock again to
// say who failed, or it recurses until the stack runs out. The child asks
// from a thread started through OvThread (whose name it still knows) and
// from a plain one, prints what it got and exits 0.
TEST(OvThreadDeathTest, AskingAGoneRegistryNamesTheThreadWithoutLockingAgain)
{
  // This style runs the test binary anew for the child instead of continuing from a bare fork,
  // which matters in a process that may have other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case
  {
    bool isOvThread;
    const char *named; // in the failed lock's line
  };
  for (const Case &c : {Case{true, "Asker"}, Case{false, "unknown"}})
  {
    SCOPED_TRACE(c.named);
    auto child = [&c] {
      // The log goes to standard error because that is the stream EXPECT_EXIT matches against.
      OvLog::init(OvLog::StdErr, OvLog::Terse, "", false, false, false);
      OvThread::init();
      // Comes after init, which needs a working lock to register the caller.
      pthread_mutex_destroy(ThreadRegistryPeek::registryMutex().getMutex());
      auto ask = [] {
        // An ordinary mutex that fails too: its line names the thread the
        // same way.
        OvMutex dead;
        dead.setLogName("Test::dead");
        pthread_mutex_destroy(dead.getMutex());
        const int locked = dead.lock();
        std::fprintf(stderr, "asked: %s, lock %d\n", OvThread::getThisThreadName(), locked);
      };
      if (c.isOvThread)
      {
        CallbackFunctor body(ask);
        OvThread asker(true);
        asker.setThreadName("Asker");
        asker.create(&body, true, true);
        asker.join(nullptr);
      }
      else
      {
        std::thread(ask).join();
      }
      std::fflush(stderr);
      // The destroyed lock is not destroyed twice on the way out.
      std::_Exit(0);
    };
    // Parentheses are escaped for the regular expression, and the minus is optional because the
    // id, printed as an int, can come out negative.
    const std::string from = std::string("from thread \\('") + c.named + "' -?[0-9]+ pid [0-9]+\\)";
    // The pattern fixes the order: the ordinary mutex fails, then the registry's lock fails while
    // the name is asked for, then the answer is printed. That answer is "unknown" even for Asker,
    // whose name appears only in the lock lines.
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0),
                "Failed to lock mutex \\('Test::dead'\\) " + from +
                    ".*Failed to lock mutex \\('OvThread::ourThreadsMutex'\\) " + from +
                    ".*asked: unknown, lock 2\n");
  }
}
