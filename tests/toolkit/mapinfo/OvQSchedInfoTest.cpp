/*
 * Checks the SchedInfo section of a map by reading text lines into the map's schedules, inspecting
 * the resulting objects, and writing them back as text. SchedSection bundles the parsers and
 * writers for one map, and the fixture supplies a new map with routes and schedule tasks for each
 * test. A header line opens a schedule, item lines append to the open schedule, and a GroupRoute
 * line appends to the group read last, so the order of lines matters. That open schedule and item
 * are static state in OvQRouteInfo, shared by successive maps, which is why the fixture clears it
 * before and after each test. In the expected results 1 means done, 2 means failed, and 0 means
 * that a writer does not handle the task.
 */
#include "OvQSchedInfoSchedGroup.h"
#include "OvQSchedInfoSchedGroupRoute.h"
#include "OvQSchedInfoSchedRoute.h"
#include "OvQSchedInfoSchedTask.h"
#include "OvQSchedInfoSchedule.h"

#include "InfoLineTestSupport.h"
#include "QtMessageCapture.h"

#include "OvConfigArg.h"
#include "OvQArgTaskBuilderSwitch.h"
#include "OvQMacroRefTaskData.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQRouteData.h"
#include "OvQRouteInfo.h"
#include "OvQRouteInfoSubTaskList.h"
#include "OvQSchedGroupData.h"
#include "OvQSchedRouteData.h"
#include "OvQSchedTaskData.h"
#include "OvQScheduleData.h"
#include "OvQTaskData.h"
#include "OvQTaskInfoArgDesc.h"
#include "OvQTaskInfoTaskDesc.h"
#include "OvQTaskListData.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// The same section name goes to each of the seven parsers through info().
const char *const SCHED_INFO = "SchedInfo";

/// The SchedInfo parsers of one map, as the producer registers them, with
/// the writers composed as the section write-back composes them: the header
/// object writes a schedule's header, and a Switch without default offers
/// every item to the "Route" parser, the "Group" parser wrapped with its
/// "GroupRoute" sub-task builder, and the "Task" parser.
struct SchedSection
{
  // The writers are given the addresses of sibling members, so a SchedSection has to stay where it
  // was built: a copied or moved one would still refer to the parsers of the original.
  explicit SchedSection(OvQMapData *map)
      : current(OvQMapData::DAILY_SCHEDULE_LIST, map, QStringLiteral("Current"), info()),
        holiday(OvQMapData::HOLIDAY_SCHEDULE_LIST, map, QStringLiteral("Holiday"), info()),
        saved(OvQMapData::SAVED_SCHEDULE_LIST, map, QStringLiteral("Saved"), info()),
        route(map, info()),
        group(map, info()),
        groupRoute(map, info()),
        task(map, info()),
        groupWriter(&group),
        itemWriter(nullptr),
        map(map)
  {
    // The GroupRoute builder hangs below the group writer and is not offered items directly. It
    // would also accept a scheduled route, as EachItemWriterTakesOnlyItsOwnKindOfTask shows, and
    // so could write a GroupRoute line for a plain Route item.
    groupWriter.addTaskBuilder(&groupRoute);
    itemWriter.addTaskBuilder(&route);
    itemWriter.addTaskBuilder(&groupWriter);
    itemWriter.addTaskBuilder(&task);
    // The switch is built without a map, so it gets one here before anything is written.
    itemWriter.setMapData(map);
  }

  // Static, so that the constructor can call it in the initialiser list while the members are
  // still being built.
  static QString info() { return QString::fromLatin1(SCHED_INFO); }

  /// Reads one line through the parser of its keyword, as processing does.
  int read(const std::string &text)
  {
    // Current, Holiday and Saved are three objects of one class that differ in their target list
    // and keyword; the keyword of the line decides which object receives it.
    return readByKeyword(text, {{"Current", &current},
                                {"Holiday", &holiday},
                                {"Saved", &saved},
                                {"Route", &route},
                                {"Group", &group},
                                {"GroupRoute", &groupRoute},
                                {"Task", &task}});
  }

  // A failing line does not stop the reading, so the results match the input position by position,
  // and tests can check what the lines after a failure do.
  std::vector<int> readAll(const std::vector<std::string> &texts)
  {
    std::vector<int> results;
    for (const std::string &text : texts)
      results.push_back(read(text));
    return results;
  }

  // An index other than the daily or holiday list falls through to the Saved header, so pass only
  // one of the three schedule lists.
  OvQSchedInfoSchedule *header(int listIndex)
  {
    switch (listIndex)
    {
    case OvQMapData::DAILY_SCHEDULE_LIST:
      return &current;
    case OvQMapData::HOLIDAY_SCHEDULE_LIST:
      return &holiday;
    default:
      return &saved;
    }
  }

  /// The lines of one schedule: its header, then its items in item order.
  std::vector<std::string> write(int listIndex, const char *name)
  {
    // Writing takes two steps because the header and the items have different writers: the header
    // writer gets the item list and no task, then the switch gets each item in turn. A group item
    // yields its Group line followed by one GroupRoute line per route.
    std::vector<std::string> texts;
    OvQScheduleData *schedule = find(listIndex, name);
    if (schedule == nullptr)
    {
      // ADD_FAILURE records the error without leaving the function; the fatal ASSERT macros cannot
      // be used here because the function returns a value.
      ADD_FAILURE() << "no schedule " << name;
      return texts;
    }
    OwnedLines lines;
    OvQTaskListData *items = schedule->taskList(0);
    EXPECT_EQ(header(listIndex)->addArgBuilder(lines.list(), items, nullptr, nullptr), 1);
    for (int i = 0; i < items->count(); ++i)
      EXPECT_EQ(itemWriter.addArgBuilder(lines.list(), items, items->taskAt(i), nullptr), 1)
          << items->taskAt(i)->taskName().toStdString();
    // The texts are copied out as strings, so the result does not depend on the line objects,
    // which are held only until this method returns.
    for (OvArgumentBuilder *line : lines.lines)
      texts.push_back(line->getFullString());
    return texts;
  }

