/*
 * Checks how the resolver merges the desires of many actions into one. Scripted actions go into a
 * priority map; the resolver fires the active ones from the highest priority down, averages those
 * that share a priority, and gives lower ones the strength that is left. Each scripted action
 * records the desire it was given and can note its place in the firing order, so the tests see the
 * steps as well as the result. The map holds raw pointers, so the actions must outlive the call.
 */
#include "OvPriorityResolver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "ScriptedAction.h"

namespace
{

typedef OvResolver::ActionMap ActionMap;

ScriptedAction::Setter vel(double value, double strength)
{
  // Captures value and strength by copy, because the setter runs long after this function has
  // returned.
  return [=](OvActionDesired &d) { d.setVel(value, strength); };
}

TEST(OvPriorityResolverTest, NamesItself)
{
  OvPriorityResolver resolver;
  EXPECT_STREQ(resolver.getName(), "OvPriorityResolver");
  EXPECT_STREQ(resolver.getDescription(),
               "Resolves strictly by using priority, the highest priority action to act is the one that gets "
               "to go.  Does no mixing of any variety.");
}

TEST(OvPriorityResolverTest, NoListGivesNoneAndEmptyOrInactiveListsGiveAnEmptyDesire)
{
  OvPriorityResolver resolver;
  {
    LogCapture log;
    // A null list gives null even with logging on, and logs nothing. An empty list still gives a
    // desire, one with nothing set.
    EXPECT_EQ(resolver.resolve(nullptr, nullptr, true), nullptr);
    EXPECT_TRUE(log.lines().empty());
  }
  ActionMap actions;
  OvActionDesired *result = resolver.resolve(&actions, nullptr);
  ASSERT_NE(result, nullptr);
  EXPECT_FALSE(result->isAnythingDesired());

  ScriptedAction sleeping("sleeping", vel(100, 1.0));
  sleeping.deactivate();
  actions.insert({50, &sleeping});
  result = resolver.resolve(&actions, nullptr);
  ASSERT_NE(result, nullptr);
  EXPECT_FALSE(result->isAnythingDesired());
  // given collects the desire passed in at every fire, so an empty record proves the action was
  // skipped, not merely ignored.
  EXPECT_TRUE(sleeping.given.empty()) << "inactive actions are not fired";
}

TEST(OvPriorityResolverTest, CombinesPrioritiesAndAveragesWithinOne)
{
  struct Entry
  {
    int priority;
    double vel;
    double strength;
  };
  struct Case
  {
    const char *what;
    std::vector<Entry> entries;
    double vel;
    double strength;
  } cases[] = {
      {"one priority averaged", {{50, 100, 0.5}, {50, 300, 0.5}}, 200, 1.0},
      {"higher takes its share first", {{60, 400, 0.6}, {50, 100, 1.0}}, 0.6 * 400 + 0.4 * 100, 1.0},
      {"full higher leaves nothing", {{60, 400, 1.0}, {50, 100, 1.0}}, 400, 1.0},
      {"three levels", {{70, 100, 0.5}, {60, 300, 0.25}, {10, 500, 1.0}}, 0.5 * 100 + 0.25 * 300 + 0.25 * 500,
       1.0},
  };
  for (const Case &c : cases)
  {
    // Owns the actions while the map holds plain pointers. It is declared first, so the map is
    // gone before the actions are.
    std::vector<std::unique_ptr<ScriptedAction>> owned;
    ActionMap actions;
    for (const Entry &e : c.entries)
    {
      owned.emplace_back(new ScriptedAction("a", vel(e.vel, e.strength)));
      actions.insert({e.priority, owned.back().get()});
    }
    OvPriorityResolver resolver;
    OvActionDesired *result = resolver.resolve(&actions, nullptr);
    ASSERT_NE(result, nullptr) << c.what;
    EXPECT_DOUBLE_EQ(result->getVel(), c.vel) << c.what;
    EXPECT_DOUBLE_EQ(result->getVelStrength(), c.strength) << c.what;
  }
}

TEST(OvPriorityResolverTest, LimitsAndRotationFollowTheChannelRules)
{
  ScriptedAction heading("heading", [](OvActionDesired &d) {
    d.setDeltaHeading(10, 1.0);
    d.setMaxTransVel(300, 1.0, true);
    d.setTransDecel(600, 1.0, true);
  });
  ScriptedAction rotation("rotation", [](OvActionDesired &d) {
    d.setRotVel(20, 1.0);
    d.setMaxTransVel(200, 1.0, true);
    d.setTransDecel(1000, 1.0, true);
  });
  ActionMap actions{{60, &heading}, {50, &rotation}};
  OvPriorityResolver resolver;
  OvActionDesired *result = resolver.resolve(&actions, nullptr);
  EXPECT_EQ(result->getDeltaHeading(), 10);
  // A heading change and a rotational velocity compete for the same channel. The higher priority
  // took it at full strength, so the rotation drops out although nobody else set a rotational
  // velocity.
  EXPECT_EQ(result->getRotVelStrength(), 0);
  // Limits are not shared out by strength as velocities are: the tighter of 300 and 200 holds,
  // even though the 300 came at full strength from above.
  EXPECT_EQ(result->getMaxTransVel(), 200) << "a lower priority still tightens a limit";
  EXPECT_EQ(result->getTransDecel(), 1000) << "the larger deceleration wins";
}

TEST(OvPriorityResolverTest, FiresHighestFirstAndLastAddedFirstWithinAPriority)
{
  std::vector<std::string> order;
  ScriptedAction a("A"), b("B"), high("high"), low("low");
  for (ScriptedAction *action : {&a, &b, &high, &low})
    action->order = &order;
  // Inserted out of priority order on purpose. A goes in before B at 50, yet B must fire first.
  ActionMap actions;
  actions.insert({50, &a});
  actions.insert({10, &low});
  actions.insert({50, &b});
  actions.insert({90, &high});
  OvPriorityResolver resolver;
  resolver.resolve(&actions, nullptr);
  EXPECT_EQ(order, (std::vector<std::string>{"high", "B", "A", "low"}));
}

TEST(OvPriorityResolverTest, ALevelClosesOnlyAfterTheFirstActionBelowItHasFired)
{
  // The strengths add up to less than 1, so each level leaves room and the share taken so far can
  // be read from what the next action is given.
  ScriptedAction top("top", vel(400, 0.5));
  ScriptedAction firstMiddle("first middle", vel(100, 0.2));
  ScriptedAction secondMiddle("second middle", vel(100, 0.2));
  ScriptedAction quiet("quiet");
  // Makes its fire return null, which the resolver has to accept without losing its place in the
  // levels.
  quiet.answersNothing = true;
  ScriptedAction bottom("bottom");
  ActionMap actions;
  actions.insert({90, &top});
  actions.insert({50, &secondMiddle});
  actions.insert({50, &firstMiddle}); // added last: fires first of its level
  actions.insert({30, &quiet});
  actions.insert({10, &bottom});
  OvPriorityResolver resolver;
  resolver.resolve(&actions, nullptr);

  ASSERT_EQ(top.given.size(), 1u);
  EXPECT_FALSE(top.given[0].isAnythingDesired());
  ASSERT_EQ(firstMiddle.given.size(), 1u);
  // What an action is given excludes a level that hasn't been closed. The top level closes after
  // this first action below it has fired, so the second middle action is the first to see 400 at
  // 0.5.
  EXPECT_EQ(firstMiddle.given[0].getVelStrength(), 0) << "the level above is still open";
  ASSERT_EQ(secondMiddle.given.size(), 1u);
  EXPECT_EQ(secondMiddle.given[0].getVel(), 400);
  EXPECT_DOUBLE_EQ(secondMiddle.given[0].getVelStrength(), 0.5);
  // The quiet action answers nothing but still closes the middle level.
  ASSERT_EQ(bottom.given.size(), 1u);
  // The top's 0.5 and the middle's 0.2 + 0.2 make 0.9. The velocity given is the weighted mean,
  // (200 + 40) / 0.9, about 266.7.
  EXPECT_DOUBLE_EQ(bottom.given[0].getVelStrength(), 0.9);
  EXPECT_DOUBLE_EQ(bottom.given[0].getVel(), (0.5 * 400 + 0.4 * 100) / 0.9);
}

TEST(OvPriorityResolverTest, LogsEachPriorityOnceAndOnlyActionsThatWantSomething)
{
  ScriptedAction a("A", vel(100, 1.0)), b("B", vel(100, 1.0)), idle("idle"), c("C", vel(50, 1.0));
  ActionMap actions;
  actions.insert({50, &a});
  actions.insert({50, &b});
  actions.insert({40, &idle});
  actions.insert({30, &c});
  OvPriorityResolver resolver;
  LogCapture log;
  resolver.resolve(&actions, nullptr, true);
  // Priority 40 has no heading at all because its one action wants nothing. C is logged although
  // 50 has already used up the full strength, so the log shows what actions asked for and not what
  // they got.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Priority 50:", "Action: B", "\tVel 100", "Action: A",
                                                   "\tVel 100", "Priority 30:", "Action: C", "\tVel 50"}));
  log.clear();
  resolver.resolve(&actions, nullptr, false);
  EXPECT_TRUE(log.lines().empty());
}

} // namespace
