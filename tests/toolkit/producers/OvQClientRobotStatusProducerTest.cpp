/*
 * Runs a client-side status producer against a scripted server and checks both directions: the
 * requests it sends, and what the reply packets do to the status data attached to it. The tests
 * that need the server first offer request names, then connect, then where needed install a
 * commander, and then call setRobotStatusData(), which starts production. They wait for the last
 * expected request before looking at the server's record, and send packets back by request name.
 * Where nothing visible is expected to happen, they send something recognizable behind the packet
 * in question and wait for that instead. The fixture shares one client, one producer and one data
 * object among these steps and takes them down in a fixed order.
 */
#include "OvQClientRobotStatusProducer.h"

#include "OvQClientRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotStatusData.h"

#include "LogCapture.h"
#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QString>

#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

/// Every status request, in the order the producer starts them.
const char *const STATUS_REQUESTS[] = {
  "getSafeDrive",        "waitState",       "pauseState",  "pathPlannerStatus",
  "goalName",            "queryMotors",     "getLocState", "getAutoDock",
  "simpleCallCompleted", "simpleCallState", "modeBusyChanged", "idleProcessingPending",
  "mapChangesInProgress",
};

/// The requests of the delivery commands and the status they share.
const char *const DELIVERY_REQUESTS[] = {"simpleCall", "simpleCallChange", "simpleCallCancel", "simpleCallState"};

/// A networked robot whose commander the test installs.
class CommandedStatusRobot : public TestNetworkedRobot
{
public:
  using TestNetworkedRobot::TestNetworkedRobot;
  /// Takes the commander; null gives it back without releasing it.
  void setCommander(OvQRobotCommander *commander) { myRobotCommander = commander; }
};

/// A client commander that withholds one command.
class WithholdingCommander : public OvQClientRobotCommander
{
public:
  WithholdingCommander(int robotId, OvClientBase *client, int withheldId)
    : OvQClientRobotCommander(robotId, QStringLiteral("localhost"), client), myWithheldId(withheldId)
  {
  }
  // The withheld id is refused whatever the base class says, and other ids get the base answer.
  // This can therefore take a command away but never add one that the base does not offer.
  bool isCommandAvailable(int commandId) override
  {
    return commandId != myWithheldId && OvQClientRobotCommander::isCommandAvailable(commandId);
  }

private:
  const int myWithheldId;
};

// Holds the producer under test, the data it fills and, if a test installs one, the commander. It
// replaces the inherited robot with a CommandedStatusRobot, which the casts below depend on.
class ClientRobotStatusProducerTest : public ProducerTest
{
protected:
  ClientRobotStatusProducerTest()
  {
    // The old robot is released before the new one is built. With the assignment alone,
    // make_unique would run first and two robots would exist at the same time.
    robot.reset();
    robot = std::make_unique<CommandedStatusRobot>(ROBOT_ID);
  }

  void TearDown() override
  {
    // The producer stops first, while the commander, robot and client still exist. The commander
    // goes next, and the base fixture takes down the rest. This also runs for tests that never
    // started the producer or have already stopped it, so stopProduction() has to accept both
    // cases.
    producer.stopProduction();
    releaseCommander();
    ProducerTest::TearDown();
  }

  // Offers the names in the given range and then "marker", the name the tests pass to
  // flushClient() and flushToClient() to learn that earlier traffic has got through. A test may
  // call this twice, in which case "marker" and any shared name are offered twice.
  void offerAll(const char *const *names, size_t count)
  {
    for (size_t i = 0; i < count; ++i)
      offer(names[i]);
    offer("marker");
  }
  void offerEveryStatus() { offerAll(STATUS_REQUESTS, std::size(STATUS_REQUESTS)); }

  /// Gives the robot a client commander (after connect()); the fixture
  /// releases it at the end.
  void installCommander(OvQClientRobotCommander *commander = nullptr)
  {
    // A commander passed in belongs to the fixture from here on. There is room for one pointer, so
    // installing another requires releaseCommander() first.
    myCommander = commander != nullptr
                      ? commander
                      : new OvQClientRobotCommander(ROBOT_ID, QStringLiteral("localhost"), &client);
    // The cast holds because the constructor put a CommandedStatusRobot in place of the inherited
    // robot.
    static_cast<CommandedStatusRobot *>(robot.get())->setCommander(myCommander);
  }

