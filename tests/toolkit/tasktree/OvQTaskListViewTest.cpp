/*
 * Drives a task list view with real task lists, goals and macros and checks its rows, texts,
 * depths, selection, renaming and painting. The usual path is to fill a list, attach it with
 * setTaskListData(), then change the list with its notices on and read the view's items back.
 * Selection notices and deferred deletions travel through the event queue, so tests run the posted
 * events before they check those effects. Failed asserts in the view are expected as captured log
 * messages, with the call returning normally afterwards. Lists and tasks deleted while shown are
 * covered too, since the view must survive them.
 */
#include "OvQCoordTaskItem.h"
#include "OvQGoalTaskItem.h"
#include "OvQGoalTaskListItem.h"
#include "OvQMacroTaskItem.h"
#include "OvQTaskListView.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TaskTreeWorld.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{

const QString TREE_ASSERT = QStringLiteral("ASSERT: \"");

/// An unordered list of plain tasks (like the robot's task list), shown by a
/// view over the world's map.
class TaskListViewTest : public ::testing::Test
{
protected:
  // The view is given the address of the world's map here, so the world has to be complete before
  // this initializer runs.
  TaskListViewTest()
    : list(std::make_unique<OvQTaskListData>(QStringLiteral("Tasks"), OvQTaskListData::TASK_LIST_UNIQUE_NAMES, 0)),
      view(std::make_unique<RecordingTaskListView>(&world.map))
  {
  }
  // Runs before the members are destroyed, so the order of teardown is fixed here and the world is
  // still alive for the final flush.
  void TearDown() override
  {
    // The view goes first, so it never sees its list die during a normal teardown; that situation
    // has its own test.
    view.reset();
    list.reset();
    // Objects released through deferred deletion would otherwise linger past the test, because no
    // event loop runs here to collect them.
    TaskTreeWorld::flushDeletes();
  }

  // Appends a new plain task and hands it back so the test can find its row or remove it. With
  // emitSignal false the list changes silently, which suits filling it before a view is attached.
  // A refused append fails the test but still returns the task.
  OvQTaskData *append(OvQTaskListData *to, const QString &name, bool emitSignal = true)
  {
    OvQTaskData *task = TaskTreeWorld::plainTask(name);
    EXPECT_TRUE(to->append(task, emitSignal));
    return task;
  }

  // Must stay declared before the list and the view: members are built in this order and destroyed
  // in reverse, and the view points into the world's map.
  TaskTreeWorld world;
  std::unique_ptr<OvQTaskListData> list;
  std::unique_ptr<RecordingTaskListView> view;
};

TEST_F(TaskListViewTest, StartsEmptyWithTheDocumentedSettings)
{
  EXPECT_EQ(view->taskListData(), nullptr);
  EXPECT_EQ(view->mapData(), &world.map);
  EXPECT_FALSE(view->isEditable());
  EXPECT_EQ(view->depthLimit(), 0);
  EXPECT_EQ(view->defaultItemFlags(), 8);
  EXPECT_TRUE(view->showAllTasks());
  EXPECT_FALSE(view->selectNewItems());
  EXPECT_FALSE(view->isRenaming());
  EXPECT_EQ(view->lastCreatedItem(), nullptr);
  EXPECT_EQ(view->columnCount(), 1);
  EXPECT_TRUE(view->rootIsDecorated());
  EXPECT_EQ(view->topLevelItemCount(), 0);
}

// Attaching the list already shown must not rebuild the rows, or item pointers held by callers
// would dangle.
TEST_F(TaskListViewTest, AttachingTheSameListKeepsItsItemsAndNullEmptiesTheView)
{
  append(list.get(), QStringLiteral("b"));
  append(list.get(), QStringLiteral("a"));
  view->setTaskListData(list.get());
  ASSERT_EQ(view->topLevelItemCount(), 2);
  // Kept to compare by address: equal texts alone could not tell a kept item from a rebuilt one.
  QTreeWidgetItem *first = view->topLevelItem(0);

  view->setTaskListData(list.get());
  EXPECT_EQ(view->topLevelItem(0), first);
  EXPECT_EQ(view->topItems().size(), 2);

  view->setTaskListData(nullptr);
  EXPECT_EQ(view->topLevelItemCount(), 0);
  EXPECT_TRUE(view->topItems().isEmpty());
  EXPECT_EQ(view->lastCreatedItem(), nullptr);
  // Detached: the list's changes no longer reach the view.
  append(list.get(), QStringLiteral("c"));
  EXPECT_EQ(view->topLevelItemCount(), 0);
}

