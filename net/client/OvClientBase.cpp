/*
 * Logs a client in to a server over TCP, settles for each direction whether UDP can be used too,
 * and then hands numbered data packets to handlers registered by name. startConnect opens the
 * sockets and continueConnect drives the login step by step, while processPacket moves the state
 * forward and buildList fills the maps that translate names into numbers. After that, repeated
 * calls of serviceOnce, from the client's own thread or an outside loop, write the send queue,
 * read the sockets and run callbacks. Where locks nest, myDataMutex comes before
 * myPacketTrackingMutex and that before myMapsMutex; lockFunctorList is called only after
 * myMapsMutex has been released.
 */
#include "OvClientBase.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "OvFileLimit.h"
#include "OvNetPacket.h"
#include "OvNetPacketReceiverTcp.h"
#include "OvNetPacketReceiverUdp.h"
#include "OvNetPacketSenderTcp.h"
#include "OvSocket.h"
#include "OvUtil.h"
#include "md5.h"

namespace
{
// Server to client.
const unsigned int SERVER_SHUTDOWN = 1;
const unsigned int SERVER_INTRO = 2;
const unsigned int SERVER_UDP_INTRO = 3;
const unsigned int SERVER_UDP_CONFIRMATION = 4;
const unsigned int SERVER_CONNECTED = 5;
const unsigned int SERVER_REJECTED = 6;
const unsigned int SERVER_TCP_ONLY = 7;
// The six list commands must stay consecutive: isListCommand tests only the range from this one to
// SERVER_GROUP_AND_FLAGS_LIST_SINGLE, 129 to 134.
const unsigned int SERVER_DATA_LIST = 129;
const unsigned int SERVER_DATA_LIST_SINGLE = 130;
const unsigned int SERVER_ARGRET_LIST = 131;
const unsigned int SERVER_ARGRET_LIST_SINGLE = 132;
const unsigned int SERVER_GROUP_AND_FLAGS_LIST = 133;
const unsigned int SERVER_GROUP_AND_FLAGS_LIST_SINGLE = 134;

// Client to server.
const unsigned int CLIENT_SHUTDOWN = 1;
// The two directions number their commands independently, so a number has meaning only together
// with its direction: 129 is SERVER_DATA_LIST when received and CLIENT_REQUEST when sent.
const unsigned int CLIENT_INTRO_REPLY = 2;
const unsigned int CLIENT_UDP_INTRO = 3;
const unsigned int CLIENT_UDP_CONFIRMATION = 4;
const unsigned int CLIENT_TCP_ONLY = 5;
const unsigned int CLIENT_REQUEST = 129;
const unsigned int CLIENT_REQUEST_STOP = 130;

// The step of a connect whose TCP connect is still under way; 1 and 2 are
// the handshake and the settling on UDP or TCP.
const int TCP_CONNECT_PHASE = 3;

// The UDP endpoint takes the first free port from here up.
const int FIRST_UDP_PORT = 10000;

// Stands in for the password once the login answer is made, so that the
// real one does not linger in the object.
const char *const PASSWORD_PLACEHOLDER = "(used)";

// Milliseconds between a disconnect notice and the close of the sockets
// when an outside loop services the connection.
const int DISCONNECT_GRACE_MSECS = 100;
// While packets wait in a backed-up send queue, a pass at least this often
// lets the sender judge its backup time-out.
const int BACKED_UP_CHECK_MSECS = 1000;

// States with open sockets.
bool isLiveState(int state)
{
  // A lost, failed or rejected connection is not live, so serviceOnce leaves the sockets alone in
  // those states and runs just the cycle callbacks.
  return state == OvClientBase::STATE_OPENED_SOCKET ||
         state == OvClientBase::STATE_EXCHANGED_INTROS ||
         state == OvClientBase::STATE_WAITING_LIST ||
         state == OvClientBase::STATE_CONNECTED;
}

// A range test over the consecutive list commands; a new list command has to be numbered inside
// the range or processPacket will not route it to buildList.
bool isListCommand(unsigned int command)
{
  return command >= SERVER_DATA_LIST &&
         command <= SERVER_GROUP_AND_FLAGS_LIST_SINGLE;
}

// Feeds a number to the digest in a fixed byte order, independent of the host's own. For example
// 0x01020304 is hashed as the bytes 04 03 02 01.
void appendWord(md5_state_t *state, unsigned int value)
{
  // Low byte first, as the value lies in memory on the robots' hosts.
  md5_byte_t bytes[4];
  bytes[0] = static_cast<md5_byte_t>(value & 0xff);
  bytes[1] = static_cast<md5_byte_t>((value >> 8) & 0xff);
  bytes[2] = static_cast<md5_byte_t>((value >> 16) & 0xff);
  bytes[3] = static_cast<md5_byte_t>((value >> 24) & 0xff);
  md5_append(state, bytes, 4);
}

// Hashes the characters without a terminating zero or a length, so consecutive texts run together
// in the digest: "ab" followed by "c" hashes the same bytes as "abc". Both ends must therefore add
// the same pieces in the same order.
void appendText(md5_state_t *state, const std::string &text)
{
  md5_append(state, reinterpret_cast<const md5_byte_t *>(text.data()),
             static_cast<int>(text.size()));
}
} // namespace

// The sockets, sender and receivers are created in the initializer list because wireTransport and
// setLogName, called from the body, already use them. The receivers deliver into processPacket and
// processPacketUdp through the two callback members.
OvClientBase::OvClientBase()
    : myTcpSocket(new OvSocket),
      myUdpSocket(new OvSocket),
      myTcpSender(new OvNetPacketSenderTcp),
      myTcpReceiver(new OvNetPacketReceiverTcp),
      myUdpReceiver(new OvNetPacketReceiverUdp),
      myProcessPacketCB(this, &OvClientBase::processPacket, nullptr, true),
      myProcessPacketUdpCB(this, &OvClientBase::processPacketUdp)
{
  // Non-blocking, so neither the write in wakeService nor the read in waitForActivity can hang. If
  // no descriptor is available the value is negative and both places skip it; a waiting thread
  // then notices queued packets only when its poll ends for another reason.
  myWakeFD = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  myWaiting = false;
  myDataMutex.setLogName("OvClientBase::myDataMutex");
  myClientMutex.setLogName("OvClientBase::myClientMutex");
  myMapsMutex.setLogName("OvClientBase::myMapsMutex");
  myStateMutex.setLogName("OvClientBase::myStateMutex");
  myCallbackMutex.setLogName("OvClientBase::myCallbackMutex");
  myCycleCallbackMutex.setLogName("OvClientBase::myCycleCallbackMutex");
  myPacketTrackingMutex.setLogName("OvClientBase::myPacketTrackingMutex");

  myReceivedDataList = false;
  myReceivedArgRetList = false;
  myReceivedGroupAndFlagsList = false;
  myState = STATE_NO_CONNECTION;
  myUdpConfirmedFrom = false;
  myUdpConfirmedTo = false;
  myTcpOnlyTo = false;
  myTcpOnlyFrom = false;
  myIsRunningAsync = false;
  myDisconnectSoon = false;
  myDisconnectNoticeSent = false;
  myWasStopped = false;
  myQuiet = false;
  myVerboseConnectLogging = false;
  myConnectionLogLevel = OvLog::Verbose;
  myConnectTimeout = 10;
  // A negative value means that continueConnect derives the UDP wait from the connect time-out.
  myUdpWaitMSec = -1;
  myConnectPhase = 0;
  std::memset(&myUdpSin, 0, sizeof(myUdpSin));
  myServerReportedUdpPort = 0;
  myClientUdpKey = 0;
  myIntroKey = 0;
  myUdpPort = 0;
  myBackupTimeout = -1;
  std::memset(myClientKey, 0, sizeof(myClientKey));
  myRejected = 0;

  // Must come before setLogName and resetState, which work on a sender and receiver that are
  // already connected to their sockets.
  wireTransport();
  setLogName("OvClientBase", false, 0);
  setThreadName("OvClientBase");
  resetState();
  myTcpSender->setDebugLogging(false);
}

OvClientBase::~OvClientBase()
{
  // Has to run while the wake descriptor is still open: the change of state inside it goes through
  // requestService, which may write to that descriptor.
  resetState();
  if (myWakeFD >= 0)
    ::close(myWakeFD);
}

// Connects the sender and receivers to the sockets and callbacks and passes on the settings the
// client remembers. It runs once at construction and again from freshTransport, so a setting that
// a new receiver needs must be made here or after that call, as startConnect does with setQuiet.
void OvClientBase::wireTransport()
{
  // Makes the sender keep its own count of the TCP packets it sends; addPendingSent collects it
  // later, which spares sendPacketTcp a lock for counting.
  myTcpSender->setCountSent(true);
  myTcpSender->setSocket(myTcpSocket.get());
  myTcpSender->setLoggingPrefix(myLogPrefix.c_str());
  myTcpSender->setBackupTimeout(myBackupTimeout);
  myTcpReceiver->setSocket(myTcpSocket.get());
  myTcpReceiver->setLoggingPrefix(myLogPrefix.c_str());
  myTcpReceiver->setProcessPacketCB(&myProcessPacketCB);
  myUdpReceiver->setSocket(myUdpSocket.get());
  myUdpReceiver->setProcessPacketCB(&myProcessPacketUdpCB);
}

void OvClientBase::freshTransport()
{
  // A new connection starts with the receiver looking for sync bytes and
  // with nothing left over in the outgoing queue from the last one. The
  // sender stays the same object for the client's life, since threads queue
  // into it without a lock; it drops what it holds and starts a new
  // generation (see sendPacketTcp).
  myTcpSender->restart();
  // The old receivers are set aside instead of destroyed at once. A packet handler that starts a
  // new connect is called from inside one of them, and that receiver must still exist when the
  // handler returns to it. They are released when the next call puts other receivers in their
  // place.
  myRetiredTcpReceiver = std::move(myTcpReceiver);
  myRetiredUdpReceiver = std::move(myUdpReceiver);
  myTcpReceiver.reset(new OvNetPacketReceiverTcp);
  myUdpReceiver.reset(new OvNetPacketReceiverUdp);
  wireTransport();
}

// --- Names and settings ---------------------------------------------------

void OvClientBase::setLogName(const char *name, bool verboseConnectLogging,
                              int number)
{
  // A null name counts as an empty one. With an empty name the log prefix is empty too, so
  // messages start without a separator.
  myLogName = (name != nullptr) ? name : "";
  myVerboseConnectLogging = verboseConnectLogging;
  // Connection messages that are normally of interest only when tracing are raised to the normal
  // level by verboseConnectLogging; the places that log with myConnectionLogLevel follow this one
  // choice.
  myConnectionLogLevel =
      verboseConnectLogging ? OvLog::Normal : OvLog::Verbose;
  if (myLogName.empty())
  {
    myLogPrefix.clear();
  }
  else if (number != 0)
  {
    char buf[1100];
    // A number other than zero tells several clients of one name apart: name "arm" with number 2
    // gives "arm[2]: ", and with number 0 just "arm: ". A name too long for the buffer is cut off
    // by snprintf.
    snprintf(buf, sizeof(buf), "%s[%i]: ", myLogName.c_str(), number);
    myLogPrefix = buf;
  }
  else
  {
    myLogPrefix = myLogName + ": ";
  }
  // The pointer is handed over again because assigning to myLogPrefix may have moved its
  // characters, which would leave a pointer taken earlier pointing at freed memory.
  myTcpSender->setLoggingPrefix(myLogPrefix.c_str());
  myTcpReceiver->setLoggingPrefix(myLogPrefix.c_str());
}

const char *OvClientBase::getLogName() { return myLogName.c_str(); }

const char *OvClientBase::getLogPrefix() { return myLogPrefix.c_str(); }

// In seconds; zero switches the time-out off, and a negative value is turned into zero. Call it
// before startConnect, which carries the value across its reset of the state; any other reset puts
// it back to 10.
void OvClientBase::setConnectTimeout(int sec)
{
  myDataMutex.lock();
  myConnectTimeout = (sec < 0) ? 0 : sec;
  myDataMutex.unlock();
}

int OvClientBase::getConnectTimeout()
{
  return lockedCopy(myDataMutex, myConnectTimeout);
}

// In milliseconds, counted from the moment the state is connected; zero gives up on UDP
// confirmation almost at once and a negative value selects the share of the connect time-out
// worked out in continueConnect. Unlike the connect time-out, this setting survives resetState.
void OvClientBase::setUdpWaitMSec(int mSec)
{
  myDataMutex.lock();
  myUdpWaitMSec = mSec;
  myDataMutex.unlock();
}

int OvClientBase::getUdpWaitMSec()
{
  return lockedCopy(myDataMutex, myUdpWaitMSec);
}

// The key enters the login digest in answerIntroduction, so a change matters only to introductions
// answered afterwards; a connection already logged in is not affected. Null stands for an empty
// key.
void OvClientBase::changeServerKey(const char *serverKey, bool log)
{
  myDataMutex.lock();
  myServerKey = (serverKey != nullptr) ? serverKey : "";
  myDataMutex.unlock();
  if (log)
    OvLog::log(OvLog::Normal, "%sNew server key set", myLogPrefix.c_str());
}

