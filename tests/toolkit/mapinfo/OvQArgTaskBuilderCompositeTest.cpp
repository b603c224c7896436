/*
 * Checks three builders that pass one addArgBuilder() call on to child builders: a sequence, a
 * switch with an optional default, and a task list that writes a parent and then its sub-tasks.
 * Scripted children answer with fixed results, where 0 means nothing written, 1 a line written and
 * 2 an error. They note their calls in one journal owned by the fixture, so a test can compare
 * which children ran and in what order. The tests also follow how the map data pointer spreads
 * from a composite to its children.
 */
#include "OvQArgTaskBuilderSequence.h"
#include "OvQArgTaskBuilderSwitch.h"
#include "OvQArgTaskBuilderTaskList.h"

#include "OvQMacroTaskData.h"
#include "OvQMapData.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"
#include "QtMessageCapture.h"

#include "OvArgumentBuilder.h"
#include "OvConfigArg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

/// A builder with a fixed answer. Each call is noted in a shared journal as
/// "<name>:<task name>" ("<name>:-" for a list header); an answer of 1 also
/// appends a line holding the name.
class ScriptedBuilder : public OvQArgTaskBuilder
{
public:
  // The journal is kept by reference and must outlive the builder; the map data is a plain pointer
  // that is not owned.
  ScriptedBuilder(std::vector<std::string> &journal, const std::string &name, int result,
                  OvQMapData *mapData = nullptr)
    : myJournal(journal), myName(name), myResult(result), myMapData(mapData)
  {
  }

  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList, OvQTaskData *task,
                    const OvConfigArg *param) override
  {
    // Noted before the answer is looked at, so calls that answer 0 or 2 appear in the journal as
    // well.
    myJournal.push_back(myName + ":" + (task != nullptr ? task->taskName().toStdString() : "-"));
    myLastTaskList = taskList;
    myLastParam = param;
    if (myResult == 1)
    {
      // The list takes raw pointers, so whoever owns the list must delete the lines; here that is
      // the fixture's destructor.
      auto *line = new OvArgumentBuilder(512);
      line->addPlain(myName.c_str());
      lines->push_back(line);
    }
    return myResult;
  }
  OvQMapData *mapData() override { return myMapData; }
  void setMapData(OvQMapData *mapData) override { myMapData = mapData; }

  // Kept from the latest call so that tests can compare addresses and see that arguments were
  // passed on unchanged.
  OvQTaskListData *myLastTaskList = nullptr;
  const OvConfigArg *myLastParam = nullptr;

private:
  std::vector<std::string> &myJournal;
  std::string myName;
  int myResult;
  OvQMapData *myMapData;
};

class CompositeBuilderTest : public ::testing::Test
{
protected:
  // Frees the lines that the scripted builders allocated, since a list of raw pointers does not
  // delete what it points to.
  ~CompositeBuilderTest() override
  {
    for (OvArgumentBuilder *line : myLines)
      delete line;
  }

  // The fixture owns the builder and the composites get only the raw pointer, so a composite must
  // not delete its children. The pointer stays valid when the vector grows, because only the
  // unique_ptr moves.
  ScriptedBuilder *builder(const std::string &name, int result, OvQMapData *mapData = nullptr)
  {
    myBuilders.push_back(std::make_unique<ScriptedBuilder>(myJournal, name, result, mapData));
    return myBuilders.back().get();
  }

  std::vector<std::string> lineTexts() const
  {
    std::vector<std::string> texts;
    for (OvArgumentBuilder *line : myLines)
      texts.push_back(line->getFullString());
    return texts;
  }

  // Declared before myBuilders, so it is destroyed after the builders that refer to it.
  std::vector<std::string> myJournal;
  std::list<OvArgumentBuilder *> myLines;
  std::vector<std::unique_ptr<ScriptedBuilder>> myBuilders;
  // Two separate objects, so a test can tell by address whose map data a builder ended up with.
  OvQMapData myMapData{OvQMapId(QStringLiteral("Shop.map"))};
  OvQMapData myOtherMapData{OvQMapId(QStringLiteral("Yard.map"))};
  OvQTaskListData myTaskList{QStringLiteral("Routes"), 0, 4};
};

using Journal = std::vector<std::string>;

