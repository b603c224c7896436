/*
 * Drives a docking status producer through a real client connection and checks both what it asks
 * of the server and what it stores in its data object. Tests offer the request names first, then
 * connect, then hand over the data; the setter is the step that reads the interval and sends the
 * request. Packets then travel from sendToClient() through the producer's handler into the data,
 * and a test waits for a stored value or a message before it checks the rest. Where nothing should
 * happen, a marker exchange comes first, so that the absence means something.
 */
#include "OvQClientDockingStatusProducer.h"

#include "OvQDockingStatusData.h"

#include "LogCapture.h"
#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"

#include <QString>

#include <string>
#include <vector>

namespace {

// Key of the interval preference, not the request name: setInterval() and getRequestInterval()
// take this one, while requests and packets go under "dockInfo".
const QString DOCK_DATA = QStringLiteral("dockData");

class ClientDockingStatusProducerTest : public ProducerTest
{
protected:
  // The producer works on the fixture's client, so it is stopped before the base class tears down.
  // A test may have stopped it already, so stopProduction() has to bear a second call.
  void TearDown() override
  {
    producer.stopProduction();
    ProducerTest::TearDown();
  }

  /// Offers "dockInfo" and the marker, connects, and hands the producer its
  /// data at the given interval.
  void start(int interval)
  {
    offer("dockInfo");
    offer("marker");
    // A fatal failure inside a called function only leaves that function. The macro passes it on,
    // so the producer gets no data when the connection failed; callers wrap start() for the same
    // reason.
    ASSERT_NO_FATAL_FAILURE(connect());
    // Must come before the setter, which decides at once whether to request and how often.
    setInterval(DOCK_DATA, interval);
    producer.setDockingStatusData(&data);
  }

  /// Waits until the handler has produced a message holding the text.
  static bool waitForMessage(const QtMessageCapture &capture, const QString &text)
  {
    return waitGui([&] { return capture.contains(text); });
  }

