/*
 * Checks what the action base class does for its subclasses, using a scripted action whose desire
 * a test supplies. It covers switching on and off, numbered arguments, logging and above all the
 * link between an action and its robot. That link runs both ways: the robot lists raw action
 * pointers, possibly several for one action, and the action remembers one robot. Whichever side
 * ends first has to undo the link, so the tests end them in both orders.
 */
#include "OvAction.h"

#include <gtest/gtest.h>

#include <memory>

#include "LogCapture.h"
#include "OvRobot.h"
#include "ScriptedAction.h"

namespace
{

TEST(OvActionTest, StartsActiveUnattachedAndSwitchesOnAndOff)
{
  ScriptedAction action("wander", ScriptedAction::Setter(), "Drives about.");
  EXPECT_TRUE(action.isActive());
  EXPECT_EQ(action.getRobot(), nullptr);
  EXPECT_STREQ(action.getName(), "wander");
  EXPECT_STREQ(action.getDescription(), "Drives about.");
  action.deactivate();
  EXPECT_FALSE(action.isActive());
  action.activate();
  EXPECT_TRUE(action.isActive());
}

TEST(OvActionTest, ArgumentsAreNumberedInOrderAndChangeTheActionsOwnFields)
{
  ScriptedAction action("tuned");
  // The arguments hold the addresses of these locals, so the locals must stay alive as long as the
  // arguments are used.
  int speed = 200;
  double distance = 450;
  action.publish(OvArg("speed", &speed, "how fast"));
  action.publish(OvArg("distance", &distance, "how far"));
  EXPECT_EQ(action.getArgCount(), 2);
  ASSERT_NE(action.getArgument(0), nullptr);
  EXPECT_STREQ(action.getArgument(0)->getName(), "speed");
  EXPECT_STREQ(action.getArgument(1)->getName(), "distance");
  // Numbers run from 0 to getArgCount() - 1; an index past either end gives null instead of a
  // stray argument.
  EXPECT_EQ(action.getArgument(2), nullptr);
  EXPECT_EQ(action.getArgument(-1), nullptr);

  ASSERT_TRUE(action.getArgument(0)->setInt(321));
  EXPECT_EQ(speed, 321);
  // The const reference picks the const overload of getArgument.
  const ScriptedAction &reading = action;
  EXPECT_DOUBLE_EQ(reading.getArgument(1)->getDouble(), 450);
}

TEST(OvActionTest, LogShowsActivationDesireAndWhenVerboseTheDescription)
{
  ScriptedAction action("slow", [](OvActionDesired &d) { d.setVel(100, 1.0); });
  // The log shows the desire left by the last fire, so without this call there would be no "Vel
  // 100" line.
  action.fire(OvActionDesired());
  {
    LogCapture log;
    action.log(false);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Action slow isActive 1", "\tVel 100"}));
  }
  {
    LogCapture log;
    action.log(true);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Action slow isActive 1", "\tVel 100",
                                                     "Action slow has no description.",
                                                     "Action slow has no arguments.\n"}));
  }
  // The desire from the earlier fire is still there; the log leaves it out because the action is
  // off.
  action.deactivate();
  int speed = 5;
  action.publish(OvArg("speed", &speed, "how fast"));
  {
    LogCapture log;
    action.log(true);
    EXPECT_EQ(log.lines().at(0), "Action slow isActive 0");
    EXPECT_FALSE(log.contains("Vel 100")) << "an inactive action's desire is not shown";
    EXPECT_TRUE(log.contains("Action slow has 1 arguments, of type(s):"));
  }
}

TEST(OvActionTest, DeletingAnActionTakesEveryEntryOutOfItsRobot)
{
  OvRobot robot("actionOwner", true, false);
  ScriptedAction kept("kept");
  robot.addAction(&kept, 10);
  {
    ScriptedAction twice("twice");
    robot.addAction(&twice, 50);
    // The same action may be listed more than once, here at 50 and 20, which makes three entries
    // with kept. When it ends, both of its entries must go, or the robot would later fire a freed
    // action.
    robot.addAction(&twice, 20);
    EXPECT_EQ(twice.getRobot(), &robot);
    EXPECT_EQ(robot.getActionMap()->size(), 3u);
  }
  ASSERT_EQ(robot.getActionMap()->size(), 1u);
  EXPECT_EQ(robot.getActionMap()->begin()->second, &kept);
}

// An action taken out of its robot no longer knows it: deleted after the
// robot ended, it must not reach the freed robot.
TEST(OvActionTest, AnActionTakenOutOfItsRobotIsDetachedOnceNoEntryIsLeft)
{
  // Held by pointers so that the test can end the robot before the actions.
  auto robot = std::make_unique<OvRobot>("remover", true, false);
  auto twice = std::make_unique<ScriptedAction>("twice");
  auto byName = std::make_unique<ScriptedAction>("by name");
  robot->addAction(twice.get(), 50);
  robot->addAction(twice.get(), 20);
  robot->addAction(byName.get(), 30);

  // Removal by pointer takes out one entry per call, so the action keeps its robot until the
  // second call.
  EXPECT_TRUE(robot->remAction(twice.get()));
  EXPECT_EQ(twice->getRobot(), robot.get()) << "one entry is still listed";
  EXPECT_TRUE(robot->remAction(twice.get()));
  EXPECT_EQ(twice->getRobot(), nullptr);
  EXPECT_TRUE(robot->remAction("by name"));
  EXPECT_EQ(byName->getRobot(), nullptr);

  // Taken out of one robot after joining another: it stays with the other.
  OvRobot other("other", true, false);
  ScriptedAction moved("moved");
  robot->addAction(&moved, 10);
  // Joining another robot repoints the action but leaves the first robot's entry in place.
  // Removing that entry must therefore check which robot the action belongs to before clearing the
  // link.
  other.addAction(&moved, 10);
  EXPECT_TRUE(robot->remAction(&moved));
  EXPECT_EQ(moved.getRobot(), &other);

  // The robot ends first. The two actions deleted next have no robot any more, so their
  // destructors have nothing to take themselves out of.
  robot.reset();
  twice.reset();
  byName.reset();
  EXPECT_EQ(other.getActionMap()->size(), 1u);
}

TEST(OvActionTest, AnActionOutlivingItsRobotIsDetached)
{
  ScriptedAction action("survivor");
  {
    // Declared in an inner scope so that it ends before the action. Its end must clear the
    // action's pointer, or that pointer would dangle.
    OvRobot robot("shortLived", true, false);
    robot.addAction(&action, 50);
    EXPECT_EQ(action.getRobot(), &robot);
  }
  EXPECT_EQ(action.getRobot(), nullptr);
}

} // namespace
