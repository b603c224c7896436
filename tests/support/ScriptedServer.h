#ifndef TOLVANE_TESTS_SCRIPTEDSERVER_H
#define TOLVANE_TESTS_SCRIPTEDSERVER_H

#include <netinet/in.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/// Writes packet data in the wire codecs: integers little endian, strings
/// with their terminating zero. Calls chain: WireWriter().u16(3).str("x").
class WireWriter
{
public:
  WireWriter &u8(std::uint8_t value);
  WireWriter &u16(std::uint16_t value);
  WireWriter &u32(std::uint32_t value);
  WireWriter &i8(std::int8_t value);
  WireWriter &i16(std::int16_t value);
  WireWriter &i32(std::int32_t value);
  WireWriter &str(const std::string &text);
  WireWriter &raw(const void *bytes, size_t length);
  WireWriter &raw(const std::vector<unsigned char> &bytes);
  const std::vector<unsigned char> &data() const { return myData; }

private:
  std::vector<unsigned char> myData;
};

/// Reads packet data in the wire codecs. A read past the end gives 0 (or an
/// empty text) and clears ok().
class WireReader
{
public:
  explicit WireReader(const std::vector<unsigned char> &data);
  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  std::int16_t i16();
  std::int32_t i32();
  std::string str();
  std::vector<unsigned char> raw(size_t length);
  size_t remaining() const { return myData.size() - myPos; }
  bool ok() const { return myOk; }

private:
  bool take(size_t length);
  std::vector<unsigned char> myData;
  size_t myPos = 0;
  bool myOk = true;
};

/// Checksum of a packet's first length bytes (everything but the checksum).
std::uint16_t wireChecksum(const unsigned char *bytes, size_t length);
/// A whole packet: sync bytes, length, command, data, checksum.
std::vector<unsigned char> encodePacket(std::uint16_t command,
                                        const std::vector<unsigned char> &data);
/// The 16-byte login answer: MD5 of server key, seed and password.
std::vector<unsigned char> loginAnswer(const std::string &serverKey,
                                       const std::string &seed,
                                       const std::string &password);

/// One packet the client sent.
struct ScriptedPacket
{
  std::uint16_t command = 0;
  /// The data bytes (between header and checksum).
  std::vector<unsigned char> data;
  /// The packet as it came, header and checksum included.
  std::vector<unsigned char> wire;
  bool udp = false;
  bool checksumOk = false;
};

/// The server end of a client connection, over real loopback sockets, for
/// tests: it listens on 127.0.0.1 (port 0) and keeps a UDP socket on a free
/// port; it introduces itself, checks the login answer or rejects, sends the
/// data list, answers UDP introductions, records every packet the client
/// sends, and lets the test send packets, raw bytes and datagrams, script
/// replies and close the connection.
///
/// A thread of its own runs the sockets, so a test only services its client
/// and waits (with a deadline) on what the server saw. Settings apply to the
/// next connection; one client is served at a time (a new one replaces it).
class ScriptedServer
{
public:
  typedef std::function<void(ScriptedServer &, const ScriptedPacket &)> Reply;

  struct DataItem
  {
    std::uint16_t command = 0;
    std::string name;
    std::string description;
    std::string argumentDescription;
    std::string returnDescription;
    std::string commandGroup;
    std::string dataFlags;
  };

  // Reserved command numbers of the handshake, server to client.
  enum
  {
    SHUTDOWN = 1,
    INTRODUCTION = 2,
    UDP_INTRODUCTION = 3,
    UDP_CONFIRMED = 4,
    LOGIN_ACCEPTED = 5,
    LOGIN_REJECTED = 6,
    TCP_ONLY = 7,
    DATA_LIST = 129,
    DATA_LIST_SINGLE = 130,
    ARGRET_LIST = 131,
    ARGRET_LIST_SINGLE = 132,
    GROUP_AND_FLAGS_LIST = 133,
    GROUP_AND_FLAGS_LIST_SINGLE = 134
  };
  // Client to server.
  enum
  {
    CLIENT_DISCONNECT = 1,
    CLIENT_LOGIN = 2,
    CLIENT_UDP_INTRODUCTION = 3,
    CLIENT_UDP_CONFIRMED = 4,
    CLIENT_TCP_ONLY = 5,
    CLIENT_REQUEST = 129,
    CLIENT_REQUEST_STOP = 130
  };

