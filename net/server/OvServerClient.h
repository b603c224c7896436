#ifndef OVSERVERCLIENT_H
#define OVSERVERCLIENT_H

#include <netinet/in.h>
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <stack>
#include <string>
#include <vector>

#include "OvFunctor.h"
#include "OvMutex.h"
#include "OvNetPacket.h"
#include "OvNetPacketReceiverTcp.h"
#include "OvNetPacketSenderTcp.h"
#include "OvServerClientIdentifier.h"
#include "OvSocket.h"
#include "OvTime.h"

class OvServerClientData;
class OvServerServiceRequests;
class OvServerData;
class OvServerUserInfo;

/// The server's side of one client connection.
///
/// It owns the accepted TCP socket, introduces the server, checks the login,
/// keeps the logged-in user's groups, hands every packet the client sends to
/// the handler registered for its command, answers repeating requests at
/// their intervals, queues slow and idle commands for the server's second
/// thread and sends replies over TCP or UDP.
///
/// Threads: the server's cycle thread runs the TCP service, the packet
/// dispatch (TCP and UDP), the request cycle and the broadcasts; the server's
/// slow/idle thread runs the slow and idle callbacks. Each of the two has its
/// own command and force-TCP stacks, chosen by the calling thread. Replies
/// may be queued from either thread (the TCP sender locks itself). Other
/// threads may ask for frequencies, broadcast, log or reset the statistics;
/// the request list and the statistics have locks of their own for that.
///
/// A UDP introduction is taken only once the client has logged in and only
/// from the address of its TCP peer, so nobody else can redirect a
/// connection's UDP traffic by guessing its key.
class OvServerClient
{
public:
  /// States; the values appear in the log as numbers.
  enum ServerState
  {
    STATE_INTRO = 0,
    STATE_REJECTED = 1,
    STATE_CONNECTED = 2,
    STATE_DISCONNECTED = 3
  };

  /// Command numbers of the handshake and of the request protocol.
  enum
  {
    CMD_SHUTDOWN = 1,
    CMD_INTRODUCTION = 2,
    CMD_UDP_INTRODUCTION = 3,
    CMD_UDP_CONFIRMED = 4,
    CMD_CONNECTED = 5,
    CMD_REJECTED = 6,
    CMD_TCP_ONLY = 7,
    CMD_LIST = 129,
    CMD_LIST_ARGRET = 131,
    CMD_LIST_GROUP_AND_FLAGS = 133
  };
  /// Client to server (sharing numbers with the above where they coincide).
  enum
  {
    CLIENT_DISCONNECT = 1,
    CLIENT_INTRO_REPLY = 2,
    CLIENT_UDP_INTRODUCTION = 3,
    CLIENT_UDP_CONFIRMED = 4,
    CLIENT_TCP_ONLY = 5,
    CLIENT_REQUEST = 129,
    CLIENT_REQUEST_STOP = 130
  };

  /// Seconds without an introduction reply after which the client is
  /// dropped.
  static const int INTRO_TIMEOUT_SEC = 60;
  /// Length of the login digest.
  static const int DIGEST_LENGTH = 16;
  /// Bytes of queued slow (or worked-off idle) packets at which the
  /// connection stops reading its socket: eight full packets.
  static const std::size_t SLOW_IDLE_QUEUE_LIMIT = 256 * 1024;
  /// Buffer for the user name of the introduction reply, terminator
  /// included.
  static const int USER_NAME_LENGTH = 512;

  /// The server's registry of data by command number.
  typedef std::map<unsigned int, OvServerData *> DataMap;
  /// The server's UDP send: (packet, address) -> sent.
  typedef OvRetFunctor2<bool, OvNetPacket *, struct sockaddr_in *> UdpSendFunctor;

  /// Packet statistics of one command: packets and bytes over each path.
  class Tracker
  {
  public:
    Tracker() {}
    virtual ~Tracker() {}
    void reset()
    {
      myPacketsTcp = 0;
      myBytesTcp = 0;
      myPacketsUdp = 0;
      myBytesUdp = 0;
    }
    std::int32_t myPacketsTcp = 0;
    std::int32_t myBytesTcp = 0;
    std::int32_t myPacketsUdp = 0;
    std::int32_t myBytesUdp = 0;
  };

