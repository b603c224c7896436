#include "OvQClientBaseManager.h"

#include "LogCapture.h"
#include "OvClientBase.h"
#include "OvFunctor.h"
#include "OvNetPacket.h"
#include "ScriptedServer.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const char *const SLOW_LINE = "appears to be unusually slow";

/// A cycle callback: runs the function on every service of its client.
class CallbackFunctor : public OvFunctor
{
public:
  explicit CallbackFunctor(std::function<void()> function) : myFunction(std::move(function)) {}
  void invoke() override { myFunction(); }

private:
  std::function<void()> myFunction;
};

/// Client bases that never connect: servicing one only runs its cycle
/// callbacks, which record the order of the services.
class ServiceRecorder
{
public:
  ServiceRecorder() = default;
  ~ServiceRecorder()
  {
    for (size_t i = 0; i < myClients.size(); ++i)
      myClients[i]->remCycleCallback(myCallbacks[i].get());
  }

  OvClientBase *add(int robotId, std::function<void()> extra = std::function<void()>())
  {
    myClients.push_back(std::make_unique<OvClientBase>());
    myCallbacks.push_back(std::make_unique<CallbackFunctor>([this, robotId, extra] {
      {
        std::lock_guard<std::mutex> locker(myMutex);
        myServices.push_back(robotId);
      }
      if (extra)
        extra();
    }));
    myClients.back()->setLogName(("robot" + std::to_string(robotId)).c_str());
    myClients.back()->addCycleCallback(myCallbacks.back().get());
    return myClients.back().get();
  }

  std::vector<int> services()
  {
    std::lock_guard<std::mutex> locker(myMutex);
    return myServices;
  }

  size_t count(int robotId)
  {
    std::lock_guard<std::mutex> locker(myMutex);
    size_t n = 0;
    for (int id : myServices)
      n += (id == robotId) ? 1 : 0;
    return n;
  }

private:
  std::mutex myMutex;
  std::vector<int> myServices;
  std::vector<std::unique_ptr<OvClientBase>> myClients;
  std::vector<std::unique_ptr<CallbackFunctor>> myCallbacks;
};

/// The longest run of other services between two services of the robot,
/// counted from its first service on.
size_t longestWait(const std::vector<int> &services, int robotId)
{
  size_t longest = 0;
  size_t run = 0;
  bool seen = false;
  for (int id : services)
  {
    if (id == robotId)
    {
      seen = true;
      run = 0;
    }
    else if (seen && ++run > longest)
    {
      longest = run;
    }
  }
  return longest;
}

} // namespace

TEST(OvQClientBaseManagerLoop, CurrentRobotWaitsForAtMostEightOtherServices)
{
  ServiceRecorder recorder;
  std::atomic<int> current{7};
  OvQClientBaseManager manager(OvQClientBaseManager::Clock(), [&] { return current.load(); });
  for (int id = 1; id <= 10; ++id)
    EXPECT_TRUE(manager.addClient(id, recorder.add(id)));
  EXPECT_EQ(manager.getClientCount(), 10);
  manager.runAsync();
  ASSERT_TRUE(waitFor([&] { return recorder.services().size() >= 400; }, 60000));
  manager.stopAndJoin();

  std::vector<int> services = recorder.services();
  EXPECT_LE(longestWait(services, 7), 8u);
  // Every other connection is still serviced once per pass.
  for (int id = 1; id <= 10; ++id)
    EXPECT_GT(recorder.count(id), 20u) << "robot " << id;
  // The current robot gets its extra services: more than one per pass.
  EXPECT_GT(recorder.count(7), recorder.count(1));
}

TEST(OvQClientBaseManagerLoop, WithoutCurrentRobotEachIsServicedOncePerPass)
{
  ServiceRecorder recorder;
  OvQClientBaseManager manager(OvQClientBaseManager::Clock(), [] { return 0; });
  for (int id = 1; id <= 10; ++id)
    manager.addClient(id, recorder.add(id));
  manager.runAsync();
  ASSERT_TRUE(waitFor([&] { return recorder.services().size() >= 100; }, 60000));
  manager.stopAndJoin();
  std::vector<int> services = recorder.services();
  for (size_t i = 0; i < services.size(); ++i)
    EXPECT_EQ(services[i], static_cast<int>(i % 10) + 1) << "service " << i;
}

