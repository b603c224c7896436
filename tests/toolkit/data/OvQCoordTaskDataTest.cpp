/*
 * Checks a task that stands for a map object: it takes the object's name and task lists as its own
 * and stays in step with it. Changes travel both ways: a rename of the object reaches the task
 * through queued notices, while a rename through the task reaches the object within the call. The
 * tests therefore build an object, bind a task to it, drain pending notices, and then act and
 * count signals with spies. Further cases cover rebinding, cloning, refusals, and objects that
 * disappear or are not yet initialized while a task is bound.
 */
#include "OvQCoordTaskData.h"
#include "OvQMapData.h"
#include "OvQPoseData.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include "LogCapture.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using NameSpy1 = void (OvQTaskData::*)(const QString &);
using NameSpy2 = void (OvQTaskData::*)(const QString &, const QString &);
using ListSignal = void (OvQTaskData::*)(const QString &, int, const QString &, int);

// Both signals are overloaded under one name, so the typed constant picks the overload; a bare
// member pointer would be ambiguous to QSignalSpy.
const NameSpy1 taskNameChanged1 = &OvQTaskData::taskNameChanged;
const NameSpy2 taskNameChanged2 = &OvQTaskData::taskNameChanged;
// The arguments are the task's name, the index of the list within the object, the name of the
// subtask and its position in that list, for example ("G", 1, "beep", 1).
const ListSignal taskAddedSignal = &OvQTaskData::taskAdded;
const ListSignal aboutToRemoveSignal = &OvQTaskData::aboutToRemoveTask;

/// A map object with two task lists ("Before", "After"), named and, unless
/// asked otherwise, initialized with its notices delivered.
OvQPoseData *makeObject(const QString &name, bool initialized = true)
{
  // The caller gets a plain pointer and has to dispose of the object, either through a unique_ptr
  // or with destroy().
  OvQPoseData *object = new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL);
  object->setName(name);
  object->setTaskListInfo(2, {QStringLiteral("Before"), QStringLiteral("After")},
                          {QStringLiteral("before it"), QStringLiteral("after it")}, {});
  // Initialization comes after the name and the lists, so an initialized object is complete by the
  // time its notices go out.
  if (initialized)
    object->setInitialized(true);
  // Draining the queue here keeps the setup's notices from being counted by spies that a test
  // attaches later.
  processPostedEvents();
  return object;
}

class OvQCoordTaskDataTest : public ::testing::Test
{
protected:
  // Runs deletions still pending from a test, so that they do not happen in the middle of the next
  // one.
  void TearDown() override { flushDeletes(); }
};

TEST_F(OvQCoordTaskDataTest, TaskMadeForAnObjectIsNamedAfterItAndBound)
{
  std::unique_ptr<OvQPoseData> object(makeObject(QStringLiteral("G")));
  // The count covers the whole class, not one test, so it is compared with a starting value rather
  // than with a fixed number.
  const int before = OvQCoordTaskData::objectCount();
  {
    // The task lives in an inner scope so that its destructor runs while the object still exists;
    // the checks after the block depend on that.
    OvQCoordTaskData task(object.get());
    EXPECT_EQ(OvQCoordTaskData::objectCount(), before + 1);
    EXPECT_EQ(task.taskName(), QStringLiteral("G"));
    EXPECT_EQ(task.taskLabel(), QStringLiteral("Empty task"));
    EXPECT_EQ(task.displayName(), QStringLiteral("G"));
    EXPECT_TRUE(task.taskClasses().isEmpty());
    EXPECT_EQ(task.objectName(), QStringLiteral("Task Data"));
    EXPECT_TRUE(task.isCoordTask());
    EXPECT_TRUE(task.isRenamable());
    EXPECT_TRUE(task.isValid());
    EXPECT_TRUE(task.isInitialized());
    EXPECT_EQ(task.coordData(), object.get());
    EXPECT_EQ(object->referencingTasks(), QList<OvQTaskData *>({&task}));

    // The object's lists are the task's own.
    EXPECT_EQ(task.taskListCount(), 2);
    // Comparing pointers shows that the task hands out the object's lists themselves, not copies
    // of them.
    EXPECT_EQ(task.taskList(0), object->taskList(0));
    EXPECT_EQ(task.taskList(1), object->taskList(1));
    // With two lists the valid indexes are 0 and 1; one past the end and a negative index both
    // give null instead of failing.
    EXPECT_EQ(task.taskList(2), nullptr);
    EXPECT_EQ(task.taskList(-1), nullptr);
    EXPECT_EQ(task.coordTaskListIndex(object->taskList(1)), 1);
    EXPECT_TRUE(task.isTaskListEmpty(0));
    // Appending through the object's pointer must show up in the task, because both look at the
    // same list. The false argument keeps the list from announcing the addition.
    object->taskList(0)->append(new OvQTaskData(QStringLiteral("beep"), QString()), false);
    EXPECT_FALSE(task.isTaskListEmpty(0));
    // An index without a list counts as empty, so callers need no range check before asking.
    EXPECT_TRUE(task.isTaskListEmpty(5));
    // Without task classes the object accepts any task.
    OvQTaskData plain(QStringLiteral("plain"), QString());
    EXPECT_TRUE(task.isTaskAllowed(&plain));
  }
  EXPECT_EQ(OvQCoordTaskData::objectCount(), before);
  // The task took itself off the object's referencing tasks.
  EXPECT_TRUE(object->referencingTasks().isEmpty());
}

