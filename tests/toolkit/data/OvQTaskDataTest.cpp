/*
 * Exercises the task class by itself, inside lists, and together with a map that its parameters
 * refer to. The first tests cover construction, renaming, parameter handling, change events and
 * copying; the next ones walk nested tasks through owner lists and references to find the top
 * task, loops and leaves. The last fixture adds a map with a macro and two objects, and follows
 * argument sub-tasks through building, renaming, removal and cloning. Changes made by direct calls
 * are checked at once, while those that arrive as posted events need processEventsUntil().
 */
#include "OvQCoordTaskData.h"
#include "OvQEmitSignalEvent.h"
#include "OvQMacroRefTaskData.h"
#include "OvQMacroTaskData.h"
#include "OvQMapData.h"
#include "OvQPoseData.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include "LogCapture.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TaskTestDoubles.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A string parameter becomes a reference to a macro or map item through its display hint alone;
// the value is just the name to look up.
OvConfigArg hintedTaskData(const char *name, const char *value, const char *hint)
{
  OvConfigArg arg(name, value, "");
  arg.setDisplayHint(hint);
  return arg;
}

// Takes the argument by value and returns the changed copy, so a table row can set a priority
// inline.
OvConfigArg withPriority(OvConfigArg arg, int priority)
{
  arg.setConfigPriority(priority);
  return arg;
}

class OvQTaskDataTest : public ::testing::Test
{
protected:
  // Runs after the test body, when its local tasks and lists are already destroyed, so that
  // deletes they left pending do not carry over into the next test.
  void TearDown() override { flushDeletes(); }
};

TEST_F(OvQTaskDataTest, ConstructorFillsAPlainTask)
{
  // The count is shared by all tasks in the process, so the test compares it with the value before
  // construction instead of with a fixed number.
  const int before = OvQTaskData::objectCount();
  // The class string is split at "|" and empty parts are dropped, so "Move||Dock|" gives Move and
  // Dock. The last argument has no effect on objectName(), which stays "Task Data".
  OvQTaskData task(QStringLiteral("dock"), QStringLiteral("Docks the robot"),
                   QStringLiteral("Move||Dock|"), 2, nullptr, nullptr, "ignored");
  EXPECT_EQ(OvQTaskData::objectCount(), before + 1);
  EXPECT_EQ(task.objectName(), QStringLiteral("Task Data"));
  EXPECT_EQ(task.taskName(), QStringLiteral("dock"));
  EXPECT_EQ(task.displayName(), QStringLiteral("dock"));
  EXPECT_EQ(task.taskLabel(), QStringLiteral("Docks the robot"));
  EXPECT_EQ(task.taskClasses(), QStringList({QStringLiteral("Move"), QStringLiteral("Dock")}));
  EXPECT_TRUE(task.isValid());
  EXPECT_TRUE(task.isActive());
  EXPECT_FALSE(task.isParamsChanged());
  EXPECT_FALSE(task.hasSubTasks());
  ASSERT_NE(task.params(), nullptr);
  EXPECT_TRUE(task.params()->empty());
  EXPECT_EQ(task.ownerTaskList(), nullptr);
  EXPECT_EQ(task.robotId(), 0);
  EXPECT_EQ(task.mapData(), nullptr);
  EXPECT_FALSE(task.isPausable());
  EXPECT_EQ(task.getProducer(), nullptr);

  // A plain task has no lists of its own. Asking for list 0 anyway is allowed: it gives null, and
  // the missing list counts as empty.
  EXPECT_EQ(task.taskListCount(), 0);
  EXPECT_EQ(task.taskList(0), nullptr);
  EXPECT_TRUE(task.isTaskListEmpty(0));
  EXPECT_FALSE(task.isTaskAllowed(&task));
  EXPECT_TRUE(task.acceptedTaskClasses().isEmpty());
  EXPECT_FALSE(task.isCoordTask());
  EXPECT_FALSE(task.isGoalTask());
  EXPECT_FALSE(task.isMacroTask());
  EXPECT_FALSE(task.isRenamable());
  EXPECT_EQ(task.referencedTask(), nullptr);

  QtMessageCapture qt;
  OvQTaskData::printObjectCount();
  EXPECT_TRUE(
      qt.contains(QStringLiteral("OvQTaskData current object count = %1").arg(before + 1)));
}

