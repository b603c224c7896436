// The server with the project's own client on loopback, in one process.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "ManualClock.h"
#include "OvClientBase.h"
#include "OvServerBase.h"
#include "OvServerClient.h"
#include "OvServerUserInfo.h"
#include "OvThread.h"
#include "ServerTestSupport.h"

using clienttest::HandlerFn;
using clienttest::restOf;
using servertest::RawClient;
using servertest::RawPacket;
using servertest::RawUdp;
using servertest::ServerHandlerFn;
using servertest::TempDir;
using servertest::waitFor;

namespace
{
/// One packet a client received for a data item.
struct Received
{
  std::vector<unsigned char> data;
  int source = -1;
};

std::string textOf(const std::vector<unsigned char> &data)
{
  std::string text(data.begin(), data.end());
  size_t end = text.find('\0');
  return (end == std::string::npos) ? text : text.substr(0, end);
}

/// An OvClientBase with a recording handler per data item, serviced by its
/// own thread once connected.
class TestClient
{
public:
  ~TestClient()
  {
    stop();
    if (myClient.getState() == OvClientBase::STATE_CONNECTED)
      myClient.disconnect();
  }

  bool connect(unsigned int port, const char *user = nullptr,
               const char *password = nullptr)
  {
    myClient.setConnectTimeout(10);
    return myClient.blockingConnect("127.0.0.1", static_cast<int>(port), true,
                                    user, password);
  }

  /// Records every packet of the named data. Call before start.
  void record(const char *name)
  {
    std::string key = name;
    myHandlers.emplace_back(new HandlerFn([this, key](OvNetPacket *packet) {
      Received got;
      got.data = restOf(packet);
      got.source = packet->getPacketSource();
      std::lock_guard<std::mutex> lock(myMutex);
      myReceived[key].push_back(got);
    }));
    myClient.addHandler(name, myHandlers.back().get());
  }

  void start()
  {
    myClient.runAsync();
    myRunning = true;
  }

  void stop()
  {
    if (!myRunning)
      return;
    myClient.stopRunning();
    myClient.join();
    myRunning = false;
  }

  /// Stops servicing and says goodbye.
  void disconnect()
  {
    stop();
    myClient.disconnect();
  }

  std::vector<Received> received(const std::string &name)
  {
    std::lock_guard<std::mutex> lock(myMutex);
    return myReceived[name];
  }

  size_t count(const std::string &name) { return received(name).size(); }

  bool waitForCount(const std::string &name, size_t n, int timeoutMs = 5000)
  {
    return waitFor([&]() { return count(name) >= n; }, timeoutMs);
  }

  OvClientBase &client() { return myClient; }

private:
  OvClientBase myClient;
  std::vector<std::unique_ptr<HandlerFn>> myHandlers;
  std::mutex myMutex;
  std::map<std::string, std::vector<Received>> myReceived;
  bool myRunning = false;
};

/// The activity hook of the server modes: seconds since the robot was busy.
class ActivityFn : public OvRetFunctor<int>
{
public:
  int invokeR() override { return seconds; }
  std::atomic<int> seconds{-1};
};

struct OvServerBaseConnectTest : public ::testing::Test
{
  void TearDown() override
  {
    clients.clear();
    server.reset();
  }

  /// Makes the server (not yet open) with the handlers every test shares.
  void makeServer(bool master = false)
  {
    server = servertest::makeServer(true, true, master, false);
    // "echo" answers with the string it was given.
    server->addData("echo", "echoes a string", &echo, "string: text",
                    "string: text", "Motion");
    server->addData("udpEcho", "echoes over udp", &udpEcho, "string: text",
                    "string: text");
    server->addData("ticks", "a tick per request", &ticks, "none",
                    "ubyte4: count");
    server->addData("news", "broadcast only", nullptr, "none", "string: news");
    server->addData("secret", "admins only", &echo, "string: text",
                    "string: text", "Admin");
  }

  void open(bool tcpOnly = false)
  {
    ASSERT_TRUE(server->open(0, "127.0.0.1", tcpOnly));
    server->runAsync();
  }

  std::string writeUsers()
  {
    dir.write("users.txt", "UserInfoVersion1\n"
                           "user alice alicePw Motion\n"
                           "user root rootPw all\n");
    return dir.path() + "/";
  }

  /// Opens the server with "work" (an index) worked off on the slow/idle
  /// thread as the flag says, and a client started on it.
  TestClient *openWithSlowIdleWork(ServerHandlerFn *work, const char *flag)
  {
    server->addData("work", "worked off on the slow/idle thread", work, "ubyte4: index",
                    "none", "", flag);
    open();
    TestClient *client = addClient();
    client->start();
    return client;
  }

  TestClient *addClient(const char *user = nullptr, const char *password = nullptr)
  {
    clients.emplace_back(new TestClient);
    TestClient *client = clients.back().get();
    EXPECT_TRUE(client->connect(server->getTcpPort(), user, password));
    return client;
  }

  /// A round trip through "echo": once it returns, everything the client
  /// sent before has been handled by the server.
  bool sync(TestClient *client, const std::string &text)
  {
    size_t before = client->count("echo");
    OvNetPacket packet;
    packet.strToBuf(text.c_str());
    client->client().requestOnce("echo", &packet);
    return client->waitForCount("echo", before + 1);
  }

  ServerHandlerFn echo{servertest::echoTcp};
  std::atomic<int> udpEchoSource{-1};
  ServerHandlerFn udpEcho{[this](OvServerClient *client, OvNetPacket *packet) {
    udpEchoSource = packet->getPacketSource();
    OvNetPacket reply;
    servertest::echoInto(packet, &reply);
    client->sendPacketUdp(&reply);
  }};
  std::mutex tickMutex;
  /// When each answer to "ticks" went out, and the connection it went to.
  std::vector<OvTime> tickTimes;
  OvServerClient *tickClient = nullptr;
  ServerHandlerFn ticks{[this](OvServerClient *client, OvNetPacket *packet) {
    std::lock_guard<std::mutex> lock(tickMutex);
    tickTimes.push_back(OvTime());
    tickClient = client;
    OvNetPacket reply;
    reply.uByte4ToBuf(static_cast<std::uint32_t>(tickTimes.size()));
    client->sendPacketUdp(&reply);
  }};
  size_t tickCount()
  {
    std::lock_guard<std::mutex> lock(tickMutex);
    return tickTimes.size();
  }

