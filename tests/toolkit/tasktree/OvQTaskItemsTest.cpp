/*
 * Checks how the task list view builds, fills, closes and paints its rows, and how open rows
 * follow the data behind them. A test fills task lists from the fixture's world, sets the item
 * flags, hands one list to the view and looks up the row of a task. It then either acts on the row
 * (open, close, click) or changes the data with an announcement, and compares the child rows with
 * the expected texts. Flags are set before the list is handed over, and goal and coordinate rows
 * have no children until they are opened. Paint checks read the colours and states that the
 * recording view collected.
 */
#include "OvQCoordTaskItem.h"
#include "OvQCoordTaskListItem.h"
#include "OvQGoalTaskItem.h"
#include "OvQGoalTaskListItem.h"
#include "OvQMacroRefTaskData.h"
#include "OvQMacroTaskItem.h"
#include "OvQTaskListView.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TaskTreeWorld.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// The four texts belong to indexes 0 to 3 of a goal task's lists, in this order. A goal's own
// lists are numbered separately: its list 0 is index 1 here and its list 1 is index 2.
const QString BEFORE_EVERY = QStringLiteral("before every goal");
const QString BEFORE_THIS = QStringLiteral("before this goal");
const QString AFTER_THIS = QStringLiteral("after this goal");
const QString AFTER_EVERY = QStringLiteral("after every goal");

/// A route of the world's map shown by a view; goal G1 with its task.
class TaskItemsTest : public ::testing::Test
{
protected:
  // The goal and the route both need the world, so this relies on the world being declared, and
  // therefore constructed, before them.
  TaskItemsTest()
    : goal(world.addGoal(QStringLiteral("G1"))),
      route(std::make_unique<OvQRouteData>(QStringLiteral("patrol"), &world.map)),
      view(std::make_unique<RecordingTaskListView>(&world.map))
  {
  }
  // The view shows the route's list, so it goes before the route. Queued deletions run last, while
  // the world is still alive; the members are destroyed only after this returns.
  void TearDown() override
  {
    view.reset();
    route.reset();
    TaskTreeWorld::flushDeletes();
  }

  // The tests use only the first list of the route; it is the one the view shows unless a test
  // builds a list of its own.
  OvQTaskListData *routeList() { return route->taskList(0); }

  /// Shows the route with the goal task in it, and answers the goal row.
  OvQGoalTaskItem *showGoalTask(int flags)
  {
    // The task is appended unannounced because the view is given the complete list afterwards. The
    // flags must come before setTaskListData, since the rows are made with the defaults in force
    // then. EXPECT is used because ASSERT cannot stand in a function that returns a value. A row
    // of another kind gives null, which the tests check where they depend on it.
    gotoTask = world.gotoTask(goal);
    EXPECT_TRUE(routeList()->append(gotoTask, false));
    view->setDefaultItemFlags(flags);
    view->setTaskListData(routeList());
    view->show();
    return dynamic_cast<OvQGoalTaskItem *>(view->findTopItem(gotoTask));
  }

  // Appends with an announcement, so a view already showing the list reacts at once. With the
  // default value of -1 a nested row reads as the name and a space ("wait "); with 3 it reads
  // "inner (3)".
  static OvQTaskData *add(OvQTaskListData *list, const QString &name, int value = -1)
  {
    OvQTaskData *task = TaskTreeWorld::plainTask(name, value);
    EXPECT_TRUE(list->append(task, true));
    return task;
  }

  /// Takes the task at the index out of the list, announced, and deletes it.
  static void removeAt(OvQTaskListData *list, int index)
  {
    // The pointer is fetched first because after the removal the index stands for the next task,
    // or for none. A failed ASSERT leaves only this helper, not the calling test.
    std::unique_ptr<OvQTaskData> task(list->taskAt(index));
    ASSERT_TRUE(list->removeAt(index, true));
  }

  // Declared first so that it is constructed before the members that point into its map and
  // destroyed after them.
  TaskTreeWorld world;
  OvQGoalData *goal;
  std::unique_ptr<OvQRouteData> route;
  std::unique_ptr<RecordingTaskListView> view;
  // Null until showGoalTask() has run; tests that build their goal tasks themselves leave it so.
  OvQGoalTaskData *gotoTask = nullptr;
};

