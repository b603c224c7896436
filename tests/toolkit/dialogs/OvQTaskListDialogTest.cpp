/*
 * Exercises a dialog that shows a robot's tasks in a list box next to a table of their parameters,
 * and checks how it follows the task list behind it. The fixture builds a list of two tasks, marks
 * it initialized and delivers the posted events; each fixture test then opens the dialog with
 * makeAndShow(). Changes made to the list reach the box through events, so the tests pump the
 * event loop until the row count is right before they look. Two plain tests build the dialog with
 * a null list instead and need no fixture.
 */
#include "OvQArgTable.h"
#include "OvQLabel.h"
#include "OvQListBox.h"
#include "OvQPushButton.h"
#include "OvQTaskData.h"
#include "OvQTaskListBox.h"
#include "OvQTaskListData.h"
#include "OvQTaskListDialog.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include "OvConfigArg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTest>

#include <memory>

namespace
{

// Reads the table as a user sees it. Rows of other tasks are hidden rather than removed, so
// rowCount() alone would still count them; the names come back in row order, not sorted.
QStringList shownParamsTaskListDialog(const OvQArgTable *table)
{
  QStringList names;
  for (int row = 0; row < table->rowCount(); ++row)
    if (!table->isRowHidden(row))
      names << table->rowText(row);
  return names;
}

/// A robot's task list with two tasks of one parameter each, and the
/// dialog over it.
class TaskListDialogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Both tasks are appended without a signal. Marking the list initialized afterwards and
    // pumping the events leaves nothing pending when a test starts to build its dialog.
    addTask("Patrol", "Drives the route once or in a loop", "laps");
    addTask("Dock", "Goes to the charger", "retries");
    list->setInitialized(true);
    processPostedEvents();
  }

  void TearDown() override
  {
    // The dialog goes first, so it never sees its list disappear during clean-up. Deferred deletes
    // need the explicit call at the end, because Qt does not deliver them with ordinary posted
    // events when no event loop is running.
    dialog.reset();
    list->destroy();
    processPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Appends a task with a single integer parameter of value 1 in the range 0 to 100. The list
  // takes over the task pointer. An ASSERT in a helper leaves only the helper, so a refused append
  // is recorded as a failure but the calling test runs on.
  void addTask(const char *name, const char *label, const char *paramName, bool emitSignal = false)
  {
    OvQTaskData *task = new OvQTaskData(QString::fromLatin1(name), QString::fromLatin1(label));
    OvConfigArg param(paramName, 1, "a count", 0, 100);
    param.setConfigPriority(0);
    task->addParam(param);
    ASSERT_TRUE(list->append(task, emitSignal));
  }

  // Waits until the window system has exposed the window, then delivers what showing it has
  // posted, so that focus and layout have settled before a test checks them.
  void makeAndShow()
  {
    dialog = std::make_unique<OvQTaskListDialog>(QStringLiteral("Tolvane - Robot Task List"), list);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    processPostedEvents();
  }

  // A raw pointer, because the list is ended with destroy() in TearDown() and not with delete.
  OvQTaskListData *list = new OvQTaskListData(QStringLiteral("Tasks"), OvQTaskListData::TASK_LIST_UNIQUE_NAMES, 0);
  std::unique_ptr<OvQTaskListDialog> dialog;
};

} // namespace

// The constructor reports its null list and still returns. What is left is a bare window without
// child widgets, whose accessors give null and which can be shown and hidden.
TEST(TaskListDialogNullTest, WithoutAListTheDialogOpensEmptyAfterTheAssertion)
{
  QtMessageCapture messages;
  OvQTaskListDialog dialog(QStringLiteral("Tolvane - Robot Task List"), nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myTaskListData != NULL\"")));
  EXPECT_EQ(dialog.taskListBox(), nullptr);
  EXPECT_EQ(dialog.okButton(), nullptr);
  EXPECT_TRUE(dialog.findChildren<QWidget *>().isEmpty());
  dialog.show();
  EXPECT_TRUE(dialog.isVisible());
  dialog.hide();
}