  OvQClientDockingStatusProducer producer{&client};
  // Declared after the producer because it takes its address. Destruction runs the other way
  // round, so the data goes while the producer still exists.
  OvQDockingStatusData data{ROBOT_ID, &producer};
};

TEST_F(ClientDockingStatusProducerTest, RequestsDockInfoAtTheDefaultInterval)
{
  EXPECT_STREQ(OvQClientDockingStatusProducer::getPacketName(), "dockInfo");
  EXPECT_FALSE(producer.isPausable());
  offer("dockInfo");
  offer("marker");
  ASSERT_NO_FATAL_FAILURE(connect());
  // No interval was set in this test, so 300 is the default itself.
  EXPECT_EQ(OvQClientRobotToolkit::getRequestInterval(DOCK_DATA, ROBOT_ID), 300);

  producer.setDockingStatusData(&data);
  ASSERT_TRUE(waitForRepeating("dockInfo"));
  EXPECT_EQ(repeatingIntervals("dockInfo"), std::vector<int>{300});
  // With a request under way, the data stays uninitialized until the first valid packet.
  EXPECT_FALSE(data.isInitialized());

  // Pausing is not this producer's: neither sends anything.
  producer.pauseProduction();
  EXPECT_FALSE(producer.isPaused());
  producer.resumeProduction();
  // The exchange comes before the counts, so that a stop or a second request caused by the two
  // calls above would be on record by now.
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_EQ(stopCount("dockInfo"), 0u);
  EXPECT_EQ(repeatingIntervals("dockInfo"), std::vector<int>{300});
}

TEST_F(ClientDockingStatusProducerTest, PacketWithoutSecondsStoresZeroAndInitializes)
{
  ASSERT_NO_FATAL_FAILURE(start(300));
  ASSERT_TRUE(waitForRepeating("dockInfo"));

  // State 2 and the forced flag, with no seconds at all. Leaving out the whole field is allowed
  // and gives 0; half of the field is not, as the test of cut packets shows.
  sendToClient("dockInfo", WireWriter().u8(2).u8(1));
  ASSERT_TRUE(waitGui([&] { return data.isInitialized(); }));
  EXPECT_EQ(data.getState(), 2);
  EXPECT_TRUE(data.isForced());
  EXPECT_EQ(data.getSecondsToShutdown(), 0);
}

TEST_F(ClientDockingStatusProducerTest, SecondsToShutdownAreLoggedOnlyOnWholeTens)
{
  ASSERT_NO_FATAL_FAILURE(start(300));
  ASSERT_TRUE(waitForRepeating("dockInfo"));
  // The %1 stays open so that the same text can be looked for with 20, 25 and 0.
  const QString line = QStringLiteral("OvQClientDockingStatusProducer::handleUpdatePacket() time until "
                                      "shutdown = %1 secs");

  QtMessageCapture capture;
  sendToClient("dockInfo", WireWriter().u8(1).u8(1).u16(20));
  ASSERT_TRUE(waitGui([&] { return data.getSecondsToShutdown() == 20; }));
  EXPECT_EQ(capture.count(line.arg(20)), 1);

  sendToClient("dockInfo", WireWriter().u8(1).u8(1).u16(25));
  // The stored value is awaited first: a missing line proves something only once the packet has
  // been handled.
  ASSERT_TRUE(waitGui([&] { return data.getSecondsToShutdown() == 25; }));
  EXPECT_FALSE(capture.contains(line.arg(25)));

  // Zero seconds is no countdown at all.
  sendToClient("dockInfo", WireWriter().u8(0).u8(0).u16(0));
  // The last packet left 25, so 0 can only come from this one. Zero is a multiple of ten as well,
  // yet must not be logged.
  ASSERT_TRUE(waitGui([&] { return data.getSecondsToShutdown() == 0; }));
  EXPECT_FALSE(capture.contains(line.arg(0)));
  EXPECT_EQ(data.getState(), 0);
  EXPECT_FALSE(data.isForced());
}

TEST_F(ClientDockingStatusProducerTest, StateAboveThreeIsReportedAndDropped)
{
  ASSERT_NO_FATAL_FAILURE(start(300));
  ASSERT_TRUE(waitForRepeating("dockInfo"));

  QtMessageCapture capture;
  // 4 is the first value past the valid states 0 to 3. The flag and the 30 seconds are valid in
  // themselves, but must not get through either.
  sendToClient("dockInfo", WireWriter().u8(4).u8(1).u16(30));
  // A dropped packet changes no data to wait for, so the message is the sign that it was handled.
  ASSERT_TRUE(waitForMessage(
      capture, QStringLiteral("ASSERT: \"(newState >= 0) && (newState < OvQDockingStatusData::STATE_COUNT)\"")));
  EXPECT_EQ(data.getState(), 0);
  EXPECT_FALSE(data.isForced());
  EXPECT_EQ(data.getSecondsToShutdown(), 0);
  EXPECT_FALSE(data.isInitialized());
}

TEST_F(ClientDockingStatusProducerTest, PacketCutShortIsLoggedAndChangesNothing)
{
  ASSERT_NO_FATAL_FAILURE(start(300));
  ASSERT_TRUE(waitForRepeating("dockInfo"));
  // Gives the cut packets something to spoil: state 2, forced, 40 seconds. They carry state 3, so
  // a handler that stored fields as it read them would be caught.
  sendToClient("dockInfo", WireWriter().u8(2).u8(1).u16(40));
  ASSERT_TRUE(waitGui([&] { return data.isInitialized(); }));

  // State 3, not forced, then one of the two bytes of the seconds.
  const unsigned char halfSeconds[] = {3, 0, 7};
  const WireWriter cutPackets[] = {
    WireWriter(),
    WireWriter().u8(3),                         // no shutdown flag
    WireWriter().raw(halfSeconds, sizeof halfSeconds), // the seconds begin and end at once
  };
  LogCapture log(OvLog::Normal);
  for (const WireWriter &cut : cutPackets)
    sendToClient("dockInfo", cut);
  // The marker is sent after the cut packets, so they have been through the handler before the log
  // is read.
  ASSERT_TRUE(flushToClient("marker"));
  EXPECT_EQ(log.count("OvQClientDockingStatusProducer::handleUpdatePacket() packet cut short, ignored"), 3u)
      << log.text();
  EXPECT_EQ(data.getState(), 2);
  EXPECT_TRUE(data.isForced());
  EXPECT_EQ(data.getSecondsToShutdown(), 40);
}

TEST_F(ClientDockingStatusProducerTest, ReplyThatComesBeforeTheSetterReturnsIsApplied)
{
  offer("dockInfo");
  offer("marker");
  // The server answers the request by itself, so the reply can arrive while the setter is still
  // running.
  server.replyTo("dockInfo", WireWriter().u8(3).u8(0));
  ASSERT_NO_FATAL_FAILURE(connect());
  setInterval(DOCK_DATA, 300);

  RepliesFirstProducer<OvQClientDockingStatusProducer> eager(&client);
  OvQDockingStatusData eagerData(ROBOT_ID, &eager);
  // Set before the setter, because the request goes out inside it. A producer that asked before it
  // was ready to take the answer would lose this reply.
  eager.repliesFirst = [this] { EXPECT_TRUE(settle("marker")); };
  eager.setDockingStatusData(&eagerData);
  eager.repliesFirst = nullptr;
  EXPECT_TRUE(waitGui([&] { return eagerData.isInitialized(); }));
  EXPECT_EQ(eagerData.getState(), 3);
  // TearDown() stops only the fixture's producer, so this local one is stopped by hand.
  eager.stopProduction();
}

// An interval of 0 means "not requested" and never reaches the server.
// Nothing will come, so the docking status counts as initialized at once.
TEST_F(ClientDockingStatusProducerTest, IntervalZeroIsNotRequestedAndInitializesAtOnce)
{
  ASSERT_NO_FATAL_FAILURE(start(0));
  // Checked without waiting: the setter itself has to mark the data.
  EXPECT_TRUE(data.isInitialized());
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_TRUE(repeatingIntervals("dockInfo").empty());
  EXPECT_EQ(stopCount("dockInfo"), 0u);

  // The handler is there all the same.
  sendToClient("dockInfo", WireWriter().u8(1).u8(0));
  EXPECT_TRUE(waitGui([&] { return data.getState() == 1; }));
}

TEST_F(ClientDockingStatusProducerTest, RestartStopsAndRequestsOnlyAnIntervalOfOneOrMore)
{
  ASSERT_NO_FATAL_FAILURE(start(0));
  EXPECT_TRUE(data.isInitialized());

  setInterval(DOCK_DATA, 500);
  producer.restartProduction();
  ASSERT_TRUE(waitForRepeating("dockInfo"));
  // The stop goes out although the interval 0 had requested nothing: a restart sends it in either
  // case.
  EXPECT_EQ(stopCount("dockInfo"), 1u);
  EXPECT_EQ(repeatingIntervals("dockInfo"), std::vector<int>{500});

  setInterval(DOCK_DATA, 0);
  producer.restartProduction();
  // Counts are totals: the second restart adds a stop, but the list of requests stays at the one
  // for 500.
  ASSERT_TRUE(waitForStops("dockInfo", 2));
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_EQ(repeatingIntervals("dockInfo"), std::vector<int>{500});
}

TEST_F(ClientDockingStatusProducerTest, SetterRefusesNullAndSecondData)
{
  offer("dockInfo");
  offer("marker");
  ASSERT_NO_FATAL_FAILURE(connect());
  QtMessageCapture capture;
  producer.setDockingStatusData(nullptr);
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"dockingStatusData != NULL\"")));
  // The refused null left the producer without data, so a restart fails its own check and sends
  // nothing.
  producer.restartProduction();
  EXPECT_TRUE(capture.contains(
      QStringLiteral("ASSERT: \"(myClient != NULL) && (myDockingStatusData != NULL)\"")));
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_TRUE(repeatingIntervals("dockInfo").empty());
  EXPECT_EQ(stopCount("dockInfo"), 0u);

  setInterval(DOCK_DATA, 300);
  producer.setDockingStatusData(&data);
  OvQDockingStatusData second(ROBOT_ID, &producer);
  // Refused without disturbing the first data: there is still one request, and the packet below
  // fills only the first.
  producer.setDockingStatusData(&second);
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"myDockingStatusData == NULL\"")));
  ASSERT_TRUE(waitForRepeating("dockInfo"));
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_EQ(repeatingIntervals("dockInfo"), std::vector<int>{300});

  sendToClient("dockInfo", WireWriter().u8(3).u8(0));
  ASSERT_TRUE(waitGui([&] { return data.isInitialized(); }));
  EXPECT_EQ(data.getState(), 3);
  EXPECT_FALSE(second.isInitialized());
}