// Both cases make the same calls on the same names, so the list's ordered flag alone decides
// whether positions or names determine the rows.
TEST_F(TaskListViewTest, OrderedListsKeepTheirOrderAndUnorderedListsAreSorted)
{
  struct Case
  {
    int flags;
    QStringList expectedAfterFill;
    // For the ordered case, "m" at 0 gives m, delta, bravo, echo, charlie; "a" at 3 then lands
    // between bravo and echo, and "z" goes last. The unordered case ignores those positions and
    // sorts by name.
    QStringList expectedAfterAdds;
  };
  // Added: "m" at 0, "a" at 3, "z" at the end.
  const Case cases[] = {
      {OvQTaskListData::TASK_LIST_ORDERED,
       {"delta", "bravo", "echo", "charlie"},
       {"m", "delta", "bravo", "a", "echo", "charlie", "z"}},
      {0, {"bravo", "charlie", "delta", "echo"}, {"a", "bravo", "charlie", "delta", "echo", "m", "z"}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.flags);
    OvQTaskListData shown(QStringLiteral("Shown"), c.flags, -1);
    for (const char *name : {"delta", "bravo", "echo", "charlie"})
      append(&shown, QString::fromLatin1(name), false);
    view->setTaskListData(&shown);
    // Column -1 means no sorting in Qt, which keeps the list's own order; the unordered list sorts
    // by column 0, the task text.
    EXPECT_EQ(view->sortColumn(), c.flags != 0 ? -1 : 0);
    EXPECT_EQ(topTexts(*view), c.expectedAfterFill);
    // Checked twice because the item order and the order laid out on screen are separate answers:
    // the second one is read from each row's rectangle.
    EXPECT_EQ(shownTopTexts(*view), c.expectedAfterFill);

    ASSERT_TRUE(shown.insert(0, TaskTreeWorld::plainTask(QStringLiteral("m")), true));
    ASSERT_TRUE(shown.insert(3, TaskTreeWorld::plainTask(QStringLiteral("a")), true));
    append(&shown, QStringLiteral("z"));
    EXPECT_EQ(topTexts(*view), c.expectedAfterAdds);
    EXPECT_EQ(shownTopTexts(*view), c.expectedAfterAdds);
    // Four filled rows plus three added ones; the view's own record of top items must keep pace
    // with the tree.
    EXPECT_EQ(view->topItems().size(), 7);
    // The list is local to this pass while the view lives on, so it is detached before it goes out
    // of scope and the next pass starts with no rows.
    view->setTaskListData(nullptr);
  }
}

TEST_F(TaskListViewTest, RemovalsFollowTheListAndClearingTheListClearsTheView)
{
  append(list.get(), QStringLiteral("a"));
  OvQTaskData *b = append(list.get(), QStringLiteral("b"));
  append(list.get(), QStringLiteral("c"));
  view->setTaskListData(list.get());

  // The removal notice goes out while the task still exists. The list then no longer holds the
  // task, so the test deletes it.
  ASSERT_TRUE(list->remove(b, true));
  delete b;
  EXPECT_EQ(topTexts(*view), QStringList({"a", "c"}));
  EXPECT_EQ(view->topItems().size(), 2);
  for (OvQTaskItem *item : view->topItems())
    EXPECT_NE(item->task(), nullptr);

  list->clear(true, true);
  EXPECT_EQ(view->topLevelItemCount(), 0);
  EXPECT_TRUE(view->topItems().isEmpty());
}