// A plain task refuses a new name, yet setting the name it already has succeeds. Neither case
// emits a signal, so a true result does not mean that something changed.
TEST_F(OvQTaskDataTest, RenamingNeedsARenamableTask)
{
  OvQTaskData plain(QStringLiteral("a"), QString());
  // The signal exists with one argument and with two, so qOverload has to name the one to spy on.
  QSignalSpy plainRenamed(&plain, qOverload<const QString &>(&OvQTaskData::taskNameChanged));
  EXPECT_TRUE(plain.setTaskName(QStringLiteral("a"), true));
  EXPECT_FALSE(plain.setTaskName(QStringLiteral("b"), true));
  EXPECT_EQ(plain.taskName(), QStringLiteral("a"));
  EXPECT_EQ(plainRenamed.count(), 0);

  RenamableTask task(QStringLiteral("a"));
  QSignalSpy renamed(&task, qOverload<const QString &>(&OvQTaskData::taskNameChanged));
  // The two-argument form carries the new name first and the old name second, the same order in
  // which handleArgSubTaskNameChanged() takes them.
  QSignalSpy renamedFrom(
      &task, qOverload<const QString &, const QString &>(&OvQTaskData::taskNameChanged));
  EXPECT_TRUE(task.setTaskName(QStringLiteral("a"), true));
  EXPECT_EQ(renamed.count(), 0);

  EXPECT_TRUE(task.setTaskName(QStringLiteral("b"), true));
  ASSERT_EQ(renamed.count(), 1);
  EXPECT_EQ(renamed.at(0).at(0).toString(), QStringLiteral("b"));
  ASSERT_EQ(renamedFrom.count(), 1);
  EXPECT_EQ(renamedFrom.at(0).at(0).toString(), QStringLiteral("b"));
  EXPECT_EQ(renamedFrom.at(0).at(1).toString(), QStringLiteral("a"));

  // With false as the second argument the rename still happens but stays silent, so the spy
  // remains at one.
  EXPECT_TRUE(task.setTaskName(QStringLiteral("c"), false));
  EXPECT_EQ(task.taskName(), QStringLiteral("c"));
  EXPECT_EQ(renamed.count(), 1);
}

// The display name follows a rename as long as it equals the task name, even if it was set
// explicitly. With name "a", a display name "a" becomes "b", while "Shown" stays.
TEST_F(OvQTaskDataTest, DisplayNameFollowsRenameUnlessSetApart)
{
  struct Case
  {
    const char *what;
    QString displayName; // null: never set
    QString expected;
  };
  const Case cases[] = {
      {"never set", QString(), QStringLiteral("b")},
      {"set to the name", QStringLiteral("a"), QStringLiteral("b")},
      {"set apart", QStringLiteral("Shown"), QStringLiteral("Shown")},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    RenamableTask task(QStringLiteral("a"));
    // A null string means that the setter is not called, which differs from setting a text that
    // happens to equal the name.
    if (!c.displayName.isNull())
      task.setDisplayName(c.displayName);
    else
      EXPECT_EQ(task.displayName(), QStringLiteral("a"));
    ASSERT_TRUE(task.setTaskName(QStringLiteral("b"), true));
    EXPECT_EQ(task.displayName(), c.expected);
  }
}

// A lone string is appended bare, and other parameter lists go in parentheses. A string that is
// not last is cut to 12 characters and gets "...", so "abcdefghijklmnop" before an int shows as
// "abcdefghijkl...". The dots come even when nothing is cut, as in "abc...". The last string is
// shown whole.
TEST_F(OvQTaskDataTest, TextWithParams)
{
  struct Case
  {
    const char *what;
    std::vector<OvConfigArg> params;
    QString expected;
  };
  // In the last row the separator contributes no text but still takes a place in the list, which
  // leaves the comma and space in "t (7, )". With no parameters, the space after the name remains.
  const Case cases[] = {
      {"none", {}, QStringLiteral("t ")},
      {"one string", {OvConfigArg("s", "abc", "")}, QStringLiteral("t abc")},
      {"one long string", {OvConfigArg("s", "abcdefghijklmnop", "")},
       QStringLiteral("t abcdefghijklmnop")},
      {"one int", {OvConfigArg("i", 5)}, QStringLiteral("t (5)")},
      {"one double", {OvConfigArg("d", 2.5)}, QStringLiteral("t (2.5)")},
      {"one bool", {OvConfigArg("b", true)}, QStringLiteral("t (1)")},
      {"long string then int", {OvConfigArg("s", "abcdefghijklmnop", ""), OvConfigArg("i", 5)},
       QStringLiteral("t (abcdefghijkl..., 5)")},
      {"short string in the middle",
       {OvConfigArg("i", 1), OvConfigArg("s", "abc", ""), OvConfigArg("b", false)},
       QStringLiteral("t (1, abc..., 0)")},
      {"string last", {OvConfigArg("i", -3), OvConfigArg("s", "abcdefghijklmnop", "")},
       QStringLiteral("t (-3, abcdefghijklmnop)")},
      {"other kinds add nothing", {OvConfigArg("i", 7), OvConfigArg(OvConfigArg::SEPARATOR)},
       QStringLiteral("t (7, )")},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    OvQTaskData task(QStringLiteral("t"), QString());
    for (const OvConfigArg &param : c.params)
      task.addParam(param);
    EXPECT_EQ(task.taskTextWithParams(), c.expected);
  }
}

