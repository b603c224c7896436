#ifndef OVCLIENTBASE_H
#define OVCLIENTBASE_H

#include <netinet/in.h>

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "OvASyncTask.h"
#include "OvClientData.h"
#include "OvFunctor.h"
#include "OvLog.h"
#include "OvMutex.h"
#include "OvTime.h"

class OvNetPacket;
class OvNetPacketReceiverTcp;
class OvNetPacketReceiverUdp;
class OvNetPacketSenderTcp;
class OvSocket;

/// The client end of one connection to a robot server.
///
/// It opens a TCP connection and a UDP endpoint, passes the login handshake,
/// learns the server's list of named data items and then hands every data
/// packet to the handlers registered for its item. Requests for data go out
/// through a queue that serviceOnce writes to the socket.
///
/// Nothing happens by itself: one thread at a time services the connection,
/// either the client's own (runAsync), an outside loop calling serviceOnce,
/// or, during a connect, the connecting thread. Handlers and callbacks run on
/// that thread. Any thread may send requests and register handlers.
///
/// Lock order: myDataMutex, then myPacketTrackingMutex, then myMapsMutex; a
/// record's handler lock comes before myMapsMutex, myPacketTrackingMutex and
/// the sender's lock; the callback locks are outermost while callbacks run.
/// Queueing a TCP packet takes none of them. The service notifier's lock is
/// innermost: it is taken with any of the others held, and the notifier
/// takes none of them.
///
/// A loop that services many connections from one thread waits on their
/// sockets: getServiceWatch says what to wait on after each pass, and the
/// notifier it installs (setServiceNotifier) hears of work other threads
/// give the client.
class OvClientBase : public OvASyncTask
{
public:
  enum ClientState
  {
    STATE_NO_CONNECTION = 0,
    STATE_FAILED_CONNECTION = 1,
    STATE_OPENED_SOCKET = 2,
    STATE_EXCHANGED_INTROS = 3,
    STATE_REJECTED = 4,
    STATE_WAITING_LIST = 5,
    STATE_CONNECTED = 6,
    STATE_LOST_CONNECTION = 7
  };

  /// Results of startConnect and continueConnect.
  enum NonBlockingConnectReturn
  {
    NON_BLOCKING_CONTINUE = 0,
    NON_BLOCKING_CONNECTED = 1,
    NON_BLOCKING_FAILED = 2
  };

  enum
  {
    /// Bytes of the session key.
    CLIENT_KEY_LENGTH = 16,
    /// Largest packet that is sent.
    MAX_PACKET_LENGTH = 32000,
    /// Capacity of every packet the client builds.
    PACKET_BUFFER_SIZE = 32005
  };

  /// Traffic of one command in one direction.
  class Tracker
  {
  public:
    Tracker() {}
    virtual ~Tracker() {}
    int myPacketsTcp = 0;
    int myBytesTcp = 0;
    int myPacketsUdp = 0;
    int myBytesUdp = 0;
  };

  typedef OvFunctor1<OvNetPacket *> Handler;

  OvClientBase();
  /// Does not stop a running thread: stop and join it first.
  ~OvClientBase() override;

  OvClientBase(const OvClientBase &) = delete;
  OvClientBase &operator=(const OvClientBase &) = delete;

  // --- Connecting ---

  /// Connects and returns once connected (true) or failed (false).
  bool blockingConnect(const char *host, int port, bool logFailures = true,
                       const char *user = nullptr,
                       const char *password = nullptr,
                       const char *localAddress = nullptr);
  /// Same over a TCP socket that is already connected (taken over).
  bool blockingConnect(const char *host, int port, bool logFailures,
                       const char *user, const char *password,
                       OvSocket *tcpSocket,
                       const char *localAddress = nullptr);
  /// First step of a connect that never blocks the caller for more than a
  /// step: 0 started, 2 refused or failed.
  int startConnect(const char *host, int port, bool logFailures = true,
                   const char *user = nullptr, const char *password = nullptr,
                   OvSocket *openSocket = nullptr,
                   const char *localAddress = nullptr);
  /// Following steps: 0 still connecting, 1 connected, 2 failed.
  int continueConnect();
  /// The system's error number (errno) of the socket call that kept the
  /// last connect from opening its TCP socket: EMFILE or ENFILE when no
  /// descriptor was left; 0 when it opened, or failed for another reason.
  int getConnectSystemError();
  /// Descriptors one open connection holds: its TCP and UDP sockets and the
  /// descriptor that wakes its servicing.
  static int descriptorsPerConnection();

