/*
 * Checks how OvQMapData creates, fills and links its numbered task lists, and how it answers as a
 * container of goals. A test builds a map, asks taskList() for a list by number, adds goals,
 * macros or robot tasks and looks at what the map derives from them. Two calls drive the derived
 * content: setInitialized(true), which ends loading, and updateMasterGoalTask(), which looks for a
 * "goto" template among the robot's tasks and gives active goals a copy of it. Order matters, as a
 * list requested after setInitialized(true) starts out uninitialized. Small helpers add goals,
 * make the goto task and read back which goals are bound.
 */
#include "OvQGoalData.h"
#include "OvQGoalListContainer.h"
#include "OvQGoalTaskData.h"
#include "OvQMacroRefTaskData.h"
#include "OvQMacroTaskData.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQPoseData.h"
#include "OvQRouteListData.h"
#include "OvQSchedGroupData.h"
#include "OvQSchedTaskData.h"
#include "OvQScheduleData.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include "LogCapture.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{

// The hint goes in through a setter after construction. With the value "M" and the hint "Macro",
// the argument makes a task refer to the macro named M.
OvConfigArg hintedMapDataTaskLists(const char *name, const char *value, const char *hint)
{
  OvConfigArg arg(name, value, "");
  arg.setDisplayHint(hint);
  return arg;
}

/// A task that shows its argument sub-task list.
class ArgumentTask : public OvQTaskData
{
public:
  ArgumentTask(const QString &name, OvQMapData *mapData)
    : OvQTaskData(name, QString(), QString(), 0, mapData)
  {
  }
  OvQTaskListData *argList()
  {
    // The lock covers reading the inherited pointer, not later use of the list it points to.
    lock();
    OvQTaskListData *list = myArgTaskList;
    unlock();
    return list;
  }
};

/// The goal task "goto" as the robot's task list offers it.
OvQGoalTaskData *makeGotoTask(OvQMapData *map)
{
  // The result comes back without an owner: a caller holds it in a unique_ptr or appends it to a
  // list.
  return new OvQGoalTaskData(QStringLiteral("goto"), QStringLiteral("Drives to a goal"),
                             QStringLiteral("Move"), 1, map);
}

// Passing false for active gives a goal that goals() and the goto tasks leave out. The check is
// EXPECT and not ASSERT because gtest's ASSERT macros return without a value, which a function
// returning a pointer cannot do.
OvQGoalData *addGoal(OvQMapData &map, const QString &name, bool active = true,
                     const QString &type = QStringLiteral("Goal"))
{
  OvQGoalData *goal = new OvQGoalData(name, 0, 0, false, 0.0);
  EXPECT_TRUE(map.addObject(type, goal, false, active));
  return goal;
}

// Gives the goals in list order. An entry of another class yields null instead of being skipped,
// so the result is as long as the list and a wrong entry makes the comparison fail.
QList<OvQGoalData *> boundGoals(OvQTaskListData *list)
{
  QList<OvQGoalData *> result;
  for (int i = 0; i < list->count(); ++i)
  {
    OvQGoalTaskData *task = qobject_cast<OvQGoalTaskData *>(list->taskAt(i));
    result << (task != nullptr ? task->goalData() : nullptr);
  }
  return result;
}

class OvQMapDataTaskListsTest : public ::testing::Test
{
protected:
  // Runs after the test body's local map is destroyed, so deletions deferred until then are
  // carried out before the next test starts.
  void TearDown() override { flushDeletes(); }
};