// Old values move into the new parameters by name, whatever the order of the two lists. The new
// parameter keeps its own type, and the old value is converted to it where the kinds allow.
TEST_F(OvQTaskDataTest, SetParamsCarriesEarlierValuesByName)
{
  OvQTaskData task(QStringLiteral("t"), QString());
  task.addParam(OvConfigArg("count", 3));
  task.addParam(OvConfigArg("speed", 2.7));
  task.addParam(OvConfigArg("bounded", 2.7));
  task.addParam(OvConfigArg("name", "x", ""));
  task.addParam(OvConfigArg("flag", true));
  task.addParam(OvConfigArg("other", "keep", ""));

  std::list<OvConfigArg> replacement;
  // The old speed 2.7 is truncated to 2 and the old count 3 becomes 3.0. For "bounded", 2.7 would
  // give 2, which lies outside 0 to 1, so the new default 0 stays. "other" was a string and is now
  // an int, so it keeps 9.
  replacement.push_back(OvConfigArg("speed", 0));             // int from double
  replacement.push_back(OvConfigArg("count", 0.5));           // double from int
  replacement.push_back(OvConfigArg("bounded", 0, "", 0, 1)); // out of its own bounds
  replacement.push_back(OvConfigArg("name", "", ""));
  replacement.push_back(OvConfigArg("flag", false));
  replacement.push_back(OvConfigArg("other", 9)); // kinds that do not match

  QSignalSpy changed(&task, &OvQTaskData::taskParamsChanged);
  // False does not mean failure here: the parameters were replaced and one signal was sent. The
  // result only tells whether a new basic parameter appeared, and these names were all known
  // before.
  EXPECT_FALSE(task.setParams(&replacement));
  EXPECT_EQ(changed.count(), 1);

  const std::list<OvConfigArg> &params = *task.params();
  ASSERT_EQ(params.size(), replacement.size());
  // The iterator moves on inside each check, so the checks must stay in the order of the
  // replacement list.
  auto param = params.begin();
  EXPECT_EQ(param->getInt(), 2);
  EXPECT_DOUBLE_EQ((++param)->getDouble(), 3.0);
  EXPECT_EQ((++param)->getInt(), 0);
  EXPECT_STREQ((++param)->getString(), "x");
  EXPECT_TRUE((++param)->getBool());
  EXPECT_EQ((++param)->getInt(), 9);
}

