// The RouteInfo task lines (Task, GoalTask, MacroTask, the goal attribute
// lines and "_goto"), read into and written from a real map data whose
// master tasks come from TaskInfo lines: parameter values by position, goal
// binding, macro references resolved after the section (missing ones and
// cycles refused), and the section written back through the composite
// writers of the write-back, line for line as it was read.
#include "MapInfoTestSupport.h"
#include "RouteInfoTestSupport.h"

#include "OvConfigArg.h"
#include "OvQGoalData.h"
#include "OvQGoalTaskData.h"
#include "OvQMacroRefTaskData.h"
#include "OvQMacroTaskData.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQRouteData.h"
#include "OvQRouteInfoCoordTaskList.h"
#include "OvQRouteInfoRobotTask.h"
#include "OvQRouteInfoRouteTask.h"
#include "OvQRouteInfoSchedTask.h"
#include "OvQRouteInfoSubTaskList.h"
#include "OvQTaskData.h"
#include "OvQTaskInfoArgDesc.h"
#include "OvQTaskInfoGoalTaskDesc.h"
#include "OvQTaskInfoTaskDesc.h"
#include "OvQTaskListData.h"
#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

/// Master tasks of the map: "announce" (its first parameter is important),
/// "pause" (four ordinary parameters, one of each type), "dock" (none),
/// "runMacro" (a parameter that names a macro) and the goal task "goto".
const std::vector<std::string> MASTER_TASKS = {
    R"(TaskDesc "Name=announce" "Desc=Say a text" "Class=speech")",
    R"(ArgDesc "Name=text" "Parent=announce" "Type=string" "Priority=Important" "Value=hello")",
    R"(ArgDesc "Name=volume" "Parent=announce" "Type=int" "Priority=Normal" "Value=80" "Min=0" "Max=100")",
    R"(ArgDesc "Name=speed" "Parent=announce" "Type=double" "Priority=Detailed" "Value=2.5" "Min=0.05")",
    R"(ArgDesc "Name=repeat" "Parent=announce" "Type=bool" "Priority=Normal" "Value=false")",
    R"(TaskDesc "Name=pause" "Desc=Wait")",
    R"(ArgDesc "Name=count" "Parent=pause" "Type=int" "Priority=Normal" "Value=1")",
    R"(ArgDesc "Name=delay" "Parent=pause" "Type=double" "Priority=Normal" "Value=1")",
    R"(ArgDesc "Name=note" "Parent=pause" "Type=string" "Priority=Normal" "Value=none")",
    R"(ArgDesc "Name=quiet" "Parent=pause" "Type=bool" "Priority=Normal" "Value=false")",
    R"(TaskDesc "Name=dock" "Desc=Charge")",
    R"(TaskDesc "Name=runMacro" "Desc=Run a macro")",
    R"(ArgDesc "Name=macro" "Parent=runMacro" "Type=string" "Priority=Important" "Display=Macro")",
    R"(GoalTaskDesc "Name=goto" "Desc=Drives to a goal" "Class=Move")",
    R"(ArgDesc "Name=goal to go to" "Parent=goto" "Type=string" "Priority=Important")",
};

/// Reads task definition lines into the map's list of that index.
void readTaskDefinitions(OvQMapData *map, const char *infoName, int listIndex,
                         const std::vector<std::string> &lines)
{
  // One info name and one list index serve all three parsers, so a task definition and the ArgDesc
  // lines naming it as their Parent end up in the same list of the map. The caller has to pass
  // lines with a task ahead of its parameters, as MASTER_TASKS does.
  const QString info = QString::fromLatin1(infoName);
  OvQTaskInfoTaskDesc taskDesc(map, info, listIndex);
  OvQTaskInfoGoalTaskDesc goalTaskDesc(map, info, listIndex);
  OvQTaskInfoArgDesc argDesc(map, info, listIndex);
  for (const std::string &text : lines)
  {
    std::unique_ptr<OvArgumentBuilder> line = producerLine(text);
    const std::string keyword = line->getArg(0);
    // The casts are needed because the conditional operator finds no common type for pointers to
    // different derived classes. A keyword other than the two task ones goes to the ArgDesc
    // parser, so a misspelt keyword shows up as a failed process() below.
    OvQArgInfo *parser = keyword == "TaskDesc"       ? static_cast<OvQArgInfo *>(&taskDesc)
                         : keyword == "GoalTaskDesc" ? static_cast<OvQArgInfo *>(&goalTaskDesc)
                                                     : static_cast<OvQArgInfo *>(&argDesc);
    // ASSERT_EQ needs a function that returns void, and a failure leaves just this function: the
    // remaining lines are not read, while the caller carries on with the definitions made so far.
    ASSERT_EQ(1, parser->process(line.get())) << text;
  }
}

/// The values of the task's parameters as one text: "hello|80|2.5|false".
QString paramValues(OvQTaskData *task)
{
  // A null task, a task with a null parameter list and a task without parameters all give the
  // empty text, so callers check separately that a task exists. An empty string value still takes
  // its place: "|7|2.5|false" starts with one.
  QStringList values;
  if (task != nullptr && task->params() != nullptr)
    for (const OvConfigArg &param : *task->params())
    {
      switch (param.getType())
      {
      case OvConfigArg::INT:
        values << QString::number(param.getInt());
        break;
      case OvConfigArg::DOUBLE:
        // QString::number() gives six significant digits by default: 10.0 becomes "10" and
        // 0.1234567 becomes "0.123457". A test that depends on more digits has to compare the
        // written line instead of this text.
        values << QString::number(param.getDouble());
        break;
      case OvConfigArg::STRING:
        values << QString::fromLatin1(param.getString());
        break;
      case OvConfigArg::BOOL:
        values << (param.getBool() ? QStringLiteral("true") : QStringLiteral("false"));
        break;
      default:
        // An unexpected type still fills its position, so the comparison fails at the right place
        // instead of the later values moving up by one.
        values << QStringLiteral("?");
      }
    }
  return values.join(QLatin1Char('|'));
}

