/*
 * Checks how a robot keeps its prioritised actions, hands them to a resolver and merges the answer
 * into its own desire. The first fixture has a robot that is not connected, enough for the list,
 * the log and the ownership of the resolver. The second connects a robot to a scripted controller
 * under a held clock, because the action handler asks the resolver only once there is a
 * connection. Finding, resolving and logging go from high to low priority and from last added to
 * first, while removal by name goes the other way.
 */
#include "OvRobot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "ManualClock.h"
#include "OvPriorityResolver.h"
#include "ScriptedAction.h"
#include "ScriptedController.h"

namespace
{

// A resolver that counts its calls and answers with a fixed desire, or none.
class CountingResolver : public OvResolver
{
public:
  // The counter is optional; where one is given, the destructor raises it, which lets a test see
  // whether the robot deleted the resolver.
  CountingResolver(int *deleted = nullptr) : OvResolver("counting"), myDeleted(deleted) {}
  ~CountingResolver() override
  {
    if (myDeleted != nullptr)
      ++*myDeleted;
  }
  OvActionDesired *resolve(ActionMap *, OvRobot *, bool) override
  {
    ++calls;
    // Points at a member, so the answer still belongs to the resolver and is the same object on
    // each call.
    return answersNothing ? nullptr : &answer;
  }
  int calls = 0;
  bool answersNothing = false;
  OvActionDesired answer;

private:
  int *myDeleted;
};

class OvRobotActionsTest : public ::testing::Test
{
protected:
  OvRobot robot{"actions", true, false};
};

TEST_F(OvRobotActionsTest, AddingAttachesAndANullActionIsRefused)
{
  ScriptedAction action("go");
  EXPECT_TRUE(robot.addAction(&action, 50));
  EXPECT_EQ(action.getRobot(), &robot);
  LogCapture log;
  EXPECT_FALSE(robot.addAction(nullptr, 50));
  EXPECT_TRUE(log.contains("OvRobot::addAction: an attempt was made to add a NULL action pointer"));
  EXPECT_EQ(robot.getActionMap()->size(), 1u);
}

TEST_F(OvRobotActionsTest, EqualPrioritiesAreFoundLastAddedFirstAndRemovedFirstAddedFirst)
{
  // Equal name and equal priority for a and b leave the order of adding as the one thing that
  // tells them apart.
  ScriptedAction a("same"), b("same"), other("other");
  robot.addAction(&a, 50);
  robot.addAction(&b, 50);
  robot.addAction(&other, 90);
  EXPECT_EQ(robot.findAction("same"), &b);
  EXPECT_EQ(robot.findAction("other"), &other);
  EXPECT_EQ(robot.findAction("Same"), nullptr) << "names compare case-sensitively";
  EXPECT_EQ(robot.findAction("none"), nullptr);

  EXPECT_TRUE(robot.remAction("same"));
  EXPECT_EQ(robot.findAction("same"), &b) << "the first added went";
  EXPECT_EQ(a.getRobot(), nullptr) << "its only entry went: it has no robot any more";
  EXPECT_EQ(b.getRobot(), &robot);
  EXPECT_FALSE(robot.remAction("none"));

  // The resolver meets them in the same order as findAction.
  std::vector<std::string> order;
  ScriptedAction first("first"), second("second");
  first.order = &order;
  second.order = &order;
  robot.addAction(&first, 20);
  robot.addAction(&second, 20);
  // Called directly with no robot, so no connection is needed. The entries still left from above
  // have no order list and add nothing to the result.
  robot.getResolver()->resolve(robot.getActionMap(), nullptr);
  EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
}

TEST_F(OvRobotActionsTest, RemovingAnActionListedTwiceTakesOneEntry)
{
  // One action under two priorities, 50 and 10. Removing by pointer takes 10, then 50, and a third
  // try finds nothing and answers false.
  ScriptedAction action("twice");
  robot.addAction(&action, 50);
  robot.addAction(&action, 10);
  EXPECT_TRUE(robot.remAction(&action));
  ASSERT_EQ(robot.getActionMap()->size(), 1u);
  EXPECT_EQ(robot.getActionMap()->begin()->first, 50) << "the lowest priority entry goes first";
  EXPECT_TRUE(robot.remAction(&action));
  EXPECT_FALSE(robot.remAction(&action));
}

TEST_F(OvRobotActionsTest, DeactivateActionsSwitchesEveryActionOff)
{
  ScriptedAction a("a"), b("b");
  robot.addAction(&a, 50);
  robot.addAction(&b, 10);
  robot.deactivateActions();
  EXPECT_FALSE(a.isActive());
  EXPECT_FALSE(b.isActive());
}

TEST_F(OvRobotActionsTest, LogActionsListsActiveOnesOrAllUnderTheirPriorities)
{
  ScriptedAction sleeping("sleeping"), awake("awake"), alsoAwake("also awake");
  sleeping.deactivate();
  robot.addAction(&sleeping, 10);
  robot.addAction(&awake, 20);
  robot.addAction(&alsoAwake, 20);
  {
    LogCapture log;
    robot.logActions(false);
    // Priority 10 gets no heading here, because its single action is switched off. Within 20 the
    // action added last comes first.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"The active action list:", "Priority 20:",
                                                     "Action also awake isActive 1", "Action awake isActive 1"}));
  }
  {
    LogCapture log;
    robot.logActions(true);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"The action list (3 total):", "Priority 20:", "Action also awake isActive 1",
                                        "Action awake isActive 1", "Priority 10:", "Action sleeping isActive 0"}));
  }
}

