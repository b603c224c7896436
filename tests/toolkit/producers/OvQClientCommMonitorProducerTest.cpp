/*
 * Drives the producer that requests heartbeats and sends periodic acknowledgement requests, and
 * judges it by the packets the server records and by the monitor it fills. start() lists the
 * names, sets the period, connects and then attaches a monitor, which triggers the first requests.
 * Incoming packets stamp one of four channels, TCP or UDP crossed with heartbeat or answer, using
 * a clock that moves only when a test moves it. Ratings are computed on demand through
 * handleTimeout(), and marker round trips precede checks that something was not sent.
 */
#include "OvQClientCommMonitorProducer.h"

#include "OvQClientRobotUserPrefs.h"
#include "OvQCommMonitorData.h"

#include "LogCapture.h"
#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"

#include <QSignalSpy>

#include <atomic>
#include <chrono>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

using M = OvQCommMonitorData;

const char *const HEARTBEAT_INTERVAL = "getHeartbeatInterval";
const char *const HEARTBEAT_TCP = "heartbeatTcp";
const char *const HEARTBEAT_UDP = "heartbeatUdp";
const char *const ACK_TCP = "ackCommTcp";
const char *const ACK_UDP = "ackCommUdp";
const char *const MARKER = "marker";

/// A client producer filling a monitor whose clock the test moves by hand,
/// so that the stamps of heartbeats and answers can be read back as
/// elapsed times of 0.
class CommMonitorProducerTest : public ProducerTest
{
protected:
  // Reads the list at the time of the call, so a test that wants other offers must change it
  // before start().
  void offerAll()
  {
    for (const char *name : offered)
      offer(name);
  }

  /// Connects, optionally over TCP only from the server, and attaches a
  /// fresh monitor with the acknowledgement period given.
  void start(int ackInterval, bool tcpOnly = false)
  {
    offerAll();
    // The period is in place before the producer exists, so attaching already works with it. A
    // later change is picked up through restartProduction().
    setInterval(QStringLiteral("commMonitorData"), ackInterval);
    ASSERT_NO_FATAL_FAILURE(connect());
    // Has to come before the monitor is attached, because attaching is what requests the
    // heartbeats.
    if (tcpOnly)
      client.setTcpOnlyFromServer();
    producer = std::make_unique<OvQClientCommMonitorProducer>(&client);
    // The monitor takes the producer in its constructor and is then handed back to it, so the
    // producer must be built first.
    data = std::make_unique<M>(ROBOT_ID, producer.get(), [this] { return clock.load(); });
    producer->setCommMonitorData(data.get());
  }

  // The pointers may be null when a test fails early, hence the check. Stopping detaches the
  // monitor, after which both objects can go while the fixture's client and clock still exist.
  void TearDown() override
  {
    if (producer)
      producer->stopProduction();
    producer.reset();
    data.reset();
    ProducerTest::TearDown();
  }

  /// Moves the clock on and waits until the packet of the name stamps the
  /// channel, which then reads as just heard from.
  bool stamps(const char *name, int commType, int monitorType)
  {
    // A channel stamped earlier now reads at least 100000. Starting from 1000, the clock shows
    // 101000, and only a stamp taken at that value gives an elapsed time of 0.
    clock += 100000;
    // If the channel read 0 already, the wait below would succeed without any packet, so this
    // counts as a failure.
    if (data->getElapsedTime(commType, monitorType) == 0)
      return false;
    sendToClient(name);
    return waitGui([&] { return data->getElapsedTime(commType, monitorType) == 0; });
  }

  // Both transports are expected to share the same four limits; the trace tells which one differs.
  void expectThresholds(int degradedHeartbeat, int failedHeartbeat, int degradedAck, int failedAck)
  {
    for (int t : {M::COMM_TCP, M::COMM_UDP})
    {
      SCOPED_TRACE(t);
      EXPECT_EQ(data->getDegradedTimeout(t, M::MONITOR_HEARTBEAT), degradedHeartbeat);
      EXPECT_EQ(data->getFailedTimeout(t, M::MONITOR_HEARTBEAT), failedHeartbeat);
      EXPECT_EQ(data->getDegradedTimeout(t, M::MONITOR_CMD_RSP), degradedAck);
      EXPECT_EQ(data->getFailedTimeout(t, M::MONITOR_CMD_RSP), failedAck);
    }
  }

