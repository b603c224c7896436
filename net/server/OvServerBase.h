#ifndef OVSERVERBASE_H
#define OVSERVERBASE_H

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "OvASyncTask.h"
#include "OvFunctor.h"
#include "OvLog.h"
#include "OvMutex.h"
#include "OvNetPacketReceiverUdp.h"
#include "OvServerClientIdentifier.h"
#include "OvServerData.h"
#include "OvServerServiceRequests.h"
#include "OvSocket.h"

class OvNetPacket;
class OvServerClient;
class OvServerUserInfo;

/// The server side of the packet protocol: one TCP port and, unless it runs
/// TCP-only, one UDP port; a registry of named data that clients receive as
/// their data list; one OvServerClient per accepted connection.
///
/// Threads. The server thread (runAsync, or a caller of run or serviceOnce)
/// does all TCP work of every connection, the UDP dispatch, the repeating
/// requests and the cycle callbacks. The slow/idle thread answers the
/// commands flagged "SLOW_PACKET", and "IDLE_PACKET" ones while the robot is
/// idle, and runs the idle single-shot callbacks. Any thread may register
/// data, broadcast and change the login settings.
///
/// Both threads sleep while they have nothing to do. The server thread
/// waits until a socket is ready, a repeating request is due or another
/// thread gives it work (a queued packet, a new connection, an idle
/// callback, a stop), and passes every 1 ms only while something needs every
/// pass (waitForWork). The slow/idle thread passes every 1 ms while a
/// connection holds slow or idle packets or an idle callback waits, and
/// otherwise until the server thread hands it such work.
///
/// The client list changes only on the server thread, under myClientsMutex,
/// and only when the server thread can take myProcessingSlowIdleMutex
/// without waiting; so the server thread walks it without the clients
/// mutex, the slow/idle thread walks it under the slow/idle mutex, and every
/// other thread takes the clients mutex.
///
/// Lock order: myServiceMutex, then myProcessingSlowIdleMutex, then
/// myClientsMutex, then myAddListMutex or myRemoveSetMutex, then myDataMutex.
/// The list of connections asking for service has a lock of its own that is
/// taken last and never held while another is taken.
/// myIdleCallbacksMutex is taken with nothing else held but the slow/idle
/// mutex and released while an idle callback runs, which may add more.
/// myCycleCallbacksMutex is held while the cycle callbacks run (it is
/// recursive: they may add and remove callbacks) and may be taken under any
/// other lock to register one; so a cycle callback only tries the locks
/// under which its owner registers it (as the map changer does).
///
/// The data registry is guarded by myDataMutex. Connections look commands up
/// through the pointers given to them (the registry and that mutex) and
/// release the mutex before running a handler. Records are only ever added
/// while the server is open; close deletes them after every connection is
/// gone, so a record a connection found stays valid while it is served.
class OvServerBase : public OvASyncTask
{
public:
  /// The registry: command number to record, ascending (the data list's
  /// order). Guarded by the data mutex (getDataMutex).
  typedef std::map<unsigned int, OvServerData *> DataMap;
  /// What a connection is given to send its UDP packets with.
  typedef OvRetFunctor2<bool, OvNetPacket *, struct sockaddr_in *> SendUdpFunctor;

  enum
  {
    /// Buffer size of every packet the server builds.
    PACKET_BUFFER_SIZE = 32005
  };

  OvServerBase(bool addToGlobalExitCallbacks = true,
               const char *serverName = "OvServer",
               bool addBackupTimeoutToConfig = true,
               const char *backupTimeoutName = "ServerBackupTimeout",
               const char *backupTimeoutDesc =
                   "Minutes a client's outgoing packets may stay backed up "
                   "before the client is dropped; negative for never",
               bool masterServer = false, bool slaveServer = false,
               bool logPasswordFailureVerbosely = false,
               bool allowSlowPackets = true, bool allowIdlePackets = true);
  /// Stops and joins the server thread started by runAsync (a caller of
  /// run must have returned) and the slow/idle thread, closes the server and
  /// frees the registry. The registered callbacks are not called.
  ~OvServerBase() override;

