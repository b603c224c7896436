/*
 * Plays a server that sends routes and patrol notices, and checks how the route list producer
 * fills its list on the GUI thread. A download is a "getRoutes" request answered by one packet per
 * route and closed by an empty packet; a "routesUpdated" notice empties the list and starts
 * another download. The three optional notices set the current route, goal and resumable state,
 * and where offered they must arrive before the list counts as initialized. Progress texts go to
 * the status history of the toolkit registered under the robot id, so a HistoryRobot has to exist
 * before the producer does.
 */
#include "OvQClientRouteListProducer.h"

#include "OvNetPacket.h"
#include "OvQDownloadStatusData.h"
#include "OvQEnv.h"
#include "OvQGoalData.h"
#include "OvQGoalTaskData.h"
#include "OvQRouteData.h"
#include "OvQRouteListData.h"
#include "OvQSubRobotListData.h"

#include "LogCapture.h"
#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"
#include "ToolkitTestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

/// Generous: the machine may be loaded.
constexpr int CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS = 30000;

/// A robot id no toolkit holds yet.
int freshRobotId()
{
  // Ids that already have a toolkit are passed over, so that registering a test robot cannot
  // collide with one left in the environment.
  int robotId;
  do
    robotId = OvQEnv::getIt()->getNextRobotId();
  while (OvQEnv::getIt()->getToolkit(robotId) != nullptr);
  return robotId;
}

/// A status history that counts the acknowledgements it is given.
class CountingHistory : public OvQDownloadStatusData
{
public:
  using OvQDownloadStatusData::OvQDownloadStatusData;
  void setAcked(bool isAcked) override
  {
    // Only a true value counts as an acknowledgement; clearing the flag is passed on uncounted.
    if (isAcked)
      ++myAckCount;
    OvQDownloadStatusData::setAcked(isAcked);
  }
  /// The texts added so far, without their time stamps.
  QStringList texts()
  {
    QStringList result;
    // Keeps what follows the first " - ": "stamp - Routes updated" gives "Routes updated". A later
    // " - " inside the text would be kept, and a line without the separator would give an empty
    // text.
    for (const QString &line : getDownloadInfoList())
      result << line.section(QStringLiteral(" - "), 1);
    return result;
  }
  // Atomic, so that it can be read whichever thread delivers an acknowledgement.
  std::atomic<int> myAckCount{0};
};

/// A robot registered with the environment under a fresh id, with a status
/// history, optionally the list of robots behind it (a central server) or a
/// central server in front of it.
class HistoryRobot : public TestRobotToolkit
{
public:
  explicit HistoryRobot(const QString &name, int parentId = 0)
    : TestRobotToolkit(freshRobotId(), name), myHistory(robotId()),
      myParentId(parentId)
  {
    // Registration comes last, once the history exists, because from here on the robot can be
    // looked up by its id and asked for that history.
    OvQEnv::getIt()->addToolkit(this);
  }
  // Runs before the members are destroyed, so the environment no longer hands out this robot when
  // its history goes away.
  ~HistoryRobot() override { OvQEnv::getIt()->removeToolkit(robotId()); }

  OvQDownloadStatusData *getDownloadStatusData() override { return &myHistory; }
  // Null until addSubRobot() is called, which is how a plain robot differs here from a central
  // server.
  OvQSubRobotListData *getSubRobotListData() override { return mySubRobots.get(); }
  int parentRobotId() const override { return myParentId; }

  void addSubRobot(const QString &host, const QString &name)
  {
    // The list is made on first use and owned by this robot. It has no producer, so its content is
    // just what the test adds.
    if (!mySubRobots)
      mySubRobots = std::make_unique<OvQSubRobotListData>(robotId(), nullptr);
    mySubRobots->append(OvQRobotServerInfo(host, 7272, name));
  }