// The destination must have room for CLIENT_KEY_LENGTH bytes; a null destination is ignored. The
// lock keeps the copy from mixing bytes of two keys while makeSessionKey is replacing it. The key
// belongs to the current login and is made anew when the state becomes connected.
void OvClientBase::copySessionKey(unsigned char *destination)
{
  if (destination == nullptr)
    return;
  myDataMutex.lock();
  std::memcpy(destination, myClientKey, CLIENT_KEY_LENGTH);
  myDataMutex.unlock();
}

int OvClientBase::getState() { return myState; }

int OvClientBase::getRejected()
{
  return lockedCopy(myDataMutex, myRejected);
}

const char *OvClientBase::getRejectedString()
{
  myDataMutex.lock();
  const char *ret = myRejectedString.c_str();
  myDataMutex.unlock();
  return ret;
}

const char *OvClientBase::getHost()
{
  myDataMutex.lock();
  const char *ret = myHost.c_str();
  myDataMutex.unlock();
  return ret;
}

// Tells the server to send everything over TCP and notes it locally, after which serviceOnce stops
// reading the UDP socket and the wait functions stop watching it. In continueConnect the flag also
// counts as the receiving direction being settled.
void OvClientBase::setTcpOnlyFromServer()
{
  OvNetPacket packet;
  packet.setCommand(CLIENT_TCP_ONLY);
  sendPacketTcp(&packet);
  myDataMutex.lock();
  myTcpOnlyFrom = true;
  myDataMutex.unlock();
}

// Needs no message to the server, since it concerns only what this side sends:
// requestOnceUdpByCommand looks at the flag and uses TCP instead.
void OvClientBase::setTcpOnlyToServer()
{
  myDataMutex.lock();
  myTcpOnlyTo = true;
  myDataMutex.unlock();
}

bool OvClientBase::isTcpOnlyFromServer()
{
  return lockedCopy(myDataMutex, myTcpOnlyFrom);
}

bool OvClientBase::isTcpOnlyToServer()
{
  return lockedCopy(myDataMutex, myTcpOnlyTo);
}

OvTime OvClientBase::getLastPacketTime()
{
  return lockedCopy(myDataMutex, myLastPacketTime);
}

// The three list flags are guarded by myMapsMutex and not by myDataMutex, because buildList sets
// them together with the maps. They tell that a full list has arrived; a single-entry announcement
// does not set them.
bool OvClientBase::getReceivedDataList()
{
  return lockedCopy(myMapsMutex, myReceivedDataList);
}

bool OvClientBase::getReceivedArgRetList()
{
  return lockedCopy(myMapsMutex, myReceivedArgRetList);
}

bool OvClientBase::getReceivedGroupAndFlagsList()
{
  return lockedCopy(myMapsMutex, myReceivedGroupAndFlagsList);
}

// After construction, state changes go through here so that each one also raises the socket
// generation and wakes whoever waits. The state is stored before the generation and the wake-up,
// so a loop that reacts to them reads the new state. With stampTime false the time of the last
// change is left as it was.
void OvClientBase::setState(int state, bool stampTime)
{
  myState = state;
  if (stampTime)
    myStateTime.setToNow();
  // Sockets open and close only with a change of state.
  ++mySocketGeneration;
  requestService();
}

void OvClientBase::connectTrace(const char *step)
{
  if (myVerboseConnectLogging)
    OvLog::log(OvLog::Normal, "%s%s", myLogPrefix.c_str(), step);
}

// Returns the client to how it is before a connect, including the data lists and the handlers
// attached to their records, so handlers must be added again after a reconnect. startConnect calls
// it with myDataMutex held, which means that mutex must allow the same thread to lock it twice.
// Log name, server key, UDP wait and backup time-out are kept.
void OvClientBase::resetState()
{
  // First of all steps: from here on setupPacket refuses packets, so none meant for the old
  // connection is accepted while the rest is cleared.
  setState(STATE_NO_CONNECTION);
  myDataMutex.lock();
  myServerReportedUdpPort = 0;
  myUdpConfirmedFrom = false;
  myUdpConfirmedTo = false;
  myTcpOnlyFrom = false;
  myTcpOnlyTo = false;
  // Goes back to the default; startConnect saves the caller's value before the reset and restores
  // it afterwards.
  myConnectTimeout = 10;
  myQuiet = false;
  myLastPacketTime.setToNow();
  myIsRunningAsync = false;
  myDisconnectSoon = false;
  myDisconnectNoticeSent = false;
  myWasStopped = false;
  myRejected = 0;
  myRejectedString.clear();
  myPendingSent.clear();
  // The counts the sender gathered for the old connection are taken and thrown away, otherwise
  // they would show up in the next connection's tracking.
  if (myTcpSender)
    myTcpSender->takeSentTally(nullptr);
  myDataMutex.unlock();

  myPacketTrackingMutex.lock();
  myTrackingSentMap.clear();
  myTrackingReceivedMap.clear();
  // These point at entries inside the two maps just cleared and would dangle if they were kept.
  myLastSentTracker = nullptr;
  myLastReceivedTracker = nullptr;
  myPacketTrackingMutex.unlock();

  // Records still held by another thread (a dispatch or a handler call in
  // progress) live on until that thread lets go of them.
  myMapsMutex.lock();
  myReceivedDataList = false;
  myReceivedArgRetList = false;
  myReceivedGroupAndFlagsList = false;
  myNameIntMap.clear();
  myIntDataMap.clear();
  myMapsMutex.unlock();
}

// --- Connecting -----------------------------------------------------------

bool OvClientBase::blockingConnect(const char *host, int port,
                                   bool logFailures, const char *user,
                                   const char *password,
                                   const char *localAddress)
{
  // The null socket makes the full version open a connection of its own.
  return blockingConnect(host, port, logFailures, user, password, nullptr,
                         localAddress);
}

// Runs the non-blocking connect to its end on the calling thread, sleeping a millisecond between
// steps. With a connect time-out of zero it returns only once the connect has succeeded or failed
// for another reason.
bool OvClientBase::blockingConnect(const char *host, int port,
                                   bool logFailures, const char *user,
                                   const char *password, OvSocket *tcpSocket,
                                   const char *localAddress)
{
  if (startConnect(host, port, logFailures, user, password, tcpSocket,
                   localAddress) != NON_BLOCKING_CONTINUE)
    return false;
  int ret;
  while ((ret = continueConnect()) == NON_BLOCKING_CONTINUE)
    OvUtil::sleep(1);
  return ret == NON_BLOCKING_CONNECTED;
}

// Prepares a connect and returns without waiting for the server; the caller must go on calling
// continueConnect while it gets NON_BLOCKING_CONTINUE. It is refused while a connection is live. A
// given openSocket is taken over as an already connected TCP socket, so host serves only as a
// stored name and port is not used.
int OvClientBase::startConnect(const char *host, int port, bool logFailures,
                               const char *user, const char *password,
                               OvSocket *openSocket, const char *localAddress)
{
  connectTrace("0");
  myDataMutex.lock();
  // The time-out a caller set before connecting belongs to this connect:
  // the fresh state made below keeps it.
  const int connectTimeout = myConnectTimeout;
  // A lost connection is reset here, which brings the state to no connection and lets the check
  // below accept the new attempt.
  if (myState == STATE_LOST_CONNECTION)
  {
    OvLog::log(OvLog::Normal,
               "%sTrying a connection on a client that'd lost connection.",
               myLogPrefix.c_str());
    resetState();
    myConnectTimeout = connectTimeout;
  }
  myDataMutex.unlock();

  int state = myState;
  // Only an idle, failed or rejected client may start. Any live state would have its sockets
  // closed beneath the thread that services it.
  if (state != STATE_NO_CONNECTION && state != STATE_FAILED_CONNECTION &&
      state != STATE_REJECTED)
  {
    if (loudConnect())
      OvLog::log(OvLog::Terse,
                 "%sConnection already established or being connected.",
                 myLogPrefix.c_str());
    return NON_BLOCKING_FAILED;
  }

  myDataMutex.lock();
  // Sets the state to no connection before freshTransport starts the sender's next generation;
  // sendPacketTcp relies on that order to keep packets from crossing from the old connection to
  // the new one.
  resetState();
  myConnectTimeout = connectTimeout;
  myConnectSystemError = 0;
  myConnectPhase = 0;
  myStartedConnection.setToNow();
  myHost = (host != nullptr) ? host : "";
  // Must follow resetState, which clears the flag. When it is set, most failure messages are
  // suppressed, apart from those about missing file descriptors and similar ones that are logged
  // without asking.
  myQuiet = !logFailures;
  closeSockets();
  // The old sockets are closed first, then the receivers are replaced, so no leftover bytes of a
  // half-read packet are taken for the start of the new stream.
  freshTransport();
  myTcpReceiver->setQuiet(myQuiet);
  myUser = (user != nullptr) ? user : "";
  myPassword = (password != nullptr) ? password : "";
  myDataMutex.unlock();

  if (openSocket != nullptr)
  {
    myDataMutex.lock();
    myTcpSocket->takeOver(openSocket);
    // The receiver reads without waiting, which a blocking socket would not
    // honour.
    myTcpSocket->setNonBlock();
    openUdpSocket();
    // There is no TCP connect to wait for, so the client goes straight to the handshake and waits
    // for the server's introduction.
    setState(STATE_OPENED_SOCKET);
    myConnectPhase = 1;
    myDataMutex.unlock();
    return NON_BLOCKING_CONTINUE;
  }

  connectTrace("1");
  // The state is no connection here, so this pass touches no socket and just runs the cycle
  // callbacks once.
  serviceOnce();
  connectTrace("1.1");
  myDataMutex.lock();
  connectTrace("1.2");
  if (openSockets(host, port, localAddress))
  {
    connectTrace("2");
    // The TCP connect may still be under way (phase 3).
    if (myConnectPhase != TCP_CONNECT_PHASE)
      myConnectPhase = 1;
    myDataMutex.unlock();
    return NON_BLOCKING_CONTINUE;
  }
  connectTrace("3");
  // Closes whatever was opened before the failure; the UDP socket may not have been reached yet.
  closeSockets();
  setState(STATE_FAILED_CONNECTION);
  myDataMutex.unlock();
  return NON_BLOCKING_FAILED;
}

// Opens both sockets in one or two calls. If the TCP connect finishes at once the whole opening is
// done here; if it is pending, the function returns true with the phase set to TCP_CONNECT_PHASE
// and the state unchanged, and the second call skips to the steps after the connect. Both callers
// hold myDataMutex.
bool OvClientBase::openSockets(const char *host, int port,
                               const char *localAddress)
{
  // Called again by continueConnect once a TCP connect under way has
  // completed, for the rest of the opening.
  if (myConnectPhase != TCP_CONNECT_PHASE)
  {
    connectTrace("a");
    // Never blocks: a robot that does not answer holds its connecting
    // thread no longer than a step, and the connect time-out ends the wait.
    bool isPending = false;
    if (!myTcpSocket->connectNonBlocking(host, port, localAddress,
                                         &isPending))
    {
      // Kept separately because the later log and cleanup calls could change the system's own
      // error number.
      const int systemError = myTcpSocket->getSystemError();
      if (OvFileLimit::isOutOfDescriptors(systemError))
      {
        // Never quiet: the connection cannot come until descriptors are
        // freed or the limit is raised, and retrying does not help.
        myConnectSystemError = systemError;
        OvLog::log(OvLog::Terse,
                   "%sconnect: No file descriptor left for the TCP socket "
                   "(%s, open file limit %ld)",
                   myLogPrefix.c_str(), std::strerror(systemError),
                   OvFileLimit::getSoft());
      }
      else if (loudConnect())
      {
        OvLog::log(OvLog::Terse, "%sconnect: Failed to open TCP socket",
                   myLogPrefix.c_str());
      }
      setState(STATE_FAILED_CONNECTION);
      return false;
    }
    if (isPending)
    {
      // Tells both callers that true does not mean opened yet: startConnect leaves this phase in
      // place, and continueConnect waits for the TCP connect before it services anything.
      myConnectPhase = TCP_CONNECT_PHASE;
      return true;
    }
  }
  connectTrace("b");
  if (!myTcpSocket->setNonBlock())
  {
    OvLog::log(OvLog::Terse,
               "%sFailed to set TCP socket nonblock, could not connect",
               myLogPrefix.c_str());
    return false;
  }
  connectTrace("c");
  // Has no result on purpose: without a UDP socket the connection still works over TCP.
  openUdpSocket();
  connectTrace("d");
  if (loudConnect())
    OvLog::log(myConnectionLogLevel,
               "%sOpened client connection to %s on tcp port %d with my udp "
               "port of %d",
               myLogPrefix.c_str(), myHost.c_str(), port, myUdpPort);
  // From now on the client is live, so serviceOnce reads the sockets and processPacket accepts the
  // server's introduction.
  setState(STATE_OPENED_SOCKET);
  connectTrace("e");
  return true;
}