  /// Takes over tcpSocket's descriptor and sends the introduction before it
  /// returns. serverUdpPort 0 means the server has no UDP port: everything
  /// goes over TCP. userInfo may be null: then nobody needs a user name or a
  /// password and every command group is open. rejectionText may be null.
  /// dataMutex, when given, is held around every look-up in dataMap, so that
  /// the server may register data while the connection is being served.
  OvServerClient(OvSocket *tcpSocket, unsigned int serverUdpPort,
                 std::uint32_t authKey, std::uint32_t introKey,
                 UdpSendFunctor *sendUdpFunctor, DataMap *dataMap,
                 const char *passwordKey, const char *serverKey,
                 std::shared_ptr<const OvServerUserInfo> userInfo,
                 int rejecting, const char *rejectingString,
                 bool debugLogging, const char *serverClientName,
                 bool logPasswordFailureVerbosely, bool allowSlowPackets,
                 bool allowIdlePackets, OvMutex *dataMutex = nullptr);
  /// Closes the socket, ends every repeating request (telling its data) and
  /// frees everything still queued.
  virtual ~OvServerClient();

  OvServerClient(const OvServerClient &) = delete;
  OvServerClient &operator=(const OvServerClient &) = delete;

  // --- Service (the server base) --------------------------------------------

  /// One TCP service; false when the server should remove the connection.
  /// readable false skips the read when the socket holds nothing; queued
  /// packets are sent either way.
  /// passTime, when given, is the time of the pass (read once per pass).
  bool tcpCallback(bool readable = true, const OvTime *passTime = nullptr);
  /// Answers the repeating requests that are due; true when any was answered.
  bool handleRequests();
  /// Sends what is queued now (after the repeating answers of a pass); false
  /// when the socket failed, which the next tcpCallback reports.
  bool flushQueued();
  /// The connection's socket descriptor, -1 once closed. Server thread only.
  int getTcpFD() const { return myTcpSocket.getFD(); }
  /// The descriptor the server's readiness set holds for this connection.
  int getWatchedFD() const { return myWatchedFD; }
  void setWatchedFD(int fd) { myWatchedFD = fd; }

