/*
 * Runs the server's end of one client connection, from introduction and login to requests,
 * commands and replies. tcpCallback reads through the TCP receiver, which hands packets to
 * processPacket; that deals with the connection's own commands and passes the rest to the handlers
 * of the shared data map. Handlers reply through sendPacketTcp and sendPacketUdp, which take a
 * missing command number and the choice of TCP from stacks pushed before the handler and popped
 * after it. Slow and idle packets are copied into queues that a second thread empties with stacks
 * of its own. The state is atomic, while the request list, address, statistics and queues each
 * have a mutex.
 */
#include "OvServerClient.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "OvLog.h"
#include "OvServerClientData.h"
#include "OvServerData.h"
#include "OvServerServiceRequests.h"
#include "OvServerUserInfo.h"
#include "OvUtil.h"

namespace
{
/// Holds a mutex that may be absent for the length of a scope.
class OptionalLock
{
public:
  // The mutex is borrowed and must outlive the scope. With a null pointer both ends do nothing, so
  // a data map that came without a mutex is used unlocked.
  explicit OptionalLock(OvMutex *mutex) : myMutex(mutex)
  {
    if (myMutex != nullptr)
      myMutex->lock();
  }
  ~OptionalLock()
  {
    if (myMutex != nullptr)
      myMutex->unlock();
  }
  // A copy would unlock the same mutex a second time when it goes out of scope.
  OptionalLock(const OptionalLock &) = delete;
  OptionalLock &operator=(const OptionalLock &) = delete;

private:
  OvMutex *myMutex;
};

/// Wire length of a packet once its checksum is on.
int finishedLength(OvNetPacket *packet)
{
  // A packet that already carries its footer, such as one handed to several clients in turn, must
  // not have it counted twice.
  return packet->getLength() +
         (packet->getAddedFooter() ? 0 : OvNetPacket::FOOTER_LENGTH);
}

/// What the copy of a queued slow or idle packet takes.
std::size_t queuedSize(const OvNetPacket *copy)
{
  // Added when a copy is queued and subtracted when it is taken off, so both moments must see the
  // same figure; it goes by getMaxLength and not by the length in use.
  return sizeof(OvNetPacket) + copy->getMaxLength();
}

/// The connection whose readBatch runs on this thread, if any.
thread_local OvServerClient *tReadingClient = nullptr;

/// An unbalanced pop is a caller's fault worth a log line, not a crash.
template <typename Stack>
void popOrLog(Stack &stack, const char *emptyText)
{
  // Popping an empty std::stack is undefined behaviour, so emptiness has to be tested first.
  if (stack.empty())
  {
    OvLog::log(OvLog::Terse, "%s", emptyText);
    return;
  }
  stack.pop();
}
} // namespace

// Takes the connection over from tcpSocket, wires the receiver and sender to the member socket and
// queues the introduction that opens the protocol. A serverUdpPort of 0 makes the connection
// TCP-only from the start and marks CMD_TCP_ONLY as sent, so tcpCallback does not send it. A
// non-zero rejecting takes effect only when the client's introduction reply arrives.
OvServerClient::OvServerClient(
    OvSocket *tcpSocket, unsigned int serverUdpPort, std::uint32_t authKey,
    std::uint32_t introKey, UdpSendFunctor *sendUdpFunctor, DataMap *dataMap,
    const char *passwordKey, const char *serverKey,
    std::shared_ptr<const OvServerUserInfo> userInfo, int rejecting,
    const char *rejectingString, bool debugLogging,
    const char *serverClientName, bool logPasswordFailureVerbosely,
    bool allowSlowPackets, bool allowIdlePackets, OvMutex *dataMutex)
  : myUserInfo(std::move(userInfo)),
    myDataMap(dataMap),
    myDataMapMutex(dataMutex),
    myState(STATE_INTRO),
    myProcessPacketCB(this, &OvServerClient::processPacket, nullptr, true),
    mySendUdpCB(sendUdpFunctor),
    myAuthKey(authKey),
    myIntroKey(introKey),
    myTcpOnly(serverUdpPort == 0),
    mySentTcpOnly(serverUdpPort == 0),
    myPasswordKey(passwordKey != nullptr ? passwordKey : ""),
    myServerKey(serverKey != nullptr ? serverKey : ""),
    myDebugLogging(debugLogging),
    myVerboseLogLevel(debugLogging ? OvLog::Normal : OvLog::Verbose),
    myBackupTimeout(-1),
    myRejecting(rejecting),
    myRejectingString(rejectingString != nullptr ? rejectingString : ""),
    myLogPasswordFailureVerbosely(logPasswordFailureVerbosely),
    myAllowSlowPackets(allowSlowPackets),
    myAllowIdlePackets(allowIdlePackets),
    myHaveSlowIdleThread(false),
    mySlowIdleThread(),
    myHaveSlowPackets(false),
    myHaveIdlePackets(false)
{
  myRequestsMutex.setLogName("OvServerClient::myRequestsMutex");
  myInfoMutex.setLogName("OvServerClient::myInfoMutex");
  myTrackingMutex.setLogName("OvServerClient::myTrackingMutex");
  mySlowPacketsMutex.setLogName("OvServerClient::mySlowPacketsMutex");
  myIdlePacketsMutex.setLogName("OvServerClient::myIdlePacketsMutex");
  std::memset(&myUdpAddress, 0, sizeof(myUdpAddress));

  if (tcpSocket != nullptr)
  {
    myTcpSocket.takeOver(tcpSocket);
    myTcpSocket.setCloseCallback(tcpSocket->getCloseCallback());
  }
  // tcpCallback reads and sends within a service pass; on a blocking socket one slow client would
  // hold up the thread that serves it.
  myTcpSocket.setNonBlock();
  // The socket's address text is the peer's; the client text is rebuilt
  // from it whenever the identifier changes.
  myRawIP = myTcpSocket.getIpString();

  // Built before the receiver and sender are given its text and before setIdentifier and setState,
  // which log with it. A null name leaves the prefix as ": ".
  myLogPrefix = serverClientName != nullptr ? serverClientName : "";
  myLogPrefix += ": ";

  myTcpReceiver.setSocket(&myTcpSocket);
  myTcpReceiver.setProcessPacketCB(&myProcessPacketCB);
  myTcpReceiver.setLoggingPrefix(myLogPrefix.c_str());
  myTcpSender.setSocket(&myTcpSocket);
  myTcpSender.setDebugLogging(myDebugLogging);
  myTcpSender.setLoggingPrefix(myLogPrefix.c_str());

  // Fills myIPString for the first time; the old text is still empty, so no change is logged.
  setIdentifier(OvServerClientIdentifier());
  // The state is STATE_INTRO already; the call matters for myStateStart, from which the
  // introduction time-out counts.
  setState(STATE_INTRO);

  // The order of the fields is the wire format: a text, the UDP port in 2 bytes, authKey and
  // introKey in 4 bytes each, then the password key. The client sends authKey back in its UDP
  // introduction, where processUdpIntroduction compares it.
  OvNetPacket packet(OvNetPacket::MAX_BUFFER_SIZE);
  packet.setCommand(CMD_INTRODUCTION);
  packet.strToBuf("alpha");
  packet.uByte2ToBuf(static_cast<std::uint16_t>(serverUdpPort));
  packet.uByte4ToBuf(myAuthKey);
  packet.uByte4ToBuf(myIntroKey);
  packet.strToBuf(myPasswordKey.c_str());
  sendPacketTcp(&packet);

  // The introduction queued above was counted by trackPacketSent; resetting last starts the
  // statistics without it.
  resetTracking();
}

// The receiver loses its socket and callback first, so that nothing more can reach processPacket
// while members are being torn down. After that the requests, trackers and queued packets, which
// this object owns, are freed; the data records belong to the data map and stay. The destructor
// does not wait for the slow/idle thread, so that thread must be done with this client beforehand.
OvServerClient::~OvServerClient()
{
  myTcpReceiver.setSocket(nullptr);
  myTcpReceiver.setProcessPacketCB(nullptr);
  // Its last word (the server's shutdown notice) must still leave after the
  // close.
  myTcpSocket.discardUnread();
  // Closing a TCP socket that still has unread input makes the kernel send a reset, which can
  // throw away output on its way to the peer; hence the discard directly before the close.
  myTcpSocket.close();

  // Takes one request at a time and lets go of the lock before the change functor runs, because a
  // functor that calls this client's getFrequency would need the same mutex.
  for (;;)
  {
    myRequestsMutex.lock();
    if (myRequests.empty())
    {
      myRequestsMutex.unlock();
      break;
    }
    OvServerClientData *request = myRequests.front();
    myRequests.pop_front();
    myRequestsMutex.unlock();
    // Fetched before the delete, since the request holds the pointer.
    OvServerData *data = request->getServerData();
    delete request;
    // With this request gone the data's combined interval no longer counts
    // this client.
    if (data != nullptr)
      data->callRequestChangedFunctor();
  }

  myTrackingMutex.lock();
  for (auto &entry : myTrackingSentMap)
    delete entry.second;
  myTrackingSentMap.clear();
  for (auto &entry : myTrackingReceivedMap)
    delete entry.second;
  myTrackingReceivedMap.clear();
  // These one-entry caches of trackerOf point at the trackers just deleted and would dangle if
  // left set.
  myLastSentTracker = nullptr;
  myLastReceivedTracker = nullptr;
  myTrackingMutex.unlock();

  mySlowPacketsMutex.lock();
  for (OvNetPacket *packet : mySlowPackets)
    delete packet;
  mySlowPackets.clear();
  mySlowPacketsMutex.unlock();

  myIdlePacketsMutex.lock();
  for (OvNetPacket *packet : myIdlePackets)
    delete packet;
  myIdlePackets.clear();
  myIdlePacketsMutex.unlock();
}