// Fixture with a map that holds the master tasks and three goals, plus a section reader and writer
// working on that map. The open list and the current task are static state of OvQRouteInfo, not of
// the fixture, so they outlive a test unless they are cleared; SetUp() and TearDown() both do
// that.
class OvQRouteInfoTaskTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    OvQRouteInfo::clearCurrent();
    myMap = std::make_unique<OvQMapData>(OvQMapId(QStringLiteral("route task lines")));
    // The master tasks have to be in the map before any task line is read, because a task line is
    // looked up by name among them and takes its missing values from there.
    readTaskDefinitions(myMap.get(), "TaskInfo", OvQMapData::MASTER_TASK_LIST, MASTER_TASKS);
    for (const char *name : {"Kitchen", "Lab"})
      ASSERT_TRUE(myMap->addObject(QStringLiteral("Goal"),
                                   new OvQGoalData(QString::fromLatin1(name), 100, 200, false, 0),
                                   false, true));
    // Differs from the two goals above in the last argument, which makes it an inactive goal. The
    // goal binding test relies on that to get a goal task that is bound and yet inactive.
    ASSERT_TRUE(myMap->addObject(QStringLiteral("Goal"),
                                 new OvQGoalData(QStringLiteral("Old Bay"), 0, 0, false, 0), false,
                                 false));
    mySection = std::make_unique<RouteInfoSection>(myMap.get());
    myGoalBefore = std::make_unique<OvQRouteInfoCoordTaskList>(
        myMap.get(), QStringLiteral("GoalBefore"), QStringLiteral("RouteInfo"));
    myGoalAfter = std::make_unique<OvQRouteInfoCoordTaskList>(
        myMap.get(), QStringLiteral("GoalAfter"), QStringLiteral("RouteInfo"));
    // The section gets plain pointers; the fixture keeps ownership of both goal list parsers, so
    // they have to live as long as the section does.
    mySection->add(myGoalBefore.get());
    mySection->add(myGoalAfter.get());
  }

  void TearDown() override
  {
    // The current list and task point into the map, so they are cleared while the map still
    // exists. After that the order goes from user to used: the section first, since it points to
    // the two goal list parsers, then those, and the map they all work on last.
    OvQRouteInfo::clearCurrent();
    mySection.reset();
    myGoalBefore.reset();
    myGoalAfter.reset();
    myMap.reset();
    flushDeferredDeletes();
  }

  OvQTaskListData *list(int index) { return myMap->taskList(index); }

  OvQMacroTaskData *macro(const char *name)
  {
    // Gives null both when no task has the name and when the task found is not a macro, since
    // qobject_cast passes a null pointer through. Call it on a name whose Macro line has been
    // read, or check the result.
    return qobject_cast<OvQMacroTaskData *>(
        list(OvQMapData::MACRO_TASK_LIST)->find(QString::fromLatin1(name), false));
  }

  OvQTaskListData *goalList(const char *goal, int index)
  {
    // The index picks one of the goal's own lists: the write-back test uses 0 for the GoalBefore
    // list and 1 for GoalAfter. This numbering is not that of the goal task's four lists.
    OvQGoalData *found = myMap->findGoal(QString::fromLatin1(goal));
    return found != nullptr ? found->taskList(index) : nullptr;
  }

  /// Opens a route "R" and reads the one task line into it.
  int readIntoRoute(const std::string &taskLine)
  {
    // Forgetting the current list and task first means that whatever is current afterwards comes
    // from the two lines read here, not from an earlier call.
    OvQRouteInfo::clearCurrent();
    // The raw string ends before the closing quote, which is appended after the number: the first
    // call reads Route "R1", the next Route "R2". The number is needed because a second route of
    // the same name is refused, and a fresh route lets callers expect their task at index 0.
    EXPECT_EQ(1, mySection->read(R"(Route "R)" + std::to_string(++myRouteCount) + "\""));
    return mySection->read(taskLine);
  }

  /// The task line the "Task" writer makes for the task.
  std::string writtenTaskLine(OvQTaskData *task)
  {
    OwnedLines lines;
    // Expects the plain task writer to accept the task, so this is for tasks made by "Task" lines;
    // the writer is given no list, as the text depends on the task and its master alone.
    EXPECT_EQ(1, mySection->task.addArgBuilder(lines.list(), nullptr, task, nullptr));
    return lines.text(0);
  }

  // Owned by the fixture; the section and the goal list parsers work on it through plain pointers.
  std::unique_ptr<OvQMapData> myMap;
  std::unique_ptr<RouteInfoSection> mySection;
  std::unique_ptr<OvQRouteInfoCoordTaskList> myGoalBefore;
  std::unique_ptr<OvQRouteInfoCoordTaskList> myGoalAfter;
  // Incremented before use. Every test gets a new fixture and with it a new map, so the names can
  // start again from R1.
  int myRouteCount = 0;
};

TEST_F(OvQRouteInfoTaskTest, TaskLineValuesGoToTheParametersByPosition)
{
  struct Case
  {
    std::string line;
    // 1 when the line is read, 2 when it is refused.
    int result;
    QString values; // of the task appended, when the line reads
  };
  // For "announce" the positions are text, volume (0 to 100), speed (at least 0.05) and repeat. So
  // "hi" 0x1F 1e1 1 gives hi, 31, 10 and true: hexadecimal integers, exponents and 1 for true are
  // accepted. 4294967297 is 2 to the power 32 plus 1; cut to 32 bits it would become 1 and pass
  // the bounds, so the row shows that the range is checked on the full number. "dock" has no
  // parameters, which makes all three of its values surplus.
  const std::vector<Case> cases = {
      // Missing values keep the master's, surplus values are ignored.
      {R"(Task "announce")", 1, "hello|80|2.5|false"},
      {R"(Task "announce" "Good morning")", 1, "Good morning|80|2.5|false"},
      {R"(Task "announce" "hi" 30 0.5 TRUE and more words)", 1, "hi|30|0.5|true"},
      {R"(Task "announce" "hi" 0x1F -INF 0)", 2, ""}, // -INF is below the minimum
      {R"(Task "announce" "hi" 0x1F 1e1 1)", 1, "hi|31|10|true"},
      {R"(Task "announce" hi 7)", 1, "hi|7|2.5|false"},
      {R"(Task "announce" "" 7)", 1, "|7|2.5|false"},
      {R"(Task "dock" 1 2 3)", 1, ""},
      // A value that is not of the parameter's type, or out of its bounds.
      {R"(Task "announce" "hi" loud)", 2, ""},
      {R"(Task "announce" "hi" 7.5)", 2, ""},
      {R"(Task "announce" "hi" 101)", 2, ""},
      {R"(Task "announce" "hi" 4294967297)", 2, ""},
      {R"(Task "announce" "hi" 7 fast)", 2, ""},
      {R"(Task "announce" "hi" 7 1 maybe)", 2, ""},
      // No master task, no name.
      {R"(Task "shout" "hi")", 2, ""},
      {R"(Task "")", 2, ""},
      {R"(Task)", 2, ""},
  };
  for (const Case &c : cases)
  {
    // Created anew for every row, so a warning from one line cannot satisfy or spoil the check of
    // the next.
    QtMessageCapture messages;
    // Fatal on purpose: with a wrong result the checks below would take the wrong branch and could
    // ask an empty route for its first task.
    ASSERT_EQ(c.result, readIntoRoute(c.line)) << c.line;
    // The route stays open after a refused task line; only the task is missing then. Later lines
    // of a section can therefore still be added to it.
    OvQTaskListData *route = OvQRouteInfo::currentTaskList();
    ASSERT_NE(nullptr, route);
    if (c.result == 1)
    {
      ASSERT_EQ(1, route->count()) << c.line;
      EXPECT_EQ(c.values, paramValues(route->taskAt(0))) << c.line;
      EXPECT_EQ(route->taskAt(0), OvQRouteInfo::currentTask());
      EXPECT_EQ(myMap.get(), route->taskAt(0)->mapData());
      EXPECT_TRUE(messages.messages(QtWarningMsg).isEmpty()) << c.line;
    }
    else
    {
      // A refused line must leave no trace: nothing half-filled in the route, and no current task
      // that a following attribute line could be applied to.
      EXPECT_EQ(0, route->count()) << c.line;
      EXPECT_EQ(nullptr, OvQRouteInfo::currentTask()) << c.line;
      EXPECT_TRUE(messages.contains("OvQRouteInfoTask::process() error processing task")) << c.line;
    }
  }
}

