/*
 * Checks how a map takes in, hands back, retypes and finds objects, and what each step does to
 * task lists, edited flags, line counts and threads. Every test gets a fresh map with registered
 * prototypes, because an added object takes its task lists from the prototype of its type. Named
 * objects with task lists get a task in the special list, and goals get one in the goal list if a
 * master task exists. Edits mark flags only once the map is initialized, so tests add their
 * objects, call finishLoading() and then edit. Signals and deferred deletes need event processing
 * before they can be checked.
 */
#include "OvQMapData.h"

#include "OvQCoordTaskData.h"
#include "OvQGoalData.h"
#include "OvQGoalTaskData.h"
#include "OvQLineData.h"
#include "OvQMacroTaskData.h"
#include "OvQMapId.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQPoseData.h"
#include "OvQRouteData.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include "OvConfigArg.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
/// A map with object types whose task lists and visibility the tests
/// choose: "Dock" (shown, two task lists), "Charger" (never shown, one task
/// list), "Marker" (shown, no task lists) and "GoalVariant" (a kind of goal).
class OvQMapDataObjectsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    myMap.reset(new OvQMapData(OvQMapId(QStringLiteral("objects test"))));
    registerType(QStringLiteral("Dock"), OvQMapPrototypeMgr::DEFAULT_ON, 2);
    registerType(QStringLiteral("Charger"), OvQMapPrototypeMgr::ALWAYS_OFF, 1);
    registerType(QStringLiteral("Marker"), OvQMapPrototypeMgr::DEFAULT_ON, 0);
    // This type has a goal prototype and is registered with "Goal" as a further name. The goal
    // tests count on the map treating its objects as goals.
    OvQGoalData *goalPrototype = new OvQGoalData();
    myMap->getPrototypeMgr()->registerType(QStringLiteral("GoalVariant"), nullptr, goalPrototype,
                                           QStringLiteral("Goal Variant"), QStringLiteral("Goal"),
                                           QString(), OvQMapPrototypeMgr::DEFAULT_ON, false,
                                           true);
  }

  void TearDown() override
  {
    // The map goes first, then the deletes still pending are carried out. Tests that compare
    // OvQCoordTaskData::objectCount() need the tasks of earlier tests to be gone.
    myMap.reset();
    flushDeletes();
  }

  // Registers a pose prototype with the given number of task lists. For "Dock" and 2 the ids are
  // "DockList0" and "DockList1" and the names "Dock list 0" and "Dock list 1". With 0 the
  // prototype gets no task list information, so objects of the type get no object task either.
  void registerType(const QString &type, int visibility, int listCount)
  {
    OvQPoseData *prototype = new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL, true);
    QStringList ids;
    QStringList names;
    for (int i = 0; i < listCount; ++i)
    {
      ids << type + QStringLiteral("List%1").arg(i);
      names << type + QStringLiteral(" list %1").arg(i);
    }
    if (listCount > 0)
      prototype->setTaskListInfo(listCount, ids, names, QStringList());
    myMap->getPrototypeMgr()->registerType(type, nullptr, prototype, type, QString(), QString(),
                                           visibility, false, true);
  }

  /// A named object without a type or task lists of its own: the map gives
  /// it both when it is added.
  static OvQPoseData *newObject(const QString &name)
  {
    // The object has no parent yet: until a map accepts it, the caller has to free it.
    OvQPoseData *object = new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL, true);
    object->setName(name);
    object->setInitialized(true);
    return object;
  }

  static OvQGoalData *newGoal(const QString &name)
  {
    return new OvQGoalData(name, 0, 0, false, 0.0);
  }

  OvQPoseData *add(const QString &type, const QString &name, bool active = true)
  {
    OvQPoseData *object = newObject(name);
    // A non-fatal check is used because gtest allows ASSERT only in functions that return void.
    // Once added, the object belongs to the map, so callers must not delete it unless they take it
    // out first.
    EXPECT_TRUE(myMap->addObject(type, object, true, active));
    return object;
  }

  /// Makes the map ready for editing, so that edits mark the flags, and
  /// clears what loading left.
  void finishLoading()
  {
    myMap->setInitialized(true);
    // Objects added before this call leave no flag behind, so the flags a test finds afterwards
    // come from its own edits.
    myMap->resetEdited();
  }

  /// Gives the map a master goto task, as a robot task list offering "goto"
  /// does.
  void provideMasterGoalTask()
  {
    OvQGoalTaskData *master = new OvQGoalTaskData(nullptr);
    // The master must be in its list before updateMasterGoalTask() is called to pick it up. A
    // failing ASSERT here leaves only this helper, not the test that called it.
    ASSERT_TRUE(myMap->taskList(OvQMapData::MASTER_TASK_LIST)->append(master, false));
    myMap->updateMasterGoalTask();
  }

  /// The task names of the special list, joined so that a failure reads
  /// well.
  std::string specialNames()
  {
    return myMap->taskList(OvQMapData::SPECIAL_TASK_LIST)
        ->taskNames()
        .join(QStringLiteral(", "))
        .toStdString();
  }

  /// The object tasks of the list that stand for the object.
  int tasksFor(int listIndex, OvQCoordDataSubject *object)
  {
    OvQTaskListData *list = myMap->taskList(listIndex);
    int count = 0;
    for (int i = 0; i < list->count(); ++i)
    {
      // A null result means that the entry is no object task, so it is passed over.
      OvQCoordTaskData *task = dynamic_cast<OvQCoordTaskData *>(list->taskAt(i));
      if (task != nullptr && task->coordData() == object)
        ++count;
    }
    return count;
  }

  std::unique_ptr<OvQMapData> myMap;
};