  void releaseCommander()
  {
    // Null means that no commander was installed or that it has been released already, so calling
    // this again does nothing.
    if (myCommander == nullptr)
      return;
    // The robot has to let go of the pointer before the commander is destroyed, or it would keep
    // pointing at an object on its way out.
    static_cast<CommandedStatusRobot *>(robot.get())->setCommander(nullptr);
    myCommander->destroy();
    myCommander = nullptr;
    // Delivers pending deferred deletions now, so that an object handed to deleteLater() is gone
    // before the base fixture takes down what it may still refer to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  /// Position of the first packet in what the server received that
  /// matches; -1 when none does.
  int firstPacketWhere(const std::function<bool(const ScriptedPacket &)> &matches) const
  {
    // Searches one copy of the list. Positions from two separate calls can be compared as long as
    // packets are only appended in between.
    const std::vector<ScriptedPacket> packets = server.packets();
    for (size_t i = 0; i < packets.size(); ++i)
      if (matches(packets[i]))
        return static_cast<int>(i);
    return -1;
  }

  static bool waitForMessage(const QtMessageCapture &capture, const QString &text)
  {
    return waitGui([&] { return capture.contains(text); });
  }

  // Members are built in this order and destroyed in reverse, so the producer exists before the
  // data that receives its address and outlives it.
  OvQClientRobotStatusProducer producer{&client};
  OvQRobotStatusData data{ROBOT_ID, &producer};
  OvQClientRobotCommander *myCommander = nullptr;
};

// Needs no connection, since getPacketName() is static. Key and request name may be equal, as for
// "waitState", or differ, as for "locState" and "getLocState", so one cannot stand in for the
// other.
TEST_F(ClientRobotStatusProducerTest, PacketNamesOfTheStatusKeys)
{
  const std::pair<const char *, const char *> names[] = {
    {"statusSafeDriveData", "getSafeDrive"},
    {"waitState", "waitState"},
    {"pauseState", "pauseState"},
    {"goalName", "goalName"},
    {"pathPlannerStatus", "pathPlannerStatus"},
    {"queryMotors", "queryMotors"},
    {"locState", "getLocState"},
    {"autoDockInfo", "getAutoDock"},
    {"deliveryState", "simpleCallState"},
    {"modeBusyChanged", "modeBusyChanged"},
    {"idleProcessingPending", "idleProcessingPending"},
    {"mapChangeInProgress", "mapChangesInProgress"},
    {"DeliveryCompleteNotice", "simpleCallCompleted"},
    {"robotData", ""},
    {"", ""},
    {"getSafeDrive", ""},
  };
  for (const auto &entry : names)
    EXPECT_EQ(OvQClientRobotStatusProducer::getPacketName(QString::fromLatin1(entry.first)),
              QString::fromLatin1(entry.second))
        << entry.first;
  EXPECT_FALSE(producer.isPausable());
  EXPECT_FALSE(producer.isPaused());
}

TEST_F(ClientRobotStatusProducerTest, StartRequestsEveryOfferedTypeAsItsTableSays)
{
  offerEveryStatus();
  ASSERT_NO_FATAL_FAILURE(connect());
  producer.setRobotStatusData(&data);
  // This is the last request the producer starts, so the others have gone out by now. The flush
  // that follows makes the checks for absent requests and zero stops meaningful, because late
  // packets would have arrived.
  ASSERT_TRUE(waitForRepeating("mapChangesInProgress"));
  ASSERT_TRUE(flushClient("marker"));

  struct Expected
  {
    const char *request;
    // The intervals expected in repeating requests, in sending order: 300 for a periodic type, -1
    // for one reported on change, and an empty list for a type that is offered but not requested.
    std::vector<int> intervals;
    // Counts packets sent under the request's own command, as opposed to repeating requests, which
    // travel inside a CLIENT_REQUEST packet.
    size_t onceRequests;
  };
  const Expected expected[] = {
    {"getSafeDrive", {300}, 0},       {"waitState", {-1}, 0},
    {"pauseState", {-1}, 0},          {"pathPlannerStatus", {}, 0},
    {"goalName", {}, 0},              {"queryMotors", {-1}, 0},
    {"getLocState", {300}, 0},        {"getAutoDock", {300}, 0},
    {"simpleCallCompleted", {-1}, 0}, {"simpleCallState", {300}, 0},
    {"modeBusyChanged", {-1}, 1},     {"idleProcessingPending", {-1}, 1},
    {"mapChangesInProgress", {-1}, 1},
  };
  for (const Expected &entry : expected)
  {
    SCOPED_TRACE(entry.request);
    EXPECT_EQ(repeatingIntervals(entry.request), entry.intervals);
    EXPECT_EQ(sentUnder(entry.request).size(), entry.onceRequests);
    EXPECT_EQ(stopCount(entry.request), 0u);
    if (entry.onceRequests == 0)
      continue;
    // Asked for once first, then on change.
    const std::uint16_t command = commandOf(entry.request);
    // A one-time request carries the command itself, while a repeating one is a CLIENT_REQUEST
    // whose data begins with the command as 16 bits. The two searches therefore find different
    // packets for the same name.
    const int once = firstPacketWhere([&](const ScriptedPacket &packet) { return packet.command == command; });
    const int repeating = firstPacketWhere([&](const ScriptedPacket &packet) {
      return packet.command == ScriptedServer::CLIENT_REQUEST && WireReader(packet.data).u16() == command;
    });
    // Checked separately because a missing one-time request gives -1, which would pass the order
    // check below on its own.
    EXPECT_GE(once, 0);
    EXPECT_LT(once, repeating);
  }

  // Availability follows from what the server offers, not from what is requested: the path planner
  // status and the goal name count as available although no request was sent for them.
  for (int index = 0; index < OvQRobotStatusData::STATUS_TYPE_COUNT; ++index)
    EXPECT_TRUE(data.isStatusAvailable(index)) << index;
  EXPECT_FALSE(data.isInitialized());
}

TEST_F(ClientRobotStatusProducerTest, PayloadsReachTheStatusData)
{
  offerEveryStatus();
  ASSERT_NO_FATAL_FAILURE(connect());
  producer.setRobotStatusData(&data);
  ASSERT_TRUE(waitForRepeating("mapChangesInProgress"));
  QSignalSpy completions(&data, &OvQRobotStatusData::deliveryComplete);
  QtMessageCapture capture;

  struct Payload
  {
    const char *request;
    WireWriter payload;
    std::function<bool()> isStored;
  };
  // The values are chosen so that their arrival can be seen. Safe drive starts out enabled, so 0
  // is sent. The score travels in thousandths: 1000 becomes 1.0 and 250 becomes 0.25. A pending
  // value of -3 shows that a nonzero value other than 1 counts as true. The path planner status
  // and goal name are stored although they were never requested, so their handlers do not depend
  // on a request.
  const Payload payloads[] = {
    {"getSafeDrive", WireWriter().u8(0), [&] { return !data.isSafeDriveEnabled(); }},
    {"waitState", WireWriter().i32(30), [&] { return data.getWaitState(OvQRobotStatusData::STATUS_WAIT) == 30; }},
    {"pauseState", WireWriter().i32(-1),
     [&] { return data.getWaitState(OvQRobotStatusData::STATUS_PAUSE) == -1; }},
    {"pathPlannerStatus", WireWriter().str("Planning path"),
     [&] { return data.getPathPlannerStatus() == QStringLiteral("Planning path"); }},
    {"goalName", WireWriter().str("Dock 3"), [&] { return data.getGoalName() == QStringLiteral("Dock 3"); }},
    {"queryMotors", WireWriter().u8(3), [&] { return data.getMotorsState() == 3; }},
    {"getLocState", WireWriter().u8(2).u16(1000),
     [&] { return data.getLocalizationState() == 2 && data.getLocalizationScore() == 1.0; }},
    {"getLocState", WireWriter().u8(3).u16(250),
     [&] { return data.getLocalizationState() == 3 && data.getLocalizationScore() == 0.25; }},
    {"getAutoDock", WireWriter().u8(0), [&] { return !data.isAutoDockEnabled(); }},
    {"simpleCallState", WireWriter().u8(5).str("Kitchen").str("Lab 2").u8(1),
     [&] {
       return data.isDeliveryAvailable() && data.getDeliveryState() == 5 &&
              data.getDeliveryPickup() == QStringLiteral("Kitchen") &&
              data.getDeliveryDestination() == QStringLiteral("Lab 2");
     }},
    {"simpleCallCompleted", WireWriter().u8(1),
     [&] { return completions.size() == 1 && completions.at(0).at(0).toBool(); }},
    {"modeBusyChanged", WireWriter().i8(1), [&] { return data.isBusy(); }},
    {"idleProcessingPending", WireWriter().i8(-3), [&] { return data.isIdleProcessingPending(); }},
    {"mapChangesInProgress", WireWriter().i8(1), [&] { return data.isMapChangeInProgress(); }},
    {"modeBusyChanged", WireWriter().i8(0), [&] { return !data.isBusy(); }},
  };
  // Each packet is awaited before the next is sent. Sent together, the second "getLocState" could
  // replace state 2 with 3 before the first check had seen it, and the last "modeBusyChanged"
  // could do the same to the busy flag.
  for (const Payload &entry : payloads)
  {
    SCOPED_TRACE(entry.request);
    sendToClient(entry.request, entry.payload);
    EXPECT_TRUE(waitGui(entry.isStored));
  }
  EXPECT_TRUE(capture.contains(
      QStringLiteral("OvQClientRobotStatusProducer::handleMapChangeInProgressPacket() in progress = 1")));
  // Every offered type among 0 to 8 has reported (3 and 4 are unrequested).
  EXPECT_TRUE(data.isInitialized());
}

TEST_F(ClientRobotStatusProducerTest, PacketsCutShortAreLoggedAndChangeNothing)
{
  offerEveryStatus();
  offerAll(DELIVERY_REQUESTS, std::size(DELIVERY_REQUESTS));
  ASSERT_NO_FATAL_FAILURE(connect());
  // Has to come before setRobotStatusData(), which consults the commander when it adds the
  // handlers for delivery replies.
  installCommander();
  producer.setRobotStatusData(&data);
  ASSERT_TRUE(waitForRepeating("mapChangesInProgress"));
  QSignalSpy completions(&data, &OvQRobotStatusData::deliveryComplete);
  QSignalSpy requestStatuses(&data, &OvQRobotStatusData::deliveryRequestStatus);

  // Each request first gets a whole packet whose values differ from those
  // a packet cut short would read (0, or an empty text), then a cut one.
  const char textWithoutEnd[] = {'S', 't', 'u', 'c', 'k'};
  // Pairs a complete packet with a shortened one for the same request. The handler name is used to
  // build the expected log line, and holdsWhole is evaluated twice, before and after the cut
  // packet.
  struct CutShort
  {
    const char *request;
    WireWriter whole;
    WireWriter cut;
    const char *handler;
    std::function<bool()> holdsWhole;
  };
  // Several cut packets still hold readable leading fields. "waitState" has two of its four bytes,
  // "getLocState" has state 3 but no score, and "simpleCallState" has state 6 and "Hall" but
  // neither destination nor flag. The old values survive only if a handler reads the whole packet
  // before it stores anything.
  const CutShort entries[] = {
    {"getSafeDrive", WireWriter().u8(1), WireWriter(), "handleSafeDrivePacket",
     [&] { return data.isSafeDriveEnabled(); }},
    {"waitState", WireWriter().i32(30), WireWriter().i16(30), "handleWaitStatePacket",
     [&] { return data.getWaitState(OvQRobotStatusData::STATUS_WAIT) == 30; }},
    {"pauseState", WireWriter().i32(-1), WireWriter().u8(1), "handlePauseStatePacket",
     [&] { return data.getWaitState(OvQRobotStatusData::STATUS_PAUSE) == -1; }},
    {"pathPlannerStatus", WireWriter().str("Planning path"),
     WireWriter().raw(textWithoutEnd, sizeof textWithoutEnd), "handlePathPlannerStatusPacket",
     [&] { return data.getPathPlannerStatus() == QStringLiteral("Planning path"); }},
    {"goalName", WireWriter().str("Dock 3"), WireWriter(), "handleGoalNamePacket",
     [&] { return data.getGoalName() == QStringLiteral("Dock 3"); }},
    {"queryMotors", WireWriter().u8(3), WireWriter(), "handleMotorsPacket",
     [&] { return data.getMotorsState() == 3; }},
    {"getLocState", WireWriter().u8(2).u16(900), WireWriter().u8(3), "handleLocStatePacket",
     [&] { return data.getLocalizationState() == 2 && data.getLocalizationScore() == 0.9; }},
    {"getAutoDock", WireWriter().u8(1), WireWriter(), "handleAutoDockPacket",
     [&] { return data.isAutoDockEnabled(); }},
    {"simpleCallState", WireWriter().u8(5).str("Kitchen").str("Lab 2").u8(1), WireWriter().u8(6).str("Hall"),
     "handleDeliveryStatePacket",
     [&] {
       return data.getDeliveryState() == 5 && data.isDeliveryAvailable() &&
              data.getDeliveryPickup() == QStringLiteral("Kitchen");
     }},
    {"simpleCallCompleted", WireWriter().u8(1), WireWriter(), "handleDeliveryCompletePacket",
     [&] { return completions.size() == 1; }},
    {"simpleCall", WireWriter().u8(3), WireWriter(), "handleDeliveryRequestStatusPacket",
     [&] { return requestStatuses.size() == 1; }},
    {"modeBusyChanged", WireWriter().i8(1), WireWriter(), "handleModeBusyPacket", [&] { return data.isBusy(); }},
    {"idleProcessingPending", WireWriter().i8(1), WireWriter(), "handleIdleProcessingPendingPacket",
     [&] { return data.isIdleProcessingPending(); }},
    {"mapChangesInProgress", WireWriter().i8(1), WireWriter(), "handleMapChangeInProgressPacket",
     [&] { return data.isMapChangeInProgress(); }},
  };
  // The whole packets can go out together because each request appears once in the table, so no
  // entry overwrites what another one checks.
  for (const CutShort &entry : entries)
    sendToClient(entry.request, entry.whole);
  for (const CutShort &entry : entries)
  {
    SCOPED_TRACE(entry.request);
    ASSERT_TRUE(waitGui(entry.holdsWhole));
  }

  // Capturing starts after the whole packets have been handled, so the messages found below come
  // from the cut ones.
  LogCapture log(OvLog::Normal);
  for (const CutShort &entry : entries)
    sendToClient(entry.request, entry.cut);
  // A cut packet changes nothing that could be waited for. The marker goes out behind all of them,
  // and handling the posted events afterwards gives every handler its chance to run before the
  // checks.
  ASSERT_TRUE(flushToClient("marker"));
  processPostedEvents();
  for (const CutShort &entry : entries)
  {
    SCOPED_TRACE(entry.request);
    // For the two entries that count signals, a size still equal to 1 shows that the cut packet
    // emitted nothing.
    EXPECT_TRUE(entry.holdsWhole());
    EXPECT_TRUE(log.contains(std::string("OvQClientRobotStatusProducer::") + entry.handler +
                             "() packet cut short, ignored"));
  }
}

TEST_F(ClientRobotStatusProducerTest, LongestWaitFromTheServerCountsDownFromItself)
{
  offerAll(STATUS_REQUESTS + 1, 1); // "waitState"
  ASSERT_NO_FATAL_FAILURE(connect());
  producer.setRobotStatusData(&data);
  ASSERT_TRUE(waitForRepeating("waitState"));
  QSignalSpy remaining(&data, &OvQRobotStatusData::waitRemainingChanged);

  // The lowest byte comes first, so this is 0x7fffffff, or 2147483647, the largest signed 32-bit
  // value. Scaling it or adding to it in 32 bits would overflow and give a different number below.
  const unsigned char longest[] = {0xff, 0xff, 0xff, 0x7f};
  sendToClient("waitState", WireWriter().raw(longest, sizeof longest));
  ASSERT_TRUE(waitGui([&] { return !remaining.isEmpty(); }));
  // The stored wait, the first value announced and the remaining time must all agree. The
  // remaining time is read straight away, before the countdown has lowered it.
  EXPECT_EQ(data.getWaitState(OvQRobotStatusData::STATUS_WAIT), 2147483647);
  EXPECT_EQ(remaining.at(0).at(0).toInt(), 2147483647);
  EXPECT_EQ(data.getWaitRemaining(), 2147483647);
}

TEST_F(ClientRobotStatusProducerTest, InitializedOnceEveryOfferedTypeHasReported)
{
  const char *const offered[] = {"getSafeDrive", "waitState", "getLocState", "pathPlannerStatus",
                                 "modeBusyChanged"};
  offerAll(offered, std::size(offered));
  ASSERT_NO_FATAL_FAILURE(connect());
  producer.setRobotStatusData(&data);
  ASSERT_TRUE(waitForRepeating("modeBusyChanged"));

  // Indices of the five offered types: safe drive 0, wait 1, path planner 3, localization 6 and
  // busy mode 9.
  const std::set<int> available = {0, 1, 3, 6, 9};
  for (int index = 0; index < OvQRobotStatusData::STATUS_TYPE_COUNT; ++index)
    EXPECT_EQ(data.isStatusAvailable(index), available.count(index) == 1) << index;
  // The path planner status is offered but not requested (interval 0), the
  // busy mode is only ever announced: neither holds back initialization.
  EXPECT_FALSE(data.isInitialized());

  // Safe drive is enabled from the start, so sending 1 at once would change nothing to wait for.
  // Going to 0 and back to 1 makes both packets visible.
  sendToClient("getSafeDrive", WireWriter().u8(0));
  ASSERT_TRUE(waitGui([&] { return !data.isSafeDriveEnabled(); }));
  sendToClient("getSafeDrive", WireWriter().u8(1));
  ASSERT_TRUE(waitGui([&] { return data.isSafeDriveEnabled(); }));
  sendToClient("waitState", WireWriter().i32(5));
  ASSERT_TRUE(waitGui([&] { return data.getWaitState(OvQRobotStatusData::STATUS_WAIT) == 5; }));
  // Safe drive and wait have reported, but localization is still missing, and that alone keeps the
  // data uninitialized.
  EXPECT_FALSE(data.isInitialized());

  // The pause state never arrives: the server does not offer it.
  sendToClient("getLocState", WireWriter().u8(1).u16(500));
  EXPECT_TRUE(waitGui([&] { return data.isInitialized(); }));
}

TEST_F(ClientRobotStatusProducerTest, UnrequestedPeriodicTypeCountsAsReceived)
{
  const char *const offered[] = {"getSafeDrive", "waitState"};
  offerAll(offered, std::size(offered));
  ASSERT_NO_FATAL_FAILURE(connect());
  // The interval is read when production starts, so it must be set before setRobotStatusData().
  // Zero means that the type is not requested, and a type nobody asked for must not be waited for.
  setInterval(QStringLiteral("statusSafeDriveData"), 0);
  producer.setRobotStatusData(&data);
  ASSERT_TRUE(waitForRepeating("waitState"));
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_TRUE(repeatingIntervals("getSafeDrive").empty());
  EXPECT_TRUE(data.isStatusAvailable(OvQRobotStatusData::STATUS_SAFE_DRIVE));

  // With safe drive already counted as received, this single report completes initialization.
  sendToClient("waitState", WireWriter().i32(-1));
  ASSERT_TRUE(waitGui([&] { return data.isInitialized(); }));

  // Its handler is there all the same.
  sendToClient("getSafeDrive", WireWriter().u8(0));
  EXPECT_TRUE(waitGui([&] { return !data.isSafeDriveEnabled(); }));
}

TEST_F(ClientRobotStatusProducerTest, ServerOfferingNoStatusLeavesTheDataInitialized)
{
  offer("marker");
  ASSERT_NO_FATAL_FAILURE(connect());
  producer.setRobotStatusData(&data);
  // With no offered type there is nothing to wait for, so the data is initialized as soon as it is
  // set, before any packet arrives.
  EXPECT_TRUE(data.isInitialized());
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_TRUE(server.packetsWithCommand(ScriptedServer::CLIENT_REQUEST).empty());
  for (int index = 0; index < OvQRobotStatusData::STATUS_TYPE_COUNT; ++index)
    EXPECT_FALSE(data.isStatusAvailable(index)) << index;
}

TEST_F(ClientRobotStatusProducerTest, OutOfRangeValuesAreReportedAndChangeNothing)
{
  const char *const offered[] = {"queryMotors", "getLocState", "simpleCallState"};
  offerAll(offered, std::size(offered));
  ASSERT_NO_FATAL_FAILURE(connect());
  producer.setRobotStatusData(&data);
  ASSERT_TRUE(waitForRepeating("simpleCallState"));

  struct Rejected
  {
    const char *request;
    WireWriter payload;
    const char *assertion;
  };
  // Motors state 4 and localization state 4 lie just above 3, which another test has accepted, and
  // 1001 is one above the highest score. The second "getLocState" has a valid state 2 with a bad
  // score, so both fields must be checked before either is stored: the state has to remain 0
  // below.
  const Rejected rejected[] = {
    {"queryMotors", WireWriter().u8(4), "(s >= 0) && (s < OvQRobotStatusData::MOTORS_STATE_COUNT)"},
    {"getLocState", WireWriter().u8(4).u16(500),
     "(state >= 0) && (state < OvQRobotStatusData::LOCALIZATION_STATE_COUNT)"},
    {"getLocState", WireWriter().u8(2).u16(1001), "(tempScore >= 0) && (tempScore <= 1000)"},
    {"simpleCallState", WireWriter().u8(9).str("Kitchen").str("Lab").u8(1),
     "(state >= 0) && (state < OvQRobotStatusData::DELIVERY_STATE_COUNT)"},
  };
  for (const Rejected &entry : rejected)
  {
    SCOPED_TRACE(entry.assertion);
    // A fresh capture for each entry keeps a message from an earlier packet from ending the wait.
    // A failed assertion is expected to be logged here, with the program carrying on.
    QtMessageCapture capture;
    sendToClient(entry.request, entry.payload);
    ASSERT_TRUE(waitForMessage(capture, QStringLiteral("ASSERT: \"%1\"").arg(QLatin1String(entry.assertion))));
  }
  processPostedEvents();
  EXPECT_EQ(data.getMotorsState(), 0);
  EXPECT_EQ(data.getLocalizationState(), 0);
  EXPECT_EQ(data.getLocalizationScore(), 0.0);
  EXPECT_EQ(data.getDeliveryState(), 0);
  EXPECT_FALSE(data.isDeliveryAvailable());
  EXPECT_TRUE(data.getDeliveryPickup().isEmpty());
  // A rejected packet is no report.
  EXPECT_FALSE(data.isInitialized());

  // These packets are valid, and the one for localization repeats the values already held.
  // Initialization must still complete, so it is the arrival of a valid report that counts, not a
  // change of value.
  sendToClient("queryMotors", WireWriter().u8(1));
  sendToClient("getLocState", WireWriter().u8(0).u16(0));
  sendToClient("simpleCallState", WireWriter().u8(0).str("").str("").u8(0));
  EXPECT_TRUE(waitGui([&] { return data.isInitialized(); }));
  EXPECT_EQ(data.getMotorsState(), 1);
}

TEST_F(ClientRobotStatusProducerTest, DeliveryRepliesComeUnderTheCommandersRequests)
{
  offerAll(DELIVERY_REQUESTS, std::size(DELIVERY_REQUESTS));
  ASSERT_NO_FATAL_FAILURE(connect());
  installCommander();
  producer.setRobotStatusData(&data);
  ASSERT_TRUE(waitForRepeating("simpleCallState"));
  QSignalSpy replies(&data, &OvQRobotStatusData::deliveryRequestStatus);
  QtMessageCapture capture;

  sendToClient("simpleCall", WireWriter().u8(3));
  sendToClient("simpleCallChange", WireWriter().u8(1));
  // Status 8 is out of range and 7 is accepted. Both go out under the same request, so a third
  // reply carrying 7 shows that 8 was dropped and did not block the packet after it.
  sendToClient("simpleCallCancel", WireWriter().u8(8));
  sendToClient("simpleCallCancel", WireWriter().u8(7));
  // Waits for at least three replies, then handles what is still posted and asks for exactly
  // three, so that a surplus reply is noticed as well.
  ASSERT_TRUE(waitGui([&] { return replies.size() >= 3; }));
  processPostedEvents();
  ASSERT_EQ(replies.size(), 3);
  const int expected[][2] = {{OvQRobotCommands::CALL_TO_DELIVER, 3},
                             {OvQRobotCommands::CHANGE_DELIVERY, 1},
                             {OvQRobotCommands::CANCEL_DELIVERY, 7}};
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(replies.at(i).at(0).toInt(), expected[i][0]);
    EXPECT_EQ(replies.at(i).at(1).toInt(), expected[i][1]);
  }
  EXPECT_TRUE(capture.contains(QStringLiteral(
      "ASSERT: \"(status >= 0) && (status < OvQRobotStatusData::DELIVERY_REQUEST_STATUS_COUNT)\"")));
  // The replies do not count as status reports.
  EXPECT_FALSE(data.isInitialized());
}