  OvServerBase(const OvServerBase &) = delete;
  OvServerBase &operator=(const OvServerBase &) = delete;

  // --- Opening, running, closing -------------------------------------------

  /// Opens the TCP port (0 for any free one, see getTcpPort) on openOnIP (null
  /// for every address) and, unless tcpOnly, the first free UDP port from
  /// the TCP port up. False when a socket cannot be opened.
  bool open(unsigned int port, const char *openOnIP = nullptr,
            bool tcpOnly = false);
  /// Tells every connection the server shuts down, drops them all, closes
  /// the sockets and empties the registry.
  void close();
  /// One pass of the service cycle. After waitForActivity it serves only the
  /// connections found ready (and reads the listening or UDP socket only
  /// when found ready), those that a packet was queued for or whose state
  /// changed, and those due: with a repeating request due, or busy (a
  /// handshake, a disconnect, slow or idle work, bytes not yet sent); an
  /// idle connection costs it nothing. Called on its own it serves every
  /// connection.
  void serviceOnce();
  /// Waits up to mSecs (no limit when negative) for data on any connection,
  /// a new connection or a datagram, or for another thread to ask for
  /// service, and notes which are ready for the next serviceOnce. Returns at
  /// once when something is ready: true when something was found ready,
  /// false when the wait ran its interval out (or could not wait). Server
  /// thread only.
  bool waitForActivity(int mSecs);
  /// waitForActivity for as long as the next pass has nothing to do: until
  /// the earliest time a connection is due, without a limit when none is,
  /// or the loop interval (1 ms) while something needs every pass (a cycle
  /// callback, a connection that is busy or held back, connections waiting
  /// to join or leave the list). Other threads that give the server work
  /// (a queued packet, a new connection, a stop) end the wait. Server thread
  /// only; runThread waits with it.
  bool waitForWork();
  /// The limit of the wait under way or the last one, in ms: -1 for none
  /// (0 before the first wait).
  int getLastWaitMSecs() const { return myLastWaitMSecs.load(); }

  void *runThread(void *arg) override;
  void run() override;
  void runAsync() override;
  /// Also ends the server thread's wait.
  void stopRunning() override;

  bool isOpen();

  // --- Data registry -------------------------------------------------------

  /// Registers data under the next free command number: automatic numbers
  /// count up and pass over numbers that explicit registrations hold.
  bool addData(const char *name, const char *description,
               OvServerData::Handler *functor, const char *argumentDescription,
               const char *returnDescription, const char *commandGroup = nullptr,
               const char *dataFlags = nullptr);
  /// Registers data; advancedCommandNumber 0 takes the next free number.
  bool addData(const char *name, const char *description,
               OvServerData::Handler *functor, const char *argumentDescription,
               const char *returnDescription, const char *commandGroup,
               const char *dataFlags, unsigned int advancedCommandNumber,
               OvServerData::RequestChangedFunctor *requestChangedFunctor,
               OvServerData::Handler *requestOnceFunctor);

  /// The command number of the data, 0 when there is none by that name.
  unsigned int findCommandFromName(const char *name);
  bool dataHasFlag(const char *name, const char *dataFlag);
  bool dataHasFlagByCommand(unsigned int command, const char *dataFlag);
  /// Flags added to every data registered afterwards; null as empty.
  void setAdditionalDataFlags(const char *additionalDataFlags);
  void setGroupDescription(const char *commandGroup, const char *description);

  void logCommandGroups();
  void logCommandGroupsToFile(const char *fileName);
  void logGroupDescriptions();
  void logGroupDescriptionsToFile(const char *fileName);

  /// The registry and its lock, for the connections this server makes.
  DataMap *getDataMap() { return &myDataMap; }
  OvMutex *getDataMutex() { return &myDataMutex; }

  // --- Broadcasting ----------------------------------------------------------
  // The packet may be null (an empty one is sent). A packet reaches only the
  // connections that have a repeating request for its command.

