/*
 * Checks that the task, goal task and argument lines of an info section fill the right task list
 * of a map, and that the list can be written out as the same lines again. TaskSection joins three
 * parsers over one map and one list index: read() sends a line to the parser of its keyword, and
 * write() walks the list and asks the same parsers for lines. The parsers share no state here but
 * the map, so an argument line finds its task only if the task's line was read before. In the
 * results, 1 means that a line was taken or written, 2 that it was refused, and 0 that nothing was
 * read or written.
 */
#include "OvQTaskInfoArgDesc.h"
#include "OvQTaskInfoGoalTaskDesc.h"
#include "OvQTaskInfoTaskDesc.h"

#include "InfoLineTestSupport.h"
#include "QtMessageCapture.h"

#include "OvConfigArg.h"
#include "OvQGoalTaskData.h"
#include "OvQInfoLineText.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

/// The three task-definition parsers of one section over one map data, as
/// the producer makes them.
struct TaskSection
{
  // The parsers are built from the constructor's parameters, not from the members, which are
  // initialised after them. A null map or an index without a list is accepted here and fails only
  // when a line is read.
  TaskSection(OvQMapData *map, const char *infoName, int listIndex)
      : taskDesc(map, QString::fromLatin1(infoName), listIndex),
        goalTaskDesc(map, QString::fromLatin1(infoName), listIndex),
        argDesc(map, QString::fromLatin1(infoName), listIndex),
        map(map),
        listIndex(listIndex)
  {
  }

  /// Reads one line through the parser of its keyword.
  int read(const std::string &text)
  {
    // The three parsers are passed by address, so what they read goes into this section's map and
    // later calls build on it.
    return readByKeyword(text, {{"TaskDesc", &taskDesc}, {"GoalTaskDesc", &goalTaskDesc}, {"ArgDesc", &argDesc}});
  }

  /// Reads lines in order; the results, one a line.
  std::vector<int> readAll(const std::vector<std::string> &texts)
  {
    // A refused line does not stop the loop, so the result has one entry per input line, and a
    // test can check good and bad lines in one call.
    std::vector<int> results;
    for (const std::string &text : texts)
      results.push_back(read(text));
    return results;
  }

  /// The section's lines as the write-back makes them: per task in list
  /// order its task line, a goal task under GoalTaskDesc, then one ArgDesc
  /// line per parameter. Macros (the schedule list's groups) are left out.
  std::vector<std::string> write()
  {
    OwnedLines lines;
    // Needs a map that has a list at listIndex, since neither pointer is checked. Sections made
    // without them can only be used for reading.
    OvQTaskListData *list = map->taskList(listIndex);
    for (int i = 0; i < list->count(); ++i)
    {
      OvQTaskData *task = list->taskAt(i);
      if (task->isMacroTask())
        continue;
      // The goal writer has to be asked first. It answers 0 for a plain task, which then goes to
      // the plain writer, but the plain writer takes goal tasks too, so in the other order a goal
      // task would be written as TaskDesc. A result of 2 is not retried and fails the check below.
      int result = goalTaskDesc.addArgBuilder(lines.list(), list, task, nullptr);
      if (result == 0)
        result = taskDesc.addArgBuilder(lines.list(), list, task, nullptr);
      EXPECT_EQ(result, 1) << task->taskName().toStdString();
      // Argument lines follow directly on their task's line because the reader looks up the parent
      // at once; written earlier, they would be refused on reading back.
      for (const OvConfigArg &param : *task->params())
        EXPECT_EQ(argDesc.addArgBuilder(lines.list(), list, task, &param), 1)
            << task->taskName().toStdString() << " " << param.getName();
    }
    std::vector<std::string> texts;
    // The text of each builder is copied into a string, so the result stays valid after the
    // builders are gone.
    for (OvArgumentBuilder *line : lines.lines)
      texts.push_back(line->getFullString());
    return texts;
  }

  // Finds a task of this section's list by name, or gives null if the list has none. The map and
  // the list must exist.
  OvQTaskData *task(const char *name)
  {
    return map->taskList(listIndex)->find(QString::fromLatin1(name), false);
  }

  OvQTaskInfoTaskDesc taskDesc;
  OvQTaskInfoGoalTaskDesc goalTaskDesc;
  OvQTaskInfoArgDesc argDesc;
  // Not owned; the map must outlive the use of this section. It is null in the section that tests
  // reading without a map.
  OvQMapData *map;
  int listIndex;
};