// The start time is written before the state, so a thread that sees the new state does not pair it
// with the old start. Besides the change itself, the connection is put up for service.
void OvServerClient::setState(int state)
{
  myInfoMutex.lock();
  myStateStart.setToNow();
  myInfoMutex.unlock();
  myState = state;
  if (myDebugLogging)
    OvLog::log(OvLog::Normal, "%sSwitching to state %d", myLogPrefix.c_str(),
               state);
  // A state changed from another thread (a forced disconnect) is acted on
  // in the next pass whether or not the socket has anything to read.
  requestService();
}

// The exchange lets just one of several threads that ask at once add the client; while the flag
// stays set, further calls add nothing. Without a list to add to, the flag is left alone, because
// the null test comes first.
void OvServerClient::requestService()
{
  OvServerServiceRequests *requests = myServiceRequests.load();
  if (requests != nullptr && !myServiceRequested.exchange(true))
    requests->add(this);
}

// Gives the time of the next needed pass in milliseconds on OvTime's clock, 0 for at once and
// SERVICE_NOT_DUE when nothing is waiting. A new cause for work in tcpCallback or handleRequests
// that comes without socket input has to be added here too, or that work would sit until something
// else brings the connection up.
std::int64_t OvServerClient::nextServiceDue()
{
  const int state = myState.load();
  // Rejected and disconnected connections are due at once, since tcpCallback still has to finish
  // them off.
  if ((state != STATE_CONNECTED && state != STATE_INTRO) || myHasQueued.load() ||
      hasSlowPackets() || hasIdlePackets() || (myTcpOnly.load() && !mySentTcpOnly) ||
      myTcpReceiver.hasBufferedData())
    return 0;
  if (state == STATE_INTRO)
  {
    // Waiting for the introduction's reply, which the socket brings: due
    // only when the client has taken too long (see tcpCallback).
    myInfoMutex.lock();
    const OvTime start = myStateStart;
    myInfoMutex.unlock();
    // Widened before the multiplication, because wall-clock seconds times 1000 do not fit in 32
    // bits. A start of 100 s and 250 ms gives 100250, plus the time-out in milliseconds.
    return static_cast<std::int64_t>(start.getSeconds()) * 1000 + start.getMilliseconds() +
           INTRO_TIMEOUT_SEC * 1000;
  }
  std::int64_t due = SERVICE_NOT_DUE;
  // Only this (the server) thread changes the list.
  for (OvServerClientData *request : myRequests)
  {
    const int mSec = request->getMSec();
    // A request with interval -1 stays in the list but does not come due by time; handleRequests
    // passes over it in the same way.
    if (mSec == -1)
      continue;
    // An interval of 0, or a negative one other than -1, is answered on each pass of
    // handleRequests, so there is no time to wait for.
    if (mSec <= 0)
      return 0;
    // isDue holds from the last due time plus the period on.
    const OvTime &last = request->getLastSent();
    // For example, an answer at 20 s 500 ms with an interval of 100 gives 20600. The earliest of
    // these times is the result.
    const std::int64_t at = static_cast<std::int64_t>(last.getSeconds()) * 1000 +
                            last.getMilliseconds() + mSec;
    if (at < due)
      due = at;
  }
  return due;
}

// ---------------------------------------------------------------------------
// Service

bool OvServerClient::tcpCallback(bool readable, const OvTime *passTime)
{
  // The result tells the caller whether to keep the connection. The state is read once: a change
  // made by a packet read further down is acted on in the next pass, which setState has asked for.
  const int state = myState.load();
  if (state == STATE_REJECTED)
  {
    // Give the rejection its chance to leave before the socket closes.
    myTcpSender.sendData();
    OvUtil::sleep(10);
    return false;
  }
  // Handlers of queued slow and idle packets run with this object, so a disconnected client
  // reports itself as still needed until they are through.
  if (state == STATE_DISCONNECTED)
    return hasSlowPackets() || hasIdlePackets();

  if (state == STATE_INTRO)
  {
    myInfoMutex.lock();
    const int elapsed = myStateStart.elapsedMsec();
    myInfoMutex.unlock();
    // The division drops fractions, so this first holds exactly at the limit, the moment
    // nextServiceDue names. Were the limit 10 seconds, 9999 ms would give 9, which is not above 9,
    // and 10000 ms would give 10, which is.
    if (elapsed / 1000 > INTRO_TIMEOUT_SEC - 1)
    {
      OvLog::log(myVerboseLogLevel, "%sTook too long for %s to connect",
                 myLogPrefix.c_str(), getIPString());
      return false;
    }
  }

  // myTcpOnly may have been set by a packet from the client since the last pass. The second flag
  // is set before sending, so the notice goes out once.
  if (myTcpOnly && !mySentTcpOnly)
  {
    mySentTcpOnly = true;
    OvNetPacket packet(OvNetPacket::MAX_BUFFER_SIZE);
    packet.setCommand(CMD_TCP_ONLY);
    sendPacketTcp(&packet);
  }

  // Bytes a stopped read left in the receiver are read whatever the socket
  // says: once it is empty nothing would mark the connection ready for them.
  const bool canRead = readable || myTcpReceiver.hasBufferedData();
  // While the slow or idle queue is full nothing is read, so the bytes pile up in the kernel and
  // TCP's own flow control slows the client down. A held-back read is no error and leaves the
  // connection up.
  if (canRead && !isReadHeldBack() && !readBatch())
  {
    OvLog::log(myVerboseLogLevel, "%sTrouble receiving tcp data from %s",
               myLogPrefix.c_str(), getIPString());
    setState(STATE_DISCONNECTED);
    // This second call finds STATE_DISCONNECTED and returns from the branch near the top, so it
    // goes no deeper.
    return tcpCallback(readable, passTime);
  }
  // A quiet connection with nothing queued is left alone, but for a visit
  // every SEND_REFRESH_MSEC, which keeps the sender's time of its last good
  // send (the back-up time-out counts from it) as fresh as a visit per pass
  // did to within that.
  const OvTime now = (passTime != nullptr) ? *passTime : OvTime();
  if (!canRead && !myHasQueued.load() &&
      mySendRefresh.msecUntil(now) < SEND_REFRESH_MSEC)
    return true;
  mySendRefresh = now;
  // Cleared before sending, not after: a packet that another thread queues during sendData raises
  // the flag again, and clearing it afterwards would wipe out that mark.
  myHasQueued = false;
  if (!myTcpSender.sendData())
  {
    OvLog::log(myVerboseLogLevel, "%sTrouble sending tcp data to %s",
               myLogPrefix.c_str(), getIPString());
    setState(STATE_DISCONNECTED);
    return tcpCallback(readable, passTime);
  }
  // What the socket did not take yet is sent on the next pass.
  if (myTcpSender.getPacketsQueued() > 0)
    myHasQueued = true;
  return true;
}

// Sends queued packets outside tcpCallback and returns false if the socket failed. It does not
// change the state itself: after a failure the flag stays up, so nextServiceDue answers 0 and
// tcpCallback meets the failure and disconnects.
bool OvServerClient::flushQueued()
{
  if (myState.load() == STATE_DISCONNECTED || !myHasQueued.load())
    return true;
  mySendRefresh.setToNow();
  myHasQueued = false;
  const bool ret = myTcpSender.sendData();
  if (!ret || myTcpSender.getPacketsQueued() > 0)
    myHasQueued = true;
  return ret;
}

// Answers the requests that have come due and tells whether there were any. Each handler runs with
// its command on the stack, from which setupPacket fills in a reply that has no number, and with
// the force flag down, so that sendPacketUdp may really use UDP.
bool OvServerClient::handleRequests()
{
  if (myState.load() != STATE_CONNECTED || myRequests.empty())
    return false;
  bool answered = false;
  // Only this (the server) thread changes the list, so it may walk it
  // without the lock; the lock keeps out the readers of other threads only.
  OvTime now;
  // A handler must not remove requests from this list, as the loop is standing on one of them
  // while the handler runs.
  for (OvServerClientData *request : myRequests)
  {
    const int mSec = request->getMSec();
    if (mSec == -1)
      continue;
    // An interval of 0 or less skips the due test, so such a request is answered on every pass.
    if (mSec > 0 && !request->isDue(now))
      continue;
    answered = true;
    OvServerData *data = request->getServerData();
    pushCommand(data->getCommand());
    pushForceTcpFlag(false);
    // The handler gets the packet kept with the request, so the answer is made from the argument
    // the client sent last.
    if (data->getFunctor() != nullptr)
      data->getFunctor()->invoke(this, request->getPacket());
    popForceTcpFlag();
    popCommand();
    request->advanceLastSent(now);
  }
  return answered;
}