TEST_F(OvQCoordTaskDataTest, UnboundTasksAnswerNeutrally)
{
  struct Case
  {
    const char *what;
    std::function<OvQCoordTaskData *()> make;
  };
  // Factories rather than ready objects let each task be made inside the loop, under its own trace
  // label, and be destroyed before the next one.
  const Case cases[] = {
      {"made without object", [] { return new OvQCoordTaskData(nullptr); }},
      {"made by the attribute constructor",
       [] {
         return new OvQCoordTaskData(QStringLiteral("t"), QStringLiteral("label"),
                                     QStringLiteral("Move"), 0, nullptr);
       }},
      {"after its object was destroyed",
       [] {
         OvQPoseData *object = makeObject(QStringLiteral("G"));
         OvQCoordTaskData *task = new OvQCoordTaskData(object);
         // destroy() only starts the object's end; flushDeletes() completes it, so the task
         // returned here has already lost its object.
         object->destroy();
         flushDeletes();
         return task;
       }},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    std::unique_ptr<OvQCoordTaskData> task(c.make());
    // The expected name differs from case to case: the second task is called "t" and the third
    // keeps "G" from its lost object. Saving it first lets one check serve them all.
    const QString nameBefore = task->taskName();
    EXPECT_EQ(task->coordData(), nullptr);
    EXPECT_FALSE(task->isRenamable());
    EXPECT_FALSE(task->isValid());
    EXPECT_EQ(task->taskListCount(), 0);
    EXPECT_EQ(task->taskList(0), nullptr);
    EXPECT_TRUE(task->isTaskListEmpty(0));
    OvQTaskData other(QStringLiteral("other"), QString());
    EXPECT_FALSE(task->isTaskAllowed(&other));
    EXPECT_TRUE(task->acceptedTaskClasses().isEmpty());
    // This list belongs to no object, so the lookup has to answer -1, the same as for a null list.
    OvQTaskListData list(QStringLiteral("list"), 0, -1);
    EXPECT_EQ(task->coordTaskListIndex(&list), -1);
    EXPECT_EQ(task->coordTaskListIndex(nullptr), -1);
    // The name offered is not empty, so the refusal comes from the missing object, and the task's
    // own name must not change either.
    EXPECT_FALSE(task->setTaskName(QStringLiteral("K"), true));
    EXPECT_EQ(task->taskName(), nameBefore);
  }
}

TEST_F(OvQCoordTaskDataTest, DisplayNameOfAnUnboundTaskSaysSo)
{
  OvQCoordTaskData task(nullptr);
  EXPECT_EQ(task.taskName(), QString());
  EXPECT_EQ(task.displayName(), QStringLiteral("(empty task)"));
}