  TempDir dir;
  // Declared before the server, which may call it until it is gone.
  ActivityFn activity;
  std::unique_ptr<OvServerBase> server;
  std::vector<std::unique_ptr<TestClient>> clients;
};

/// However a case with a gated handler ends: the gate opens, letting go a
/// packet the handler holds, and the clients and the server are gone before
/// the handler.
struct GateOpener
{
  OvServerBaseConnectTest *test;
  std::atomic<bool> &isGateOpen;
  ~GateOpener()
  {
    isGateOpen = true;
    test->clients.clear();
    test->server.reset();
  }
};

/// Counts its calls; optionally remembers the thread.
class CountingFn : public OvFunctor
{
public:
  void invoke() override
  {
    threadName = OvThread::getThisThreadName();
    ++calls;
  }
  std::atomic<int> calls{0};
  std::string threadName;
};

class RemovedFn : public OvFunctor1<OvServerClient *>
{
public:
  void invoke() override {}
  void invoke(OvServerClient *client) override { ++calls; }
  std::atomic<int> calls{0};
};
} // namespace

TEST_F(OvServerBaseConnectTest, LoginDataListRequestsAndUdpBothWays)
{
  makeServer();
  ASSERT_TRUE(server->loadUserInfo("users.txt", writeUsers().c_str()));
  open();

  TestClient *alice = addClient("alice", "alicePw");
  ASSERT_EQ(OvClientBase::STATE_CONNECTED, alice->client().getState());
  // UDP was confirmed in both directions, or the client would have fallen
  // back to TCP.
  EXPECT_FALSE(alice->client().isTcpOnlyFromServer());
  EXPECT_FALSE(alice->client().isTcpOnlyToServer());

  // The data list holds what her groups admit: her group and the open data.
  EXPECT_TRUE(alice->client().hasData("echo"));
  EXPECT_TRUE(alice->client().hasData("ticks"));
  EXPECT_FALSE(alice->client().hasData("secret"));
  EXPECT_FALSE(alice->client().hasData("identSetHereGoal"));

  alice->record("echo");
  alice->record("udpEcho");
  alice->record("ticks");
  alice->start();

  ASSERT_TRUE(sync(alice, "hello"));
  EXPECT_EQ("hello", textOf(alice->received("echo")[0].data));

  // A one-off request that came over TCP is answered over TCP even when the
  // handler asks for UDP; one that came over UDP may be answered over UDP.
  OvNetPacket tcpPacket;
  tcpPacket.strToBuf("via tcp");
  ASSERT_TRUE(alice->client().requestOnce("udpEcho", &tcpPacket));
  ASSERT_TRUE(alice->waitForCount("udpEcho", 1));
  EXPECT_EQ(OvNetPacket::TCP, udpEchoSource.load());
  EXPECT_EQ("via tcp", textOf(alice->received("udpEcho")[0].data));
  EXPECT_EQ(OvNetPacket::TCP, alice->received("udpEcho")[0].source);

  OvNetPacket udpPacket;
  udpPacket.strToBuf("via udp");
  ASSERT_TRUE(alice->client().requestOnceUdp("udpEcho", &udpPacket));
  ASSERT_TRUE(alice->waitForCount("udpEcho", 2));
  EXPECT_EQ(OvNetPacket::UDP, udpEchoSource.load());
  EXPECT_EQ("via udp", textOf(alice->received("udpEcho")[1].data));
  EXPECT_EQ(OvNetPacket::UDP, alice->received("udpEcho")[1].source);

  // A repeating request is answered at once and then at its interval (its
  // due times are checked on a held clock by
  // RepeatingRequestKeepsItsRateWhenPassesAreSlow); its answers go out over
  // UDP.
  ASSERT_TRUE(alice->client().requestRepeating("ticks", 100));
  ASSERT_TRUE(alice->waitForCount("ticks", 4));
  std::vector<Received> got = alice->received("ticks");
  EXPECT_EQ(OvNetPacket::UDP, got.back().source);
  EXPECT_EQ(100, server->getFrequency(server->findCommandFromName("ticks")));

  ASSERT_TRUE(alice->client().stopRequesting("ticks"));
  ASSERT_TRUE(sync(alice, "after stop"));
  EXPECT_EQ(-2, server->getFrequency(server->findCommandFromName("ticks")));

  LogCapture cap(OvLog::Normal);
  server->logConnections("> ");
  EXPECT_TRUE(cap.contains("> Connections for TestServer (1 now, 1 max)"));
  EXPECT_TRUE(cap.contains("> \t127.0.0.1")) << cap.text();
  server->logTracking(false);
  EXPECT_TRUE(cap.contains("Received tracking for 127.0.0.1"));
  EXPECT_TRUE(cap.contains("Low Level UDP Received (all conns)"));
  EXPECT_TRUE(cap.contains("Low Level UDP Sent (all conns)"));
}

TEST_F(OvServerBaseConnectTest, UserWithAllSeesEverything)
{
  makeServer();
  ASSERT_TRUE(server->loadUserInfo("users.txt", writeUsers().c_str()));
  open();
  TestClient *root = addClient("root", "rootPw");
  EXPECT_TRUE(root->client().hasData("secret"));
  EXPECT_TRUE(root->client().hasData("identSetHereGoal"));
}

TEST_F(OvServerBaseConnectTest, WrongPasswordIsRefusedAndDropped)
{
  makeServer();
  ASSERT_TRUE(server->loadUserInfo("users.txt", writeUsers().c_str()));
  open();
  LogCapture cap(OvLog::Verbose);

  TestClient client;
  EXPECT_FALSE(client.connect(server->getTcpPort(), "alice", "wrongPw"));
  EXPECT_EQ(1, client.client().getRejected());
  EXPECT_STREQ("", client.client().getRejectedString());

  // The same by hand: command 6 holds byte2 1 and an empty string, nothing
  // else is sent, and the server closes the connection.
  RawClient raw;
  ASSERT_TRUE(raw.connect(server->getTcpPort()));
  ASSERT_TRUE(raw.login("alice", "wrongPw"));
  RawPacket rejected;
  ASSERT_TRUE(raw.waitForCommand(OvServerClient::CMD_REJECTED, &rejected));
  EXPECT_EQ((std::vector<unsigned char>{1, 0, 0}), rejected.data);
  EXPECT_TRUE(raw.waitForClose());
  for (const RawPacket &packet : raw.packets())
    EXPECT_TRUE(packet.command == OvServerClient::CMD_INTRODUCTION ||
                packet.command == OvServerClient::CMD_REJECTED)
        << packet.command;

  EXPECT_TRUE(cap.contains("Rejected user 'alice' or password from"));
  EXPECT_TRUE(waitFor([&]() { return server->getNumClients() == 0; }));
  // Neither the password nor the seed of either connection was logged.
  EXPECT_FALSE(cap.contains("wrongPw"));
  EXPECT_FALSE(cap.contains("alicePw"));
  if (raw.seed.size() >= 8)
  {
    EXPECT_FALSE(cap.contains(raw.seed));
  }
}