  /// Says goodbye and closes at once; false when the notice could not be
  /// queued.
  bool disconnect();
  /// Closes at the next servicing pass; callable from any thread, a packet
  /// handler included.
  void disconnectSoon();
  /// Ends a disconnect that no servicing pass will finish, for the owner of
  /// a client that its loop has let go of (taken out of a shared loop, or
  /// its own thread ended): a live connection says goodbye, unless a pass
  /// already did, and closes at once. Never waits: the notice is one write
  /// to the socket. False when the notice could not be queued.
  bool finishDisconnect();

  int getState();
  /// Reason of the last rejection (1 bad user or password, 2 central
  /// server) and its text.
  int getRejected();
  const char *getRejectedString();
  const char *getHost();

  /// Seconds; negative becomes 0, which means no time-out. Set it before
  /// startConnect or blockingConnect: connecting keeps it, and only
  /// resetState puts back the default of 10.
  void setConnectTimeout(int sec);
  int getConnectTimeout();
  /// Milliseconds to wait in the connected state for the UDP confirmations
  /// before falling back to TCP; negative (the default) means 0.66 of the
  /// connect time-out.
  void setUdpWaitMSec(int mSec);
  int getUdpWaitMSec();

  /// Text mixed into the login answer.
  void changeServerKey(const char *serverKey, bool log = true);
  /// Copies the CLIENT_KEY_LENGTH bytes of the session key.
  void copySessionKey(unsigned char *destination);

  /// Asks the server to send to this client over TCP only.
  void setTcpOnlyFromServer();
  /// This client sends everything over TCP.
  void setTcpOnlyToServer();
  bool isTcpOnlyFromServer();
  bool isTcpOnlyToServer();

  OvTime getLastPacketTime();

  /// Finish and send a packet whose command and data the caller set; refused
  /// without a live connection or above MAX_PACKET_LENGTH.
  bool sendPacketTcp(OvNetPacket *packet);
  bool sendPacketUdp(OvNetPacket *packet);

  /// Back to a fresh connection.
  void resetState();

  // --- Data list, handlers and requests ---

  bool addHandler(const char *name, Handler *functor);
  bool remHandler(const char *name, Handler *functor);
  /// The item's number, 0 (with a log line) when not listed.
  unsigned int findCommandFromName(const char *name);
  bool hasData(const char *name);
  /// Name of a listed number or null; internalCall true when the caller
  /// already holds myMapsMutex.
  const char *getNameFromCommand(unsigned int command,
                                 bool internalCall = false);
  const char *getNameFromPacket(OvNetPacket *packet,
                                bool internalCall = false);
  /// The record of a listed item, or null. The record stays alive while
  /// the caller holds it, whatever happens to the list meanwhile.
  std::shared_ptr<OvClientData> getClientData(const char *name);
  std::shared_ptr<OvClientData> getClientData(unsigned int command);

  bool requestRepeating(const char *name, int mSecInterval = -1,
                        OvNetPacket *packet = nullptr);
  bool stopRequesting(const char *name);
  bool requestOnce(const char *name, OvNetPacket *packet = nullptr,
                   bool quiet = false);
  bool requestOnceUdp(const char *name, OvNetPacket *packet = nullptr,
                      bool quiet = false);
  bool requestOnceWithText(const char *name, const char *text);
  bool requestRepeatingByCommand(unsigned int command, int mSecInterval,
                                 OvNetPacket *packet = nullptr);
  bool stopRequestingByCommand(unsigned int command);
  bool requestOnceByCommand(unsigned int command,
                            OvNetPacket *packet = nullptr);
  bool requestOnceUdpByCommand(unsigned int command,
                               OvNetPacket *packet = nullptr);

  /// Which parts of the data list have arrived.
  bool getReceivedDataList();
  bool getReceivedArgRetList();
  bool getReceivedGroupAndFlagsList();

  void logDataList();

  // --- Servicing, thread, callbacks ---

  /// One servicing pass: write what is queued, read, dispatch, write what the
  /// handlers queued, cycle callbacks.
  void serviceOnce();
  /// Waits up to mSecs until the connection has data, the sender can write
  /// what is queued, or another thread queues a packet; returns at once when
  /// one of them already holds. True when one of them ended the wait, false
  /// when it ran its interval out. The client's own thread waits here
  /// between passes.
  bool waitForActivity(int mSecs);