// Gives each test a new map with an empty master list and a section that reads into that list.
class OvQTaskInfoTest : public ::testing::Test
{
protected:
  // The map has to exist before the section is built on its pointer. This holds because myMap is
  // declared before myTasks; swapping the two declarations would pass an uninitialised pointer's
  // content on.
  OvQTaskInfoTest()
      : myMap(new OvQMapData(OvQMapId(QStringLiteral("task info test")))),
        myTasks(myMap.get(), "TaskInfo", OvQMapData::MASTER_TASK_LIST)
  {
  }

  ~OvQTaskInfoTest() override
  {
    // The map is destroyed first, so that objects its destruction hands to deleteLater() are
    // already queued when the next call delivers the deferred deletions. No event loop runs in
    // these tests to do it later.
    myMap.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  /// The parameter of the task as one text: name, type, priority,
  /// description, value, bounds, display hint.
  static std::string describe(const OvConfigArg &param)
  {
    std::string text = std::string(param.getName()) + " type " + std::to_string(param.getType()) +
                       " priority " + std::to_string(param.getConfigPriority()) + " desc '" +
                       param.getDescription() + "'";
    // The value is read with the getter of the parameter's own type. An int gives for example
    // "volume type 1 priority 1 desc '' 80 [0, 100] display 'slider'".
    switch (param.getType())
    {
    case OvConfigArg::INT:
      text += " " + std::to_string(param.getInt()) + " [" + std::to_string(param.getMinInt()) +
              ", " + std::to_string(param.getMaxInt()) + "]";
      break;
    case OvConfigArg::DOUBLE:
      // QString::number gives 2.5 as "2.5" and an open bound as "inf", where std::to_string would
      // give "2.500000". It keeps six significant digits, so doubles that differ only beyond them
      // look the same in this text.
      text += " " + QString::number(param.getDouble()).toStdString() + " [" +
              QString::number(param.getMinDouble()).toStdString() + ", " +
              QString::number(param.getMaxDouble()).toStdString() + "]";
      break;
    case OvConfigArg::STRING:
      // Building a std::string from a null pointer is undefined, so a null value is spelled out.
      // This also keeps it apart from an empty value, which shows as ''.
      text += std::string(" '") + (param.getString() != nullptr ? param.getString() : "(null)") +
              "'";
      break;
    case OvConfigArg::BOOL:
      text += param.getBool() ? " true" : " false";
      break;
    // Types without a value, such as DESCRIPTION_HOLDER, end after the description.
    default:
      break;
    }
    // A missing hint adds nothing, while an empty one would show as display ''.
    if (param.getDisplayHint() != nullptr)
      text += std::string(" display '") + param.getDisplayHint() + "'";
    return text;
  }

  // Describes the task's parameters in their order. A null task gives an empty result, so a
  // missing task fails the comparison instead of crashing, but it looks the same as a task without
  // parameters.
  static std::vector<std::string> describeParams(OvQTaskData *task)
  {
    std::vector<std::string> result;
    if (task != nullptr)
      for (const OvConfigArg &param : *task->params())
        result.push_back(describe(param));
    return result;
  }

  std::unique_ptr<OvQMapData> myMap;
  TaskSection myTasks;
};

// Reads a section with one argument of each value type, checks the model it makes, then writes it
// back. The lines already have the writer's form, with quoted fields in its order and an empty
// Desc kept, as otherwise the final comparison could not hold.
TEST_F(OvQTaskInfoTest, TaskAndArgumentLinesFillTheMasterListAndAreWrittenBackIdentically)
{
  const std::vector<std::string> section = {
      R"(TaskDesc "Name=announce" "Desc=Say a text" "Class=speech")",
      R"(ArgDesc "Name=text" "Parent=announce" "Type=string" "Priority=Important" )"
      R"("Desc=Text to say" "Value=hello")",
      R"(ArgDesc "Name=volume" "Parent=announce" "Type=int" "Priority=Normal" "Desc=" )"
      R"("Value=80" "Min=0" "Max=100" "Display=slider")",
      R"(ArgDesc "Name=speed" "Parent=announce" "Type=double" "Priority=Detailed" )"
      R"("Desc=Words a second" "Value=2.5" "Min=0.5")",
      R"(ArgDesc "Name=repeat" "Parent=announce" "Type=bool" "Priority=Normal" "Desc=" )"
      R"("Value=false")",
      R"(TaskDesc "Name=dock" "Desc=" "Class=move|charge")",
  };
  EXPECT_EQ(myTasks.readAll(section), std::vector<int>(section.size(), 1));

  OvQTaskData *announce = myTasks.task("announce");
  ASSERT_NE(announce, nullptr);
  EXPECT_EQ(announce->taskLabel(), QStringLiteral("Say a text"));
  EXPECT_EQ(announce->taskClasses(), QStringList({"speech"}));
  // The numbers follow from the lines: types int, double, string and bool are 1, 2, 3 and 4, and
  // priorities Important, Normal and Detailed are 0, 1 and 2. The speed line gives no Max, so its
  // upper bound is inf.
  EXPECT_EQ(describeParams(announce),
            std::vector<std::string>(
                {"text type 3 priority 0 desc 'Text to say' 'hello'",
                 "volume type 1 priority 1 desc '' 80 [0, 100] display 'slider'",
                 "speed type 2 priority 2 desc 'Words a second' 2.5 [0.5, inf]",
                 "repeat type 4 priority 1 desc '' false"}));
  ASSERT_NE(myTasks.task("dock"), nullptr);
  // The class field is split at the bar, so "move|charge" gives two classes.
  EXPECT_EQ(myTasks.task("dock")->taskClasses(), QStringList({"move", "charge"}));
  // Both lists belong to the same map, so reading the master section must leave the schedule list
  // alone.
  EXPECT_EQ(myMap->taskList(OvQMapData::SCHEDULE_TASK_LIST)->find("announce", false), nullptr);

  EXPECT_EQ(myTasks.write(), section);
}

// A missing name and an empty one are refused alike. NumArgs must be a whole number that fits an
// int: "two" is no number, "1x" has a trailing letter and 99999999999 is above 2147483647. The
// goal line reports under the plain parser's name, so the same warning text serves both keywords.
TEST_F(OvQTaskInfoTest, TaskDescriptionLinesThatFailCreateNoTask)
{
  struct Case
  {
    const char *line;
    const char *warning;
  };
  const Case cases[] = {
      {R"(TaskDesc "Desc=x")", "OvQTaskInfoTaskDesc::processParams() cannot add task with no name"},
      {R"(TaskDesc "Name=")", "OvQTaskInfoTaskDesc::processParams() cannot add task with no name"},
      {R"(TaskDesc "Name=t2" "NumArgs=two")",
       "OvQTaskInfoTaskDesc::processParams() invalid numArgs = two, task t2 not created"},
      {R"(TaskDesc "Name=t2" "NumArgs=99999999999")",
       "OvQTaskInfoTaskDesc::processParams() invalid numArgs = 99999999999, task t2 not created"},
      {R"(GoalTaskDesc "Name=t2" "NumArgs=1x")",
       "OvQTaskInfoTaskDesc::processParams() invalid numArgs = 1x, task t2 not created"},
  };
  for (const Case &c : cases)
  {
    // A new capture per case keeps a warning of an earlier line from satisfying a later check; the
    // first two cases expect the same text.
    QtMessageCapture capture;
    EXPECT_EQ(myTasks.read(c.line), 2) << c.line;
    EXPECT_TRUE(capture.contains(c.warning)) << c.line;
  }
  EXPECT_EQ(myMap->taskList(OvQMapData::MASTER_TASK_LIST)->count(), 0);
}

// Shows what is tolerated in a task line: empty parts of a class list are dropped, an empty
// NumArgs counts as not given, and fields may stand without quotes.
TEST_F(OvQTaskInfoTest, TaskDescriptionsReadClassesAndCountsAsTheFileGivesThem)
{
  EXPECT_EQ(myTasks.readAll({R"(TaskDesc "Name=t1" "Class=a||b")",
                             R"(TaskDesc "Name=t2" "NumArgs=")",
                             R"(TaskDesc "Name=t3" "Class=|" "NumArgs=2")",
                             // A count is only carried; it builds nothing.
                             R"(TaskDesc "Name=t4" "NumArgs=2147483647")",
                             R"(TaskDesc Name=t5 Desc=bare)"}),
            std::vector<int>({1, 1, 1, 1, 1}));
  // "a||b" has an empty middle part that is dropped, and "|" has only empty parts, so t3 ends up
  // with no class at all.
  EXPECT_EQ(myTasks.task("t1")->taskClasses(), QStringList({"a", "b"}));
  EXPECT_TRUE(myTasks.task("t3")->taskClasses().isEmpty());
  EXPECT_TRUE(myTasks.task("t4")->params()->empty());
  EXPECT_EQ(myTasks.task("t5")->taskLabel(), QStringLiteral("bare"));

  // NumArgs is never written, so it reads back as 0.
  EXPECT_EQ(myTasks.write(), std::vector<std::string>({
                                 R"(TaskDesc "Name=t1" "Desc=" "Class=a|b")",
                                 R"(TaskDesc "Name=t2" "Desc=")",
                                 R"(TaskDesc "Name=t3" "Desc=")",
                                 R"(TaskDesc "Name=t4" "Desc=")",
                                 R"(TaskDesc "Name=t5" "Desc=bare")",
                             }));
}

// Names are unique within a list across both keywords, so a goal task cannot take the name of a
// plain task either.
TEST_F(OvQTaskInfoTest, SecondDefinitionOfANameIsRefusedAndTheFirstKept)
{
  QtMessageCapture capture;
  EXPECT_EQ(myTasks.readAll({R"(TaskDesc "Name=t1" "Desc=first" "Class=a")",
                             R"(TaskDesc "Name=t1" "Desc=second" "Class=b")",
                             R"(GoalTaskDesc "Name=t1" "Desc=third")"}),
            std::vector<int>({1, 2, 2}));
  // One warning comes from the second TaskDesc line and one from the GoalTaskDesc line.
  EXPECT_EQ(capture.count("OvQTaskInfoTaskDesc::processParams() task \"t1\" already defined; "
                          "skipping second defn..."),
            2);
  EXPECT_EQ(myMap->taskList(OvQMapData::MASTER_TASK_LIST)->count(), 1);
  EXPECT_EQ(myTasks.task("t1")->taskLabel(), QStringLiteral("first"));
  EXPECT_EQ(myTasks.task("t1")->taskClasses(), QStringList({"a"}));
  // The refused goal line must not have changed the kind of the task that was there first.
  EXPECT_FALSE(myTasks.task("t1")->isGoalTask());
}

// The parent is looked up when the argument line is read. A line that comes too early is refused
// and not kept for later, so the same text has to be read again once the task exists.
TEST_F(OvQTaskInfoTest, ArgumentLineNeedsItsTaskBeforeIt)
{
  const std::string arg =
      R"(ArgDesc "Name=n" "Parent=later" "Type=int" "Priority=Normal" "Value=3")";
  QtMessageCapture capture;
  EXPECT_EQ(myTasks.read(arg), 2);
  EXPECT_TRUE(
      capture.contains("OvQTaskInfoArgDesc::processParams() cannot find task = later for arg = n"));
  EXPECT_EQ(myTasks.readAll({R"(TaskDesc "Name=later")", arg}), std::vector<int>({1, 1}));
  // The line gives neither Min nor Max, so the bounds are the full range of int.
  EXPECT_EQ(describeParams(myTasks.task("later")),
            std::vector<std::string>({"n type 1 priority 1 desc '' 3 [-2147483648, 2147483647]"}));
}

// Names of types, priorities and parent tasks are matched with regard to case: "normal" is no
// priority and "T" does not find the task "t". A bool needs a Value, unlike the other types, and a
// Length that is no number fails the line although the same line without it would do.
TEST_F(OvQTaskInfoTest, ArgumentLinesThatFailLeaveTheTaskAsItWas)
{
  ASSERT_EQ(myTasks.read(R"(TaskDesc "Name=t")"), 1);
  const std::string head = R"(ArgDesc "Name=p" "Parent=t" )";
  struct Case
  {
    std::string line;
    const char *warning;
  };
  const Case cases[] = {
      {R"(ArgDesc "Parent=t" "Type=int" "Priority=Normal")",
       "OvQTaskInfoArgDesc::processParams() cannot add arg with no name"},
      {R"(ArgDesc "Name=p" "Type=int" "Priority=Normal")",
       "OvQTaskInfoArgDesc::processParams() cannot add arg with no parent"},
      {head + R"("Type=int")", "OvQTaskInfoArgDesc::processParams() invalid priority = "},
      {head + R"("Type=int" "Priority=normal")",
       "OvQTaskInfoArgDesc::processParams() invalid priority = normal"},
      {head + R"("Priority=Normal")", "OvQTaskInfoArgDesc::processParams() invalid type = "},
      {head + R"("Type=float" "Priority=Normal")",
       "OvQTaskInfoArgDesc::processParams() invalid type = float"},
      {head + R"("Type=bool" "Priority=Normal")",
       "OvQTaskInfoArgDesc::processParams() error processing param p in task t"},
      {head + R"("Type=string" "Priority=Normal" "Value=abc" "Length=three")",
       "OvQTaskInfoArgDesc::processParams() error processing param p in task t"},
      {R"(ArgDesc "Name=p" "Parent=T" "Type=int" "Priority=Normal")",
       "OvQTaskInfoArgDesc::processParams() cannot find task = T for arg = p"},
  };
  for (const Case &c : cases)
  {
    QtMessageCapture capture;
    EXPECT_EQ(myTasks.read(c.line), 2) << c.line;
    EXPECT_TRUE(capture.contains(c.warning)) << c.line << "\n"
                                             << capture.messages().join("\n").toStdString();
  }
  // No refused line may leave a parameter behind, not even one whose name, type and priority were
  // good.
  EXPECT_TRUE(myTasks.task("t")->params()->empty());
}

// Optional fields that are missing or cannot be read as numbers get defaults instead of failing
// the line: 0 for a number, an empty text for a string, and an open bound for Min or Max. A wrong
// Length only warns.
TEST_F(OvQTaskInfoTest, ArgumentLinesFillInWhatTheyLeaveOut)
{
  ASSERT_EQ(myTasks.read(R"(TaskDesc "Name=t")"), 1);
  QtMessageCapture capture;
  EXPECT_EQ(
      myTasks.readAll({
          R"(ArgDesc "Name=a" "Parent=t" "Type=int" "Priority=Important")",
          R"(ArgDesc "Name=b" "Parent=t" "Type=int" "Priority=Important" "Value=x" "Min=abc" "Max=9")",
          R"(ArgDesc "Name=c" "Parent=t" "Type=double" "Priority=Important" "Max=zz")",
          R"(ArgDesc "Name=d" "Parent=t" "Type=string" "Priority=Important")",
          R"(ArgDesc "Name=e" "Parent=t" "Type=string" "Priority=Important" "Value=abc" "Length=5")",
          // A length taken from the line is only compared, never allocated.
          R"(ArgDesc "Name=f" "Parent=t" "Type=string" "Priority=Important" "Value=abc" "Length=2147483647")",
          R"(ArgDesc "Name=g" "Parent=t" "Type=bool" "Priority=Important" "Value=TRUE")",
      }),
      std::vector<int>(7, 1));
  // "abc" has three characters and the line says 5, so there is one warning, yet the value is kept
  // in full.
  EXPECT_EQ(capture.count("OvQTaskInfoArgDesc::processParams() string arg (abc) is unexpected "
                          "length (5)"),
            1);
  EXPECT_EQ(capture.count("is unexpected length (2147483647)"), 1);
  // For b, "x" becomes 0 and "abc" leaves the lower bound open while the readable Max=9 is kept.
  // For g, "TRUE" is read as true, so case does not matter there.
  EXPECT_EQ(describeParams(myTasks.task("t")),
            std::vector<std::string>({
                "a type 1 priority 0 desc '' 0 [-2147483648, 2147483647]",
                "b type 1 priority 0 desc '' 0 [-2147483648, 9]",
                "c type 2 priority 0 desc '' 0 [-inf, inf]",
                "d type 3 priority 0 desc '' ''",
                "e type 3 priority 0 desc '' 'abc'",
                "f type 3 priority 0 desc '' 'abc'",
                "g type 4 priority 0 desc '' true",
            }));
}

TEST_F(OvQTaskInfoTest, ArgumentDefaultsOutsideTheirBoundsAreTakenAsTheNearestBound)
{
  // A task line written from the task's values must read back, and the
  // parameter's range check refuses anything outside its bounds.
  ASSERT_EQ(myTasks.read(R"(TaskDesc "Name=t")"), 1);
  QtMessageCapture capture;
  // Parameter a has 5 below Min 10 and becomes 10; b has 9.5 above Max 2.5 and becomes 2.5. For c
  // and d Min lies above Max, so no value could fit and the lines are refused. The value of e lies
  // within [1, 5] and stays 3.
  EXPECT_EQ(myTasks.readAll({
                R"(ArgDesc "Name=a" "Parent=t" "Type=int" "Priority=Important" "Value=5" "Min=10")",
                R"(ArgDesc "Name=b" "Parent=t" "Type=double" "Priority=Important" "Value=9.5" "Max=2.5")",
                R"(ArgDesc "Name=c" "Parent=t" "Type=int" "Priority=Important" "Value=4" "Min=10" "Max=5")",
                R"(ArgDesc "Name=d" "Parent=t" "Type=double" "Priority=Important" "Min=1" "Max=0.5")",
                R"(ArgDesc "Name=e" "Parent=t" "Type=int" "Priority=Important" "Value=3" "Min=1" "Max=5")",
            }),
            std::vector<int>({1, 1, 2, 2, 1}));
  EXPECT_TRUE(capture.contains("parameter a has the value 5 outside its bounds [10, 2147483647]; it is "
                               "taken as 10"));
  EXPECT_TRUE(capture.contains("parameter b has the value 9.5 outside its bounds [-inf, 2.5]; it is taken "
                               "as 2.5"));
  EXPECT_TRUE(capture.contains("parameter c has Min 10 above Max 5"));
  EXPECT_TRUE(capture.contains("parameter d has Min 1 above Max 0.5"));
  EXPECT_EQ(describeParams(myTasks.task("t")), std::vector<std::string>({
                                                   "a type 1 priority 0 desc '' 10 [10, 2147483647]",
                                                   "b type 2 priority 0 desc '' 2.5 [-inf, 2.5]",
                                                   "e type 1 priority 0 desc '' 3 [1, 5]",
                                               }));
  // Setting each parameter to its own value runs the range check on it; true means that the stored
  // default is acceptable. Only a, b and e were added, so a parameter that is not an int is a
  // double here.
  for (OvConfigArg &param : *myTasks.task("t")->params())
  {
    if (param.getType() == OvConfigArg::INT)
      EXPECT_TRUE(param.setInt(param.getInt())) << param.getName();
    else
      EXPECT_TRUE(param.setDouble(param.getDouble())) << param.getName();
  }
}

TEST_F(OvQTaskInfoTest, ScheduleTaskSectionFillsTheScheduleTaskListOnly)
{
  // A second section on the same map, differing in the list index, which decides where tasks are
  // added and where parents are looked up.
  TaskSection schedule(myMap.get(), "SchedTaskInfo", OvQMapData::SCHEDULE_TASK_LIST);
  const std::vector<std::string> section = {
      R"(TaskDesc "Name=wait" "Desc=Waits a while" "Class=misc")",
      R"(ArgDesc "Name=seconds" "Parent=wait" "Type=int" "Priority=Important" "Desc=" "Value=5" )"
      R"("Min=1")",
  };
  EXPECT_EQ(schedule.readAll(section), std::vector<int>({1, 1}));
  ASSERT_NE(schedule.task("wait"), nullptr);
  EXPECT_EQ(schedule.task("wait")->params()->size(), 1u);
  EXPECT_EQ(myTasks.task("wait"), nullptr);
  EXPECT_EQ(myMap->taskList(OvQMapData::MASTER_TASK_LIST)->count(), 0);
  EXPECT_EQ(schedule.write(), section);

  // The master list's parsers do not see the schedule's tasks.
  QtMessageCapture capture;
  // This is the argument line for "wait". It was taken by the schedule section above and is
  // refused here because the master list has no such task.
  EXPECT_EQ(myTasks.read(section[1]), 2);
}

// A goal task brings no parameters of its own: after reading, it has just the one that its
// argument line gives.
TEST_F(OvQTaskInfoTest, GoalTaskLineMakesAGoalTaskWithOnlyItsArgumentLines)
{
  const std::vector<std::string> section = {
      R"(GoalTaskDesc "Name=gotoCarefully" "Desc=Drives slowly to a goal" "Class=Move")",
      R"(ArgDesc "Name=goal" "Parent=gotoCarefully" "Type=string" "Priority=Important" "Desc=" )"
      R"("Value=" "Display=MapItem:Goal")",
      R"(TaskDesc "Name=plain" "Desc=")",
  };
  EXPECT_EQ(myTasks.readAll(section), std::vector<int>({1, 1, 1}));
  OvQTaskData *goalTask = myTasks.task("gotoCarefully");
  ASSERT_NE(goalTask, nullptr);
  EXPECT_TRUE(goalTask->isGoalTask());
  // The flag alone could be set on a plain task object, so the class of the object is checked as
  // well.
  EXPECT_NE(dynamic_cast<OvQGoalTaskData *>(goalTask), nullptr);
  EXPECT_EQ(describeParams(goalTask),
            std::vector<std::string>(
                {"goal type 3 priority 0 desc '' '' display 'MapItem:Goal'"}));
  EXPECT_FALSE(myTasks.task("plain")->isGoalTask());

  // The goal writer takes goal tasks only; the plain writer takes any.
  OwnedLines lines;
  // This 0 together with no line added is what TaskSection::write() relies on to hand a plain task
  // over to the plain writer.
  EXPECT_EQ(myTasks.goalTaskDesc.addArgBuilder(lines.list(), nullptr, myTasks.task("plain"),
                                               nullptr),
            0);
  EXPECT_EQ(myTasks.goalTaskDesc.addArgBuilder(lines.list(), nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(lines.size(), 0u);

  EXPECT_EQ(myTasks.write(), section);
}

// Runs the argument writer on parameters built in code, since some of them, such as one with a
// null string, cannot come from a line.
TEST_F(OvQTaskInfoTest, ArgumentWriterLeavesOutNoBoundsAndRefusesWhatItCannotName)
{
  OvQTaskData *task = new OvQTaskData("t", "", QString(), 0, myMap.get());
  ASSERT_TRUE(myMap->taskList(OvQMapData::MASTER_TASK_LIST)->append(task, false));
  OvQTaskListData *list = myMap->taskList(OvQMapData::MASTER_TASK_LIST);

  // For a case that must write nothing, text is null and the list of lines has to stay empty. A
  // null warning means that none is checked for.
  struct Case
  {
    OvConfigArg param;
    int result;
    const char *text;
    const char *warning = nullptr;
  };
  // A parameter's priority is Normal (1) unless it is given one.
  OvConfigArg detailed("d", 1, "");
  // Lines can name the priorities 0 to 2, so 3 has no word to write and the writer must refuse the
  // parameter.
  detailed.setConfigPriority(3);
  // The cast gives the argument the type const char *, which selects the constructor for strings.
  OvConfigArg nullString("s", static_cast<const char *>(nullptr), "", 0);
  // Bounds at the limits of int or at infinity mean no bound and are left out, while -1 and 2 are
  // written. Doubles keep their digits, so 1234567.5 is not shortened to six; that value also lies
  // outside [-1, 2] and shows that the writer does not adjust values. A null string is written as
  // an empty Value.
  const Case cases[] = {
      {OvConfigArg("i", 4, "", INT_MIN, INT_MAX), 1,
       R"(ArgDesc "Name=i" "Parent=t" "Type=int" "Priority=Normal" "Desc=" "Value=4")"},
      {OvConfigArg("x", 0.1, "two words", -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::infinity()),
       1,
       R"(ArgDesc "Name=x" "Parent=t" "Type=double" "Priority=Normal" "Desc=two words" )"
       R"("Value=0.1")"},
      {OvConfigArg("y", 1234567.5, "", -1.0, 2.0), 1,
       R"(ArgDesc "Name=y" "Parent=t" "Type=double" "Priority=Normal" "Desc=" )"
       R"("Value=1234567.5" "Min=-1" "Max=2")"},
      {nullString, 1,
       R"(ArgDesc "Name=s" "Parent=t" "Type=string" "Priority=Normal" "Desc=" "Value=")"},
      {OvConfigArg("b", true, ""), 1,
       R"(ArgDesc "Name=b" "Parent=t" "Type=bool" "Priority=Normal" "Desc=" "Value=true")"},
      {detailed, 2, nullptr, "OvQTaskInfoArgDesc::addArgBuilder() unexpected param priority = 3"},
      {OvConfigArg("note", OvConfigArg::DESCRIPTION_HOLDER), 2, nullptr,
       "OvQTaskInfoArgDesc::addArgBuilder() unexpected param type = 6"},
  };
  for (const Case &c : cases)
  {
    OwnedLines lines;
    QtMessageCapture capture;
    EXPECT_EQ(myTasks.argDesc.addArgBuilder(lines.list(), list, task, &c.param), c.result)
        << c.param.getName();
    if (c.text != nullptr)
    {
      EXPECT_EQ(lines.text(0), c.text);
    }
    else
    {
      EXPECT_EQ(lines.size(), 0u) << c.param.getName();
    }
    if (c.warning != nullptr)
    {
      EXPECT_TRUE(capture.contains(c.warning)) << c.param.getName();
    }
  }

  QtMessageCapture capture;
  OwnedLines lines;
  const OvConfigArg param("i", 1, "");
  // Without a task or a parameter the argument writer gives 0 and reports its condition, once for
  // each call. The task writer below gives 2 for a null task instead, and none of the three calls
  // may add a line.
  EXPECT_EQ(myTasks.argDesc.addArgBuilder(lines.list(), list, nullptr, &param), 0);
  EXPECT_EQ(myTasks.argDesc.addArgBuilder(lines.list(), list, task, nullptr), 0);
  EXPECT_EQ(capture.count("(task != NULL) && (taskParam != NULL)"), 2);
  EXPECT_EQ(myTasks.taskDesc.addArgBuilder(lines.list(), list, nullptr, nullptr), 2);
  EXPECT_TRUE(capture.contains("task != NULL"));
  EXPECT_EQ(lines.size(), 0u);
}

// Starts from a model made in code, not from lines, and carries it over to a second map through
// its written form. This covers texts that a line in the writer's form would not contain.
TEST_F(OvQTaskInfoTest, ModelWrittenAndReadIntoAnotherMapReadsBackTheSame)
{
  OvQTaskListData *list = myMap->taskList(OvQMapData::MASTER_TASK_LIST);
  OvQTaskData *task = new OvQTaskData("say it", "Says  a \"quoted\" text, then waits",
                                      "speech|wait", 0, myMap.get());
  // The two spaces in this value must survive, since the parameters are compared below without any
  // conversion. Only the label is compared in its carriable form.
  task->addParam(OvConfigArg("text", "two  words", "What to say", 0));
  task->addParam(OvConfigArg("empty", "", "", 0));
  task->addParam(OvConfigArg("ratio", 0.25, "A ratio", 0.0, 1.0));
  ASSERT_TRUE(list->append(task, false));
  // A task without label, classes or parameters, to check that empty fields read back as empty.
  ASSERT_TRUE(list->append(new OvQTaskData("quiet", "", QString(), 0, myMap.get()), false));

  const std::vector<std::string> written = myTasks.write();

  OvQMapData other(OvQMapId(QStringLiteral("task info copy")));
  TaskSection copy(&other, "TaskInfo", OvQMapData::MASTER_TASK_LIST);
  EXPECT_EQ(copy.readAll(written), std::vector<int>(written.size(), 1));
  // Writing the copy must give the same lines again, so a second trip changes nothing more.
  EXPECT_EQ(copy.write(), written);
  for (const char *name : {"say it", "quiet"})
  {
    OvQTaskData *original = myTasks.task(name);
    OvQTaskData *read = copy.task(name);
    ASSERT_NE(read, nullptr) << name;
    // A text the line cannot carry is written, and so read, in its
    // carriable form.
    EXPECT_EQ(read->taskLabel(), OvQInfoLineText::toCarriable(original->taskLabel())) << name;
    EXPECT_EQ(read->taskClasses(), original->taskClasses()) << name;
    EXPECT_EQ(describeParams(read), describeParams(original)) << name;
  }
  // The second map is still alive here. Deletions that its own end posts are delivered by the
  // fixture's destructor, which runs after this body.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One section has no map and the other has an index, 9, for which the map has no list. Both can be
// built, and each line read through them fails with 2 instead of using a null pointer.
TEST_F(OvQTaskInfoTest, LinesWithoutAMapOrListFailWithTheAssertion)
{
  TaskSection detached(nullptr, "TaskInfo", 0);
  TaskSection outside(myMap.get(), "TaskInfo", 9);
  QtMessageCapture capture;
  EXPECT_EQ(detached.read(R"(TaskDesc "Name=t")"), 2);
  EXPECT_EQ(detached.read(R"(ArgDesc "Name=p" "Parent=t" "Type=int" "Priority=Normal")"), 2);
  EXPECT_EQ(outside.read(R"(TaskDesc "Name=t")"), 2);
  // Two reports come from the section without a map, one for each keyword, and one from the
  // section without a list. Both parsers check the same condition, so one text counts them all.
  EXPECT_EQ(capture.count("(mapData() != NULL) && (mapData()->taskList(myTaskListIndex) != NULL)"),
            3);
  // A keyword alone is no line to read, and not a failure.
  EXPECT_EQ(myTasks.read("TaskDesc"), 0);
}

} // namespace
