/*
 * Tests the idle mode, which takes over the robot while idle work is pending, brings it to rest
 * and then hands it on. The first tests check the limiters it builds for the robot's directions of
 * travel, their config parameters and a setting passed on to them. The later ones step the robot
 * cycle by hand with runUserTasks, after setting the reported motion and the clock, and read the
 * result from the active mode, its status and the list of waiting modes.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CallbackFunctor.h"
#include "LogCapture.h"
#include "OvActionDeceleratingLimiter.h"
#include "OvConfig.h"
#include "ServerModeTestSupport.h"
#include "WaitFor.h"

using modetest::ModeFixture;
using modetest::TestMode;

namespace
{
typedef std::list<OvServerMode *> Modes;

// Returns an empty list when the section does not exist, so a caller that loops over the names
// must also check that it got some. Entries without a name are skipped.
std::vector<std::string> paramNames(OvConfig *config, const char *section)
{
  std::vector<std::string> names;
  OvConfigSection *found = config->findSection(section);
  if (found == nullptr)
    return names;
  for (const OvConfigArg &arg : *found->getParams())
    if (arg.getName() != nullptr && arg.getName()[0] != '\0')
      names.push_back(arg.getName());
  return names;
}

// Compares only as many characters as the prefix has; a name shorter than the prefix does not
// match.
bool startsWithAny(const std::string &name, const std::vector<std::string> &prefixes)
{
  for (const std::string &prefix : prefixes)
    if (name.compare(0, prefix.size(), prefix) == 0)
      return true;
  return false;
}

struct OvServerModeIdleTest : public ModeFixture
{
};

TEST_F(OvServerModeIdleTest, LimitersFollowTheRobotsDirectionsOfTravel)
{
  connect();
  makeMode("a");
  ASSERT_NE(idle(), nullptr);
  ASSERT_NE(idle()->getLimiterForward(), nullptr);
  ASSERT_NE(idle()->getLimiterBackward(), nullptr);
  EXPECT_EQ(idle()->getLimiterLateralLeft(), nullptr);
  EXPECT_EQ(idle()->getLimiterLateralRight(), nullptr);
  EXPECT_STREQ(idle()->getLimiterForward()->getName(), "DeceleratingLimiterForward");
  EXPECT_STREQ(idle()->getLimiterBackward()->getName(), "DeceleratingLimiterBackward");
  // The robot's stop action and the two limiters.
  EXPECT_EQ(idle()->getActionGroup()->getActionList()->size(), 3u);

  OvConfig config;
  idle()->addToConfig(&config, "Idle");
  std::vector<std::string> names = paramNames(&config, "Idle");
  ASSERT_FALSE(names.empty());
  for (const std::string &name : names)
    EXPECT_TRUE(startsWithAny(name, {"Forward", "Backward"})) << name;
}

TEST_F(OvServerModeIdleTest, SidewaysRobotGetsLateralLimitersWithNamesOfTheirOwn)
{
  connect(true);
  ASSERT_TRUE(robot.hasLatVelocity());
  makeMode("a");
  ASSERT_NE(idle()->getLimiterLateralLeft(), nullptr);
  ASSERT_NE(idle()->getLimiterLateralRight(), nullptr);
  EXPECT_STREQ(idle()->getLimiterLateralLeft()->getName(), "DeceleratingLimiterLateralLeft");
  EXPECT_STREQ(idle()->getLimiterLateralRight()->getName(), "DeceleratingLimiterLateralRight");
  EXPECT_EQ(idle()->getLimiterLateralLeft()->getType(), OvActionDeceleratingLimiter::LATERAL_LEFT);
  EXPECT_EQ(idle()->getLimiterLateralRight()->getType(),
            OvActionDeceleratingLimiter::LATERAL_RIGHT);

  OvConfig config;
  // Has to exist before addToConfig, because the complaint about a repeated parameter name would
  // be logged during that call.
  LogCapture log;
  idle()->addToConfig(&config, "Idle");
  EXPECT_FALSE(log.contains("already exists"));
  std::vector<std::string> names = paramNames(&config, "Idle");
  std::set<std::string> unique(names.begin(), names.end());
  // The set drops repeats, so equal sizes mean that no two limiters share a parameter name.
  EXPECT_EQ(unique.size(), names.size());
  int lateral = 0, lateralRight = 0;
  for (const std::string &name : names)
  {
    EXPECT_TRUE(startsWithAny(name, {"Forward", "Backward", "Lateral"})) << name;
    // Tested before the shorter prefix, since a LateralRight name also starts with Lateral and
    // would be counted on the wrong side. What is left for the second branch is the left limiter's
    // parameters, and both sides must have equally many.
    if (name.compare(0, 12, "LateralRight") == 0)
      ++lateralRight;
    else if (name.compare(0, 7, "Lateral") == 0)
      ++lateral;
  }
  EXPECT_GT(lateral, 0);
  EXPECT_EQ(lateral, lateralRight);
}

TEST_F(OvServerModeIdleTest, ActivatingTwiceActivatesOnceAndItHandsBackWithoutIdleWork)
{
  connect();
  makeMode("a");
  LogCapture log;
  idle()->activate();
  idle()->activate();
  // The second activate() finds the mode already active and does not announce it again.
  EXPECT_EQ(log.count("Idle processing mode activated"), 1u);
  EXPECT_EQ(OvServerMode::getActiveMode(), idle());

  // Nothing pending: the next cycle hands the robot back.
  runUserTasks();
  EXPECT_EQ(OvServerMode::getActiveMode(), nullptr);
  EXPECT_TRUE(log.contains("Idle processing mode deactivating"));
}

TEST_F(OvServerModeIdleTest, UseLocationDependentDevicesReachesEveryLimiter)
{
  connect(true);
  makeMode("a");
  OvActionDeceleratingLimiter *limiters[] = {
      idle()->getLimiterForward(), idle()->getLimiterBackward(),
      idle()->getLimiterLateralLeft(), idle()->getLimiterLateralRight()};
  EXPECT_TRUE(idle()->getUseLocationDependentDevices());
  idle()->setUseLocationDependentDevices(false);
  for (OvActionDeceleratingLimiter *limiter : limiters)
    EXPECT_FALSE(limiter->getUseLocationDependentDevices()) << limiter->getName();

  // The stored value already matches: no limiter is touched.
  limiters[0]->setUseLocationDependentDevices(true);
  robot.lock();
  idle()->setUseLocationDependentDevices(false, true);
  robot.unlock();
  EXPECT_TRUE(limiters[0]->getUseLocationDependentDevices());
  EXPECT_FALSE(idle()->getUseLocationDependentDevices());
}

// Motion in any direction keeps the idle mode stopping and busy, so the idle
// work waits; only a robot standing still lets it start.
TEST_F(OvServerModeIdleTest, MotionInAnyDirectionKeepsIdleWorkWaiting)
{
  connect(true);
  TestMode *a = makeMode("a");
  CallbackFunctor idleWork([] {});
  // Queued before a asks to run: with work pending, a's activate() brings up the idle mode
  // instead. The work also keeps that mode active through the cases, as without it a cycle would
  // hand the robot back.
  ASSERT_TRUE(server->addIdleSingleShotCallback(&idleWork));
  a->activate();
  ASSERT_EQ(OvServerMode::getActiveMode(), idle());

  // The three speeds are in the order reportMotion takes them; moving is the expected verdict, not
  // an input.
  struct Case
  {
    const char *what;
    int vel, rotVel, latVel;
    bool moving;
  };
  // The order matters. Each moving case sets the activity time back to 0, so creeping comes 3
  // seconds after the last activity, which meets the check for at least 2. Its speeds of 1 and -1
  // are not zero, yet count as standing still.
  const Case cases[] = {
      {"forwards", 100, 0, 0, true},   {"backwards", -100, 0, 0, true},
      {"turning left", 0, 10, 0, true}, {"turning right", 0, -10, 0, true},
      {"sliding left", 0, 0, 50, true}, {"sliding right", 0, 0, -50, true},
      {"creeping", 1, 1, -1, false},    {"standing", 0, 0, 0, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    reportMotion(c.vel, c.rotVel, c.latVel);
    clock.advance(3000);
    runUserTasks();
    ASSERT_EQ(OvServerMode::getActiveMode(), idle());
    if (c.moving)
    {
      EXPECT_STREQ(idle()->getStatus(), "Stopping");
      EXPECT_EQ(OvServerMode::getActiveModeActivityTimeSecSince(), 0);
      EXPECT_TRUE(OvServerMode::isBusy());
    }
    else
    {
      EXPECT_STREQ(idle()->getStatus(), "Idle processing");
      EXPECT_GE(OvServerMode::getActiveModeActivityTimeSecSince(), 2);
      EXPECT_FALSE(OvServerMode::isBusy());
    }
  }
}

TEST_F(OvServerModeIdleTest, WhenIdleWorkEndsNewestWaitingModeRunsOnTheSameCycle)
{
  connect();
  TestMode *a = makeMode("a");
  TestMode *b = makeMode("b");
  TestMode *c = makeMode("c");
  ASSERT_TRUE(server->open(0, "127.0.0.1"));

  // b waits behind a's lock; then idle work comes and c asks.
  a->activate();
  // The lock makes b's activate() fail but leaves b in the requested list. Unlocking does not
  // start b by itself, so a is still active when the idle work arrives.
  a->lockMode(false);
  b->activate();
  a->unlockMode();
  int idleRuns = 0;
  CallbackFunctor idleWork([&] { ++idleRuns; });
  // Must come before c asks, because pending work is what turns c's request into a switch to the
  // idle mode.
  ASSERT_TRUE(server->addIdleSingleShotCallback(&idleWork));
  c->activate();
  ASSERT_EQ(OvServerMode::getActiveMode(), idle());
  EXPECT_EQ(idle()->getModeInterrupted(), a);
  // Newest request first: c is put ahead of b, although b has waited longer.
  EXPECT_EQ(OvServerMode::getRequestedActivateModes(), (Modes{c, b}));

  // The robot rolls: the idle work waits however long that takes.
  reportMotion(-200, 0, 0);
  runUserTasks();
  EXPECT_STREQ(idle()->getStatus(), "Stopping");
  EXPECT_TRUE(server->idleProcessingPending());

  // Standing still for long enough lets the slow/idle thread work.
  reportMotion(0, 0, 0);
  runUserTasks();
  EXPECT_STREQ(idle()->getStatus(), "Idle processing");
  // The cycle above has already seen the robot at rest; moving the clock on by 2.5 seconds then
  // lets the idle thread start. waitFor is needed because the work runs on another thread.
  clock.advance(2500);
  ASSERT_TRUE(waitFor([&] { return !server->idleProcessingPending(); }, 10000));
  EXPECT_EQ(idleRuns, 1);
  // The end of the work does not switch modes by itself; the next cycle does.
  EXPECT_EQ(OvServerMode::getActiveMode(), idle());

  runUserTasks();
  EXPECT_EQ(OvServerMode::getActiveMode(), c);
  // Only one waiting mode can win. c takes the robot, b is told once that it was refused, and the
  // list is emptied rather than kept for later.
  EXPECT_EQ(b->denials, 1);
  EXPECT_TRUE(OvServerMode::getRequestedActivateModes().empty());
  // Closed here, while idleWork and the counter it captures by reference still exist.
  server->close();
}
} // namespace