  // The cast gives null both when the name is not found and when the entry is not an
  // OvQScheduleData, so null covers both cases for the caller.
  OvQScheduleData *find(int listIndex, const char *name)
  {
    return qobject_cast<OvQScheduleData *>(
        map->taskList(listIndex)->find(QString::fromLatin1(name), false));
  }

  /// The items of a schedule; empty when there is no such schedule.
  OvQTaskListData *items(int listIndex, const char *name)
  {
    // A missing schedule gives a null pointer, not a list without items, so check the result
    // before dereferencing it.
    OvQScheduleData *schedule = find(listIndex, name);
    return schedule != nullptr ? schedule->taskList(0) : nullptr;
  }

  OvQSchedInfoSchedule current;
  OvQSchedInfoSchedule holiday;
  OvQSchedInfoSchedule saved;
  OvQSchedInfoSchedRoute route;
  OvQSchedInfoSchedGroup group;
  OvQSchedInfoSchedGroupRoute groupRoute;
  OvQSchedInfoSchedTask task;
  // Refers to group and groupRoute; being declared after them, it is destroyed before them. The
  // same holds for itemWriter and the writers it is given.
  OvQRouteInfoSubTaskList groupWriter;
  OvQArgTaskBuilderSwitch itemWriter;
  // A plain pointer that is not owned: the map has to outlive the section, and the tests therefore
  // end the section first.
  OvQMapData *map;
};

// Gives each test its own map with three routes, two schedule tasks and a section of parsers bound
// to that map, so schedules read in one test cannot appear in the lists of another.
class OvQSchedInfoTest : public ::testing::Test
{
protected:
  // The setup lives in void helpers because gtest's ASSERT macros cannot be used in a constructor.
  // A failed ASSERT leaves only its helper; the constructor carries on with the next step.
  OvQSchedInfoTest() : myMap(new OvQMapData(OvQMapId(QStringLiteral("sched info test"))))
  {
    // The open schedule and item are static, so a leftover from an earlier test could otherwise
    // receive this test's first lines.
    OvQRouteInfo::clearCurrent();
    addRoute("patrol");
    addRoute("clean the hall");
    addRoute("dock");
    // Schedule tasks come before any reading, since a Task line is accepted only when it names an
    // entry of the schedule task list.
    addScheduleTasks();
    mySection = std::make_unique<SchedSection>(myMap.get());
  }