// The result is true only when a parameter is both new by name and basic. Priority 0 counts as
// basic here and 2 does not, so "fresh" at priority 2 gives false, as does the already known name
// at priority 0.
TEST_F(OvQTaskDataTest, SetParamsReportsNewBasicParameters)
{
  struct Case
  {
    const char *what;
    OvConfigArg param;
    bool result;
  };
  const Case cases[] = {
      {"new basic", withPriority(OvConfigArg("fresh", 1), 0), true},
      {"new advanced", withPriority(OvConfigArg("fresh", 1), 2), false},
      {"known basic", withPriority(OvConfigArg("known", 1), 0), false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    OvQTaskData task(QStringLiteral("t"), QString());
    task.addParam(OvConfigArg("known", 4));
    std::list<OvConfigArg> replacement{c.param};
    EXPECT_EQ(task.setParams(&replacement), c.result);
  }
}

// Null is a valid argument that clears the parameters. Unlike a replacement list it emits no
// taskParamsChanged, so listeners are not told.
TEST_F(OvQTaskDataTest, SetParamsWithNullEmptiesSilently)
{
  OvQTaskData task(QStringLiteral("t"), QString());
  task.addParam(OvConfigArg("count", 3));
  QSignalSpy changed(&task, &OvQTaskData::taskParamsChanged);
  EXPECT_FALSE(task.setParams(nullptr));
  EXPECT_TRUE(task.params()->empty());
  EXPECT_EQ(changed.count(), 0);
}

// A parameter refers to a macro or map item only if it is a string and its hint starts with the
// exact, case-sensitive word. hasSubTasks() must agree with these two checks, as it is true
// exactly when one of them is.
TEST_F(OvQTaskDataTest, ReferencingParametersAreRecognised)
{
  struct Case
  {
    const char *what;
    OvConfigArg param;
    bool macro;
    bool mapItem;
    QStringList classes;
  };
  // An int carrying a macro hint separates the two questions: it is not a macro parameter, yet
  // macroParamTaskClasses() still returns A because it reads the hint without looking at the type.
  OvConfigArg intWithHint("n", 1);
  intWithHint.setDisplayHint("Macro:A");
  // Classes come from the first non-empty part between "|" signs and are split at ";;".
  // "Macro:A;;B|C" thus gives A and B, and C is ignored. In "Macro:;;|C" the first part holds only
  // a separator, so the result is empty and does not fall back to C.
  const Case cases[] = {
      {"bare macro hint", hintedTaskData("p", "m", "Macro"), true, false, {}},
      {"six characters", hintedTaskData("p", "m", "Macro:"), true, false, {}},
      {"classes", hintedTaskData("p", "m", "Macro:A;;B|C"), true, false, {"A", "B"}},
      {"empty parts dropped", hintedTaskData("p", "m", "Macro:|A;;;;B|C"), true, false, {"A", "B"}},
      {"only separators", hintedTaskData("p", "m", "Macro:;;|C"), true, false, {}},
      {"map item", hintedTaskData("p", "g", "MapItem:Goal"), false, true, {}},
      {"case matters", hintedTaskData("p", "m", "macro:A"), false, false, {}},
      {"other hint", hintedTaskData("p", "m", "FileName"), false, false, {}},
      {"no hint", OvConfigArg("p", "m", ""), false, false, {}},
      {"not a string", intWithHint, false, false, {"A"}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OvQTaskData::isMacroParam(c.param), c.macro);
    EXPECT_EQ(OvQTaskData::isMapItemParam(c.param), c.mapItem);
    EXPECT_EQ(OvQTaskData::macroParamTaskClasses(c.param), c.classes);

    OvQTaskData task(QStringLiteral("t"), QString());
    EXPECT_TRUE(task.addParam(c.param));
    EXPECT_EQ(task.hasSubTasks(), c.macro || c.mapItem);
  }
}

// Calls the handlers directly, without a map or real sub-tasks. They find the affected parameters
// by value, and only among the hinted ones, so "plain" keeps "old" although its text matches.
TEST_F(OvQTaskDataTest, ArgumentHandlersFollowRenamesAndRemovals)
{
  OvQTaskData task(QStringLiteral("t"), QString());
  task.addParam(hintedTaskData("macro", "old", "Macro"));
  task.addParam(hintedTaskData("item", "old", "MapItem"));
  task.addParam(OvConfigArg("plain", "old", ""));
  task.addParam(hintedTaskData("gone", "gone", "Macro"));
  flushDeletes();

  QSignalSpy changed(&task, &OvQTaskData::taskParamsChanged);
  task.handleArgSubTaskNameChanged(QStringLiteral("new"), QStringLiteral("old"));
  auto param = task.params()->begin();
  EXPECT_STREQ(param->getString(), "new");
  EXPECT_STREQ((++param)->getString(), "new");
  EXPECT_STREQ((++param)->getString(), "old");
  // The revalidation follows on the GUI thread.
  EXPECT_EQ(changed.count(), 0);
  EXPECT_TRUE(processEventsUntil([&] { return changed.count() == 1; }));
  EXPECT_TRUE(task.isParamsChanged());

  // Removal empties the value of the parameter that named the sub-task but keeps the parameter
  // itself. The first argument is the argument list's name, made of the task name and "
  // Parameters".
  task.handleAboutToRemoveArgSubTask(QStringLiteral("t Parameters"), QStringLiteral("gone"), 0);
  EXPECT_STREQ(task.params()->back().getString(), "");
  EXPECT_STREQ(task.params()->front().getString(), "new");
}

// One posted params event sets the changed flag and emits both taskParamsChanged and dataChanged.
// The base event then raises dataChanged from 1 to 2 and leaves taskParamsChanged at 1.
TEST_F(OvQTaskDataTest, ParamsChangedEventEmitsOnceDelivered)
{
  OvQTaskData task(QStringLiteral("t"), QString());
  task.setInitialized(true);
  flushDeletes();
  QSignalSpy paramsChanged(&task, &OvQTaskData::taskParamsChanged);
  QSignalSpy dataChanged(&task, &OvQDataSubject::dataChanged);
  // postEvent() takes ownership of the event and deletes it after delivery, so it must be
  // allocated with new.
  QCoreApplication::postEvent(&task, new OvQEmitSignalEvent(OvQTaskData::EMIT_PARAMS_CHANGED));
  EXPECT_TRUE(processEventsUntil([&] { return dataChanged.count() == 1; }));
  EXPECT_EQ(paramsChanged.count(), 1);
  EXPECT_TRUE(task.isParamsChanged());

  // Events of the base still reach the base.
  QCoreApplication::postEvent(&task,
                              new OvQEmitSignalEvent(OvQDataSubject::EMIT_DATA_CHANGED));
  EXPECT_TRUE(processEventsUntil([&] { return dataChanged.count() == 2; }));
  EXPECT_EQ(paramsChanged.count(), 1);
}

// Either argument makes an invalid task valid again, so a caller that wants the task to stay
// invalid has to call setValid(false) afterwards.
TEST_F(OvQTaskDataTest, SetParamsChangedMarksTheTaskValid)
{
  for (bool changed : {true, false})
  {
    SCOPED_TRACE(changed);
    OvQTaskData task(QStringLiteral("t"), QString());
    task.setValid(false);
    task.setParamsChanged(changed);
    EXPECT_TRUE(task.isValid());
    EXPECT_EQ(task.isParamsChanged(), changed);
  }
}

// Adding a class that is already there changes nothing, and the order of first appearance is kept.
// setTaskClasses() replaces the whole list instead of adding to it.
TEST_F(OvQTaskDataTest, TaskClassesAreAddedOnceAndNeverEmpty)
{
  OvQTaskData task(QStringLiteral("t"), QString(), QStringLiteral("Move"));
  task.addTaskClass(QStringLiteral("Dock"));
  task.addTaskClass(QStringLiteral("Move"));
  QtMessageCapture qt;
  // Null and empty strings are each refused with an assertion message. The message does not stop
  // the program, so both can be counted and the class list checked afterwards.
  task.addTaskClass(QString());
  task.addTaskClass(QStringLiteral(""));
  EXPECT_EQ(qt.count(QStringLiteral("ASSERT: \"!OvQ::isStringEmpty(taskClass)\"")), 2);
  EXPECT_EQ(task.taskClasses(), QStringList({QStringLiteral("Move"), QStringLiteral("Dock")}));

  task.setTaskClasses({QStringLiteral("A")});
  EXPECT_EQ(task.taskClasses(), QStringList({QStringLiteral("A")}));
}

// Names, label, classes, parameters, map and the changed flag are copied and replace what the
// target had, so its "stale" parameter is gone. The target keeps its own active state and does not
// join the source's list.
TEST_F(OvQTaskDataTest, CopyToCopiesContentButNotPlaceOrState)
{
  OvQMapData map;
  OvQTaskListData list(QStringLiteral("l"), 0, 0);
  OvQTaskData *source = new OvQTaskData(QStringLiteral("say"), QStringLiteral("Speaks"),
                                        QStringLiteral("Sound|Talk"), 1, &map);
  // After a successful append the list owns the task, so the test does not delete the source.
  ASSERT_TRUE(list.append(source, false));
  source->setDisplayName(QStringLiteral("Say it"));
  source->addParam(OvConfigArg("text", "hi", ""));
  source->setParamsChanged(true);
  source->setActive(false);

  OvQTaskData target(QStringLiteral("other"), QStringLiteral("x"), QStringLiteral("X"));
  target.addParam(OvConfigArg("stale", 1));
  source->copyTo(&target);
  EXPECT_EQ(target.taskName(), QStringLiteral("say"));
  EXPECT_EQ(target.displayName(), QStringLiteral("Say it"));
  EXPECT_EQ(target.taskLabel(), QStringLiteral("Speaks"));
  EXPECT_EQ(target.taskClasses(), QStringList({QStringLiteral("Sound"), QStringLiteral("Talk")}));
  ASSERT_EQ(target.params()->size(), 1u);
  EXPECT_STREQ(target.params()->front().getName(), "text");
  EXPECT_EQ(target.mapData(), &map);
  EXPECT_TRUE(target.isParamsChanged());
  EXPECT_TRUE(target.isActive());
  EXPECT_EQ(target.ownerTaskList(), nullptr);

  QtMessageCapture qt;
  // A null target is reported as an assertion message and the call returns without copying.
  source->copyTo(nullptr);
  EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"target != NULL\"")));
}

