/*
 * Drives the communication monitor through its status life cycle and checks how it rates
 * heartbeats and command replies over TCP and UDP. Traffic calls such as addHeartbeat() and
 * addAckReceived() leave the status as it is; the next handleTimeout() compares elapsed times and
 * reply counts with the limits and changes the status. The fixture supplies the clock, so a test
 * moves the time, plays a tick and reads the result without waiting. Tests that need known elapsed
 * times call reset() first, which restarts them at the current clock reading. Others cover the
 * real timer, pausing through the producer, and locking.
 */
#include "OvQCommMonitorData.h"
#include "OvQCommMonitorProducer.h"

#include "FakeProducer.h"
#include "QtMessageCapture.h"
#include "WorkerThreadSetters.h"

#include <QString>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

using FakeMonitorProducer = CountingProducer<OvQCommMonitorProducer>;
using M = OvQCommMonitorData;

/// A monitor on a clock the test moves by hand, initialized while a counter
/// listens to dataChanged(). The re-rating ticks are played by calling
/// handleTimeout() after moving the clock.
class CommMonitorDataTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The connection's observer pass runs first, while the subject is not
    // initialized yet.
    pumpGuiLoop();
    // Initializing causes notices of its own. They are delivered and taken off the counter here,
    // so that the counts in a test start at zero.
    myData.setInitialized(true);
    pumpGuiLoop();
    myChanges.take();
  }

  /// Moves the clock on and plays one tick.
  void tickAfter(qint64 msecs)
  {
    // The clock has to move before the tick, because the tick rates the link by the reading it
    // finds.
    myNow += msecs;
    myData.handleTimeout();
  }

  // Atomic because the traffic calls also run on a worker thread, where the monitor may read this
  // clock. The clock and the producer are declared before the monitor, so they exist when it is
  // built and outlive it.
  std::atomic<qint64> myNow{5000};
  FakeMonitorProducer myProducer;
  OvQCommMonitorData myData{8, &myProducer, [this] { return myNow.load(); }};
  EmissionCounter myChanges{&myData, &OvQDataSubject::dataChanged};
};

TEST(CommMonitorDataDefaults, NewObjectHoldsItsDefaults)
{
  FakeMonitorProducer producer;
  // Without a third argument the monitor uses its built-in clock, so the elapsed times below can
  // only be checked for not being negative.
  OvQCommMonitorData data(8, &producer);
  EXPECT_EQ(data.robotId(), 8);
  EXPECT_EQ(data.objectName(), QStringLiteral("Comm Monitor Data"));
  EXPECT_EQ(data.getCommMonitorProducer(), &producer);
  EXPECT_EQ(data.getProducer(), static_cast<OvQDataProducer *>(&producer));
  EXPECT_FALSE(data.isPausable());
  EXPECT_TRUE(data.isBlockWhenUnobserved());
  EXPECT_FALSE(data.isPaused());
  EXPECT_EQ(data.getUdpAckRatio(), 0);
  EXPECT_EQ(data.getAckInterval(), 500);
  EXPECT_EQ(data.getHeartbeatInterval(), 500);
  for (int t = 0; t < 2; ++t) {
    EXPECT_TRUE(data.isTransportAvailable(t));
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(data.getStatus(t, k), M::STATUS_UNKNOWN);
      EXPECT_EQ(data.getDegradedTimeout(t, k), 1500);
      EXPECT_EQ(data.getFailedTimeout(t, k), 10000);
      EXPECT_GE(data.getElapsedTime(t, k), 0);
    }
  }
  // The timer is found through the QObject tree, so it must stay a child of the monitor. It is
  // idle at first: nothing is rated until monitoring is resumed.
  QTimer *timer = data.findChild<QTimer *>();
  ASSERT_NE(timer, nullptr);
  EXPECT_FALSE(timer->isActive());
  data.clearProducer();
  EXPECT_EQ(data.getCommMonitorProducer(), nullptr);
}