TEST_F(OvQMapDataTaskListsTest, EachListIsMadeOnFirstUseAsItsNumberSays)
{
  struct Case
  {
    int list;
    const char *name;
    const char *itemLabel;
    bool uniqueNames;
    bool ordered;
  };
  // One row for each list number. Goals is the one list that allows repeated names, and Special is
  // the one that keeps an order.
  const Case cases[] = {
      {OvQMapData::MASTER_TASK_LIST, "Robot Tasks", "Task", true, false},
      {OvQMapData::SPECIAL_TASK_LIST, "Special", "Special List", true, true},
      {OvQMapData::GOAL_TASK_LIST, "Goals", "Goal", false, false},
      {OvQMapData::MACRO_TASK_LIST, "Macros", "Macro", true, false},
      {OvQMapData::ROUTE_LIST, "Routes", "Route", true, false},
      {OvQMapData::SCHEDULE_TASK_LIST, "Schedule Tasks", "Task", true, false},
      {OvQMapData::SAVED_SCHEDULE_LIST, "Saved Schedules", "Saved Schedule", true, false},
      {OvQMapData::HOLIDAY_SCHEDULE_LIST, "Holiday Schedules", "Holiday Schedule", true, false},
      {OvQMapData::DAILY_SCHEDULE_LIST, "Daily Schedules", "Daily Schedule", true, false},
  };
  OvQMapData map;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    OvQTaskListData *list = map.taskList(c.list);
    ASSERT_NE(list, nullptr);
    // The first call makes the list and a second must return that same object, so callers may keep
    // the pointer while the map lives.
    EXPECT_EQ(map.taskList(c.list), list);
    // Being a QObject child of the map, the list is destroyed along with it.
    EXPECT_EQ(list->parent(), &map);
    EXPECT_EQ(list->taskListIndex(), c.list);
    EXPECT_EQ(list->taskListName(), QLatin1String(c.name));
    EXPECT_EQ(list->taskListLabel(), QLatin1String(c.name));
    EXPECT_EQ(list->itemLabel(), QLatin1String(c.itemLabel));
    EXPECT_EQ(list->hasUniqueNames(), c.uniqueNames);
    EXPECT_EQ(list->isOrdered(), c.ordered);
    // Comparing two booleans tests both directions: the route list has the special class, and the
    // other eight do not.
    EXPECT_EQ(qobject_cast<OvQRouteListData *>(list) != nullptr,
              c.list == OvQMapData::ROUTE_LIST);
    // Nothing initializes a list but the map data becoming initialized.
    EXPECT_FALSE(list->isInitialized());
  }
  // The table above has nine rows, so a change in the number of lists fails here and shows that a
  // row is due.
  EXPECT_EQ(OvQMapData::TASK_LIST_COUNT, 9);
}

TEST_F(OvQMapDataTaskListsTest, NumbersOutsideTheNineListsGiveNull)
{
  OvQMapData map;
  // With a count of 9 the valid numbers are 0 to 8, so -1 and 9 are the nearest values outside and
  // 100 lies well beyond.
  for (int list : {-1, 9, 100})
  {
    SCOPED_TRACE(list);
    // A fresh capture per number keeps the message from one call from satisfying the check for the
    // next.
    QtMessageCapture qt;
    EXPECT_EQ(map.taskList(list), nullptr);
    // The failed assertion is reported as a Qt message and the call still returns null. The text
    // quotes the condition word for word, so rewording that condition breaks this check.
    EXPECT_TRUE(qt.contains(
        QStringLiteral("ASSERT: \"(list >= 0) && (list < TASK_LIST_COUNT)\"")));
  }
}

