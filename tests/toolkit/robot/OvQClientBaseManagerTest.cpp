#include "OvQClientBaseManager.h"

#include "LogCapture.h"
#include "OvClientBase.h"
#include "OvFunctor.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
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

/// Two robots on a fake clock: the current robot's service takes 1 ms and
/// the other's the given time. The current robot's callback looks at the
/// log on the passes named, so the checks fall between known passes: a slow
/// check runs on the pass after every SLOW_CHECK_PASSES.
struct SlowCase
{
  long long slowServiceMs;
  // Pass of the current robot on which the warning count is read, and the
  // count expected then.
  std::vector<std::pair<int, size_t>> expectations;
};

void runSlowCase(const SlowCase &slowCase)
{
  LogCapture capture(OvLog::Normal);
  std::atomic<long long> clock{1000000};
  ServiceRecorder recorder;
  std::atomic<int> passes{0};
  std::mutex resultsMutex;
  std::vector<std::pair<int, size_t>> seen;
  int lastPass = slowCase.expectations.back().first;
  OvQClientBaseManager manager([&] { return clock.load(); }, [] { return 1; });
  manager.addClient(1, recorder.add(1, [&] {
    clock += 1;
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
  manager.addClient(2, recorder.add(2, [&] { clock += slowCase.slowServiceMs; }));
  manager.runAsync();
  ASSERT_TRUE(waitFor([&] { return passes.load() >= lastPass; }, 120000));
  manager.stopAndJoin();
  std::lock_guard<std::mutex> locker(resultsMutex);
  EXPECT_EQ(seen, slowCase.expectations);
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