  /// nextServiceDue when nothing but the socket or a queued packet can give
  /// the connection work.
  static constexpr std::int64_t SERVICE_NOT_DUE = INT64_MAX;
  /// When the connection must next be served although its socket has
  /// nothing to read and nobody asked for it, in milliseconds on OvTime's
  /// clock (seconds * 1000 + milliseconds): 0 when it needs every pass (a
  /// rejection or a disconnect under way, slow or idle work under way, bytes
  /// the socket has not taken yet, a request answered every cycle); while
  /// the client has not answered the introduction, the moment it has taken
  /// too long; else the earliest due time of its repeating requests, or
  /// SERVICE_NOT_DUE. Server thread only.
  std::int64_t nextServiceDue();
  /// Where requestService reports; null (the default) reports nowhere.
  /// Whoever sets it serves every connection it lists.
  void setServiceRequests(OvServerServiceRequests *requests) { myServiceRequests = requests; }
  /// Asks for this connection to be served on the server's next pass; any
  /// thread. It is listed once until the server takes it and calls
  /// serviceRequestTaken, which it does before serving it.
  void requestService();
  void serviceRequestTaken() { myServiceRequested = false; }
  /// The server's bookkeeping, server thread only: the connection's place
  /// in the client list and its entry in the server's due times.
  std::uint64_t getServiceOrder() const { return myServiceOrder; }
  void setServiceOrder(std::uint64_t order) { myServiceOrder = order; }
  std::int64_t getServiceDue() const { return myServiceDue; }
  void setServiceDue(std::int64_t due) { myServiceDue = due; }
  /// One packet from the client; tcp tells whether it came over TCP.
  void processPacket(OvNetPacket *packet, bool tcp = true);
  /// The client's UDP introduction, sent from sin.
  void processUdpIntroduction(OvNetPacket *packet, struct sockaddr_in *sin);
  /// Run on the server's slow/idle thread; false means the server should
  /// disconnect the connection.
  bool slowPacketCallback();
  bool idlePacketCallback();
  bool hasSlowPackets() const { return myHaveSlowPackets.load(); }
  bool hasIdlePackets() const { return myHaveIdlePackets.load(); }
  /// Bytes the copies of queued slow and idle packets take; any thread.
  std::size_t getQueuedSlowIdleBytes() const
  { return myQueuedSlowBytes.load() + myQueuedIdleBytes.load(); }
  /// The most the queued slow and idle copies may come to before the
  /// connection stops reading: each queue stops it at SLOW_IDLE_QUEUE_LIMIT,
  /// and the copy of one largest packet may cross that.
  static constexpr std::size_t MOST_QUEUED_WHILE_READING =
      2 * (SLOW_IDLE_QUEUE_LIMIT + sizeof(OvNetPacket) + OvNetPacket::MAX_BUFFER_SIZE);
  /// What the queues may hold before the connection next stops reading:
  /// what they hold now (more, when idle packets wait for a busy robot), but
  /// at least MOST_QUEUED_WHILE_READING, which they may fill to meanwhile.
  /// Any thread.
  std::size_t getMostQueuedSlowIdleBytes() const;
  /// Whether the connection leaves its socket unread for now: its queued
  /// slow packets, or its queued idle packets while they are being worked
  /// off, have reached SLOW_IDLE_QUEUE_LIMIT bytes. The peer is then held
  /// back by TCP itself, and reading goes on once the slow/idle thread has
  /// taken the queue below the limit. Idle packets held back for a robot
  /// that is not idle do not count, so that the connection's other requests
  /// are not held up behind them. Any thread.
  bool isReadHeldBack() const;
  /// Told by the slow/idle thread whether it works off idle packets (the
  /// robot is idle) or holds them back.
  void setIdlePacketsWorkedOff(bool workedOff) { myIdlePacketsWorkedOff = workedOff; }
  /// The server's bookkeeping, server thread only: whether the connection
  /// was taken out of the readiness set while its reads are held back.
  bool isUnwatchedWhileHeldBack() const { return myUnwatchedWhileHeldBack; }
  void setUnwatchedWhileHeldBack(bool unwatched) { myUnwatchedWhileHeldBack = unwatched; }
  /// Logs (unless quiet) and enters STATE_DISCONNECTED.
  void forceDisconnect(bool quiet);
  /// Sends the shutdown notice and flushes the TCP queue at once.
  void shutdown();

  std::uint32_t getAuthKey() const { return myAuthKey; }
  struct sockaddr_in *getUdpAddress() { return &myUdpAddress; }
  /// Peer address, and the identifier's text when it has one.
  const char *getIPString() const { return myIPString.c_str(); }
  int getState() const { return myState.load(); }
  bool isTcpOnly() const { return myTcpOnly.load(); }
  const char *getLogPrefix() const { return myLogPrefix.c_str(); }

  OvServerClientIdentifier getIdentifier() const;
  void setIdentifier(const OvServerClientIdentifier &identifier);

  /// -2 when the client has no repeating request for the command, -1 when it
  /// asked only for changes, else the interval in ms.
  long getFrequency(std::uint16_t command);
  void setBackupTimeout(double timeoutInMins);
  /// Tells the connection that records are only ever added to its registry
  /// while it lives, never removed or replaced (so it is with the server's
  /// registry): the packet dispatch then remembers the records it found and
  /// looks each up under the data mutex only once. Off by default.
  void setRegistryOnlyGrows(bool onlyGrows) { myRegistryOnlyGrows = onlyGrows; }

  void logTracking(bool terse);
  void resetTracking();

  // --- Replies (handlers, modes) ----------------------------------------------

  bool sendPacketTcp(OvNetPacket *packet);
  /// Goes over TCP when the client is TCP-only or the reply is forced to TCP.
  bool sendPacketUdp(OvNetPacket *packet);
  /// Sends only when one of this client's repeating requests is for the
  /// packet's command; true when it was sent.
  bool broadcastPacketTcp(OvNetPacket *packet);
  bool broadcastPacketUdp(OvNetPacket *packet);