TEST_F(OvQMapDataTaskListsTest, SpecialListStartsWithTheEveryGoalMacros)
{
  OvQMapData map;
  OvQTaskListData *special = map.taskList(OvQMapData::SPECIAL_TASK_LIST);
  // Nothing was appended here: asking for the list for the first time already puts the two macros
  // in.
  ASSERT_EQ(special->count(), 2);

  struct Expected
  {
    const char *name;
    const char *description;
    const char *displayName;
    const char *listLabel;
  };
  // The position carries meaning: 0 is the macro run before a goal and 1 the one run after it.
  // specialTaskName() and specialTaskDescription() use the same index.
  const Expected expected[] = {
      {"_everyBefore", "Tasks to execute before going to any goal", "Before every goal",
       "before every goal"},
      {"_everyAfter", "Tasks to execute after arriving at any goal", "After every goal",
       "after every goal"},
  };
  for (int i = 0; i < 2; ++i)
  {
    SCOPED_TRACE(i);
    OvQMacroTaskData *macro = qobject_cast<OvQMacroTaskData *>(special->taskAt(i));
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->taskName(), QLatin1String(expected[i].name));
    EXPECT_EQ(map.specialTaskName(i), QLatin1String(expected[i].name));
    EXPECT_EQ(macro->taskLabel(), QLatin1String(expected[i].description));
    EXPECT_EQ(map.specialTaskDescription(i), QLatin1String(expected[i].description));
    EXPECT_EQ(macro->displayName(), QLatin1String(expected[i].displayName));
    EXPECT_FALSE(macro->isSortable());
    EXPECT_EQ(macro->mapData(), &map);
    EXPECT_EQ(macro->ownerTaskList(), special);
    ASSERT_NE(macro->taskList(0), nullptr);
    EXPECT_EQ(macro->taskList(0)->taskListLabel(), QLatin1String(expected[i].listLabel));
    EXPECT_EQ(macro->taskList(0)->itemLabel(), QStringLiteral("Special List"));
  }
  // Just outside the two entries, 0 and 1, the lookups give empty strings.
  for (int i : {-1, 2})
  {
    EXPECT_TRUE(map.specialTaskName(i).isEmpty()) << i;
    EXPECT_TRUE(map.specialTaskDescription(i).isEmpty()) << i;
  }
}

TEST_F(OvQMapDataTaskListsTest, GoalTasksOfTheMapShareTheEveryGoalLists)
{
  OvQMapData map;
  OvQTaskListData *special = map.taskList(OvQMapData::SPECIAL_TASK_LIST);
  // Declared after the map and therefore destroyed before it, while the map's lists that the task
  // refers to still exist.
  std::unique_ptr<OvQGoalTaskData> task(makeGotoTask(&map));
  // These compare pointers, not contents: the goal task's sub-task list 0 is the very list of the
  // "before" macro, and list 3 that of the "after" macro. A change made through one goal task thus
  // shows in the other goal tasks of the map.
  EXPECT_EQ(task->taskList(0), special->taskAt(0)->taskList(0));
  EXPECT_EQ(task->taskList(3), special->taskAt(1)->taskList(0));
}

TEST_F(OvQMapDataTaskListsTest, ScheduleTaskListStartsWithOneGroupOfEachKind)
{
  OvQMapData map;
  OvQTaskListData *list = map.taskList(OvQMapData::SCHEDULE_TASK_LIST);
  struct Expected
  {
    const char *displayName;
    bool ordered;
    bool loop;
  };
  // The groups differ in two flags. The loop is also ordered, so isOrdered() alone does not tell
  // the second group from the third.
  const Expected expected[] = {
      {"Random Route Group", false, false},
      {"Ordered Route List", true, false},
      {"Continuous Route Loop", true, true},
  };
  ASSERT_EQ(list->count(), 3);
  for (int i = 0; i < 3; ++i)
  {
    SCOPED_TRACE(i);
    OvQSchedGroupData *group = qobject_cast<OvQSchedGroupData *>(list->taskAt(i));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->displayName(), QLatin1String(expected[i].displayName));
    EXPECT_EQ(group->isOrdered(), expected[i].ordered);
    EXPECT_EQ(group->isLoop(), expected[i].loop);
    EXPECT_TRUE(group->startTime().isNull());
    EXPECT_EQ(group->mapData(), &map);
  }
}

