// What a client tells a loop that waits on many connections: the sockets to
// wait on, when it needs a pass regardless, and a notice when another
// thread gives it work. Also the client's own thread, which waits the same
// way.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "ClientTestSupport.h"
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
/// Counts the notices, from whatever thread they come.
class CountingNotifier : public OvClientBase::ServiceNotifier
{
public:
  void serviceNeeded() override { ++myCount; }
  int count() const { return myCount.load(); }

private:
  std::atomic<int> myCount{0};
};
} // namespace

using WatchTest = ServerFixture;

TEST_F(WatchTest, WatchFollowsTheConnectionFromConnectToClose)
{
  OvClientBase::ServiceWatch unconnected = client.getServiceWatch();
  EXPECT_EQ(unconnected.tcpFD, -1);
  EXPECT_EQ(unconnected.udpFD, -1);
  EXPECT_EQ(unconnected.dueMSecs, -1);
  EXPECT_FALSE(unconnected.hasCycleCallbacks);

  ASSERT_TRUE(startAndConnect());
  client.serviceOnce();
  OvClientBase::ServiceWatch connected = client.getServiceWatch();
  EXPECT_GE(connected.tcpFD, 0);
  EXPECT_GE(connected.udpFD, 0);
  EXPECT_NE(connected.tcpFD, connected.udpFD);
  EXPECT_FALSE(connected.tcpWrite);
  EXPECT_EQ(connected.dueMSecs, -1);
  EXPECT_NE(connected.socketGeneration, unconnected.socketGeneration);

  // UDP the server will not use is not waited on.
  client.setTcpOnlyFromServer();
  EXPECT_EQ(client.getServiceWatch().udpFD, -1);
  EXPECT_EQ(client.getServiceWatch().tcpFD, connected.tcpFD);

  CallbackFn cycle([] {});
  client.addCycleCallback(&cycle);
  EXPECT_TRUE(client.getServiceWatch().hasCycleCallbacks);
  client.remCycleCallback(&cycle);
  EXPECT_FALSE(client.getServiceWatch().hasCycleCallbacks);

  // A disconnect: the notice on the next pass, the close after the grace.
  client.disconnectSoon();
  OvClientBase::ServiceWatch closing = client.getServiceWatch();
  EXPECT_EQ(closing.tcpFD, -1);
  EXPECT_EQ(closing.udpFD, -1);
  EXPECT_EQ(closing.dueMSecs, 0);
  client.serviceOnce();
  EXPECT_TRUE(server.waitForCommand(ScriptedServer::CLIENT_DISCONNECT));
  const int grace = client.getServiceWatch().dueMSecs;
  EXPECT_GE(grace, 0);
  EXPECT_LE(grace, 101);
  ASSERT_TRUE(serviceUntil(client, [&] {
    return client.getState() == OvClientBase::STATE_NO_CONNECTION;
  }));
  OvClientBase::ServiceWatch closed = client.getServiceWatch();
  EXPECT_EQ(closed.tcpFD, -1);
  EXPECT_EQ(closed.dueMSecs, -1);
  EXPECT_NE(closed.socketGeneration, connected.socketGeneration);
}

TEST_F(WatchTest, NotifierHearsOfWorkFromOtherThreadsUntilRemoved)
{
  auto notifier = std::make_shared<CountingNotifier>();
  client.setServiceNotifier(notifier);
  ASSERT_TRUE(startAndConnect());
  // The connect's changes of state are told.
  EXPECT_GT(notifier->count(), 0);

  int before = notifier->count();
  std::thread gui([this] { client.requestOnce("alpha"); });
  gui.join();
  EXPECT_GT(notifier->count(), before);
  OvClientBase::ServiceWatch queued = client.getServiceWatch();
  EXPECT_TRUE(queued.tcpWrite);

  before = notifier->count();
  CallbackFn cycle([] {});
  client.addCycleCallback(&cycle);
  EXPECT_GT(notifier->count(), before);
  client.remCycleCallback(&cycle);

  before = notifier->count();
  client.disconnectSoon();
  EXPECT_GT(notifier->count(), before);

  client.setServiceNotifier(nullptr);
  before = notifier->count();
  client.requestOnce("beta");
  client.stopRunning();
  EXPECT_EQ(notifier->count(), before);
}

TEST_F(WatchTest, OwnThreadWaitsForWorkAndStopsWhenAsked)
{
  std::atomic<int> packets{0};
  HandlerFn handler([&packets](OvNetPacket *) { ++packets; });
  ASSERT_TRUE(startAndConnect());
  ASSERT_TRUE(client.addHandler("alpha", &handler));
  runClientThread();

  server.sendPacket(CMD_ALPHA, WireWriter().u32(1));
  EXPECT_TRUE(waitFor([&] { return packets.load() == 1; }));
  std::thread gui([this] { client.requestOnce("beta"); });
  gui.join();
  EXPECT_TRUE(server.waitForCommand(CMD_BETA));

  // An idle thread wakes for the stop rather than sleeping out its wait.
  client.stopRunning();
  EXPECT_TRUE(waitFor([&] { return client.isThreadFinished(); }));
  joinClientThread();
  client.remHandler("alpha", &handler);
}