TEST_F(TaskItemsTest, Flags72ShowTheGoalsOwnListsEvenEmptyAndTheirTasksGreyBelowDepthLimitOne)
{
  // This list holds a task and still gets no row below, which shows that its row is missing
  // because the flags do not ask for it, not because it is empty.
  add(world.everyGoalList(false), QStringLiteral("beep"));
  add(TaskTreeWorld::goalList(goal, 1), QStringLiteral("wait"));
  // The goal row has task depth 0, its list rows 1 and the tasks under them 2, so with a limit of
  // 1 only the tasks fall outside and are painted grey.
  view->setDepthLimit(1);
  OvQGoalTaskItem *item = showGoalTask(72);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->rtti(), OvQTaskListView::GOAL_TASK_ITEM);
  // Rows are made on the first opening. Until then the open box alone tells that there is
  // something to show, here because the goal's second list holds "wait".
  EXPECT_FALSE(item->isFilled());
  EXPECT_EQ(item->childCount(), 0);
  EXPECT_EQ(item->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

  // Opened as the user opens it.
  view->expandItem(item);
  ASSERT_TRUE(item->isFilled());
  EXPECT_EQ(childTexts(item), QStringList({BEFORE_THIS, AFTER_THIS}));
  EXPECT_EQ(item->goalItem(), nullptr);
  // childList() takes the list's index, not the row's position, and answers null for a list
  // without a row.
  EXPECT_EQ(item->childList(0), nullptr);
  EXPECT_EQ(item->childList(3), nullptr);
  OvQGoalTaskListItem *before = item->childList(1);
  OvQGoalTaskListItem *after = item->childList(2);
  ASSERT_NE(before, nullptr);
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(before->isCheckBoxHidden());
  EXPECT_FALSE(before->data(0, Qt::CheckStateRole).isValid());
  // The empty list has its row all the same; this is what sets flags 72 apart from flags 85 in the
  // next test.
  EXPECT_EQ(before->childCount(), 0);
  EXPECT_EQ(childTexts(after), QStringList({"wait "}));
  // Opening opens the list rows too.
  EXPECT_TRUE(before->isExpanded());
  EXPECT_TRUE(after->isExpanded());
  EXPECT_EQ(item->taskDepth(), 0);
  EXPECT_EQ(after->taskDepth(), 1);
  EXPECT_EQ(view->taskDepthOf(after->child(0)), 2);

  auto painted = view->paintAll();
  // Looking up a missing row with [] would create a default entry, so the row's presence is
  // asserted before its colour is read.
  ASSERT_TRUE(painted.contains(after->child(0)));
  EXPECT_EQ(painted[after->child(0)].textColor, greyText());
  EXPECT_NE(painted[item].textColor, greyText());
  EXPECT_TRUE(painted[item].isBold);
  EXPECT_FALSE(painted[after->child(0)].isBold);

  // Closed with a task under a row: the rows stay.
  view->collapseItem(item);
  // The "wait" row below the second list is what keeps them. Closing a row whose lists are all
  // empty drops its children, as a later test shows.
  EXPECT_EQ(item->childCount(), 2);
}

// Follows one open goal row while its lists fill and empty. Only lists with tasks have rows, and
// the goal's own row stands between the before and after lists as long as at least one of them is
// shown.
TEST_F(TaskItemsTest, Flags85ShowOnlyFilledListsAroundTheGoalsOwnRow)
{
  add(TaskTreeWorld::goalList(goal, 0), QStringLiteral("a"));
  OvQGoalTaskItem *item = showGoalTask(85);
  ASSERT_NE(item, nullptr);
  item->setOpen(true);
  EXPECT_EQ(childTexts(item), QStringList({BEFORE_THIS, "goto G1"}));
  ASSERT_NE(item->goalItem(), nullptr);
  // The own row is there for display only: it can be neither selected nor enabled, since the goal
  // task itself is already represented by the parent row.
  EXPECT_FALSE(item->goalItem()->flags().testFlag(Qt::ItemIsSelectable));
  EXPECT_FALSE(item->goalItem()->flags().testFlag(Qt::ItemIsEnabled));
  EXPECT_TRUE(item->goalItem()->showsParams());

  // Lists that fill get their rows in their places; the others stay away.
  add(world.everyGoalList(true), QStringLiteral("z"));
  // The lists are filled in the order last, third, first, so the expected rows can come out right
  // only if each new row is inserted by its list's index instead of being appended.
  add(TaskTreeWorld::goalList(goal, 1), QStringLiteral("c"));
  add(world.everyGoalList(false), QStringLiteral("y"));
  EXPECT_EQ(childTexts(item), QStringList({BEFORE_EVERY, BEFORE_THIS, "goto G1", AFTER_THIS, AFTER_EVERY}));
  // List 2 is the fourth child here, because the goal's own row takes a place among the children
  // but no list index.
  EXPECT_EQ(childTexts(item->childList(2)), QStringList({"c "}));

  // Emptied lists lose their rows, and the own row goes with the last.
  removeAt(world.everyGoalList(true), 0);
  // Each list held a single task, so removing index 0 empties it and its row must go.
  removeAt(TaskTreeWorld::goalList(goal, 1), 0);
  removeAt(world.everyGoalList(false), 0);
  EXPECT_EQ(childTexts(item), QStringList({BEFORE_THIS, "goto G1"}));
  removeAt(TaskTreeWorld::goalList(goal, 0), 0);
  EXPECT_EQ(item->childCount(), 0);
  EXPECT_EQ(item->goalItem(), nullptr);
  // The pointers must be cleared along with the rows, or a later childList() would hand out a
  // deleted item.
  for (int i = 0; i < OvQGoalTaskItem::LIST_COUNT; ++i)
    EXPECT_EQ(item->childList(i), nullptr) << i;

  // And come back with the first task.
  add(TaskTreeWorld::goalList(goal, 1), QStringLiteral("d"));
  // The goal row was never closed, so one new task is enough to bring back both the list's row and
  // the own row.
  EXPECT_EQ(childTexts(item), QStringList({"goto G1", AFTER_THIS}));
}