  // The order counts: the parsers go first because they point to the map, then the shared reading
  // state is cleared, and only then is the map deleted.
  ~OvQSchedInfoTest() override
  {
    mySection.reset();
    OvQRouteInfo::clearCurrent();
    myMap.reset();
    // Objects released with deleteLater() are normally freed by a running event loop. The tests
    // run none at this point, so the pending deletions are delivered by hand and do not spill into
    // the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The name has to match the one used in Route and GroupRoute lines, because those lines find
  // their route by name in this list.
  void addRoute(const char *name)
  {
    OvQRouteData *route = new OvQRouteData(QString::fromLatin1(name), myMap.get());
    ASSERT_TRUE(myMap->taskList(OvQMapData::ROUTE_LIST)->append(route, false));
  }

  /// The schedule tasks, read from SchedTaskInfo lines as the map gives them.
  void addScheduleTasks()
  {
    const QString info = QStringLiteral("SchedTaskInfo");
    OvQTaskInfoTaskDesc taskDesc(myMap.get(), info, OvQMapData::SCHEDULE_TASK_LIST);
    OvQTaskInfoArgDesc argDesc(myMap.get(), info, OvQMapData::SCHEDULE_TASK_LIST);
    // Only announce gets arguments below; charge has none, so its lines end after the duration.
    const std::vector<std::string> taskLines = {
        R"(TaskDesc "Name=announce" "Desc=Say a text")",
        R"(TaskDesc "Name=charge" "Desc=Charge the battery")",
    };
    // The order of these lines fixes the position of the values in a Task line: text, then volume,
    // then repeat. The tests rely on the defaults hello, 80 and false and on the volume range 0 to
    // 100.
    const std::vector<std::string> argLines = {
        R"(ArgDesc "Name=text" "Parent=announce" "Type=string" "Priority=Normal" "Desc=" )"
        R"("Value=hello")",
        R"(ArgDesc "Name=volume" "Parent=announce" "Type=int" "Priority=Normal" "Desc=" )"
        R"("Value=80" "Min=0" "Max=100")",
        R"(ArgDesc "Name=repeat" "Parent=announce" "Type=bool" "Priority=Normal" "Desc=" )"
        R"("Value=false")",
    };
    // Tasks are read before arguments because an ArgDesc line refers to its task through Parent.
    for (const std::string &text : taskLines)
      ASSERT_EQ(taskDesc.process(producerLine(text).get()), 1) << text;
    for (const std::string &text : argLines)
      ASSERT_EQ(argDesc.process(producerLine(text).get()), 1) << text;
  }

  // Finds the schedule task that Task items take their default values from; tests use it to check
  // that reading an item leaves those defaults alone.
  OvQTaskData *master(const char *name)
  {
    return myMap->taskList(OvQMapData::SCHEDULE_TASK_LIST)->find(QString::fromLatin1(name), false);
  }

  OvQRouteData *route(const char *name)
  {
    return qobject_cast<OvQRouteData *>(
        myMap->taskList(OvQMapData::ROUTE_LIST)->find(QString::fromLatin1(name), false));
  }

  /// The items of every schedule of the three lists, as one text a schedule.
  std::vector<std::string> describeAllSchedules()
  {
    // Each text is the list index, the schedule name and a colon, then the item names, as in "6
    // plan: dock". Saved schedules come first, so entries 0 and 1 are the saved ones when a test
    // has read two.
    std::vector<std::string> result;
    for (int listIndex : {OvQMapData::SAVED_SCHEDULE_LIST, OvQMapData::HOLIDAY_SCHEDULE_LIST,
                          OvQMapData::DAILY_SCHEDULE_LIST})
    {
      OvQTaskListData *list = myMap->taskList(listIndex);
      for (int i = 0; i < list->count(); ++i)
      {
        OvQTaskListData *items = list->taskAt(i)->taskList(0);
        std::string text = std::to_string(listIndex) + " " + list->taskAt(i)->taskName().toStdString() + ":";
        for (int j = 0; j < items->count(); ++j)
          text += " " + items->taskAt(j)->taskName().toStdString();
        result.push_back(text);
      }
    }
    return result;
  }

  // The time interface is a second base beside OvQTaskData, so a dynamic_cast is needed to reach
  // it. A null task or one without a start time gives an invalid QTime, which equals none of the
  // expected times.
  static QTime timeOf(OvQTaskData *task)
  {
    OvQHasSchedTime *item = dynamic_cast<OvQHasSchedTime *>(task);
    return item != nullptr ? item->startTime().time() : QTime();
  }

  // The fallback of -100 differs from each duration the tests expect, so a task without a duration
  // cannot pass by chance.
  static int durationOf(OvQTaskData *task)
  {
    OvQHasSchedTime *item = dynamic_cast<OvQHasSchedTime *>(task);
    return item != nullptr ? item->duration() : -100;
  }

  // Declared before mySection, so even without the explicit resets the section would be destroyed
  // before the map it points to.
  std::unique_ptr<OvQMapData> myMap;
  std::unique_ptr<SchedSection> mySection;
};

// ---- reading and writing back ---------------------------------------------------

TEST_F(OvQSchedInfoTest, SchedulesOfAllThreeKindsAreReadAndEachIsWrittenBackLineForLine)
{
  const std::vector<std::string> saved = {
      R"(Saved "summer plan")",
      R"(Route "patrol" 08:05 45)",
      R"(Task "announce" 12:00 15 "Lunch time" 55 true)",
  };
  const std::vector<std::string> holiday = {
      R"(Holiday "christmas" 2007-12-25)",
      R"(Group "Route Loop" 00:00 1439 true true)",
      R"(GroupRoute "patrol")",
      R"(GroupRoute "dock")",
  };
  const std::vector<std::string> undated = {
      R"(Holiday "someday")",
      R"(Task "charge" 23:59 0)",
  };
  // The items are deliberately not in order of time, and a Route line stands between two groups.
  // This shows that line order is kept and that each GroupRoute goes to the nearest group above
  // it.
  const std::vector<std::string> monday = {
      R"(Current "_Monday")",
      R"(Group "Route Group" 09:30 60 false false)",
      R"(GroupRoute "clean the hall")",
      R"(Route "dock" 07:00 10)",
      R"(Group "Route List" 18:00 90 true false)",
      R"(GroupRoute "dock")",
      R"(GroupRoute "patrol")",
      R"(Task "announce" 06:00 5 "Good morning")",
  };
  // The four sections are read one after the other without a reset, so each header also has to
  // close the schedule before it.
  for (const auto *section : {&saved, &holiday, &undated, &monday})
    EXPECT_EQ(mySection->readAll(*section), std::vector<int>(section->size(), 1));

  // The model: the items in line order, with their times, groups and values.
  OvQTaskListData *summer = mySection->items(OvQMapData::SAVED_SCHEDULE_LIST, "summer plan");
  ASSERT_NE(summer, nullptr);
  ASSERT_EQ(summer->count(), 2);
  OvQSchedRouteData *patrol = qobject_cast<OvQSchedRouteData *>(summer->taskAt(0));
  ASSERT_NE(patrol, nullptr);
  EXPECT_EQ(patrol->route(), route("patrol"));
  EXPECT_EQ(patrol->startTime().time(), QTime(8, 5));
  // A schedule line holds a time of day only, so the date part of the start time stays null.
  EXPECT_TRUE(patrol->startTime().date().isNull());
  EXPECT_EQ(patrol->duration(), 45);
  OvQSchedTaskData *lunch = qobject_cast<OvQSchedTaskData *>(summer->taskAt(1));
  ASSERT_NE(lunch, nullptr);
  ASSERT_EQ(lunch->params()->size(), 3u);
  EXPECT_STREQ(lunch->params()->front().getString(), "Lunch time");
  // The second value is the volume: 55 from the line in place of the default 80.
  EXPECT_EQ(std::next(lunch->params()->begin())->getInt(), 55);
  EXPECT_TRUE(lunch->params()->back().getBool());
  // The master keeps its own values.
  EXPECT_STREQ(master("announce")->params()->front().getString(), "hello");

  OvQScheduleData *christmas =
      mySection->find(OvQMapData::HOLIDAY_SCHEDULE_LIST, "christmas");
  ASSERT_NE(christmas, nullptr);
  EXPECT_TRUE(christmas->isHoliday());
  EXPECT_EQ(christmas->date(), QDate(2007, 12, 25));
  OvQSchedGroupData *loop = qobject_cast<OvQSchedGroupData *>(christmas->taskList(0)->taskAt(0));
  ASSERT_NE(loop, nullptr);
  EXPECT_TRUE(loop->isOrdered());
  EXPECT_TRUE(loop->isLoop());
  ASSERT_EQ(loop->taskList(0)->count(), 2);
  // A group entry points to the map's own route object, not to a copy of it.
  EXPECT_EQ(loop->taskList(0)->taskAt(1)->referencedTask(), route("dock"));
  OvQScheduleData *someday = mySection->find(OvQMapData::HOLIDAY_SCHEDULE_LIST, "someday");
  ASSERT_NE(someday, nullptr);
  EXPECT_TRUE(someday->date().isNull());

  // "_Monday" is the map's own daily schedule, filled rather than doubled.
  EXPECT_EQ(myMap->taskList(OvQMapData::DAILY_SCHEDULE_LIST)->count(), 7);
  // The section has eight lines, one header and three GroupRoute lines among them, which leaves
  // four items. The first group holds one route and the second two, and the 06:00 task stays last
  // although it is the earliest.
  OvQTaskListData *mondayItems = mySection->items(OvQMapData::DAILY_SCHEDULE_LIST, "_Monday");
  ASSERT_NE(mondayItems, nullptr);
  ASSERT_EQ(mondayItems->count(), 4);
  EXPECT_EQ(mondayItems->taskAt(0)->taskList(0)->count(), 1);
  EXPECT_EQ(mondayItems->taskAt(2)->taskList(0)->count(), 2);
  EXPECT_EQ(timeOf(mondayItems->taskAt(3)), QTime(6, 0));

  // Comparing with the very lines that were read covers both directions at once; a lost word, a
  // changed order or another number format would show up here.
  EXPECT_EQ(mySection->write(OvQMapData::SAVED_SCHEDULE_LIST, "summer plan"), saved);
  EXPECT_EQ(mySection->write(OvQMapData::HOLIDAY_SCHEDULE_LIST, "christmas"), holiday);
  EXPECT_EQ(mySection->write(OvQMapData::HOLIDAY_SCHEDULE_LIST, "someday"), undated);
  EXPECT_EQ(mySection->write(OvQMapData::DAILY_SCHEDULE_LIST, "_Monday"), monday);
}

TEST_F(OvQSchedInfoTest, ScheduleTaskValuesKeepTheMastersForWhatTheLineLeavesOut)
{
  ASSERT_EQ(mySection->read(R"(Saved "plan")"), 1);
  // Each case holds a line, its expected result, the three values the item should end up with and
  // the text it is written back as. The values are not looked at when the result is not 1.
  struct Case
  {
    std::string line;
    int result;
    std::string text;
    int volume;
    bool repeat;
    std::string writtenBack;
  };
  // Worked example for writing: with "hello" 30 the first value equals the default, 30 differs
  // from 80 and repeat equals false. The last difference is the second value, so the line ends
  // there, and hello is kept to hold the first place.
  const std::vector<Case> cases = {
      // No values: all the master's. With nothing that differs and nothing
      // of the highest priority, every value is written.
      {R"(Task "announce" 10:00 15)", 1, "hello", 80, false,
       R"(Task "announce" 10:00 15 "hello" 80 false)"},
      // One value: the rest stays the master's; only that value is written.
      {R"(Task "announce" 10:00 15 "good night")", 1, "good night", 80, false,
       R"(Task "announce" 10:00 15 "good night")"},
      // The last value that differs ends the line; earlier ones are written.
      {R"(Task "announce" 10:00 15 "hello" 30)", 1, "hello", 30, false,
       R"(Task "announce" 10:00 15 "hello" 30)"},
      // Surplus values are ignored.
      {R"(Task "announce" 10:00 15 "x" 1 true surplus)", 1, "x", 1, true,
       R"(Task "announce" 10:00 15 "x" 1 true)"},
      // A value of the wrong type, or out of bounds, fails the item.
      {R"(Task "announce" 10:00 15 "x" loud)", 2, "", 0, false, ""},
      {R"(Task "announce" 10:00 15 "x" 101)", 2, "", 0, false, ""},
      {R"(Task "announce" 10:00 15 "x" 5 maybe)", 2, "", 0, false, ""},
      // An unknown task, or a task with no name.
      {R"(Task "sing" 10:00 15)", 2, "", 0, false, ""},
      {R"(Task "" 10:00 15)", 2, "", 0, false, ""},
  };
  OvQTaskListData *items = mySection->items(OvQMapData::SAVED_SCHEDULE_LIST, "plan");
  ASSERT_NE(items, nullptr);
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.line);
    // The cases share one schedule, so the count is taken anew each time; on success the new item
    // sits at exactly this index.
    const int before = items->count();
    EXPECT_EQ(mySection->read(c.line), c.result);
    if (c.result != 1)
    {
      EXPECT_EQ(items->count(), before);
      // A failed item also clears the current task, so a following GroupRoute cannot attach to an
      // older group.
      EXPECT_EQ(OvQRouteInfo::currentTask(), nullptr);
      continue;
    }
    // Fatal on purpose: without a new item, the index below would lie past the end of the list.
    ASSERT_EQ(items->count(), before + 1);
    OvQTaskData *item = items->taskAt(before);
    EXPECT_EQ(OvQRouteInfo::currentTask(), item);
    ASSERT_EQ(item->params()->size(), 3u);
    auto param = item->params()->begin();
    EXPECT_EQ(std::string(param->getString()), c.text);
    // The iterator moves on inside the check, so these lines have to stay in the order text,
    // volume, repeat.
    EXPECT_EQ((++param)->getInt(), c.volume);
    EXPECT_EQ((++param)->getBool(), c.repeat);

