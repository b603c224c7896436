// Servicing a connected client: the ways a connection ends, the callback
// lists and the traffic report.

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ClientTestSupport.h"
#include "LogCapture.h"
#include "OvClientBase.h"
#include "OvNetPacket.h"
#include "ScriptedServer.h"

using clienttest::CallbackFn;
using clienttest::HandlerFn;
using clienttest::ServerFixture;
using clienttest::serviceUntil;
using clienttest::waitFor;

namespace
{
/// Callbacks that note their name, from whatever thread calls them.
class CallOrder
{
public:
  CallbackFn make(const std::string &name)
  {
    return CallbackFn([this, name] {
      std::lock_guard<std::mutex> lock(myMutex);
      myCalls.push_back(name);
    });
  }
  std::vector<std::string> calls()
  {
    std::lock_guard<std::mutex> lock(myMutex);
    return myCalls;
  }

private:
  std::mutex myMutex;
  std::vector<std::string> myCalls;
};

std::string line(const char *format, const char *label, long a, long b, long c)
{
  char buf[256];
  snprintf(buf, sizeof(buf), format, label, a, b, c);
  return buf;
}

std::string counts(const char *format, const char *label, long a, long b)
{
  char buf[256];
  snprintf(buf, sizeof(buf), format, label, a, b);
  return buf;
}
} // namespace

using ServiceTest = ServerFixture;

TEST_F(ServiceTest, ServerThatClosesLeavesTheClientLostAndRunsErrorCallbacks)
{
  CallOrder order;
  CallbackFn a = order.make("a");
  CallbackFn b = order.make("b");
  CallbackFn front = order.make("front");
  CallbackFn shutdown = order.make("shutdown");
  client.addDisconnectOnErrorCB(&a, 2);
  client.addDisconnectOnErrorCB(&b, 2);
  client.addDisconnectOnErrorCB(&front, 1);
  client.addServerShutdownCB(&shutdown);
  ASSERT_TRUE(startAndConnect());

  LogCapture log(OvLog::Verbose);
  runClientThread();
  server.closeClient();
  // A lost connection stops the client's own thread.
  ASSERT_TRUE(waitFor([&] { return client.isThreadFinished(); }));
  joinClientThread();

  EXPECT_EQ(client.getState(), OvClientBase::STATE_LOST_CONNECTION);
  EXPECT_TRUE(client.wasStopped());
  EXPECT_TRUE(log.contains("OvClientBase: Lost connection to server (couldn't recv)."));
  EXPECT_EQ(order.calls(), (std::vector<std::string>{"front", "a", "b"}));

  // The object takes a new connection.
  log.clear();
  ASSERT_TRUE(client.blockingConnect("127.0.0.1", server.port()));
  EXPECT_TRUE(log.contains(
      "OvClientBase: Trying a connection on a client that'd lost connection."));
  EXPECT_EQ(client.getState(), OvClientBase::STATE_CONNECTED);
  EXPECT_FALSE(client.wasStopped());
}