TEST_F(OvQCoordTaskDataTest, FollowsTheObjectsNewNameOnce)
{
  // Locals are destroyed in reverse order, so declaring the map first keeps it alive longer than
  // the task that holds its address.
  OvQMapData map;
  // Edits are recorded only on a loaded map.
  map.setInitialized(true);
  std::unique_ptr<OvQPoseData> object(makeObject(QStringLiteral("G")));
  OvQCoordTaskData task(object.get(), &map);
  processPostedEvents();
  // Fixes the starting point: binding alone has not marked the route data, so the mark found later
  // comes from the rename.
  EXPECT_FALSE(map.isEdited(OvQMapData::ROUTE_INFO_DATA));

  QSignalSpy names1(&task, taskNameChanged1);
  QSignalSpy names2(&task, taskNameChanged2);
  object->setName(QStringLiteral("H"));
  // The wait ends at the first signal; the extra pass after it gives a surplus signal the chance
  // to arrive and spoil the count of 1.
  ASSERT_TRUE(processEventsUntil([&] { return names2.count() > 0; }));
  processPostedEvents();

  EXPECT_EQ(task.taskName(), QStringLiteral("H"));
  EXPECT_EQ(task.displayName(), QStringLiteral("H"));
  ASSERT_EQ(names1.count(), 1);
  EXPECT_EQ(names1.at(0).at(0).toString(), QStringLiteral("H"));
  ASSERT_EQ(names2.count(), 1);
  // The two-argument overload carries the new name first and the old one second, here "H" and "G".
  EXPECT_EQ(names2.at(0).at(0).toString(), QStringLiteral("H"));
  EXPECT_EQ(names2.at(0).at(1).toString(), QStringLiteral("G"));
  // A route naming the object must be written again.
  EXPECT_TRUE(map.isEdited(OvQMapData::ROUTE_INFO_DATA));

  // Changes that keep the name are not renames.
  object->setPosition(100, 200);
  // Delivers whatever the move has queued before the counts are read again; both must still be 1
  // from the earlier rename.
  processPostedEvents();
  EXPECT_EQ(names1.count(), 1);
  EXPECT_EQ(names2.count(), 1);
}

TEST_F(OvQCoordTaskDataTest, BindingAnObjectOfTheSameNameMarksNothingEdited)
{
  OvQMapData map;
  std::unique_ptr<OvQPoseData> object(makeObject(QStringLiteral("G")));
  OvQCoordTaskData task(object.get(), &map);
  processPostedEvents();
  for (int type = 0; type < OvQMapData::EDIT_TYPE_COUNT; ++type)
    EXPECT_FALSE(map.isEdited(static_cast<OvQMapData::EditType>(type))) << type;
}

TEST_F(OvQCoordTaskDataTest, RenamingTheTaskRenamesTheObject)
{
  OvQMapData map;
  // Edits are recorded only on a loaded map.
  map.setInitialized(true);
  std::unique_ptr<OvQPoseData> object(makeObject(QStringLiteral("G")));
  OvQCoordTaskData task(object.get(), &map);
  processPostedEvents();

  QSignalSpy names1(&task, taskNameChanged1);
  QSignalSpy names2(&task, taskNameChanged2);
  // The checks up to the next event pass run without the event loop, so object, task, signals and
  // edit mark must all be up to date when setTaskName() returns.
  EXPECT_TRUE(task.setTaskName(QStringLiteral("K"), true));
  EXPECT_EQ(object->name(), QStringLiteral("K"));
  EXPECT_EQ(task.taskName(), QStringLiteral("K"));
  EXPECT_EQ(names1.count(), 1);
  ASSERT_EQ(names2.count(), 1);
  EXPECT_EQ(names2.at(0).at(1).toString(), QStringLiteral("G"));
  // Renaming through the task changes the object itself, so it is the map object data that gets
  // marked here.
  EXPECT_TRUE(map.isEdited(OvQMapData::MAP_OBJECT_DATA));

  // The object's own notice that follows brings no second rename.
  processPostedEvents();
  EXPECT_EQ(task.displayName(), QStringLiteral("K"));
  EXPECT_EQ(names1.count(), 1);
  EXPECT_EQ(names2.count(), 1);

  EXPECT_FALSE(task.setTaskName(QString(), true));
  EXPECT_FALSE(task.setTaskName(QStringLiteral(""), true));
  EXPECT_EQ(object->name(), QStringLiteral("K"));
}