// The short test for the usual packet leans on the numbering: of the commands processOwnCommand
// handles, those above CLIENT_TCP_ONLY must be named in the condition. One added higher up and not
// named here would go to the data's handlers once the client is connected.
void OvServerClient::processPacket(OvNetPacket *packet, bool tcp)
{
  if (packet == nullptr)
    return;
  const unsigned int command = packet->getCommand();
  const int state = myState.load();

  // A command of the server's data on a connected link, the usual packet,
  // skips the checks for the connection's own commands. Either way the data's
  // handler is called from here only, so that its dispatch is inline.
  if ((state == STATE_CONNECTED && command > CLIENT_TCP_ONLY && command != CLIENT_REQUEST &&
       command != CLIENT_REQUEST_STOP) ||
      processOwnCommand(packet, command, state))
    processCommand(packet, tcp);
}

// Returns true only for a command that is not the connection's own while the client is connected,
// which tells processPacket to go on to processCommand. The order of the branches counts: a
// command's valid state is tested first and the branch after it catches the same command in a
// wrong state, so the last two branches see only foreign commands.
bool OvServerClient::processOwnCommand(OvNetPacket *packet, unsigned int command, int state)
{
  if (state == STATE_INTRO && command == CLIENT_INTRO_REPLY)
    processIntroReply(packet);
  else if (command == CLIENT_INTRO_REPLY)
    OvLog::log(OvLog::Terse, "%sReceived introduction when not in intro mode",
               myLogPrefix.c_str());
  else if (command == CLIENT_UDP_INTRODUCTION)
  {
    // A UDP introduction normally comes as a datagram, to processUdpIntroduction. From here on
    // sendPacketUdp goes over TCP, and tcpCallback tells the client so with CMD_TCP_ONLY.
    if (!myTcpOnly)
    {
      OvLog::log(OvLog::Normal,
                 "%sGot UDP introduction over tcp, assuming client only wants tcp data.",
                 myLogPrefix.c_str());
      myTcpOnly = true;
    }
  }
  else if (command == CLIENT_UDP_CONFIRMED &&
           (state == STATE_CONNECTED || state == STATE_INTRO))
    OvLog::log(myVerboseLogLevel, "%s: udp connection to client confirmed.",
               myLogPrefix.c_str());
  else if (command == CLIENT_UDP_CONFIRMED)
    OvLog::log(OvLog::Normal, "%sReceived udp confirmation when not connected.",
               myLogPrefix.c_str());
  else if (command == CLIENT_TCP_ONLY)
  {
    OvLog::log(myVerboseLogLevel, "%sClient only wants tcp data.",
               myLogPrefix.c_str());
    myTcpOnly = true;
  }
  else if (command == CLIENT_DISCONNECT)
  {
    OvLog::log(OvLog::Normal, "%sClient from %s has disconnected.",
               myLogPrefix.c_str(), getIPString());
    setState(STATE_DISCONNECTED);
  }
  else if (command == CLIENT_REQUEST && state == STATE_CONNECTED)
    processRequest(packet);
  else if (command == CLIENT_REQUEST)
    OvLog::log(OvLog::Normal, "Got a request while not connected.");
  else if (command == CLIENT_REQUEST_STOP && state == STATE_CONNECTED)
    processRequestStop(packet);
  else if (command == CLIENT_REQUEST_STOP)
    OvLog::log(OvLog::Normal, "%sGot a requeststop while not connected.",
               myLogPrefix.c_str());
  else if (state == STATE_CONNECTED)
    return true;
  else
    OvLog::log(OvLog::Terse, "%sRogue packet command %s in state %d",
               myLogPrefix.c_str(), commandText(command).c_str(), state);
  return false;
}

// Reads the client's UDP port, user name and password digest in wire order, then either rejects
// the client or logs it in. It is called only in STATE_INTRO, and each way out of it leaves that
// state, so a second reply is merely logged by processOwnCommand.
void OvServerClient::processIntroReply(OvNetPacket *packet)
{
  char user[USER_NAME_LENGTH];
  unsigned char digest[DIGEST_LENGTH];
  std::memset(digest, 0, sizeof(digest));
  const std::uint16_t clientUdpPort = packet->bufToUByte2();
  packet->bufToStr(user, sizeof(user));
  packet->bufToData(digest, DIGEST_LENGTH);
  // A server that takes no clients says so before it looks at the password. The number and the
  // text both go to the client; with 2 the text is also logged as the place of the central server.
  if (myRejecting != 0)
  {
    OvNetPacket reply(OvNetPacket::MAX_BUFFER_SIZE);
    reply.setCommand(CMD_REJECTED);
    reply.byte2ToBuf(static_cast<std::int16_t>(myRejecting));
    reply.strToBuf(myRejectingString.c_str());
    sendPacketTcp(&reply);
    if (myRejecting == 2)
      OvLog::log(OvLog::Normal,
                 "%sRejected connection from %s since we're using a central server at %s",
                 myLogPrefix.c_str(), getIPString(), myRejectingString.c_str());
    setState(STATE_REJECTED);
    return;
  }

  // A reply cut short would otherwise be checked with made-up fields, and
  // without user information even be let in.
  const bool malformed = !packet->isValid();
  if (malformed)
    OvLog::log(OvLog::Terse, "%sIntroduction reply from %s is too short, rejecting it",
               myLogPrefix.c_str(), getIPString());
  // The malformed test comes first so that matchUserPassword does not run on fields the packet did
  // not contain. Without user information any complete reply is accepted.
  if (malformed ||
      (myUserInfo != nullptr &&
       !myUserInfo->matchUserPassword(user, digest, myPasswordKey.c_str(),
                                      myServerKey.c_str(),
                                      myLogPasswordFailureVerbosely)))
  {
    // A malformed reply and a failed match get the same answer, code 1 with an empty text, so the
    // client cannot tell them apart.
    OvNetPacket reply(OvNetPacket::MAX_BUFFER_SIZE);
    reply.setCommand(CMD_REJECTED);
    reply.byte2ToBuf(1);
    reply.strToBuf("");
    sendPacketTcp(&reply);
    // The name from a malformed reply may not have come from the packet, so an empty one is logged
    // instead.
    OvLog::log(OvLog::Normal, "%sRejected user '%s' or password from %s",
               myLogPrefix.c_str(), malformed ? "" : user, getIPString());
    setState(STATE_REJECTED);
    return;
  }

  // The groups have to be in place before sendListPacket, which leaves out data the user may not
  // see.
  if (myUserInfo != nullptr)
    myGroups = myUserInfo->getUsersGroups(user);
  else
    myGroups.clear();

  // A first guess at where datagrams go: the address of the TCP peer with the port the client
  // announced, turned to network order by htons. processUdpIntroduction replaces it with the
  // address a datagram really came from.
  myInfoMutex.lock();
  myUdpAddress.sin_family = AF_INET;
  myUdpAddress.sin_addr = myTcpSocket.getAddress();
  myUdpAddress.sin_port = htons(clientUdpPort);
  myInfoMutex.unlock();

  if (myUserInfo != nullptr)
    OvLog::log(OvLog::Normal, "%sClient connected from %s with user %s",
               myLogPrefix.c_str(), getIPString(), user);
  else
    OvLog::log(OvLog::Normal, "%sClient connected from %s",
               myLogPrefix.c_str(), getIPString());

  // Queued ahead of the lists so that the client learns it has been accepted before it is told
  // about the data.
  OvNetPacket connected(OvNetPacket::MAX_BUFFER_SIZE);
  connected.setCommand(CMD_CONNECTED);
  sendPacketTcp(&connected);
  setState(STATE_CONNECTED);
  sendListPacket();

  // Sent to the announced port. It carries the introKey that the client already received over TCP,
  // so the client can match the datagram to this connection.
  if (!myTcpOnly)
  {
    OvNetPacket udpIntro(OvNetPacket::MAX_BUFFER_SIZE);
    udpIntro.setCommand(CMD_UDP_INTRODUCTION);
    udpIntro.byte4ToBuf(static_cast<std::int32_t>(myIntroKey));
    sendPacketUdp(&udpIntro);
  }
}