  /// Told by the client when it needs a servicing pass that its sockets
  /// alone would not bring: a packet queued for sending, a disconnect asked
  /// for, a change of state (which is when its sockets change), a new cycle
  /// callback, a stop. Called on whatever thread caused it, possibly with
  /// the client's own locks held: it may only take note and wake its loop.
  class ServiceNotifier
  {
  public:
    virtual ~ServiceNotifier() {}
    virtual void serviceNeeded() = 0;
  };
  /// What a loop that waits on many connections at once needs to know of
  /// this one, read after servicing it.
  struct ServiceWatch
  {
    /// Sockets the next pass reads; -1 for none.
    int tcpFD = -1;
    int udpFD = -1;
    /// Packets wait in the send queue: the TCP socket taking more is a
    /// reason for a pass.
    bool tcpWrite = false;
    /// Milliseconds after which the client needs a pass whatever its
    /// sockets do (a disconnect's grace, a backed-up queue's time-out, bytes
    /// the receiver holds); 0 at once, -1 never.
    int dueMSecs = -1;
    /// Cycle callbacks want a pass every millisecond or so.
    bool hasCycleCallbacks = false;
    /// Changes with every change of state, the only time the sockets are
    /// closed or opened: a watcher registers them again when it changes,
    /// even under the same numbers.
    unsigned int socketGeneration = 0;
  };
  ServiceWatch getServiceWatch();
  /// Installs the notifier (null removes it); returns once no call of the
  /// one it replaces is under way.
  void setServiceNotifier(std::shared_ptr<ServiceNotifier> notifier);

  void stopRunning() override;
  void *runThread(void *arg) override;
  void run() override;
  void runAsync() override;

  virtual void setLogName(const char *name, bool verboseConnectLogging = false,
                          int number = 0);
  virtual const char *getLogName();
  virtual const char *getLogPrefix();
  virtual bool wasStopped();
  bool isVerboseConnectLogging() { return myVerboseConnectLogging; }

  /// Positions: 1 front, 2 back.
  void addServerShutdownCB(OvFunctor *functor, int position = 2);
  void remServerShutdownCB(OvFunctor *functor);
  void addDisconnectOnErrorCB(OvFunctor *functor, int position = 2);
  void remDisconnectOnErrorCB(OvFunctor *functor);
  /// The newest cycle callback runs first.
  void addCycleCallback(OvFunctor *functor);
  void remCycleCallback(OvFunctor *functor);

  /// Minutes without progress of the outgoing queue before the connection
  /// is dropped; negative: never.
  void setBackupTimeout(double minutes);

  void trackPacketSent(OvNetPacket *packet, bool tcp);
  void trackPacketReceived(OvNetPacket *packet, bool tcp);
  void logTracking(bool terse);
  void resetTracking();

  /// Handles one packet from the server (tcp true when it came over TCP).
  void processPacket(OvNetPacket *packet, bool tcp);
  /// Handles one datagram from the given sender.
  void processPacketUdp(OvNetPacket *packet, struct sockaddr_in *sin);

protected:
  // The command number announced for a name, looked up under the maps lock;
  // false, with the number untouched, when no data has that name.
  bool lookupCommand(const char *name, unsigned int *command);
  typedef std::map<unsigned int, std::shared_ptr<OvClientData>> NumberMap;
  typedef std::map<std::string, unsigned int> NameMap;
  typedef std::map<unsigned int, Tracker> TrackerMap;

  /// A copy of value taken while holding mutex.
  template <typename T>
  static T lockedCopy(OvMutex &mutex, const T &value)
  {
    mutex.lock();
    T ret = value;
    mutex.unlock();
    return ret;
  }

  /// Counts the packet in the tracker of its command in trackers.
  void trackPacket(TrackerMap &trackers, OvNetPacket *packet, bool tcp);
  /// trackPacketSent for UDP packets, sent holding myDataMutex: the packet is
  /// counted in myPendingSent, under that lock, and added to the statistics
  /// when they are logged. TCP packets are counted by the sender.
  void countSentLocked(OvNetPacket *packet, bool tcp);
  /// Adds myPendingSent and the sender's count to the sent statistics; the
  /// caller holds myDataMutex and myPacketTrackingMutex.
  void addPendingSent();

  bool setupPacket(OvNetPacket *packet);
  bool openSockets(const char *host, int port, const char *localAddress);
  void openUdpSocket();
  void closeSockets();
  /// Points the sender and receivers at the sockets and this client.
  void wireTransport();
  /// New sender and receivers for a new connection.
  void freshTransport();
  void buildList(OvNetPacket *packet);
  void dispatchPacket(OvNetPacket *packet, bool tcp);
  void answerIntroduction(OvNetPacket *packet);
  void handleRejection(OvNetPacket *packet);
  bool sendShutdownNotice();
  void loseConnection();
  void handleServerShutdown();
  void setState(int state, bool stampTime = true);
  /// Messages of the connect that print only when failures are logged or
  /// connect logging is verbose.
  bool loudConnect() const { return !myQuiet || myVerboseConnectLogging; }
  void connectTrace(const char *step);
  void makeSessionKey();
  void logTrackerLine(const char *label, const Tracker &tracker, int seconds,
                      bool terse);