TEST_F(OvRobotActionsTest, StandardInitialisationOwnsAPriorityResolverAndSetResolverReplacesIt)
{
  ASSERT_NE(dynamic_cast<OvPriorityResolver *>(robot.getResolver()), nullptr);
  int deleted = 0;
  CountingResolver *first = new CountingResolver(&deleted);
  robot.setResolver(first);
  EXPECT_EQ(robot.getResolver(), first);
  // Deleting the old resolver before comparing would destroy the very object that is about to be
  // kept.
  robot.setResolver(first);
  EXPECT_EQ(deleted, 0) << "setting the same resolver again keeps it";
  robot.setResolver(new CountingResolver(&deleted));
  EXPECT_EQ(deleted, 1) << "a resolver passed in is owned from then on";

  // A robot without standard parts owns nothing it is given.
  int kept = 0;
  // Lives on the stack, so the robot must not delete it; kept would count that.
  CountingResolver mine(&kept);
  {
    // The fourth argument leaves out the standard parts, which is why the robot starts without a
    // resolver.
    OvRobot bare("bare", true, false, false);
    EXPECT_EQ(bare.getResolver(), nullptr);
    bare.setResolver(&mine);
    // Neither this replacement nor the end of the robot's scope may touch the resolver that was
    // passed in.
    bare.setResolver(nullptr);
  }
  EXPECT_EQ(kept, 0);
}

TEST_F(OvRobotActionsTest, ActionHandlerRunsOnlyWhenConnectedWithActionsAndAResolver)
{
  CountingResolver *resolver = new CountingResolver;
  robot.setResolver(resolver);
  // Each call adds one condition: first a resolver without actions, then an action without a
  // connection. Both must leave the resolver unasked.
  robot.actionHandler();
  EXPECT_EQ(resolver->calls, 0) << "no actions";
  ScriptedAction action("a");
  robot.addAction(&action, 50);
  robot.actionHandler();
  EXPECT_EQ(resolver->calls, 0) << "not connected";
}

// On the scripted controller with the held clock: the cycle resolves the
// actions into the robot's desire.
class OvRobotActionHandlerTest : public ::testing::Test
{
protected:
  OvRobotActionHandlerTest() : device(controller)
  {
    // The held clock stands still by itself, so time that the handshake waits for has to pass
    // while the device is idle.
    device.advanceClockWhileIdle(clock);
    robot.setDeviceConnection(&device);
  }
  ~OvRobotActionHandlerTest() override
  {
    // Cuts the connection while the device still exists; the members are destroyed after this
    // body, the robot first.
    robot.lock();
    robot.cancelConnection();
    robot.unlock();
  }