TEST_F(OvQRouteInfoTaskTest, FailedTaskLinesSayWhy)
{
  struct Case
  {
    std::string line;
    std::vector<QString> messages;
  };
  // A row lists messages that must be present; their order and any further messages are not
  // checked. The ASSERT texts contain the source text of the checked condition, so renaming a
  // variable in such a condition changes them. The keyword counts as an argument, which is why a
  // bare Task has one and misses the required two. "announce" has parameters and the map is set,
  // so in the last row it is the goal task that is null.
  const std::vector<Case> cases = {
      {R"(Task "announce" "hi" loud)",
       {"OvQRouteInfoTask::process() task announce parameter volume is in error (loud)",
        "OvQRouteInfo::parseTask() error parsing task announce"}},
      {R"(Task "shout")",
       {"OvQRouteInfoTask::process() cannot find task for shout",
        "ASSERT: \"task != NULL\"", "OvQRouteInfoTask::process() error creating task shout"}},
      {R"(Task "")", {"ASSERT: \"!OvQ::isStringEmpty(taskName)\""}},
      {R"(Task)", {"ASSERT: \"(args != NULL) && (args->getArgc() >= 2)\""}},
      {R"(GoalTask "goto" "Nowhere")",
       {"OvQRouteInfoGoalTask::polishTask(goto) cannot find goal Nowhere",
        "OvQRouteInfo::parseTask() error parsing task goto"}},
      {R"(GoalTask "announce" "Kitchen")",
       {"ASSERT: \"(goalTask != NULL) && (goalTask->params() != NULL) && (mapData() != NULL)\""}},
  };
  for (const Case &c : cases)
  {
    QtMessageCapture messages;
    EXPECT_EQ(2, readIntoRoute(c.line)) << c.line;
    for (const QString &text : c.messages)
      EXPECT_TRUE(messages.contains(text)) << c.line << ": " << text.toStdString() << "\n"
                                           << messages.messages().join("\n").toStdString();
  }
}

TEST_F(OvQRouteInfoTaskTest, TaskLinesWithoutAnOpenListAreCheckedButAttachedNowhere)
{
  // A failed header leaves no list open: the lines after it are read and
  // checked all the same, and the goal task stays current for its
  // attribute lines.
  ASSERT_EQ(1, mySection->read(R"(Route "Twice")"));
  // The name is taken by the line before, so this header fails. It must also close the first
  // "Twice" route, or the tasks below would be appended to the wrong route.
  ASSERT_EQ(2, mySection->read(R"(Route "Twice")"));
  EXPECT_EQ(1, mySection->read(R"(Task "announce" "lost")"));
  // The same line fails here as it does with an open route, which shows that the values are
  // checked even though the task has nowhere to go.
  EXPECT_EQ(2, mySection->read(R"(Task "announce" "hi" loud)"));
  EXPECT_EQ(1, mySection->read(R"(GoalTask "goto" "Kitchen")"));
  EXPECT_EQ(1, mySection->read(R"(_goalBefore "Kitchen")"));
  EXPECT_EQ(1, mySection->read(R"(_goto "Kitchen")"));
  // The macro does not exist yet, so this reference can be bound by a later resolving pass at the
  // earliest. It belongs to no list, and the pass has to cope with that.
  EXPECT_EQ(1, mySection->read(R"(MacroTask "later")"));
  EXPECT_EQ(1, mySection->read(R"(Macro "later")"));
  // Run after the macro has been defined, so the name can now be found. The reference must still
  // not be bound, which the last check sees by the macro having no referencing tasks.
  mySection->macroTask.resolveReferences();

  OvQRouteData *route = qobject_cast<OvQRouteData *>(list(OvQMapData::ROUTE_LIST)->taskAt(0));
  ASSERT_NE(nullptr, route);
  // Still empty: the first route did not receive the lines that followed the failed second header.
  EXPECT_EQ(0, route->taskList(0)->count());
  EXPECT_EQ(0, macro("later")->taskList(0)->count());
  EXPECT_TRUE(macro("later")->referencingTasks().isEmpty());
}