// Gives the expected content of the special list in the form specialNames() returns. The list
// starts with two macros even in a map without objects, so {"Beta"} becomes "_everyBefore,
// _everyAfter, Beta" and the first object task stands at index 2.
std::string withEveryGoalMacros(const QStringList &objectTasks)
{
  return (QStringList{QStringLiteral("_everyBefore"), QStringLiteral("_everyAfter")} + objectTasks)
      .join(QStringLiteral(", "))
      .toStdString();
}
} // namespace

// ---- holding objects -----------------------------------------------------------

TEST_F(OvQMapDataObjectsTest, ObjectsAreHeldByTypeActiveApartFromInactive)
{
  QSignalSpy added(myMap.get(), &OvQMapData::objectAdded);
  OvQPoseData *a = add(QStringLiteral("Dock"), QStringLiteral("A"));
  OvQPoseData *b = add(QStringLiteral("Dock"), QStringLiteral("B"));
  OvQPoseData *c = add(QStringLiteral("Dock"), QStringLiteral("C"), false);

  EXPECT_EQ(myMap->objects(QStringLiteral("Dock"), true), (QList<OvQCoordDataSubject *>{a, b}));
  EXPECT_EQ(myMap->objects(QStringLiteral("Dock"), false), (QList<OvQCoordDataSubject *>{c}));
  EXPECT_TRUE(myMap->objects(QStringLiteral("dock"), true).isEmpty()) << "types match exactly";
  for (OvQPoseData *object : {a, b, c})
  {
    EXPECT_EQ(object->parent(), myMap.get());
    EXPECT_EQ(object->type(), QStringLiteral("Dock"));
  }

  QList<OvQCoordDataSubject *> list;
  EXPECT_EQ(myMap->objects(QStringLiteral("Dock"), list), 2);
  EXPECT_EQ(list, (QList<OvQCoordDataSubject *>{a, b}));
  // The list still holds A and B from the call before. For an unknown type only the returned 0
  // tells that nothing was found, because the list is not cleared.
  EXPECT_EQ(myMap->objects(QStringLiteral("Nothing"), list), 0);
  EXPECT_EQ(list, (QList<OvQCoordDataSubject *>{a, b})) << "left as it was";

  // Looking up by id needs the right type as well, and it searches the active objects only.
  EXPECT_EQ(myMap->findObject(QStringLiteral("Dock"), b->uniqueId()), b);
  EXPECT_EQ(myMap->findObject(QStringLiteral("Dock"), c->uniqueId()), nullptr) << "inactive";
  EXPECT_EQ(myMap->findObject(QStringLiteral("Marker"), a->uniqueId()), nullptr);

  // Inactive objects are announced too.
  ASSERT_TRUE(processEventsUntil([&] { return added.count() >= 3; }));
  // The wait ends at the third signal. Delivering whatever is still queued brings a surplus fourth
  // one to light before the exact count is checked.
  processPostedEvents();
  ASSERT_EQ(added.count(), 3);
  OvQPoseData *expected[] = {a, b, c};
  for (int i = 0; i < 3; ++i)
  {
    // Each signal carries the type and the unique id, not the pointer, and the signals arrive in
    // the order of adding.
    EXPECT_EQ(added.at(i).at(0).toString(), QStringLiteral("Dock"));
    EXPECT_EQ(added.at(i).at(1).toInt(), expected[i]->uniqueId());
  }
}

TEST_F(OvQMapDataObjectsTest, AddingGivesTheObjectItsTypeAndThePrototypeTaskLists)
{
  OvQPoseData *dock = add(QStringLiteral("Dock"), QStringLiteral("Beta"));
  EXPECT_EQ(dock->taskListCount(), 2);
  EXPECT_EQ(dock->taskListIds(), (QStringList{QStringLiteral("DockList0"),
                                              QStringLiteral("DockList1")}));
  EXPECT_EQ(specialNames(), withEveryGoalMacros({QStringLiteral("Beta")}));
  // Index 2 is the first place after the two macros.
  OvQCoordTaskData *task = dynamic_cast<OvQCoordTaskData *>(
      myMap->taskList(OvQMapData::SPECIAL_TASK_LIST)->taskAt(2));
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->coordData(), dock);
  EXPECT_EQ(task->mapData(), myMap.get());

  // An object that keeps its type keeps its own task list information.
  OvQPoseData *plain = newObject(QStringLiteral("Plain"));
  // With the type already set, adding is no change of type, so the prototype's two lists are not
  // copied. Without task lists the object gets no task, although it has a name.
  plain->setType(QStringLiteral("Dock"));
  ASSERT_TRUE(myMap->addObject(QStringLiteral("Dock"), plain, true, true));
  EXPECT_EQ(plain->taskListCount(), 0);
  EXPECT_EQ(tasksFor(OvQMapData::SPECIAL_TASK_LIST, plain), 0);
}

