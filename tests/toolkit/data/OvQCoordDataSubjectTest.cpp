/*
 * Checks the behaviour that map objects share through OvQCoordDataSubject, using polygon and line
 * objects as concrete types. It covers names, points, lazily made task lists, task filtering,
 * parameters and deep copies. Setters post their dataChanged notice to the event loop, and pending
 * notices merge into one, so the tests drain the loop before they count. The reset signals for
 * task lists and parameters are emitted at once instead, and only for initialized objects.
 */
#include "OvQCoordDataSubject.h"
#include "OvQLineData.h"
#include "OvQPolyData.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"
#include "OvQWMatrix.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TaskTestDoubles.h"

#include "OvConfigArg.h"

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <list>
#include <memory>
#include <thread>

namespace {

QPolygon polygon(std::initializer_list<QPoint> points)
{
  return QPolygon(QList<QPoint>(points));
}

/// A polygon with two declared task lists, "before" and "after".
std::unique_ptr<OvQPolyData> objectWithTwoLists(const QStringList &taskClasses = QStringList())
{
  auto object = std::make_unique<OvQPolyData>();
  // The name is set before any list exists, so lists made later start with it. This also leaves a
  // notice pending, which a test that counts notices has to drain first.
  object->setName(QStringLiteral("Dock"));
  // EXPECT_TRUE is used because the ASSERT macros return without a value and do not compile in a
  // function that returns one.
  EXPECT_TRUE(object->setTaskListInfo(2, {"before", "after"}, {"Before", "After"}, taskClasses));
  return object;
}

TEST(OvQCoordDataSubjectTest, PointOutOfRangeWarnsAndGivesOrigin)
{
  OvQLineData line(QPoint(10, 20), QPoint(30, 40));
  // The line has two points, so 2 is the first index past the end; -1 covers the lower bound.
  for (int index : {5, 2, -1}) {
    QtMessageCapture qt;
    EXPECT_EQ(line.point(index), QPoint(0, 0)) << index;
    EXPECT_TRUE(qt.contains(
        "ASSERT: \"(index >=0) && (index < (int) myPoints.size())\""))
        << index;
  }
  // A valid index must give the point without any message, so the warning is tied to the range and
  // not to the call.
  QtMessageCapture qt;
  EXPECT_EQ(line.point(1), QPoint(30, 40));
  EXPECT_TRUE(qt.messages().isEmpty());
}

TEST(OvQCoordDataSubjectTest, UniqueIdsCountUpAndObjectsAreCounted)
{
  // The counter is shared by the whole process, so the test compares with the value at its start
  // and not with zero.
  int before = OvQCoordDataSubject::objectCount();
  auto first = std::make_unique<OvQPolyData>();
  auto second = std::make_unique<OvQPolyData>();
  EXPECT_EQ(OvQCoordDataSubject::objectCount(), before + 2);
  EXPECT_EQ(second->uniqueId(), first->uniqueId() + 1);
  // An id may be overwritten, and nothing here checks that it stays unique.
  second->setUniqueId(7);
  EXPECT_EQ(second->uniqueId(), 7);
  second.reset();
  EXPECT_EQ(OvQCoordDataSubject::objectCount(), before + 1);

  QtMessageCapture qt;
  OvQCoordDataSubject::printObjectCount();
  EXPECT_TRUE(qt.contains(QStringLiteral("OvQCoordDataSubject current object count = %1")
                              .arg(before + 1)));
}

TEST(OvQCoordDataSubjectTest, SetNameNotifiesOnlyOnChangeAndRenamesMadeLists)
{
  auto object = objectWithTwoLists();
  // Asking for the list creates it. List 1 is left unmade on purpose, to see below which name it
  // gets after the rename.
  OvQTaskListData *made = object->taskList(0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->taskListName(), QStringLiteral("Dock"));
  // Drains the notice that the helper's setName() posted, so that the spy starts from a quiet
  // object.
  processPostedEvents();

  QSignalSpy changed(object.get(), &OvQDataSubject::dataChanged);
  object->setName(QStringLiteral("Dock"));
  processPostedEvents();
  EXPECT_EQ(changed.count(), 0);

  // Names compare with case, so a change of one letter's case is a real change, and it reaches the
  // list made earlier.
  object->setName(QStringLiteral("dock"));
  processPostedEvents();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(object->name(), QStringLiteral("dock"));
  EXPECT_EQ(made->taskListName(), QStringLiteral("dock"));
  // A list made after the rename takes the new name as well.
  EXPECT_EQ(object->taskList(1)->taskListName(), QStringLiteral("dock"));
}

TEST(OvQCoordDataSubjectTest, SettersFromWorkerThreadArriveOnGuiThreadAsOneNotice)
{
  OvQPolyData object;
  std::atomic<int> calls{0};
  // The lambda is connected without a context object, so it runs on whichever thread emits the
  // signal. That is what makes an emission from the worker visible.
  std::atomic<bool> offGuiThread{false};
  QThread *guiThread = QThread::currentThread();
  QObject::connect(&object, &OvQDataSubject::dataChanged, [&]() {
    ++calls;
    if (QThread::currentThread() != guiThread)
      offGuiThread = true;
  });

  // Twenty rounds of four setters make 80 changes but should lead to a single notice. The last
  // round sets the point (19, 19) and moves it by one, which gives the (20, 20) checked below.
  std::thread worker([&object]() {
    for (int i = 0; i < 20; ++i) {
      object.setName(QStringLiteral("name %1").arg(i));
      object.setDescription(QStringLiteral("description"));
      object.setPoints(polygon({QPoint(i, i)}));
      object.translate(1, 1);
    }
  });
  // Waiting here keeps the GUI thread out of its event loop until the worker is done, so no notice
  // can be delivered halfway and the count is predictable.
  worker.join();

  ASSERT_TRUE(processEventsUntil([&]() { return calls.load() > 0; }));
  // A second pass through the queue would deliver a surplus notice, if there were one, before the
  // count is checked.
  processPostedEvents();
  EXPECT_EQ(calls.load(), 1);
  EXPECT_FALSE(offGuiThread.load());
  EXPECT_EQ(object.name(), QStringLiteral("name 19"));
  EXPECT_EQ(object.points(), polygon({QPoint(20, 20)}));

  // The pending notice is gone: the next change notifies again.
  object.setDescription(QStringLiteral("again"));
  ASSERT_TRUE(processEventsUntil([&]() { return calls.load() == 2; }));
}

TEST(OvQCoordDataSubjectTest, TranslateAndTransformMovePoints)
{
  OvQPolyData object;
  object.setPoints(polygon({QPoint(-3, 3), QPoint(5, -7)}));
  processPostedEvents();
  QSignalSpy changed(&object, &OvQDataSubject::dataChanged);

  object.translate(0, 0);
  processPostedEvents();
  EXPECT_EQ(changed.count(), 1) << "a zero offset notifies all the same";

  object.translate(1, 1);
  EXPECT_EQ(object.points(), polygon({QPoint(-2, 4), QPoint(6, -6)}));
  processPostedEvents();
  changed.clear();

  // Halving gives -1, 2, 3, -3: truncated toward zero.
  OvQWMatrix half(0.5, 0, 0, 0.5, 0, 0);
  // The second argument tells whether to notify. With false the points change but no notice is
  // posted.
  object.transform(half, false);
  EXPECT_EQ(object.points(), polygon({QPoint(-1, 2), QPoint(3, -3)}));
  processPostedEvents();
  EXPECT_EQ(changed.count(), 0);
  object.transform(OvQWMatrix(1, 0, 0, 1, 10, 20), true);
  // The offset is added to (-1, 2) and (3, -3), which gives (9, 22) and (13, 17).
  EXPECT_EQ(object.points(), polygon({QPoint(9, 22), QPoint(13, 17)}));
  processPostedEvents();
  EXPECT_EQ(changed.count(), 1);

  // No events are processed between this call and the count, so the second signal must come
  // directly from it.
  object.translateUnlocked(-9, -17);
  EXPECT_EQ(changed.count(), 2) << "translateUnlocked emits at once";
  EXPECT_EQ(object.points(), polygon({QPoint(0, 5), QPoint(4, 0)}));
}

TEST(OvQCoordDataSubjectTest, BoundingRectOrdersCornersAndIsZeroWithoutPoints)
{
  OvQPolyData object;
  // An object without points has no extent, and the all-zero rectangle stands for that.
  OvQ::DoubleRect none = object.boundingRect();
  EXPECT_EQ(none.left, 0);
  EXPECT_EQ(none.top, 0);
  EXPECT_EQ(none.right, 0);
  EXPECT_EQ(none.bottom, 0);

  object.setPoints(polygon({QPoint(50, -10), QPoint(-20, 30), QPoint(10, 0)}));
  // The edges are the smallest and largest x and y over the points, whatever their order: x runs
  // from -20 to 50 and y from -10 to 30.
  OvQ::DoubleRect rect = object.boundingRect();
  EXPECT_EQ(rect.left, -20);
  EXPECT_EQ(rect.top, -10);
  EXPECT_EQ(rect.right, 50);
  EXPECT_EQ(rect.bottom, 30);
}

TEST(OvQCoordDataSubjectTest, SetTypeNotifiesOnlyOnChange)
{
  OvQPolyData object;
  QSignalSpy changed(&object, &OvQDataSubject::dataChanged);
  object.setType(QStringLiteral("ForbiddenArea"));
  // Draining between the two calls matters. Otherwise a wrong second notice would merge with the
  // first and the count would still be 1.
  processPostedEvents();
  object.setType(QStringLiteral("ForbiddenArea"));
  processPostedEvents();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(object.type(), QStringLiteral("ForbiddenArea"));
}

// Arguments for setTaskListInfo() in which the count disagrees with the number of ids or names.
struct BadTaskListInfo
{
  const char *what;
  int count;
  QStringList ids;
  QStringList names;
};

TEST(OvQCoordDataSubjectTest, MismatchedTaskListInfoIsRefusedWithoutChange)
{
  const BadTaskListInfo cases[] = {
      {"three names for two lists", 2, {"a", "b"}, {"A", "B", "C"}},
      {"one id for two lists", 2, {"a"}, {"A", "B"}},
      {"negative count", -1, {}, {}},
  };
  for (const BadTaskListInfo &c : cases) {
    // Starts from a working set of two lists, so that a partial update would be noticed.
    auto object = objectWithTwoLists({"goto"});
    OvQTaskListData *list = object->taskList(0);
    EXPECT_FALSE(object->setTaskListInfo(c.count, c.ids, c.names, {"other"})) << c.what;
    EXPECT_EQ(object->taskListCount(), 2) << c.what;
    EXPECT_EQ(object->taskListIds(), QStringList({"before", "after"})) << c.what;
    EXPECT_EQ(object->taskClasses(), QStringList({"goto"})) << c.what;
    // The same pointer shows that the refused call did not throw away and remake the list.
    EXPECT_EQ(object->taskList(0), list) << c.what;
  }
}

TEST(OvQCoordDataSubjectTest, EmptyTaskListInfoMakesNoRecord)
{
  OvQPolyData object;
  // The call succeeds but stores nothing, so there is no record yet and setTaskClasses() has to
  // fail after it.
  EXPECT_TRUE(object.setTaskListInfo(0, {}, {}, {}));
  EXPECT_EQ(object.taskListCount(), 0);
  EXPECT_FALSE(object.setTaskClasses({"goto"})) << "no record to hold the classes";
  EXPECT_TRUE(object.acceptedTaskClasses().isEmpty());

  // Classes alone are enough for a record.
  EXPECT_TRUE(object.setTaskListInfo(0, {}, {}, {"goto"}));
  EXPECT_EQ(object.acceptedTaskClasses(), QStringList({"goto"}));
  // Now that a record exists, the classes can be replaced without repeating the list information.
  EXPECT_TRUE(object.setTaskClasses({"say"}));
  EXPECT_EQ(object.acceptedTaskClasses(), QStringList({"say"}));
}

TEST(OvQCoordDataSubjectTest, TaskListsAreMadeOnDemandWithTheirLabels)
{
  auto object = objectWithTwoLists();
  // Asking whether a list is empty also works before it is made, and for an index out of range;
  // both answer true.
  EXPECT_TRUE(object->isTaskListEmpty(0)) << "not made yet";
  EXPECT_EQ(object->taskList(2), nullptr);
  EXPECT_EQ(object->taskList(-1), nullptr);
  EXPECT_TRUE(object->isTaskListEmpty(2));

  OvQTaskListData *list = object->taskList(1);
  ASSERT_NE(list, nullptr);
  // The second request must return the same object, as callers may keep the pointer.
  EXPECT_EQ(object->taskList(1), list) << "made once";
  // The map object is the Qt parent, so the list is deleted together with it.
  EXPECT_EQ(list->parent(), object.get());
  EXPECT_EQ(list->taskListLabel(), QStringLiteral("After"));
  EXPECT_EQ(list->taskListIndex(), -1);
  EXPECT_TRUE(list->isOrdered());
  EXPECT_TRUE(list->isInitialized());
  EXPECT_TRUE(object->isTaskListEmpty(1));

  ASSERT_TRUE(list->append(new OvQTaskData(QStringLiteral("say"), QString()), false));
  EXPECT_FALSE(object->isTaskListEmpty(1));

  // The lookup goes by id and with case. "After" is the display name of the same list and is
  // therefore not found.
  EXPECT_EQ(object->taskListIndex(QStringLiteral("after")), 1);
  EXPECT_EQ(object->taskListIndex(QStringLiteral("After")), -1);
  EXPECT_EQ(object->taskListId(0), QStringLiteral("before"));
  EXPECT_TRUE(object->taskListId(2).isNull());
  EXPECT_EQ(object->taskListNames(), QStringList({"Before", "After"}));
}

TEST(OvQCoordDataSubjectTest, TaskListInfoGrowsAndShrinksKeepingLists)
{
  auto object = objectWithTwoLists();
  OvQTaskListData *before = object->taskList(0);
  OvQTaskListData *after = object->taskList(1);

  // Lists are matched by position and not by id: the ids change from "before" and "after" to "b"
  // and "a", yet both lists stay where they were and take the new labels.
  EXPECT_TRUE(object->setTaskListInfo(3, {"b", "a", "d"}, {"First", "Second", "Third"}, {}));
  EXPECT_EQ(object->taskListCount(), 3);
  EXPECT_EQ(object->taskList(0), before);
  EXPECT_EQ(object->taskList(1), after);
  EXPECT_EQ(before->taskListLabel(), QStringLiteral("First"));
  EXPECT_EQ(after->taskListLabel(), QStringLiteral("Second"));
  OvQTaskListData *third = object->taskList(2);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->taskListLabel(), QStringLiteral("Third"));

