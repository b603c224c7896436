/*
 * Checks how a task turns string parameters hinted "Macro" or "MapItem" into argument sub-tasks by
 * looking their values up in a map. The fixture fills a map with a macro, a route, two goals and a
 * dock, and buildWith() gives each case a new task with one parameter. Marking the parameters as
 * changed triggers the lookup, after which the tests read the resulting sub-task list. Later tests
 * remove or rename the map's objects, and wait for events where the task reacts through the event
 * loop.
 */
#include "OvQCoordTaskData.h"
#include "OvQGoalData.h"
#include "OvQMacroRefTaskData.h"
#include "OvQMacroTaskData.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQPoseData.h"
#include "OvQRouteData.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include "QtWaitFor.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// The hint decides how the value is looked up: "Macro" searches the macro list and "MapItem" the
// active map objects. The same value "M" therefore resolves under one hint and not under the
// other.
OvConfigArg hintedTaskArguments(const char *name, const char *value, const char *hint)
{
  OvConfigArg arg(name, value, "");
  arg.setDisplayHint(hint);
  return arg;
}

/// A task that shows its argument sub-task list.
class TaskArgumentsParamTask : public OvQTaskData
{
public:
  explicit TaskArgumentsParamTask(OvQMapData *mapData)
    : OvQTaskData(QStringLiteral("run"), QString(), QString(), 0, mapData)
  {
  }
  OvQTaskListData *argList()
  {
    // The list pointer is read under the task's own lock, but the lock is released before
    // returning, so callers use the list itself unlocked.
    lock();
    OvQTaskListData *list = myArgTaskList;
    unlock();
    return list;
  }
};

/// A loaded map: the macro "M" in the macro list, the route "R" in the
/// route list, the active goal "G" and dock "D", the inactive goal "I".
class OvQTaskArgumentsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    myMacro = new OvQMacroTaskData(QStringLiteral("M"), QString(), &myMap);
    ASSERT_TRUE(myMap.taskList(OvQMapData::MACRO_TASK_LIST)->append(myMacro, false));
    myRoute = new OvQRouteData(QStringLiteral("R"), &myMap);
    ASSERT_TRUE(myMap.taskList(OvQMapData::ROUTE_LIST)->append(myRoute, false));

    // The last argument of addObject() makes the difference between "G" and "I": true adds the
    // object as active, false as inactive, and only active ones resolve.
    myGoal = new OvQGoalData(QStringLiteral("G"), 1000, 0, false, 0.0);
    ASSERT_TRUE(myMap.addObject(QStringLiteral("Goal"), myGoal, false, true));
    myInactive = new OvQGoalData(QStringLiteral("I"), 0, 1000, false, 0.0);
    ASSERT_TRUE(myMap.addObject(QStringLiteral("Goal"), myInactive, false, false));
    myDock = new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL, true);
    myDock->setName(QStringLiteral("D"));
    ASSERT_TRUE(myMap.addObject(QStringLiteral("Dock"), myDock, false, true));

    // The map is filled first and marked initialized last, so the tests start from a complete map.
    myMap.setInitialized(true);
    flushDeletes();
  }
  void TearDown() override
  {
    // The task goes while the map and its objects still exist, and the flush then clears deletes
    // left pending by its sub-tasks.
    myTask.reset();
    flushDeletes();
  }

  /// A fresh task with the one parameter, its sub-tasks built.
  OvQTaskListData *buildWith(const OvConfigArg &param)
  {
    // Resetting destroys the task of the previous case, so a list returned by an earlier call must
    // not be used after this line.
    myTask.reset(new TaskArgumentsParamTask(&myMap));
    myTask->addParam(param);
    // Adding the parameter does not build sub-tasks; this call does the lookup, before argList()
    // is read.
    myTask->setParamsChanged(true);
    return myTask->argList();
  }

  OvQMapData myMap{OvQMapId(QStringLiteral("args.map"))};
  OvQMacroTaskData *myMacro = nullptr;
  OvQRouteData *myRoute = nullptr;
  OvQGoalData *myGoal = nullptr;
  OvQGoalData *myInactive = nullptr;
  OvQPoseData *myDock = nullptr;
  std::unique_ptr<TaskArgumentsParamTask> myTask; // goes first: its sub-tasks refer to the map
};

