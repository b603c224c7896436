#include "OvQClientBaseManager.h"

#include "OvClientBase.h"
#include "OvLog.h"
#include "OvQEnv.h"
#include "OvUtil.h"

#include <QCoreApplication>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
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

// The pace of a connection with cycle callbacks: the loop rested 1 ms
// between passes before it waited on sockets, and the callbacks (the audio
// client's capture among them) rely on being called that often.
const long long CYCLE_MICROS = 1000;

// Epoll data of the wake descriptor; a client's socket carries its record's
// id shifted left once, with the low bit telling TCP (0) from UDP (1).
const std::uint64_t WAKE_TOKEN = ~static_cast<std::uint64_t>(0);

// The notifier of the client being serviced on this thread: what the client
// asks for during its own service the loop sees when it looks at the client
// afterwards.
thread_local const void *tlsInService = nullptr;

// The shared loop must have ended before the environment and the statics it
// uses go away. Post routines run last-added first, so this one runs before
// the environment's own, which deletes it; the exit handler covers a
// program without an application object.
void stopSharedManager()
{
  OvQClientBaseManager::stopIt();
}
}

/// Wakes the loop from other threads and collects which clients asked. The
/// notifiers share it with the manager, so a client that outlives the
/// manager can still call its notifier.
class OvQClientBaseManager::Wakeup
{
public:
  Wakeup() : myEventFD(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~Wakeup()
  {
    if (myEventFD >= 0)
      ::close(myEventFD);
  }
  Wakeup(const Wakeup &) = delete;
  Wakeup &operator=(const Wakeup &) = delete;

  int fd() const { return myEventFD; }

  /// Notes that the client of this id needs a service, and wakes the loop.
  void push(std::uint64_t id)
  {
    {
      std::lock_guard<std::mutex> locker(myMutex);
      myIds.push_back(id);
    }
    wake();
  }

  /// Wakes the loop when it waits. The loop sets the flag before it looks
  /// at the ids, so a push that comes after the look finds the flag set.
  void wake()
  {
    if (myWaiting.load() && myWaiting.exchange(false))
      wakeAlways();
  }

  /// Wakes the loop whether or not it waits now (the stop, whose flag is
  /// no atomic the loop could test after marking its wait).
  void wakeAlways()
  {
    const std::uint64_t one = 1;
    ssize_t ret = ::write(myEventFD, &one, sizeof(one));
    (void)ret;
  }

  /// Marks the loop as about to wait; true when ids are waiting already (it
  /// should then not block).
  bool beginWait()
  {
    myWaiting.store(true);
    std::lock_guard<std::mutex> locker(myMutex);
    return !myIds.empty();
  }
  void endWait() { myWaiting.store(false); }

  void drain()
  {
    std::uint64_t value = 0;
    ssize_t ret = ::read(myEventFD, &value, sizeof(value));
    (void)ret;
  }

  /// Moves the ids pushed so far into ids.
  void take(std::vector<std::uint64_t> *ids)
  {
    ids->clear();
    std::lock_guard<std::mutex> locker(myMutex);
    ids->swap(myIds);
  }

private:
  int myEventFD;
  std::atomic<bool> myWaiting{false};
  std::mutex myMutex;
  std::vector<std::uint64_t> myIds;
};

/// What the manager installs in a client base: it queues the record's id,
/// once until the loop takes it, and wakes the loop. It takes no lock of
/// the client's, so the client may call it holding any of its own.
class OvQClientBaseManager::Notifier : public OvClientBase::ServiceNotifier
{
public:
  Notifier(std::shared_ptr<Wakeup> wakeup, std::uint64_t id)
    : myWakeup(std::move(wakeup)), myId(id)
  {
  }

  void serviceNeeded() override
  {
    if (tlsInService == this)
      return;
    if (myIsQueued.exchange(true))
      return;
    myWakeup->push(myId);
  }

  /// The loop took the id: the next request queues it again.
  void taken() { myIsQueued.store(false); }
  bool isQueued() const { return myIsQueued.load(); }

private:
  std::shared_ptr<Wakeup> myWakeup;
  std::uint64_t myId;
  std::atomic<bool> myIsQueued{false};
};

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
  : myClientMutex(true), myClock(std::move(clock)), myCurrentRobotId(std::move(currentRobotId)),
    myEpollFD(epoll_create1(EPOLL_CLOEXEC)), myWakeup(std::make_shared<Wakeup>())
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
  if (myEpollFD < 0 || myWakeup->fd() < 0)
  {
    OvLog::log(OvLog::Terse,
               "OvQClientBaseManager: could not make its epoll set (%s), servicing every "
               "connection every millisecond",
               std::strerror(errno));
  }
  else
  {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = WAKE_TOKEN;
    epoll_ctl(myEpollFD, EPOLL_CTL_ADD, myWakeup->fd(), &event);
  }
  myEvents.resize(16);
}