// Describes the data map in three parallel packets: names and descriptions, argument and return
// texts, groups and flags. Each starts with a 2-byte count and holds the same commands in the same
// order. The count is not known until the walk is over, so a 0 is written first to hold its place.
void OvServerClient::sendListPacket()
{
  OvNetPacket list(OvNetPacket::MAX_BUFFER_SIZE);
  OvNetPacket argRet(OvNetPacket::MAX_BUFFER_SIZE);
  OvNetPacket groupFlags(OvNetPacket::MAX_BUFFER_SIZE);
  list.setCommand(CMD_LIST);
  argRet.setCommand(CMD_LIST_ARGRET);
  groupFlags.setCommand(CMD_LIST_GROUP_AND_FLAGS);
  list.uByte2ToBuf(0);
  argRet.uByte2ToBuf(0);
  groupFlags.uByte2ToBuf(0);

  std::uint16_t count = 0;
  {
    // Held for the walk only; the block ends, and the lock with it, before the packets are sent.
    OptionalLock lock(myDataMapMutex);
    if (myDataMap != nullptr)
    {
      for (const auto &entry : *myDataMap)
      {
        OvServerData *data = entry.second;
        if (data == nullptr || !hasGroupAccess(data->getCommandGroup()))
          continue;
        const std::string flags = data->getDataFlagsString();
        // The number takes 2 bytes and each text its length plus a terminating zero: a name of 4
        // letters with a description of 5 takes 2 + 4 + 1 + 5 + 1 = 13 bytes.
        const int listSize = 2 + std::strlen(data->getName()) + 1 +
                             std::strlen(data->getDescription()) + 1;
        const int argRetSize = 2 + std::strlen(data->getArgumentDescription()) +
                               1 + std::strlen(data->getReturnDescription()) + 1;
        const int groupFlagsSize =
            2 + std::strlen(data->getCommandGroup()) + 1 + flags.size() + 1;
        // An entry cut in half would garble every entry after it.
        if (list.getLength() + listSize + OvNetPacket::FOOTER_LENGTH > OvNetPacket::MAX_LENGTH ||
            argRet.getLength() + argRetSize + OvNetPacket::FOOTER_LENGTH > OvNetPacket::MAX_LENGTH ||
            groupFlags.getLength() + groupFlagsSize + OvNetPacket::FOOTER_LENGTH >
                OvNetPacket::MAX_LENGTH)
        {
          OvLog::log(OvLog::Terse,
                     "%sData list is full, %s and the data after it are left out",
                     myLogPrefix.c_str(), data->getName());
          // Nothing of this entry has been written yet, so the three packets still match each
          // other and the count still fits them.
          break;
        }
        const std::uint16_t command = static_cast<std::uint16_t>(entry.first);
        list.uByte2ToBuf(command);
        list.strToBuf(data->getName());
        list.strToBuf(data->getDescription());
        argRet.uByte2ToBuf(command);
        argRet.strToBuf(data->getArgumentDescription());
        argRet.strToBuf(data->getReturnDescription());
        groupFlags.uByte2ToBuf(command);
        groupFlags.strToBuf(data->getCommandGroup());
        groupFlags.strToBuf(flags.c_str());
        ++count;
      }
    }
  }

  // Sending has to wait until the data map's lock is gone. sendPacketTcp counts the packet under
  // myTrackingMutex, while logTracking takes the data map's mutex with myTrackingMutex held;
  // locking the two in the opposite order here could deadlock.
  OvNetPacket *packets[] = {&list, &argRet, &groupFlags};
  for (OvNetPacket *packet : packets)
  {
    // Writing goes on from the current length, so setting it back to the header puts the count
    // over the 0 written at the start. The saved length must then be restored, or the packet would
    // go out with nothing but its count.
    const std::uint16_t length = packet->getLength();
    packet->setLength(packet->getHeaderLength());
    packet->uByte2ToBuf(count);
    packet->setLength(length);
    sendPacketTcp(packet);
  }
}

// Learns from a datagram's sender where this client's UDP packets must go, which can differ from
// the announced port when an address translator sits in between. The key, the login and the
// address are checked in turn, and a failed check leaves myUdpAddress as it was.
void OvServerClient::processUdpIntroduction(OvNetPacket *packet,
                                            struct sockaddr_in *sin)
{
  if (packet == nullptr || sin == nullptr)
    return;
  // The client got this key in the TCP introduction, so sending it back ties the datagram to this
  // connection.
  const std::uint32_t key = packet->bufToUByte4();
  if (!packet->isValid() || key != myAuthKey)
  {
    OvLog::log(OvLog::Terse,
               "OvServerClient: authKey given does not match actual authKey, horrible error.");
    return;
  }

  char sender[64];
  OvSocket::addressToText(&sin->sin_addr, sender, sizeof(sender));
  // Before login the client has proved nothing, and only its TCP peer may
  // say where its datagrams go: the key alone travels in clear text.
  if (myState.load() != STATE_CONNECTED)
  {
    OvLog::log(OvLog::Normal,
               "%sIgnoring UDP introduction from %s:%u before login",
               myLogPrefix.c_str(), sender, ntohs(sin->sin_port));
    return;
  }
  // Both addresses are in network order and compare directly. Only the port may differ from what
  // the client announced.
  if (sin->sin_addr.s_addr != myTcpSocket.getAddress().s_addr)
  {
    OvLog::log(OvLog::Normal,
               "%sIgnoring UDP introduction from %s:%u, which is not the address of %s",
               myLogPrefix.c_str(), sender, ntohs(sin->sin_port), getIPString());
    return;
  }

  myInfoMutex.lock();
  const unsigned int announced = ntohs(myUdpAddress.sin_port);
  myInfoMutex.unlock();
  const unsigned int actual = ntohs(sin->sin_port);
  if (announced != actual)
    OvLog::log(myVerboseLogLevel,
               "Client says it is using port %u but is using port %u\n",
               announced, actual);

  // The port is already in network order here, unlike the one in processIntroReply, so it is
  // copied without htons.
  myInfoMutex.lock();
  myUdpAddress.sin_family = AF_INET;
  myUdpAddress.sin_port = sin->sin_port;
  myUdpAddress.sin_addr = sin->sin_addr;
  myInfoMutex.unlock();
  OvLog::log(myVerboseLogLevel, "Client connected to server on udp port %u",
             actual);

  OvNetPacket udpIntro(OvNetPacket::MAX_BUFFER_SIZE);
  udpIntro.setCommand(CMD_UDP_INTRODUCTION);
  udpIntro.byte4ToBuf(static_cast<std::int32_t>(myIntroKey));
  sendPacketUdp(&udpIntro);

  // Confirmed over TCP, which does not lose it, whereas the datagram above may never arrive.
  OvNetPacket confirmed(OvNetPacket::MAX_BUFFER_SIZE);
  confirmed.setCommand(CMD_UDP_CONFIRMED);
  sendPacketTcp(&confirmed);
}

// Sets up a request or revises one. The packet holds the command in 2 bytes and the interval in 4;
// anything after that is for the handler. A new request is answered at once, while a revised one
// waits until handleRequests finds it due.
void OvServerClient::processRequest(OvNetPacket *packet)
{
  const std::uint16_t command = packet->bufToUByte2();
  const std::int32_t mSec = packet->bufToByte4();
  if (!packet->isValid())
  {
    // A missing interval would read as 0, an answer on every cycle.
    OvLog::log(OvLog::Terse, "%sRequest from %s is too short, dropped",
               myLogPrefix.c_str(), getIPString());
    return;
  }

  // A client has at most one request per command, so a repeated command changes the interval and
  // argument of the one it has.
  myRequestsMutex.lock();
  OvServerClientData *existing = nullptr;
  for (OvServerClientData *request : myRequests)
  {
    if (request->getServerData() != nullptr &&
        request->getServerData()->getCommand() == command)
    {
      existing = request;
      break;
    }
  }
  if (existing != nullptr)
  {
    // Counted under the requested command rather than CLIENT_REQUEST. This may take
    // myTrackingMutex with myRequestsMutex held, so code that holds the tracking mutex must not
    // ask for the request list.
    trackPacketReceived(packet, command);
    existing->setMSec(mSec);
    // Puts the data's own number in place of CLIENT_REQUEST, so that a handler looking at the
    // packet sees the command it serves.
    packet->setCommand(command);
    existing->setPacket(packet);
    myRequestsMutex.unlock();
    // The request stays valid after the unlock because only this thread adds or deletes requests.
    // The functor runs unlocked, since it may come back to getFrequency.
    existing->getServerData()->callRequestChangedFunctor();
    OvLog::log(myVerboseLogLevel,
               "%sRevised request for command %s to %d mSec with new argument",
               myLogPrefix.c_str(), existing->getServerData()->getName(), mSec);
    return;
  }
  myRequestsMutex.unlock();

  // Tells a command that is not in the map from one registered with a null record; both give a
  // null pointer.
  bool known = false;
  OvServerData *data = findData(command, &known);
  if (!known)
  {
    OvLog::log(OvLog::Terse, "%sGot request for command %d which doesn't exist",
               myLogPrefix.c_str(), command);
    return;
  }
  if (data == nullptr)
  {
    OvLog::log(OvLog::Terse, "%sprocessPackets request handler has NULL serverData",
               myLogPrefix.c_str());
    return;
  }
  if (!hasGroupAccess(data->getCommandGroup()))
  {
    OvLog::log(OvLog::Normal,
               "%s%s tried to request command '%s' but it doesn't have access to that command",
               myLogPrefix.c_str(), getIPString(), data->getName());
    return;
  }

  trackPacketReceived(packet, command);
  packet->setCommand(command);
  // Owned by myRequests once pushed; processRequestStop or the destructor deletes it.
  OvServerClientData *request = new OvServerClientData(data, mSec, packet);
  OvLog::log(myVerboseLogLevel, "%sadded request for command %s every %d mSec",
             myLogPrefix.c_str(), data->getName(), mSec);
  if (mSec == 0)
    OvLog::log(OvLog::Normal, "%sClient from %s requested command %s every at 0 msec",
               myLogPrefix.c_str(), getIPString(), data->getName());
  myRequestsMutex.lock();
  myRequests.push_back(request);
  myRequestsMutex.unlock();
  data->callRequestChangedFunctor();

  // The first answer goes out now whatever the interval. A request with -1, which handleRequests
  // passes over, depends on it.
  pushCommand(command);
  pushForceTcpFlag(false);
  if (data->getFunctor() != nullptr)
    data->getFunctor()->invoke(this, request->getPacket());
  popForceTcpFlag();
  popCommand();
}