// Adds nothing to the fixture; TEST_F takes the suite name from the class, so this gives the
// sequence tests their own.
class OvQArgTaskBuilderSequenceTest : public CompositeBuilderTest
{
};

TEST_F(OvQArgTaskBuilderSequenceTest, RunsEveryChildInOrderAndAnswersWithTheLast)
{
  struct Case
  {
    const char *what;
    std::vector<int> results;
    int expected;
    size_t childrenRun;
  };
  // The last child that ran decides: 1, 1, 0 gives 0 and 0, 1 gives 1. Only a 2 ends the run
  // early, so 1, 2, 1 gives 2 after two children.
  const Case cases[] = {
      {"no children", {}, 0, 0},
      {"all write", {1, 1, 1}, 1, 3},
      {"last writes nothing", {1, 1, 0}, 0, 3},
      {"first writes nothing", {0, 1}, 1, 2},
      {"an error stops the rest", {1, 2, 1}, 2, 2},
      {"an error first", {2, 1}, 2, 1},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // All cases share one fixture, so calls noted by the case before must go first. myLines keeps
    // growing but is not checked here.
    myJournal.clear();
    OvQArgTaskBuilderSequence sequence;
    for (size_t i = 0; i < c.results.size(); ++i)
      sequence.addTaskBuilder(builder("child" + std::to_string(i), c.results[i]));
    OvQTaskData task(QStringLiteral("Wait"), QStringLiteral("Wait"));

    EXPECT_EQ(sequence.addArgBuilder(&myLines, &myTaskList, &task, nullptr), c.expected);
    // Must stop the test on a mismatch, because the loop below indexes the journal up to this
    // count.
    ASSERT_EQ(myJournal.size(), c.childrenRun);
    for (size_t i = 0; i < c.childrenRun; ++i)
      EXPECT_EQ(myJournal[i], "child" + std::to_string(i) + ":Wait");
  }
}

TEST_F(OvQArgTaskBuilderSequenceTest, LinesOfEarlierChildrenStayWhenTheLastWritesNothing)
{
  OvQArgTaskBuilderSequence sequence;
  sequence.addTaskBuilder(builder("GoalTask", 1));
  sequence.addTaskBuilder(builder("_goalBefore", 1));
  sequence.addTaskBuilder(builder("_everyAfter", 0));
  OvQTaskData task(QStringLiteral("Goal1"), QStringLiteral("Goal1"));

  // An answer of 0 does not mean that the list is unchanged: the two lines written before the last
  // child stay in it.
  EXPECT_EQ(sequence.addArgBuilder(&myLines, &myTaskList, &task, nullptr), 0);
  EXPECT_EQ(lineTexts(), (std::vector<std::string>{"GoalTask", "_goalBefore"}));
}

TEST_F(OvQArgTaskBuilderSequenceTest, ChildrenGetTheSameArguments)
{
  OvQArgTaskBuilderSequence sequence;
  ScriptedBuilder *first = builder("first", 1);
  ScriptedBuilder *second = builder("second", 1);
  sequence.addTaskBuilder(first);
  sequence.addTaskBuilder(second);
  const OvConfigArg param;

  // A null task is passed on like a real one, which the journal shows as a dash.
  EXPECT_EQ(sequence.addArgBuilder(&myLines, &myTaskList, nullptr, &param), 1);
  EXPECT_EQ(myJournal, (Journal{"first:-", "second:-"}));
  for (ScriptedBuilder *child : {first, second})
  {
    EXPECT_EQ(child->myLastTaskList, &myTaskList);
    EXPECT_EQ(child->myLastParam, &param);
  }
}

TEST_F(OvQArgTaskBuilderSequenceTest, TheFirstChildLendsItsMapDataAndLaterChildrenGetIt)
{
  OvQArgTaskBuilderSequence sequence;
  EXPECT_EQ(sequence.mapData(), nullptr);
  ScriptedBuilder *first = builder("first", 1, &myMapData);
  // Starts with other map data, to show that adding a later child replaces what it had.
  ScriptedBuilder *second = builder("second", 1, &myOtherMapData);
  ScriptedBuilder *third = builder("third", 1);
  sequence.addTaskBuilder(first);
  sequence.addTaskBuilder(second);
  sequence.addTaskBuilder(third);

  // The first child had map data when it was added, so the sequence took it over and gave it to
  // the second and third child.
  EXPECT_EQ(sequence.mapData(), &myMapData);
  EXPECT_EQ(second->mapData(), &myMapData);
  EXPECT_EQ(third->mapData(), &myMapData);

  // Setting it on the sequence reaches the first child too, although that one was the source
  // before.
  sequence.setMapData(&myOtherMapData);
  for (ScriptedBuilder *child : {first, second, third})
    EXPECT_EQ(child->mapData(), &myOtherMapData);
}