TEST(CommMonitorDataDefaults, DisplayTexts)
{
  EXPECT_EQ(M::commTypeText(0), QStringLiteral("TCP"));
  EXPECT_EQ(M::commTypeText(1), QStringLiteral("UDP"));
  EXPECT_EQ(M::monitorTypeText(0), QStringLiteral("Heartbeat"));
  EXPECT_EQ(M::monitorTypeText(1), QStringLiteral("Cmd/Rsp  "));
  // The two trailing blanks bring "Cmd/Rsp" from 7 characters to the 9 of "Heartbeat", so both
  // texts fill the same width. The log messages checked further down contain these blanks too.
  EXPECT_EQ(M::monitorTypeText(0).size(), M::monitorTypeText(1).size());
  // The position in this list is the numeric status value, so the order must match the enum. Index
  // 5 is the first value past the end and gives an empty text.
  const std::vector<const char *> statuses = {"Unknown", "Unavailable", "Good", "Degraded",
                                              "Failed"};
  for (int i = 0; i < (int) statuses.size(); ++i)
    EXPECT_EQ(M::statusText(i), QString(statuses[i]));
  EXPECT_TRUE(M::commTypeText(2).isEmpty());
  EXPECT_TRUE(M::monitorTypeText(-1).isEmpty());
  EXPECT_TRUE(M::statusText(5).isEmpty());
}

TEST(CommMonitorDataDefaults, DefaultClockIsMonotonicAndMoves)
{
  OvQCommMonitorData data(8, nullptr);
  int first = data.getElapsedTime(M::COMM_TCP, M::MONITOR_HEARTBEAT);
  QThread::msleep(20);
  int later = data.getElapsedTime(M::COMM_TCP, M::MONITOR_HEARTBEAT);
  EXPECT_GE(first, 0);
  // The sleep lasts 20 ms but only 15 are demanded, which leaves room for rounding to whole
  // milliseconds.
  EXPECT_GE(later, first + 15);
}

TEST_F(CommMonitorDataTest, SteadyHeartbeatsStayGoodAndSilenceDegradesThenFails)
{
  myData.reset();
  QtMessageCapture capture;
  // No time has passed since the reset, and 0 ms is below the degraded limit, so the first tick
  // already leads from unknown to good.
  tickAfter(0);
  EXPECT_EQ(myData.getStatus(M::COMM_TCP, M::MONITOR_HEARTBEAT), M::STATUS_GOOD);
  // Twenty steps of 100 ms with a heartbeat at every fifth one, thus every 500 ms. The longest
  // silence a tick sees is 400 ms, far below the limit of 1500. Step 19 brings a heartbeat, so the
  // silence measured after the loop starts at exactly 0.
  for (int i = 0; i < 20; ++i) {
    myNow += 100;
    if (i % 5 == 4)
      myData.addHeartbeat(M::COMM_TCP);
    myData.handleTimeout();
    EXPECT_EQ(myData.getStatus(M::COMM_TCP, M::MONITOR_HEARTBEAT), M::STATUS_GOOD) << i;
  }
  // The last heartbeat came at this moment; from here on there are none.
  tickAfter(1499);
  EXPECT_EQ(myData.getStatus(M::COMM_TCP, M::MONITOR_HEARTBEAT), M::STATUS_GOOD);
  // The limit itself counts as reached: 1499 ms is still good, 1499 + 1 = 1500 is degraded.
  tickAfter(1);
  EXPECT_EQ(myData.getStatus(M::COMM_TCP, M::MONITOR_HEARTBEAT), M::STATUS_DEGRADED);
  // Brings the silence to 1500 + 8499 = 9999 ms, the last moment before the failed limit of 10000.
  tickAfter(10000 - 1500 - 1);
  EXPECT_EQ(myData.getStatus(M::COMM_TCP, M::MONITOR_HEARTBEAT), M::STATUS_DEGRADED);
  // Going from good to degraded is not logged as a downgrade; the message comes with the step to
  // failed.
  EXPECT_FALSE(capture.contains(QStringLiteral("status[TCP][Heartbeat] downgraded")));
  tickAfter(1);
  EXPECT_EQ(myData.getStatus(M::COMM_TCP, M::MONITOR_HEARTBEAT), M::STATUS_FAILED);
  tickAfter(100);
  tickAfter(5000);
  // The message belongs to the change of status, not to the status. The two later ticks find the
  // link failed already and add nothing.
  EXPECT_EQ(capture.count(QStringLiteral(
              "OvQCommMonitorData::handleTimeout() status[TCP][Heartbeat] downgraded to failed.")),
            1);
  // The silence keeps growing after the failure: 10000 + 100 + 5000.
  EXPECT_EQ(myData.getElapsedTime(M::COMM_TCP, M::MONITOR_HEARTBEAT), 15100);
}