TEST_F(TaskListDialogTest, ShownItKeepsEveryTasksParametersUntilATaskIsHighlighted)
{
  makeAndShow();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Tolvane - Robot Task List"));
  OvQTaskListBox *box = dialog->taskListBox();
  ASSERT_NE(box, nullptr);
  // Showing the dialog is no choice of a task.
  EXPECT_EQ(box->taskListBox()->currentItem(), nullptr);
  EXPECT_TRUE(box->selectedTaskName().isNull());
  EXPECT_EQ(shownParamsTaskListDialog(box->argTable()), (QStringList{"laps", "retries"}));

  // Nor is the focus coming to the list, after a refill as well.
  addTask("Charge", "Charges the battery", "minutes", true);
  ASSERT_TRUE(processEventsUntil([&] { return box->taskListBox()->count() == 3; }));
  // Focus has to leave the list before it can enter it again. A Qt item view that gains focus with
  // no current item may pick one by itself, and this is the moment that would show it.
  dialog->okButton()->setFocus(Qt::TabFocusReason);
  box->taskListBox()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(processEventsUntil([&] { return box->taskListBox()->hasFocus(); }));
  EXPECT_EQ(box->taskListBox()->currentItem(), nullptr);
  EXPECT_TRUE(box->selectedTaskName().isNull());
  EXPECT_EQ(shownParamsTaskListDialog(box->argTable()), (QStringList{"laps", "retries", "minutes"}));

  // The first key in the list does choose.
  QTest::keyClick(box->taskListBox(), Qt::Key_Down);
  EXPECT_EQ(box->selectedTaskName(), QStringLiteral("Charge"));
  EXPECT_EQ(shownParamsTaskListDialog(box->argTable()), QStringList{"minutes"});
  // The box sorts by name while the table keeps the order of adding: the rows are Charge, Dock,
  // Patrol, so row 2 is Patrol although it was added first.
  box->taskListBox()->setCurrentRow(2);
  EXPECT_EQ(box->selectedTaskName(), QStringLiteral("Patrol"));
  EXPECT_EQ(shownParamsTaskListDialog(box->argTable()), QStringList{"laps"});
}

TEST_F(TaskListDialogTest, ShownWithTheFocusInTheListItStillWaitsForTheUsersChoice)
{
  // Tasks without parameters: no cell editor takes the focus, the list does.
  list->clear(false, true);
  OvQTaskData *stop = new OvQTaskData(QStringLiteral("Stop"), QStringLiteral("Stands still"));
  ASSERT_TRUE(list->append(stop, true));
  processPostedEvents();
  makeAndShow();
  OvQTaskListBox *box = dialog->taskListBox();
  ASSERT_TRUE(processEventsUntil([&] { return box->taskListBox()->hasFocus(); }));
  EXPECT_EQ(box->taskListBox()->currentItem(), nullptr);
  EXPECT_TRUE(box->selectedTaskName().isNull());
  // The text is trimmed first, so a description of blanks counts as empty too.
  EXPECT_TRUE(box->descriptionLabel()->text().trimmed().isEmpty());
}

TEST_F(TaskListDialogTest, OkOnlyHidesItAndTheBoxFollowsTheListMeanwhile)
{
  makeAndShow();
  OvQTaskListBox *box = dialog->taskListBox();
  box->taskListBox()->setCurrentRow(1);
  ASSERT_EQ(box->selectedTaskName(), QStringLiteral("Patrol"));
  EXPECT_TRUE(dialog->okButton()->isDefault());

  dialog->okButton()->click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), static_cast<int>(QDialog::Accepted));

  // The dialog is hidden at this point, so the new row shows that the box keeps listening to the
  // list while nobody sees it.
  addTask("Charge", "Charges the battery", "minutes", true);
  ASSERT_TRUE(processEventsUntil([&] { return box->taskListBox()->count() == 3; }));
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  EXPECT_EQ(dialog->taskListBox(), box);
  // Charge sorts ahead of Patrol and moves it from row 1 to row 2. The choice has to stick to the
  // task and not to the row number, or Dock would be selected now.
  EXPECT_EQ(box->selectedTaskName(), QStringLiteral("Patrol"));
  EXPECT_EQ(shownParamsTaskListDialog(box->argTable()), QStringList{"laps"});
}

