/*
 * Checks how a map producer writes the model held in an OvQMapData back into the info sections of
 * the map it was read from. The first tests hand recording builders to the sorting and
 * list-writing methods, so the order of lines and the handling of results show without real
 * writers. The later ones load sample map text, call a create operation and compare a section
 * before and after, or write the map out and process it again in a fresh producer. Processing has
 * to come before writing, because it registers the writers for the map data that was read.
 * Refusals are checked through captured Qt messages together with the section being unchanged.
 */
#include "OvQOrvoMapProducer.h"

#include "InfoLineTestSupport.h"
#include "MapInfoTestSupport.h"
#include "MapProducerTestSupport.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TempDir.h"

#include "OvQArgTable.h"
#include "OvQArgTaskBuilder.h"
#include "OvQCoordDataSubject.h"
#include "OvQGoalTaskData.h"
#include "OvQHasSchedTime.h"
#include "OvQMacroRefTaskData.h"
#include "OvQMacroTaskData.h"
#include "OvQMapData.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQRouteData.h"
#include "OvQScanFileInfo.h"
#include "OvQSchedGroupData.h"
#include "OvQSchedRouteData.h"
#include "OvQSchedTaskData.h"
#include "OvQScheduleData.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include "OvArgumentBuilder.h"
#include "OvConfigArg.h"
#include "OvMapInfoInterface.h"
#include "OvMapSimple.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

// ---- helpers ------------------------------------------------------------------------

void runDeferredDeletes()
{
  // An object given to deleteLater() lives until its DeferredDelete event is handled. The tests
  // here call the producer directly without a running event loop, so the event is sent by hand; a
  // null receiver means the pending events of all objects of this thread. Without it, object
  // counts would still include lists and tasks that are already given up.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// A builder that writes one line "<label> <task name> [<parameter name>]"
/// per object it is given, or only "<label> <list name>" for a list header,
/// and answers with what the rule gives for the task (1 by default). A
/// result of 2 appends nothing, as the real writers do.
class RecordingBuilder : public OvQArgTaskBuilder
{
public:
  explicit RecordingBuilder(const std::string &label) : myLabel(label) {}

  // Serves as header, task and parameter writer alike: a null task means a list header, and a
  // non-null param adds the parameter name at the end. A schedule item also gets its start time,
  // so an item starting at 08:30 has " 08:30" after its name.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList, OvQTaskData *task,
                    const OvConfigArg *param) override
  {
    // The rule is asked before any text is built, so a result of 0 or 2 leaves the line list
    // untouched. An unset rule counts as 1.
    const int result = myResult ? myResult(task) : 1;
    if (result != 1)
      return result;
    std::string text = myLabel + " ";
    if (task == nullptr)
      text += taskList != nullptr ? taskList->taskListName().toStdString() : std::string("<none>");
    else
      text += task->taskName().toStdString();
    // Casting a null task gives null, so a header call passes through here without a time being
    // added.
    if (OvQHasSchedTime *item = dynamic_cast<OvQHasSchedTime *>(task))
      text += " " + item->startTime().time().toString(QStringLiteral("hh:mm")).toStdString();
    if (param != nullptr)
      text += std::string(" ") + param->getName();
    // The new builder is handed over through the list; nothing in this class frees it, so the
    // holder of the list has to.
    auto *line = new OvArgumentBuilder(512, '\0');
    line->addPlain(text.c_str());
    lines->push_back(line);
    return 1;
  }
  // The recorder is tied to no map data: the setter drops its argument and this keeps answering
  // null.
  OvQMapData *mapData() override { return nullptr; }
  void setMapData(OvQMapData *) override {}

  // Chooses the result for a task: 1 writes the line, 0 says the task is not this writer's, 2 is
  // an error. It is also called with null for a list header, so a rule that looks into the task
  // belongs on a task builder and not on a header builder.
  std::function<int(OvQTaskData *)> myResult;

private:
  std::string myLabel;
};

// Copies the lines into plain strings, so that a whole expected sequence is compared at once and a
// failure prints both sides.
std::vector<std::string> texts(const OwnedLines &lines)
{
  std::vector<std::string> result;
  for (size_t i = 0; i < lines.size(); ++i)
    result.push_back(lines.text(i));
  return result;
}

// A null entry becomes a marker instead of a crash, so a bad sort result shows up in the
// comparison.
std::vector<std::string> names(const QList<OvQTaskData *> &tasks)
{
  std::vector<std::string> result;
  for (OvQTaskData *task : tasks)
    result.push_back(task != nullptr ? task->taskName().toStdString() : std::string("<null>"));
  return result;
}

// Goes by index and so gives the list's own order, which is how the tests tell whether a sort has
// changed the list itself.
std::vector<std::string> names(OvQTaskListData *list)
{
  std::vector<std::string> result;
  for (int i = 0; i < list->count(); ++i)
    result.push_back(list->taskAt(i)->taskName().toStdString());
  return result;
}

// All times share one fixed day, so items compare by the clock alone: 08:30 comes before 09:00,
// and 09:00 before 10:00.
QDateTime at(int hour, int minute)
{
  return QDateTime(QDate(2007, 12, 3), QTime(hour, minute));
}

// An entry that is no schedule item gives a marker rather than being left out, so the positions in
// the result match the positions in the list.
std::vector<std::string> itemTimes(OvQTaskListData *list)
{
  std::vector<std::string> result;
  for (int i = 0; i < list->count(); ++i)
  {
    OvQHasSchedTime *item = dynamic_cast<OvQHasSchedTime *>(list->taskAt(i));
    result.push_back(item != nullptr ? item->startTime().time().toString(QStringLiteral("hh:mm")).toStdString()
                                     : std::string("<no item>"));
  }
  return result;
}

/// The lines of one info section of the map, without the section name.
std::vector<std::string> sectionLines(OvMapSimple *map, const char *infoName)
{
  std::vector<std::string> result;
  // A section the map does not have gives null and ends as an empty result. Two such results would
  // compare equal, which is why tests that check for an unchanged section first assert that it is
  // not empty.
  std::list<OvArgumentBuilder *> *lines = map->getInfo(infoName);
  if (lines == nullptr)
    return result;
  for (OvArgumentBuilder *line : *lines)
    result.push_back(line->getFullString());
  return result;
}

// ---- order of tasks and of task lists -------------------------------------------------

class InfoWriteBackOrderTest : public ::testing::Test
{
protected:
  // Runs before the fixture's members are destroyed, so deletions posted by one test do not carry
  // over into the object counts of a later one.
  void TearDown() override { runDeferredDeletes(); }

  TestMapProducer myProducer;
};

TEST_F(InfoWriteBackOrderTest, UniqueNameListsAreWrittenByNameIgnoringCaseOthersInListOrder)
{
  struct Case
  {
    const char *title;
    bool hasUniqueNames;
    std::vector<std::string> names;
    std::vector<std::string> expected;
  };
  // The third case pins two things. A sort by character code would give A, B, a, b, so the
  // expected A, a, b, B needs a comparison that ignores case. Names equal but for case keep their
  // list order: "A" was appended before "a", and "b" before "B".
  const Case cases[] = {
      {"unique names", true, {"beta", "Alpha", "gamma"}, {"Alpha", "beta", "gamma"}},
      {"no unique names", false, {"beta", "Alpha", "gamma"}, {"beta", "Alpha", "gamma"}},
      {"names equal but for case are all written", true, {"b", "A", "B", "a"}, {"A", "a", "b", "B"}},
      {"duplicates in a list without unique names", false, {"x", "A", "x"}, {"x", "A", "x"}},
      {"empty list", true, {}, {}},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.title);
    OvQTaskListData list(QStringLiteral("list"),
                         testCase.hasUniqueNames ? int(OvQTaskListData::TASK_LIST_UNIQUE_NAMES) : 0, 0);
    // Appending has to succeed for the case to mean anything. It does for "b" and "B" in a list
    // with unique names, so uniqueness there goes by exact spelling, and for "x" twice in a list
    // without that flag.
    for (const std::string &name : testCase.names)
      ASSERT_TRUE(list.append(new OvQTaskData(QString::fromStdString(name), QString()), false));

    QList<OvQTaskData *> sorted;
    myProducer.sortTaskList(&list, &sorted);
    EXPECT_EQ(testCase.expected, names(sorted));
    // Sorting leaves the list itself alone.
    EXPECT_EQ(testCase.names, names(&list));
  }
}

TEST_F(InfoWriteBackOrderTest, SortTaskListNeedsBothTheListAndTheOutput)
{
  OvQTaskListData list(QStringLiteral("list"), 0, 0);
  list.append(new OvQTaskData(QStringLiteral("a"), QString()), false);
  QList<OvQTaskData *> sorted;

  // One condition guards both arguments, so each of the two calls logs the same message, and the
  // count of 2 shows that neither got past it. The method returns after the message instead of
  // stopping the program.
  QtMessageCapture capture;
  myProducer.sortTaskList(nullptr, &sorted);
  myProducer.sortTaskList(&list, nullptr);
  EXPECT_TRUE(sorted.isEmpty());
  EXPECT_EQ(2, capture.count(QStringLiteral("ASSERT: \"(taskList != NULL) && (sortedListOut != NULL)\"")));
}