TEST_F(CommMonitorDataTest, FailedLinkWithTrafficAgainGoesStraightToGood)
{
  myData.reset();
  tickAfter(20000);
  ASSERT_EQ(myData.getStatus(M::COMM_UDP, M::MONITOR_CMD_RSP), M::STATUS_FAILED);
  // Capturing starts after the failure, so its messages are not among those counted below.
  QtMessageCapture capture;
  // The answer restarts the elapsed time, so the next tick sees 100 ms and the status skips
  // degraded on its way up.
  myData.addAckReceived(M::COMM_UDP);
  tickAfter(100);
  EXPECT_EQ(myData.getStatus(M::COMM_UDP, M::MONITOR_CMD_RSP), M::STATUS_GOOD);
  EXPECT_EQ(capture.count(QStringLiteral(
              "OvQCommMonitorData::handleTimeout() status[UDP][Cmd/Rsp  ] upgraded to good from failed.")),
            1);
  // Heartbeats and replies of one transport have separate times, so a reply does not revive the
  // heartbeat status.
  EXPECT_EQ(myData.getStatus(M::COMM_UDP, M::MONITOR_HEARTBEAT), M::STATUS_FAILED);
}

TEST_F(CommMonitorDataTest, LinkThatFailedBeforeMidnightStaysFailedAfterIt)
{
  // Clock readings as a time of day would give them: 23:59:50, then
  // 00:00:05 of the next day.
  const qint64 day = 24 * 3600 * 1000;
  // The clock starts at 86390000 and runs on past 86400000 instead of returning to zero. The
  // elapsed time therefore grows from 10000 to 15000 across midnight, and the status has no reason
  // to recover.
  myNow = day - 10000;
  myData.reset();
  myData.addHeartbeat(M::COMM_TCP);
  tickAfter(0);
  ASSERT_EQ(myData.getStatus(M::COMM_TCP, M::MONITOR_HEARTBEAT), M::STATUS_GOOD);
  tickAfter(10000);
  ASSERT_EQ(myData.getStatus(M::COMM_TCP, M::MONITOR_HEARTBEAT), M::STATUS_FAILED);
  tickAfter(5000);
  EXPECT_EQ(myData.getStatus(M::COMM_TCP, M::MONITOR_HEARTBEAT), M::STATUS_FAILED);
  EXPECT_EQ(myData.getElapsedTime(M::COMM_TCP, M::MONITOR_HEARTBEAT), 15000);
}

TEST_F(CommMonitorDataTest, FewAnsweredUdpRequestsDegradeTheUdpCommandStatus)
{
  struct Case
  {
    int sent, answered;
    int status;
  };
  // The share of answers counts only when more than 10 requests were sent, and it must be below
  // the ratio to degrade. So 5 of 10 stays good although it is 0.5, while 5 of 11, about 0.45,
  // degrades.
  const std::vector<Case> cases = {
    {20, 15, M::STATUS_DEGRADED}, // 0.75 below 0.8
    {20, 16, M::STATUS_GOOD},     // 0.8 is enough
    {10, 5, M::STATUS_GOOD},      // 10 sent are not more than 10
    {11, 5, M::STATUS_DEGRADED},
  };
  for (const Case &c : cases) {
    // The default ratio is 0, which no share can fall below, so the check needs a ratio set first.
    myData.setUdpAckRatio(0.8);
    // The counts must not carry over from case to case. 15 of 20 followed by 16 of 20 would add up
    // to 31 of 40, or 0.775, and the second case would degrade.
    myData.reset();
    tickAfter(0);
    ASSERT_EQ(myData.getStatus(M::COMM_UDP, M::MONITOR_CMD_RSP), M::STATUS_GOOD);
    callOnWorker([&] {
      for (int i = 0; i < c.sent; ++i)
        myData.addAckSent(M::COMM_UDP);
      for (int i = 0; i < c.answered; ++i)
        myData.addAckReceived(M::COMM_UDP);
      // The same shares over TCP never count.
      for (int i = 0; i < 20; ++i)
        myData.addAckSent(M::COMM_TCP);
    });
    // Only 100 ms have passed, so the timeouts cannot degrade anything here and the outcome rests
    // on the share of answers.
    tickAfter(100);
    EXPECT_EQ(myData.getStatus(M::COMM_UDP, M::MONITOR_CMD_RSP), c.status)
      << c.answered << " of " << c.sent;
    EXPECT_EQ(myData.getStatus(M::COMM_TCP, M::MONITOR_CMD_RSP), M::STATUS_GOOD);
  }
}

