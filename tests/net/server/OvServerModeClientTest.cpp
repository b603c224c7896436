#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ClientTestSupport.h"
#include "LogCapture.h"
#include "OvClientBase.h"
#include "OvNetPacket.h"
#include "OvServerClient.h"
#include "ServerModeTestSupport.h"
#include "WaitFor.h"

using clienttest::HandlerFn;
using clienttest::restOf;
using modetest::ModeFixture;
using modetest::TestMode;

namespace
{
typedef std::vector<unsigned char> Bytes;

Bytes modeInfo(const std::string &name, int locked, int willUnlock)
{
  Bytes bytes(name.begin(), name.end());
  bytes.push_back(0);
  bytes.push_back(static_cast<unsigned char>(locked));
  bytes.push_back(static_cast<unsigned char>(willUnlock));
  return bytes;
}

/// A real client that records every packet of the data it is told to,
/// serviced by its own thread once started.
class RecordingClient
{
public:
  ~RecordingClient()
  {
    if (myRunning)
    {
      myClient.stopRunning();
      myClient.join();
    }
    if (myClient.getState() == OvClientBase::STATE_CONNECTED)
      myClient.disconnect();
  }

  bool connect(unsigned int port)
  {
    myClient.setConnectTimeout(10);
    return myClient.blockingConnect("127.0.0.1", static_cast<int>(port), true);
  }

  /// Call once connected (names need the data list), before start.
  void record(const char *name)
  {
    std::string key = name;
    myHandlers.emplace_back(new HandlerFn([this, key](OvNetPacket *packet) {
      std::lock_guard<std::mutex> lock(myMutex);
      myReceived[key].push_back(restOf(packet));
    }));
    myClient.addHandler(name, myHandlers.back().get());
  }

  void start()
  {
    myClient.runAsync();
    myRunning = true;
  }

  std::vector<Bytes> received(const std::string &name)
  {
    std::lock_guard<std::mutex> lock(myMutex);
    return myReceived[name];
  }

  bool waitForCount(const std::string &name, size_t n)
  {
    return waitFor([&] { return received(name).size() >= n; }, 10000);
  }

  /// Asks once more and waits for the answer, for data that is never
  /// broadcast.
  bool sync(const char *name)
  {
    size_t before = received(name).size();
    return myClient.requestOnce(name) && waitForCount(name, before + 1);
  }

  OvClientBase &client() { return myClient; }

private:
  OvClientBase myClient;
  std::vector<std::unique_ptr<HandlerFn>> myHandlers;
  std::mutex myMutex;
  std::map<std::string, std::vector<Bytes>> myReceived;
  bool myRunning = false;
};

class NoopHandler : public OvFunctor2<OvServerClient *, OvNetPacket *>
{
public:
  void invoke() override {}
  void invoke(OvServerClient *) override {}
  void invoke(OvServerClient *, OvNetPacket *) override {}
};

struct OvServerModeClientTest : public ModeFixture
{
  void SetUp() override
  {
    // The client and the server's thread time their waits by OvTime.
    connect();
    releaseClock();
  }

  void TearDown() override
  {
    client.reset();
    server->close();
    ModeFixture::TearDown();
  }

  void open()
  {
    ASSERT_TRUE(server->open(0, "127.0.0.1"));
    server->runAsync();
    client.reset(new RecordingClient);
    ASSERT_TRUE(client->connect(server->getTcpPort()));
    for (const char *name : {"getModeInfo", "modeBusyChanged", "getModeDataList"})
      client->record(name);
    client->start();
  }