// The caller owns the clone, which has neither parent nor list. It comes out initialized, with
// signals unblocked, and active even though the source was switched off.
TEST_F(OvQTaskDataTest, CloneIsAnInitializedParentlessCopy)
{
  OvQTaskListData list(QStringLiteral("l"), 0, 0);
  OvQTaskData *source =
      new OvQTaskData(QStringLiteral("say"), QStringLiteral("Speaks"), QStringLiteral("Sound"), 1);
  ASSERT_TRUE(list.append(source, false));
  source->addParam(OvConfigArg("text", "hi", ""));
  source->setActive(false);

  std::unique_ptr<OvQTaskData> copy(source->clone());
  EXPECT_EQ(copy->parent(), nullptr);
  EXPECT_EQ(copy->ownerTaskList(), nullptr);
  EXPECT_TRUE(copy->isInitialized());
  EXPECT_FALSE(copy->signalsBlocked());
  EXPECT_EQ(copy->taskName(), QStringLiteral("say"));
  EXPECT_EQ(copy->taskLabel(), QStringLiteral("Speaks"));
  EXPECT_EQ(copy->taskClasses(), QStringList({QStringLiteral("Sound")}));
  ASSERT_EQ(copy->params()->size(), 1u);
  EXPECT_STREQ(copy->params()->front().getString(), "hi");
  EXPECT_TRUE(copy->isActive());

  // The copy's parameters are its own.
  copy->params()->front().setString("changed");
  EXPECT_STREQ(source->params()->front().getString(), "hi");
}

// The walk goes from a task to its owner list, from there to the task holding that list, and on
// until no further one is found. For "inner" this leads through the list of "M" to "Macros", so
// the top task is "M".
TEST_F(OvQTaskDataTest, TopListAndTopTaskOfNestedTasks)
{
  OvQTaskListData top(QStringLiteral("Macros"), OvQTaskListData::TASK_LIST_UNIQUE_NAMES, 3);
  ContainerTask *macro = new ContainerTask(QStringLiteral("M"));
  ASSERT_TRUE(top.append(macro, false));
  OvQTaskData *inner = new OvQTaskData(QStringLiteral("inner"), QString());
  ASSERT_TRUE(macro->taskList(0)->append(inner, false));

  EXPECT_EQ(inner->topTaskList(), &top);
  EXPECT_EQ(inner->topTask(), macro);
  EXPECT_EQ(macro->topTaskList(), &top);
  EXPECT_EQ(macro->topTask(), macro);

  OvQTaskData alone(QStringLiteral("alone"), QString());
  // A task outside any list has no top list but counts as its own top task.
  EXPECT_EQ(alone.topTaskList(), nullptr);
  EXPECT_EQ(alone.topTask(), &alone);

  // A list of an object that is no task: the walk stops at it.
  OvQTaskListData objectList(QStringLiteral("G"), OvQTaskListData::TASK_LIST_ORDERED, -1);
  OvQTaskData *atObject = new OvQTaskData(QStringLiteral("at"), QString());
  ASSERT_TRUE(objectList.append(atObject, false));
  EXPECT_EQ(atObject->topTaskList(), &objectList);
  EXPECT_EQ(atObject->topTask(), atObject);
}