  /// The names the server lists (offerAll()).
  std::vector<const char *> offered{HEARTBEAT_INTERVAL, HEARTBEAT_TCP, HEARTBEAT_UDP, ACK_TCP, ACK_UDP, MARKER};
  // Atomic, so that the monitor's clock function may be called from another thread while a test
  // advances the value.
  std::atomic<qint64> clock{1000};
  std::unique_ptr<OvQClientCommMonitorProducer> producer;
  std::unique_ptr<M> data;
};

TEST_F(CommMonitorProducerTest, AttachingAsksForTheIntervalOnceAndSubscribesToBothHeartbeats)
{
  ASSERT_NO_FATAL_FAILURE(start(500));
  ASSERT_TRUE(waitForSent(HEARTBEAT_INTERVAL));
  // Only the UDP request is awaited. The TCP one is read straight afterwards, which relies on its
  // being sent first.
  ASSERT_TRUE(waitForRepeating(HEARTBEAT_UDP));
  EXPECT_EQ(repeatingIntervals(HEARTBEAT_TCP), std::vector<int>{-1});
  EXPECT_EQ(repeatingIntervals(HEARTBEAT_UDP), std::vector<int>{-1});
  // Gives a second interval request the chance to show up before the count of one is checked.
  ASSERT_TRUE(flushClient(MARKER));
  EXPECT_EQ(sentUnder(HEARTBEAT_INTERVAL).size(), 1u);
  EXPECT_TRUE(sentUnder(HEARTBEAT_INTERVAL)[0].data.empty());
  EXPECT_TRUE(producer->isPausable());
  EXPECT_FALSE(producer->isPaused());
  // A requested heartbeat that has not arrived yet is unknown, as opposed to unavailable, which
  // stands for a channel that is not requested at all.
  EXPECT_EQ(data->getStatus(M::COMM_UDP, M::MONITOR_HEARTBEAT), M::STATUS_UNKNOWN);
}

TEST_F(CommMonitorProducerTest, OnlyTheHeartbeatIntervalInitializesTheMonitor)
{
  ASSERT_NO_FATAL_FAILURE(start(500));
  ASSERT_TRUE(stamps(HEARTBEAT_TCP, M::COMM_TCP, M::MONITOR_HEARTBEAT));
  ASSERT_TRUE(stamps(ACK_TCP, M::COMM_TCP, M::MONITOR_CMD_RSP));
  // Both packets have demonstrably been handled by now, so this is not merely a check made too
  // early.
  EXPECT_FALSE(data->isInitialized());

  sendToClient(HEARTBEAT_INTERVAL, WireWriter().u32(1000));
  ASSERT_TRUE(waitGui([&] { return data->isInitialized(); }));
  EXPECT_EQ(data->getHeartbeatInterval(), 1000);
}

TEST_F(CommMonitorProducerTest, HeartbeatsAndAnswersStampTheirOwnChannel)
{
  ASSERT_NO_FATAL_FAILURE(start(500));
  struct Case
  {
    const char *name;
    int commType;
    int monitorType;
  };
  for (const Case &c : {Case{HEARTBEAT_TCP, M::COMM_TCP, M::MONITOR_HEARTBEAT},
                        Case{HEARTBEAT_UDP, M::COMM_UDP, M::MONITOR_HEARTBEAT},
                        Case{ACK_TCP, M::COMM_TCP, M::MONITOR_CMD_RSP},
                        Case{ACK_UDP, M::COMM_UDP, M::MONITOR_CMD_RSP}})
  {
    SCOPED_TRACE(c.name);
    // Each call advances the clock first, so earlier stamps age: the TCP heartbeat stamped at
    // 101000 reads 100000 once the UDP one is stamped at 201000.
    EXPECT_TRUE(stamps(c.name, c.commType, c.monitorType));
    // The other three channels were not stamped.
    for (int t : {M::COMM_TCP, M::COMM_UDP})
    {
      for (int k : {M::MONITOR_HEARTBEAT, M::MONITOR_CMD_RSP})
      {
        if (t != c.commType || k != c.monitorType)
        {
          EXPECT_GT(data->getElapsedTime(t, k), 0) << t << " " << k;
        }
      }
    }
  }
}