// Creates the local UDP endpoint and notes where the server's one will be. Any failing step marks
// both directions as TCP only, which answerIntroduction later reports to the server. Call it with
// myDataMutex held and the TCP socket connected, since the server's address is read from that
// socket.
void OvClientBase::openUdpSocket()
{
  if (!myUdpSocket->create(OvSocket::UDP) ||
      !myUdpSocket->findValidPort(FIRST_UDP_PORT) ||
      !myUdpSocket->setNonBlock())
  {
    myUdpSocket->setLinger(0);
    const int systemError = myUdpSocket->getSystemError();
    if (OvFileLimit::isOutOfDescriptors(systemError))
      OvLog::log(OvLog::Terse,
                 "%sconnect: No file descriptor left for the UDP socket (%s, "
                 "open file limit %ld), forcing TCP",
                 myLogPrefix.c_str(), std::strerror(systemError),
                 OvFileLimit::getSoft());
    else if (loudConnect())
      OvLog::log(OvLog::Terse,
                 "%sconnect: Failed to open udp socket, forcing TCP",
                 myLogPrefix.c_str());
    myTcpOnlyFrom = true;
    myTcpOnlyTo = true;
  }
  std::memset(&myUdpSin, 0, sizeof(myUdpSin));
  // The address is known from the TCP connection, but the port is still zero; answerIntroduction
  // fills it in from the server's introduction, and processPacketUdp may correct it to the port
  // actually seen.
  myUdpSin.sin_family = AF_INET;
  myUdpSin.sin_addr = myTcpSocket->getAddress();
  // Kept in host byte order, as it goes into the introduction reply through uByte2ToBuf and into
  // the log. The address structure, in contrast, holds its port in network order.
  myUdpPort = ntohs(myUdpSocket->getAddressPort());
}

// Zero unless the last connect failed because the process or system had run out of file
// descriptors; other failures are not recorded here. This lets a caller tell a failure that
// retrying cannot cure from an unreachable server.
int OvClientBase::getConnectSystemError() { return myConnectSystemError; }

// The TCP socket, the UDP socket and the wake descriptor made in the constructor. The number must
// grow if a client comes to hold another descriptor.
int OvClientBase::descriptorsPerConnection() { return 3; }

// Closes both sockets but leaves the state alone; callers set it themselves. Closing a TCP socket
// that still holds unread input makes the system reset the connection, which can destroy output
// still on its way, hence the discard before the close.
void OvClientBase::closeSockets()
{
  // What was written last (a goodbye) must still leave after the close.
  myTcpSocket->discardUnread();
  myTcpSocket->close();
  myUdpSocket->close();
}

// Takes one step of the connect begun by startConnect. Phase 3 waits for the TCP connect, phase 1
// services the handshake until the state is connected, and phase 2 waits until each direction has
// settled on UDP or TCP. The phase goes back to 0 on the final results, so a further call after
// them is refused. The caller decides the pace by how often it calls.
int OvClientBase::continueConnect()
{
  if (myConnectPhase == TCP_CONNECT_PHASE)
  {
    connectTrace("4");
    myDataMutex.lock();
    // Positive means connected, zero still under way, negative refused or failed.
    const int opened = myTcpSocket->finishConnect();
    bool isOpen = false;
    if (opened > 0)
    {
      // The phase is still TCP_CONNECT_PHASE, so this skips the connect and does the rest. The
      // port, given to startConnect and not stored, is read back from the socket for the log.
      isOpen = openSockets(myHost.c_str(),
                           ntohs(myTcpSocket->getAddressPort()), nullptr);
    }
    else if (opened == 0)
    {
      const int timeout = myConnectTimeout;
      // A time-out of zero waits without end. The limit is in seconds and the clock in
      // milliseconds: with 10, the step gives up once more than 10000 ms have passed since
      // startConnect.
      if (timeout <= 0 || myStartedConnection.elapsedMsec() <= timeout * 1000)
      {
        myDataMutex.unlock();
        return NON_BLOCKING_CONTINUE;
      }
      if (loudConnect())
        OvLog::log(OvLog::Terse, "%sConnection timed out.",
                   myLogPrefix.c_str());
    }
    else if (loudConnect())
    {
      OvLog::log(OvLog::Terse, "%sconnect: Failed to open TCP socket",
                 myLogPrefix.c_str());
    }
    // Common end for a refused connect, a time-out and a failure in the remaining opening steps.
    if (!isOpen)
    {
      closeSockets();
      setState(STATE_FAILED_CONNECTION);
      myConnectPhase = 0;
      myDataMutex.unlock();
      return NON_BLOCKING_FAILED;
    }
    myConnectPhase = 1;
    myDataMutex.unlock();
    return NON_BLOCKING_CONTINUE;
  }
  if (myConnectPhase == 1)
  {
    connectTrace("5");
    serviceOnce();
    int state = myState;
    // The pass can end the login: a rejection sets the first state, a disconnect made in a
    // callback the second, a closed socket or a server shutdown the third. The reason for a
    // rejection stays readable after the sockets are closed.
    if (state == STATE_REJECTED || state == STATE_NO_CONNECTION ||
        state == STATE_LOST_CONNECTION)
    {
      connectTrace("7");
      closeSockets();
      myConnectPhase = 0;
      return NON_BLOCKING_FAILED;
    }
    if (state != STATE_CONNECTED)
    {
      if (myVerboseConnectLogging)
        OvLog::log(OvLog::Normal, "%s6 (%d)", myLogPrefix.c_str(), state);
      int timeout = getConnectTimeout();
      // Measured from startConnect, so a slow TCP connect leaves less of the time-out for the
      // handshake.
      if (timeout > 0 &&
          myStartedConnection.elapsedMsec() > timeout * 1000)
      {
        if (loudConnect())
          OvLog::log(OvLog::Terse, "%sConnection timed out.",
                     myLogPrefix.c_str());
        setState(STATE_FAILED_CONNECTION);
        closeSockets();
        myConnectPhase = 0;
        return NON_BLOCKING_FAILED;
      }
      return NON_BLOCKING_CONTINUE;
    }
    connectTrace("8");
    // The UDP wait has its own clock that starts when the login is complete. The function then
    // goes on to the phase 2 checks in the same call, so a TCP-only connection finishes without
    // another step.
    myStartedUdpWait.setToNow();
    myConnectPhase = 2;
  }
  else if (myConnectPhase == 2)
  {
    connectTrace("9");
    serviceOnce();
  }
  else
  {
    if (myConnectPhase == 0)
      OvLog::log(OvLog::Normal,
                 "Non blocking connect called when it wasn't started");
    else
      OvLog::log(OvLog::Normal,
                 "Non blocking connect called when in unknown state");
    // Reached with phase 0, when no connect was started or the last one has already ended, or with
    // a phase that is not known.
    return NON_BLOCKING_FAILED;
  }

  // Phase 2: connected, settling on UDP or TCP in each direction.
  if (myState != STATE_CONNECTED)
  {
    connectTrace("10");
    closeSockets();
    myConnectPhase = 0;
    return NON_BLOCKING_FAILED;
  }
  myDataMutex.lock();
  // A direction is settled either because UDP was seen to work or because it was given up for TCP.
  // "From" is server to client and is confirmed by the server's UDP introduction; "to" is client
  // to server and is confirmed by a packet over TCP.
  bool fromOk = myUdpConfirmedFrom || myTcpOnlyFrom;
  bool toOk = myUdpConfirmedTo || myTcpOnlyTo;
  int timeout = myConnectTimeout;
  // Without an explicit wait, about two thirds of the connect time-out is used: 10 seconds give
  // 6600 ms. That leaves time to fall back to TCP before the time-out itself strikes.
  int udpWait = (myUdpWaitMSec >= 0)
                    ? myUdpWaitMSec
                    : static_cast<int>(timeout * 0.66 * 1000);
  myDataMutex.unlock();
  if (fromOk && toOk)
  {
    connectTrace("11");
    myConnectPhase = 0;
    return NON_BLOCKING_CONNECTED;
  }
  int waited = myStartedUdpWait.elapsedMsec();
  // The flag set here is not in fromOk, which was computed earlier, so this step still returns
  // NON_BLOCKING_CONTINUE and the next one finds the direction settled.
  if (waited > udpWait && !fromOk)
  {
    setTcpOnlyFromServer();
    if (loudConnect())
      OvLog::log(OvLog::Normal,
                 "%sDidn't get confirmation of UDP from server, switching to "
                 "TCP.",
                 myLogPrefix.c_str());
  }
  if (waited > udpWait && !toOk)
  {
    setTcpOnlyToServer();
    if (loudConnect())
      OvLog::log(OvLog::Normal,
                 "%sDidn't get confirmation of UDP to server, switching to "
                 "TCP.",
                 myLogPrefix.c_str());
  }
  // Counted from the moment the state became connected, so the whole connect can take longer than
  // one time-out.
  if (timeout > 0 && waited > timeout * 1000)
  {
    if (loudConnect())
      OvLog::log(OvLog::Terse, "%sConnection timed out (2).",
                 myLogPrefix.c_str());
    myDataMutex.lock();
    OvLog::log(myConnectionLogLevel,
               "%sTimeout %d startedMSecSince %d startedUdpWaitMSecSince %d "
               "udpFrom %d udpTo %d tcpOnlyFrom %d tcpOnlyTo %d",
               myLogPrefix.c_str(), timeout,
               myStartedConnection.elapsedMsec(), waited,
               myUdpConfirmedFrom ? 1 : 0, myUdpConfirmedTo ? 1 : 0,
               myTcpOnlyFrom ? 1 : 0, myTcpOnlyTo ? 1 : 0);
    myDataMutex.unlock();
    // Only the state is changed here. The next call sees that it is no longer connected, closes
    // the sockets and returns the failure.
    setState(STATE_FAILED_CONNECTION);
  }
  return NON_BLOCKING_CONTINUE;
}

// --- Handshake ------------------------------------------------------------

void OvClientBase::answerIntroduction(OvNetPacket *packet)
{
  // The reads must follow the order of the introduction packet: version text, the server's UDP
  // port, the key this client will present over UDP, the key it expects from the server over UDP,
  // and the seed for the login digest. The lock is held until the state has changed, so the keys
  // and flags are seen by others as one set.
  myDataMutex.lock();
  char version[512];
  packet->bufToStr(version, sizeof(version));
  myServerReportedUdpPort = packet->bufToUByte2();
  myClientUdpKey = packet->bufToUByte4();
  myIntroKey = packet->bufToUByte4();
  std::vector<char> seed(2048);
  packet->bufToStr(seed.data(), static_cast<int>(seed.size()));

  if (loudConnect())
  {
    if (myServerReportedUdpPort == 0)
      OvLog::log(myConnectionLogLevel, "%sConnection to version %s",
                 myLogPrefix.c_str(), version);
    else
      OvLog::log(myConnectionLogLevel,
                 "%sConnection to version %s with udp port %u",
                 myLogPrefix.c_str(), version,
                 static_cast<unsigned int>(myServerReportedUdpPort));
  }
  // Port zero is the server's way of saying that it has no UDP endpoint, so both directions are
  // settled at once.
  if (myServerReportedUdpPort == 0)
  {
    myTcpOnlyFrom = true;
    myTcpOnlyTo = true;
  }
  myUdpSin.sin_port = htons(myServerReportedUdpPort);

  md5_state_t md5;
  md5_init(&md5);
  // The login answer is the digest of server key, seed and password in exactly this order. The
  // password itself is not sent; because the seed comes from the server, the same password gives a
  // different answer when the seed differs.
  appendText(&md5, myServerKey);
  md5_append(&md5, reinterpret_cast<const md5_byte_t *>(seed.data()),
             static_cast<int>(strlen(seed.data())));
  appendText(&md5, myPassword);
  md5_byte_t answer[16];
  md5_finish(&md5, answer);
  // The digest state still holds part of what was hashed, so it is wiped together with the
  // password and later the answer.
  std::memset(&md5, 0, sizeof(md5));
  // Nothing of the password outlives the answer.
  std::fill(myPassword.begin(), myPassword.end(), '\0');
  myPassword = PASSWORD_PLACEHOLDER;

  // The reply carries the local UDP port, the user name and the 16 raw digest bytes. The port is
  // sent even when UDP has been ruled out; the packet after it tells the server not to use it.
  OvNetPacket reply;
  reply.setCommand(CLIENT_INTRO_REPLY);
  reply.uByte2ToBuf(myUdpPort);
  reply.strToBuf(myUser.c_str());
  reply.dataToBuf(answer, 16);
  std::memset(answer, 0, sizeof(answer));
  sendPacketTcp(&reply);
  // Set when the server announced no UDP port or no local UDP socket could be opened. The server
  // cannot know the second case by itself.
  if (myTcpOnlyFrom)
  {
    OvNetPacket tcpOnly;
    tcpOnly.setCommand(CLIENT_TCP_ONLY);
    sendPacketTcp(&tcpOnly);
  }
  // processPacket accepts the server's connected packet only in this state, so it must be set
  // before the next packet is handled.
  setState(STATE_EXCHANGED_INTROS);
  myDataMutex.unlock();
}

void OvClientBase::handleRejection(OvNetPacket *packet)
{
  // Reason and text are stored under the lock, and the reason is copied to a local so that the
  // logging below can run without holding it.
  myDataMutex.lock();
  myRejected = packet->bufToByte2();
  std::vector<char> text(32000);
  packet->bufToStr(text.data(), static_cast<int>(text.size()));
  myRejectedString = text.data();
  int reason = myRejected;
  myDataMutex.unlock();

  if (loudConnect())
  {
    // For reason 2 the packet's text names the central server that uses the robot; for reason 1
    // the text is stored but not logged.
    if (reason == 1)
      OvLog::log(OvLog::Normal,
                 "%sServer rejected connection because of bad user/password",
                 myLogPrefix.c_str());
    else if (reason == 2)
      OvLog::log(OvLog::Normal,
                 "%sServer rejected connection since it is using the "
                 "centralserver at %s",
                 myLogPrefix.c_str(), text.data());
    else
      OvLog::log(OvLog::Normal,
                 "%sServer rejected connection for unknown reason %d '%s'",
                 myLogPrefix.c_str(), reason, text.data());
  }
  // Set last, so that a caller that sees STATE_REJECTED finds the reason and text in place. The
  // sockets are closed by continueConnect when it notices the state.
  setState(STATE_REJECTED);
}

