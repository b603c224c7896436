/*
 * Feeds small map texts to a map producer and checks what arrives in the OvQMapData it is bound
 * to: scans, objects, tasks, routes, macros, schedules and meta data. A test builds its text with
 * mapWith or takes the sample map, runs it through the fixture, and looks the results up again by
 * type or list and name. Failures are observed through four channels: the return value, the
 * appended error text, the producer's list of error lines, and the captured Qt messages and
 * program log. The later tests reuse one producer for several maps, where the order of binding,
 * reading and destroying matters, because the parsers stay with the producer after a map is read.
 */
#include "MapProducerTestSupport.h"

#include "InfoLineTestSupport.h"
#include "LogCapture.h"
#include "QtMessageCapture.h"

#include "OvQArgInfo.h"
#include "OvQCoordTaskData.h"
#include "OvQGoalData.h"
#include "OvQGoalTaskData.h"
#include "OvQLineData.h"
#include "OvQMacroRefTaskData.h"
#include "OvQMacroTaskData.h"
#include "OvQMapData.h"
#include "OvQPoseData.h"
#include "OvQRectData.h"
#include "OvQRouteInfo.h"
#include "OvQRouteInfoCoordTaskList.h"
#include "OvQRouteInfoMacroTaskList.h"
#include "OvQScheduleData.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include "OvMapObject.h"
#include "OvMapObjectsInterface.h"
#include "OvMapSimple.h"

#include <gtest/gtest.h>

#include <climits>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

// These texts are compared character for character, including the double blanks and the trailing
// newlines. When several sections fail their messages are simply joined, so expected texts are
// built by concatenating these constants.
const char *const TASK_INFO_MESSAGE = "Errors were detected in the task definitions.  Select Routes, "
                                      "Download Robot Tasks to replace the task definitions.\n";
// Ends with an empty line, unlike the one-line messages below, so the text of a following section
// starts after a gap.
const char *const ROUTE_INFO_MESSAGE =
    "Errors were detected in the route / macro definitions.\nPlease review the information in the  "
    "Waycraft and\ncorrect any errors before saving the map on the robot.\n\n";
const char *const SCHED_INFO_MESSAGE =
    "Errors were detected in the schedule definitions.\nPlease review the information in the  "
    "Timecraft and\ncorrect any errors before saving the map on the robot.\n\n";
const char *const MAP_INFO_MESSAGE = "Errors were detected in the MapInfo lines.\n";
const char *const INACTIVE_MAP_INFO_MESSAGE = "Errors were detected in the inactive MapInfo lines.\n";
const char *const MAP_OBJECT_MESSAGE = "Errors were detected in the map object definitions.\n";
const char *const META_INFO_MESSAGE = "Errors were detected in the meta info definitions. \n";
const char *const VIVAZ_INFO_MESSAGE = "Errors were detected in the map object parameter definitions. \n";

/// The master tasks most maps below use: "announce" with one string and
/// the goal task "gotoCarefully" whose parameter is the goal.
const char *const MASTER_TASK_LINES =
    "TaskInfo: TaskDesc \"Name=announce\" \"Desc=Say a text\" \"Class=speech\"\n"
    "TaskInfo: ArgDesc \"Name=text\" \"Parent=announce\" \"Type=string\" \"Priority=Important\" "
    "\"Desc=\" \"Value=hello\"\n"
    "TaskInfo: GoalTaskDesc \"Name=gotoCarefully\" \"Desc=Drives slowly\"\n"
    "TaskInfo: ArgDesc \"Name=goal\" \"Parent=gotoCarefully\" \"Type=string\" "
    "\"Priority=Important\" \"Desc=\" \"Value=\" \"Display=MapItem:Goal\"\n";

/// A one-scan map whose header holds the given lines (info lines, objects).
std::string mapWith(const std::string &headerLines)
{
  // Each header line must bring its own newline, since DATA follows directly. The two points give
  // the default scan something to hold, so an empty headerLines still yields a map that is
  // processed successfully.
  return "2D-Map-Ex2\nResolution: 100\n" + headerLines + "DATA\n0 0\n100 100\n";
}

// Searches the active or the inactive objects, never both, so the same name can be looked for on
// each side. Gives null when nothing matches, which tests use both as a failure and as the
// expected result; check it before dereferencing.
OvQCoordDataSubject *findObject(OvQMapData *mapData, const char *type, const char *name,
                                bool active = true)
{
  for (OvQCoordDataSubject *object : mapData->objects(QString::fromLatin1(type), active))
    if (object->name() == QLatin1String(name))
      return object;
  return nullptr;
}

// A list that does not exist and a name that is not in the list both come back as null, so a
// caller cannot tell the two apart.
OvQTaskData *findTask(OvQMapData *mapData, int list, const char *name)
{
  OvQTaskListData *taskList = mapData->taskList(list);
  return taskList != nullptr ? taskList->find(QString::fromLatin1(name), false) : nullptr;
}

/// The task names of a list, in order; "(none)" for a missing list.
QStringList taskNames(OvQTaskListData *taskList)
{
  // The marker makes a comparison fail with readable text instead of crashing on null. It also
  // differs from an empty list of names, which is what an existing list without tasks gives.
  return taskList != nullptr ? taskList->taskNames() : QStringList{QStringLiteral("(none)")};
}

/// The string value of a task's first parameter.
std::string firstStringParam(OvQTaskData *task)
{
  // No task, no parameter list and an empty parameter list all give the same marker, so a
  // comparison fails with text instead of a crash. The protection covers the task pointer itself,
  // not the list the caller takes it from.
  if (task == nullptr || task->params() == nullptr || task->params()->empty())
    return "(no parameter)";
  // A null string must not reach the std::string constructor, so it is replaced by its own marker.
  const char *value = task->params()->front().getString();
  return value != nullptr ? value : "(null)";
}

/// Follows macro references from the macro into the macros they name and
/// tells whether some path comes back to a macro already on it.
bool macroGraphHasCycle(OvQMacroTaskData *macro, std::vector<OvQTaskData *> &path)
{
  // The path holds the macros between the start and the current one. For Ping -> Pong -> Ping it
  // is [Ping, Pong] when Ping is reached again, and the match reports the cycle. This check has to
  // come before the descent, or a cycle would recurse without end.
  for (OvQTaskData *onPath : path)
    if (onPath == macro)
      return true;
  // A null macro, as an unresolved reference may hand in, has no list and so ends the search here
  // as "no cycle". It is never pushed, so the path contains no null entries.
  OvQTaskListData *list = macro != nullptr ? macro->taskList(0) : nullptr;
  if (list == nullptr)
    return false;
  path.push_back(macro);
  for (int i = 0; i < list->count(); ++i)
  {
    // Ordinary tasks give null here and are passed over; only references lead to further macros.
    OvQMacroRefTaskData *ref = dynamic_cast<OvQMacroRefTaskData *>(list->taskAt(i));
    if (ref != nullptr && macroGraphHasCycle(ref->refTask(), path))
      return true;
  }
  // Taking the macro off again lets two sibling references name the same macro without counting as
  // a cycle. When a cycle is found the function returns earlier and the path keeps its entries, so
  // each search needs a fresh path.
  path.pop_back();
  return false;
}

/// Whether another thread can take both the map's and the map data's lock
/// (so that processing gave them back).
bool areLocksFree(OvMapSimple *orvoMap, OvQMapData *mapData)
{
  // Both flags start as false, so a lock that cannot be taken is reported as still held.
  bool isMapFree = false;
  bool isMapDataFree = false;
  // The attempt is made from another thread because a recursive lock would let the thread that
  // already holds it in again and so hide a lock that was not given back.
  std::thread other([&] {
    // The map's tryLock signals success with 0, whereas the mutex of the map data returns true.
    // Whatever was taken is released at once by the same thread, so the check leaves both locks as
    // it found them.
    isMapFree = orvoMap->tryLock() == 0;
    if (isMapFree)
      orvoMap->unlock();
    isMapDataFree = mapData->getMutex()->tryLock();
    if (isMapDataFree)
      mapData->getMutex()->unlock();
  });
  // The join must come before the flags are read: it makes the other thread's writes visible, and
  // it keeps the locals alive that the lambda refers to.
  other.join();
  return isMapFree && isMapDataFree;
}

// Holds one producer with its map data for the test, plus an optional second map data. The
// accessors hand out plain pointers that stay owned by myMap, so they must not be kept across a
// reset of its members.
class OvQOrvoMapProducerProcessTest : public ::testing::Test
{
protected:
  // Clears the error text first, because processing only appends to it. After a call myErrorText
  // therefore belongs to this map alone; a test that wants to see the appending has to call
  // myMap.process itself.
  bool process(const std::string &mapText)
  {
    myErrorText.clear();
    return myMap.process(mapText, &myErrorText);
  }
  // Gives null once a test has reset myMap.mapData, and it does not follow a bind: after binding a
  // second map data this is still the first one.
  OvQMapData *mapData() { return myMap.mapData.get(); }
  TestMapProducer *producer() { return myMap.producer.get(); }

  /// A second map data for tests that load two maps; it outlives the
  /// producer of myMap.
  std::unique_ptr<OvQMapData> mySecondMapData;
  // Must stay declared after mySecondMapData. Members are destroyed in reverse order, so the
  // producer goes first and the map data it may still be bound to goes afterwards.
  ProducerWithMapData myMap;
  QString myErrorText;
};