TEST_F(OvQMapDataTaskListsTest, DailyScheduleListHoldsTheWeekFromSunday)
{
  OvQMapData map;
  OvQTaskListData *list = map.taskList(OvQMapData::DAILY_SCHEDULE_LIST);
  const char *const names[] = {"_Sunday",   "_Monday", "_Tuesday", "_Wednesday",
                               "_Thursday", "_Friday", "_Saturday"};
  // Qt numbers days from 1 for Monday to 7 for Sunday, while the list begins with Sunday. Index 0
  // therefore maps to day 7 and index 1 to day 1.
  const int days[] = {7, 1, 2, 3, 4, 5, 6};
  ASSERT_EQ(list->count(), 7);
  for (int i = 0; i < 7; ++i)
  {
    SCOPED_TRACE(names[i]);
    // The shown name follows the system locale, so the expected text is taken from there as well.
    // The task name, such as "_Sunday", stays the same in any language.
    const QString dayName = QLocale::system().dayName(days[i], QLocale::LongFormat);
    OvQScheduleData *schedule = qobject_cast<OvQScheduleData *>(list->taskAt(i));
    ASSERT_NE(schedule, nullptr);
    EXPECT_EQ(schedule->taskName(), QLatin1String(names[i]));
    EXPECT_EQ(schedule->displayName(), dayName);
    EXPECT_EQ(schedule->taskLabel(), QStringLiteral("Current schedule for %1").arg(dayName));
    EXPECT_FALSE(schedule->isHoliday());
    EXPECT_FALSE(schedule->isSortable());
    EXPECT_EQ(schedule->mapData(), &map);
    ASSERT_NE(schedule->taskList(0), nullptr);
    EXPECT_TRUE(schedule->taskList(0)->isEmpty());
    EXPECT_EQ(schedule->taskList(0)->taskListLabel(), dayName);
    EXPECT_EQ(schedule->taskList(0)->itemLabel(), QStringLiteral("Current Schedule"));
  }
}

TEST_F(OvQMapDataTaskListsTest, WeekdaySuffixFollowsQtDayNumbers)
{
  // Indexed by Qt's day number, so Sunday is at 7, unlike in the daily list where it comes first.
  // The empty strings at 0 and 8 stand for the numbers next to the valid range.
  const char *const expected[] = {"",          "_Monday", "_Tuesday",  "_Wednesday", "_Thursday",
                                  "_Friday",   "_Saturday", "_Sunday", ""};
  for (int day = 0; day <= 8; ++day)
    EXPECT_EQ(OvQMapData::weekdaySuffix(day), QLatin1String(expected[day])) << day;
  // Checked apart from the loop because -1 cannot index the table.
  EXPECT_TRUE(OvQMapData::weekdaySuffix(-1).isEmpty());
}

TEST_F(OvQMapDataTaskListsTest, SetUpOfANullListOnlyWarns)
{
  struct Case
  {
    const char *assertion;
    std::function<void(OvQMapData &)> setUp;
  };
  // The parameter names differ between the three methods, so each row pairs a call with the
  // condition text its assertion reports.
  const Case cases[] = {
      {"specialTaskList != NULL", [](OvQMapData &m) { m.setupSpecialTaskList(nullptr); }},
      {"scheduleTaskList != NULL", [](OvQMapData &m) { m.setupScheduleTaskList(nullptr); }},
      {"currentScheduleList != NULL",
       [](OvQMapData &m) { m.setupDailyScheduleList(nullptr); }},
  };
  OvQMapData map;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.assertion);
    QtMessageCapture qt;
    // Besides the message, this shows that the call returns normally with a null list.
    c.setUp(map);
    EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"%1\"").arg(QLatin1String(c.assertion))));
  }
}