TEST_F(InfoWriteBackOrderTest, TaskListIsWrittenAsHeaderThenEachTaskWithItsParameters)
{
  // The tasks are appended as speak, Beep, macro1 and come out as Beep, macro1, speak, because the
  // list has unique names. The parameter lines follow directly after their own task and before the
  // next one.
  OvQTaskListData list(QStringLiteral("Robot Tasks"), OvQTaskListData::TASK_LIST_UNIQUE_NAMES, 0);
  auto *speak = new OvQTaskData(QStringLiteral("speak"), QString());
  speak->addParam(OvConfigArg("text", "hi", ""));
  speak->addParam(OvConfigArg("volume", 3, ""));
  list.append(speak, false);
  list.append(new OvQTaskData(QStringLiteral("Beep"), QString()), false);
  list.append(new OvQMacroTaskData(QStringLiteral("macro1"), QString()), false);

  RecordingBuilder header("H");
  RecordingBuilder task("T");
  RecordingBuilder param("P");
  {
    OwnedLines lines;
    EXPECT_TRUE(myProducer.createTaskListInfo(&list, &header, &task, &param, lines.list(), false));
    const std::vector<std::string> expected = {"H Robot Tasks", "T Beep",      "T macro1",
                                               "T speak",       "P speak text", "P speak volume"};
    EXPECT_EQ(expected, texts(lines));
  }
  {
    SCOPED_TRACE("skipping macros, without a header or a parameter builder");
    OwnedLines lines;
    // Header and parameter builders are optional: a null one leaves out its lines and is no error.
    // The last argument skips macro tasks, so macro1 disappears while the result stays true.
    EXPECT_TRUE(myProducer.createTaskListInfo(&list, nullptr, &task, nullptr, lines.list(), true));
    const std::vector<std::string> expected = {"T Beep", "T speak"};
    EXPECT_EQ(expected, texts(lines));
  }
}

TEST_F(InfoWriteBackOrderTest, AnErrorFailsTheListWhileEveryTaskIsStillWritten)
{
  OvQTaskListData list(QStringLiteral("list"), 0, 0);
  for (const char *name : {"first", "bad", "skipped", "last"})
    list.append(new OvQTaskData(QString::fromLatin1(name), QString()), false);

  struct Case
  {
    const char *title;
    int headerResult;
    const char *failingTask;
    int failingResult;
    bool expectedResult;
    std::vector<std::string> expected;
  };
  // A result of 2 for "bad" makes the whole call return false, yet "skipped" and "last" after it
  // are still written. A result of 0 also leaves out the line but keeps the call true. A failing
  // header behaves like a failing task: no header line, all four tasks, and false.
  const Case cases[] = {
      {"a task fails", 1, "bad", 2, false, {"H list", "T first", "T skipped", "T last"}},
      {"a task that is not the writer's is no failure", 1, "skipped", 0, true,
       {"H list", "T first", "T bad", "T last"}},
      {"the header fails", 2, "", 1, false, {"T first", "T bad", "T skipped", "T last"}},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.title);
    RecordingBuilder header("H");
    // The rule ignores its argument, since a header is written with a null task. Both rules
    // capture the case by reference, which holds because the builders live no longer than the loop
    // round.
    header.myResult = [&](OvQTaskData *) { return testCase.headerResult; };
    RecordingBuilder task("T");
    task.myResult = [&](OvQTaskData *written) {
      return written->taskName() == QLatin1String(testCase.failingTask) ? testCase.failingResult : 1;
    };
    OwnedLines lines;
    EXPECT_EQ(testCase.expectedResult,
              myProducer.createTaskListInfo(&list, &header, &task, nullptr, lines.list(), false));
    EXPECT_EQ(testCase.expected, texts(lines));
  }

  QtMessageCapture capture;
  OwnedLines lines;
  RecordingBuilder task("T");
  // Without a list there is nothing to write: the call reports the condition, returns false and
  // adds no line.
  EXPECT_FALSE(myProducer.createTaskListInfo(nullptr, nullptr, &task, nullptr, lines.list(), false));
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"taskList != NULL\"")));
  EXPECT_EQ(0u, lines.size());
}

// ---- schedules ---------------------------------------------------------------------

class InfoWriteBackScheduleTest : public ::testing::Test
{
protected:
  // A schedule's items refer to routes and tasks that exist elsewhere in the map, so a route and a
  // master task are put into the map data before a schedule can be made.
  void SetUp() override
  {
    myMapData = std::make_unique<OvQMapData>(OvQMapId(QStringLiteral("sched.map")));
    myProducer.bind(myMapData.get());
    myRoute = new OvQRouteData(QStringLiteral("Tour"), myMapData.get());
    ASSERT_TRUE(myMapData->taskList(OvQMapData::ROUTE_LIST)->append(myRoute, false));
    myMasterTask = new OvQTaskData(QStringLiteral("report"), QString());
    ASSERT_TRUE(myMapData->taskList(OvQMapData::SCHEDULE_TASK_LIST)->append(myMasterTask, false));
  }
  void TearDown() override
  {
    // The producer lets go of the map data before that is destroyed, so it is not left with a
    // dangling pointer. The deferred deletions run last, to include those posted by the
    // destruction.
    myProducer.bind(nullptr);
    myMapData.reset();
    runDeferredDeletes();
  }

  /// A saved schedule with a route at 10:00, a task at 08:30 and a group at
  /// 09:00, in that order.
  OvQScheduleData *addSchedule(const QString &name)
  {
    // The checks in this helper are EXPECT and not ASSERT because it returns a value; a fatal
    // gtest assertion can be used only in a function returning void.
    auto *schedule = new OvQScheduleData(name, QString(), false, myMapData.get());
    EXPECT_TRUE(myMapData->taskList(OvQMapData::SAVED_SCHEDULE_LIST)->append(schedule, false));
    OvQTaskListData *items = schedule->taskList(0);
    // The items go in as 10:00, 08:30, 09:00, an order that is sorted neither way, so both a sort
    // and a failure to sort can be seen.
    EXPECT_TRUE(items->append(new OvQSchedRouteData(myRoute, at(10, 0)), false));
    EXPECT_TRUE(items->append(new OvQSchedTaskData(myMasterTask, at(8, 30)), false));
    EXPECT_TRUE(items->append(new OvQSchedGroupData(at(9, 0), myMapData.get()), false));
    return schedule;
  }

  // Declared before myMapData and therefore destroyed after it, which works because TearDown() has
  // already unbound the producer.
  TestMapProducer myProducer;
  std::unique_ptr<OvQMapData> myMapData;
  // This pointer and the next refer to entries of lists in myMapData. They are not deleted here
  // and must not be used once TearDown() has reset the map data.
  OvQRouteData *myRoute = nullptr;
  OvQTaskData *myMasterTask = nullptr;
};

TEST_F(InfoWriteBackScheduleTest, ItemsAreWrittenByStartTimeWhileTheScheduleKeepsItsOrder)
{
  OvQScheduleData *schedule = addSchedule(QStringLiteral("Spare"));
  const std::vector<std::string> orderGiven = {"10:00", "08:30", "09:00"};
  // If the schedule already held its items by time, the checks below would pass without any
  // sorting, so the starting order is asserted first.
  ASSERT_EQ(orderGiven, itemTimes(schedule->taskList(0)));

  RecordingBuilder header("Saved");
  RecordingBuilder item("Item");
  OwnedLines lines;
  EXPECT_TRUE(myProducer.createScheduleListInfo(myMapData.get(), OvQMapData::SAVED_SCHEDULE_LIST, &header,
                                                &item, lines.list()));

  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ("Saved Spare", lines.text(0));
  // The header is compared whole but the items by their time alone, so the test fixes the order
  // and leaves the rest of an item line open.
  EXPECT_NE(std::string::npos, lines.text(1).find("08:30")) << lines.text(1);
  EXPECT_NE(std::string::npos, lines.text(2).find("09:00")) << lines.text(2);
  EXPECT_NE(std::string::npos, lines.text(3).find("10:00")) << lines.text(3);
  EXPECT_EQ(orderGiven, itemTimes(schedule->taskList(0)));

  // The sorted copy is gone once its deletion has run: writing again leaves
  // no more lists behind than the first write did.
  runDeferredDeletes();
  // The baseline is taken after the first write, so anything created once and then kept is already
  // counted. What the second write adds has to be gone after its deferred deletions.
  const int listsAfterFirstWrite = OvQTaskListData::objectCount();
  const int tasksAfterFirstWrite = OvQTaskData::objectCount();
  OwnedLines again;
  EXPECT_TRUE(myProducer.createScheduleListInfo(myMapData.get(), OvQMapData::SAVED_SCHEDULE_LIST, &header,
                                                &item, again.list()));
  EXPECT_EQ(texts(lines), texts(again));
  runDeferredDeletes();
  EXPECT_EQ(listsAfterFirstWrite, OvQTaskListData::objectCount());
  EXPECT_EQ(tasksAfterFirstWrite, OvQTaskData::objectCount());
}

