#include "OvQClientBaseManager.h"

#include "OvClientBase.h"
#include "OvLog.h"
#include "OvQEnv.h"
#include "OvUtil.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <pthread.h>

namespace {
std::atomic<OvQClientBaseManager *> ourManager{nullptr};

// Guards the creation of the shared manager. Never destroyed, so that a
// late stopIt() during exit still finds it.
OvMutex &creationMutex()
{
  static OvMutex *mutex = new OvMutex(true);
  return *mutex;
}

// Strikes after which the slow count starts again.
const int SLOW_COUNT_RESET = 10000;
// A strike this long after the previous one starts the count again.
const int SLOW_COUNT_RESTART_SECS = 60;
const int SLOW_WARNING_STRIKE = 3;

// The shared loop must have ended before the environment and the statics it
// uses go away. Post routines run last-added first, so this one runs before
// the environment's own, which deletes it; the exit handler covers a
// program without an application object.
void stopSharedManager()
{
  OvQClientBaseManager::stopIt();
}
}

OvQClientBaseManager *OvQClientBaseManager::getIt()
{
  OvQClientBaseManager *manager = ourManager.load();
  if (manager != nullptr)
    return manager;
  // The environment comes first, so that its own post routine, which
  // deletes it, runs after the one that stops the loop.
  OvQEnv::getIt();
  creationMutex().lock();
  manager = ourManager.load();
  if (manager == nullptr)
  {
    manager = new OvQClientBaseManager();
    ourManager.store(manager);
    if (QCoreApplication::instance() != nullptr)
      qAddPostRoutine(&stopSharedManager);
    std::atexit(&stopSharedManager);
    manager->runAsync();
  }
  creationMutex().unlock();
  return manager;
}

void OvQClientBaseManager::stopIt()
{
  OvQClientBaseManager *manager = ourManager.load();
  if (manager != nullptr)
    manager->stopAndJoin();
}

OvQClientBaseManager::OvQClientBaseManager(Clock clock, CurrentRobotIdSource currentRobotId)
  : myClientMutex(true), myClock(std::move(clock)), myCurrentRobotId(std::move(currentRobotId))
{
  myClientMutex.setLogName("OvQClientBaseManager::myClientMutex");
  setThreadName("OvQClientBaseManager");
  if (!myClock)
  {
    myClock = [] {
      return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
    };
  }
  if (!myCurrentRobotId)
    myCurrentRobotId = [] { return OvQEnv::getIt()->getCurrentRobotId(); };
}

OvQClientBaseManager::~OvQClientBaseManager()
{
  stopAndJoin();
  myClientMutex.lock();
  for (ClientInfo *info : myClientList)
    delete info;
  myClientList.clear();
  myClientCount = 0;
  myCurrentInfo = nullptr;
  myClientMutex.unlock();
}

void OvQClientBaseManager::stopAndJoin()
{
  stopRunning();
  myJoinMutex.lock();
  if (!myIsJoined && getJoinable() && getOSThread() != 0 &&
      !pthread_equal(getOSThread(), pthread_self()))
  {
    join();
    myIsJoined = true;
  }
  myJoinMutex.unlock();
}

bool OvQClientBaseManager::addClient(int robotId, OvClientBase *client)
{
  if (client == nullptr)
    return false;
  myClientMutex.lock();
  bool isAdded = true;
  for (ClientInfo *info : myClientList)
  {
    if (info->myClient == client)
    {
      isAdded = false;
      break;
    }
  }
  if (isAdded)
    myClientList.push_back(new ClientInfo(robotId, client, now()));
  myClientCount = static_cast<int>(myClientList.size());
  myClientMutex.unlock();
  return isAdded;
}