TEST_F(OvQMapDataObjectsTest, ObjectWithoutNameOrTaskListsGetsNoObjectTask)
{
  // Each object lacks one of the two things a task needs: the dock has task lists but no name, the
  // marker has a name but no task lists.
  add(QStringLiteral("Dock"), QString());
  add(QStringLiteral("Marker"), QStringLiteral("Named"));
  EXPECT_EQ(specialNames(), withEveryGoalMacros({}));
}

TEST_F(OvQMapDataObjectsTest, ObjectTasksStandSortedWithHiddenTypesLast)
{
  struct Entry
  {
    const char *type;
    const char *name;
  };
  const std::vector<Entry> entries = {
      {"Dock", "Beta"}, {"Dock", "Delta"}, {"Dock", "Charlie"},
      {"Charger", "Alpha"}, {"Charger", "Aardvark"}, {"Dock", "Echo"}};
  // Names are sorted within the shown types first. "Aardvark" and "Alpha" would lead by name
  // alone, but "Charger" is registered as ALWAYS_OFF, so both stand behind "Echo".
  const std::string expected = withEveryGoalMacros(
      {"Beta", "Charlie", "Delta", "Echo", "Aardvark", "Alpha"});

  // Whatever the order of adding, the list comes out the same.
  const std::vector<std::vector<int>> orders = {
      {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {3, 0, 4, 5, 1, 2}, {2, 3, 1, 5, 0, 4}};
  for (const std::vector<int> &order : orders)
  {
    SCOPED_TRACE(testing::Message() << "order starting with " << order.front());
    // Each order needs an empty special list. Prototypes are registered with one map, so the new
    // map has to be given its types again.
    myMap.reset(new OvQMapData(OvQMapId(QStringLiteral("order"))));
    registerType(QStringLiteral("Dock"), OvQMapPrototypeMgr::DEFAULT_ON, 2);
    registerType(QStringLiteral("Charger"), OvQMapPrototypeMgr::ALWAYS_OFF, 1);
    // The numbers are indexes into the entries. The third order, for example, adds the charger
    // "Alpha" first and the dock "Beta" second, so "Beta" has to be placed in front of a task that
    // is already there.
    for (int index : order)
      add(QString::fromLatin1(entries[index].type), QString::fromLatin1(entries[index].name));
    EXPECT_EQ(specialNames(), expected);
  }
}

TEST_F(OvQMapDataObjectsTest, PlacingPassesOverTasksThatStandForNoObject)
{
  OvQTaskListData *special = myMap->taskList(OvQMapData::SPECIAL_TASK_LIST);
  // Neither of these tasks has an object behind it: one is a plain task, the other an object task
  // bound to nothing. Both are appended directly, without the sorted placing.
  ASSERT_TRUE(special->append(new OvQTaskData(QStringLiteral("Aaa plain"), QString()), false));
  ASSERT_TRUE(special->append(new OvQCoordTaskData(QStringLiteral("Zz unbound"), QString(),
                                                   QString(), 0, myMap.get()),
                              false));
  add(QStringLiteral("Dock"), QStringLiteral("Beta"));
  // "Alpha" sorts before "Zz unbound" by name, yet it goes in front of "Beta" only. The two tasks
  // without an object keep their places and are not compared.
  add(QStringLiteral("Dock"), QStringLiteral("Alpha"));
  EXPECT_EQ(specialNames(),
            withEveryGoalMacros({"Aaa plain", "Zz unbound", "Alpha", "Beta"}));
}

TEST_F(OvQMapDataObjectsTest, SecondObjectTaskOfTheSameNameIsRefusedAndDiscarded)
{
  OvQPoseData *dock = add(QStringLiteral("Dock"), QStringLiteral("Beta"));
  finishLoading();
  // Taken after the first task exists. The count must be the same right after the refused call,
  // with no event processing in between, so the second task may not linger until a deferred
  // delete.
  const int tasksBefore = OvQCoordTaskData::objectCount();

  myMap->addObjectTask(QStringLiteral("Dock"), QString(), dock, true);
  EXPECT_EQ(specialNames(), withEveryGoalMacros({QStringLiteral("Beta")}));
  EXPECT_EQ(OvQCoordTaskData::objectCount(), tasksBefore) << "the refused task is gone";
  // A refused task changes no list, so it must not count as an edit of the route information.
  EXPECT_FALSE(myMap->isEdited(OvQMapData::ROUTE_INFO_DATA));
}

// ---- goals -------------------------------------------------------------------------

TEST_F(OvQMapDataObjectsTest, GoalsGetAGoalTaskFromTheMaster)
{
  // The master has to be there before the goals are added, since a goal gets its task at the
  // moment of adding.
  provideMasterGoalTask();
  finishLoading();
  QSignalSpy removed(myMap.get(), &OvQMapData::objectRemoved);

  OvQGoalData *goal = newGoal(QStringLiteral("G"));
  ASSERT_TRUE(myMap->addObject(QStringLiteral("Goal"), goal, true, true));
  OvQGoalData *variant = newGoal(QStringLiteral("V"));
  ASSERT_TRUE(myMap->addObject(QStringLiteral("GoalVariant"), variant, true, true));
  EXPECT_TRUE(myMap->isEdited(OvQMapData::ROUTE_INFO_DATA));

  OvQTaskListData *goals = myMap->taskList(OvQMapData::GOAL_TASK_LIST);
  ASSERT_EQ(goals->count(), 2);
  // The goal tasks stand in the order in which the goals were added. Each is bound to its own goal
  // but carries the master's name "goto", so the name cannot tell them apart.
  const OvQGoalData *bound[] = {goal, variant};
  for (int i = 0; i < 2; ++i)
  {
    OvQGoalTaskData *task = dynamic_cast<OvQGoalTaskData *>(goals->taskAt(i));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->goalData(), bound[i]);
    EXPECT_EQ(task->taskName(), QStringLiteral("goto"));
  }
  EXPECT_EQ(specialNames(), withEveryGoalMacros({})) << "goals have no special-list task";

  const int goalId = goal->uniqueId();
  ASSERT_TRUE(myMap->takeObject(goal, true));
  // The map has given the goal up, so the test owns it from here on.
  std::unique_ptr<OvQGoalData> owned(goal);
  EXPECT_EQ(goal->parent(), nullptr);
  // The task has left the list as soon as takeObject() returns, before events are processed; the
  // task of the other goal is untouched.
  ASSERT_EQ(goals->count(), 1);
  EXPECT_EQ(dynamic_cast<OvQGoalTaskData *>(goals->taskAt(0))->goalData(), variant);
  ASSERT_TRUE(processEventsUntil([&] { return removed.count() == 1; }));
  EXPECT_EQ(removed.at(0).at(0).toString(), QStringLiteral("Goal"));
  EXPECT_EQ(removed.at(0).at(1).toInt(), goalId);
  // Pending deletes are carried out while the goal still exists, since `owned` frees it only at
  // the end of the test.
  flushDeletes();
}

