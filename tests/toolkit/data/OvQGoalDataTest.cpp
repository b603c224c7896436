/*
 * Checks a goal and the task that drives to it. The goal holds a name, a pose and two task lists,
 * one for before and one for after it. The goal task follows its goal's name and shows four lists:
 * 1 and 2 are the goal's own, 0 and 3 belong to the every-goal macros of the map. Renames and
 * dataChanged reach the task's receivers through the event loop, so tests process events before
 * counting them, whereas list additions, removals and enabled flags are signalled at once and
 * checked directly.
 */
#include "OvQGoalData.h"
#include "OvQGoalTaskData.h"
#include "OvQMacroTaskData.h"
#include "OvQMapData.h"
#include "OvQPoseData.h"
#include "OvQTaskListData.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include "OvConfigArg.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using NameSignal1 = void (OvQTaskData::*)(const QString &);
using NameSignal2 = void (OvQTaskData::*)(const QString &, const QString &);
using ListSignal = void (OvQTaskData::*)(const QString &, int, const QString &, int);

// taskNameChanged is overloaded, so its bare address would be ambiguous in a QSignalSpy. The type
// of each constant picks the overload: one carries the new name, the other the new name followed
// by the old one.
const NameSignal1 taskNameChanged1GoalData = &OvQTaskData::taskNameChanged;
const NameSignal2 taskNameChanged2GoalData = &OvQTaskData::taskNameChanged;
// The tests read the arguments by position: argument 1 is the list number and argument 2 the name
// of the task.
const ListSignal taskAddedSignalGoalData = &OvQTaskData::taskAdded;
const ListSignal aboutToRemoveSignalGoalData = &OvQTaskData::aboutToRemoveTask;

/// The value of the goal task's "goal to go to" parameter.
QString goalParam(OvQGoalTaskData &task)
{
  // A missing parameter gives a marker text, so a failed comparison can tell it from a parameter
  // that exists but is empty, as it is for a task without a goal.
  const std::list<OvConfigArg> *params = task.params();
  if (params == nullptr || params->empty())
    return QStringLiteral("<no parameter>");
  return QString::fromLatin1(params->front().getString());
}

class OvQGoalDataTest : public ::testing::Test
{
protected:
  // Runs after the test body, when its local objects are already gone, so deletions still waiting
  // are carried out before the next test starts.
  void TearDown() override { flushDeletes(); }
};

// ---- goal data --------------------------------------------------------------

TEST_F(OvQGoalDataTest, NewGoalHasTheBeforeAndAfterLists)
{
  // A goal built without arguments has its lists from the start but does not count as initialized,
  // unlike one built with the full constructor.
  OvQGoalData goal;
  EXPECT_EQ(goal.objectName(), QStringLiteral("Goal Data"));
  EXPECT_EQ(goal.robotId(), 0);
  EXPECT_TRUE(goal.objectFlag());
  EXPECT_EQ(goal.headingMode(), OvQPoseData::HEADING_OPTIONAL);
  EXPECT_FALSE(goal.isInitialized());
  EXPECT_EQ(goal.taskListCount(), OvQGoalData::TASK_LIST_COUNT);
  EXPECT_EQ(goal.taskListIds(), QStringList({QStringLiteral("GoalBefore"), QStringLiteral("GoalAfter")}));
  EXPECT_EQ(goal.taskListNames(),
            QStringList({QStringLiteral("before this goal"), QStringLiteral("after this goal")}));
  EXPECT_TRUE(goal.isTaskListEmpty(0));
  EXPECT_TRUE(goal.isTaskListEmpty(1));
  ASSERT_NE(goal.taskList(1), nullptr);
  EXPECT_EQ(goal.taskList(1)->taskListLabel(), QStringLiteral("after this goal"));
  // Any task is accepted.
  OvQTaskData task(QStringLiteral("beep"), QString(), QStringLiteral("Sound"));
  EXPECT_TRUE(goal.isTaskAllowed(&task));
}

