// The client schedule data against a scripted robot server over loopback:
// the download built on the robot's map, status changes, schedule-updated
// notices (during a download and while the map is still loading), task
// parameters, hostile packets, the map going away, and the robot toolkit
// making it.

#include "OvQClientScheduleData.h"

#include "OvConfigArg.h"
#include "OvQEnv.h"
#include "OvQInfoLineText.h"
#include "OvQMacroRefTaskData.h"
#include "OvQMapData.h"
#include "OvQMapId.h"
#include "OvQRouteData.h"
#include "OvQSchedGroupData.h"
#include "OvQSchedRouteData.h"
#include "OvQSchedTaskData.h"
#include "OvQTaskListData.h"

#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"
#include "RobotToolkitTestSupport.h"
#include "mapinfo/MapProducerTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

const char *const MAP_NAME = "schedule.map";
const char *const SCHEDULE_REQUESTS[] = {"getSchedule", "scheduleUpdated", "schedStatusChange",
                                         "schedulerStateChange", "schedulerTime"};

// Seconds since 1970 (UTC) used as times of the packets.
const std::int32_t START = 1765700000;
const std::int32_t ACTUAL_START = 1765700600;
const std::int32_t ACTUAL_END = 1765703600;
const std::int32_t SCHEDULER_CLOCK = 1765699999;

/// The sample map with one more schedule task, "clean", whose parameters
/// have the four value types: speed (double 0.5), wet (bool false), note
/// (string, empty) and passes (int 1).
std::string scheduleMapText()
{
  std::string text = sampleMapText();
  const std::string::size_type at = text.find("SchedInfo: Current");
  text.insert(at,
              "SchedTaskInfo: TaskDesc \"Name=clean\" \"Desc=Clean the floor\"\n"
              "SchedTaskInfo: ArgDesc \"Name=speed\" \"Parent=clean\" \"Type=double\" \"Priority=Normal\" "
              "\"Desc=\" \"Value=0.5\"\n"
              "SchedTaskInfo: ArgDesc \"Name=wet\" \"Parent=clean\" \"Type=bool\" \"Priority=Normal\" "
              "\"Desc=\" \"Value=false\"\n"
              "SchedTaskInfo: ArgDesc \"Name=note\" \"Parent=clean\" \"Type=string\" \"Priority=Normal\" "
              "\"Desc=\" \"Value=\"\n"
              "SchedTaskInfo: ArgDesc \"Name=passes\" \"Parent=clean\" \"Type=int\" \"Priority=Normal\" "
              "\"Desc=\" \"Value=1\"\n");
  return text;
}

/// Fields 1 to 6 of an item packet; the type and the rest follow.
WireWriter itemHeader(std::int32_t id, std::int32_t start = START, std::int16_t duration = 60,
                      std::int8_t status = 1, std::int32_t actualStart = -1, std::int32_t actualEnd = -1)
{
  WireWriter writer;
  writer.i32(id).i32(start).i16(duration).i8(status).i32(actualStart).i32(actualEnd);
  return writer;
}

WireWriter routeItem(std::int32_t id, const std::string &route, std::int32_t start = START)
{
  return itemHeader(id, start).str("Route").str(route);
}

WireWriter taskItem(std::int32_t id, const std::string &task, const std::vector<std::string> &values)
{
  WireWriter writer = itemHeader(id, START, 15);
  writer.str("Task").str(task).i16(static_cast<std::int16_t>(values.size()));
  for (const std::string &value : values)
    writer.str(value);
  return writer;
}

QDateTime localTime(std::int32_t seconds)
{
  return QDateTime::fromSecsSinceEpoch(seconds);
}

/// The parameter of that name, or null.
const OvConfigArg *paramOf(OvQTaskData *task, const char *name)
{
  if (task == nullptr || task->params() == nullptr)
    return nullptr;
  for (const OvConfigArg &param : *task->params())
    if (std::string(param.getName()) == name)
      return &param;
  return nullptr;
}