// ---- the whole map -------------------------------------------------------------------------

TEST_F(OvQOrvoMapProducerProcessTest, SampleMapWithEverySectionFillsTheMapData)
{
  // Installed before the map is read, so that the checks at the end for absent messages cover the
  // whole load.
  QtMessageCapture capture;
  // An assertion rather than an expectation: the checks below dereference what the map should have
  // produced, so there is no point in going on without it.
  ASSERT_TRUE(process(sampleMapText())) << myErrorText.toStdString();
  EXPECT_EQ(myErrorText, QString());
  EXPECT_EQ(producer()->getErrorLines(), QStringList());
  EXPECT_TRUE(mapData()->isInitialized());

  // Scans: the default scan's bounds are the union of its points and lines,
  // the sonar's its points alone; each scan keeps its own resolution.
  EXPECT_EQ(mapData()->scanTypeList(), QStringList({"SickLaser", "Sonar"}));
  // The name shown to the user can differ from the scan type: SickLaser is displayed as Laser,
  // while Sonar is displayed unchanged.
  EXPECT_EQ(mapData()->toScanTypeDisplay("SickLaser"), QStringLiteral("Laser"));
  EXPECT_EQ(mapData()->toScanTypeDisplay("Sonar"), QStringLiteral("Sonar"));
  EXPECT_EQ(mapData()->minPos("SickLaser"), QPoint(-1000, -2000));
  EXPECT_EQ(mapData()->maxPos("SickLaser"), QPoint(3000, 4000));
  EXPECT_EQ(mapData()->minPos("Sonar"), QPoint(10, 20));
  EXPECT_EQ(mapData()->maxPos("Sonar"), QPoint(30, 40));
  EXPECT_EQ(mapData()->pointCount("SickLaser"), 3);
  EXPECT_EQ(mapData()->points("SickLaser"), QPolygon({QPoint(-1000, -2000), QPoint(3000, 4000), QPoint(0, 0)}));
  EXPECT_EQ(mapData()->pointCount("Sonar"), 2);
  EXPECT_EQ(mapData()->resolution("SickLaser"), 100);
  EXPECT_EQ(mapData()->resolution("Sonar"), 0);
  EXPECT_EQ(mapData()->lineCount("SickLaser"), 2);
  // The lines of a scan are reachable as ordinary active objects of type DataLine, in the order of
  // the map, which is why the first one can be checked by position.
  const QList<OvQCoordDataSubject *> dataLines = mapData()->objects(QStringLiteral("DataLine"), true);
  ASSERT_EQ(dataLines.size(), 2);
  auto *firstLine = qobject_cast<OvQLineData *>(dataLines.at(0));
  ASSERT_NE(firstLine, nullptr);
  EXPECT_EQ(firstLine->startPoint(), QPoint(-500, -500));
  EXPECT_EQ(firstLine->endPoint(), QPoint(2500, 2500));

  // Objects of every shape.
  auto *goal = qobject_cast<OvQPoseData *>(findObject(mapData(), "Goal", "Goal1"));
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(QPoint(goal->x(), goal->y()), QPoint(1000, 2000));
  EXPECT_DOUBLE_EQ(goal->th(), 90.0);
  EXPECT_EQ(goal->description(), QStringLiteral("front door"));
  auto *pick = qobject_cast<OvQPoseData *>(findObject(mapData(), "Pick", "Pick1"));
  ASSERT_NE(pick, nullptr);
  EXPECT_TRUE(pick->hasHeading());
  EXPECT_NE(findObject(mapData(), "Dock", "Dock1"), nullptr);
  EXPECT_NE(findObject(mapData(), "Spot", "Spot1"), nullptr);
  auto *line = qobject_cast<OvQLineData *>(findObject(mapData(), "ForbiddenLine", "Line1"));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->endPoint(), QPoint(500, 500));
  EXPECT_TRUE(line->isInitialized());
  auto *area = qobject_cast<OvQRectData *>(findObject(mapData(), "ForbiddenArea", "Area1"));
  ASSERT_NE(area, nullptr);
  EXPECT_DOUBLE_EQ(area->rotation(), 45.0);
  // HomePoint and HomeArea are the types the map data uses for RobotHome objects, so they have to
  // be looked up under these names and not under the one in the map text.
  auto *homePoint = qobject_cast<OvQPoseData *>(findObject(mapData(), "HomePoint", "Home1"));
  ASSERT_NE(homePoint, nullptr);
  EXPECT_EQ(QPoint(homePoint->x(), homePoint->y()), QPoint(10, 20));
  EXPECT_DOUBLE_EQ(homePoint->th(), 30.0);
  EXPECT_NE(qobject_cast<OvQRectData *>(findObject(mapData(), "HomeArea", "HomeZone")), nullptr);

  // The inactive section: its type is registered inactive and its objects
  // are kept apart from the active ones.
  EXPECT_FALSE(mapData()->getPrototypeMgr()->isActive(QStringLiteral("Retired")));
  EXPECT_TRUE(mapData()->getPrototypeMgr()->isActive(QStringLiteral("Pick")));
  EXPECT_NE(findObject(mapData(), "Goal", "OldGoal", false), nullptr);
  EXPECT_EQ(findObject(mapData(), "Goal", "OldGoal", true), nullptr);
  EXPECT_NE(findObject(mapData(), "Retired", "Old1", false), nullptr);

  // Tasks, routes, macros and the lists of objects.
  EXPECT_EQ(taskNames(mapData()->taskList(OvQMapData::MASTER_TASK_LIST)),
            QStringList({"announce", "gotoCarefully"}));
  // The list has to be marked as initialized as well as filled; the same holds for the route and
  // schedule task lists checked next.
  EXPECT_TRUE(mapData()->taskList(OvQMapData::MASTER_TASK_LIST)->isInitialized());
  EXPECT_TRUE(mapData()->taskList(OvQMapData::ROUTE_LIST)->isInitialized());
  // Looks for one name rather than comparing the whole list, so further schedulable tasks would
  // not disturb the test.
  EXPECT_TRUE(taskNames(mapData()->taskList(OvQMapData::SCHEDULE_TASK_LIST)).contains(QStringLiteral("report")));
  EXPECT_TRUE(mapData()->taskList(OvQMapData::SCHEDULE_TASK_LIST)->isInitialized());

  OvQTaskData *tour = findTask(mapData(), OvQMapData::ROUTE_LIST, "Tour");
  ASSERT_NE(tour, nullptr);
  // List 0 of a route holds its steps. The second step carries the name of the macro it refers to,
  // so the name alone does not show whether it is a reference or the macro; the cast below does.
  EXPECT_EQ(taskNames(tour->taskList(0)), QStringList({"gotoCarefully", "Greet"}));
  OvQMacroTaskData *greet =
      dynamic_cast<OvQMacroTaskData *>(findTask(mapData(), OvQMapData::MACRO_TASK_LIST, "Greet"));
  ASSERT_NE(greet, nullptr);
  auto *greetRef = dynamic_cast<OvQMacroRefTaskData *>(tour->taskList(0)->taskAt(1));
  ASSERT_NE(greetRef, nullptr);
  EXPECT_EQ(greetRef->refTask(), greet);
  EXPECT_EQ(taskNames(greet->taskList(0)), QStringList({"announce"}));
  EXPECT_EQ(firstStringParam(greet->taskList(0)->taskAt(0)), "welcome");

  OvQTaskData *everyBefore = findTask(mapData(), OvQMapData::SPECIAL_TASK_LIST, "_everyBefore");
  ASSERT_NE(everyBefore, nullptr);
  EXPECT_EQ(firstStringParam(everyBefore->taskList(0)->taskAt(0)), "every goal");
  OvQCoordDataSubject *spot = findObject(mapData(), "Spot", "Spot1");
  // The lists of an object are addressed by index, and the index is found from the id. The
  // assertion on the sign comes before the index is used, since an unknown id must not be passed
  // on to taskList.
  const int arrive = spot->taskListIndex(QStringLiteral("Arrive"));
  ASSERT_GE(arrive, 0);
  ASSERT_NE(spot->taskList(arrive), nullptr);
  EXPECT_EQ(firstStringParam(spot->taskList(arrive)->taskAt(0)), "arrived");

  // Schedules.
  OvQTaskData *weekdays = findTask(mapData(), OvQMapData::DAILY_SCHEDULE_LIST, "Weekdays");
  ASSERT_NE(weekdays, nullptr);
  EXPECT_EQ(weekdays->taskList(0)->count(), 3);
  auto *xmas = dynamic_cast<OvQScheduleData *>(findTask(mapData(), OvQMapData::HOLIDAY_SCHEDULE_LIST, "Xmas"));
  ASSERT_NE(xmas, nullptr);
  EXPECT_EQ(xmas->date(), QDate(2007, 12, 25));
  EXPECT_NE(findTask(mapData(), OvQMapData::SAVED_SCHEDULE_LIST, "Spare"), nullptr);

  // Meta and object parameters.
  EXPECT_TRUE(mapData()->isFeatureSupported(QStringLiteral("Schedules")));
  EXPECT_DOUBLE_EQ(mapData()->defaultRotation(), 90.0);
  // The parameters are attached to the same object that was found by type and name above, so they
  // are read from that pointer.
  ASSERT_NE(pick->params(), nullptr);
  ASSERT_EQ(pick->params()->size(), 1u);
  EXPECT_EQ(pick->params()->front().getInt(), 700);

  // The parsers stay for the write path, one per keyword.
  EXPECT_NE(producer()->findInfoParser(QStringLiteral("SchedInfo"), QStringLiteral("GroupRoute")), nullptr);
  EXPECT_NE(producer()->findInfoParser(QStringLiteral("VivazInfo"), QStringLiteral("Params")), nullptr);
  // Arrive is not a fixed keyword but a task list id declared by an object type. Its parser
  // therefore has to be the one that reads into the lists of objects.
  EXPECT_NE(dynamic_cast<OvQRouteInfoCoordTaskList *>(
                producer()->findInfoParser(QStringLiteral("RouteInfo"), QStringLiteral("Arrive"))),
            nullptr);

  // The prefix stops at the bracket, so it matches the "ignored" and the "failed on" form of the
  // warning for whichever section.
  EXPECT_FALSE(capture.contains(QStringLiteral("OvQOrvoMapProducer::processInfoLines(")));
  EXPECT_FALSE(capture.contains(QStringLiteral("ASSERT:")));
}

