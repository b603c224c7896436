#ifndef OVQCLIENTBASEMANAGER_H
#define OVQCLIENTBASEMANAGER_H

#include "OvASyncTask.h"
#include "OvMutex.h"
#include "OvRunningAverage.h"

#include <sys/epoll.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

class OvClientBase;

/// The one client loop shared by the robot connections that do not run
/// their own thread (every connection but a central server's).
///
/// Its thread waits in one epoll set over the TCP and UDP sockets of every
/// registered client base, and services only the connections that have
/// something to do: a readable socket, a send queue the socket now takes,
/// a packet queued or a disconnect asked for by another thread, a change of
/// state, a disconnect's grace period run out. A connection with cycle
/// callbacks is serviced on every pass, at least once a millisecond. With
/// nothing to do the thread sleeps in the kernel.
///
/// Order: each pass services every ready connection once, the current
/// robot's first and the others in registration order. The current robot's
/// connection is also serviced again, when it is ready, whenever eight
/// services of other connections have followed its last one. A connection
/// whose loop time stays above twice the current robot's, and is long in
/// itself (SLOW_FLOOR_MSECS), is reported once in the log, on its third
/// strike.
///
/// Sockets come and go with a connection (connect, loss, close, a new
/// connect): after every service of a client base, and whenever it says it
/// needs one, the loop brings its part of the epoll set up to date. The set
/// is keyed by the client's record, never by the bare descriptor, so a
/// descriptor number used again by another connection never reaches the
/// wrong client.
///
/// Threads and locks: the loop holds myClientMutex for a whole pass (never
/// while it waits), so addClient and remClient (GUI thread) wait for the
/// pass to end; after remClient returns the loop never touches that client
/// base again. The client bases are not owned.
class OvQClientBaseManager : public OvASyncTask
{
public:
  /// Milliseconds of a monotonic clock.
  typedef std::function<long long()> Clock;
  /// The id of the robot the operator looks at; 0 for none.
  typedef std::function<int()> CurrentRobotIdSource;

  /// The shared manager, made and started on first use.
  static OvQClientBaseManager *getIt();
  /// Stops the shared manager's thread and waits for it to end, when the
  /// manager was ever made; does nothing otherwise. The manager itself
  /// stays: getIt() still returns it, with its loop no longer running.
  static void stopIt();

  /// A manager whose thread is not started yet (runAsync starts it). The
  /// clock (which times the services for the slow-connection check) and
  /// the current robot come from the system clock and the environment
  /// unless given.
  explicit OvQClientBaseManager(Clock clock = Clock(),
                                CurrentRobotIdSource currentRobotId = CurrentRobotIdSource());
  /// Stops and joins the thread when it runs, then frees the records. The
  /// client bases still registered are not touched.
  ~OvQClientBaseManager() override;

  OvQClientBaseManager(const OvQClientBaseManager &) = delete;
  OvQClientBaseManager &operator=(const OvQClientBaseManager &) = delete;

  /// Registers a client base for the robot; false, changing nothing, when it
  /// is registered already. The loop services it once soon after.
  virtual bool addClient(int robotId, OvClientBase *client);
  /// Forgets a client base; false when it was not registered.
  virtual bool remClient(OvClientBase *client);

  /// Number of registered client bases.
  int getClientCount();

  /// Ends the loop at its next running test, waking it when it waits.
  void stopRunning() override;
  /// Stops the loop at its next running test and waits for the thread to
  /// end; safe to call more than once, never from the loop itself.
  void stopAndJoin();

  void *runThread(void *arg) override;

  /// Passes the loop has made since it started (one pass after each wait).
  long long getPassCount() const { return myPassTotal.load(); }
  /// Waits the loop has begun without a time limit: with nothing to do it
  /// blocks until a socket, another thread or a new client wakes it.
  long long getIdleWaitCount() const { return myIdleWaits.load(); }