TEST_F(CommMonitorDataTest, UnavailableTransportIsLeftAloneByTicksAndResets)
{
  myData.setTransportAvailable(M::COMM_UDP, false);
  EXPECT_FALSE(myData.isTransportAvailable(M::COMM_UDP));
  EXPECT_TRUE(myData.isTransportAvailable(M::COMM_TCP));
  for (int i = 0; i < 3; ++i) {
    // Here the tick comes before the reset, so neither a long silence nor a restart may replace
    // the unavailable status.
    tickAfter(20000);
    myData.reset();
    EXPECT_EQ(myData.getStatus(M::COMM_UDP, M::MONITOR_HEARTBEAT), M::STATUS_UNAVAILABLE);
    EXPECT_EQ(myData.getStatus(M::COMM_UDP, M::MONITOR_CMD_RSP), M::STATUS_UNAVAILABLE);
  }
  myData.setTransportAvailable(M::COMM_UDP, true);
  // A transport that comes back does not regain an earlier status; it is unknown until a tick
  // rates it.
  EXPECT_EQ(myData.getStatus(M::COMM_UDP, M::MONITOR_HEARTBEAT), M::STATUS_UNKNOWN);
  EXPECT_EQ(myData.getStatus(M::COMM_UDP, M::MONITOR_CMD_RSP), M::STATUS_UNKNOWN);
}

TEST_F(CommMonitorDataTest, UnavailableChannelIsLeftAloneWhileTheOtherOfItsTransportIsRated)
{
  struct Case
  {
    int commType;
    int unavailable;
    int rated;
  };
  for (const Case &c : {Case{M::COMM_UDP, M::MONITOR_HEARTBEAT, M::MONITOR_CMD_RSP},
                        Case{M::COMM_TCP, M::MONITOR_CMD_RSP, M::MONITOR_HEARTBEAT}})
  {
    SCOPED_TRACE(c.commType);
    myData.setChannelAvailable(c.commType, c.unavailable, false);
    // A transport counts as available as long as one of its two channels is. It becomes
    // unavailable once both are switched off, as checked after the loop.
    EXPECT_TRUE(myData.isTransportAvailable(c.commType)) << "its other channel is rated";
    for (int i = 0; i < 3; ++i) {
      myData.reset();
      // 20000 ms is past the failed limit of 10000, so the rated channel must fail while its
      // neighbour is passed over.
      tickAfter(20000);
      EXPECT_EQ(myData.getStatus(c.commType, c.unavailable), M::STATUS_UNAVAILABLE);
      EXPECT_EQ(myData.getStatus(c.commType, c.rated), M::STATUS_FAILED);
    }
    myData.setChannelAvailable(c.commType, c.rated, false);
    EXPECT_FALSE(myData.isTransportAvailable(c.commType));
    myData.setChannelAvailable(c.commType, c.unavailable, true);
    myData.setChannelAvailable(c.commType, c.rated, true);
    EXPECT_EQ(myData.getStatus(c.commType, c.unavailable), M::STATUS_UNKNOWN);
    tickAfter(20000);
    EXPECT_EQ(myData.getStatus(c.commType, c.unavailable), M::STATUS_FAILED);
  }
}

TEST_F(CommMonitorDataTest, TimeoutsPerCombination)
{
  myData.setDegradedTimeout(M::COMM_TCP, M::MONITOR_CMD_RSP, 300);
  myData.setFailedTimeout(M::COMM_TCP, M::MONITOR_CMD_RSP, 600);
  EXPECT_EQ(myData.getDegradedTimeout(M::COMM_TCP, M::MONITOR_CMD_RSP), 300);
  EXPECT_EQ(myData.getFailedTimeout(M::COMM_TCP, M::MONITOR_CMD_RSP), 600);
  EXPECT_EQ(myData.getDegradedTimeout(M::COMM_TCP, M::MONITOR_HEARTBEAT), 1500);
  myData.reset();
  // At 300 ms only the pair with the shortened limits degrades; the TCP heartbeat still has its
  // 1500 ms. The second step makes 600 ms and reaches the pair's failed limit.
  tickAfter(300);
  EXPECT_EQ(myData.getStatus(M::COMM_TCP, M::MONITOR_CMD_RSP), M::STATUS_DEGRADED);
  EXPECT_EQ(myData.getStatus(M::COMM_TCP, M::MONITOR_HEARTBEAT), M::STATUS_GOOD);
  tickAfter(300);
  EXPECT_EQ(myData.getStatus(M::COMM_TCP, M::MONITOR_CMD_RSP), M::STATUS_FAILED);
  // The two intervals hold for the whole monitor, unlike the timeouts, which are set for each
  // transport and channel.
  myData.setAckInterval(250);
  myData.setHeartbeatInterval(1000);
  EXPECT_EQ(myData.getAckInterval(), 250);
  EXPECT_EQ(myData.getHeartbeatInterval(), 1000);
}