// Digests the two keys from the introduction, a random number and the millisecond clock into the
// key that copySessionKey hands out. The last two inputs make the result differ between logins and
// exist only on this side, so it cannot be computed again later. The caller holds myDataMutex.
void OvClientBase::makeSessionKey()
{
  md5_state_t md5;
  md5_init(&md5);
  appendWord(&md5, myClientUdpKey);
  appendWord(&md5, myIntroKey);
  appendWord(&md5, static_cast<unsigned int>(lrand48()));
  appendWord(&md5, OvUtil::getMillisecondClock());
  md5_finish(&md5, myClientKey);
}

// Takes the packets of both transports; tcp is false for those passed on by processPacketUdp. A
// shutdown is handled in any state. A connected client updates its UDP flags, its lists or calls
// the handlers; before that, a packet is accepted only at its place in the login, and what does
// not fit is logged and dropped without ending the connection.
void OvClientBase::processPacket(OvNetPacket *packet, bool tcp)
{
  myDataMutex.lock();
  myLastPacketTime.setToNow();
  myDataMutex.unlock();

  unsigned int command = packet->getCommand();
  // Numbers up to 255 belong to the protocol; data packets lie above and are left out, since
  // tracing them would flood the log.
  if (myVerboseConnectLogging && command <= 255)
    OvLog::log(OvLog::Normal, "%sGot command %d", myLogPrefix.c_str(),
               static_cast<int>(command));

  const char *prefix = myLogPrefix.c_str();
  // One copy decides the whole packet, so a state change made while it is handled cannot send it
  // through two branches.
  int state = myState;

  if (command == SERVER_SHUTDOWN)
  {
    handleServerShutdown();
    return;
  }

  if (state == STATE_CONNECTED)
  {
    if (command == SERVER_INTRO)
    {
      if (loudConnect())
        OvLog::log(OvLog::Terse,
                   "%sIntroduction received when not in STATE_OPENED_SOCKET",
                   prefix);
    }
    else if (command == SERVER_UDP_INTRO)
    {
      OvLog::log(OvLog::Terse, "%sClient got udp introduction over tcp...",
                 prefix);
    }
    else if (command == SERVER_UDP_CONFIRMATION)
    {
      if (loudConnect())
        OvLog::log(myConnectionLogLevel,
                   "%sClients udp connection to server confirmed.", prefix);
      myDataMutex.lock();
      // Settles the sending direction that continueConnect waits for in phase 2. It arrives here
      // through the same function whether it came over TCP or UDP.
      myUdpConfirmedTo = true;
      myDataMutex.unlock();
    }
    else if (command == SERVER_CONNECTED)
    {
      OvLog::log(OvLog::Terse,
                 "%sConnected packet received not during "
                 "STATE_EXCHANGED_INTROS",
                 prefix);
    }
    else if (command == SERVER_REJECTED)
    {
      OvLog::log(OvLog::Terse, "%sRejected packet received after connected",
                 prefix);
    }
    else if (command == SERVER_TCP_ONLY)
    {
      if (loudConnect())
        OvLog::log(OvLog::Normal, "%sClient told to only use tcp.", prefix);
      myDataMutex.lock();
      // The server does not want UDP from us, so later requests meant for UDP go over TCP.
      myTcpOnlyTo = true;
      myDataMutex.unlock();
    }
    else if (isListCommand(command))
    {
      // buildList expects its caller to hold this lock, because it changes both maps and looks up
      // names without locking.
      myMapsMutex.lock();
      buildList(packet);
      myMapsMutex.unlock();
    }
    else
    {
      // Called without any of the client's data or maps locks, so that handlers are free to call
      // back into the client.
      dispatchPacket(packet, tcp);
    }
    return;
  }

  if (state == STATE_OPENED_SOCKET && command == SERVER_INTRO)
  {
    answerIntroduction(packet);
    return;
  }
  if (command == SERVER_INTRO)
  {
    if (loudConnect())
      OvLog::log(OvLog::Terse,
                 "%sIntroduction received when not in STATE_OPENED_SOCKET",
                 prefix);
    return;
  }
  // Until the introduction has been answered there is no login to which any other packet could
  // belong.
  if (state == STATE_OPENED_SOCKET)
  {
    if (loudConnect())
      OvLog::log(OvLog::Terse,
                 "%sPacket other than introduction received when in "
                 "STATE_OPENED_SOCKET",
                 prefix);
    return;
  }
  if (state == STATE_EXCHANGED_INTROS && command == SERVER_CONNECTED)
  {
    myDataMutex.lock();
    // The values are copied under the lock so that logging and sending can go on without it.
    bool tcpOnlyBoth = myTcpOnlyFrom && myTcpOnlyTo;
    bool tcpOnlyTo = myTcpOnlyTo;
    unsigned int udpKey = myClientUdpKey;
    myDataMutex.unlock();
    if (loudConnect())
    {
      if (tcpOnlyBoth)
        OvLog::log(OvLog::Terse,
                   "%sClient now connected to server (tcp only).", prefix);
      else
        OvLog::log(OvLog::Terse, "%sClient now connected to server.",
                   prefix);
    }
    setState(STATE_WAITING_LIST);
    // Without a UDP path to the server (no UDP port announced, or no UDP
    // socket here) there is nobody to introduce ourselves to.
    if (!tcpOnlyTo)
    {
      OvNetPacket udpIntro;
      udpIntro.setCommand(CLIENT_UDP_INTRO);
      udpIntro.uByte4ToBuf(udpKey);
      sendPacketUdp(&udpIntro);
    }
    return;
  }
  if (command == SERVER_CONNECTED)
  {
    OvLog::log(OvLog::Terse,
               "%sConnected packet received not during STATE_EXCHANGED_INTROS",
               prefix);
    return;
  }
  // Reached after the introduction was answered and before the first data list arrived; earlier
  // and later rejections were dropped above.
  if (command == SERVER_REJECTED)
  {
    handleRejection(packet);
    return;
  }
  // The first full data list completes the login: the state becomes connected, the session key is
  // made and the names become known. Until then addHandler and the requests by name find nothing
  // to look up.
  if (state == STATE_WAITING_LIST && command == SERVER_DATA_LIST)
  {
    setState(STATE_CONNECTED);
    myDataMutex.lock();
    makeSessionKey();
    myDataMutex.unlock();
    myMapsMutex.lock();
    buildList(packet);
    myMapsMutex.unlock();
    return;
  }
  // Lists that arrive at another point of the login are stored too, but do not move the state
  // forward.
  if (isListCommand(command))
  {
    myMapsMutex.lock();
    buildList(packet);
    myMapsMutex.unlock();
    return;
  }
  if (state == STATE_EXCHANGED_INTROS)
  {
    OvLog::log(OvLog::Terse,
               "%sIn STATE_EXCHANGE_INTROS and received something other than "
               "connected or rejected.",
               prefix);
    return;
  }
  if (command == SERVER_UDP_CONFIRMATION)
  {
    OvLog::log(OvLog::Terse,
               "OvClientBase: Udp Confirmation received when not in "
               "STATE_CONNECTED");
    return;
  }
  if (command == SERVER_UDP_INTRO)
  {
    OvLog::log(OvLog::Terse,
               "OvClientBase: Udp Introduction received over tcp... when not "
               "in STATE_CONNECTED");
    return;
  }
  // What remains here is mostly data that was still in the receiver when the connection was
  // closed, so it is logged at the connection level.
  OvLog::log(myConnectionLogLevel,
             "%sBogus packet of %u command %d long (probably after close)",
             prefix, command, static_cast<int>(packet->getLength()));
}

// Judges a datagram by its sender before using it. An introduction proves the server-to-client
// direction and may come from another port than announced; everything else is accepted only from
// the exact address and port known for the server. The data lock is held for the checks and
// released on every path before a packet is sent or handled.
void OvClientBase::processPacketUdp(OvNetPacket *packet,
                                    struct sockaddr_in *sin)
{
  myDataMutex.lock();
  myLastPacketTime.setToNow();
  const char *prefix = myLogPrefix.c_str();
  int state = myState;
  unsigned int command = packet->getCommand();

  if (command == SERVER_UDP_INTRO)
  {
    // The introduction key is known only after answerIntroduction, so in an earlier state there is
    // nothing to compare with.
    bool introState = (state == STATE_EXCHANGED_INTROS ||
                       state == STATE_WAITING_LIST ||
                       state == STATE_CONNECTED);
    if (!introState)
    {
      OvLog::log(OvLog::Terse,
                 "%sUdp introduction packet received while not connected",
                 prefix);
      myDataMutex.unlock();
      return;
    }
    // The server may repeat its introduction; after the first accepted one the rest are ignored
    // without a log line or another confirmation.
    if (myUdpConfirmedFrom)
    {
      myDataMutex.unlock();
      return;
    }
    // Read as a signed number but compared as unsigned; the conversion keeps all 32 bits, so keys
    // with the top bit set still match.
    unsigned int key = static_cast<unsigned int>(packet->bufToByte4());
    if (key != myIntroKey)
    {
      OvLog::log(OvLog::Terse,
                 "%sUdp introduction packet received with wrong introKey",
                 prefix);
      myDataMutex.unlock();
      return;
    }
    // The key travels in clear text, so only the server's own host may
    // tell us where its UDP endpoint is.
    if (sin->sin_addr.s_addr != myUdpSin.sin_addr.s_addr)
    {
      const unsigned char *a =
          reinterpret_cast<const unsigned char *>(&sin->sin_addr.s_addr);
      OvLog::log(OvLog::Terse,
                 "%sUdp introduction packet received from %d.%d.%d.%d, which "
                 "is not the server's address",
                 prefix, a[0], a[1], a[2], a[3]);
      myDataMutex.unlock();
      return;
    }
    if (sin->sin_port != myUdpSin.sin_port)
      OvLog::log(myConnectionLogLevel,
                 "%sPorts don't match, said from server %d and given was %d",
                 prefix, ntohs(myUdpSin.sin_port), ntohs(sin->sin_port));
    // The port seen on the datagram replaces the announced one, because address translation
    // between the hosts can change it. If 7272 was announced and the datagram came from 40001,
    // later UDP packets go to 40001 and are accepted from there.
    myUdpSin.sin_port = sin->sin_port;
    myUdpConfirmedFrom = true;
    if (loudConnect())
      OvLog::log(OvLog::Normal, "%sServer connected to us on udp port %d",
                 prefix, ntohs(sin->sin_port));
    // Released before sending, so that queueing the confirmation and waking the service run
    // without the data lock. The confirmation goes over TCP, which is known to work.
    myDataMutex.unlock();

    OvNetPacket confirmation;
    confirmation.setCommand(CLIENT_UDP_CONFIRMATION);
    sendPacketTcp(&confirmation);
    return;
  }

  // Both sides of the comparison are in network byte order, so no conversion is needed.
  if (sin->sin_port == myUdpSin.sin_port &&
      sin->sin_addr.s_addr == myUdpSin.sin_addr.s_addr)
  {
    // processPacket can call handlers, which must not run while this thread holds the data lock.
    myDataMutex.unlock();
    processPacket(packet, false);
    return;
  }
  const unsigned char *a =
      reinterpret_cast<const unsigned char *>(&sin->sin_addr.s_addr);
  OvLog::log(OvLog::Normal, "%sBogus UDP packet from %d.%d.%d.%d %d", prefix,
             a[0], a[1], a[2], a[3], ntohs(sin->sin_port));
  myDataMutex.unlock();
}

// --- Sending --------------------------------------------------------------

bool OvClientBase::setupPacket(OvNetPacket *packet)
{
  // Checks and completes a packet for either transport. Any live state is enough, since the login
  // itself has to send packets before the client is connected.
  int state = myState;
  if (state == STATE_NO_CONNECTION || state == STATE_FAILED_CONNECTION ||
      state == STATE_REJECTED || state == STATE_LOST_CONNECTION)
    return false;
  // Judge the packet as it will go on the wire, checksum included: the
  // sender and the server drop anything longer.
  int length = packet->getLength();
  // A packet that has been sent before already contains its footer, so the footer's length is
  // added only when it is still to come.
  if (!packet->getAddedFooter())
    length += OvNetPacket::FOOTER_LENGTH;
  if (length > MAX_PACKET_LENGTH)
  {
    // Null for commands that are not in the data list, such as the client's own protocol commands.
    const char *name = getNameFromCommand(packet->getCommand());
    OvLog::log(OvLog::Terse,
               "%s: setupPacket packet for command %s packet is bad at %d",
               myLogPrefix.c_str(), name != nullptr ? name : "", length);
    return false;
  }
  // Only after the length check: a refused packet is left without a footer and can still be
  // changed by the caller.
  packet->finalizePacket();
  return true;
}