/// One acknowledgement period and server heartbeat interval, with the
/// thresholds they give from the preference values 1500 and 10000.
struct ThresholdCase
{
  int ackInterval;
  std::uint32_t heartbeatInterval;
  int degradedHeartbeat, failedHeartbeat, degradedAck, failedAck;
};

class CommMonitorThresholdTest : public CommMonitorProducerTest,
                                 public ::testing::WithParamInterface<ThresholdCase>
{
};

TEST_P(CommMonitorThresholdTest, ThresholdsFollowTheHeartbeatIntervalAndTheAckPeriod)
{
  const ThresholdCase &c = GetParam();
  ASSERT_NO_FATAL_FAILURE(start(c.ackInterval));
  sendToClient(HEARTBEAT_INTERVAL, WireWriter().u32(c.heartbeatInterval));
  // The interval packet both initializes the monitor and moves the heartbeat limits, so they are
  // read only after this wait.
  ASSERT_TRUE(waitGui([&] { return data->isInitialized(); }));
  expectThresholds(c.degradedHeartbeat, c.failedHeartbeat, c.degradedAck, c.failedAck);
  EXPECT_DOUBLE_EQ(data->getUdpAckRatio(), 0.8);
}

// Each limit is the larger of the preference and a multiple of the period: twice for degraded,
// four times for failed. A heartbeat interval of 3000 gives max(1500, 6000) = 6000 and max(10000,
// 12000) = 12000, whereas 1000 gives 2000 but leaves 10000, as 4000 is smaller. Acknowledgement
// periods work alike: 4000 gives 8000 and 16000, and 0 leaves both preferences as they are.
INSTANTIATE_TEST_SUITE_P(CommMonitorPeriods, CommMonitorThresholdTest,
                         ::testing::Values(ThresholdCase{500, 1000, 2000, 10000, 1500, 10000},
                                           ThresholdCase{500, 3000, 6000, 12000, 1500, 10000},
                                           ThresholdCase{1000, 500, 1500, 10000, 2000, 10000},
                                           ThresholdCase{4000, 500, 1500, 10000, 8000, 16000},
                                           ThresholdCase{0, 500, 1500, 10000, 1500, 10000}));

TEST_F(CommMonitorProducerTest, AHugeHeartbeatIntervalSaturatesTheThresholds)
{
  ASSERT_NO_FATAL_FAILURE(start(500));
  // 4294967295 does not fit an int, so the interval is held at INT_MAX. Doubling or quadrupling
  // that would overflow, so the heartbeat limits stop there too. The acknowledgement limits depend
  // on the period of 500 and keep their preference values.
  sendToClient(HEARTBEAT_INTERVAL, WireWriter().u32(0xFFFFFFFFu));
  ASSERT_TRUE(waitGui([&] { return data->isInitialized(); }));
  EXPECT_EQ(data->getHeartbeatInterval(), INT_MAX);
  expectThresholds(INT_MAX, INT_MAX, 1500, 10000);
}

TEST_F(CommMonitorProducerTest, ChangedPreferencesReachTheMonitor)
{
  ASSERT_NO_FATAL_FAILURE(start(500));
  OvQClientRobotUserPrefs *prefs = TestNetworkedRobot::livePrefs();
  prefs->setDegradedHeartbeatThreshold(2500);
  prefs->setFailedHeartbeatThreshold(20000);
  prefs->setDegradedAckThreshold(3500);
  prefs->setFailedAckThreshold(30000);
  prefs->setUdpAckRatio(0.5);
  // The ratio is changed last, so its arrival is taken as the sign that the four thresholds set
  // before it have arrived too.
  ASSERT_TRUE(waitGui([&] { return data->getUdpAckRatio() == 0.5; }));
  expectThresholds(2500, 20000, 3500, 30000);
}