TEST_F(OvServerBaseConnectTest, TcpOnlyServerServesEverythingOverTcp)
{
  makeServer();
  open(true);
  EXPECT_EQ(0u, server->getUdpPort());
  TestClient *client = addClient();
  ASSERT_EQ(OvClientBase::STATE_CONNECTED, client->client().getState());
  EXPECT_TRUE(client->client().isTcpOnlyFromServer());
  EXPECT_TRUE(client->client().isTcpOnlyToServer());
  client->record("echo");
  client->record("ticks");
  client->start();
  ASSERT_TRUE(sync(client, "tcp"));
  ASSERT_TRUE(client->client().requestRepeating("ticks", 20));
  ASSERT_TRUE(client->waitForCount("ticks", 3));
  for (const Received &got : client->received("ticks"))
    EXPECT_EQ(OvNetPacket::TCP, got.source);
}

TEST_F(OvServerBaseConnectTest, BroadcastsReachEveryRequestingClient)
{
  makeServer();
  open();
  std::vector<TestClient *> listeners;
  for (int i = 0; i < 3; ++i)
  {
    TestClient *client = addClient();
    client->record("news");
    client->record("echo");
    client->start();
    ASSERT_TRUE(client->client().requestRepeating("news", -1));
    ASSERT_TRUE(sync(client, "registered"));
    listeners.push_back(client);
  }
  TestClient *bystander = addClient();
  bystander->record("news");
  bystander->record("echo");
  bystander->start();

  OvNetPacket packet;
  packet.strToBuf("tcp news");
  EXPECT_TRUE(server->broadcastPacketTcp(&packet, "news"));
  OvNetPacket udpPacket;
  udpPacket.strToBuf("udp news");
  EXPECT_TRUE(server->broadcastPacketUdp(&udpPacket, "news"));
  for (TestClient *client : listeners)
  {
    ASSERT_TRUE(client->waitForCount("news", 2));
    std::vector<Received> got = client->received("news");
    std::map<std::string, int> sources;
    for (const Received &r : got)
      sources[textOf(r.data)] = r.source;
    EXPECT_EQ(OvNetPacket::TCP, sources["tcp news"]);
    EXPECT_EQ(OvNetPacket::UDP, sources["udp news"]);
  }
  // Only requesting clients hear broadcasts: the bystander's round trip
  // comes after both broadcasts on its TCP stream.
  ASSERT_TRUE(sync(bystander, "done"));
  EXPECT_EQ(0u, bystander->count("news"));
  EXPECT_FALSE(server->broadcastPacketTcp(&packet, "noSuchData"));
}

TEST_F(OvServerBaseConnectTest, DepartingClientsAreRemovedWithoutDisturbingOthers)
{
  makeServer();
  RemovedFn removed;
  server->addClientRemovedCallback(&removed);
  open();
  TestClient *first = addClient();
  TestClient *leaving = addClient();
  TestClient *last = addClient();
  for (TestClient *client : {first, leaving, last})
  {
    client->record("echo");
    client->record("ticks");
    client->start();
  }
  ASSERT_TRUE(waitFor([&]() { return server->getNumClients() == 3; }));
  ASSERT_TRUE(first->client().requestRepeating("ticks", 10));
  ASSERT_TRUE(last->client().requestRepeating("ticks", 10));

  leaving->disconnect();
  ASSERT_TRUE(waitFor([&]() { return server->getNumClients() == 2; }));
  EXPECT_EQ(1, removed.calls.load());
  EXPECT_EQ(3, server->getMostClients());

  // A client that vanishes without a word is removed as well.
  {
    RawClient raw;
    ASSERT_TRUE(raw.connect(server->getTcpPort()));
    ASSERT_TRUE(raw.login("", ""));
    ASSERT_TRUE(raw.waitForCommand(OvServerClient::CMD_CONNECTED));
    ASSERT_TRUE(waitFor([&]() { return server->getNumClients() == 3; }));
  }
  ASSERT_TRUE(waitFor([&]() { return server->getNumClients() == 2; }));
  EXPECT_EQ(2, removed.calls.load());

  size_t firstTicks = first->count("ticks");
  size_t lastTicks = last->count("ticks");
  ASSERT_TRUE(sync(first, "still here"));
  ASSERT_TRUE(sync(last, "me too"));
  EXPECT_TRUE(first->waitForCount("ticks", firstTicks + 3));
  EXPECT_TRUE(last->waitForCount("ticks", lastTicks + 3));
  server->remClientRemovedCallback(&removed);
}

TEST_F(OvServerBaseConnectTest, IdleProcessingPendingIsBroadcastBothWays)
{
  makeServer();
  activity.seconds = 0; // a mode is busy with the robot
  server->setActivityTimeSecSinceFunctor(&activity);
  std::atomic<int> idleCalls{0};
  std::string idleThread;
  ServerHandlerFn idleHandler([&](OvServerClient *client, OvNetPacket *packet) {
    idleThread = OvThread::getThisThreadName();
    ++idleCalls;
    OvNetPacket reply;
    reply.strToBuf("idle done");
    client->sendPacketUdp(&reply);
  });
  server->addData("idleWork", "runs when idle", &idleHandler, "none",
                  "string: done", "", "IDLE_PACKET");
  open();

  TestClient *client = addClient();
  client->record("idleProcessingPending");
  client->record("idleWork");
  client->record("echo");
  client->start();
  ASSERT_TRUE(client->client().requestRepeating("idleProcessingPending", -1));
  ASSERT_TRUE(client->waitForCount("idleProcessingPending", 1));
  EXPECT_EQ(std::vector<unsigned char>{0},
            client->received("idleProcessingPending")[0].data);

  // While the robot is busy an idle callback waits and the pending state is
  // announced.
  CountingFn callback;
  callback.setName("testIdle");
  ASSERT_TRUE(server->addIdleSingleShotCallback(&callback));
  ASSERT_TRUE(client->waitForCount("idleProcessingPending", 2));
  EXPECT_EQ(std::vector<unsigned char>{1},
            client->received("idleProcessingPending")[1].data);
  EXPECT_TRUE(server->idleProcessingPending());
  EXPECT_EQ(0, callback.calls.load());

  // A command flagged IDLE_PACKET waits too.
  ASSERT_TRUE(client->client().requestOnce("idleWork"));
  ASSERT_TRUE(sync(client, "queued"));
  ASSERT_TRUE(waitFor([&]() { return server->hasIdlePackets(); }));
  EXPECT_EQ(0, idleCalls.load());

  // Once the robot is idle both run on the slow/idle thread, their reply
  // goes over TCP, and the end of pending work is announced.
  activity.seconds = 5;
  ASSERT_TRUE(client->waitForCount("idleWork", 1));
  ASSERT_TRUE(waitFor([&]() { return callback.calls.load() == 1; }));
  EXPECT_EQ("OvServerBase::SlowIdleThread", callback.threadName);
  EXPECT_EQ("OvServerBase::SlowIdleThread", idleThread);
  EXPECT_EQ(OvNetPacket::TCP, client->received("idleWork")[0].source);
  ASSERT_TRUE(client->waitForCount("idleProcessingPending", 3));
  EXPECT_EQ(std::vector<unsigned char>{0},
            client->received("idleProcessingPending").back().data);
  EXPECT_FALSE(server->idleProcessingPending());
  server->setActivityTimeSecSinceFunctor(nullptr);
}