  // Public so that tests can read the texts and the acknowledgement count directly.
  CountingHistory myHistory;
  std::unique_ptr<OvQSubRobotListData> mySubRobots;

private:
  const int myParentId;
};

/// A route list that notes, for every route appended, the thread that
/// appends it and the thread the route was made on.
class RecordingRouteList : public OvQRouteListData
{
public:
  using OvQRouteListData::OvQRouteListData;
  // The threads are noted before the base class decides, so a refused duplicate is recorded too.
  // The first test relies on this when it expects three entries for two listed routes.
  bool append(OvQTaskData *task, bool emitSignal) override
  {
    appendThreads.push_back(QThread::currentThread());
    makeThreads.push_back(task->thread());
    return OvQRouteListData::append(task, emitSignal);
  }
  std::vector<QThread *> appendThreads;
  std::vector<QThread *> makeThreads;
};

/// The producer with its event handler reachable by the test.
class ExposedRouteListProducer : public OvQClientRouteListProducer
{
public:
  using OvQClientRouteListProducer::OvQClientRouteListProducer;
  using OvQClientRouteListProducer::customEvent;
};

// The requests the producer treats as optional: it asks for them where the server offers them, and
// they are the ones that pause and resume act on.
const char *const NOTICES[] = {"patrolInProgress", "gotoGoalInProgress", "patrolResumable"};

class OvQClientRouteListProducerTest : public ProducerTest
{
protected:
  /// Offers the route requests, the marker and, when asked, the notices.
  void offerRoutes(bool withNotices)
  {
    // The offers have to be made before connect(). With the notices left out, the end of the route
    // download alone initializes the list.
    offer("getRoutes");
    offer("routesUpdated");
    offer("marker");
    if (withNotices)
      for (const char *name : NOTICES)
        offer(name);
  }

  /// Sends one route packet: the route name and its goal names.
  void sendRoute(const std::string &routeName, const std::vector<std::string> &goals)
  {
    // The goal names follow the route name with no count, so the reader finds the last goal by
    // reaching the end of the packet.
    WireWriter data;
    data.str(routeName);
    for (const std::string &goal : goals)
      data.str(goal);
    sendToClient("getRoutes", data);
  }

  static QStringList goalNamesOf(OvQRouteData *route)
  {
    QStringList names;
    // The cast is unchecked and holds only as long as a route's goals are OvQGoalData objects.
    for (OvQCoordDataSubject *goal : route->goals())
      names << static_cast<OvQGoalData *>(goal)->goalName();
    return names;
  }
};