// Takes the request out of the list under the lock, and deletes it and reports the change after
// the unlock. A stop for something that was not requested is counted and logged but changes
// nothing.
void OvServerClient::processRequestStop(OvNetPacket *packet)
{
  const std::uint16_t command = packet->bufToUByte2();
  if (!packet->isValid())
  {
    OvLog::log(OvLog::Terse, "%sRequest stop from %s is too short, dropped",
               myLogPrefix.c_str(), getIPString());
    return;
  }

  myRequestsMutex.lock();
  OvServerClientData *found = nullptr;
  for (auto it = myRequests.begin(); it != myRequests.end(); ++it)
  {
    if ((*it)->getServerData() != nullptr &&
        (*it)->getServerData()->getCommand() == command)
    {
      found = *it;
      trackPacketReceived(packet, command);
      myRequests.erase(it);
      break;
    }
  }
  myRequestsMutex.unlock();

  if (found != nullptr)
  {
    // Read before the request is deleted. The functor must run after the request has left the
    // list, so that this client no longer counts in the data's interval.
    OvServerData *data = found->getServerData();
    OvLog::log(myVerboseLogLevel, "%sStopped request for command %s",
               myLogPrefix.c_str(), data->getName());
    delete found;
    data->callRequestChangedFunctor();
    return;
  }

  bool known = false;
  OvServerData *data = findData(command, &known);
  if (!known)
    OvLog::log(OvLog::Terse, "%sGot a requeststop for command %d which doesn't exist",
               myLogPrefix.c_str(), command);
  else if (data == nullptr)
    OvLog::log(OvLog::Terse, "%srequeststop handler has NULL serverData on back command %d",
               myLogPrefix.c_str(), command);
  else
  {
    trackPacketReceived(packet, command);
    OvLog::log(OvLog::Normal, "%s: Got a stop request for command %s that isn't requested",
               myLogPrefix.c_str(), data->getName());
  }
}

// Carries out a single command: finds the data, checks the group, counts the packet, and then
// either stores it for the slow/idle thread or runs the handler at once. A packet refused for its
// group is not counted.
inline void OvServerClient::processCommand(OvNetPacket *packet, bool tcp)
{
  const unsigned int command = packet->getCommand();
  OvServerData *data = findDispatchData(command);
  if (data == nullptr)
  {
    OvLog::log(OvLog::Terse, "%sOvServerClient got request for command %d which doesn't exist",
               myLogPrefix.c_str(), command);
    return;
  }
  // (Without user information every group is open.)
  if (myUserInfo != nullptr && !hasGroupAccess(data->getCommandGroup()))
  {
    OvLog::log(OvLog::Normal,
               "%s%s tried to request command '%s' once but it doesn't have access to that command",
               myLogPrefix.c_str(), getIPString(), data->getName());
    return;
  }
  trackPacketReceived(packet, command);

  // Idle wins when data is marked both ways. Where idle packets are not allowed but slow ones are,
  // idle data goes into the slow queue; where neither is allowed, the handler runs here, on the
  // thread that reads.
  const bool idle = myAllowIdlePackets && data->isIdlePacket();
  const bool slow = !idle && myAllowSlowPackets &&
                    (data->isSlowPacket() || data->isIdlePacket());
  if (idle || slow)
  {
    storeSlowIdlePacket(packet, data, idle);
    return;
  }

  // The level is looked at first: the call itself costs every packet.
  const int level = command > 255 ? static_cast<int>(OvLog::Verbose) : myVerboseLogLevel;
  if (level <= OvLog::getLevel())
    OvLog::log(level, "%sGot command %s", myLogPrefix.c_str(), data->getName());
  pushCommand(command);
  // The reply follows the way the command came: after a command over TCP, even a handler that
  // calls sendPacketUdp answers over TCP.
  pushForceTcpFlag(tcp);
  if (data->getFunctor() != nullptr)
    data->getFunctor()->invoke(this, packet);
  if (data->getRequestOnceFunctor() != nullptr)
    data->getRequestOnceFunctor()->invoke(this, packet);
  popForceTcpFlag();
  popCommand();
}

// Queues a copy, because the packet remains the caller's and the handler runs later on another
// thread. processQueuedPackets deletes the copy after use, or the destructor does if it is still
// queued.
void OvServerClient::storeSlowIdlePacket(OvNetPacket *packet, OvServerData *data, bool idle)
{
  const unsigned int command = packet->getCommand();
  const char *kind = idle ? "idle" : "slow";
  if (command <= 255)
    OvLog::log(myVerboseLogLevel, "%sStoring %s command %d", myLogPrefix.c_str(), kind,
               command);
  else
    OvLog::log(myVerboseLogLevel, "%sStoring %s command %s", myLogPrefix.c_str(), kind,
               data->getName());
  OvNetPacket *copy = new OvNetPacket(static_cast<std::uint16_t>(packet->getLength() + 5));
  copy->duplicatePacket(packet);
  copy->setPacketSource(packet->getPacketSource());
  OvMutex &mutex = idle ? myIdlePacketsMutex : mySlowPacketsMutex;
  mutex.lock();
  // Flag, list and byte count change together under the mutex. processQueuedPackets lowers the
  // flag under the same mutex, so a packet cannot end up in the list with its flag down.
  if (idle)
  {
    myHaveIdlePackets = true;
    myIdlePackets.push_back(copy);
    myQueuedIdleBytes += queuedSize(copy);
  }
  else
  {
    myHaveSlowPackets = true;
    mySlowPackets.push_back(copy);
    myQueuedSlowBytes += queuedSize(copy);
  }
  mutex.unlock();
  // The batch being read ends here; the next pass reads on only once the
  // slow/idle thread has made room.
  if (isReadHeldBack())
    myTcpReceiver.stopReading();
}

bool OvServerClient::isReadHeldBack() const
{
  // Idle bytes count only when the idle queue is being worked off; otherwise a full queue that
  // nothing empties would stop reading for good. The test comes after a packet is stored, so a
  // queue can pass the limit by its last packet: with a limit of 1000, 990 queued and 50 added,
  // reading stops at 1040.
  return myQueuedSlowBytes.load() >= SLOW_IDLE_QUEUE_LIMIT ||
         (myIdlePacketsWorkedOff.load() && myQueuedIdleBytes.load() >= SLOW_IDLE_QUEUE_LIMIT);
}

std::size_t OvServerClient::getMostQueuedSlowIdleBytes() const
{
  // An idle queue that nobody works off does not hold back reading and can outgrow the constant;
  // the max keeps the result from falling below what is really queued.
  return std::max(getQueuedSlowIdleBytes(), MOST_QUEUED_WHILE_READING);
}

bool OvServerClient::slowPacketCallback() { return processQueuedPackets(false); }

bool OvServerClient::idlePacketCallback() { return processQueuedPackets(true); }