TEST_F(OvQRouteInfoTaskTest, GoalTasksBindTheirGoalAndTheAttributeLinesEnableItsLists)
{
  // Every goal list is filled, so a goal task starts with all four
  // disabled.
  ASSERT_EQ(mySection->readSection({
                R"(EveryBefore "_everyBefore")",
                R"(Task "announce" "leaving")",
                R"(EveryAfter "_everyAfter")",
                R"(Task "dock")",
                R"(GoalBefore "Kitchen")",
                R"(Task "pause")",
                R"(GoalAfter "Kitchen")",
                R"(Task "pause")",
                R"(GoalAfter "Old Bay")",
                R"(Task "pause")",
                R"(Route "Tour")",
                R"(GoalTask "goto" "Kitchen")",
            }),
            std::vector<int>(12, 1));
  // The GoalTask line was the last one read, so it is the current goal task. The pointer is kept
  // because the steps below all work on this one task.
  OvQGoalTaskData *kitchen = OvQRouteInfo::currentGoalTask();
  ASSERT_NE(nullptr, kitchen);
  EXPECT_EQ(myMap->findGoal(QStringLiteral("Kitchen")), kitchen->goalData());
  EXPECT_EQ(QStringLiteral("Kitchen"), kitchen->displayName());
  EXPECT_TRUE(kitchen->isActive());
  // The flags are numbered in running order: 0 before every goal, 1 before this goal, 2 after this
  // goal, 3 after every goal.
  for (int i = 0; i < OvQGoalTaskData::TASK_LIST_COUNT; ++i)
    EXPECT_FALSE(kitchen->isTaskListEnabled(i)) << i;

  struct Step
  {
    std::string line;
    int result;
    std::vector<bool> enabled;
  };
  // The steps build on one another, since an enabled list stays enabled: each row expects the
  // flags of the row before plus its own change. _goto enables nothing and merely has its goal
  // name compared. A refused line, whether it names another goal or none at all, must leave the
  // flags as they were.
  const std::vector<Step> steps = {
      {R"(_goalBefore "Kitchen")", 1, {false, true, false, false}},
      {R"(_goalAfter Kitchen)", 1, {false, true, true, false}},
      {R"(_goalAfter "Lab")", 2, {false, true, true, false}},
      {R"(_everyAfter)", 2, {false, true, true, false}},
      {R"(_goto "Kitchen")", 1, {false, true, true, false}},
      {R"(_goto "Lab")", 2, {false, true, true, false}},
      {R"(_everyBefore "Kitchen")", 1, {true, true, true, false}},
      {R"(_everyAfter "Kitchen")", 1, {true, true, true, true}},
  };
  for (const Step &step : steps)
  {
    QtMessageCapture messages;
    EXPECT_EQ(step.result, mySection->read(step.line)) << step.line;
    for (int i = 0; i < OvQGoalTaskData::TASK_LIST_COUNT; ++i)
    {
      EXPECT_EQ(step.enabled[i], kitchen->isTaskListEnabled(i)) << step.line << " list " << i;
    }
    if (step.result == 2)
    {
      EXPECT_TRUE(messages.contains("ASSERT: \"goalName == goalTask->displayName()\"")) << step.line;
    }
    // Attribute lines belong to the goal task and never replace it as the current task; otherwise
    // the second attribute line after a goal task would have nothing to apply to.
    EXPECT_EQ(kitchen, OvQRouteInfo::currentTask());
  }

  // A goal that exists only as an inactive object binds the task, which is
  // then inactive; its empty lists stay enabled.
  {
    QtMessageCapture messages;
    EXPECT_EQ(1, mySection->read(R"(GoalTask "goto" "Old Bay")"));
    EXPECT_TRUE(messages.contains("OvQRouteInfoGoalTask::polishTask(goto) goal Old Bay is inactive"));
  }
  OvQGoalTaskData *oldBay = OvQRouteInfo::currentGoalTask();
  ASSERT_NE(nullptr, oldBay);
  EXPECT_EQ(myMap->findObject(QStringLiteral("Old Bay"), false), oldBay->goalData());
  EXPECT_FALSE(oldBay->isActive());
  // The two lists around every goal belong to the map and were filled above, so 0 and 3 start
  // disabled. Of the goal's own lists, "Old Bay" was given tasks in GoalAfter, so 2 is disabled as
  // well. Its GoalBefore list is empty, which leaves 1 enabled.
  EXPECT_EQ((std::vector<bool>{oldBay->isTaskListEnabled(0), oldBay->isTaskListEnabled(1),
                               oldBay->isTaskListEnabled(2), oldBay->isTaskListEnabled(3)}),
            (std::vector<bool>{false, true, false, false}));

  // Attribute lines need a goal task just read.
  EXPECT_EQ(1, mySection->read(R"(Task "dock")"));
  {
    QtMessageCapture messages;
    EXPECT_EQ(2, mySection->read(R"(_goalBefore "Kitchen")"));
    EXPECT_EQ(2, mySection->read(R"(_goto "Kitchen")"));
    EXPECT_EQ(2, messages.count("ASSERT: \"goalTask != NULL\""));
  }
  // The two goal tasks and the dock task. Attribute lines, accepted or refused, add no task to the
  // route.
  EXPECT_EQ(3, OvQRouteInfo::currentTaskList()->count());
}

TEST_F(OvQRouteInfoTaskTest, GoalAttributeKeywordsFollowTheListType)
{
  // The position in this table is the list type, which is also the index of the goal task's
  // enabled flags, so the order must not be changed.
  const std::vector<QString> keywords = {"_everyBefore", "_goalBefore", "_goalAfter", "_everyAfter"};
  for (int type = 0; type < 4; ++type)
  {
    EXPECT_EQ(keywords[type], OvQRouteInfoGoalAttr::keywordForTaskListType(type));
    // The constructor is given a type and no keyword; it has to arrive at the same keyword as the
    // static function.
    EXPECT_EQ(keywords[type], OvQRouteInfoGoalAttr(myMap.get(), type, "RouteInfo").getKeyword());
  }
  // The nearest values outside the valid range of 0 to 3, one at each end.
  for (int type : {-1, 4})
  {
    QtMessageCapture messages;
    const QString keyword = OvQRouteInfoGoalAttr::keywordForTaskListType(type);
    // Qt tells an empty string from a null one. A default-constructed QString is null and would
    // fail here.
    EXPECT_TRUE(keyword.isEmpty() && !keyword.isNull());
    EXPECT_TRUE(messages.contains(
        QString("OvQRouteInfoGoalAttr::keywordForTaskListType(%1) no keyword defined").arg(type)));
  }
}

TEST_F(OvQRouteInfoTaskTest, TaskLinesLeaveOutTheTrailingValuesThatEqualTheMasters)
{
  struct Case
  {
    std::string line;    // read
    std::string written; // written back
  };
  // The line ends at the last value that is important or differs from the master's. Values before
  // that point are written even when they equal the master's, because reading goes by position:
  // for "announce" "hi" 80 0.1 the 80 is the master's own volume, but without it 0.1 would be read
  // as the volume. If no value qualifies, all are written, as for a bare "pause".
  const std::vector<Case> cases = {
      // Nothing differs and nothing is important: every value is written.
      {R"(Task "pause")", R"(Task "pause" 1 1 "none" false)"},
      {R"(Task "pause" 1 1 "none" false)", R"(Task "pause" 1 1 "none" false)"},
      // The third is the last that differs: exactly three values.
      {R"(Task "pause" 1 1 "later")", R"(Task "pause" 1 1 "later")"},
      {R"(Task "pause" 2)", R"(Task "pause" 2)"},
      {R"(Task "pause" 1 1 none true)", R"(Task "pause" 1 1 "none" true)"},
      // The important first value is always written.
      {R"(Task "announce")", R"(Task "announce" "hello")"},
      {R"(Task "announce" "hello" 80 2.5 false)", R"(Task "announce" "hello")"},
      {R"(Task "announce" "hi" 80 0.1)", R"(Task "announce" "hi" 80 0.1)"},
      // Doubles in the shortest text that reads back exactly.
      {R"(Task "announce" "hi" 80 1234567.0)", R"(Task "announce" "hi" 80 1234567)"},
      {R"(Task "announce" "hi" 80 0.1234567)", R"(Task "announce" "hi" 80 0.1234567)"},
      {R"(Task "announce" "hi" 80 INF)", R"(Task "announce" "hi" 80 inf)"},
      {R"(Task "announce" "hi" 0x10)", R"(Task "announce" "hi" 16)"},
      // Blanks inside a value: one quoted value, runs of blanks become one.
      {R"(Task "announce" "Good   morning, all")", R"(Task "announce" "Good morning, all")"},
      {R"(Task "dock" 1)", R"(Task "dock")"},
  };
  for (const Case &c : cases)
  {
    ASSERT_EQ(1, readIntoRoute(c.line)) << c.line;
    OvQTaskData *task = OvQRouteInfo::currentTask();
    const std::string written = writtenTaskLine(task);
    // The exact text is what holds the precision of doubles; the comparison of values further down
    // shows no more than six digits.
    EXPECT_EQ(c.written, written) << c.line;
    // The written line reads back to the same values.
    const QString values = paramValues(task);
    // This opens another route, so the first task stays untouched in its own. The second task
    // starts from the master's values again, which is what fills in the values left out of the
    // line.
    ASSERT_EQ(1, readIntoRoute(written)) << written;
    EXPECT_EQ(values, paramValues(OvQRouteInfo::currentTask())) << written;
  }
}