// Queues the packet and returns; the bytes are written by the next service pass. True therefore
// means accepted for the current connection, not delivered, and false means that there is no live
// connection or the packet is too long. Any thread may call it.
bool OvClientBase::sendPacketTcp(OvNetPacket *packet)
{
  // No lock: the packet goes out on the connection whose state accepted it
  // or on none. A connect sets the state to no connection before it starts
  // the sender's next generation and opens the new one after, so a
  // generation that is the same before and after the state was judged is
  // the one of the connection judged; a packet of an older one is dropped
  // by the sender. When a connect came between, the packet is judged again.
  for (;;)
  {
    const unsigned int generation = myTcpSender->getGeneration();
    if (!setupPacket(packet))
      return false;
    // Example: generation 4 is read and the old state accepts the packet, then a connect raises
    // the generation to 5. The values differ, so the loop judges the packet against the new state.
    if (myTcpSender->getGeneration() != generation)
      continue;
    // The sender compares this generation with its own, which catches a connect that begins after
    // the check above.
    myTcpSender->sendPacket(packet, myLogPrefix.c_str(), generation);
    // Both kinds of servicing are told, the client's own waiting thread and an outside loop;
    // whichever is not in use costs only the read of a flag.
    wakeService();
    notifyLoop();
    return true;
  }
}

void OvClientBase::wakeService()
{
  // A plain read first: a queue filled while nobody waits costs no locked
  // exchange per packet. The waiter sets the flag before it looks at the
  // queue, and the packet was linked (an exchange, ordered like the flag)
  // before this read, so a wait that began before the packet was queued is
  // seen here and one that began after sees the packet.
  if (myWakeFD >= 0 && myWaiting.load() && myWaiting.exchange(false))
  {
    // An eventfd takes exactly eight bytes and adds them to its counter. Since the exchange lets
    // only one thread through for each wait, many packets queued during one wait cause a single
    // write.
    const std::uint64_t one = 1;
    ssize_t ret = ::write(myWakeFD, &one, sizeof(one));
    (void)ret;
  }
}

// Asks for a pass for reasons other than a queued packet, such as a change of state, a stop or a
// new cycle callback. The stored request makes the next waitForActivity return at once even if
// nobody is waiting now.
void OvClientBase::requestService()
{
  // Set before the waiter's flag is read, as the waiter sets its flag before
  // it reads this one: one of the two sees the other.
  myServiceRequested.store(true);
  wakeService();
  notifyLoop();
}

// Tells an outside loop that the client needs a pass. The notifier is called with myNotifierMutex
// held, so once setServiceNotifier returns the old notifier is no longer being called. That mutex
// is not recursive: serviceNeeded must not set the notifier, send over TCP or change the state of
// this client, all of which come back here.
void OvClientBase::notifyLoop()
{
  // Clients without an outside loop leave here without taking the mutex.
  if (!myHasNotifier.load())
    return;
  std::lock_guard<std::mutex> locker(myNotifierMutex);
  if (myNotifier)
    myNotifier->serviceNeeded();
}

// A null notifier ends the notifications. The flag is set under the same lock as the pointer, and
// notifyLoop tests the pointer again, so a flag read just before a change does no harm.
void OvClientBase::setServiceNotifier(std::shared_ptr<ServiceNotifier> notifier)
{
  std::lock_guard<std::mutex> locker(myNotifierMutex);
  myNotifier = std::move(notifier);
  myHasNotifier.store(myNotifier != nullptr);
}

// Tells an outside loop what to wait for before it calls serviceOnce again: descriptors to watch,
// whether writing is wanted, and the milliseconds until a pass is due, negative for none. The loop
// should ask again after a pass or a notification, as each of these can change.
OvClientBase::ServiceWatch OvClientBase::getServiceWatch()
{
  ServiceWatch watch;
  // Read before the descriptors: a change after them brings a new one.
  watch.socketGeneration = mySocketGeneration.load();
  const bool live = isLiveState(myState);
  const bool closing = live && myDisconnectSoon;
  myDataMutex.lock();
  if (live && !closing)
  {
    watch.tcpFD = myTcpSocket->getFD();
    // Once the server is known to use TCP alone, serviceOnce does not read the UDP socket, so a
    // datagram on it would keep waking the loop for nothing.
    if (!myTcpOnlyFrom)
      watch.udpFD = myUdpSocket->getFD();
    watch.tcpWrite = myTcpSender->hasPacketsQueued();
    // Bytes already moved from the socket into the receiver no longer make the descriptor
    // readable, so the loop has to be told to run a pass straight away.
    if (myTcpReceiver->hasBufferedData())
      watch.dueMSecs = 0;
  }
  myDataMutex.unlock();
  if (closing)
  {
    // The notice goes out on the next pass, the sockets close on the first
    // pass after the grace.
    watch.dueMSecs = 0;
    // Matches the test in serviceOnce, which closes only when more than the grace has passed.
    // Forty milliseconds after the notice this gives 100 + 1 - 40 = 61; when the time is over the
    // result is held at 0.
    if (myDisconnectNoticeSent)
      watch.dueMSecs = std::max(0, DISCONNECT_GRACE_MSECS + 1 - myDisconnectSoonTime.elapsedMsec());
  }
  else if (watch.tcpWrite && watch.dueMSecs < 0)
  {
    // A queue that makes no progress is dropped after the backup time-out,
    // which the sender checks when it writes.
    watch.dueMSecs = BACKED_UP_CHECK_MSECS;
  }
  // Cycle callbacks run with each pass and not because of socket activity, so the loop has to know
  // of them to keep passes coming on a quiet connection.
  myCycleCallbackMutex.lock();
  watch.hasCycleCallbacks = !myCycleCallbacks.empty();
  myCycleCallbackMutex.unlock();
  return watch;
}

// Sleeps until a socket the next pass would use is ready, another thread asks for service, or
// mSecs have passed. The result is false after a time-out and also when poll is interrupted or
// fails; callers may run a pass in either case.
bool OvClientBase::waitForActivity(int mSecs)
{
  // poll would take a negative time as waiting without limit.
  if (mSecs < 0)
    mSecs = 0;
  struct pollfd fds[3];
  int count = 0;
  // Only what the next pass reads is waited on: a socket that is not read
  // (no live connection, a disconnect under way, UDP the server does not
  // use) would otherwise end every wait at once.
  const bool live = isLiveState(myState) && !myDisconnectSoon;
  const bool udpRead = live && !isTcpOnlyFromServer();
  myDataMutex.lock();
  const int tcpFD = live ? myTcpSocket->getFD() : -1;
  const int udpFD = udpRead ? myUdpSocket->getFD() : -1;
  // Set before the queue is looked at: a packet queued after the look wakes
  // the poll, one queued before it (or still being linked) is seen here.
  myWaiting = true;
  const bool queued = myTcpSender->hasPacketsQueued();
  myDataMutex.unlock();
  // A request made before the wait began is used up here; without this look the change of state or
  // stop behind it would go unnoticed until the time-out.
  if (myServiceRequested.exchange(false))
  {
    myWaiting = false;
    return true;
  }
  if (tcpFD >= 0)
  {
    fds[count].fd = tcpFD;
    // Writability is asked for only while packets are queued. An idle TCP socket is writable
    // nearly all the time and would end every wait immediately.
    fds[count].events = static_cast<short>(POLLIN | (queued ? POLLOUT : 0));
    fds[count].revents = 0;
    ++count;
  }
  if (udpFD >= 0)
  {
    fds[count].fd = udpFD;
    fds[count].events = POLLIN;
    fds[count].revents = 0;
    ++count;
  }
  int wakeIndex = -1;
  if (myWakeFD >= 0)
  {
    wakeIndex = count;
    fds[count].fd = myWakeFD;
    fds[count].events = POLLIN;
    fds[count].revents = 0;
    ++count;
  }
  int ready = 0;
  // No live connection and no wake descriptor: there is nothing to poll, so just the time is
  // spent.
  if (count == 0)
    OvUtil::sleep(static_cast<unsigned int>(mSecs));
  else
    ready = poll(fds, static_cast<nfds_t>(count), mSecs);
  myWaiting = false;
  // Reading sets the eventfd counter back to zero, otherwise the next poll would return at once. A
  // wake-up written just after the poll ended stays in the counter and shortens the following wait
  // once, which is harmless.
  if (wakeIndex >= 0 && (fds[wakeIndex].revents & POLLIN) != 0)
  {
    std::uint64_t value = 0;
    ssize_t ret = ::read(myWakeFD, &value, sizeof(value));
    (void)ret;
  }
  return ready > 0;
}

// Unlike the TCP version this writes to the socket directly on the calling thread, without a
// queue. True means that the system took the whole datagram; whether it arrives is not known.
bool OvClientBase::sendPacketUdp(OvNetPacket *packet)
{
  myDataMutex.lock();
  if (!setupPacket(packet))
  {
    myDataMutex.unlock();
    return false;
  }
  countSentLocked(packet, false);
  // Copied under the lock, because processPacketUdp may replace the port at any time; the system
  // call then runs without holding the lock.
  struct sockaddr_in sin = myUdpSin;
  myDataMutex.unlock();
  int ret = myUdpSocket->sendTo(packet->getBuf(), packet->getLength(), &sin);
  return ret == packet->getLength();
}

// --- Data list --------------------------------------------------------------

void OvClientBase::buildList(OvNetPacket *packet)
{
  // The caller holds myMapsMutex, which is why names are looked up here with internalCall set to
  // true.
  const char *prefix = myLogPrefix.c_str();
  unsigned int listCommand = packet->getCommand();
  char name[512];
  char description[512];
  char argDesc[512];
  char retDesc[512];
  char group[512];
  char flags[512];

  if (listCommand == SERVER_DATA_LIST || listCommand == SERVER_DATA_LIST_SINGLE)
  {
    // A single-entry packet has no count field and goes straight to its one entry; a full list
    // starts with a two-byte count. The loop below serves both.
    unsigned int count = 1;
    if (listCommand == SERVER_DATA_LIST)
    {
      myReceivedDataList = true;
      count = packet->bufToUByte2();
    }
    for (unsigned int i = 0; i < count; ++i)
    {
      // Each entry is the item's number, its name and its description, read in that order.
      unsigned int command = packet->bufToUByte2();
      packet->bufToStr(name, sizeof(name));
      packet->bufToStr(description, sizeof(description));
      OvLog::log(myConnectionLogLevel,
                 "%sNew entry number %d for data %s with description %s",
                 prefix, static_cast<int>(command), name, description);
      NumberMap::iterator it = myIntDataMap.find(command);
      if (it != myIntDataMap.end() && it->second)
      {
        // An item announced again keeps its record, and with it the
        // handlers that subscribers attached.
        std::shared_ptr<OvClientData> data = it->second;
        // An item can return under another name. If 300 was "speed" and is now "velocity", the old
        // name is removed, but only while it still leads to 300: an earlier entry of the list may
        // already have given "speed" to another number.
        if (strcmp(data->getName(), name) != 0)
        {
          NameMap::iterator nameIt = myNameIntMap.find(data->getName());
          if (nameIt != myNameIntMap.end() && nameIt->second == command)
            myNameIntMap.erase(nameIt);
          data->setName(name);
        }
        data->setDescription(description);
      }
      else
      {
        myIntDataMap[command] =
            std::make_shared<OvClientData>(name, description, command);
      }
      // Set for known and new items alike; when two numbers share a name, the one announced last
      // is found by it.
      myNameIntMap[name] = command;
    }
    return;
  }

  if (listCommand == SERVER_ARGRET_LIST ||
      listCommand == SERVER_ARGRET_LIST_SINGLE ||
      listCommand == SERVER_GROUP_AND_FLAGS_LIST ||
      listCommand == SERVER_GROUP_AND_FLAGS_LIST_SINGLE)
  {
    // Both kinds of list have the same layout, a number followed by two texts, and differ only in
    // where the texts are stored.
    bool argRet = (listCommand == SERVER_ARGRET_LIST ||
                   listCommand == SERVER_ARGRET_LIST_SINGLE);
    unsigned int count = 1;
    if (listCommand == SERVER_ARGRET_LIST)
    {
      myReceivedArgRetList = true;
      count = packet->bufToUByte2();
    }
    else if (listCommand == SERVER_GROUP_AND_FLAGS_LIST)
    {
      myReceivedGroupAndFlagsList = true;
      count = packet->bufToUByte2();
    }
    for (unsigned int i = 0; i < count; ++i)
    {
      unsigned int command = packet->bufToUByte2();
      // For an unknown number this creates an entry with a null record, so the map can contain
      // such entries; dispatchPacket, addHandler and logDataList test for them.
      std::shared_ptr<OvClientData> &data = myIntDataMap[command];
      if (!data)
      {
        const char *listName = getNameFromCommand(listCommand, true);
        OvLog::log(OvLog::Normal, "%sbuildList: Unknown command %s %d",
                   prefix, listName != nullptr ? listName : "",
                   static_cast<int>(listCommand));
        // The two texts of this entry have not been read, so the read position no longer fits the
        // start of the next entry and the list cannot be continued.
        return;
      }
      if (argRet)
      {
        packet->bufToStr(argDesc, sizeof(argDesc));
        packet->bufToStr(retDesc, sizeof(retDesc));
        data->setArgRetDescs(argDesc, retDesc);
      }
      else
      {
        packet->bufToStr(group, sizeof(group));
        packet->bufToStr(flags, sizeof(flags));
        data->setCommandGroup(group);
        data->addDataFlags(flags);
      }
    }
    return;
  }

  const char *listName = getNameFromCommand(listCommand, true);
  OvLog::log(OvLog::Terse, "%sbuildList: Unhandled packet type %s %d", prefix,
             listName != nullptr ? listName : "",
             static_cast<int>(listCommand));
}

