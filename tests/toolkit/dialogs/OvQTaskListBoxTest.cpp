/*
 * Tests a box that shows a robot's tasks next to a table of their parameters and labels describing
 * the selection. A typical test fills the fixture's list with addTask(), initializes it, builds
 * the box with makeBox(), picks tasks with highlight() and reads back the visible rows, labels and
 * selected task name. Refused values are played through by typing into a cell's editor while
 * MessageBoxAnswers counts the message boxes. The box may act on changes through posted events, so
 * tests deliver these before reading the outcome.
 */
#include "OvQArgDisplay.h"
#include "OvQArgTable.h"
#include "OvQLabel.h"
#include "OvQListBox.h"
#include "OvQListBoxTask.h"
#include "OvQTaskData.h"
#include "OvQTaskListBox.h"
#include "OvQTaskListData.h"

#include "MessageBoxAnswers.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include "OvConfigArg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>

#include <climits>
#include <initializer_list>
#include <memory>

namespace
{

// The priority decides whether the table shows the parameter: in these tests 0 and 1 are shown and
// 3 is hidden. The default range takes in every int, so a test that wants a value refused has to
// pass a narrower one.
OvConfigArg intParam(const char *name, int value, int priority, const char *description = "", int minInt = INT_MIN,
                     int maxInt = INT_MAX)
{
  OvConfigArg arg(name, value, description, minInt, maxInt);
  arg.setConfigPriority(priority);
  return arg;
}

// The range is fixed at 0 to 10, and the 0.5 the tests use lies inside it.
OvConfigArg doubleParam(const char *name, double value, int priority, const char *description = "")
{
  OvConfigArg arg(name, value, description, 0.0, 10.0);
  arg.setConfigPriority(priority);
  return arg;
}

/// The rows the table shows, by parameter name, in order.
QStringList shownParams(const OvQArgTable *table)
{
  QStringList names;
  // rowCount() counts hidden rows too, so rows that are filtered out have to be skipped one by
  // one.
  for (int row = 0; row < table->rowCount(); ++row)
    if (!table->isRowHidden(row))
      names << table->rowText(row);
  return names;
}

QStringList itemTexts(const OvQListBox *listBox)
{
  QStringList texts;
  for (int row = 0; row < listBox->count(); ++row)
    texts << listBox->item(row)->text();
  return texts;
}

/// A robot's task list as its producer fills it, and a box made by the test
/// over it.
class TaskListBoxTest : public ::testing::Test
{
protected:
  void TearDown() override
  {
    // The box goes before the list, so the list's end is not played out on a box that is about to
    // die. The list pointer is null when a test has ended the list itself.
    box.reset();
    if (list != nullptr)
      list->destroy();
    processPostedEvents();
    // Objects given to deleteLater() may survive an ordinary pass over the events, so their
    // deletion is requested by event type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  /// Appends a task with the parameters, as the robot server described it.
  OvQTaskData *addTask(const char *name, const char *label, std::initializer_list<OvConfigArg> params,
                       bool emitSignal = false)
  {
    OvQTaskData *task = new OvQTaskData(QString::fromLatin1(name), QString::fromLatin1(label));
    // Parameters go in before the task is appended, so a box told of the new task finds it
    // complete.
    for (const OvConfigArg &param : params)
      task->addParam(param);
    // emitSignal stays false for tasks added before a box shows the list, and is true where a box
    // is expected to notice the addition.
    EXPECT_TRUE(list->append(task, emitSignal));
    return task;
  }

  /// Three tasks, not in name order: "Patrol" has a Basic and an Expert
  /// parameter, "Dock" an Intermediate one, "Stop" none.
  void addExampleTasks()
  {
    addTask("Patrol", "Drives the route", {intParam("laps", 1, 0, "how often"), intParam("trace", 0, 3)});
    addTask("Dock", "Goes to the charger", {doubleParam("speed", 0.5, 1, "how fast")});
    addTask("Stop", "Stands still", {});
  }

  void makeBox()
  {
    box = std::make_unique<OvQTaskListBox>(list, nullptr, "taskListBox");
    // Delivers what was posted up to now, so a test starts from a settled box and later waits do
    // not pick up leftovers.
    processPostedEvents();
  }

  /// Highlights a task the way the list box does when the user picks it.
  void highlight(const QString &taskName)
  {
    // An exact match respects letter case, which the test with both "Patrol" and "patrol" depends
    // on.
    const QList<QListWidgetItem *> found = box->taskListBox()->findItems(taskName, Qt::MatchExactly);
    // Also keeps first() from being called on an empty result. A failure here leaves this helper
    // but not the calling test, which runs on.
    ASSERT_EQ(found.size(), 1) << taskName.toStdString();
    box->taskListBox()->setCurrentItem(found.first());
  }

  // A new list for each test, as gtest builds the fixture anew. A test that destroys it must set
  // the pointer to null or to another list, or TearDown() would destroy it a second time.
  OvQTaskListData *list = new OvQTaskListData(QStringLiteral("Tasks"), OvQTaskListData::TASK_LIST_UNIQUE_NAMES, 0);
  std::unique_ptr<OvQTaskListBox> box;
};

} // namespace

TEST_F(TaskListBoxTest, BeforeAnyHighlightAndAfterReloadEveryTasksParametersShow)
{
  addExampleTasks();
  list->setInitialized(true);
  makeBox();

  // Added as Patrol, Dock, Stop and shown by name.
  EXPECT_EQ(itemTexts(box->taskListBox()), (QStringList{"Dock", "Patrol", "Stop"}));
  EXPECT_EQ(box->taskListBox()->currentItem(), nullptr);
  EXPECT_TRUE(box->selectedTaskName().isNull());
  // Up to Advanced: Patrol's Expert parameter stays hidden.
  EXPECT_EQ(shownParams(box->argTable()), (QStringList{"laps", "speed"}));
  // A row's section is the name of the task that the parameter belongs to.
  EXPECT_EQ(box->argTable()->rowSection(box->argTable()->findRow("speed", QString())), QStringLiteral("Dock"));

  highlight("Dock");
  EXPECT_EQ(box->selectedTaskName(), QStringLiteral("Dock"));
  EXPECT_EQ(shownParams(box->argTable()), QStringList{"speed"});
  EXPECT_EQ(box->descriptionLabel()->text(), QStringLiteral("Goes to the charger"));
  highlight("Stop");
  // A task without parameters must give an empty table, not fall back to showing the parameters of
  // all tasks.
  EXPECT_TRUE(shownParams(box->argTable()).isEmpty());
  EXPECT_EQ(box->descriptionLabel()->text(), QStringLiteral("Stands still"));

  // Reloading forgets the highlighted task, so the table opens up again to the parameters of all
  // tasks.
  box->reload();
  EXPECT_TRUE(box->selectedTaskName().isNull());
  EXPECT_EQ(shownParams(box->argTable()), (QStringList{"laps", "speed"}));
}

TEST_F(TaskListBoxTest, ARefillKeepsTheHighlightedTasksParametersWithoutACurrentItem)
{
  addExampleTasks();
  list->setInitialized(true);
  makeBox();
  highlight("Patrol");
  ASSERT_EQ(shownParams(box->argTable()), QStringList{"laps"});

  QtMessageCapture messages;
  addTask("Charge", "Charges", {intParam("minutes", 30, 0)}, true);
  // Three tasks become four. The refill is waited for, since it need not happen inside append().
  ASSERT_TRUE(processEventsUntil([&] { return box->taskListBox()->count() == 4; }));
  EXPECT_EQ(itemTexts(box->taskListBox()), (QStringList{"Charge", "Dock", "Patrol", "Stop"}));
  EXPECT_EQ(box->selectedTaskName(), QStringLiteral("Patrol"));
  EXPECT_EQ(shownParams(box->argTable()), QStringList{"laps"});
  // The refill leaves no row current, yet name, parameters and description still belong to Patrol.
  // So selectedTaskName() cannot simply be read off the current item.
  EXPECT_EQ(box->taskListBox()->currentItem(), nullptr);
  EXPECT_EQ(box->descriptionLabel()->text(), QStringLiteral("Drives the route"));
  EXPECT_TRUE(messages.messages(QtWarningMsg).isEmpty()) << "emptying the list is no highlight";

  // Another task's parameters, then the shown one gone: nothing is shown.
  highlight("Charge");
  EXPECT_EQ(shownParams(box->argTable()), QStringList{"minutes"});
  OvQTaskData *charge = list->find(QStringLiteral("Charge"), false);
  ASSERT_NE(charge, nullptr);
  ASSERT_TRUE(list->remove(charge, true));
  // Removing a task from the list does not end it, so the test destroys it itself afterwards.
  charge->destroy();
  ASSERT_TRUE(processEventsUntil([&] { return box->taskListBox()->count() == 3; }));
  EXPECT_TRUE(shownParams(box->argTable()).isEmpty());
  EXPECT_TRUE(messages.messages(QtWarningMsg).isEmpty());
}

TEST_F(TaskListBoxTest, HighlightingTheShownTaskAgainDoesNotRefilter)
{
  addTask("Patrol", "Drives the route", {intParam("laps", 1, 0), intParam("pause", 2, 0)});
  addTask("Dock", "Goes to the charger", {});
  list->setInitialized(true);
  makeBox();
  highlight("Patrol");
  OvQArgTable *table = box->argTable();
  // Filtering makes the first visible row current. The check below relies on this to notice a
  // second filtering.
  ASSERT_EQ(table->currentRow(), table->findRow("laps", QString()));

  // A refilter would make the first row current again.
  table->makeRowCurrent(table->findRow("pause", QString()));
  // Called directly, because making the current item current again emits no signal from a Qt list
  // widget.
  box->handleTaskHighlighted(box->taskListBox()->currentRow());
  EXPECT_EQ(table->currentRow(), table->findRow("pause", QString()));
  EXPECT_EQ(box->paramNameLabel()->text(), QStringLiteral("pause"));
}

TEST_F(TaskListBoxTest, ARefusedValueSendsTheListBackToTheShownTask)
{
  addTask("Patrol", "Drives the route", {intParam("laps", 1, 0, "", 0, 10)});
  addTask("Dock", "Goes to the charger", {doubleParam("speed", 0.5, 0)});
  list->setInitialized(true);
  makeBox();
  highlight("Patrol");
  OvQArgTable *table = box->argTable();
  QLineEdit *editor = qobject_cast<QLineEdit *>(table->cellWidget(table->currentRow(), OvQArgTable::VALUE_COLUMN));
  ASSERT_NE(editor, nullptr);
  // 50 lies outside the range 0 to 10 given to "laps". Typing it raises nothing yet; the message
  // box is expected once another task is highlighted.
  editor->setText(QStringLiteral("50"));

  // Has to exist before the highlight, since the message box comes up inside that call: its count
  // is checked right after it.
  MessageBoxAnswers answers;
  highlight("Dock");
  EXPECT_EQ(answers.count(), 1);
  // The list's return to Patrol is looked for after the posted events are delivered, not directly
  // after the highlight.
  processPostedEvents();
  ASSERT_NE(box->taskListBox()->currentItem(), nullptr);
  EXPECT_EQ(box->taskListBox()->currentItem()->text(), QStringLiteral("Patrol"));
  EXPECT_EQ(box->selectedTaskName(), QStringLiteral("Patrol"));
  EXPECT_EQ(shownParams(table), QStringList{"laps"});
  EXPECT_EQ(box->descriptionLabel()->text(), QStringLiteral("Drives the route"));
  EXPECT_EQ(answers.count(), 1) << "going back asks nothing more";

  // Mended, the value lets the list move on.
  editor = qobject_cast<QLineEdit *>(table->cellWidget(table->currentRow(), OvQArgTable::VALUE_COLUMN));
  ASSERT_NE(editor, nullptr);
  // 7 lies within 0 to 10, so the move to Dock goes through and the count of message boxes stays
  // at one.
  editor->setText(QStringLiteral("7"));
  highlight("Dock");
  EXPECT_EQ(box->selectedTaskName(), QStringLiteral("Dock"));
  EXPECT_EQ(shownParams(table), QStringList{"speed"});
  EXPECT_EQ(answers.count(), 1);
}

TEST_F(TaskListBoxTest, ARefusedValueGoesBackToTheTaskOfTheSameCaseAmongNamesAlike)
{
  addTask("Patrol", "Drives the route", {intParam("laps", 1, 0, "", 0, 10)});
  // The list accepts this next to "Patrol", so its unique names are told apart by case. The
  // parameter names differ to show which of the two tasks the table belongs to.
  addTask("patrol", "Drives the route slowly", {intParam("rounds", 1, 0, "", 0, 10)});
  addTask("Dock", "Goes to the charger", {});
  list->setInitialized(true);
  makeBox();
  highlight("patrol");
  OvQArgTable *table = box->argTable();
  QLineEdit *editor = qobject_cast<QLineEdit *>(table->cellWidget(table->currentRow(), OvQArgTable::VALUE_COLUMN));
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("50"));