  bool broadcastPacketTcp(OvNetPacket *packet, const char *name);
  bool broadcastPacketTcpToMatching(OvNetPacket *packet, const char *name,
                                    OvServerClientIdentifier identifier,
                                    bool matchConnectionID = false);
  bool broadcastPacketTcpByCommand(OvNetPacket *packet, unsigned int command);
  bool broadcastPacketUdp(OvNetPacket *packet, const char *name);
  bool broadcastPacketUdpToMatching(OvNetPacket *packet, const char *name,
                                    OvServerClientIdentifier identifier,
                                    bool matchConnectionID = false);
  bool broadcastPacketUdpByCommand(OvNetPacket *packet, unsigned int command);

  bool broadcastPacketTcpWithExclusion(
      OvNetPacket *packet, const char *name, OvServerClient *excludeClient,
      bool match = false,
      OvServerClientIdentifier identifier = OvServerClientIdentifier(),
      bool matchConnectionID = false);
  bool broadcastPacketTcpByCommandWithExclusion(
      OvNetPacket *packet, unsigned int command, OvServerClient *excludeClient,
      bool match = false,
      OvServerClientIdentifier identifier = OvServerClientIdentifier(),
      bool matchConnectionID = false);
  bool broadcastPacketUdpWithExclusion(
      OvNetPacket *packet, const char *name, OvServerClient *excludeClient,
      bool match = false,
      OvServerClientIdentifier identifier = OvServerClientIdentifier(),
      bool matchConnectionID = false);
  bool broadcastPacketUdpByCommandWithExclusion(
      OvNetPacket *packet, unsigned int command, OvServerClient *excludeClient,
      bool match = false,
      OvServerClientIdentifier identifier = OvServerClientIdentifier(),
      bool matchConnectionID = false);

  // --- Connections -------------------------------------------------------------

  /// A connection from a socket that another part of the program connected
  /// or accepted (its descriptor is taken over), with no seed text. With
  /// overrideRejecting the connection is never refused for a central server.
  /// Null when no unique key could be drawn.
  OvServerClient *makeNewClientFromSocket(OvSocket *socket,
                                          bool overrideRejecting);
  /// Connections counted by the last cycle.
  int getNumClients();
  int getMostClients();
  /// Drops every connection whose identifier holds the id.
  void closeConnectionID(std::uint32_t connectionID);
  void logConnections(const char *prefix = "");

  /// Run at the end of every cycle, in the order added; not owned.
  void addCycleCallback(OvFunctor *functor);
  void remCycleCallback(OvFunctor *functor);
  /// Run on the server thread for each connection just before it is deleted.
  void addClientRemovedCallback(OvFunctor1<OvServerClient *> *functor);
  void remClientRemovedCallback(OvFunctor1<OvServerClient *> *functor);

  /// Shortest interval (ms) any connection asked for the command, -1 when
  /// connections only asked for changes, -2 when none asked. internalCall:
  /// the caller is the server thread (or holds the clients mutex).
  long getFrequency(unsigned int command, bool internalCall = false);

  /// Minutes a connection's send queue may stay backed up; negative: never.
  void setBackupTimeout(double timeoutInMins);
  /// The configuration's process-file callback: passes the backup timeout on.
  bool processFile();

  void logTracking(bool terse);
  void resetTracking();

  void setDebugLogging(bool debugLogging = false);
  bool getDebugLogging();
  /// Normal with debug logging, Verbose without.
  OvLog::LogLevel getVerboseLogLevel() { return myVerboseLogLevel; }

  // --- Login ----------------------------------------------------------------

  /// Reads a user information file into a fresh object. On success it
  /// replaces the current information (connections made earlier keep the one
  /// they hold); a file that asks not to be used leaves the server without
  /// user information. A failed read keeps the current information, or, when
  /// the server had none, leaves an empty one that refuses every login until
  /// a good file is loaded: a failed load never opens the server.
  bool loadUserInfo(const char *fileName, const char *baseDirectory = "");
  /// Shares the object with the server and every connection made from now
  /// on; null removes the login check. The object must not be read into
  /// again while it is shared.
  void setUserInfo(std::shared_ptr<const OvServerUserInfo> userInfo);
  std::shared_ptr<const OvServerUserInfo> getUserInfo();
  void logUserInfo();
  /// Text mixed into the login digest; null or empty clears it. Never logged.
  void setServerKey(const char *serverKey);
  /// Refuses every later connection (but override-rejecting ones) with
  /// reason 2 and the central server's address.
  void rejectForCentralServer(const char *centralServer);

