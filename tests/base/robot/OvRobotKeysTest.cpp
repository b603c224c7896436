#include "OvRobot.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CallbackFunctor.h"
#include "ChildProcessCheck.h"
#include "FakeTerminal.h"
#include "LogCapture.h"
#include "Orvo.h"
#include "OvKeyHandler.h"

namespace
{

// The robot attaches a key handler on a terminal of the test's own; the
// robot goes first (it gives the terminal back while stopping).
struct RobotWithKeys
{
  FakeTerminal terminal;
  OvKeyHandler keys{false, false, terminal.stream()};
  OvRobot robot{"keysRobot", true, false};
};

} // namespace

TEST(OvRobotKeysTest, TheKeyHandlerIsCheckedAsASensorTaskAtPriorityFifty)
{
  RobotWithKeys setup;
  ASSERT_TRUE(setup.terminal.isOpen());
  std::vector<std::string> order;
  CallbackFunctor before([&] { order.push_back("51"); });
  CallbackFunctor after([&] { order.push_back("49"); });
  CallbackFunctor key([&] { order.push_back("key"); });
  ASSERT_TRUE(setup.robot.addSensorInterpTask("before", 51, &before));
  ASSERT_TRUE(setup.robot.addSensorInterpTask("after", 49, &after));
  ASSERT_TRUE(setup.keys.bindKey('k', &key));

  setup.robot.useKeyHandler(&setup.keys, false, false);
  EXPECT_EQ(setup.robot.getKeyHandler(), &setup.keys);
  OvSyncTask *task = setup.robot.findTask("Key Handler");
  ASSERT_NE(task, nullptr);
  OvSyncTask *sensors = setup.robot.findTask("Sensor Interp");
  ASSERT_NE(sensors, nullptr);
  EXPECT_EQ(sensors->findNonRecursive("Key Handler"), task);

  ASSERT_TRUE(setup.terminal.type("kk"));
  setup.robot.loopOnce();
  EXPECT_EQ(order, (std::vector<std::string>{"51", "key", "key", "49"}));
  // Escape was not asked for: it stays free.
  CallbackFunctor escape([] {});
  EXPECT_TRUE(setup.keys.bindKey(OvKeyHandler::KEY_ESCAPE, &escape));
}

TEST(OvRobotKeysTest, AttachingAgainReplacesTheEarlierTask)
{
  RobotWithKeys setup;
  ASSERT_TRUE(setup.terminal.isOpen());
  FakeTerminal otherTerminal;
  ASSERT_TRUE(otherTerminal.isOpen());
  OvKeyHandler otherKeys(false, false, otherTerminal.stream());
  int first = 0;
  int second = 0;
  CallbackFunctor firstKey([&] { ++first; });
  CallbackFunctor secondKey([&] { ++second; });
  ASSERT_TRUE(setup.keys.bindKey('a', &firstKey));
  ASSERT_TRUE(otherKeys.bindKey('a', &secondKey));

  setup.robot.useKeyHandler(&setup.keys, false, false);
  setup.robot.useKeyHandler(&otherKeys, false, false);
  EXPECT_EQ(setup.robot.getKeyHandler(), &otherKeys);

  ASSERT_TRUE(setup.terminal.type("a"));
  ASSERT_TRUE(otherTerminal.type("a"));
  // The first task's body is gone: one task runs, the second handler's.
  setup.robot.loopOnce();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // Exactly one "Key Handler" task is left.
  setup.robot.remSensorInterpTask("Key Handler");
  EXPECT_EQ(setup.robot.findTask("Key Handler"), nullptr);
  setup.robot.useKeyHandler(nullptr, false, false);
}

TEST(OvRobotKeysTest, StoppingTheRobotGivesTheTerminalBack)
{
  RobotWithKeys setup;
  ASSERT_TRUE(setup.terminal.isOpen());
  setup.robot.useKeyHandler(&setup.keys, true, false);
  ASSERT_FALSE(setup.terminal.isLineModeWithEcho());
  setup.robot.stopRunning(false);
  EXPECT_TRUE(setup.terminal.isLineModeWithEcho());
  EXPECT_FALSE(setup.keys.isTerminalTaken());
}

TEST(OvRobotKeysTest, EscapeIsBoundToTheRobotWhenAsked)
{
  RobotWithKeys setup;
  ASSERT_TRUE(setup.terminal.isOpen());
  setup.robot.useKeyHandler(&setup.keys, true, false);
  CallbackFunctor other([] {});
  LogCapture log(OvLog::Normal);
  EXPECT_FALSE(setup.keys.bindKey(OvKeyHandler::KEY_ESCAPE, &other));
  EXPECT_TRUE(log.contains("There is already a key to handle")) << log.text();
}