TEST_F(OvQArgTaskBuilderSequenceTest, ANullChildIsRefused)
{
  OvQArgTaskBuilderSequence sequence;
  QtMessageCapture capture;
  sequence.addTaskBuilder(nullptr);
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"builder != NULL\"")));
  sequence.addTaskBuilder(builder("only", 1));

  // The refused null left no entry behind, otherwise this call would meet it before the real
  // child.
  EXPECT_EQ(sequence.addArgBuilder(&myLines, &myTaskList, nullptr, nullptr), 1);
  EXPECT_EQ(myJournal, (Journal{"only:-"}));
}

class OvQArgTaskBuilderSwitchTest : public CompositeBuilderTest
{
};

TEST_F(OvQArgTaskBuilderSwitchTest, TheFirstChildThatAnswersDecides)
{
  struct Case
  {
    const char *what;
    std::vector<int> results;
    bool hasDefault;
    int expected;
    Journal journal;
  };
  // A 0 passes the task to the next child, while 1 or 2 ends the search. The default is asked only
  // after all children answered 0, so results 2, 1 give 2 without trying the default.
  const Case cases[] = {
      {"no children, no default", {}, false, 0, {}},
      {"no children, default", {}, true, 1, {"default:Wait"}},
      {"nobody takes it, no default", {0, 0}, false, 0, {"child0:Wait", "child1:Wait"}},
      {"nobody takes it, default", {0, 0}, true, 1, {"child0:Wait", "child1:Wait", "default:Wait"}},
      {"the second takes it", {0, 1, 1}, true, 1, {"child0:Wait", "child1:Wait"}},
      {"the first fails", {2, 1}, true, 2, {"child0:Wait"}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    myJournal.clear();
    // The default is given at construction, apart from the children, and null stands for no
    // default. It runs last although it is set first.
    OvQArgTaskBuilderSwitch taskSwitch(c.hasDefault ? builder("default", 1) : nullptr);
    for (size_t i = 0; i < c.results.size(); ++i)
      taskSwitch.addTaskBuilder(builder("child" + std::to_string(i), c.results[i]));
    OvQTaskData task(QStringLiteral("Wait"), QStringLiteral("Wait"));

    EXPECT_EQ(taskSwitch.addArgBuilder(&myLines, &myTaskList, &task, nullptr), c.expected);
    EXPECT_EQ(myJournal, c.journal);
  }
}

TEST_F(OvQArgTaskBuilderSwitchTest, MapDataComesFromTheDefaultAndReachesEveryBuilder)
{
  ScriptedBuilder *taskDesc = builder("TaskDesc", 1, &myMapData);
  ScriptedBuilder *goalTaskDesc = builder("GoalTaskDesc", 0, &myOtherMapData);
  OvQArgTaskBuilderSwitch taskSwitch(taskDesc);
  // The default plays the part that the first child has in a sequence: its map data becomes that
  // of the switch.
  EXPECT_EQ(taskSwitch.mapData(), &myMapData);
  taskSwitch.addTaskBuilder(goalTaskDesc);
  EXPECT_EQ(goalTaskDesc->mapData(), &myMapData);

  taskSwitch.setMapData(&myOtherMapData);
  EXPECT_EQ(taskDesc->mapData(), &myOtherMapData);
  EXPECT_EQ(goalTaskDesc->mapData(), &myOtherMapData);

  // Without a default there is no map data at first, so the first child that is added supplies it.
  OvQArgTaskBuilderSwitch withoutDefault(nullptr);
  EXPECT_EQ(withoutDefault.mapData(), nullptr);
  withoutDefault.addTaskBuilder(builder("child", 0, &myMapData));
  EXPECT_EQ(withoutDefault.mapData(), &myMapData);
}

TEST_F(OvQArgTaskBuilderSwitchTest, ANullChildIsRefused)
{
  OvQArgTaskBuilderSwitch taskSwitch(builder("default", 1));
  QtMessageCapture capture;
  taskSwitch.addTaskBuilder(nullptr);
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"builder != NULL\"")));
  // The children are still empty after the refusal, so the call goes straight to the default.
  EXPECT_EQ(taskSwitch.addArgBuilder(&myLines, &myTaskList, nullptr, nullptr), 1);
  EXPECT_EQ(myJournal, (Journal{"default:-"}));
}