  // Shrinking hides the lists beyond the count but does not delete them, so the pointers held here
  // stay valid.
  EXPECT_TRUE(object->setTaskListInfo(1, {"b"}, {"Only"}, {}));
  EXPECT_EQ(object->taskListCount(), 1);
  EXPECT_EQ(object->taskList(1), nullptr) << "beyond the count";
  EXPECT_EQ(before->taskListLabel(), QStringLiteral("Only"));
  EXPECT_EQ(after->taskListLabel(), QStringLiteral("Second")) << "hidden lists keep their label";

  // The count goes from 1 to 3, so only index 0 lies below both the old and the new count. It is
  // relabelled, while the list at index 1 comes back as it was, with "Second" and not "2".
  EXPECT_TRUE(object->setTaskListInfo(3, {"b", "a", "d"}, {"1", "2", "3"}, {}));
  EXPECT_EQ(object->taskList(1), after) << "a hidden list comes back";
  EXPECT_EQ(object->taskList(2), third);
  EXPECT_EQ(after->taskListLabel(), QStringLiteral("Second"))
      << "only lists below both counts are relabelled";
}

TEST(OvQCoordDataSubjectTest, TaskListsResetIsEmittedAtOnceOnlyWhenInitialized)
{
  OvQPolyData object;
  QSignalSpy reset(&object, &OvQCoordDataSubject::taskListsReset);
  EXPECT_TRUE(object.setTaskListInfo(1, {"a"}, {"A"}, {}));
  // Before initialization the information is stored silently.
  EXPECT_EQ(reset.count(), 0);

  object.setInitialized(true);
  EXPECT_TRUE(object.setTaskListInfo(1, {"a"}, {"A"}, {}));
  EXPECT_EQ(reset.count(), 1) << "emitted on the calling thread, without the event loop";
  // The missing id makes the call fail, and a refused call must not announce a reset.
  EXPECT_FALSE(object.setTaskListInfo(1, {}, {"A"}, {}));
  EXPECT_EQ(reset.count(), 1);
}