TEST_F(OvQRouteInfoTaskTest, WritersTakeOnlyTheirOwnTasksAndFailWithoutTheirData)
{
  // The macro comes before the route that refers to it, so its name is already known when the
  // MacroTask line is read.
  ASSERT_EQ(mySection->readSection({R"(Macro "m")", R"(Task "dock")", R"(Route "r")",
                                    R"(Task "dock")", R"(GoalTask "goto" "Lab")",
                                    R"(MacroTask "m")"}),
            std::vector<int>(6, 1));
  OvQTaskListData *route = list(OvQMapData::ROUTE_LIST)->taskAt(0)->taskList(0);
  OvQTaskData *plain = route->taskAt(0);
  OvQTaskData *goal = route->taskAt(1);
  OvQTaskData *reference = route->taskAt(2);
  // A writer answers 0 when the task is not its kind, 1 when it dealt with the task and 2 on an
  // error. The number of lines is checked as well, because 1 does not imply a line: an attribute
  // writer accepts a goal task and may have nothing to say about it.
  struct Case
  {
    OvQArgTaskBuilder *writer;
    OvQTaskData *task;
    int result;
    size_t lines;
  };
  // The macro writer takes both a reference to a macro and the macro itself, and makes one line
  // for either. The other writers must leave foreign tasks alone, since several of them can be
  // offered the same task in turn.
  const std::vector<Case> cases = {
      {&mySection->goalTask, plain, 0, 0},       {&mySection->goalTask, reference, 0, 0},
      {&mySection->goalBeforeAttr, plain, 0, 0}, {&mySection->goTo, reference, 0, 0},
      {&mySection->macroTask, plain, 0, 0},      {&mySection->macroTask, goal, 0, 0},
      {&mySection->macroTask, reference, 1, 1},  {&mySection->macroTask, macro("m"), 1, 1},
      {&mySection->goalTask, goal, 1, 1},        {&mySection->goTo, goal, 1, 1},
      {&mySection->goalBeforeAttr, goal, 1, 0}, // an empty list is not mentioned
      {&mySection->task, nullptr, 0, 0},         {&mySection->macroTask, nullptr, 0, 0},
  };
  for (size_t i = 0; i < cases.size(); ++i)
  {
    OwnedLines lines;
    EXPECT_EQ(cases[i].result, cases[i].writer->addArgBuilder(lines.list(), route, cases[i].task, nullptr))
        << i;
    EXPECT_EQ(cases[i].lines, lines.size()) << i;
  }

  // A goal task whose goal is gone cannot be written; nor can a task whose
  // master is gone.
  OvQGoalData *lab = myMap->findGoal(QStringLiteral("Lab"));
  // Once taken out of the map the goal belongs to the test, which deletes it. The goal task stays
  // in the route and must notice that its goal no longer exists.
  ASSERT_TRUE(myMap->takeObject(lab, false));
  delete lab;
  {
    QtMessageCapture messages;
    OwnedLines lines;
    // Goes through taskWriter, while the message expected below names the goal task writer: the
    // error of an inner writer has to come out as 2 and leave no line behind.
    EXPECT_EQ(2, mySection->taskWriter.addArgBuilder(lines.list(), route, goal, nullptr));
    EXPECT_EQ(0u, lines.size());
    EXPECT_TRUE(messages.contains("OvQRouteInfoGoalTask::addArgBuilder() cannot save goal task"));
    EXPECT_EQ(2, mySection->goTo.addArgBuilder(lines.list(), route, goal, nullptr));
    EXPECT_EQ(2, mySection->goalAfterAttr.addArgBuilder(lines.list(), route, goal, nullptr));
  }
  {
    QtMessageCapture messages;
    OwnedLines lines;
    OvQTaskData *dockMaster = list(OvQMapData::MASTER_TASK_LIST)->find(QStringLiteral("dock"), false);
    // The task in the route is a separate object and outlives its master. The master is still
    // needed for writing, as it decides which values can be left out.
    ASSERT_TRUE(list(OvQMapData::MASTER_TASK_LIST)->remove(dockMaster, false));
    delete dockMaster;
    // A missing master gives 0 with a failed assertion, unlike a missing goal, which gives 2. Code
    // that looks at the result alone sees a task that was not taken.
    EXPECT_EQ(0, mySection->task.addArgBuilder(lines.list(), route, plain, nullptr));
    EXPECT_TRUE(messages.contains("ASSERT: \"masterTask != NULL\""));
  }
}

TEST_F(OvQRouteInfoTaskTest, ForwardMacroReferencesAreResolvedAfterTheSection)
{
  // Spans the whole section, because the warnings about missing macros come when the section ends
  // and not at the lines that name them.
  QtMessageCapture messages;
  // All eight lines count as read: a reference to a macro that is not known yet is accepted and
  // kept for later, even when the macro never appears.
  EXPECT_EQ(mySection->readSection({
                R"(Route "Tour")",
                R"(MacroTask "patrol")",
                R"(MacroTask "ghost")",
                R"(Task "dock")",
                R"(MacroTask "patrol")",
                R"(Macro "patrol")",
                R"(Task "announce" "on patrol")",
                R"(MacroTask "ghost")",
            }),
            std::vector<int>(8, 1));

  OvQTaskListData *tour = list(OvQMapData::ROUTE_LIST)->taskAt(0)->taskList(0);
  OvQMacroTaskData *patrol = macro("patrol");
  ASSERT_NE(nullptr, patrol);
  // Both references to "patrol" now follow it; the ones to "ghost", which
  // the section never defines, are gone, with a warning each.
  ASSERT_EQ(QStringList({"patrol", "dock", "patrol"}), tour->taskNames());
  // Removing the "ghost" reference moved the tasks behind it up by one, so the second "patrol" is
  // now at index 2.
  for (int i : {0, 2})
  {
    OvQMacroRefTaskData *reference = qobject_cast<OvQMacroRefTaskData *>(tour->taskAt(i));
    ASSERT_NE(nullptr, reference);
    EXPECT_EQ(patrol, reference->refTask());
    EXPECT_EQ(myMap.get(), reference->mapData());
  }
  // The macro knows both references to it, so the link is kept in both directions and not merely
  // from reference to macro.
  EXPECT_EQ(2, patrol->referencingTasks().size());
  // The macro's own reference to "ghost" has been removed too, which leaves the announce task.
  // Together with the one in the route this makes the two warnings counted below.
  EXPECT_EQ(1, patrol->taskList(0)->count());
  EXPECT_EQ(2, messages.count("OvQRouteInfoMacroTask::resolveReferences() cannot find macro ghost"));
  EXPECT_FALSE(mySection->lastResolveResult);

  // Resolving again changes nothing.
  EXPECT_TRUE(mySection->macroTask.resolveReferences());
  EXPECT_EQ(3, tour->count());
}