  /// The command being handled by the calling thread, 0 when none.
  unsigned int getCommand();
  bool hasGroupAccess(const char *group) const;
  /// 0 for a null or empty name or one that is not registered.
  unsigned int findCommandFromName(const char *commandName);
  /// The registered name, or null when the command is not registered.
  const char *getCommandName(unsigned int command);

  void pushCommand(unsigned int command);
  void popCommand();
  void pushSlowIdleCommand(unsigned int command);
  void popSlowIdleCommand();
  void pushForceTcpFlag(bool forceTcp);
  void popForceTcpFlag();
  void pushSlowIdleForceTcpFlag(bool forceTcp);
  void popSlowIdleForceTcpFlag();
  /// Whether replies of the command being handled by the calling thread must
  /// go over TCP; false when none is.
  bool getForceTcpFlag();

protected:
  /// Stamps the state start; logs the switch with debug logging.
  void setState(int state);
  /// The connection's own commands (handshake, requests, disconnect) and
  /// packets that came in the wrong state; true when the packet is a data
  /// command for processCommand after all.
  bool processOwnCommand(OvNetPacket *packet, unsigned int command, int state);
  void processIntroReply(OvNetPacket *packet);
  void processRequest(OvNetPacket *packet);
  void processRequestStop(OvNetPacket *packet);
  // Inline (defined in the source, the only place that calls them), as are
  // findDispatchData and trackPacketReceived: every packet passes them.
  inline void processCommand(OvNetPacket *packet, bool tcp);
  /// Keeps a copy of a packet for the slow or the idle thread.
  void storeSlowIdlePacket(OvNetPacket *packet, OvServerData *data, bool idle);
  void sendListPacket();
  /// Finishes a reply for sending; false (logged) when it cannot go.
  bool setupPacket(OvNetPacket *packet);
  /// Runs every packet of one queued list through its handler.
  bool processQueuedPackets(bool idle);
  /// The registered data of a command, or null; under the data mutex.
  OvServerData *findData(unsigned int command, bool *known = nullptr);
  /// findData for the packet dispatch, from the records found before when
  /// the registry only grows. Server thread only.
  inline OvServerData *findDispatchData(unsigned int command);
  /// The data's name, or the number in text when it has none.
  std::string commandText(unsigned int command);
  /// Whether the calling thread is the remembered slow/idle thread.
  bool onSlowIdleThread() const;
  void trackPacketSent(OvNetPacket *packet, bool tcp);
  inline void trackPacketReceived(OvNetPacket *packet, unsigned int command);
  /// The receiver's readData, with the statistics of the packets it hands
  /// out counted on this thread and added once it returns.
  bool readBatch();
  /// Adds what readBatch counted to the statistics; its thread only.
  void addPendingReceived();
  void trackPacket(std::map<std::uint16_t, Tracker *> *trackers,
                   std::uint16_t command, OvNetPacket *packet, bool tcp);
  /// The tracker of a command in trackers, made when missing; called with
  /// myTrackingMutex held. The last one found for each map is remembered:
  /// entries are only removed by the destructor.
  Tracker *trackerOf(std::map<std::uint16_t, Tracker *> *trackers, std::uint16_t command);
  void logTrackingMap(bool terse, bool sent, long seconds,
                      std::map<std::uint16_t, Tracker *> *trackers,
                      long *packetsTcp, long *bytesTcp, long *packetsUdp,
                      long *bytesUdp);

  // Pushed and popped around every handler call: kept in vectors, whose
  // push and pop are a few instructions once they have grown.
  typedef std::stack<unsigned int, std::vector<unsigned int>> CommandStack;
  /// Holds bools.
  typedef std::stack<unsigned char, std::vector<unsigned char>> ForceTcpStack;
  CommandStack myCommandStack;
  ForceTcpStack myForceTcpStack;
  CommandStack mySlowIdleCommandStack;
  ForceTcpStack mySlowIdleForceTcpStack;