TEST_F(OvQCoordTaskDataTest, RenameRefusedByTheTasksListLeavesObjectAndMapAlone)
{
  OvQMapData map;
  // Edits are recorded only on a loaded map.
  map.setInitialized(true);
  std::unique_ptr<OvQPoseData> g(makeObject(QStringLiteral("G")));
  std::unique_ptr<OvQPoseData> h(makeObject(QStringLiteral("H")));
  // The unique-names flag is what makes the list refuse "H" for the first task, since the second
  // task already holds that name. The list is declared after both objects and so is destroyed
  // before them.
  OvQTaskListData list(QStringLiteral("route"), OvQTaskListData::TASK_LIST_UNIQUE_NAMES, -1);
  OvQCoordTaskData *gTask = new OvQCoordTaskData(g.get(), &map);
  OvQCoordTaskData *hTask = new OvQCoordTaskData(h.get(), &map);
  ASSERT_TRUE(list.append(gTask, false));
  ASSERT_TRUE(list.append(hTask, false));
  // Binding notices are delivered before the spy is attached, so a count of 0 later speaks for the
  // refused rename alone.
  processPostedEvents();

  QSignalSpy names(gTask, taskNameChanged2);
  // Capturing has to start before the refused call, because the reason for the refusal appears in
  // the log and not in the return value.
  LogCapture log(OvLog::Verbose);
  EXPECT_FALSE(gTask->setTaskName(QStringLiteral("H"), true));
  processPostedEvents();
  EXPECT_TRUE(log.contains("cannot rename task G to H"));
  EXPECT_EQ(g->name(), QStringLiteral("G"));
  EXPECT_EQ(gTask->taskName(), QStringLiteral("G"));
  EXPECT_EQ(gTask->displayName(), QStringLiteral("G"));
  EXPECT_EQ(names.count(), 0);
  // Lookup by name must still lead to the same two tasks; a rename undone halfway could leave the
  // list finding a task under the wrong name.
  EXPECT_EQ(list.find(QStringLiteral("G"), false), gTask);
  EXPECT_EQ(list.find(QStringLiteral("H"), false), hTask);
  // The map is initialized and would record edits, so finding no mark of any type shows that the
  // refusal came before anything was changed.
  for (int type = 0; type < OvQMapData::EDIT_TYPE_COUNT; ++type)
    EXPECT_FALSE(map.isEdited(static_cast<OvQMapData::EditType>(type))) << type;

  // A free name still goes through to the object.
  EXPECT_TRUE(gTask->setTaskName(QStringLiteral("K"), true));
  EXPECT_EQ(g->name(), QStringLiteral("K"));
  EXPECT_EQ(list.find(QStringLiteral("K"), false), gTask);
}

TEST_F(OvQCoordTaskDataTest, RelaysChangesOfTheObjectsListsOnly)
{
  std::unique_ptr<OvQPoseData> object(makeObject(QStringLiteral("G")));
  OvQCoordTaskData task(object.get());
  QSignalSpy added(&task, taskAddedSignal);
  QSignalSpy removing(&task, aboutToRemoveSignal);

  OvQTaskListData *second = object->taskList(1);
  // This entry is added silently, which moves "beep" to position 1 and leaves the spy's count at 0
  // until the announced append.
  second->append(new OvQTaskData(QStringLiteral("first"), QString()), false);
  OvQTaskData *beep = new OvQTaskData(QStringLiteral("beep"), QString());
  ASSERT_TRUE(second->append(beep, true));
  ASSERT_EQ(added.count(), 1);
  EXPECT_EQ(added.at(0).at(0).toString(), QStringLiteral("G"));
  // Argument 1 is the index of the list in the object and argument 3 the position in the list.
  // Both are 1 here: the second list, and the entry after "first".
  EXPECT_EQ(added.at(0).at(1).toInt(), 1);
  EXPECT_EQ(added.at(0).at(2).toString(), QStringLiteral("beep"));
  EXPECT_EQ(added.at(0).at(3).toInt(), 1);

  ASSERT_TRUE(second->remove(beep, true));
  // Once removed, the task is the test's to delete. The spy recorded the name as a string, so the
  // checks below do not touch the deleted task.
  delete beep;
  ASSERT_EQ(removing.count(), 1);
  EXPECT_EQ(removing.at(0).at(1).toInt(), 1);
  EXPECT_EQ(removing.at(0).at(2).toString(), QStringLiteral("beep"));
  EXPECT_EQ(removing.at(0).at(3).toInt(), 1);

  // A list that is not the object's is not relayed, even when connected.
  OvQTaskListData foreign(QStringLiteral("foreign"), 0, -1);
  // Connecting by hand makes sure the handler really is called. The unchanged count then shows
  // that the handler turns the list away, not that the connection was missing.
  QObject::connect(&foreign, &OvQTaskListData::taskAdded, &task,
                   &OvQCoordTaskData::handleSubTaskAdded);
  foreign.append(new OvQTaskData(QStringLiteral("stray"), QString()), true);
  EXPECT_EQ(added.count(), 1);
}