TEST_F(TaskListDialogTest, ItCannotBeMadeSmallerThan600By400AndShowsEveryWidgetWholeThere)
{
  // The long parameter name widens the table's columns, which makes the smallest size a harder
  // test of the layout.
  addTask("Approach", "Drives up to the goal", "DistanceToStopBeforeTheGoal");
  makeAndShow();
  EXPECT_EQ(dialog->size(), QSize(600, 400));
  dialog->resize(300, 200);
  EXPECT_EQ(dialog->size(), QSize(600, 400));
  processPostedEvents();

  // The widgets of the box and the button: inside the dialog, apart from
  // each other, and no title cut short.
  OvQTaskListBox *box = dialog->taskListBox();
  QList<QWidget *> shown;
  for (QObject *child : box->children())
  {
    QWidget *widget = qobject_cast<QWidget *>(child);
    if (widget != nullptr && widget->isVisible())
      shown << widget;
  }
  // Asserted before the geometry checks: a widget that was missing or hidden would otherwise drop
  // out of them unnoticed.
  ASSERT_EQ(shown.size(), 7); // three titles, list, description, table, parameter frame
  shown << dialog->okButton();
  const QRect inside = dialog->rect();
  QList<QRect> rects;
  for (QWidget *shownWidget : shown)
  {
    // Positions are mapped to the dialog because the box's children and the OK button have
    // different parents. Each rectangle is compared with those before it, which covers all 28
    // pairs of the eight widgets.
    const QRect rect(shownWidget->mapTo(dialog.get(), QPoint(0, 0)), shownWidget->size());
    SCOPED_TRACE(shownWidget->objectName().toStdString());
    EXPECT_TRUE(inside.contains(rect));
    for (const QRect &other : rects)
      EXPECT_FALSE(rect.intersects(other));
    rects << rect;
    if (QLabel *label = qobject_cast<QLabel *>(shownWidget))
    {
      EXPECT_GE(label->width(), label->sizeHint().width());
    }
    EXPECT_GE(shownWidget->height(), shownWidget->minimumSizeHint().height());
  }
  EXPECT_GE(box->taskListBox()->width(), box->taskListBox()->minimumWidth());
  // The list is as wide as its names: the parameters' columns fit beside it.
  OvQArgTable *table = box->argTable();
  // The header's length is the sum of the column widths, so a viewport at least that wide needs no
  // sideways scrolling.
  EXPECT_GE(table->viewport()->width(), table->horizontalHeader()->length());
}

TEST_F(TaskListDialogTest, HandedAnotherListItShowsOnlyThatOneAndClosesWhenTheListGoes)
{
  makeAndShow();
  OvQTaskListBox *box = dialog->taskListBox();
  box->taskListBox()->setCurrentRow(1);
  ASSERT_EQ(box->selectedTaskName(), QStringLiteral("Patrol"));

  // Another robot's list, not yet initialized: nothing of the first stays.
  OvQTaskListData *other = new OvQTaskListData(QStringLiteral("Other"), OvQTaskListData::TASK_LIST_UNIQUE_NAMES, 0);
  ASSERT_TRUE(other->append(new OvQTaskData(QStringLiteral("Charge"), QStringLiteral("Charges")), false));
  // The tasks are already in the new list, but it is not initialized, so the box has to stay empty
  // and disabled until setInitialized(true) fills it.
  dialog->setTaskListData(other);
  EXPECT_EQ(dialog->taskListData(), other);
  EXPECT_EQ(box->taskListBox()->count(), 0);
  EXPECT_TRUE(box->selectedTaskName().isNull());
  EXPECT_TRUE(box->descriptionLabel()->text().isEmpty());
  EXPECT_FALSE(box->isEnabled());
  other->setInitialized(true);
  ASSERT_TRUE(processEventsUntil([&] { return box->taskListBox()->count() == 1; }));
  EXPECT_TRUE(box->isEnabled());
  // The first list no longer reaches the box.
  addTask("Wander", "Roams", "minutes", true);
  // addTask() appends to the fixture's list, which the dialog has let go of, and it does emit the
  // signal. A count still at 1 shows that the old connection is gone.
  processPostedEvents();
  EXPECT_EQ(box->taskListBox()->count(), 1);

  // The list going away closes the dialog, empty.
  other->destroy();
  processPostedEvents();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->taskListData(), nullptr);
  EXPECT_EQ(box->taskListBox()->count(), 0);
  // Carries out any deferred deletes before the dialog is shown again, so the second show runs
  // with the list really gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  dialog->show();
  EXPECT_EQ(box->taskListBox()->count(), 0);
  EXPECT_FALSE(box->isEnabled());
}

TEST(TaskListDialogNullTest, MadeWithoutAListItFillsOnceHandedOne)
{
  QtMessageCapture messages;
  OvQTaskListDialog dialog(QStringLiteral("Tolvane - Robot Task List"), nullptr);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tolvane - Robot Task List"));
  // The list is a local declared after the dialog and is therefore destroyed first. The
  // setTaskListData(nullptr) at the end detaches it while both still exist.
  OvQTaskListData list(QStringLiteral("Tasks"), OvQTaskListData::TASK_LIST_UNIQUE_NAMES, 0);
  ASSERT_TRUE(list.append(new OvQTaskData(QStringLiteral("Dock"), QStringLiteral("Goes home")), false));
  list.setInitialized(true);
  processPostedEvents();
  dialog.setTaskListData(&list);
  ASSERT_NE(dialog.taskListBox(), nullptr);
  ASSERT_NE(dialog.okButton(), nullptr);
  EXPECT_EQ(dialog.taskListBox()->taskListBox()->count(), 1);
  dialog.setTaskListData(nullptr);
}