TEST_F(OvQGoalDataTest, FullConstructorFillsAndInitializesTheGoal)
{
  OvQGoalData goal(QStringLiteral("Dock"), 1200, -300, true, 45.0);
  EXPECT_TRUE(goal.isInitialized());
  EXPECT_EQ(goal.goalName(), QStringLiteral("Dock"));
  EXPECT_EQ(goal.name(), QStringLiteral("Dock"));
  EXPECT_EQ(goal.displayName(), QStringLiteral("Dock"));
  EXPECT_EQ(goal.x(), 1200);
  EXPECT_EQ(goal.y(), -300);
  EXPECT_TRUE(goal.hasHeading());
  EXPECT_DOUBLE_EQ(goal.th(), 45.0);
  EXPECT_EQ(goal.taskListCount(), 2);

  // The goal name doubles as the pose's name and as the displayed name, so one setter has to
  // change them all.
  goal.setGoalName(QStringLiteral("Charger"));
  EXPECT_EQ(goal.name(), QStringLiteral("Charger"));
  EXPECT_EQ(goal.displayName(), QStringLiteral("Charger"));
}

TEST_F(OvQGoalDataTest, HeadingFollowsTheHeadingMode)
{
  // Each row passes 45 as the angle and varies the mode and the requested flag. Since th() can
  // return 45 while hasHeading() is false, callers have to test the flag before they use the
  // angle.
  struct Case
  {
    int headingMode;
    bool askedHeading;
    bool expectedHeading;
    double expectedTh;
  };
  const Case cases[] = {
      {OvQPoseData::HEADING_ALWAYS, true, true, 45.0},
      // A pose that always has a heading cannot lose it.
      {OvQPoseData::HEADING_ALWAYS, false, true, 45.0},
      {OvQPoseData::HEADING_OPTIONAL, true, true, 45.0},
      // The heading is kept even while the pose has none.
      {OvQPoseData::HEADING_OPTIONAL, false, false, 45.0},
      // A pose without heading refuses both the flag and the value.
      {OvQPoseData::HEADING_NEVER, true, false, 0.0},
      {OvQPoseData::HEADING_NEVER, false, false, 0.0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << "mode " << c.headingMode << " asked " << c.askedHeading);
    OvQGoalData goal(QStringLiteral("G"), 0, 0, c.askedHeading, 45.0, c.headingMode);
    EXPECT_EQ(goal.headingMode(), c.headingMode);
    EXPECT_EQ(goal.hasHeading(), c.expectedHeading);
    EXPECT_DOUBLE_EQ(goal.th(), c.expectedTh);
  }
}

TEST_F(OvQGoalDataTest, CloneCopiesTheGoalWithoutAnnouncingIt)
{
  OvQGoalData goal(QStringLiteral("Dock"), 10, 20, false, 90.0, OvQPoseData::HEADING_OPTIONAL);
  goal.taskList(1)->append(new OvQTaskData(QStringLiteral("beep"), QString()), false);
  processPostedEvents();

  std::unique_ptr<OvQGoalData> clone(goal.clone());
  // The spy can be attached only once the clone exists. That is still early enough for an
  // announcement posted during clone(), because it would be delivered by the event processing that
  // follows.
  QSignalSpy initializedSpy(clone.get(), &OvQDataSubject::initialized);
  processPostedEvents();
  EXPECT_EQ(initializedSpy.count(), 0);
  EXPECT_TRUE(clone->isInitialized());
  EXPECT_EQ(clone->objectName(), QStringLiteral("Goal Data"));
  EXPECT_EQ(clone->goalName(), QStringLiteral("Dock"));
  EXPECT_EQ(clone->x(), 10);
  EXPECT_EQ(clone->y(), 20);
  EXPECT_FALSE(clone->hasHeading());
  EXPECT_DOUBLE_EQ(clone->th(), 90.0);
  EXPECT_EQ(clone->headingMode(), OvQPoseData::HEADING_OPTIONAL);
  EXPECT_EQ(clone->taskListIds(), goal.taskListIds());
  ASSERT_NE(clone->taskList(1), nullptr);
  // The clone gets list objects of its own, filled with the same tasks by name. Handing over the
  // source's pointer would leave two goals holding one list.
  EXPECT_NE(clone->taskList(1), goal.taskList(1));
  EXPECT_EQ(clone->taskList(1)->taskNames(), QStringList({QStringLiteral("beep")}));
}

TEST_F(OvQGoalDataTest, CopyNeedsAGoalTarget)
{
  OvQGoalData goal(QStringLiteral("Dock"), 10, 20, true, 90.0);
  OvQPoseData pose(0, OvQPoseData::HEADING_OPTIONAL);
  QtMessageCapture qt;
  // A plain pose is refused before anything is written: name and x keep their initial values,
  // although a pose has both. The failed check is reported as a Qt message and execution goes on,
  // so the capture has to exist before the call.
  goal.copyDataTo(&pose);
  EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"targetGoal != NULL\"")));
  EXPECT_EQ(pose.name(), QString());
  EXPECT_EQ(pose.x(), 0);
}