  std::unique_ptr<RecordingClient> client;
};

TEST_F(OvServerModeClientTest, ModeInfoIsBroadcastOncePerChange)
{
  TestMode *a = makeMode("a");
  TestMode *b = makeMode("b");
  open();
  ASSERT_TRUE(client->client().hasData("getModeInfo"));
  // The repeating request is answered at once, then the request once.
  ASSERT_TRUE(client->client().requestRepeating("getModeInfo", -1));
  ASSERT_TRUE(client->client().requestOnce("getModeInfo"));
  ASSERT_TRUE(client->waitForCount("getModeInfo", 2));

  a->activate();
  a->lockMode(false);
  a->lockMode(false);
  a->lockMode(true);
  b->activate(); // refused because of the lock: no change
  a->unlockMode();
  b->activate();
  // The answer comes after every broadcast sent before it.
  ASSERT_TRUE(client->client().requestOnce("getModeInfo"));

  std::vector<Bytes> expected = {
      modeInfo("", 0, 0), modeInfo("", 0, 0), // the answers to the requests
      modeInfo("a", 0, 0), modeInfo("a", 1, 0), modeInfo("a", 1, 1),
      modeInfo("a", 0, 0), modeInfo("b", 0, 0),
      modeInfo("b", 0, 0), // the answer to the last request
  };
  ASSERT_TRUE(client->waitForCount("getModeInfo", expected.size()));
  EXPECT_EQ(client->received("getModeInfo"), expected);
}

TEST_F(OvServerModeClientTest, BusyChangesAreBroadcast)
{
  TestMode *a = makeMode("a");
  open();
  // The repeating request is answered at once, then the request once.
  ASSERT_TRUE(client->client().requestRepeating("modeBusyChanged", -1));
  ASSERT_TRUE(client->client().requestOnce("modeBusyChanged"));
  ASSERT_TRUE(client->waitForCount("modeBusyChanged", 2));

  runUserTasks(); // nothing active: not busy, no change
  a->activate();
  runUserTasks(); // busy
  runUserTasks(); // still busy: nothing sent
  // Idle once a whole second has passed without activity.
  ASSERT_TRUE(waitFor(
      [&] {
        runUserTasks();
        return !OvServerMode::isBusy();
      },
      5000));
  ASSERT_TRUE(client->client().requestOnce("modeBusyChanged"));

  std::vector<Bytes> expected = {{0}, {0}, {1}, {0}, {0}};
  ASSERT_TRUE(client->waitForCount("modeBusyChanged", expected.size()));
  EXPECT_EQ(client->received("modeBusyChanged"), expected);
}

TEST_F(OvServerModeClientTest, ModeDataListInModeNameOrder)
{
  TestMode *zeta = makeMode("zeta");
  TestMode *alpha = makeMode("alpha");
  NoopHandler handler;
  ASSERT_TRUE(zeta->addModeData("zetaCmd", "z", &handler, "none", "none"));
  ASSERT_TRUE(alpha->addModeData("alphaB", "b", &handler, "none", "none"));
  ASSERT_TRUE(alpha->addModeData("alphaA", "a", &handler, "none", "none"));
  {
    LogCapture log;
    EXPECT_FALSE(alpha->addModeData("alphaA", "again", &handler, "none", "none"));
    EXPECT_TRUE(log.contains("OvServerMode alpha: Could not add mode data alphaA"));
  }
  open();

  auto entry = [](const std::string &mode, const std::string &data) {
    Bytes bytes(mode.begin(), mode.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), data.begin(), data.end());
    bytes.push_back(0);
    return bytes;
  };
  auto list = [&](std::vector<std::pair<std::string, std::string>> entries) {
    Bytes bytes = {static_cast<unsigned char>(entries.size()), 0, 0, 0};
    for (const auto &e : entries)
    {
      Bytes one = entry(e.first, e.second);
      bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
  };

  ASSERT_TRUE(client->sync("getModeDataList"));
  EXPECT_EQ(client->received("getModeDataList").back(),
            list({{"alpha", "alphaB"}, {"alpha", "alphaA"}, {"zeta", "zetaCmd"}}));

  // A destroyed mode leaves the list.
  modes.erase(modes.begin());
  ASSERT_TRUE(client->sync("getModeDataList"));
  EXPECT_EQ(client->received("getModeDataList").back(),
            list({{"alpha", "alphaB"}, {"alpha", "alphaA"}}));
}

// Request handlers switch modes on the server thread while the robot cycle
// runs the modes on its own: both keep working.
TEST_F(OvServerModeClientTest, HandlersSwitchModesWhileTheCycleRuns)
{
  TestMode *a = makeMode("a");
  TestMode *b = makeMode("b");
  a->unlockWhenAsked = true;
  std::atomic<int> handled{0};
  servertest::ServerHandlerFn toA([&](OvServerClient *, OvNetPacket *) {
    a->activate();
    a->lockMode(true);
    ++handled;
  });
  servertest::ServerHandlerFn toB([&](OvServerClient *, OvNetPacket *) {
    b->activate();
    ++handled;
  });
  ASSERT_TRUE(a->addModeData("switchToA", "a", &toA, "none", "none"));
  ASSERT_TRUE(b->addModeData("switchToB", "b", &toB, "none", "none"));
  open();
  ASSERT_TRUE(client->client().requestRepeating("getModeInfo", -1));

  std::atomic<bool> stop{false};
  std::thread cycle([&] {
    while (!stop)
      runUserTasks();
  });
  const int rounds = 100;
  for (int i = 0; i < rounds; ++i)
    ASSERT_TRUE(client->client().requestOnce(i % 2 == 0 ? "switchToA" : "switchToB"));
  // The cycle goes on running the active mode.
  EXPECT_TRUE(waitFor([&] { return handled == rounds && b->userTasks > 0; }, 20000));
  stop = true;
  cycle.join();

  // The last request went to b, for which a gave up its lock.
  EXPECT_EQ(OvServerMode::getActiveMode(), b);
  ASSERT_TRUE(client->client().requestOnce("getModeInfo"));
  EXPECT_TRUE(waitFor(
      [&] {
        std::vector<Bytes> got = client->received("getModeInfo");
        return !got.empty() && got.back() == modeInfo("b", 0, 0);
      },
      10000));
}
} // namespace