TEST_F(OvQMapDataTaskListsTest, InitializingTheMapInitializesTheListsThatExist)
{
  OvQMapData map;
  // Both lists are requested before setInitialized(), which reaches the lists that exist at that
  // moment.
  OvQTaskListData *macros = map.taskList(OvQMapData::MACRO_TASK_LIST);
  OvQTaskListData *saved = map.taskList(OvQMapData::SAVED_SCHEDULE_LIST);

  // A robot task naming a macro that the map only gets later, as loading
  // goes: its argument sub-task appears when the map is initialized.
  ArgumentTask *task = new ArgumentTask(QStringLiteral("run"), &map);
  task->addParam(hintedMapDataTaskLists("macro", "M", "Macro"));
  task->setParamsChanged(true);
  ASSERT_TRUE(map.taskList(OvQMapData::MASTER_TASK_LIST)->append(task, false));
  // No macro named "M" exists yet, so the argument cannot be resolved and its sub-task list stays
  // empty.
  ASSERT_TRUE(task->argList()->isEmpty());
  OvQMacroTaskData *macro = new OvQMacroTaskData(QStringLiteral("M"), QString(), &map);
  ASSERT_TRUE(macros->append(macro, false));

  map.setInitialized(true);
  EXPECT_TRUE(map.isInitialized());
  EXPECT_TRUE(macros->isInitialized());
  EXPECT_TRUE(saved->isInitialized());
  EXPECT_TRUE(map.taskList(OvQMapData::MASTER_TASK_LIST)->isInitialized());
  // The argument "M" has now been looked up again. The new entry is a reference task that points
  // at the macro itself, not a copy of it.
  ASSERT_EQ(task->argList()->count(), 1);
  OvQMacroRefTaskData *ref = qobject_cast<OvQMacroRefTaskData *>(task->argList()->taskAt(0));
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->refTask(), macro);

  // A list made afterwards is left to whoever fills it.
  EXPECT_FALSE(map.taskList(OvQMapData::ROUTE_LIST)->isInitialized());
}

TEST_F(OvQMapDataTaskListsTest, MasterGotoTaskFillsTheGoalsListOnce)
{
  OvQMapData map;
  OvQGoalData *a = addGoal(map, QStringLiteral("A"));
  OvQGoalData *b = addGoal(map, QStringLiteral("B"));
  // Inactive, so it gets no goto task: three goals are added, but the list is expected to reach
  // two entries.
  addGoal(map, QStringLiteral("asleep"), false);
  OvQTaskListData *goalList = map.taskList(OvQMapData::GOAL_TASK_LIST);
  // Without a template, goals get no task when they are added.
  EXPECT_TRUE(goalList->isEmpty());

  OvQTaskListData *robotTasks = map.taskList(OvQMapData::MASTER_TASK_LIST);
  // This task takes index 0, so the search has to pass over a task that is no goal task, and the
  // goto task sits at index 1, where the loop below looks for it.
  ASSERT_TRUE(robotTasks->append(new OvQTaskData(QStringLiteral("say"), QString()), false));
  ASSERT_TRUE(robotTasks->append(makeGotoTask(&map), false));

  // Loading ends with the map, and so the robot tasks, becoming initialized.
  LogCapture log(OvLog::Verbose);
  map.setInitialized(true);
  // The event loop is run until the list is filled, so the test does not depend on the filling
  // being done by the time setInitialized() returns.
  ASSERT_TRUE(processEventsUntil([&] { return goalList->count() == 2; }));
  EXPECT_TRUE(log.contains("OvQMapData::updateMasterGoalTask() found master "));
  EXPECT_TRUE(
      log.contains("OvQMapData::updateMasterGoalTask() about to clear goal list count = 0"));
  EXPECT_EQ(boundGoals(goalList), QList<OvQGoalData *>({a, b}));
  for (int i = 0; i < goalList->count(); ++i)
  {
    OvQGoalTaskData *task = qobject_cast<OvQGoalTaskData *>(goalList->taskAt(i));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->taskName(), QStringLiteral("goto"));
    // Each is a copy: the robot's own task stays where it is.
    EXPECT_NE(task, robotTasks->taskAt(1));
  }
  EXPECT_EQ(robotTasks->count(), 2);

  // The address of the first entry is kept to tell a list left alone from one that was cleared and
  // refilled with equal copies.
  const OvQTaskData *first = goalList->taskAt(0);
  // Once a template has been found, neither another direct call nor an edit of the task info
  // rebuilds the goals list.
  map.updateMasterGoalTask();
  map.setEdited(OvQMapData::TASK_INFO_DATA, true);
  EXPECT_EQ(goalList->count(), 2);
  EXPECT_EQ(goalList->taskAt(0), first);

  // From now on a new goal gets its task as it is added.
  OvQGoalData *c = addGoal(map, QStringLiteral("C"));
  EXPECT_EQ(boundGoals(goalList), QList<OvQGoalData *>({a, b, c}));
}

