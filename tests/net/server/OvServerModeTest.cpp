/*
 * Exercises the rules by which modes take turns driving one robot: activation, locking, waiting
 * requests, default modes, takeover by the idle mode and destruction. A test makes its modes
 * through the fixture, switches them by direct calls or by running the robot's user task, then
 * checks the static lists of OvServerMode, the counters in TestMode and the captured log. The mode
 * state is static and outlives a test, so the fixture destroys the modes in TearDown. The robot is
 * connected in SetUp, before the first mode exists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "CallbackFunctor.h"
#include "LogCapture.h"
#include "OvAction.h"
#include "OvActionStop.h"
#include "ServerModeTestSupport.h"
#include "WaitFor.h"

using modetest::ModeFixture;
using modetest::TestMode;

namespace
{
// Same type as the static mode lists, so one EXPECT_EQ checks both the members and their order.
typedef std::list<OvServerMode *> Modes;

struct OvServerModeTest : public ModeFixture
{
  void SetUp() override { connect(); }
};

TEST_F(OvServerModeTest, FirstModeCreatesIdleModeUserTaskAndRequests)
{
  EXPECT_EQ(robot.findUserTask("server mode"), nullptr);
  TestMode *alpha = makeMode("alpha");
  ASSERT_NE(idle(), nullptr);
  EXPECT_STREQ(idle()->getName(), "idle");
  EXPECT_STREQ(idle()->getMode(), "Idle");
  EXPECT_STREQ(idle()->getStatus(), "Idle processing");
  // New modes go to the front. The idle mode is made while alpha is being set up and lands ahead
  // of it; beta later lands ahead of both.
  EXPECT_EQ(OvServerMode::getModes(), (Modes{idle(), alpha}));

  for (const char *name : {"getModeDataList", "getModeInfo", "modeBusyChanged"})
  {
    SCOPED_TRACE(name);
    EXPECT_NE(server->findCommandFromName(name), 0u);
    EXPECT_TRUE(server->dataHasFlag(name, "RETURN_SINGLE"));
  }

  // A second mode is only listed; the idle mode stays the one.
  TestMode *beta = makeMode("beta");
  EXPECT_EQ(OvServerMode::getModes(), (Modes{beta, idle(), alpha}));

  // The user task runs at 50: after a task at 51, before one at 49.
  std::vector<int> seen;
  CallbackFunctor before([&] { seen.push_back(alpha->userTasks); });
  CallbackFunctor after([&] { seen.push_back(alpha->userTasks); });
  ASSERT_TRUE(robot.addUserTask("before", 51, &before));
  ASSERT_TRUE(robot.addUserTask("after", 49, &after));
  alpha->activate();
  // The tasks expect the robot locked, as it is when the robot's own cycle runs them.
  robot.lock();
  robot.findTask("User Tasks")->run();
  robot.unlock();
  // The task at 51 still sees alpha's count at 0. The mode task at 50 then raises it to 1, which
  // the task at 49 sees. Only the active mode's userTask runs, so beta stays at 0.
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));
  EXPECT_EQ(beta->userTasks, 0);
  // The functors are locals and the robot outlives the test body, so their tasks come off before
  // the functors go out of scope.
  robot.remUserTask("before");
  robot.remUserTask("after");
}

TEST_F(OvServerModeTest, LockedModeStaysAndQueuesRequesterOnce)
{
  TestMode *a = makeMode("a");
  TestMode *b = makeMode("b");
  a->activate();
  // The argument says whether the mode is willing to unlock on request; it does not change whether
  // the lock holds.
  a->lockMode(false);
  EXPECT_FALSE(OvServerMode::willUnlockIfRequested());

  LogCapture log;
  b->activate();
  b->activate();
  EXPECT_EQ(OvServerMode::getActiveMode(), a);
  EXPECT_TRUE(a->isActive());
  EXPECT_FALSE(b->isActive());
  // Two refused requests leave one queue entry for b, yet each of them asks a to unlock and logs a
  // line, hence the counts of 2 below.
  EXPECT_EQ(OvServerMode::getRequestedActivateModes(), (Modes{b}));
  EXPECT_EQ(a->unlockRequests, 2);
  EXPECT_EQ(log.count("Could not switch to b mode because of lock."), 2u);

  // The holder may lock again, which here only changes its stated willingness to unlock.
  a->lockMode(true);
  EXPECT_TRUE(OvServerMode::willUnlockIfRequested());
  EXPECT_TRUE(OvServerMode::isActiveModeLocked());
}

TEST_F(OvServerModeTest, NewestWaitingModeRunsAfterUnlockAndOthersAreDenied)
{
  TestMode *a = makeMode("a");
  TestMode *b = makeMode("b");
  TestMode *c = makeMode("c");
  a->activate();
  a->lockMode(false);
  b->activate();
  c->activate();
  // Later requests go to the front, so c stands ahead of b although b asked first.
  EXPECT_EQ(OvServerMode::getRequestedActivateModes(), (Modes{c, b}));

  a->unlockMode();
  // The handover takes the front entry, c, and empties the queue: b gets activationDenied and does
  // not stay waiting behind c.
  a->deactivate();
  EXPECT_EQ(OvServerMode::getActiveMode(), c);
  EXPECT_EQ(c->activations, 1);
  EXPECT_EQ(b->activations, 0);
  EXPECT_EQ(b->denials, 1);
  EXPECT_EQ(c->denials, 0);
  EXPECT_TRUE(OvServerMode::getRequestedActivateModes().empty());
}

TEST_F(OvServerModeTest, LockedModeThatGivesWayHandsOverToRequester)
{
  TestMode *a = makeMode("a");
  TestMode *b = makeMode("b");
  a->activate();
  a->lockMode(true);
  // lockMode(true) only announces willingness. It is this flag that makes TestMode::requestUnlock
  // unlock and deactivate the mode.
  a->unlockWhenAsked = true;
  // The request reaches a's requestUnlock, where a steps down within this call, so b is already
  // active on return and was never denied.
  b->activate();
  EXPECT_EQ(OvServerMode::getActiveMode(), b);
  EXPECT_FALSE(OvServerMode::isActiveModeLocked());
  EXPECT_EQ(b->denials, 0);
}

TEST_F(OvServerModeTest, LockBelongsToTheActiveMode)
{
  TestMode *a = makeMode("a");
  TestMode *b = makeMode("b");
  LogCapture log;
  // No mode is active yet, so the lock is refused with a log line and no state changes.
  b->lockMode(true);
  EXPECT_FALSE(OvServerMode::isActiveModeLocked());
  EXPECT_TRUE(log.contains("OvServerMode::lockMode: mode b could not lock because it is not active"));

  a->activate();
  a->lockMode(false);
  b->unlockMode();
  EXPECT_TRUE(OvServerMode::isActiveModeLocked());
  EXPECT_TRUE(log.contains("OvServerMode::unlockMode: mode b could not unlock because it is not locked"));

  a->forceUnlock();
  EXPECT_TRUE(log.contains("Mode a being forcibly unlocked"));
  EXPECT_FALSE(OvServerMode::isActiveModeLocked());

  // Deactivating a locked mode unlocks it.
  a->lockMode(false);
  a->deactivate();
  EXPECT_FALSE(OvServerMode::isActiveModeLocked());
  EXPECT_EQ(OvServerMode::getActiveMode(), nullptr);
}

TEST_F(OvServerModeTest, DefaultModePositions)
{
  struct Case
  {
    int position;
    bool first;
    bool complains;
  };
  // With x already in the list, position 1 puts y in front and 2 puts it at the end. 7 and 0 are
  // bad positions: they are logged, but y is still added, at the front.
  const Case cases[] = {{1, true, false}, {7, true, true}, {0, true, true}, {2, false, false}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.position);
    TestMode *x = makeMode("x");
    TestMode *y = makeMode("y");
    x->addAsDefaultMode(2);
    // Starts after x was added, so the lines checked below come from adding y.
    LogCapture log;
    y->addAsDefaultMode(c.position);
    EXPECT_EQ(OvServerMode::getDefaultModes(), c.first ? (Modes{y, x}) : (Modes{x, y}));
    EXPECT_TRUE(log.contains("Mode y added as default mode"));
    EXPECT_EQ(log.contains("OvServerMode::addAsDefaultMode: bad list position."), c.complains);
    // Destroying the modes also takes them off the default list, so the next case starts with an
    // empty one.
    modes.clear();
    EXPECT_TRUE(OvServerMode::getDefaultModes().empty());
  }
}

TEST_F(OvServerModeTest, DefaultModeActivatesItselfWhenNothingRuns)
{
  TestMode *a = makeMode("a");
  TestMode *shy = makeMode("shy");
  TestMode *keen = makeMode("keen");
  // Defaults are asked in list order: shy comes first and declines, then keen activates itself
  // from checkDefault.
  shy->addAsDefaultMode(1);
  keen->addAsDefaultMode(2);
  keen->wantsToRun = true;

  LogCapture log;
  runUserTasks();
  EXPECT_EQ(OvServerMode::getActiveMode(), keen);
  EXPECT_EQ(shy->defaultChecks, 1);
  EXPECT_TRUE(log.contains("Activated keen mode as default"));

  // Checked while nothing runs only.
  runUserTasks();
  EXPECT_EQ(keen->defaultChecks, 1);
  // Two runs but one userTask: the first run only activates keen, the second finds it active and
  // runs its task.
  EXPECT_EQ(keen->userTasks, 1);

  // A mode that deactivates without a successor hands over to the default.
  a->activate();
  EXPECT_EQ(OvServerMode::getActiveMode(), a);
  log.clear();
  a->deactivate();
  EXPECT_EQ(OvServerMode::getActiveMode(), keen);
  EXPECT_TRUE(log.contains("Deactivate a mode returns (2)"));
}

TEST_F(OvServerModeTest, CallbacksRunOnActivationAndDeactivation)
{
  TestMode *a = makeMode("a");
  int activated = 0, deactivated = 0, once = 0;
  CallbackFunctor onActivate([&] { ++activated; });
  CallbackFunctor onDeactivate([&] { ++deactivated; });
  CallbackFunctor onOnce([&] { ++once; });
  a->addActivateCallback(&onActivate);
  a->addDeactivateCallback(&onDeactivate);
  a->addSingleShotDeactivateCallback(&onOnce);
  a->activate();
  a->deactivate();
  a->activate();
  a->deactivate();
  EXPECT_EQ(activated, 2);
  EXPECT_EQ(deactivated, 2);
  EXPECT_EQ(once, 1);

  // baseActivate on the active mode deactivates and reactivates it.
  a->activate();
  // Called directly because TestMode::activate returns early on an active mode. The activation
  // before it makes three activations, this restart the fourth activation and third deactivation.
  EXPECT_TRUE(a->baseActivate());
  EXPECT_EQ(activated, 4);
  EXPECT_EQ(deactivated, 3);
  a->remActivateCallback(&onActivate);
  a->remDeactivateCallback(&onDeactivate);
}

TEST_F(OvServerModeTest, IdleProcessingPreemptsOtherModes)
{
  TestMode *a = makeMode("a");
  TestMode *b = makeMode("b");
  TestMode *c = makeMode("c");
  // Another action of the robot, active until the idle mode takes over.
  OvActionStop other("other");
  robot.lock();
  robot.addAction(&other, 10);
  robot.unlock();

  a->activate();
  CallbackFunctor idleWork([] {});
  // The work itself does nothing. Having it pending is enough for the next mode switch to go to
  // the idle mode first.
  ASSERT_TRUE(server->addIdleSingleShotCallback(&idleWork));

  LogCapture log;
  b->activate();
  EXPECT_EQ(OvServerMode::getActiveMode(), idle());
  EXPECT_FALSE(b->isActive());
  // The running mode is still stopped, and the idle mode remembers it as interrupted, while b
  // waits in the queue.
  EXPECT_EQ(a->deactivations, 1);
  EXPECT_EQ(idle()->getModeInterrupted(), a);
  EXPECT_EQ(OvServerMode::getRequestedActivateModes(), (Modes{b}));
  EXPECT_TRUE(log.contains("Mode b wants to be activated, denying for now because of idle, but "
                           "adding to requested activate modes"));

  // The stop group holds the only active actions.
  robot.lock();
  const std::list<OvAction *> *group = idle()->getActionGroup()->getActionList();
  int active = 0;
  for (const auto &entry : *robot.getActionMap())
  {
    if (!entry.second->isActive())
      continue;
    ++active;
    EXPECT_NE(std::find(group->begin(), group->end(), entry.second), group->end())
        << entry.second->getName();
  }
  robot.unlock();
  // The loop showed that each active action is in the group. Equal counts then show that the
  // group's actions are all active too.
  EXPECT_EQ(active, static_cast<int>(group->size()));
  EXPECT_FALSE(other.isActive());

  // With the idle mode active a request is refused and not queued.
  c->activate();
  EXPECT_TRUE(log.contains("Since idle already active didn't set nextActiveMode when mode c "
                           "tried to activate, just returning"));
  EXPECT_EQ(OvServerMode::getRequestedActivateModes(), (Modes{b}));
  EXPECT_EQ(OvServerMode::getActiveMode(), idle());

  robot.lock();
  // The action is a local, so it must leave the robot before it goes out of scope.
  robot.remAction(&other);
  robot.unlock();
}

TEST_F(OvServerModeTest, DestroyedModeLeavesEveryList)
{
  TestMode *a = makeMode("a");
  TestMode *b = makeMode("b");
  TestMode *c = makeMode("c");
  a->addAsDefaultMode(2);
  b->addAsDefaultMode(2);
  c->activate();
  c->lockMode(false);
  b->activate();
  a->activate();
  ASSERT_EQ(OvServerMode::getRequestedActivateModes(), (Modes{a, b}));

  // Queued and default.
  modes.erase(modes.begin() + 1);
  EXPECT_EQ(OvServerMode::getRequestedActivateModes(), (Modes{a}));
  EXPECT_EQ(OvServerMode::getDefaultModes(), (Modes{a}));
  EXPECT_EQ(OvServerMode::getModes(), (Modes{c, idle(), a}));

  // Active and locked: nothing is active or locked afterwards, and the
  // remaining modes switch as usual.
  modes.erase(modes.begin() + 1);
  EXPECT_EQ(OvServerMode::getActiveMode(), nullptr);
  EXPECT_FALSE(OvServerMode::isActiveModeLocked());
  EXPECT_EQ(OvServerMode::getModes(), (Modes{idle(), a}));
  a->activate();
  EXPECT_EQ(OvServerMode::getActiveMode(), a);

  // The last mode takes the idle mode and the user task with it; a new
  // first mode starts afresh.
  modes.clear();
  EXPECT_TRUE(OvServerMode::getModes().empty());
  EXPECT_EQ(OvServerMode::getIdleMode(), nullptr);
  EXPECT_EQ(robot.findUserTask("server mode"), nullptr);
  makeMode("again");
  EXPECT_NE(idle(), nullptr);
  EXPECT_NE(robot.findUserTask("server mode"), nullptr);
}

TEST_F(OvServerModeTest, SwitchingFromRobotCycleAndOtherThreadsAtOnce)
{
  TestMode *a = makeMode("a");
  TestMode *b = makeMode("b");
  b->addAsDefaultMode(2);
  b->wantsToRun = true;
  std::atomic<bool> stop{false};
  std::atomic<int> cycles{0}, switches{0}, queries{0};

  std::thread cycle([&] {
    while (!stop)
    {
      robot.lock();
      // Looked up and run under the robot lock, as in the robot's cycle. When no mode is active,
      // this is where b makes itself the default.
      robot.findUserTask("server mode")->run();
      robot.unlock();
      ++cycles;
    }
  });
  std::thread requests([&] {
    int n = 0;
    while (!stop)
    {
      // Modes alternate from a. Since n is already incremented, the fifth pass has n = 5 and
      // deactivates a, the tenth n = 10 and deactivates b, so both get deactivated over time.
      TestMode *mode = (n++ % 2 == 0) ? a : b;
      mode->activate();
      mode->lockMode(n % 3 == 0);
      mode->unlockMode();
      if (n % 5 == 0)
        mode->deactivate();
      ++switches;
    }
  });
  std::thread readers([&] {
    while (!stop)
    {
      OvServerMode::getActiveModeActivityTimeSecSince();
      OvServerMode::willUnlockIfRequested();
      OvServerMode::getRequestedActivateModes();
      ++queries;
    }
  });
  // EXPECT, not ASSERT: a fatal failure would return with the threads still joinable, and
  // destroying a joinable std::thread terminates the program.
  EXPECT_TRUE(waitFor([&] { return cycles > 200 && switches > 200 && queries > 200; }, 20000));
  stop = true;
  cycle.join();
  requests.join();
  readers.join();

  OvServerMode *active = OvServerMode::getActiveMode();
  // Which mode ends up active depends on the interleaving, so only what must hold for any order is
  // checked: the recorded mode agrees with its own state, and a and b are not both active.
  EXPECT_TRUE(active == nullptr || active->isActive());
  EXPECT_LE(static_cast<int>(a->isActive()) + static_cast<int>(b->isActive()), 1);
}
} // namespace