TEST(OvRobotKeysTest, ARobotThatLeavesTheKeyHandlerGivesEscapeBack)
{
  FakeTerminal terminal;
  ASSERT_TRUE(terminal.isOpen());
  OvKeyHandler keys(false, false, terminal.stream());
  FakeTerminal otherTerminal;
  ASSERT_TRUE(otherTerminal.isOpen());
  OvKeyHandler otherKeys(false, false, otherTerminal.stream());
  CallbackFunctor mine([] {});

  // Attached to another handler: escape of the first one is free again.
  {
    OvRobot robot("switching", true, false);
    robot.useKeyHandler(&keys, true, false);
    robot.useKeyHandler(&otherKeys, true, false);
    EXPECT_TRUE(keys.bindKey(OvKeyHandler::KEY_ESCAPE, &mine));
    EXPECT_TRUE(keys.unbindKey(OvKeyHandler::KEY_ESCAPE));
  }
  // Destroyed: escape of its handler is free again, and the next robot's
  // escape binding is taken without a refusal.
  EXPECT_TRUE(otherKeys.bindKey(OvKeyHandler::KEY_ESCAPE, &mine));
  {
    auto first = std::make_unique<OvRobot>("first", true, false);
    first->useKeyHandler(&keys, true, false);
    first.reset();
    LogCapture log(OvLog::Normal);
    OvRobot second("second", true, false);
    second.useKeyHandler(&keys, true, false);
    EXPECT_FALSE(log.contains("There is already a key to handle")) << log.text();
    EXPECT_FALSE(keys.bindKey(OvKeyHandler::KEY_ESCAPE, &mine)) << "the second robot holds escape";
  }
  EXPECT_TRUE(keys.bindKey(OvKeyHandler::KEY_ESCAPE, &mine));
}

using OvRobotKeysDeathTest = ::testing::Test;

// Escape pressed after the robot that bound it has gone must not reach the
// freed robot (it would stop and shut down through freed memory). Run in a
// child: without the unbinding the freed robot's escape would end the
// library of the whole test program.
TEST_F(OvRobotKeysDeathTest, EscapeAfterTheRobotWentReachesNoRobot)
{
  struct Case
  {
    const char *name;
    bool switchHandlerFirst;
  };
  const Case cases[] = {{"destroyed", false}, {"switched to another handler, then destroyed", true}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    expectInChild([&] {
      std::string failures;
      FakeTerminal terminal;
      FakeTerminal otherTerminal;
      CHILD_CHECK(failures, terminal.isOpen() && otherTerminal.isOpen());
      OvKeyHandler keys(false, false, terminal.stream());
      OvKeyHandler otherKeys(false, false, otherTerminal.stream());
      // An escape through the freed robot may also take the exit path.
      static CallbackFunctor exitSeen([] { _exit(9); });
      Orvo::addExitCallback(&exitSeen, 10);
      {
        OvRobot robot("gone", true, false);
        robot.useKeyHandler(&keys, true, false);
        if (c.switchHandlerFirst)
          robot.useKeyHandler(&otherKeys, true, false);
      }
      // The robot gave the terminal back as it stopped; take it again.
      keys.enterRawMode(false);
      LogCapture log(OvLog::Terse);
      CHILD_CHECK(failures, terminal.type("\x1b"));
      keys.checkKeys();
      CHILD_CHECK(failures, !log.contains("Escape was pressed"));
      return failures;
    });
  }
}

TEST_F(OvRobotKeysDeathTest, EscapeWithExitEndsTheProgramThroughTheLibrarysExit)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        RobotWithKeys setup;
        CallbackFunctor exitSeen([] { std::fputs("exit callbacks ran\n", stderr); });
        Orvo::addExitCallback(&exitSeen, 10);
        setup.robot.useKeyHandler(&setup.keys, true, true);
        LogCapture log(OvLog::Terse);
        if (!setup.terminal.type("\x1b"))
          _exit(3);
        setup.robot.loopOnce();
        _exit(4); // not reached: escape ends the program
      },
      ::testing::ExitedWithCode(0), "exit callbacks ran");
}

TEST_F(OvRobotKeysDeathTest, EscapeWithoutExitStopsTheRobotAndShutsTheLibraryDown)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        RobotWithKeys setup;
        setup.robot.useKeyHandler(&setup.keys, true, false);
        LogCapture log(OvLog::Terse);
        if (!setup.terminal.type("\x1b"))
          _exit(3);
        setup.robot.loopOnce();
        if (!log.contains("Escape was pressed, program is exiting."))
          _exit(5);
        // The robot stopped and gave the terminal back.
        _exit(setup.terminal.isLineModeWithEcho() ? 7 : 6);
      },
      ::testing::ExitedWithCode(7), "");
}