TEST_F(CommMonitorProducerTest, AcknowledgementsGoOutEveryPeriodOnBothTransports)
{
  ASSERT_NO_FATAL_FAILURE(start(20));
  ASSERT_TRUE(waitForSent(ACK_TCP, 3));
  ASSERT_TRUE(waitForSent(ACK_UDP, 3));
  for (const char *name : {ACK_TCP, ACK_UDP})
    for (const ScriptedPacket &packet : sentUnder(name))
    {
      EXPECT_TRUE(packet.data.empty());
      // Even the request for a UDP answer leaves over TCP; the two kinds differ by name, not by
      // the transport of the request.
      EXPECT_FALSE(packet.udp);
    }

  // Every request sent counts: with one UDP answer among more than ten
  // requests, the answered share is below the ratio.
  ASSERT_TRUE(waitForSent(ACK_UDP, 12));
  ASSERT_TRUE(stamps(ACK_UDP, M::COMM_UDP, M::MONITOR_CMD_RSP));
  // The clock has not moved since the answer, so its age cannot be what degrades the channel. At
  // most 1 of 12 requests is answered, about 0.08 against the ratio of 0.8.
  data->handleTimeout();
  EXPECT_EQ(data->getStatus(M::COMM_UDP, M::MONITOR_CMD_RSP), M::STATUS_DEGRADED);
}

TEST_F(CommMonitorProducerTest, APeriodOfZeroAsksOnlyForTheHeartbeatInterval)
{
  ASSERT_NO_FATAL_FAILURE(start(0));
  ASSERT_TRUE(waitForSent(HEARTBEAT_INTERVAL));
  // Loop passes run about every millisecond; any acknowledgement would have
  // gone out long before the marker comes back twice.
  ASSERT_TRUE(flushClient(MARKER));
  ASSERT_TRUE(flushClient(MARKER));
  // A zero period switches off the heartbeat subscriptions as well, not just the acknowledgements.
  EXPECT_TRUE(repeatingIntervals(HEARTBEAT_TCP).empty());
  EXPECT_TRUE(repeatingIntervals(HEARTBEAT_UDP).empty());
  EXPECT_EQ(server.countCommand(commandOf(ACK_TCP)), 0u);
  EXPECT_EQ(server.countCommand(commandOf(ACK_UDP)), 0u);
  EXPECT_EQ(producer->getAckInterval(), 0);
}

TEST_F(CommMonitorProducerTest, AServerSendingOverTcpOnlyGetsNoUdpRequest)
{
  ASSERT_NO_FATAL_FAILURE(start(20, true));
  ASSERT_TRUE(waitForRepeating(HEARTBEAT_TCP));
  ASSERT_TRUE(waitForSent(ACK_TCP, 3));
  ASSERT_TRUE(flushClient(MARKER));
  EXPECT_TRUE(repeatingIntervals(HEARTBEAT_UDP).empty());
  EXPECT_EQ(server.countCommand(commandOf(ACK_UDP)), 0u);
  // With UDP ruled out, both UDP channels are excluded from rating instead of waiting as unknown
  // or later counting as failed.
  EXPECT_EQ(data->getStatus(M::COMM_UDP, M::MONITOR_HEARTBEAT), M::STATUS_UNAVAILABLE);
  EXPECT_EQ(data->getStatus(M::COMM_UDP, M::MONITOR_CMD_RSP), M::STATUS_UNAVAILABLE);

  // Without a UDP handler a UDP heartbeat stamps nothing, while a TCP one
  // sent after it does.
  clock += 100000;
  sendToClient(HEARTBEAT_UDP);
  ASSERT_TRUE(stamps(HEARTBEAT_TCP, M::COMM_TCP, M::MONITOR_HEARTBEAT));
  EXPECT_GT(data->getElapsedTime(M::COMM_UDP, M::MONITOR_HEARTBEAT), 0);
}

/// The heartbeats and acknowledgements a server lists, besides the
/// heartbeat interval.
struct CommOfferCase
{
  // Also becomes the suffix of the test name, so it must be unique and made of letters, digits or
  // underscores.
  const char *what;
  bool heartbeatTcp, ackTcp, heartbeatUdp, ackUdp;
};