class OvQArgTaskBuilderTaskListTest : public CompositeBuilderTest
{
protected:
  /// A macro holding the named plain tasks; deleted with the fixture.
  OvQMacroTaskData *macro(const std::vector<QString> &taskNames)
  {
    // A second call destroys the macro made before, so an earlier returned pointer must not be
    // used after it.
    myMacro = std::make_unique<OvQMacroTaskData>(QStringLiteral("Patrol"), QStringLiteral("Patrol"));
    for (const QString &name : taskNames)
      EXPECT_TRUE(myMacro->taskList(0)->append(new OvQTaskData(name, name), false));
    return myMacro.get();
  }

  std::unique_ptr<OvQMacroTaskData> myMacro;
};

TEST_F(OvQArgTaskBuilderTaskListTest, WritesTheParentThenEverySubTaskThroughEverySubTaskBuilder)
{
  OvQArgTaskBuilderTaskList taskListBuilder(builder("Group", 1));
  ScriptedBuilder *item = builder("Item", 1);
  ScriptedBuilder *attr = builder("Attr", 1);
  taskListBuilder.addTaskBuilder(item);
  taskListBuilder.addTaskBuilder(attr);
  OvQMacroTaskData *parent = macro({QStringLiteral("Wait"), QStringLiteral("Say")});

  // The parent comes first, then all sub-task builders for one sub-task before the next sub-task
  // starts. One parent and two sub-tasks with two builders each make 1 + 2 * 2 = 5 lines.
  EXPECT_EQ(taskListBuilder.addArgBuilder(&myLines, &myTaskList, parent, nullptr), 1);
  EXPECT_EQ(myJournal, (Journal{"Group:Patrol", "Item:Wait", "Attr:Wait", "Item:Say", "Attr:Say"}));
  EXPECT_EQ(myLines.size(), 5u);
  // The sub-tasks are written as entries of the list being written.
  EXPECT_EQ(item->myLastTaskList, &myTaskList);
}

TEST_F(OvQArgTaskBuilderTaskListTest, AnswersWithTheLastSubTaskBuilder)
{
  OvQArgTaskBuilderTaskList taskListBuilder(builder("Group", 1));
  taskListBuilder.addTaskBuilder(builder("Item", 1));
  taskListBuilder.addTaskBuilder(builder("Attr", 0));

  // Group and Item answered 1, but Attr ran last and its 0 becomes the result.
  EXPECT_EQ(taskListBuilder.addArgBuilder(&myLines, &myTaskList, macro({QStringLiteral("Wait")}), nullptr), 0);
  EXPECT_EQ(myJournal, (Journal{"Group:Patrol", "Item:Wait", "Attr:Wait"}));

  // An empty child list leaves the parent's answer.
  myJournal.clear();
  // With no sub-task no builder replaces the parent's answer, so its 1 comes back.
  EXPECT_EQ(taskListBuilder.addArgBuilder(&myLines, &myTaskList, macro({}), nullptr), 1);
  EXPECT_EQ(myJournal, (Journal{"Group:Patrol"}));
}

TEST_F(OvQArgTaskBuilderTaskListTest, AParentNotWrittenWritesNoSubTasks)
{
  // Both 0 and 2 from the parent are handed back as they are, and the sub-tasks are skipped
  // because they would follow a parent that was not written.
  for (int parentResult : {0, 2})
  {
    SCOPED_TRACE(parentResult);
    myJournal.clear();
    OvQArgTaskBuilderTaskList taskListBuilder(builder("Group", parentResult));
    taskListBuilder.addTaskBuilder(builder("Item", 1));

    EXPECT_EQ(taskListBuilder.addArgBuilder(&myLines, &myTaskList, macro({QStringLiteral("Wait")}), nullptr),
              parentResult);
    EXPECT_EQ(myJournal, (Journal{"Group:Patrol"}));
  }
}