TEST_F(OvQOrvoMapProducerProcessTest, ProcessingTheSameMapAgainGivesTheSameResult)
{
  ASSERT_TRUE(process(sampleMapText())) << myErrorText.toStdString();
  // Taken before the producer is bound elsewhere, so it can serve twice: as the expected result of
  // the second load and as proof that the first map data was not changed by it.
  const QStringList firstRoutes = taskNames(mapData()->taskList(OvQMapData::ROUTE_LIST));

  // A fresh map data for the second load: the registry is refilled for it.
  mySecondMapData = std::make_unique<OvQMapData>(OvQMapId(QStringLiteral("second.map")));
  OvQMapData *second = mySecondMapData.get();
  // Only the target changes. The producer still holds the map that was loaded before, so
  // processMap can read it again without a new text.
  producer()->bind(second);
  QString errorText;
  EXPECT_TRUE(producer()->processMap(&errorText)) << errorText.toStdString();
  EXPECT_EQ(taskNames(second->taskList(OvQMapData::ROUTE_LIST)), firstRoutes);
  // The first map data must keep its routes: refilling the parsers for the second one may not add
  // to or empty the lists of the first.
  EXPECT_EQ(taskNames(mapData()->taskList(OvQMapData::ROUTE_LIST)), firstRoutes);
}

// ---- errors ----------------------------------------------------------------------------------

struct ErrorCase
{
  // Shown through SCOPED_TRACE with each failure, as the cases share one test body.
  const char *label;
  // Placed in the header by mapWith, so each line needs its trailing newline.
  std::string headerLines;
  // Independent of errorText: a section may report its message and still let the map succeed, as
  // SchedInfo does, and an inactive object may fail the map without any text.
  bool result;
  // Compared as a whole, so an extra message, or messages in another order, fails the case.
  std::string errorText;
  /// The expected error lines; an entry "@name" stands for the text of the
  /// map object of that name (active, else inactive).
  std::vector<std::string> errorLines;
  // Each entry needs to occur somewhere in the captured messages; additional messages are not an
  // error.
  std::vector<std::string> qtMessages;
  // Looked for in the program log, which is captured separately from the Qt messages.
  std::vector<std::string> logLines;
  // Text that must not occur. It shows, for example, that a RouteInfo line which fell back to the
  // default parser was not also counted as ignored.
  std::vector<std::string> absentQtMessages;
};

// The table pins down which sections decide the result. A bad TaskInfo line or a refused active
// object makes processing return false, while bad SchedInfo, MetaInfo or VivazInfo lines add their
// message and leave the result true. A refused inactive object is the odd one: the result is false
// and its line is listed, but the text stays empty.
std::vector<ErrorCase> errorCases()
{
  // The four braced lists of each entry are error lines, Qt messages, log lines and absent
  // messages, in that order. Two cases are worth tracing. With t1, t1, Bogus, t2 the second t1
  // fails because the name is taken, Bogus has no parser, and t2 is still read, so two lines are
  // listed. In the case on section order the text starts with VivazInfo and ends with the Teapot
  // object, yet the messages and lines begin with MapInfo and the object: the producer's order
  // counts, not the text's.
  return {
      {"TaskInfo keyword without a parser fails the map",
       "TaskInfo: Bogus \"x\"\n", false, TASK_INFO_MESSAGE, {"TaskInfo: Bogus \"x\""},
       {"OvQOrvoMapProducer::processInfoLines(TaskInfo) ignored \"Bogus \"x\"\""}, {}, {}},
      {"SchedInfo keyword without a parser reports only its section",
       "SchedInfo: Bogus \"x\"\n", true, SCHED_INFO_MESSAGE, {"SchedInfo: Bogus \"x\""},
       {"OvQOrvoMapProducer::processInfoLines(SchedInfo) ignored \"Bogus \"x\"\""}, {}, {}},
      {"RouteInfo keyword without a parser goes to the default parser",
       "RouteInfo: Bogus \"x\"\n", true, "", {},
       {"OvQOrvoMapProducer::findInfoParser() returning default parser for RouteInfo Bogus"}, {},
       {"processInfoLines(RouteInfo)"}},
      {"a failed and an ignored line are recorded, the good ones around them are not",
       "TaskInfo: TaskDesc \"Name=t1\"\nTaskInfo: TaskDesc \"Name=t1\"\nTaskInfo: Bogus\n"
       "TaskInfo: TaskDesc \"Name=t2\"\n",
       false, TASK_INFO_MESSAGE, {"TaskInfo: TaskDesc \"Name=t1\"", "TaskInfo: Bogus"},
       {"OvQOrvoMapProducer::processInfoLines(TaskInfo) failed on \"TaskDesc \"Name=t1\"\"",
        "OvQOrvoMapProducer::processInfoLines(TaskInfo) ignored \"Bogus\""},
       {}, {}},
      {"MapInfo failure fails the map, inactive MapInfo failure only reports",
       "MapInfo: GoalType \"Desc=no name\"\n_MapInfo: GoalType \"Desc=no name either\"\n", false,
       std::string(MAP_INFO_MESSAGE) + INACTIVE_MAP_INFO_MESSAGE,
       {"MapInfo: GoalType \"Desc=no name\"", "_MapInfo: GoalType \"Desc=no name either\""}, {}, {},
       {}},
      {"MetaInfo and VivazInfo failures only report",
       "MetaInfo: Feature \"Name=\"\nVivazInfo: Params \"Nobody\" 1\n", true,
       std::string(META_INFO_MESSAGE) + VIVAZ_INFO_MESSAGE,
       {"MetaInfo: Feature \"Name=\"", "VivazInfo: Params \"Nobody\" 1"}, {}, {}, {}},
      {"sections report in the order of the table",
       std::string("VivazInfo: Params \"Nobody\" 1\nSchedInfo: Bogus\nRouteInfo: Task \"nothing\"\n"
                   "TaskInfo: Bogus\nMetaInfo: Feature \"Name=\"\nSchedTaskInfo: Bogus\n"
                   "_MapInfo: Bogus\nMapInfo: Bogus\nVivaz: Teapot 1 2 0.000000 \"\" ICON \"T\"\n"),
       false,
       std::string(MAP_INFO_MESSAGE) + MAP_OBJECT_MESSAGE + INACTIVE_MAP_INFO_MESSAGE +
           TASK_INFO_MESSAGE + ROUTE_INFO_MESSAGE +
           "Errors were detected in the schedule task definitions.\n" + SCHED_INFO_MESSAGE +
           META_INFO_MESSAGE + VIVAZ_INFO_MESSAGE,
       {"MapInfo: Bogus", "@T", "_MapInfo: Bogus", "TaskInfo: Bogus", "RouteInfo: Task \"nothing\"",
        "SchedTaskInfo: Bogus", "SchedInfo: Bogus", "MetaInfo: Feature \"Name=\"",
        "VivazInfo: Params \"Nobody\" 1"},
       {}, {}, {}},
      {"a type without a shape is refused with its object text",
       "Vivaz: Teapot 1 2 0.000000 \"\" ICON \"T\"\n", false, MAP_OBJECT_MESSAGE, {"@T"},
       {"OvQOrvoMapProducer::processMapObject() could not find shape for Teapot",
        "OvQOrvoMapProducer::processMap(shop.map) error processing inactive map objects"},
       {}, {}},
      {"a line type written with a heading finds no prototype in its creator",
       "Vivaz: ForbiddenLineWithHeading 0 0 0.000000 \"\" ICON \"L\" 0 0 5 5\n", false,
       MAP_OBJECT_MESSAGE, {"@L"}, {"ASSERT: \"lineData != NULL\""},
       {"Map object ForbiddenLineWithHeading L could not be created because there is no prototype; "
        "probably a MapInfo error"},
       {}},
      {"a rect without its corners becomes an empty area at its pose",
       "Vivaz: ForbiddenArea 100 200 30.000000 \"\" ICON \"A1\"\n", false, MAP_OBJECT_MESSAGE,
       {"@A1"}, {"ASSERT: \"mapObject->hasFromTo()\""},
       {"Map object ForbiddenArea A1 is missing an endpoint; creating empty area at (100, 200)"}, {}},
      {"an inactive object without a prototype fails the map without a message",
       "_Vivaz: Teapot 1 2 0.000000 \"\" ICON \"T\"\n", false, "", {"@T"},
       {"OvQOrvoMapProducer::processMapObject() could not find shape for Teapot",
        "OvQOrvoMapProducer::processMap(shop.map) error processing inactive map objects"},
       {}, {}},
  };
}