TEST_F(InfoWriteBackScheduleTest, SchedulesAreWrittenInNameOrderAndOneWithoutItemListIsSkipped)
{
  addSchedule(QStringLiteral("beta"));
  addSchedule(QStringLiteral("Alpha"));
  // A plain task has no item list of its own, yet the saved schedule list accepts it. It is
  // reported and passed over, and the call still returns true, unlike a writer's error.
  ASSERT_TRUE(myMapData->taskList(OvQMapData::SAVED_SCHEDULE_LIST)
                  ->append(new OvQTaskData(QStringLiteral("broken"), QString()), false));

  RecordingBuilder header("Saved");
  RecordingBuilder item("Item");
  // Answering 0 keeps the item lines out without being a failure, so the result holds the schedule
  // headers alone. "beta" was added first but is written after "Alpha".
  item.myResult = [](OvQTaskData *) { return 0; };
  OwnedLines lines;
  QtMessageCapture capture;
  EXPECT_TRUE(myProducer.createScheduleListInfo(myMapData.get(), OvQMapData::SAVED_SCHEDULE_LIST, &header,
                                                &item, lines.list()));
  const std::vector<std::string> expected = {"Saved Alpha", "Saved beta"};
  EXPECT_EQ(expected, texts(lines));
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"(sched != NULL) && (sched->taskList(0) != NULL)\"")));

  EXPECT_FALSE(myProducer.createScheduleListInfo(nullptr, OvQMapData::SAVED_SCHEDULE_LIST, &header, &item,
                                                 lines.list()));
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"mapData != NULL\"")));
}

TEST_F(InfoWriteBackScheduleTest, SortingItemsDropsAndDisposesOfTasksThatAreNoScheduleItems)
{
  OvQTaskListData list(QStringLiteral("items"), 0, -1);
  ASSERT_TRUE(list.append(new OvQSchedTaskData(myMasterTask, at(9, 0)), false));
  ASSERT_TRUE(list.append(new OvQTaskData(QStringLiteral("plain"), QString()), false));
  ASSERT_TRUE(list.append(new OvQSchedTaskData(myMasterTask, at(8, 0)), false));
  ASSERT_TRUE(list.append(new OvQSchedTaskData(myMasterTask, at(8, 30)), false));
  // Deletions still pending from the setup have to run before the baseline is taken; otherwise
  // they would lower the count later and hide whether the plain task was disposed of.
  runDeferredDeletes();
  const int tasksBefore = OvQTaskData::objectCount();
  int addedSignals = 0;
  // Counts taskAdded signals, to check that rearranging the items does not look to listeners like
  // new tasks arriving.
  QObject::connect(&list, &OvQTaskListData::taskAdded, [&]() { ++addedSignals; });

  QtMessageCapture capture;
  myProducer.sortScheduleItems(&list);
  const std::vector<std::string> expected = {"08:00", "08:30", "09:00"};
  EXPECT_EQ(expected, itemTimes(&list));
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"schedItem != NULL\"")));
  EXPECT_EQ(0, addedSignals);
  // The list has to come back with its signals working; if they stayed blocked, later real changes
  // would go unnoticed.
  EXPECT_FALSE(list.signalsBlocked());
  runDeferredDeletes();
  // Of the four tasks the three schedule items survive and the plain one is deleted, hence one
  // less. The deletion is deferred, so the events are sent first.
  EXPECT_EQ(tasksBefore - 1, OvQTaskData::objectCount());

  myProducer.sortScheduleItems(nullptr);
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"taskList != NULL\"")));
}


// ---- the info sections of a processed map -----------------------------------------

using CreateOperation = bool (OvQOrvoMapProducer::*)(OvQMapData *);

// The title is more than a trace label: it is put into the expected message as "create%1()", so it
// has to match the end of the method's name. The section name includes the colon, as getInfo() is
// given it.
struct SectionOperation
{
  const char *title;
  CreateOperation operation;
  const char *infoName;
};

// One entry per create operation, shared by the tests that treat them alike. The round-trip test
// also calls them in this order to write a whole map.
const SectionOperation SECTION_OPERATIONS[] = {
    {"MapInfo", &OvQOrvoMapProducer::createMapInfo, "MapInfo:"},
    {"MetaInfo", &OvQOrvoMapProducer::createMetaInfo, "MetaInfo:"},
    {"TaskInfo", &OvQOrvoMapProducer::createTaskInfo, "TaskInfo:"},
    {"RouteInfo", &OvQOrvoMapProducer::createRouteInfo, "RouteInfo:"},
    {"SchedTaskInfo", &OvQOrvoMapProducer::createSchedTaskInfo, "SchedTaskInfo:"},
    {"SchedInfo", &OvQOrvoMapProducer::createSchedInfo, "SchedInfo:"},
    {"VivazInfo", &OvQOrvoMapProducer::createVivazInfo, "VivazInfo:"},
};

/// Replaces the first occurrence of a line of the sample map.
std::string replacedLine(std::string text, const std::string &line, const std::string &replacement)
{
  // The match is on plain text, so a caller that wants a line gone passes it with its newline and
  // an empty replacement; without the newline an empty line would stay. If the text is not found,
  // the test fails and the text is returned unchanged.
  const size_t position = text.find(line);
  EXPECT_NE(std::string::npos, position) << line;
  if (position != std::string::npos)
    text.replace(position, line.size(), replacement);
  return text;
}

/// Inserts lines before the first line that begins with the prefix.
std::string insertedBefore(std::string text, const std::string &prefix, const std::string &lines)
{
  // Searching for the newline together with the prefix ties the match to the start of a line, so
  // "Vivaz:" finds neither "_Vivaz:" nor "VivazInfo:". A prefix on the very first line is not
  // found, because no newline stands before it.
  const size_t position = text.find("\n" + prefix);
  EXPECT_NE(std::string::npos, position) << prefix;
  if (position != std::string::npos)
    text.insert(position + 1, lines);
  return text;
}

class InfoSectionWriteBackTest : public ::testing::Test
{
protected:
  // The ASSERT leaves this helper only, not the test that calls it. A test that cannot go on after
  // a failed load wraps the call in ASSERT_NO_FATAL_FAILURE.
  void load(const std::string &text)
  {
    QString errorText;
    ASSERT_TRUE(myMap.process(text, &errorText)) << errorText.toStdString();
  }
  OvQMapData *mapData() { return myMap.mapData.get(); }
  TestMapProducer *producer() { return myMap.producer.get(); }
  // Reads the section from the producer's current map on every call, so results taken before and
  // after a write are independent copies.
  std::vector<std::string> section(const char *infoName)
  {
    return sectionLines(producer()->orvoMap(), infoName);
  }

  ProducerWithMapData myMap;
};

TEST_F(InfoSectionWriteBackTest, EveryCreateOperationNeedsTheMapDataAndTheMap)
{
  for (const SectionOperation &op : SECTION_OPERATIONS)
  {
    SCOPED_TRACE(op.title);
    // The capture is new for each operation, so the count of 2 covers exactly the two calls below:
    // a producer without a map, and a null map data with a map loaded.
    QtMessageCapture capture;
    {
      // No map made yet.
      TestMapProducer producer;
      EXPECT_FALSE((producer.*op.operation)(mapData()));
    }
    ASSERT_TRUE(producer()->loadMapText(sampleMapText()));
    EXPECT_FALSE((producer()->*op.operation)(nullptr));
    EXPECT_EQ(2, capture.count(QStringLiteral("ASSERT: \"(mapData) && (myOrvoMap != NULL)\"")));
  }
}

TEST_F(InfoSectionWriteBackTest, SectionsWhoseWritersAreMissingAreLeftAsTheyWere)
{
  // The map is read but not processed, so no writer is registered.
  ASSERT_TRUE(producer()->loadMapText(sampleMapText()));
  // The expected text lists the writers an operation needs, and with no writer registered each
  // condition fails. createMapInfo() has no entry in this table.
  const struct
  {
    CreateOperation operation;
    const char *infoName;
    const char *assertion;
  } cases[] = {
      {&OvQOrvoMapProducer::createMetaInfo, "MetaInfo:", "(rotationInfo != NULL) && (featureInfo != NULL)"},
      {&OvQOrvoMapProducer::createTaskInfo, "TaskInfo:",
       "(taskDescInfo != NULL) && (goalTaskDescInfo != NULL) && (argDescInfo != NULL)"},
      {&OvQOrvoMapProducer::createRouteInfo, "RouteInfo:",
       "(routeInfo != NULL) && (macroAssocInfo != NULL) && (taskInfo != NULL) && (goalTaskInfo != NULL) && "
       "(macroTaskInfo != NULL)"},
      {&OvQOrvoMapProducer::createSchedTaskInfo, "SchedTaskInfo:", "(taskDescInfo != NULL) && (argDescInfo != NULL)"},
      {&OvQOrvoMapProducer::createSchedInfo, "SchedInfo:",
       "(currentInfo != NULL) && (savedInfo != NULL) && (holidayInfo != NULL) && (schedRouteInfo != NULL) && "
       "(schedTaskInfo != NULL) && (schedGroupInfo != NULL) && (groupMemberInfo != NULL)"},
      {&OvQOrvoMapProducer::createVivazInfo, "VivazInfo:", "vivazInfo != NULL"},
  };
  for (const auto &testCase : cases)
  {
    SCOPED_TRACE(testCase.infoName);
    const std::vector<std::string> before = section(testCase.infoName);
    // The loaded text supplies the section even though it was never processed. If it were empty,
    // the comparison at the end would hold even for an operation that had cleared it.
    ASSERT_FALSE(before.empty());
    QtMessageCapture capture;
    EXPECT_FALSE((producer()->*testCase.operation)(mapData()));
    EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"%1\"").arg(QLatin1String(testCase.assertion))))
        << capture.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(before, section(testCase.infoName));
  }
}