// Calls the handlers of the item with the packet's number, in list order and on the servicing
// thread, so a slow handler holds up the connection. The record is looked up under the maps lock,
// but the handlers run under the record's own lock.
void OvClientBase::dispatchPacket(OvNetPacket *packet, bool tcp)
{
  const char *prefix = myLogPrefix.c_str();
  unsigned int command = packet->getCommand();

  myMapsMutex.lock();
  NumberMap::iterator it = myIntDataMap.find(command);
  bool found = (it != myIntDataMap.end());
  std::shared_ptr<OvClientData> data;
  // The shared pointer keeps the record alive if a handler or another thread resets the client and
  // clears the maps during the calls.
  if (found)
    data = it->second;
  myMapsMutex.unlock();

  if (!found)
  {
    OvLog::log(OvLog::Terse,
               "%sGot packet for %d which doesn't exist, packet was %d long",
               prefix, static_cast<int>(command),
               static_cast<int>(packet->getLength()));
    packet->log();
    OvLog::log(OvLog::Terse, "%sPacket: ", prefix);
    const char *buf = packet->getBuf();
    for (int i = 0; i < packet->getLength(); ++i)
      OvLog::log(OvLog::Terse, " %d ",
                 static_cast<int>(static_cast<unsigned char>(buf[i])));
    return;
  }
  if (!data)
  {
    OvLog::log(OvLog::Terse, "%sNull client data for command %d", prefix,
               static_cast<int>(command));
    return;
  }

  // Taken only after the maps lock was released, to keep the order record before maps. It is held
  // through the handler calls, and a handler that adds a handler to its own item locks it a second
  // time on this thread.
  data->lockFunctorList();
  std::list<Handler *> *handlers = data->getFunctorList();
  if (handlers->empty())
  {
    OvLog::log(myConnectionLogLevel, "%sNo functor to handle command %d",
               prefix, static_cast<int>(command));
    data->unlockFunctorList();
    return;
  }
  // Walk a copy: a handler that adds or removes handlers of this item must
  // not pull the list from under the walk. A handler removed meanwhile is
  // not called.
  std::vector<Handler *> toCall(handlers->begin(), handlers->end());
  for (Handler *handler : toCall)
  {
    // The live list is searched before each call. With handlers A and B, if A removes B then B is
    // in the copy but no longer in the list and is skipped; a handler added meanwhile is first
    // called for the next packet.
    if (std::find(handlers->begin(), handlers->end(), handler) ==
        handlers->end())
      continue;
    // Handlers share one packet, so each must find the read position at the start of the data and
    // not where the previous one stopped.
    packet->resetRead();
    handler->invoke(packet);
  }
  data->unlockFunctorList();
  // Only packets that got as far as the handlers are counted; one without any handler has returned
  // earlier and does not appear in the received tracking.
  trackPacketReceived(packet, tcp);
}

// The name must have been announced by the server already, so this works from the moment the data
// list has arrived. The functor is kept as a plain pointer and must exist until it is removed;
// several functors may serve one item. They are attached to the record and go with it when the
// client is reset.
bool OvClientBase::addHandler(const char *name, Handler *functor)
{
  const char *prefix = myLogPrefix.c_str();
  if (name == nullptr)
  {
    OvLog::log(OvLog::Normal, "%saddHandler: Cannot add NULL name", prefix);
    return false;
  }
  myMapsMutex.lock();
  NameMap::iterator nameIt = myNameIntMap.find(name);
  if (nameIt == myNameIntMap.end())
  {
    myMapsMutex.unlock();
    OvLog::log(OvLog::Normal,
               "%saddHandler: There is no data by the name \"%s\" to handle",
               prefix, name);
    return false;
  }
  std::shared_ptr<OvClientData> data;
  NumberMap::iterator it = myIntDataMap.find(nameIt->second);
  if (it != myIntDataMap.end())
    data = it->second;
  // Released before the record is locked; holding both here would reverse the order used elsewhere
  // and could deadlock against a handler that looks up a name.
  myMapsMutex.unlock();

  if (!data)
  {
    OvLog::log(OvLog::Normal,
               "%saddHandler: There was no clientData for data \"%s\"", prefix,
               name);
    return false;
  }
  data->lockFunctorList();
  if (!data->getFunctorList()->empty())
    OvLog::log(myConnectionLogLevel,
               "%saddHandler: There is already a functor for data \"%s\", "
               "adding anyways",
               prefix, name);
  data->addFunctor(functor);
  data->unlockFunctorList();
  return true;
}

bool OvClientBase::remHandler(const char *name, Handler *functor)
{
  const char *prefix = myLogPrefix.c_str();
  if (name == nullptr)
    return false;
  myMapsMutex.lock();
  NameMap::iterator nameIt = myNameIntMap.find(name);
  if (nameIt == myNameIntMap.end())
  {
    myMapsMutex.unlock();
    OvLog::log(OvLog::Normal, "%sremHandler: There is no data \"%s\"", prefix,
               name);
    return false;
  }
  std::shared_ptr<OvClientData> data;
  NumberMap::iterator it = myIntDataMap.find(nameIt->second);
  if (it != myIntDataMap.end())
    data = it->second;
  myMapsMutex.unlock();

  if (!data)
  {
    OvLog::log(OvLog::Normal,
               "%sremHandler: There was no client data for data \"%s\"",
               prefix, name);
    return false;
  }
  // The result tells whether the item exists, not whether this functor was attached to it.
  data->remFunctor(functor);
  return true;
}

// Translates a name without logging. If the name is null or unknown the output is not written, so
// callers set it to zero beforehand.
bool OvClientBase::lookupCommand(const char *name, unsigned int *command)
{
  bool found = false;
  myMapsMutex.lock();
  if (name != nullptr)
  {
    NameMap::iterator it = myNameIntMap.find(name);
    if (it != myNameIntMap.end())
    {
      *command = it->second;
      found = true;
    }
  }
  myMapsMutex.unlock();
  return found;
}

// The logging form of lookupCommand; an unknown name gives 0.
unsigned int OvClientBase::findCommandFromName(const char *name)
{
  unsigned int ret = 0;
  if (!lookupCommand(name, &ret))
    OvLog::log(OvLog::Normal,
               "%sFinding command for \"%s\" but no data with that name "
               "exists",
               myLogPrefix.c_str(), name != nullptr ? name : "");
  return ret;
}

bool OvClientBase::hasData(const char *name)
{
  if (name == nullptr)
    return false;
  myMapsMutex.lock();
  bool ret = (myNameIntMap.find(name) != myNameIntMap.end());
  myMapsMutex.unlock();
  return ret;
}

// With internalCall true the caller must already hold myMapsMutex; with false it is taken here.
// The result is null for an unknown number or an entry without a record. The text belongs to the
// record, so a caller that needs it longer should hold the record through getClientData.
const char *OvClientBase::getNameFromCommand(unsigned int command,
                                             bool internalCall)
{
  if (!internalCall)
    myMapsMutex.lock();
  const char *ret = nullptr;
  NumberMap::iterator it = myIntDataMap.find(command);
  if (it != myIntDataMap.end() && it->second)
    ret = it->second->getName();
  if (!internalCall)
    myMapsMutex.unlock();
  return ret;
}

const char *OvClientBase::getNameFromPacket(OvNetPacket *packet,
                                            bool internalCall)
{
  return getNameFromCommand(packet->getCommand(), internalCall);
}

// The shared pointer lets the caller go on using the record after a reset has removed it from the
// maps. It is empty when the name is null or unknown.
std::shared_ptr<OvClientData> OvClientBase::getClientData(const char *name)
{
  std::shared_ptr<OvClientData> ret;
  if (name == nullptr)
    return ret;
  myMapsMutex.lock();
  NameMap::iterator nameIt = myNameIntMap.find(name);
  if (nameIt != myNameIntMap.end())
  {
    NumberMap::iterator it = myIntDataMap.find(nameIt->second);
    if (it != myIntDataMap.end())
      ret = it->second;
  }
  myMapsMutex.unlock();
  return ret;
}

std::shared_ptr<OvClientData> OvClientBase::getClientData(unsigned int command)
{
  std::shared_ptr<OvClientData> ret;
  myMapsMutex.lock();
  NumberMap::iterator it = myIntDataMap.find(command);
  if (it != myIntDataMap.end())
    ret = it->second;
  myMapsMutex.unlock();
  return ret;
}

// --- Requests ---------------------------------------------------------------

bool OvClientBase::requestRepeating(const char *name, int mSecInterval,
                                    OvNetPacket *packet)
{
  // The name is translated when the request is made, so the data list must have arrived first.
  OvLog::log(myConnectionLogLevel, "%sRequesting data for \"%s\"",
             myLogPrefix.c_str(), name != nullptr ? name : "");
  return requestRepeatingByCommand(findCommandFromName(name), mSecInterval,
                                   packet);
}

namespace
{
// Buffer size for a request packet of dataBytes data bytes: exactly what it
// will hold, but never more than the default, so a request too large for a
// default packet is refused just as before.
std::uint16_t requestPacketSize(int dataBytes)
{
  // A negative count of data bytes is treated as zero. The limit below also makes the cast to 16
  // bits fit.
  const int size = OvNetPacket::HEADER_LENGTH + (dataBytes > 0 ? dataBytes : 0) + OvNetPacket::FOOTER_LENGTH;
  return static_cast<std::uint16_t>(size < OvNetPacket::MAX_BUFFER_SIZE ? size : OvNetPacket::MAX_BUFFER_SIZE);
}
} // namespace

// Asks the server to send an item repeatedly. The request holds the item's number in two bytes,
// the interval in four and then a copy of the caller's arguments. The given packet is only read,
// so it can be used again; just its read position moves.
bool OvClientBase::requestRepeatingByCommand(unsigned int command,
                                             int mSecInterval,
                                             OvNetPacket *packet)
{
  int start = 0;
  int length = 0;
  if (packet != nullptr)
  {
    // Puts the read position at the first data byte, so the length read so far is the size of the
    // header and the rest of the packet is argument data.
    packet->resetRead();
    start = packet->getReadLength();
    length = packet->getLength() - start;
  }
  // Two bytes for the number and four for the interval: ten bytes of arguments make 16 data bytes,
  // to which requestPacketSize adds header and footer.
  OvNetPacket sending(requestPacketSize(2 + 4 + length));
  sending.setCommand(CLIENT_REQUEST);
  sending.uByte2ToBuf(static_cast<std::uint16_t>(command));
  sending.byte4ToBuf(mSecInterval);
  if (length > 0)
    sending.dataToBuf(packet->getBuf() + start, length);
  return sendPacketTcp(&sending);
}

bool OvClientBase::stopRequesting(const char *name)
{
  OvLog::log(myConnectionLogLevel, "%sRequesting stop data for \"%s\"",
             myLogPrefix.c_str(), name != nullptr ? name : "");
  return stopRequestingByCommand(findCommandFromName(name));
}

// Needs the item's number alone, since the server is told to stop the item as a whole and not one
// particular request.
bool OvClientBase::stopRequestingByCommand(unsigned int command)
{
  OvNetPacket sending(requestPacketSize(2));
  sending.setCommand(CLIENT_REQUEST_STOP);
  sending.uByte2ToBuf(static_cast<std::uint16_t>(command));
  return sendPacketTcp(&sending);
}

bool OvClientBase::requestOnce(const char *name, OvNetPacket *packet,
                               bool quiet)
{
  if (!quiet)
    OvLog::log(myConnectionLogLevel, "%sRequesting data once for \"%s\"",
               myLogPrefix.c_str(), name != nullptr ? name : "");
  return requestOnceByCommand(findCommandFromName(name), packet);
}

// Here the item's number is the packet's own command, without a CLIENT_REQUEST around it. A packet
// given by the caller is sent itself: its command is overwritten and it is finalized, unlike in
// requestRepeatingByCommand.
bool OvClientBase::requestOnceByCommand(unsigned int command,
                                        OvNetPacket *packet)
{
  if (packet != nullptr)
  {
    packet->setCommand(static_cast<std::uint16_t>(command));
    return sendPacketTcp(packet);
  }
  OvNetPacket sending(requestPacketSize(0));
  sending.setCommand(static_cast<std::uint16_t>(command));
  return sendPacketTcp(&sending);
}

bool OvClientBase::requestOnceUdp(const char *name, OvNetPacket *packet,
                                  bool quiet)
{
  if (!quiet)
    OvLog::log(myConnectionLogLevel,
               "%sRequesting data once (UDP) for \"%s\"", myLogPrefix.c_str(),
               name != nullptr ? name : "");
  return requestOnceUdpByCommand(findCommandFromName(name), packet);
}