// Calls the removal handler directly with odd arguments. Index -1 without a name empties the view,
// while a name and index that contradict each other, such as "a" with -1, must leave both rows and
// log a message.
TEST_F(TaskListViewTest, RemovalNoticesWithAnEmptyNameOrANegativeIndexOnlyClearOrLog)
{
  struct Case
  {
    QString taskName;
    int taskIndex;
    int itemsLeft;
    bool logsInvalidCombination;
  };
  const Case cases[] = {
      {QString(), -1, 0, false},
      {QStringLiteral(""), 0, 2, true},
      {QStringLiteral("a"), -1, 2, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.taskIndex);
    OvQTaskListData shown(QStringLiteral("Shown"), OvQTaskListData::TASK_LIST_ORDERED, -1);
    append(&shown, QStringLiteral("a"), false);
    append(&shown, QStringLiteral("b"), false);
    view->setTaskListData(&shown);
    // Created anew in each pass, so a message logged by one case cannot satisfy the next.
    QtMessageCapture qt;
    // The list itself still holds both tasks, so any row that disappears does so because of this
    // call alone.
    view->handleAboutToRemoveTask(QStringLiteral("Shown"), c.taskName, c.taskIndex);
    EXPECT_EQ(view->topLevelItemCount(), c.itemsLeft);
    EXPECT_EQ(view->topItems().size(), c.itemsLeft);
    EXPECT_EQ(qt.contains(QStringLiteral(
                  "OvQTaskListView::handleAboutToRemoveTask() invalid task name/index combination")),
              c.logsInvalidCombination);
    view->setTaskListData(nullptr);
  }
}

TEST_F(TaskListViewTest, NoticesWithoutAListOrOutOfRangeAssertAndChangeNothing)
{
  QtMessageCapture qt;
  view->handleTaskAdded(QStringLiteral("Tasks"), QStringLiteral("a"), 0);
  view->handleAboutToRemoveTask(QStringLiteral("Tasks"), QStringLiteral("a"), 0);
  EXPECT_TRUE(qt.contains(
      QStringLiteral("ASSERT: \"(myTaskListPtr) && (taskIndex >= 0) && (taskIndex < myTaskListPtr->count())\"")));
  EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"myTaskListPtr\"")));

  append(list.get(), QStringLiteral("a"));
  view->setTaskListData(list.get());
  qt.clear();
  // With one task the valid indexes are just 0, so 1 is the first value out of range; it must not
  // create a row.
  view->handleTaskAdded(QStringLiteral("Tasks"), QStringLiteral("x"), 1);
  EXPECT_EQ(view->topLevelItemCount(), 1);
  EXPECT_EQ(view->topItemAt(1), nullptr);
  EXPECT_EQ(view->topItemAt(-1), nullptr);
  // One message for index 1 and one for -1; the clear() above keeps earlier messages out of the
  // count.
  EXPECT_EQ(qt.count(QStringLiteral("ASSERT: \"(index >= 0) && (index < childCount())\"")), 2);
  EXPECT_EQ(view->topItemAt(0), view->topLevelItem(0));
}

// Selection changes are gathered and reported once per pass of the event queue, so listeners do
// not have to react to every row of a bulk change.
TEST_F(TaskListViewTest, TenSelectionsInOnePassGiveOneNotice)
{
  for (int i = 0; i < 10; ++i)
    append(list.get(), QStringLiteral("task%1").arg(i));
  view->setSelectionMode(QAbstractItemView::MultiSelection);
  view->setTaskListData(list.get());
  // Drains anything queued by the attachment before the spy exists, so the counts below start from
  // zero.
  processPostedEvents();
  // The empty qOverload picks the signal without arguments, since Qt's tree view has a
  // selectionChanged with two arguments as well.
  QSignalSpy notices(view.get(), qOverload<>(&OvQTaskListView::selectionChanged));

  for (OvQTaskItem *item : view->topItems())
    item->setSelected(true);
  // Nothing may be emitted from inside setSelected(); the notice waits for the queue.
  EXPECT_EQ(notices.count(), 0);
  processPostedEvents();
  EXPECT_EQ(notices.count(), 1);
  EXPECT_EQ(view->selectedItems().size(), 10);

  // The next pass reports again, deselections included.
  view->topItems().first()->setSelected(false);
  view->topItems().last()->setSelected(false);
  processPostedEvents();
  EXPECT_EQ(notices.count(), 2);
  // A pass without any change must stay silent, which shows the pending mark was reset by the last
  // notice.
  processPostedEvents();
  EXPECT_EQ(notices.count(), 2);

  // A removed item leaves the selection in the same way.
  std::unique_ptr<OvQTaskData> removed(list->taskAt(4));
  // The row for task4 is still selected at this point, so taking it out changes the selection. The
  // unique_ptr above deletes the task once the list has let it go.
  ASSERT_TRUE(list->removeAt(4, true));
  processPostedEvents();
  EXPECT_EQ(notices.count(), 3);
}