TEST(OvQClientBaseManagerRegistry, AddTwiceKeepsTheFirstRecordAndRemoveForgets)
{
  ServiceRecorder recorder;
  OvQClientBaseManager manager(OvQClientBaseManager::Clock(), [] { return 0; });
  OvClientBase *client = recorder.add(1);
  EXPECT_TRUE(manager.addClient(1, client));
  EXPECT_FALSE(manager.addClient(2, client));
  EXPECT_EQ(manager.getClientCount(), 1);
  EXPECT_TRUE(manager.remClient(client));
  EXPECT_FALSE(manager.remClient(client));
  EXPECT_EQ(manager.getClientCount(), 0);
  EXPECT_FALSE(manager.addClient(3, nullptr));
}

TEST(OvQClientBaseManagerRegistry, RemovedClientIsNeverServicedAgain)
{
  ServiceRecorder recorder;
  OvQClientBaseManager manager(OvQClientBaseManager::Clock(), [] { return 1; });
  OvClientBase *first = recorder.add(1);
  OvClientBase *second = recorder.add(2);
  manager.addClient(1, first);
  manager.addClient(2, second);
  manager.runAsync();
  ASSERT_TRUE(waitFor([&] { return recorder.count(1) >= 5; }, 60000));
  // The loop holds its lock for a whole pass, so once remClient returns the
  // removed client is done with.
  EXPECT_TRUE(manager.remClient(first));
  size_t servicesAtRemoval = recorder.count(1);
  ASSERT_TRUE(waitFor([&] { return recorder.count(2) >= 20; }, 60000));
  manager.stopAndJoin();
  EXPECT_EQ(recorder.count(1), servicesAtRemoval);
}

TEST(OvQClientBaseManagerRegistry, AClientTheCurrentRobotRemovesInItsExtraServiceIsLeftAlone)
{
  // The current robot gets an extra service after the eighth other one in a
  // pass; its handler removes the robot serviced just before it, whose
  // record the pass must not touch again.
  ServiceRecorder recorder;
  OvQClientBaseManager manager(OvQClientBaseManager::Clock(), [] { return 1; });
  const int removedId = 1 + OvQClientBaseManager::MAX_OTHER_SERVICES;
  OvClientBase *removed = nullptr;
  int currentServices = 0; // the loop thread's
  std::atomic<size_t> servicesAtRemoval{0};
  std::atomic<bool> isRemoved{false};
  manager.addClient(1, recorder.add(1, [&] {
    if (++currentServices == 2 && !isRemoved)
    {
      isRemoved = manager.remClient(removed);
      servicesAtRemoval = recorder.count(removedId);
    }
  }));
  for (int id = 2; id <= removedId + 1; ++id)
  {
    OvClientBase *client = recorder.add(id);
    if (id == removedId)
      removed = client;
    manager.addClient(id, client);
  }
  manager.runAsync();
  ASSERT_TRUE(waitFor([&] { return recorder.count(removedId + 1) >= 3; }, 60000));
  manager.stopAndJoin();
  ASSERT_TRUE(isRemoved.load());
  EXPECT_EQ(recorder.count(removedId), servicesAtRemoval.load());
  EXPECT_EQ(manager.getClientCount(), removedId);
}

TEST(OvQClientBaseManagerRegistry, StoppedClientIsSkipped)
{
  ServiceRecorder recorder;
  OvQClientBaseManager manager(OvQClientBaseManager::Clock(), [] { return 0; });
  OvClientBase *stopped = recorder.add(1);
  stopped->stopRunning();
  manager.addClient(1, stopped);
  manager.addClient(2, recorder.add(2));
  manager.runAsync();
  ASSERT_TRUE(waitFor([&] { return recorder.count(2) >= 10; }, 60000));
  manager.stopAndJoin();
  EXPECT_EQ(recorder.count(1), 0u);
}