struct AllowedCase
{
  const char *what;
  // Classes the map object accepts. An empty list sets no limit.
  QStringList acceptedClasses;
  // Classes of the task in one text, separated by "|".
  QString taskClasses;
  bool allowed;
};

TEST(OvQCoordDataSubjectTest, PlainTasksAreAllowedByClass)
{
  const AllowedCase cases[] = {
      {"no classes accept every task", {}, "", true},
      {"a matching class", {"goto", "say"}, "wait|say", true},
      {"no matching class", {"goto"}, "wait|say", false},
      {"a task without classes", {"goto"}, "", false},
      {"classes compare exactly", {"goto"}, "Goto", false},
  };
  for (const AllowedCase &c : cases) {
    auto object = objectWithTwoLists(c.acceptedClasses);
    OvQTaskData task(QStringLiteral("t"), QString(), c.taskClasses);
    // One common class is enough: "wait|say" passes for an object that accepts "goto" and "say". A
    // task without classes passes only if the object sets no limit.
    EXPECT_EQ(object->isTaskAllowed(&task), c.allowed) << c.what;
  }
}

TEST(OvQCoordDataSubjectTest, TasksAreRefusedWithoutTaskLists)
{
  OvQTaskData task(QStringLiteral("t"), QString(), QStringLiteral("goto"));
  OvQPolyData bare;
  EXPECT_FALSE(bare.isTaskAllowed(&task));

  OvQPolyData classesOnly;
  ASSERT_TRUE(classesOnly.setTaskListInfo(0, {}, {}, {"goto"}));
  // Having the right class does not help when there is no list that could hold the task.
  EXPECT_FALSE(classesOnly.isTaskAllowed(&task)) << "classes but no lists";

  auto object = objectWithTwoLists();
  // This object accepts every class, so the refusal is due to the null pointer alone.
  EXPECT_FALSE(object->isTaskAllowed(nullptr));
}