// Empties one of the two queues, running each handler without the queue's mutex so that the server
// thread can go on storing packets. It returns true once the queue is empty, and false at a
// command that has no data.
bool OvServerClient::processQueuedPackets(bool idle)
{
  if (!myHaveSlowIdleThread.load())
  {
    // The thread id is written before the flag that makes it known, as onSlowIdleThread reads the
    // flag first. The first caller is the one remembered, so both callbacks have to come from the
    // same thread; another one would be given the server thread's stacks.
    mySlowIdleThread = pthread_self();
    myHaveSlowIdleThread = true;
  }
  OvMutex &mutex = idle ? myIdlePacketsMutex : mySlowPacketsMutex;
  std::list<OvNetPacket *> &packets = idle ? myIdlePackets : mySlowPackets;
  std::atomic<bool> &waiting = idle ? myHaveIdlePackets : myHaveSlowPackets;
  std::atomic<std::size_t> &queuedBytes = idle ? myQueuedIdleBytes : myQueuedSlowBytes;

  for (;;)
  {
    mutex.lock();
    if (packets.empty())
    {
      // Lowered only when the list is found empty, after the last handler has returned, so a
      // raised flag also covers the packet being worked on.
      waiting = false;
      mutex.unlock();
      return true;
    }
    OvNetPacket *packet = packets.front();
    packets.pop_front();
    // Taken off the count before the handler runs, so a long handler does not go on holding back
    // reading for a packet that has left the queue.
    queuedBytes -= queuedSize(packet);
    mutex.unlock();

    const unsigned int command = packet->getCommand();
    OvServerData *data = findData(command);
    if (data == nullptr)
    {
      if (idle)
        OvLog::log(OvLog::Terse,
                   "%sOvServerClient got request for command %d which doesn't exist during idle... very odd",
                   myLogPrefix.c_str(), command);
      else
        OvLog::log(OvLog::Terse,
                   "%sOvServerClient got request for command %d which doesn't exist during slow... very odd",
                   myLogPrefix.c_str(), command);
      delete packet;
      return false;
    }
    OvLog::log(myVerboseLogLevel, idle ? "Processing idle command %s"
                                       : "Processing slow command %s",
               data->getName());
    // The server thread may be running a handler of its own at this moment; with a shared stack,
    // one thread's reply could go out under the other's command number.
    pushSlowIdleCommand(command);
    // The reply may leave long after the cycle moved on: keep it in order
    // with everything else on TCP.
    pushSlowIdleForceTcpFlag(true);
    if (data->getFunctor() != nullptr)
      data->getFunctor()->invoke(this, packet);
    if (data->getRequestOnceFunctor() != nullptr)
      data->getRequestOnceFunctor()->invoke(this, packet);
    popSlowIdleForceTcpFlag();
    popSlowIdleCommand();
    delete packet;
  }
}

// Only changes the state and asks for service, so it can be called from another thread. The
// connection itself is wound up when tcpCallback finds it disconnected.
void OvServerClient::forceDisconnect(bool quiet)
{
  if (!quiet)
    OvLog::log(OvLog::Normal, "Client from %s has been forcibly disconnected.",
               getIPString());
  setState(STATE_DISCONNECTED);
}

// Pushes the notice out at once and does not count on another pass. For a client already
// disconnected, setupPacket refuses the packet.
void OvServerClient::shutdown()
{
  OvNetPacket packet(OvNetPacket::MAX_BUFFER_SIZE);
  packet.setCommand(CMD_SHUTDOWN);
  sendPacketTcp(&packet);
  myTcpSender.sendData();
}

// ---------------------------------------------------------------------------
// Identifier, frequency, settings

OvServerClientIdentifier OvServerClient::getIdentifier() const
{
  // Copied under the lock, since another thread may be in setIdentifier at the same time.
  myInfoMutex.lock();
  OvServerClientIdentifier identifier = myIdentifier;
  myInfoMutex.unlock();
  return identifier;
}

// Builds the client text from the raw address each time, so identifiers do not pile up: for an
// address A, the IDs "one" and then "two" give "A one" and then "A two". Both texts are kept in
// local copies so that the log call runs outside the mutex.
void OvServerClient::setIdentifier(const OvServerClientIdentifier &identifier)
{
  myInfoMutex.lock();
  myIdentifier = identifier;
  const std::string oldText = myIPString;
  std::string newText = myRawIP;
  if (myIdentifier.getIDString()[0] != '\0')
  {
    newText += " ";
    newText += myIdentifier.getIDString();
  }
  myIPString = newText;
  myInfoMutex.unlock();
  if (!oldText.empty() && oldText != newText)
    OvLog::log(OvLog::Normal, "%s%s changed to %s", myLogPrefix.c_str(),
               oldText.c_str(), newText.c_str());
}

// Returns -2 if the command is not requested, -1 for any negative interval, and otherwise the
// interval in milliseconds. The broadcast methods take -2 as the sign that the client did not ask
// for the data.
long OvServerClient::getFrequency(std::uint16_t command)
{
  long frequency = -2;
  myRequestsMutex.lock();
  for (OvServerClientData *request : myRequests)
  {
    if (request->getServerData() != nullptr &&
        request->getServerData()->getCommand() == command)
    {
      frequency = request->getMSec() < 0 ? -1 : request->getMSec();
      break;
    }
  }
  myRequestsMutex.unlock();
  return frequency;
}

void OvServerClient::setBackupTimeout(double timeoutInMins)
{
  myBackupTimeout = timeoutInMins;
  myTcpSender.setBackupTimeout(timeoutInMins);
}

// ---------------------------------------------------------------------------
// Sending

bool OvServerClient::setupPacket(OvNetPacket *packet)
{
  // Command 0 means none was set. It is then taken from the calling thread's stack, which holds
  // one only while a handler runs, so a packet sent outside a handler must bring its own number.
  if (packet->getCommand() == 0)
  {
    const unsigned int command = getCommand();
    if (command == 0)
    {
      OvLog::log(OvLog::Terse,
                 "OvServerClient::sendPacket: packet to send has no command and we have no command in the stack");
      return false;
    }
    packet->setCommand(static_cast<std::uint16_t>(command));
  }
  const unsigned int command = packet->getCommand();
  if (myState.load() == STATE_DISCONNECTED)
  {
    if (myDebugLogging && command <= 255)
      OvLog::log(myVerboseLogLevel,
                 "%s sendPacket: command %s trying to be sent while disconnected",
                 myLogPrefix.c_str(), commandText(command).c_str());
    return false;
  }
  // Measured before the footer is there but with its bytes included: a packet of MAX_LENGTH minus
  // FOOTER_LENGTH bytes just fits, and one byte more is refused.
  const int length = finishedLength(packet);
  if (length > OvNetPacket::MAX_LENGTH)
  {
    OvLog::log(OvLog::Terse, "%s%% send packet: Packet for command %s packet is bad at %d",
               myLogPrefix.c_str(), commandText(command).c_str(), length);
    return false;
  }
  packet->finalizePacket();
  return true;
}

// Hands the packet to the sender and asks for service; tcpCallback, flushQueued or shutdown then
// moves the queue on. A true result therefore does not mean that the client has received anything.
bool OvServerClient::sendPacketTcp(OvNetPacket *packet)
{
  if (packet == nullptr)
    return false;
  if (!setupPacket(packet))
  {
    if (myDebugLogging && packet->getCommand() <= 255)
      OvLog::log(OvLog::Normal, "%s sendPacket: could not set up tcp command %d",
                 myLogPrefix.c_str(), packet->getCommand());
    return false;
  }
  // Counted after setupPacket, so refused packets do not show up and the length includes the
  // footer.
  trackPacketSent(packet, true);
  if (myDebugLogging && packet->getCommand() <= 255)
    OvLog::log(OvLog::Normal, "%sSending tcp command %d", myLogPrefix.c_str(),
               packet->getCommand());
  myTcpSender.sendPacket(packet, myLogPrefix.c_str());
  // Raised only once the sender has the packet. The other way round, a pass in between could lower
  // the flag with nothing to send yet and leave the packet waiting.
  myHasQueued = true;
  requestService();
  return true;
}

// Falls back to TCP when the client wants no UDP or when the running handler's flag demands it.
// The slow/idle thread pushes that flag for its handlers, so their replies take this way too.
// TCP-only clients need no handling of their own in the handlers.
bool OvServerClient::sendPacketUdp(OvNetPacket *packet)
{
  if (packet == nullptr)
    return false;
  if (myTcpOnly || getForceTcpFlag())
    return sendPacketTcp(packet);
  const bool logIt = myDebugLogging && packet->getCommand() <= 255;
  if (!setupPacket(packet))
  {
    if (myDebugLogging && packet->getCommand() <= 255)
      OvLog::log(OvLog::Normal, "%s sendPacket: could not set up udp command %d",
                 myLogPrefix.c_str(), packet->getCommand());
    return false;
  }
  if (mySendUdpCB == nullptr)
  {
    if (logIt)
      OvLog::log(OvLog::Normal, "%sCould not send udp command %d",
                 myLogPrefix.c_str(), packet->getCommand());
    return false;
  }
  trackPacketSent(packet, false);
  if (logIt)
    OvLog::log(OvLog::Normal, "%sSending udp command %d", myLogPrefix.c_str(),
               packet->getCommand());
  // The address is copied so that the send runs without the lock while processUdpIntroduction may
  // be changing it.
  myInfoMutex.lock();
  struct sockaddr_in address = myUdpAddress;
  myInfoMutex.unlock();
  return mySendUdpCB->invokeR(packet, &address);
}

bool OvServerClient::broadcastPacketTcp(OvNetPacket *packet)
{
  // Goes only to a client with a request for this command. The number must already be in the
  // packet, because the stack is not consulted until setupPacket, after this test.
  if (packet == nullptr || getFrequency(packet->getCommand()) == -2)
    return false;
  return sendPacketTcp(packet);
}

