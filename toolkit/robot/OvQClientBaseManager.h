#ifndef OVQCLIENTBASEMANAGER_H
#define OVQCLIENTBASEMANAGER_H

#include "OvASyncTask.h"
#include "OvMutex.h"
#include "OvRunningAverage.h"

#include <functional>
#include <list>

class OvClientBase;

/// The one client loop shared by the robot connections that do not run
/// their own thread (every connection but a central server's).
///
/// Its thread services each registered client base in turn, so every packet
/// handler of those connections runs on this thread. Two rules shape the
/// loop: the current robot's connection is serviced again whenever eight
/// services of other connections have followed its last one, and a
/// connection whose loop time stays above twice the current robot's is
/// reported once in the log, on its third strike.
///
/// Threads and locks: the loop holds myClientMutex for a whole pass, so
/// addClient and remClient (GUI thread) wait for the pass to end; after
/// remClient returns the loop never touches that client base again. The
/// client bases are not owned.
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
  /// clock and the current robot come from the system clock and the
  /// environment unless given.
  explicit OvQClientBaseManager(Clock clock = Clock(),
                                CurrentRobotIdSource currentRobotId = CurrentRobotIdSource());
  /// Stops and joins the thread when it runs, then frees the records.
  ~OvQClientBaseManager() override;

  OvQClientBaseManager(const OvQClientBaseManager &) = delete;
  OvQClientBaseManager &operator=(const OvQClientBaseManager &) = delete;

  /// Registers a client base for the robot; false, changing nothing, when it
  /// is registered already.
  virtual bool addClient(int robotId, OvClientBase *client);
  /// Forgets a client base; false when it was not registered.
  virtual bool remClient(OvClientBase *client);

  /// Number of registered client bases.
  int getClientCount();

  /// Stops the loop at its next running test and waits for the thread to
  /// end; safe to call more than once, never from the loop itself.
  void stopAndJoin();

  void *runThread(void *arg) override;

  /// Passes between two slow-connection checks (a check runs on the pass
  /// after this many).
  static constexpr int SLOW_CHECK_PASSES = 100;
  /// Services of other connections allowed between two of the current one.
  static constexpr int MAX_OTHER_SERVICES = 8;

protected:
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
  };

  /// One pass over the registered connections, with the slow check when
  /// it is due; the caller holds myClientMutex.
  void servicePass();
  void checkSlowConnection();
  long long now() const;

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
};

#endif // OVQCLIENTBASEMANAGER_H
