/*
 * Checks how a task list takes in, files, announces, renames, copies and gives up its tasks. An
 * accepted task becomes a Qt child of the list, while a refused or given-up one belongs to the
 * test again, which has to delete it. Signals are counted with spies, and log lines and Qt
 * messages are caught by capture objects created before the call under test. Two more fixtures
 * build containers and macros that refer to each other and check that an addition closing a loop
 * is refused. Effects left for the event loop show only after flushDeletes(), so tests call it
 * before looking at them.
 */
#include "OvQCoordTaskData.h"
#include "OvQMacroRefTaskData.h"
#include "OvQMacroTaskData.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include "LogCapture.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TaskTestDoubles.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// Kept as a plain int, so that a braced list such as {UNIQUE, 0} has one element type and can be
// looped over directly.
const int UNIQUE = OvQTaskListData::TASK_LIST_UNIQUE_NAMES;
const int TASK_LIST_DATA_ORDERED = OvQTaskListData::TASK_LIST_ORDERED;

/// Deletes what destroy() and deleteLater() left for the event loop.
/// A list filled with plain tasks of the given names.
void fill(OvQTaskListData &list, const QStringList &names)
{
  // The false keeps taskAdded quiet, so a spy set up before fill() counts only the test's own
  // additions. A failing ASSERT_TRUE returns from this helper alone: the calling test runs on with
  // a partly filled list.
  for (const QString &name : names)
    ASSERT_TRUE(list.append(new OvQTaskData(name, QString()), false)) << name.toStdString();
}

class OvQTaskListDataTest : public ::testing::Test
{
protected:
  // Runs after the locals of the test body are destroyed, so deletions they left pending are
  // carried out before the next test starts.
  void TearDown() override { flushDeletes(); }
};

TEST_F(OvQTaskListDataTest, ConstructorsSetNameFlagsIndexAndObjectName)
{
  OvQTaskListData named(QStringLiteral("Macros"), UNIQUE | TASK_LIST_DATA_ORDERED, 3);
  EXPECT_EQ(named.taskListName(), QStringLiteral("Macros"));
  EXPECT_EQ(named.taskListIndex(), 3);
  EXPECT_TRUE(named.hasUniqueNames());
  EXPECT_TRUE(named.isOrdered());
  EXPECT_FALSE(named.isFlagBit0Set());
  EXPECT_EQ(named.robotId(), 0);
  EXPECT_EQ(named.objectName(), QStringLiteral("Task List Data"));
  // Without setLabels() the list label falls back to the list's name and the item label to "Task".
  EXPECT_EQ(named.taskListLabel(), QStringLiteral("Macros"));
  EXPECT_EQ(named.itemLabel(), QStringLiteral("Task"));

  // This constructor is given a robot id and a producer but no flags or index; unique names and
  // index 0 are its defaults.
  OvQTaskListData robots(7, nullptr);
  EXPECT_EQ(robots.robotId(), 7);
  EXPECT_TRUE(robots.hasUniqueNames());
  EXPECT_EQ(robots.taskListIndex(), 0);
  EXPECT_EQ(robots.getProducer(), nullptr);
  EXPECT_EQ(robots.objectName(), QStringLiteral("Task List Data"));

  OvQTaskListData custom(QStringLiteral("x"), 0, -2, nullptr, "custom");
  EXPECT_EQ(custom.objectName(), QStringLiteral("custom"));
}

TEST_F(OvQTaskListDataTest, DuplicateNameIsRefusedOnlyInUniqueList)
{
  struct Case
  {
    int flags;
    bool secondAccepted;
  };
  // Only the unique flag decides: the ordered list and the one without flags both take the second
  // "x" and end with two tasks.
  const Case cases[] = {{UNIQUE, false}, {TASK_LIST_DATA_ORDERED, true}, {0, true}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.flags);
    OvQTaskListData list(QStringLiteral("Macros"), c.flags, 3);
    ASSERT_TRUE(list.append(new OvQTaskData(QStringLiteral("x"), QString()), false));
    OvQTaskData *second = new OvQTaskData(QStringLiteral("x"), QString());
    // Created after the first append, so a captured line can only come from the second one.
    LogCapture log(OvLog::Verbose);
    const bool accepted = list.append(second, false);
    EXPECT_EQ(accepted, c.secondAccepted);
    EXPECT_EQ(log.contains("OvQTaskListData::append() Macros cannot add task x because it is a "
                           "duplicate name"),
              !c.secondAccepted);
    EXPECT_EQ(list.count(), c.secondAccepted ? 2 : 1);
    if (!accepted)
    {
      // The caller keeps a refused task.
      EXPECT_EQ(second->parent(), nullptr);
      EXPECT_EQ(second->ownerTaskList(), nullptr);
      delete second;
    }
  }
}