bool OvServerClient::broadcastPacketUdp(OvNetPacket *packet)
{
  if (packet == nullptr || getFrequency(packet->getCommand()) == -2)
    return false;
  return sendPacketUdp(packet);
}

// ---------------------------------------------------------------------------
// Registry look-ups and access

OvServerData *OvServerClient::findData(unsigned int command, bool *known)
{
  // A null result has two meanings, which known tells apart: false for a command not in the map,
  // true for one registered with a null record. The lock covers the look-up only, so a record must
  // outlive the use its caller makes of it.
  OptionalLock lock(myDataMapMutex);
  if (known != nullptr)
    *known = false;
  if (myDataMap == nullptr)
    return nullptr;
  DataMap::iterator it = myDataMap->find(command);
  if (it == myDataMap->end())
    return nullptr;
  if (known != nullptr)
    *known = true;
  return it->second;
}

// Keeps found records in a small table to spare the lock and the map search for each packet. That
// holds only while no record leaves the map, which is what myRegistryOnlyGrows stands for; without
// it each call goes to the map. The table is used without a lock, so only the thread that
// processes packets may call this.
inline OvServerData *OvServerClient::findDispatchData(unsigned int command)
{
  if (!myRegistryOnlyGrows)
    return findData(command);
  // A command has just one slot, and commands that share it push each other out; with 64 slots, 70
  // and 134 would both use slot 6. The number is kept beside the record to tell them apart.
  FoundData &found = myFoundData[command % FOUND_DATA_SLOTS];
  if (found.data != nullptr && found.command == command)
    return found.data;
  // Not remembered, or not registered yet: a command may be registered
  // later, so only records found are kept.
  OvServerData *data = findData(command);
  if (data != nullptr)
  {
    found.command = command;
    found.data = data;
  }
  return data;
}

std::string OvServerClient::commandText(unsigned int command)
{
  OvServerData *data = findData(command);
  if (data != nullptr)
    return data->getName();
  return std::to_string(command);
}

bool OvServerClient::hasGroupAccess(const char *group) const
{
  // Access is open when there is no user information or the data names no group. Otherwise the
  // user must be in that group or in "all": a user with only "nav" is refused data of group "map",
  // while one with only "all" gets it.
  if (myUserInfo == nullptr || group == nullptr || group[0] == '\0')
    return true;
  return myGroups.count(group) != 0 || myGroups.count("all") != 0;
}

// Searches the whole map and returns 0 for no match, so 0 cannot serve as a real command here. If
// two records share a name, the first one met is returned.
unsigned int OvServerClient::findCommandFromName(const char *commandName)
{
  if (commandName == nullptr || commandName[0] == '\0')
    return 0;
  OptionalLock lock(myDataMapMutex);
  if (myDataMap == nullptr)
    return 0;
  for (const auto &entry : *myDataMap)
    if (entry.second != nullptr && std::strcmp(entry.second->getName(), commandName) == 0)
      return entry.first;
  return 0;
}

const char *OvServerClient::getCommandName(unsigned int command)
{
  OvServerData *data = findData(command);
  return data != nullptr ? data->getName() : nullptr;
}

// ---------------------------------------------------------------------------
// Command and force-TCP stacks

bool OvServerClient::onSlowIdleThread() const
{
  // The flag comes first because mySlowIdleThread holds no usable id until processQueuedPackets
  // has stored one.
  return myHaveSlowIdleThread.load() &&
         pthread_equal(mySlowIdleThread, pthread_self()) != 0;
}

// Chooses the stack by the calling thread. Any thread but the slow/idle one gets the server
// thread's stack, so other threads should put the command into the packet themselves.
unsigned int OvServerClient::getCommand()
{
  const CommandStack &stack = onSlowIdleThread() ? mySlowIdleCommandStack : myCommandStack;
  return stack.empty() ? 0 : stack.top();
}

bool OvServerClient::getForceTcpFlag()
{
  const ForceTcpStack &stack = onSlowIdleThread() ? mySlowIdleForceTcpStack : myForceTcpStack;
  // With no handler running the stack is empty, which counts as not forced.
  return !stack.empty() && stack.top() != 0;
}

// A stack, not a single value, lets calls nest: once an inner handler's command is popped, the
// outer one is on top again. Each push therefore needs its pop after the handler returns.
void OvServerClient::pushCommand(unsigned int command) { myCommandStack.push(command); }

void OvServerClient::popCommand()
{
  popOrLog(myCommandStack,
           "OvServerClient::popCommand: popCommand tried to be called when stack empty.");
}

void OvServerClient::pushSlowIdleCommand(unsigned int command)
{
  mySlowIdleCommandStack.push(command);
}

void OvServerClient::popSlowIdleCommand()
{
  popOrLog(mySlowIdleCommandStack,
           "OvServerClient::popCommand: popSlowIdleCommand tried to be called when stack empty.");
}

void OvServerClient::pushForceTcpFlag(bool forceTcp) { myForceTcpStack.push(forceTcp); }

void OvServerClient::popForceTcpFlag()
{
  popOrLog(myForceTcpStack,
           "OvServerClient::popForceTcp: popForceTcpFlag tried to be called when stack empty.");
}

void OvServerClient::pushSlowIdleForceTcpFlag(bool forceTcp)
{
  mySlowIdleForceTcpStack.push(forceTcp);
}

void OvServerClient::popSlowIdleForceTcpFlag()
{
  popOrLog(mySlowIdleForceTcpStack,
           "OvServerClient::popForceTcp: popSlowIdleForceTcpFlag tried to be called when stack empty.");
}

// ---------------------------------------------------------------------------
// Packet statistics

void OvServerClient::trackPacketSent(OvNetPacket *packet, bool tcp)
{
  trackPacket(&myTrackingSentMap, packet->getCommand(), packet, tcp);
}

// Counts a packet in one of two ways. While this thread is in this client's readBatch, the count
// goes into myPendingReceived without a lock; in all other cases it goes straight to the tracker
// under myTrackingMutex.
inline void OvServerClient::trackPacketReceived(OvNetPacket *packet, unsigned int command)
{
  const bool tcp = packet->getPacketSource() == OvNetPacket::TCP;
  if (tReadingClient != this)
  {
    trackPacket(&myTrackingReceivedMap, static_cast<std::uint16_t>(command), packet, tcp);
    return;
  }
  // Inside a batch of reads: counted here, added under the lock once the
  // batch ends.
  const std::uint16_t number = static_cast<std::uint16_t>(command);
  // Mostly the same command as the packet before.
  if (!myPendingReceived.empty())
  {
    // Packets of one command and one transport share an entry: three TCP packets of 20 bytes each
    // leave packets at 3 and bytes at 60.
    PendingReceived &last = myPendingReceived.back();
    if (last.command == number && last.tcp == tcp)
    {
      ++last.packets;
      last.bytes += packet->getLength();
      return;
    }
  }
  for (PendingReceived &pending : myPendingReceived)
    if (pending.command == number && pending.tcp == tcp)
    {
      ++pending.packets;
      pending.bytes += packet->getLength();
      return;
    }
  PendingReceived pending;
  pending.command = number;
  pending.tcp = tcp;
  pending.packets = 1;
  pending.bytes = packet->getLength();
  myPendingReceived.push_back(pending);
}

// Moves the counts of a batch into the trackers under a single lock and empties the list, so that
// a second call adds nothing twice.
void OvServerClient::addPendingReceived()
{
  if (myPendingReceived.empty())
    return;
  myTrackingMutex.lock();
  for (const PendingReceived &pending : myPendingReceived)
  {
    Tracker *tracker = trackerOf(&myTrackingReceivedMap, pending.command);
    // Added as the packets one by one would have added them, modulo 2^32.
    std::int32_t &packets = pending.tcp ? tracker->myPacketsTcp : tracker->myPacketsUdp;
    std::int32_t &bytes = pending.tcp ? tracker->myBytesTcp : tracker->myBytesUdp;
    // Signed overflow is undefined in C++, while unsigned sums wrap around, hence the casts:
    // 2147483647 plus 1 becomes -2147483648.
    packets = static_cast<std::int32_t>(static_cast<std::uint32_t>(packets) +
                                        static_cast<std::uint32_t>(pending.packets));
    bytes = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes) +
                                      static_cast<std::uint32_t>(pending.bytes));
  }
  myTrackingMutex.unlock();
  myPendingReceived.clear();
}

bool OvServerClient::readBatch()
{
  // The statistics of the packets read here are counted without a lock per
  // packet; this thread adds them before anything on it reads or resets the
  // statistics, and other threads see them once the batch is over.
  OvServerClient *const outer = tReadingClient;
  tReadingClient = this;
  const bool ret = myTcpReceiver.readData();
  // Put back rather than set to null, so a batch read from inside another client's handler leaves
  // the outer batch counting as before.
  tReadingClient = outer;
  // Done after a failed read as well, since packets handled before the failure still count.
  addPendingReceived();
  return ret;
}