class CommMonitorOfferTest : public CommMonitorProducerTest, public ::testing::WithParamInterface<CommOfferCase>
{
};

TEST_P(CommMonitorOfferTest, OnlyWhatTheServerListsIsAskedForAndRated)
{
  const CommOfferCase &c = GetParam();
  struct Channel
  {
    const char *name;
    bool isOffered;
    int commType;
    int monitorType;
    bool isHeartbeat;
  };
  const Channel channels[] = {{HEARTBEAT_TCP, c.heartbeatTcp, M::COMM_TCP, M::MONITOR_HEARTBEAT, true},
                              {ACK_TCP, c.ackTcp, M::COMM_TCP, M::MONITOR_CMD_RSP, false},
                              {HEARTBEAT_UDP, c.heartbeatUdp, M::COMM_UDP, M::MONITOR_HEARTBEAT, true},
                              {ACK_UDP, c.ackUdp, M::COMM_UDP, M::MONITOR_CMD_RSP, false}};
  // Replaced before start(), which lists these names to the server. The interval and the marker
  // stay in every case, since the test depends on both.
  offered = {HEARTBEAT_INTERVAL, MARKER};
  for (const Channel &channel : channels)
    if (channel.isOffered)
      offered.push_back(channel.name);
  // Opened before start(), so that complaints logged while attaching are caught too.
  LogCapture log(OvLog::Normal);
  ASSERT_NO_FATAL_FAILURE(start(20));

  // Every path that asks or stops asking: attaching, a pause, a resume and
  // a restart, with acknowledgement periods passing meanwhile.
  for (const Channel &channel : channels)
  {
    if (!channel.isOffered)
      continue;
    // A heartbeat is one repeating request, while acknowledgements are sent singly; a second one
    // shows that the period is running.
    const bool isAsked = channel.isHeartbeat ? waitForRepeating(channel.name) : waitForSent(channel.name, 2);
    EXPECT_TRUE(isAsked) << channel.name;
  }
  producer->pauseProduction();
  producer->resumeProduction();
  producer->restartProduction();
  const auto restarted = std::chrono::steady_clock::now();
  for (const Channel &channel : channels)
  {
    if (!channel.isOffered)
      continue;
    // The pause and the restart each stop the heartbeats, which makes two stops. Acknowledgements
    // are counted from the present total, so those sent before the restart do not satisfy the
    // wait.
    const bool isAsked = channel.isHeartbeat
                             ? waitForStops(channel.name, 2)
                             : waitForSent(channel.name, server.countCommand(commandOf(channel.name)) + 2);
    EXPECT_TRUE(isAsked) << channel.name;
  }
  // Acknowledgement periods have passed even when none is listed, and the
  // loop has made passes since, each ending in the acknowledgement check.
  ASSERT_TRUE(waitGui([&] { return std::chrono::steady_clock::now() - restarted >= std::chrono::milliseconds(60); }));
  ASSERT_TRUE(flushClient(MARKER));
  ASSERT_TRUE(flushClient(MARKER));
  // Asking for an unlisted name, or registering a handler for it, is expected to leave one of
  // these traces, so all three counts must be zero.
  EXPECT_EQ(server.unnamedRequestCount(), 0u);
  EXPECT_EQ(log.count("Finding command for"), 0u) << log.text();
  EXPECT_EQ(log.count("addHandler"), 0u) << log.text();

  // Long unheard: what is listed fails, what is not stays unavailable.
  clock += 100000;
  // 100000 lies far beyond the failed limit of 10000, so a listed channel cannot end up merely
  // degraded.
  data->handleTimeout();
  for (const Channel &channel : channels)
    EXPECT_EQ(data->getStatus(channel.commType, channel.monitorType),
              channel.isOffered ? M::STATUS_FAILED : M::STATUS_UNAVAILABLE)
        << channel.name;
}