/// The robot's map data, registered with the environment for the fixture's
/// robot and filled by a map producer from a map text when asked to.
class ScheduleTestMap
{
public:
  explicit ScheduleTestMap(int robotId) : myRobotId(robotId)
  {
    OvQEnv *env = OvQEnv::getIt();
    mapData = env->createMapData(OvQMapId(QString::fromLatin1(MAP_NAME)), nullptr);
    env->setRobotMap(robotId, OvQMapId(QString::fromLatin1(MAP_NAME)));
  }
  ~ScheduleTestMap()
  {
    producer.reset();
    OvQEnv *env = OvQEnv::getIt();
    env->clearRobotMap(myRobotId);
    env->deleteMapData(OvQMapId(QString::fromLatin1(MAP_NAME)));
    processPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  ScheduleTestMap(const ScheduleTestMap &) = delete;
  ScheduleTestMap &operator=(const ScheduleTestMap &) = delete;

  /// Processes the map text into the map data, which becomes initialized.
  bool process(const std::string &text = scheduleMapText())
  {
    producer = std::make_unique<TestMapProducer>();
    producer->bind(mapData, false);
    return producer->processMapText(text);
  }

  OvQRouteData *route(const char *name)
  {
    OvQTaskListData *routes = mapData->taskList(OvQMapData::ROUTE_LIST);
    return routes != nullptr ? dynamic_cast<OvQRouteData *>(routes->find(QString::fromLatin1(name), false))
                             : nullptr;
  }

  OvQMapData *mapData = nullptr; // the environment's
  std::unique_ptr<TestMapProducer> producer;

private:
  int myRobotId;
};

/// The fixture's robot, with a map whenever "mapData" is offered.
class RobotWithMap : public TestNetworkedRobot
{
public:
  using TestNetworkedRobot::TestNetworkedRobot;
  bool hasMapData() override { return dataExists(QStringLiteral("mapData")); }
};

class ClientScheduleDataTest : public ProducerTest
{
protected:
  ClientScheduleDataTest()
  {
    // One robot of the id at a time: the fixture's plain one goes first.
    robot.reset();
    robot = std::make_unique<RobotWithMap>(ROBOT_ID);
  }