TEST_F(OvQClientRouteListProducerTest, RoutesAreBuiltOnTheGuiThreadWithOneGoalTaskPerGoal)
{
  offerRoutes(false);
  ASSERT_NO_FATAL_FAILURE(connect());
  // Declared before the producer, so it is registered first and destroyed last, and the history
  // can be found for the producer's whole life.
  HistoryRobot owner(QStringLiteral("Route Owner"));
  ExposedRouteListProducer producer(owner.robotId(), &client);
  RecordingRouteList routes(owner.robotId(), &producer);
  EXPECT_TRUE(producer.isPausable());
  EXPECT_EQ(routes.robotId(), owner.robotId());

  producer.setRouteListData(&routes);
  ASSERT_TRUE(waitGui([&] { return sentUnder("getRoutes").size() >= 1u; }, CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS));
  ASSERT_TRUE(waitForRepeating("routesUpdated", 1, CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS));
  // -1 stands for "send on change" rather than a period. The route list itself is fetched by a
  // single request.
  EXPECT_EQ(repeatingIntervals("routesUpdated"), std::vector<int>{-1});
  EXPECT_TRUE(repeatingIntervals("getRoutes").empty());

  QtMessageCapture messages;
  // "Dock" is there twice on purpose: a route may visit a goal more than once, and each visit must
  // be kept.
  sendRoute("Loop", {"Dock", "Bay", "Dock"});
  sendRoute("Empty", {});
  // A route without a name is stopped by an assertion before it reaches the list, unlike the
  // duplicate "Loop" after it, which the list refuses.
  sendRoute("", {"Lost"});
  sendRoute("Loop", {"Elsewhere"});
  // A packet without any data closes the download.
  sendToClient("getRoutes");
  ASSERT_TRUE(waitGui([&] { return routes.isInitialized(); }, CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS));
  processPostedEvents();

  EXPECT_EQ(routes.routeNames(), (QStringList{QStringLiteral("Loop"), QStringLiteral("Empty")}));
  OvQRouteData *loop = routes.findRoute(QStringLiteral("Loop"));
  ASSERT_NE(loop, nullptr);
  EXPECT_TRUE(loop->isInitialized());
  EXPECT_EQ(goalNamesOf(loop),
            (QStringList{QStringLiteral("Dock"), QStringLiteral("Bay"), QStringLiteral("Dock")}));
  OvQTaskListData *goalTasks = loop->taskList(0);
  ASSERT_NE(goalTasks, nullptr);
  // One task per visit, not per distinct name: Dock, Bay, Dock gives 3.
  ASSERT_EQ(goalTasks->count(), 3);
  for (int i = 0; i < goalTasks->count(); ++i)
  {
    OvQGoalTaskData *goalTask = dynamic_cast<OvQGoalTaskData *>(goalTasks->taskAt(i));
    ASSERT_NE(goalTask, nullptr);
    OvQGoalData *goal = goalTask->goalData();
    ASSERT_NE(goal, nullptr);
    EXPECT_TRUE(goal->isInitialized());
    // As a Qt child the goal data is deleted with its task, so nobody else may delete it.
    EXPECT_EQ(goal->parent(), goalTask);
    EXPECT_EQ(goal->thread(), qApp->thread());
  }
  OvQRouteData *empty = routes.findRoute(QStringLiteral("Empty"));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->goalCount(), 0);

  // Three routes reached the list (the second "Loop" was refused there),
  // every one made and appended on the GUI thread.
  ASSERT_EQ(routes.appendThreads.size(), 3u);
  for (size_t i = 0; i < routes.appendThreads.size(); ++i)
  {
    EXPECT_EQ(routes.appendThreads[i], qApp->thread());
    EXPECT_EQ(routes.makeThreads[i], qApp->thread());
  }
  EXPECT_TRUE(messages.contains(QStringLiteral("!OvQ::isStringEmpty(routeName)")));
  // The first download reports nothing.
  EXPECT_TRUE(owner.myHistory.texts().isEmpty());

  // Without notices the producer has nothing to pause.
  producer.pauseProduction();
  producer.resumeProduction();
  ASSERT_TRUE(flushClient("marker"));
  // The flush comes first, so that a stop request sent by the pause would already have been
  // counted.
  EXPECT_EQ(server.countCommand(ScriptedServer::CLIENT_REQUEST_STOP), 0u);
  producer.stopProduction();
  EXPECT_EQ(routes.getProducer(), nullptr);
}