INSTANTIATE_TEST_SUITE_P(CommMonitorOffers, CommMonitorOfferTest,
                         ::testing::Values(CommOfferCase{"Everything", true, true, true, true},
                                           CommOfferCase{"NoUdp", true, true, false, false},
                                           CommOfferCase{"NoTcp", false, false, true, true},
                                           CommOfferCase{"NoHeartbeats", false, true, false, true},
                                           CommOfferCase{"NoAnswers", true, false, true, false},
                                           CommOfferCase{"Nothing", false, false, false, false}),
                         [](const ::testing::TestParamInfo<CommOfferCase> &info) { return info.param.what; });

TEST_F(CommMonitorProducerTest, EveryPauseStopsTheHeartbeatsAndEachIsAnnounced)
{
  ASSERT_NO_FATAL_FAILURE(start(20));
  ASSERT_TRUE(waitForSent(ACK_TCP));
  QSignalSpy paused(producer.get(), SIGNAL(pausedChanged(bool)));

  producer->pauseProduction();
  producer->pauseProduction();
  EXPECT_TRUE(producer->isPaused());
  // The second pause sends its stop although production is paused already, so two are expected for
  // each heartbeat.
  ASSERT_TRUE(waitForStops(HEARTBEAT_TCP, 2));
  ASSERT_TRUE(waitForStops(HEARTBEAT_UDP, 2));
  ASSERT_TRUE(waitGui([&] { return paused.count() == 2; }));
  EXPECT_EQ(paused.at(0).at(0).toBool(), true);
  EXPECT_EQ(paused.at(1).at(0).toBool(), true);
  // The monitor follows the announcement and stops rating.
  EXPECT_TRUE(data->isPaused());

  // No acknowledgement goes out while paused.
  ASSERT_TRUE(flushClient(MARKER));
  // Taken after the round trip, so that acknowledgements already on their way belong to the
  // baseline.
  const size_t acksWhenPaused = server.countCommand(commandOf(ACK_TCP));
  // The condition is never met, so this keeps the GUI loop running for the whole 200, ten periods
  // of 20.
  waitGui([] { return false; }, 200);
  EXPECT_EQ(server.countCommand(commandOf(ACK_TCP)), acksWhenPaused);

  producer->resumeProduction();
  EXPECT_FALSE(producer->isPaused());
  // The first request dates from attaching, so the second is the one the resume makes.
  ASSERT_TRUE(waitForRepeating(HEARTBEAT_TCP, 2));
  ASSERT_TRUE(waitForRepeating(HEARTBEAT_UDP, 2));
  EXPECT_EQ(repeatingIntervals(HEARTBEAT_TCP), (std::vector<int>{-1, -1}));
  ASSERT_TRUE(waitForSent(ACK_TCP, acksWhenPaused + 2));
  ASSERT_TRUE(waitGui([&] { return paused.count() == 3; }));
  EXPECT_EQ(paused.at(2).at(0).toBool(), false);
  EXPECT_FALSE(data->isPaused());

  // A resume without a pause asks for nothing and announces nothing.
  producer->resumeProduction();
  ASSERT_TRUE(flushClient(MARKER));
  // Delivers any announcement still queued, which would otherwise escape the count below.
  processPostedEvents();
  EXPECT_EQ(repeatingIntervals(HEARTBEAT_TCP).size(), 2u);
  EXPECT_EQ(paused.count(), 3);
}

TEST_F(CommMonitorProducerTest, RestartFollowsTheNewPeriod)
{
  ASSERT_NO_FATAL_FAILURE(start(500));
  ASSERT_TRUE(waitForRepeating(HEARTBEAT_UDP));

  setInterval(QStringLiteral("commMonitorData"), 0);
  // The new period takes effect here. The restart still stops the running heartbeats but, with a
  // period of 0, does not request them again, so the request count stays at one.
  producer->restartProduction();
  EXPECT_EQ(producer->getAckInterval(), 0);
  ASSERT_TRUE(waitForStops(HEARTBEAT_TCP));
  ASSERT_TRUE(waitForStops(HEARTBEAT_UDP));
  ASSERT_TRUE(flushClient(MARKER));
  EXPECT_EQ(repeatingIntervals(HEARTBEAT_TCP).size(), 1u);

  setInterval(QStringLiteral("commMonitorData"), 20);
  producer->restartProduction();
  // This restart sends a second stop although no heartbeat was running, and then the second
  // request for each heartbeat.
  ASSERT_TRUE(waitForStops(HEARTBEAT_UDP, 2));
  ASSERT_TRUE(waitForRepeating(HEARTBEAT_TCP, 2));
  ASSERT_TRUE(waitForRepeating(HEARTBEAT_UDP, 2));
  ASSERT_TRUE(waitForSent(ACK_TCP, 2));
  EXPECT_EQ(producer->getAckInterval(), 20);
}