TEST_F(OvQRouteInfoTaskTest, MacroCyclesAreRefusedAndTheRestOfTheSectionReads)
{
  QtMessageCapture messages;
  // When b reads its reference to a, the reference from a to b is still open, so no cycle can be
  // seen and the line passes; the same goes for c referring to b. At the end a would be joined to
  // b, but b already reaches a, so that reference is dropped. Then b would be joined to c, which
  // reaches b, and it is dropped too. What remains is c to b to a.
  const std::vector<int> results = mySection->readSection({
      R"(Macro "a")",
      R"(MacroTask "a")",         // directly itself
      R"(MacroTask "b")",         // forward; b comes back to a
      R"(Task "announce" "in a")",
      R"(Macro "b")",
      R"(MacroTask "c")",         // forward; c comes back to b
      R"(MacroTask "a")",
      R"(Macro "c")",
      R"(MacroTask "b")",
      R"(Task "runMacro" "c")",   // names its own macro through a parameter
      R"(Task "dock")",
      R"(Route "Tour")",
      R"(MacroTask "a")",
      R"(Task "runMacro" "a")",
  });
  // The two refusals are the references that close a cycle at once: a naming itself, and c naming
  // itself through the runMacro parameter.
  EXPECT_EQ(results, (std::vector<int>{1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1}));

  // b and c were read before the references to them could be checked; the
  // ones that would close a cycle are removed when the section ends.
  EXPECT_TRUE(messages.contains("OvQRouteInfoTask::process() task a cannot be added to a"));
  EXPECT_TRUE(messages.contains("OvQRouteInfoTask::process() task runMacro cannot be added to c"));
  EXPECT_TRUE(messages.contains(
      "OvQRouteInfoMacroTask::resolveReferences() macro b would contain itself through a"));
  EXPECT_TRUE(messages.contains(
      "OvQRouteInfoMacroTask::resolveReferences() macro c would contain itself through b"));

  EXPECT_EQ(QStringList({"announce"}), macro("a")->taskList(0)->taskNames());
  EXPECT_EQ(QStringList({"a"}), macro("b")->taskList(0)->taskNames());
  EXPECT_EQ(QStringList({"b", "dock"}), macro("c")->taskList(0)->taskNames());
  // Tasks in a route can refer to any of the macros, since no macro contains a route here; both
  // ways of naming a, by reference and by parameter, are kept.
  OvQTaskListData *tour = list(OvQMapData::ROUTE_LIST)->taskAt(0)->taskList(0);
  EXPECT_EQ(QStringList({"a", "runMacro"}), tour->taskNames());
  // The parameter's argument sub-task follows macro a.
  EXPECT_TRUE(tour->taskAt(1)->reaches(macro("a")));

  // Nothing contains itself, so the walks down the trees end.
  for (const char *name : {"a", "b", "c"})
  {
    QString repeated;
    EXPECT_FALSE(macro(name)->hasRecursion(&repeated)) << name << " " << repeated.toStdString();
  }
  // Reaching goes through several levels, from c by way of b to a, and in one direction only.
  EXPECT_TRUE(macro("c")->reaches(macro("a")));
  EXPECT_FALSE(macro("a")->reaches(macro("c")));
  // The dropped references must not come back on writing: a is written without b, and b without c.
  EXPECT_EQ(mySection->writeSection(myMap.get()),
            (std::vector<std::string>{R"(Macro "a")", R"(Task "announce" "in a")", R"(Macro "b")",
                                      R"(MacroTask "a")", R"(Macro "c")", R"(MacroTask "b")",
                                      R"(Task "dock")", R"(Route "Tour")", R"(MacroTask "a")",
                                      R"(Task "runMacro" "a")"}));
}

TEST_F(OvQRouteInfoTaskTest, AMacroWithAGoalTaskCannotRunAroundEveryGoal)
{
  // Every goal task runs the lists before and after every goal, so a macro
  // that holds a goal task would run itself from there: refused whether
  // the macro is known when the reference is read or only at the end.
  QtMessageCapture messages;
  // The first reference to "patrol" is read before the macro and passes, to be dropped at the end.
  // The second, under EveryBefore, comes when the macro and its goal task are known, so the line
  // itself fails with 2. The third is in a route, which goal tasks do not run, and stays.
  EXPECT_EQ(mySection->readSection({
                R"(EveryAfter "_everyAfter")",
                R"(MacroTask "patrol")",
                R"(Task "dock")",
                R"(Macro "patrol")",
                R"(GoalTask "goto" "Kitchen")",
                R"(_everyAfter "Kitchen")",
                R"(EveryBefore "_everyBefore")",
                R"(MacroTask "patrol")",
                R"(Route "Tour")",
                R"(MacroTask "patrol")",
            }),
            (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 2, 1, 1}));
  EXPECT_FALSE(mySection->lastResolveResult);
  EXPECT_TRUE(messages.contains(
      "OvQRouteInfoMacroTask::resolveReferences() macro patrol would contain itself through"));
  OvQTaskListData *special = list(OvQMapData::SPECIAL_TASK_LIST);
  // The places in this list are fixed and do not follow the order of reading: EveryAfter was read
  // first and is still at 1, with EveryBefore at 0.
  EXPECT_EQ(QStringList({"dock"}), special->taskAt(1)->taskList(0)->taskNames());
  EXPECT_TRUE(special->taskAt(0)->taskList(0)->isEmpty());
  QString repeated;
  EXPECT_FALSE(macro("patrol")->hasRecursion(&repeated)) << repeated.toStdString();
  // EveryBefore lost its one task and, being empty, is not written at all. The _goto line was not
  // among the lines read; the writer adds it to every goal task.
  EXPECT_EQ(mySection->writeSection(myMap.get()),
            (std::vector<std::string>{R"(EveryAfter "_everyAfter")", R"(Task "dock")",
                                      R"(Macro "patrol")", R"(GoalTask "goto" "Kitchen")",
                                      R"(_goto "Kitchen")", R"(_everyAfter "Kitchen")",
                                      R"(Route "Tour")", R"(MacroTask "patrol")"}));
}