TEST_F(OvQTaskListDataTest, AppendRefusesMissingOrEmptyNames)
{
  OvQTaskListData list(QStringLiteral("l"), 0, 0);
  // Both refusals report the failed condition as a Qt message and still return false. The test
  // matches the text of the condition, so rewording the condition in the list means changing it
  // here too.
  QtMessageCapture qt;
  EXPECT_FALSE(list.append(nullptr, true));
  EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"task != NULL\"")));
  std::unique_ptr<OvQTaskData> unnamed(new OvQTaskData(QString(), QString()));
  EXPECT_FALSE(list.append(unnamed.get(), true));
  EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"!OvQ::isStringEmpty(task->taskName())\"")));
  EXPECT_TRUE(list.isEmpty());
}

TEST_F(OvQTaskListDataTest, AppendTakesOwnershipAndAnnouncesTheTask)
{
  OvQTaskListData list(QStringLiteral("Routes"), UNIQUE, 4);
  // The spy is set up before fill(), so the single signal expected below also proves that an
  // append with false stays silent.
  QSignalSpy added(&list, &OvQTaskListData::taskAdded);
  fill(list, {QStringLiteral("a")});
  OvQTaskData *task = new OvQTaskData(QStringLiteral("b"), QString());
  ASSERT_TRUE(list.append(task, true));

  EXPECT_EQ(task->parent(), &list);
  EXPECT_EQ(task->ownerTaskList(), &list);
  EXPECT_EQ(list.indexOf(task), 1);
  EXPECT_EQ(list.taskNames(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
  ASSERT_EQ(added.count(), 1);
  EXPECT_EQ(added.at(0).at(0).toString(), QStringLiteral("Routes"));
  EXPECT_EQ(added.at(0).at(1).toString(), QStringLiteral("b"));
  EXPECT_EQ(added.at(0).at(2).toInt(), 1);

  // The task's change notices become the list's.
  QSignalSpy listChanged(&list, &OvQDataSubject::dataChanged);
  // The forwarded notice is counted at once, without running the event loop, unlike the list's own
  // change notice after clear().
  emit task->dataChanged();
  EXPECT_EQ(listChanged.count(), 1);
}

TEST_F(OvQTaskListDataTest, InsertPlacesTaskOrRefusesBadIndex)
{
  struct Case
  {
    int index;
    bool accepted;
    QStringList names;
  };
  // The list holds "a" and "b", so 0 and 1 are existing positions and 2 equals count(). 3 and -1
  // lie outside, and must leave the names untouched.
  const Case cases[] = {
      {0, true, {"n", "a", "b"}},
      {1, true, {"a", "n", "b"}},
      {2, true, {"a", "b", "n"}}, // count(): appended
      {3, false, {"a", "b"}},
      {-1, false, {"a", "b"}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.index);
    OvQTaskListData list(QStringLiteral("l"), UNIQUE, 0);
    fill(list, {QStringLiteral("a"), QStringLiteral("b")});
    QSignalSpy added(&list, &OvQTaskListData::taskAdded);
    OvQTaskData *task = new OvQTaskData(QStringLiteral("n"), QString());
    QtMessageCapture qt;
    EXPECT_EQ(list.insert(c.index, task, true), c.accepted);
    EXPECT_EQ(list.taskNames(), c.names);
    // The message may appear only for 3 and -1. Index 2 would fail this condition as well (2 < 2
    // is false), so insert() has to turn it into an append before the condition is checked.
    EXPECT_EQ(qt.contains(QStringLiteral(
                  "ASSERT: \"(index >= 0) && (index < myTaskList.size())\"")),
              !c.accepted);
    if (c.accepted)
    {
      ASSERT_EQ(added.count(), 1);
      // The announced position is where the task ended up, also for the appended case: 2 in a list
      // that held two tasks.
      EXPECT_EQ(added.at(0).at(2).toInt(), c.index);
      EXPECT_EQ(task->parent(), &list);
    }
    else
    {
      EXPECT_EQ(added.count(), 0);
      delete task;
    }
  }
}

TEST_F(OvQTaskListDataTest, InsertRefusesDuplicateNameWithoutLogLine)
{
  OvQTaskListData list(QStringLiteral("l"), UNIQUE, 0);
  fill(list, {QStringLiteral("a"), QStringLiteral("b")});
  std::unique_ptr<OvQTaskData> duplicate(new OvQTaskData(QStringLiteral("b"), QString()));
  LogCapture log(OvLog::Verbose);
  // Index 0 is valid here, so the name is the only ground for the refusal. Unlike append(),
  // insert() writes no log line about the duplicate.
  EXPECT_FALSE(list.insert(0, duplicate.get(), true));
  EXPECT_FALSE(log.contains("duplicate"));
  EXPECT_EQ(list.count(), 2);
}

TEST_F(OvQTaskListDataTest, FindByNameAndByDisplayName)
{
  // Lookup has to give the same answers whether or not the list insists on unique names.
  for (int flags : {UNIQUE, 0})
  {
    SCOPED_TRACE(flags);
    OvQTaskListData list(QStringLiteral("l"), flags, 0);
    fill(list, {QStringLiteral("a"), QStringLiteral("b")});
    list.taskAt(0)->setDisplayName(QStringLiteral("Alpha"));

    EXPECT_EQ(list.find(QStringLiteral("b"), false), list.taskAt(1));
    EXPECT_EQ(list.find(QStringLiteral("a"), false), list.taskAt(0));
    // Once a display name is set, a search by display name no longer finds the task under "a".
    // Task "b" has none, so its task name serves as its display name below.
    EXPECT_EQ(list.find(QStringLiteral("Alpha"), true), list.taskAt(0));
    EXPECT_EQ(list.find(QStringLiteral("Alpha"), false), nullptr);
    EXPECT_EQ(list.find(QStringLiteral("a"), true), nullptr);
    EXPECT_EQ(list.find(QStringLiteral("b"), true), list.taskAt(1));
    EXPECT_EQ(list.find(QString(), false), nullptr);
    EXPECT_EQ(list.find(QStringLiteral(""), true), nullptr);
    EXPECT_EQ(list.find(QStringLiteral("c"), false), nullptr);
    EXPECT_EQ(list.taskAt(2), nullptr);
    EXPECT_EQ(list.taskAt(-1), nullptr);
  }
}

TEST_F(OvQTaskListDataTest, RenamedTaskIsFoundUnderItsNewNameOnly)
{
  OvQTaskListData list(QStringLiteral("l"), UNIQUE, 0);
  RenamableTask *task = new RenamableTask(QStringLiteral("a"));
  ASSERT_TRUE(list.append(task, false));
  // The true announces the rename, which is how the list learns to file the task under "c" instead
  // of "a".
  ASSERT_TRUE(task->setTaskName(QStringLiteral("c"), true));
  EXPECT_EQ(list.find(QStringLiteral("c"), false), task);
  EXPECT_EQ(list.find(QStringLiteral("a"), false), nullptr);

  // The old name is free again.
  EXPECT_TRUE(list.append(new OvQTaskData(QStringLiteral("a"), QString()), false));
}

TEST_F(OvQTaskListDataTest, RenameOntoNameOfAnotherTaskIsRefusedInUniqueList)
{
  struct Case
  {
    int flags;
    bool accepted;
  };
  // With unique names the rename of a to "b" must leave no trace: name, signal count and both
  // lookups stay as they were. Without the flag two tasks called "b" may stand side by side.
  const Case cases[] = {{UNIQUE, false}, {0, true}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.flags);
    OvQTaskListData list(QStringLiteral("Macros"), c.flags, 3);
    RenamableTask *a = new RenamableTask(QStringLiteral("a"));
    RenamableTask *b = new RenamableTask(QStringLiteral("b"));
    ASSERT_TRUE(list.append(a, false));
    ASSERT_TRUE(list.append(b, false));
    QSignalSpy renamed(a, qOverload<const QString &>(&OvQTaskData::taskNameChanged));
    LogCapture log(OvLog::Verbose);

    EXPECT_EQ(a->setTaskName(QStringLiteral("b"), true), c.accepted);
    EXPECT_EQ(a->taskName(), c.accepted ? QStringLiteral("b") : QStringLiteral("a"));
    EXPECT_EQ(renamed.count(), c.accepted ? 1 : 0);
    // The log line names setTaskName(), so the refusal is reported by the task being renamed and
    // not by the list.
    EXPECT_EQ(log.contains("OvQTaskData::setTaskName() cannot rename task a to b"), !c.accepted);
    if (!c.accepted)
    {
      EXPECT_EQ(list.find(QStringLiteral("a"), false), a);
      EXPECT_EQ(list.find(QStringLiteral("b"), false), b);
    }
  }
}

// The index may hold an outdated entry after a silent rename. Cleaning up by name alone would then
// throw out the entry of whichever task bears that name now, so entries have to be matched to
// their task.
TEST_F(OvQTaskListDataTest, RenameHandlerNeverDropsAnotherTasksIndexEntry)
{
  OvQTaskListData list(QStringLiteral("l"), UNIQUE, 0);
  RenamableTask *a = new RenamableTask(QStringLiteral("a"));
  RenamableTask *b = new RenamableTask(QStringLiteral("b"));
  ASSERT_TRUE(list.append(a, false));
  ASSERT_TRUE(list.append(b, false));

  // Renamed without a signal, the list does not learn of it: its index still
  // files a under "a", although the name "a" is free.
  ASSERT_TRUE(a->setTaskName(QStringLiteral("c"), false));
  // The index still has an entry "a" that leads to the other task, yet no task bears that name any
  // more. The rename must pass, and the entry must now lead to b.
  ASSERT_TRUE(b->setTaskName(QStringLiteral("a"), true));
  EXPECT_EQ(list.find(QStringLiteral("a"), false), b);

  // When a moves on, only its own entries leave the index; "a" stays b's.
  ASSERT_TRUE(a->setTaskName(QStringLiteral("d"), true));
  EXPECT_EQ(list.find(QStringLiteral("a"), false), b);
  EXPECT_EQ(list.find(QStringLiteral("d"), false), a);
  EXPECT_EQ(list.find(QStringLiteral("b"), false), nullptr);
}

TEST_F(OvQTaskListDataTest, ClearAnnouncesOnceAndOnlyWhenFilled)
{
  OvQTaskListData list(QStringLiteral("Goals"), UNIQUE, 2);
  list.setInitialized(true);
  // Runs off notices queued by the set-up before the spies exist, so that they count only what
  // clear() causes.
  flushDeletes();
  QSignalSpy removing(&list, &OvQTaskListData::aboutToRemoveTask);
  QSignalSpy changed(&list, &OvQDataSubject::dataChanged);

  list.clear(true, false);
  flushDeletes();
  EXPECT_EQ(removing.count(), 0);
  EXPECT_EQ(changed.count(), 0);

  fill(list, {QStringLiteral("a"), QStringLiteral("b")});
  QPointer<OvQTaskData> a = list.taskAt(0);
  QPointer<OvQTaskData> b = list.taskAt(1);
  // Filling the list may have queued a change notice. It is delivered and wiped from the spy
  // first, so that the count of 1 below belongs to clear().
  flushDeletes();
  changed.clear();
  list.clear(true, false);
  ASSERT_EQ(removing.count(), 1);
  EXPECT_EQ(removing.at(0).at(0).toString(), QStringLiteral("Goals"));
  // One signal stands for the whole clear, however many tasks go: a null name with position -1,
  // where a single removal gives the task's own position.
  EXPECT_TRUE(removing.at(0).at(1).toString().isNull());
  EXPECT_EQ(removing.at(0).at(2).toInt(), -1);
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(list.find(QStringLiteral("a"), false), nullptr);
  // The change notice is counted only after the event loop has run, so several changes can end in
  // one notice.
  flushDeletes();
  EXPECT_EQ(changed.count(), 1);
  ASSERT_FALSE(a.isNull());
  EXPECT_EQ(a->ownerTaskList(), nullptr);
  // Given up by the list, they are ours to delete.
  delete a.data();
  delete b.data();

  // Cleared with destruction, the tasks go.
  fill(list, {QStringLiteral("c")});
  QPointer<OvQTaskData> c = list.taskAt(0);
  list.clear(false, true);
  // Still 1 from the earlier clear: with false as first argument, nothing is announced even though
  // a task is destroyed.
  EXPECT_EQ(removing.count(), 1);
  // The task is deleted through the event loop, so the pointer turns null only after this flush.
  flushDeletes();
  EXPECT_TRUE(c.isNull());
}

TEST_F(OvQTaskListDataTest, ClearWithoutDestroyingGivesTheTasksUp)
{
  for (bool emitSignal : {false, true})
  {
    SCOPED_TRACE(emitSignal);
    // Held by a smart pointer so that the list can be ended in mid-test, while the guarded
    // pointers show whether the tasks survive it.
    auto list = std::make_unique<OvQTaskListData>(QStringLiteral("l"), UNIQUE, 0);
    fill(*list, {QStringLiteral("a"), QStringLiteral("b")});
    QPointer<OvQTaskData> a = list->taskAt(0);
    QPointer<OvQTaskData> b = list->taskAt(1);

    list->clear(emitSignal, false);
    EXPECT_TRUE(list->isEmpty());
    for (OvQTaskData *task : {a.data(), b.data()})
    {
      ASSERT_NE(task, nullptr);
      EXPECT_EQ(task->ownerTaskList(), nullptr);
      EXPECT_EQ(task->parent(), nullptr);
    }

    // The caller owns them now: the list's end does not take them along.
    list.reset();
    flushDeletes();
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    delete a.data();
    delete b.data();
  }
}

TEST_F(OvQTaskListDataTest, ReferenceWhoseMacroIsGoneCanBeRemoved)
{
  // In the ordered list the last append would pass in any case. The unique list is the stricter
  // run: an entry left under "M" would make it refuse the new task.
  for (int flags : {UNIQUE, TASK_LIST_DATA_ORDERED})
  {
    SCOPED_TRACE(flags);
    OvQTaskListData list(QStringLiteral("l"), flags, -1);
    OvQMacroTaskData *macro = new OvQMacroTaskData(QStringLiteral("M"), QString());
    fill(list, {QStringLiteral("a")});
    QPointer<OvQMacroRefTaskData> ref = new OvQMacroRefTaskData(macro);
    ASSERT_TRUE(list.append(ref, false));
    // The reference stays in the list but loses its name with the macro, although it was filed
    // under "M". Its removal therefore cannot rely on the name it has now.
    delete macro;
    ASSERT_TRUE(ref->taskName().isNull());

    QSignalSpy removing(&list, &OvQTaskListData::aboutToRemoveTask);
    QtMessageCapture qt;
    EXPECT_TRUE(list.remove(ref, true));
    EXPECT_FALSE(qt.contains(QStringLiteral("ASSERT")));
    EXPECT_EQ(list.taskNames(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(list.indexOf(ref), -1);
    EXPECT_EQ(ref->ownerTaskList(), nullptr);
    EXPECT_EQ(ref->parent(), nullptr);
    // Announced at its place, with an empty name that is not the null name
    // of a whole clear.
    ASSERT_EQ(removing.count(), 1);
    EXPECT_TRUE(removing.at(0).at(1).toString().isEmpty());
    EXPECT_FALSE(removing.at(0).at(1).toString().isNull());
    EXPECT_EQ(removing.at(0).at(2).toInt(), 1);

    // Its old name is free again in a list with unique names.
    OvQTaskData *m = new OvQTaskData(QStringLiteral("M"), QString());
    EXPECT_TRUE(list.append(m, false));
    delete ref.data();
  }
}

TEST_F(OvQTaskListDataTest, RemovalGivesTheTaskUp)
{
  enum Way
  {
    BY_TASK,
    BY_POSITION
  };
  for (Way way : {BY_TASK, BY_POSITION})
  {
    SCOPED_TRACE(way);
    auto list = std::make_unique<OvQTaskListData>(QStringLiteral("l"), UNIQUE, 0);
    fill(*list, {QStringLiteral("a"), QStringLiteral("b")});
    QPointer<OvQTaskData> task = list->taskAt(1);

    bool updatingInside = false;
    // indexOf() answers -1 for a task that is not in the list, so -2 can only mean that the
    // handler never ran.
    int indexInside = -2;
    // The list is also the context object, so the connection ends with it. The handler runs inside
    // the removal call, which lets it see the list in the middle of the update.
    QObject::connect(list.get(), &OvQTaskListData::aboutToRemoveTask, list.get(),
                     [&](const QString &, const QString &taskName, int position) {
                       updatingInside = list->isUpdating();
                       indexInside = list->indexOf(task);
                       EXPECT_EQ(taskName, QStringLiteral("b"));
                       EXPECT_EQ(position, 1);
                     });

    const bool removed = (way == BY_TASK) ? list->remove(task, true) : list->removeAt(1, true);
    ASSERT_TRUE(removed);
    EXPECT_TRUE(updatingInside);
    EXPECT_EQ(indexInside, 1); // still in the list while announced
    EXPECT_FALSE(list->isUpdating());
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->find(QStringLiteral("b"), false), nullptr);
    EXPECT_EQ(task->ownerTaskList(), nullptr);
    EXPECT_EQ(task->parent(), nullptr);

    // No more forwarding of its notices.
    QSignalSpy listChanged(list.get(), &OvQDataSubject::dataChanged);
    emit task->dataChanged();
    EXPECT_EQ(listChanged.count(), 0);

    // The caller owns it now: the list's end does not take it along.
    list.reset();
    flushDeletes();
    ASSERT_FALSE(task.isNull());
    delete task.data();
  }
}

TEST_F(OvQTaskListDataTest, RemovalOfUnknownTaskOrPositionChangesNothing)
{
  OvQTaskListData list(QStringLiteral("l"), 0, 0);
  fill(list, {QStringLiteral("a")});
  std::unique_ptr<OvQTaskData> stranger(new OvQTaskData(QStringLiteral("s"), QString()));
  EXPECT_FALSE(list.remove(stranger.get(), true));
  // Position 1 equals count(), which insert() would take as an append; for a removal it is out of
  // range.
  EXPECT_FALSE(list.removeAt(1, true));
  EXPECT_FALSE(list.removeAt(-1, true));
  EXPECT_EQ(list.count(), 1);
}

TEST_F(OvQTaskListDataTest, CloneCopiesTasksAndDropsLabels)
{
  OvQTaskListData list(QStringLiteral("Schedule"), TASK_LIST_DATA_ORDERED, -1);
  list.setLabels(QStringLiteral("Label"), QStringLiteral("Item"));
  OvQTaskData *task = new OvQTaskData(QStringLiteral("say"), QStringLiteral("Speaks"),
                                      QStringLiteral("Sound"), 1);
  task->addParam(OvConfigArg("text", "hello", "what to say"));
  ASSERT_TRUE(list.append(task, false));
  fill(list, {QStringLiteral("wait")});
  EXPECT_EQ(list.taskListLabel(), QStringLiteral("Label"));

  std::unique_ptr<OvQTaskListData> copy(list.clone());
  EXPECT_EQ(copy->parent(), nullptr);
  EXPECT_EQ(copy->taskListName(), QStringLiteral("Schedule"));
  EXPECT_EQ(copy->taskListIndex(), -1);
  EXPECT_TRUE(copy->isOrdered());
  EXPECT_FALSE(copy->hasUniqueNames());
  // Labels are not carried over, so the copy falls back to the list name and "Task", although the
  // source shows "Label" and "Item".
  EXPECT_EQ(copy->taskListLabel(), QStringLiteral("Schedule"));
  EXPECT_EQ(copy->itemLabel(), QStringLiteral("Task"));
  EXPECT_TRUE(copy->isInitialized());
  // A signal block left on after the copying would mute the copy for good.
  EXPECT_FALSE(copy->signalsBlocked());
  ASSERT_EQ(copy->taskNames(), list.taskNames());

  OvQTaskData *copied = copy->taskAt(0);
  // The copy is deep: it holds tasks of its own, with label, classes and parameters carried over,
  // so either list can go without touching the other's tasks.
  EXPECT_NE(copied, task);
  EXPECT_EQ(copied->parent(), copy.get());
  EXPECT_EQ(copied->ownerTaskList(), copy.get());
  EXPECT_EQ(copied->taskLabel(), QStringLiteral("Speaks"));
  EXPECT_EQ(copied->taskClasses(), QStringList({QStringLiteral("Sound")}));
  ASSERT_EQ(copied->params()->size(), 1u);
  EXPECT_STREQ(copied->params()->front().getString(), "hello");

  OvQTaskListData robots(7, nullptr);
  std::unique_ptr<OvQTaskListData> robotsCopy(robots.clone());
  // The robot id is not copied either: 7 in the source becomes 0.
  EXPECT_EQ(robotsCopy->robotId(), 0);
}

TEST_F(OvQTaskListDataTest, TaskMadeOnAnotherThreadJoinsTheListsThread)
{
  OvQTaskListData list(QStringLiteral("l"), UNIQUE, 0);
  bool appended = false;
  std::thread producer([&] {
    // The new task belongs to the producer thread, and Qt allows no parent from another thread. So
    // append() has to move the task to the list's thread before adopting it, and only the thread
    // the task lives in, here the calling one, may do so.
    appended = list.append(new OvQTaskData(QStringLiteral("t"), QString()), false);
  });
  // The join comes before any reading of appended or the list, so the two threads never use them
  // at the same time and no lock is needed.
  producer.join();
  ASSERT_TRUE(appended);
  OvQTaskData *task = list.taskAt(0);
  EXPECT_EQ(task->thread(), list.thread());
  EXPECT_EQ(task->parent(), &list);
}

/// How the loop is closed: each container's list either is a Qt child of
/// its container (the list knows its owning task) or stands alone.
class TaskListLoopTest : public ::testing::TestWithParam<bool>
{
protected:
  void TearDown() override { flushDeletes(); }

  // The fixture owns the containers. Growth of the vector moves only the smart pointers, so the
  // plain pointers handed out stay valid.
  ContainerTask *container(const QString &name)
  {
    myContainers.emplace_back(new ContainerTask(name, GetParam()));
    return myContainers.back().get();
  }

  /// Adds a reference to target at the end of holder's list.
  bool addRef(ContainerTask *holder, ContainerTask *target, bool byInsert = false)
  {
    // With byInsert the reference goes to the front through insert() instead, so that both ways
    // into a list are checked. A refused reference is still ours and is deleted here.
    RefTask *ref = new RefTask(target);
    OvQTaskListData *list = holder->taskList(0);
    const bool accepted = byInsert ? list->insert(0, ref, false) : list->append(ref, false);
    if (!accepted)
      delete ref;
    return accepted;
  }

  std::vector<std::unique_ptr<ContainerTask>> myContainers;
};

TEST_P(TaskListLoopTest, ContainerHoldingItselfIsRefused)
{
  ContainerTask *m = container(QStringLiteral("M"));
  // With one task present, index 0 lies below count(), so the insert further down is a real
  // insertion and not the append made for an index equal to count().
  ASSERT_TRUE(m->taskList(0)->append(new OvQTaskData(QStringLiteral("plain"), QString()), false));
  LogCapture log(OvLog::Verbose);
  EXPECT_FALSE(addRef(m, m));
  EXPECT_TRUE(log.contains("OvQTaskListData::append() M cannot add task M because it would "
                           "contain itself"));
  EXPECT_FALSE(addRef(m, m, true));
  EXPECT_TRUE(log.contains("OvQTaskListData::insert() M cannot add task M because it would "
                           "contain itself"));
  EXPECT_EQ(m->taskList(0)->count(), 1);
}

TEST_P(TaskListLoopTest, ContainerIsRefusedInItsOwnList)
{
  ContainerTask *m = container(QStringLiteral("M"));
  EXPECT_FALSE(m->taskList(0)->append(m, false));
  // When the list is a Qt child of m, adopting m would make each the parent of the other, so its
  // parent must not have been changed by the refused append.
  EXPECT_NE(m->parent(), m->taskList(0));
}

TEST_P(TaskListLoopTest, LoopsThroughOtherContainersAreRefused)
{
  struct Case
  {
    const char *what;
    int length;
  };
  const Case cases[] = {{"two", 2}, {"three", 3}, {"long", 40}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<ContainerTask *> chain;
    for (int i = 0; i < c.length; ++i)
      chain.push_back(container(QStringLiteral("C%1").arg(i)));
    // Each container refers to the next. For length 3 that is C0 to C1 to C2, and the refused
    // reference from C2 back to C0 would close the loop.
    for (int i = 0; i + 1 < c.length; ++i)
      ASSERT_TRUE(addRef(chain[i], chain[i + 1]));
    // The last one may not lead back to the first, neither at the end of
    // its list nor at its front.
    ASSERT_TRUE(chain.back()->taskList(0)->append(new OvQTaskData("plain", ""), false));
    EXPECT_FALSE(addRef(chain.back(), chain.front()));
    EXPECT_FALSE(addRef(chain.back(), chain.front(), true));
    EXPECT_EQ(chain.back()->taskList(0)->count(), 1);
    // Nor may any other one of the chain lead back to an earlier one.
    EXPECT_FALSE(addRef(chain[c.length / 2], chain.front()));
  }
}

TEST_P(TaskListLoopTest, SharedAndDeepContainersWithoutLoopAreAccepted)
{
  // A diamond: A uses B twice and C, and C uses B too.
  ContainerTask *a = container(QStringLiteral("A"));
  ContainerTask *b = container(QStringLiteral("B"));
  ContainerTask *c = container(QStringLiteral("C"));
  EXPECT_TRUE(addRef(a, b));
  // The lists of these containers are ordered but not unique, so a second reference with the same
  // name "B" is no duplicate.
  EXPECT_TRUE(addRef(a, b));
  EXPECT_TRUE(addRef(a, c));
  EXPECT_TRUE(addRef(c, b));
  EXPECT_EQ(a->taskList(0)->count(), 3);

  // A long chain, deeper than a call stack would like to recurse.
  std::vector<ContainerTask *> chain;
  for (int i = 0; i < 1000; ++i)
    chain.push_back(container(QStringLiteral("D%1").arg(i)));
  // Linked from the far end, so each new reference brings the whole chain built so far. The last
  // step, D0 taking D1, has 998 more containers below D1 to look through.
  for (size_t i = chain.size() - 1; i > 0; --i)
    ASSERT_TRUE(addRef(chain[i - 1], chain[i])) << i;
  EXPECT_TRUE(chain.front()->reaches(chain.back()));
  EXPECT_FALSE(chain.back()->reaches(chain.front()));
}

// Runs each test of the fixture twice: with false the list stands alone, with true it is a child
// of its container.
INSTANTIATE_TEST_SUITE_P(ListParentedOrAlone, TaskListLoopTest, ::testing::Bool());

TEST_F(OvQTaskListDataTest, WalksEndOnAListThatContainsItself)
{
  ClosedLoop loop;
  ASSERT_TRUE(loop.isComplete());
  OvQTaskListData *list = loop.myMacro.taskList(0);
  EXPECT_TRUE(list->coordTasks().isEmpty());
  // There is no result to compare: returning at all shows that the walk does not circle for ever.
  list->refreshArgTasks();
  loop.myMacro.refreshArgTasks();
  EXPECT_TRUE(loop.myRef->reaches(&loop.myMacro));

  QString name;
  EXPECT_TRUE(loop.myMacro.hasRecursion(&name));
  EXPECT_EQ(name, QStringLiteral("M"));

  int leaves = 0;
  EXPECT_TRUE(OvQTaskData::everyLeafTask(&loop.myMacro, [&leaves](OvQTaskData *) {
    ++leaves;
    return true;
  }));
  // The walk does not enter the macro again through the reference, nor count the reference as a
  // leaf, which leaves "plain" as the only one.
  EXPECT_EQ(leaves, 1);
}

TEST_F(OvQTaskListDataTest, ObjectCountFollowsLiveLists)
{
  // Lists alive elsewhere in the process may be counted too, so the test compares with the count
  // at its start and not with zero.
  const int before = OvQTaskListData::objectCount();
  {
    OvQTaskListData list(QStringLiteral("l"), 0, 0);
    EXPECT_EQ(OvQTaskListData::objectCount(), before + 1);
    QtMessageCapture qt;
    OvQTaskListData::printObjectCount();
    EXPECT_TRUE(qt.contains(
        QStringLiteral("OvQTaskListData current object count = %1").arg(before + 1)));
  }
  EXPECT_EQ(OvQTaskListData::objectCount(), before);
}

/// Macros that use each other through macro references.
class MacroLoopTest : public ::testing::Test
{
protected:
  void TearDown() override
  {
    // Fixture members outlive TearDown(), so the macros are destroyed by hand first; whatever they
    // leave for the event loop is then still run by the flush.
    myMacros.clear();
    flushDeletes();
  }

  OvQMacroTaskData *macro(const QString &name)
  {
    myMacros.emplace_back(new OvQMacroTaskData(name, QStringLiteral("macro")));
    return myMacros.back().get();
  }

  /// Puts a reference to target at the end of holder's list.
  static bool addRef(OvQMacroTaskData *holder, OvQMacroTaskData *target)
  {
    OvQMacroRefTaskData *ref = new OvQMacroRefTaskData(target);
    const bool accepted = holder->taskList(0)->append(ref, false);
    if (!accepted)
      delete ref;
    return accepted;
  }

  std::vector<std::unique_ptr<OvQMacroTaskData>> myMacros;
};

TEST_F(MacroLoopTest, MacroMayNotUseItself)
{
  OvQMacroTaskData *m = macro(QStringLiteral("M"));
  LogCapture log(OvLog::Verbose);
  EXPECT_FALSE(addRef(m, m));
  EXPECT_TRUE(log.contains("cannot add task M because it would contain itself"));
  EXPECT_TRUE(m->taskList(0)->isEmpty());
  EXPECT_FALSE(m->hasRecursion(nullptr));
}

TEST_F(MacroLoopTest, MacrosMayNotUseEachOtherInALoop)
{
  for (int length : {2, 3})
  {
    SCOPED_TRACE(length);
    std::vector<OvQMacroTaskData *> loop;
    // The fixture keeps the macros of the first round alive, so the length is part of the name:
    // L2-0 and L2-1, then L3-0 to L3-2.
    for (int i = 0; i < length; ++i)
      loop.push_back(macro(QStringLiteral("L%1-%2").arg(length).arg(i)));
    for (int i = 0; i + 1 < length; ++i)
      ASSERT_TRUE(addRef(loop[i], loop[i + 1]));
    EXPECT_FALSE(addRef(loop.back(), loop.front()));
    EXPECT_TRUE(loop.back()->taskList(0)->isEmpty());
    for (OvQMacroTaskData *m : loop)
      EXPECT_FALSE(m->hasRecursion(nullptr));
  }
}

TEST_F(MacroLoopTest, DeepAndSharedUseIsAccepted)
{
  std::vector<OvQMacroTaskData *> chain;
  for (int i = 0; i < 200; ++i)
    chain.push_back(macro(QStringLiteral("D%1").arg(i)));
  for (size_t i = chain.size() - 1; i > 0; --i)
    ASSERT_TRUE(addRef(chain[i - 1], chain[i])) << i;
  // The deepest one may be used again anywhere above it.
  EXPECT_TRUE(addRef(chain.front(), chain.back()));
  // D0 and D100 now reach D199 both directly and down the chain. Meeting a macro twice on separate
  // paths is sharing; only a path that returns to a macro already on it is recursion.
  EXPECT_TRUE(addRef(chain[100], chain.back()));
  QString name;
  EXPECT_FALSE(chain.front()->hasRecursion(&name));
  EXPECT_TRUE(name.isEmpty());
}

TEST_F(OvQTaskListDataTest, CoordTasksCollectsTheTreeInOrder)
{
  // Declared before the route, so it is destroyed after it and the references in the route never
  // outlive their macro.
  OvQMacroTaskData macro(QStringLiteral("M"), QStringLiteral("macro"));
  OvQCoordTaskData *inner = new OvQCoordTaskData(QStringLiteral("inner"), QString(), QString(),
                                                 0, nullptr);
  ASSERT_TRUE(macro.taskList(0)->append(inner, false));
  ASSERT_TRUE(macro.taskList(0)->append(new OvQTaskData(QStringLiteral("plain"), QString()),
                                        false));

  OvQTaskListData route(QStringLiteral("route"), TASK_LIST_DATA_ORDERED, -1);
  OvQCoordTaskData *first = new OvQCoordTaskData(QStringLiteral("first"), QString(), QString(),
                                                 0, nullptr);
  OvQCoordTaskData *last = new OvQCoordTaskData(QStringLiteral("last"), QString(), QString(), 0,
                                                nullptr);
  ASSERT_TRUE(route.append(first, false));
  ASSERT_TRUE(route.append(new OvQMacroRefTaskData(&macro), false));
  ASSERT_TRUE(route.append(last, false));
  ASSERT_TRUE(route.append(new OvQMacroRefTaskData(&macro), false));

  // The walk goes into each reference where it stands: first, then inner through the macro, last,
  // then inner again. "plain" is no coordinate task and is left out, and the repeated use yields
  // the same pointer twice, not a copy.
  const QList<OvQCoordTaskData *> expected{first, inner, last, inner};
  EXPECT_EQ(route.coordTasks(), expected);
}

} // namespace
