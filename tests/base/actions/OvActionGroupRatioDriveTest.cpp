#include "OvActionGroupRatioDrive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ActionRobotSupport.h"
#include "FakeRangeSource.h"
#include "HeldClockRobot.h"
#include "KeyHandlerOnTerminal.h"
#include "Orvo.h"
#include "OvActionDeceleratingLimiter.h"
#include "OvActionGroupRatioDriveUnsafe.h"
#include "OvActionRatioInput.h"
#include "OvConfig.h"
#include "OvConfigArg.h"
#include "OvConfigSection.h"
#include "OvJoyHandler.h"
#include "OvRobotJoyHandler.h"
#include "ScriptedJoyHandler.h"

namespace
{

// A robot on the scripted controller, stepped on the held clock. The three
// inputs use the library's keyboard, joystick and robot joystick handlers:
// the test's own (a pseudo-terminal, a scripted joystick, a handler on this
// robot) are installed for them and taken out again.
class RatioDriveGroupTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(keyboard.install());
    ASSERT_NO_FATAL_FAILURE(joy.install());
    ASSERT_EQ(Orvo::getRobotJoyHandler(), nullptr);
    robotJoyHandler = std::make_unique<OvRobotJoyHandler>(&held.robot);
    Orvo::setRobotJoyHandler(robotJoyHandler.get());
  }
  void TearDown() override
  {
    keyboard.uninstall();
    joy.uninstall();
    Orvo::setRobotJoyHandler(nullptr);
    if (source != nullptr)
      held.robot.remRangeSource(source.get());
  }

  // The one reading every box query finds, this far from the centre.
  void readingAt(double distance)
  {
    if (source != nullptr)
      held.robot.remRangeSource(source.get());
    source = std::make_unique<FakeRangeSource>("laser", distance, nullptr);
    held.robot.addRangeSource(source.get());
  }
  // The velocity of the last velocity command (11) the controller got.
  int lastVelocityCommand()
  {
    int velocity = -99999;
    for (const auto &command : held.controller.commands())
      if (command.id == 11)
        velocity = command.value;
    return velocity;
  }

  HeldClockRobot held;
  KeyHandlerOnTerminal keyboard;
  ScriptedJoyHandler joy{3};
  std::unique_ptr<OvRobotJoyHandler> robotJoyHandler;
  std::unique_ptr<FakeRangeSource> source;
};

TEST_F(RatioDriveGroupTest, LateralLimitersOnlyForARobotThatMovesSideways)
{
  OvRobot &robot = held.robot;
  for (bool lateral : {false, true})
  {
    SCOPED_TRACE(lateral);
    robot.setRobotParams(&(new ShapedParams())->lateral(lateral));
    {
      OvActionGroupRatioDrive group(&robot);
      Listing expected = {{50, "RatioInput"}, {40, "DeceleratingLimiterForward"}, {39, "DeceleratingLimiterBackward"}};
      if (lateral)
      {
        expected.emplace_back(38, "DeceleratingLimiterLateral");
        expected.emplace_back(37, "DeceleratingLimiterLateralRight");
      }
      EXPECT_EQ(listing(robot), expected);
      EXPECT_EQ(robot.findAction("RatioInput"), group.getActionRatioInput());
      EXPECT_EQ(group.getForwardLimiter()->getType(), OvActionDeceleratingLimiter::FORWARDS);
      EXPECT_EQ(group.getBackwardLimiter()->getType(), OvActionDeceleratingLimiter::BACKWARDS);
      EXPECT_EQ(group.getLateralLeftLimiter() != nullptr, lateral);
      EXPECT_EQ(group.getLateralRightLimiter() != nullptr, lateral);
      if (lateral)
      {
        EXPECT_EQ(group.getLateralLeftLimiter()->getType(), OvActionDeceleratingLimiter::LATERAL_LEFT);
        EXPECT_EQ(group.getLateralRightLimiter()->getType(), OvActionDeceleratingLimiter::LATERAL_RIGHT);
      }
    }
    EXPECT_TRUE(robot.getActionMap()->empty());
  }

  OvActionGroupRatioDriveUnsafe unsafe(&robot);
  EXPECT_EQ(listing(robot), (Listing{{50, "RatioInput"}}));
}

