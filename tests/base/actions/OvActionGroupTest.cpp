/*
 * Checks that an OvActionGroup and its robot agree on which actions are present and active, and
 * that the predefined groups add their members at fixed priorities. The fixture installs keyboard
 * and joystick handlers before a test body builds any group and removes them afterwards. Actions
 * created by a test are declared ahead of the groups that list them, so a group goes first and its
 * actions are still there when its destructor runs. Several tests end a group's scope early to
 * look at what it leaves behind, with the robot still alive or already gone.
 */
#include "OvActionGroup.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ActionRobotSupport.h"
#include "KeyHandlerOnTerminal.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "Orvo.h"
#include "OvActionGroupColorFollow.h"
#include "OvActionGroupInput.h"
#include "OvActionGroupStop.h"
#include "OvActionGroupTeleop.h"
#include "OvActionGroupUnguardedTeleop.h"
#include "OvActionGroupWander.h"
#include "OvActionInput.h"
#include "OvJoyHandler.h"
#include "ScriptedAction.h"
#include "ScriptedJoyHandler.h"

namespace
{

// Walks the action map in its own order, which runs from the lowest priority to the highest. The
// names therefore come out in the reverse order of listing(), which the tests also use.
std::vector<std::string> activeNames(OvRobot &robot)
{
  std::vector<std::string> names;
  for (const auto &entry : *robot.getActionMap())
    if (entry.second->isActive())
      names.push_back(entry.second->getName());
  return names;
}

// The joystick and keyboard actions use the library's handlers: the test's
// own, on a scripted joystick and a pseudo-terminal, are installed for them.
class ActionGroupTest : public ::testing::Test
{
protected:
  ActionGroupTest() : robot("groups", true, false) { robot.setRobotParams(new ShapedParams()); }
  // A fatal failure in either install ends SetUp and skips the test body, but GoogleTest still
  // runs TearDown, so uninstall can be reached without a completed install.
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(keyboard.install());
    ASSERT_NO_FATAL_FAILURE(joy.install());
  }
  void TearDown() override
  {
    keyboard.uninstall();
    joy.uninstall();
  }

  // Members are built in this order and destroyed in reverse, so the clock and both handlers exist
  // before the robot and outlast it.
  ManualClock clock;
  KeyHandlerOnTerminal keyboard;
  ScriptedJoyHandler joy{3};
  OvRobot robot;
};

TEST_F(ActionGroupTest, ActivateExclusiveLeavesExactlyTheGroupsActionsActive)
{
  // The four actions cover three situations: a and b in the group under test, other in a second
  // group, and stray on the robot without a group.
  ScriptedAction a("a"), b("b"), other("other"), stray("stray");
  OvActionGroup group(&robot);
  OvActionGroup others(&robot);
  group.addAction(&a, 60);
  group.addAction(&b, 40);
  others.addAction(&other, 50);
  robot.addAction(&stray, 10);
  EXPECT_EQ(listing(robot), (Listing{{60, "a"}, {50, "other"}, {40, "b"}, {10, "stray"}}));
  EXPECT_EQ(a.getRobot(), &robot);
  // With one of its own actions switched off beforehand, activateExclusive has to turn actions on
  // as well as turn the rest off.
  a.deactivate();

  group.activateExclusive();
  EXPECT_EQ(activeNames(robot), (std::vector<std::string>{"b", "a"}));

  // Plain activate only adds: the other group's action comes on and a and b stay as they were.
  others.activate();
  EXPECT_EQ(activeNames(robot), (std::vector<std::string>{"b", "other", "a"}));

  // Deactivating one group switches off the whole robot.
  others.deactivate();
  EXPECT_TRUE(activeNames(robot).empty());
  group.activate();
  // Only this group's actions return; other and stray stay off after the robot-wide switch-off.
  EXPECT_EQ(activeNames(robot), (std::vector<std::string>{"b", "a"}));
}