// Runs every entry of the table through the same checks, including those that hold for successful
// and failed maps alike: the map data is initialized afterwards and both locks are free.
TEST_F(OvQOrvoMapProducerProcessTest, FailuresGiveTheSectionMessagesAndListTheFailingLines)
{
  for (const ErrorCase &c : errorCases())
  {
    SCOPED_TRACE(c.label);
    // A producer and map data of its own for each case, so error lines, types and tasks of one
    // case cannot influence the next. The fixture's own pair stays unused here.
    ProducerWithMapData map;
    // Both captures have to exist before process is called, and they end with the loop pass, so a
    // case sees its own messages and not those of its predecessor.
    QtMessageCapture capture;
    LogCapture log(OvLog::Normal);
    QString errorText;
    EXPECT_EQ(map.process(mapWith(c.headerLines), &errorText), c.result);
    EXPECT_EQ(errorText.toStdString(), c.errorText);

    QStringList expectedLines;
    for (const std::string &line : c.errorLines)
    {
      // An entry such as "@T" cannot be spelled out in the table, because it stands for the text
      // the object itself produces. Other entries are taken literally.
      if (line[0] != '@')
      {
        expectedLines << QString::fromStdString(line);
        continue;
      }
      const std::string name = line.substr(1);
      // The active objects are asked first, so if a name occurred on both sides the active object
      // would be meant. Names in a case should therefore be unique.
      OvMapObject *object = map.producer->orvoMap()->findMapObject(name.c_str());
      if (object == nullptr)
        object = map.producer->orvoMap()->getInactiveObjects()->findMapObject(name.c_str());
      // Stops the whole test, including the remaining cases, since the object is dereferenced
      // next.
      ASSERT_NE(object, nullptr) << name;
      expectedLines << QString::fromLatin1(object->toString());
    }
    // Comparing the complete lists checks order and number too, and so proves that the good lines
    // around a bad one were not recorded.
    EXPECT_EQ(map.producer->getErrorLines(), expectedLines);
    for (const std::string &message : c.qtMessages)
      EXPECT_TRUE(capture.contains(QString::fromStdString(message))) << message;
    for (const std::string &message : c.absentQtMessages)
      EXPECT_FALSE(capture.contains(QString::fromStdString(message))) << message;
    for (const std::string &line : c.logLines)
      EXPECT_TRUE(log.contains(line)) << line;
    // Failing lines do not leave the map data half finished: it is marked as initialized even when
    // the map as a whole is refused.
    EXPECT_TRUE(map.mapData->isInitialized());
    // Checked after every case because an early way out on an error could otherwise leave a lock
    // behind and block the next user of the map.
    EXPECT_TRUE(areLocksFree(map.producer->orvoMap(), map.mapData.get()));
  }
}

TEST_F(OvQOrvoMapProducerProcessTest, InfoLinesWithoutWordsAreSkippedAndTheOthersReported)
{
  // No list at all means the map had no lines for the section, which counts as success.
  EXPECT_TRUE(producer()->processInfoLines(QStringLiteral("TaskInfo"), nullptr));

  // A builder to which no words were added; it stands for an info line with no keyword to look up.
  OvArgumentBuilder empty(512, '\0');
  std::unique_ptr<OvArgumentBuilder> bogus = producerLine("Bogus \"two words\"");
  std::unique_ptr<OvArgumentBuilder> other = producerLine("Other");
  // The list only borrows its entries. The null entry and the empty one have to be stepped over so
  // that the bogus line after them is reached.
  std::list<OvArgumentBuilder *> lines = {nullptr, &empty, bogus.get()};
  QtMessageCapture capture;
  // The result is false because of the bogus line alone; neither the null nor the empty entry adds
  // an error line or a warning.
  EXPECT_FALSE(producer()->processInfoLines(QStringLiteral("TaskInfo"), &lines));
  std::list<OvArgumentBuilder *> unnamed = {other.get()};
  // An empty section name is handled like any other: the error line becomes ": Other", with the
  // colon but nothing in front of it.
  EXPECT_FALSE(producer()->processInfoLines(QString(), &unnamed));

  // Holds the lines of both calls, so processInfoLines adds to the list and does not start it
  // afresh. That is left to the processing of a whole map.
  EXPECT_EQ(producer()->getErrorLines(), QStringList({"TaskInfo: Bogus \"two words\"", ": Other"}));
  // The whole list of warnings is compared: two messages for four entries show that the skipped
  // ones were passed over silently.
  EXPECT_EQ(capture.messages(QtWarningMsg),
            QStringList({"OvQOrvoMapProducer::processInfoLines(TaskInfo) ignored \"Bogus \"two words\"\"",
                         "OvQOrvoMapProducer::processInfoLines() ignored \"Other\""}));
}

TEST_F(OvQOrvoMapProducerProcessTest, TheErrorLinesAreThoseOfTheLastMapOnly)
{
  ASSERT_FALSE(process(mapWith("TaskInfo: Bogus\n")));
  EXPECT_EQ(producer()->getErrorLines(), QStringList({"TaskInfo: Bogus"}));
  EXPECT_TRUE(process(mapWith("")));
  // The list is emptied by the producer when it reads the next map. The fixture clears the error
  // text, but it does nothing to the error lines.
  EXPECT_EQ(producer()->getErrorLines(), QStringList());
  EXPECT_EQ(myErrorText, QString());
}

TEST_F(OvQOrvoMapProducerProcessTest, TheErrorTextIsAppendedToAndNeverCleared)
{
  myErrorText = QStringLiteral("before\n");
  // Calls myMap.process directly, because the fixture's own process would wipe the text set just
  // above.
  EXPECT_FALSE(myMap.process(mapWith("TaskInfo: Bogus\n"), &myErrorText));
  EXPECT_EQ(myErrorText.toStdString(), std::string("before\n") + TASK_INFO_MESSAGE);
}

TEST_F(OvQOrvoMapProducerProcessTest, ObjectsWrittenWithAHeadingArePosesOfTheirType)
{
  // Covers the three ways to come by a heading: a type that was not declared in this text (Dock),
  // one whose heading is optional (Pick) and one that requires it (Fixed). The suffix WithHeading
  // belongs to the way an object is written and is removed to find its type.
  ASSERT_TRUE(process(mapWith("MapInfo: GoalType \"Name=Goal\"\n"
                              "MapInfo: GoalType \"Name=Pick\" \"Heading=Optional\"\n"
                              "MapInfo: GoalType \"Name=Fixed\" \"Heading=Required\"\n"
                              "Vivaz: DockWithHeading 1 2 10.000000 \"\" ICON \"D1\"\n"
                              "Vivaz: PickWithHeading 10 20 45.000000 \"\" ICON \"P1\"\n"
                              "Vivaz: Pick 30 40 0.000000 \"\" ICON \"P2\"\n"
                              "Vivaz: Fixed 50 60 90.000000 \"\" ICON \"F1\"\n")))
      << myErrorText.toStdString();

  auto *dock = qobject_cast<OvQPoseData *>(findObject(mapData(), "Dock", "D1"));
  ASSERT_NE(dock, nullptr);
  EXPECT_EQ(dock->type(), QStringLiteral("Dock"));
  EXPECT_DOUBLE_EQ(dock->th(), 10.0);
  // The written name must not survive as a type of its own; otherwise the dock would be hidden
  // from everyone who asks for docks.
  EXPECT_EQ(findObject(mapData(), "DockWithHeading", "D1"), nullptr);

  // An optional heading is had exactly by the objects written with one.
  auto *withHeading = qobject_cast<OvQPoseData *>(findObject(mapData(), "Pick", "P1"));
  auto *withoutHeading = qobject_cast<OvQPoseData *>(findObject(mapData(), "Pick", "P2"));
  ASSERT_NE(withHeading, nullptr);
  ASSERT_NE(withoutHeading, nullptr);
  // The mode comes from the type and is the same for both picks. Whether a heading is present is
  // kept per object: P1 was written with the suffix and has 45 degrees, P2 was written without it
  // and has none.
  EXPECT_EQ(withHeading->headingMode(), OvQPoseData::HEADING_OPTIONAL);
  EXPECT_EQ(withHeading->type(), QStringLiteral("Pick"));
  EXPECT_TRUE(withHeading->hasHeading());
  EXPECT_DOUBLE_EQ(withHeading->th(), 45.0);
  EXPECT_FALSE(withoutHeading->hasHeading());
  EXPECT_EQ(QPoint(withoutHeading->x(), withoutHeading->y()), QPoint(30, 40));

  // A required heading is the type's, whatever the object was written with.
  auto *fixed = qobject_cast<OvQPoseData *>(findObject(mapData(), "Fixed", "F1"));
  ASSERT_NE(fixed, nullptr);
  // F1 was written without the suffix, just like P2, but its type requires a heading, so the 90
  // degrees in its line count.
  EXPECT_EQ(fixed->headingMode(), OvQPoseData::HEADING_ALWAYS);
  EXPECT_DOUBLE_EQ(fixed->th(), 90.0);
}