TEST_F(TaskListViewTest, NewItemsAreSelectedWhenAskedAndInvalidTasksHiddenWhenNotAllShown)
{
  OvQTaskData *valid = append(list.get(), QStringLiteral("valid"));
  OvQTaskData *invalid = append(list.get(), QStringLiteral("invalid"));
  // Set before the list is attached, so the row is hidden as it is created rather than by a later
  // update.
  invalid->setValid(false);
  view->setSelectionMode(QAbstractItemView::MultiSelection);
  view->setSelectNewItems(true);
  view->setShowAllTasks(false);
  view->setTaskListData(list.get());

  OvQTaskItem *validItem = view->findTopItem(valid);
  OvQTaskItem *invalidItem = view->findTopItem(invalid);
  ASSERT_NE(validItem, nullptr);
  ASSERT_NE(invalidItem, nullptr);
  // Hidden rows remain items of the view and can still be looked up; they are merely not displayed
  // or selected.
  EXPECT_TRUE(view->topItems().contains(invalidItem));
  EXPECT_TRUE(invalidItem->isHidden());
  EXPECT_FALSE(invalidItem->isSelected());
  EXPECT_FALSE(validItem->isHidden());
  EXPECT_TRUE(validItem->isSelected());

  // Kept hidden and selected when a later insertion moves rows about.
  ASSERT_TRUE(list->insert(0, TaskTreeWorld::plainTask(QStringLiteral("aaa")), true));
  // Looked up again by task rather than through the old pointers, so the check holds for whichever
  // item now stands for it.
  EXPECT_TRUE(view->findTopItem(invalid)->isHidden());
  EXPECT_TRUE(view->findTopItem(valid)->isSelected());
  EXPECT_EQ(view->lastCreatedItem()->text(0), QStringLiteral("aaa"));
}

TEST_F(TaskListViewTest, AFilterMarksTopItemsAvailableAndPaintsTheOthersGrey)
{
  // Accepts names starting with a lowercase "k", so "keep" passes and "drop" does not.
  class NameFilter : public OvQTaskListView::TaskFilter
  {
  public:
    bool isTaskAvailable(OvQTaskData *task) override { return task->taskName().startsWith('k'); }
  };
  append(list.get(), QStringLiteral("keep"));
  append(list.get(), QStringLiteral("drop"));
  view->setTaskListData(list.get());
  NameFilter filter;
  view->setTaskFilter(&filter);
  EXPECT_EQ(view->taskFilter(), &filter);
  EXPECT_FALSE(view->isApplyingFilter());
  OvQTaskItem *keep = view->findTopItem(list->taskAt(0));
  OvQTaskItem *drop = view->findTopItem(list->taskAt(1));
  EXPECT_TRUE(keep->isAvailable());
  EXPECT_FALSE(drop->isAvailable());
  // The filter does not take items out of the view.
  EXPECT_EQ(view->topItems().size(), 2);

  view->show();
  auto painted = view->paintAll();
  // Availability reaches the screen as the text colour in the style option, which the recording
  // view notes for each row it paints.
  EXPECT_EQ(painted[drop].textColor, greyText());
  EXPECT_NE(painted[keep].textColor, greyText());

  // The filter is a local object and the view outlives this test body, so it must be taken off
  // before the function ends. Doing so also makes every row available again.
  view->setTaskFilter(nullptr);
  EXPECT_TRUE(drop->isAvailable());
}

// Depth in the special list depends on the kind of row: its macros count as one level down
// although they are top-level items, while an object's task starts at 0.
TEST_F(TaskListViewTest, TheSpecialListStartsItsRowsOneDeeper)
{
  OvQTaskListData *special = world.map.taskList(OvQMapData::SPECIAL_TASK_LIST);
  OvQRectData *object = world.addObject(QStringLiteral("Dock"), QStringLiteral("dock1"), QStringLiteral("at dock"));
  ASSERT_TRUE(special->append(world.objectTask(object), false));
  view->setDefaultItemFlags(OvQTaskListView::SHOW_FILLED_GOAL_LISTS);
  view->setTaskListData(special);
  // Two special macros that the map provides plus the object's task appended above.
  ASSERT_EQ(view->topLevelItemCount(), 3);
  // The two special macros keep their order and stand one deeper; the
  // object's task does not.
  EXPECT_EQ(topTexts(*view).mid(0, 2), QStringList({"Before every goal", "After every goal"}));
  for (OvQTaskItem *item : view->topItems())
  {
    SCOPED_TRACE(item->text(0).toStdString());
    EXPECT_EQ(item->taskDepth(), item->rtti() == OvQTaskListView::COORD_TASK_ITEM ? 0 : 1);
    EXPECT_EQ(view->taskDepthOf(item), item->taskDepth());
  }
}