  MessageBoxAnswers answers;
  highlight("Dock");
  // Several passes, so that events posted while handling earlier ones are delivered too. A late
  // jump to the other "Patrol" would show up here.
  for (int pass = 0; pass < 3; ++pass)
    processPostedEvents();
  ASSERT_NE(box->taskListBox()->currentItem(), nullptr);
  EXPECT_EQ(box->taskListBox()->currentItem()->text(), QStringLiteral("patrol"));
  EXPECT_EQ(box->selectedTaskName(), QStringLiteral("patrol"));
  EXPECT_EQ(shownParams(table), QStringList{"rounds"});
  EXPECT_EQ(answers.count(), 1);
}

TEST_F(TaskListBoxTest, ARefusedValueBeforeAnyHighlightLeavesNoTaskCurrent)
{
  addTask("Patrol", "Drives the route", {intParam("laps", 1, 0, "", 0, 10)});
  addTask("Dock", "Goes to the charger", {});
  list->setInitialized(true);
  makeBox();
  OvQArgTable *table = box->argTable();
  // Nothing is highlighted, but the table already has a current row: "laps", the one parameter
  // there is.
  QLineEdit *editor = qobject_cast<QLineEdit *>(table->cellWidget(table->currentRow(), OvQArgTable::VALUE_COLUMN));
  ASSERT_NE(editor, nullptr);
  // -3 is below the minimum of 0, so it is refused as the highlight moves.
  editor->setText(QStringLiteral("-3"));

  QtMessageCapture messages;
  MessageBoxAnswers answers;
  highlight("Dock");
  processPostedEvents();
  EXPECT_EQ(answers.count(), 1);
  EXPECT_EQ(box->taskListBox()->currentItem(), nullptr);
  // Qt keeps the current item and the selection apart, so a row could stay marked although none is
  // current. Both have to be cleared.
  EXPECT_TRUE(box->taskListBox()->selectedItems().isEmpty());
  EXPECT_TRUE(box->selectedTaskName().isNull());
  EXPECT_EQ(shownParams(table), QStringList{"laps"});
  EXPECT_TRUE(messages.messages(QtWarningMsg).isEmpty());
}