TEST_F(ServiceTest, ServerShutdownRunsOnlyTheShutdownCallbacks)
{
  CallOrder order;
  CallbackFn error = order.make("error");
  CallbackFn first = order.make("first");
  CallbackFn second = order.make("second");
  client.addDisconnectOnErrorCB(&error);
  client.addServerShutdownCB(&second, 2);
  client.addServerShutdownCB(&first, 1);
  ASSERT_TRUE(startAndConnect());

  LogCapture log(OvLog::Verbose);
  server.sendPacket(ScriptedServer::SHUTDOWN);
  ASSERT_TRUE(serviceUntil(client, [&] {
    return client.getState() == OvClientBase::STATE_LOST_CONNECTION;
  }));
  // A few more passes change nothing.
  client.serviceOnce();
  client.serviceOnce();
  EXPECT_EQ(client.getState(), OvClientBase::STATE_LOST_CONNECTION);
  EXPECT_EQ(order.calls(), (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(log.contains("OvClientBase: Server shutting down and closed connection."));
  EXPECT_FALSE(log.contains("Lost connection to server"));
  // The client said goodbye before closing.
  EXPECT_TRUE(server.waitForCommand(ScriptedServer::CLIENT_DISCONNECT));
  EXPECT_TRUE(server.waitUntil([&] { return server.clientClosed(); }));
}

// A pass writes what was queued before it reads; a server that already sent
// its notice and closed must still be seen shutting down, not lost, whether
// that write reaches it or fails.
TEST_F(ServiceTest, ShutdownNoticeWinsOverAWriteToTheClosedServer)
{
  CallOrder order;
  CallbackFn error = order.make("error");
  CallbackFn shutdown = order.make("shutdown");
  client.addDisconnectOnErrorCB(&error);
  client.addServerShutdownCB(&shutdown);
  ASSERT_TRUE(startAndConnect());

  LogCapture log(OvLog::Verbose);
  server.sendPacket(ScriptedServer::SHUTDOWN);
  server.closeClient();
  // The server closes once the notice is out: both are then waiting at the
  // client's end of loopback before it writes.
  ASSERT_TRUE(server.waitUntil([&] { return server.clientClosed(); }));
  OvNetPacket packet;
  packet.uByte2ToBuf(7);
  ASSERT_TRUE(client.requestOnce("alpha", &packet));
  ASSERT_TRUE(serviceUntil(client, [&] {
    return client.getState() == OvClientBase::STATE_LOST_CONNECTION;
  }));
  EXPECT_EQ(order.calls(), (std::vector<std::string>{"shutdown"}));
  EXPECT_TRUE(log.contains("OvClientBase: Server shutting down and closed connection."));
  EXPECT_FALSE(log.contains("Lost connection to server"));
}

class DisconnectSoonTest : public ServerFixture,
                           public ::testing::WithParamInterface<bool>
{
};

TEST_P(DisconnectSoonTest, FromInsideAHandlerEndsTheConnectionAfterTheNotice)
{
  const bool ownThread = GetParam();
  ASSERT_TRUE(startAndConnect());
  std::atomic<int> calls(0);
  HandlerFn handler([&](OvNetPacket *) {
    ++calls;
    client.disconnectSoon();
  });
  ASSERT_TRUE(client.addHandler("alpha", &handler));
  if (ownThread)
    runClientThread();

  server.sendPacket(CMD_ALPHA);
  auto closed = [&] { return client.getState() == OvClientBase::STATE_NO_CONNECTION; };
  if (ownThread)
    ASSERT_TRUE(waitFor(closed));
  else
    ASSERT_TRUE(serviceUntil(client, closed));

  EXPECT_EQ(calls.load(), 1);
  // The notice arrived, and then the socket closed.
  ASSERT_TRUE(server.waitUntil([&] { return server.clientClosed(); }));
  std::vector<ScriptedPacket> got = server.packets();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().command, ScriptedServer::CLIENT_DISCONNECT);
}

INSTANTIATE_TEST_SUITE_P(ServicedBy, DisconnectSoonTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? "OwnThread" : "OutsideLoop";
                         });

TEST_F(ServiceTest, DisconnectSaysGoodbyeAndClosesAtOnce)
{
  ASSERT_TRUE(startAndConnect());
  EXPECT_TRUE(client.disconnect());
  EXPECT_EQ(client.getState(), OvClientBase::STATE_NO_CONNECTION);
  EXPECT_TRUE(server.waitForCommand(ScriptedServer::CLIENT_DISCONNECT));
  EXPECT_TRUE(server.waitUntil([&] { return server.clientClosed(); }));
  // Nothing left to say goodbye to.
  EXPECT_FALSE(client.disconnect());
}

/// Whether a servicing pass ran between the disconnect asked for and the
/// owner finishing it.
struct FinishDisconnectCase
{
  const char *label;
  bool passBefore;
};

class FinishDisconnectTest : public ServerFixture,
                             public ::testing::WithParamInterface<FinishDisconnectCase>
{
};

TEST_P(FinishDisconnectTest, SaysGoodbyeExactlyOnceThenCloses)
{
  ASSERT_TRUE(startAndConnect());
  client.disconnectSoon();
  if (GetParam().passBefore)
  {
    client.serviceOnce();
    ASSERT_TRUE(server.waitForCommand(ScriptedServer::CLIENT_DISCONNECT));
    ASSERT_EQ(client.getState(), OvClientBase::STATE_CONNECTED);
  }
  EXPECT_TRUE(client.finishDisconnect());
  EXPECT_EQ(client.getState(), OvClientBase::STATE_NO_CONNECTION);
  ASSERT_TRUE(server.waitUntil([&] { return server.clientClosed(); }));
  EXPECT_EQ(server.countCommand(ScriptedServer::CLIENT_DISCONNECT), 1u);
  std::vector<ScriptedPacket> got = server.packets();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().command, ScriptedServer::CLIENT_DISCONNECT);
  // A closed connection has nothing left to finish.
  EXPECT_TRUE(client.finishDisconnect());
  EXPECT_EQ(server.countCommand(ScriptedServer::CLIENT_DISCONNECT), 1u);
}