OvQClientBaseManager::~OvQClientBaseManager()
{
  stopAndJoin();
  myClientMutex.lock();
  for (ClientInfo *info : myClientList)
    delete info;
  myClientList.clear();
  myClientsById.clear();
  myClientsByClient.clear();
  myFdOwners.clear();
  myClientCount = 0;
  myCurrentInfo = nullptr;
  myClientMutex.unlock();
  if (myEpollFD >= 0)
    ::close(myEpollFD);
}

void OvQClientBaseManager::stopRunning()
{
  OvASyncTask::stopRunning();
  myWakeup->wakeAlways();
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
  const bool isAdded = myClientsByClient.count(client) == 0;
  if (isAdded)
  {
    ClientInfo *info = new ClientInfo(robotId, client, now());
    info->myId = myNextId++;
    info->myNotifier = std::make_shared<Notifier>(myWakeup, info->myId);
    myClientList.push_back(info);
    myClientsById[info->myId] = info;
    myClientsByClient[client] = info;
    client->setServiceNotifier(info->myNotifier);
    // The first pass services it and learns its sockets.
    info->myNotifier->serviceNeeded();
  }
  myClientCount = static_cast<int>(myClientList.size());
  myClientMutex.unlock();
  return isAdded;
}

bool OvQClientBaseManager::remClient(OvClientBase *client)
{
  myClientMutex.lock();
  bool isRemoved = false;
  auto found = myClientsByClient.find(client);
  if (found != myClientsByClient.end())
  {
    ClientInfo *info = found->second;
    myClientsByClient.erase(found);
    if (myCurrentInfo == info)
      myCurrentInfo = nullptr;
    // Returns once no call of the notifier is under way.
    if (client != nullptr)
      client->setServiceNotifier(nullptr);
    unwatch(info);
    myClientList.remove(info);
    myClientsById.erase(info->myId);
    delete info;
    isRemoved = true;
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

long long OvQClientBaseManager::steadyMicros()
{
  return static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count());
}

void *OvQClientBaseManager::runThread(void *)
{
  threadStarted();
  while (getRunning())
  {
    waitForWork();
    if (!getRunning())
      break;
    myClientMutex.lock();
    servicePass();
    myWaitMSecs = nextWaitMSecs();
    myClientMutex.unlock();
  }
  threadFinished();
  return nullptr;
}

void OvQClientBaseManager::waitForWork()
{
  myEventCount = 0;
  if (myEpollFD < 0)
  {
    // Without an epoll set every connection is serviced every pass.
    OvUtil::sleep(1);
    return;
  }
  int timeout = myWaitMSecs;
  if (myWakeup->beginWait() || !getRunning())
    timeout = 0;
  if (timeout < 0)
    ++myIdleWaits;
  int count = epoll_wait(myEpollFD, myEvents.data(), static_cast<int>(myEvents.size()), timeout);
  myWakeup->endWait();
  if (count < 0)
    count = 0;
  myEventCount = count;
}

void OvQClientBaseManager::servicePass()
{
  ++myPassTotal;
  const bool isPolling = myEpollFD < 0;

  // The ready records of this pass: sockets with events, clients that asked
  // for a service, and those whose time has come.
  myReady.clear();
  auto markReady = [this](ClientInfo *info) {
    if (!info->myIsReady)
    {
      info->myIsReady = true;
      myReady.push_back(info);
    }
  };
  for (int i = 0; i < myEventCount; ++i)
  {
    const std::uint64_t token = myEvents[i].data.u64;
    if (token == WAKE_TOKEN)
    {
      myWakeup->drain();
      continue;
    }
    auto found = myClientsById.find(token >> 1);
    if (found != myClientsById.end())
      markReady(found->second);
  }
  myWakeup->take(&myNoticeIds);
  for (std::uint64_t id : myNoticeIds)
  {
    auto found = myClientsById.find(id);
    if (found == myClientsById.end())
      continue;
    found->second->myNotifier->taken();
    markReady(found->second);
  }
  if (myTimedCount > 0 || isPolling)
  {
    const long long time = steadyMicros();
    for (ClientInfo *info : myClientList)
    {
      if (isPolling || info->myHasCycleCallbacks || (info->myDueAt >= 0 && info->myDueAt <= time))
        markReady(info);
    }
  }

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

  // Registration order, the current robot first.
  std::sort(myReady.begin(), myReady.end(),
            [this](const ClientInfo *a, const ClientInfo *b) {
              if ((a == myCurrentInfo) != (b == myCurrentInfo))
                return a == myCurrentInfo;
              return a->myId < b->myId;
            });

  // By index: a handler may remove a client (remClient nulls its entry).
  for (size_t i = 0; i < myReady.size(); ++i)
  {
    ClientInfo *info = myReady[i];
    if (info == nullptr)
      continue;
    info->myIsReady = false;
    if (info->myClient == nullptr)
      continue;
    if (info->myClient->wasStopped())
    {
      // Skipped, but its sockets leave the set until it runs again.
      syncWatch(info);
      continue;
    }
    const std::uint64_t id = info->myId;
    long long started = now();
    if (!serviceClient(info))
      continue;
    if (myCurrentInfo != nullptr)
    {
      if (info == myCurrentInfo)
      {
        myOtherServices = 0;
      }
      else if (++myOtherServices >= MAX_OTHER_SERVICES)
      {
        // The current robot is never starved by the others.
        ClientInfo *current = myCurrentInfo;
        if (!current->myClient->wasStopped() && isReadyNow(current))
          serviceClient(current);
        myOtherServices = 0;
      }
    }
    // The current robot's handler may have removed this one meanwhile.
    if (myClientsById.count(id) != 0)
      info->myLoopTime.add(static_cast<double>(now() - started));
  }
  myReady.clear();

  ++myPassCount;
  if (myClientList.size() < 2)
    myPassCount = 0;
  if (myPassCount > SLOW_CHECK_PASSES)
  {
    myPassCount = 0;
    checkSlowConnection();
  }

  // More descriptors than events room: the rest would wait a pass.
  const size_t wanted = 2 * myClientList.size() + 1;
  if (myEvents.size() < wanted)
    myEvents.resize(wanted);
}

bool OvQClientBaseManager::serviceClient(ClientInfo *info)
{
  const std::uint64_t id = info->myId;
  tlsInService = info->myNotifier.get();
  info->myClient->serviceOnce();
  tlsInService = nullptr;
  // A handler may have removed the client on this thread; ids are never
  // given again.
  const bool isRegistered = myClientsById.count(id) != 0;
  if (isRegistered)
    syncWatch(info);
  return isRegistered;
}

bool OvQClientBaseManager::isReadyNow(ClientInfo *info)
{
  if (myEpollFD < 0 || info->myHasCycleCallbacks || info->myNotifier->isQueued() ||
      (info->myDueAt >= 0 && info->myDueAt <= steadyMicros()))
    return true;
  struct pollfd fds[2];
  nfds_t count = 0;
  for (const Watch *watch : {&info->myTcp, &info->myUdp})
  {
    if (watch->fd < 0)
      continue;
    fds[count].fd = watch->fd;
    fds[count].events = static_cast<short>(((watch->events & EPOLLIN) != 0 ? POLLIN : 0) |
                                           ((watch->events & EPOLLOUT) != 0 ? POLLOUT : 0));
    fds[count].revents = 0;
    ++count;
  }
  return count > 0 && poll(fds, count, 0) > 0;
}

void OvQClientBaseManager::syncWatch(ClientInfo *info)
{
  const bool wasTimed = info->myDueAt >= 0 || info->myHasCycleCallbacks;
  OvClientBase::ServiceWatch watch;
  if (info->myClient != nullptr && !info->myClient->wasStopped())
    watch = info->myClient->getServiceWatch();
  const bool isNewGeneration = watch.socketGeneration != info->mySocketGeneration;
  info->mySocketGeneration = watch.socketGeneration;
  if (myEpollFD >= 0)
  {
    syncSocket(info, info->myTcp, 0, watch.tcpFD,
               EPOLLIN | (watch.tcpWrite ? static_cast<std::uint32_t>(EPOLLOUT) : 0u), isNewGeneration);
    syncSocket(info, info->myUdp, 1, watch.udpFD, EPOLLIN, isNewGeneration);
  }
  info->myHasCycleCallbacks = watch.hasCycleCallbacks;
  info->myDueAt = watch.dueMSecs < 0 ? -1 : steadyMicros() + 1000LL * watch.dueMSecs;
  const bool isTimed = info->myDueAt >= 0 || info->myHasCycleCallbacks;
  myTimedCount += (isTimed ? 1 : 0) - (wasTimed ? 1 : 0);
}

void OvQClientBaseManager::syncSocket(ClientInfo *info, Watch &watch, int slot, int fd,
                                      std::uint32_t events, bool isNewGeneration)
{
  // A new generation may have closed and opened sockets under the same
  // numbers: the registration is made again whatever the number.
  if (watch.fd >= 0 && (watch.fd != fd || isNewGeneration))
    dropSocket(info, watch);
  if (fd < 0)
    return;
  if (watch.fd == fd && watch.events == events)
    return;

  epoll_event event{};
  event.events = events;
  event.data.u64 = (info->myId << 1) | static_cast<std::uint64_t>(slot);
  if (watch.fd == fd)
  {
    if (epoll_ctl(myEpollFD, EPOLL_CTL_MOD, fd, &event) == 0)
      watch.events = events;
    return;
  }

  // Another socket may still be noted under this number (it was closed and
  // the number given out again, to another client or to this client's other
  // socket): the number is this socket's now.
  auto owner = myFdOwners.find(fd);
  if (owner != myFdOwners.end())
  {
    ClientInfo *previous = owner->second;
    for (Watch *stale : {&previous->myTcp, &previous->myUdp})
    {
      if (stale != &watch && stale->fd == fd)
      {
        stale->fd = -1;
        stale->events = 0;
      }
    }
  }
  int ret = epoll_ctl(myEpollFD, EPOLL_CTL_ADD, fd, &event);
  if (ret != 0 && errno == EEXIST)
    ret = epoll_ctl(myEpollFD, EPOLL_CTL_MOD, fd, &event);
  if (ret != 0)
  {
    // Closed meanwhile: the state change that closed it brings a new sync.
    if (owner != myFdOwners.end())
      myFdOwners.erase(owner);
    return;
  }
  myFdOwners[fd] = info;
  watch.fd = fd;
  watch.events = events;
}

void OvQClientBaseManager::dropSocket(ClientInfo *info, Watch &watch)
{
  auto owner = myFdOwners.find(watch.fd);
  if (owner != myFdOwners.end() && owner->second == info)
  {
    // A closed socket has left the set by itself; the number may already be
    // another socket's, not yet registered, which this does not touch.
    epoll_ctl(myEpollFD, EPOLL_CTL_DEL, watch.fd, nullptr);
    myFdOwners.erase(owner);
  }
  watch.fd = -1;
  watch.events = 0;
}

void OvQClientBaseManager::unwatch(ClientInfo *info)
{
  if (myEpollFD >= 0)
  {
    dropSocket(info, info->myTcp);
    dropSocket(info, info->myUdp);
  }
  if (info->myDueAt >= 0 || info->myHasCycleCallbacks)
    --myTimedCount;
  info->myDueAt = -1;
  info->myHasCycleCallbacks = false;
  if (info->myIsReady)
  {
    // Only a handler on the loop thread removes a client during a pass.
    info->myIsReady = false;
    std::replace(myReady.begin(), myReady.end(), info, static_cast<ClientInfo *>(nullptr));
  }
}

int OvQClientBaseManager::nextWaitMSecs()
{
  if (myTimedCount <= 0)
    return -1;
  long long dueAt = -1;
  bool hasCycle = false;
  for (ClientInfo *info : myClientList)
  {
    if (info->myHasCycleCallbacks)
      hasCycle = true;
    else if (info->myDueAt >= 0 && (dueAt < 0 || info->myDueAt < dueAt))
      dueAt = info->myDueAt;
  }
  const long long time = steadyMicros();
  if (hasCycle && (dueAt < 0 || dueAt > time + CYCLE_MICROS))
    dueAt = time + CYCLE_MICROS;
  if (dueAt < 0)
    return -1;
  if (dueAt <= time)
    return 0;
  // Rounded up, so that the record is due when the wait ends.
  return static_cast<int>((dueAt - time + 999) / 1000);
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
  // Comparisons with an average that holds no value fail. A connection
  // is slow only when its loop time is long in itself too: averages near
  // zero (loopback, an idle robot) say nothing about the link.
  if (slowest == nullptr || myCurrentInfo == nullptr || slowest == myCurrentInfo ||
      !(slowestAverage > 2 * currentAverage) || !(slowestAverage >= SLOW_FLOOR_MSECS))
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