TEST_F(ClientRobotStatusProducerTest, CommandTheCommanderDoesNotOfferGetsNoReplyHandler)
{
  offerAll(DELIVERY_REQUESTS, std::size(DELIVERY_REQUESTS));
  ASSERT_NO_FATAL_FAILURE(connect());
  installCommander(new WithholdingCommander(ROBOT_ID, &client, OvQRobotCommands::CHANGE_DELIVERY));
  producer.setRobotStatusData(&data);
  ASSERT_TRUE(waitForRepeating("simpleCallState"));
  QSignalSpy replies(&data, &OvQRobotStatusData::deliveryRequestStatus);

  // The withheld request is sent first. Once the reply to the cancel request has arrived, a reply
  // to the change request would have arrived too, so a count of one shows that it has no handler.
  sendToClient("simpleCallChange", WireWriter().u8(1));
  sendToClient("simpleCallCancel", WireWriter().u8(2));
  ASSERT_TRUE(waitGui([&] { return replies.size() >= 1; }));
  processPostedEvents();
  ASSERT_EQ(replies.size(), 1);
  EXPECT_EQ(replies.at(0).at(0).toInt(), static_cast<int>(OvQRobotCommands::CANCEL_DELIVERY));
}

TEST_F(ClientRobotStatusProducerTest, CompletionNoticeWithoutDeliveryStateLeavesDeliveryUnoffered)
{
  const char *const offered[] = {"simpleCallCompleted", "simpleCall", "simpleCallChange", "simpleCallCancel"};
  offerAll(offered, std::size(offered));
  ASSERT_NO_FATAL_FAILURE(connect());
  installCommander();
  producer.setRobotStatusData(&data);
  ASSERT_TRUE(waitForRepeating("simpleCallCompleted"));
  EXPECT_EQ(repeatingIntervals("simpleCallCompleted"), std::vector<int>{-1});
  // Delivery counts as offered through "simpleCallState", which is left out here. The completion
  // notice is still requested on change, but it is not a status that initialization waits for.
  EXPECT_FALSE(data.isStatusAvailable(OvQRobotStatusData::STATUS_DELIVERY));
  EXPECT_TRUE(data.isInitialized());

  QSignalSpy replies(&data, &OvQRobotStatusData::deliveryRequestStatus);
  QSignalSpy completions(&data, &OvQRobotStatusData::deliveryComplete);
  // Sent ahead of the completion notice, so that the notice's arrival shows this packet has had
  // its turn. No reply is expected even though a commander is installed, because reply handlers go
  // with an available delivery state.
  sendToClient("simpleCall", WireWriter().u8(2));
  sendToClient("simpleCallCompleted", WireWriter().u8(0));
  ASSERT_TRUE(waitGui([&] { return completions.size() == 1; }));
  processPostedEvents();
  EXPECT_FALSE(completions.at(0).at(0).toBool());
  EXPECT_TRUE(replies.isEmpty());
}