TEST(OvQCoordDataSubjectTest, ContainersAreAllowedWhenEveryInnerTaskIs)
{
  auto object = objectWithTwoLists({"goto", "say"});

  // The outer container holds a plain task and the inner container, which holds another plain
  // task, so the check has to go down two levels.
  ContainerTask outer(QStringLiteral("outer"));
  auto *inner = new ContainerTask(QStringLiteral("inner"));
  ASSERT_TRUE(outer.taskList(0)->append(new OvQTaskData("a", QString(), "goto"), false));
  ASSERT_TRUE(outer.taskList(0)->append(inner, false));
  ASSERT_TRUE(inner->taskList(0)->append(new OvQTaskData("b", QString(), "say"), false));
  EXPECT_TRUE(object->isTaskAllowed(&outer));

  // The container's own classes do not count, only those of its tasks.
  outer.setTaskClasses({"nothing"});
  EXPECT_TRUE(object->isTaskAllowed(&outer));

  // The object accepts "goto" and "say", so one "dock" task in the inner list makes the whole
  // outer container unacceptable.
  ASSERT_TRUE(inner->taskList(0)->append(new OvQTaskData("c", QString(), "dock"), false));
  EXPECT_FALSE(object->isTaskAllowed(&outer)) << "one refused task deep inside";

  ContainerTask empty(QStringLiteral("empty"));
  EXPECT_TRUE(object->isTaskAllowed(&empty)) << "nothing inside to refuse";
}

