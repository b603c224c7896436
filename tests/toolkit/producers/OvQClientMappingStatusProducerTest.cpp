/*
 * Checks a producer that takes three kinds of packet but requests only one of them repeatedly: the
 * mapping status, whose name says whether a scan is running. The replies to the start and end
 * commands store an outcome each in the same data object. Tests offer all the names, connect, set
 * the interval and hand over the data, which sends the request. Since packets are handled in the
 * order sent, a status packet is often sent last and awaited as proof that the replies before it
 * were handled.
 */
#include "OvQClientMappingStatusProducer.h"

#include "OvQMappingStatusData.h"

#include "LogCapture.h"
#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"

#include <QString>

#include <string>
#include <vector>

namespace {

// Key of the interval preference for the status request; the start and end replies have no
// interval.
const QString MAPPING_DATA = QStringLiteral("mappingData");

class ClientMappingStatusProducerTest : public ProducerTest
{
protected:
  // Stops the producer while the client it works on is still there. The test of the stopped
  // producer comes through here with a second stop.
  void TearDown() override
  {
    producer.stopProduction();
    ProducerTest::TearDown();
  }

  // Apart from start(), for tests that have to do something between the offers and the setter,
  // such as prepare a reply or pass a null.
  void offerAll()
  {
    offer("mappingStatus");
    offer("mappingStart");
    offer("mappingEnd");
    offer("marker");
  }

  /// Offers the three requests and the marker, connects, and hands the
  /// producer its data at the given interval.
  void start(int interval)
  {
    offerAll();
    ASSERT_NO_FATAL_FAILURE(connect());
    setInterval(MAPPING_DATA, interval);
    producer.setMappingStatusData(&data);
  }