TEST_F(ActionGroupTest, ListAndRobotChangeTogether)
{
  ScriptedAction a("a"), b("b");
  {
    OvActionGroup group(&robot);
    group.addAction(&a, 50);
    // The same action may be added twice, and each call makes its own entry in the list and in the
    // robot's map, here at priorities 50 and 30.
    group.addAction(&a, 30);
    group.addAction(&b, 20);
    EXPECT_EQ(*group.getActionList(), (std::list<OvAction *>{&a, &a, &b}));
    EXPECT_EQ(robot.getActionMap()->size(), 3u);

    // One call takes out both entries of the action, in the list as well as on the robot.
    group.remAction(&a);
    EXPECT_EQ(*group.getActionList(), (std::list<OvAction *>{&b}));
    EXPECT_EQ(listing(robot), (Listing{{20, "b"}}));

    group.addAction(&a, 50);
    // Unlike remAction, this clears only the robot's side. Code that walks the list afterwards
    // meets actions that are no longer on the robot.
    group.removeActions();
    EXPECT_EQ(group.getActionList()->size(), 2u) << "the list keeps its entries";
    EXPECT_TRUE(robot.getActionMap()->empty());
    // The list now names b twice and a once while the robot holds b only once, so the destructor
    // has to work through entries that have nothing to remove.
    group.addAction(&b, 20);
  }
  EXPECT_TRUE(robot.getActionMap()->empty()) << "a destroyed group takes its actions out";
  EXPECT_EQ(a.getRobot(), nullptr) << "the actions live on, taken out of the robot";
}

TEST_F(ActionGroupTest, AGroupWithoutRobotLogsEachOperation)
{
  ScriptedAction a("a");
  LogCapture log(OvLog::Terse);
  {
    OvActionGroup group(nullptr);
    group.addAction(&a, 50);
    group.remAction(&a);
    group.activate();
    group.activateExclusive();
    group.deactivate();
    group.removeActions();
    group.dropActions();
    // The failed addAction must not leave the action in the list, or the list would name an action
    // that no robot has.
    EXPECT_TRUE(group.getActionList()->empty());
  }
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "OvActionGroup::addAction: NULL robot pointer... failed.",
                             "OvActionGroup::remAction: NULL robot pointer... failed.",
                             "OvActionGroup::activate: NULL robot pointer... failed.",
                             "OvActionGroup::activateExclusive: NULL robot pointer... failed.",
                             "OvActionGroup::deactivate: NULL robot pointer... failed.",
                             "OvActionGroup::removeActions: NULL robot pointer... very bad.",
                             "OvActionGroup::removeActions: NULL robot pointer... very bad.",
                         }));
  EXPECT_EQ(a.getRobot(), nullptr);
}

TEST_F(ActionGroupTest, PredefinedGroupsAddTheirMembersAtTheirPriorities)
{
  // These four limiters are shared by the input, teleop and colour follow groups. The helper can
  // simply append to them because the added members have priorities of 70 or less and the listing
  // runs downwards.
  const Listing guards = {{100, "TableSensorLimiter"}, {90, "Speed Limiter Near"}, {89, "Speed Limiter Far"},
                          {80, "speed limiter"}};
  auto with = [&](Listing more) {
    Listing all = guards;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  struct Case
  {
    const char *group;
    // Building is put off until the loop asks for it. Groups made together with the table would
    // all sit on the one robot and mix their actions in each listing.
    std::function<std::unique_ptr<OvActionGroup>()> make;
    Listing expected;
  };
  const std::vector<Case> cases = {
      {"stop", [&] { return std::make_unique<OvActionGroupStop>(&robot); }, {{100, "stop"}}},
      {"input", [&] { return std::make_unique<OvActionGroupInput>(&robot); }, with({{70, "Input"}})},
      {"teleop", [&] { return std::make_unique<OvActionGroupTeleop>(&robot); },
       with({{70, "joydrive"}, {69, "keydrive"}})},
      {"unguarded teleop", [&] { return std::make_unique<OvActionGroupUnguardedTeleop>(&robot); },
       {{70, "joydrive"}, {69, "keydrive"}}},
      {"wander", [&] { return std::make_unique<OvActionGroupWander>(&robot, 300, 450, 200, 15); },
       {{100, "bumpers"}, {90, "stall recover"}, {79, "Avoid Front"}, {50, "Constant Velocity"}}},
      {"colour follow", [&] { return std::make_unique<OvActionGroupColorFollow>(&robot, nullptr, nullptr); },
       with({{70, "Follow a color."}})},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.group);
    {
      std::unique_ptr<OvActionGroup> group = c.make();
      EXPECT_EQ(listing(robot), c.expected);
      EXPECT_EQ(group->getActionList()->size(), c.expected.size());
      EXPECT_EQ(activeNames(robot).size(), c.expected.size()) << "members start active";
    }
    // The group ended with the inner scope, so an empty map here also gives the next case a clean
    // start.
    EXPECT_TRUE(robot.getActionMap()->empty());
  }
}