TEST(OvQClientBaseManagerThread, StopJoinsTheThreadAndMayBeRepeated)
{
  ServiceRecorder recorder;
  auto manager = std::make_unique<OvQClientBaseManager>(OvQClientBaseManager::Clock(),
                                                        [] { return 0; });
  manager->addClient(1, recorder.add(1));
  manager->runAsync();
  ASSERT_TRUE(waitFor([&] { return recorder.count(1) >= 3; }, 60000));
  manager->stopAndJoin();
  EXPECT_TRUE(manager->isThreadFinished());
  size_t services = recorder.count(1);
  manager->stopAndJoin();
  // Gone for good: the thread ran out before the join returned.
  EXPECT_EQ(recorder.count(1), services);
  manager.reset();
}

TEST(OvQClientBaseManagerThread, SharedManagerStopsAndStaysStopped)
{
  // Stopping the shared loop is for good, so it happens in a child process:
  // the robot connections of the tests that follow still need the loop.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        OvQClientBaseManager *manager = OvQClientBaseManager::getIt();
        bool isSame = manager != nullptr && OvQClientBaseManager::getIt() == manager;
        OvQClientBaseManager::stopIt();
        bool isStopped =
            isSame && !manager->getRunning() && manager->isThreadFinished() &&
            OvQClientBaseManager::getIt() == manager;
        OvQClientBaseManager::stopIt();
        std::_Exit(isStopped ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

namespace {

/// Two robots on a fake clock: the current robot's service takes
/// currentServiceMs and the other's slowServiceMs, on every slowEvery-th of
/// its services (0 ms on the others). The current robot's callback looks at
/// the log on the passes named, so the checks fall between known passes: a
/// slow check runs on the pass after every SLOW_CHECK_PASSES.
struct SlowCase
{
  long long slowServiceMs;
  // Pass of the current robot on which the warning count is read, and the
  // count expected then.
  std::vector<std::pair<int, size_t>> expectations;
  long long currentServiceMs = 1;
  int slowEvery = 1;
};

/// The warning lines seen by the end of the case.
std::vector<std::string> runSlowCase(const SlowCase &slowCase)
{
  LogCapture capture(OvLog::Normal);
  std::atomic<long long> clock{1000000};
  ServiceRecorder recorder;
  std::atomic<int> passes{0};
  std::atomic<int> slowServices{0};
  std::mutex resultsMutex;
  std::vector<std::pair<int, size_t>> seen;
  int lastPass = slowCase.expectations.back().first;
  OvQClientBaseManager manager([&] { return clock.load(); }, [] { return 1; });
  manager.addClient(1, recorder.add(1, [&] {
    clock += slowCase.currentServiceMs;
    int pass = ++passes;
    for (const auto &expected : slowCase.expectations)
    {
      if (expected.first == pass)
      {
        std::lock_guard<std::mutex> locker(resultsMutex);
        seen.emplace_back(pass, capture.count(SLOW_LINE));
      }
    }
  }));
  manager.addClient(2, recorder.add(2, [&] {
    if (++slowServices % slowCase.slowEvery == 0)
      clock += slowCase.slowServiceMs;
  }));
  manager.runAsync();
  EXPECT_TRUE(waitFor([&] { return passes.load() >= lastPass; }, 120000));
  manager.stopAndJoin();
  std::lock_guard<std::mutex> locker(resultsMutex);
  EXPECT_EQ(seen, slowCase.expectations);
  std::vector<std::string> warnings;
  for (const std::string &line : capture.lines())
    if (line.find(SLOW_LINE) != std::string::npos)
      warnings.push_back(line);
  return warnings;
}

} // namespace

TEST(OvQClientBaseManagerSlowCheck, WarnsOnceOnTheThirdStrike)
{
  const int every = OvQClientBaseManager::SLOW_CHECK_PASSES + 1;
  // Strikes on passes 101, 202, 303, ...: none before the third, one after
  // it, and still one after six.
  runSlowCase({50, {{every * 2 + 1, 0}, {every * 3 - 1, 0}, {every * 3 + 1, 1}, {every * 6 + 1, 1}}});
}

TEST(OvQClientBaseManagerSlowCheck, StrikesMoreThanAMinuteApartStartTheCountAgain)
{
  const int every = OvQClientBaseManager::SLOW_CHECK_PASSES + 1;
  // 700 ms a service puts about 71 s between strikes.
  runSlowCase({700, {{every * 4 + 1, 0}}});
}

TEST(OvQClientBaseManagerSlowCheck, ConnectionNoSlowerThanTwiceTheCurrentIsNotWarned)
{
  const int every = OvQClientBaseManager::SLOW_CHECK_PASSES + 1;
  runSlowCase({2, {{every * 4 + 1, 0}}});
}

TEST(OvQClientBaseManagerSlowCheck, OnlyALoopTimeLongInItselfCountsAsSlow)
{
  const int every = OvQClientBaseManager::SLOW_CHECK_PASSES + 1;
  struct Case
  {
    const char *what;
    SlowCase slowCase;
    // The warning line expected, or none.
    const char *warning;
  };
  const Case cases[] = {
      // Loopback: services of a fraction of a millisecond on average, one
      // of them "twice" the other.
      {"averages near zero", {1, {{every * 4 + 1, 0}}, 0, 10}, nullptr},
      {"a few ms, more than twice the current", {3, {{every * 4 + 1, 0}}, 1}, nullptr},
      {"long, more than twice the current", {6, {{every * 3 - 1, 0}, {every * 3 + 1, 1}}, 1},
       "The connection to robot robot2 appears to be unusually slow (avg loop time = 6.0 msecs)"},
      {"long, beside a current robot near zero", {50, {{every * 3 + 1, 1}}, 0},
       "The connection to robot robot2 appears to be unusually slow (avg loop time = 50.0 msecs)"},
      {"long, less than twice the current", {15, {{every * 4 + 1, 0}}, 10}, nullptr},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> warnings = runSlowCase(c.slowCase);
    if (c.warning == nullptr)
    {
      EXPECT_TRUE(warnings.empty());
    }
    else
    {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
    }
  }
}

namespace {

/// A packet handler that runs a function on the loop's thread.
class PacketHandler : public OvFunctor1<OvNetPacket *>
{
public:
  explicit PacketHandler(std::function<void(OvNetPacket *)> function) : myFunction(std::move(function))
  {
  }
  void invoke() override {}
  void invoke(OvNetPacket *packet) override { myFunction(packet); }

private:
  std::function<void(OvNetPacket *)> myFunction;
};

/// Robot connections over loopback, each client base connected to a scripted
/// server of its own that offers one data item, "data" (command 300), and
/// whose handler counts the packets on the loop's thread and notes the order
/// of the robots served.
class LoopbackFleet
{
public:
  enum : std::uint16_t
  {
    CMD_DATA = 300
  };

  struct Robot
  {
    int id = 0;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<OvClientBase> client;
    std::unique_ptr<PacketHandler> handler;
    std::atomic<int> packets{0};
    std::atomic<int> errors{0};
    std::atomic<int> shutdowns{0};
    std::unique_ptr<CallbackFunctor> errorCallback;
    std::unique_ptr<CallbackFunctor> shutdownCallback;
    std::function<void()> onPacket;
  };

  ~LoopbackFleet()
  {
    for (auto &robot : myRobots)
    {
      robot->client->remDisconnectOnErrorCB(robot->errorCallback.get());
      robot->client->remServerShutdownCB(robot->shutdownCallback.get());
      if (robot->client->getState() == OvClientBase::STATE_CONNECTED)
        robot->client->disconnect();
      robot->server->stop();
    }
  }

  /// A robot whose client base is connected and has its handler.
  Robot *add(int id)
  {
    auto robot = std::make_unique<Robot>();
    Robot *raw = robot.get();
    raw->id = id;
    raw->server = std::make_unique<ScriptedServer>();
    raw->server->addData(CMD_DATA, "data", "robot data");
    raw->client = std::make_unique<OvClientBase>();
    raw->client->setLogName(("robot" + std::to_string(id)).c_str());
    raw->handler = std::make_unique<PacketHandler>([this, raw](OvNetPacket *) {
      ++raw->packets;
      {
        std::lock_guard<std::mutex> locker(myMutex);
        myOrder.push_back(raw->id);
      }
      if (raw->onPacket)
        raw->onPacket();
    });
    raw->errorCallback = std::make_unique<CallbackFunctor>([raw] { ++raw->errors; });
    raw->shutdownCallback = std::make_unique<CallbackFunctor>([raw] { ++raw->shutdowns; });
    raw->client->addDisconnectOnErrorCB(raw->errorCallback.get());
    raw->client->addServerShutdownCB(raw->shutdownCallback.get());
    myRobots.push_back(std::move(robot));
    if (!raw->server->start() || !connect(raw))
      return nullptr;
    return raw;
  }

  /// (Re)connects the robot's client base and adds its handler.
  static bool connect(Robot *robot)
  {
    return robot->client->blockingConnect("127.0.0.1", robot->server->port()) &&
           robot->client->addHandler("data", robot->handler.get());
  }

  std::vector<int> order()
  {
    std::lock_guard<std::mutex> locker(myMutex);
    return myOrder;
  }

  void clearOrder()
  {
    std::lock_guard<std::mutex> locker(myMutex);
    myOrder.clear();
  }

private:
  std::mutex myMutex;
  std::vector<int> myOrder;
  std::vector<std::unique_ptr<Robot>> myRobots;
};

/// Holds the loop inside a handler until the test opens it.
class Gate
{
public:
  void close()
  {
    std::lock_guard<std::mutex> locker(myMutex);
    myIsOpen = false;
    myIsWaiting = false;
  }
  void open()
  {
    std::lock_guard<std::mutex> locker(myMutex);
    myIsOpen = true;
    myCondition.notify_all();
  }
  void pass()
  {
    std::unique_lock<std::mutex> locker(myMutex);
    myIsWaiting = true;
    myCondition.wait(locker, [this] { return myIsOpen; });
  }
  bool isWaiting()
  {
    std::lock_guard<std::mutex> locker(myMutex);
    return myIsWaiting;
  }

private:
  std::mutex myMutex;
  std::condition_variable myCondition;
  bool myIsOpen = true;
  bool myIsWaiting = false;
};

/// Whether bytes wait in the client's TCP socket (not yet read).
bool isReadable(OvClientBase *client)
{
  struct pollfd socket = {client->getServiceWatch().tcpFD, POLLIN, 0};
  return socket.fd >= 0 && poll(&socket, 1, 0) > 0;
}

} // namespace

TEST(OvQClientBaseManagerSockets, PacketsFromEveryServerReachTheirHandlers)
{
  LoopbackFleet fleet;
  OvQClientBaseManager manager(OvQClientBaseManager::Clock(), [] { return 2; });
  std::vector<LoopbackFleet::Robot *> robots;
  for (int id = 1; id <= 4; ++id)
  {
    robots.push_back(fleet.add(id));
    ASSERT_NE(robots.back(), nullptr);
    manager.addClient(id, robots.back()->client.get());
  }
  ASSERT_EQ(manager.getClientCount(), 4);
  manager.runAsync();
  for (int round = 0; round < 20; ++round)
  {
    for (LoopbackFleet::Robot *robot : robots)
    {
      robot->server->sendPacket(LoopbackFleet::CMD_DATA, WireWriter().u32(round));
      ASSERT_TRUE(robot->server->sendUdpPacket(LoopbackFleet::CMD_DATA, WireWriter().u32(round)));
    }
  }
  EXPECT_TRUE(waitFor([&] {
    for (LoopbackFleet::Robot *robot : robots)
      if (robot->packets.load() < 40)
        return false;
    return true;
  }, 60000));
  manager.stopAndJoin();
  for (LoopbackFleet::Robot *robot : robots)
    EXPECT_EQ(robot->packets.load(), 40) << "robot " << robot->id;
}

TEST(OvQClientBaseManagerSockets, RequestFromAnotherThreadGoesOutWhileTheServerIsSilent)
{
  LoopbackFleet fleet;
  OvQClientBaseManager manager(OvQClientBaseManager::Clock(), [] { return 0; });
  LoopbackFleet::Robot *robot = fleet.add(1);
  ASSERT_NE(robot, nullptr);
  manager.addClient(1, robot->client.get());
  manager.runAsync();
  // Once the loop waits with no time limit, only the request can wake it.
  ASSERT_TRUE(waitFor([&] { return manager.getIdleWaitCount() > 0; }, 60000));
  std::thread gui([&] { robot->client->requestOnce("data"); });
  gui.join();
  EXPECT_TRUE(robot->server->waitForCommand(LoopbackFleet::CMD_DATA, 1, 60000));
  // So can a disconnect asked for from another thread: the notice goes out.
  robot->client->disconnectSoon();
  EXPECT_TRUE(robot->server->waitForCommand(ScriptedServer::CLIENT_DISCONNECT, 1, 60000));
  EXPECT_TRUE(waitFor([&] { return robot->client->getState() == OvClientBase::STATE_NO_CONNECTION; },
                      60000));
  manager.stopAndJoin();
}

TEST(OvQClientBaseManagerSockets, ServerClosingDyingOrShuttingDownIsDetected)
{
  LoopbackFleet fleet;
  OvQClientBaseManager manager(OvQClientBaseManager::Clock(), [] { return 0; });
  LoopbackFleet::Robot *closing = fleet.add(1);
  LoopbackFleet::Robot *dying = fleet.add(2);
  LoopbackFleet::Robot *shuttingDown = fleet.add(3);
  LoopbackFleet::Robot *staying = fleet.add(4);
  ASSERT_TRUE(closing && dying && shuttingDown && staying);
  for (LoopbackFleet::Robot *robot : {closing, dying, shuttingDown, staying})
    manager.addClient(robot->id, robot->client.get());
  manager.runAsync();
  ASSERT_TRUE(waitFor([&] { return manager.getIdleWaitCount() > 0; }, 60000));

  closing->server->closeClient();
  dying->server->stop();
  shuttingDown->server->sendPacket(ScriptedServer::SHUTDOWN);
  EXPECT_TRUE(waitFor([&] {
    return closing->errors.load() == 1 && dying->errors.load() == 1 &&
           shuttingDown->shutdowns.load() == 1;
  }, 60000));
  // The others are still served.
  staying->server->sendPacket(LoopbackFleet::CMD_DATA, WireWriter().u32(1));
  EXPECT_TRUE(waitFor([&] { return staying->packets.load() == 1; }, 60000));
  manager.stopAndJoin();
  for (LoopbackFleet::Robot *robot : {closing, dying, shuttingDown})
  {
    EXPECT_EQ(robot->client->getState(), OvClientBase::STATE_LOST_CONNECTION) << robot->id;
    EXPECT_TRUE(robot->client->wasStopped());
  }
  EXPECT_EQ(closing->shutdowns.load() + dying->shutdowns.load() + shuttingDown->errors.load(), 0);
  EXPECT_EQ(staying->errors.load(), 0);
}

TEST(OvQClientBaseManagerSockets, ClientRemovedDuringTrafficIsNeverServicedAgain)
{
  LoopbackFleet fleet;
  OvQClientBaseManager manager(OvQClientBaseManager::Clock(), [] { return 1; });
  LoopbackFleet::Robot *removed = fleet.add(1);
  LoopbackFleet::Robot *other = fleet.add(2);
  ASSERT_TRUE(removed && other);
  manager.addClient(1, removed->client.get());
  manager.addClient(2, other->client.get());
  manager.runAsync();
  std::atomic<bool> sending{true};
  std::thread servers([&] {
    for (std::uint32_t i = 0; sending.load(); ++i)
    {
      removed->server->sendPacket(LoopbackFleet::CMD_DATA, WireWriter().u32(i));
      removed->server->sendUdpPacket(LoopbackFleet::CMD_DATA, WireWriter().u32(i));
      other->server->sendPacket(LoopbackFleet::CMD_DATA, WireWriter().u32(i));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  ASSERT_TRUE(waitFor([&] { return removed->packets.load() >= 50; }, 60000));
  EXPECT_TRUE(manager.remClient(removed->client.get()));
  const int atRemoval = removed->packets.load();
  const int otherAtRemoval = other->packets.load();
  EXPECT_TRUE(waitFor([&] { return other->packets.load() >= otherAtRemoval + 50; }, 60000));
  sending = false;
  servers.join();
  manager.stopAndJoin();
  EXPECT_EQ(removed->packets.load(), atRemoval);
}

TEST(OvQClientBaseManagerSockets, IdleConnectionsLetTheLoopBlock)
{
  LoopbackFleet fleet;
  OvQClientBaseManager manager(OvQClientBaseManager::Clock(), [] { return 1; });
  for (int id = 1; id <= 5; ++id)
  {
    LoopbackFleet::Robot *robot = fleet.add(id);
    ASSERT_NE(robot, nullptr);
    manager.addClient(id, robot->client.get());
  }
  manager.runAsync();
  ASSERT_TRUE(waitFor([&] { return manager.getIdleWaitCount() > 0; }, 60000));
  const long long passes = manager.getPassCount();
  const long long idleWaits = manager.getIdleWaitCount();
  // A loop that polled would make a pass every millisecond or so.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(manager.getPassCount(), passes);
  EXPECT_EQ(manager.getIdleWaitCount(), idleWaits);
  manager.stopAndJoin();
}

TEST(OvQClientBaseManagerSockets, CurrentRobotIsServicedFirstAmongTheReady)
{
  LoopbackFleet fleet;
  const int currentId = 4;
  OvQClientBaseManager manager(OvQClientBaseManager::Clock(), [] { return currentId; });
  std::vector<LoopbackFleet::Robot *> robots;
  for (int id = 1; id <= 5; ++id)
  {
    robots.push_back(fleet.add(id));
    ASSERT_NE(robots.back(), nullptr);
    manager.addClient(id, robots.back()->client.get());
  }
  Gate gate;
  gate.close();
  robots[0]->onPacket = [&gate] { gate.pass(); };
  manager.runAsync();
  ASSERT_TRUE(waitFor([&] { return manager.getIdleWaitCount() > 0; }, 60000));

  // The loop stops in robot 1's handler while the others' data arrives
  // (in the sockets, not yet read).
  robots[0]->server->sendPacket(LoopbackFleet::CMD_DATA, WireWriter().u32(0));
  ASSERT_TRUE(waitFor([&] { return gate.isWaiting(); }, 60000));
  for (int index : {4, 2, 1, 3})
  {
    robots[index]->server->sendPacket(LoopbackFleet::CMD_DATA, WireWriter().u32(1));
    ASSERT_TRUE(waitFor([&] { return isReadable(robots[index]->client.get()); }, 60000));
  }
  gate.open();
  ASSERT_TRUE(waitFor([&] { return fleet.order().size() >= 5; }, 60000));
  manager.stopAndJoin();
  EXPECT_EQ(fleet.order(), (std::vector<int>{1, currentId, 2, 3, 5}));
}

TEST(OvQClientBaseManagerSockets, NewSocketsOfAReconnectAreFollowed)
{
  LoopbackFleet fleet;
  OvQClientBaseManager manager(OvQClientBaseManager::Clock(), [] { return 0; });
  LoopbackFleet::Robot *robot = fleet.add(1);
  ASSERT_NE(robot, nullptr);
  manager.addClient(1, robot->client.get());
  manager.runAsync();
  robot->server->sendPacket(LoopbackFleet::CMD_DATA, WireWriter().u32(1));
  ASSERT_TRUE(waitFor([&] { return robot->packets.load() == 1; }, 60000));

  // Lost, then connected again while registered: the new sockets (most
  // likely under the old numbers) are the ones waited on.
  robot->server->closeClient();
  ASSERT_TRUE(waitFor([&] { return robot->errors.load() == 1; }, 60000));
  ASSERT_TRUE(LoopbackFleet::connect(robot));
  robot->server->sendPacket(LoopbackFleet::CMD_DATA, WireWriter().u32(2));
  ASSERT_TRUE(robot->server->sendUdpPacket(LoopbackFleet::CMD_DATA, WireWriter().u32(3)));
  EXPECT_TRUE(waitFor([&] { return robot->packets.load() == 3; }, 60000));

  // Closed by another thread and connected again, now to a second server
  // whose sockets another client held before.
  robot->client->disconnect();
  LoopbackFleet::Robot *second = fleet.add(2);
  ASSERT_NE(second, nullptr);
  manager.addClient(2, second->client.get());
  second->server->sendPacket(LoopbackFleet::CMD_DATA, WireWriter().u32(4));
  EXPECT_TRUE(waitFor([&] { return second->packets.load() == 1; }, 60000));
  ASSERT_TRUE(LoopbackFleet::connect(robot));
  robot->server->sendPacket(LoopbackFleet::CMD_DATA, WireWriter().u32(5));
  EXPECT_TRUE(waitFor([&] { return robot->packets.load() == 4; }, 60000));
  manager.stopAndJoin();
  EXPECT_EQ(second->packets.load(), 1);
}

TEST(OvQClientBaseManagerSockets, APeerCloseIsNoticedWheneverItComes)
{
  // Each case closes robot 1's server at another moment of the loop's life:
  // before the client is handed to the loop (as the connect pool hands over
  // a connection the server may already have dropped), while the loop
  // waits with no time limit, and while the loop is held in another
  // robot's handler. With sendsFirst the server's last packet comes before
  // the close and must still reach the handler.
  struct Case
  {
    const char *what;
    enum When
    {
      BEFORE_REGISTRATION,
      WHILE_IDLE,
      WHILE_SERVICING_ANOTHER
    } when;
    bool sendsFirst;
  };
  const Case cases[] = {
      {"closed before the client is registered", Case::BEFORE_REGISTRATION, false},
      {"data and close before the client is registered", Case::BEFORE_REGISTRATION, true},
      {"closed while the loop waits", Case::WHILE_IDLE, false},
      {"data and close while the loop waits", Case::WHILE_IDLE, true},
      {"closed while the loop serves another robot", Case::WHILE_SERVICING_ANOTHER, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    LoopbackFleet fleet;
    Gate gate;
    OvQClientBaseManager manager(OvQClientBaseManager::Clock(), [] { return 1; });
    // A failed assertion must not leave the loop held when the manager joins it.
    struct GateOpener
    {
      Gate &gate;
      ~GateOpener() { gate.open(); }
    } opener{gate};
    LoopbackFleet::Robot *closing = fleet.add(1);
    LoopbackFleet::Robot *other = fleet.add(2);
    ASSERT_TRUE(closing && other);
    other->onPacket = [&gate] { gate.pass(); };
    manager.addClient(2, other->client.get());
    manager.runAsync();
    ASSERT_TRUE(waitFor([&] { return manager.getIdleWaitCount() > 0; }, 60000));

    auto closeServer = [&] {
      if (c.sendsFirst)
        closing->server->sendPacket(LoopbackFleet::CMD_DATA, WireWriter().u32(1));
      closing->server->closeClient();
      ASSERT_TRUE(waitFor([&] { return closing->server->clientClosed(); }, 60000));
      // Unless the loop may read it, the close waits in the client's socket.
      if (c.when != Case::WHILE_IDLE)
      {
        ASSERT_TRUE(waitFor([&] { return isReadable(closing->client.get()); }, 60000));
      }
    };
    if (c.when == Case::BEFORE_REGISTRATION)
    {
      ASSERT_NO_FATAL_FAILURE(closeServer());
      manager.addClient(1, closing->client.get());
    }
    else
    {
      // Registered and waited on: the loop has gone back to its wait.
      const long long idleWaits = manager.getIdleWaitCount();
      manager.addClient(1, closing->client.get());
      ASSERT_TRUE(waitFor([&] { return manager.getIdleWaitCount() > idleWaits; }, 60000));
      if (c.when == Case::WHILE_SERVICING_ANOTHER)
      {
        gate.close();
        other->server->sendPacket(LoopbackFleet::CMD_DATA, WireWriter().u32(1));
        ASSERT_TRUE(waitFor([&] { return gate.isWaiting(); }, 60000));
      }
      ASSERT_NO_FATAL_FAILURE(closeServer());
      gate.open();
    }

    EXPECT_TRUE(waitFor([&] { return closing->errors.load() == 1; }, 60000));
    EXPECT_EQ(closing->packets.load(), c.sendsFirst ? 1 : 0);
    EXPECT_EQ(closing->client->getState(), OvClientBase::STATE_LOST_CONNECTION);
    // The other robot is still served.
    const int otherPackets = other->packets.load();
    other->server->sendPacket(LoopbackFleet::CMD_DATA, WireWriter().u32(2));
    EXPECT_TRUE(waitFor([&] { return other->packets.load() == otherPackets + 1; }, 60000));
    manager.stopAndJoin();
    EXPECT_EQ(other->errors.load(), 0);
  }
}