TEST_F(TaskListBoxTest, TheSelectedParameterShowsItsNameAndItsDescriptionWithTheType)
{
  addTask("Dock", "Goes to the charger",
          {doubleParam("speed", 0.5, 0, "how fast, up to %1 %2"), intParam("tries", 3, 0, "")});
  list->setInitialized(true);
  makeBox();
  highlight("Dock");
  // The type names are asked for instead of spelled out, so a change of their wording does not
  // break the test.
  const QString doubleText = OvQArgDisplay::getIt()->getTypeText(OvConfigArg::DOUBLE);
  const QString intText = OvQArgDisplay::getIt()->getTypeText(OvConfigArg::INT);
  // An empty type text would let the comparison below pass on a pair of empty brackets.
  ASSERT_FALSE(doubleText.isEmpty());
  // Highlighting the task is enough to fill the labels, because the filter makes its first
  // parameter current.
  EXPECT_EQ(box->paramNameLabel()->text(), QStringLiteral("speed"));
  // Place markers in the description stay as they are.
  EXPECT_EQ(box->paramDescLabel()->text(), QStringLiteral("how fast, up to %1 %2 (") + doubleText + ")");

  OvQArgTable *table = box->argTable();
  table->makeRowCurrent(table->findRow("tries", QString()));
  EXPECT_EQ(box->paramNameLabel()->text(), QStringLiteral("tries"));
  EXPECT_EQ(box->paramDescLabel()->text(), QStringLiteral(" (%1)").arg(intText));

  // With no parameter selected, both labels go blank instead of keeping the last one.
  box->handleArgSelectionCleared();
  EXPECT_TRUE(box->paramNameLabel()->text().isEmpty());
  EXPECT_TRUE(box->paramDescLabel()->text().isEmpty());
}