TEST_F(ActionGroupTest, PredefinedGroupsPassOnToTheirMembers)
{
  OvActionGroupInput input(&robot);
  ASSERT_NE(input.getActionInput(), nullptr);
  EXPECT_EQ(robot.findAction("Input"), input.getActionInput());
  input.setVelocity(250);
  input.setRelativeHeading(30);
  // The action is fired directly, without a robot cycle, so the result shows what the group passed
  // on before any other action can change it.
  OvActionDesired *desired = input.getActionInput()->fire(OvActionDesired());
  ASSERT_NE(desired, nullptr);
  EXPECT_DOUBLE_EQ(desired->getVel(), 250);
  EXPECT_DOUBLE_EQ(desired->getDeltaHeading(), 30);
  input.clearInputs();
  desired = input.getActionInput()->fire(OvActionDesired());
  // After clearing, either answer means no velocity is asked for: no desire at all, or one without
  // strength.
  EXPECT_TRUE(desired == nullptr || desired->getVelStrength() == 0);

  OvActionGroupColorFollow follow(&robot, nullptr, nullptr);
  EXPECT_TRUE(follow.setChannel(5));
  EXPECT_EQ(follow.getChannel(), 5);
  // A channel number that is refused is reported by the return value, which is the only thing
  // checked here.
  EXPECT_FALSE(follow.setChannel(40));
  follow.stopMovement();
  EXPECT_FALSE(follow.getMovement());
  follow.startMovement();
  EXPECT_TRUE(follow.getMovement());
  follow.setAcquire(true);
  EXPECT_TRUE(follow.getAcquire());
  EXPECT_FALSE(follow.isBlobSeen());

  // The stop group holds still whatever runs beneath it.
  OvActionGroupStop stop(&robot);
  // The input and colour follow groups are still alive on the same robot, so their members are
  // what this call has to switch off.
  stop.activateExclusive();
  EXPECT_EQ(activeNames(robot), std::vector<std::string>{"stop"});
}

// A group may outlive its robot (both owned by different parts of a program):
// the robot's end leaves the group without one, and destroying the group then
// touches nothing of the freed robot and says nothing.
TEST_F(ActionGroupTest, AGroupOutlivingItsRobotIsDestroyedWithoutReachingIt)
{
  // Declared outside the loop, these two outlive both the robot and the plain group that lists
  // them.
  ScriptedAction a("a"), b("b");
  struct Case
  {
    const char *group;
    std::function<std::unique_ptr<OvActionGroup>(OvRobot *)> make;
  };
  const std::vector<Case> cases = {
      {"plain",
       [&](OvRobot *owner) {
         auto group = std::make_unique<OvActionGroup>(owner);
         group->addAction(&a, 50);
         group->addAction(&b, 40);
         return group;
       }},
      {"stop", [](OvRobot *owner) { return std::make_unique<OvActionGroupStop>(owner); }},
      {"input", [](OvRobot *owner) { return std::make_unique<OvActionGroupInput>(owner); }},
      {"teleop", [](OvRobot *owner) { return std::make_unique<OvActionGroupTeleop>(owner); }},
      {"wander", [](OvRobot *owner) { return std::make_unique<OvActionGroupWander>(owner, 300, 450, 200, 15); }},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.group);
    auto owner = std::make_unique<OvRobot>("shortLived", true, false);
    owner->setRobotParams(new ShapedParams());
    std::unique_ptr<OvActionGroup> group = c.make(owner.get());
    // A second group on the same robot, gone before it: the robot must not
    // reach that one at its end either.
    std::make_unique<OvActionGroupStop>(owner.get()).reset();
    // Without actions on the robot the checks below would pass while proving nothing.
    ASSERT_FALSE(owner->getActionMap()->empty());

    owner.reset();
    EXPECT_EQ(group->getRobot(), nullptr);
    // The actions outlive the robot too, so each one must have dropped its pointer to it, not just
    // the group.
    for (OvAction *action : *group->getActionList())
      EXPECT_EQ(action->getRobot(), nullptr) << action->getName();
    // Capturing starts after the robot's end, so only what the group's destruction logs is
    // counted.
    LogCapture log(OvLog::Normal);
    group.reset();
    EXPECT_TRUE(log.lines().empty()) << log.text();
  }
  EXPECT_EQ(a.getRobot(), nullptr);
}

} // namespace