// ---- goal task --------------------------------------------------------------

TEST_F(OvQGoalDataTest, MasterGotoTaskIsBoundToItsGoal)
{
  OvQGoalData goal(QStringLiteral("G"), 0, 0, false, 0.0);
  processPostedEvents();
  OvQGoalTaskData task(&goal);

  EXPECT_EQ(task.taskName(), QStringLiteral("goto"));
  EXPECT_EQ(task.taskLabel(), QStringLiteral("Drives to a goal"));
  EXPECT_EQ(task.taskClasses(), QStringList({QStringLiteral("Move")}));
  // The displayed name comes from the goal, while taskName() keeps naming the kind of task.
  EXPECT_EQ(task.displayName(), QStringLiteral("G"));
  EXPECT_TRUE(task.isGoalTask());
  EXPECT_TRUE(task.isCoordTask());
  EXPECT_TRUE(task.hasSubTasks());
  EXPECT_EQ(task.goalData(), &goal);
  EXPECT_EQ(task.mapData(), nullptr);
  EXPECT_TRUE(task.isInitialized());

  ASSERT_EQ(task.params()->size(), 1u);
  const OvConfigArg &param = task.params()->front();
  EXPECT_STREQ(param.getName(), "goal to go to");
  EXPECT_EQ(param.getType(), OvConfigArg::STRING);
  EXPECT_STREQ(param.getDescription(), "Name of the goal to which to drive");
  EXPECT_EQ(goalParam(task), QStringLiteral("G"));

  EXPECT_EQ(task.taskListCount(), 4);
  // The task's numbers are the goal's plus one, because 0 is taken by the shared list before every
  // goal: goal list 0 is task list 1, and goal list 1 is task list 2. Pointers are compared
  // because the task hands out the goal's own lists, not copies.
  EXPECT_EQ(task.taskList(1), goal.taskList(0));
  EXPECT_EQ(task.taskList(2), goal.taskList(1));
  // The flags start as true even for 0 and 3, which have no list behind them while the task has no
  // map.
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(task.isTaskListEnabled(i)) << i;
}

TEST_F(OvQGoalDataTest, UnboundGoalTaskHasAnEmptyParameter)
{
  OvQGoalTaskData task(QStringLiteral("goto"), QStringLiteral("Drives to a goal"),
                       QStringLiteral("Move"), 1, nullptr);
  EXPECT_EQ(task.displayName(), QStringLiteral("goto (a goal)"));
  EXPECT_EQ(task.goalData(), nullptr);
  EXPECT_EQ(goalParam(task), QString());
  EXPECT_EQ(task.taskList(1), nullptr);
  EXPECT_EQ(task.taskList(2), nullptr);
  EXPECT_TRUE(task.isTaskListEmpty(1));
  // A rename is passed on to the goal, so without a goal there is nothing to rename and the call
  // returns false.
  EXPECT_FALSE(task.setTaskName(QStringLiteral("H"), true));
}