TEST_F(RatioDriveGroupTest, ConfigurationPublishesTheInputAndTheTwoMainLimiters)
{
  held.robot.setRobotParams(&(new ShapedParams())->lateral(true));
  OvActionGroupRatioDrive group(&held.robot);
  OvConfig config;
  group.addToConfig(&config, "Teleop");
  OvConfig inputOnly;
  group.getActionRatioInput()->addToConfig(&inputOnly, "Teleop");

  // Named entries in order: the ratio input's, then the forward and the
  // backward limiter's; the lateral limiters are not published.
  auto names = [](OvConfig &from) {
    std::vector<std::string> named;
    for (const OvConfigArg &arg : *from.findSection("Teleop")->getParams())
      if (arg.getType() != OvConfigArg::SEPARATOR)
        named.push_back(arg.getName());
    return named;
  };
  std::vector<std::string> expected = names(inputOnly);
  ASSERT_FALSE(expected.empty());
  for (const char *prefix : {"Forward", "Backward"})
    for (const char *key : {"Clearance", "SlowSpeed", "SideClearanceAtSlowSpeed", "PaddingAtSlowSpeed", "FastSpeed",
                            "SideClearanceAtFastSpeed", "PaddingAtFastSpeed", "PreferredDecel", "MaxEmergencyDecel",
                            "UseEStop"})
      expected.push_back(std::string(prefix) + key);
  EXPECT_EQ(names(config), expected);

  ASSERT_TRUE(config.findSection("Teleop")->findParam("BackwardPreferredDecel")->setDouble(900));
  EXPECT_DOUBLE_EQ(group.getBackwardLimiter()->getPreferredDecel(), 900);

  OvActionGroupRatioDriveUnsafe unsafe(&held.robot);
  OvConfig unsafeConfig;
  unsafe.addToConfig(&unsafeConfig, "Teleop");
  EXPECT_EQ(names(unsafeConfig), names(inputOnly));
}

TEST_F(RatioDriveGroupTest, KeysDriveTheRobotThroughItsLimitersToTheController)
{
  ASSERT_TRUE(held.connect());
  readingAt(30000);
  OvActionGroupRatioDrive group(&held.robot);
  held.robot.lock();
  group.activateExclusive();
  held.robot.unlock();

  held.cycle(); // the keyboard input takes its keys when first fired

  // Twenty presses of 5 drive at full speed forwards.
  keyboard.press(repeatKeys("\x1b[A", 20));
  held.cycle();
  const double fullSpeed = held.robot.getActionDesired().getVel();
  EXPECT_GT(fullSpeed, 0);
  EXPECT_EQ(lastVelocityCommand(), static_cast<int>(std::floor(fullSpeed + 0.49)));

  // Something close ahead: the forward limiter forbids forward motion.
  const OvRobotParams *params = held.robot.getRobotParams();
  readingAt(params->getRobotLength() / 2 + 50);
  held.cycle();
  EXPECT_DOUBLE_EQ(held.robot.getActionDesired().getMaxTransVel(), 0);
  EXPECT_DOUBLE_EQ(held.robot.getActionDesired().getMaxTransVelStrength(), 1.0);
  EXPECT_EQ(lastVelocityCommand(), 0);

  // The way clears; space stops the robot all the same.
  readingAt(30000);
  held.cycle();
  EXPECT_GT(lastVelocityCommand(), 0);
  keyboard.press(" ");
  held.cycle();
  EXPECT_EQ(lastVelocityCommand(), 0);

  // Deactivated, the group drives nothing.
  keyboard.press(repeatKeys("\x1b[A", 4));
  held.robot.lock();
  group.deactivate();
  held.robot.unlock();
  held.controller.clearCommands();
  held.cycle();
  EXPECT_EQ(held.robot.getActionDesired().getVelStrength(), 0);
}

} // namespace