TEST_F(OvQRouteInfoTaskTest, ASectionIsWrittenBackLineForLine)
{
  // The lines are already in the form the writers produce, or the comparison could not be exact. A
  // goal task is followed by its enabled, non-empty lists in running order, with _goto between the
  // lists before and after the goal. Task values end at the last one needed, or are complete when
  // none differs, as in the "pause" under "patrol". A bare Task "pause" would read just as well
  // but come back longer.
  const std::vector<std::string> section = {
      R"(EveryBefore "_everyBefore")",
      R"(Task "announce" "leaving")",
      R"(EveryAfter "_everyAfter")",
      R"(Task "dock")",
      R"(GoalBefore "Kitchen")",
      R"(Task "pause" 3)",
      R"(GoalAfter "Lab")",
      R"(Task "announce" "at the lab" 20 0.1 true)",
      R"(Macro "patrol")",
      R"(GoalTask "goto" "Kitchen")",
      R"(_everyBefore "Kitchen")",
      R"(_goalBefore "Kitchen")",
      R"(_goto "Kitchen")",
      R"(_everyAfter "Kitchen")",
      R"(GoalTask "goto" "Lab")",
      R"(_goto "Lab")",
      R"(_goalAfter "Lab")",
      R"(Task "pause" 1 1 "none" false)",
      R"(Route "Morning round")",
      R"(MacroTask "patrol")",
      R"(GoalTask "goto" "Lab")",
      R"(_goto "Lab")",
      R"(Task "runMacro" "patrol")",
      R"(Task "pause" 1 2.5 "back in five")",
      R"(Route "Night")",
      R"(Task "dock")",
  };
  ASSERT_EQ(mySection->readSection(section), std::vector<int>(section.size(), 1));

  // The lists before and after a goal belong to the goals, so they are handed over together with
  // the keyword to write them under.
  EXPECT_EQ(mySection->writeSection(myMap.get(), {{"GoalBefore", goalList("Kitchen", 0)},
                                                   {"GoalAfter", goalList("Lab", 1)}}),
            section);
}

TEST_F(OvQRouteInfoTaskTest, RouteReferencesNeedAnExistingRoute)
{
  OvQRouteInfoRouteTask routeTask(myMap.get(), QStringLiteral("GroupRoute"), QStringLiteral("SchedInfo"));
  ASSERT_EQ(mySection->readSection({R"(Route "Night")", R"(Task "dock")", R"(Macro "m")",
                                    R"(Task "dock")"}),
            std::vector<int>(4, 1));
  OvQTaskListData *macroList = macro("m")->taskList(0);
  // Sets the target list by hand, so that the GroupRoute lines are added to the macro behind its
  // dock task.
  OvQRouteInfo::setCurrentTaskList(macroList);
  EXPECT_EQ(1, processInfoLine(routeTask, QStringLiteral("GroupRoute \"Night\"")));
  {
    QtMessageCapture messages;
    EXPECT_EQ(2, processInfoLine(routeTask, QStringLiteral("GroupRoute \"Day\"")));
    EXPECT_TRUE(messages.contains("OvQRouteInfoRouteTask::process() cannot find route for Day"));
  }
  // The dock task and the reference to "Night"; the refused line for "Day" has added nothing.
  ASSERT_EQ(2, macroList->count());
  OvQRouteData *night = qobject_cast<OvQRouteData *>(list(OvQMapData::ROUTE_LIST)->taskAt(0));
  // The reference leads to the route object in the map itself, not to a copy.
  EXPECT_EQ(night, macroList->taskAt(1)->referencedTask());

  // Only routes and references to routes are written.
  struct Case
  {
    OvQTaskData *task;
    int result;
    std::string line;
  };
  // As with macros, the reference and the route itself give the same line. For a task that is not
  // taken no line exists, and text(0) has to equal the empty text of the row.
  for (const Case &c : std::vector<Case>{{macroList->taskAt(1), 1, R"(GroupRoute "Night")"},
                                        {night, 1, R"(GroupRoute "Night")"},
                                        {macro("m"), 0, ""},
                                        {macroList->taskAt(0), 0, ""}})
  {
    OwnedLines lines;
    EXPECT_EQ(c.result, routeTask.addArgBuilder(lines.list(), macroList, c.task, nullptr));
    EXPECT_EQ(c.line, lines.text(0));
  }
}

TEST_F(OvQRouteInfoTaskTest, RobotTasksAreWrittenOnlyUntilTheirParametersAreLoaded)
{
  // The schedule list has definitions of its own. "clean" exists there and not among the master
  // tasks, while "announce" is the other way round, so a lookup in the wrong list shows.
  readTaskDefinitions(myMap.get(), "SchedTaskInfo", OvQMapData::SCHEDULE_TASK_LIST,
                      {R"(TaskDesc "Name=clean" "Desc=Clean a room")",
                       R"(ArgDesc "Name=room" "Parent=clean" "Type=string" "Priority=Normal" "Value=hall")"});
  OvQRouteInfoSchedTask schedTask(myMap.get(), QStringLiteral("SchedTask"), QStringLiteral("SchedInfo"));
  OvQRouteInfoRobotTask robotTask(myMap.get(), QStringLiteral("RobotTask"), QStringLiteral("RouteInfo"));
  EXPECT_EQ(OvQMapData::SCHEDULE_TASK_LIST, schedTask.masterTaskListIndex());
  EXPECT_EQ(OvQMapData::MASTER_TASK_LIST, robotTask.masterTaskListIndex());

  // With no open list the task is still created and becomes the current one, which is all that is
  // needed here.
  OvQRouteInfo::clearCurrent();
  // Read by the schedule item parser: taken from the schedule task list,
  // not marked loaded, so written back.
  ASSERT_EQ(1, processInfoLine(schedTask, QStringLiteral("SchedTask \"clean\" \"kitchen floor\"")));
  OvQTaskData *clean = OvQRouteInfo::currentTask();
  ASSERT_NE(nullptr, clean);
  EXPECT_FALSE(clean->paramsLoaded());
  // Shared by all the writers below. Calls that answer 0 add nothing, which is why the RobotTask
  // line is expected at index 1.
  OwnedLines lines;
  EXPECT_EQ(1, schedTask.addArgBuilder(lines.list(), nullptr, clean, nullptr));
  EXPECT_EQ(R"(SchedTask "clean" "kitchen floor")", lines.text(0));
  // "announce" is a master task but not a schedule task, so this parser must not find it.
  EXPECT_EQ(2, processInfoLine(schedTask, QStringLiteral("SchedTask \"announce\"")));

  // A task read by the plain task parser is marked loaded: the robot task
  // writer leaves it alone.
  ASSERT_EQ(1, readIntoRoute(R"(Task "announce" "x")"));
  OvQTaskData *announce = OvQRouteInfo::currentTask();
  EXPECT_TRUE(announce->paramsLoaded());
  EXPECT_EQ(0, robotTask.addArgBuilder(lines.list(), nullptr, announce, nullptr));
  EXPECT_EQ(0, robotTask.addArgBuilder(lines.list(), nullptr, nullptr, nullptr));
  // The flag is the single thing changed between the refusal and the success, so it alone decides
  // whether the writer takes the task.
  announce->setParamsLoaded(false);
  EXPECT_EQ(1, robotTask.addArgBuilder(lines.list(), nullptr, announce, nullptr));
  EXPECT_EQ(R"(RobotTask "announce" "x")", lines.text(1));
}

