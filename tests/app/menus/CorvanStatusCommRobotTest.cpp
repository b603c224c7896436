// The communication indicator of a robot connected over loopback to a
// scripted robot server: what the operator sees for each heartbeat and
// acknowledgement the server offers, answers, or does not offer at all.

#include "CorvanStatusComm.h"

#include "OvQClientRobotUserPrefs.h"
#include "OvQCommMonitorData.h"

#include "LogCapture.h"
#include "QtMessageCapture.h"
#include "RobotToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <string>

namespace
{

using CommLinkData = OvQCommMonitorData;

// Short thresholds, so that a silent channel fails within a second.
const int COMM_DEGRADED_MS = 400;
const int COMM_FAILED_MS = 800;
// The server's heartbeat interval and the client's acknowledgement period:
// small enough that the thresholds above are not raised.
const int COMM_HEARTBEAT_INTERVAL_MS = 100;
const int COMM_ACK_PERIOD_MS = 50;
const int COMM_HEARTBEAT_PERIOD_MS = 50;

class StatusCommRobotTest : public RobotToolkitTest
{
protected:
  void TearDown() override
  {
    indicator.reset();
    RobotToolkitTest::TearDown();
  }

  /// The TCP half of the monitor, or only its heartbeat interval, and with
  /// udp the UDP half too.
  void offerMonitor(bool tcp, bool udp)
  {
    server.offerRobot();
    server.offer("getHeartbeatInterval");
    server.replyTo("getHeartbeatInterval", WireWriter().u32(COMM_HEARTBEAT_INTERVAL_MS));
    if (tcp)
    {
      server.offer("heartbeatTcp");
      server.replyTo("heartbeatTcp", WireWriter());
      server.offer("ackCommTcp");
      server.replyTo("ackCommTcp", WireWriter());
    }
    if (udp)
      server.offerUdpCommMonitor();
  }

  /// Connects, ends the start-up as the program does once its window is up
  /// (which starts the rating) and makes the indicator a robot list item
  /// shows.
  void connectAndShow()
  {
    OvQClientRobotUserPrefs *prefs = clientPrefs();
    prefs->setDegradedHeartbeatThreshold(COMM_DEGRADED_MS);
    prefs->setFailedHeartbeatThreshold(COMM_FAILED_MS);
    prefs->setDegradedAckThreshold(COMM_DEGRADED_MS);
    prefs->setFailedAckThreshold(COMM_FAILED_MS);
    prefs->setRequestInterval(QStringLiteral("commMonitorData"), COMM_ACK_PERIOD_MS);
    ASSERT_TRUE(connectAndWait());
    data = toolkit->getCommMonitorData();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->getHeartbeatInterval(), COMM_HEARTBEAT_INTERVAL_MS);
    static_cast<OvQRobotToolkit *>(toolkit)->setStartupComplete();
    ASSERT_TRUE(waitGui([&] { return !data->isPaused(); }));
    indicator = std::make_unique<CorvanStatusComm>(ROBOT_ID, nullptr, false);
  }

  /// What the indicator shows once brought up to date.
  int shown()
  {
    indicator->refresh();
    return indicator->shownStatus();
  }

  /// Waits until every channel has gone unheard past its failed threshold,
  /// then rates them once more: a channel that counts its silence fails
  /// now.
  bool rateAfterTheFailedThreshold()
  {
    const bool isPast = waitGui([&] {
      for (int t : {CommLinkData::COMM_TCP, CommLinkData::COMM_UDP})
        for (int k : {CommLinkData::MONITOR_HEARTBEAT, CommLinkData::MONITOR_CMD_RSP})
          if (data->getStatus(t, k) != CommLinkData::STATUS_GOOD && data->getElapsedTime(t, k) <= COMM_FAILED_MS + 100)
            return false;
      return true;
    });
    data->handleTimeout();
    return isPast;
  }

  std::string tip() const { return indicator->toolTip().toStdString(); }

  LogCapture log{OvLog::Normal};
  CommLinkData *data = nullptr;
  std::unique_ptr<CorvanStatusComm> indicator;
};

/// What a server leaves out, and what the operator sees of it once every
/// channel it leaves out has been silent past its failed threshold.
struct CommMissingCase
{
  const char *what;
  bool tcp;
  int tcpStatus;
  int shown;
  const char *tip;
};

class StatusCommMissingTest : public StatusCommRobotTest, public ::testing::WithParamInterface<CommMissingCase>
{
};