TEST_F(OvQCoordTaskDataTest, FollowsListsDeclaredAfterBinding)
{
  // Built by hand instead of with makeObject(), which would already declare two lists; this test
  // needs an object that has none when the task is bound.
  std::unique_ptr<OvQPoseData> object(new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL));
  object->setName(QStringLiteral("G"));
  object->setInitialized(true);
  processPostedEvents();
  OvQCoordTaskData task(object.get());
  EXPECT_EQ(task.taskListCount(), 0);

  QSignalSpy added(&task, taskAddedSignal);
  object->setTaskListInfo(1, {QStringLiteral("Only")}, {QStringLiteral("only")}, {});
  // The count goes from 0 to 1 without rebinding and without an event pass, so the task follows
  // the object's present lists.
  EXPECT_EQ(task.taskListCount(), 1);
  object->taskList(0)->append(new OvQTaskData(QStringLiteral("beep"), QString()), true);
  ASSERT_EQ(added.count(), 1);
  EXPECT_EQ(added.at(0).at(1).toInt(), 0);

  // Declaring the lists again does not double the relay.
  object->setTaskListInfo(1, {QStringLiteral("Only")}, {QStringLiteral("only")}, {});
  object->taskList(0)->append(new OvQTaskData(QStringLiteral("boop"), QString()), true);
  // One signal per append gives 2; a second connection left by the repeated declaration would have
  // made it 3.
  EXPECT_EQ(added.count(), 2);
}

TEST_F(OvQCoordTaskDataTest, ObjectGoingAwayLeavesTheTaskUnboundWithItsName)
{
  // QPointer turns null when the object is deleted, which lets the test confirm that the object is
  // really gone before it examines the task.
  QPointer<OvQPoseData> object = makeObject(QStringLiteral("G"));
  OvQCoordTaskData task(object.data());
  QSignalSpy destroyedSpy(&task, &OvQCoordTaskData::coordDataDestroyed);

  object->destroy();
  flushDeletes();
  ASSERT_TRUE(object.isNull());
  EXPECT_EQ(destroyedSpy.count(), 1);
  EXPECT_EQ(task.taskName(), QStringLiteral("G"));
  EXPECT_EQ(task.taskListCount(), 0);
  EXPECT_FALSE(task.isValid());
}

TEST_F(OvQCoordTaskDataTest, ObjectDeletedBeforeItWasInitializedLeavesNoDanglingBinding)
{
  OvQPoseData *object = makeObject(QStringLiteral("G"), false);
  // The task sits in a unique_ptr so that the test can choose when it is destroyed, namely after
  // its object.
  std::unique_ptr<OvQCoordTaskData> task(new OvQCoordTaskData(object));
  EXPECT_FALSE(task->isInitialized());
  delete object;
  // The object was deleted directly, without destroy(), and no event pass follows. The binding
  // must therefore already be cleared when the delete returns.
  EXPECT_EQ(task->coordData(), nullptr);
  EXPECT_EQ(task->taskListCount(), 0);
  // Destroying the task must not reach for the deleted object.
  task.reset();
}

TEST_F(OvQCoordTaskDataTest, TaskBoundToAnUninitializedObjectWaitsForIt)
{
  std::unique_ptr<OvQPoseData> object(makeObject(QStringLiteral("G"), false));
  OvQCoordTaskData task(object.get());
  QSignalSpy initializedSpy(&task, &OvQDataSubject::initialized);
  processPostedEvents();
  // An event pass alone must not initialize the task; it has to wait until the object is
  // initialized.
  EXPECT_FALSE(task.isInitialized());
  EXPECT_EQ(initializedSpy.count(), 0);

  // Renaming before initialization checks that the task ends up with the name the object has when
  // it becomes ready, "H", and not the "G" it had at binding.
  object->setName(QStringLiteral("H"));
  object->setInitialized(true);
  ASSERT_TRUE(processEventsUntil([&] { return task.isInitialized(); }));
  EXPECT_EQ(task.taskName(), QStringLiteral("H"));
  // The flag and the signal are awaited separately, since the flag can already be set while the
  // signal is still queued.
  ASSERT_TRUE(processEventsUntil([&] { return initializedSpy.count() == 1; }));
}