void OvServerClient::trackPacket(std::map<std::uint16_t, Tracker *> *trackers,
                                 std::uint16_t command, OvNetPacket *packet,
                                 bool tcp)
{
  // The way for packets outside a batch, with one lock per packet. The length counted is the
  // packet's length at the time of the call.
  myTrackingMutex.lock();
  Tracker *tracker = trackerOf(trackers, command);
  if (tcp)
  {
    tracker->myPacketsTcp++;
    tracker->myBytesTcp += packet->getLength();
  }
  else
  {
    tracker->myPacketsUdp++;
    tracker->myBytesUdp += packet->getLength();
  }
  myTrackingMutex.unlock();
}

// Finds or creates the tracker of a command; the caller must hold myTrackingMutex. Each of the two
// maps has its last tracker remembered, so a run of the same command skips the map search. The
// remembered pointer stays good because trackers are deleted only in the destructor.
OvServerClient::Tracker *OvServerClient::trackerOf(std::map<std::uint16_t, Tracker *> *trackers,
                                                   std::uint16_t command)
{
  std::uint16_t *lastCommand = nullptr;
  Tracker **lastTracker = nullptr;
  if (trackers == &myTrackingSentMap)
  {
    lastCommand = &myLastSentCommand;
    lastTracker = &myLastSentTracker;
  }
  else if (trackers == &myTrackingReceivedMap)
  {
    lastCommand = &myLastReceivedCommand;
    lastTracker = &myLastReceivedTracker;
  }
  if (lastTracker != nullptr && *lastTracker != nullptr && *lastCommand == command)
    return *lastTracker;
  // The index operator inserts a null pointer for a new command, and the reference lets the new
  // tracker go straight into that entry.
  Tracker *&tracker = (*trackers)[command];
  if (tracker == nullptr)
    tracker = new Tracker;
  if (lastTracker != nullptr)
  {
    *lastCommand = command;
    *lastTracker = tracker;
  }
  return tracker;
}

void OvServerClient::resetTracking()
{
  // Brings in the counts of the batch now being read, so that they are wiped with the rest and do
  // not turn up after the reset.
  if (tReadingClient == this)
    addPendingReceived();
  myTrackingMutex.lock();
  myTrackingStarted.setToNow();
  // The trackers are zeroed and kept, because myLastSentTracker and myLastReceivedTracker may
  // point at them.
  for (auto &entry : myTrackingSentMap)
    entry.second->reset();
  for (auto &entry : myTrackingReceivedMap)
    entry.second->reset();
  myTcpSocket.resetCounters();
  myTrackingMutex.unlock();
}

// Logs one line per command and then the total, and hands the sums back for the grand total. The
// caller must hold myTrackingMutex and pass at least 1 second, as the rates divide by it.
void OvServerClient::logTrackingMap(bool terse, bool sent, long seconds,
                                    std::map<std::uint16_t, Tracker *> *trackers,
                                    long *packetsTcp, long *bytesTcp,
                                    long *packetsUdp, long *bytesUdp)
{
  *packetsTcp = 0;
  *bytesTcp = 0;
  *packetsUdp = 0;
  *bytesUdp = 0;
  OvLog::log(OvLog::Terse, "%s", "");
  OvLog::log(OvLog::Terse, sent ? "Sent tracking for %s (active %ld seconds):"
                                : "Received tracking for %s (active %ld seconds):",
             getIPString(), seconds);
  for (const auto &entry : *trackers)
  {
    const unsigned int command = entry.first;
    const Tracker *tracker = entry.second;
    *packetsTcp += tracker->myPacketsTcp;
    *bytesTcp += tracker->myBytesTcp;
    *packetsUdp += tracker->myPacketsUdp;
    *bytesUdp += tracker->myBytesUdp;

    char label[512];
    // Takes the data map's mutex with myTrackingMutex held, so nothing may count packets while
    // holding the data map's mutex.
    OvServerData *data = findData(command);
    // Numbers up to 255 without a record get no line, yet their counts are already in the sums, so
    // the lines can add up to less than the total. A higher number without a record is shown as,
    // for instance, "#300".
    if (data != nullptr)
      std::snprintf(label, sizeof(label), "%s", data->getName());
    else if (command > 255)
      std::snprintf(label, sizeof(label), "#%u", command);
    else
      continue;

    if (terse)
      OvLog::log(OvLog::Terse, "%35s %7ld pkts %10ld B %7ld B/sec", label,
                 static_cast<long>(tracker->myPacketsTcp) + tracker->myPacketsUdp,
                 static_cast<long>(tracker->myBytesTcp) + tracker->myBytesUdp,
                 (static_cast<long>(tracker->myBytesTcp) + tracker->myBytesUdp) / seconds);
    else
      OvLog::log(OvLog::Terse,
                 "%35s %7ld tcp pkts %10ld tcp B %7ld tcp B/S %7ld udp pkts %10ld udp B %7ld udp B/s ",
                 label, static_cast<long>(tracker->myPacketsTcp),
                 static_cast<long>(tracker->myBytesTcp),
                 static_cast<long>(tracker->myBytesTcp) / seconds,
                 static_cast<long>(tracker->myPacketsUdp),
                 static_cast<long>(tracker->myBytesUdp),
                 static_cast<long>(tracker->myBytesUdp) / seconds);
  }
  OvLog::log(OvLog::Terse, "%s", "");
  const char *total = sent ? "Total Sent" : "Total Received";
  if (terse)
    OvLog::log(OvLog::Terse, "%-35s %7ld pkts %10ld B %7ld B/sec", total,
               *packetsTcp + *packetsUdp, *bytesTcp + *bytesUdp,
               (*bytesTcp + *bytesUdp) / seconds);
  else
    OvLog::log(OvLog::Terse,
               "%-35s %7ld tcp pkts %10ld tcp B %7ld tcp B/S %7ld udp pkts %10ld udp B %7ld udp B/sec",
               total, *packetsTcp, *bytesTcp, *bytesTcp / seconds, *packetsUdp,
               *bytesUdp, *bytesUdp / seconds);
}

void OvServerClient::logTracking(bool terse)
{
  // A report asked for by a handler during a batch thus includes the packets read so far on this
  // thread.
  if (tReadingClient == this)
    addPendingReceived();
  myTrackingMutex.lock();
  long seconds = myTrackingStarted.elapsedSec();
  // Less than a second since the reset counts as one, as the rates would otherwise divide by zero.
  if (seconds == 0)
    seconds = 1;

  long recvPacketsTcp, recvBytesTcp, recvPacketsUdp, recvBytesUdp;
  logTrackingMap(terse, false, seconds, &myTrackingReceivedMap, &recvPacketsTcp,
                 &recvBytesTcp, &recvPacketsUdp, &recvBytesUdp);
  // The socket's own counts of calls and bytes, to be set beside the packet counts above;
  // resetTracking clears them at the same moment as the trackers, so both cover the same time.
  if (!terse)
    OvLog::log(OvLog::Terse, "%-35s %7ld tcp rcvs %10ld tcp B %7ld tcp B/S",
               "Low level TCP Received",
               static_cast<long>(myTcpSocket.getReceiveCount()),
               static_cast<long>(myTcpSocket.getReceiveByteCount()),
               static_cast<long>(myTcpSocket.getReceiveByteCount()) / seconds);

  long sentPacketsTcp, sentBytesTcp, sentPacketsUdp, sentBytesUdp;
  logTrackingMap(terse, true, seconds, &myTrackingSentMap, &sentPacketsTcp,
                 &sentBytesTcp, &sentPacketsUdp, &sentBytesUdp);

  const long packetsTcp = recvPacketsTcp + sentPacketsTcp;
  const long bytesTcp = recvBytesTcp + sentBytesTcp;
  const long packetsUdp = recvPacketsUdp + sentPacketsUdp;
  const long bytesUdp = recvBytesUdp + sentBytesUdp;
  if (terse)
  {
    OvLog::log(OvLog::Terse, "%s", "");
    OvLog::log(OvLog::Terse, "%-35s %7ld pkts %10ld B %7ld B/sec",
               "Total Sent and Received", packetsTcp + packetsUdp,
               bytesTcp + bytesUdp, (bytesTcp + bytesUdp) / seconds);
  }
  else
  {
    OvLog::log(OvLog::Terse, "%-35s %7ld tcp snds %10ld tcp B %7ld tcp B/S",
               "Low level TCP Sent", static_cast<long>(myTcpSocket.getSendCount()),
               static_cast<long>(myTcpSocket.getSendByteCount()),
               static_cast<long>(myTcpSocket.getSendByteCount()) / seconds);
    OvLog::log(OvLog::Terse, "%s", "");
    OvLog::log(OvLog::Terse,
               "%-35s %7ld tcp pkts %10ld tcp B %7ld tcp B/S %7ld udp pkts %10ld udp B %7ld udp B/sec",
               "Total Sent and Received", packetsTcp, bytesTcp, bytesTcp / seconds,
               packetsUdp, bytesUdp, bytesUdp / seconds);
  }
  OvLog::log(OvLog::Terse, "%s", "");
  myTrackingMutex.unlock();
}
