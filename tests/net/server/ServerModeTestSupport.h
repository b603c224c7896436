#ifndef TOLVANE_TESTS_NET_SERVER_SERVERMODETESTSUPPORT_H
#define TOLVANE_TESTS_NET_SERVER_SERVERMODETESTSUPPORT_H

// Modes of the tests' own and a fixture with a robot on the held clock,
// shared by the server mode tests.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "ControllerPackets.h"
#include "HeldClockRobot.h"
#include "ManualClock.h"
#include "OvRobot.h"
#include "OvServerBase.h"
#include "OvServerMode.h"
#include "OvServerModeIdle.h"
#include "OvSyncTask.h"
#include "ServerTestSupport.h"

namespace modetest
{
/// A mode that counts what the switching rules call on it.
class TestMode : public OvServerMode
{
public:
  TestMode(OvRobot *robot, OvServerBase *server, const char *name)
      : OvServerMode(robot, server, name)
  {
  }
  ~TestMode() override
  {
    // Not through deactivate: that would hand the robot on while the test
    // tears its modes down.
  }

  void activate() override
  {
    ++activateCalls;
    if (isActive())
      return;
    if (baseActivate())
      ++activations;
  }
  void deactivate() override
  {
    ++deactivations;
    baseDeactivate();
  }
  void activationDenied() override { ++denials; }
  void requestUnlock() override
  {
    ++unlockRequests;
    if (unlockWhenAsked)
    {
      unlockMode();
      deactivate();
    }
  }
  void checkDefault() override
  {
    ++defaultChecks;
    if (wantsToRun)
      activate();
  }
  void userTask() override { ++userTasks; }

  std::atomic<int> activateCalls{0};
  std::atomic<int> activations{0};
  std::atomic<int> deactivations{0};
  std::atomic<int> denials{0};
  std::atomic<int> unlockRequests{0};
  std::atomic<int> defaultChecks{0};
  std::atomic<int> userTasks{0};
  std::atomic<bool> wantsToRun{false};
  std::atomic<bool> unlockWhenAsked{false};
};

/// A robot connected to the scripted controller on the held clock, which
/// reads the motion the controller reports through its own packet step, a
/// server (not opened unless a test opens it) and the modes a test makes;
/// the modes go first, so the shared mode state is clean for the next test.
struct ModeFixture : public ::testing::Test
{
  void TearDown() override
  {
    modes.clear();
    EXPECT_TRUE(OvServerMode::getModes().empty());
    EXPECT_EQ(OvServerMode::getIdleMode(), nullptr);
    EXPECT_EQ(OvServerMode::getActiveMode(), nullptr);
  }

  /// Connects the robot, with or without sideways motion in its parameter
  /// file, before the first mode is made.
  void connect(bool lateral = false)
  {
    ASSERT_TRUE(held.connect(std::string("Section Movement control parameters\nHasLatVel ") +
                             (lateral ? "true" : "false") + "\n"));
  }

  /// Lets OvTime's clock run again, for tests whose other threads time
  /// their waits by it; the robot must be connected first (its line's waits
  /// move the held clock on).
  void releaseClock() { OvTime::releaseClockForTesting(); }

  TestMode *makeMode(const char *name, OvRobot *driven = nullptr)
  {
    modes.emplace_back(new TestMode(driven != nullptr ? driven : &robot, server.get(), name));
    return modes.back().get();
  }

  OvServerModeIdle *idle()
  {
    return dynamic_cast<OvServerModeIdle *>(OvServerMode::getIdleMode());
  }

  /// The robot cycle's user tasks, as the cycle runs them: robot locked.
  void runUserTasks()
  {
    robot.lock();
    OvSyncTask *task = robot.findUserTask("server mode");
    ASSERT_NE(task, nullptr);
    task->run();
    robot.unlock();
  }

  /// The controller reports these velocities (mm/s, deg/s, mm/s) from its
  /// next motor packet on; the clock moves on until that packet falls due
  /// and the robot's packet step reads it.
  void reportMotion(int vel, int rotVel, int latVel)
  {
    held.controller.updateMotorFields([&](ControllerPackets::MotorFields &fields) {
      fields.leftVel = vel;
      fields.rightVel = vel;
      fields.optionalFields = 7;
      fields.rotVel = rotVel * 10;
      fields.latVel = latVel;
    });
    const int wait = held.controller.msecToNextTick();
    ASSERT_GE(wait, 0) << "the controller sends no motor packets";
    clock.advance(wait);
    robot.packetHandler();
    ASSERT_TRUE(robot.isConnected());
  }

  /// OvTime's clock held for the test (the robot's own), the robot and its
  /// controller.
  HeldClockRobot held;
  ManualClock &clock = held.clock;
  OvRobot &robot = held.robot;
  std::unique_ptr<OvServerBase> server = servertest::makeServer();
  std::vector<std::unique_ptr<TestMode>> modes;
};
} // namespace modetest

#endif // TOLVANE_TESTS_NET_SERVER_SERVERMODETESTSUPPORT_H