TEST_F(OvQClientRouteListProducerTest, NoticesReachTheSettersAndEachOneCountsForInitialization)
{
  offerRoutes(true);
  ASSERT_NO_FATAL_FAILURE(connect());
  HistoryRobot owner(QStringLiteral("Notice Owner"));
  OvQClientRouteListProducer producer(owner.robotId(), &client);
  OvQRouteListData routes(owner.robotId(), &producer);
  producer.setRouteListData(&routes);

  // Each notice is asked for once; the repeating requests wait for a resume.
  for (const char *name : NOTICES)
    ASSERT_TRUE(waitForSent(name, 1, CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS)) << name;
  ASSERT_TRUE(flushClient("marker"));
  for (const char *name : NOTICES)
    EXPECT_TRUE(repeatingIntervals(name).empty()) << name;

  // Closes an empty download, so that from here only the notices keep the list from being
  // initialized.
  sendToClient("getRoutes");
  // The layout is the name, a four byte value and two single bytes. With 9 and 1 the route is
  // looping; with 0 and 0, further down, it is not.
  sendToClient("patrolInProgress", WireWriter().str("Loop").i32(7).u8(9).u8(1));
  sendToClient("gotoGoalInProgress", WireWriter().str("Bay"));
  // The goal notice was sent last, so its arrival means the route notice before it has been
  // handled too.
  ASSERT_TRUE(waitGui([&] { return routes.goalInProgress() == QStringLiteral("Bay"); }, CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS));
  EXPECT_EQ(routes.routeInProgress(), QStringLiteral("Loop"));
  EXPECT_EQ(routes.routeInProgressValue(), 7);
  EXPECT_TRUE(routes.isRouteLooping(QStringLiteral("Loop")));
  // The download and two of the three notices are in; "patrolResumable" is still missing.
  EXPECT_FALSE(routes.isInitialized());

  // The value 2 makes the route resumable just as 1 does in a later test, while 0 clears it.
  sendToClient("patrolResumable", WireWriter().str("Loop").u8(2));
  ASSERT_TRUE(waitGui([&] { return routes.isInitialized(); }, CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS));
  EXPECT_TRUE(routes.isRouteResumable(QStringLiteral("Loop")));

  // The value is signed, so -2 has to come through unchanged.
  sendToClient("patrolInProgress", WireWriter().str("Other").i32(-2).u8(0).u8(0));
  sendToClient("patrolResumable", WireWriter().str("Loop").u8(0));
  // Again waits for the packet sent last, which lets the checks on the earlier one follow without
  // a wait.
  ASSERT_TRUE(waitGui([&] { return !routes.isRouteResumable(QStringLiteral("Loop")); }, CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS));
  EXPECT_EQ(routes.routeInProgress(), QStringLiteral("Other"));
  EXPECT_EQ(routes.routeInProgressValue(), -2);
  EXPECT_FALSE(routes.isRouteLooping(QStringLiteral("Other")));

  // Resume: once and then on change, per notice; a second resume adds none.
  producer.resumeProduction();
  producer.resumeProduction();
  for (const char *name : NOTICES)
    ASSERT_TRUE(waitForRepeating(name, 1, CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS)) << name;
  // Pause stops each once; a second pause sends nothing.
  producer.pauseProduction();
  producer.pauseProduction();
  for (const char *name : NOTICES)
    ASSERT_TRUE(waitForStops(name, 1, CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS)) << name;
  ASSERT_TRUE(flushClient("marker"));
  for (const char *name : NOTICES)
  {
    // One request from attaching the list and one from the first resume. Only the latter repeats,
    // hence the single -1 in the next check.
    EXPECT_EQ(sentUnder(name).size(), 2u) << name;
    EXPECT_EQ(repeatingIntervals(name), std::vector<int>{-1}) << name;
    EXPECT_EQ(stopCount(name), 1u) << name;
  }
  // The update notice is left running during a pause, so changes to the routes are still noticed.
  EXPECT_EQ(stopCount("routesUpdated"), 0u);
  producer.stopProduction();
}