// The robot id is not stored for good when the task is created: it is 7 while the task is in that
// robot's list and 0 again after removal.
TEST_F(OvQTaskDataTest, RobotIdIsTheOwnerListsRobot)
{
  OvQTaskListData robotList(7, nullptr);
  OvQTaskData *task = new OvQTaskData(QStringLiteral("t"), QString());
  ASSERT_TRUE(robotList.append(task, false));
  EXPECT_EQ(task->robotId(), 7);
  ASSERT_TRUE(robotList.remove(task, false));
  EXPECT_EQ(task->robotId(), 0);
  // Removing the task handed it back to the test, so it has to be deleted here.
  delete task;
}

// Deleting a task that is still listed is tolerated but logged. The destructor takes it out of the
// list, and the lookup by name must forget it too, or find() would return a dangling pointer.
TEST_F(OvQTaskDataTest, DeletedTaskLeavesItsListFirst)
{
  OvQTaskListData list(QStringLiteral("l"), OvQTaskListData::TASK_LIST_UNIQUE_NAMES, 0);
  OvQTaskData *task = new OvQTaskData(QStringLiteral("t"), QString());
  ASSERT_TRUE(list.append(task, false));
  LogCapture log(OvLog::Verbose);
  delete task;
  EXPECT_TRUE(log.contains("OvQTaskData::dtor() task still in task list"));
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.find(QStringLiteral("t"), false), nullptr);
}

TEST_F(OvQTaskDataTest, RecursionCheckFindsLoopsOnly)
{
  {
    SCOPED_TRACE("no loop");
    ContainerTask a(QStringLiteral("A"));
    ContainerTask b(QStringLiteral("B"));
    // Two references to the same container are no loop. The check has to tell a task met twice
    // side by side from a task that contains itself.
    ASSERT_TRUE(a.taskList(0)->append(new RefTask(&b), false));
    ASSERT_TRUE(a.taskList(0)->append(new RefTask(&b), false));
    ASSERT_TRUE(b.taskList(0)->append(new OvQTaskData(QStringLiteral("p"), QString()), false));
    QString name;
    EXPECT_FALSE(a.hasRecursion(&name));
    // The marks were cleared: asking again, from anywhere, still finds none.
    EXPECT_FALSE(b.hasRecursion(&name));
    EXPECT_FALSE(a.hasRecursion(nullptr));
    EXPECT_TRUE(name.isEmpty());
  }
  {
    SCOPED_TRACE("loop");
    ClosedLoop loop;
    ASSERT_TRUE(loop.isComplete());
    QString name;
    // The name reported is that of the macro in the loop. The output string is optional, so null
    // may be passed when only the answer matters.
    EXPECT_TRUE(loop.myMacro.hasRecursion(&name));
    EXPECT_EQ(name, QStringLiteral("M"));
    // Asked from the reference inside the loop, the check still answers true but leaves the
    // caller's string untouched, so the string alone cannot tell whether a loop was found.
    QString given = QStringLiteral("given");
    EXPECT_TRUE(loop.myRef->hasRecursion(&given));
    EXPECT_EQ(given, QStringLiteral("given"));
    EXPECT_TRUE(loop.myMacro.hasRecursion(nullptr));
  }
}

// Reaching runs downwards only and includes the task itself. From "outer" it passes through the
// reference to "inner" and on to "leaf", while the way back up gives false, and so does a null
// target.
TEST_F(OvQTaskDataTest, ReachesFollowsListsArgumentsAndReferences)
{
  ContainerTask outer(QStringLiteral("outer"));
  ContainerTask inner(QStringLiteral("inner"));
  OvQTaskData *leaf = new OvQTaskData(QStringLiteral("leaf"), QString());
  ASSERT_TRUE(inner.taskList(0)->append(leaf, false));
  ASSERT_TRUE(outer.taskList(0)->append(new RefTask(&inner), false));

  EXPECT_TRUE(outer.reaches(&outer));
  EXPECT_TRUE(outer.reaches(&inner));
  EXPECT_TRUE(outer.reaches(leaf));
  EXPECT_TRUE(outer.reachesList(inner.taskList(0)));
  EXPECT_FALSE(inner.reaches(&outer));
  EXPECT_FALSE(leaf->reaches(&inner));
  EXPECT_FALSE(outer.reaches(nullptr));

  // A task's argument list counts as one of its lists.
  OvQTaskData withArgs(QStringLiteral("args"), QString());
  // The parameter has a macro hint, but there is no map to resolve "m" in and no
  // setParamsChanged(true), so the argument list offers nothing to follow.
  withArgs.addParam(hintedTaskData("macro", "m", "Macro"));
  OvQTaskData stranger(QStringLiteral("s"), QString());
  EXPECT_FALSE(withArgs.reaches(&stranger));
}