    OwnedLines lines;
    EXPECT_EQ(mySection->itemWriter.addArgBuilder(lines.list(), items, item, nullptr), 1);
    EXPECT_EQ(lines.text(0), c.writtenBack);
  }
}

// ---- times, durations and dates that cannot be read ----------------------------

TEST_F(OvQSchedInfoTest, ItemsWithABadTimeOrDurationFailWithAWarningNamingTheWord)
{
  ASSERT_EQ(mySection->read(R"(Saved "plan")"), 1);
  OvQTaskListData *items = mySection->items(OvQMapData::SAVED_SCHEDULE_LIST, "plan");
  ASSERT_NE(items, nullptr);

  struct Case
  {
    std::string time;
    std::string duration;
    std::string warning; // empty: the item is read
  };
  // The times need exactly two digits, a colon and two digits within 00:00 to 23:59. The empty
  // time is written as a quoted word, since otherwise 30 would slip into its place. The duration
  // 99999999999 does not fit into a 32-bit int, while 0 and 1440 are accepted.
  const std::vector<Case> cases = {
      {"7:30", "30", "invalid start time \"7:30\""},
      {"07:3", "30", "invalid start time \"07:3\""},
      {"12:5", "30", "invalid start time \"12:5\""},
      {"25:00", "30", "invalid start time \"25:00\""},
      {"24:00", "30", "invalid start time \"24:00\""},
      {"12:60", "30", "invalid start time \"12:60\""},
      {"ab:cd", "30", "invalid start time \"ab:cd\""},
      {"\"\"", "30", "invalid start time \"\""},
      {"0800", "30", "invalid start time \"0800\""},
      {"08:00:00", "30", "invalid start time \"08:00:00\""},
      {"-1:00", "30", "invalid start time \"-1:00\""},
      {"08.00", "30", "invalid start time \"08.00\""},
      {"08:00", "-5", "invalid duration \"-5\""},
      {"08:00", "half", "invalid duration \"half\""},
      {"08:00", "1.5", "invalid duration \"1.5\""},
      {"08:00", "99999999999", "invalid duration \"99999999999\""},
      {"00:00", "0", ""},
      {"23:59", "1440", ""},
  };
  // Each pattern is combined with each of the 18 cases, which gives 54 lines and shows that the
  // three item kinds apply the same rules to time and duration.
  const std::vector<std::string> itemLines = {
      R"(Route "patrol" %T %D)",
      R"(Group "any" %T %D true false)",
      R"(Task "charge" %T %D)",
  };
  for (const std::string &pattern : itemLines)
  {
    for (const Case &c : cases)
    {
      // Works on a copy so that the pattern keeps its placeholders for the next case. For example,
      // the first pattern with the first case becomes Route "patrol" 7:30 30.
      std::string line = pattern;
      line.replace(line.find("%T"), 2, c.time);
      line.replace(line.find("%D"), 2, c.duration);
      SCOPED_TRACE(line);
      const int before = items->count();
      // A new capture for each line keeps the counts below free of warnings caused by earlier
      // lines.
      QtMessageCapture capture;
      const int result = mySection->read(line);
      if (c.warning.empty())
      {
        EXPECT_EQ(result, 1);
        ASSERT_EQ(items->count(), before + 1);
        // Comparing as text also shows that the value went in unchanged, for example 23:59 and
        // 1440.
        EXPECT_EQ(timeOf(items->taskAt(before)).toString("HH:mm").toStdString(), c.time);
        EXPECT_EQ(std::to_string(durationOf(items->taskAt(before))), c.duration);
        continue;
      }
      EXPECT_EQ(result, 2);
      EXPECT_EQ(items->count(), before);
      EXPECT_EQ(OvQRouteInfo::currentTask(), nullptr);
      // One warning names the word and the whole line; the item is never
      // read as midnight.
      const QStringList warnings = capture.messages(QtWarningMsg);
      // filter() keeps the messages that contain the given text, so a size of 1 means that one
      // warning names the bad word, neither zero nor several.
      EXPECT_EQ(warnings.filter(QString::fromStdString(c.warning)).size(), 1) << warnings.join("\n").toStdString();
      EXPECT_EQ(warnings.filter(QString::fromStdString(line)).size(), 1);
      EXPECT_TRUE(capture.contains("OvQRouteInfoTask::process() error processing task"));
    }
  }
}