TEST_F(TaskListViewTest, RenamingHappensOnlyOnAnEditableViewAndTheBoxRefusesTheInfoLineCharacters)
{
  OvQTaskListData macros(QStringLiteral("Macros"), OvQTaskListData::TASK_LIST_UNIQUE_NAMES, 3);
  OvQMacroTaskData *macro = world.macro(QStringLiteral("Patrol"));
  ASSERT_TRUE(macros.append(macro, false));
  ASSERT_TRUE(macros.append(TaskTreeWorld::plainTask(QStringLiteral("beep")), false));

  // Not editable: nothing opens and the view is never renaming.
  view->setTaskListData(&macros);
  view->show();
  // Even a direct request is ignored while the view is not editable, so the renaming state cannot
  // get stuck on.
  view->setRenaming(true);
  EXPECT_FALSE(view->isRenaming());
  OvQTaskItem *item = view->findTopItem(macro);
  item->startRename(0);
  EXPECT_FALSE(item->isRenaming());
  EXPECT_EQ(view->viewport()->findChild<QLineEdit *>(QStringLiteral("qt_renamebox")), nullptr);

  // Detaching first forces the rows to be built again under the new setting, since attaching the
  // same list again would keep the old items.
  view->setTaskListData(nullptr);
  view->setEditable(true);
  view->setTaskListData(&macros);
  // The earlier pointer died with the detached rows, so the item has to be fetched anew.
  item = view->findTopItem(macro);
  // A plain task is not renamable.
  OvQTaskItem *plain = view->findTopItem(macros.taskAt(1));
  plain->startRename(0);
  EXPECT_FALSE(plain->isRenaming());
  EXPECT_FALSE(view->isRenaming());

  QSignalSpy renamed(view.get(), &OvQTaskListView::itemRenamed);
  item->startRename(0);
  ASSERT_TRUE(item->isRenaming());
  EXPECT_TRUE(view->isRenaming());
  // The edit box is found by its object name among the viewport's children; changing that name
  // breaks the rename tests.
  QLineEdit *box = view->viewport()->findChild<QLineEdit *>(QStringLiteral("qt_renamebox"));
  ASSERT_NE(box, nullptr);
  // Selecting the old text makes the typed characters replace "Patrol" instead of being added to
  // it.
  box->selectAll();
  // The characters # ; % and the double quote are dropped as they are typed, while the space is
  // kept, giving "abcde f".
  QTest::keyClicks(box, QStringLiteral("a#b;c%d\"e f"));
  EXPECT_EQ(box->text(), QStringLiteral("abcde f"));

  // While renaming, selection and the current item stay where they are.
  plain->setSelected(true);
  // A selection or current-item change during editing could pull the focus away from the row being
  // renamed, so both are refused until the rename ends.
  EXPECT_FALSE(plain->isSelected());
  view->setCurrentItem(plain);
  EXPECT_NE(view->currentItem(), plain);

  QTest::keyClick(box, Qt::Key_Return);
  processPostedEvents();
  // The text passes through acceptRename() first, where the recording view notes it; the signal
  // follows because the name was accepted.
  EXPECT_EQ(view->offeredNames, QStringList({"abcde f"}));
  EXPECT_FALSE(item->isRenaming());
  EXPECT_FALSE(view->isRenaming());
  ASSERT_EQ(renamed.count(), 1);
  EXPECT_EQ(renamed.at(0).at(2).toString(), QStringLiteral("abcde f"));
  // The view changes no data: the task keeps its name until a subclass
  // renames it.
  EXPECT_EQ(macro->taskName(), QStringLiteral("Patrol"));
  view->setCurrentItem(plain);
  EXPECT_EQ(view->currentItem(), plain);
}