// Only leaves are handed to the test function; containers and references are passed through. The
// lists are visited in order, so "y" comes before "x", which is reached through the reference.
TEST_F(OvQTaskDataTest, EveryLeafTaskTestsEachLeafOfTheTree)
{
  ContainerTask outer(QStringLiteral("outer"));
  ContainerTask inner(QStringLiteral("inner"));
  ASSERT_TRUE(inner.taskList(0)->append(new OvQTaskData(QStringLiteral("x"), QString()), false));
  ASSERT_TRUE(outer.taskList(0)->append(new OvQTaskData(QStringLiteral("y"), QString()), false));
  ASSERT_TRUE(outer.taskList(0)->append(new RefTask(&inner), false));

  QStringList seen;
  EXPECT_TRUE(OvQTaskData::everyLeafTask(&outer, [&seen](OvQTaskData *task) {
    seen << task->taskName();
    return true;
  }));
  EXPECT_EQ(seen, QStringList({QStringLiteral("y"), QStringLiteral("x")}));

  // A single refusal is enough: "y" passes, "x" does not, and the overall answer is false.
  EXPECT_FALSE(OvQTaskData::everyLeafTask(
      &outer, [](OvQTaskData *task) { return task->taskName() != QStringLiteral("x"); }));
  // An empty container has no leaf to refuse.
  ContainerTask empty(QStringLiteral("empty"));
  EXPECT_TRUE(OvQTaskData::everyLeafTask(&empty, [](OvQTaskData *) { return false; }));
}

/// A task that shows its argument list, which the class keeps to itself.
class ArgTask : public OvQTaskData
{
public:
  // The task name "run" also shapes the argument list's name, which the tests expect to be "run
  // Parameters".
  explicit ArgTask(OvQMapData *mapData)
    : OvQTaskData(QStringLiteral("run"), QString(), QString(), 0, mapData)
  {
  }
  OvQTaskListData *argList()
  {
    // The lock covers only the reading of the pointer; the list is then used without it.
    lock();
    OvQTaskListData *list = myArgTaskList;
    unlock();
    return list;
  }
};

/// A map with the macro "M" and the active object "G" and inactive "I".
class ArgumentSubTaskTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    myMacro = new OvQMacroTaskData(QStringLiteral("M"), QStringLiteral("macro"), &myMap);
    // The macro must go into the list that "Macro" parameters are looked up in, or "M" would not
    // resolve in the tests below.
    ASSERT_TRUE(myMap.taskList(3)->append(myMacro, false));
    myMacro->setInitialized(true);
    // These objects stay owned by the fixture. They are declared after the map, so they are
    // destroyed before it.
    myGoal.reset(makeObject(QStringLiteral("G")));
    myMap.addObject(myGoal.get(), true);
    myInactive.reset(makeObject(QStringLiteral("I")));
    myMap.addObject(myInactive.get(), false);
    myTask.reset(new ArgTask(&myMap));
    flushDeletes();
  }
  void TearDown() override
  {
    myTask.reset();
    flushDeletes();
  }

  static OvQPoseData *makeObject(const QString &name)
  {
    OvQPoseData *object = new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL, true);
    object->setName(name);
    object->setInitialized(true);
    return object;
  }

  OvQMapData myMap;
  OvQMacroTaskData *myMacro = nullptr;
  std::unique_ptr<OvQPoseData> myGoal;
  std::unique_ptr<OvQPoseData> myInactive;
  std::unique_ptr<ArgTask> myTask; // goes first: its sub-tasks refer to the rest
};

// Of seven parameters only two sub-tasks come out. "first" and "again" both name "M" and share
// one, and "where" gives the other. The unknown, inactive, empty and unhinted ones add nothing.
// The class in "Macro:A" does not keep "M" from resolving.
TEST_F(ArgumentSubTaskTest, SubTasksFollowTheParametersOnceChanged)
{
  myTask->addParam(hintedTaskData("first", "M", "Macro:A"));
  myTask->addParam(hintedTaskData("again", "M", "Macro"));
  myTask->addParam(hintedTaskData("where", "G", "MapItem"));
  myTask->addParam(hintedTaskData("unknown", "X", "Macro"));
  myTask->addParam(hintedTaskData("asleep", "I", "MapItem"));
  myTask->addParam(hintedTaskData("empty", "", "Macro"));
  myTask->addParam(OvConfigArg("plain", "M", ""));

  // The list already exists once referring parameters were added, but stays empty until
  // setParamsChanged(true) fills it.
  OvQTaskListData *args = myTask->argList();
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(args->taskListName(), QStringLiteral("run Parameters"));
  EXPECT_EQ(args->taskListIndex(), -2);
  EXPECT_TRUE(args->isEmpty());

  myTask->setValid(false);
  myTask->setParamsChanged(true);
  EXPECT_TRUE(myTask->isValid());
  EXPECT_TRUE(myTask->isParamsChanged());
  ASSERT_EQ(args->count(), 2);
  OvQMacroRefTaskData *ref = qobject_cast<OvQMacroRefTaskData *>(args->taskAt(0));
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->refTask(), myMacro);
  OvQCoordTaskData *item = qobject_cast<OvQCoordTaskData *>(args->taskAt(1));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->coordData(), myGoal.get());

  // Rebuilt, not added to.
  myTask->setParamsChanged(true);
  // The list is counted after the flush, so sub-tasks of the first build that were still waiting
  // for deletion cannot be mistaken for new ones.
  flushDeletes();
  EXPECT_EQ(args->count(), 2);

  // Clearing the flag also discards the sub-tasks, so they exist only while the parameters are
  // marked as changed.
  myTask->setParamsChanged(false);
  flushDeletes();
  EXPECT_TRUE(args->isEmpty());
  EXPECT_FALSE(myTask->isParamsChanged());
}