bool OvQClientBaseManager::remClient(OvClientBase *client)
{
  myClientMutex.lock();
  bool isRemoved = false;
  for (auto it = myClientList.begin(); it != myClientList.end(); ++it)
  {
    ClientInfo *info = *it;
    if (info->myClient != client)
      continue;
    if (myCurrentInfo == info)
      myCurrentInfo = nullptr;
    myClientList.erase(it);
    delete info;
    isRemoved = true;
    break;
  }
  myClientCount = static_cast<int>(myClientList.size());
  myClientMutex.unlock();
  return isRemoved;
}

int OvQClientBaseManager::getClientCount()
{
  myClientMutex.lock();
  int count = myClientCount;
  myClientMutex.unlock();
  return count;
}

long long OvQClientBaseManager::now() const
{
  return myClock();
}

void *OvQClientBaseManager::runThread(void *)
{
  threadStarted();
  while (getRunning())
  {
    myClientMutex.lock();
    servicePass();
    myClientMutex.unlock();
    // One rest per pass, not one per connection: with a hundred robots a
    // rest after every service would leave each connection unread for a
    // tenth of a second.
    OvUtil::sleep(1);
  }
  threadFinished();
  return nullptr;
}

void OvQClientBaseManager::servicePass()
{
  int currentRobotId = myCurrentRobotId();
  if (currentRobotId == 0)
  {
    myCurrentInfo = nullptr;
  }
  else if (myCurrentInfo == nullptr || myCurrentInfo->myRobotId != currentRobotId)
  {
    myCurrentInfo = nullptr;
    for (ClientInfo *info : myClientList)
    {
      if (info->myRobotId == currentRobotId)
      {
        myCurrentInfo = info;
        break;
      }
    }
  }

  for (ClientInfo *info : myClientList)
  {
    if (info->myClient == nullptr || info->myClient->wasStopped())
      continue;
    long long started = now();
    info->myClient->serviceOnce();
    if (myCurrentInfo != nullptr)
    {
      if (info == myCurrentInfo)
      {
        myOtherServices = 0;
      }
      else if (++myOtherServices >= MAX_OTHER_SERVICES)
      {
        // The current robot is never starved by the others.
        myCurrentInfo->myClient->serviceOnce();
        myOtherServices = 0;
      }
    }
    info->myLoopTime.add(static_cast<double>(now() - started));
  }

  ++myPassCount;
  if (myClientList.size() < 2)
    myPassCount = 0;
  if (myPassCount > SLOW_CHECK_PASSES)
  {
    myPassCount = 0;
    checkSlowConnection();
  }
}

void OvQClientBaseManager::checkSlowConnection()
{
  ClientInfo *slowest = nullptr;
  double slowestAverage = -std::numeric_limits<double>::infinity();
  double currentAverage = std::numeric_limits<double>::quiet_NaN();
  for (ClientInfo *info : myClientList)
  {
    double average = info->myLoopTime.getAverage();
    if (average > slowestAverage)
    {
      slowest = info;
      slowestAverage = average;
    }
    if (info == myCurrentInfo)
      currentAverage = average;
  }
  // Comparisons with an average that holds no value fail.
  if (slowest == nullptr || myCurrentInfo == nullptr || slowest == myCurrentInfo ||
      !(slowestAverage > 2 * currentAverage))
    return;

  long long time = now();
  if ((time - slowest->myLastSlowTime) / 1000 > SLOW_COUNT_RESTART_SECS)
  {
    slowest->mySlowCount = 0;
    slowest->myIsWarned = false;
  }
  ++slowest->mySlowCount;
  slowest->myLastSlowTime = time;
  if (slowest->mySlowCount == SLOW_WARNING_STRIKE && !slowest->myIsWarned)
  {
    slowest->myIsWarned = true;
    OvLog::log(OvLog::Normal,
               "The connection to robot %s appears to be unusually slow (avg loop time = %.1f msecs)",
               slowest->myClient->getLogName(), slowestAverage);
  }
  else if (slowest->mySlowCount > SLOW_COUNT_RESET)
  {
    slowest->mySlowCount = 0;
    slowest->myIsWarned = false;
  }
}