  std::string myLogName;
  std::string myLogPrefix;
  OvTime myLastPacketTime;
  std::list<OvFunctor *> myServerShutdownCBList;
  std::list<OvFunctor *> myDisconnectOnErrorCBList;
  std::list<OvFunctor *> myCycleCallbacks;
  bool myReceivedDataList;
  bool myReceivedArgRetList;
  bool myReceivedGroupAndFlagsList;
  std::atomic<int> myState;
  OvTime myStateTime;
  bool myUdpConfirmedFrom;
  bool myUdpConfirmedTo;
  bool myTcpOnlyTo;
  bool myTcpOnlyFrom;
  std::atomic<bool> myIsRunningAsync;
  // Wakes waitForActivity when a packet is queued from another thread. The
  // flag is set only while the servicing thread waits, so that a busy
  // sender costs no extra system call per packet.
  int myWakeFD;
  std::atomic<bool> myWaiting;
  void wakeService();
  // Asks for a pass without a packet to send: the next waitForActivity
  // returns at once, and an outside loop's notifier is told.
  void requestService();
  // Tells an outside loop's notifier, when there is one.
  void notifyLoop();
  std::atomic<bool> myServiceRequested{false};
  std::atomic<unsigned int> mySocketGeneration{0};
  std::mutex myNotifierMutex;
  std::shared_ptr<ServiceNotifier> myNotifier;
  std::atomic<bool> myHasNotifier{false};
  // One servicing pass at a time: a connect on another thread services the
  // connection too.
  std::recursive_mutex myServiceMutex;
  std::atomic<bool> myDisconnectSoon;
  bool myDisconnectNoticeSent;
  std::atomic<bool> myWasStopped;
  bool myQuiet;
  bool myVerboseConnectLogging;
  OvLog::LogLevel myConnectionLogLevel;
  std::string myHost;
  std::string myUser;
  std::string myPassword;
  int myConnectTimeout;
  int myUdpWaitMSec;
  OvTime myStartedConnection;
  OvTime myStartedUdpWait;
  OvTime myDisconnectSoonTime;
  int myConnectPhase;
  // Written by the connecting thread, read by any.
  std::atomic<int> myConnectSystemError{0};

  OvMutex myDataMutex;
  OvMutex myClientMutex;
  OvMutex myMapsMutex;
  OvMutex myStateMutex;
  OvMutex myCallbackMutex;
  OvMutex myCycleCallbackMutex;
  OvMutex myPacketTrackingMutex;

  NameMap myNameIntMap;
  NumberMap myIntDataMap;

  struct sockaddr_in myUdpSin;
  unsigned short myServerReportedUdpPort;
  unsigned int myClientUdpKey;
  unsigned int myIntroKey;
  unsigned short myUdpPort;
  double myBackupTimeout;
  unsigned char myClientKey[CLIENT_KEY_LENGTH];
  std::string myServerKey;

  std::unique_ptr<OvSocket> myTcpSocket;
  std::unique_ptr<OvSocket> myUdpSocket;
  // One sender for the client's life: threads queue into it without a lock,
  // so it is restarted for a new connection, never replaced.
  std::unique_ptr<OvNetPacketSenderTcp> myTcpSender;
  std::unique_ptr<OvNetPacketReceiverTcp> myTcpReceiver;
  std::unique_ptr<OvNetPacketReceiverUdp> myUdpReceiver;
  // The previous connection's receivers, kept until the next connect: a
  // callback that reconnects may run inside one of their calls.
  std::unique_ptr<OvNetPacketReceiverTcp> myRetiredTcpReceiver;
  std::unique_ptr<OvNetPacketReceiverUdp> myRetiredUdpReceiver;
  OvFunctor2C<OvClientBase, OvNetPacket *, bool> myProcessPacketCB;
  OvFunctor2C<OvClientBase, OvNetPacket *, struct sockaddr_in *>
      myProcessPacketUdpCB;

  int myRejected;
  std::string myRejectedString;

  OvTime myTrackingStarted;
  TrackerMap myTrackingSentMap;
  TrackerMap myTrackingReceivedMap;
  // UDP packets sent and not yet in myTrackingSentMap, by command; guarded
  // by myDataMutex.
  struct PendingSent
  {
    unsigned int command;
    bool tcp;
    long long packets;
    long long bytes;
  };
  std::vector<PendingSent> myPendingSent;
  // The trackers last counted in each map, under myPacketTrackingMutex;
  // null whenever the maps are cleared.
  unsigned int myLastSentCommand = 0;
  Tracker *myLastSentTracker = nullptr;
  unsigned int myLastReceivedCommand = 0;
  Tracker *myLastReceivedTracker = nullptr;
};

#endif // OVCLIENTBASE_H