// Escape must end the rename without offering the typed text to acceptRename(), and the row must
// show the task's name again.
TEST_F(TaskListViewTest, ACancelledRenamePutsTheTaskTextBackAndIsReported)
{
  OvQTaskListData macros(QStringLiteral("Macros"), OvQTaskListData::TASK_LIST_UNIQUE_NAMES, 3);
  OvQMacroTaskData *macro = world.macro(QStringLiteral("Patrol"));
  ASSERT_TRUE(macros.append(macro, false));
  view->setEditable(true);
  view->setTaskListData(&macros);
  view->show();
  OvQTaskItem *item = view->findTopItem(macro);
  QSignalSpy cancelled(view.get(), &OvQTaskListView::itemRenameCancelled);

  item->startRename(0);
  QLineEdit *box = view->viewport()->findChild<QLineEdit *>(QStringLiteral("qt_renamebox"));
  ASSERT_NE(box, nullptr);
  QTest::keyClicks(box, QStringLiteral("xyz"));
  QTest::keyClick(box, Qt::Key_Escape);
  processPostedEvents();
  ASSERT_EQ(cancelled.count(), 1);
  // The signal carries a base-class pointer, and a QVariant only gives back the type it stores,
  // hence the cast for the comparison.
  EXPECT_EQ(cancelled.at(0).at(0).value<QTreeWidgetItem *>(), static_cast<QTreeWidgetItem *>(item));
  EXPECT_FALSE(item->isRenaming());
  EXPECT_FALSE(view->isRenaming());
  EXPECT_EQ(item->text(0), QStringLiteral("Patrol"));
  EXPECT_TRUE(view->offeredNames.isEmpty());
}

// Removing a row with an open edit box must also end the renaming state. If it stayed on, the view
// would go on refusing every selection.
TEST_F(TaskListViewTest, ARowDeletedWhileRenamingLeavesTheViewFree)
{
  OvQTaskListData macros(QStringLiteral("Macros"), OvQTaskListData::TASK_LIST_UNIQUE_NAMES, 3);
  OvQMacroTaskData *macro = world.macro(QStringLiteral("Patrol"));
  ASSERT_TRUE(macros.append(macro, false));
  ASSERT_TRUE(macros.append(TaskTreeWorld::plainTask(QStringLiteral("beep")), false));
  view->setEditable(true);
  view->setTaskListData(&macros);
  view->show();
  view->findTopItem(macro)->startRename(0);
  ASSERT_TRUE(view->isRenaming());

  ASSERT_TRUE(macros.remove(macro, true));
  delete macro;
  processPostedEvents();
  EXPECT_FALSE(view->isRenaming());
  // The plain task has moved up to index 0 now that the macro is gone.
  OvQTaskItem *plain = view->findTopItem(macros.taskAt(0));
  plain->setSelected(true);
  EXPECT_TRUE(plain->isSelected());
}