// Without map data there is nothing to look names up in. The list is still created, and the
// parameters are simply left unresolved.
TEST_F(ArgumentSubTaskTest, NoSubTasksWithoutMapData)
{
  ArgTask task(nullptr);
  task.addParam(hintedTaskData("first", "M", "Macro"));
  task.addParam(hintedTaskData("where", "G", "MapItem"));
  task.setParamsChanged(true);
  ASSERT_NE(task.argList(), nullptr);
  EXPECT_TRUE(task.argList()->isEmpty());
}

// Both parameters share one sub-task, yet both must take the new name. A rename that stopped at
// the first match would leave "again" pointing to a macro that no longer exists under "M".
TEST_F(ArgumentSubTaskTest, ParameterFollowsRenamedMacro)
{
  myTask->addParam(hintedTaskData("first", "M", "Macro"));
  myTask->addParam(hintedTaskData("again", "M", "Macro"));
  myTask->setParamsChanged(true);
  QSignalSpy changed(myTask.get(), &OvQTaskData::taskParamsChanged);

  ASSERT_TRUE(myMacro->setTaskName(QStringLiteral("N"), true));
  EXPECT_STREQ(myTask->params()->front().getString(), "N");
  EXPECT_STREQ(myTask->params()->back().getString(), "N");
  // Rebuilding waits for the event loop, so the sub-tasks are inspected only after the signal and
  // the flush.
  ASSERT_TRUE(processEventsUntil([&] { return changed.count() >= 1; }));
  flushDeletes();
  ASSERT_EQ(myTask->argList()->count(), 1);
  OvQMacroRefTaskData *ref = qobject_cast<OvQMacroRefTaskData *>(myTask->argList()->taskAt(0));
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->refTask(), myMacro);
}

TEST_F(ArgumentSubTaskTest, ParameterFollowsRenamedObject)
{
  myTask->addParam(hintedTaskData("where", "G", "MapItem"));
  myTask->setParamsChanged(true);
  flushDeletes();
  QSignalSpy changed(myTask.get(), &OvQTaskData::taskParamsChanged);

  myGoal->setName(QStringLiteral("H"));
  ASSERT_TRUE(processEventsUntil([&] { return changed.count() >= 1; }));
  EXPECT_STREQ(myTask->params()->front().getString(), "H");
}

// Removal with a signal empties the parameter behind the sub-task, while the others keep their
// values. Either way the test owns the removed sub-task and deletes it.
TEST_F(ArgumentSubTaskTest, RemovedSubTaskEmptiesItsParameters)
{
  myTask->addParam(hintedTaskData("first", "M", "Macro"));
  myTask->addParam(hintedTaskData("where", "G", "MapItem"));
  myTask->setParamsChanged(true);
  OvQTaskListData *args = myTask->argList();
  ASSERT_EQ(args->count(), 2);

  OvQTaskData *ref = args->taskAt(0);
  ASSERT_TRUE(args->remove(ref, true));
  delete ref;
  EXPECT_STREQ(myTask->params()->front().getString(), "");
  EXPECT_STREQ(myTask->params()->back().getString(), "G");

  // Taken out without signal, the parameter keeps its value.
  OvQTaskData *item = args->taskAt(0);
  ASSERT_TRUE(args->remove(item, false));
  delete item;
  EXPECT_STREQ(myTask->params()->back().getString(), "G");
}

// The clone is seen through the base class, which keeps the argument list to itself, so the test
// relies on public queries. The recursion check finds no loop in the copy.
TEST_F(ArgumentSubTaskTest, CloneRebuildsTheSubTasks)
{
  myTask->addParam(hintedTaskData("first", "M", "Macro"));
  myTask->setParamsChanged(true);
  std::unique_ptr<OvQTaskData> copy(myTask->clone());
  EXPECT_EQ(copy->mapData(), &myMap);
  EXPECT_TRUE(copy->isParamsChanged());
  EXPECT_TRUE(copy->hasSubTasks());
  QString name;
  EXPECT_FALSE(copy->hasRecursion(&name));
}

} // namespace