TEST_F(TaskListBoxTest, MarkupFromTheServerIsShownAsItStands)
{
  addTask("<b>Dock</b>", "<i>Goes</i>&nbsp;<b>home</b>", {intParam("<b>tries</b>", 3, 0, "<u>count</u>")});
  list->setInitialized(true);
  makeBox();
  // Works only if the item holds the raw text, since the helper searches for it tag by tag.
  highlight("<b>Dock</b>");
  EXPECT_EQ(box->selectedTaskName(), QStringLiteral("<b>Dock</b>"));
  EXPECT_EQ(shownParams(box->argTable()), QStringList{"<b>tries</b>"});

  // Each label lays out the same as a plain-text label of its text would,
  // and not as the markup would.
  for (OvQLabel *label : {box->descriptionLabel(), box->paramNameLabel(), box->paramDescLabel()})
  {
    SCOPED_TRACE(label->objectName().toStdString());
    // Without a tag in the text, plain and rich layout could have the same width and the
    // comparison below would prove nothing.
    ASSERT_TRUE(label->text().contains(QStringLiteral("<b>")) || label->text().contains(QStringLiteral("<u>")));
    QLabel plain, rich;
    // The two references share the label's font, wrapping and text, so the text format alone can
    // make their widths differ.
    for (QLabel *reference : {&plain, &rich})
    {
      reference->setFont(label->font());
      reference->setWordWrap(label->wordWrap());
      reference->setText(label->text());
    }
    plain.setTextFormat(Qt::PlainText);
    rich.setTextFormat(Qt::RichText);
    EXPECT_EQ(label->sizeHint().width(), plain.sizeHint().width());
    EXPECT_NE(label->sizeHint().width(), rich.sizeHint().width());
  }
}