  void TearDown() override
  {
    if (schedule != nullptr)
      schedule->destroy();
    schedule = nullptr;
    ProducerTest::TearDown();
    map.reset();
    processPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  /// The robot has a map and the server lists the schedule requests
  /// (those not excluded) and "marker" for flushing.
  void offerSchedule(const std::vector<std::string> &without = {})
  {
    offer("mapData");
    offer("marker");
    for (const char *name : SCHEDULE_REQUESTS)
      if (std::find(without.begin(), without.end(), name) == without.end())
        offer(name);
  }

  /// The scheduler's clock and state the server answers with.
  void serveScheduler(std::int32_t clock = SCHEDULER_CLOCK, bool isPaused = true, bool isResumable = false,
                      bool isAutoResume = true)
  {
    server.replyTo("schedulerTime", WireWriter().i32(clock));
    server.replyTo("schedulerStateChange",
                   WireWriter().u8(isPaused ? 1 : 0).u8(isResumable ? 1 : 0).u8(isAutoResume ? 1 : 0));
  }

  /// The items of a "getSchedule" reply, ended by the empty packet.
  void serveSchedule(std::vector<WireWriter> items)
  {
    items.push_back(WireWriter());
    server.replyTo("getSchedule", items);
  }

  /// The robot's map, processed unless asked otherwise.
  void makeMap(bool isProcessed = true)
  {
    map = std::make_unique<ScheduleTestMap>(ROBOT_ID);
    if (isProcessed)
    {
      ASSERT_TRUE(map->process());
    }
  }

  void makeSchedule()
  {
    schedule = new OvQClientScheduleData(ROBOT_ID, &client);
    QObject::connect(schedule, &OvQScheduleData::pausedChanged, schedule,
                     [this](bool isPaused) { pausedChanges.push_back(isPaused); });
  }

  /// Connects, makes the schedule and waits until it is initialized.
  void loadSchedule()
  {
    ASSERT_NO_FATAL_FAILURE(connect());
    makeSchedule();
    ASSERT_TRUE(waitGui([&] { return schedule->isInitialized(); }, 10000));
  }

  int itemCount() { return schedule->taskList(0) != nullptr ? schedule->taskList(0)->count() : -1; }
  OvQTaskData *itemAt(int index) { return schedule->taskList(0)->taskAt(index); }
  OvQHasSchedTime *timeAt(int index) { return dynamic_cast<OvQHasSchedTime *>(itemAt(index)); }

  std::unique_ptr<ScheduleTestMap> map;
  OvQClientScheduleData *schedule = nullptr; // released with destroy()
  std::vector<bool> pausedChanges;
};

// --- The download ---

TEST_F(ClientScheduleDataTest, DownloadBuildsItemsOnTheMapsRoutesAndTasksAndInitializesAfterAllThreeParts)
{
  offerSchedule();
  WireWriter group = itemHeader(2, START + 3600, 30, 3);
  group.str("Group").u8(1).i16(3).str("Tour").str("").str("Nowhere").u8(1).u8(0);
  serveSchedule({routeItem(1, "Tour").u8(1), group, taskItem(3, "report", {"7"})});
  serveScheduler();
  ASSERT_NO_FATAL_FAILURE(makeMap());
  ASSERT_NO_FATAL_FAILURE(loadSchedule());

  // The requests, as the schedule asks for them (those of the notices go out
  // after "getSchedule", whose answer may come first).
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_EQ(server.onceCount("getSchedule"), 1u);
  EXPECT_EQ(repeatingIntervals("scheduleUpdated"), std::vector<int>{-1});
  EXPECT_EQ(repeatingIntervals("schedStatusChange"), std::vector<int>{-1});
  EXPECT_EQ(server.onceCount("schedulerStateChange"), 1u);
  EXPECT_EQ(repeatingIntervals("schedulerStateChange"), std::vector<int>{-1});
  EXPECT_EQ(repeatingIntervals("schedulerTime"), std::vector<int>{-1});

  EXPECT_EQ(schedule->taskName(), QStringLiteral("ActiveSchedule"));
  EXPECT_EQ(schedule->robotId(), ROBOT_ID);
  EXPECT_TRUE(schedule->displayName().isEmpty());
  ASSERT_EQ(itemCount(), 3);

  // A scheduled route follows a copy of the map's route, never the map's own.
  OvQSchedRouteData *routeItem = dynamic_cast<OvQSchedRouteData *>(itemAt(0));
  ASSERT_NE(routeItem, nullptr);
  ASSERT_NE(routeItem->route(), nullptr);
  EXPECT_EQ(routeItem->route()->taskName(), QStringLiteral("Tour"));
  ASSERT_NE(map->route("Tour"), nullptr);
  EXPECT_NE(routeItem->route(), map->route("Tour"));
  EXPECT_EQ(routeItem->route()->taskList(0)->count(), map->route("Tour")->taskList(0)->count());
  EXPECT_GT(routeItem->route()->taskList(0)->count(), 0);
  EXPECT_EQ(routeItem->startTime(), localTime(START));
  EXPECT_EQ(routeItem->startTime().timeSpec(), Qt::LocalTime);
  EXPECT_EQ(routeItem->duration(), 60);
  EXPECT_EQ(routeItem->status(), OvQHasSchedTime::STATUS_PENDING);
  EXPECT_TRUE(routeItem->isFixedDuration());
  EXPECT_TRUE(routeItem->actualStartTime().isNull());
  EXPECT_TRUE(routeItem->actualEndTime().isNull());

  // The group: one reference a named route, the unknown name to a stand-in.
  OvQSchedGroupData *groupItem = dynamic_cast<OvQSchedGroupData *>(itemAt(1));
  ASSERT_NE(groupItem, nullptr);
  EXPECT_TRUE(groupItem->isOrdered());
  EXPECT_TRUE(groupItem->isLoop());
  EXPECT_EQ(groupItem->startTime(), localTime(START + 3600));
  EXPECT_EQ(groupItem->status(), OvQHasSchedTime::STATUS_IN_PROGRESS);
  ASSERT_EQ(groupItem->taskList(0)->count(), 2);
  QStringList referenced;
  for (int i = 0; i < 2; ++i)
  {
    OvQTaskData *target = groupItem->taskList(0)->taskAt(i)->referencedTask();
    referenced << (target != nullptr ? target->taskName() : QStringLiteral("(none)"));
  }
  EXPECT_EQ(referenced, (QStringList{QStringLiteral("Tour"), QStringLiteral("Nowhere")}));

  // The task: a copy of the map's schedule task with the value given.
  OvQSchedTaskData *taskItem = dynamic_cast<OvQSchedTaskData *>(itemAt(2));
  ASSERT_NE(taskItem, nullptr);
  EXPECT_EQ(taskItem->taskName(), QStringLiteral("report"));
  EXPECT_EQ(taskItem->duration(), 15);
  EXPECT_FALSE(taskItem->isFixedDuration());
  ASSERT_NE(paramOf(taskItem, "level"), nullptr);
  EXPECT_EQ(paramOf(taskItem, "level")->getInt(), 7);

  // The scheduler's clock and state.
  EXPECT_EQ(schedule->schedulerTime(), localTime(SCHEDULER_CLOCK));
  EXPECT_TRUE(schedule->isPaused());
  EXPECT_FALSE(schedule->isResumable());
  EXPECT_FALSE(schedule->schedulerStateFlag());
  EXPECT_TRUE(schedule->isAutoResume());
    // Both the first request and the repeating one are answered.
  EXPECT_EQ(pausedChanges, (std::vector<bool>{true, true}));

  // Every state packet is announced, changed or not; an absent auto-resume
  // byte is false.
  sendToClient("schedulerStateChange", WireWriter().u8(1).u8(1));
  sendToClient("schedulerStateChange", WireWriter().u8(0).u8(1));
  ASSERT_TRUE(waitGui([&] { return pausedChanges.size() == 4; }));
  EXPECT_EQ(pausedChanges, (std::vector<bool>{true, true, true, false}));
  EXPECT_FALSE(schedule->isPaused());
  EXPECT_TRUE(schedule->isResumable());
  EXPECT_FALSE(schedule->isAutoResume());

  // A negative scheduler time is no time.
  sendToClient("schedulerTime", WireWriter().i32(-5));
  ASSERT_TRUE(waitGui([&] { return schedule->schedulerTime().isNull(); }));
}

TEST_F(ClientScheduleDataTest, ScheduleStaysUninitializedUntilEachOfItsThreePartsArrived)
{
  // Without the scheduler's clock the whole download and state are not enough.
  offerSchedule({"schedulerTime"});
  serveSchedule({routeItem(1, "Tour")});
  serveScheduler();
  ASSERT_NO_FATAL_FAILURE(makeMap());
  ASSERT_NO_FATAL_FAILURE(connect());
  makeSchedule();
  ASSERT_TRUE(waitGui([&] { return itemCount() == 1 && !pausedChanges.empty(); }));
  ASSERT_TRUE(flushToClient("marker"));
  processPostedEvents();
  EXPECT_FALSE(schedule->isInitialized());
}

// --- Status changes ---

TEST_F(ClientScheduleDataTest, StatusChangeUpdatesAKnownItemOnlyAndAddsAnUnknownOneWhole)
{
  offerSchedule();
  serveSchedule({routeItem(1, "Tour")});
  serveScheduler();
  ASSERT_NO_FATAL_FAILURE(makeMap());
  ASSERT_NO_FATAL_FAILURE(loadSchedule());
  ASSERT_EQ(itemCount(), 1);
  OvQHasSchedTime *known = timeAt(0);
  OvQSchedRouteData *knownRoute = dynamic_cast<OvQSchedRouteData *>(itemAt(0));

  struct StatusCase
  {
    std::int8_t status;
    std::int32_t actualStart;
    std::int32_t actualEnd;
    int expectedStatus;
  };
  // Consecutive rows differ, so that each row's arrival shows.
  const StatusCase cases[] = {
      {5, ACTUAL_START, ACTUAL_END, OvQHasSchedTime::STATUS_COMPLETED},
      {9, ACTUAL_START, ACTUAL_END, OvQHasSchedTime::STATUS_NONE},
      {4, ACTUAL_START, -1, OvQHasSchedTime::STATUS_INTERRUPTED},
      {-1, ACTUAL_START, ACTUAL_END, OvQHasSchedTime::STATUS_NONE}, // 255 on the wire
      {8, -1, -1, OvQHasSchedTime::STATUS_COMPLETED_WITH_ERRORS},
  };
  for (const StatusCase &row : cases)
  {
    SCOPED_TRACE(testing::Message() << "status " << int(row.status));
    // The rest of the packet names another route and other times: only
    // the status and the actual times are taken.
    sendToClient("schedStatusChange",
                 itemHeader(1, START + 99, 5, row.status, row.actualStart, row.actualEnd).str("Route").str("Other"));
    ASSERT_TRUE(waitGui([&] { return known->status() == row.expectedStatus; }));
    EXPECT_EQ(known->actualStartTime(), row.actualStart < 0 ? QDateTime() : localTime(row.actualStart));
    EXPECT_EQ(known->actualEndTime(), row.actualEnd < 0 ? QDateTime() : localTime(row.actualEnd));
    EXPECT_EQ(known->startTime(), localTime(START));
    EXPECT_EQ(known->duration(), 60);
    EXPECT_EQ(knownRoute->route()->taskName(), QStringLiteral("Tour"));
    EXPECT_EQ(itemCount(), 1);
  }

  // An id the schedule lacks is added with all its fields; id 0 is never
  // found, so each packet of id 0 adds an item.
  WireWriter unknown = itemHeader(7, START + 60, 20, 2, ACTUAL_START, -1);
  unknown.str("Task").str("report").i16(1).str("4").u8(1);
  sendToClient("schedStatusChange", unknown);
  sendToClient("schedStatusChange", routeItem(0, "Tour"));
  sendToClient("schedStatusChange", routeItem(0, "Tour"));
  ASSERT_TRUE(waitGui([&] { return itemCount() == 4; }));
  OvQSchedTaskData *added = dynamic_cast<OvQSchedTaskData *>(itemAt(1));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->taskName(), QStringLiteral("report"));
  EXPECT_EQ(added->startTime(), localTime(START + 60));
  EXPECT_EQ(added->duration(), 20);
  EXPECT_EQ(added->status(), OvQHasSchedTime::STATUS_OVERDUE);
  EXPECT_EQ(added->actualStartTime(), localTime(ACTUAL_START));
  EXPECT_TRUE(added->actualEndTime().isNull());
  EXPECT_TRUE(added->isFixedDuration());
  EXPECT_EQ(paramOf(added, "level")->getInt(), 4);