namespace
{
/// A packet of a flood: its index and 30,000 bytes.
void fillFloodPacket(OvNetPacket *packet, std::uint32_t index)
{
  static const std::vector<char> bytes(30000, 'f');
  packet->empty();
  packet->uByte4ToBuf(index);
  packet->dataToBuf(bytes.data(), static_cast<int>(bytes.size()));
}
} // namespace

// A client that sends slow or idle packets faster than the slow/idle thread
// works them off is held back by its own socket once its queue reaches the
// limit: the server never queues more than that for it, and every packet is
// still handled, in order.
TEST_F(OvServerBaseConnectTest, WorkedOffQueueStopsReadingAtItsLimit)
{
  const std::uint32_t count = 200;
  // The limit, and the copy of one packet that may cross it.
  const std::size_t most =
      OvServerClient::SLOW_IDLE_QUEUE_LIMIT + sizeof(OvNetPacket) + OvNetPacket::MAX_BUFFER_SIZE;
  for (const char *flag : {"SLOW_PACKET", "IDLE_PACKET"})
  {
    SCOPED_TRACE(flag);
    makeServer();
    std::atomic<bool> isGateOpen{false};
    std::atomic<OvServerClient *> connection{nullptr};
    std::mutex seenMutex;
    std::vector<std::uint32_t> seen;
    std::size_t mostQueued = 0;
    ServerHandlerFn work([&](OvServerClient *client, OvNetPacket *packet) {
      connection = client;
      // The first packet holds the slow/idle thread until the test opens
      // the gate.
      while (!isGateOpen.load())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      std::lock_guard<std::mutex> lock(seenMutex);
      seen.push_back(packet->bufToUByte4());
      mostQueued = std::max(mostQueued, client->getQueuedSlowIdleBytes());
    });
    GateOpener endCase{this, isGateOpen};
    TestClient *client = openWithSlowIdleWork(&work, flag);
    // The first packet holds the slow/idle thread (which has by then taken
    // up idle packets, if they are the kind); the rest follow.
    OvNetPacket packet;
    fillFloodPacket(&packet, 0);
    ASSERT_TRUE(client->client().requestOnce("work", &packet));
    ASSERT_TRUE(waitFor([&]() { return connection.load() != nullptr; }));
    for (std::uint32_t i = 1; i < count; ++i)
    {
      fillFloodPacket(&packet, i);
      ASSERT_TRUE(client->client().requestOnce("work", &packet));
    }

    // The server reads on while the first packet is held, until the queue
    // reaches its limit.
    ASSERT_TRUE(waitFor([&]() {
      OvServerClient *held = connection.load();
      return held != nullptr && held->isReadHeldBack();
    }));
    EXPECT_LE(connection.load()->getQueuedSlowIdleBytes(), most);

    isGateOpen = true;
    ASSERT_TRUE(waitFor(
        [&]() {
          std::lock_guard<std::mutex> lock(seenMutex);
          return seen.size() == count;
        },
        30000));
    std::lock_guard<std::mutex> lock(seenMutex);
    for (std::uint32_t i = 0; i < count; ++i)
      EXPECT_EQ(i, seen[i]);
    EXPECT_LE(mostQueued, most);
    EXPECT_EQ(0u, connection.load()->getQueuedSlowIdleBytes());
  }
}

// Bursts of slow or idle packets, each more than the queue may hold, the
// first of each holding the slow/idle thread until the queue is full. A
// read stops at the limit with the burst's next packet already taken from
// the socket, and the thread, taking a packet up, may make room before the
// server looks at the connection again: the socket then brings nothing more
// to wake the server for the packet it holds. Once the gate opens the thread
// works the queue off a packet at a time while a last small packet comes at
// once, for the same race at the burst's end. Every burst is handled whole.
TEST_F(OvServerBaseConnectTest, BurstsEndingAtTheQueuesLimitAreHandledWhole)
{
  const std::uint32_t perBurst =
      static_cast<std::uint32_t>(OvServerClient::SLOW_IDLE_QUEUE_LIMIT / 30000) + 2;
  const std::uint32_t bursts = 100;
  for (const char *flag : {"SLOW_PACKET", "IDLE_PACKET"})
  {
    SCOPED_TRACE(flag);
    makeServer();
    std::atomic<std::uint32_t> handled{0};
    // The first packet of the burst under way holds the slow/idle thread
    // until the gate opens.
    std::atomic<std::uint32_t> gate{0};
    std::atomic<bool> isGateOpen{false};
    std::atomic<bool> isInOrder{true};
    std::atomic<OvServerClient *> connection{nullptr};
    ServerHandlerFn work([&](OvServerClient *client, OvNetPacket *packet) {
      connection = client;
      const std::uint32_t index = packet->bufToUByte4();
      if (index == gate.load())
        waitFor([&]() { return isGateOpen.load(); }, 30000);
      else
        std::this_thread::sleep_for(std::chrono::microseconds(60));
      if (index != handled.load())
        isInOrder = false;
      ++handled;
    });
    GateOpener endCase{this, isGateOpen};
    TestClient *client = openWithSlowIdleWork(&work, flag);
    OvNetPacket packet;
    std::uint32_t sent = 0;
    for (std::uint32_t burst = 0; burst < bursts; ++burst)
    {
      isGateOpen = false;
      gate = sent;
      for (std::uint32_t i = 0; i < perBurst; ++i)
      {
        fillFloodPacket(&packet, sent++);
        ASSERT_TRUE(client->client().requestOnce("work", &packet));
      }
      ASSERT_TRUE(waitFor([&]() {
        OvServerClient *held = connection.load();
        return held != nullptr && held->isReadHeldBack();
      })) << "burst " << burst << ": " << handled.load() << " of " << sent << " handled";
      isGateOpen = true;
      // The burst's end comes while the queue is still about full.
      OvNetPacket last;
      last.uByte4ToBuf(sent++);
      ASSERT_TRUE(client->client().requestOnce("work", &last));
      ASSERT_TRUE(waitFor([&]() { return handled.load() == sent; }, 10000))
          << "burst " << burst << ": " << handled.load() << " of " << sent << " handled";
    }
    EXPECT_TRUE(isInOrder.load());
  }
}