TEST(OvQCoordDataSubjectTest, ContainerThatHoldsItselfEndsTheWalk)
{
  auto object = objectWithTwoLists({"say"});
  ClosedLoop loop;
  // Confirms that the loop was really built; without it the calls below would prove nothing.
  ASSERT_TRUE(loop.isComplete());

  // The walk meets its own start again here, so it has to remember where it has been or it would
  // never return.
  EXPECT_FALSE(object->isTaskAllowed(&loop.myMacro)) << "its plain task has no class";
  // With its class set, the plain task no longer stands in the way, and the answer must be the
  // same from either entry into the loop.
  loop.myMacro.taskList(0)->taskAt(1)->setTaskClasses({"say"});
  EXPECT_TRUE(object->isTaskAllowed(&loop.myMacro));
  EXPECT_TRUE(object->isTaskAllowed(loop.myRef));
}

TEST(OvQCoordDataSubjectTest, ReferencingTasksAreKeptInOrder)
{
  OvQPolyData object;
  OvQTaskData a(QStringLiteral("a"), QString());
  OvQTaskData b(QStringLiteral("b"), QString());
  {
    QtMessageCapture qt;
    // No task has been added yet, so there is no record to remove from, and the call reports that.
    object.removeReferencingTask(&a);
    EXPECT_TRUE(qt.contains("ASSERT: \"myTaskInfo != NULL\""));
    object.addReferencingTask(nullptr);
    object.removeReferencingTask(nullptr);
    EXPECT_EQ(qt.count("ASSERT: \"task != NULL\""), 2);
  }
  EXPECT_TRUE(object.referencingTasks().isEmpty());

  object.addReferencingTask(&a);
  object.addReferencingTask(&b);
  // The same task may be added twice; the list keeps both entries and does not act as a set.
  object.addReferencingTask(&a);
  EXPECT_EQ(object.referencingTasks(), QList<OvQTaskData *>({&a, &b, &a}));
  EXPECT_EQ(object.taskListCount(), 0) << "the record holds no lists";
  object.removeReferencingTask(&a);
  // One removal takes out one entry, the first match, so the second entry for a remains at the
  // end.
  EXPECT_EQ(object.referencingTasks(), QList<OvQTaskData *>({&b, &a}));
}