TEST_F(OvQClientRouteListProducerTest, UpdateNoticesDuringADownloadLeadToExactlyOneMore)
{
  offerRoutes(false);
  ASSERT_NO_FATAL_FAILURE(connect());
  HistoryRobot owner(QStringLiteral("Update Owner"));
  OvQClientRouteListProducer producer(owner.robotId(), &client);
  OvQRouteListData routes(owner.robotId(), &producer);
  producer.setRouteListData(&routes);
  // The update notice must find the producer idle, so the first download is brought to its end
  // before one is sent.
  ASSERT_TRUE(waitGui([&] { return sentUnder("getRoutes").size() >= 1u; }, CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS));
  sendRoute("First", {"A"});
  sendToClient("getRoutes");
  ASSERT_TRUE(waitGui([&] { return routes.isInitialized() && routes.count() == 1; }, CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS));

  // A notice while idle: the list is emptied and fetched again.
  sendToClient("routesUpdated");
  ASSERT_TRUE(waitGui([&] { return sentUnder("getRoutes").size() >= 2u; }, CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS));
  // The history takes its line through a posted event, which may come after
  // the list was emptied.
  ASSERT_TRUE(waitGui([&] { return routes.count() == 0 && !owner.myHistory.texts().isEmpty(); },
                      CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS));
  // The second download has not been closed yet, so there is no line about its completion.
  EXPECT_EQ(owner.myHistory.texts(), QStringList{QStringLiteral("Routes updated")});

  // Two more while that download runs: one further download.
  sendToClient("routesUpdated");
  // Both notices fall into the running download and are merged: they lead to one further request
  // once the empty packet closes it.
  sendToClient("routesUpdated");
  sendRoute("Second", {"B"});
  sendToClient("getRoutes");
  ASSERT_TRUE(waitGui([&] { return sentUnder("getRoutes").size() >= 3u; }, CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS));
  sendRoute("Third", {"C", "D"});
  sendToClient("getRoutes");
  // Four texts are two pairs of "updated" and "complete". The first download writes none, so the
  // fourth text marks the end of the third download.
  ASSERT_TRUE(waitGui([&] { return owner.myHistory.texts().size() == 4; }, CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS));
  ASSERT_TRUE(flushClient("marker"));
  // One request for the start, one for the idle notice and one for the merged pair; without
  // merging there would be a fourth.
  EXPECT_EQ(sentUnder("getRoutes").size(), 3u);
  EXPECT_EQ(owner.myHistory.texts(),
            (QStringList{QStringLiteral("Routes updated"), QStringLiteral("Routes download complete"),
                         QStringLiteral("Routes updated"), QStringLiteral("Routes download complete")}));
  // The list is emptied before each new download, so "Second" is gone.
  EXPECT_EQ(routes.routeNames(), QStringList{QStringLiteral("Third")});
  producer.stopProduction();
}

TEST_F(OvQClientRouteListProducerTest, ReportsOfACentralServerReachEachRobotBehindIt)
{
  offerRoutes(false);
  ASSERT_NO_FATAL_FAILURE(connect());
  // Created first because the robots behind it need its id as their parent.
  HistoryRobot central(QStringLiteral("Central Routes"));
  HistoryRobot first(QStringLiteral("Behind One"), central.robotId());
  HistoryRobot second(QStringLiteral("Behind Two"), central.robotId());
  central.addSubRobot(QStringLiteral("one.host"), QStringLiteral("Behind One"));
  central.addSubRobot(QStringLiteral("two.host"), QStringLiteral("Behind Two"));
  // No toolkit has this name, so the lookup gives the null robot id. The other two must get their
  // reports all the same.
  central.addSubRobot(QStringLiteral("gone.host"), QStringLiteral("Behind Nobody"));

  OvQClientRouteListProducer producer(central.robotId(), &client);
  OvQRouteListData routes(central.robotId(), &producer);
  producer.setRouteListData(&routes);
  ASSERT_TRUE(waitGui([&] { return sentUnder("getRoutes").size() >= 1u; }, CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS));
  // Ends the first download, which writes nothing to a history, so the reports counted below come
  // from the update alone.
  sendToClient("getRoutes");
  ASSERT_TRUE(waitGui([&] { return routes.isInitialized(); }, CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS));

  // The capture starts here, so its count covers just the two reports of the update.
  QtMessageCapture messages;
  sendToClient("routesUpdated");
  ASSERT_TRUE(waitGui([&] { return sentUnder("getRoutes").size() >= 2u; }, CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS));
  sendToClient("getRoutes");
  // Waits for the last listed robot that exists; by then the ones before it should have their
  // texts too.
  ASSERT_TRUE(waitGui([&] { return second.myHistory.texts().size() == 2; }, CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS));
  // The central server's own texts lack the "Central server" prefix that the robots behind it see.
  EXPECT_EQ(central.myHistory.texts(),
            (QStringList{QStringLiteral("Routes updated"), QStringLiteral("Routes download complete")}));
  for (HistoryRobot *behind : {&first, &second})
  {
    EXPECT_EQ(behind->myHistory.texts(),
              (QStringList{QStringLiteral("Central server routes updated"),
                           QStringLiteral("Central server routes download complete")}));
    // Not the current robot, behind a central server, nothing downloading.
    EXPECT_EQ(behind->myHistory.myAckCount.load(), 2);
  }
  EXPECT_EQ(central.myHistory.myAckCount.load(), 0);
  // One robot that cannot be found, times two reports.
  EXPECT_EQ(messages.count(QStringLiteral("subRobotId != OvQ::NULL_ROBOT_ID")), 2);
  producer.stopProduction();
}