TEST_F(OvQOrvoMapProducerProcessTest, RobotHomeIsAPointWithoutExtentAndAnAreaWithOne)
{
  // The same written type leads to two kinds of object. Home1 has no corner values and becomes a
  // point; Zone carries four, -50 -60 70 80, and becomes an area. The third line repeats the point
  // on the inactive side.
  ASSERT_TRUE(process(mapWith("Vivaz: RobotHome 10 20 30.000000 \"at rest\" ICON \"Home1\"\n"
                              "Vivaz: RobotHome 0 0 15.000000 \"\" ICON \"Zone\" -50 -60 70 80\n"
                              "_Vivaz: RobotHome 1 2 0.000000 \"\" ICON \"OldHome\"\n")))
      << myErrorText.toStdString();

  auto *point = qobject_cast<OvQPoseData *>(findObject(mapData(), "HomePoint", "Home1"));
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->type(), QStringLiteral("HomePoint"));
  EXPECT_EQ(QPoint(point->x(), point->y()), QPoint(10, 20));
  EXPECT_DOUBLE_EQ(point->th(), 30.0);
  EXPECT_EQ(point->description(), QStringLiteral("at rest"));
  EXPECT_TRUE(point->isInitialized());

  auto *area = qobject_cast<OvQRectData *>(findObject(mapData(), "HomeArea", "Zone"));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->type(), QStringLiteral("HomeArea"));
  // For an area the heading value of the line is its rotation.
  EXPECT_DOUBLE_EQ(area->rotation(), 15.0);
  EXPECT_TRUE(area->isInitialized());

  // The change of type from RobotHome to HomePoint applies to inactive objects too, and the object
  // must not turn up among the active ones.
  EXPECT_NE(findObject(mapData(), "HomePoint", "OldHome", false), nullptr);
  EXPECT_EQ(findObject(mapData(), "HomePoint", "OldHome", true), nullptr);
}

TEST_F(OvQOrvoMapProducerProcessTest, ARectWithoutCornersIsStillAddedAtItsPose)
{
  // Processing fails because both objects lack their extent, yet the objects are created all the
  // same. The checks below would otherwise find nothing to look at.
  EXPECT_FALSE(process(mapWith("Vivaz: ForbiddenArea 100 200 30.000000 \"\" ICON \"A1\"\n"
                               "Vivaz: ForbiddenLine 7 8 0.000000 \"\" ICON \"L1\"\n")));
  auto *area = qobject_cast<OvQRectData *>(findObject(mapData(), "ForbiddenArea", "A1"));
  ASSERT_NE(area, nullptr);
  // The corners are the pose, in the frame of the rect's rotation.
  const OvQ::DoubleRect local = area->localRect();
  // The rect is held in doubles, so its corners are cast for the comparison. Left-top and
  // right-bottom are the same point, which means the area has no extent.
  EXPECT_EQ(QPoint(int(local.left), int(local.top)), QPoint(100, 200));
  EXPECT_EQ(QPoint(int(local.right), int(local.bottom)), QPoint(100, 200));
  EXPECT_DOUBLE_EQ(area->rotation(), 30.0);
  auto *line = qobject_cast<OvQLineData *>(findObject(mapData(), "ForbiddenLine", "L1"));
  ASSERT_NE(line, nullptr);
  // Without a second point both ends of the line fall on its pose, (7, 8), just as the corners of
  // the area do.
  EXPECT_EQ(line->startPoint(), QPoint(7, 8));
  EXPECT_EQ(line->endPoint(), QPoint(7, 8));
  // One entry for each object: creating a replacement does not keep the line from being reported.
  EXPECT_EQ(producer()->getErrorLines().size(), 2);
}

TEST_F(OvQOrvoMapProducerProcessTest, AnObjectWithAPointBeyondTheRangeOfMapCoordinatesIsRefused)
{
  struct Case
  {
    const char *objectLine;
    // The type under which the object would be found in the map data. It can differ from the one
    // in the line: RobotHome is looked for as HomePoint or HomeArea.
    const char *type;
    const char *name;
    // Here the type is the written one, since that is what the log message names.
    const char *logText;
  };
  // Map coordinates are ints, so -2147483649 is refused for being one below the smallest value, as
  // are much larger numbers and -INF. The points tested are those that the kind of object uses:
  // the pose of goals and docks, the corners of lines and areas. The area at 4000000000 has no
  // corners, so its pose would have to serve as both and is therefore checked.
  const Case cases[] = {
      {"Vivaz: Goal 3000000000 0 0.000000 \"\" ICON \"G\"\n", "Goal", "G",
       "Map object Goal G could not be created because its point (3e+09, 0) lies beyond"},
      {"Vivaz: Goal 0 -2147483649 0.000000 \"\" ICON \"G\"\n", "Goal", "G", "Map object Goal G"},
      {"Vivaz: Dock 1e300 0 0.000000 \"\" ICON \"D\"\n", "Dock", "D", "Map object Dock D"},
      {"Vivaz: ForbiddenLine 0 0 0.000000 \"\" ICON \"L\" 0 0 5000000000 0\n", "ForbiddenLine", "L",
       "Map object ForbiddenLine L could not be created because its point (5e+09, 0) lies beyond"},
      {"Vivaz: ForbiddenArea 0 0 0.000000 \"\" ICON \"A\" -3000000000 0 10 10\n", "ForbiddenArea", "A",
       "Map object ForbiddenArea A"},
      {"Vivaz: ForbiddenArea 4000000000 0 0.000000 \"\" ICON \"A\"\n", "ForbiddenArea", "A",
       "Map object ForbiddenArea A"},
      {"Vivaz: RobotHome 0 3000000000 0.000000 \"\" ICON \"H\"\n", "HomePoint", "H",
       "Map object RobotHome H"},
      {"Vivaz: RobotHome 0 0 0.000000 \"\" ICON \"Z\" 0 0 10 -3000000000\n", "HomeArea", "Z",
       "Map object RobotHome Z"},
      {"_Vivaz: Goal -INF 0 0.000000 \"\" ICON \"G\"\n", "Goal", "G", "Map object Goal G"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.objectLine);
    // A new pair for each line, because the cases reuse the names G and A and a left-over object
    // would spoil the lookups.
    ProducerWithMapData map;
    LogCapture log(OvLog::Normal);
    QString errorText;
    EXPECT_FALSE(map.process(mapWith(c.objectLine), &errorText));
    // A leading underscore marks an inactive object, whose refusal makes the map fail but adds no
    // message.
    EXPECT_EQ(errorText.toStdString(), c.objectLine[0] == '_' ? "" : MAP_OBJECT_MESSAGE);
    // Unlike a rect without corners, an object out of range is not replaced by anything, so it
    // must be found neither among the active nor among the inactive objects.
    EXPECT_EQ(findObject(map.mapData.get(), c.type, c.name, true), nullptr);
    EXPECT_EQ(findObject(map.mapData.get(), c.type, c.name, false), nullptr);
    EXPECT_EQ(map.producer->getErrorLines().size(), 1);
    EXPECT_TRUE(log.contains(c.logText)) << log.text();
  }

  // The ends of the range are map coordinates; an extent that a pose kind
  // does not use is not looked at.
  ASSERT_TRUE(process(mapWith("Vivaz: Goal 2147483647 -2147483648 0.000000 \"\" ICON \"Edge\"\n"
                              "Vivaz: ForbiddenLine 9e99 9e99 0.000000 \"\" ICON \"L\" "
                              "-2147483648 0 2147483647.5 1\n")))
      << myErrorText.toStdString();
  auto *edge = qobject_cast<OvQPoseData *>(findObject(mapData(), "Goal", "Edge"));
  ASSERT_NE(edge, nullptr);
  // The largest and the smallest int are accepted, which shows that the limits themselves belong
  // to the range.
  EXPECT_EQ(QPoint(edge->x(), edge->y()), QPoint(INT_MAX, INT_MIN));
  auto *line = qobject_cast<OvQLineData *>(findObject(mapData(), "ForbiddenLine", "L"));
  ASSERT_NE(line, nullptr);
  // The line's pose of 9e99 would be far out of range, but a line with an extent takes its ends
  // from that extent, so the pose does no harm.
  EXPECT_EQ(line->startPoint(), QPoint(INT_MIN, 0));
  // The x value is written as 2147483647.5. It still counts as within the range and loses its
  // fraction, giving INT_MAX.
  EXPECT_EQ(line->endPoint(), QPoint(INT_MAX, 1));
}