// A list switched off for the task loses its row even though it holds tasks, unless the flags make
// the lists editable; then the row must stay, as its box is the way to switch the list on again.
TEST_F(TaskItemsTest, ListsSwitchedOffStayHiddenUnlessTheyAreEditable)
{
  struct Case
  {
    int flags;
    QStringList rows;
    bool checkBoxes;
  };
  // Both cases differ only in EDITABLE_LISTS, which brings back the switched-off list 0 and gives
  // the rows check boxes. The two after lists are empty and have no row in either case.
  const Case cases[] = {
      {85, {BEFORE_THIS, "goto G1"}, false},
      {85 | OvQTaskListView::EDITABLE_LISTS, {BEFORE_EVERY, BEFORE_THIS, "goto G1"}, true},
  };
  // The argument false selects the list run before every goal, index 0 of the task; true selects
  // the one after every goal, index 3.
  add(world.everyGoalList(false), QStringLiteral("beep"));
  add(TaskTreeWorld::goalList(goal, 0), QStringLiteral("a"));
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.flags);
    OvQGoalTaskData *task = world.gotoTask(goal);
    // Switches off the list for this task only; the shared list keeps its task. No announcement is
    // needed because no row exists yet.
    task->setTaskListEnabled(0, false, false);
    ASSERT_TRUE(routeList()->append(task, false));
    view->setDefaultItemFlags(c.flags);
    view->setTaskListData(routeList());
    OvQGoalTaskItem *item = dynamic_cast<OvQGoalTaskItem *>(view->findTopItem(task));
    ASSERT_NE(item, nullptr);
    item->setOpen(true);
    EXPECT_EQ(childTexts(item), c.rows);
    OvQGoalTaskListItem *row = item->childList(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(!row->isCheckBoxHidden(), c.checkBoxes);
    if (c.checkBoxes)
    {
      EXPECT_EQ(item->childList(0)->data(0, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
      EXPECT_EQ(row->data(0, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }
    // The view lets go of the list before the task is removed unannounced and deleted; otherwise
    // its row would still point to the task.
    view->setTaskListData(nullptr);
    std::unique_ptr<OvQTaskData> gone(task);
    ASSERT_TRUE(routeList()->remove(task, false));
  }
}

// A click changes the box and is reported by the view and by the item's signal, but the task data
// stays as it was. A change of the data sets the box without a report.
TEST_F(TaskItemsTest, CheckBoxesSwitchOnlyOnAnEditableViewWithinReachAndFollowTheData)
{
  view->setEditable(true);
  OvQGoalTaskItem *item = showGoalTask(OvQTaskListView::ALWAYS_SHOW_GOAL_LISTS | OvQTaskListView::EDITABLE_LISTS);
  QSignalSpy switched(item, &OvQGoalTaskItem::taskListOnChanged);
  item->setOpen(true);
  OvQGoalTaskListItem *after = item->childList(2);
  ASSERT_NE(after, nullptr);
  ASSERT_EQ(after->data(0, Qt::CheckStateRole).toInt(), int(Qt::Checked));

  // The user's click arrives as a new check state.
  after->setData(0, Qt::CheckStateRole, int(Qt::Unchecked));
  EXPECT_FALSE(after->isOn());
  ASSERT_EQ(view->listSwitches.size(), 1u);
  // The report holds the index of the list and its new state: list 2, now off.
  EXPECT_EQ(view->listSwitches[0], std::make_pair(2, false));
  EXPECT_EQ(switched.count(), 1);
  // The view changes no data.
  EXPECT_TRUE(gotoTask->isTaskListEnabled(2));

  // The data switching the list sets the box without another notice.
  gotoTask->setTaskListEnabled(2, false, true);
  // List 2 is already unchecked from the click, so list 1 is switched too, to have a box that must
  // really change to follow the data.
  gotoTask->setTaskListEnabled(1, false, true);
  EXPECT_FALSE(item->childList(1)->isOn());
  item->childList(1)->activate();
  EXPECT_TRUE(item->childList(1)->isOn());
  // Two reports in all: the click on list 2 and the activation of list 1. The two data changes in
  // between added none.
  EXPECT_EQ(view->listSwitches.size(), 2u);

  // Not editable: the click changes nothing.
  view->setEditable(false);
  after->activate();
  EXPECT_FALSE(after->isOn());
  EXPECT_EQ(view->listSwitches.size(), 2u);
}

TEST_F(TaskItemsTest, ListRowsOutOfReachArePaintedDisabledAndRefuseClicks)
{
  // The goal task inside a macro: its rows stand at tree depth 2.
  view->setEditable(true);
  // The macro is at depth 0, the goal task inside it at 1, and that task's list rows at 2.
  OvQMacroTaskData *macro = world.macro(QStringLiteral("M"));
  OvQGoalTaskData *inner = world.gotoTask(goal);
  ASSERT_TRUE(macro->taskList(0)->append(inner, false));
  ASSERT_TRUE(routeList()->append(macro, false));
  view->setTaskListData(routeList());
  view->show();
  OvQTaskItem *macroItem = view->findTopItem(macro);
  // The macro row has its child without being opened: macro rows are filled when they are made,
  // while goal rows wait for their first opening.
  ASSERT_EQ(macroItem->childCount(), 1);
  OvQGoalTaskItem *item = dynamic_cast<OvQGoalTaskItem *>(macroItem->child(0));
  ASSERT_NE(item, nullptr);
  // Children of a macro on an editable view carry every list flag.
  EXPECT_EQ(item->itemFlags(), OvQMacroTaskItem::EDITABLE_CHILD_FLAGS);
  macroItem->setExpanded(true);
  item->setOpen(true);
  add(TaskTreeWorld::goalList(goal, 0), QStringLiteral("a"));
  OvQGoalTaskListItem *row = item->childList(1);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->depth(), 2);

  // With a limit of 0 the goal task at depth 1 is out of reach, so its list row ignores the
  // activation: the box stays on and nothing is reported.
  view->setDepthLimit(0);
  row->activate();
  EXPECT_TRUE(row->isOn());
  EXPECT_TRUE(view->listSwitches.empty());
  auto painted = view->paintAll();
  ASSERT_TRUE(painted.contains(row));
  EXPECT_FALSE(painted[row].isEnabled);

  view->setDepthLimit(1);
  // The earlier result is a snapshot taken under the old limit, so the rows are painted again. A
  // limit of 1, the depth of the goal task, is enough for its list rows at depth 2.
  painted = view->paintAll();
  EXPECT_TRUE(painted[row].isEnabled);
  row->activate();
  EXPECT_FALSE(row->isOn());
  EXPECT_EQ(view->listSwitches.size(), 1u);
}

// The box of an unopened goal row appears when a requested list holds tasks and is switched on or
// editable, and the goal is active. The "always expandable" case shows it even with empty lists.
TEST_F(TaskItemsTest, TheOpenBoxBeforeFillingFollowsTheRequestedListsThatHoldTasks)
{
  struct Case
  {
    const char *what;
    int flags;
    bool active;
    bool listEnabled;
    bool fillGoalList;
    QTreeWidgetItem::ChildIndicatorPolicy expected;
  };
  const Case cases[] = {
      {"empty lists", 72, true, true, false, QTreeWidgetItem::DontShowIndicator},
      {"always expandable", 72 | 128, true, true, false, QTreeWidgetItem::ShowIndicator},
      {"filled list", 72, true, true, true, QTreeWidgetItem::ShowIndicator},
      {"inactive goal", 72, false, true, true, QTreeWidgetItem::DontShowIndicator},
      {"switched off", 72, true, false, true, QTreeWidgetItem::DontShowIndicator},
      {"switched off but editable", 72 | 32, true, false, true, QTreeWidgetItem::ShowIndicator},
      {"list not asked for", 4, true, true, true, QTreeWidgetItem::DontShowIndicator},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // Every case has its own goal, so tasks put in the lists of one case cannot make the box
    // appear in the next.
    OvQGoalData *caseGoal = world.addGoal(QString::fromLatin1(c.what));
    // The goal's list 0 is the same list that is switched below as index 1 of the task, since
    // index 0 there belongs to the list before every goal.
    if (c.fillGoalList)
      TaskTreeWorld::goalList(caseGoal, 0)->append(TaskTreeWorld::plainTask(QStringLiteral("t")), false);
    OvQGoalTaskData *task = world.gotoTask(caseGoal);
    task->setActive(c.active);
    task->setTaskListEnabled(1, c.listEnabled, false);
    OvQTaskListData shown(QStringLiteral("shown"), OvQTaskListData::TASK_LIST_ORDERED, -1);
    ASSERT_TRUE(shown.append(task, false));
    view->setDefaultItemFlags(c.flags);
    view->setTaskListData(&shown);
    OvQTaskItem *item = view->findTopItem(task);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->childIndicatorPolicy(), c.expected);
    // The list is local to the loop body, so the view must drop it before the list goes out of
    // scope.
    view->setTaskListData(nullptr);
  }
}

TEST_F(TaskItemsTest, AnUnopenedGoalRowGainsItsOpenBoxWhenAListFillsAndLosesItWhenItEmpties)
{
  OvQGoalTaskItem *item = showGoalTask(72);
  ASSERT_EQ(item->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
  add(TaskTreeWorld::goalList(goal, 1), QStringLiteral("wait"));
  EXPECT_EQ(item->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  // The announcement updates the open box only; the child rows are still left to the first
  // opening.
  EXPECT_FALSE(item->isFilled());
  // While its only task is leaving, the list counts as empty.
  removeAt(TaskTreeWorld::goalList(goal, 1), 0);
  // If the departing task were still counted, the list would seem to hold one task and the box
  // would stay on a row with nothing to open.
  EXPECT_EQ(item->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
}

TEST_F(TaskItemsTest, ClosingAFlags8GoalRowWithEmptyListsDropsItsRowsUntilTheNextOpening)
{
  OvQGoalTaskItem *item = showGoalTask(OvQTaskListView::ALWAYS_SHOW_GOAL_LISTS | OvQTaskListView::SHOW_GOAL_ROW);
  item->setOpen(true);
  EXPECT_EQ(childTexts(item), QStringList({BEFORE_THIS, "goto G1", AFTER_THIS}));
  view->collapseItem(item);
  // No task stands under any list row, so closing returns the goal row to its unfilled state. Item
  // pointers taken before the closing are no longer usable; the test asks childList() again after
  // reopening.
  EXPECT_EQ(item->childCount(), 0);
  EXPECT_FALSE(item->isFilled());
  EXPECT_EQ(item->goalItem(), nullptr);
  EXPECT_EQ(item->childList(1), nullptr);

  // A task added meanwhile is found on the next opening.
  add(TaskTreeWorld::goalList(goal, 1), QStringLiteral("wait"));
  // An unfilled row does not grow children when a list changes. It reads the lists afresh on
  // opening, so nothing is missed.
  EXPECT_EQ(item->childCount(), 0);
  view->expandItem(item);
  EXPECT_EQ(childTexts(item), QStringList({BEFORE_THIS, "goto G1", AFTER_THIS}));
  EXPECT_EQ(childTexts(item->childList(2)), QStringList({"wait "}));
}

// The list is cleared in one call instead of task by task. Flags 85 show filled lists only, so the
// list row goes with its two tasks, and the goal's own row with the last list.
TEST_F(TaskItemsTest, AGoalListEmptiedAtOnceLosesEveryTaskRow)
{
  OvQTaskListData *before = TaskTreeWorld::goalList(goal, 0);
  add(before, QStringLiteral("a"));
  add(before, QStringLiteral("b"));
  OvQGoalTaskItem *item = showGoalTask(85);
  item->setOpen(true);
  ASSERT_EQ(childTexts(item->childList(1)), QStringList({"a ", "b "}));
  before->clear(true, true);
  EXPECT_EQ(item->childCount(), 0);
}

TEST_F(TaskItemsTest, AGoalDeletedWhileItsRowIsOpenLeavesRowsWithoutListsOrTasks)
{
  add(TaskTreeWorld::goalList(goal, 0), QStringLiteral("a"));
  OvQGoalTaskItem *item = showGoalTask(72);
  item->setOpen(true);
  OvQGoalTaskListItem *before = item->childList(1);
  ASSERT_EQ(before->childCount(), 1);
  OvQTaskItem *taskRow = dynamic_cast<OvQTaskItem *>(before->child(0));

  // The goal is taken out of the map before it is destroyed, and queued deletions are run at once
  // so that the checks see the final state. The fixture's goal pointer must not be used from here
  // on.
  ASSERT_TRUE(world.map.takeObject(goal, false));
  goal->destroy();
  TaskTreeWorld::flushDeletes();
  EXPECT_EQ(before->taskList(), nullptr);
  // The rows outlive what they showed, so they must answer null instead of a dangling pointer; the
  // painting, closing and opening below run on such rows.
  EXPECT_EQ(taskRow->task(), nullptr);
  QtMessageCapture qt;
  (void)view->paintAll();
  // The list row is used again after this, which relies on closing to keep the rows as long as a
  // task row stands under one of them.
  view->collapseItem(item);
  view->expandItem(item);
  EXPECT_EQ(view->taskListOfItem(before), nullptr);
}

// Nested macros are filled while their rows are made, so the depth has to be bounded: a row at
// depth 8 is made but left without children.
TEST_F(TaskItemsTest, AMacroAtDepthEightIsNotFilledButFollowsLaterAdditions)
{
  // M0 holds M1 ... holds M9; every macro also holds a plain task.
  std::vector<OvQMacroTaskData *> macros;
  for (int depth = 0; depth < 10; ++depth)
  {
    OvQMacroTaskData *macro = world.macro(QStringLiteral("M%1").arg(depth));
    // The plain task goes in before the next macro, so row M7 shows "t7 " and then M8.
    macro->taskList(0)->append(TaskTreeWorld::plainTask(QStringLiteral("t%1").arg(depth)), false);
    if (!macros.empty())
    {
      ASSERT_TRUE(macros.back()->taskList(0)->append(macro, false));
    }
    macros.push_back(macro);
  }
  ASSERT_TRUE(routeList()->append(macros.front(), false));
  view->setTaskListData(routeList());

  std::vector<OvQTaskItem *> items;
  OvQTaskItem *item = view->findTopItem(macros.front());
  // Follows the single macro child of each row downwards and ends at the row that has none. M0 to
  // M8 give nine items; M9 has no row.
  while (item != nullptr)
  {
    items.push_back(item);
    OvQTaskItem *next = nullptr;
    for (int i = 0; i < item->childCount(); ++i)
      if (item->child(i)->type() == OvQTaskListView::MACRO_TASK_ITEM)
        next = static_cast<OvQTaskItem *>(item->child(i));
    item = next;
  }
  // Items down to depth 8 exist; the one at depth 8 is empty.
  ASSERT_EQ(items.size(), 9u);
  EXPECT_EQ(items[7]->depth(), 7);
  EXPECT_EQ(childTexts(items[7]), QStringList({"t7 ", "M8"}));
  OvQTaskItem *deep = items[8];
  EXPECT_EQ(deep->depth(), 8);
  EXPECT_EQ(deep->task(), macros[8]);
  EXPECT_EQ(deep->childCount(), 0);
  // Opening does not fill it either, although the macro holds t8 and M9.
  deep->setOpen(true);
  EXPECT_EQ(deep->childCount(), 0);

  // A task added later gets its row; removing a task that has none leaves
  // that row alone.
  add(macros[8]->taskList(0), QStringLiteral("late"));
  EXPECT_EQ(childTexts(deep), QStringList({"late "}));
  // The list now holds t8, M9 and "late", while the row has the single child "late". Index 0 is
  // t8, so removing the child at the same index would drop the wrong row; the child must be found
  // by its task.
  removeAt(macros[8]->taskList(0), 0);
  EXPECT_EQ(childTexts(deep), QStringList({"late "}));
  // With t8 gone, M9 is at index 0 and "late" at 1.
  removeAt(macros[8]->taskList(0), 1);
  EXPECT_EQ(deep->childCount(), 0);
}

TEST_F(TaskItemsTest, MacroRowsFollowTheirListInOrder)
{
  OvQMacroTaskData *macro = world.macro(QStringLiteral("M"));
  add(macro->taskList(0), QStringLiteral("b"));
  add(macro->taskList(0), QStringLiteral("d"));
  ASSERT_TRUE(routeList()->append(macro, false));
  view->setTaskListData(routeList());
  OvQTaskItem *item = view->findTopItem(macro);
  ASSERT_EQ(childTexts(item), QStringList({"b ", "d "}));

  ASSERT_TRUE(macro->taskList(0)->insert(0, TaskTreeWorld::plainTask(QStringLiteral("a")), true));
  // After "a" went in front the list is a, b, d, so index 2 puts "c" between "b" and "d".
  ASSERT_TRUE(macro->taskList(0)->insert(2, TaskTreeWorld::plainTask(QStringLiteral("c")), true));
  add(macro->taskList(0), QStringLiteral("e"));
  EXPECT_EQ(childTexts(item), QStringList({"a ", "b ", "c ", "d ", "e "}));
  removeAt(macro->taskList(0), 1);
  EXPECT_EQ(childTexts(item), QStringList({"a ", "c ", "d ", "e "}));
  macro->taskList(0)->clear(true, true);
  EXPECT_EQ(item->childCount(), 0);

  // A reference shows its macro's tasks and follows them the same way.
  add(macro->taskList(0), QStringLiteral("x"));
  OvQMacroRefTaskData *reference = new OvQMacroRefTaskData(macro);
  ASSERT_TRUE(routeList()->append(reference, true));
  OvQTaskItem *referenceItem = view->findTopItem(reference);
  ASSERT_NE(referenceItem, nullptr);
  EXPECT_EQ(referenceItem->rtti(), OvQTaskListView::MACRO_TASK_ITEM);
  EXPECT_EQ(childTexts(referenceItem), QStringList({"x "}));
  // One change to the macro's list must reach both rows that show it, the macro's own and the
  // reference's.
  add(macro->taskList(0), QStringLiteral("y"));
  EXPECT_EQ(childTexts(referenceItem), QStringList({"x ", "y "}));
  EXPECT_EQ(childTexts(item), QStringList({"x ", "y "}));
}

// A row inside a macro shows the parameter value after the name, while a top-level row shows the
// name alone. So the same kind of change alters the text of one and not of the other.
TEST_F(TaskItemsTest, RowTextsFollowNamesAndParameters)
{
  OvQMacroTaskData *macro = world.macro(QStringLiteral("M"));
  OvQTaskData *inner = add(macro->taskList(0), QStringLiteral("inner"), 3);
  ASSERT_TRUE(routeList()->append(macro, false));
  OvQTaskData *top = TaskTreeWorld::plainTask(QStringLiteral("top"), 5);
  ASSERT_TRUE(routeList()->append(top, false));
  view->setTaskListData(routeList());
  OvQTaskItem *macroItem = view->findTopItem(macro);
  OvQTaskItem *topItem = view->findTopItem(top);
  ASSERT_EQ(childTexts(macroItem), QStringList({"inner (3)"}));
  EXPECT_EQ(topItem->text(0), QStringLiteral("top"));

  inner->params()->front().setInt(7);
  // The value is written straight into the parameter; this call is what announces it to the view.
  inner->notifyParamsChanged(true);
  top->params()->front().setInt(9);
  top->notifyParamsChanged(true);
  EXPECT_EQ(childTexts(macroItem), QStringList({"inner (7)"}));
  EXPECT_EQ(topItem->text(0), QStringLiteral("top"));
  // A changed parameter is not a rename, so the view must not report one even though the text of
  // the inner row changed.
  EXPECT_TRUE(view->renamedTexts.isEmpty());

  ASSERT_TRUE(macro->setTaskName(QStringLiteral("Renamed"), true));
  EXPECT_EQ(macroItem->text(0), QStringLiteral("Renamed"));
  EXPECT_EQ(view->renamedTexts, QStringList({"0:Renamed"}));
}

TEST_F(TaskItemsTest, NamesFromTheMapAreShownAsPlainText)
{
  const QString markup = QStringLiteral("<b>x</b>");
  goal->setGoalName(markup);
  // Lets the events posted by the renaming run before rows are made from the goal.
  processPostedEvents();
  OvQRectData *object =
      world.addObject(QStringLiteral("Dock"), QStringLiteral("<i>dock</i>"), QStringLiteral("<u>at dock</u>"));
  OvQMacroTaskData *macro = world.macro(QStringLiteral("<font color=red>m</font>"));
  ASSERT_TRUE(routeList()->append(macro, false));
  ASSERT_TRUE(routeList()->append(world.objectTask(object), false));
  OvQGoalTaskItem *item = showGoalTask(85 | OvQTaskListView::ALWAYS_SHOW_GOAL_LISTS);
  item->setOpen(true);
  // Index 1 is the object's task: the macro was appended before it and showGoalTask() added the
  // goal task after it.
  OvQTaskItem *coordItem = view->findTopItem(routeList()->taskAt(1));
  coordItem->setOpen(true);

  EXPECT_EQ(item->text(0), markup);
  // The own row puts "goto " before the name, while the goal row itself shows the name alone; the
  // markup must come through unchanged in both.
  EXPECT_EQ(item->goalItem()->text(0), QStringLiteral("goto <b>x</b>"));
  EXPECT_EQ(view->findTopItem(macro)->text(0), QStringLiteral("<font color=red>m</font>"));
  EXPECT_EQ(coordItem->text(0), QStringLiteral("<i>dock</i>"));
  EXPECT_EQ(coordItem->child(0)->text(0), QStringLiteral("<u>at dock</u>"));
  // No row hands a name to the tool tip, where it could be taken for markup.
  for (QTreeWidgetItem *row : {static_cast<QTreeWidgetItem *>(item), static_cast<QTreeWidgetItem *>(item->goalItem()),
                               static_cast<QTreeWidgetItem *>(coordItem), coordItem->child(0)})
    EXPECT_FALSE(row->data(0, Qt::ToolTipRole).isValid()) << row->text(0).toStdString();
}

// Unlike a goal row under flags 85, an open coordinate row keeps the row of a list that has run
// empty. When the object gets a new set of lists, the rows are replaced.
TEST_F(TaskItemsTest, CoordinateRowsShowTheObjectsListsAndFollowThem)
{
  OvQRectData *object =
      world.addObject(QStringLiteral("Dock"), QStringLiteral("dock1"), QStringLiteral("at dock"));
  add(object->taskList(0), QStringLiteral("charge"));
  OvQCoordTaskData *task = world.objectTask(object);
  ASSERT_TRUE(routeList()->append(task, false));
  view->setTaskListData(routeList());
  OvQCoordTaskItem *item = dynamic_cast<OvQCoordTaskItem *>(view->findTopItem(task));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(0), QStringLiteral("dock1"));
  EXPECT_EQ(item->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  // As with goal rows, the open box is there before any child is made.
  EXPECT_EQ(item->childCount(), 0);

  view->expandItem(item);
  ASSERT_EQ(childTexts(item), QStringList({"at dock"}));
  OvQCoordTaskListItem *row = item->childList(0);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->isExpanded());
  EXPECT_EQ(row->rtti(), OvQTaskListView::COORD_TASK_LIST_ITEM);
  EXPECT_EQ(row->taskDepth(), 1);
  EXPECT_EQ(row->coordData(), object);
  EXPECT_EQ(childTexts(row), QStringList({"charge "}));

  add(object->taskList(0), QStringLiteral("wait"));
  EXPECT_EQ(childTexts(row), QStringList({"charge ", "wait "}));
  removeAt(object->taskList(0), 0);
  // The first removal moved "wait" to index 0, so the same call takes it out and leaves the list
  // empty.
  removeAt(object->taskList(0), 0);
  // The row of an emptied list stays.
  EXPECT_EQ(childTexts(item), QStringList({"at dock"}));
  EXPECT_EQ(row->childCount(), 0);

  // New lists of the object: the rows are made again, at once as it is open.
  ASSERT_TRUE(object->setTaskListInfo(2, QStringList({"Tasks", "Later"}),
                                      QStringList({"at dock", "after docking"}), QStringList()));
  // The old list row has been replaced, so the pointer taken earlier is stale and rows must be
  // fetched through childList() again.
  EXPECT_EQ(item->taskListCount(), 2);
  EXPECT_EQ(childTexts(item), QStringList({"at dock", "after docking"}));
  add(object->taskList(1), QStringLiteral("undock"));
  EXPECT_EQ(childTexts(item->childList(1)), QStringList({"undock "}));
}

TEST_F(TaskItemsTest, SortedRowsPutSpecialMacrosFirstAndObjectsHiddenByDefaultLast)
{
  world.registerType(QStringLiteral("Shown"), OvQMapPrototypeMgr::DEFAULT_ON);
  world.registerType(QStringLiteral("Hidden"), OvQMapPrototypeMgr::DEFAULT_OFF);
  // Made without TASK_LIST_ORDERED, so the view sorts the rows instead of keeping the list's
  // order.
  OvQTaskListData shown(QStringLiteral("shown"), 0, -1);
  OvQRectData *hidden = world.addObject(QStringLiteral("Hidden"), QStringLiteral("a hidden"), QStringLiteral("l"));
  OvQRectData *visible = world.addObject(QStringLiteral("Shown"), QStringLiteral("b shown"), QStringLiteral("l"));
  ASSERT_TRUE(shown.append(world.objectTask(hidden), false));
  ASSERT_TRUE(shown.append(world.objectTask(visible), false));
  ASSERT_TRUE(shown.append(TaskTreeWorld::plainTask(QStringLiteral("alpha")), false));
  OvQMacroTaskData *kept2 = world.macro(QStringLiteral("y kept"));
  OvQMacroTaskData *kept1 = world.macro(QStringLiteral("z kept"));
  // Macros that are not sortable go to the front and keep their order in the list: "z kept" was
  // appended first and stays ahead of "y kept".
  kept1->setSortable(false);
  kept2->setSortable(false);
  ASSERT_TRUE(shown.append(kept1, false));
  ASSERT_TRUE(shown.append(kept2, false));
  ASSERT_TRUE(shown.append(world.macro(QStringLiteral("beta")), false));

  view->setTaskListData(&shown);
  // By name "a hidden" would come before "b shown"; being hidden by default puts it after. It is
  // last among the objects only, as the sortable macro "beta" follows them.
  EXPECT_EQ(topTexts(*view), QStringList({"z kept", "y kept", "alpha", "b shown", "a hidden", "beta"}));
}

TEST_F(TaskItemsTest, InvalidTasksAreStruckThroughAndInactiveOnesGrey)
{
  OvQTaskData *invalid = TaskTreeWorld::plainTask(QStringLiteral("invalid"));
  invalid->setValid(false);
  OvQTaskData *inactive = TaskTreeWorld::plainTask(QStringLiteral("inactive"));
  inactive->setActive(false);
  OvQTaskData *fine = TaskTreeWorld::plainTask(QStringLiteral("fine"));
  for (OvQTaskData *task : {invalid, inactive, fine})
    ASSERT_TRUE(routeList()->append(task, false));
  view->setTaskListData(routeList());
  view->show();
  auto painted = view->paintAll();
  EXPECT_EQ(painted[view->findTopItem(inactive)].textColor, greyText());
  EXPECT_NE(painted[view->findTopItem(fine)].textColor, greyText());

  // The recorded paint data is used for the text colour; the line through an invalid row is looked
  // for in the real pixels.
  const QImage image = view->viewport()->grab().toImage();
  auto middleRight = [&](OvQTaskData *task) {
    const QRect rect = view->visualItemRect(view->findTopItem(task));
    // Samples the row at half its height, close to the right edge and away from the short name,
    // where a line across the whole row shows but the text does not.
    return image.pixelColor(rect.right() - 4, rect.top() + rect.height() / 2);
  };
  EXPECT_EQ(middleRight(invalid), QColor(255, 0, 0));
  EXPECT_NE(middleRight(fine), QColor(255, 0, 0));
}

} // namespace