  /// Passes between two slow-connection checks (a check runs on the pass
  /// after this many).
  static constexpr int SLOW_CHECK_PASSES = 100;
  /// Services of other connections allowed between two of the current one.
  static constexpr int MAX_OTHER_SERVICES = 8;
  /// The average loop time (ms) below which no connection counts as slow,
  /// however it compares with the current one: services take well under a
  /// millisecond, and two averages near zero differ by any factor.
  static constexpr double SLOW_FLOOR_MSECS = 5.0;

protected:
  class Wakeup;
  class Notifier;

  /// One socket of a client as the epoll set holds it.
  struct Watch
  {
    int fd = -1;
    std::uint32_t events = 0;
  };

  struct ClientInfo
  {
    ClientInfo(int robotId, OvClientBase *client, long long now)
      : myRobotId(robotId), myClient(client), myLoopTime(100), myLastSlowTime(now)
    {
    }
    int myRobotId;
    OvClientBase *myClient;
    OvRunningAverage myLoopTime; // milliseconds
    int mySlowCount = 0;
    long long myLastSlowTime;
    bool myIsWarned = false;

    /// Registration number: the key of the epoll set and of the notices,
    /// and the order of the passes.
    std::uint64_t myId = 0;
    std::shared_ptr<Notifier> myNotifier;
    Watch myTcp;
    Watch myUdp;
    unsigned int mySocketGeneration = 0;
    /// Microseconds of the loop's clock at which the client needs a service
    /// whatever its sockets do; -1 for never.
    long long myDueAt = -1;
    bool myHasCycleCallbacks = false;
    /// Set while the record is on this pass's list.
    bool myIsReady = false;
  };

  /// Waits (without the lock) until there is something to do or the
  /// timeout runs out, keeping the epoll events for the next pass.
  void waitForWork();
  /// One pass over the ready connections, with the slow check when it is
  /// due; the caller holds myClientMutex.
  void servicePass();
  /// Services one client base and brings its watch up to date; false when
  /// the service removed it (the record is gone).
  bool serviceClient(ClientInfo *info);
  /// Whether the current robot's connection has anything to do now.
  bool isReadyNow(ClientInfo *info);
  /// Brings the client's part of the epoll set and its due time up to date
  /// with what the client base needs now.
  void syncWatch(ClientInfo *info);
  void syncSocket(ClientInfo *info, Watch &watch, int slot, int fd, std::uint32_t events,
                  bool isNewGeneration);
  void dropSocket(ClientInfo *info, Watch &watch);
  /// Drops a record's sockets from the epoll set and forgets its notices.
  void unwatch(ClientInfo *info);
  /// The wait of the next pass in milliseconds, -1 for none.
  int nextWaitMSecs();
  void checkSlowConnection();
  long long now() const;
  static long long steadyMicros();

  OvMutex myClientMutex;
  std::list<ClientInfo *> myClientList;
  int myClientCount = 0;
  ClientInfo *myCurrentInfo = nullptr;

  Clock myClock;
  CurrentRobotIdSource myCurrentRobotId;
  // Kept by the loop across passes.
  int myPassCount = 0;
  int myOtherServices = 0;
  // Guards the join against a second caller.
  OvMutex myJoinMutex;
  bool myIsJoined = false;

  // The epoll set and what the loop keeps for it, under myClientMutex.
  int myEpollFD = -1;
  std::shared_ptr<Wakeup> myWakeup;
  std::uint64_t myNextId = 1;
  std::unordered_map<std::uint64_t, ClientInfo *> myClientsById;
  /// The record of each client: adding and removing one does not walk the
  /// list, which a large fleet makes long.
  std::unordered_map<const OvClientBase *, ClientInfo *> myClientsByClient;
  /// Which record a descriptor is registered for.
  std::unordered_map<int, ClientInfo *> myFdOwners;
  /// Records with a due time or cycle callbacks.
  int myTimedCount = 0;
  // The loop thread's own.
  std::vector<epoll_event> myEvents;
  int myEventCount = 0;
  int myWaitMSecs = -1;
  std::vector<ClientInfo *> myReady;
  std::vector<std::uint64_t> myNoticeIds;

  std::atomic<long long> myPassTotal{0};
  std::atomic<long long> myIdleWaits{0};
};

#endif // OVQCLIENTBASEMANAGER_H