TEST_F(OvQTaskArgumentsTest, ParametersResolveAgainstTheMapsMacrosAndActiveObjects)
{
  enum Kind
  {
    NONE,
    MACRO_REF,
    OBJECT_TASK
  };
  struct Case
  {
    const char *what;
    const char *value;
    const char *hint;
    Kind kind;
  };
  // Each value exists somewhere in the map or is plainly unknown, so a NONE row shows that the
  // search stays within its own kind. "R", for example, is a real route but gives no sub-task
  // under "Macro".
  const Case cases[] = {
      {"macro of the macro list", "M", "Macro", MACRO_REF},
      {"route, not in the macro list", "R", "Macro", NONE},
      {"every-goal macro of the special list", "_everyBefore", "Macro", NONE},
      {"goal named as a macro", "G", "Macro", NONE},
      {"active goal", "G", "MapItem", OBJECT_TASK},
      {"active dock", "D", "MapItem", OBJECT_TASK},
      {"inactive goal", "I", "MapItem", NONE},
      {"macro named as a map item", "M", "MapItem", NONE},
      {"unknown", "X", "MapItem", NONE},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    OvQTaskListData *args = buildWith(hintedTaskArguments("p", c.value, c.hint));
    ASSERT_NE(args, nullptr);
    // An unresolved parameter leaves an empty list, not a null one and not a placeholder sub-task.
    if (c.kind == NONE)
    {
      EXPECT_TRUE(args->isEmpty());
      continue;
    }
    ASSERT_EQ(args->count(), 1);
    OvQTaskData *subTask = args->taskAt(0);
    if (c.kind == MACRO_REF)
    {
      OvQMacroRefTaskData *ref = qobject_cast<OvQMacroRefTaskData *>(subTask);
      ASSERT_NE(ref, nullptr);
      EXPECT_EQ(ref->refTask(), myMacro);
    }
    else
    {
      OvQCoordTaskData *objectTask = qobject_cast<OvQCoordTaskData *>(subTask);
      ASSERT_NE(objectTask, nullptr);
      // Both pointers are cast to the shared base so that the conditional has one type. The value
      // picks the object: "G" expects the goal, and the other OBJECT_TASK row, "D", expects the
      // dock.
      EXPECT_EQ(objectTask->coordData(),
                QLatin1String(c.value) == QLatin1String("G")
                    ? static_cast<OvQCoordDataSubject *>(myGoal)
                    : static_cast<OvQCoordDataSubject *>(myDock));
      EXPECT_EQ(objectTask->mapData(), &myMap);
    }
  }
}

TEST_F(OvQTaskArgumentsTest, ObjectsThatLeaveTheMapAreNotResolvedAgain)
{
  struct Case
  {
    const char *what;
    const char *value;
    const char *hint;
  };
  const Case cases[] = {
      {"macro moved out of the macro list", "M", "Macro"},
      {"goal taken out of the map", "G", "MapItem"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // A first pass proves that both values resolve while their objects are in the map; without it,
    // the empty lists below could have another cause. Each task is gone before its object is taken
    // out.
    ASSERT_EQ(buildWith(hintedTaskArguments("p", c.value, c.hint))->count(), 1);
    myTask.reset();
    flushDeletes();
  }

  OvQTaskListData *macros = myMap.taskList(OvQMapData::MACRO_TASK_LIST);
  ASSERT_TRUE(macros->remove(myMacro, false));
  // Once removed from the list, the macro belongs to the test, which deletes it through this
  // pointer. The goal is handled the same way after takeObject().
  std::unique_ptr<OvQMacroTaskData> macro(myMacro);
  ASSERT_TRUE(myMap.takeObject(myGoal, false));
  std::unique_ptr<OvQGoalData> goal(myGoal);

  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(buildWith(hintedTaskArguments("p", c.value, c.hint))->isEmpty());
    myTask.reset();
    flushDeletes();
  }
}

TEST_F(OvQTaskArgumentsTest, ParameterFollowsAMacroRenamedInTheMap)
{
  OvQTaskListData *args = buildWith(hintedTaskArguments("p", "M", "Macro"));
  ASSERT_EQ(args->count(), 1);
  QSignalSpy changed(myTask.get(), &OvQTaskData::taskParamsChanged);

  // The parameter's text changes within this call, while taskParamsChanged arrives later through
  // the event loop. That is why the value is checked at once and the signal is waited for.
  ASSERT_TRUE(myMacro->setTaskName(QStringLiteral("Patrol"), true));
  EXPECT_STREQ(myTask->params()->front().getString(), "Patrol");
  ASSERT_TRUE(processEventsUntil([&] { return changed.count() >= 1; }));
  flushDeletes();
  // Rebuilt under the new name, which the macro list now answers to.
  EXPECT_EQ(myMap.taskList(OvQMapData::MACRO_TASK_LIST)->find(QStringLiteral("Patrol"), false),
            myMacro);
  // The list object from before the rename is still in use; only its content was rebuilt, and it
  // holds one sub-task again.
  ASSERT_EQ(args->count(), 1);
  OvQMacroRefTaskData *ref = qobject_cast<OvQMacroRefTaskData *>(args->taskAt(0));
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->refTask(), myMacro);
}

TEST_F(OvQTaskArgumentsTest, ParameterFollowsAGoalRenamedInTheMap)
{
  OvQTaskListData *args = buildWith(hintedTaskArguments("p", "G", "MapItem"));
  ASSERT_EQ(args->count(), 1);
  QSignalSpy changed(myTask.get(), &OvQTaskData::taskParamsChanged);

  myGoal->setName(QStringLiteral("Lobby"));
  // The wait accepts one or more signals, since the test depends on the change being reported and
  // not on how often.
  ASSERT_TRUE(processEventsUntil([&] { return changed.count() >= 1; }));
  flushDeletes();
  EXPECT_STREQ(myTask->params()->front().getString(), "Lobby");
  EXPECT_EQ(myMap.findObject(QStringLiteral("Lobby"), true), myGoal);
  ASSERT_EQ(args->count(), 1);
  OvQCoordTaskData *objectTask = qobject_cast<OvQCoordTaskData *>(args->taskAt(0));
  ASSERT_NE(objectTask, nullptr);
  EXPECT_EQ(objectTask->coordData(), myGoal);
}

} // namespace