TEST(OvQCoordDataSubjectTest, ParamsAreFoundByTypeAndNameIgnoringCase)
{
  OvQPolyData object;
  EXPECT_EQ(object.params(), nullptr);
  // The result pointer may be null when only the existence of a parameter matters.
  EXPECT_FALSE(object.findParam(QStringLiteral("speed"), OvConfigArg::INT, nullptr));

  // Both parameters are called "Speed" but differ in type, so the second does not replace the
  // first.
  EXPECT_TRUE(object.addParam(OvConfigArg("Speed", 300, "mm/s")));
  EXPECT_TRUE(object.addParam(OvConfigArg("Speed", 1.5, "m/s")));
  ASSERT_NE(object.params(), nullptr);
  EXPECT_EQ(object.params()->size(), 2u);

  OvConfigArg found;
  // The type takes part in the search: DOUBLE skips the first entry and finds 1.5, and INT finds
  // 300.
  EXPECT_TRUE(object.findParam(QStringLiteral("SPEED"), OvConfigArg::DOUBLE, &found));
  EXPECT_EQ(found.getDouble(), 1.5);
  EXPECT_TRUE(object.findParam(QStringLiteral("speed"), OvConfigArg::INT, &found));
  EXPECT_EQ(found.getInt(), 300);
  EXPECT_FALSE(object.findParam(QStringLiteral("speed"), OvConfigArg::BOOL, &found));
  // The name must match in full; a leading part is not enough.
  EXPECT_FALSE(object.findParam(QStringLiteral("spee"), OvConfigArg::INT, nullptr));

  // Adding parameters does not set the changed flag. The caller has to do that.
  EXPECT_FALSE(object.isParamsChanged());
  object.setParamsChanged(true);
  EXPECT_TRUE(object.isParamsChanged());
}