TEST_F(InfoSectionWriteBackTest, SectionsAreLeftAsTheyWereForAMapDataTheWritersDidNotRead)
{
  load(sampleMapText());
  // The writers stay registered for the map data they read; one that was
  // never read, and then the read one's destruction, must not have its
  // (empty) sections, or none, written into the map.
  std::unique_ptr<OvQMapData> other(new OvQMapData(OvQMapId(QStringLiteral("other.map"))));
  // In the first round the producer is still bound to the map data it read and is handed another.
  // In the second it is bound to that other one and the one it read is gone, so the binding alone
  // must not be enough to let a write through.
  for (int round = 0; round < 2; ++round)
  {
    OvQMapData *target = other.get();
    if (round == 1)
    {
      // The producer is bound to the surviving map data before the other is destroyed, so that at
      // no point it is bound to a deleted object.
      producer()->bind(other.get());
      myMap.mapData.reset();
      runDeferredDeletes();
    }
    for (const SectionOperation &op : SECTION_OPERATIONS)
    {
      SCOPED_TRACE(std::string(op.title) + (round == 0 ? " (another map data)" : " (read one destroyed)"));
      const std::vector<std::string> before = section(op.infoName);
      ASSERT_FALSE(before.empty());
      QtMessageCapture capture;
      EXPECT_FALSE((producer()->*op.operation)(target));
      EXPECT_TRUE(capture.contains(QStringLiteral("OvQOrvoMapProducer::create%1() the info-line writers were made "
                                                  "for another map data; the section is left as it was")
                                       .arg(QLatin1String(op.title))))
          << capture.messages().join(QLatin1Char('\n')).toStdString();
      EXPECT_EQ(before, section(op.infoName));
    }
  }
  // The other map data is a local and is destroyed when this test returns, before the fixture's
  // producer, so the producer has to let go of it here.
  producer()->bind(nullptr);
}

TEST_F(InfoSectionWriteBackTest, MetaInfoIsTheScanLineTheRotationAndTheFeaturesByName)
{
  ASSERT_NO_FATAL_FAILURE(load(sampleMapText()));
  // The two features are added out of order, and one with a capital. They are written by name
  // around the sample's own "schedules", and "Alpha" comes out in lower case.
  mapData()->addSupportedFeature(QStringLiteral("zeta"));
  mapData()->addSupportedFeature(QStringLiteral("Alpha"));
  OvQScanFileInfo scanFileInfo;
  scanFileInfo.myFileName = "hall.2d";
  mapData()->setScanFileInfo(scanFileInfo);

  // The rotation is written with six significant digits: 90.5 is exact, while 1234567 becomes
  // 1.23457e+06 and loses its last digit.
  const struct
  {
    double rotation;
    const char *line;
  } rotations[] = {{0, "Rotation \"Value=0\""},
                   {90.5, "Rotation \"Value=90.5\""},
                   {-45, "Rotation \"Value=-45\""},
                   {1234567.0, "Rotation \"Value=1.23457e+06\""}};
  for (const auto &rotation : rotations)
  {
    SCOPED_TRACE(rotation.line);
    mapData()->setDefaultRotation(rotation.rotation);
    EXPECT_TRUE(producer()->createMetaInfo(mapData()));
    const std::vector<std::string> lines = section("MetaInfo:");
    // Five lines are the scan line, the rotation and three features. Repeated writes replace the
    // section rather than add to it, or the second round would find ten.
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ(0u, lines[0].find("Scan ")) << lines[0];
    EXPECT_NE(std::string::npos, lines[0].find("hall.2d")) << lines[0];
    EXPECT_EQ(rotation.line, lines[1]);
    EXPECT_EQ("Feature \"Name=alpha\"", lines[2]);
    EXPECT_EQ("Feature \"Name=schedules\"", lines[3]);
    EXPECT_EQ("Feature \"Name=zeta\"", lines[4]);
  }

  // Without scan file information the scan line is left out altogether, which leaves the rotation
  // and the three features.
  mapData()->clearScanFileInfo();
  EXPECT_TRUE(producer()->createMetaInfo(mapData()));
  EXPECT_EQ(4u, section("MetaInfo:").size());
}

TEST_F(InfoSectionWriteBackTest, MapInfoKeepsTheParameterDescriptionsAndFeedbackTypes)
{
  ASSERT_NO_FATAL_FAILURE(load(insertedBefore(sampleMapText(), "TaskInfo:",
                      "MapInfo: FeedbackType \"Name=Bump\" \"Desc=Front bumper\"\n"
                      "MapInfo: FeedbackType Beep\n")));
  EXPECT_TRUE(producer()->createMapInfo(mapData()));
  const std::vector<std::string> lines = section("MapInfo:");

  // One line per registered type of the five kinds (the map's own "Dock"
  // and "Goal" types among them) by name, then the parameter descriptions,
  // then the feedback types.
  std::vector<std::string> keywords;
  // Cuts each line after its second quote, so a DockType line is compared as DockType "Name=Dock"
  // and its other attributes do not matter here. In "FeedbackType Beep" the first search finds
  // nothing, adding 1 to npos gives 0, the second search also finds nothing, and the line is kept
  // whole.
  for (const std::string &line : lines)
  {
    const size_t nameEnd = line.find('"', line.find('"') + 1);
    keywords.push_back(nameEnd == std::string::npos ? line : line.substr(0, nameEnd + 1));
  }
  const std::vector<std::string> expected = {"DockType \"Name=Dock\"",  "GoalType \"Name=Goal\"",
                                             "GoalType \"Name=Pick\"",  "LocationType \"Name=Spot\"",
                                             "ArgDesc \"Name=Width\"",  "FeedbackType \"Name=Bump\"",
                                             "FeedbackType Beep"};
  EXPECT_EQ(expected, keywords) << ::testing::PrintToString(lines);

  // The written section reads back to the same parameters and feedback types.
  TempDir dir("infowriteback");
  const std::string path = dir.path() + "/written.map";
  ASSERT_TRUE(producer()->orvoMap()->writeFile(path.c_str()));
  ProducerWithMapData again;
  QString errorText;
  ASSERT_TRUE(again.process(readFileText(path), &errorText)) << errorText.toStdString();
  OvQMapPrototypeMgr *prototypes = again.mapData->getPrototypeMgr();
  // The lines above were compared only up to the name, so reading the file back is what shows that
  // the rest of them survived, such as the value 900 of the parameter Width.
  ASSERT_NE(nullptr, prototypes->subjectPrototype(QStringLiteral("Pick")));
  std::list<OvConfigArg> *params = prototypes->subjectPrototype(QStringLiteral("Pick"))->params();
  ASSERT_NE(nullptr, params);
  ASSERT_EQ(1u, params->size());
  EXPECT_STREQ("Width", params->front().getName());
  EXPECT_EQ(900, params->front().getInt());
  // Both feedback types have to return, the one with attributes and the bare word, and the map
  // data they are compared with is the one that was written.
  EXPECT_EQ(mapData()->getPrototypeMgr()->registeredFeedbackTypes(), prototypes->registeredFeedbackTypes());
  EXPECT_EQ(2, prototypes->registeredFeedbackTypes().size());
  for (const char *type : {"Pick", "Spot"})
    EXPECT_EQ(describeType(mapData()->getPrototypeMgr(), QString::fromLatin1(type)).toStdString(),
              describeType(prototypes, QString::fromLatin1(type)).toStdString())
        << type;
}

TEST_F(InfoSectionWriteBackTest, VivazInfoKeepsTheParametersOfInactiveObjects)
{
  // The description gives the inactive type Retired an integer parameter with the value 1, and the
  // Params line sets it to 4 on Old1. As 4 differs from the described value, finding it in the
  // written section shows that the object's own value was kept.
  std::string text = insertedBefore(sampleMapText(), "_Vivaz:",
                                    "_MapInfo: ArgDesc \"Name=Slot\" \"Parent=Retired\" \"Type=int\" "
                                    "\"Priority=Important\" \"Desc=\" \"Value=1\"\n");
  text = insertedBefore(text, "Vivaz:", "VivazInfo: Params \"Old1\" 4\n");
  ASSERT_NO_FATAL_FAILURE(load(text));
  EXPECT_TRUE(producer()->createVivazInfo(mapData()));
  const std::vector<std::string> expected = {"Params \"Old1\" 4", "Params \"Pick1\" 700"};
  EXPECT_EQ(expected, section("VivazInfo:"));
}