  std::shared_ptr<const OvServerUserInfo> myUserInfo;
  std::set<std::string> myGroups;
  OvNetPacketSenderTcp myTcpSender;
  DataMap *myDataMap;
  OvMutex *myDataMapMutex;
  // Changed only on the server thread, always under myRequestsMutex; other
  // threads (frequencies, broadcasts) read it under that mutex.
  std::list<OvServerClientData *> myRequests;
  OvMutex myRequestsMutex;
  std::atomic<int> myState;
  OvTime myStateStart;
  OvSocket myTcpSocket;
  int myWatchedFD = -1;
  std::atomic<OvServerServiceRequests *> myServiceRequests{nullptr};
  std::atomic<bool> myServiceRequested{false};
  std::uint64_t myServiceOrder = 0;
  std::int64_t myServiceDue = SERVICE_NOT_DUE;
  // Set when a packet is queued (any thread) or left partly sent; a pass
  // sends for a connection that is not readable only when it is set.
  std::atomic<bool> myHasQueued{true};
  // Server thread only: when the sender was last visited.
  OvTime mySendRefresh;
  static constexpr int SEND_REFRESH_MSEC = 100;
  OvNetPacketReceiverTcp myTcpReceiver;
  OvFunctor2C<OvServerClient, OvNetPacket *, bool> myProcessPacketCB;
  UdpSendFunctor *mySendUdpCB;
  struct sockaddr_in myUdpAddress;
  std::uint32_t myAuthKey;
  std::uint32_t myIntroKey;
  std::atomic<bool> myTcpOnly;
  bool mySentTcpOnly;
  std::string myPasswordKey;
  std::string myServerKey;
  bool myDebugLogging;
  int myVerboseLogLevel;
  std::string myLogPrefix;
  // Guards the identifier, the client text, the UDP address and the state
  // start, which the server thread changes while others may read them.
  mutable OvMutex myInfoMutex;
  OvServerClientIdentifier myIdentifier;
  std::string myRawIP;
  std::string myIPString;
  double myBackupTimeout;
  int myRejecting;
  std::string myRejectingString;
  // The statistics are updated by replies from both server threads and read
  // or reset from any thread.
  OvMutex myTrackingMutex;
  OvTime myTrackingStarted;
  std::map<std::uint16_t, Tracker *> myTrackingSentMap;
  std::map<std::uint16_t, Tracker *> myTrackingReceivedMap;
  // Received packets counted during a readBatch, by command and path; only
  // the reading thread touches them.
  struct PendingReceived
  {
    std::uint16_t command;
    bool tcp;
    std::int64_t packets;
    std::int64_t bytes;
  };
  std::vector<PendingReceived> myPendingReceived;
  // The trackers last found in each map, under myTrackingMutex.
  std::uint16_t myLastSentCommand = 0;
  Tracker *myLastSentTracker = nullptr;
  std::uint16_t myLastReceivedCommand = 0;
  Tracker *myLastReceivedTracker = nullptr;
  // Records the packet dispatch found, by command number modulo the size;
  // used only when the registry only grows. Server thread only.
  bool myRegistryOnlyGrows = false;
  static constexpr unsigned int FOUND_DATA_SLOTS = 32;
  struct FoundData
  {
    unsigned int command = 0;
    OvServerData *data = nullptr;
  };
  FoundData myFoundData[FOUND_DATA_SLOTS];
  bool myLogPasswordFailureVerbosely;
  bool myAllowSlowPackets;
  bool myAllowIdlePackets;
  std::atomic<bool> myHaveSlowIdleThread;
  pthread_t mySlowIdleThread;
  std::atomic<bool> myHaveSlowPackets;
  std::atomic<bool> myHaveIdlePackets;
  // What the copies in the two lists take (queuedSize of each).
  std::atomic<std::size_t> myQueuedSlowBytes{0};
  std::atomic<std::size_t> myQueuedIdleBytes{0};
  std::atomic<bool> myIdlePacketsWorkedOff{false};
  bool myUnwatchedWhileHeldBack = false;
  OvMutex mySlowPacketsMutex;
  std::list<OvNetPacket *> mySlowPackets;
  OvMutex myIdlePacketsMutex;
  std::list<OvNetPacket *> myIdlePackets;
};

#endif // OVSERVERCLIENT_H