TEST_F(OvQMapDataObjectsTest, GoalWithoutMasterGetsNoGoalTask)
{
  finishLoading();
  // Already of its type, so that nothing but a goal task could touch the
  // route information.
  OvQGoalData *goal = newGoal(QStringLiteral("G"));
  goal->setType(QStringLiteral("Goal"));
  ASSERT_TRUE(myMap->addObject(QStringLiteral("Goal"), goal, true, true));
  EXPECT_EQ(myMap->taskList(OvQMapData::GOAL_TASK_LIST)->count(), 0);
  EXPECT_FALSE(myMap->isEdited(OvQMapData::ROUTE_INFO_DATA));
  // The goal itself was added all the same; a map without a master goes without the goal task
  // only.
  EXPECT_TRUE(myMap->isEdited(OvQMapData::MAP_OBJECT_DATA));
}

// ---- taking objects out ------------------------------------------------------------

TEST_F(OvQMapDataObjectsTest, TakingAnObjectHandsItBackWithoutItsTask)
{
  OvQPoseData *beta = add(QStringLiteral("Dock"), QStringLiteral("Beta"));
  OvQPoseData *charlie = add(QStringLiteral("Dock"), QStringLiteral("Charlie"));
  // An inactive object gets its object task like an active one, which is why "Asleep" shows up in
  // the special list below.
  OvQPoseData *asleep = add(QStringLiteral("Dock"), QStringLiteral("Asleep"), false);
  finishLoading();

  ASSERT_TRUE(myMap->takeObject(beta, true));
  std::unique_ptr<OvQPoseData> owned(beta);
  EXPECT_EQ(beta->parent(), nullptr);
  EXPECT_EQ(myMap->objects(QStringLiteral("Dock"), true),
            (QList<OvQCoordDataSubject *>{charlie}));
  // An inactive object keeps its object task.
  EXPECT_EQ(specialNames(),
            withEveryGoalMacros({QStringLiteral("Asleep"), QStringLiteral("Charlie")}));
  EXPECT_TRUE(myMap->isEdited(OvQMapData::MAP_OBJECT_DATA));
  EXPECT_TRUE(myMap->isEdited(OvQMapData::ROUTE_INFO_DATA));
  // This flag is for objects with parameters, and "Beta" has none.
  EXPECT_FALSE(myMap->isEdited(OvQMapData::VIVAZ_INFO_DATA));

  // Neither a second take nor an inactive object is found.
  EXPECT_FALSE(myMap->takeObject(beta, true));
  EXPECT_FALSE(myMap->takeObject(asleep, true));
  // A failed take leaves the object with the map, so the caller must check the result before
  // treating the object as its own.
  EXPECT_EQ(asleep->parent(), myMap.get());

  // The removed task goes away; deleting the object afterwards is safe.
  const int tasksBefore = OvQCoordTaskData::objectCount();
  // takeObject() removed the task from the list but left the instance to a deferred delete. The
  // count taken just before therefore still includes it and drops by one here.
  flushDeletes();
  EXPECT_EQ(OvQCoordTaskData::objectCount(), tasksBefore - 1);
  owned.reset();
  // The lookup by name ignores case, so "beta" would find the object if the map still held it.
  EXPECT_EQ(myMap->findObject(QStringLiteral("beta"), true), nullptr);
}