  OvQClientMappingStatusProducer producer{&client};
  // Needs the producer's address, hence the order of the two members; the data is also destroyed
  // first.
  OvQMappingStatusData data{ROBOT_ID, &producer};
};

TEST_F(ClientMappingStatusProducerTest, RequestsOnlyTheStatusAtTheDefaultInterval)
{
  EXPECT_STREQ(OvQClientMappingStatusProducer::getPacketName(), "mappingStatus");
  EXPECT_FALSE(producer.isPausable());
  offerAll();
  ASSERT_NO_FATAL_FAILURE(connect());
  // Nothing was set before, so this is the default interval, which the setter then has to use for
  // its request.
  EXPECT_EQ(OvQClientRobotToolkit::getRequestInterval(MAPPING_DATA, ROBOT_ID), 1000);

  producer.setMappingStatusData(&data);
  ASSERT_TRUE(waitForRepeating("mappingStatus"));
  // The empty lists below count only after this exchange, when a wrong request would have arrived.
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_EQ(repeatingIntervals("mappingStatus"), std::vector<int>{1000});
  // The start and end replies come only as answers to the commands.
  EXPECT_TRUE(repeatingIntervals("mappingStart").empty());
  EXPECT_TRUE(repeatingIntervals("mappingEnd").empty());
  EXPECT_TRUE(sentUnder("mappingStart").empty());
  EXPECT_TRUE(sentUnder("mappingEnd").empty());
  EXPECT_FALSE(data.isInitialized());
}

TEST_F(ClientMappingStatusProducerTest, StatusNameSetsAndClearsTheMapping)
{
  ASSERT_NO_FATAL_FAILURE(start(1000));
  ASSERT_TRUE(waitForRepeating("mappingStatus"));

  sendToClient("mappingStatus", WireWriter().str("Warehouse 2"));
  ASSERT_TRUE(waitGui([&] { return data.isInitialized(); }));
  EXPECT_TRUE(data.isMapping());
  EXPECT_EQ(data.scanName(), QStringLiteral("Warehouse 2"));

  // An empty name is a valid status and ends the mapping. It differs from a packet with no bytes,
  // which is cut short and ignored.
  sendToClient("mappingStatus", WireWriter().str(""));
  EXPECT_TRUE(waitGui([&] { return !data.isMapping() && data.scanName().isEmpty(); }));
}

TEST_F(ClientMappingStatusProducerTest, LongScanNameIsCutToTheBuffer)
{
  ASSERT_NO_FATAL_FAILURE(start(1000));
  ASSERT_TRUE(waitForRepeating("mappingStatus"));

  // Too long a name is shortened and not refused: 600 characters come in, the first 511 are
  // stored, and the scan counts as running.
  sendToClient("mappingStatus", WireWriter().str(std::string(600, 'n')));
  ASSERT_TRUE(waitGui([&] { return data.isInitialized(); }));
  EXPECT_TRUE(data.isMapping());
  EXPECT_EQ(data.scanName(), QString(511, QLatin1Char('n')));
}

// Only the outcomes 0 to 2 are statuses; anything else leaves the last one.
TEST_F(ClientMappingStatusProducerTest, StartAndEndRepliesStoreOnlyTheOutcomes)
{
  ASSERT_NO_FATAL_FAILURE(start(1000));
  ASSERT_TRUE(waitForRepeating("mappingStatus"));
  EXPECT_EQ(data.startStatus(), OvQMappingStatusData::MAPPING_STATUS_NONE);
  EXPECT_EQ(data.endStatus(), OvQMappingStatusData::MAPPING_STATUS_NONE);

  // One reply and the two statuses expected after it. The rows build on each other, so their order
  // matters.
  struct Reply
  {
    const char *request;
    int value;
    int startAfter;
    int endAfter;
  };
  // 3 is the value of MAPPING_STATUS_NONE, which the end status keeps until the first valid end
  // reply. Start 1 gives 1 and 3; start -1 and start 3 change nothing, so NONE cannot be set from
  // outside; end 2 gives 1 and 2; start 0 gives 0 and 2.
  const Reply replies[] = {
    {"mappingStart", 1, 1, 3}, {"mappingStart", -1, 1, 3}, {"mappingStart", 3, 1, 3},
    {"mappingEnd", 2, 1, 2},   {"mappingEnd", -1, 1, 2},   {"mappingStart", 0, 0, 2},
    {"mappingEnd", 0, 0, 0},   {"mappingEnd", 3, 0, 0},    {"mappingStart", 127, 0, 0},
  };
  // Numbers the scan names, so that each row waits for a name of its own and is not satisfied by
  // the packet of the row before.
  int step = 0;
  for (const Reply &reply : replies)
  {
    // Names the row in a failure message, as all rows share the same checks.
    SCOPED_TRACE(std::string(reply.request) + " " + std::to_string(reply.value));
    // The value travels as one signed byte, so 127 is the largest that can be tried.
    sendToClient(reply.request, WireWriter().i8(static_cast<std::int8_t>(reply.value)));
    // A status packet after the reply shows that the reply was handled.
    const QString name = QStringLiteral("scan %1").arg(++step);
    sendToClient("mappingStatus", WireWriter().str(name.toStdString()));
    ASSERT_TRUE(waitGui([&] { return data.scanName() == name; }));
    EXPECT_EQ(data.startStatus(), reply.startAfter);
    EXPECT_EQ(data.endStatus(), reply.endAfter);
  }
}

TEST_F(ClientMappingStatusProducerTest, PacketsCutShortAreLoggedAndChangeNothing)
{
  ASSERT_NO_FATAL_FAILURE(start(1000));
  ASSERT_TRUE(waitForRepeating("mappingStatus"));
  sendToClient("mappingStatus", WireWriter().str("Warehouse 2"));
  sendToClient("mappingStart", WireWriter().i8(1));
  sendToClient("mappingEnd", WireWriter().i8(2));
  // The first and the last packet are awaited; the start reply between them has then been handled
  // too.
  ASSERT_TRUE(waitGui([&] { return data.isMapping() && data.endStatus() == 2; }));

  // Built from single characters because a string literal would add the closing zero, and the name
  // would then be complete.
  const char nameWithoutEnd[] = {'H', 'a', 'l', 'l'};
  struct Cut
  {
    const char *request;
    WireWriter bytes;
    // Name of the method expected in the log line: each kind of packet has its own handler and
    // reports under its own name.
    const char *handler;
  };
  const Cut cuts[] = {
    {"mappingStatus", WireWriter(), "handleMappingStatusPacket"},
    {"mappingStatus", WireWriter().raw(nameWithoutEnd, sizeof nameWithoutEnd), "handleMappingStatusPacket"},
    {"mappingStart", WireWriter(), "handleMappingStartPacket"},
    {"mappingEnd", WireWriter(), "handleMappingEndPacket"},
  };
  // Begins after the valid packets, so the log holds what the cut ones cause.
  LogCapture log(OvLog::Normal);
  for (const Cut &cut : cuts)
    sendToClient(cut.request, cut.bytes);
  ASSERT_TRUE(flushToClient("marker"));
  // Both status rows look for the same line, so this asks whether each handler reported and not
  // how often.
  for (const Cut &cut : cuts)
    EXPECT_TRUE(log.contains(std::string("OvQClientMappingStatusProducer::") + cut.handler +
                             "() packet cut short, ignored"))
        << cut.handler;
  EXPECT_TRUE(data.isMapping());
  EXPECT_EQ(data.scanName(), QStringLiteral("Warehouse 2"));
  EXPECT_EQ(data.startStatus(), 1);
  EXPECT_EQ(data.endStatus(), 2);
}

TEST_F(ClientMappingStatusProducerTest, ReplyThatComesBeforeTheSetterReturnsIsApplied)
{
  // With the interval -1 the server sends the status only when it changes:
  // the answer to the request is the one status there is.
  offerAll();
  // Prepared before connecting, so that the answer is ready when the setter sends its request.
  server.replyTo("mappingStatus", WireWriter().str("Warehouse 2"));
  ASSERT_NO_FATAL_FAILURE(connect());
  setInterval(MAPPING_DATA, -1);

  RepliesFirstProducer<OvQClientMappingStatusProducer> eager(&client);
  OvQMappingStatusData eagerData(ROBOT_ID, &eager);
  // Lets the reply come in while the setter is still at work. With no later status to follow, a
  // reply lost here would leave the data uninitialized.
  eager.repliesFirst = [this] { EXPECT_TRUE(settle("marker")); };
  eager.setMappingStatusData(&eagerData);
  // Taken away once the setter is done, so that later calls on this producer run without the hook.
  eager.repliesFirst = nullptr;
  EXPECT_TRUE(waitGui([&] { return eagerData.isInitialized(); }));
  EXPECT_EQ(eagerData.scanName(), QStringLiteral("Warehouse 2"));
  eager.stopProduction();
}

// The preference 0 means "not requested": it never goes out as a repeating
// request of 0 ms. Nothing will come unasked, so the start-up does not wait
// for the mapping status.
TEST_F(ClientMappingStatusProducerTest, IntervalZeroIsNotRequestedAndInitializesAtOnce)
{
  ASSERT_NO_FATAL_FAILURE(start(0));
  // True as soon as the setter returns, before any packet.
  EXPECT_TRUE(data.isInitialized());
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_TRUE(repeatingIntervals("mappingStatus").empty());

  // The handlers are there all the same.
  sendToClient("mappingEnd", WireWriter().i8(0));
  // Sent after the end reply, so waiting for the mapping below covers both packets.
  sendToClient("mappingStatus", WireWriter().str("asked elsewhere"));
  ASSERT_TRUE(waitGui([&] { return data.isMapping(); }));
  EXPECT_EQ(data.endStatus(), 0);
}

TEST_F(ClientMappingStatusProducerTest, RestartStopsAndRequestsOnlyAnIntervalOfOneOrMore)
{
  ASSERT_NO_FATAL_FAILURE(start(1000));
  ASSERT_TRUE(waitForRepeating("mappingStatus"));

  setInterval(MAPPING_DATA, 250);
  producer.restartProduction();
  // The 2 is the total so far: the first request at 1000 and the one after the restart at 250.
  ASSERT_TRUE(waitForRepeating("mappingStatus", 2));
  EXPECT_EQ(stopCount("mappingStatus"), 1u);

  setInterval(MAPPING_DATA, 0);
  producer.restartProduction();
  // The stop goes out although the new interval is 0; only the request after it is left out.
  ASSERT_TRUE(waitForStops("mappingStatus", 2));

  // Pausing is not this producer's: neither sends anything.
  setInterval(MAPPING_DATA, 250);
  // The interval is back at 250 here. With 0 left in place, a resume that wrongly sent something
  // could go unnoticed.
  producer.pauseProduction();
  EXPECT_FALSE(producer.isPaused());
  producer.resumeProduction();
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_EQ(repeatingIntervals("mappingStatus"), (std::vector<int>{1000, 250}));
  EXPECT_EQ(stopCount("mappingStatus"), 2u);
}

TEST_F(ClientMappingStatusProducerTest, SetterRefusesNullAndSecondData)
{
  offerAll();
  ASSERT_NO_FATAL_FAILURE(connect());
  QtMessageCapture capture;
  producer.setMappingStatusData(nullptr);
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"mappingData != NULL\"")));
  // The null was refused, so there is still no data and the restart stops at its own check.
  producer.restartProduction();
  EXPECT_TRUE(capture.contains(
      QStringLiteral("ASSERT: \"(myClient != NULL) && (myMappingStatusData != NULL)\"")));

  setInterval(MAPPING_DATA, 1000);
  producer.setMappingStatusData(&data);
  OvQMappingStatusData second(ROBOT_ID, &producer);
  // The second data is refused and the first stays attached; neither a new request nor a stop may
  // result.
  producer.setMappingStatusData(&second);
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"myMappingStatusData == NULL\"")));
  ASSERT_TRUE(waitForRepeating("mappingStatus"));
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_EQ(repeatingIntervals("mappingStatus"), std::vector<int>{1000});
  EXPECT_EQ(stopCount("mappingStatus"), 0u);

  sendToClient("mappingStatus", WireWriter().str("first"));
  ASSERT_TRUE(waitGui([&] { return data.isMapping(); }));
  EXPECT_FALSE(second.isMapping());
}