  // The added item is known from now on.
  sendToClient("schedStatusChange", itemHeader(7, START, 20, 6).str("Task").str("report").i16(0));
  ASSERT_TRUE(waitGui([&] { return added->status() == OvQHasSchedTime::STATUS_CANCELLED; }));
  EXPECT_EQ(itemCount(), 4);
}

TEST_F(ClientScheduleDataTest, ItemSentAgainUnderItsIdTakesThePlaceOfTheOneAddedByAStatusChange)
{
  // A status change for item 5 arrives before the download has sent item 5.
  offerSchedule();
  serveScheduler();
  server.noReplyTo("getSchedule");
  ASSERT_NO_FATAL_FAILURE(makeMap());
  ASSERT_NO_FATAL_FAILURE(connect());
  makeSchedule();
  ASSERT_TRUE(waitGui([&] { return server.onceCount("getSchedule") >= 1; }));
  sendToClient("schedStatusChange", itemHeader(5, START, 60, 3).str("Route").str("Tour"));
  ASSERT_TRUE(waitGui([&] { return itemCount() == 1; }));

  sendToClient("getSchedule", itemHeader(5, START, 60, 1).str("Route").str("Tour"));
  sendToClient("getSchedule", routeItem(6, "Tour"));
  sendToClient("getSchedule");
  ASSERT_TRUE(waitGui([&] { return schedule->isInitialized(); }));
  ASSERT_EQ(itemCount(), 2);
  EXPECT_EQ(timeAt(0)->status(), OvQHasSchedTime::STATUS_PENDING);

  // Item 5 is the new one for later changes too.
  sendToClient("schedStatusChange", itemHeader(5, START, 60, 7).str("Route").str("Tour"));
  ASSERT_TRUE(waitGui([&] { return timeAt(0)->status() == OvQHasSchedTime::STATUS_FAILED; }));
  EXPECT_EQ(itemCount(), 2);
}

// --- Schedule-updated notices ---

TEST_F(ClientScheduleDataTest, NoticeDownloadsTheScheduleAgainAndNamesItUnlessAWeekdayIsNamed)
{
  offerSchedule();
  serveSchedule({routeItem(1, "Tour"), routeItem(2, "Tour")});
  serveScheduler();
  ASSERT_NO_FATAL_FAILURE(makeMap());
  ASSERT_NO_FATAL_FAILURE(loadSchedule());
  ASSERT_EQ(itemCount(), 2);

  struct NoticeCase
  {
    bool hasName;
    const char *name;
    const char *expectedName;
  };
  const NoticeCase cases[] = {
      {true, "Evening", "Evening"}, {true, "_Friday", ""},     {true, "Holidays", "Holidays"},
      {true, "_Sunday", ""},        {true, "Late", "Late"},     {false, "", ""},
  };
  size_t downloads = 1;
  std::int32_t start = START;
  for (const NoticeCase &row : cases)
  {
    SCOPED_TRACE(row.name);
    // Each download brings one item with a start time of its own.
    start += 600;
    serveSchedule({routeItem(10, "Tour", start)});
    sendToClient("scheduleUpdated", row.hasName ? WireWriter().str(row.name) : WireWriter());
    ++downloads;
    ASSERT_TRUE(waitGui([&] { return server.onceCount("getSchedule") >= downloads; }));
    ASSERT_TRUE(waitGui([&] { return itemCount() == 1 && timeAt(0)->startTime() == localTime(start); }));
    EXPECT_EQ(schedule->displayName(), QString::fromLatin1(row.expectedName));
  }
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_EQ(server.onceCount("getSchedule"), downloads);
}

TEST_F(ClientScheduleDataTest, NoticesDuringADownloadCauseExactlyOneMoreDownloadForTheLatestNotice)
{
  offerSchedule();
  serveSchedule({routeItem(1, "Tour")});
  serveScheduler();
  ASSERT_NO_FATAL_FAILURE(makeMap());
  ASSERT_NO_FATAL_FAILURE(loadSchedule());

  // The server now holds the answers back: the test sends them.
  server.noReplyTo("getSchedule");
  sendToClient("scheduleUpdated", WireWriter().str("First"));
  ASSERT_TRUE(waitGui([&] { return server.onceCount("getSchedule") >= 2; }));
  ASSERT_TRUE(waitGui([&] { return schedule->displayName() == QStringLiteral("First"); }));
  sendToClient("scheduleUpdated", WireWriter().str("Second"));
  sendToClient("scheduleUpdated", WireWriter().str("Third"));
  sendToClient("getSchedule", routeItem(4, "Tour"));
  sendToClient("getSchedule");

  ASSERT_TRUE(waitGui([&] { return server.onceCount("getSchedule") >= 3; }));
  ASSERT_TRUE(waitGui([&] { return schedule->displayName() == QStringLiteral("Third"); }));
  // The follow-up download emptied the schedule; its own end brings no other.
  EXPECT_EQ(itemCount(), 0);
  sendToClient("getSchedule", routeItem(5, "Tour"));
  sendToClient("getSchedule");
  ASSERT_TRUE(waitGui([&] { return itemCount() == 1; }));
  ASSERT_TRUE(flushToClient("marker"));
  processPostedEvents();
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_EQ(server.onceCount("getSchedule"), 3u);
}

TEST_F(ClientScheduleDataTest, NoticeWhileTheMapIsLoadingIsKeptAndTheScheduleLoadsOnceTheMapIsThere)
{
  offerSchedule();
  serveSchedule({routeItem(1, "Tour"), taskItem(2, "clean", {"1.5"})});
  serveScheduler();
  ASSERT_NO_FATAL_FAILURE(makeMap(false));
  ASSERT_NO_FATAL_FAILURE(connect());
  makeSchedule();

  // Nothing is asked for while the map data is not initialized.
  sendToClient("scheduleUpdated", WireWriter().str("Morning"));
  ASSERT_TRUE(waitGui([&] { return schedule->displayName() == QStringLiteral("Morning"); }));
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_EQ(server.onceCount("getSchedule"), 0u);

  // The map arrives: the schedule loads on its routes and tasks.
  ASSERT_TRUE(map->process());
  ASSERT_TRUE(waitGui([&] { return schedule->isInitialized(); }));
  // The requests for the notices go out after "getSchedule", whose answer
  // may come first.
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_EQ(server.onceCount("getSchedule"), 1u);
  EXPECT_EQ(repeatingIntervals("scheduleUpdated"), std::vector<int>{-1});
  EXPECT_EQ(repeatingIntervals("schedStatusChange"), std::vector<int>{-1});
  ASSERT_EQ(itemCount(), 2);
  OvQSchedRouteData *routeItem = dynamic_cast<OvQSchedRouteData *>(itemAt(0));
  ASSERT_NE(routeItem, nullptr);
  EXPECT_GT(routeItem->route()->taskList(0)->count(), 0) << "the map's route, not a stand-in";
  EXPECT_NE(paramOf(itemAt(1), "speed"), nullptr) << "the map's task, not a placeholder";

  // Later notices still reload.
  sendToClient("scheduleUpdated", WireWriter().str("Noon"));
  ASSERT_TRUE(waitGui([&] { return server.onceCount("getSchedule") >= 2; }));
  ASSERT_TRUE(waitGui([&] { return schedule->displayName() == QStringLiteral("Noon") && itemCount() == 2; }));
}

// --- Task parameters ---

TEST_F(ClientScheduleDataTest, TaskValuesFillTheParametersByPositionEachByItsTypeAndKeepTheirBlanks)
{
  offerSchedule();
  struct ParamCase
  {
    std::vector<std::string> values;
    double speed;
    bool wet;
    const char *note;
    int passes;
  };
  // speed (double), wet (bool), note (string), passes (int); the map's
  // values are 0.5, false, "" and 1.
  const ParamCase cases[] = {
      {{"1.5", "true", "left wing corridor", "3"}, 1.5, true, "left wing corridor", 3},
      {{"fast", "maybe", "  padded  ", "2"}, 0.5, false, "  padded  ", 2},
      {{"2.5"}, 2.5, false, "", 1},
      {{"0.25", "false", "", "x"}, 0.25, false, "", 1},
  };
  std::vector<WireWriter> items;
  for (size_t i = 0; i < std::size(cases); ++i)
    items.push_back(taskItem(static_cast<std::int32_t>(i + 1), "clean", cases[i].values));
  // A task the map lacks gets string parameters named by position.
  items.push_back(taskItem(9, "dance", {"slow waltz", "", "a \"quoted\" step"}));
  serveSchedule(items);
  serveScheduler();
  ASSERT_NO_FATAL_FAILURE(makeMap());
  ASSERT_NO_FATAL_FAILURE(loadSchedule());
  ASSERT_EQ(itemCount(), static_cast<int>(std::size(cases)) + 1);

  for (size_t i = 0; i < std::size(cases); ++i)
  {
    SCOPED_TRACE(testing::Message() << "row " << i);
    OvQTaskData *task = itemAt(static_cast<int>(i));
    ASSERT_NE(paramOf(task, "speed"), nullptr);
    EXPECT_DOUBLE_EQ(paramOf(task, "speed")->getDouble(), cases[i].speed);
    EXPECT_EQ(paramOf(task, "wet")->getBool(), cases[i].wet);
    // The text as a whole, in the form that the task data keeps for every
    // string value (the map's info lines must carry it).
    EXPECT_EQ(QString::fromLatin1(paramOf(task, "note")->getString()),
              OvQInfoLineText::toCarriable(QString::fromLatin1(cases[i].note)));
    EXPECT_EQ(paramOf(task, "passes")->getInt(), cases[i].passes);
  }
  OvQTaskData *placeholder = itemAt(static_cast<int>(std::size(cases)));
  EXPECT_EQ(placeholder->taskName(), QStringLiteral("dance"));
  ASSERT_NE(paramOf(placeholder, "Parameter3"), nullptr);
  EXPECT_EQ(paramOf(placeholder, "Parameter1")->getType(), OvConfigArg::STRING);
  EXPECT_STREQ(paramOf(placeholder, "Parameter1")->getString(), "slow waltz");
  EXPECT_STREQ(paramOf(placeholder, "Parameter2")->getString(), "");
  EXPECT_EQ(QString::fromLatin1(paramOf(placeholder, "Parameter3")->getString()),
            OvQInfoLineText::toCarriable(QStringLiteral("a \"quoted\" step")));
  EXPECT_EQ(paramOf(placeholder, "Parameter4"), nullptr);
}

// --- Hostile packets ---

TEST_F(ClientScheduleDataTest, BadItemPacketsAreLoggedAndDroppedWithoutLosingTheOthers)
{
  offerSchedule();
  struct BadCase
  {
    const char *label;
    WireWriter packet;
    const char *expectedLog;
  };
  std::vector<BadCase> cases;
  cases.push_back({"header cut", WireWriter().i32(11).i32(START).i16(5), "truncated getSchedule packet ignored"});
  cases.push_back({"route name without its end", itemHeader(12).str("Route").raw("Tou", 3),
                   "truncated route item 12 ignored"});
  cases.push_back({"no type", itemHeader(13), "item 13 has no type"});
  cases.push_back({"group count beyond the data", itemHeader(14).str("Group").u8(0).i16(500).str("Tour"),
                   "group item 14: route count 500 does not fit"});
  cases.push_back({"negative group count", itemHeader(15).str("Group").u8(0).i16(-1),
                   "group item 15: route count -1 does not fit"});
  cases.push_back({"task count beyond the data", itemHeader(16).str("Task").str("report").i16(30000).str("1"),
                   "task item 16: parameter count 30000 does not fit"});
  cases.push_back({"task values cut", itemHeader(17).str("Task").str("report").i16(2).str("1").raw("2", 1),
                   "truncated task item 17 ignored"});
  cases.push_back({"unknown type", itemHeader(18).str("Bogus"), "unrecognized type Bogus"});
  cases.push_back({"empty route name", itemHeader(19).str("Route").str(""), "could not find route "});
  cases.push_back({"empty task name", itemHeader(20).str("Task").str("").i16(0), "could not find task "});

  std::vector<WireWriter> items{routeItem(1, "Tour")};
  for (const BadCase &row : cases)
    items.push_back(row.packet);
  // Names the map lacks lose nothing: a stand-in route, a placeholder task.
  items.push_back(routeItem(2, "Nowhere"));
  items.push_back(taskItem(3, "unknownTask", {"a b"}));
  serveSchedule(items);
  serveScheduler();
  ASSERT_NO_FATAL_FAILURE(makeMap());
  QtMessageCapture log;
  ASSERT_NO_FATAL_FAILURE(loadSchedule());

  ASSERT_EQ(itemCount(), 3);
  EXPECT_EQ(dynamic_cast<OvQSchedRouteData *>(itemAt(0))->route()->taskName(), QStringLiteral("Tour"));
  EXPECT_EQ(dynamic_cast<OvQSchedRouteData *>(itemAt(1))->route()->taskName(), QStringLiteral("Nowhere"));
  EXPECT_STREQ(paramOf(itemAt(2), "Parameter1")->getString(), "a b");
  for (const BadCase &row : cases)
    EXPECT_EQ(log.count(QString::fromLatin1(row.expectedLog)), 1) << row.label;
  EXPECT_EQ(log.count(QStringLiteral("the map has no route Nowhere")), 1);
  EXPECT_EQ(log.count(QStringLiteral("the map has no task unknownTask")), 1);

  // Cut status and scheduler packets change nothing.
  log.clear();
  sendToClient("schedStatusChange", WireWriter().i32(1).i32(START).i16(60).i8(6));
  sendToClient("schedStatusChange");
  sendToClient("schedulerStateChange", WireWriter().u8(0));
  sendToClient("schedulerTime", WireWriter().i16(3));
  ASSERT_TRUE(flushToClient("marker"));
  ASSERT_TRUE(waitGui([&] { return log.count(QStringLiteral("truncated schedStatusChange packet ignored")) == 2; }));
  processPostedEvents();
  EXPECT_EQ(log.count(QStringLiteral("handleSchedulerStateChange() truncated packet ignored")), 1);
  EXPECT_EQ(log.count(QStringLiteral("handleSchedulerTime() truncated packet ignored")), 1);
  EXPECT_EQ(timeAt(0)->status(), OvQHasSchedTime::STATUS_PENDING);
  EXPECT_EQ(itemCount(), 3);
  EXPECT_TRUE(schedule->isPaused());
  EXPECT_EQ(schedule->schedulerTime(), localTime(SCHEDULER_CLOCK));
}

// --- The map going away ---

TEST_F(ClientScheduleDataTest, DeletingItsMapDataEmptiesTheScheduleAndAnotherMapsDeletionDoesNothing)
{
  offerSchedule();
  serveSchedule({routeItem(1, "Tour"), taskItem(2, "report", {"3"})});
  serveScheduler();
  ASSERT_NO_FATAL_FAILURE(makeMap());
  ASSERT_NO_FATAL_FAILURE(loadSchedule());
  ASSERT_EQ(itemCount(), 2);
  ASSERT_EQ(schedule->mapData(), map->mapData);

  emit OvQEnv::getIt()->aboutToDeleteMapData(QStringLiteral("other.map"));
  EXPECT_EQ(itemCount(), 2);
  EXPECT_EQ(schedule->mapData(), map->mapData);

  map->producer.reset();
  ASSERT_TRUE(OvQEnv::getIt()->deleteMapData(OvQMapId(QString::fromLatin1(MAP_NAME))));
  ASSERT_TRUE(waitGui([&] { return itemCount() == 0; }));
  EXPECT_EQ(schedule->mapData(), nullptr);
}

// --- Made by the robot toolkit ---

class ClientScheduleDataToolkitTest : public RobotToolkitTest
{
protected:
  void TearDown() override
  {
    RobotToolkitTest::TearDown();
    OvQEnv::getIt()->clearRobotMap(ROBOT_ID);
    OvQEnv::getIt()->deleteMapData(OvQMapId(QString::fromLatin1(MAP_NAME)));
    processPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(ClientScheduleDataToolkitTest, ToolkitMakesTheScheduleOnceOnTheMapItDownloaded)
{
  server.offer("getMapName");
  server.offer("getMapWithMaxCategory");
  server.offer("mapUpdated");
  for (const char *name : SCHEDULE_REQUESTS)
    server.offer(name);
  server.replyTo("getMapName", WireWriter().str(MAP_NAME));
  server.replyTo("getMapWithMaxCategory", ScriptedRobotServer::mapMultiScanPackets(scheduleMapText()));
  server.replyTo("getSchedule", std::vector<WireWriter>{routeItem(1, "Tour"), WireWriter()});
  server.replyTo("schedulerTime", WireWriter().i32(SCHEDULER_CLOCK));
  server.replyTo("schedulerStateChange", WireWriter().u8(0).u8(1).u8(0));

  // The toolkit's start-up waits for the schedule among its data.
  ASSERT_TRUE(connectAndWait());
  OvQScheduleData *made = toolkit->getScheduleData();
  OvQClientScheduleData *scheduleData = qobject_cast<OvQClientScheduleData *>(made);
  ASSERT_NE(scheduleData, nullptr);
  EXPECT_EQ(toolkit->getScheduleData(), made);
  EXPECT_EQ(scheduleData->robotId(), ROBOT_ID);
  EXPECT_TRUE(scheduleData->isInitialized());
  EXPECT_EQ(server.onceCount("getSchedule"), 1u);
  ASSERT_EQ(scheduleData->taskList(0)->count(), 1);
  OvQSchedRouteData *routeItem = dynamic_cast<OvQSchedRouteData *>(scheduleData->taskList(0)->taskAt(0));
  ASSERT_NE(routeItem, nullptr);
  EXPECT_GT(routeItem->route()->taskList(0)->count(), 0) << "the downloaded map's route";
  EXPECT_EQ(scheduleData->mapData(), toolkit->getMapData());
}

// A robot that offers a schedule and no map: there is no map to wait for,
// so the schedule is asked for at once, its route standing empty, and the
// toolkit's start-up, which waits for the schedule among its data, ends
// with the robot's answer.
TEST_F(ClientScheduleDataToolkitTest, ARobotWithAScheduleAndNoMapIsAskedAtOnceAndItsStartUpEnds)
{
  for (const char *name : SCHEDULE_REQUESTS)
    server.offer(name);
  server.replyTo("getSchedule", std::vector<WireWriter>{routeItem(1, "Tour"), WireWriter()});
  server.replyTo("schedulerTime", WireWriter().i32(SCHEDULER_CLOCK));
  server.replyTo("schedulerStateChange", WireWriter().u8(0).u8(1).u8(0));

  ASSERT_TRUE(connectAndWait()) << "the start-up waited for the schedule for good";
  ASSERT_FALSE(toolkit->hasMapData());
  auto *scheduleData = qobject_cast<OvQClientScheduleData *>(toolkit->getScheduleData());
  ASSERT_NE(scheduleData, nullptr);
  EXPECT_TRUE(scheduleData->isInitialized());
  EXPECT_EQ(server.onceCount("getSchedule"), 1u);
  EXPECT_EQ(scheduleData->mapData(), nullptr);
  ASSERT_EQ(scheduleData->taskList(0)->count(), 1);
  auto *routeItem = dynamic_cast<OvQSchedRouteData *>(scheduleData->taskList(0)->taskAt(0));
  ASSERT_NE(routeItem, nullptr);
  ASSERT_NE(routeItem->route(), nullptr);
  OvQTaskListData *steps = routeItem->route()->taskList(0);
  EXPECT_TRUE(steps == nullptr || steps->count() == 0) << "no map: the route stands empty";
  // Its changes are followed from the start.
  EXPECT_TRUE(server.waitForRepeating("scheduleUpdated"));
  EXPECT_TRUE(server.waitForRepeating("schedStatusChange"));
}

TEST_F(ClientScheduleDataToolkitTest, ToolkitMakesNoScheduleWithoutStatusChanges)
{
  server.offer("getSchedule");
  ASSERT_TRUE(connectAndWait());
  EXPECT_EQ(toolkit->getScheduleData(), nullptr);

  QtMessageCapture log;
  EXPECT_FALSE(OvQClientScheduleData::isSupported(nullptr));
  EXPECT_TRUE(log.contains(QStringLiteral("ASSERT: \"clientBase != NULL\"")));
}

} // namespace