// ---- edited flags ------------------------------------------------------------------

TEST_F(OvQMapDataObjectsTest, AddingAndTakingMarkFlagsOnlyOnceInitialized)
{
  // One row of the table: the object to add, whether the map is initialized, and the flags
  // expected after each step. The inactive marker is not taken, because takeObject() finds active
  // objects only. Adding it marks the parameter and route flags but leaves MAP_OBJECT_DATA clear.
  struct Case
  {
    const char *label;
    bool initialized;
    const char *type;
    bool active;
    bool withParams;
    std::vector<int> addFlags;
    std::vector<int> takeFlags; // empty: not taken
  };
  // Adding an object of another type gives it the type's task list
  // information, which counts as a route information edit as well.
  const std::vector<Case> cases = {
      {"loading", false, "Dock", true, true, {}, {}},
      {"active dock", true, "Dock", true, false,
       {OvQMapData::MAP_OBJECT_DATA, OvQMapData::ROUTE_INFO_DATA},
       {OvQMapData::MAP_OBJECT_DATA, OvQMapData::ROUTE_INFO_DATA}},
      {"marker with parameters", true, "Marker", true, true,
       {OvQMapData::MAP_OBJECT_DATA, OvQMapData::VIVAZ_INFO_DATA, OvQMapData::ROUTE_INFO_DATA},
       {OvQMapData::MAP_OBJECT_DATA, OvQMapData::VIVAZ_INFO_DATA}},
      {"inactive marker with parameters", true, "Marker", false, true,
       {OvQMapData::VIVAZ_INFO_DATA, OvQMapData::ROUTE_INFO_DATA}, {}},
      {"data line", true, "DataLine", true, false,
       {OvQMapData::LINE_DATA, OvQMapData::ROUTE_INFO_DATA}, {OvQMapData::LINE_DATA}},
      {"type without prototype", true, "Unregistered", true, false,
       {OvQMapData::MAP_OBJECT_DATA}, {OvQMapData::MAP_OBJECT_DATA}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    // A new map for each case keeps flags and tasks of the case before from counting.
    // "Unregistered" is left without a prototype on purpose: no task lists are given to its
    // object, hence no ROUTE_INFO_DATA.
    myMap.reset(new OvQMapData(OvQMapId(QStringLiteral("flags"))));
    registerType(QStringLiteral("Dock"), OvQMapPrototypeMgr::DEFAULT_ON, 2);
    registerType(QStringLiteral("Marker"), OvQMapPrototypeMgr::DEFAULT_ON, 0);
    if (c.initialized)
      finishLoading();

    OvQPoseData *object = newObject(QStringLiteral("Thing"));
    // The parameter must be there before adding, since the object's parameters decide whether
    // adding and taking mark VIVAZ_INFO_DATA.
    if (c.withParams)
      object->addParam(OvConfigArg("speed", 200, "how fast"));
    ASSERT_TRUE(myMap->addObject(QString::fromLatin1(c.type), object, true, c.active));
    // Goes through all edit types, so a flag that is set without being listed fails just like one
    // that is missing.
    auto expectFlags = [&](const std::vector<int> &flags) {
      for (int type = 0; type < OvQMapData::EDIT_TYPE_COUNT; ++type)
      {
        const bool expected = std::find(flags.begin(), flags.end(), type) != flags.end();
        EXPECT_EQ(myMap->isEdited(type), expected) << "edit type " << type;
      }
    };
    expectFlags(c.addFlags);
    if (!c.initialized)
    {
      EXPECT_EQ(specialNames(), withEveryGoalMacros({QStringLiteral("Thing")}))
          << "loading creates the object tasks";
      continue;
    }
    if (c.takeFlags.empty())
      continue;

    // Clears what adding has marked, so that taking is judged by itself. The marker shows the
    // difference: adding it marks ROUTE_INFO_DATA because it receives its type, but taking it does
    // not, because it has no task to remove.
    myMap->resetEdited();
    ASSERT_TRUE(myMap->takeObject(object, true));
    // The object came back without an owner, so it is deleted here. In the cases that skip this
    // step it stays with the map.
    delete object;
    expectFlags(c.takeFlags);
  }
}

TEST_F(OvQMapDataObjectsTest, DataLinesAreCountedInTheirScan)
{
  myMap->lock("test");
  myMap->setScanTypes({"Laser", "Sonar"});
  myMap->unlock("test");
  // A scan's lines are told apart by their type name alone. "Laser" has the plain name and "Sonar"
  // a prefixed one, so objects have to be added under exactly these types to be counted in the
  // right scan.
  ASSERT_EQ(myMap->getDataLineType("Laser"), QStringLiteral("DataLine"));
  ASSERT_EQ(myMap->getDataLineType("Sonar"), QStringLiteral("Sonar_DataLine"));

  QList<OvQLineData *> laserLines;
  for (int i = 0; i < 2; ++i)
  {
    laserLines << new OvQLineData();
    ASSERT_TRUE(myMap->addObject(QStringLiteral("DataLine"), laserLines.back(), true, true));
  }
  ASSERT_TRUE(myMap->addObject(QStringLiteral("Sonar_DataLine"), new OvQLineData(), true, true));
  EXPECT_EQ(myMap->lineCount("Laser"), 2);
  EXPECT_EQ(myMap->lineCount("Sonar"), 1);

  // A line retyped into a goal leaves its scan, and no other.
  finishLoading();
  OvQLineData *retyped = laserLines.front();
  // The object already carries its new type when changeObject() is called, so the scan it leaves
  // has to be worked out from the old type in the second argument.
  retyped->setType(QStringLiteral("Goal"));
  EXPECT_TRUE(myMap->changeObject(QStringLiteral("Goal"), QStringLiteral("DataLine"), retyped, true));
  EXPECT_EQ(myMap->lineCount("Laser"), 1);
  EXPECT_EQ(myMap->lineCount("Sonar"), 1);
  EXPECT_EQ(myMap->objects(QStringLiteral("Goal"), true), (QList<OvQCoordDataSubject *>{retyped}));
  EXPECT_EQ(myMap->objects(QStringLiteral("DataLine"), true).size(), 1);
  // Leaving the lines and joining the other objects are two edits, and both flags are marked.
  EXPECT_TRUE(myMap->isEdited(OvQMapData::LINE_DATA));
  EXPECT_TRUE(myMap->isEdited(OvQMapData::MAP_OBJECT_DATA));

  ASSERT_TRUE(myMap->takeObject(laserLines.back(), true));
  delete laserLines.back();
  // Of the two Laser lines one was retyped and one taken, so the count went from 2 over 1 to 0,
  // while Sonar stayed at 1 throughout.
  EXPECT_EQ(myMap->lineCount("Laser"), 0);
  EXPECT_EQ(myMap->lineCount("Sonar"), 1);
}

// ---- retyping ----------------------------------------------------------------------

TEST_F(OvQMapDataObjectsTest, ChangingToTheSameTypeKeepsTaskListsAndTask)
{
  OvQPoseData *dock = add(QStringLiteral("Dock"), QStringLiteral("Beta"));
  finishLoading();
  // The object's own list differs from the two lists of the "Dock" prototype, so copying the
  // prototype again would show in the ids.
  dock->setTaskListInfo(1, {QStringLiteral("Own")}, {QStringLiteral("own list")}, {});

  // With the old type equal to the new one the call succeeds without doing anything: the object
  // keeps its place, its task and its lists, and no flag is marked.
  EXPECT_TRUE(myMap->changeObject(QStringLiteral("Dock"), QStringLiteral("Dock"), dock, true));
  EXPECT_EQ(dock->taskListIds(), QStringList{QStringLiteral("Own")});
  EXPECT_EQ(specialNames(), withEveryGoalMacros({QStringLiteral("Beta")}));
  EXPECT_EQ(myMap->objects(QStringLiteral("Dock"), true), (QList<OvQCoordDataSubject *>{dock}));
  for (int type = 0; type < OvQMapData::EDIT_TYPE_COUNT; ++type)
    EXPECT_FALSE(myMap->isEdited(type)) << "edit type " << type;
}

TEST_F(OvQMapDataObjectsTest, ChangingTypeMovesTheObjectAndFollowsItsTaskLists)
{
  OvQPoseData *beta = add(QStringLiteral("Dock"), QStringLiteral("Beta"));
  OvQPoseData *marker = add(QStringLiteral("Marker"), QStringLiteral("Alpha"));
  finishLoading();

  // Losing the task lists takes the object task away.
  beta->setType(QStringLiteral("Marker"));
  EXPECT_TRUE(myMap->changeObject(QStringLiteral("Marker"), QStringLiteral("Dock"), beta, true));
  EXPECT_EQ(beta->taskListCount(), 0);
  EXPECT_EQ(specialNames(), withEveryGoalMacros({}));
  // A moved object is put at the end of its new type's list, behind those already there.
  EXPECT_EQ(myMap->objects(QStringLiteral("Marker"), true),
            (QList<OvQCoordDataSubject *>{marker, beta}));
  EXPECT_TRUE(myMap->objects(QStringLiteral("Dock"), true).isEmpty());
  EXPECT_TRUE(myMap->isEdited(OvQMapData::ROUTE_INFO_DATA));
  EXPECT_TRUE(myMap->isEdited(OvQMapData::MAP_OBJECT_DATA));

  // Gaining them puts the task in its sorted place.
  marker->setType(QStringLiteral("Dock"));
  // The object in `marker` is named "Alpha". It had no task so far; as a dock it takes over the
  // two task lists of the prototype and gets its first task.
  EXPECT_TRUE(myMap->changeObject(QStringLiteral("Dock"), QStringLiteral("Marker"), marker, true));
  EXPECT_EQ(marker->taskListCount(), 2);
  beta->setType(QStringLiteral("Dock"));
  EXPECT_TRUE(myMap->changeObject(QStringLiteral("Dock"), QStringLiteral("Marker"), beta, true));
  EXPECT_EQ(specialNames(), withEveryGoalMacros({QStringLiteral("Alpha"), QStringLiteral("Beta")}));
  // Carries out pending deletes, such as that of the task "Beta" lost on the way, while the map
  // and both objects still exist.
  flushDeletes();
}

TEST_F(OvQMapDataObjectsTest, ChangingAnObjectNotInItsOldTypeFails)
{
  OvQPoseData *asleep = add(QStringLiteral("Marker"), QStringLiteral("Asleep"), false);
  // Without a parameter the change of type below would have no reason to mark VIVAZ_INFO_DATA.
  asleep->addParam(OvConfigArg("speed", 200, "how fast"));
  finishLoading();

  asleep->setType(QStringLiteral("Dock"));
  // The object is in the map, but inactive. changeObject() looks for it among the active objects
  // of the old type, does not find it and returns false without moving it.
  EXPECT_FALSE(myMap->changeObject(QStringLiteral("Dock"), QStringLiteral("Marker"), asleep, true));
  EXPECT_TRUE(myMap->objects(QStringLiteral("Dock"), true).isEmpty());
  EXPECT_FALSE(myMap->isEdited(OvQMapData::MAP_OBJECT_DATA));
  // The task lists and the parameters are seen to all the same.
  EXPECT_EQ(asleep->taskListCount(), 2);
  // A false result therefore does not mean that nothing was touched: the object has new task lists
  // and a flag is marked, although MAP_OBJECT_DATA stays clear.
  EXPECT_TRUE(myMap->isEdited(OvQMapData::VIVAZ_INFO_DATA));
  flushDeletes();
}

// ---- finding by name -----------------------------------------------------------------

TEST_F(OvQMapDataObjectsTest, FindingByNameIgnoresCaseAndScanData)
{
  OvQPoseData *alpha = add(QStringLiteral("Dock"), QStringLiteral("Alpha"));
  OvQPoseData *beta = add(QStringLiteral("Marker"), QStringLiteral("beta"), false);
  add(QStringLiteral("DataPoint"), QStringLiteral("Point"));
  OvQLineData *line = new OvQLineData();
  // The line is named and active, and so is the data point above, so only their types can keep the
  // lookup from finding them.
  line->setName(QStringLiteral("Line"));
  ASSERT_TRUE(myMap->addObject(QStringLiteral("DataLine"), line, true, true));

  // The `active` field picks one of the two groups and never both: "Alpha" is found with true
  // only, "beta" with false only. An expected null means that nothing is found, as for an empty or
  // a null name.
  struct Case
  {
    QString name;
    bool active;
    OvQCoordDataSubject *expected;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("ALPHA"), true, alpha},   {QStringLiteral("alpha"), false, nullptr},
      {QStringLiteral("Beta"), false, beta},    {QStringLiteral("beta"), true, nullptr},
      {QStringLiteral("Line"), true, nullptr},  {QStringLiteral("point"), true, nullptr},
      {QStringLiteral(""), true, nullptr},      {QString(), true, nullptr},
  };
  for (const Case &c : cases)
    EXPECT_EQ(myMap->findObject(c.name, c.active), c.expected)
        << c.name.toStdString() << (c.active ? " active" : " inactive");
}