/// A new active object of the type, made from its prototype as an editor
/// makes it, under the name.
OvQCoordDataSubject *addObjectOfType(OvQMapData *mapData, const char *type, const char *name)
{
  OvQCoordDataSubject *prototype = mapData->getPrototypeMgr()->subjectPrototype(QString::fromLatin1(type));
  EXPECT_NE(nullptr, prototype) << type;
  if (prototype == nullptr)
    return nullptr;
  // Working on a clone leaves the registered prototype unchanged for later objects. The name and
  // type are set before the object is added, since addObject() files it under the type.
  OvQCoordDataSubject *object = prototype->clone();
  object->setName(QString::fromLatin1(name));
  object->setType(QString::fromLatin1(type));
  EXPECT_TRUE(mapData->addObject(QString::fromLatin1(type), object, false, true)) << name;
  return object;
}

TEST_F(InfoSectionWriteBackTest, VivazInfoIsNotWrittenWhileALineWouldReachAnotherObject)
{
  // A Params line names its object and is read into the first active object
  // of that name, whatever the case of its letters.
  struct Case
  {
    const char *title;
    const char *type;
    const char *name;
    const char *objects; // null: the section is written
  };
  // A Params line finds its object by name without regard to case. With Pick1 at 700 and PICK1 at
  // 350, both lines would be read into whichever object comes first. The same holds for a goal
  // named "pick1", which has no parameters itself but could take the line meant for Pick1. A
  // unique name such as Pick2 is written.
  const Case cases[] = {
      {"a second object with parameters of the name", "Pick", "Pick1", R"(Pick "Pick1", Pick "Pick1")"},
      {"a name equal but for case", "Pick", "PICK1", R"(Pick "Pick1", Pick "PICK1")"},
      {"an object with parameters without a name", "Pick", "", R"(Pick "")"},
      {"an object without parameters of the name", "Goal", "pick1", R"(Pick "Pick1")"},
      {"the name of a robot home", "Pick", "home1", R"(Pick "home1")"},
      {"a name of its own", "Pick", "Pick2", nullptr},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.title);
    // Each case starts from its own processed map, as an object added in one case would otherwise
    // cause conflicts in the next.
    ProducerWithMapData map;
    QString errorText;
    ASSERT_TRUE(map.process(sampleMapText(), &errorText)) << errorText.toStdString();
    OvQCoordDataSubject *added = addObjectOfType(map.mapData.get(), c.type, c.name);
    ASSERT_NE(nullptr, added);
    // The goal has no parameters to set. For the others 350 differs from the 700 of Pick1, so a
    // line with the wrong object's value would be noticed.
    if (added->params() != nullptr && !added->params()->empty())
    {
      ASSERT_TRUE(added->params()->front().setInt(350));
    }

    QtMessageCapture capture;
    const bool isWritten = map.producer->createVivazInfo(map.mapData.get());
    const std::vector<std::string> lines = sectionLines(map.producer->orvoMap(), "VivazInfo:");
    if (c.objects == nullptr)
    {
      EXPECT_TRUE(isWritten);
      EXPECT_EQ((std::vector<std::string>{"Params \"Pick1\" 700", "Params \"Pick2\" 350"}), lines);
      continue;
    }
    EXPECT_FALSE(isWritten);
    // A refusal concerns the whole section: not even the line of an object with a proper name is
    // renewed, and what was read from the map stays.
    EXPECT_EQ(std::vector<std::string>{"Params \"Pick1\" 700"}, lines);
    EXPECT_TRUE(capture.contains(QStringLiteral("OvQOrvoMapProducer::createVivazInfo() the parameters of map "
                                                "objects without a name of their own cannot be saved, the "
                                                "section is left as it was: ") +
                                 QString::fromLatin1(c.objects)))
        << capture.messages().join("\n").toStdString();
  }
}

TEST_F(InfoSectionWriteBackTest, VivazInfoWritesAnInactiveObjectOnlyWhenItsLineReadsBackIntoIt)
{
  // Two inactive objects of one name and one without a name: only the first
  // of the name was given the values of a line when read, and the lines of
  // the others would overwrite them or fail.
  std::string text = insertedBefore(sampleMapText(), "_Vivaz:",
                                    "_MapInfo: ArgDesc \"Name=Slot\" \"Parent=Retired\" \"Type=int\" "
                                    "\"Priority=Important\" \"Desc=\" \"Value=1\"\n");
  // Three inactive objects share the type, but the line reaches just the first one named Old1.
  // Case does not count in names, so "old1" is the same name, and a second line for it would
  // replace the 4.
  text = insertedBefore(text, "Vivaz:", "VivazInfo: Params \"Old1\" 4\n");
  text = insertedBefore(text, "LINES", "_Vivaz: Retired 71 81 0.000000 \"\" ICON \"old1\"\n"
                                       "_Vivaz: Retired 72 82 0.000000 \"\" ICON \"\"\n");
  ASSERT_NO_FATAL_FAILURE(load(text));
  // Unlike active objects, inactive ones that cannot be told apart by name do not fail the
  // section: their lines are left out and the call succeeds.
  EXPECT_TRUE(producer()->createVivazInfo(mapData()));
  const std::vector<std::string> expected = {"Params \"Old1\" 4", "Params \"Pick1\" 700"};
  EXPECT_EQ(expected, section("VivazInfo:"));

  TempDir dir("infowriteback");
  const std::string path = dir.path() + "/written.map";
  ASSERT_TRUE(producer()->orvoMap()->writeFile(path.c_str()));
  ProducerWithMapData again;
  QString errorText;
  EXPECT_TRUE(again.process(readFileText(path), &errorText));
  // Checked apart from the result, because the reading has to leave no error text either, as a
  // Params line that matches no object could.
  EXPECT_EQ(errorText.toStdString(), "");
  // The lookup passes false because Old1 is inactive; where these tests look for active objects
  // they pass true.
  OvQCoordDataSubject *old1 = again.mapData->findObject(QStringLiteral("Old1"), false);
  ASSERT_NE(nullptr, old1);
  ASSERT_NE(nullptr, old1->params());
  EXPECT_EQ(4, old1->params()->front().getInt());
}

TEST(InfoWriteBackSaveTest, ASaveThatWouldGiveObjectsParametersToOthersIsRefusedNamingThem)
{
  ProducerWithMapData map;
  QString errorText;
  ASSERT_TRUE(map.process(sampleMapText(), &errorText)) << errorText.toStdString();
  OvQMapData *mapData = map.mapData.get();
  OvQCoordDataSubject *twin = addObjectOfType(mapData, "Pick", "pick1");
  ASSERT_NE(nullptr, twin);
  ASSERT_TRUE(twin->params()->front().setInt(350));
  // The new object is added behind the editor's back, so the section is marked as edited by hand
  // to make the save deal with it.
  mapData->setEdited(OvQMapData::VIVAZ_INFO_DATA, true);
  const std::vector<std::string> linesBefore = sectionLines(map.producer->orvoMap(), "VivazInfo:");

  TempDir dir("infowriteback");
  // The outcome arrives as a signal with a success flag and a message, so the spy is set up before
  // the save is started and the events are processed until it has recorded something.
  QSignalSpy saved(mapData, &OvQMapData::saveComplete);
  QtMessageCapture capture;
  mapData->saveAs(QString::fromStdString(dir.file("refused.map")), QStringLiteral("robot1"),
                  QStringLiteral("shop.map"));
  ASSERT_TRUE(processEventsUntil([&saved] { return saved.count() >= 1; }, 10000));
  EXPECT_FALSE(saved.at(0).at(0).toBool());
  // The message names both objects with type and name, in the spelling of each, so the operator
  // can tell which one to rename.
  EXPECT_TRUE(saved.at(0).at(1).toString().endsWith(QStringLiteral(R"(: Pick "Pick1", Pick "pick1")")))
      << saved.at(0).at(1).toString().toStdString();
  EXPECT_TRUE(capture.contains(QStringLiteral(R"(is not saved: map objects with parameters need a name of )"
                                              R"(their own: Pick "Pick1", Pick "pick1")")));
  // The refusal comes before any file is made, so the directory holds neither the map nor a partly
  // written file.
  EXPECT_TRUE(dir.entries().empty());
  // Nothing was written back, and the edits wait for the next save.
  EXPECT_EQ(linesBefore, sectionLines(map.producer->orvoMap(), "VivazInfo:"));
  EXPECT_FALSE(mapData->isFeatureSupported(QStringLiteral("ChangeProcessing")));
  EXPECT_TRUE(mapData->isEdited(OvQMapData::VIVAZ_INFO_DATA));

  // With a name of its own each object keeps its values through the save.
  twin->setName(QStringLiteral("Pick2"));
  // The edit mark is not set again: it was kept by the refused save, and this second save relies
  // on it. The same spy goes on recording, so the new outcome is entry 1.
  mapData->saveAs(QString::fromStdString(dir.file("saved.map")), QStringLiteral("robot1"),
                  QStringLiteral("shop.map"));
  ASSERT_TRUE(processEventsUntil([&saved] { return saved.count() >= 2; }, 10000));
  EXPECT_TRUE(saved.at(1).at(0).toBool()) << saved.at(1).at(1).toString().toStdString();
  ProducerWithMapData again;
  ASSERT_TRUE(again.process(dir.read("saved.map"), &errorText)) << errorText.toStdString();
  // Each value has to come back on its own object. Had the names still clashed, one of 700 and 350
  // would have ended up on the wrong one.
  for (const auto &expected : {std::make_pair("Pick1", 700), std::make_pair("Pick2", 350)})
  {
    OvQCoordDataSubject *object = again.mapData->findObject(QString::fromLatin1(expected.first), true);
    ASSERT_NE(nullptr, object) << expected.first;
    EXPECT_EQ(expected.second, object->params()->front().getInt()) << expected.first;
  }
}