TEST_F(TaskListViewTest, ItemNavigationAnswersForEveryKindOfRow)
{
  OvQGoalData *goal = world.addGoal(QStringLiteral("G1"));
  OvQTaskListData route(QStringLiteral("route"), OvQTaskListData::TASK_LIST_ORDERED, -1);
  OvQMacroTaskData *macro = world.macro(QStringLiteral("M"));
  // The value 3 becomes a parameter of the task, and the row then reads "inner (3)"; a task
  // without parameters reads as its name and a trailing space.
  macro->taskList(0)->append(TaskTreeWorld::plainTask(QStringLiteral("inner"), 3), false);
  ASSERT_TRUE(route.append(macro, false));
  OvQGoalTaskData *gotoTask = world.gotoTask(goal);
  ASSERT_TRUE(route.append(gotoTask, false));
  TaskTreeWorld::goalList(goal, 0)->append(TaskTreeWorld::plainTask(QStringLiteral("before")), false);
  view->setTaskListData(&route);

  QTreeWidgetItem *macroItem = view->topItemAt(0);
  QTreeWidgetItem *goalItem = view->topItemAt(1);
  ASSERT_EQ(macroItem->type(), OvQTaskListView::MACRO_TASK_ITEM);
  ASSERT_EQ(goalItem->type(), OvQTaskListView::GOAL_TASK_ITEM);
  // Opened before its children are examined; the two rows expected are the goal's before list and
  // after list.
  static_cast<OvQTaskItem *>(goalItem)->setOpen(true);
  ASSERT_EQ(goalItem->childCount(), 2);
  QTreeWidgetItem *beforeRow = goalItem->child(0);
  ASSERT_EQ(beforeRow->type(), OvQTaskListView::GOAL_TASK_LIST_ITEM);

  EXPECT_EQ(view->childItemAt(macroItem, 0)->text(0), QStringLiteral("inner (3)"));
  EXPECT_EQ(view->childItemAt(goalItem, 0), beforeRow);
  EXPECT_EQ(view->childItemAt(beforeRow, 0)->text(0), QStringLiteral("before "));
  EXPECT_EQ(view->childItemAt(beforeRow, 1), nullptr);
  EXPECT_EQ(view->childItemAt(macroItem, -1), nullptr);
  EXPECT_EQ(view->childItemAt(nullptr, 0), nullptr);

  EXPECT_EQ(view->taskListOfItem(macroItem), macro->taskList(0));
  EXPECT_EQ(view->taskListOfItem(beforeRow), TaskTreeWorld::goalList(goal, 0));
  // The goal's tasks hang under its two list rows, so the goal row itself has no single list to
  // answer with.
  EXPECT_EQ(view->taskListOfItem(goalItem), nullptr);

  EXPECT_EQ(view->siblingIndex(goalItem), 1);
  EXPECT_EQ(view->siblingIndex(goalItem->child(1)), 1);
  EXPECT_EQ(view->previousSibling(goalItem), macroItem);
  EXPECT_EQ(view->previousSibling(macroItem), nullptr);
  EXPECT_EQ(view->lastChild(goalItem), goalItem->child(1));
  EXPECT_EQ(view->lastChild(view->childItemAt(macroItem, 0)), nullptr);

  EXPECT_EQ(view->taskDepthOf(goalItem), 0);
  EXPECT_EQ(view->taskDepthOf(beforeRow), 1);
  // Each level adds one: the goal task is at 0, its list row at 1 and the task inside that list at
  // 2.
  EXPECT_EQ(view->taskDepthOf(beforeRow->child(0)), 2);
  QTreeWidgetItem stranger;
  // An item that is not part of the view has no depth, and -1 tells that apart from a top-level 0.
  EXPECT_EQ(view->taskDepthOf(&stranger), -1);

  QtMessageCapture qt;
  EXPECT_EQ(view->taskDepthOf(nullptr), -1);
  EXPECT_EQ(view->siblingIndex(nullptr), -1);
  EXPECT_EQ(view->previousSibling(nullptr), nullptr);
  EXPECT_EQ(view->lastChild(nullptr), nullptr);
  EXPECT_EQ(view->taskListOfItem(nullptr), nullptr);
  // Five calls with null, one message each. The childItemAt() call with null came before the
  // capture started and is not counted.
  EXPECT_EQ(qt.count(QStringLiteral("ASSERT: \"item != NULL\"")), 5);
}

TEST_F(TaskListViewTest, AGoalTaskWithoutItsGoalGetsAnItemOnlyOnAnEditableView)
{
  OvQGoalData *goal = world.addGoal(QStringLiteral("gone"));
  OvQGoalTaskData *orphan = world.gotoTask(goal);
  OvQTaskListData route(QStringLiteral("route"), OvQTaskListData::TASK_LIST_ORDERED, -1);
  ASSERT_TRUE(route.append(orphan, false));
  append(&route, QStringLiteral("after"), false);
  // Taken out of the map and destroyed while the task still refers to it; the flush below
  // completes the deferred deletion, after which the task reports no goal.
  ASSERT_TRUE(world.map.takeObject(goal, false));
  goal->destroy();
  TaskTreeWorld::flushDeletes();
  ASSERT_EQ(orphan->goalData(), nullptr);

  view->setTaskListData(&route);
  // The orphan is skipped without disturbing its neighbour, so the rows no longer match the list's
  // indexes one to one.
  EXPECT_EQ(topTexts(*view), QStringList({"after"}));

  view->setTaskListData(nullptr);
  view->setEditable(true);
  // The same list gives two rows now, because whether an orphan gets an item is decided when the
  // rows are built.
  view->setTaskListData(&route);
  EXPECT_EQ(view->topLevelItemCount(), 2);
  EXPECT_EQ(view->topLevelItem(0)->type(), OvQTaskListView::GOAL_TASK_ITEM);
}