TEST_F(OvQArgTaskBuilderTaskListTest, AnErrorOfASubTaskBuilderStopsTheWriting)
{
  OvQArgTaskBuilderTaskList taskListBuilder(builder("Group", 1));
  taskListBuilder.addTaskBuilder(builder("Item", 2));
  taskListBuilder.addTaskBuilder(builder("Attr", 1));

  // The 2 from Item at the first sub-task ends both loops: Attr does not see Wait, and Say is not
  // reached at all.
  EXPECT_EQ(taskListBuilder.addArgBuilder(&myLines, &myTaskList,
                                          macro({QStringLiteral("Wait"), QStringLiteral("Say")}), nullptr),
            2);
  EXPECT_EQ(myJournal, (Journal{"Group:Patrol", "Item:Wait"}));
}

TEST_F(OvQArgTaskBuilderTaskListTest, ATaskWithoutAChildListOrNoParentBuilderWritesNothing)
{
  OvQArgTaskBuilderTaskList taskListBuilder(builder("Group", 1));
  taskListBuilder.addTaskBuilder(builder("Item", 1));
  OvQTaskData plain(QStringLiteral("Wait"), QStringLiteral("Wait"));

  QtMessageCapture capture;
  // The child list is checked before the parent builder is asked, so a plain task or a null one
  // leaves the journal empty and answers 0 with an assertion.
  EXPECT_EQ(taskListBuilder.addArgBuilder(&myLines, &myTaskList, &plain, nullptr), 0);
  EXPECT_EQ(taskListBuilder.addArgBuilder(&myLines, &myTaskList, nullptr, nullptr), 0);
  EXPECT_EQ(capture.count(QStringLiteral("ASSERT: \"(task != NULL) && (task->taskList(0) != NULL)\"")), 2);
  EXPECT_TRUE(myJournal.empty());

  // A null parent builder counts as a parent not written, so Item is not called even though the
  // macro has a sub-task.
  OvQArgTaskBuilderTaskList withoutParent(nullptr);
  withoutParent.addTaskBuilder(builder("Item", 1));
  EXPECT_EQ(withoutParent.addArgBuilder(&myLines, &myTaskList, macro({QStringLiteral("Wait")}), nullptr), 0);
  EXPECT_TRUE(myJournal.empty());
  EXPECT_TRUE(myLines.empty());
}

TEST_F(OvQArgTaskBuilderTaskListTest, ANullSubTaskBuilderIsAnError)
{
  OvQArgTaskBuilderTaskList taskListBuilder(builder("Group", 1));
  // Unlike the sequence and the switch, the task list accepts null here; it is noticed only when a
  // sub-task is written.
  taskListBuilder.addTaskBuilder(nullptr);
  taskListBuilder.addTaskBuilder(builder("Item", 1));

  QtMessageCapture capture;
  // The parent has already run when the null entry is met. The answer is then 2, and Item behind
  // it gets no call.
  EXPECT_EQ(taskListBuilder.addArgBuilder(&myLines, &myTaskList, macro({QStringLiteral("Wait")}), nullptr), 2);
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"tb\"")));
  EXPECT_EQ(myJournal, (Journal{"Group:Patrol"}));
}

TEST_F(OvQArgTaskBuilderTaskListTest, MapDataIsSharedOnlyWhenSet)
{
  ScriptedBuilder *parent = builder("Group", 1, &myMapData);
  ScriptedBuilder *item = builder("Item", 1, &myOtherMapData);
  OvQArgTaskBuilderTaskList taskListBuilder(parent);
  taskListBuilder.addTaskBuilder(item);
  // Neither the parent given at construction nor an added child lends its map data here, and the
  // child keeps its own. Callers must use setMapData() to share one.
  EXPECT_EQ(taskListBuilder.mapData(), nullptr);
  EXPECT_EQ(item->mapData(), &myOtherMapData);

  // One call sets the task list itself, the parent builder and the sub-task builder, replacing the
  // other map data that Item held.
  taskListBuilder.setMapData(&myMapData);
  EXPECT_EQ(taskListBuilder.mapData(), &myMapData);
  EXPECT_EQ(parent->mapData(), &myMapData);
  EXPECT_EQ(item->mapData(), &myMapData);
}

} // namespace