TEST_F(OvQMapDataObjectsTest, NameExistsTellsWhoUsesIt)
{
  OvQPoseData *alpha = add(QStringLiteral("Dock"), QStringLiteral("Alpha"));
  OvQMacroTaskData *macro = new OvQMacroTaskData(QStringLiteral("M"), QString(), myMap.get());
  ASSERT_TRUE(myMap->taskList(OvQMapData::MACRO_TASK_LIST)->append(macro, false));
  ASSERT_TRUE(myMap->taskList(OvQMapData::ROUTE_LIST)
                  ->append(new OvQRouteData(QStringLiteral("R"), myMap.get()), false));

  // A name may be in use by an object, a macro or a route; the two exceptions leave out one object
  // and one task. usedBy receives the object's type, "Macro" or "Route". With the macro itself
  // excepted the result is false although usedBy says "Macro", so callers have to go by the result
  // and not by the text.
  struct Case
  {
    QString name;
    OvQCoordDataSubject *exceptObject;
    OvQTaskData *exceptTask;
    bool exists;
    QString usedBy;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("alpha"), alpha, nullptr, false, QString()},
      {QStringLiteral("ALPHA"), nullptr, nullptr, true, QStringLiteral("Dock")},
      {QStringLiteral("R"), nullptr, nullptr, true, QStringLiteral("Route")},
      {QStringLiteral("M"), nullptr, macro, false, QStringLiteral("Macro")},
      {QStringLiteral("M"), alpha, nullptr, true, QStringLiteral("Macro")},
      {QStringLiteral("Nobody"), nullptr, nullptr, false, QString()},
  };
  for (const Case &c : cases)
  {
    // Starts with a leftover text, so that a call that finds no user must clear the string and
    // cannot just leave it alone.
    QString usedBy = QStringLiteral("stale");
    EXPECT_EQ(myMap->isNameExists(c.name, c.exceptObject, c.exceptTask, usedBy), c.exists)
        << c.name.toStdString();
    EXPECT_EQ(usedBy, c.usedBy.isNull() ? QStringLiteral("") : c.usedBy) << c.name.toStdString();
  }
}