TEST_F(OvQSchedInfoTest, AHolidayDateIsReadOnlyInIsoFormAndAMissingDateStaysNull)
{
  struct Case
  {
    std::string line;
    int result;
    QDate date;
  };
  // 2008-02-29 exists because 2008 is a leap year, while 2007-02-30 does not exist. An empty date
  // word counts as no date, whereas a word that is present but malformed fails the header.
  const std::vector<Case> cases = {
      {R"(Holiday "a" 2007-12-25)", 1, QDate(2007, 12, 25)},
      {R"(Holiday "b" "2008-02-29")", 1, QDate(2008, 2, 29)},
      {R"(Holiday "c")", 1, QDate()},
      {R"(Holiday "d" "")", 1, QDate()},
      {R"(Holiday "e" 2007-02-30)", 2, QDate()},
      {R"(Holiday "f" 2007-12-25x)", 2, QDate()},
      {R"(Holiday "g" 25.12.2007)", 2, QDate()},
      {R"(Holiday "h" 2007-1-5)", 2, QDate()},
      {R"(Holiday "i" christmas)", 2, QDate()},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.line);
    QtMessageCapture capture;
    EXPECT_EQ(mySection->read(c.line), c.result);
    // The word Holiday, a space and a quote take up nine characters, so index 9 is the one-letter
    // name. A longer name in a case would break this.
    const std::string name = c.line.substr(9, 1);
    OvQScheduleData *schedule = mySection->find(OvQMapData::HOLIDAY_SCHEDULE_LIST, name.c_str());
    if (c.result == 1)
    {
      ASSERT_NE(schedule, nullptr);
      EXPECT_EQ(schedule->date(), c.date);
      EXPECT_EQ(OvQRouteInfo::currentTaskList(), schedule->taskList(0));
      continue;
    }
    EXPECT_EQ(schedule, nullptr);
    // When case e fails, the schedule of case d is still the open one. The failed header has to
    // close it, or the following items would land in the wrong schedule.
    EXPECT_EQ(OvQRouteInfo::currentTaskList(), nullptr);
    EXPECT_TRUE(capture.contains("has an invalid date")) << capture.messages().join("\n").toStdString();
    // The items up to the next header have no schedule and fail.
    EXPECT_EQ(mySection->read(R"(Route "patrol" 08:00 30)"), 2);
  }
  // A dated holiday is written with its date, an undated one without.
  EXPECT_EQ(mySection->write(OvQMapData::HOLIDAY_SCHEDULE_LIST, "b"),
            std::vector<std::string>({R"(Holiday "b" 2008-02-29)"}));
  // The result is the header alone, which also proves that none of the Route lines after the
  // failed headers ended up in "d".
  EXPECT_EQ(mySection->write(OvQMapData::HOLIDAY_SCHEDULE_LIST, "d"),
            std::vector<std::string>({R"(Holiday "d")"}));
  // The write-back hands the header a copy of the schedule's list; the date
  // is found through the name the copy carries.
  std::unique_ptr<OvQTaskListData> copy(mySection->items(OvQMapData::HOLIDAY_SCHEDULE_LIST, "a")->clone());
  // The copy is owned by the test and is not in the map's list, so only its name can lead the
  // writer back to the schedule and its date.
  OwnedLines lines;
  EXPECT_EQ(mySection->holiday.addArgBuilder(lines.list(), copy.get(), nullptr, nullptr), 1);
  EXPECT_EQ(lines.text(0), R"(Holiday "a" 2007-12-25)");
}