TEST_F(OvQMapDataTaskListsTest, TemporaryGotoTaskStandsInWithoutRobotTasks)
{
  // The robot's task list may be missing or present but empty. Both cases must lead to the
  // temporary goto task.
  for (bool makeEmptyList : {false, true})
  {
    SCOPED_TRACE(makeEmptyList);
    // The map gets a file name because the log message checked below contains it.
    OvQMapData map(OvQMapId(QStringLiteral("lab.map")));
    OvQGoalData *a = addGoal(map, QStringLiteral("A"));
    if (makeEmptyList)
      map.taskList(OvQMapData::MASTER_TASK_LIST);
    OvQTaskListData *goalList = map.taskList(OvQMapData::GOAL_TASK_LIST);
    // An entry left from before is dropped from the list, not destroyed.
    QPointer<OvQGoalTaskData> stale = makeGotoTask(&map);
    // This entry accounts for the "count = 1" in the log message about clearing the list.
    ASSERT_TRUE(goalList->append(stale, false));

    {
      LogCapture log(OvLog::Verbose);
      map.updateMasterGoalTask();
      EXPECT_TRUE(log.contains("OvQMapData::updateMasterGoalTask() lab.map master task list "
                               "not found, creating temp goto task"));
      EXPECT_TRUE(
          log.contains("OvQMapData::updateMasterGoalTask() about to clear goal list count = 1"));
    }
    // Pending deletions are run first, so that a deferred delete of the stale task would turn the
    // QPointer null and fail the next check.
    flushDeletes();
    ASSERT_FALSE(stale.isNull());
    // Removal from the list also resets the task's owner.
    EXPECT_EQ(stale->ownerTaskList(), nullptr);
    ASSERT_EQ(goalList->count(), 1);
    OvQGoalTaskData *task = qobject_cast<OvQGoalTaskData *>(goalList->taskAt(0));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->goalData(), a);
    EXPECT_EQ(task->taskName(), QStringLiteral("goto"));

    // The stand-in stays the template even once robot tasks arrive.
    ASSERT_TRUE(map.taskList(OvQMapData::MASTER_TASK_LIST)->append(makeGotoTask(&map), false));
    LogCapture later(OvLog::Verbose);
    map.updateMasterGoalTask();
    // A second capture holds just the messages from here on. With a template already in place the
    // method does none of its logged work, and the existing entry keeps its address.
    EXPECT_FALSE(later.contains("OvQMapData::updateMasterGoalTask()"));
    EXPECT_EQ(goalList->taskAt(0), task);
  }
}