TEST_F(InfoSectionWriteBackTest, RouteInfoIsWrittenInItsDocumentedShape)
{
  // Goal1's task enables the list run before every goal, which holds a task,
  // and its own list before the goal, which is empty: an attribute line is
  // only written for a list that has something to run.
  ASSERT_NO_FATAL_FAILURE(
      load(insertedBefore(sampleMapText(), "RouteInfo: _goalBefore", "RouteInfo: _everyBefore \"Goal1\"\n")));
  EXPECT_TRUE(producer()->createRouteInfo(mapData()));
  // The lists around all goals come first, then the object, macro and route lists, then the
  // attribute lines. An empty list such as _everyAfter still gets its header. For Goal1 the line
  // _everyBefore is written, since that list holds a task, while _goalBefore from the sample is
  // not, since its list is empty.
  const std::vector<std::string> expected = {
      "EveryBefore \"_everyBefore\"",
      "Task \"announce\" \"every goal\"",
      "EveryAfter \"_everyAfter\"",
      "Arrive \"Spot1\"",
      "Task \"announce\" \"arrived\"",
      "Macro \"Greet\"",
      "Task \"announce\" \"welcome\"",
      "Route \"Tour\"",
      "GoalTask \"gotoCarefully\" \"Goal1\"",
      "_everyBefore \"Goal1\"",
      "_goto \"Goal1\"",
      "MacroTask \"Greet\"",
  };
  EXPECT_EQ(expected, section("RouteInfo:"));
}

TEST_F(InfoSectionWriteBackTest, MacroWithoutTaskListFailsTheRouteInfoWhileTheOtherListsAreWritten)
{
  ASSERT_NO_FATAL_FAILURE(load(sampleMapText()));
  ASSERT_TRUE(producer()->createRouteInfo(mapData()));
  // The comparison is with a section already written by the producer, not with the sample text, so
  // differences in form between the two cannot disturb it.
  const std::vector<std::string> complete = section("RouteInfo:");
  // A plain task stands in the macro list without a task list of its own, which a macro needs in
  // order to be written.
  ASSERT_TRUE(mapData()->taskList(OvQMapData::MACRO_TASK_LIST)
                  ->append(new OvQTaskData(QStringLiteral("Orphan"), QString()), false));
  QtMessageCapture capture;
  EXPECT_FALSE(producer()->createRouteInfo(mapData()));
  EXPECT_TRUE(
      capture.contains(QStringLiteral("ASSERT: \"(parentTask != NULL) && (parentTask->taskListCount() > 0)\"")));
  EXPECT_TRUE(capture.contains(
      QStringLiteral("OvQOrvoMapProducer::createRouteInfo() an error occurred while saving the route list")));
  // The failure is reported by the result, yet the section is written: nothing appears for Orphan,
  // and the lists before and after it are the same as in the complete section.
  EXPECT_EQ(complete, section("RouteInfo:"));
  // Equality alone would also hold if both versions lacked a list, so one header of each kind is
  // looked for.
  for (const char *header :
       {"EveryBefore \"_everyBefore\"", "Arrive \"Spot1\"", "Macro \"Greet\"", "Route \"Tour\""})
    EXPECT_NE(complete.end(), std::find(complete.begin(), complete.end(), std::string(header))) << header;
}

TEST_F(InfoSectionWriteBackTest, ObjectTaskListWhoseIdIsAKeywordOfTheSectionIsNotWrittenUnderThatKeyword)
{
  // A type whose task list id is "Route": its lists are never read, and
  // written as "Route "Bay1"" they would read back as a new route.
  std::string text = insertedBefore(sampleMapText(), "TaskInfo:",
                                    "MapInfo: LocationType \"Name=Bay\" \"TaskListCount=1\" "
                                    "\"TaskListIds=Route\" \"TaskListLabels=Rounds\"\n");
  text = insertedBefore(text, "Vivaz:", "Vivaz: Bay 5 5 0.000000 \"\" ICON \"Bay1\"\n");
  ASSERT_NO_FATAL_FAILURE(load(text));
  ASSERT_TRUE(producer()->createRouteInfo(mapData()));
  const std::vector<std::string> complete = section("RouteInfo:");

  OvQCoordDataSubject *bay = mapData()->findObject(QStringLiteral("Bay1"), true);
  ASSERT_NE(nullptr, bay);
  ASSERT_EQ(1, bay->taskListCount());
  OvQTaskData *announce =
      mapData()->taskList(OvQMapData::MASTER_TASK_LIST)->find(QStringLiteral("announce"), false);
  ASSERT_NE(nullptr, announce);
  // An empty list might be left out for that reason alone, so the list is given a task; its
  // absence from the section is then due to its id.
  ASSERT_TRUE(bay->taskList(0)->append(announce->clone(), false));

  QtMessageCapture capture;
  producer()->createRouteInfo(mapData());
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"coordAssocInfo != NULL\"")));
  // Neither the header nor the task of Bay1 may show up. A task line written without its header
  // would be read as part of the list before it.
  EXPECT_EQ(complete, section("RouteInfo:"));
}

TEST_F(InfoSectionWriteBackTest, ScheduleItemsAreWrittenByTimeAfterTheSavedAndHolidaySchedules)
{
  std::string text = replacedLine(sampleMapText(), "SchedInfo: Route \"Tour\" 08:05 60\n", "");
  text = replacedLine(text, "SchedInfo: Task \"report\" 10:00 0 2\n", "");
  // The two lines removed above return in another order ahead of the group, so the items are read
  // as 10:00, 08:30, 09:00 and reading order differs from time order.
  text = insertedBefore(text, "SchedInfo: Group",
                        "SchedInfo: Task \"report\" 10:00 0 2\nSchedInfo: Route \"Tour\" 08:30 60\n");
  ASSERT_NO_FATAL_FAILURE(load(text));
  OvQTaskData *weekdays = mapData()->taskList(OvQMapData::DAILY_SCHEDULE_LIST)->find(QStringLiteral("Weekdays"), false);
  ASSERT_NE(nullptr, weekdays);
  const std::vector<std::string> readOrder = {"10:00", "08:30", "09:00"};
  // Reading keeps the order of the lines; the sorting belongs to the writing. The same order is
  // checked again at the end to show that the model was left alone.
  ASSERT_EQ(readOrder, itemTimes(weekdays->taskList(0)));

  EXPECT_TRUE(producer()->createSchedInfo(mapData()));
  std::vector<std::string> lines = section("SchedInfo:");
  // The weekday schedules every map has are written too, empty.
  std::vector<std::string> withoutWeekdays;
  // The weekday schedules are known by the underscore their names begin with. They are set aside
  // here so that the comparison shows the sample's own schedules.
  for (const std::string &line : lines)
    if (line.find("Current \"_") != 0)
      withoutWeekdays.push_back(line);
  // Saved and holiday schedules come before the current ones, and the items of Weekdays follow by
  // time: 08:30, 09:00, 10:00. The GroupRoute line has no time and stays directly behind its
  // group.
  const std::vector<std::string> expected = {
      "Saved \"Spare\"",
      "Holiday \"Xmas\" 2007-12-25",
      "Current \"Weekdays\"",
      "Route \"Tour\" 08:30 60",
      "Group \"Route List\" 09:00 30 true false",
      "GroupRoute \"Tour\"",
      "Task \"report\" 10:00 0 2",
  };
  EXPECT_EQ(expected, withoutWeekdays) << ::testing::PrintToString(lines);
  // The difference of seven is one header line for each day of the week, with no item lines.
  EXPECT_EQ(expected.size() + 7, lines.size());
  EXPECT_EQ(readOrder, itemTimes(weekdays->taskList(0)));
}

TEST_F(InfoSectionWriteBackTest, TaskDefinitionsAreWrittenWithTheirParameters)
{
  ASSERT_NO_FATAL_FAILURE(load(sampleMapText()));
  EXPECT_TRUE(producer()->createTaskInfo(mapData()));
  EXPECT_TRUE(producer()->createSchedTaskInfo(mapData()));
  const std::vector<std::string> taskInfo = section("TaskInfo:");
  // Two tasks with one parameter each make four lines. A parameter description names no task, so
  // its place right after the task's line is what connects them. The lines are compared by their
  // beginnings, which leaves the remaining attributes open.
  ASSERT_EQ(4u, taskInfo.size()) << ::testing::PrintToString(taskInfo);
  EXPECT_EQ(0u, taskInfo[0].find("TaskDesc \"Name=announce\"")) << taskInfo[0];
  EXPECT_EQ(0u, taskInfo[1].find("ArgDesc \"Name=text\"")) << taskInfo[1];
  EXPECT_EQ(0u, taskInfo[2].find("GoalTaskDesc \"Name=gotoCarefully\"")) << taskInfo[2];
  EXPECT_EQ(0u, taskInfo[3].find("ArgDesc \"Name=goal\"")) << taskInfo[3];
  // The schedule groups every map offers are not task definitions.
  const std::vector<std::string> schedTaskInfo = section("SchedTaskInfo:");
  ASSERT_EQ(2u, schedTaskInfo.size()) << ::testing::PrintToString(schedTaskInfo);
  EXPECT_EQ(0u, schedTaskInfo[0].find("TaskDesc \"Name=report\"")) << schedTaskInfo[0];
  EXPECT_EQ(0u, schedTaskInfo[1].find("ArgDesc \"Name=level\"")) << schedTaskInfo[1];
}