TEST_F(ClientRobotStatusProducerTest, DeliveryOfferedWithoutAClientCommanderIsReported)
{
  offerAll(DELIVERY_REQUESTS, std::size(DELIVERY_REQUESTS));
  ASSERT_NO_FATAL_FAILURE(connect());
  QtMessageCapture capture;
  producer.setRobotStatusData(&data);
  // One message for each of "simpleCall", "simpleCallChange" and "simpleCallCancel". They are
  // counted without waiting because they are raised inside setRobotStatusData(). The delivery
  // state itself is still requested.
  EXPECT_EQ(capture.count(QStringLiteral("ASSERT: \"(robotCommander != NULL) && (myClient != NULL)\"")), 3);
  ASSERT_TRUE(waitForRepeating("simpleCallState"));
  EXPECT_TRUE(data.isStatusAvailable(OvQRobotStatusData::STATUS_DELIVERY));
}

TEST_F(ClientRobotStatusProducerTest, RestartStopsAndRequestsEveryOfferedTypeAgain)
{
  const char *const offered[] = {"getSafeDrive", "waitState", "getLocState", "modeBusyChanged", "simpleCallState",
                                 "simpleCall"};
  offerAll(offered, std::size(offered));
  ASSERT_NO_FATAL_FAILURE(connect());
  installCommander();
  producer.setRobotStatusData(&data);
  ASSERT_TRUE(waitForRepeating("modeBusyChanged"));

  // The new intervals take effect at the restart, which stops the running requests and reads the
  // table again. Localization is then no longer requested, and safe drive changes from 300 to 700.
  setInterval(QStringLiteral("locState"), 0);
  setInterval(QStringLiteral("statusSafeDriveData"), 700);
  producer.restartProduction();
  ASSERT_TRUE(waitForRepeating("modeBusyChanged", 2));
  ASSERT_TRUE(flushClient("marker"));

  // The lists cover both rounds. Safe drive shows 300 and then 700, while localization keeps its
  // single 300 because the second round skips it, although its first request is still stopped
  // once.
  EXPECT_EQ(repeatingIntervals("getSafeDrive"), (std::vector<int>{300, 700}));
  EXPECT_EQ(repeatingIntervals("waitState"), (std::vector<int>{-1, -1}));
  EXPECT_EQ(repeatingIntervals("getLocState"), std::vector<int>{300});
  EXPECT_EQ(repeatingIntervals("simpleCallState"), (std::vector<int>{300, 300}));
  EXPECT_EQ(repeatingIntervals("modeBusyChanged"), (std::vector<int>{-1, -1}));
  EXPECT_EQ(sentUnder("modeBusyChanged").size(), 2u);
  for (const char *name : {"getSafeDrive", "waitState", "getLocState", "simpleCallState", "modeBusyChanged"})
    EXPECT_EQ(stopCount(name), 1u) << name;
  // No repeating request was ever made under this name, since it only carries replies to a
  // command, so there is nothing to stop.
  EXPECT_EQ(stopCount("simpleCall"), 0u);

  // Pausing is not this producer's: neither sends anything.
  producer.pauseProduction();
  EXPECT_FALSE(producer.isPaused());
  producer.resumeProduction();
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_EQ(stopCount("getSafeDrive"), 1u);
  EXPECT_EQ(repeatingIntervals("getSafeDrive"), (std::vector<int>{300, 700}));

  // The handlers were added once: one packet, one report.
  QSignalSpy replies(&data, &OvQRobotStatusData::deliveryRequestStatus);
  sendToClient("simpleCall", WireWriter().u8(4));
  sendToClient("getSafeDrive", WireWriter().u8(0));
  // The reply count is checked again after the posted events are handled: a handler added a second
  // time by the restart would produce two replies from one packet.
  ASSERT_TRUE(waitGui([&] { return !data.isSafeDriveEnabled() && replies.size() >= 1; }));
  processPostedEvents();
  EXPECT_EQ(replies.size(), 1);
  // Localization, index 6, remains available with interval 0, because the server still offers it.
  for (int index = 0; index < OvQRobotStatusData::STATUS_TYPE_COUNT; ++index)
    EXPECT_EQ(data.isStatusAvailable(index), index == 0 || index == 1 || index == 6 || index == 8 || index == 9)
        << index;
}