TEST_F(TaskListViewTest, AListDeletedWhileShownIsDroppedAndItsTasksAreNeverRead)
{
  auto shown = std::make_unique<OvQTaskListData>(QStringLiteral("Shown"), OvQTaskListData::TASK_LIST_ORDERED, -1);
  OvQMacroTaskData *macro = world.macro(QStringLiteral("M"));
  macro->taskList(0)->append(TaskTreeWorld::plainTask(QStringLiteral("inner")), false);
  ASSERT_TRUE(shown->append(macro, false));
  append(shown.get(), QStringLiteral("plain"), false);
  view->setTaskListData(shown.get());
  view->show();
  ASSERT_EQ(view->topLevelItemCount(), 2);

  // Painting rows whose view has no list is reported as it happens.
  QtMessageCapture qt;
  // The list dies without the view being detached first, so the view has to drop its pointer and
  // those of the items by itself.
  shown.reset();
  TaskTreeWorld::flushDeletes();
  EXPECT_EQ(view->taskListData(), nullptr);
  // The items stay, without their tasks, until the view is cleared.
  ASSERT_EQ(view->topItems().size(), 2);
  for (OvQTaskItem *item : view->topItems())
    EXPECT_EQ(item->task(), nullptr);
  // Nested rows must lose their tasks as well: the macro's inner task is not among the top items
  // checked above.
  EXPECT_EQ(static_cast<OvQTaskItem *>(view->topLevelItem(0)->child(0))->task(), nullptr);
  // All the rows now have a null task, so a plain comparison would match the first one; null must
  // find nothing.
  EXPECT_EQ(view->findTopItem(nullptr), nullptr);
  (void)view->paintAll();
  // Sorting and opening must get by on the stored text, since there are no tasks left to ask.
  view->sort();
  static_cast<OvQTaskItem *>(view->topLevelItem(0))->setOpen(true);
  EXPECT_EQ(view->topLevelItem(0)->text(0), QStringLiteral("M"));

  // Null now empties the view.
  view->setTaskListData(nullptr);
  // The view's list was null already, so the shortcut for attaching the same list must not apply
  // to null, or these leftover rows could never be cleared.
  EXPECT_EQ(view->topLevelItemCount(), 0);
  EXPECT_TRUE(view->topItems().isEmpty());
}

TEST_F(TaskListViewTest, ATaskDeletedBehindTheListsBackLeavesItsRowWithoutATask)
{
  OvQTaskData *doomed = append(list.get(), QStringLiteral("doomed"));
  append(list.get(), QStringLiteral("stays"));
  view->setTaskListData(list.get());
  OvQTaskItem *item = view->findTopItem(doomed);
  // Deleting a task still in its list takes it out without a notice.
  delete doomed;
  // Without a notice the row stays, but its pointer must be cleared so nothing reads the freed
  // task.
  EXPECT_EQ(item->task(), nullptr);
  EXPECT_EQ(item->text(0), QStringLiteral("doomed"));
  EXPECT_EQ(view->findTopItem(list->taskAt(0))->text(0), QStringLiteral("stays"));
  // A new task at the freed task's place is not mistaken for it.
  OvQTaskData *added = append(list.get(), QStringLiteral("added"));
  // The allocator may reuse the freed address, so an item still holding the old pointer would
  // wrongly match the new task.
  EXPECT_NE(view->findTopItem(added), item);
  ASSERT_TRUE(list->remove(added, true));
  delete added;
  // Removing the added task must take out that task's row and not the orphaned one.
  EXPECT_TRUE(view->topItems().contains(item));
  (void)view->paintAll();
}

TEST_F(TaskListViewTest, DyingItemsAreForgottenWhereverTheViewKeepsThem)
{
  append(list.get(), QStringLiteral("a"));
  append(list.get(), QStringLiteral("b"));
  view->setTaskListData(list.get());
  OvQTaskItem *last = view->lastCreatedItem();
  ASSERT_NE(last, nullptr);
  // Deleting an item directly must clear both the last-created pointer and its entry among the top
  // items, or each would dangle.
  delete last;
  EXPECT_EQ(view->lastCreatedItem(), nullptr);
  EXPECT_EQ(view->topItems().size(), 1);

  OvQTaskItem *other = view->topItems().first();
  // Taking an item hands it over to the caller: the view forgets it, and the test deletes it
  // afterwards.
  view->takeItem(other);
  EXPECT_TRUE(view->topItems().isEmpty());
  EXPECT_EQ(view->topLevelItemCount(), 0);
  delete other;
}

} // namespace