// ---- failures ------------------------------------------------------------------------

TEST_F(OvQMapDataObjectsTest, BadArgumentsAreReportedAndChangeNothing)
{
  // None of the calls may accept the object, so the test keeps ownership; the calls work with the
  // raw pointer.
  std::unique_ptr<OvQPoseData> object(newObject(QStringLiteral("Loose")));
  OvQPoseData *loose = object.get();
  struct Case
  {
    const char *assertion;
    std::function<bool()> call;
  };
  // These texts are searched for in the captured messages, so they have to match the conditions in
  // the map's code character by character and must be changed along with them.
  const char *addText = "(object != NULL) && (!OvQ::isStringEmpty(type))";
  const char *changeText = "(!OvQ::isStringEmpty(newType)) && (!OvQ::isStringEmpty(oldType)) && "
                           "(object != NULL)";
  const std::vector<Case> cases = {
      {addText, [&] { return myMap->addObject(QString(), loose, true, true); }},
      {addText, [&] { return myMap->addObject(QStringLiteral("Dock"), nullptr, true, true); }},
      {"object != NULL", [&] { return myMap->takeObject(nullptr, true); }},
      {changeText, [&] { return myMap->changeObject(QString(""), QStringLiteral("Dock"), loose, true); }},
      {changeText, [&] { return myMap->changeObject(QStringLiteral("Dock"), QString(), loose, true); }},
      {changeText,
       [&] { return myMap->changeObject(QStringLiteral("Dock"), QStringLiteral("Dock"), nullptr, true); }},
      {"object != NULL",
       [&] {
         myMap->addObjectTask(QStringLiteral("Dock"), QString(), nullptr, true);
         // addObjectTask() returns nothing. A fixed false lets this entry pass the same check as
         // the calls that report failure.
         return false;
       }},
      {"object != NULL",
       [&] {
         myMap->updateObjectTaskLists(nullptr, true, true);
         return false;
       }},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.assertion);
    // A new capture for each case, so that a message from an earlier call cannot satisfy a later
    // check.
    QtMessageCapture qt;
    EXPECT_FALSE(c.call());
    EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"%1\"").arg(QLatin1String(c.assertion))));
  }
  // After all the failed calls the object must still have no parent and no type. A parent would
  // also mean a second owner beside the unique_ptr.
  EXPECT_EQ(loose->parent(), nullptr);
  EXPECT_TRUE(loose->type().isEmpty());
  EXPECT_TRUE(myMap->objects(QStringLiteral("Dock"), true).isEmpty());
  EXPECT_EQ(specialNames(), withEveryGoalMacros({}));
}