TEST_F(OvQClientRouteListProducerTest, PacketsCutShortChangeNothing)
{
  offerRoutes(true);
  ASSERT_NO_FATAL_FAILURE(connect());
  HistoryRobot owner(QStringLiteral("Cut Owner"));
  OvQClientRouteListProducer producer(owner.robotId(), &client);
  RecordingRouteList routes(owner.robotId(), &producer);
  producer.setRouteListData(&routes);
  // The producer has asked for its notices, so the packets sent below have a handler to go to.
  ASSERT_TRUE(waitForSent("patrolResumable", 1, CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS));

  LogCapture log(OvLog::Normal);
  // A last goal name without its zero: the route is dropped.
  sendToClient("getRoutes", WireWriter().str("Broken").str("A").raw("B", 1));
  // A route name without its zero.
  sendToClient("getRoutes", WireWriter().raw("Nameless", 8));
  // A route of many goals (each an empty text) is read to its end.
  WireWriter many;
  many.str("Many");
  // An empty text is a single zero byte, so the packet carries 5 bytes for "Many" and 600 for the
  // goals. It shows that neither the number of goals nor empty names end the reading early.
  for (int i = 0; i < 600; ++i)
    many.u8(0);
  sendToClient("getRoutes", many);
  // Stops after the four byte value; the two single bytes are missing, so neither the name nor the
  // 3 may be taken over.
  sendToClient("patrolInProgress", WireWriter().str("Loop").i32(3));
  sendToClient("gotoGoalInProgress", WireWriter().raw("Bay", 3));
  // The name is complete but the byte that says whether the route is resumable is absent.
  sendToClient("patrolResumable", WireWriter().str("Loop"));
  sendToClient("getRoutes");
  ASSERT_TRUE(waitGui([&] { return routes.count() == 1; }, CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS));
  // Five packets are short: "Broken", "Nameless" and the three notices. "Many" and the closing
  // packet are not among them.
  ASSERT_TRUE(waitGui([&] { return log.count("cut short") == 5; }, CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS));
  processPostedEvents();

  EXPECT_EQ(routes.routeNames(), QStringList{QStringLiteral("Many")});
  EXPECT_EQ(routes.findRoute(QStringLiteral("Many"))->goalCount(), 600);
  EXPECT_EQ(routes.routeInProgress(), QString());
  // -1 is the value of a list that has had no route notice, so the 3 from the short packet was not
  // stored.
  EXPECT_EQ(routes.routeInProgressValue(), -1);
  EXPECT_EQ(routes.goalInProgress(), QString());
  EXPECT_FALSE(routes.isRouteResumable(QStringLiteral("Loop")));
  // The notices that were cut short do not count.
  EXPECT_FALSE(routes.isInitialized());

  // The same notices, now complete, are enough to initialize the list. No new closing packet is
  // sent, so the end of the download had been counted earlier.
  sendToClient("patrolInProgress", WireWriter().str("Loop").i32(3).u8(0).u8(0));
  sendToClient("gotoGoalInProgress", WireWriter().str("Bay"));
  sendToClient("patrolResumable", WireWriter().str("Loop").u8(1));
  ASSERT_TRUE(waitGui([&] { return routes.isInitialized(); }, CLIENT_ROUTE_LIST_PRODUCER_WAIT_MS));
  EXPECT_TRUE(routes.isRouteResumable(QStringLiteral("Loop")));
  producer.stopProduction();
}