TEST_F(CommMonitorProducerTest, StoppingDetachesTheMonitorAndTheHandlers)
{
  ASSERT_NO_FATAL_FAILURE(start(20));
  ASSERT_TRUE(waitForSent(ACK_TCP));
  producer->stopProduction();
  EXPECT_EQ(data->getCommMonitorProducer(), nullptr);
  EXPECT_EQ(data->getProducer(), nullptr);

  clock += 100000;
  sendToClient(HEARTBEAT_TCP);
  // Lets acknowledgements sent before the stop reach the server, so the count taken next is final
  // unless sending goes on.
  ASSERT_TRUE(flushClient(MARKER));
  const size_t acks = server.countCommand(commandOf(ACK_TCP));
  sendToClient(MARKER);
  // Waits out 150, more than seven periods of 20, in which a producer still running would have
  // sent again.
  waitGui([] { return false; }, 150);
  // The clock moved on before the heartbeat was sent, so a value above 0 means the packet no
  // longer stamps the detached monitor.
  EXPECT_GT(data->getElapsedTime(M::COMM_TCP, M::MONITOR_HEARTBEAT), 0);
  EXPECT_EQ(server.countCommand(commandOf(ACK_TCP)), acks);
}

TEST_F(CommMonitorProducerTest, MisuseIsReportedAndChangesNothing)
{
  // Connects without start(), because this test needs a producer that has no monitor yet.
  offerAll();
  ASSERT_NO_FATAL_FAILURE(connect());
  QtMessageCapture messages;
  {
    OvQClientCommMonitorProducer orphan(nullptr);
    EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"client != NULL\"")));
    M orphanData(ROBOT_ID, &orphan);
    orphan.setCommMonitorData(&orphanData);
    EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myClient != NULL\"")));
    // Without a client and a monitor there is nothing to pause, so the state must not change, and
    // stopping must still be possible.
    orphan.pauseProduction();
    EXPECT_FALSE(orphan.isPaused());
    orphan.stopProduction();
  }

  producer = std::make_unique<OvQClientCommMonitorProducer>(&client);
  producer->restartProduction();
  EXPECT_TRUE(messages.contains(
      QStringLiteral("ASSERT: \"(myClient != NULL) && (myCommMonitorData != NULL)\"")));
  producer->setCommMonitorData(nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"commMonitorData != NULL\"")));
  data = std::make_unique<M>(ROBOT_ID, producer.get());
  producer->setCommMonitorData(data.get());
  M second(ROBOT_ID, producer.get());
  // A second monitor is refused, not swapped in; the interval of 700 sent below therefore reaches
  // the first one only.
  producer->setCommMonitorData(&second);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myCommMonitorData == NULL\"")));

  // The first monitor stays attached.
  sendToClient(HEARTBEAT_INTERVAL, WireWriter().u32(700));
  ASSERT_TRUE(waitGui([&] { return data->isInitialized(); }));
  EXPECT_EQ(data->getHeartbeatInterval(), 700);
  EXPECT_FALSE(second.isInitialized());

  // A null packet is reported and dropped.
  messages.clear();
  // Called directly, since a null packet cannot be sent from the server. A monitor is attached, so
  // the packet is the only part of the asserted condition that fails, once per call.
  producer->handleHeartbeatIntervalPacket(nullptr);
  producer->handleHeartbeatTcpPacket(nullptr);
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"(packet != NULL) && (myCommMonitorData != NULL)\"")), 2);
}

} // namespace