  ManualClock clock;
  ScriptedController controller;
  ScriptedControllerDevice device;
  OvRobot robot{"handled", true, false};
};

TEST_F(OvRobotActionHandlerTest, TheCycleMergesTheResolvedDesireIntoTheRobotsAndResetsItEachTime)
{
  ASSERT_TRUE(robot.blockingConnect());
  // Heading and rotation both want to turn the robot. The heading has priority 60 and full
  // strength, so nothing is left for the rotation at 50 and its strength ends at 0.
  ScriptedAction heading("heading", [](OvActionDesired &d) { d.setDeltaHeading(10, 1.0); });
  ScriptedAction rotation("rotation", [](OvActionDesired &d) { d.setRotVel(20, 1.0); });
  ScriptedAction limit("limit", [](OvActionDesired &d) { d.setMaxTransVel(150, 0.5, true); });
  robot.addAction(&heading, 60);
  robot.addAction(&rotation, 50);
  robot.addAction(&limit, 40);

  robot.lock();
  robot.loopOnce();
  EXPECT_EQ(heading.given.size(), 1u);
  // Refers to the robot's own desire, so the same pointer shows the new values after the second
  // cycle.
  const OvActionDesired *desired = &robot.getActionDesired();
  EXPECT_EQ(desired->getDeltaHeading(), 10);
  EXPECT_EQ(desired->getRotVelStrength(), 0);
  EXPECT_EQ(desired->getMaxTransVel(), 150);
  EXPECT_DOUBLE_EQ(desired->getMaxTransVelStrength(), 0.5);

  // Nothing carries over: a cycle without the heading leaves only rotation.
  heading.deactivate();
  limit.deactivate();
  robot.loopOnce();
  EXPECT_EQ(desired->getDeltaHeadingStrength(), 0);
  EXPECT_EQ(desired->getMaxTransVelStrength(), 0);
  EXPECT_EQ(desired->getRotVel(), 20);
  robot.unlock();
}

TEST_F(OvRobotActionHandlerTest, AbsoluteHeadingsAreTurnedAgainstTheRobotsHeadingAndTheResultIsLogged)
{
  ASSERT_TRUE(robot.blockingConnect());
  robot.lock();
  // From 170 to -170 is -340 degrees as a plain difference; brought into range it becomes +20, the
  // short way across 180.
  robot.moveTo(OvPose(0, 0, 170));
  ScriptedAction heading("heading", [](OvActionDesired &d) { d.setHeading(-170, 1.0); });
  robot.addAction(&heading, 60);
  robot.setLogActions(true);
  LogCapture log;
  // Called without the rest of the cycle, so the pose set by moveTo is the one the heading is
  // measured against.
  robot.actionHandler();
  robot.unlock();
  EXPECT_DOUBLE_EQ(robot.getActionDesired().getDeltaHeading(), 20);
  EXPECT_TRUE(log.contains("Action: heading"));
  EXPECT_TRUE(log.contains("Final resolved desired:"));
}

TEST_F(OvRobotActionHandlerTest, AResolverAnsweringNothingLeavesTheDesireReset)
{
  ASSERT_TRUE(robot.blockingConnect());
  CountingResolver *resolver = new CountingResolver;
  resolver->answer.setVel(300, 1.0);
  robot.setResolver(resolver);
  ScriptedAction action("a");
  robot.addAction(&action, 50);
  robot.lock();
  robot.actionHandler();
  EXPECT_EQ(robot.getActionDesired().getVel(), 300);
  // The robot clears its desire before it asks, so the 300 of the previous call must be gone
  // although the resolver gives nothing to merge. The count of 2 shows that it was asked both
  // times.
  resolver->answersNothing = true;
  robot.actionHandler();
  EXPECT_FALSE(robot.getActionDesired().isAnythingDesired());
  EXPECT_EQ(resolver->calls, 2);
  robot.unlock();
}

} // namespace
