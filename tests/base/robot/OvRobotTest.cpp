/*
 * Checks how a robot is named and listed, how its tree of tasks is built and searched, and how its
 * cycle runs, stops and reports delays. Tasks and exit callbacks are small functors that note
 * their calls in local variables, and the tests compare those notes with the expected order. The
 * cycle is driven by loopOnce for a single pass, by run on the calling thread, or by runAsync on a
 * thread of its own. Timing tests hold the clock and move it by hand, so the reported milliseconds
 * are exact. Where the loop has its own thread, the functors are declared before the robot so that
 * they outlive it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CallbackFunctor.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "Orvo.h"
#include "OvRobot.h"
#include "OvSyncTask.h"
#include "OvThread.h"
#include "WaitFor.h"

namespace
{

typedef std::vector<std::string> Record;

// Whether a thread other than the caller could take the robot's lock now.
bool lockableFromAnotherThread(OvRobot *robot)
{
  bool locked = false;
  // The caller may hold the lock itself, so the attempt has to come from a new thread. The join
  // makes the result visible here and ends the attempt before the answer is used.
  std::thread other([&]() {
    if (robot->tryLock() == 0)
    {
      locked = true;
      robot->unlock();
    }
  });
  other.join();
  return locked;
}

TEST(OvRobotTest, UnnamedRobotsAreNamedAfterTheirPlaceInTheRobotList)
{
  // The default names count the listed robots, so one left over would shift each number below.
  ASSERT_TRUE(Orvo::getRobotList()->empty()) << "a robot of another test is still listed";
  {
    OvRobot first;
    OvRobot second("");
    // The constructor uses the number of robots listed before this one: 0 for the first, 1 for the
    // second. An empty name counts as no name.
    EXPECT_STREQ("robot0", first.getName());
    EXPECT_STREQ("robot1", second.getName());

    OvRobot unlisted(nullptr, true, false, false);
    EXPECT_STREQ("robot2", unlisted.getName());
    OvRobot named("base", true, true, false);
    EXPECT_STREQ("base", named.getName());

    // Once listed: the first is "robot", the others carry their place.
    first.setName(nullptr);
    second.setName("");
    named.setName(nullptr);
    EXPECT_STREQ("robot", first.getName());
    EXPECT_STREQ("robot2", second.getName());
    // Third place although it was the fourth robot made, because the unlisted one takes no place.
    // Unlike in the constructor, places count from one here.
    EXPECT_STREQ("robot3", named.getName());
    EXPECT_EQ(&first, Orvo::findRobot("robot"));
  }
  // Each robot leaves the list when it is destroyed.
  EXPECT_TRUE(Orvo::getRobotList()->empty());
}

TEST(OvRobotTest, StandardTreeRunsItsStepsInOrderWithTheRobotLockedForSensorAndUserTasks)
{
  OvRobot robot("treeRobot");
  ASSERT_NE(nullptr, robot.getSyncTaskRoot());
  EXPECT_STREQ("SyncTasks", robot.getSyncTaskRoot()->getName());

  {
    LogCapture log(OvLog::Terse);
    robot.logAllTasks();
    EXPECT_EQ("SyncTasks (INIT, running)\n"
              "\tPacket Handler (INIT, running)\n"
              "\tRobot Locker (INIT, running)\n"
              "\tSensor Interp (INIT, running)\n"
              "\tAction Handler (INIT, running)\n"
              "\tState Reflector (INIT, running)\n"
              "\tUser Tasks (INIT, running)\n"
              "\tRobot Unlocker (INIT, running)",
              log.text());
  }

  Record record;
  // Both start as true, so they mean something only together with the record, which shows that the
  // tasks ran.
  bool lockedInSensor = true, lockedInUser = true;
  CallbackFunctor sensor([&]() {
    record.push_back("sensor");
    lockedInSensor = !lockableFromAnotherThread(&robot);
  });
  CallbackFunctor firstUser([&]() {
    record.push_back("firstUser");
    lockedInUser = !lockableFromAnotherThread(&robot);
  });
  CallbackFunctor secondUser([&]() { record.push_back("secondUser"); });
  CallbackFunctor urgentUser([&]() { record.push_back("urgentUser"); });
  EXPECT_TRUE(robot.addUserTask("first", 50, &firstUser));
  EXPECT_TRUE(robot.addUserTask("second", 50, &secondUser));
  EXPECT_TRUE(robot.addUserTask("urgent", 90, &urgentUser));
  EXPECT_TRUE(robot.addSensorInterpTask("sensor", 10, &sensor));

  unsigned int before = robot.getCounter();
  robot.loopOnce();
  // Within a branch the higher position runs first, so 90 comes before 50, and of two equal
  // positions the one added later goes first. The sensor task has only position 10 but leads,
  // because its whole branch comes before the user tasks.
  EXPECT_EQ(Record({"sensor", "urgentUser", "secondUser", "firstUser"}), record);
  EXPECT_TRUE(lockableFromAnotherThread(&robot)) << "the cycle left the robot locked";
  EXPECT_TRUE(lockedInSensor);
  EXPECT_TRUE(lockedInUser);
  EXPECT_EQ(before + 1, robot.getCounter());
}

TEST(OvRobotTest, TasksAreFoundRemovedAndSuspended)
{
  OvRobot robot("tasksRobot");
  Record record;
  int userState = 0;
  CallbackFunctor user([&]() { record.push_back("user"); });
  CallbackFunctor other([&]() { record.push_back("other"); });
  CallbackFunctor sensor([&]() { record.push_back("sensor"); });
  // The tree reads this task's state through the pointer, so the test can suspend the task by
  // writing to the variable.
  ASSERT_TRUE(robot.addUserTask("user", 40, &user, &userState));
  ASSERT_TRUE(robot.addUserTask("other", 30, &other));
  ASSERT_TRUE(robot.addSensorInterpTask("sensor", 40, &sensor));

  // Search: the user subtree alone, or the whole tree.
  EXPECT_EQ(robot.findTask("user"), robot.findUserTask("user"));
  EXPECT_EQ(robot.findTask(&user), robot.findUserTask(&user));
  EXPECT_NE(nullptr, robot.findTask(&sensor));
  // The user search stays inside its branch, so a sensor task is not found by name or by functor.
  EXPECT_EQ(nullptr, robot.findUserTask("sensor"));
  EXPECT_EQ(nullptr, robot.findUserTask(&sensor));
  EXPECT_NE(nullptr, robot.findTask("Packet Handler"));

  // A suspended task is skipped until its state is set back.
  userState = OvSyncTask::SUSPEND;
  robot.loopOnce();
  // Only the task with the suspended state is left out; its neighbour in the same branch still
  // runs.
  EXPECT_EQ(Record({"sensor", "other"}), record);
  userState = OvSyncTask::ACTIVE;
  record.clear();
  robot.loopOnce();
  EXPECT_EQ(Record({"sensor", "user", "other"}), record);

  // Removing what does not match changes nothing; a sensor task is not a
  // user task and the other way round.
  robot.remUserTask("nobody");
  robot.remUserTask("sensor");
  robot.remSensorInterpTask("user");
  robot.remUserTask(&sensor);
  record.clear();
  robot.loopOnce();
  EXPECT_EQ(Record({"sensor", "user", "other"}), record);

  robot.remUserTask("user");
  robot.remUserTask(&other);
  robot.remSensorInterpTask(&sensor);
  EXPECT_EQ(nullptr, robot.findTask("user"));
  EXPECT_EQ(nullptr, robot.findTask(&other));
  EXPECT_EQ(nullptr, robot.findTask("sensor"));
  record.clear();
  robot.loopOnce();
  EXPECT_TRUE(record.empty());

  // A functor that was removed can be added again under another name.
  ASSERT_TRUE(robot.addSensorInterpTask("again", 1, &sensor));
  robot.remSensorInterpTask("again");
  EXPECT_EQ(nullptr, robot.findTask(&sensor));
  EXPECT_NE(nullptr, robot.findTask("User Tasks")) << "a branch went with its tasks";
}

TEST(OvRobotTest, RobotWithoutStandardPartsHasNoTreeToRun)
{
  OvRobot robot("bareRobot", true, false, false);
  CallbackFunctor body([]() {});
  EXPECT_EQ(nullptr, robot.getSyncTaskRoot());
  // Without a tree there is no branch to hang a task on, so adding reports false.
  EXPECT_FALSE(robot.addUserTask("user", 1, &body));
  EXPECT_FALSE(robot.addSensorInterpTask("sensor", 1, &body));
  EXPECT_EQ(nullptr, robot.findTask("user"));
  EXPECT_EQ(nullptr, robot.findUserTask(&body));
  // Removing has no result to check; the calls must simply return when there is no tree to search.
  robot.remUserTask("user");
  robot.remSensorInterpTask(&body);
  unsigned int before = robot.getCounter();
  // The pass has nothing to run but is still counted.
  robot.loopOnce();
  EXPECT_EQ(before + 1, robot.getCounter());

  LogCapture log(OvLog::Terse);
  // This call would block for good if the loop started. It must log the refusal and return,
  // leaving the robot marked as not running.
  robot.run();
  EXPECT_TRUE(log.contains(
      "OvSyncLoop::runThread: Can not run the synchronous loop without a task tree"));
  EXPECT_FALSE(robot.isRunning());
}

TEST(OvRobotTest, AsyncCycleRunsOnItsOwnThreadUntilStoppedThenRunsExitCallbacks)
{
  // The functors outlive the robot: the cycle may still be running them
  // when a wait for its end returns.
  std::mutex mutex;
  // Written on the loop's thread and read by the test, so both sides take the mutex.
  std::string threadName, activity;
  Record exits;
  std::atomic<int> cycles(0);
  CallbackFunctor user([&]() {
    std::lock_guard<std::mutex> guard(mutex);
    // A std::string must not be built from a null pointer, so a missing name becomes an empty one.
    threadName = OvThread::getThisThreadName() != nullptr ? OvThread::getThisThreadName() : "";
    OvThread *self = OvThread::self();
    activity = (self != nullptr && self->getThreadActivity() != nullptr) ? self->getThreadActivity() : "";
    // Counted last, so once the test sees a cycle the name and the activity have been filled in.
    ++cycles;
  });
  CallbackFunctor firstExit([&]() { exits.push_back("first"); });
  CallbackFunctor lastExit([&]() { exits.push_back("last"); });
  CallbackFunctor removedExit([&]() { exits.push_back("removed"); });
  OvRobot robot("asyncRobot");
  robot.setCycleTime(5);
  ASSERT_TRUE(robot.addUserTask("watcher", 50, &user));
  robot.addRunExitCB(&lastExit, 2);
  robot.addRunExitCB(&removedExit, 2);
  // Position 1 is the front and 2 the back, so this one runs before lastExit although it was added
  // after it.
  robot.addRunExitCB(&firstExit, 1);
  robot.remRunExitCB(&removedExit);
  {
    LogCapture log(OvLog::Terse);
    // Only positions 1 and 2 are accepted. The call is refused, so "removed" must not turn up
    // among the exits later.
    robot.addRunExitCB(&removedExit, 3);
    EXPECT_TRUE(log.contains("OvRobot::addRunExitCB: Invalid position"));
  }

  // A robot that is not running counts as already ended, so even a wait of zero succeeds.
  EXPECT_EQ(OvRobot::WAIT_RUN_EXIT, robot.waitForRunExit(0)) << "not running yet";
  robot.runAsync();
  EXPECT_TRUE(robot.isRunning());
  ASSERT_TRUE(waitFor([&]() { return cycles >= 3; }));
  {
    std::lock_guard<std::mutex> guard(mutex);
    EXPECT_EQ("OvSyncLoop", threadName);
    // While a task runs, the thread's activity is that task's name.
    EXPECT_EQ("watcher", activity);
  }

  {
    LogCapture log(OvLog::Terse);
    // Called from the test's thread, run would block here if it did not refuse. Both calls log the
    // same message, hence the count of two.
    robot.run();
    robot.runAsync();
    EXPECT_EQ(2u, log.count("The robot is already running, cannot run it again."));
  }
  EXPECT_EQ(OvRobot::WAIT_TIMEDOUT, robot.waitForRunExit(20));

  robot.lock();
  robot.stopRunning(false);
  robot.unlock();
  // The wait succeeds as soon as the robot counts as stopped, which can be before the exit
  // callbacks have run. That is why the test then polls for them.
  EXPECT_EQ(OvRobot::WAIT_RUN_EXIT, robot.waitForRunExit(0));
  ASSERT_TRUE(waitFor([&]() { return exits.size() >= 2; }));
  EXPECT_EQ(Record({"first", "last"}), exits);

  // It can run again once the first run has ended.
  int cyclesBefore = cycles;
  robot.runAsync();
  ASSERT_TRUE(waitFor([&]() { return cycles > cyclesBefore; }));
  robot.stopRunning(true);
  EXPECT_EQ(OvRobot::WAIT_RUN_EXIT, robot.waitForRunExit(5000));
}

TEST(OvRobotTest, RunBorrowsTheCallingThreadUntilATaskStopsIt)
{
  OvRobot robot("runRobot");
  robot.setCycleTime(1);
  std::thread::id taskThread, exitThread;
  // A plain int is enough, since run keeps the task on this same thread.
  int cycles = 0;
  CallbackFunctor user([&]() {
    taskThread = std::this_thread::get_id();
    // The cycle in progress is finished and no other begins, so both the task and the robot's
    // counter stop at three.
    if (++cycles == 3)
      robot.stopRunning(false);
  });
  CallbackFunctor onExit([&]() { exitThread = std::this_thread::get_id(); });
  ASSERT_TRUE(robot.addUserTask("stopper", 50, &user));
  robot.addRunExitCB(&onExit);

  unsigned int before = robot.getCounter();
  robot.run();
  EXPECT_EQ(3, cycles);
  EXPECT_EQ(before + 3, robot.getCounter());
  EXPECT_EQ(std::this_thread::get_id(), taskThread);
  EXPECT_EQ(std::this_thread::get_id(), exitThread);
  EXPECT_FALSE(robot.isRunning());
  EXPECT_TRUE(lockableFromAnotherThread(&robot));
}

TEST(OvRobotTest, RunThatStopsWhenNotConnectedEndsAfterOneCycleAndCanRunAgain)
{
  OvRobot robot("unconnectedRobot");
  int cycles = 0;
  CallbackFunctor user([&]() { ++cycles; });
  ASSERT_TRUE(robot.addUserTask("counter", 50, &user));

  LogCapture log(OvLog::Normal);
  // The robot was never connected. The connection is looked at only after a cycle has run, so the
  // task gets one call before the loop ends.
  robot.run(true);
  EXPECT_EQ(1, cycles);
  EXPECT_TRUE(log.contains("Exiting robot run because of lost connection."));
  EXPECT_FALSE(robot.isRunning());

  // The first run must have cleared its running state, or this one would be refused and the count
  // would stay at 1.
  robot.run(true);
  EXPECT_EQ(2, cycles);
  EXPECT_EQ(0u, log.count("The robot is already running"));
}

// Each cycle's user task moves the held clock on by the cycle's entry and
// may ask for this cycle to go without warnings.
struct WarningCase
{
  const char *what;
  unsigned int warningTime;
  // Milliseconds by which each cycle moves the clock. The number of entries is also the number of
  // cycles, as the task stops the loop at the last one.
  std::vector<long> advances;
  bool noWarningThisCycle;
  size_t syncWarnings;
};

TEST(OvRobotTest, SlowCyclesAreReportedUnlessWarningsAreOff)
{
  // Only a time above the limit is reported: 300 against 250 warns, exactly 250 does not. A limit
  // of 0 turns the warnings off.
  const std::vector<WarningCase> cases = {
      {"slow cycle, then a quick one", 250, {300, 0, 0}, false, 1},
      {"two slow cycles", 250, {300, 300, 0}, false, 2},
      {"warnings off", 0, {300, 300, 0}, false, 0},
      {"cycles exempted", 250, {300, 300, 0}, true, 0},
      {"at the warning time", 250, {250, 0}, false, 0},
  };
  for (const WarningCase &c : cases)
  {
    SCOPED_TRACE(c.what);
    // With the clock held, real delays on a busy machine add nothing, and a cycle lasts exactly
    // its entry.
    ManualClock clock;
    OvRobot robot("slowRobot");
    robot.setCycleTime(0);
    robot.setCycleWarningTime(c.warningTime);
    size_t cycle = 0;
    CallbackFunctor user([&]() {
      // The exemption covers one cycle only, so the task asks for it again each time.
      if (c.noWarningThisCycle)
        robot.setNoTimeWarningThisCycle(true);
      clock.advance(c.advances[cycle]);
      // Stopping at the last entry also keeps the index above within the vector.
      if (++cycle == c.advances.size())
        robot.stopRunning(false);
    });
    ASSERT_TRUE(robot.addUserTask("slow", 50, &user));

    LogCapture log(OvLog::Normal);
    robot.run();
    EXPECT_EQ(c.syncWarnings, log.count("Warning: OvRobot sync tasks too long at"));
    // A cycle after a reported one does not report the same time again as
    // a wait for the lock.
    EXPECT_EQ(0u, log.count("Warning: OvRobot cycle took too long because the loop was waiting for lock."));
    // The cases that warn all use 300 ms, so one text fits them. The normal time is 0 because the
    // cycle time was set to 0.
    if (c.syncWarnings > 0)
    {
      EXPECT_TRUE(log.contains("Warning: OvRobot sync tasks too long at 300 ms, (0 ms normal 250 ms warning)"));
    }
  }
}

TEST(OvRobotTest, TimeSpentWaitingForTheLockIsReported)
{
  ManualClock clock;
  std::atomic<int> cycles(0);
  CallbackFunctor user([&]() { ++cycles; });
  OvRobot robot("lockWaitRobot");
  // The loop sleeps most of each cycle, so the test takes the lock while
  // the loop is between two cycles.
  robot.setCycleTime(200);
  robot.setCycleChained(false);
  ASSERT_TRUE(robot.addUserTask("counter", 50, &user));

  LogCapture log(OvLog::Normal);
  robot.runAsync();
  ASSERT_TRUE(waitFor([&]() { return cycles >= 1; }));
  // The loop cannot begin its next cycle while the test holds the lock, so the 400 ms all fall
  // into its wait. They exceed the 250 ms limit.
  robot.lock();
  clock.advance(400);
  robot.unlock();
  // The loop logs the figures after the warning.
  EXPECT_TRUE(waitFor([&]() { return log.contains("\tThe cycle took 400 ms, (200 ms normal 250 ms warning)"); }));
  EXPECT_TRUE(log.contains("Warning: OvRobot cycle took too long because the loop was waiting for lock."));
  // The tasks themselves took no time on the held clock, so the delay must not be blamed on them.
  EXPECT_EQ(0u, log.count("sync tasks too long"));
  robot.stopRunning(false);
  EXPECT_EQ(OvRobot::WAIT_RUN_EXIT, robot.waitForRunExit(5000));
}

TEST(OvRobotTest, DestroyingARunningRobotStopsItsCycleFirst)
{
  std::atomic<int> cycles(0);
  CallbackFunctor user([&]() { ++cycles; });
  {
    OvRobot robot("doomedRobot");
    robot.setCycleTime(1);
    ASSERT_TRUE(robot.addUserTask("counter", 50, &user));
    robot.runAsync();
    // Makes sure the loop is really running when the robot goes out of scope, so that its
    // destructor has a live thread to stop.
    ASSERT_TRUE(waitFor([&]() { return cycles > 0; }));
  }
  int after = cycles;
  // The thread was joined: nothing runs the removed task any more.
  EXPECT_EQ(after, cycles.load());
}

TEST(OvRobotTest, ExitCallbackIsRegisteredOnlyWhenAskedAndLeavesWithTheRobot)
{
  // The log is captured at the Verbose level for the whole test, so the counts of this message add
  // up from block to block.
  const char *called = "Calling callback at position 0 with name 'OvRobotExit'";
  LogCapture log(OvLog::Verbose);
  {
    OvRobot unregistered("quietRobot");
    Orvo::callExitCallbacks();
    EXPECT_EQ(0u, log.count(called));
  }
  {
    // The fifth argument asks for the exit callback; the robot above leaves it out and is not
    // registered.
    OvRobot robot("exitRobot", true, true, true, true);
    robot.setCycleTime(1);
    robot.runAsync();
    ASSERT_TRUE(waitFor([&]() { return robot.getCounter() > 2; }));
    Orvo::callExitCallbacks();
    EXPECT_EQ(1u, log.count(called));
    // Nothing in the test calls stopRunning, so it is the exit callback that ends the loop.
    EXPECT_EQ(OvRobot::WAIT_RUN_EXIT, robot.waitForRunExit(5000));
  }
  // The destroyed robot's functor is no longer among the exit callbacks.
  Orvo::callExitCallbacks();
  // Still one: a second call would mean that the list kept a functor belonging to a destroyed
  // robot.
  EXPECT_EQ(1u, log.count(called));
}

} // namespace