TEST_F(ClientRobotStatusProducerTest, StoppedProducerNoLongerFillsItsData)
{
  const char *const offered[] = {"getSafeDrive"};
  offerAll(offered, std::size(offered));
  ASSERT_NO_FATAL_FAILURE(connect());
  producer.setRobotStatusData(&data);
  ASSERT_TRUE(waitForRepeating("getSafeDrive"));
  EXPECT_EQ(data.getStatusProducer(), &producer);

  producer.stopProduction();
  // Stopping separates the two objects in both directions: the data no longer names a producer,
  // and the producer no longer holds the data, as the failed restart at the end shows.
  EXPECT_EQ(data.getStatusProducer(), nullptr);
  // A second producer on the same request sees the packet that the stopped
  // one would have seen in the same pass.
  OvQClientRobotStatusProducer witness(&client);
  OvQRobotStatusData witnessData(ROBOT_ID, &witness);
  witness.setRobotStatusData(&witnessData);
  sendToClient("getSafeDrive", WireWriter().u8(0));
  ASSERT_TRUE(waitGui([&] { return !witnessData.isSafeDriveEnabled(); }));
  // No further wait is needed: the witness has already taken the packet, so the stopped producer's
  // data would have changed by now. It keeps its initial, enabled value.
  EXPECT_TRUE(data.isSafeDriveEnabled());
  EXPECT_FALSE(data.isInitialized());
  // Stopped by hand because both witness objects are local and the data is destroyed before its
  // producer.
  witness.stopProduction();

  QtMessageCapture capture;
  producer.restartProduction();
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"myStatusData != NULL\"")));
}