// ---- headers and the reading state -------------------------------------------------

TEST_F(OvQSchedInfoTest, CurrentHeadersReuseTheirScheduleWhileSavedAndHolidayNamesMustBeNew)
{
  // The second _Friday header reopens its schedule, so dock joins patrol there. The second "plan"
  // fails, and so does the route after it, which leaves plan with dock alone. The second "new
  // year" fails as well, so its date never reaches the first one.
  const std::vector<std::string> section = {
      R"(Current "_Friday")",     R"(Route "patrol" 08:00 30)",
      R"(Saved "plan")",          R"(Route "dock" 09:00 30)",
      R"(Current "_Friday")",     R"(Route "dock" 10:00 30)",
      R"(Saved "plan")",          R"(Route "patrol" 11:00 30)",
      R"(Holiday "new year")",    R"(Holiday "new year" 2008-01-01)",
      R"(Current "weekend")",     R"(Task "charge" 07:00 20)",
  };
  EXPECT_EQ(mySection->readAll(section),
            std::vector<int>({1, 1, 1, 1, 1, 1, 2, 2, 1, 2, 1, 1}));
  // The seven daily schedules exist before anything is read; "weekend" is not among them, so its
  // header creates an eighth at the end.
  EXPECT_EQ(describeAllSchedules(),
            std::vector<std::string>({"6 plan: dock", "7 new year:", "8 _Sunday:",
                                      "8 _Monday:", "8 _Tuesday:", "8 _Wednesday:",
                                      "8 _Thursday:", "8 _Friday: patrol dock", "8 _Saturday:",
                                      "8 weekend: charge"}));
  EXPECT_FALSE(mySection->find(OvQMapData::DAILY_SCHEDULE_LIST, "weekend")->isHoliday());
  EXPECT_TRUE(mySection->find(OvQMapData::HOLIDAY_SCHEDULE_LIST, "new year")->isHoliday());
  EXPECT_TRUE(mySection->find(OvQMapData::HOLIDAY_SCHEDULE_LIST, "new year")->date().isNull());
}

TEST_F(OvQSchedInfoTest, ItemsAndGroupRoutesWithoutAnOpenScheduleOrGroupFailAndAttachNowhere)
{
  // Before the first header of the section.
  {
    // The block ends the capture before the later sections are read, so the counts cover these
    // four lines only.
    QtMessageCapture capture;
    EXPECT_EQ(mySection->readAll({R"(Route "patrol" 08:00 30)", R"(Group "g" 09:00 30)",
                                  R"(GroupRoute "dock")", R"(Task "charge" 10:00 5)"}),
              std::vector<int>({2, 2, 2, 2}));
    // Route, Group and Task share one check for an open schedule and so give the same warning
    // three times; GroupRoute looks for a group instead and has its own message.
    EXPECT_EQ(capture.count("OvQSchedInfoSchedItem::process() no schedule is open for the line"), 3);
    EXPECT_EQ(capture.count("OvQSchedInfoSchedGroupRoute::process() no group to add route dock"), 1);
  }

  // A section read, then the state reset as processing resets it at the start
  // of the next section: nothing reaches the earlier schedule or group.
  EXPECT_EQ(mySection->readAll({R"(Saved "plan")", R"(Group "g" 09:00 30)", R"(GroupRoute "dock")"}),
            std::vector<int>({1, 1, 1}));
  // The map and its schedules stay; only the reading state is dropped. The next two lines name a
  // route that exists, so they fail for want of an open group and schedule.
  OvQRouteInfo::clearCurrent();
  EXPECT_EQ(mySection->readAll({R"(GroupRoute "patrol")", R"(Route "patrol" 08:00 30)"}),
            std::vector<int>({2, 2}));

  // A GroupRoute after an item that is no group, after a failed group, and
  // naming a route that does not exist.
  EXPECT_EQ(mySection->readAll({R"(Saved "plan")", R"(Saved "other")", R"(Route "dock" 08:00 30)",
                                R"(GroupRoute "patrol")", R"(Group "g" 25:00 30)",
                                R"(GroupRoute "patrol")", R"(Group "g" 10:00 30)",
                                R"(GroupRoute "nowhere")", R"(GroupRoute "patrol")"}),
            std::vector<int>({2, 1, 1, 2, 2, 2, 1, 2, 1}));

  // "Route Group" is one item whose name contains a space: plan holds a single group, and other
  // holds the route dock and a group.
  EXPECT_EQ(describeAllSchedules()[0], "6 plan: Route Group");
  EXPECT_EQ(describeAllSchedules()[1], "6 other: dock Route Group");
  OvQTaskListData *plan = mySection->items(OvQMapData::SAVED_SCHEDULE_LIST, "plan");
  ASSERT_EQ(plan->taskAt(0)->taskList(0)->count(), 1);
  EXPECT_EQ(plan->taskAt(0)->taskList(0)->taskAt(0)->taskName(), QStringLiteral("dock"));
  OvQTaskListData *other = mySection->items(OvQMapData::SAVED_SCHEDULE_LIST, "other");
  // The GroupRoute naming an unknown route failed but left the group open, so the patrol line
  // after it still arrived, as its only entry.
  ASSERT_EQ(other->taskAt(1)->taskList(0)->count(), 1);
  EXPECT_EQ(other->taskAt(1)->taskList(0)->taskAt(0)->taskName(), QStringLiteral("patrol"));
}