bool OvClientBase::requestOnceUdpByCommand(unsigned int command,
                                           OvNetPacket *packet)
{
  // A packet of its own only when the caller gives none.
  std::unique_ptr<OvNetPacket> own;
  if (packet == nullptr)
    own.reset(new OvNetPacket(requestPacketSize(0)));
  OvNetPacket *sending = (packet != nullptr) ? packet : own.get();
  sending->setCommand(static_cast<std::uint16_t>(command));
  // Callers need not care whether UDP was settled; once the direction to the server is TCP only,
  // the same packet is queued there.
  if (isTcpOnlyToServer())
    return sendPacketTcp(sending);
  return sendPacketUdp(sending);
}

// Unlike the other requests by name this one sends nothing and returns false when the name is
// unknown.
bool OvClientBase::requestOnceWithText(const char *name, const char *text)
{
  unsigned int command = 0;
  if (!lookupCommand(name, &command))
  {
    OvLog::log(OvLog::Normal,
               "%sRequesting data for \"%s\" but no data with that name "
               "exists",
               myLogPrefix.c_str(), name != nullptr ? name : "");
    return false;
  }
  OvLog::log(myConnectionLogLevel, "%sRequesting data once for \"%s\"",
             myLogPrefix.c_str(), name);
  // One more byte for the terminating zero: "abc" needs 4 and a null text is counted as an empty
  // one with 1.
  const std::size_t textBytes = std::strlen(text != nullptr ? text : "") + 1;
  // Lengths from 65536 up are cut before the conversion to int, where a huge value could turn
  // negative. The buffer is limited further by requestPacketSize anyway.
  OvNetPacket sending(requestPacketSize(textBytes < 65536 ? static_cast<int>(textBytes) : 65536));
  sending.setCommand(static_cast<std::uint16_t>(command));
  sending.strToBuf(text);
  return sendPacketTcp(&sending);
}

void OvClientBase::logDataList()
{
  // Snapshot the records under the maps lock; their handler lists are
  // counted afterwards, since a record's lock comes before the maps lock.
  std::vector<std::pair<unsigned int, std::shared_ptr<OvClientData>>> entries;
  myMapsMutex.lock();
  OvLog::log(OvLog::Terse, "%s", "");
  OvLog::log(OvLog::Terse, "%sAvailable data:", myLogPrefix.c_str());
  for (const NumberMap::value_type &entry : myIntDataMap)
    entries.push_back(entry);
  myMapsMutex.unlock();

  // The copied shared pointers keep the records valid here, even if the client is reset while the
  // list is printed.
  for (const auto &entry : entries)
  {
    const std::shared_ptr<OvClientData> &data = entry.second;
    int functors = 0;
    if (data)
    {
      data->lockFunctorList();
      functors = static_cast<int>(data->getFunctorList()->size());
      data->unlockFunctorList();
    }
    OvLog::log(OvLog::Terse, "%s", "");
    OvLog::log(myConnectionLogLevel, "Number %d, %d functors",
               static_cast<int>(entry.first), functors);
    if (!data)
      continue;
    OvLog::log(OvLog::Terse, "Data: %s", data->getName());
    OvLog::log(OvLog::Terse, "\tDescription: %s", data->getDescription());
    OvLog::log(OvLog::Terse, "\tArgument: %s",
               data->getArgumentDescription());
    OvLog::log(OvLog::Terse, "\tReturn: %s", data->getReturnDescription());
    OvLog::log(OvLog::Terse, "\tCommandGroup: %s", data->getCommandGroup());
    OvLog::log(OvLog::Terse, "\tDataFlags: %s", data->getDataFlagsString());
  }
}

// --- Servicing --------------------------------------------------------------

void OvClientBase::serviceOnce()
{
  // Keeps passes of different threads apart. It is recursive because a handler or callback running
  // inside a pass may itself call serviceOnce or finishDisconnect on the same thread.
  std::lock_guard<std::recursive_mutex> servicing(myServiceMutex);
  if (isLiveState(myState))
  {
    // A requested disconnect takes the place of normal servicing: nothing more is read, and
    // handlers get no further packets.
    if (myDisconnectSoon)
    {
      // The client's own thread serves nobody else, so it can do the whole disconnect in one pass
      // and sleep between the notice and the close.
      if (myIsRunningAsync)
      {
        myDisconnectNoticeSent = true;
        sendShutdownNotice();
        OvUtil::sleep(100);
        closeSockets();
        setState(STATE_NO_CONNECTION);
        return;
      }
      // An outside loop must not be held up by a sleep, so the work is spread over passes: the
      // first sends the notice and starts the clock, later ones close the sockets once the grace
      // is over.
      if (!myDisconnectNoticeSent)
      {
        myDisconnectNoticeSent = true;
        myDisconnectSoonTime.setToNow();
        sendShutdownNotice();
        return;
      }
      if (myDisconnectSoonTime.elapsedMsec() > DISCONNECT_GRACE_MSECS)
      {
        closeSockets();
        setState(STATE_NO_CONNECTION);
      }
      return;
    }

    // What was queued before the pass goes out before the read, so that it
    // does not wait for that system call; what the read's handlers queue goes
    // out after it. A failed write is acted on only after the read, as if the
    // write had come after it: the server's last packets (its shutdown notice
    // among them) are handled first.
    const bool wroteFirst = myTcpSender->sendData();
    bool lost = false;
    if (myTcpReceiver->readData())
    {
      // Trouble on UDP is only reported; the connection stands or falls with TCP.
      if (!isTcpOnlyFromServer() && !myUdpReceiver->receivePacket() &&
          loudConnect())
        OvLog::log(OvLog::Normal, "%sUDP Troubles, continuing",
                   myLogPrefix.c_str());
    }
    else if (!isLiveState(myState))
    {
      // A packet of this pass ended the connection (the server's shutdown
      // notice, or a handler that disconnected): that is no loss.
      lost = true;
    }
    else
    {
      if (loudConnect())
        OvLog::log(OvLog::Normal,
                   "%sLost connection to server (couldn't recv).",
                   myLogPrefix.c_str());
      loseConnection();
      lost = true;
    }

    // After a loss the sender finds its socket closed and reports that
    // nothing could be sent; the loss was already handled once.
    const bool wrote = wroteFirst && myTcpSender->sendData();
    // The state is tested again because a handler may have ended the connection during the read,
    // and the sender's failure is then just a result of the closed socket.
    if (!wrote && !lost && isLiveState(myState))
    {
      if (loudConnect())
        OvLog::log(OvLog::Normal,
                   "%sLost connection to server (couldn't send).",
                   myLogPrefix.c_str());
      loseConnection();
    }
  }

  // Runs in states without a connection as well, so callbacks continue during a connect or after a
  // loss. A pass that belongs to a disconnect returns before this point.
  myCycleCallbackMutex.lock();
  // The copy lets a callback add or remove callbacks without disturbing the loop; the change
  // applies from the next pass on.
  std::list<OvFunctor *> cycle(myCycleCallbacks);
  for (OvFunctor *functor : cycle)
    functor->invoke();
  myCycleCallbackMutex.unlock();
}

// The single place for an unexpected end of the connection. Sockets, state and running flag are
// dealt with before the callbacks, so these find the client in STATE_LOST_CONNECTION and can judge
// it by that. The callbacks run on the thread that made the pass.
void OvClientBase::loseConnection()
{
  closeSockets();
  setState(STATE_LOST_CONNECTION);
  stopRunning();
  myCallbackMutex.lock();
  std::list<OvFunctor *> callbacks(myDisconnectOnErrorCBList);
  for (OvFunctor *functor : callbacks)
    functor->invoke();
  myCallbackMutex.unlock();
}

// The notice is queued like any packet and then written at once, because callers are about to
// close the sockets and no later pass may come to do it. The result tells only whether it could be
// queued.
bool OvClientBase::sendShutdownNotice()
{
  if (loudConnect())
    OvLog::log(OvLog::Normal, "%sDisconnected from server.",
               myLogPrefix.c_str());
  OvNetPacket packet;
  packet.setCommand(CLIENT_SHUTDOWN);
  bool ret = sendPacketTcp(&packet);
  myTcpSender->sendData();
  return ret;
}

// Ends the connection immediately on the calling thread, with a short pause for the notice to
// leave. The time of the last state change is not updated here.
bool OvClientBase::disconnect()
{
  bool ret = sendShutdownNotice();
  OvUtil::sleep(10);
  closeSockets();
  setState(STATE_NO_CONNECTION, false);
  return ret;
}

// Only marks the wish, so it can be called from a handler; the passes of serviceOnce then send the
// notice and close the sockets.
void OvClientBase::disconnectSoon()
{
  myDisconnectSoon = true;
  requestService();
}

// Completes a disconnect without waiting for the grace, whether or not disconnectSoon has begun
// it. It waits for a pass of another thread to end. With no live connection there is nothing to
// do, which counts as success.
bool OvClientBase::finishDisconnect()
{
  std::lock_guard<std::recursive_mutex> servicing(myServiceMutex);
  if (!isLiveState(myState))
    return true;
  bool ret = true;
  // The notice was queued by an earlier pass and must not be sent twice; this only pushes out what
  // may still be in the queue.
  if (myDisconnectNoticeSent)
    myTcpSender->sendData();
  else
  {
    myDisconnectNoticeSent = true;
    ret = sendShutdownNotice();
  }
  closeSockets();
  setState(STATE_NO_CONNECTION);
  return ret;
}

void OvClientBase::handleServerShutdown()
{
  if (loudConnect())
    OvLog::log(OvLog::Normal, "%sServer shutting down and closed connection.",
               myLogPrefix.c_str());
  // Ends the loop in runThread; the pass that read the notice is still completed.
  stopRunning();
  disconnect();
  // disconnect has just set the state to no connection. It is replaced so that callers can tell
  // that the server ended the connection, and before the callbacks run, so that they see it too.
  setState(STATE_LOST_CONNECTION);
  myCallbackMutex.lock();
  std::list<OvFunctor *> callbacks(myServerShutdownCBList);
  for (OvFunctor *functor : callbacks)
    functor->invoke();
  myCallbackMutex.unlock();
}

// Clears the base class's running flag first and then asks for service, so that a thread in
// waitForActivity or an outside loop wakes and finds the flag already changed.
void OvClientBase::stopRunning()
{
  OvASyncTask::stopRunning();
  myWasStopped = true;
  requestService();
}

// Stays true until resetState, thus until the next connect begins.
bool OvClientBase::wasStopped() { return myWasStopped; }

void *OvClientBase::runThread(void *arg)
{
  threadStarted();
  // The running flag is looked at between passes, so stopRunning lets the current pass finish.
  while (getRunning())
  {
    serviceOnce();
    // Waits on the sockets and for other threads, a millisecond at most:
    // this thread serves one connection, whose passes cost next to nothing.
    waitForActivity(1);
  }
  threadFinished();
  return nullptr;
}

// Services the connection on the calling thread and returns when it is stopped. myIsRunningAsync
// stays false, so a disconnectSoon is carried out over several passes.
void OvClientBase::run()
{
  runInThisThread(nullptr);
}

void OvClientBase::runAsync()
{
  // Set before the thread exists, so that its first pass already sees it. Starting a connect
  // clears the flag through resetState, so call this after connecting.
  myIsRunningAsync = true;
  create(true, false);
}

// --- Callbacks ----------------------------------------------------------------

void OvClientBase::addServerShutdownCB(OvFunctor *functor, int position)
{
  myCallbackMutex.lock();
  // Position 1 puts the functor before those already there and 2 after them; any other value is
  // logged and nothing is added. The functor stays the caller's and must exist until it is
  // removed.
  if (position == 1)
    myServerShutdownCBList.push_front(functor);
  else if (position == 2)
    myServerShutdownCBList.push_back(functor);
  else
    OvLog::log(OvLog::Terse, "%saddServerShutdownCB: Invalid position",
               myLogPrefix.c_str());
  myCallbackMutex.unlock();
}

// Removes all entries of this functor if it was added more than once; an unknown one is ignored.
void OvClientBase::remServerShutdownCB(OvFunctor *functor)
{
  myCallbackMutex.lock();
  myServerShutdownCBList.remove(functor);
  myCallbackMutex.unlock();
}

// Same positions and ownership as for the shutdown callbacks, but these are called from
// loseConnection, for a connection that broke without a notice from the server.
void OvClientBase::addDisconnectOnErrorCB(OvFunctor *functor, int position)
{
  myCallbackMutex.lock();
  if (position == 1)
    myDisconnectOnErrorCBList.push_front(functor);
  else if (position == 2)
    myDisconnectOnErrorCBList.push_back(functor);
  else
    OvLog::log(OvLog::Terse, "%saddDisconnectOnErrorCB: Invalid position",
               myLogPrefix.c_str());
  myCallbackMutex.unlock();
}

void OvClientBase::remDisconnectOnErrorCB(OvFunctor *functor)
{
  myCallbackMutex.lock();
  myDisconnectOnErrorCBList.remove(functor);
  myCallbackMutex.unlock();
}

// The functor added last runs first. The request for service makes an outside loop ask for its
// watch again and so learn that cycle callbacks now exist.
void OvClientBase::addCycleCallback(OvFunctor *functor)
{
  myCycleCallbackMutex.lock();
  myCycleCallbacks.push_front(functor);
  myCycleCallbackMutex.unlock();
  requestService();
}

void OvClientBase::remCycleCallback(OvFunctor *functor)
{
  myCycleCallbackMutex.lock();
  myCycleCallbacks.remove(functor);
  myCycleCallbackMutex.unlock();
}