TEST_P(StatusCommMissingTest, AHeartbeatOrAnswerTheServerDoesNotOfferIsNeitherAskedForNorFailed)
{
  const CommMissingCase &c = GetParam();
  offerMonitor(c.tcp, false);
  ASSERT_NO_FATAL_FAILURE(connectAndShow());
  server.sendHeartbeats(COMM_HEARTBEAT_PERIOD_MS);
  EXPECT_FALSE(toolkit->getClientBase()->isTcpOnlyFromServer()) << "the connection has its UDP side";

  ASSERT_TRUE(rateAfterTheFailedThreshold());
  for (int k : {CommLinkData::MONITOR_HEARTBEAT, CommLinkData::MONITOR_CMD_RSP})
  {
    EXPECT_EQ(data->getStatus(CommLinkData::COMM_TCP, k), c.tcpStatus) << k;
    EXPECT_EQ(data->getStatus(CommLinkData::COMM_UDP, k), CommLinkData::STATUS_UNAVAILABLE) << k;
  }
  EXPECT_EQ(shown(), c.shown);
  EXPECT_EQ(tip(), c.tip);

  EXPECT_EQ(server.unnamedRequestCount(), 0u);
  EXPECT_EQ(log.count("Finding command for"), 0u) << log.text();
  EXPECT_EQ(log.count("addHandler"), 0u) << log.text();
}

INSTANTIATE_TEST_SUITE_P(
    Servers, StatusCommMissingTest,
    ::testing::Values(CommMissingCase{"no UDP heartbeat or answer", true, CommLinkData::STATUS_GOOD,
                                      CommLinkData::STATUS_GOOD,
                                      "TCP: Heartbeat - Good\n         Cmd/Rsp   - Good\n"},
                      // Nothing is monitored: the indicator keeps its first
                      // icon and says nothing.
                      CommMissingCase{"no heartbeat or answer at all", false, CommLinkData::STATUS_UNAVAILABLE,
                                      CommLinkData::STATUS_UNKNOWN, ""}),
    [](const ::testing::TestParamInfo<CommMissingCase> &info) { return info.param.tcp ? "NoUdp" : "NoneAtAll"; });

TEST_F(StatusCommRobotTest, AServerThatAnswersEveryChannelIsShownGoodUntilItsUdpSideFallsSilent)
{
  offerMonitor(true, true);
  ASSERT_NO_FATAL_FAILURE(connectAndShow());
  server.sendHeartbeats(COMM_HEARTBEAT_PERIOD_MS);
  ASSERT_TRUE(server.waitForRepeating("heartbeatUdp"));
  ASSERT_TRUE(server.waitForCommand(server.commandOf("ackCommUdp")));

  const std::string allGood = "TCP: Heartbeat - Good\n         Cmd/Rsp   - Good\n"
                              "UDP: Heartbeat - Good\n         Cmd/Rsp   - Good\n";
  EXPECT_TRUE(waitGui([&] { return shown() == CommLinkData::STATUS_GOOD && tip() == allGood; })) << tip();

  // The UDP heartbeats stop and UDP requests go unanswered; TCP goes on.
  QtMessageCapture messages;
  server.sendHeartbeats(COMM_HEARTBEAT_PERIOD_MS, true, false);
  server.noReplyTo("ackCommUdp");
  EXPECT_TRUE(waitGui([&] {
    return data->getStatus(CommLinkData::COMM_UDP, CommLinkData::MONITOR_HEARTBEAT) == CommLinkData::STATUS_FAILED &&
           data->getStatus(CommLinkData::COMM_UDP, CommLinkData::MONITOR_CMD_RSP) == CommLinkData::STATUS_FAILED;
  }));
  EXPECT_TRUE(waitGui([&] { return shown() == CommLinkData::STATUS_FAILED; }));
  EXPECT_NE(tip().find("UDP: Heartbeat - Failed\n         Cmd/Rsp   - Failed\n"), std::string::npos) << tip();
  EXPECT_TRUE(messages.contains(QStringLiteral("OvQCommMonitorData::handleTimeout() status[UDP][Heartbeat] "
                                               "downgraded to failed.")));
  EXPECT_EQ(data->getStatus(CommLinkData::COMM_TCP, CommLinkData::MONITOR_HEARTBEAT), CommLinkData::STATUS_GOOD);

  EXPECT_EQ(server.unnamedRequestCount(), 0u);
  EXPECT_EQ(log.count("Finding command for"), 0u) << log.text();
}

} // namespace