TEST_F(OvQSchedInfoTest, AScheduleOfAMapThatIsGoneIsNeverReachedFromTheNextMap)
{
  auto firstMap = std::make_unique<OvQMapData>(OvQMapId(QStringLiteral("first map")));
  // The route has the same name as one in the fixture's map, so the failures further down come
  // from the cleared state and not from an unknown route.
  OvQRouteData *firstRoute = new OvQRouteData(QStringLiteral("patrol"), firstMap.get());
  ASSERT_TRUE(firstMap->taskList(OvQMapData::ROUTE_LIST)->append(firstRoute, false));
  {
    // The inner scope ends the parsers before their map is deleted, while the schedule and group
    // they opened remain the current ones.
    SchedSection firstSection(firstMap.get());
    EXPECT_EQ(firstSection.readAll({R"(Saved "plan")", R"(Group "g" 09:00 30)"}),
              std::vector<int>({1, 1}));
  }
  // Processing resets after each map; the state also lets go of a map that
  // is deleted without it.
  firstMap.reset();
  // Delivers pending deferred deletions first, so the checks below see the state after the first
  // map's objects are really gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(OvQRouteInfo::currentTaskList(), nullptr);
  EXPECT_EQ(OvQRouteInfo::currentTask(), nullptr);

  EXPECT_EQ(mySection->readAll({R"(GroupRoute "patrol")", R"(Route "patrol" 08:00 30)"}),
            std::vector<int>({2, 2}));
  EXPECT_EQ(myMap->taskList(OvQMapData::SAVED_SCHEDULE_LIST)->count(), 0);
}

// ---- groups ---------------------------------------------------------------------------

TEST_F(OvQSchedInfoTest, AGroupTakesItsKindFromItsFlagsAndItsNameIsRequiredButNotUsed)
{
  ASSERT_EQ(mySection->read(R"(Saved "plan")"), 1);
  OvQTaskListData *items = mySection->items(OvQMapData::SAVED_SCHEDULE_LIST, "plan");
  struct Case
  {
    std::string line;
    int result;
    bool ordered;
    bool loop;
    const char *name;
    std::string writtenBack;
  };
  // The loop flag decides first: with it the name is "Route Loop", ordered or not; otherwise
  // ordered gives "Route List" and unordered "Route Group". TRUE and 1 count as true, yes and no
  // both as false, and a missing flag as false. The name and the duration are required.
  const std::vector<Case> cases = {
      {R"(Group "mine" 08:00 30)", 1, false, false, "Route Group",
       R"(Group "Route Group" 08:00 30 false false)"},
      {R"(Group "mine" 08:00 30 true false)", 1, true, false, "Route List",
       R"(Group "Route List" 08:00 30 true false)"},
      {R"(Group "mine" 08:00 30 TRUE 1)", 1, true, true, "Route Loop",
       R"(Group "Route Loop" 08:00 30 true true)"},
      {R"(Group "mine" 08:00 30 false true)", 1, false, true, "Route Loop",
       R"(Group "Route Loop" 08:00 30 false true)"},
      {R"(Group "mine" 08:00 30 yes no)", 1, false, false, "Route Group",
       R"(Group "Route Group" 08:00 30 false false)"},
      {R"(Group "mine" 08:00 30 0)", 1, false, false, "Route Group",
       R"(Group "Route Group" 08:00 30 false false)"},
      {R"(Group "" 08:00 30 true true)", 2, false, false, "", ""},
      {R"(Group "mine" 08:00)", 2, false, false, "", ""},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.line);
    // A successful case adds two groups, the one read and the one read back, so the count has to
    // be taken again for each case.
    const int before = items->count();
    ASSERT_EQ(mySection->read(c.line), c.result);
    if (c.result != 1)
    {
      EXPECT_EQ(items->count(), before);
      continue;
    }
    OvQSchedGroupData *group = qobject_cast<OvQSchedGroupData *>(items->taskAt(before));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->isOrdered(), c.ordered);
    EXPECT_EQ(group->isLoop(), c.loop);
    EXPECT_EQ(group->taskName(), QString::fromLatin1(c.name));
    EXPECT_EQ(OvQRouteInfo::currentTask(), group);

    OwnedLines lines;
    EXPECT_EQ(mySection->itemWriter.addArgBuilder(lines.list(), items, group, nullptr), 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.text(0), c.writtenBack);
    // What is written reads back to the same kind.
    std::unique_ptr<OvArgumentBuilder> again = readBack(*lines.lines.front());
    // Reads into the schedule that is still open, so the second group is appended to the same list
    // and found as its last item.
    ASSERT_EQ(mySection->group.process(again.get()), 1);
    OvQSchedGroupData *reread = qobject_cast<OvQSchedGroupData *>(items->taskAt(items->count() - 1));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->taskName(), group->taskName());
  }
}

// ---- writing ---------------------------------------------------------------------