TEST_F(ClientDockingStatusProducerTest, StoppedProducerNoLongerFillsItsData)
{
  ASSERT_NO_FATAL_FAILURE(start(300));
  ASSERT_TRUE(waitForRepeating("dockInfo"));
  sendToClient("dockInfo", WireWriter().u8(1).u8(0));
  ASSERT_TRUE(waitGui([&] { return data.getState() == 1; }));

  producer.stopProduction();
  // A second producer on the same request sees the packet that the stopped
  // one would have seen in the same pass.
  OvQClientDockingStatusProducer witness(&client);
  OvQDockingStatusData witnessData(ROBOT_ID, &witness);
  witness.setDockingStatusData(&witnessData);
  // State 2 and forced differ from the 1 and unforced stored before, so a handler left behind
  // would show in the old data.
  sendToClient("dockInfo", WireWriter().u8(2).u8(1));
  ASSERT_TRUE(waitGui([&] { return witnessData.getState() == 2; }));
  EXPECT_EQ(data.getState(), 1);
  EXPECT_FALSE(data.isForced());
  witness.stopProduction();

  QtMessageCapture capture;
  // Stopping puts the producer back to where it was before the setter, so a restart meets the same
  // check as one without data.
  producer.restartProduction();
  EXPECT_TRUE(capture.contains(
      QStringLiteral("ASSERT: \"(myClient != NULL) && (myDockingStatusData != NULL)\"")));
}

} // namespace