// ---- threads ---------------------------------------------------------------------------

TEST_F(OvQMapDataObjectsTest, ObjectMadeOnALoadingThreadJoinsTheMapsThread)
{
  QSignalSpy added(myMap.get(), &OvQMapData::objectAdded);
  // The map's lists exist before loading starts.
  OvQTaskListData *special = myMap->taskList(OvQMapData::SPECIAL_TASK_LIST);
  // QPointer turns null if the object is destroyed, so the check after the join shows that it
  // outlived the thread that made it.
  QPointer<OvQPoseData> object;
  bool addedOk = false;
  std::thread loader([&] {
    OvQPoseData *made = newObject(QStringLiteral("Far"));
    object = made;
    addedOk = myMap->addObject(QStringLiteral("Dock"), made, true, true);
  });
  // The results are read only after the join, which ensures that the loader's writes to `object`
  // and `addedOk` are complete.
  loader.join();

  ASSERT_TRUE(addedOk);
  ASSERT_FALSE(object.isNull());
  // The loader thread has ended and could deliver no more events to the object. Qt also requires a
  // child to live on its parent's thread.
  EXPECT_EQ(object->thread(), myMap->thread());
  EXPECT_EQ(object->parent(), myMap.get());
  OvQTaskData *task = special->taskAt(2);
  ASSERT_NE(task, nullptr);
  // The object task was created during the call on the loader thread too, so it needs the same
  // move as the object.
  EXPECT_EQ(task->thread(), myMap->thread());
  EXPECT_TRUE(processEventsUntil([&] { return added.count() == 1; }));
}