  ScriptedServer();
  /// Stops the thread and closes every socket. Virtual: the robot servers
  /// and theirs are held and deleted through their base.
  virtual ~ScriptedServer();
  ScriptedServer(const ScriptedServer &) = delete;
  ScriptedServer &operator=(const ScriptedServer &) = delete;

  // --- Settings (before start, or for the next connection) ---

  /// Text mixed into the expected login answer; empty by default.
  void setServerKey(const std::string &key);
  /// Checks user and login answer; a mismatch is rejected with reason 1.
  /// Without this call every login is accepted.
  void setCredentials(const std::string &user, const std::string &password);
  /// Rejects every login with this reason and text (0: accept).
  void setReject(int reason, const std::string &text = "");
  /// announce: the introduction names the UDP port (else 0); sendIntro: a
  /// UDP introduction goes to the client after acceptance; confirm: the
  /// client's UDP introduction is confirmed over TCP. All true by default.
  void setUdp(bool announce, bool sendIntro = true, bool confirm = true);
  /// Local address of the UDP socket, "127.0.0.1" by default (any 127.x
  /// address works on this platform).
  void setUdpAddress(const std::string &address);
  void setIntroKeys(std::uint32_t clientUdpKey, std::uint32_t introKey);
  void setSeed(const std::string &seed);
  void setVersion(const std::string &version);
  /// false: the server stays silent after accepting the TCP connection.
  void setSendIntroduction(bool send);
  /// false: the data list goes out only through sendDataList.
  void setAutoSendDataList(bool autoSend);
  /// The login is answered this many milliseconds after it arrived, as by a
  /// robot on a slow link (0, the default: at once); the server goes on
  /// meanwhile. A link closed meanwhile (closeClient(), or the client's own
  /// close) leaves the login unanswered.
  void setLoginDelay(int msecs);
  /// A login has arrived and its answer is held back (setLoginDelay()).
  bool isLoginHeld() const;
  /// false: packets are counted but not kept (for benchmarks).
  void setRecording(bool record);
  /// Adds an item to the data list.
  void addData(std::uint16_t command, const std::string &name,
               const std::string &description = "",
               const std::string &argumentDescription = "",
               const std::string &returnDescription = "",
               const std::string &commandGroup = "",
               const std::string &dataFlags = "");

  /// Binds both sockets and starts the thread. False (with a reason on
  /// standard error) when a socket cannot be made.
  bool start();
  void stop();
  int port() const { return myPort; }
  int udpPort() const { return myUdpPort; }
  std::uint32_t clientUdpKey() const;
  std::uint32_t introKey() const;
  const std::string seed() const;

  // --- Scripting replies ---

  /// Runs reply (on the server's thread) for every later packet of this
  /// command from the client; replaces an earlier one.
  void onCommand(std::uint16_t command, Reply reply);
  /// Answers every packet of command with one packet of replyCommand.
  void replyTo(std::uint16_t command, std::uint16_t replyCommand,
               const WireWriter &data = WireWriter());
  /// Runs observer (on the server's thread) for every later packet from
  /// the client, whatever its command, as it arrives and before its reply;
  /// an empty one switches it off.
  void setPacketObserver(Reply observer);

  // --- Sending (any thread; TCP bytes leave in order) ---

  void sendPacket(std::uint16_t command, const WireWriter &data = WireWriter());
  void sendPacket(std::uint16_t command, const std::vector<unsigned char> &data);
  void sendRaw(const std::vector<unsigned char> &bytes);
  /// The introduction, now: for a server made silent by
  /// setSendIntroduction(false) that lets its client in later. Sent only
  /// to a client already taken in (clientConnected()).
  void sendIntroduction();
  /// The data list (129), then argument and return descriptions (131) and
  /// groups and flags (133) when any item has them.
  void sendDataList();
  /// One datagram to the client's UDP endpoint (as learnt from the login or
  /// from its UDP introduction). False when there is none yet.
  bool sendUdpPacket(std::uint16_t command,
                     const WireWriter &data = WireWriter());
  bool sendUdpRaw(const std::vector<unsigned char> &bytes);
  /// Closes the TCP connection once the bytes queued before are out.
  void closeClient();
  /// A close was asked for (closeClient()) and the connection is not
  /// closed yet: the link is breaking.
  bool isCloseRequested() const;
  /// Bytes queued for the client and not yet written.
  size_t pendingBytes() const;

  // --- Observing ---