TEST(OvQCoordDataSubjectTest, SetParamsReplacesAndResetsOnlyWhenInitialized)
{
  OvQPolyData object;
  QSignalSpy reset(&object, &OvQCoordDataSubject::paramsReset);
  std::list<OvConfigArg> params;
  params.emplace_back("a", 1);
  params.emplace_back("b", true);

  EXPECT_TRUE(object.setParams(&params));
  EXPECT_EQ(reset.count(), 0);
  ASSERT_NE(object.params(), nullptr);
  EXPECT_NE(object.params(), &params) << "a copy";
  EXPECT_EQ(object.params()->size(), 2u);

  object.setInitialized(true);
  // A null pointer is a valid argument that removes the parameters, after which params() is null
  // again.
  EXPECT_TRUE(object.setParams(nullptr));
  EXPECT_EQ(object.params(), nullptr);
  EXPECT_EQ(reset.count(), 1);

  // Drains whatever the calls above have posted, so that the spy counts the notice of
  // notifyParamsChanged() alone.
  processPostedEvents();
  QSignalSpy changed(&object, &OvQDataSubject::dataChanged);
  object.notifyParamsChanged(true);
  processPostedEvents();
  EXPECT_EQ(changed.count(), 1);
}

struct HeadingCase
{
  const char *what;
  double heading;
  OvQWMatrix matrix;
  double expected;
};

TEST(OvQCoordDataSubjectTest, TransformHeading)
{
  // The expected values follow from mapping the direction of the heading and taking its angle. At
  // 30 degrees a quarter turn gives 120. The half turn of 100 gives -80 and not 280, yet straight
  // down gives 270 and not -90, so callers should not count on one fixed range of 360 degrees
  // starting at 0. An offset has no influence, and a matrix that leaves no direction returns the
  // heading unchanged.
  const HeadingCase cases[] = {
      {"identity", 30, OvQWMatrix(), 30},
      {"translation alone", 30, OvQWMatrix(1, 0, 0, 1, 500, -20), 30},
      {"quarter turn", 30, OvQWMatrix(0, 1, -1, 0, 0, 0), 120},
      {"quarter turn with translation", 30, OvQWMatrix(0, 1, -1, 0, 7, 9), 120},
      {"mirror in x", 0, OvQWMatrix(-1, 0, 0, 1, 0, 0), 180},
      {"mirror in y", 30, OvQWMatrix(1, 0, 0, -1, 0, 0), -30},
      {"half turn is not normalised", 100, OvQWMatrix(-1, 0, 0, -1, 0, 0), -80},
      {"scale keeps the direction", 45, OvQWMatrix(2, 0, 0, 2, 0, 0), 45},
      {"straight up", 0, OvQWMatrix(0, 1, -1, 0, 0, 0), 90},
      {"straight down", 0, OvQWMatrix(0, -1, 1, 0, 0, 0), 270},
      {"a matrix that collapses everything", 33, OvQWMatrix(0, 0, 0, 0, 0, 0), 33},
  };
  for (const HeadingCase &c : cases)
    EXPECT_NEAR(OvQCoordDataSubject::transformHeading(c.heading, c.matrix), c.expected, 1e-6)
        << c.what;
}

