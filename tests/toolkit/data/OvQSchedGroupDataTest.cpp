/*
 * Checks a scheduled group of routes whose ordered and loop flags decide its kind, and through it
 * the names, the label and whether the duration is fixed. Changing a flag updates the group and
 * the task list inside it, and announces a data change only if the flag really changes. Other
 * tests cover which tasks the group admits, what clone() and copyTo() carry over, and how changes
 * to time and status come out as signals. Signals are posted, so events have to run before the
 * spies are read.
 */
#include "OvQHasSchedTime.h"
#include "OvQMacroTaskData.h"
#include "OvQMapData.h"
#include "OvQRouteData.h"
#include "OvQSchedGroupData.h"
#include "OvQSchedRouteData.h"
#include "OvQSchedTaskData.h"
#include "OvQTaskListData.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// A fixed time keeps the expected start times independent of the clock.
const QDateTime START(QDate(2024, 5, 6), QTime(13, 0));

const char *const RANDOM_LABEL = "A container of routes that are patrolled once in a random order.";
const char *const ORDERED_LABEL =
    "A container of routes that are patrolled once in the specified order.";
const char *const LOOP_LABEL =
    "A container of routes that are patrolled repeatedly until the loop's end time.";

class SchedGroupTest : public ::testing::Test
{
protected:
  SchedGroupTest() : myGroup(new OvQSchedGroupData(START, &myMap)) {}
  void TearDown() override
  {
    // Deletes the group before the deferred deletions are flushed, while the map it points to
    // still exists.
    myGroup.reset();
    flushDeletes();
  }

  // A failure is reported at the lines of this helper, so callers that loop over cases add a
  // SCOPED_TRACE to show which one failed.
  void expectTexts(const char *taskName, const char *displayName, const char *label)
  {
    EXPECT_EQ(myGroup->taskName(), QLatin1String(taskName));
    EXPECT_EQ(myGroup->displayName(), QLatin1String(displayName));
    EXPECT_EQ(myGroup->taskLabel(), QLatin1String(label));
  }

  OvQMapData myMap;
  std::unique_ptr<OvQSchedGroupData> myGroup;
};

} // namespace

TEST_F(SchedGroupTest, NewGroupIsARandomGroupWithAnHour)
{
  // The group was built before these spies, but no events have run since, so a notice posted by
  // the constructor would still reach them.
  QSignalSpy data(myGroup.get(), SIGNAL(dataChanged()));
  QSignalSpy time(myGroup.get(), SIGNAL(timeChanged()));
  processPostedEvents();
  EXPECT_EQ(data.count(), 0);
  EXPECT_EQ(time.count(), 0);
  // A signal block left over from construction would silence the group for good, and would also
  // make the two zero counts above meaningless.
  EXPECT_FALSE(myGroup->signalsBlocked());

  expectTexts("Route Group", "Random Route Group", RANDOM_LABEL);
  EXPECT_FALSE(myGroup->isOrdered());
  EXPECT_FALSE(myGroup->isLoop());
  EXPECT_EQ(myGroup->startTime(), START);
  EXPECT_EQ(myGroup->duration(), 60);
  EXPECT_FALSE(myGroup->isFixedDuration());
  EXPECT_EQ(myGroup->status(), OvQHasSchedTime::STATUS_NONE);
  EXPECT_EQ(myGroup->mapData(), &myMap);
  EXPECT_TRUE(myGroup->isParamsChanged());
  EXPECT_FALSE(myGroup->isSortable());
  // Index 0 is the group's list of routes; index 1 yields null.
  EXPECT_EQ(myGroup->taskList(1), nullptr);

  OvQTaskListData *list = myGroup->taskList(0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->taskListLabel(), QStringLiteral("Random Route Group"));
  EXPECT_EQ(list->itemLabel(), QStringLiteral("Route"));
  EXPECT_FALSE(list->signalsBlocked());
  // A second call returns the same list, so callers may keep the pointer.
  EXPECT_EQ(myGroup->taskList(0), list);
}