// Idle packets held back for a busy robot do not hold up the connection: its
// later requests are read and answered, and the idle packets wait, all of
// them, for the robot to be idle.
TEST_F(OvServerBaseConnectTest, IdlePacketsWaitingForTheRobotDoNotHoldUpReading)
{
  makeServer();
  activity.seconds = 0;
  server->setActivityTimeSecSinceFunctor(&activity);
  std::atomic<std::uint32_t> handled{0};
  std::atomic<bool> isInOrder{true};
  ServerHandlerFn work([&](OvServerClient *client, OvNetPacket *packet) {
    if (packet->bufToUByte4() != handled.load())
      isInOrder = false;
    ++handled;
  });
  server->addData("work", "worked off while the robot is idle", &work, "ubyte4: index", "none",
                  "", "IDLE_PACKET");
  open();
  TestClient *client = addClient();
  client->record("echo");
  client->start();
  const std::uint32_t count = 200;
  OvNetPacket packet;
  for (std::uint32_t i = 0; i < count; ++i)
  {
    fillFloodPacket(&packet, i);
    ASSERT_TRUE(client->client().requestOnce("work", &packet));
  }
  // Far more than the limit is queued, and what follows is still answered.
  ASSERT_TRUE(sync(client, "after the flood"));
  EXPECT_EQ(0u, handled.load());

  activity.seconds = 5;
  ASSERT_TRUE(waitFor([&]() { return handled.load() == count; }, 30000));
  EXPECT_TRUE(isInOrder.load());
  server->setActivityTimeSecSinceFunctor(nullptr);
}

TEST_F(OvServerBaseConnectTest, SlowCommandsRunOnTheSlowIdleThread)
{
  makeServer();
  std::string slowThread;
  ServerHandlerFn slowHandler([&](OvServerClient *client, OvNetPacket *packet) {
    slowThread = OvThread::getThisThreadName();
    OvNetPacket reply;
    reply.strToBuf("slow done");
    client->sendPacketUdp(&reply);
  });
  server->addData("slowWork", "slow", &slowHandler, "none", "string: done",
                  nullptr, "SLOW_PACKET");
  open();
  TestClient *client = addClient();
  client->record("slowWork");
  client->start();
  ASSERT_TRUE(client->client().requestOnce("slowWork"));
  ASSERT_TRUE(client->waitForCount("slowWork", 1));
  EXPECT_EQ("OvServerBase::SlowIdleThread", slowThread);
  EXPECT_EQ("slow done", textOf(client->received("slowWork")[0].data));
}

TEST_F(OvServerBaseConnectTest, ConnectionIdentifiers)
{
  makeServer(true);
  open();
  TestClient *one = addClient();
  TestClient *two = addClient();
  for (TestClient *client : {one, two})
  {
    client->record("identGetConnectionID");
    client->record("news");
    client->record("echo");
    client->start();
  }
  auto idOf = [](TestClient *client, size_t index) {
    WireReader reader(client->received("identGetConnectionID")[index].data);
    return reader.u32();
  };
  ASSERT_TRUE(one->client().requestOnce("identGetConnectionID"));
  ASSERT_TRUE(one->waitForCount("identGetConnectionID", 1));
  ASSERT_TRUE(two->client().requestOnce("identGetConnectionID"));
  ASSERT_TRUE(two->waitForCount("identGetConnectionID", 1));
  EXPECT_EQ(1u, idOf(one, 0));
  EXPECT_EQ(2u, idOf(two, 0));
  // Asking again gives the same id.
  ASSERT_TRUE(one->client().requestOnce("identGetConnectionID"));
  ASSERT_TRUE(one->waitForCount("identGetConnectionID", 2));
  EXPECT_EQ(1u, idOf(one, 1));

  // Broadcasts to matching identifiers.
  ASSERT_TRUE(one->client().requestOnceWithText("identSetSelfIdentifier", "kiosk"));
  // Without a here goal of its own the second would match any self id.
  ASSERT_TRUE(two->client().requestOnceWithText("identSetHereGoal", "dock"));
  for (TestClient *client : {one, two})
  {
    ASSERT_TRUE(client->client().requestRepeating("news", -1));
    ASSERT_TRUE(sync(client, "ready"));
  }
  OvServerClientIdentifier kiosk;
  kiosk.setSelfIdentifier("KIOSK");
  kiosk.setHereGoal("anywhere");
  OvNetPacket packet;
  packet.strToBuf("for the kiosk");
  ASSERT_TRUE(server->broadcastPacketTcpToMatching(&packet, "news", kiosk));
  OvServerClientIdentifier second;
  second.setConnectionID(2);
  OvNetPacket packet2;
  packet2.strToBuf("for id 2");
  ASSERT_TRUE(server->broadcastPacketTcpToMatching(&packet2, "news", second, true));
  ASSERT_TRUE(one->waitForCount("news", 1));
  ASSERT_TRUE(two->waitForCount("news", 1));
  ASSERT_TRUE(sync(one, "a"));
  ASSERT_TRUE(sync(two, "b"));
  EXPECT_EQ(1u, one->count("news"));
  EXPECT_EQ("for the kiosk", textOf(one->received("news")[0].data));
  EXPECT_EQ(1u, two->count("news"));
  EXPECT_EQ("for id 2", textOf(two->received("news")[0].data));

  // Dropping an id drops that connection only.
  LogCapture cap(OvLog::Normal);
  server->closeConnectionID(1);
  ASSERT_TRUE(waitFor([&]() { return server->getNumClients() == 1; }));
  ASSERT_TRUE(sync(two, "still served"));
}