  // --- UDP and addresses ------------------------------------------------------

  /// The UDP receiver's callback.
  void processPacket(OvNetPacket *packet, struct sockaddr_in *sin);
  /// Sends the whole packet as one datagram from the UDP socket.
  bool sendUdp(OvNetPacket *packet, struct sockaddr_in *sin);

  unsigned int getTcpPort();
  unsigned int getUdpPort();
  /// Null when the server listens on every address.
  const char *getOpenOnIP();
  const char *getServerName() { return myServerName.c_str(); }
  const char *getLogPrefix() { return myLogPrefix.c_str(); }

  // --- Slow and idle work -------------------------------------------------------

  bool hasSlowPackets() { return myHaveSlowPackets; }
  bool hasIdlePackets() { return myHaveIdlePackets; }
  bool hasIdleCallbacks() { return myIdleCallbacksPending; }
  bool getAllowIdlePackets() { return myAllowIdlePackets; }
  bool getAllowSlowPackets() { return myAllowSlowPackets; }
  /// Idle callbacks pending, or a connection holding idle packets at the last
  /// cycle.
  bool idleProcessingPending();
  /// Queues a functor to run once on the slow/idle thread when the robot is
  /// next idle; false (nothing queued) when idle packets are not allowed.
  bool addIdleSingleShotCallback(OvFunctor *functor);

  /// The hook of the server modes: a functor giving the whole seconds since
  /// the active mode's last activity, -1 when no mode is active. Without one
  /// the robot always counts as idle. Not owned.
  void setActivityTimeSecSinceFunctor(OvRetFunctor<int> *functor);

  // --- Built-in requests ----------------------------------------------------------

  void identGetConnectionID(OvServerClient *client, OvNetPacket *packet);
  void identSetConnectionID(OvServerClient *client, OvNetPacket *packet);
  void identSetSelfIdentifier(OvServerClient *client, OvNetPacket *packet);
  void identSetHereGoal(OvServerClient *client, OvNetPacket *packet);
  void netIdleProcessingPending(OvServerClient *client, OvNetPacket *packet);

  /// The second thread of the server.
  class SlowIdleThread : public OvASyncTask
  {
  public:
    /// Names the thread and starts it at once.
    explicit SlowIdleThread(OvServerBase *serverBase);
    ~SlowIdleThread() override;
    void *runThread(void *arg) override;
    /// Also ends the thread's wait for work.
    void stopRunning() override;

  protected:
    OvServerBase *myServerBase;
  };

protected:
  friend class SlowIdleThread;

  /// Makes a connection from an accepted socket and queues it for the client
  /// list; null (socket closed) when no unique key could be drawn.
  OvServerClient *makeNewClient(OvSocket *socket, bool noSeed,
                                bool overrideRejecting);
  /// One pass of the slow/idle thread.
  void slowIdleCallback();
  /// After a pass of the slow/idle thread: the loop interval while the
  /// thread has work (slow or idle packets, idle callbacks), else until
  /// wakeSlowIdleThread or the thread is stopped.
  void waitForSlowIdleWork(OvThread *thread);
  /// Whether the slow/idle thread has work; it holds no lock of the server.
  bool slowIdleWorkPending();
  /// Ends the slow/idle thread's wait for work; any thread.
  void wakeSlowIdleThread();
  /// Ends the waits of both threads, so that they look at what changed.
  void wakeThreads();
  /// The limit of the server thread's next wait (see waitForWork); called
  /// with the wait announced to myServiceRequests and no lock of the server
  /// held (it takes myServiceMutex to read the due times).
  int nextWaitMSecs();
  /// waitForActivity and waitForWork: mSecs, or with untilDue the limit
  /// that nextWaitMSecs finds.
  bool waitForReady(int mSecs, bool untilDue);
  /// Seconds since the active mode's activity; -1 without one.
  int getActivityTimeSecSince();
  /// Moves the add list into the client list; the caller holds the slow/idle
  /// mutex.
  void moveAddedClients();
  /// Deletes the connections of the remove set; the caller holds the
  /// slow/idle mutex.
  void removeDeadClients();
  /// Marks a connection dead and queues it for removal.
  void queueForRemoval(OvServerClient *client);
  void stopSlowIdleThread();
  /// Registers the exit functor with the library's exit callbacks, and the
  /// backup timeout with the library configuration.
  void addToExitCallbacks();
  void addToConfig(const char *name, const char *description);
  /// Cuts the library's hooks off from this server.
  void detachLibraryHooks();
  /// The broadcast core shared by the TCP and UDP forms.
  bool broadcastByCommand(OvNetPacket *packet, unsigned int command,
                          OvServerClient *excludeClient, bool match,
                          const OvServerClientIdentifier &identifier,
                          bool matchConnectionID, bool tcp);
  bool broadcastByName(OvNetPacket *packet, const char *name,
                       OvServerClient *excludeClient, bool match,
                       const OvServerClientIdentifier &identifier,
                       bool matchConnectionID, bool tcp);
  /// A 32-bit value from the system's random source.
  static std::uint32_t randomValue();
  /// The listing lines of logCommandGroups, to the file or the log.
  void writeCommandGroups(FILE *file);
  void writeGroupDescriptions(FILE *file);