TEST_F(OvQOrvoMapProducerProcessTest, ScanBoundsComeFromPointsOrLinesOrNothing)
{
  // Points only; then nothing at all in a second scan.
  ASSERT_TRUE(process("2D-Map-Ex2\nSources: SickLaser B\nMinPos: -5 -6\nMaxPos: 7 8\nNumPoints: 2\n"
                      "Resolution: 20\nBResolution: 50\nDATA\n-5 -6\n7 8\nB_DATA\n"))
      << myErrorText.toStdString();
  EXPECT_EQ(mapData()->minPos("SickLaser"), QPoint(-5, -6));
  EXPECT_EQ(mapData()->maxPos("SickLaser"), QPoint(7, 8));
  // A scan that is listed but has no points gets (0, 0) for both corners instead of undefined or
  // inverted bounds.
  EXPECT_EQ(mapData()->minPos("B"), QPoint(0, 0));
  EXPECT_EQ(mapData()->maxPos("B"), QPoint(0, 0));
  EXPECT_EQ(mapData()->pointCount("B"), 0);
  EXPECT_EQ(mapData()->resolution("SickLaser"), 20);
  // The scan's own line, BResolution, sets this value; the plain Resolution line belongs to the
  // first scan.
  EXPECT_EQ(mapData()->resolution("B"), 50);
}

TEST_F(OvQOrvoMapProducerProcessTest, AMapWithoutScansLeavesTheMapDataUntouched)
{
  // The map library always keeps a scan; a map that lists none stands in.
  class ScanlessMap : public OvMapSimple
  {
  public:
    ScanlessMap() : OvMapSimple("", nullptr, nullptr) {}
    // Replaces just the list of scan types. The rest behaves like an ordinary map, so the missing
    // scans are the one reason for the failure.
    std::list<std::string> getScanTypes() override { return {}; }
  };
  producer()->setOrvoMap(new ScanlessMap);
  // Remembered rather than assumed to be empty, as the map data may start out with scan types of
  // its own.
  const QStringList scanTypesBefore = mapData()->scanTypeList();

  QtMessageCapture capture;
  // A marker text: if it is unchanged afterwards, the refusal neither added a message nor cleared
  // the text.
  myErrorText = QStringLiteral("kept");
  EXPECT_FALSE(producer()->processMap(&myErrorText));
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"(!scanTypeList.empty())\"")));
  EXPECT_EQ(myErrorText, QStringLiteral("kept"));
  // In contrast to a map with failing lines, one without scans is refused before the map data is
  // filled, so it must not be marked as initialized.
  EXPECT_FALSE(mapData()->isInitialized());
  EXPECT_EQ(mapData()->scanTypeList(), scanTypesBefore);
  // This way out is taken early, so it needs its own check that neither lock is left behind.
  EXPECT_TRUE(areLocksFree(producer()->orvoMap(), mapData()));
}

TEST_F(OvQOrvoMapProducerProcessTest, WithoutMapOrMapDataNothingIsProcessed)
{
  QtMessageCapture capture;
  // First half: map data is bound but no map has been loaded.
  EXPECT_FALSE(producer()->processMap(&myErrorText));
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"(myMapDataPtr) && (myOrvoMap != NULL)\"")));

  ASSERT_TRUE(producer()->loadMapText(mapWith("")));
  // Second half: now a map is loaded but no map data is bound. Each half removes one of the two
  // conditions joined in the assertion.
  producer()->bind(nullptr);
  // Without this the message of the first half would still be there and the next check would pass
  // whatever happened.
  capture.clear();
  EXPECT_FALSE(producer()->processMap(&myErrorText));
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"(myMapDataPtr) && (myOrvoMap != NULL)\"")));
  // The fixture still owns this map data although the producer was unbound from it, so it can be
  // asked whether anything was written to it.
  EXPECT_FALSE(mapData()->isInitialized());
  EXPECT_EQ(myErrorText, QString());
}

TEST_F(OvQOrvoMapProducerProcessTest, UnrecognisedLinesOfTheMapAreKeptInOrder)
{
  ASSERT_TRUE(process(mapWith("UnknownKeyword: a b c\nAnother: d\n"))) << myErrorText.toStdString();
  // A line whose first word is no known section is not an error. It is kept word for word, in
  // contrast to an unknown keyword inside a section such as TaskInfo, which fails.
  EXPECT_EQ(mapData()->remainderLines(), QStringList({"UnknownKeyword: a b c", "Another: d"}));
}

// ---- RouteInfo -------------------------------------------------------------------------------