TEST_F(CommMonitorDataTest, OnlyAChangedStatusNotifies)
{
  myData.reset();
  // Traffic alone must not notify, however much of it arrives; it has no effect on a status before
  // the next tick.
  callOnWorker([this] {
    myData.addHeartbeat(M::COMM_TCP);
    myData.addHeartbeat(M::COMM_UDP);
    myData.addAckSent(M::COMM_TCP);
    myData.addAckReceived(M::COMM_TCP);
  });
  pumpGuiLoop();
  EXPECT_EQ(myChanges.take(), 0);
  // This tick takes all four statuses from unknown to good, yet one notice covers them. The tick
  // after it finds them unchanged and sends none.
  tickAfter(100);
  pumpGuiLoop();
  EXPECT_EQ(myChanges.take(), 1);
  EXPECT_FALSE(myChanges.wasOffGuiThread());
  tickAfter(100);
  pumpGuiLoop();
  EXPECT_EQ(myChanges.take(), 0);
}

TEST_F(CommMonitorDataTest, PauseAndResumeFollowTheProducer)
{
  QTimer *timer = myData.findChild<QTimer *>();
  ASSERT_NE(timer, nullptr);
  myData.reset();
  tickAfter(100);
  ASSERT_EQ(myData.getStatus(M::COMM_TCP, M::MONITOR_HEARTBEAT), M::STATUS_GOOD);

  // The signal plays a producer that pauses of its own accord. The monitor follows, stops its
  // timer and keeps the last statuses instead of clearing them.
  emit myProducer.pausedChanged(true);
  EXPECT_TRUE(myData.isPaused());
  EXPECT_EQ(myProducer.myPauses, 1);
  EXPECT_FALSE(timer->isActive());
  EXPECT_EQ(myData.getStatus(M::COMM_TCP, M::MONITOR_HEARTBEAT), M::STATUS_GOOD);
  // A producer that paused itself is not paused again.
  emit myProducer.pausedChanged(true);
  EXPECT_EQ(myProducer.myPauses, 1);

  myData.addAckSent(M::COMM_UDP);
  emit myProducer.pausedChanged(false);
  EXPECT_FALSE(myData.isPaused());
  EXPECT_EQ(myProducer.myResumes, 1);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 100);
  // Resuming starts over: the statuses from before the pause are dropped and the elapsed times
  // restart, so the paused time is not taken for silence.
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(myData.getStatus(t, k), M::STATUS_UNKNOWN);
      EXPECT_EQ(myData.getElapsedTime(t, k), 0);
    }
  // Resuming left the real timer running, so it is stopped before the fixture is torn down.
  myData.pauseMonitoring();
}

TEST_F(CommMonitorDataTest, RunningTimerRatesTheLink)
{
  // Here the real timer plays the ticks, while the clock still stands until the test moves it.
  // With no time passing the first tick gives good; the jump of 20000 ms makes a later one give
  // failed.
  myData.resumeMonitoring();
  ASSERT_TRUE(processEventsUntil(
    [this] { return myData.getStatus(M::COMM_TCP, M::MONITOR_HEARTBEAT) == M::STATUS_GOOD; }));
  EXPECT_GE(myChanges.count(), 1);
  myNow += 20000;
  EXPECT_TRUE(processEventsUntil(
    [this] { return myData.getStatus(M::COMM_TCP, M::MONITOR_HEARTBEAT) == M::STATUS_FAILED; }));
  myData.pauseMonitoring();
}

TEST(CommMonitorDataWithoutProducer, PauseAndResumeAreRefused)
{
  OvQCommMonitorData data(8, nullptr);
  QtMessageCapture capture;
  data.pauseMonitoring();
  data.resumeMonitoring();
  // Both calls report the same failed condition and then return without effect: the paused flag
  // stays false and the timer stays idle.
  EXPECT_EQ(capture.count(QStringLiteral("ASSERT: \"myProducer != NULL\"")), 2);
  EXPECT_FALSE(data.isPaused());
  EXPECT_FALSE(data.findChild<QTimer *>()->isActive());
}

TEST_F(CommMonitorDataTest, AccessReadsUnderTheSubjectsOwnLock)
{
  EXPECT_TRUE(accessWaitsForLock(myData, [this] { myData.getStatus(0, 0); }));
  // Recording a heartbeat changes shared data from a producer's thread, so it has to take the same
  // lock as the getters.
  EXPECT_TRUE(accessWaitsForLock(myData, [this] { myData.addHeartbeat(M::COMM_UDP); }));
  EXPECT_TRUE(accessWaitsForLock(myData, [this] { myData.getElapsedTime(1, 1); }));
}

} // namespace