TEST_F(ClientRobotStatusProducerTest, SetterRefusesWhatItCannotUse)
{
  offerAll(STATUS_REQUESTS, 1);
  ASSERT_NO_FATAL_FAILURE(connect());
  QtMessageCapture capture;

  producer.setRobotStatusData(nullptr);
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"statusData != NULL\"")));

  producer.setRobotStatusData(&data);
  OvQRobotStatusData second(ROBOT_ID, &producer);
  // A producer keeps its first data object until it is stopped. The second is turned away, so the
  // single 300 below belongs to the first and the second never learns what is offered.
  producer.setRobotStatusData(&second);
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"myStatusData == NULL\"")));
  ASSERT_TRUE(waitForRepeating("getSafeDrive"));
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_EQ(repeatingIntervals("getSafeDrive"), std::vector<int>{300});
  EXPECT_FALSE(second.isStatusAvailable(OvQRobotStatusData::STATUS_SAFE_DRIVE));

  // Empties the capture so that the counts below start from zero: one message from the
  // constructor, then one each from setRobotStatusData() and restartProduction(), three in all.
  capture.clear();
  OvQClientRobotStatusProducer clientless(nullptr);
  EXPECT_EQ(capture.count(QStringLiteral("ASSERT: \"myClient != NULL\"")), 1);
  OvQRobotStatusData clientlessData(ROBOT_ID, &clientless);
  clientless.setRobotStatusData(&clientlessData);
  clientless.restartProduction();
  EXPECT_EQ(capture.count(QStringLiteral("ASSERT: \"myClient != NULL\"")), 3);
  EXPECT_FALSE(clientlessData.isInitialized());
  clientless.stopProduction();
}

} // namespace