TEST_F(OvQMapDataTaskListsTest, OnlyAGoalTaskNamedGotoServesAsTemplate)
{
  OvQMapData map;
  OvQGoalData *a = addGoal(map, QStringLiteral("A"));
  OvQTaskListData *robotTasks = map.taskList(OvQMapData::MASTER_TASK_LIST);
  // Two near misses are set up: this one has the right name but the wrong class, and the next is a
  // goal task whose name differs in case.
  OvQTaskData *plainGoto = new OvQTaskData(QStringLiteral("goto"), QString());
  ASSERT_TRUE(robotTasks->append(plainGoto, false));
  ASSERT_TRUE(robotTasks->append(
      new OvQGoalTaskData(QStringLiteral("Goto"), QString(), QString(), 1, &map), false));
  OvQTaskListData *goalList = map.taskList(OvQMapData::GOAL_TASK_LIST);

  {
    LogCapture log(OvLog::Verbose);
    map.updateMasterGoalTask();
    EXPECT_TRUE(log.contains("OvQMapData::updateMasterGoalTask() still haven't found goal task"));
    // The robot's task list has entries, so no temporary task is made even though none of them
    // fits.
    EXPECT_FALSE(log.contains("creating temp goto task"));
    EXPECT_TRUE(goalList->isEmpty());
  }

  // Still searched for on the next call.
  ASSERT_TRUE(robotTasks->remove(plainGoto, false));
  delete plainGoto;
  ASSERT_TRUE(robotTasks->append(makeGotoTask(&map), false));
  // A change in the robot's task list starts the same search. The "Goto" task is still in the
  // list, and the newly added "goto" is found behind it.
  map.handleMasterListDataChanged();
  EXPECT_EQ(boundGoals(goalList), QList<OvQGoalData *>({a}));
}

TEST_F(OvQMapDataTaskListsTest, MapDataIsAGoalContainerThatIsNoRoute)
{
  OvQMapData map;
  // The calls go through the base class, as code that knows just the goal container interface
  // would make them.
  OvQGoalListContainer *container = &map;
  EXPECT_EQ(container->goalCount(), 0);
  EXPECT_TRUE(container->goals().isEmpty());
  EXPECT_EQ(container->findGoal(QStringLiteral("Alpha")), nullptr);

  OvQGoalData *alpha = addGoal(map, QStringLiteral("Alpha"));
  OvQGoalData *beta = addGoal(map, QStringLiteral("beta"));
  addGoal(map, QStringLiteral("Gamma"), false);
  // A dock is a pose but no goal, so it must not show up in the count, the list or the search by
  // name.
  OvQPoseData *dock = new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL, true);
  dock->setName(QStringLiteral("Dock1"));
  ASSERT_TRUE(map.addObject(QStringLiteral("Dock"), dock, false, true));

  EXPECT_FALSE(container->isRoute());
  // Alpha and beta count; the inactive Gamma and the dock do not.
  EXPECT_EQ(container->goalCount(), 2);
  EXPECT_EQ(container->goals(), QList<OvQCoordDataSubject *>({alpha, beta}));

  struct Case
  {
    const char *name;
    OvQGoalData *expected;
  };
  // Names match without regard to case: "Beta" finds the goal stored as "beta". An empty name
  // finds nothing.
  const Case cases[] = {
      {"Alpha", alpha}, {"ALPHA", alpha}, {"alpha", alpha}, {"Beta", beta},
      {"Gamma", nullptr}, // inactive
      {"Dock1", nullptr}, // no goal
      {"", nullptr},
  };
  for (const Case &c : cases)
    EXPECT_EQ(container->findGoal(QLatin1String(c.name)), c.expected) << c.name;

  // Adding objects does not make the container initialized; that takes the explicit call below.
  EXPECT_FALSE(container->isInitialized());
  map.setInitialized(true);
  EXPECT_TRUE(container->isInitialized());
}