TEST_F(OvQOrvoMapProducerProcessTest, RouteInfoSectionIsReadWithEveryReferenceResolved)
{
  // The order of the lines is the point of this text. Shared is referred to three times before its
  // Macro line, and Inner once. Leave is read before Arrive although the type declares them the
  // other way round. The goal and the spot stand at the very end, but the RouteInfo lines can use
  // them because objects are handled before that section.
  const std::string header =
      std::string("MapInfo: LocationType \"Name=Spot\" \"TaskListCount=2\" \"TaskListIds=Arrive|Leave\" "
                  "\"TaskListLabels=On arrival|On leaving\"\n") +
      MASTER_TASK_LINES +
      "RouteInfo: EveryBefore \"_everyBefore\"\n"
      "RouteInfo: Task \"announce\" \"before\"\n"
      "RouteInfo: EveryAfter \"_everyAfter\"\n"
      "RouteInfo: MacroTask \"Shared\"\n"
      "RouteInfo: Leave \"Spot1\"\n"
      "RouteInfo: Task \"announce\" \"bye\"\n"
      "RouteInfo: Arrive \"Spot1\"\n"
      "RouteInfo: MacroTask \"Shared\"\n"
      "RouteInfo: Route \"Tour\"\n"
      "RouteInfo: GoalTask \"gotoCarefully\" \"Goal1\"\n"
      "RouteInfo: _goalBefore \"Goal1\"\n"
      "RouteInfo: _goto \"Goal1\"\n"
      "RouteInfo: MacroTask \"Shared\"\n"
      "RouteInfo: Task \"announce\"\n"
      "RouteInfo: Macro \"Shared\"\n"
      "RouteInfo: Task \"announce\" \"shared\"\n"
      "RouteInfo: MacroTask \"Inner\"\n"
      "RouteInfo: Macro \"Inner\"\n"
      "RouteInfo: Task \"announce\" \"inner\"\n"
      "Vivaz: Goal 1000 2000 90.000000 \"\" ICON \"Goal1\"\n"
      "Vivaz: Spot 100 100 0.000000 \"\" ICON \"Spot1\"\n";
  QtMessageCapture capture;
  ASSERT_TRUE(process(mapWith(header))) << myErrorText.toStdString();
  EXPECT_EQ(producer()->getErrorLines(), QStringList());

  OvQMacroTaskData *shared =
      dynamic_cast<OvQMacroTaskData *>(findTask(mapData(), OvQMapData::MACRO_TASK_LIST, "Shared"));
  OvQMacroTaskData *inner =
      dynamic_cast<OvQMacroTaskData *>(findTask(mapData(), OvQMapData::MACRO_TASK_LIST, "Inner"));
  ASSERT_NE(shared, nullptr);
  ASSERT_NE(inner, nullptr);
  // The reference to Inner was read while Inner was still unknown, and it kept its place after the
  // announce task.
  EXPECT_EQ(taskNames(shared->taskList(0)), QStringList({"announce", "Inner"}));

  // Every reference made before its macro was read points at the macro.
  std::vector<OvQMacroRefTaskData *> refs;
  // Accepts a null list, which adds nothing, and passes over tasks that are not references. It
  // does not follow a reference into its macro, so the number collected depends only on the lists
  // handed in.
  auto collectRefs = [&refs](OvQTaskListData *list) {
    for (int i = 0; list != nullptr && i < list->count(); ++i)
      if (auto *ref = dynamic_cast<OvQMacroRefTaskData *>(list->taskAt(i)))
        refs.push_back(ref);
  };
  OvQTaskData *everyAfter = findTask(mapData(), OvQMapData::SPECIAL_TASK_LIST, "_everyAfter");
  ASSERT_NE(everyAfter, nullptr);
  // The four lists are collected in this order on purpose: the first three references name Shared,
  // and the one from Shared itself comes last and names Inner. The loop below relies on those
  // positions.
  collectRefs(everyAfter->taskList(0));
  OvQCoordDataSubject *spot = findObject(mapData(), "Spot", "Spot1");
  ASSERT_NE(spot, nullptr);
  collectRefs(spot->taskList(spot->taskListIndex(QStringLiteral("Arrive"))));
  OvQTaskData *tour = findTask(mapData(), OvQMapData::ROUTE_LIST, "Tour");
  ASSERT_NE(tour, nullptr);
  collectRefs(tour->taskList(0));
  collectRefs(shared->taskList(0));
  // Has to hold before the entries are used by index.
  ASSERT_EQ(refs.size(), 4u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(refs[i]->refTask(), shared) << i;
  EXPECT_EQ(refs[3]->refTask(), inner);

  // The object's second list holds its own task.
  OvQTaskListData *leave = spot->taskList(spot->taskListIndex(QStringLiteral("Leave")));
  ASSERT_NE(leave, nullptr);
  // Written before the Arrive lines, this task must still be in the Leave list: the id decides on
  // the list, not the order of the lines.
  EXPECT_EQ(firstStringParam(leave->taskAt(0)), "bye");

  // The goal task is bound to its goal; the list its attribute line names
  // is enabled.
  EXPECT_EQ(taskNames(tour->taskList(0)), QStringList({"gotoCarefully", "Shared", "announce"}));
  auto *goalTask = dynamic_cast<OvQGoalTaskData *>(tour->taskList(0)->taskAt(0));
  ASSERT_NE(goalTask, nullptr);
  // The name Goal1 in the line was turned into the object itself; the pointer must be the one the
  // map data holds.
  EXPECT_EQ(goalTask->goalData(), findObject(mapData(), "Goal", "Goal1"));
  EXPECT_TRUE(goalTask->isTaskListEnabled(1));
  // A task line without values keeps the master's.
  EXPECT_EQ(firstStringParam(tour->taskList(0)->taskAt(2)), "hello");
  EXPECT_EQ(firstStringParam(findTask(mapData(), OvQMapData::SPECIAL_TASK_LIST, "_everyBefore")
                                 ->taskList(0)
                                 ->taskAt(0)),
            "before");
  EXPECT_FALSE(capture.contains(QStringLiteral("ASSERT:")));
}

TEST_F(OvQOrvoMapProducerProcessTest, MissingMacrosAndGoalsAndMacroCyclesAreRefusedAndTheRestIsRead)
{
  // Puts one of each fault among good lines: a macro that is never defined (Nowhere), an unknown
  // goal, a cycle over two macros (Ping and Pong) and a macro naming itself. The announce task in
  // the route and the SchedInfo and MetaInfo lines at the end are there to show that reading goes
  // on after each of them.
  const std::string header =
      std::string(MASTER_TASK_LINES) +
      "RouteInfo: Route \"Tour\"\n"
      "RouteInfo: MacroTask \"Nowhere\"\n"
      "RouteInfo: GoalTask \"gotoCarefully\" \"NoSuchGoal\"\n"
      "RouteInfo: MacroTask \"Ping\"\n"
      "RouteInfo: Task \"announce\" \"still read\"\n"
      "RouteInfo: Macro \"Ping\"\n"
      "RouteInfo: MacroTask \"Pong\"\n"
      "RouteInfo: Macro \"Pong\"\n"
      "RouteInfo: MacroTask \"Ping\"\n"
      "RouteInfo: Macro \"Self\"\n"
      "RouteInfo: MacroTask \"Self\"\n"
      "SchedInfo: Current \"Weekdays\"\n"
      "SchedInfo: Route \"Tour\" 08:05 60\n"
      "MetaInfo: Feature \"Name=Schedules\"\n";
  QtMessageCapture capture;
  LogCapture log(OvLog::Normal);
  EXPECT_FALSE(process(mapWith(header)));
  // Holds the message of the RouteInfo section and nothing else, so its faults did not spread to
  // the sections that follow.
  EXPECT_EQ(myErrorText.toStdString(), ROUTE_INFO_MESSAGE);
  // Asks for this one line instead of comparing the list, which leaves open what else is recorded
  // for the macros.
  EXPECT_TRUE(producer()->getErrorLines().contains(
      QStringLiteral("RouteInfo: GoalTask \"gotoCarefully\" \"NoSuchGoal\"")));
  EXPECT_TRUE(capture.contains(
      QStringLiteral("OvQRouteInfoGoalTask::polishTask(gotoCarefully) cannot find goal NoSuchGoal")));

  // The reference to a macro that never comes is gone, named in the log.
  OvQTaskData *tour = findTask(mapData(), OvQMapData::ROUTE_LIST, "Tour");
  ASSERT_NE(tour, nullptr);
  EXPECT_FALSE(taskNames(tour->taskList(0)).contains(QStringLiteral("Nowhere")));
  // This task stands after both faulty lines of the route, so its presence shows that a refused
  // step does not end the route.
  EXPECT_TRUE(taskNames(tour->taskList(0)).contains(QStringLiteral("announce")));
  bool isNowhereNamed = false;
  // Looks for the name in any warning and leaves the wording open.
  for (const QString &message : capture.messages(QtWarningMsg))
    isNowhereNamed = isNowhereNamed || message.contains(QStringLiteral("Nowhere"));
  EXPECT_TRUE(isNowhereNamed);

  // No macro leads back to itself, and the refusals name the macros.
  for (const char *name : {"Ping", "Pong", "Self"})
  {
    auto *macro = dynamic_cast<OvQMacroTaskData *>(findTask(mapData(), OvQMapData::MACRO_TASK_LIST, name));
    ASSERT_NE(macro, nullptr) << name;
    // A new path for each macro, since the search leaves its entries behind when it finds a cycle.
    std::vector<OvQTaskData *> path;
    EXPECT_FALSE(macroGraphHasCycle(macro, path)) << name;
  }
  // Each list holds words that must all occur in one and the same message. For the larger cycle
  // both Ping and Pong have to be named, as one name would not tell the user where the loop
  // closes.
  const std::vector<QStringList> refusals = {{"Ping", "Pong", "contain itself"}, {"Self", "contain itself"}};
  for (const QStringList &words : refusals)
  {
    // The refusals come from the task lists (program log) and the
    // reference resolution (Qt warnings).
    QStringList messages = capture.messages();
    for (const std::string &line : log.lines())
      messages << QString::fromStdString(line);
    bool isNamed = false;
    for (const QString &message : messages)
    {
      // Starts as true for each message and drops to false at the first word not found; isNamed
      // then remembers whether some message had them all.
      bool hasAll = true;
      for (const QString &word : words)
        hasAll = hasAll && message.contains(word);
      isNamed = isNamed || hasAll;
    }
    EXPECT_TRUE(isNamed) << words.join(QLatin1Char(' ')).toStdString();
  }

  // The sections after RouteInfo were read.
  OvQTaskData *weekdays = findTask(mapData(), OvQMapData::DAILY_SCHEDULE_LIST, "Weekdays");
  ASSERT_NE(weekdays, nullptr);
  // The schedule's item names the route Tour, which exists in spite of its two faulty steps.
  EXPECT_EQ(weekdays->taskList(0)->count(), 1);
  EXPECT_TRUE(mapData()->isFeatureSupported(QStringLiteral("Schedules")));
  EXPECT_TRUE(mapData()->isInitialized());
}

TEST_F(OvQOrvoMapProducerProcessTest, ATaskListIdOfAnObjectTypeOpensThatListOfTheObject)
{
  // The ids end like the every-goal keywords; each opens the dock's own list.
  const std::string header =
      std::string("MapInfo: DockType \"Name=Dock\" \"TaskListCount=2\" \"TaskListIds=DockBefore|DockAfter\" "
                  "\"TaskListLabels=Before docking|After docking\"\n") +
      MASTER_TASK_LINES +
      "RouteInfo: DockAfter \"D1\"\n"
      "RouteInfo: Task \"announce\" \"docked\"\n"
      "RouteInfo: DockBefore \"D1\"\n"
      "RouteInfo: Task \"announce\" \"docking\"\n"
      "Vivaz: Dock 200 300 180.000000 \"\" ICON \"D1\"\n";
  // The text opens DockAfter before DockBefore, while the type declares them in the reverse order.
  // A list chosen by position instead of by id would swap the two texts.
  ASSERT_TRUE(process(mapWith(header))) << myErrorText.toStdString();
  EXPECT_EQ(producer()->getErrorLines(), QStringList());

  OvQCoordDataSubject *dock = findObject(mapData(), "Dock", "D1");
  ASSERT_NE(dock, nullptr);
  // Pairs each list id with the text of the single task that belongs in it.
  const struct
  {
    const char *id;
    const char *text;
  } lists[] = {{"DockBefore", "docking"}, {"DockAfter", "docked"}};
  for (const auto &list : lists)
  {
    SCOPED_TRACE(list.id);
    const int index = dock->taskListIndex(QString::fromLatin1(list.id));
    ASSERT_GE(index, 0);
    OvQTaskListData *taskList = dock->taskList(index);
    ASSERT_NE(taskList, nullptr);
    // One task in each list: neither list picked up the task meant for the other.
    EXPECT_EQ(taskNames(taskList), QStringList({"announce"}));
    EXPECT_EQ(firstStringParam(taskList->taskAt(0)), list.text);
  }
  // The special list holds the two every-goal macros, both left empty, and
  // the dock's own object task, which stands for the dock; no list of the
  // dock's name.
  OvQTaskListData *special = mapData()->taskList(OvQMapData::SPECIAL_TASK_LIST);
  // The order matters for the checks by index that follow: two macros first, the dock's own task
  // third.
  ASSERT_EQ(taskNames(special), QStringList({"_everyBefore", "_everyAfter", "D1"}));
  for (int i = 0; i < 2; ++i)
  {
    auto *macro = dynamic_cast<OvQMacroTaskData *>(special->taskAt(i));
    ASSERT_NE(macro, nullptr) << i;
    // Compares with an empty list of names. A macro without any list would give "(none)" and fail,
    // so the macros must exist with a list that has nothing in it; the dock's tasks did not go
    // there although the ids also end in Before and After.
    EXPECT_EQ(taskNames(macro->taskList(0)), QStringList()) << i;
  }
  EXPECT_EQ(dynamic_cast<OvQMacroTaskData *>(special->taskAt(2)), nullptr);
  auto *dockTask = dynamic_cast<OvQCoordTaskData *>(special->taskAt(2));
  ASSERT_NE(dockTask, nullptr);
  // The task points back at the dock object in the map data, not at a copy.
  EXPECT_EQ(dockTask->coordData(), dock);
}

TEST_F(OvQOrvoMapProducerProcessTest, ATaskListIdEqualToAReservedKeywordIsSkipped)
{
  // Two of the three declared ids, Macro and _goto, are keywords of the section itself. Arrive
  // stands between them, so it also shows that skipping one id does not stop the remaining ones
  // from being registered.
  const std::string header =
      std::string("MapInfo: LocationType \"Name=Spot\" \"TaskListCount=3\" "
                  "\"TaskListIds=Macro|Arrive|_goto\" \"TaskListLabels=A|B|C\"\n") +
      MASTER_TASK_LINES +
      "RouteInfo: Macro \"M1\"\n"
      "RouteInfo: Task \"announce\" \"in macro\"\n"
      "RouteInfo: Arrive \"Spot1\"\n"
      "RouteInfo: Task \"announce\" \"arrived\"\n"
      "RouteInfo: Route \"Tour\"\n"
      "RouteInfo: GoalTask \"gotoCarefully\" \"Goal1\"\n"
      "RouteInfo: _goto \"Goal1\"\n"
      "Vivaz: Goal 1000 2000 90.000000 \"\" ICON \"Goal1\"\n"
      "Vivaz: Spot 100 100 0.000000 \"\" ICON \"Spot1\"\n";
  QtMessageCapture capture;
  ASSERT_TRUE(process(mapWith(header))) << myErrorText.toStdString();

  // Each skipped id is named in a message. The map is still read successfully, so the clash is a
  // remark and not an error.
  EXPECT_TRUE(capture.contains(QStringLiteral("task list id \"Macro\" is a reserved RouteInfo keyword")));
  EXPECT_TRUE(capture.contains(QStringLiteral("task list id \"_goto\" is a reserved RouteInfo keyword")));
  // Had the id been registered, the parser for Macro would have been replaced and no macro could
  // be read any more.
  EXPECT_NE(dynamic_cast<OvQRouteInfoMacroTaskList *>(
                producer()->findInfoParser(QStringLiteral("RouteInfo"), QStringLiteral("Macro"))),
            nullptr);
  // Checked by type: whatever parser handles _goto, it must not be the one that opens a list of an
  // object.
  EXPECT_EQ(dynamic_cast<OvQRouteInfoCoordTaskList *>(
                producer()->findInfoParser(QStringLiteral("RouteInfo"), QStringLiteral("_goto"))),
            nullptr);
  EXPECT_NE(dynamic_cast<OvQRouteInfoCoordTaskList *>(
                producer()->findInfoParser(QStringLiteral("RouteInfo"), QStringLiteral("Arrive"))),
            nullptr);

  // The built-in meanings hold: a macro, a goal check; the real id reads
  // into the object's list.
  OvQTaskData *macro = findTask(mapData(), OvQMapData::MACRO_TASK_LIST, "M1");
  ASSERT_NE(macro, nullptr);
  EXPECT_EQ(firstStringParam(macro->taskList(0)->taskAt(0)), "in macro");
  OvQCoordDataSubject *spot = findObject(mapData(), "Spot", "Spot1");
  ASSERT_NE(spot, nullptr);
  // The index is looked up by id because the reserved ids around Arrive are part of the same
  // declaration.
  OvQTaskListData *arrive = spot->taskList(spot->taskListIndex(QStringLiteral("Arrive")));
  ASSERT_NE(arrive, nullptr);
  EXPECT_EQ(taskNames(arrive), QStringList({"announce"}));
  OvQTaskData *tour = findTask(mapData(), OvQMapData::ROUTE_LIST, "Tour");
  ASSERT_NE(tour, nullptr);
  // The _goto line after the goal task added no step and opened no list, so its usual meaning was
  // kept.
  EXPECT_EQ(taskNames(tour->taskList(0)), QStringList({"gotoCarefully"}));
  EXPECT_EQ(producer()->getErrorLines(), QStringList());
}

// ---- the reading context between sections and maps -------------------------------------------

TEST_F(OvQOrvoMapProducerProcessTest, ATaskBeforeTheFirstHeaderNeverJoinsAnEarlierSectionOrMap)
{
  // The first map ends its RouteInfo section inside a macro and its
  // SchedInfo section starts with an item before any header.
  ASSERT_TRUE(process(mapWith(std::string(MASTER_TASK_LINES) +
                              "RouteInfo: Route \"Tour\"\n"
                              "RouteInfo: Macro \"M1\"\n"
                              "RouteInfo: Task \"announce\" \"one\"\n"
                              "SchedInfo: Route \"Tour\" 08:00 10\n"
                              "SchedInfo: Current \"Weekdays\"\n")))
      << myErrorText.toStdString();
  OvQTaskData *m1 = findTask(mapData(), OvQMapData::MACRO_TASK_LIST, "M1");
  ASSERT_NE(m1, nullptr);
  EXPECT_EQ(taskNames(m1->taskList(0)), QStringList({"announce"}));
  // The reading context ends with the map.
  EXPECT_EQ(OvQRouteInfo::currentTaskList(), nullptr);
  EXPECT_EQ(OvQRouteInfo::currentTask(), nullptr);

  // The second map, into another map data, starts its RouteInfo section
  // with a task line.
  mySecondMapData = std::make_unique<OvQMapData>(OvQMapId(QStringLiteral("second.map")));
  OvQMapData *second = mySecondMapData.get();
  // From here on the producer writes to the second map data, while m1 still points into the first,
  // which the fixture keeps alive.
  producer()->bind(second);
  QString errorText;
  // The task with the text "stray" has no header before it and so belongs to no list. It is not
  // treated as an error, as the result is still true.
  EXPECT_TRUE(producer()->processMapText(mapWith(std::string(MASTER_TASK_LINES) +
                                                 "RouteInfo: Task \"announce\" \"stray\"\n"
                                                 "RouteInfo: Macro \"M2\"\n"
                                                 "RouteInfo: Task \"announce\" \"two\"\n"),
                                         &errorText))
      << errorText.toStdString();

  // M1 was the last macro opened by the first map. Had it still been current, "stray" would have
  // been appended and the list would have two tasks.
  EXPECT_EQ(taskNames(m1->taskList(0)), QStringList({"announce"}));
  EXPECT_EQ(firstStringParam(m1->taskList(0)->taskAt(0)), "one");
  OvQTaskData *m2 = findTask(second, OvQMapData::MACRO_TASK_LIST, "M2");
  ASSERT_NE(m2, nullptr);
  // The header of M2 starts a list of its own, so the task before it does not join it either.
  EXPECT_EQ(taskNames(m2->taskList(0)), QStringList({"announce"}));
  EXPECT_EQ(firstStringParam(m2->taskList(0)->taskAt(0)), "two");

  // The first map data may go before the producer reads again: nothing of
  // it is kept in the reading context.
  myMap.mapData.reset();
  // No event loop runs in the test, so objects waiting for a deferred deletion would live on.
  // Sending these events now makes sure they are really gone before the producer reads again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // A local of the test, so it is destroyed before the fixture and its producer. That is why the
  // producer has to be reset explicitly at the end of the test.
  auto third = std::make_unique<OvQMapData>(OvQMapId(QStringLiteral("third.map")));
  producer()->bind(third.get());
  EXPECT_TRUE(producer()->processMapText(mapWith(std::string(MASTER_TASK_LINES) +
                                                 "RouteInfo: Task \"announce\" \"stray\"\n"),
                                         &errorText))
      << errorText.toStdString();
  // The producer's parsers know the third map data: they go first.
  myMap.producer.reset();
}

TEST_F(OvQOrvoMapProducerProcessTest, TheMapDataMayGoWhileTheProducerKeepsTheParsersOfItsMap)
{
  // A reference read before its macro makes the MacroTask parser keep a
  // stand-in macro of the map data until the parser goes.
  const std::string text = mapWith(std::string(MASTER_TASK_LINES) +
                                   "RouteInfo: Route \"Tour\"\n"
                                   "RouteInfo: MacroTask \"Later\"\n"
                                   "RouteInfo: Macro \"Later\"\n"
                                   "RouteInfo: Task \"announce\" \"later\"\n");
  ASSERT_TRUE(process(text)) << myErrorText.toStdString();
  myMap.mapData.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The producer must notice that its map data was destroyed and report null instead of returning
  // a dangling pointer.
  EXPECT_EQ(producer()->getMapData(), nullptr);

  // The next map replaces the parsers of the one whose map data is gone.
  mySecondMapData = std::make_unique<OvQMapData>(OvQMapId(QStringLiteral("second.map")));
  producer()->bind(mySecondMapData.get());
  QString errorText;
  // Replacing the old parsers happens in this call, with their map data already gone. The text is
  // the same as before, so the reference has to be resolved anew within the second map data.
  EXPECT_TRUE(producer()->processMapText(text, &errorText)) << errorText.toStdString();
  OvQTaskData *tour = findTask(mySecondMapData.get(), OvQMapData::ROUTE_LIST, "Tour");
  ASSERT_NE(tour, nullptr);
  EXPECT_EQ(taskNames(tour->taskList(0)), QStringList({"Later"}));

  // And the producer may go after the map data it read last.
  mySecondMapData.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  myMap.producer.reset();
}

} // namespace