TEST_F(TaskListBoxTest, AnEmptyListGivesAnEmptyBoxInWhichNothingCanBeHighlighted)
{
  list->setInitialized(true);
  makeBox();
  EXPECT_EQ(box->taskListBox()->count(), 0);
  EXPECT_EQ(box->argTable()->rowCount(), 0);
  // An initialized list without tasks is still a list to show, so the box stays enabled.
  EXPECT_TRUE(box->isEnabled());

  QtMessageCapture messages;
  // Row 0 does not exist here. The handler reports the missing item as an assertion message, the
  // program runs on, and no task becomes selected.
  box->handleTaskHighlighted(0);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"item != NULL\"")));
  EXPECT_TRUE(box->selectedTaskName().isNull());
}

TEST_F(TaskListBoxTest, FollowsTheListsInitializationAndItsEnd)
{
  addExampleTasks();
  makeBox();
  EXPECT_EQ(box->taskListBox()->count(), 0) << "empty until the list is initialized";
  // Waiting for the initialization leaves this box enabled. It is the end of the list that
  // disables it.
  EXPECT_TRUE(box->isEnabled());

  list->setInitialized(true);
  ASSERT_TRUE(processEventsUntil([&] { return box->taskListBox()->count() == 3; }));
  EXPECT_EQ(shownParams(box->argTable()), (QStringList{"laps", "speed"}));

  QtMessageCapture messages;
  list->destroy();
  // Keeps TearDown() off this list should the test stop before another one is assigned.
  list = nullptr;
  ASSERT_TRUE(processEventsUntil([&] { return !box->isEnabled(); }));
  EXPECT_EQ(box->taskListData(), nullptr);
  // Carries out the pending deletion before reload() runs, so a box that still held the old list
  // would be caught reading it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  box->reload();
  EXPECT_EQ(box->taskListBox()->count(), 0);
  EXPECT_FALSE(box->isEnabled());

  // Another list brings the box back.
  list = new OvQTaskListData(QStringLiteral("Other"), OvQTaskListData::TASK_LIST_UNIQUE_NAMES, 0);
  addTask("Wait", "Waits", {intParam("seconds", 5, 0)});
  list->setInitialized(true);
  // Delivers the new list's own events before the box knows it. The items checked below must then
  // come from setTaskListData() itself and not from a late initialization signal.
  processPostedEvents();
  box->setTaskListData(list);
  EXPECT_TRUE(box->isEnabled());
  EXPECT_EQ(itemTexts(box->taskListBox()), QStringList{"Wait"});
  EXPECT_TRUE(messages.messages(QtWarningMsg).isEmpty());
}

TEST_F(TaskListBoxTest, AListShownBeforeNoLongerReachesTheBox)
{
  addExampleTasks();
  list->setInitialized(true);
  makeBox();
  OvQTaskListData *other = new OvQTaskListData(QStringLiteral("Other"), OvQTaskListData::TASK_LIST_UNIQUE_NAMES, 0);
  other->append(new OvQTaskData(QStringLiteral("Wait"), QStringLiteral("Waits")), false);
  other->setInitialized(true);
  processPostedEvents();
  box->setTaskListData(other);
  ASSERT_EQ(itemTexts(box->taskListBox()), QStringList{"Wait"});

  // The old list now both gains a task and ends. Either one reaching the box would replace "Wait"
  // or disable the box.
  addTask("Charge", "Charges", {}, true);
  list->destroy();
  list = nullptr;
  processPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(box->isEnabled());
  EXPECT_EQ(box->taskListData(), other);
  EXPECT_EQ(itemTexts(box->taskListBox()), QStringList{"Wait"});

  // The box lets go of the list before it is destroyed. The fixture does not know this second
  // list, so the test has to end it itself.
  box->setTaskListData(nullptr);
  other->destroy();
  list = nullptr;
}