// The loop flag outranks the ordered flag: with loop set the texts are those of a loop whatever
// the order says, and the duration is fixed. Clearing loop brings back the texts that the ordered
// flag calls for.
TEST_F(SchedGroupTest, KindDecidesTheTextsAndTheFixedLength)
{
  struct Step
  {
    const char *what;
    bool ordered;
    bool loop;
    const char *taskName;
    const char *displayName;
    const char *label;
    bool fixed;
  };
  // The steps act on one group in sequence, so each starts from the kind the previous one left.
  // The fifth, for example, goes from random to loop without ever being ordered.
  const Step steps[] = {
      {"ordered", true, false, "Route List", "Ordered Route List", ORDERED_LABEL, false},
      {"ordered loop", true, true, "Route Loop", "Continuous Route Loop", LOOP_LABEL, true},
      {"back to ordered", true, false, "Route List", "Ordered Route List", ORDERED_LABEL, false},
      {"back to random", false, false, "Route Group", "Random Route Group", RANDOM_LABEL, false},
      {"loop alone", false, true, "Route Loop", "Continuous Route Loop", LOOP_LABEL, true},
      {"loop made ordered", true, true, "Route Loop", "Continuous Route Loop", LOOP_LABEL, true},
      {"random again", false, false, "Route Group", "Random Route Group", RANDOM_LABEL, false},
  };

  // Fetched once before the first step, so the checks in the loop prove that an existing list is
  // relabelled in place.
  OvQTaskListData *list = myGroup->taskList(0);
  // The signal has two overloads and each needs its own spy. The task name differs from step to
  // step, yet neither may report a rename.
  QSignalSpy renamed(myGroup.get(), SIGNAL(taskNameChanged(QString)));
  QSignalSpy renamedFrom(myGroup.get(), SIGNAL(taskNameChanged(QString, QString)));
  for (const Step &step : steps)
  {
    SCOPED_TRACE(step.what);
    myGroup->setOrdered(step.ordered);
    myGroup->setLoop(step.loop);
    EXPECT_EQ(myGroup->isOrdered(), step.ordered);
    EXPECT_EQ(myGroup->isLoop(), step.loop);
    expectTexts(step.taskName, step.displayName, step.label);
    EXPECT_EQ(myGroup->isFixedDuration(), step.fixed);
    EXPECT_EQ(list->taskListLabel(), QLatin1String(step.displayName));
    EXPECT_EQ(list->itemLabel(), QStringLiteral("Route"));
    EXPECT_EQ(list->taskListName(), QLatin1String(step.taskName));
  }
  processPostedEvents();
  EXPECT_EQ(renamed.count(), 0);
  EXPECT_EQ(renamedFrom.count(), 0);
}

// Here the list is first asked for after the kind has been set, so it has to take its texts from
// the current kind and not from the random group the object started as.
TEST_F(SchedGroupTest, ListMadeLaterIsLabelledAfterTheKind)
{
  myGroup->setOrdered(true);
  myGroup->setLoop(true);
  OvQTaskListData *list = myGroup->taskList(0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->taskListName(), QStringLiteral("Route Loop"));
  EXPECT_EQ(list->taskListLabel(), QStringLiteral("Continuous Route Loop"));
  EXPECT_EQ(list->itemLabel(), QStringLiteral("Route"));
}

TEST_F(SchedGroupTest, OnlyARealChangeOfKindIsAnnounced)
{
  QSignalSpy data(myGroup.get(), SIGNAL(dataChanged()));
  // Both flags are false in a new group, so these calls change nothing and must stay silent.
  myGroup->setOrdered(false);
  myGroup->setLoop(false);
  processPostedEvents();
  EXPECT_EQ(data.count(), 0);

  myGroup->setOrdered(true);
  ASSERT_TRUE(processEventsUntil([&] { return data.count() == 1; }));
  myGroup->setOrdered(true);
  // The count is already 1, so waiting for a condition would prove nothing; running the pending
  // events shows that the repeated call posted none.
  processPostedEvents();
  EXPECT_EQ(data.count(), 1);

  myGroup->setLoop(true);
  // Each real change is waited for before the next call, so that two notices cannot merge into one
  // and spoil the count.
  ASSERT_TRUE(processEventsUntil([&] { return data.count() == 2; }));
  myGroup->setLoop(true);
  processPostedEvents();
  EXPECT_EQ(data.count(), 2);
}