  std::vector<ScriptedPacket> packets() const;
  std::vector<ScriptedPacket> packetsWithCommand(std::uint16_t command) const;
  size_t countCommand(std::uint16_t command) const;
  /// TCP requests the client sent for a name the server does not list: a
  /// packet under command 0, or a (stop) request naming command 0.
  size_t unnamedRequestCount() const;
  /// Every packet counted since start, kept or not.
  size_t packetCount() const;
  void clearPackets();
  /// Waits until count packets of command have arrived.
  bool waitForCommand(std::uint16_t command, size_t count = 1,
                      int timeoutMs = 5000);
  /// Waits until pred (called without the server's lock) is true.
  bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 5000);

  /// The connections the server thread has accepted so far.
  int connections() const;
  /// Whether a client has connected by now: accepted, or still waiting in
  /// the listening socket's queue for the server thread to accept it. It
  /// holds as soon as the client's connect() has returned, where
  /// connections() lags behind by as long as the server thread waits for a
  /// processor.
  bool hasConnectionArrived() const;
  bool clientConnected() const;
  /// The client closed its end (or the server closed it).
  bool clientClosed() const;
  /// The client's end was reset rather than closed (a close with data it
  /// had not read): what it wrote last may not have arrived.
  bool clientReset() const;
  bool loginReceived() const;
  bool loginAccepted() const;
  std::string loginUser() const;
  std::vector<unsigned char> loginAnswerBytes() const;
  int clientUdpPort() const;
  bool clientUdpIntroduced() const;

private:
  void threadMain();
  void acceptClient();
  void readClient();
  void writeClient();
  void readUdp();
  void handlePacket(const ScriptedPacket &packet);
  void handleLogin(const ScriptedPacket &packet);
  /// Answers a held login once it is due; the milliseconds until it is, or
  /// -1 when none is held.
  int answerHeldLogin();
  void queueLocked(const std::vector<unsigned char> &bytes);
  void sendDataListLocked();
  void sendIntroductionLocked();
  bool sendUdpLocked(const std::vector<unsigned char> &bytes);
  void closeClientLocked();
  void record(const ScriptedPacket &packet);
  void wake();

  mutable std::mutex myMutex;
  std::condition_variable myCondition;
  std::thread myThread;
  bool myStop = false;
  bool myIsRunning = false;
  int myListenFd = -1;
  int myUdpFd = -1;
  int myClientFd = -1;
  int myWakeFds[2] = {-1, -1};
  int myPort = 0;
  int myUdpPort = 0;

  // Settings.
  std::string myServerKey;
  bool myCheckCredentials = false;
  std::string myUser;
  std::string myPassword;
  int myRejectReason = 0;
  std::string myRejectText;
  bool myAnnounceUdp = true;
  bool mySendUdpIntro = true;
  bool myConfirmUdp = true;
  std::string myUdpAddress = "127.0.0.1";
  std::uint32_t myClientUdpKey = 0x12345678u;
  std::uint32_t myIntroKey = 0x0badf00du;
  std::string mySeed = "seed-3141";
  std::string myVersion = "Tolvane scripted server 1.0";
  bool mySendIntroduction = true;
  bool myAutoSendDataList = true;
  bool myRecording = true;
  std::vector<DataItem> myItems;
  std::map<std::uint16_t, Reply> myReplies;
  Reply myPacketObserver;

  // Connection.
  std::vector<unsigned char> myOut;
  size_t myOutPos = 0;
  bool myCloseRequested = false;
  std::vector<unsigned char> myIn;
  int myConnections = 0;
  bool myClientClosed = false;
  bool myClientReset = false;
  bool myLoginReceived = false;
  bool myLoginAccepted = false;
  int myLoginDelayMs = 0;
  bool myIsLoginHeld = false;
  ScriptedPacket myHeldLogin;
  std::chrono::steady_clock::time_point myHeldLoginDue;
  std::string myLoginUser;
  std::vector<unsigned char> myLoginAnswer;
  bool myListSent = false;
  bool myConfirmPending = false;
  struct sockaddr_in myClientUdpAddr;
  bool myHaveClientUdpAddr = false;
  int myClientUdpPort = 0;
  bool myClientUdpIntroduced = false;

  std::vector<ScriptedPacket> myPackets;
  size_t myPacketCount = 0;
  std::map<std::uint16_t, size_t> myCommandCounts;
};

#endif // TOLVANE_TESTS_SCRIPTEDSERVER_H