TEST(OvQCoordDataSubjectTest, CopyDataToCopiesDeeplyAndInitializesTarget)
{
  auto source = objectWithTwoLists({"goto"});
  source->setType(QStringLiteral("Sector"));
  source->setDescription(QStringLiteral("loading bay"));
  source->setObjectFlag(true);
  source->setPoints(polygon({QPoint(1, 2), QPoint(3, 4), QPoint(5, 6)}));
  source->addParam(OvConfigArg("width", 800));
  OvQTaskListData *sourceList = source->taskList(1);
  // Only list 1 is made and filled, so the copy is tested with one list present and one never
  // made.
  ASSERT_TRUE(sourceList->append(new OvQTaskData("wait", QString(), "goto"), false));
  OvQTaskData referrer(QStringLiteral("r"), QString());
  source->addReferencingTask(&referrer);

  // The target starts with robot id 5, so the 0 found afterwards can only come from the copy.
  OvQPolyData target(5);
  QSignalSpy initialized(&target, &OvQDataSubject::initialized);
  source->copyDataTo(&target);

  EXPECT_EQ(target.robotId(), 0) << "the source's robot id";
  EXPECT_EQ(target.type(), QStringLiteral("Sector"));
  EXPECT_EQ(target.name(), QStringLiteral("Dock"));
  EXPECT_EQ(target.description(), QStringLiteral("loading bay"));
  EXPECT_TRUE(target.objectFlag());
  EXPECT_EQ(target.points(), source->points());
  // The copy keeps an id of its own, and tasks that refer to the source do not refer to the copy.
  EXPECT_NE(target.uniqueId(), source->uniqueId());
  EXPECT_TRUE(target.referencingTasks().isEmpty());

  EXPECT_EQ(target.taskListCount(), 2);
  EXPECT_EQ(target.taskListIds(), QStringList({"before", "after"}));
  EXPECT_EQ(target.taskListNames(), QStringList({"Before", "After"}));
  EXPECT_EQ(target.acceptedTaskClasses(), QStringList({"goto"}));
  EXPECT_TRUE(target.isTaskListEmpty(0));
  OvQTaskListData *copiedList = target.taskList(1);
  ASSERT_NE(copiedList, nullptr);
  EXPECT_NE(copiedList, sourceList);
  // The copied list must belong to the target. Under the source it would be deleted together with
  // the wrong object.
  EXPECT_EQ(copiedList->parent(), &target);
  ASSERT_EQ(copiedList->count(), 1);
  // The tasks are copied as well, so editing one in the target leaves the source alone.
  EXPECT_NE(copiedList->taskAt(0), sourceList->taskAt(0));
  EXPECT_EQ(copiedList->taskAt(0)->taskName(), QStringLiteral("wait"));

  ASSERT_NE(target.params(), nullptr);
  EXPECT_NE(target.params(), source->params());
  ASSERT_EQ(target.params()->size(), 1u);
  EXPECT_EQ(target.params()->front().getInt(), 800);

  // The copy itself marks the target as initialized at once, while the signal for it is delivered
  // by the event loop.
  EXPECT_TRUE(target.isInitialized());
  processPostedEvents();
  EXPECT_EQ(initialized.count(), 1);
}

TEST(OvQCoordDataSubjectTest, CopyDataToNullWarns)
{
  OvQPolyData source;
  QtMessageCapture qt;
  // A missing target is reported and the call returns, leaving nothing else to check.
  source.copyDataTo(nullptr);
  EXPECT_TRUE(qt.contains("ASSERT: \"target != NULL\""));
}

} // namespace