TEST_F(OvQGoalDataTest, RenamingTheGoalRenamesDisplayAndParameterOnce)
{
  OvQGoalData goal(QStringLiteral("G"), 0, 0, false, 0.0);
  OvQGoalTaskData task(&goal);
  // Delivers the notices left from building the goal and the task, so that the spies count only
  // what the rename causes.
  processPostedEvents();

  QSignalSpy names1(&task, taskNameChanged1GoalData);
  QSignalSpy names2(&task, taskNameChanged2GoalData);
  QSignalSpy changed(&task, &OvQDataSubject::dataChanged);
  goal.setGoalName(QStringLiteral("H"));
  ASSERT_TRUE(processEventsUntil([&] { return names1.count() > 0; }));
  // Gives a duplicate notice the chance to arrive; without this round the counts of 1 below could
  // be taken too early.
  processPostedEvents();

  EXPECT_EQ(task.displayName(), QStringLiteral("H"));
  EXPECT_EQ(goalParam(task), QStringLiteral("H"));
  // The task name stays as it was, even though both taskNameChanged signals carry the goal's name.
  EXPECT_EQ(task.taskName(), QStringLiteral("goto"));
  ASSERT_EQ(names1.count(), 1);
  EXPECT_EQ(names1.at(0).at(0).toString(), QStringLiteral("H"));
  ASSERT_EQ(names2.count(), 1);
  EXPECT_EQ(names2.at(0).at(0).toString(), QStringLiteral("H"));
  EXPECT_EQ(names2.at(0).at(1).toString(), QStringLiteral("G"));
  EXPECT_EQ(changed.count(), 1);

  // Moving the goal is no rename.
  goal.setPosition(5, 5);
  processPostedEvents();
  EXPECT_EQ(names1.count(), 1);
  EXPECT_EQ(names2.count(), 1);
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(OvQGoalDataTest, RenamedGoalMarksTheRoutesOfTheMapEdited)
{
  OvQMapData map;
  // Edits are recorded only on a loaded map.
  map.setInitialized(true);
  OvQGoalData goal(QStringLiteral("G"), 0, 0, false, 0.0);
  goal.setType(QStringLiteral("Goal"));
  OvQGoalTaskData task(QStringLiteral("goto"), QString(), QStringLiteral("Move"), 1, &map);
  task.setGoal(&goal);
  processPostedEvents();
  EXPECT_EQ(goalParam(task), QStringLiteral("G"));
  // Binding a goal fills the parameter but is no edit. With the flag still clear here, finding it
  // set at the end can be put down to the rename.
  EXPECT_FALSE(map.isEdited(OvQMapData::ROUTE_INFO_DATA));

  goal.setGoalName(QStringLiteral("H"));
  ASSERT_TRUE(processEventsUntil([&] { return goalParam(task) == QStringLiteral("H"); }));
  EXPECT_TRUE(map.isEdited(OvQMapData::ROUTE_INFO_DATA));
}

TEST_F(OvQGoalDataTest, RenamingTheTaskRenamesTheGoalAndFollowsLater)
{
  OvQMapData map;
  // Edits are recorded only on a loaded map.
  map.setInitialized(true);
  OvQGoalData goal(QStringLiteral("G"), 0, 0, false, 0.0);
  goal.setType(QStringLiteral("Goal"));
  OvQGoalTaskData task(QStringLiteral("goto"), QString(), QStringLiteral("Move"), 1, &map);
  task.setGoal(&goal);
  processPostedEvents();

  QSignalSpy names1(&task, taskNameChanged1GoalData);
  QSignalSpy changed(&task, &OvQDataSubject::dataChanged);
  // The new name goes to the goal, which has it as soon as the call returns, and the map's objects
  // count as edited. The task's own signals wait for the goal's notice; sending them here as well
  // would announce one rename twice.
  EXPECT_TRUE(task.setTaskName(QStringLiteral("H"), true));
  EXPECT_EQ(goal.goalName(), QStringLiteral("H"));
  EXPECT_EQ(task.taskName(), QStringLiteral("goto"));
  EXPECT_TRUE(map.isEdited(OvQMapData::MAP_OBJECT_DATA));
  // Nothing at once: the task follows the goal's own notice.
  EXPECT_EQ(names1.count(), 0);
  EXPECT_EQ(changed.count(), 0);

  ASSERT_TRUE(processEventsUntil([&] { return names1.count() == 1; }));
  EXPECT_EQ(goalParam(task), QStringLiteral("H"));
  EXPECT_EQ(task.displayName(), QStringLiteral("H"));

  // An empty name is refused, and the goal keeps the H it already has.
  EXPECT_FALSE(task.setTaskName(QString(), true));
  EXPECT_EQ(goal.goalName(), QStringLiteral("H"));
}

TEST_F(OvQGoalDataTest, RelaysTheGoalsListsAsNumbersOneAndTwo)
{
  OvQGoalData goal(QStringLiteral("G"), 0, 0, false, 0.0);
  OvQGoalTaskData task(&goal);
  QSignalSpy added(&task, taskAddedSignalGoalData);
  QSignalSpy removing(&task, aboutToRemoveSignalGoalData);

  // No events are processed between these additions and the checks, so the relay has to work
  // within append() itself. An addition to goal list 0 arrives with number 1, one to goal list 1
  // with number 2.
  goal.taskList(0)->append(new OvQTaskData(QStringLiteral("before"), QString()), true);
  OvQTaskData *after = new OvQTaskData(QStringLiteral("after"), QString());
  goal.taskList(1)->append(after, true);
  ASSERT_EQ(added.count(), 2);
  EXPECT_EQ(added.at(0).at(1).toInt(), 1);
  EXPECT_EQ(added.at(0).at(2).toString(), QStringLiteral("before"));
  EXPECT_EQ(added.at(1).at(1).toInt(), 2);
  EXPECT_EQ(added.at(1).at(2).toString(), QStringLiteral("after"));
  EXPECT_FALSE(task.isTaskListEmpty(1));
  EXPECT_FALSE(task.isTaskListEmpty(2));

  // remove() takes the task out of the list without freeing it, so the caller has to delete it.
  goal.taskList(1)->remove(after, true);
  delete after;
  ASSERT_EQ(removing.count(), 1);
  EXPECT_EQ(removing.at(0).at(1).toInt(), 2);
  EXPECT_TRUE(task.isTaskListEmpty(2));
}

// Fixture with a map whose special list starts out empty, so that a test can watch a goal task
// with neither macro, with one, and with both.
class GoalTaskWithSpecialTasks : public OvQGoalDataTest
{
protected:
  /// A map's special list starts with both every-goal macros; these tests
  /// put them in one at a time.
  void SetUp() override
  {
    OvQGoalDataTest::SetUp();
    myMap.taskList(1)->clear(false, true);
  }
  /// Puts the task before every goal into the map's special list.
  void addBefore()
  {
    myBefore = new OvQMacroTaskData(QStringLiteral("_everyBefore"), QString(), &myMap);
    // A fatal failure here leaves this helper but not the calling test, which would go on with
    // myBefore set but missing from the list.
    ASSERT_TRUE(myMap.taskList(1)->append(myBefore, false));
  }
  /// The task after every goal, second in the special list.
  void addAfter()
  {
    myAfter = new OvQMacroTaskData(QStringLiteral("_everyAfter"), QString(), &myMap);
    ASSERT_TRUE(myMap.taskList(1)->append(myAfter, false));
  }

  OvQMapData myMap;
  // Borrowed pointers: the tasks sit in the map's list and the fixture does not delete them. Each
  // is null until its helper has run.
  OvQMacroTaskData *myBefore = nullptr;
  OvQMacroTaskData *myAfter = nullptr;
};

TEST_F(GoalTaskWithSpecialTasks, SharedListsNeedBothSpecialTasks)
{
  OvQGoalData goal(QStringLiteral("G"), 0, 0, false, 0.0);
  OvQGoalTaskData task(&goal);
  EXPECT_EQ(task.taskList(0), nullptr);
  EXPECT_EQ(task.taskList(3), nullptr);

  task.setMapData(&myMap);
  EXPECT_EQ(task.taskList(0), nullptr);

  // List 0 stays null although its own macro is now present; it appears only when the macro for
  // list 3 has joined it.
  addBefore();
  EXPECT_EQ(task.taskList(0), nullptr);
  EXPECT_TRUE(task.isTaskListEmpty(0));

  addAfter();
  // The shared lists are list 0 of each macro, handed out by pointer and not copied.
  EXPECT_EQ(task.taskList(0), myBefore->taskList(0));
  EXPECT_EQ(task.taskList(3), myAfter->taskList(0));
  // Numbers just outside 0 to 3 give null without failing, and such a list counts as empty.
  EXPECT_EQ(task.taskList(4), nullptr);
  EXPECT_EQ(task.taskList(-1), nullptr);
  EXPECT_TRUE(task.isTaskListEmpty(4));
}

TEST_F(GoalTaskWithSpecialTasks, RelaysTheSharedListsAsNumbersZeroAndThree)
{
  addBefore();
  addAfter();
  OvQGoalData goal(QStringLiteral("G"), 0, 0, false, 0.0);
  OvQGoalTaskData task(&goal);
  task.setMapData(&myMap);
  processPostedEvents();
  QSignalSpy added(&task, taskAddedSignalGoalData);
  QSignalSpy removing(&task, aboutToRemoveSignalGoalData);
  QSignalSpy changed(&task, &OvQDataSubject::dataChanged);

  // Both additions go to list 0 of a macro, yet the task reports its own numbers: 0 for the macro
  // before every goal and 3 for the one after.
  myBefore->taskList(0)->append(new OvQTaskData(QStringLiteral("beep"), QString()), true);
  OvQTaskData *wave = new OvQTaskData(QStringLiteral("wave"), QString());
  myAfter->taskList(0)->append(wave, true);
  ASSERT_EQ(added.count(), 2);
  EXPECT_EQ(added.at(0).at(1).toInt(), 0);
  EXPECT_EQ(added.at(0).at(2).toString(), QStringLiteral("beep"));
  EXPECT_EQ(added.at(1).at(1).toInt(), 3);
  EXPECT_EQ(added.at(1).at(2).toString(), QStringLiteral("wave"));
  EXPECT_FALSE(task.isTaskListEmpty(0));
  EXPECT_FALSE(task.isTaskListEmpty(3));
  // The shared tasks' change notices reach the goal task's receivers.
  ASSERT_TRUE(processEventsUntil([&] { return changed.count() > 0; }));

  myAfter->taskList(0)->remove(wave, true);
  delete wave;
  ASSERT_EQ(removing.count(), 1);
  EXPECT_EQ(removing.at(0).at(1).toInt(), 3);

  // Leaving the map stops the relay, and setting it again does not double it.
  task.setMapData(nullptr);
  // The task has left the map, so this addition must leave the count at 2.
  myBefore->taskList(0)->append(new OvQTaskData(QStringLiteral("boop"), QString()), true);
  EXPECT_EQ(added.count(), 2);
  task.setMapData(&myMap);
  task.setMapData(&myMap);
  // One addition raises the count from 2 to 3. Had the second setMapData() connected the relay
  // again, it would be 4.
  myBefore->taskList(0)->append(new OvQTaskData(QStringLiteral("bop"), QString()), true);
  EXPECT_EQ(added.count(), 3);
}

TEST_F(OvQGoalDataTest, EnabledFlagsChangeOnceAndOnlyInRange)
{
  OvQGoalData goal(QStringLiteral("G"), 0, 0, false, 0.0);
  OvQGoalTaskData task(&goal);
  // Clears the notices from construction, so that the dataChanged counts below start from zero.
  processPostedEvents();
  QSignalSpy enabledSpy(&task, &OvQGoalTaskData::taskListEnabledChanged);
  QSignalSpy changed(&task, &OvQDataSubject::dataChanged);

  task.setTaskListEnabled(2, false, true);
  ASSERT_EQ(enabledSpy.count(), 1);
  EXPECT_EQ(enabledSpy.at(0).at(0).toInt(), 2);
  EXPECT_FALSE(enabledSpy.at(0).at(1).toBool());
  EXPECT_FALSE(task.isTaskListEnabled(2));
  ASSERT_TRUE(processEventsUntil([&] { return changed.count() == 1; }));

  // Setting the value a flag already has must do nothing, so both counts stay at 1. Events are
  // processed first so that a stray dataChanged would show up.
  task.setTaskListEnabled(2, false, true);
  processPostedEvents();
  EXPECT_EQ(enabledSpy.count(), 1);
  EXPECT_EQ(changed.count(), 1);

  // Without the signal the change is still noticed.
  task.setTaskListEnabled(0, false, false);
  EXPECT_EQ(enabledSpy.count(), 1);
  EXPECT_FALSE(task.isTaskListEnabled(0));
  ASSERT_TRUE(processEventsUntil([&] { return changed.count() == 2; }));

  QtMessageCapture qt;
  // Numbers outside 0 to 3 are reported and then ignored: two calls give two messages and no
  // signal. Reading flag 4 gives false, and flags 1 and 3 are still true, so the bad numbers did
  // not spill over to them.
  task.setTaskListEnabled(4, false, true);
  task.setTaskListEnabled(-1, false, true);
  EXPECT_EQ(qt.count(QStringLiteral("ASSERT: \"(listIndex >= 0) && (listIndex < TASK_LIST_COUNT)\"")), 2);
  EXPECT_EQ(enabledSpy.count(), 1);
  EXPECT_FALSE(task.isTaskListEnabled(4));
  EXPECT_TRUE(task.isTaskListEnabled(1));
  EXPECT_TRUE(task.isTaskListEnabled(3));
}

TEST_F(OvQGoalDataTest, GoalGoingAwayEmptiesTheParameterAndAnnouncesItInOrder)
{
  // The goal lives on the heap because destroy() leads to its deletion. The QPointer turns null
  // once the object is gone, which a plain pointer could not show.
  QPointer<OvQGoalData> goal = new OvQGoalData(QStringLiteral("G"), 0, 0, false, 0.0);
  OvQGoalTaskData task(goal.data());
  processPostedEvents();
  QStringList order;
  // The parameter is read inside the handler because receivers of goalDestroyed must already find
  // it empty; it has to be cleared before the signal goes out.
  QObject::connect(&task, &OvQGoalTaskData::goalDestroyed, [&] {
    order << QStringLiteral("goal");
    EXPECT_EQ(goalParam(task), QString());
  });
  QObject::connect(&task, &OvQCoordTaskData::coordDataDestroyed,
                   [&] { order << QStringLiteral("coord"); });

  // The task outlives its goal. It loses the pointer and the goal's lists and becomes invalid, but
  // keeps its task name.
  goal->destroy();
  flushDeletes();
  ASSERT_TRUE(goal.isNull());
  EXPECT_EQ(order, QStringList({QStringLiteral("goal"), QStringLiteral("coord")}));
  EXPECT_EQ(task.goalData(), nullptr);
  EXPECT_FALSE(task.isValid());
  EXPECT_EQ(task.taskList(1), nullptr);
  EXPECT_EQ(task.taskName(), QStringLiteral("goto"));
}

TEST_F(OvQGoalDataTest, CloneKeepsGoalParameterAndFlags)
{
  OvQMapData map;
  OvQGoalData goal(QStringLiteral("G"), 0, 0, false, 0.0);
  OvQGoalTaskData task(QStringLiteral("goto"), QStringLiteral("Drives to a goal"),
                       QStringLiteral("Move"), 1, &map);
  task.setGoal(&goal);
  // Switches off lists 1 and 3 only, so the clone's flags can be told from the all-true default
  // and from flags shifted by one place.
  task.setTaskListEnabled(1, false, false);
  task.setTaskListEnabled(3, false, false);
  processPostedEvents();

  std::unique_ptr<OvQTaskData> copy(task.clone());
  // clone() is used through the base type, so the cast checks that the copy is still a goal task
  // and not just an OvQTaskData.
  OvQGoalTaskData *clone = qobject_cast<OvQGoalTaskData *>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->isInitialized());
  EXPECT_EQ(clone->taskName(), QStringLiteral("goto"));
  EXPECT_EQ(clone->taskLabel(), QStringLiteral("Drives to a goal"));
  // Map and goal are shared with the source: the clone points to the same objects, so it needs
  // them to exist just as the source does.
  EXPECT_EQ(clone->mapData(), &map);
  EXPECT_EQ(clone->goalData(), &goal);
  EXPECT_EQ(clone->displayName(), QStringLiteral("G"));
  ASSERT_EQ(clone->params()->size(), 1u);
  EXPECT_EQ(goalParam(*clone), QStringLiteral("G"));
  const bool expected[] = {true, false, true, false};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(clone->isTaskListEnabled(i), expected[i]) << i;

  OvQCoordTaskData coordOnly(nullptr);
  QtMessageCapture qt;
  // The target lacks what a goal task has, so the copy is refused as a whole. Even the task name,
  // which this target could hold, stays empty.
  task.copyTo(&coordOnly);
  EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"goalTarget\"")));
  EXPECT_EQ(coordOnly.coordData(), nullptr);
  EXPECT_EQ(coordOnly.taskName(), QString());
}

TEST_F(OvQGoalDataTest, TaskBoundToAnObjectThatIsNoGoalWarnsOnItsChanges)
{
  OvQPoseData pose(0, OvQPoseData::HEADING_OPTIONAL);
  pose.setName(QStringLiteral("P"));
  pose.setInitialized(true);
  processPostedEvents();
  OvQGoalTaskData task(QStringLiteral("goto"), QString(), QString(), 1, nullptr);
  // Capturing starts after the pose is set up, so the message checked below comes from the
  // binding.
  QtMessageCapture qt;
  // The call accepts a pose, but the task needs a goal to follow. It reports the mismatch,
  // goalData() stays null, and the pose's name P does not end up in the parameter.
  task.setCoordData(&pose);
  EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"goal != NULL\"")));
  EXPECT_EQ(task.goalData(), nullptr);
  EXPECT_EQ(goalParam(task), QString());
}

} // namespace