TEST_F(OvServerBaseConnectTest, NewUserInformationSparesConnectionsMadeBefore)
{
  makeServer();
  std::string base = writeUsers();
  dir.write("other.txt", "UserInfoVersion1\nuser bob bobPw\n");
  dir.write("broken.txt", "UserInfoVersion1\nuser bad-name x\n");
  ASSERT_TRUE(server->loadUserInfo("users.txt", base.c_str()));
  open();

  // This connection was made, and holds the first information, before the
  // second file replaces it.
  RawClient early;
  ASSERT_TRUE(early.connect(server->getTcpPort()));
  ASSERT_TRUE(early.waitForCommand(OvServerClient::CMD_INTRODUCTION));
  ASSERT_TRUE(server->loadUserInfo("other.txt", base.c_str()));
  ASSERT_TRUE(early.login("alice", "alicePw"));
  EXPECT_TRUE(early.waitForCommand(OvServerClient::CMD_CONNECTED));

  TestClient alice;
  EXPECT_FALSE(alice.connect(server->getTcpPort(), "alice", "alicePw"));
  TestClient bob;
  EXPECT_TRUE(bob.connect(server->getTcpPort(), "bob", "bobPw"));

  // A file that fails to load leaves the working information in place.
  EXPECT_FALSE(server->loadUserInfo("broken.txt", base.c_str()));
  TestClient bobAgain;
  EXPECT_TRUE(bobAgain.connect(server->getTcpPort(), "bob", "bobPw"));
  TestClient anybody;
  EXPECT_FALSE(anybody.connect(server->getTcpPort(), "", ""));
}

TEST_F(OvServerBaseConnectTest, FailedFirstLoadRefusesEveryLogin)
{
  makeServer();
  dir.write("broken.txt", "no header\n");
  EXPECT_FALSE(server->loadUserInfo("broken.txt", (dir.path() + "/").c_str()));
  open();
  TestClient client;
  EXPECT_FALSE(client.connect(server->getTcpPort(), "", ""));
  EXPECT_EQ(1, client.client().getRejected());
}

TEST_F(OvServerBaseConnectTest, UdpIntroductionOnlyAfterLoginFromThePeer)
{
  makeServer();
  open();
  RawUdp udp("127.0.0.1");
  RawUdp stranger("127.0.0.2");
  ASSERT_TRUE(udp.bound());
  if (!stranger.bound())
    GTEST_SKIP() << "127.0.0.2 is not available here";

  RawClient raw;
  ASSERT_TRUE(raw.connect(server->getTcpPort()));
  ASSERT_TRUE(raw.waitForCommand(OvServerClient::CMD_INTRODUCTION, nullptr));
  RawPacket intro;
  ASSERT_TRUE(raw.findCommand(OvServerClient::CMD_INTRODUCTION, &intro));
  WireReader reader(intro.data);
  reader.str();
  std::uint16_t serverUdp = reader.u16();
  std::uint32_t authKey = reader.u32();
  ASSERT_EQ(server->getUdpPort(), serverUdp);

  // Before login: ignored.
  ASSERT_TRUE(udp.send(serverUdp, OvServerClient::CLIENT_UDP_INTRODUCTION,
                       WireWriter().u32(authKey).data()));
  ASSERT_TRUE(raw.login("", "", "", udp.port()));
  ASSERT_TRUE(raw.waitForCommand(OvServerClient::CMD_CONNECTED));
  std::vector<RawPacket> packets = raw.packets();
  for (const RawPacket &packet : packets)
  {
    if (packet.command == OvServerClient::CMD_CONNECTED)
      break;
    EXPECT_NE(OvServerClient::CMD_UDP_CONFIRMED, packet.command);
  }

  // From an address other than the TCP peer's: ignored. From the peer: the
  // server introduces itself over UDP and confirms over TCP.
  ASSERT_TRUE(stranger.send(serverUdp, OvServerClient::CLIENT_UDP_INTRODUCTION,
                            WireWriter().u32(authKey).data()));
  ASSERT_TRUE(udp.send(serverUdp, OvServerClient::CLIENT_UDP_INTRODUCTION,
                       WireWriter().u32(authKey).data()));
  ASSERT_TRUE(raw.waitForCommand(OvServerClient::CMD_UDP_CONFIRMED));
  std::vector<unsigned char> datagram;
  EXPECT_TRUE(udp.receive(&datagram, 5000));
  EXPECT_FALSE(stranger.receive(nullptr, 1));
}