TEST_F(ClientMappingStatusProducerTest, StoppedProducerNoLongerFillsItsData)
{
  ASSERT_NO_FATAL_FAILURE(start(1000));
  ASSERT_TRUE(waitForRepeating("mappingStatus"));
  // Stopped before any packet came, so the data has to keep its starting values to the end.
  producer.stopProduction();

  // A second producer on the same requests sees the packets that the
  // stopped one would have seen in the same pass.
  OvQClientMappingStatusProducer witness(&client);
  OvQMappingStatusData witnessData(ROBOT_ID, &witness);
  witness.setMappingStatusData(&witnessData);
  sendToClient("mappingStart", WireWriter().i8(0));
  sendToClient("mappingEnd", WireWriter().i8(1));
  // Sent last on purpose: once the witness is mapping, the start and end replies have passed as
  // well.
  sendToClient("mappingStatus", WireWriter().str("after"));
  ASSERT_TRUE(waitGui([&] { return witnessData.isMapping(); }));
  EXPECT_EQ(witnessData.startStatus(), 0);
  EXPECT_EQ(witnessData.endStatus(), 1);
  EXPECT_FALSE(data.isMapping());
  EXPECT_FALSE(data.isInitialized());
  EXPECT_EQ(data.startStatus(), OvQMappingStatusData::MAPPING_STATUS_NONE);
  EXPECT_EQ(data.endStatus(), OvQMappingStatusData::MAPPING_STATUS_NONE);
  witness.stopProduction();
}

} // namespace