TEST_F(OvQSchedInfoTest, EachItemWriterTakesOnlyItsOwnKindOfTask)
{
  // These items belong to no schedule and the writers get no list, so the outcome depends on the
  // task alone.
  OvQSchedRouteData routeItem(route("patrol"), QDateTime(QDate(), QTime(8, 5)));
  routeItem.setDuration(20);
  OvQSchedGroupData groupItem(QDateTime(QDate(), QTime(9, 0)), myMap.get());
  groupItem.setDuration(40);
  OvQSchedTaskData taskItem(master("charge"), QDateTime(QDate(2020, 1, 1), QTime(23, 15)));
  taskItem.setDuration(5);
  OvQMacroRefTaskData routeRef(route("dock"));
  // It has the name of a schedule task but is not a scheduled item, which shows that writers go by
  // the type of the task and not by its name.
  OvQTaskData plainTask(QStringLiteral("charge"), QString());

  struct Writer
  {
    const char *name;
    OvQArgTaskBuilder *writer;
  };
  const std::vector<Writer> writers = {{"Route", &mySection->route},
                                       {"Group", &mySection->group},
                                       {"GroupRoute", &mySection->groupRoute},
                                       {"Task", &mySection->task}};
  struct Case
  {
    OvQTaskData *task;
    std::vector<std::string> texts; // per writer; empty: result 0
  };
  // A scheduled route is taken by two writers, Route and GroupRoute, because both can write a task
  // that refers to a route. A plain reference has no time, so only GroupRoute accepts it.
  const std::vector<Case> cases = {
      {&routeItem, {R"(Route "patrol" 08:05 20)", "", R"(GroupRoute "patrol")", ""}},
      {&groupItem, {"", R"(Group "Route Group" 09:00 40 false false)", "", ""}},
      {&taskItem, {"", "", "", R"(Task "charge" 23:15 5)"}},
      {&routeRef, {"", "", R"(GroupRoute "dock")", ""}},
      {&plainTask, {"", "", "", ""}},
  };
  for (const Case &c : cases)
  {
    for (size_t w = 0; w < writers.size(); ++w)
    {
      SCOPED_TRACE(std::string(writers[w].name) + " writing " + c.task->taskName().toStdString());
      OwnedLines lines;
      const int result = writers[w].writer->addArgBuilder(lines.list(), nullptr, c.task, nullptr);
      EXPECT_EQ(result, c.texts[w].empty() ? 0 : 1);
      // When nothing was written, text(0) is expected to be empty, so the same comparison serves
      // both outcomes; the size check tells a missing line from an empty one.
      EXPECT_EQ(lines.text(0), c.texts[w]);
      EXPECT_EQ(lines.size(), c.texts[w].empty() ? 0u : 1u);
    }
  }
}

TEST_F(OvQSchedInfoTest, AnItemThatWouldNotReadBackIsReportedInsteadOfWritten)
{
  // No start time: the line would lack its time word.
  OvQSchedRouteData noTime(route("patrol"), QDateTime());
  // A negative duration would fail when read.
  OvQSchedRouteData negative(route("patrol"), QDateTime(QDate(), QTime(8, 0)));
  negative.setDuration(-5);
  // A value that cannot be written would be read back as the master's.
  OvQTaskData *odd = new OvQTaskData(QStringLiteral("odd"), QString(), QString(), 0, myMap.get());
  // A default-constructed value has no content that could go on the line.
  odd->addParam(OvConfigArg());
  ASSERT_TRUE(myMap->taskList(OvQMapData::SCHEDULE_TASK_LIST)->append(odd, false));
  OvQSchedTaskData oddItem(odd, QDateTime(QDate(), QTime(8, 0)));

  for (OvQTaskData *task : std::vector<OvQTaskData *>({&noTime, &negative, &oddItem}))
  {
    SCOPED_TRACE(task->taskName().toStdString());
    QtMessageCapture capture;
    OwnedLines lines;
    // The result is 2 and not 0: the switch found a writer for the task, but that writer refused
    // it. No line may be left behind either, not even one that was started.
    EXPECT_EQ(mySection->itemWriter.addArgBuilder(lines.list(), nullptr, task, nullptr), 2);
    EXPECT_EQ(lines.size(), 0u);
    EXPECT_FALSE(capture.messages(QtWarningMsg).isEmpty());
  }
}

TEST_F(OvQSchedInfoTest, TimesAreWrittenWithTwoDigitsAndReadBackToTheSameTimeOfDay)
{
  ASSERT_EQ(mySection->read(R"(Saved "plan")"), 1);
  OvQTaskListData *items = mySection->items(OvQMapData::SAVED_SCHEDULE_LIST, "plan");
  // The times cover both ends of the day and the leading zeros: 08:05 with 42 added seconds has to
  // be written as 08:05.
  for (const QTime &time : {QTime(0, 0), QTime(8, 5), QTime(12, 30), QTime(23, 59)})
  {
    SCOPED_TRACE(time.toString().toStdString());
    // A date and seconds on the item are not part of the line.
    OvQSchedRouteData item(route("clean the hall"),
                           QDateTime(QDate(2021, 6, 1), time.addSecs(time.hour() < 23 ? 42 : 0)));
    // The minutes double as the duration, which gives 0, 5, 30 and 59. For 08:05 the line becomes
    // Route "clean the hall" 08:05 5.
    item.setDuration(time.minute());
    OwnedLines lines;
    ASSERT_EQ(mySection->itemWriter.addArgBuilder(lines.list(), items, &item, nullptr), 1);
    EXPECT_EQ(lines.text(0), "Route \"clean the hall\" " + time.toString("HH:mm").toStdString() +
                                 " " + std::to_string(time.minute()));
    std::unique_ptr<OvArgumentBuilder> again = readBack(*lines.lines.front());
    ASSERT_EQ(mySection->route.process(again.get()), 1);
    // Compared with the time before the seconds were added, since the line cannot carry them.
    EXPECT_EQ(timeOf(items->taskAt(items->count() - 1)), time);
    EXPECT_EQ(durationOf(items->taskAt(items->count() - 1)), time.minute());
  }
}

} // namespace