TEST_F(OvQMapDataTaskListsTest, GoalSubTypesTakeThePlaceOfPlainGoals)
{
  OvQMapData map;
  addGoal(map, QStringLiteral("plain"));
  // The two sub-types of "Goal" are registered before goals of those types are added,
  // GoalWithHeading first.
  ASSERT_TRUE(map.getPrototypeMgr()->registerType(
      QStringLiteral("GoalWithHeading"), nullptr, new OvQGoalData(), QStringLiteral("Heading goal"),
      QStringLiteral("Goal"), QString(), OvQMapPrototypeMgr::DEFAULT_ON, false, true));
  ASSERT_TRUE(map.getPrototypeMgr()->registerType(
      QStringLiteral("GoalQuiet"), nullptr, new OvQGoalData(), QStringLiteral("Quiet goal"),
      QStringLiteral("Goal"), QString(), OvQMapPrototypeMgr::DEFAULT_ON, false, true));
  OvQGoalData *quiet = addGoal(map, QStringLiteral("Q"), true, QStringLiteral("GoalQuiet"));
  OvQGoalData *heading = addGoal(map, QStringLiteral("H"), true, QStringLiteral("GoalWithHeading"));

  // In the order of the sub-types, whatever the order of adding.
  EXPECT_EQ(map.goals(), QList<OvQCoordDataSubject *>({heading, quiet}));
  EXPECT_EQ(map.findGoal(QStringLiteral("q")), quiet);
  // With sub-types registered, the search covers their goals and no longer finds the goal of the
  // plain type.
  EXPECT_EQ(map.findGoal(QStringLiteral("plain")), nullptr);
  // The count is of the plain type alone.
  EXPECT_EQ(map.goalCount(), 1);
}

TEST_F(OvQMapDataTaskListsTest, ActiveScheduleNeedsTheFeatureAndAFilledDayOrHoliday)
{
  enum Fill
  {
    NOTHING,
    SAVED,
    HOLIDAY,
    DAILY
  };
  struct Case
  {
    const char *what;
    const char *feature;
    Fill fill;
    bool expected;
  };
  // The first two rows fill a schedule without the right feature, and the next two have the
  // feature without a filled day or holiday. The last two meet both conditions and also show that
  // the feature name is matched without regard to case.
  const Case cases[] = {
      {"no feature", nullptr, DAILY, false},
      {"other feature", "Routes", HOLIDAY, false},
      {"nothing filled", "Schedules", NOTHING, false},
      {"saved schedule only", "Schedules", SAVED, false},
      {"holiday", "schedules", HOLIDAY, true},
      {"daily", "SCHEDULES", DAILY, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    OvQMapData map;
    if (c.feature != nullptr)
      map.addSupportedFeature(QLatin1String(c.feature));
    // A scheduled task is built from a robot task, so one is put in the robot's list first.
    OvQTaskData *master = new OvQTaskData(QStringLiteral("say"), QString());
    ASSERT_TRUE(map.taskList(OvQMapData::MASTER_TASK_LIST)->append(master, false));

    OvQTaskData *schedule = nullptr;
    if (c.fill == SAVED || c.fill == HOLIDAY)
    {
      // The holiday flag and the list chosen below follow the same condition, so a holiday
      // schedule goes into the holiday list and a saved one into the saved list.
      schedule = new OvQScheduleData(QStringLiteral("S"), QString(), c.fill == HOLIDAY, &map);
      const int list =
          c.fill == HOLIDAY ? OvQMapData::HOLIDAY_SCHEDULE_LIST : OvQMapData::SAVED_SCHEDULE_LIST;
      ASSERT_TRUE(map.taskList(list)->append(schedule, false));
    }
    else if (c.fill == DAILY)
    {
      // The daily list already holds its seven days, so an existing entry is used instead of a new
      // one. Index 3 is Wednesday, counting from Sunday at 0.
      schedule = map.taskList(OvQMapData::DAILY_SCHEDULE_LIST)->taskAt(3);
    }
    // The pointer stays null for NOTHING, where no schedule is touched.
    if (schedule != nullptr)
    {
      // The entry goes into the schedule's own sub-task list, which is what makes the day or
      // holiday count as filled.
      ASSERT_TRUE(schedule->taskList(0)->append(
          new OvQSchedTaskData(master, QDateTime::currentDateTime()), false));
    }

    EXPECT_EQ(map.hasActiveSchedule(), c.expected);
  }
}

} // namespace