// Remembered as well as passed on, because wireTransport sets it again for a new connection.
void OvClientBase::setBackupTimeout(double minutes)
{
  myDataMutex.lock();
  myBackupTimeout = minutes;
  myTcpSender->setBackupTimeout(minutes);
  myDataMutex.unlock();
}

// --- Traffic ------------------------------------------------------------------

void OvClientBase::trackPacket(TrackerMap &trackers, OvNetPacket *packet,
                               bool tcp)
{
  myPacketTrackingMutex.lock();
  // The map's entries stay where they are until it is cleared, so the one
  // last counted is remembered; most traffic repeats a command.
  unsigned int *lastCommand = nullptr;
  Tracker **lastTracker = nullptr;
  // Each of the two maps has its own remembered entry; which one applies is decided by the address
  // of the map passed in.
  if (&trackers == &myTrackingSentMap)
  {
    lastCommand = &myLastSentCommand;
    lastTracker = &myLastSentTracker;
  }
  else if (&trackers == &myTrackingReceivedMap)
  {
    lastCommand = &myLastReceivedCommand;
    lastTracker = &myLastReceivedTracker;
  }
  const unsigned int command = packet->getCommand();
  Tracker *found = nullptr;
  if (lastTracker != nullptr && *lastTracker != nullptr && *lastCommand == command)
  {
    found = *lastTracker;
  }
  else
  {
    // Creates the entry on the first packet of a command. Later insertions into the map do not
    // move it, which is what allows its address to be remembered.
    found = &trackers[command];
    if (lastTracker != nullptr)
    {
      *lastCommand = command;
      *lastTracker = found;
    }
  }
  Tracker &tracker = *found;
  if (tcp)
  {
    tracker.myPacketsTcp++;
    tracker.myBytesTcp += packet->getLength();
  }
  else
  {
    tracker.myPacketsUdp++;
    tracker.myBytesUdp += packet->getLength();
  }
  myPacketTrackingMutex.unlock();
}

void OvClientBase::trackPacketSent(OvNetPacket *packet, bool tcp)
{
  trackPacket(myTrackingSentMap, packet, tcp);
}

void OvClientBase::trackPacketReceived(OvNetPacket *packet, bool tcp)
{
  trackPacket(myTrackingReceivedMap, packet, tcp);
}

// Counts a sent packet in a small list instead of the tracking map, so sending needs no second
// lock; logTracking merges the list when the numbers are wanted. The caller holds myDataMutex. Two
// UDP packets of one command with 20 and 30 bytes become a single entry with 2 packets and 50
// bytes.
void OvClientBase::countSentLocked(OvNetPacket *packet, bool tcp)
{
  const unsigned int command = packet->getCommand();
  const long long length = packet->getLength();
  // Traffic often repeats the last command, so its entry is tried before the whole list is
  // searched.
  if (!myPendingSent.empty() && myPendingSent.back().command == command &&
      myPendingSent.back().tcp == tcp)
  {
    ++myPendingSent.back().packets;
    myPendingSent.back().bytes += length;
    return;
  }
  for (PendingSent &pending : myPendingSent)
    if (pending.command == command && pending.tcp == tcp)
    {
      ++pending.packets;
      pending.bytes += length;
      return;
    }
  PendingSent pending;
  pending.command = command;
  pending.tcp = tcp;
  pending.packets = 1;
  pending.bytes = length;
  myPendingSent.push_back(pending);
}

// Moves the counts gathered since the last call into myTrackingSentMap. It changes data guarded by
// both myDataMutex and myPacketTrackingMutex, so the caller must hold the two.
void OvClientBase::addPendingSent()
{
  // The sender counts the TCP packets as it takes them off its queue; what
  // it counted since the last look joins the UDP packets counted here.
  std::vector<OvNetPacketSenderTcp::Tally> tcpTally;
  myTcpSender->takeSentTally(&tcpTally);
  for (const OvNetPacketSenderTcp::Tally &entry : tcpTally)
  {
    PendingSent pending;
    pending.command = entry.command;
    pending.tcp = true;
    pending.packets = entry.packets;
    pending.bytes = entry.bytes;
    // A command may now be in the list more than once, which does no harm: each entry is added to
    // the same tracker below.
    myPendingSent.push_back(pending);
  }
  for (const PendingSent &pending : myPendingSent)
  {
    Tracker &tracker = myTrackingSentMap[pending.command];
    // Added as the packets one by one would have added them, modulo 2^32.
    int &packets = pending.tcp ? tracker.myPacketsTcp : tracker.myPacketsUdp;
    int &bytes = pending.tcp ? tracker.myBytesTcp : tracker.myBytesUdp;
    // Unsigned arithmetic wraps where a signed overflow would be undefined, so a counter at
    // 2147483647 continues at -2147483648 after one more packet.
    packets = static_cast<int>(static_cast<unsigned int>(packets) +
                               static_cast<unsigned int>(pending.packets));
    bytes = static_cast<int>(static_cast<unsigned int>(bytes) + static_cast<unsigned int>(pending.bytes));
  }
  // Without this the same packets would be added again at the next report.
  myPendingSent.clear();
}

// Starts a new measuring period: clock, trackers, waiting counts and the sockets' own counters are
// reset together, so the figures of logTracking cover the same span. Both locks are taken in the
// order logTracking uses.
void OvClientBase::resetTracking()
{
  // Packets counted before the reset go with it.
  myDataMutex.lock();
  myPendingSent.clear();
  myTcpSender->takeSentTally(nullptr);
  myPacketTrackingMutex.lock();
  myTrackingStarted.setToNow();
  myTrackingSentMap.clear();
  myTrackingReceivedMap.clear();
  myLastSentTracker = nullptr;
  myLastReceivedTracker = nullptr;
  myTcpSocket->resetCounters();
  myUdpSocket->resetCounters();
  myPacketTrackingMutex.unlock();
  myDataMutex.unlock();
}

void OvClientBase::logTrackerLine(const char *label, const Tracker &tracker,
                                  int seconds, bool terse)
{
  // Added as long, so that the sum of the two int counters does not overflow where long is wider.
  // The caller guarantees that seconds is not zero.
  long packets = static_cast<long>(tracker.myPacketsTcp) + tracker.myPacketsUdp;
  long bytes = static_cast<long>(tracker.myBytesTcp) + tracker.myBytesUdp;
  if (terse)
    OvLog::log(OvLog::Terse, "%35s %7ld pkts %10ld B %7ld B/sec", label,
               packets, bytes, bytes / seconds);
  else
    OvLog::log(OvLog::Terse,
               "%35s %7ld tcp pkts %10ld tcp B %7ld tcp B/S %7ld udp pkts "
               "%10ld udp B %7ld udp B/s ",
               label, static_cast<long>(tracker.myPacketsTcp),
               static_cast<long>(tracker.myBytesTcp),
               static_cast<long>(tracker.myBytesTcp) / seconds,
               static_cast<long>(tracker.myPacketsUdp),
               static_cast<long>(tracker.myBytesUdp),
               static_cast<long>(tracker.myBytesUdp) / seconds);
}

namespace
{
// Sums trackers of many commands in long counters, so the total can exceed what the int counters
// of one tracker hold. One overload adds a command's tracker, the other a whole sum, as
// logTracking does for both directions together.
struct Totals
{
  long packetsTcp = 0;
  long bytesTcp = 0;
  long packetsUdp = 0;
  long bytesUdp = 0;

  void add(const OvClientBase::Tracker &tracker)
  {
    packetsTcp += tracker.myPacketsTcp;
    bytesTcp += tracker.myBytesTcp;
    packetsUdp += tracker.myPacketsUdp;
    bytesUdp += tracker.myBytesUdp;
  }
  void add(const Totals &other)
  {
    packetsTcp += other.packetsTcp;
    bytesTcp += other.bytesTcp;
    packetsUdp += other.packetsUdp;
    bytesUdp += other.bytesUdp;
  }
};

// Labels are aligned to the left, while logTrackerLine aligns command names to the right, so
// totals stand out in the table. Seconds must not be zero.
void logTotals(const char *label, const Totals &totals, long seconds,
               bool terse)
{
  if (terse)
    OvLog::log(OvLog::Terse, "%-35s %7ld pkts %10ld B %7ld B/sec", label,
               totals.packetsTcp + totals.packetsUdp,
               totals.bytesTcp + totals.bytesUdp,
               (totals.bytesTcp + totals.bytesUdp) / seconds);
  else
    OvLog::log(OvLog::Terse,
               "%-35s %7ld tcp pkts %10ld tcp B %7ld tcp B/S %7ld udp pkts "
               "%10ld udp B %7ld udp B/sec",
               label, totals.packetsTcp, totals.bytesTcp,
               totals.bytesTcp / seconds, totals.packetsUdp, totals.bytesUdp,
               totals.bytesUdp / seconds);
}
} // namespace

// Prints the received and sent traffic by command, followed by totals. The three locks are held
// throughout, so the figures fit together, and sending over UDP or looking up data waits until the
// report is done.
void OvClientBase::logTracking(bool terse)
{
  const char *prefix = myLogPrefix.c_str();
  myDataMutex.lock();
  myPacketTrackingMutex.lock();
  // Sent packets wait in separate counts until now; without this step the sent table would lack
  // everything since the last report.
  addPendingSent();
  myMapsMutex.lock();

  long seconds = myTrackingStarted.elapsedSec();
  // A report in the first second would otherwise divide by zero.
  if (seconds == 0)
    seconds = 1;

  Totals received;
  OvLog::log(OvLog::Terse, "%s", "");
  OvLog::log(OvLog::Terse, "%sReceived tracking (active %d seconds):", prefix,
             static_cast<int>(seconds));
  for (const TrackerMap::value_type &entry : myTrackingReceivedMap)
  {
    // Added before the name is checked, so protocol packets that get no line of their own are
    // still part of the total.
    received.add(entry.second);
    const char *name = getNameFromCommand(entry.first, true);
    char label[64];
    if (name == nullptr)
    {
      // Nameless numbers up to 255 are protocol commands and are skipped. A higher one without a
      // name is shown by its number, for example "#300".
      if (entry.first <= 255)
        continue;
      snprintf(label, sizeof(label), "#%d", static_cast<int>(entry.first));
      name = label;
    }
    logTrackerLine(name, entry.second, static_cast<int>(seconds), terse);
  }
  OvLog::log(OvLog::Terse, "%s", "");
  logTotals("Total Received", received, seconds, terse);
  // The sockets count what actually passed through them, independent of packets and commands, so
  // these figures can differ from the totals above.
  if (!terse)
    OvLog::log(OvLog::Terse,
               "%-35s %7ld tcp rcvs %10ld tcp B %7ld tcp B/S %7ld udp rcvs "
               "%10ld udp B %7ld udp B/sec",
               "Low level Sockets Received",
               static_cast<long>(myTcpSocket->getReceiveCount()),
               static_cast<long>(myTcpSocket->getReceiveByteCount()),
               static_cast<long>(myTcpSocket->getReceiveByteCount()) / seconds,
               static_cast<long>(myUdpSocket->getReceiveCount()),
               static_cast<long>(myUdpSocket->getReceiveByteCount()),
               static_cast<long>(myUdpSocket->getReceiveByteCount()) / seconds);

  Totals sent;
  OvLog::log(OvLog::Terse, "%s", "");
  OvLog::log(OvLog::Terse, "%sSent tracking (active %d seconds):", prefix,
             static_cast<int>(seconds));
  for (const TrackerMap::value_type &entry : myTrackingSentMap)
  {
    sent.add(entry.second);
    const char *name = getNameFromCommand(entry.first, true);
    char label[64];
    if (name == nullptr)
    {
      if (entry.first <= 255)
        continue;
      snprintf(label, sizeof(label), "#%d", static_cast<int>(entry.first));
      name = label;
    }
    logTrackerLine(name, entry.second, static_cast<int>(seconds), terse);
  }
  OvLog::log(OvLog::Terse, "%s", "");
  // Starts from the sent sum and adds the received one, leaving the sent totals unchanged for
  // their own line.
  Totals both = sent;
  both.add(received);
  logTotals("Total Sent", sent, seconds, terse);
  if (terse)
  {
    OvLog::log(OvLog::Terse, "%s", "");
  }
  else
  {
    OvLog::log(OvLog::Terse,
               "%-35s %7ld tcp snds %10ld tcp B %7ld tcp B/S %7ld udp pkts "
               "%10ld udp B %7ld udp B/sec",
               "Low level Sockets Sent",
               static_cast<long>(myTcpSocket->getSendCount()),
               static_cast<long>(myTcpSocket->getSendByteCount()),
               static_cast<long>(myTcpSocket->getSendByteCount()) / seconds,
               static_cast<long>(myUdpSocket->getSendCount()),
               static_cast<long>(myUdpSocket->getSendByteCount()),
               static_cast<long>(myUdpSocket->getSendByteCount()) / seconds);
    OvLog::log(OvLog::Terse, "%s", "");
  }
  logTotals("Total Sent and Received", both, seconds, terse);
  OvLog::log(OvLog::Terse, "%s", "");

  // Released in the reverse order of locking.
  myMapsMutex.unlock();
  myPacketTrackingMutex.unlock();
  myDataMutex.unlock();
}