TEST_F(OvQClientRouteListProducerTest, AssertionsAboutMissingPiecesEndTheOperation)
{
  QtMessageCapture messages;
  ExposedRouteListProducer producer(ROBOT_ID, nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("client != NULL")));

  OvNetPacket packet;
  // Laid out like a "patrolInProgress" notice: name, four byte value, two single bytes.
  packet.strToBuf("Loop");
  packet.byte4ToBuf(1);
  packet.uByteToBuf(0);
  packet.uByteToBuf(1);
  packet.finalizePacket();

  struct Case
  {
    const char *what;
    std::function<void()> call;
    const char *assertion;
  };
  // No list is attached while these run, so a condition that joins the list and the packet would
  // fail on the list alone. The case "notice without data" shows this by passing a complete
  // packet.
  const std::vector<Case> cases = {
      {"null route packet", [&] { producer.handleRoutesPacket(nullptr); }, "packet != NULL"},
      {"notice without data",
       [&] {
         // The packet is shared with the check at the end of the test, so its read position is put
         // back before each use.
         packet.resetRead();
         producer.handleRouteInProgressPacket(&packet);
       },
       "(myRouteListData != NULL) && (packet != NULL)"},
      {"null goal notice", [&] { producer.handleGotoGoalInProgressPacket(nullptr); },
       "(myRouteListData != NULL) && (packet != NULL)"},
      {"null resumable notice", [&] { producer.handleRouteResumablePacket(nullptr); },
       "(myRouteListData != NULL) && (packet != NULL)"},
      {"null event", [&] { producer.customEvent(nullptr); }, "(evt != NULL) && (myRouteListData != NULL)"},
      {"null list", [&] { producer.setRouteListData(nullptr); }, "routeListData != NULL"},
      {"pause without client", [&] { producer.pauseProduction(); }, "myClient != NULL"},
      {"resume without client", [&] { producer.resumeProduction(); }, "myClient != NULL"},
  };
  for (const Case &c : cases)
  {
    messages.clear();
    c.call();
    // Exactly one message means that the call ended at its assertion instead of running into
    // further ones.
    EXPECT_EQ(messages.count(QString::fromLatin1(c.assertion)), 1) << c.what;
  }

  // A list attached to a producer without a client is kept, and nothing is
  // asked; a second list is refused.
  OvQRouteListData routes(ROBOT_ID, &producer);
  // Drops the message of the last case, which complained about the missing client too.
  messages.clear();
  producer.setRouteListData(&routes);
  EXPECT_TRUE(messages.contains(QStringLiteral("myClient != NULL")));
  OvQRouteListData other(ROBOT_ID, &producer);
  // This assertion can fire only if the first list was kept in spite of the missing client.
  producer.setRouteListData(&other);
  EXPECT_TRUE(messages.contains(QStringLiteral("myRouteListData == NULL")));

  // With the list attached the notice reaches it.
  packet.resetRead();
  // The handler is called directly, so the packet that failed above now succeeds because of the
  // attached list, without a connection.
  producer.handleRouteInProgressPacket(&packet);
  EXPECT_EQ(routes.routeInProgress(), QStringLiteral("Loop"));
  producer.stopProduction();
  // Stopping detaches the list even though there was no client to stop requests on.
  EXPECT_EQ(routes.getProducer(), nullptr);
  processPostedEvents();
}

} // namespace