TEST_F(OvQRouteInfoTaskTest, LoadingParametersBuildsTheirArgumentTasksWithoutMarkingAnEdit)
{
  ASSERT_EQ(mySection->readSection({R"(Macro "patrol")", R"(Task "dock")", R"(Route "r")",
                                    R"(Task "runMacro" "patrol")"}),
            std::vector<int>(4, 1));
  OvQTaskData *run = OvQRouteInfo::currentTask();
  ASSERT_NE(nullptr, run);
  EXPECT_TRUE(run->paramsLoaded());
  // The parameter is displayed as a macro, so its value "patrol" becomes an argument task that
  // refers to the macro. The reference also counts on the macro's side, as checked below.
  EXPECT_TRUE(run->reaches(macro("patrol")));
  // Building that argument task while reading is part of loading. If it were taken for a change, a
  // map just read would look edited.
  EXPECT_FALSE(run->isParamsChanged());
  EXPECT_EQ(1, macro("patrol")->referencingTasks().size());
}

TEST_F(OvQRouteInfoTaskTest, SubTaskListWritesATaskFollowedByItsSubTasks)
{
  ASSERT_EQ(mySection->readSection({R"(Macro "patrol")", R"(Task "dock")",
                                    R"(GoalTask "goto" "Lab")", R"(Task "pause" 2)"}),
            std::vector<int>(4, 1));
  // Keyword and info name come from the parent writer passed in. The map data does not: it is null
  // until set, although the parent already has one.
  OvQRouteInfoSubTaskList writer(&mySection->macroTask);
  EXPECT_EQ(QStringLiteral("MacroTask"), writer.getKeyword());
  EXPECT_EQ(QStringLiteral("RouteInfo"), writer.getInfoName());
  EXPECT_EQ(nullptr, writer.mapData());
  // The order of adding is the order in which the builders are offered a sub-task, and so the
  // order of their lines.
  writer.addTaskBuilder(&mySection->goalWriter);
  writer.addTaskBuilder(&mySection->task);

  // Map data set on the writer reaches the parent info and every builder.
  OvQMapData other(OvQMapId(QStringLiteral("other")));
  writer.setMapData(&other);
  EXPECT_EQ(&other, mySection->macroTask.mapData());
  EXPECT_EQ(&other, mySection->task.mapData());
  // This attribute writer was never added itself; it is reached through the goal writer, so the
  // setting has to be passed down more than one level.
  EXPECT_EQ(&other, mySection->goTo.mapData());
  // Must be set back: the macro to be written lives in the fixture's map, and the other map is
  // destroyed at the end of this test, before the fixture's writers.
  writer.setMapData(myMap.get());
  EXPECT_EQ(myMap.get(), writer.mapData());
  EXPECT_EQ(myMap.get(), mySection->macroTask.mapData());

  // Each sub-task goes to every sub-task builder in turn: the goal task to
  // the goal writer and then to the plain task writer.
  OvQTaskListData *openList = list(OvQMapData::ROUTE_LIST);
  OvQRouteInfo::setCurrentTaskList(openList);
  OwnedLines lines;
  EXPECT_EQ(1, writer.addArgBuilder(lines.list(), nullptr, macro("patrol"), nullptr));
  std::vector<std::string> texts;
  for (size_t i = 0; i < lines.size(); ++i)
    texts.push_back(lines.text(i));
  // The parent's line comes first. For the dock task the goal writer adds nothing and the plain
  // writer one line. The goal task gets two lines from the goal writer and then one from the plain
  // writer, as the walk does not stop at the first builder that takes a task.
  EXPECT_EQ(texts, (std::vector<std::string>{R"(MacroTask "patrol")", R"(Task "dock")",
                                             R"(GoalTask "goto" "Lab")", R"(_goto "Lab")",
                                             R"(Task "goto" "Lab")", R"(Task "pause" 2)"}));
  EXPECT_EQ(openList, OvQRouteInfo::currentTaskList());
  // This class only writes: reading takes no line, not even by failing.
  EXPECT_EQ(0, writer.process(nullptr));

  // The parent does not take the task: its result, nothing more.
  OwnedLines none;
  // A plain task has no list of sub-tasks, so it fails the writer's precondition before the parent
  // is asked.
  OvQTaskData *dock = macro("patrol")->taskList(0)->taskAt(0);
  {
    QtMessageCapture messages;
    EXPECT_EQ(0, writer.addArgBuilder(none.list(), nullptr, dock, nullptr));
    EXPECT_TRUE(messages.contains("ASSERT: \"(task != NULL) && (task->taskList(0) != NULL)\""));
  }
  // Here the task does have sub-tasks, but the parent is a goal task writer and does not take a
  // macro. Its 0 is passed on, and the sub-tasks are not written without the line they belong
  // under.
  OvQRouteInfoSubTaskList refusing(&mySection->goalTask);
  refusing.addTaskBuilder(&mySection->task);
  EXPECT_EQ(0, refusing.addArgBuilder(none.list(), nullptr, macro("patrol"), nullptr));
  EXPECT_EQ(0u, none.size());

  // A null builder stops the walk with an error.
  OvQRouteInfoSubTaskList broken(&mySection->macroTask);
  broken.addTaskBuilder(&mySection->task);
  // The valid builder in front is used first, and then the null one ends the work. The macro has
  // three sub-tasks, so a single assertion shows that the walk stops at the first of them.
  broken.addTaskBuilder(nullptr);
  {
    QtMessageCapture messages;
    EXPECT_EQ(2, broken.addArgBuilder(none.list(), nullptr, macro("patrol"), nullptr));
    EXPECT_EQ(1, messages.count("ASSERT: \"tb\""));
  }
  // The current list must be unchanged after the failed walk too, not just after a complete one.
  EXPECT_EQ(openList, OvQRouteInfo::currentTaskList());
}

} // namespace