TEST_F(SchedGroupTest, AdmitsRoutesOnly)
{
  OvQRouteData route(QStringLiteral("patrol"));
  // Wraps the route declared above it, which is destroyed later because locals go in reverse
  // order.
  OvQSchedRouteData scheduledRoute(&route, START);
  OvQMacroTaskData macro(QStringLiteral("dance"), QString());
  OvQTaskData plain(QStringLiteral("say"), QString());
  OvQSchedTaskData scheduledTask(&plain, START);
  OvQSchedGroupData otherGroup(START);

  struct Case
  {
    const char *what;
    OvQTaskData *task;
    bool allowed;
  };
  // A bare route is admitted but the same route wrapped in a schedule is not, and neither is
  // another group, so groups do not nest. A null task is refused without a crash.
  const Case cases[] = {
      {"route", &route, true},
      {"scheduled route", &scheduledRoute, false},
      {"macro", &macro, false},
      {"plain task", &plain, false},
      {"scheduled task", &scheduledTask, false},
      {"another group", &otherGroup, false},
      {"nothing", nullptr, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(myGroup->isTaskAllowed(c.task), c.allowed);
  }
}

TEST_F(SchedGroupTest, CloneHasTheSameKindRecordAndRoutes)
{
  QPointer<OvQRouteData> first = new OvQRouteData(QStringLiteral("first"));
  QPointer<OvQRouteData> second = new OvQRouteData(QStringLiteral("second"));
  ASSERT_TRUE(myGroup->taskList(0)->append(first, false));
  ASSERT_TRUE(myGroup->taskList(0)->append(second, false));
  // Set after the routes were added, so the clone must pick up both the changed kind and the list
  // filled before the change.
  myGroup->setOrdered(true);
  myGroup->setDuration(90);
  myGroup->setStatus(OvQHasSchedTime::STATUS_IN_PROGRESS);
  myGroup->setActualStartTime(START.addSecs(60));

  std::unique_ptr<OvQTaskData> copy(myGroup->clone());
  OvQSchedGroupData *clone = qobject_cast<OvQSchedGroupData *>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->parent(), nullptr);
  // The clone starts uninitialized, while its status and actual start time are carried over along
  // with the plan.
  EXPECT_FALSE(clone->isInitialized());
  EXPECT_FALSE(clone->signalsBlocked());
  EXPECT_TRUE(clone->isOrdered());
  EXPECT_FALSE(clone->isLoop());
  EXPECT_EQ(clone->taskName(), QStringLiteral("Route List"));
  EXPECT_EQ(clone->displayName(), QStringLiteral("Ordered Route List"));
  EXPECT_EQ(clone->taskLabel(), QLatin1String(ORDERED_LABEL));
  EXPECT_EQ(clone->mapData(), &myMap);
  EXPECT_EQ(clone->startTime(), START);
  EXPECT_EQ(clone->duration(), 90);
  EXPECT_EQ(clone->status(), OvQHasSchedTime::STATUS_IN_PROGRESS);
  EXPECT_EQ(clone->actualStartTime(), START.addSecs(60));

  OvQTaskListData *list = clone->taskList(0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->taskListLabel(), QStringLiteral("Ordered Route List"));
  EXPECT_FALSE(list->signalsBlocked());
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->taskNames(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
  // The routes are cloned too: same names in the same order, but different objects, so changes to
  // the copy leave the group's own routes alone.
  EXPECT_NE(list->taskAt(0), first.data());
  EXPECT_NE(qobject_cast<OvQRouteData *>(list->taskAt(1)), nullptr);

  // A loop's clone is a loop with its fixed length.
  myGroup->setLoop(true);
  std::unique_ptr<OvQTaskData> loopCopy(myGroup->clone());
  OvQSchedGroupData *loopClone = qobject_cast<OvQSchedGroupData *>(loopCopy.get());
  ASSERT_NE(loopClone, nullptr);
  EXPECT_TRUE(loopClone->isLoop());
  EXPECT_TRUE(loopClone->isFixedDuration());
  EXPECT_EQ(loopClone->displayName(), QStringLiteral("Continuous Route Loop"));
}

TEST_F(SchedGroupTest, CopiesOnlyOntoGroups)
{
  // Gives the group a name of its own, Route Loop, so that a copy wrongly made onto the macro or
  // the route would show up in their task names.
  myGroup->setLoop(true);
  OvQMacroTaskData macro(QStringLiteral("dance"), QString());
  OvQRouteData route(QStringLiteral("patrol"));
  QtMessageCapture qt;
  myGroup->copyTo(&macro);
  myGroup->copyTo(&route);
  myGroup->copyTo(nullptr);
  // One logged assertion for each of the three refused targets, the null one included.
  EXPECT_EQ(qt.count(QStringLiteral("ASSERT: \"targetSched != NULL\"")), 3);
  EXPECT_EQ(macro.taskName(), QStringLiteral("dance"));
  EXPECT_EQ(route.taskName(), QStringLiteral("patrol"));
}

TEST_F(SchedGroupTest, RelaysItsStatusAndTimeOnTheGuiThread)
{
  QSignalSpy status(myGroup.get(), SIGNAL(statusChanged(int)));
  QSignalSpy time(myGroup.get(), SIGNAL(timeChanged()));
  QSignalSpy duration(myGroup.get(), SIGNAL(durationChanged(int)));
  myGroup->setStatus(OvQHasSchedTime::STATUS_PENDING);
  myGroup->setStartTime(START.addSecs(3600));
  myGroup->setDuration(30);
  // The three setters post separate notices, so the wait ends once each spy holds exactly one.
  ASSERT_TRUE(processEventsUntil(
      [&] { return status.count() == 1 && time.count() == 1 && duration.count() == 1; }));
  // The signals carry the new values, so a receiver need not ask the group for them.
  EXPECT_EQ(status.at(0).at(0).toInt(), OvQHasSchedTime::STATUS_PENDING);
  EXPECT_EQ(duration.at(0).at(0).toInt(), 30);
}