TEST_F(OvQCoordTaskDataTest, RebindingLeavesTheFormerObjectAlone)
{
  std::unique_ptr<OvQPoseData> first(makeObject(QStringLiteral("A")));
  std::unique_ptr<OvQPoseData> second(makeObject(QStringLiteral("B")));
  OvQCoordTaskData task(first.get());
  QSignalSpy added(&task, taskAddedSignal);

  task.setCoordData(second.get());
  // Both objects' lists of referencing tasks are checked straight after the call: the old one must
  // have let go of the task and the new one must know it.
  EXPECT_TRUE(first->referencingTasks().isEmpty());
  EXPECT_EQ(second->referencingTasks(), QList<OvQTaskData *>({&task}));
  EXPECT_EQ(task.taskName(), QStringLiteral("B"));

  first->setName(QStringLiteral("A2"));
  first->taskList(0)->append(new OvQTaskData(QStringLiteral("beep"), QString()), true);
  // The former object is renamed and gains a subtask; after delivery neither may reach the task,
  // so its name stays "B" and the count 0.
  processPostedEvents();
  EXPECT_EQ(task.taskName(), QStringLiteral("B"));
  EXPECT_EQ(added.count(), 0);

  second->setName(QStringLiteral("B2"));
  ASSERT_TRUE(processEventsUntil([&] { return task.taskName() == QStringLiteral("B2"); }));

  // Passing null unbinds the task, which must also take it off the second object's referencing
  // tasks.
  task.setCoordData(nullptr);
  EXPECT_TRUE(second->referencingTasks().isEmpty());
  EXPECT_FALSE(task.isValid());
}

TEST_F(OvQCoordTaskDataTest, CopyNeedsACoordinateTarget)
{
  std::unique_ptr<OvQPoseData> object(makeObject(QStringLiteral("G")));
  OvQCoordTaskData task(object.get());
  OvQTaskData plain(QStringLiteral("plain"), QStringLiteral("label"));

  // The failed assertion is reported as a Qt message and the call returns, so the test can go on
  // to check that the plain target kept its name and label.
  QtMessageCapture qt;
  task.copyTo(&plain);
  EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"coordTarget\"")));
  EXPECT_EQ(plain.taskName(), QStringLiteral("plain"));
  EXPECT_EQ(plain.taskLabel(), QStringLiteral("label"));
}

TEST_F(OvQCoordTaskDataTest, CloneIsBoundToTheSameObject)
{
  std::unique_ptr<OvQPoseData> object(makeObject(QStringLiteral("G")));
  // The label is given here because a task made straight from an object is labelled "Empty task";
  // finding "label" in the clone shows that it was copied.
  OvQCoordTaskData task(QStringLiteral("G"), QStringLiteral("label"), QString(), 0, nullptr);
  task.setCoordData(object.get());

  std::unique_ptr<OvQTaskData> copy(task.clone());
  OvQCoordTaskData *clone = qobject_cast<OvQCoordTaskData *>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->coordData(), object.get());
  EXPECT_EQ(clone->taskName(), QStringLiteral("G"));
  EXPECT_EQ(clone->taskLabel(), QStringLiteral("label"));
  EXPECT_TRUE(clone->isInitialized());
  // Without a parent the clone belongs to the unique_ptr alone, so resetting it later cannot lead
  // to a second deletion.
  EXPECT_EQ(clone->parent(), nullptr);
  EXPECT_EQ(object->referencingTasks().size(), 2);

  // The clone follows the object on its own.
  object->setName(QStringLiteral("H"));
  ASSERT_TRUE(processEventsUntil([&] { return clone->taskName() == QStringLiteral("H"); }));
  copy.reset();
  // Destroying the clone removes its own entry only; the original task stays registered with the
  // object.
  EXPECT_EQ(object->referencingTasks(), QList<OvQTaskData *>({&task}));
}

TEST_F(OvQCoordTaskDataTest, ObjectCountIsLoggedAsAWarning)
{
  OvQCoordTaskData task(nullptr);
  QtMessageCapture qt;
  // The expected text is built from the current count, so other tasks alive at this moment do not
  // disturb the check.
  OvQCoordTaskData::printObjectCount();
  EXPECT_TRUE(qt.contains(
      QStringLiteral("OvQCoordTaskData current object count = %1").arg(OvQCoordTaskData::objectCount())));
}

} // namespace