// The server's data that the client never read would reset the connection
// at the close, and a reset drops what the client's side still had to send:
// the goodbye, when the kernel held it back behind a packet not yet
// acknowledged.
TEST_F(ServerFixture, AFinishedDisconnectWithTheServersDataUnreadClosesRatherThanResets)
{
  ASSERT_TRUE(startAndConnect());
  server.sendPacket(CMD_ALPHA, std::vector<unsigned char>(4000, 7));
  const int fd = client.getServiceWatch().tcpFD;
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(waitFor([fd] {
    struct pollfd waiting = {fd, POLLIN, 0};
    return ::poll(&waiting, 1, 0) == 1;
  }));
  EXPECT_TRUE(client.finishDisconnect());
  ASSERT_TRUE(server.waitUntil([&] { return server.clientClosed(); }));
  EXPECT_FALSE(server.clientReset());
  EXPECT_EQ(server.countCommand(ScriptedServer::CLIENT_DISCONNECT), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Owner, FinishDisconnectTest,
    ::testing::Values(FinishDisconnectCase{"NoPassSinceTheRequest", false},
                      FinishDisconnectCase{"PassSentTheNotice", true}),
    [](const ::testing::TestParamInfo<FinishDisconnectCase> &info) {
      return std::string(info.param.label);
    });

TEST(ClientCallbacks, CycleCallbacksRunNewestFirstOnEveryPass)
{
  OvClientBase client;
  CallOrder order;
  CallbackFn older = order.make("older");
  CallbackFn newer = order.make("newer");
  client.addCycleCallback(&older);
  client.addCycleCallback(&newer);
  client.serviceOnce();
  client.remCycleCallback(&newer);
  client.serviceOnce();
  EXPECT_EQ(order.calls(), (std::vector<std::string>{"newer", "older", "older"}));
}

TEST_F(ServiceTest, InvalidPositionsAddNothingAndRemovalTakesEveryEntry)
{
  CallOrder order;
  CallbackFn invalid = order.make("invalid");
  CallbackFn twice = order.make("twice");
  CallbackFn kept = order.make("kept");
  {
    LogCapture log(OvLog::Verbose);
    client.addDisconnectOnErrorCB(&invalid, 3);
    client.addServerShutdownCB(&invalid, 0);
    EXPECT_TRUE(log.contains("OvClientBase: addDisconnectOnErrorCB: Invalid position"));
    EXPECT_TRUE(log.contains("OvClientBase: addServerShutdownCB: Invalid position"));
  }
  client.addDisconnectOnErrorCB(&twice, 1);
  client.addDisconnectOnErrorCB(&kept, 2);
  client.addDisconnectOnErrorCB(&twice, 2);
  client.remDisconnectOnErrorCB(&twice);
  ASSERT_TRUE(startAndConnect());

  server.closeClient();
  ASSERT_TRUE(serviceUntil(client, [&] {
    return client.getState() == OvClientBase::STATE_LOST_CONNECTION;
  }));
  EXPECT_EQ(order.calls(), (std::vector<std::string>{"kept"}));
}

TEST(ClientTraffic, EmptyReportShowsHeadersAndZeroTotals)
{
  LogCapture log(OvLog::Verbose);
  OvClientBase client;
  client.logTracking(true);
  EXPECT_TRUE(log.contains("OvClientBase: Received tracking (active 1 seconds):"));
  EXPECT_TRUE(log.contains("OvClientBase: Sent tracking (active 1 seconds):"));
  const char *terse = "%-35s %7ld pkts %10ld B %7ld B/sec";
  EXPECT_TRUE(log.contains(line(terse, "Total Received", 0, 0, 0)));
  EXPECT_TRUE(log.contains(line(terse, "Total Sent", 0, 0, 0)));
  EXPECT_TRUE(log.contains(line(terse, "Total Sent and Received", 0, 0, 0)));
}

TEST_F(ServiceTest, TrafficReportCountsDispatchedAndSentPacketsByCommand)
{
  ASSERT_TRUE(startAndConnect());
  std::atomic<int> alphas(0);
  HandlerFn handler([&](OvNetPacket *) { ++alphas; });
  ASSERT_TRUE(client.addHandler("alpha", &handler));
  client.resetTracking();

  server.sendPacket(CMD_ALPHA, WireWriter().u16(1));
  server.sendPacket(CMD_ALPHA, WireWriter().u16(2));
  ASSERT_TRUE(serviceUntil(client, [&] { return alphas.load() == 2; }));
  ASSERT_TRUE(client.requestOnce("beta"));
  ASSERT_TRUE(client.requestOnceByCommand(700, nullptr));
  OvNetPacket nameless;
  nameless.setCommand(200);
  ASSERT_TRUE(client.sendPacketTcp(&nameless));
  ASSERT_TRUE(serviceUntil(client, [&] { return server.countCommand(200) == 1; }));

  LogCapture log(OvLog::Verbose);
  client.logTracking(true);
  // Counts only: the rate depends on how long the test took.
  const char *entry = "%35s %7ld pkts %10ld B ";
  const char *total = "%-35s %7ld pkts %10ld B ";
  EXPECT_TRUE(log.contains(counts(entry, "alpha", 2, 20))) << log.text();
  EXPECT_TRUE(log.contains(counts(total, "Total Received", 2, 20)));
  EXPECT_TRUE(log.contains(counts(entry, "beta", 1, 8)));
  EXPECT_TRUE(log.contains(counts(entry, "#700", 1, 8)));
  EXPECT_FALSE(log.contains("#200"));
  EXPECT_TRUE(log.contains(counts(total, "Total Sent", 3, 24)));
  EXPECT_TRUE(log.contains(counts(total, "Total Sent and Received", 5, 44)));

  log.clear();
  client.logTracking(false);
  EXPECT_TRUE(log.contains("Low level Sockets Received"));
  EXPECT_TRUE(log.contains("Low level Sockets Sent"));
  EXPECT_TRUE(log.contains(counts("%35s %7ld tcp pkts %10ld tcp B ", "alpha", 2, 20)))
      << log.text();
}

// Packets queued from several threads at once are each counted once, and a
// reset drops what was counted before it.
TEST_F(ServiceTest, TrafficReportCountsPacketsQueuedFromSeveralThreads)
{
  ASSERT_TRUE(startAndConnect());
  client.resetTracking();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([this] {
      for (int i = 0; i < 250; ++i)
        client.requestOnceByCommand(700, nullptr);
    });
  for (std::thread &thread : threads)
    thread.join();
  ASSERT_TRUE(serviceUntil(client, [&] { return server.countCommand(700) == 1000; }));

  LogCapture log(OvLog::Verbose);
  client.logTracking(true);
  const char *entry = "%35s %7ld pkts %10ld B ";
  EXPECT_TRUE(log.contains(counts(entry, "#700", 1000, 8000))) << log.text();

  ASSERT_TRUE(client.requestOnceByCommand(700, nullptr));
  client.resetTracking();
  ASSERT_TRUE(client.requestOnceByCommand(700, nullptr));
  log.clear();
  client.logTracking(true);
  EXPECT_TRUE(log.contains(counts(entry, "#700", 1, 8))) << log.text();
}

// A wait that reports activity ended on it, not on its interval.
TEST_F(ServiceTest, WaitEndsWhenDataArrivesAndOtherwiseLastsTheInterval)
{
  ASSERT_TRUE(startAndConnect());

  // Once what the connect left behind is read, a wait runs its interval out.
  bool quiet = false;
  for (int i = 0; i < 200 && !quiet; ++i)
  {
    client.serviceOnce();
    quiet = !client.waitForActivity(20);
  }
  EXPECT_TRUE(quiet);

  // Data from the server ends the wait.
  server.sendPacket(CMD_ALPHA, WireWriter().u32(7));
  EXPECT_TRUE(client.waitForActivity(60000));
  client.serviceOnce();

  // So does a packet another thread queues for the server.
  std::thread other([this] { client.requestOnce("beta"); });
  EXPECT_TRUE(client.waitForActivity(60000));
  other.join();
  client.serviceOnce();
  EXPECT_TRUE(server.waitForCommand(CMD_BETA));
}