TEST_F(OvServerBaseConnectTest, DataRegisteredWhileClientsAreServed)
{
  makeServer();
  open();
  TestClient *busy = addClient();
  busy->record("ticks");
  busy->record("echo");
  busy->start();
  ASSERT_TRUE(busy->client().requestRepeating("ticks", 0));

  // Another thread registers while the server thread looks commands up for
  // the busy client and builds each new connection's data list. The adder
  // is paced so that the connections are made while it works.
  std::atomic<bool> stop{false};
  std::atomic<int> added{0};
  std::thread adder([&]() {
    for (int i = 0; i < 300 && !stop; ++i)
    {
      server->addData(("late" + std::to_string(i)).c_str(), "d", &echo,
                      "string: text", "string: text");
      ++added;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  std::vector<std::unique_ptr<TestClient>> joiners;
  for (int i = 0; i < 4; ++i)
  {
    joiners.emplace_back(new TestClient);
    EXPECT_TRUE(joiners.back()->connect(server->getTcpPort()));
  }
  // On a busy machine the adder may only start once the connections are
  // made: it is stopped after its first registration at the earliest.
  EXPECT_TRUE(waitFor([&]() { return added.load() > 0; }));
  stop = true;
  adder.join();
  ASSERT_GT(added.load(), 0);
  std::string lastName = "late" + std::to_string(added.load() - 1);

  TestClient *last = addClient();
  EXPECT_TRUE(last->client().hasData(lastName.c_str()));
  last->record(lastName.c_str());
  last->start();
  OvNetPacket packet;
  packet.strToBuf("late answer");
  ASSERT_TRUE(last->client().requestOnce(lastName.c_str(), &packet));
  ASSERT_TRUE(last->waitForCount(lastName, 1));
  ASSERT_TRUE(sync(busy, "still busy"));
}

TEST_F(OvServerBaseConnectTest, CloseFromAnotherThreadWhileServing)
{
  makeServer();
  open();
  std::vector<TestClient *> busy;
  for (int i = 0; i < 3; ++i)
  {
    TestClient *client = addClient();
    client->record("ticks");
    client->start();
    ASSERT_TRUE(client->client().requestRepeating("ticks", 0));
    busy.push_back(client);
  }
  for (TestClient *client : busy)
    ASSERT_TRUE(client->waitForCount("ticks", 5));

  server->close();
  EXPECT_FALSE(server->isOpen());
  EXPECT_EQ(0, server->getNumClients());
  // Each client hears the shutdown and leaves the connected state.
  for (TestClient *client : busy)
    EXPECT_TRUE(waitFor([&]() {
      return client->client().getState() != OvClientBase::STATE_CONNECTED;
    }));
}

// The way a program shuts its server down: close from another thread while
// the server thread runs, with clients holding repeating requests, so that
// the loop waits until they are due (or passes every millisecond for a
// request answered on every pass). close drops the connections while the
// loop may be working out its next wait from their due times. Afterwards
// the loop sleeps without a limit and serves again once the server is
// opened again.
TEST_F(OvServerBaseConnectTest, CloseFromAnotherThreadWhileClientsHoldRepeatingRequests)
{
  struct Case
  {
    long intervalMSecs;
    int clients;
  };
  // Mostly one client: with several, close's shutdown notices wake the loop
  // before close drops the connections, which hides an overlap from the
  // thread checker.
  const Case cases[] = {{0, 1}, {50, 1}, {1000, 1}, {20, 3}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.clients << " clients every " << c.intervalMSecs << " ms");
    clients.clear();
    makeServer();
    open();
    std::vector<TestClient *> holding;
    for (int i = 0; i < c.clients; ++i)
    {
      TestClient *client = addClient();
      client->record("ticks");
      client->start();
      ASSERT_TRUE(client->client().requestRepeating("ticks", c.intervalMSecs));
      holding.push_back(client);
    }
    // Answered once at least: the loop has the connections' due times.
    for (TestClient *client : holding)
      ASSERT_TRUE(client->waitForCount("ticks", 1));

    server->close();
    EXPECT_FALSE(server->isOpen());
    EXPECT_EQ(0, server->getNumClients());
    for (TestClient *client : holding)
      EXPECT_TRUE(waitFor([&]() {
        return client->client().getState() != OvClientBase::STATE_CONNECTED;
      }));
    EXPECT_TRUE(waitFor([&]() { return server->getLastWaitMSecs() == -1; }));

    ASSERT_TRUE(server->open(0, "127.0.0.1"));
    addClient();
    EXPECT_TRUE(waitFor([&]() { return server->getNumClients() == 1; }));
  }
}

namespace
{
/// Passes with their waits until a wait finds nothing ready and so runs its
/// whole interval out.
bool serviceUntilQuiet(OvServerBase *server)
{
  for (int i = 0; i < 200; ++i)
  {
    server->serviceOnce();
    if (!server->waitForActivity(20))
      return true;
  }
  return false;
}
} // namespace

// The server is serviced by the test's own thread here. A wait that reports
// activity ended on it, not on its interval.
TEST_F(OvServerBaseConnectTest, WaitEndsOnActivityAndOtherwiseLastsTheInterval)
{
  makeServer();
  ASSERT_TRUE(server->open(0, "127.0.0.1"));
  EXPECT_TRUE(serviceUntilQuiet(server.get()));

  // A new connection ends the wait, and the next pass takes it.
  RawClient raw;
  ASSERT_TRUE(raw.connect(server->getTcpPort()));
  EXPECT_TRUE(server->waitForActivity(60000));
  ASSERT_TRUE(waitFor([&]() {
    server->serviceOnce();
    server->waitForActivity(1);
    return server->getNumClients() == 1;
  }));
  EXPECT_TRUE(serviceUntilQuiet(server.get()));

  // Bytes from a connection end it.
  ASSERT_TRUE(raw.sendBytes({0xab}));
  EXPECT_TRUE(server->waitForActivity(60000));
  EXPECT_TRUE(serviceUntilQuiet(server.get()));

  // So does a datagram.
  RawUdp udp;
  ASSERT_TRUE(udp.bound());
  ASSERT_TRUE(udp.sendBytes(server->getUdpPort(), {0x01, 0x02, 0x03, 0x04}));
  EXPECT_TRUE(server->waitForActivity(60000));
  server->serviceOnce();
}

namespace
{
/// A stamp as the server's due times count: seconds * 1000 + milliseconds.
std::int64_t timeKeyOf(const OvTime &time)
{
  return static_cast<std::int64_t>(time.getSeconds()) * 1000 + time.getMilliseconds();
}
} // namespace

// The server is serviced by the test's own thread on a held clock: every pass
// comes a few milliseconds after the answer was due, as a loaded server's
// passes do, and each answer must still be due a period after the last one
// was due, not a period after it went out.
TEST_F(OvServerBaseConnectTest, RepeatingRequestKeepsItsRateWhenPassesAreSlow)
{
  makeServer();
  ASSERT_TRUE(server->open(0, "127.0.0.1"));
  TestClient *client = nullptr;
  {
    // The handshake needs the server serviced while the client waits for it.
    std::atomic<bool> connected{false};
    std::thread service([&]() {
      while (!connected.load())
      {
        server->serviceOnce();
        server->waitForActivity(1);
      }
    });
    client = addClient();
    connected = true;
    service.join();
  }
  ASSERT_EQ(OvClientBase::STATE_CONNECTED, client->client().getState());
  client->record("ticks");
  client->start();

  ManualClock clock;
  const std::int64_t start = clock.msec();
  ASSERT_TRUE(client->client().requestRepeating("ticks", 100));
  // The request is answered at once and is next due a period later.
  ASSERT_TRUE(waitFor([&]() {
    server->serviceOnce();
    return tickCount() == 1;
  }));
  OvServerClient *connection = tickClient;
  ASSERT_NE(nullptr, connection);
  EXPECT_EQ(start + 100, connection->nextServiceDue());

  const int lateness = 3;
  for (int period = 1; period <= 20; ++period)
  {
    SCOPED_TRACE(period);
    const std::int64_t due = start + 100 * period;
    // A pass just before the due time answers nothing.
    clock.advance(static_cast<long>(due - 1 - clock.msec()));
    server->serviceOnce();
    EXPECT_EQ(static_cast<size_t>(period), tickCount());
    EXPECT_EQ(due, connection->nextServiceDue());
    // A late pass answers once; the next answer is due a period after this
    // one was due.
    clock.advance(1 + lateness);
    server->serviceOnce();
    EXPECT_EQ(static_cast<size_t>(period + 1), tickCount());
    EXPECT_EQ(due + 100, connection->nextServiceDue());
  }
  {
    std::lock_guard<std::mutex> lock(tickMutex);
    for (size_t i = 1; i < tickTimes.size(); ++i)
      EXPECT_EQ(start + 100 * static_cast<std::int64_t>(i) + lateness, timeKeyOf(tickTimes[i]))
          << "answer " << i;
  }

  // The client got every answer, in order.
  ASSERT_TRUE(waitFor([&]() {
    server->serviceOnce();
    return client->count("ticks") >= 21;
  }));
  std::vector<Received> got = client->received("ticks");
  ASSERT_EQ(21u, got.size());
  for (size_t i = 0; i < got.size(); ++i)
  {
    WireReader reader(got[i].data);
    EXPECT_EQ(i + 1, reader.u32()) << "answer " << i;
  }
  ASSERT_TRUE(client->client().stopRequesting("ticks"));
}

// The server's own loop sleeps while nothing is due: it waits without a
// limit, or until a repeating request is due, and another thread that gives
// it work ends the wait. Each of these would be left for ever by a loop that
// is not woken.
TEST_F(OvServerBaseConnectTest, SleepingLoopIsWokenByPacketsQueuedOnAnotherThread)
{
  makeServer();
  open();
  EXPECT_TRUE(waitFor([&]() { return server->getLastWaitMSecs() == -1; }));

  TestClient *client = addClient();
  client->record("news");
  client->record("ticks");
  client->start();
  ASSERT_TRUE(client->client().requestRepeating("news", -1));
  const unsigned int news = server->findCommandFromName("news");
  ASSERT_TRUE(waitFor([&]() { return server->getFrequency(news) == -1; }));
  // Connected and asking only for changes: nothing is due.
  ASSERT_TRUE(waitFor([&]() { return server->getLastWaitMSecs() == -1; }));

  OvNetPacket packet;
  packet.strToBuf("from another thread");
  ASSERT_TRUE(server->broadcastPacketTcp(&packet, "news"));
  ASSERT_TRUE(client->waitForCount("news", 1));
  EXPECT_EQ("from another thread", textOf(client->received("news")[0].data));

  // A repeating request is answered at its times, and the loop sleeps in
  // between rather than passing every millisecond.
  ASSERT_TRUE(client->client().requestRepeating("ticks", 50));
  ASSERT_TRUE(client->waitForCount("ticks", 4));
  EXPECT_TRUE(waitFor([&]() {
    const int wait = server->getLastWaitMSecs();
    return wait > 1 && wait <= 50;
  }));
  ASSERT_TRUE(client->client().stopRequesting("ticks"));
  EXPECT_TRUE(waitFor([&]() { return server->getLastWaitMSecs() == -1; }));
}

TEST_F(OvServerBaseConnectTest, StopRequestEndsTheSleepingLoop)
{
  makeServer();
  open();
  TestClient *client = addClient();
  ASSERT_TRUE(waitFor([&]() { return server->getLastWaitMSecs() == -1; }));

  server->stopRunning();
  const bool finished = waitFor([&]() { return server->isThreadFinished(); });
  if (!finished)
  {
    // Let a loop that was never woken end after all, so the test can.
    RawClient raw;
    raw.connect(server->getTcpPort());
  }
  EXPECT_TRUE(finished);
  // (The destructor joins the thread.)
  // The loop closes the server as it ends: the client hears the shutdown.
  EXPECT_FALSE(server->isOpen());
  EXPECT_TRUE(waitFor([&]() {
    client->client().serviceOnce();
    return client->client().getState() != OvClientBase::STATE_CONNECTED;
  }));
}

TEST_F(OvServerBaseConnectTest, CycleCallbacksKeepTheLoopPassingWhileRegistered)
{
  makeServer();
  open();
  ASSERT_TRUE(waitFor([&]() { return server->getLastWaitMSecs() == -1; }));

  CountingFn cycle;
  server->addCycleCallback(&cycle);
  ASSERT_TRUE(waitFor([&]() { return cycle.calls.load() >= 20; }));
  EXPECT_EQ("TestServer", cycle.threadName);
  const int wait = server->getLastWaitMSecs();
  EXPECT_TRUE(wait == 0 || wait == 1) << wait;

  // Removed, it runs no more and the loop goes back to sleeping.
  server->remCycleCallback(&cycle);
  ASSERT_TRUE(waitFor([&]() { return server->getLastWaitMSecs() == -1; }));
}

// A connection made from a socket another thread accepted joins the client
// list of a sleeping loop and is served: it answers the login.
TEST_F(OvServerBaseConnectTest, ConnectionHandedOverByAnotherThreadIsServed)
{
  makeServer();
  open();
  ASSERT_TRUE(waitFor([&]() { return server->getLastWaitMSecs() == -1; }));

  OvSocket listener;
  ASSERT_TRUE(listener.open(0, OvSocket::TCP, "127.0.0.1"));
  ASSERT_TRUE(listener.getSockName());
  RawClient raw;
  ASSERT_TRUE(raw.connect(OvSocket::netToHostOrder(listener.getAddressPort())));
  OvSocket accepted;
  ASSERT_TRUE(listener.accept(&accepted));
  ASSERT_GE(accepted.getFD(), 0);
  ASSERT_NE(nullptr, server->makeNewClientFromSocket(&accepted, false));

  ASSERT_TRUE(raw.login("", ""));
  EXPECT_TRUE(raw.waitForCommand(OvServerClient::CMD_CONNECTED));
  EXPECT_TRUE(raw.waitForCommand(OvServerClient::CMD_LIST));
  EXPECT_EQ(1, server->getNumClients());
}

// A client that connects and never answers the introduction does not keep
// the loop passing every millisecond: the loop waits for its time-out, and
// a pass at that time drops it.
TEST_F(OvServerBaseConnectTest, SilentNewConnectionIsDroppedWhenItsTimeComes)
{
  makeServer();
  open();
  RawClient sleeper;
  ASSERT_TRUE(sleeper.connect(server->getTcpPort()));
  ASSERT_TRUE(waitFor([&]() {
    return server->getNumClients() == 1 && server->getLastWaitMSecs() > 1000;
  }));
  EXPECT_LE(server->getLastWaitMSecs(), OvServerClient::INTRO_TIMEOUT_SEC * 1000);

  // The same on a held clock, with a second server whose passes are made
  // here.
  std::unique_ptr<OvServerBase> held = servertest::makeServer();
  ASSERT_TRUE(held->open(0, "127.0.0.1"));
  LogCapture cap(OvLog::Verbose);
  ManualClock clock;
  RawClient silent;
  ASSERT_TRUE(silent.connect(held->getTcpPort()));
  ASSERT_TRUE(waitFor([&]() {
    held->serviceOnce();
    held->waitForActivity(1);
    return held->getNumClients() == 1;
  }));
  clock.advance(OvServerClient::INTRO_TIMEOUT_SEC * 1000 - 1);
  held->serviceOnce();
  EXPECT_EQ(1, held->getNumClients());
  EXPECT_FALSE(cap.contains("Took too long"));
  clock.advance(1);
  ASSERT_TRUE(waitFor([&]() {
    held->serviceOnce();
    return held->getNumClients() == 0;
  }));
  EXPECT_TRUE(cap.contains("Took too long for 127.0.0.1 to connect"));
  EXPECT_TRUE(silent.waitForClose());
}