  std::string myServerName;
  std::string myLogPrefix;
  OvMutex myDataMutex;
  OvMutex myClientsMutex;
  OvMutex myCycleCallbacksMutex;
  // Held by every service pass and by close, so that close from another
  // thread never deletes connections while the server thread serves them,
  // and by the server thread while it reads the due times for its wait.
  OvMutex myServiceMutex;
  bool myTcpOnly;
  bool myDebugLogging;
  OvLog::LogLevel myVerboseLogLevel;
  unsigned int myTcpPort;
  unsigned int myUdpPort;
  std::string myOpenOnIP;
  DataMap myDataMap;
  std::map<std::string, std::string> myGroupDescription;
  int myRejecting;
  std::string myRejectingString;
  double myBackupTimeout;
  unsigned int myNextDataNumber;
  std::string myAdditionalDataFlags;
  std::atomic<bool> myOpened;
  std::list<OvServerClient *> myClients;
  OvNetPacketReceiverUdp myUdpReceiver;
  OvFunctor2C<OvServerBase, OvNetPacket *, struct sockaddr_in *> myProcessPacketCB;
  OvRetFunctor2C<bool, OvServerBase, OvNetPacket *, struct sockaddr_in *> mySendUdpCB;
  OvSocket myTcpSocket;
  OvSocket myUdpSocket;
  std::list<OvFunctor *> myCycleCallbacks;
  std::list<OvFunctor1<OvServerClient *> *> myClientRemovedCallbacks;
  std::uint32_t myConnectionNumber;
  OvSocket myAcceptingSocket;
  std::atomic<int> myMostClients;
  std::atomic<int> myNumClients;
  int myLoopMSecs;
  // Server thread only: runThread's loop is under way, so a stop ends waits.
  bool myInRunThread;
  std::atomic<int> myLastWaitMSecs;
  // Readiness, server thread only. The epoll set holds the listening and UDP
  // sockets and each listed connection's socket (its data pointer is the
  // connection, compared only, never followed). myReadyKnown says whether
  // the next pass may go by the ready lists of the last wait.
  void watchClient(OvServerClient *client);
  void unwatchClient(OvServerClient *client);
  /// Takes a connection that holds back its reads out of the readiness set,
  /// so that its unread bytes do not end every wait, and puts it back once it
  /// reads again. Meanwhile it is served on every pass: it holds slow or
  /// idle packets, which make it due.
  void updateReadWatch(OvServerClient *client);
  bool isClientReady(OvServerClient *client) const;
  int myEpollFD;
  bool myReadyKnown;
  bool myListenerReady;
  bool myUdpReady;
  std::vector<OvServerClient *> myReadyClients;
  // Counts the closes; a pass ignores what a wait found ready when a close
  // came in between, since the connections it found may be gone.
  std::atomic<unsigned int> myCloseCount;
  unsigned int myReadyCloseCount;
  // Which connections a pass serves: changed by a pass and by close, both
  // under myServiceMutex, and read outside a pass only under it. A pass after a
  // wait serves the ready connections, those that asked for service (a
  // packet queued for them, a changed state) and those whose due time came
  // (a repeating request, or every pass while one is busy: see
  // OvServerClient::nextServiceDue); an idle connection costs a pass
  // nothing. Each listed connection gets a rising order number, so a pass
  // serves them in list order.
  typedef std::map<std::pair<std::int64_t, std::uint64_t>, OvServerClient *> DueMap;
  /// Puts the connection's due time, as it stands after it was served, in
  /// myDueClients in place of the old one.
  void scheduleClient(OvServerClient *client);
  /// Enters the connection at due, or nowhere for SERVICE_NOT_DUE.
  void scheduleAt(OvServerClient *client, std::int64_t due);
  void unscheduleClient(OvServerClient *client);
  /// Before a connection is deleted: out of every list of this bookkeeping.
  void forgetClient(OvServerClient *client);
  /// Moves the connections due by nowKey out of myDueClients into out.
  void takeDueClients(std::int64_t nowKey, std::vector<OvServerClient *> *out);
  OvServerServiceRequests myServiceRequests;
  DueMap myDueClients;
  std::vector<OvServerClient *> myPassClients;
  std::uint64_t myNextServiceOrder;
  OvMutex myAddListMutex;
  std::list<OvServerClient *> myAddList;
  OvMutex myRemoveSetMutex;
  std::set<OvServerClient *> myRemoveSet;
  std::shared_ptr<const OvServerUserInfo> myUserInfo;
  bool myLogPasswordFailureVerbosely;
  std::string myServerKey;
  OvFunctorC<OvServerBase> myServerBaseExitCB;
  OvRetFunctor2C<long, OvServerBase, unsigned int, bool> myGetFrequencyCB;
  OvRetFunctorC<bool, OvServerBase> myProcessFileCB;
  // What the library's exit callbacks and configuration hold of this server;
  // it outlives the server (they offer no way to take an entry back) and is
  // cut off from it by the destructor. Null when neither was asked for.
  class LibraryHooks;
  LibraryHooks *myLibraryHooks;
  OvFunctor2C<OvServerBase, OvServerClient *, OvNetPacket *> myIdentGetConnectionIDCB;
  OvFunctor2C<OvServerBase, OvServerClient *, OvNetPacket *> myIdentSetConnectionIDCB;
  OvFunctor2C<OvServerBase, OvServerClient *, OvNetPacket *> myIdentSetSelfIdentifierCB;
  OvFunctor2C<OvServerBase, OvServerClient *, OvNetPacket *> myIdentSetHereGoalCB;
  OvFunctor2C<OvServerBase, OvServerClient *, OvNetPacket *> myIdleProcessingPendingCB;
  bool myAllowSlowPackets;
  bool myAllowIdlePackets;
  OvMutex myProcessingSlowIdleMutex;
  std::unique_ptr<SlowIdleThread> mySlowIdleThread;
  std::atomic<bool> myHaveSlowPackets;
  std::atomic<bool> myHaveIdlePackets;
  bool myLastIdleProcessingPending;
  OvMutex myIdleCallbacksMutex;
  std::atomic<bool> myIdleCallbacksPending;
  std::list<OvFunctor *> myIdleCallbacks;
  std::atomic<OvRetFunctor<int> *> myActivityTimeFunctor;
  // The slow/idle thread's wait for work: it announces it in
  // mySlowIdleSleeping before it looks for work, and wakeSlowIdleThread sets
  // mySlowIdleWoken under the mutex only while it is announced.
  std::mutex mySlowIdleWakeMutex;
  std::condition_variable mySlowIdleWakeCondition;
  bool mySlowIdleWoken;
  std::atomic<bool> mySlowIdleSleeping;
  // Whether runAsync started a thread that the destructor must stop and join.
  std::atomic<bool> myStartedAsync;
};

#endif // OVSERVERBASE_H