// ---- a map read, edited, written and read again ---------------------------------------

/// Renames the route "Tour" of the sample map to "Grand Tour", adds a task
/// "announce" with the text "goodbye" to the end of the macro "Greet" and
/// moves the schedule's route item from 08:05 to 11:15.
void editSampleMap(OvQMapData *mapData)
{
  OvQTaskData *tour = mapData->taskList(OvQMapData::ROUTE_LIST)->find(QStringLiteral("Tour"), false);
  ASSERT_NE(nullptr, tour);
  // The schedule's route item is not renamed here; that it follows the route is part of what is
  // checked after reading back.
  ASSERT_TRUE(tour->setTaskName(QStringLiteral("Grand Tour"), false));

  OvQTaskData *greet = mapData->taskList(OvQMapData::MACRO_TASK_LIST)->find(QStringLiteral("Greet"), false);
  ASSERT_NE(nullptr, greet);
  OvQTaskData *announce =
      mapData->taskList(OvQMapData::MASTER_TASK_LIST)->find(QStringLiteral("announce"), false);
  ASSERT_NE(nullptr, announce);
  // The text is changed on a clone, so the master task keeps its own value and the macro's first
  // "announce" keeps "welcome".
  OvQTaskData *added = announce->clone();
  ASSERT_FALSE(added->params()->empty());
  added->params()->front().setString("goodbye");
  ASSERT_TRUE(greet->taskList(0)->append(added, false));

  OvQTaskData *weekdays =
      mapData->taskList(OvQMapData::DAILY_SCHEDULE_LIST)->find(QStringLiteral("Weekdays"), false);
  ASSERT_NE(nullptr, weekdays);
  OvQHasSchedTime *routeItem = dynamic_cast<OvQHasSchedTime *>(weekdays->taskList(0)->taskAt(0));
  ASSERT_NE(nullptr, routeItem);
  ASSERT_EQ(QTime(8, 5), routeItem->startTime().time());
  // The date is left null because an item of a daily schedule is written with its time only. The
  // item stays first in the list although it now starts last, so the written order has to come
  // from sorting.
  routeItem->setStartTime(QDateTime(QDate(), QTime(11, 15)));
}

/// The map data read from a map that editSampleMap() changed.
void expectEditedSampleMap(OvQMapData *readBack)
{
  // Uses fatal assertions before each pointer is used, so it stops at the first object it cannot
  // find. It expects a map processed from the written file and not the edited model itself.
  OvQTaskListData *routes = readBack->taskList(OvQMapData::ROUTE_LIST);
  EXPECT_EQ(nullptr, routes->find(QStringLiteral("Tour"), false));
  OvQTaskData *grandTour = routes->find(QStringLiteral("Grand Tour"), false);
  ASSERT_NE(nullptr, grandTour);
  // Renaming must not cut the route off from its tasks, so the new name has to hold the same two
  // as before.
  EXPECT_EQ((std::vector<std::string>{"gotoCarefully", "Greet"}), names(grandTour->taskList(0)));

  OvQTaskData *greet = readBack->taskList(OvQMapData::MACRO_TASK_LIST)->find(QStringLiteral("Greet"), false);
  ASSERT_NE(nullptr, greet);
  OvQTaskListData *greetTasks = greet->taskList(0);
  ASSERT_EQ(2, greetTasks->count());
  EXPECT_STREQ("welcome", greetTasks->taskAt(0)->params()->front().getString());
  EXPECT_STREQ("goodbye", greetTasks->taskAt(1)->params()->front().getString());

  // The schedule's route follows the renamed route and now starts last.
  OvQTaskData *weekdays =
      readBack->taskList(OvQMapData::DAILY_SCHEDULE_LIST)->find(QStringLiteral("Weekdays"), false);
  ASSERT_NE(nullptr, weekdays);
  OvQTaskListData *items = weekdays->taskList(0);
  // The edited model still has the 11:15 item first. It reads back last because items are written
  // by start time.
  EXPECT_EQ((std::vector<std::string>{"09:00", "10:00", "11:15"}), itemTimes(items));
  ASSERT_EQ(3, items->count());
  EXPECT_EQ("Grand Tour", items->taskAt(2)->taskName().toStdString());

  // What was not edited reads back as it was.
  OvQScheduleData *holiday = dynamic_cast<OvQScheduleData *>(
      readBack->taskList(OvQMapData::HOLIDAY_SCHEDULE_LIST)->find(QStringLiteral("Xmas"), false));
  ASSERT_NE(nullptr, holiday);
  EXPECT_EQ(QDate(2007, 12, 25), holiday->date());
  EXPECT_NE(nullptr, readBack->taskList(OvQMapData::SAVED_SCHEDULE_LIST)->find(QStringLiteral("Spare"), false));
  // The object, its task list and the task are looked up in one go, and any gap leaves null, so a
  // single assertion covers them all.
  OvQTaskData *spot = nullptr;
  if (OvQCoordDataSubject *spotObject = readBack->findObject(QStringLiteral("Spot1"), true))
    spot = spotObject->taskListCount() > 0 ? spotObject->taskList(0)->taskAt(0) : nullptr;
  ASSERT_NE(nullptr, spot);
  EXPECT_STREQ("arrived", spot->params()->front().getString());
  // The feature is asked for with a capital although it is written as "schedules", so the lookup
  // must not depend on case.
  EXPECT_TRUE(readBack->isFeatureSupported(QStringLiteral("Schedules")));
  EXPECT_DOUBLE_EQ(90.0, readBack->defaultRotation());
}

TEST(InfoWriteBackRoundTripTest, AnEditedMapReadsBackAsEdited)
{
  // Two ways of writing have to give the same result: calling each create operation directly, and
  // marking the edited parts and leaving the rest to updateOrvoMap().
  const struct
  {
    const char *title;
    std::function<void(TestMapProducer *, OvQMapData *)> write;
  } writers[] = {
      {"the create operations",
       [](TestMapProducer *producer, OvQMapData *mapData) {
         for (const SectionOperation &op : SECTION_OPERATIONS)
           EXPECT_TRUE((producer->*op.operation)(mapData)) << op.title;
       }},
      {"the map write-back",
       [](TestMapProducer *producer, OvQMapData *mapData) {
         // Only routes and schedules are marked, as those are the parts editSampleMap() changes;
         // the macro belongs to the route section.
         for (int editType : {OvQMapData::ROUTE_INFO_DATA, OvQMapData::SCHED_INFO_DATA})
           mapData->setEdited(editType, true);
         EXPECT_TRUE(producer->updateOrvoMap());
       }},
  };
  for (const auto &writer : writers)
  {
    SCOPED_TRACE(writer.title);
    // Each writer gets a freshly processed map, because the edits need the original route name
    // "Tour" and the start time 08:05.
    ProducerWithMapData edited;
    QString errorText;
    ASSERT_TRUE(edited.process(sampleMapText(), &errorText)) << errorText.toStdString();
    ASSERT_NO_FATAL_FAILURE(editSampleMap(edited.mapData.get()));
    writer.write(edited.producer.get(), edited.mapData.get());

    TempDir dir("infowriteback");
    const std::string path = dir.path() + "/edited.map";
    ASSERT_TRUE(edited.producer->orvoMap()->writeFile(path.c_str()));
    ProducerWithMapData again;
    ASSERT_TRUE(again.process(readFileText(path), &errorText)) << errorText.toStdString();
    expectEditedSampleMap(again.mapData.get());
    // The object parameters were not edited, so they have to come through both ways of writing and
    // the reading unchanged.
    EXPECT_EQ(sectionLines(edited.producer->orvoMap(), "VivazInfo:"),
              sectionLines(again.producer->orvoMap(), "VivazInfo:"));
  }
}

TEST(InfoWriteBackRoundTripTest, ARouteRenamedWithQuotesReadsBackUnderTheNameTheModelHolds)
{
  ProducerWithMapData edited;
  QString errorText;
  ASSERT_TRUE(edited.process(sampleMapText(), &errorText)) << errorText.toStdString();
  OvQTaskData *tour = edited.mapData->taskList(OvQMapData::ROUTE_LIST)->find(QStringLiteral("Tour"), false);
  ASSERT_NE(nullptr, tour);
  QtMessageCapture capture;
  ASSERT_TRUE(tour->setTaskName(QStringLiteral("The \"east\" loop"), true));
  // The route's own task list takes over the new name while events are processed, so writing
  // before that could put the tasks under the old name.
  ASSERT_TRUE(processEventsUntil([tour] { return tour->taskList(0)->taskListName() == tour->taskName(); }));
  processPostedEvents();
  const QString held = tour->taskName();
  // A quote followed by a space would end the quoted value on a map line, so the model holds an
  // apostrophe there. The quote before "east" follows a space instead and stays.
  EXPECT_EQ(held, QStringLiteral("The \"east' loop"));

  // The name stands in both sections, so both are written. If the schedule kept the old name, its
  // item would no longer match a route when read back.
  EXPECT_TRUE(edited.producer->createRouteInfo(edited.mapData.get()));
  EXPECT_TRUE(edited.producer->createSchedInfo(edited.mapData.get()));
  TempDir dir("infowriteback");
  const std::string path = dir.path() + "/renamed.map";
  ASSERT_TRUE(edited.producer->orvoMap()->writeFile(path.c_str()));
  ProducerWithMapData again;
  ASSERT_TRUE(again.process(readFileText(path), &errorText)) << errorText.toStdString();

  // The route's tasks, and the schedule's item, belong to the name held.
  OvQTaskData *reread = again.mapData->taskList(OvQMapData::ROUTE_LIST)->find(held, false);
  // The lookup uses the name the model held and not the one that was typed, which the map cannot
  // carry.
  ASSERT_NE(nullptr, reread) << names(again.mapData->taskList(OvQMapData::ROUTE_LIST)).front();
  EXPECT_EQ((std::vector<std::string>{"gotoCarefully", "Greet"}), names(reread->taskList(0)));
  OvQTaskData *weekdays =
      again.mapData->taskList(OvQMapData::DAILY_SCHEDULE_LIST)->find(QStringLiteral("Weekdays"), false);
  ASSERT_NE(nullptr, weekdays);
  ASSERT_GE(weekdays->taskList(0)->count(), 1);
  EXPECT_EQ(held, weekdays->taskList(0)->taskAt(0)->taskName());
}

/// The task of the sample map's macro "Greet": "announce" with its string
/// parameter "text".
OvQTaskData *greetTask(OvQMapData *mapData)
{
  // Answers null whenever a part of the path is absent or the parameters are empty, so callers
  // check once and may then use the first parameter directly.
  OvQTaskListData *macros = mapData->taskList(OvQMapData::MACRO_TASK_LIST);
  OvQTaskData *greet = macros != nullptr ? macros->find(QStringLiteral("Greet"), false) : nullptr;
  if (greet == nullptr || greet->taskList(0) == nullptr || greet->taskList(0)->count() < 1)
    return nullptr;
  OvQTaskData *task = greet->taskList(0)->taskAt(0);
  return task->params() != nullptr && !task->params()->empty() ? task : nullptr;
}

/// Saves the map to the file and answers the outcome the map data reports.
std::pair<bool, QString> saveMap(OvQMapData *mapData, const std::string &path)
{
  // The spy exists before the save is started, so an outcome announced during saveAs() itself is
  // caught as well.
  QSignalSpy saved(mapData, &OvQMapData::saveComplete);
  // The macros are written with the routes, so marking this part makes sure a changed task value
  // is included in the save.
  mapData->setEdited(OvQMapData::ROUTE_INFO_DATA, true);
  mapData->saveAs(QString::fromStdString(path), QStringLiteral("robot1"), QStringLiteral("shop.map"));
  // Running out of time is returned as a failed save with a marker text, so the caller's message
  // tells it apart from a refusal.
  if (!processEventsUntil([&saved] { return saved.count() >= 1; }, 10000))
    return {false, QStringLiteral("<no outcome>")};
  return {saved.at(0).at(0).toBool(), saved.at(0).at(1).toString()};
}

TEST(InfoWriteBackRoundTripTest, ATaskValueTypedIntoTheArgumentTableIsSavedAsTheModelHoldsItAndReadsBack)
{
  // Three things change: a quote before a space becomes an apostrophe, a backslash before a space
  // is dropped and a line break becomes a space. A quote at the end of the value, backslashes
  // within a path and vertical bars are kept, so C:\maps\shop is held as typed.
  const struct
  {
    const char *typed;
    const char *held;
  } cases[] = {
      {R"(He said "hi" there)", R"(He said "hi' there)"},
      {R"(say 'hi' to "all")", R"(say 'hi' to "all")"},
      {R"("quoted")", R"("quoted")"},
      {R"(C:\maps\shop)", R"(C:\maps\shop)"},
      {R"(back\ slash)", "back slash"},
      {"a|b||c", "a|b||c"},
      {"two\nlines", "two lines"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.typed);
    ProducerWithMapData edited;
    QString errorText;
    ASSERT_TRUE(edited.process(sampleMapText(), &errorText)) << errorText.toStdString();
    OvQTaskData *task = greetTask(edited.mapData.get());
    ASSERT_NE(nullptr, task);
    // Points into the task's own parameter list, so what the table stores through it changes the
    // model directly and the later checks see it.
    OvConfigArg *param = &task->params()->front();

    // The operator types the value into the task's argument table, whose
    // rows are the task's own parameters; the table stores it into the
    // parameter and the change is announced.
    OvQArgTable table;
    table.addArgs(task->params(), task->taskName(), nullptr);
    table.show();
    const int row = table.findRow(QStringLiteral("text"), task->taskName());
    ASSERT_GE(row, 0);
    // The row is made current before its editor is fetched, and the assertion below makes sure
    // there is one to type into.
    table.makeRowCurrent(row);
    const QString typed = QString::fromLatin1(c.typed);
    auto *editor = qobject_cast<QLineEdit *>(table.cellWidget(row, OvQArgTable::VALUE_COLUMN));
    ASSERT_NE(nullptr, editor);
    editor->setText(typed);
    ASSERT_EQ(typed, editor->text());
    EXPECT_TRUE(table.isRowModified(row));
    // Storing the value copies the text as typed. Its form is not adapted until the change is
    // announced, which the next check pins down.
    ASSERT_TRUE(table.readValue(row, OvConfigArg::STRING, param, false));
    EXPECT_EQ(typed, QString::fromLatin1(param->getString()));
    // Capturing starts after the value was stored, so the messages checked below come from the
    // announcement.
    QtMessageCapture capture;
    task->notifyParamsChanged(true);

    // The model holds what a map line carries, and says so when it differs.
    const QString held = QString::fromLatin1(c.held);
    EXPECT_EQ(held, QString::fromLatin1(param->getString()));
    // The message has to appear exactly when the text was altered: for "two\nlines" it is
    // expected, for "a|b||c" it must be absent.
    EXPECT_EQ(held != typed, capture.contains(QStringLiteral("cannot be written to a map info line unchanged")));
    // The table still shows the typed text at this point and has to be told to take over what the
    // model now holds.
    ASSERT_TRUE(table.updateValue(param, task->taskName()));
    EXPECT_EQ(held, table.cellText(row, OvQArgTable::VALUE_COLUMN));

    TempDir dir("infowriteback");
    const auto outcome = saveMap(edited.mapData.get(), dir.file("typed.map"));
    ASSERT_TRUE(outcome.first) << outcome.second.toStdString();
    ProducerWithMapData again;
    ASSERT_TRUE(again.process(dir.read("typed.map"), &errorText)) << errorText.toStdString();
    OvQTaskData *reread = greetTask(again.mapData.get());
    ASSERT_NE(nullptr, reread);
    EXPECT_EQ(held, QString::fromLatin1(reread->params()->front().getString()));
  }
}

TEST(InfoWriteBackRoundTripTest, AValueChangedInPlaceWithoutAWordFailsTheSaveNamingItUntilItIsAnnounced)
{
  ProducerWithMapData edited;
  QString errorText;
  ASSERT_TRUE(edited.process(sampleMapText(), &errorText)) << errorText.toStdString();
  OvQTaskData *task = greetTask(edited.mapData.get());
  ASSERT_NE(nullptr, task);
  OvConfigArg *param = &task->params()->front();
  // Sets the value directly and leaves out notifyParamsChanged(), so the model holds a text that
  // no map line can carry and nothing has adapted it.
  ASSERT_TRUE(param->setString(R"(He said "hi" there)"));

  TempDir dir("infowriteback");
  QtMessageCapture capture;
  const auto refused = saveMap(edited.mapData.get(), dir.file("refused.map"));
  // The save is refused rather than writing an altered value unasked. No file is made, and the
  // parameter keeps the text it was given.
  EXPECT_FALSE(refused.first);
  EXPECT_TRUE(capture.contains(QStringLiteral(R"(Parameter text holds "He said "hi" there", which a map info )"
                                              R"(line cannot carry unchanged; it is not saved)")));
  EXPECT_TRUE(dir.entries().empty());
  EXPECT_STREQ(R"(He said "hi" there)", param->getString());

  // Announced, the value is held in the form the line carries and saved so.
  task->notifyParamsChanged(true);
  // The announcement turns the quote before the space into an apostrophe, after which the same map
  // data can be saved without any other change.
  EXPECT_STREQ(R"(He said "hi' there)", param->getString());
  const auto saved = saveMap(edited.mapData.get(), dir.file("saved.map"));
  ASSERT_TRUE(saved.first) << saved.second.toStdString();
  ProducerWithMapData again;
  ASSERT_TRUE(again.process(dir.read("saved.map"), &errorText)) << errorText.toStdString();
  OvQTaskData *reread = greetTask(again.mapData.get());
  ASSERT_NE(nullptr, reread);
  EXPECT_STREQ(R"(He said "hi' there)", reread->params()->front().getString());
}

} // namespace
