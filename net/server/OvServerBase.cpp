/*
 * Runs a packet server over TCP and UDP: it accepts connections, keeps a registry of named
 * commands, answers the connections' requests and broadcasts to them. The server thread alternates
 * serviceOnce and waitForWork; an epoll set, a list of service requests and a map of due times
 * pick the connections a pass touches, so a quiet server can sleep. A second thread, made when
 * slow or idle packets are allowed, works those off. Connections enter through myAddList and leave
 * through myRemoveSet, and the client list changes under myProcessingSlowIdleMutex. Where mutexes
 * nest, the order is service, slow/idle, clients, then add list or remove set.
 */
#include "OvServerBase.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "Orvo.h"
#include "OvConfig.h"
#include "OvConfigArg.h"
#include "OvNetPacket.h"
#include "OvPriority.h"
#include "OvServerClient.h"
#include "OvServerUserInfo.h"
#include "OvUtil.h"

namespace
{
// Draws for a connection's authKey before the connection is refused.
const int AUTH_KEY_TRIES = 10000;

// Readiness events taken from the kernel per wait; more stay for the next.
const int MAX_READY_EVENTS = 256;

// A time in milliseconds on OvTime's clock, as OvServerClient::nextServiceDue
// gives it.
std::int64_t timeKey(const OvTime &time)
{
  // The cast comes before the multiplication, so the product is formed in 64 bits: 3000000 s and
  // 250 ms give 3000000250, which a 32-bit int could not hold.
  return static_cast<std::int64_t>(time.getSeconds()) * 1000 + time.getMilliseconds();
}

// Into client-list order, each connection once.
void sortByServiceOrder(std::vector<OvServerClient *> *clients)
{
  // Service orders are handed out once per connection, so equal orders mean the same connection,
  // and sorting puts its duplicates side by side, as std::unique needs. A connection that was both
  // ready and due turns [c3, c1, c3] into [c1, c3].
  std::sort(clients->begin(), clients->end(), [](OvServerClient *a, OvServerClient *b) {
    return a->getServiceOrder() < b->getServiceOrder();
  });
  clients->erase(std::unique(clients->begin(), clients->end()), clients->end());
}

// Adds fd to the readiness set under key; false when it could not be added.
bool watchFD(int epollFD, int fd, void *key)
{
  // Either descriptor may be -1, the epoll one when epoll_create1 failed; the caller then falls
  // back to serving without readiness.
  if (epollFD < 0 || fd < 0)
    return false;
  struct epoll_event event;
  std::memset(&event, 0, sizeof(event));
  // Without EPOLLET the watch is level-triggered: a descriptor with data left unread is reported
  // again by the next wait, so a pass need not drain it.
  event.events = EPOLLIN;
  // The kernel hands this pointer back unchanged, and waitForReady tells by its address what
  // became ready. The object must therefore leave the set before it is deleted.
  event.data.ptr = key;
  if (epoll_ctl(epollFD, EPOLL_CTL_ADD, fd, &event) == 0)
    return true;
  // A descriptor already in the set is not an error: its entry is changed to carry the new key.
  return errno == EEXIST && epoll_ctl(epollFD, EPOLL_CTL_MOD, fd, &event) == 0;
}

// Takes fd out of the readiness set. The result is ignored, since a descriptor that is not in the
// set needs nothing done.
void unwatchFD(int epollFD, int fd)
{
  if (epollFD < 0 || fd < 0)
    return;
  struct epoll_event event;
  // A removal does not use the event's contents, but early kernels insist on a non-null pointer.
  std::memset(&event, 0, sizeof(event));
  epoll_ctl(epollFD, EPOLL_CTL_DEL, fd, &event);
}

// Fills buf from the system's random source; false when none answers.
bool fillRandom(void *buf, size_t len)
{
  unsigned char *out = static_cast<unsigned char *>(buf);
  size_t done = 0;
  while (done < len)
  {
    // The call may give fewer bytes than asked for, so done moves on by what came and the rest is
    // asked for again.
    ssize_t got = getrandom(out + done, len - done, 0);
    if (got > 0)
    {
      done += static_cast<size_t>(got);
      continue;
    }
    // A signal interrupted the call: try again. Any other failure falls through to the device,
    // which continues after the bytes already filled.
    if (got < 0 && errno == EINTR)
      continue;
    break;
  }
  if (done == len)
    return true;

  // Kernels without the call still have the device.
  int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  while (done < len)
  {
    // End of file or an error other than an interruption ends the loop; the comparison at the end
    // then reports the shortfall.
    ssize_t got = ::read(fd, out + done, len - done);
    if (got > 0)
      done += static_cast<size_t>(got);
    else if (!(got < 0 && errno == EINTR))
      break;
  }
  ::close(fd);
  // On false the first done bytes of buf may already have been overwritten.
  return done == len;
}
} // namespace

// ---------------------------------------------------------------------------
// Construction

OvServerBase::OvServerBase(bool addToGlobalExitCallbacks, const char *serverName,
                           bool addBackupTimeoutToConfig,
                           const char *backupTimeoutName,
                           const char *backupTimeoutDesc, bool masterServer,
                           bool slaveServer, bool logPasswordFailureVerbosely,
                           bool allowSlowPackets, bool allowIdlePackets)
    : myTcpOnly(false),
      myDebugLogging(false),
      myVerboseLogLevel(OvLog::Verbose),
      myTcpPort(0),
      myUdpPort(0),
      myRejecting(0),
      myBackupTimeout(-1),
      myNextDataNumber(slaveServer ? 40000 : 256),
      myOpened(false),
      myProcessPacketCB(this, &OvServerBase::processPacket),
      mySendUdpCB(this, &OvServerBase::sendUdp),
      myConnectionNumber(1),
      myMostClients(0),
      myNumClients(0),
      myLoopMSecs(1),
      myInRunThread(false),
      myLastWaitMSecs(0),
      myEpollFD(epoll_create1(EPOLL_CLOEXEC)),
      myReadyKnown(false),
      myListenerReady(false),
      myUdpReady(false),
      myCloseCount(0),
      myReadyCloseCount(0),
      myNextServiceOrder(1),
      myLogPasswordFailureVerbosely(logPasswordFailureVerbosely),
      myServerBaseExitCB(this, &OvServerBase::close),
      myGetFrequencyCB(this, &OvServerBase::getFrequency, 0, true),
      myProcessFileCB(this, &OvServerBase::processFile),
      myLibraryHooks(nullptr),
      myIdentGetConnectionIDCB(this, &OvServerBase::identGetConnectionID),
      myIdentSetConnectionIDCB(this, &OvServerBase::identSetConnectionID),
      myIdentSetSelfIdentifierCB(this, &OvServerBase::identSetSelfIdentifier),
      myIdentSetHereGoalCB(this, &OvServerBase::identSetHereGoal),
      myIdleProcessingPendingCB(this, &OvServerBase::netIdleProcessingPending),
      myAllowSlowPackets(slaveServer ? false : allowSlowPackets),
      myAllowIdlePackets(slaveServer ? false : allowIdlePackets),
      myHaveSlowPackets(false),
      myHaveIdlePackets(false),
      myLastIdleProcessingPending(false),
      myIdleCallbacksPending(false),
      myActivityTimeFunctor(nullptr),
      mySlowIdleWoken(false),
      mySlowIdleSleeping(false),
      myStartedAsync(false)
{
  myDataMutex.setLogName("OvServerBase::myDataMutex");
  myClientsMutex.setLogName("OvServerBase::myClientsMutex");
  myCycleCallbacksMutex.setLogName("OvServerBase::myCycleCallbacksMutex");
  myServiceMutex.setLogName("OvServerBase::myServiceMutex");
  myAddListMutex.setLogName("OvServerBase::myAddListMutex");
  myRemoveSetMutex.setLogName("OvServerBase::myRemoveSetMutex");
  myProcessingSlowIdleMutex.setLogName(
      "OvServerBase::myProcessingSlowIdleMutex");
  myIdleCallbacksMutex.setLogName("OvServerBase::myIdleCallbacksMutex");

  // A null or empty name becomes "OvServer", which gives the log prefix "OvServerBase: " and
  // connection names that begin with "OvServerClient_".
  if (serverName != nullptr && serverName[0] != '\0')
    myServerName = serverName;
  else
    myServerName = "OvServer";
  myLogPrefix = myServerName + "Base: ";
  setThreadName(myServerName.c_str());

  // Packets that receivePacket reads come back to this server through processPacket.
  myUdpReceiver.setProcessPacketCB(&myProcessPacketCB);
  // Other threads end the server thread's waits through it.
  watchFD(myEpollFD, myServiceRequests.getWakeFD(), &myServiceRequests);
  myServerBaseExitCB.setName("OvServerBaseExit");
  if (addToGlobalExitCallbacks)
    addToExitCallbacks();

  // The thread starts running inside its constructor and reads this server's members, so it is
  // made after they are initialised. It finds the server not open and sleeps until open wakes it.
  if (myAllowSlowPackets || myAllowIdlePackets)
    mySlowIdleThread.reset(new SlowIdleThread(this));

  if (addBackupTimeoutToConfig)
  {
    // Set before addToConfig, which copies it as the parameter's starting value. Without the
    // parameter it stays -1, and makeNewClient then sets no timeout on a connection.
    myBackupTimeout = 10;
    addToConfig(backupTimeoutName, backupTimeoutDesc);
  }

  // These registrations take automatic numbers in call order: on a master that is not a slave
  // identGetConnectionID gets 256 and identSetSelfIdentifier 257, while a slave starts at 40000.
  if (masterServer)
    addData("identGetConnectionID",
            "gets an id for this connection, this id should then be set on "
            "any connections to the other servers associated with this one "
            "(ie the ones for individual robots) so that all the connections "
            "to one client can be tied together",
            &myIdentGetConnectionIDCB, "none", "ubyte4: id", "RobotInfo",
            "RETURN_SINGLE");
  if (slaveServer)
    addData("identSetConnectionID",
            "Sets an id for this connection, this id should then be from the "
            "getID on the main connection for this server, this is so that "
            "all the connections to one client can be tied together",
            &myIdentSetConnectionIDCB, "ubyte4: id", "none", "RobotInfo",
            "RETURN_SINGLE");
  addData("identSetSelfIdentifier",
          "Sets an arbitrary self identifier for this connection, this can be "
          "used by programs to send information back to the same client (if "
          "this and the identSetHereGoal)",
          &myIdentSetSelfIdentifierCB, "string: selfID", "none", "RobotInfo",
          "RETURN_SINGLE");
  addData("identSetHereGoal",
          "Sets an string for the here goal for this connection, this can be "
          "used by programs to send information back to the same client (if "
          "this and the identSetSelfID match)",
          &myIdentSetHereGoalCB, "string: hereGoal", "none", "RobotInfo",
          "RETURN_SINGLE");
  addData("requestOnceReturnIsAlwaysTcp",
          "The presence of this command means that any requestOnce commands "
          "will have the data sent back to them as tcp... any requestOnceUdp "
          "will be returned either as tcp or udp (that is up to the callback "
          "sending the data)",
          nullptr, "none", "none", "RobotInfo", "RETURN_NONE");
  // serviceOnce broadcasts under this same name; broadcastByName finds the command number through
  // this record.
  if (myAllowIdlePackets)
    addData("idleProcessingPending",
            "The presence of this command means that the server will process "
            "packets flagged IDLE_PACKET only when the robot is idle.  This "
            "packet will be broadcast when the state of idle processing "
            "changes.",
            &myIdleProcessingPendingCB, "none",
            "byte: 1 for idle processing pending, 0 for idle processing not "
            "pending",
            "RobotInfo", "RETURN_SINGLE");
}

// Stops the threads before it frees what they walk: first the server thread, if runAsync started
// one, then the slow/idle thread. After that it closes the server, cuts the library's link to it
// and frees what close may have left behind.
OvServerBase::~OvServerBase()
{
  // The server thread closes the server as its body ends.
  if (myStartedAsync)
  {
    stopRunning();
    join();
    myStartedAsync = false;
  }
  // Before close: the slow/idle thread walks the connections close deletes.
  stopSlowIdleThread();
  close();

  // From here on an exit callback or a processed configuration finds no server and does nothing.
  detachLibraryHooks();
  if (myEpollFD >= 0)
    ::close(myEpollFD);
  myEpollFD = -1;

  myAddListMutex.lock();
  // Connections still waiting in the add list are not in myClients, the list that close works
  // through.
  for (OvServerClient *client : myAddList)
    delete client;
  myAddList.clear();
  myAddListMutex.unlock();

  myDataMutex.lock();
  // close returns early on a server that was not open, and its records are still here then; after
  // a full close the map is already empty.
  for (DataMap::iterator it = myDataMap.begin(); it != myDataMap.end(); ++it)
    delete it->second;
  myDataMap.clear();
  myDataMutex.unlock();
}

// Clears the thread's running flag, ends its sleep, waits for its body to end and deletes it. A
// later call finds the pointer empty and returns.
void OvServerBase::stopSlowIdleThread()
{
  if (!mySlowIdleThread)
    return;
  mySlowIdleThread->stopRunning();
  mySlowIdleThread->join();
  mySlowIdleThread.reset();
}

// ---------------------------------------------------------------------------
// Opening and closing

bool OvServerBase::open(unsigned int port, const char *openOnIP, bool tcpOnly)
{
  // Held for the whole of open, since makeNewClient reads the port fields under the same mutex.
  myDataMutex.lock();
  myTcpPort = port;
  myTcpOnly = tcpOnly;
  myOpenOnIP = (openOnIP != nullptr) ? openOnIP : "";
  const char *ip = myOpenOnIP.empty() ? nullptr : myOpenOnIP.c_str();

  if (!myTcpSocket.open(static_cast<int>(port), OvSocket::TCP, ip))
  {
    myOpened = false;
    myDataMutex.unlock();
    return false;
  }
  // serviceOnce accepts in a loop until nothing is waiting; on a blocking socket the last accept
  // would stall the pass.
  myTcpSocket.setNonBlock();
  // Port 0 asks the system for a free one: learn which it gave.
  if (myTcpSocket.getSockName())
    myTcpPort = OvSocket::netToHostOrder(myTcpSocket.getAddressPort());

  if (tcpOnly)
  {
    myUdpPort = 0;
    if (ip != nullptr)
      OvLog::log(OvLog::Normal, "%sStarted on tcp port %d on ip %s.",
                 myLogPrefix.c_str(), static_cast<int>(myTcpPort), ip);
    else
      OvLog::log(OvLog::Normal, "%sStarted on tcp port %d.",
                 myLogPrefix.c_str(), static_cast<int>(myTcpPort));
    watchFD(myEpollFD, myTcpSocket.getFD(), &myTcpSocket);
    watchFD(myEpollFD, myUdpSocket.getFD(), &myUdpSocket);
    myOpened = true;
    myDataMutex.unlock();
    // Both threads may be in an unlimited wait because the server was closed. The wake comes after
    // myOpened is set, so that they find the server open when they look.
    wakeThreads();
    return true;
  }

  if (myUdpSocket.create(OvSocket::UDP) &&
      myUdpSocket.findValidPort(static_cast<int>(myTcpPort), ip) &&
      myUdpSocket.setNonBlock())
  {
    // The port is read back from the socket, because the search that starts from the TCP port's
    // number may settle on another.
    if (myUdpSocket.getSockName())
      myUdpPort = OvSocket::netToHostOrder(myUdpSocket.getAddressPort());
    myUdpReceiver.setSocket(&myUdpSocket);
    if (ip != nullptr)
      OvLog::log(OvLog::Normal, "%sStarted on tcp port %d and udp port %d on ip %s.",
                 myLogPrefix.c_str(), static_cast<int>(myTcpPort),
                 static_cast<int>(myUdpPort), ip);
    else
      OvLog::log(OvLog::Normal, "%sStarted on tcp port %d and udp port %d.",
                 myLogPrefix.c_str(), static_cast<int>(myTcpPort),
                 static_cast<int>(myUdpPort));
    watchFD(myEpollFD, myTcpSocket.getFD(), &myTcpSocket);
    watchFD(myEpollFD, myUdpSocket.getFD(), &myUdpSocket);
    myOpened = true;
    myDataMutex.unlock();
    wakeThreads();
    return true;
  }

  // Without its UDP socket the server does not stay half open: the TCP socket is closed too.
  // Neither is in the readiness set yet, so closing them is enough.
  myOpened = false;
  myUdpSocket.close();
  myTcpSocket.close();
  myUdpPort = 0;
  myDataMutex.unlock();
  return false;
}

bool OvServerBase::isOpen()
{
  return myOpened;
}

// Tells the connections, deletes them, closes the sockets and empties the registry, built-in
// commands included. Any thread may call it, and a second call finds the server closed and
// returns. The client-removed callbacks are not run for connections deleted here.
void OvServerBase::close()
{
  // The service mutex keeps the server thread out of its connections, the
  // slow/idle mutex keeps the slow/idle thread out of them.
  myServiceMutex.lock();
  myProcessingSlowIdleMutex.lock();
  myClientsMutex.lock();
  if (!myOpened)
  {
    myClientsMutex.unlock();
    myProcessingSlowIdleMutex.unlock();
    myServiceMutex.unlock();
    return;
  }

  OvLog::log(OvLog::Normal, "Server shutting down.");
  // Cleared before the connections go, so that a broadcast made meanwhile is turned down by
  // broadcastByCommand.
  myOpened = false;
  // What a wait under way found ready may be deleted below.
  ++myCloseCount;

  for (OvServerClient *client : myClients)
  {
    client->shutdown();
    fputs("Sending shutdown\n", stdout);
  }
  fflush(stdout);
  // Gives what shutdown sent 10 ms to leave before the connections are deleted.
  OvUtil::sleep(10);

  // Taken off the list one at a time: a connection's destructor tells its
  // data that its requests changed, and the data then ask this server for
  // the requests of the connections still listed.
  while (!myClients.empty())
  {
    OvServerClient *client = myClients.front();
    myClients.pop_front();
    // A connection already queued for removal must leave the set as well, or removeDeadClients
    // would delete it a second time after a later open.
    myRemoveSetMutex.lock();
    myRemoveSet.erase(client);
    myRemoveSetMutex.unlock();
    unwatchClient(client);
    forgetClient(client);
    delete client;
  }
  myNumClients = 0;
  myServiceRequests.clear();
  myDueClients.clear();
  myPassClients.clear();

  unwatchFD(myEpollFD, myTcpSocket.getFD());
  unwatchFD(myEpollFD, myUdpSocket.getFD());
  myTcpSocket.close();
  if (!myTcpOnly)
  {
    myUdpReceiver.setSocket(nullptr);
    myUdpSocket.close();
  }
  myClientsMutex.unlock();
  myProcessingSlowIdleMutex.unlock();

  // The connections hold a pointer to myDataMap, so the records are deleted after the listed
  // connections are gone.
  myDataMutex.lock();
  for (DataMap::iterator it = myDataMap.begin(); it != myDataMap.end(); ++it)
    delete it->second;
  myDataMap.clear();
  myDataMutex.unlock();
  myServiceMutex.unlock();
  // A closed server's threads wait without a limit.
  wakeThreads();
}

// ---------------------------------------------------------------------------
// Running

void *OvServerBase::runThread(void *arg)
{
  // Body of the server thread: one pass, then a wait until the next one is needed, until
  // stopRunning clears the flag. The server is closed on this thread as the loop ends.
  threadStarted();
  // Tells nextWaitMSecs that a cleared running flag must end the wait. A program that calls
  // serviceOnce and waitForWork from its own loop has no such flag to obey.
  myInRunThread = true;
  while (getRunning())
  {
    serviceOnce();
    waitForWork();
  }
  myInRunThread = false;
  close();
  threadFinished();
  return nullptr;
}

// The flag is cleared before the wake: in the other order the woken thread could still find itself
// running and go back into an unlimited wait.
void OvServerBase::stopRunning()
{
  OvASyncTask::stopRunning();
  myServiceRequests.wake();
}

// For changes that both threads act on: the server opening or closing, and a new idle callback.
void OvServerBase::wakeThreads()
{
  myServiceRequests.wake();
  wakeSlowIdleThread();
}

void OvServerBase::run()
{
  runInThisThread(nullptr);
}

void OvServerBase::runAsync()
{
  // create gives 0 on success. The flag makes the destructor stop and join the thread; when the
  // start failed there is none to join.
  if (create(true, true) == 0)
    myStartedAsync = true;
}

// ---------------------------------------------------------------------------
// Connections

std::uint32_t OvServerBase::randomValue()
{
  // Stays 0 when the source gives nothing, and makeNewClient discards 0 as an authKey. With a
  // source that keeps failing, the connection is refused after 10000 draws instead of being given
  // a fixed key.
  std::uint32_t value = 0;
  if (!fillRandom(&value, sizeof(value)))
    OvLog::log(OvLog::Terse,
               "OvServerBase::randomValue: the system's random source failed");
  return value;
}

// Builds a connection on an accepted socket and queues it in the add list; moveAddedClients puts
// it into the client list later. Returns null, with the socket closed, when no unused key could be
// drawn. overrideRejecting lets this one connection in while the server turns others away.
OvServerClient *OvServerBase::makeNewClient(OvSocket *socket, bool noSeed,
                                            bool overrideRejecting)
{
  OvLog::log(OvLog::Normal, "%sNew connection from %s", myLogPrefix.c_str(),
             socket->getIpString());

  // A key no live connection holds, so that a UDP introduction reaches one
  // connection only. 0 is what an unset key reads as, so it is never given.
  std::uint32_t authKey = 0;
  // Connections in the add list already have their keys, so both lists are searched. The mutexes
  // are taken in the same order as in moveAddedClients, which keeps the two from deadlocking.
  myClientsMutex.lock();
  myAddListMutex.lock();
  for (int i = 0; i < AUTH_KEY_TRIES && authKey == 0; ++i)
  {
    std::uint32_t candidate = randomValue();
    if (candidate == 0)
      continue;
    bool used = false;
    for (OvServerClient *client : myClients)
      used = used || client->getAuthKey() == candidate;
    for (OvServerClient *client : myAddList)
      used = used || client->getAuthKey() == candidate;
    if (!used)
      authKey = candidate;
  }
  myAddListMutex.unlock();
  myClientsMutex.unlock();
  if (authKey == 0)
  {
    OvLog::log(OvLog::Terse,
               "%sCould not draw a unique key for the connection from %s, "
               "refusing it",
               myLogPrefix.c_str(), socket->getIpString());
    // No connection will take over the descriptor, so it is closed here.
    socket->setCloseDescriptor(true);
    socket->close();
    return nullptr;
  }

  std::uint32_t introKey = randomValue();

  std::string seed;
  if (!noSeed)
  {
    unsigned char lengthByte = 0;
    fillRandom(&lengthByte, 1);
    // The length runs from 0 to 99 and the characters from '0' to 'y' (48 + 73 = 121). A length
    // byte of 205 gives 5 characters, and a byte of 80 gives 80 % 74 = 6, the character '6'. No
    // character can be 0, which matters because the seed is passed on as a C string.
    size_t length = lengthByte % 100;
    std::vector<unsigned char> bytes(length);
    if (length > 0)
      fillRandom(bytes.data(), length);
    for (size_t i = 0; i < length; ++i)
      seed += static_cast<char>('0' + bytes[i] % 74);
  }

  // The settings are copied in one go, so that the connection gets a consistent set. The mutex is
  // released before the connection is built, as the connection is handed the same mutex.
  myDataMutex.lock();
  int rejecting = overrideRejecting ? 0 : myRejecting;
  std::string rejectingString = overrideRejecting ? "" : myRejectingString;
  std::string serverKey = myServerKey;
  std::shared_ptr<const OvServerUserInfo> userInfo = myUserInfo;
  bool debugLogging = myDebugLogging;
  unsigned int udpPort = myTcpOnly ? 0 : myUdpPort;
  double backupTimeout = myBackupTimeout;
  myDataMutex.unlock();

  std::string peer = socket->getIpString();
  std::string name = myServerName + "Client_" + peer;
  OvLog::log(myVerboseLogLevel, "%sHanding off connection to %s to %s",
             myLogPrefix.c_str(), peer.c_str(), name.c_str());

  // The connection gets pointers to this server's UDP functor, registry and data mutex, so it must
  // be deleted before they go.
  OvServerClient *client = new OvServerClient(
      socket, udpPort, authKey, introKey, &mySendUdpCB, &myDataMap,
      seed.c_str(), serverKey.c_str(), userInfo, rejecting,
      rejectingString.c_str(), debugLogging, name.c_str(),
      myLogPasswordFailureVerbosely, myAllowSlowPackets, myAllowIdlePackets,
      &myDataMutex);
  // Negative means that nothing was configured; the connection then keeps its own setting.
  if (backupTimeout >= 0)
    client->setBackupTimeout(backupTimeout);
  // Records are only added while the server is open and deleted after every
  // connection is gone.
  client->setRegistryOnlyGrows(true);

  myAddListMutex.lock();
  myAddList.push_back(client);
  myAddListMutex.unlock();
  // A connection made on another thread joins the list on the next pass.
  myServiceRequests.wake();
  // The server owns the connection and deletes it after its removal, so a caller must not delete
  // it or count on it staying.
  return client;
}

OvServerClient *OvServerBase::makeNewClientFromSocket(OvSocket *socket,
                                                      bool overrideRejecting)
{
  // Takes over a socket that is already connected. It is served without a seed, and from another
  // thread it joins the client list on the server thread's next pass that can move it in.
  if (socket == nullptr)
    return nullptr;
  return makeNewClient(socket, true, overrideRejecting);
}

void OvServerBase::moveAddedClients()
{
  // The caller holds myProcessingSlowIdleMutex as well, because the slow/idle thread walks
  // myClients under that mutex and not under the clients mutex.
  myClientsMutex.lock();
  myAddListMutex.lock();
  while (!myAddList.empty())
  {
    OvServerClient *client = myAddList.front();
    myClients.push_back(client);
    watchClient(client);
    // The order is part of the due map's key, so it must be set before scheduleAt. It rises with
    // each connection added at the back, so sorting by it gives the list's order.
    client->setServiceOrder(myNextServiceOrder++);
    client->setServiceRequests(&myServiceRequests);
    // Served on the next pass, which then knows when it is due again.
    scheduleAt(client, 0);
    myAddList.pop_front();
  }
  myAddListMutex.unlock();
  myClientsMutex.unlock();
}

// Marks the connection and leaves its deletion to removeDeadClients, because the callers are in
// the middle of walking connections. The set holds a connection once even when both threads queue
// it.
void OvServerBase::queueForRemoval(OvServerClient *client)
{
  client->forceDisconnect(true);
  myRemoveSetMutex.lock();
  myRemoveSet.insert(client);
  myRemoveSetMutex.unlock();
}

// Deletes the queued connections on the server thread. The caller holds myProcessingSlowIdleMutex,
// so the slow/idle thread is not in any of them.
void OvServerBase::removeDeadClients()
{
  myClientsMutex.lock();
  myRemoveSetMutex.lock();
  while (!myRemoveSet.empty())
  {
    OvServerClient *client = *myRemoveSet.begin();
    myRemoveSet.erase(myRemoveSet.begin());
    // The connection leaves the list before the callbacks run, but the object lives until they
    // return, so they may still read it. They run with the clients and remove set mutexes held.
    myClients.remove(client);
    for (OvFunctor1<OvServerClient *> *functor : myClientRemovedCallbacks)
      if (functor != nullptr)
        functor->invoke(client);
    // The readiness set, the request list, the due map and the current pass all hold the bare
    // pointer, and it must be out of each before the delete.
    unwatchClient(client);
    forgetClient(client);
    delete client;
  }
  myRemoveSetMutex.unlock();
  myClientsMutex.unlock();
}

// One pass: accept connections, read UDP, move in new connections, announce a change of idle
// processing, serve connections over TCP, delete the dead ones, answer what is due and run the
// cycle callbacks. The service mutex is held throughout, so close cannot take connections away in
// the middle.
void OvServerBase::serviceOnce()
{
  myServiceMutex.lock();
  if (!myOpened)
  {
    myServiceMutex.unlock();
    return;
  }

  // After a wait only what it found ready is read; a pass of its own reads
  // everything, and so does a pass after a wait that a close overlapped.
  const bool readAll = !myReadyKnown || myReadyCloseCount != myCloseCount.load();
  // What the wait found counts for one pass: a further pass without a wait in between reads
  // everything.
  myReadyKnown = false;

  // One readiness event may stand for several waiting connections, so the loop accepts until
  // accept fails or gives no descriptor.
  if (readAll || myListenerReady)
    while (myTcpSocket.accept(&myAcceptingSocket) &&
           myAcceptingSocket.getFD() >= 0)
      makeNewClient(&myAcceptingSocket, false, false);

  if (!myTcpOnly && (readAll || myUdpReady))
    myUdpReceiver.receivePacket();

  // The slow/idle thread may hold this mutex as long as a callback runs, so it is tried (0 means
  // taken) and not waited for. New connections then stay in the add list, and nextWaitMSecs keeps
  // passes coming until they are in.
  if (myProcessingSlowIdleMutex.tryLock() == 0)
  {
    moveAddedClients();
    myProcessingSlowIdleMutex.unlock();
  }

  // Clients hear of idle processing when it changes, not on each pass.
  bool pending = idleProcessingPending();
  if (pending != myLastIdleProcessingPending)
  {
    // Sized to the one byte it carries.
    OvNetPacket sending(OvNetPacket::HEADER_LENGTH + 1 + OvNetPacket::FOOTER_LENGTH);
    sending.byteToBuf(pending ? 1 : 0);
    broadcastPacketTcp(&sending, "idleProcessingPending");
    myLastIdleProcessingPending = pending;
  }

  const OvTime passTime;
  // The connections this pass serves. A pass of its own serves every one; a
  // pass after a wait those that are ready, asked for service or are due.
  // Every connection with slow or idle packets, or in any state but
  // connected, is due on every pass, so the flags below miss none.
  myPassClients.clear();
  if (readAll)
  {
    // Every connection is served: those that asked are taken off the list.
    myServiceRequests.takeAll(&myPassClients);
    // assign replaces what takeAll has just put in; that call was needed to empty the request
    // list.
    myPassClients.assign(myClients.begin(), myClients.end());
  }
  else
  {
    myPassClients.insert(myPassClients.end(), myReadyClients.begin(), myReadyClients.end());
    myServiceRequests.takeAll(&myPassClients);
    takeDueClients(timeKey(passTime), &myPassClients);
    // The same connection may be ready, have asked and be due, and the ready ones come in address
    // order. Sorting puts them in list order and leaves each one once.
    sortByServiceOrder(&myPassClients);
  }
  bool haveSlow = false;
  bool haveIdle = false;
  for (OvServerClient *client : myPassClients)
  {
    client->serviceRequestTaken();
    // The socket is read when the wait found it ready or on a pass that reads everything. False
    // means the connection is finished; it stays listed until removeDeadClients.
    if (client->tcpCallback(readAll || isClientReady(client), &passTime))
    {
      haveSlow = haveSlow || client->hasSlowPackets();
      haveIdle = haveIdle || client->hasIdlePackets();
      updateReadWatch(client);
    }
    else
    {
      queueForRemoval(client);
    }
  }
  const int numClients = static_cast<int>(myClients.size());
  myHaveSlowPackets = haveSlow;
  myHaveIdlePackets = haveIdle;
  // The slow/idle thread sleeps while no connection holds work for it.
  if (haveSlow || haveIdle)
    wakeSlowIdleThread();
  myNumClients = numClients;
  if (myMostClients < numClients)
    myMostClients = numClients;

  // When the slow/idle thread has the mutex, the dead connections stay in the remove set, and a
  // non-empty set makes nextWaitMSecs ask for another pass soon.
  if (myProcessingSlowIdleMutex.tryLock() == 0)
  {
    removeDeadClients();
    myProcessingSlowIdleMutex.unlock();
    // The count the next pass would find, which may be a long time off.
    myNumClients = static_cast<int>(myClients.size());
  }

  // Answers due now leave in this pass rather than the next one; a failed
  // send shows up in the connection's next tcpCallback. Requests that came
  // due since the pass began are answered too.
  if (!readAll)
  {
    const std::size_t served = myPassClients.size();
    // A connection served above because its socket was ready may have come due in the meantime. It
    // would then be in the vector twice, so the sort that drops duplicates runs again whenever
    // something was added.
    takeDueClients(timeKey(OvTime()), &myPassClients);
    if (myPassClients.size() > served)
      sortByServiceOrder(&myPassClients);
  }
  // The connections removed in this pass are no longer in the list.
  for (OvServerClient *client : myPassClients)
  {
    if (client->handleRequests())
      client->flushQueued();
    // takeDueClients took out the due entries of the connections it returned. Without a new entry
    // such a connection would next be served when its socket is ready or it asks.
    scheduleClient(client);
  }

  myCycleCallbacksMutex.lock();
  // A callback may remove itself (or add others) while the pass runs.
  std::list<OvFunctor *> callbacks = myCycleCallbacks;
  // The walk is over the copy, and the search in the live list skips a functor that an earlier
  // callback has just removed and that may no longer exist. The mutex stays held, so a callback
  // that removes itself needs OvMutex to let its holder lock again.
  for (OvFunctor *functor : callbacks)
    if (functor != nullptr &&
        std::find(myCycleCallbacks.begin(), myCycleCallbacks.end(), functor) !=
            myCycleCallbacks.end())
      functor->invoke();
  myCycleCallbacksMutex.unlock();

  myServiceMutex.unlock();
}

// Waits up to mSecs for a socket or a wake and leaves due times out of account; a negative value
// sets no limit.
bool OvServerBase::waitForActivity(int mSecs)
{
  return waitForReady(mSecs, false);
}

// Waits until something is ready or the earliest connection is due, as nextWaitMSecs works it out.
bool OvServerBase::waitForWork()
{
  return waitForReady(0, true);
}

// Returns how long the server thread may sleep: 0 for not at all, -1 for no limit, otherwise
// milliseconds. The mutexes below are taken one after the other and not nested, so this adds no
// lock order of its own.
int OvServerBase::nextWaitMSecs()
{
  // What other threads publish before they wake the server thread is read
  // here, after the wait was announced: it either shows here or ends the
  // wait.
  if (myInRunThread && !getRunning())
    return 0;
  // A closed server has nothing to serve; open ends this wait through wakeThreads.
  if (!myOpened)
    return -1;
  if (!myServiceRequests.empty() ||
      idleProcessingPending() != myLastIdleProcessingPending)
    return 0;

  // Cycle callbacks run every pass; connections wait in the add list or the
  // remove set while the slow/idle thread holds its mutex.
  myCycleCallbacksMutex.lock();
  bool everyPass = !myCycleCallbacks.empty();
  myCycleCallbacksMutex.unlock();
  if (!everyPass)
  {
    myAddListMutex.lock();
    everyPass = !myAddList.empty();
    myAddListMutex.unlock();
  }
  if (!everyPass)
  {
    myRemoveSetMutex.lock();
    everyPass = !myRemoveSet.empty();
    myRemoveSetMutex.unlock();
  }

  // close, from another thread, drops the connections and their due times
  // under the service mutex; a pass changes them under it too.
  myServiceMutex.lock();
  // The map is ordered by due time first, so its first entry is the earliest.
  const bool anyDue = !myDueClients.empty();
  const std::int64_t due = anyDue ? myDueClients.begin()->first.first : 0;
  myServiceMutex.unlock();

  int wait = -1;
  if (anyDue)
  {
    // Due 0: a connection that needs every pass.
    if (due == 0)
    {
      everyPass = true;
    }
    else
    {
      // Due times count whole milliseconds: a wait of their difference from
      // now ends in the due millisecond or after it, never before.
      const std::int64_t left = due - timeKey(OvTime());
      // With a due time of 5000250 and a clock at 5000200 the wait is 50 ms; a time already past
      // gives 0. The cap is there because epoll_wait takes an int.
      wait = (left <= 0) ? 0 : static_cast<int>(std::min<std::int64_t>(left, std::numeric_limits<int>::max()));
    }
  }
  // Work that needs every pass limits the wait to the loop interval, 1 ms as constructed: no limit
  // and 50 ms both become 1, while 0 stays 0.
  if (everyPass && (wait < 0 || wait > myLoopMSecs))
    wait = myLoopMSecs;
  return wait;
}

// Sleeps in epoll_wait and sorts what woke it into the listener flag, the UDP flag and the list of
// ready connections for the next serviceOnce. With untilDue the limit comes from nextWaitMSecs and
// the mSecs passed in is ignored.
bool OvServerBase::waitForReady(int mSecs, bool untilDue)
{
  // Findings of the last wait are dropped first: connections in that list may have been deleted
  // since.
  myListenerReady = false;
  myUdpReady = false;
  myReadyClients.clear();
  myServiceRequests.setWaiting(true);
  if (untilDue)
    mSecs = nextWaitMSecs();
  // Nothing can end a wait early without the wake descriptor: keep to the
  // loop interval then.
  if (myServiceRequests.getWakeFD() < 0 && (mSecs < 0 || mSecs > myLoopMSecs))
    mSecs = myLoopMSecs;
  myLastWaitMSecs = mSecs;
  if (myEpollFD < 0)
  {
    // Nothing to wait on: keep the interval, and read everything next pass.
    myServiceRequests.setWaiting(false);
    myReadyKnown = false;
    OvUtil::sleep(static_cast<unsigned int>(mSecs < 0 ? myLoopMSecs : mSecs));
    return false;
  }
  // Noted before the wait. When close runs during it the counts differ, and serviceOnce ignores
  // the ready list, whose pointers may then be dangling.
  myReadyCloseCount = myCloseCount.load();
  const bool wasOpen = myOpened;
  struct epoll_event events[MAX_READY_EVENTS];
  const int count = epoll_wait(myEpollFD, events, MAX_READY_EVENTS, mSecs < 0 ? -1 : mSecs);
  myServiceRequests.setWaiting(false);
  if (count < 0)
  {
    // Interrupted (or failed): read everything next pass.
    myReadyKnown = false;
    return false;
  }
  for (int i = 0; i < count; ++i)
  {
    void *key = events[i].data.ptr;
    // The wake descriptor is level-triggered too: left uncleared, it would end each later wait at
    // once.
    if (key == &myServiceRequests)
      myServiceRequests.clearWake();
    else if (key == &myTcpSocket)
      myListenerReady = true;
    else if (key == &myUdpSocket)
      myUdpReady = true;
    else
      myReadyClients.push_back(static_cast<OvServerClient *>(key));
  }
  // Sorted by address because isClientReady looks connections up with a binary search.
  std::sort(myReadyClients.begin(), myReadyClients.end());
  // A server opened during the wait reads everything on its first pass.
  myReadyKnown = wasOpen;
  // A mere wake from another thread counts as activity too; false means a timeout, an interruption
  // or a failed wait.
  return count > 0;
}

// The connection remembers the descriptor it was added with. -1 means it is not in the set, and
// isClientReady and scheduleClient then have it read on every pass.
void OvServerBase::watchClient(OvServerClient *client)
{
  const int fd = client->getTcpFD();
  if (watchFD(myEpollFD, fd, client))
    client->setWatchedFD(fd);
  else
    client->setWatchedFD(-1);
}

void OvServerBase::unwatchClient(OvServerClient *client)
{
  // A descriptor the connection has already closed left the set by itself
  // and its number may now belong to a newer connection: leave it alone.
  const int fd = client->getWatchedFD();
  if (fd >= 0 && fd == client->getTcpFD())
    unwatchFD(myEpollFD, fd);
  client->setWatchedFD(-1);
}

// While a connection holds back reading, its unread data would make each epoll wait return at
// once. It is taken out of the set for that time and, having no watched descriptor, is due on
// every pass, so it is looked at once per loop interval instead of in a busy loop.
void OvServerBase::updateReadWatch(OvServerClient *client)
{
  const bool heldBack = client->isReadHeldBack();
  // The flag records the state last applied, so an unchanged state costs no system call.
  if (heldBack == client->isUnwatchedWhileHeldBack())
    return;
  client->setUnwatchedWhileHeldBack(heldBack);
  if (heldBack)
    unwatchClient(client);
  else
    watchClient(client);
}

// Gives the connection one entry in the due map, at the given time; 0 stands for every pass and
// SERVICE_NOT_DUE for no entry. The old entry goes first, because the time is part of the key and
// a second entry would otherwise remain beside it.
void OvServerBase::scheduleAt(OvServerClient *client, std::int64_t due)
{
  unscheduleClient(client);
  if (due == OvServerClient::SERVICE_NOT_DUE)
    return;
  myDueClients.emplace(std::make_pair(due, client->getServiceOrder()), client);
  // Must stay equal to the time in the map's key, since unscheduleClient finds the entry by it.
  client->setServiceDue(due);
}

void OvServerBase::scheduleClient(OvServerClient *client)
{
  // A connection the readiness set does not hold is read on every pass.
  const std::int64_t due = (client->getWatchedFD() < 0) ? 0 : client->nextServiceDue();
  // An unchanged time leaves the map alone, which spares an erase and an insert per pass.
  if (due != client->getServiceDue())
    scheduleAt(client, due);
}

// Rebuilds the key from the connection's due time and service order; neither may change while the
// entry exists, or the entry would stay behind with its pointer.
void OvServerBase::unscheduleClient(OvServerClient *client)
{
  const std::int64_t due = client->getServiceDue();
  if (due == OvServerClient::SERVICE_NOT_DUE)
    return;
  myDueClients.erase(std::make_pair(due, client->getServiceOrder()));
  client->setServiceDue(OvServerClient::SERVICE_NOT_DUE);
}

// Moves the connections due by nowKey to out, earliest first. With entries due at 0, 1000 and 1500
// and nowKey 1200 the first two are taken and the third stays. Entries at 0 are taken by any call.
void OvServerBase::takeDueClients(std::int64_t nowKey, std::vector<OvServerClient *> *out)
{
  while (!myDueClients.empty() && myDueClients.begin()->first.first <= nowKey)
  {
    OvServerClient *client = myDueClients.begin()->second;
    myDueClients.erase(myDueClients.begin());
    client->setServiceDue(OvServerClient::SERVICE_NOT_DUE);
    out->push_back(client);
  }
}

void OvServerBase::forgetClient(OvServerClient *client)
{
  // Cut off from the request list before it is removed from it, so that it cannot put itself back.
  client->setServiceRequests(nullptr);
  myServiceRequests.remove(client);
  unscheduleClient(client);
  // removeDeadClients runs in the middle of serviceOnce, whose second loop would otherwise visit
  // the deleted connection.
  myPassClients.erase(std::remove(myPassClients.begin(), myPassClients.end(), client),
                      myPassClients.end());
}

bool OvServerBase::isClientReady(OvServerClient *client) const
{
  // A connection the set does not hold is read on every pass.
  if (client->getWatchedFD() < 0)
    return true;
  return std::binary_search(myReadyClients.begin(), myReadyClients.end(), client);
}

// The count as the last pass or close left it, read without the clients mutex; connections still
// in the add list are not in it.
int OvServerBase::getNumClients()
{
  return myNumClients;
}

int OvServerBase::getMostClients()
{
  return myMostClients;
}

void OvServerBase::closeConnectionID(std::uint32_t connectionID)
{
  // 0 is the id of a connection that was given none, so closing it would drop all the unidentified
  // connections.
  if (connectionID == 0)
  {
    OvLog::log(OvLog::Verbose, "%s: Cannot close connection to id 0",
               myLogPrefix.c_str());
    return;
  }
  myClientsMutex.lock();
  // Several connections may carry the same id, so the walk goes on after a match.
  for (OvServerClient *client : myClients)
    if (client->getIdentifier().getConnectionID() == connectionID)
      queueForRemoval(client);
  myClientsMutex.unlock();
}

void OvServerBase::logConnections(const char *prefix)
{
  if (prefix == nullptr)
    prefix = "";
  myClientsMutex.lock();
  OvLog::log(OvLog::Normal, "%sConnections for %s (%d now, %d max)", prefix,
             myServerName.c_str(), static_cast<int>(myClients.size()),
             static_cast<int>(myMostClients));
  for (OvServerClient *client : myClients)
    OvLog::log(OvLog::Normal, "%s\t%s", prefix, client->getIPString());
  myClientsMutex.unlock();
}

// The functor stays the caller's and must live until it is removed. While one is registered the
// server thread no longer sleeps longer than the loop interval.
void OvServerBase::addCycleCallback(OvFunctor *functor)
{
  myCycleCallbacksMutex.lock();
  myCycleCallbacks.push_back(functor);
  myCycleCallbacksMutex.unlock();
  // A sleeping loop starts passing every 1 ms for it.
  myServiceRequests.wake();
}

// The pass runs the callbacks under this mutex, so a call from another thread returns after a
// running callback has ended, and the functor is not invoked again after that.
void OvServerBase::remCycleCallback(OvFunctor *functor)
{
  myCycleCallbacksMutex.lock();
  myCycleCallbacks.remove(functor);
  myCycleCallbacksMutex.unlock();
}

// The functor runs on the server thread under the clients mutex, just before a queued connection
// is deleted. It is not called for connections that close deletes.
void OvServerBase::addClientRemovedCallback(OvFunctor1<OvServerClient *> *functor)
{
  myClientsMutex.lock();
  myClientRemovedCallbacks.push_back(functor);
  myClientsMutex.unlock();
}

void OvServerBase::remClientRemovedCallback(OvFunctor1<OvServerClient *> *functor)
{
  myClientsMutex.lock();
  myClientRemovedCallbacks.remove(functor);
  myClientsMutex.unlock();
}

// Returns the smallest value of 0 or more that a connection gives for the command; without one, -1
// when a connection gave -1, otherwise -2. For -1, 500, -2 and 100 the result goes -1, 500, 500,
// 100. The functor handed to OvServerData passes internalCall as true, so that path does not take
// the clients mutex.
long OvServerBase::getFrequency(unsigned int command, bool internalCall)
{
  if (!internalCall)
    myClientsMutex.lock();
  long ret = -2;
  for (OvServerClient *client : myClients)
  {
    long frequency = client->getFrequency(static_cast<std::uint16_t>(command));
    if (frequency >= 0 && (ret < 0 || ret > frequency))
      ret = frequency;
    else if (frequency == -1 && ret == -2)
      ret = -1;
  }
  if (!internalCall)
    myClientsMutex.unlock();
  return ret;
}

// Keeps the value for later connections and passes it to the listed ones. The two mutexes are
// taken one after the other, not nested.
void OvServerBase::setBackupTimeout(double timeoutInMins)
{
  myDataMutex.lock();
  myBackupTimeout = timeoutInMins;
  myDataMutex.unlock();
  myClientsMutex.lock();
  for (OvServerClient *client : myClients)
    client->setBackupTimeout(timeoutInMins);
  myClientsMutex.unlock();
}

// Runs after the configuration was processed, when LibraryHooks::processFile has put the new value
// into myBackupTimeout, and passes it on to the connections. The data mutex is released first
// because setBackupTimeout takes it itself.
bool OvServerBase::processFile()
{
  myDataMutex.lock();
  double timeout = myBackupTimeout;
  myDataMutex.unlock();
  setBackupTimeout(timeout);
  return true;
}

// The UDP counters belong to the one socket that the connections share, so they are logged once
// for the server, and left out when terse.
void OvServerBase::logTracking(bool terse)
{
  myClientsMutex.lock();
  for (OvServerClient *client : myClients)
    client->logTracking(terse);
  OvLog::log(OvLog::Terse, "%s", "");
  if (!terse)
  {
    OvLog::log(OvLog::Terse, "%-85s %7ld udp rcvs %10ld udp B",
               "Low Level UDP Received (all conns)",
               static_cast<long>(myUdpSocket.getReceiveCount()),
               static_cast<long>(myUdpSocket.getReceiveByteCount()));
    OvLog::log(OvLog::Terse, "%-85s %7ld udp snds %10ld udp B",
               "Low Level UDP Sent (all conns)",
               static_cast<long>(myUdpSocket.getSendCount()),
               static_cast<long>(myUdpSocket.getSendByteCount()));
    OvLog::log(OvLog::Terse, "%s", "");
  }
  myClientsMutex.unlock();
}

void OvServerBase::resetTracking()
{
  myClientsMutex.lock();
  for (OvServerClient *client : myClients)
    client->resetTracking();
  myClientsMutex.unlock();
  myDataMutex.lock();
  myUdpSocket.resetCounters();
  myDataMutex.unlock();
}

// Changes the level of the server's own detailed messages and what later connections are made
// with; existing connections are not told.
void OvServerBase::setDebugLogging(bool debugLogging)
{
  myDataMutex.lock();
  myDebugLogging = debugLogging;
  myVerboseLogLevel = debugLogging ? OvLog::Normal : OvLog::Verbose;
  myDataMutex.unlock();
}

bool OvServerBase::getDebugLogging()
{
  return myDebugLogging;
}

// ---------------------------------------------------------------------------
// Data registry

bool OvServerBase::addData(const char *name, const char *description,
                           OvServerData::Handler *functor,
                           const char *argumentDescription,
                           const char *returnDescription,
                           const char *commandGroup, const char *dataFlags)
{
  // Passing 0 as the number asks for an automatic one.
  return addData(name, description, functor, argumentDescription,
                 returnDescription, commandGroup, dataFlags, 0, nullptr,
                 nullptr);
}

// Registers a command under a unique name and a unique number. A missing text, a name already
// taken or an explicit number already taken gives false and changes no record. The handler may be
// null, as for requestOnceReturnIsAlwaysTcp. The map owns the new record, and close or the
// destructor deletes it.
bool OvServerBase::addData(
    const char *name, const char *description, OvServerData::Handler *functor,
    const char *argumentDescription, const char *returnDescription,
    const char *commandGroup, const char *dataFlags,
    unsigned int advancedCommandNumber,
    OvServerData::RequestChangedFunctor *requestChangedFunctor,
    OvServerData::Handler *requestOnceFunctor)
{
  if (name == nullptr || description == nullptr ||
      argumentDescription == nullptr || returnDescription == nullptr)
  {
    OvLog::log(OvLog::Terse,
               "OvServerBase::addData: name \"%s\" needs a description, an "
               "argument description and a return description",
               (name != nullptr) ? name : "");
    return false;
  }

  myDataMutex.lock();
  for (DataMap::iterator it = myDataMap.begin(); it != myDataMap.end(); ++it)
  {
    // The map is keyed by number, so names are compared one by one. Keeping them unique is what
    // lets the lookups by name stop at the first match.
    if (strcmp(it->second->getName(), name) == 0)
    {
      OvLog::log(OvLog::Verbose,
                 "OvServerBase::addData: already have data for name \"%s\", "
                 "could not add it.",
                 name);
      myDataMutex.unlock();
      return false;
    }
  }

  // An automatic number passes over the numbers that data registered with an
  // explicit number already hold: their records must never be replaced.
  // Clients find data by name, so the automatic numbers are free to shift.
  if (advancedCommandNumber == 0)
    while (myDataMap.find(myNextDataNumber) != myDataMap.end())
      ++myNextDataNumber;
  // With the counter at 256 and explicit data at 256 and 257, an automatic request gets 258 and
  // leaves the counter at 259. As 0 asks for an automatic number it names no command, so the
  // lookups can return it for not found.
  unsigned int number =
      (advancedCommandNumber != 0) ? advancedCommandNumber : myNextDataNumber;
  OvLog::log(OvLog::Verbose, "OvServerBase::addData: name \"%s\" mapped to number %d",
             name, static_cast<int>(number));
  if (advancedCommandNumber != 0)
  {
    if (myDataMap.find(advancedCommandNumber) != myDataMap.end())
    {
      OvLog::log(OvLog::Normal,
                 "OvServerBase::addData: Advanced command number given for %s "
                 "is already used, it wasn't added",
                 name);
      myDataMutex.unlock();
      return false;
    }
  }
  else
  {
    ++myNextDataNumber;
  }

  OvServerData *data = new OvServerData(
      name, description, number, functor, argumentDescription,
      returnDescription, commandGroup, dataFlags, &myGetFrequencyCB,
      requestChangedFunctor, requestOnceFunctor);
  // The extra flags go to data registered after setAdditionalDataFlags; earlier records keep
  // theirs.
  if (!myAdditionalDataFlags.empty())
    data->addDataFlags(myAdditionalDataFlags.c_str());
  myDataMap[number] = data;
  myDataMutex.unlock();
  return true;
}

// Returns 0 when no command has the name or the name is null.
unsigned int OvServerBase::findCommandFromName(const char *name)
{
  unsigned int ret = 0;
  myDataMutex.lock();
  if (name != nullptr)
    for (DataMap::iterator it = myDataMap.begin(); it != myDataMap.end(); ++it)
      if (strcmp(it->second->getName(), name) == 0)
      {
        ret = it->first;
        break;
      }
  myDataMutex.unlock();
  if (ret == 0)
    OvLog::log(myVerboseLogLevel,
               "OvServerBase::findCommandFromName: no command by name of \"%s\"",
               (name != nullptr) ? name : "");
  return ret;
}

// False stands for a missing flag as well as for unknown data; the log message tells the two
// apart.
bool OvServerBase::dataHasFlag(const char *name, const char *dataFlag)
{
  bool found = false;
  bool ret = false;
  myDataMutex.lock();
  if (name != nullptr)
    for (DataMap::iterator it = myDataMap.begin(); it != myDataMap.end(); ++it)
      if (strcmp(it->second->getName(), name) == 0)
      {
        found = true;
        ret = it->second->hasDataFlag(dataFlag);
        break;
      }
  myDataMutex.unlock();
  if (!found)
    OvLog::log(OvLog::Verbose,
               "OvServerBase::dataHasFlag: %s is not data that is on the server",
               (name != nullptr) ? name : "");
  return ret;
}

bool OvServerBase::dataHasFlagByCommand(unsigned int command,
                                        const char *dataFlag)
{
  bool ret = false;
  myDataMutex.lock();
  DataMap::iterator it = myDataMap.find(command);
  if (it != myDataMap.end() && it->second != nullptr)
    ret = it->second->hasDataFlag(dataFlag);
  myDataMutex.unlock();
  return ret;
}

void OvServerBase::setAdditionalDataFlags(const char *additionalDataFlags)
{
  myDataMutex.lock();
  myAdditionalDataFlags = (additionalDataFlags != nullptr) ? additionalDataFlags : "";
  myDataMutex.unlock();
}

// A null group name stands for the empty group, and a second description for a group replaces the
// first.
void OvServerBase::setGroupDescription(const char *commandGroup,
                                       const char *description)
{
  myDataMutex.lock();
  myGroupDescription[(commandGroup != nullptr) ? commandGroup : ""] =
      (description != nullptr) ? description : "";
  myDataMutex.unlock();
}

namespace
{
// One listing line, to the file with a line end or to the log.
void writeListingLine(FILE *file, const std::string &line)
{
  if (file != nullptr)
    fprintf(file, "%s\n", line.c_str());
  else
    OvLog::logPlain(OvLog::Terse, line.c_str());
}
} // namespace

// Lists the commands by group, to the file or, when file is null, to the log. A group with two
// commands gives its description line and then "CommandGroup RobotInfo is first second"; commands
// without a group come under "None". The last line names the groups, as in "Groups None
// RobotInfo".
void OvServerBase::writeCommandGroups(FILE *file)
{
  myDataMutex.lock();
  // Group name to its data in ascending command order; the empty group sorts
  // first.
  std::map<std::string, std::vector<std::string>> groups;
  for (DataMap::iterator it = myDataMap.begin(); it != myDataMap.end(); ++it)
    groups[it->second->getCommandGroup()].push_back(it->second->getName());

  std::string groupsLine = "Groups";
  for (std::map<std::string, std::vector<std::string>>::iterator it =
           groups.begin();
       it != groups.end(); ++it)
  {
    const std::string &group = it->first;
    if (!group.empty())
    {
      char buf[10000];
      // Looked up with find because operator[] would add an empty description for a group that has
      // none.
      std::map<std::string, std::string>::iterator desc =
          myGroupDescription.find(group);
      if (desc != myGroupDescription.end())
        snprintf(buf, sizeof(buf), "CommandGroup %s has description %s",
                 group.c_str(), desc->second.c_str());
      else
        snprintf(buf, sizeof(buf), "CommandGroup %s has no description",
                 group.c_str());
      writeListingLine(file, buf);
    }
    std::string line =
        "CommandGroup " + (group.empty() ? std::string("None") : group) + " is";
    for (const std::string &name : it->second)
      line += " " + name;
    writeListingLine(file, line);
    groupsLine += " " + (group.empty() ? std::string("None") : group);
  }
  writeListingLine(file, groupsLine);
  myDataMutex.unlock();
}

void OvServerBase::logCommandGroups()
{
  writeCommandGroups(nullptr);
}

void OvServerBase::logCommandGroupsToFile(const char *fileName)
{
  // With no name, or when the file cannot be opened, the pointer is null and the listing goes to
  // the log instead.
  FILE *file = (fileName != nullptr) ? OvUtil::fopen(fileName, "w") : nullptr;
  writeCommandGroups(file);
  if (file != nullptr)
    fclose(file);
}

void OvServerBase::writeGroupDescriptions(FILE *file)
{
  myDataMutex.lock();
  for (std::map<std::string, std::string>::iterator it =
           myGroupDescription.begin();
       it != myGroupDescription.end(); ++it)
  {
    char buf[1024];
    // The group name is padded to 29 columns; snprintf cuts a line off at 1023 characters.
    snprintf(buf, sizeof(buf), "%-29s %s", it->first.c_str(),
             it->second.c_str());
    writeListingLine(file, buf);
  }
  myDataMutex.unlock();
}

void OvServerBase::logGroupDescriptions()
{
  writeGroupDescriptions(nullptr);
}

void OvServerBase::logGroupDescriptionsToFile(const char *fileName)
{
  FILE *file = (fileName != nullptr) ? OvUtil::fopen(fileName, "w") : nullptr;
  writeGroupDescriptions(file);
  if (file != nullptr)
    fclose(file);
}

// ---------------------------------------------------------------------------
// Broadcasting

bool OvServerBase::broadcastByName(OvNetPacket *packet, const char *name,
                                   OvServerClient *excludeClient, bool match,
                                   const OvServerClientIdentifier &identifier,
                                   bool matchConnectionID, bool tcp)
{
  // Turns the name into its number under the data mutex and lets that go before broadcastByCommand
  // takes the clients mutex, so the two are not nested here.
  unsigned int command = 0;
  myDataMutex.lock();
  if (name != nullptr)
    for (DataMap::iterator it = myDataMap.begin(); it != myDataMap.end(); ++it)
      if (strcmp(it->second->getName(), name) == 0)
      {
        command = it->first;
        break;
      }
  myDataMutex.unlock();
  if (command == 0)
  {
    OvLog::log(myVerboseLogLevel,
               "OvServerBase::broadcastPacket: no command by name of \"%s\"",
               (name != nullptr) ? name : "");
    return false;
  }
  return broadcastByCommand(packet, command, excludeClient, match, identifier,
                            matchConnectionID, tcp);
}

// Sends the packet to the listed connections except excludeClient and, with match set, those whose
// identifier does not match. The caller's packet is changed: its command is overwritten.
bool OvServerBase::broadcastByCommand(OvNetPacket *packet, unsigned int command,
                                      OvServerClient *excludeClient, bool match,
                                      const OvServerClientIdentifier &identifier,
                                      bool matchConnectionID, bool tcp)
{
  myClientsMutex.lock();
  // Checked under the clients mutex, which close holds while it deletes connections, so the list
  // cannot be emptied during the walk.
  if (!myOpened)
  {
    OvLog::log(OvLog::Verbose,
               "OvServerBase::broadcastPacket: server not open to send packet.");
    myClientsMutex.unlock();
    return false;
  }
  // A packet of its own only when the caller gives none, not per broadcast.
  std::unique_ptr<OvNetPacket> emptyPacket;
  if (packet == nullptr)
  {
    emptyPacket.reset(new OvNetPacket(OvNetPacket::HEADER_LENGTH + OvNetPacket::FOOTER_LENGTH));
    packet = emptyPacket.get();
  }
  packet->setCommand(static_cast<std::uint16_t>(command));
  for (OvServerClient *client : myClients)
  {
    if (client == excludeClient)
      continue;
    if (match && !client->getIdentifier().matches(identifier, matchConnectionID))
      continue;
    if (tcp)
      client->broadcastPacketTcp(packet);
    else
      client->broadcastPacketUdp(packet);
  }
  myClientsMutex.unlock();
  // True means that the broadcast was carried out, not that a connection received it: the list may
  // be empty or none may match.
  return true;
}

// This and the public forms after it just fill in arguments for the two functions above. Without
// match the identifier passed along is a placeholder that is not looked at.
bool OvServerBase::broadcastPacketTcp(OvNetPacket *packet, const char *name)
{
  return broadcastByName(packet, name, nullptr, false,
                         OvServerClientIdentifier(), false, true);
}

bool OvServerBase::broadcastPacketTcpToMatching(
    OvNetPacket *packet, const char *name, OvServerClientIdentifier identifier,
    bool matchConnectionID)
{
  return broadcastByName(packet, name, nullptr, true, identifier,
                         matchConnectionID, true);
}

bool OvServerBase::broadcastPacketTcpByCommand(OvNetPacket *packet,
                                               unsigned int command)
{
  return broadcastByCommand(packet, command, nullptr, false,
                            OvServerClientIdentifier(), false, true);
}

bool OvServerBase::broadcastPacketUdp(OvNetPacket *packet, const char *name)
{
  return broadcastByName(packet, name, nullptr, false,
                         OvServerClientIdentifier(), false, false);
}

bool OvServerBase::broadcastPacketUdpToMatching(
    OvNetPacket *packet, const char *name, OvServerClientIdentifier identifier,
    bool matchConnectionID)
{
  return broadcastByName(packet, name, nullptr, true, identifier,
                         matchConnectionID, false);
}

bool OvServerBase::broadcastPacketUdpByCommand(OvNetPacket *packet,
                                               unsigned int command)
{
  return broadcastByCommand(packet, command, nullptr, false,
                            OvServerClientIdentifier(), false, false);
}

// Lets a change be passed on to the other connections without echoing it to the one it came from;
// a null excludeClient leaves nobody out.
bool OvServerBase::broadcastPacketTcpWithExclusion(
    OvNetPacket *packet, const char *name, OvServerClient *excludeClient,
    bool match, OvServerClientIdentifier identifier, bool matchConnectionID)
{
  return broadcastByName(packet, name, excludeClient, match, identifier,
                         matchConnectionID, true);
}

bool OvServerBase::broadcastPacketTcpByCommandWithExclusion(
    OvNetPacket *packet, unsigned int command, OvServerClient *excludeClient,
    bool match, OvServerClientIdentifier identifier, bool matchConnectionID)
{
  return broadcastByCommand(packet, command, excludeClient, match, identifier,
                            matchConnectionID, true);
}

bool OvServerBase::broadcastPacketUdpWithExclusion(
    OvNetPacket *packet, const char *name, OvServerClient *excludeClient,
    bool match, OvServerClientIdentifier identifier, bool matchConnectionID)
{
  return broadcastByName(packet, name, excludeClient, match, identifier,
                         matchConnectionID, false);
}

bool OvServerBase::broadcastPacketUdpByCommandWithExclusion(
    OvNetPacket *packet, unsigned int command, OvServerClient *excludeClient,
    bool match, OvServerClientIdentifier identifier, bool matchConnectionID)
{
  return broadcastByCommand(packet, command, excludeClient, match, identifier,
                            matchConnectionID, false);
}

// ---------------------------------------------------------------------------
// Login

bool OvServerBase::loadUserInfo(const char *fileName, const char *baseDirectory)
{
  // The file is read into a new object without the mutex, and the pointer is swapped once reading
  // has succeeded. A failed load thus leaves no half-read users in use, and whoever holds the old
  // object keeps it alive.
  std::shared_ptr<OvServerUserInfo> userInfo(new OvServerUserInfo(baseDirectory));
  if (!userInfo->readFile(fileName))
  {
    myDataMutex.lock();
    bool hadUserInfo = (myUserInfo != nullptr);
    // A null myUserInfo means that no login is needed, so a failed first load puts an empty object
    // there to keep the server from standing open.
    if (!hadUserInfo)
      myUserInfo = std::make_shared<OvServerUserInfo>();
    myDataMutex.unlock();
    OvLog::log(OvLog::Terse, "%sloadUserInfo: Could not load user info for %s",
               myLogPrefix.c_str(), (fileName != nullptr) ? fileName : "");
    if (hadUserInfo)
      OvLog::log(OvLog::Terse, "%sloadUserInfo: keeping the user information "
                 "loaded before", myLogPrefix.c_str());
    else
      OvLog::log(OvLog::Terse, "%sloadUserInfo: refusing every login until "
                 "user information is loaded", myLogPrefix.c_str());
    return false;
  }

  // The file itself may say that it is not to be used. That counts as a successful load, and the
  // pointer is cleared, so connections made from now on need no login.
  if (userInfo->getDoNotUse())
  {
    myDataMutex.lock();
    myUserInfo.reset();
    myDataMutex.unlock();
    OvLog::log(OvLog::Normal, "%sLoaded user information but not using it",
               myLogPrefix.c_str());
    return true;
  }

  OvLog::log(OvLog::Normal, "%sLoaded user information", myLogPrefix.c_str());
  myDataMutex.lock();
  myUserInfo = userInfo;
  myDataMutex.unlock();
  return true;
}

// Null turns the login off. Connections are given the pointer when they are made, so the change
// reaches later ones.
void OvServerBase::setUserInfo(std::shared_ptr<const OvServerUserInfo> userInfo)
{
  myDataMutex.lock();
  myUserInfo = userInfo;
  myDataMutex.unlock();
}

// The shared pointer returned keeps the user information alive even when another load replaces it.
std::shared_ptr<const OvServerUserInfo> OvServerBase::getUserInfo()
{
  myDataMutex.lock();
  std::shared_ptr<const OvServerUserInfo> ret = myUserInfo;
  myDataMutex.unlock();
  return ret;
}

void OvServerBase::logUserInfo()
{
  myDataMutex.lock();
  if (myUserInfo)
    myUserInfo->logUsers();
  else
    OvLog::log(OvLog::Terse, "%sNo user name or password needed to connect",
               myLogPrefix.c_str());
  myDataMutex.unlock();
}

// A null or empty key clears the current one. The messages say that the key changed without
// writing it out, and makeNewClient gives the key to connections made afterwards.
void OvServerBase::setServerKey(const char *serverKey)
{
  bool empty = (serverKey == nullptr || serverKey[0] == '\0');
  myDataMutex.lock();
  if (!myServerKey.empty() && empty)
    OvLog::log(OvLog::Normal, "Clearing server key");
  else if (!empty)
    OvLog::log(OvLog::Normal, "Setting new server key");
  myServerKey = empty ? "" : serverKey;
  myDataMutex.unlock();
}

// Connections made from now on are told of the rejection and given the central server's name,
// unless they are made with overrideRejecting. Existing connections stay as they are.
void OvServerBase::rejectForCentralServer(const char *centralServer)
{
  myDataMutex.lock();
  myRejecting = 2;
  myRejectingString = (centralServer != nullptr) ? centralServer : "";
  myDataMutex.unlock();
}

// ---------------------------------------------------------------------------
// UDP

void OvServerBase::processPacket(OvNetPacket *packet, struct sockaddr_in *sin)
{
  // Receives each UDP packet read during serviceOnce and finds the connection it belongs to: an
  // introduction by the authKey it carries, other packets by the sender's address and port.
  if (packet == nullptr || sin == nullptr)
    return;
  myClientsMutex.lock();
  if (packet->getCommand() == OvServerClient::CLIENT_UDP_INTRODUCTION)
  {
    // The connection may not know its client's UDP address yet, so the key given to it at creation
    // is what identifies it here.
    std::uint32_t key = packet->bufToUByte4();
    // The connection itself decides whether to believe the sender.
    for (OvServerClient *client : myClients)
      if (client->getAuthKey() == key)
      {
        // The key has been read off above; the connection must find the packet as it arrived.
        packet->resetRead();
        client->processUdpIntroduction(packet, sin);
        client->requestService();
      }
    myClientsMutex.unlock();
    return;
  }

  for (OvServerClient *client : myClients)
  {
    struct sockaddr_in *udp = client->getUdpAddress();
    // Both sides are in network byte order, so they are compared without conversion.
    if (udp->sin_port == sin->sin_port &&
        udp->sin_addr.s_addr == sin->sin_addr.s_addr)
    {
      client->processPacket(packet, false);
      // A request it carried may make the connection due sooner.
      client->requestService();
      myClientsMutex.unlock();
      return;
    }
  }
  myClientsMutex.unlock();

  // An address in network order has its first part in the first byte, so printing the bytes in
  // turn gives the usual dotted form on a host of either byte order. Packets from unknown senders
  // are logged and dropped.
  const unsigned char *bytes =
      reinterpret_cast<const unsigned char *>(&sin->sin_addr.s_addr);
  std::string name;
  myDataMutex.lock();
  DataMap::iterator it = myDataMap.find(packet->getCommand());
  if (it != myDataMap.end() && it->second != nullptr)
    name = it->second->getName();
  myDataMutex.unlock();
  if (!name.empty())
    OvLog::log(OvLog::Normal, "UDP Packet %s from bogus source %d.%d.%d.%d %d\n",
               name.c_str(), bytes[0], bytes[1], bytes[2], bytes[3],
               OvSocket::netToHostOrder(sin->sin_port));
  else
    OvLog::log(OvLog::Normal,
               "UDP Packet unknown from bogus source %d.%d.%d.%d %d\n",
               bytes[0], bytes[1], bytes[2], bytes[3],
               OvSocket::netToHostOrder(sin->sin_port));
}

bool OvServerBase::sendUdp(OvNetPacket *packet, struct sockaddr_in *sin)
{
  if (packet == nullptr || sin == nullptr)
    return false;
  return myUdpSocket.sendTo(packet->getBuf(), packet->getLength(), sin) != 0;
}

unsigned int OvServerBase::getTcpPort()
{
  return myTcpPort;
}

unsigned int OvServerBase::getUdpPort()
{
  return myUdpPort;
}

const char *OvServerBase::getOpenOnIP()
{
  // Null when no address was asked for. The pointer is into myOpenOnIP and holds until the next
  // open.
  return myOpenOnIP.empty() ? nullptr : myOpenOnIP.c_str();
}

// ---------------------------------------------------------------------------
// Slow and idle work

bool OvServerBase::idleProcessingPending()
{
  // Callbacks count from when they are queued until the list has been worked off; packets count as
  // the last pass of the server thread found them.
  return myIdleCallbacksPending || myHaveIdlePackets;
}

// Queues a callback that the slow/idle thread runs once, when the robot is idle. The functor is
// not taken over and must live until it has run. False when idle packets are not allowed, since
// slowIdleCallback would then not run it.
bool OvServerBase::addIdleSingleShotCallback(OvFunctor *functor)
{
  if (!myAllowIdlePackets || functor == nullptr)
    return false;
  myIdleCallbacksMutex.lock();
  myIdleCallbacks.push_back(functor);
  myIdleCallbacksPending = true;
  if (functor->getName()[0] != '\0')
    OvLog::log(myVerboseLogLevel, "Adding idle singleshot callback functor %s",
               functor->getName());
  else
    OvLog::log(myVerboseLogLevel,
               "Adding anonymous idle singleshot callback functor");
  myIdleCallbacksMutex.unlock();
  // The server thread broadcasts the pending idle processing, the slow/idle
  // thread runs the callback.
  wakeThreads();
  return true;
}

void OvServerBase::setActivityTimeSecSinceFunctor(OvRetFunctor<int> *functor)
{
  myActivityTimeFunctor = functor;
}

int OvServerBase::getActivityTimeSecSince()
{
  // The pointer is read once, so that the test and the call use the same functor. The -1 given
  // without a functor makes slowIdleCallback treat the robot as idle.
  OvRetFunctor<int> *functor = myActivityTimeFunctor;
  if (functor == nullptr)
    return -1;
  return functor->invokeR();
}

// One round of the slow/idle thread: slow packets first, then, when the robot is idle, the queued
// callbacks and the idle packets. Connections that fail are only queued for removal; the server
// thread deletes them when it gets the slow/idle mutex.
void OvServerBase::slowIdleCallback()
{
  if (!myOpened)
    return;

  if (myAllowSlowPackets)
  {
    myProcessingSlowIdleMutex.lock();
    for (OvServerClient *client : myClients)
      if (!client->slowPacketCallback())
        queueForRemoval(client);
    myProcessingSlowIdleMutex.unlock();
  }

  int secondsIdle = getActivityTimeSecSince();
  // With 0 or 1 seconds since the last activity the robot counts as busy, from 2 on as idle. A
  // negative value means that the time is unknown and counts as idle.
  bool robotIdle = (secondsIdle < 0 || secondsIdle > 1);
  if (myAllowIdlePackets && !robotIdle)
  {
    // Idle packets are held back now: they no longer hold back reading.
    myProcessingSlowIdleMutex.lock();
    for (OvServerClient *client : myClients)
      client->setIdlePacketsWorkedOff(false);
    myProcessingSlowIdleMutex.unlock();
  }
  if (myAllowIdlePackets && robotIdle)
  {
    myProcessingSlowIdleMutex.lock();
    for (OvServerClient *client : myClients)
      client->setIdlePacketsWorkedOff(true);
    // The slow/idle mutex stays held while callbacks run. The server thread only tries that mutex,
    // so its passes go on, but connections are neither added nor removed until the callbacks are
    // done, and close waits for them.
    myIdleCallbacksMutex.lock();
    while (myIdleCallbacksPending)
    {
      // The flag is cleared when the list is found empty under the mutex, not when the last
      // callback is taken out, so idle processing still counts as pending while that callback
      // runs.
      if (myIdleCallbacks.empty())
      {
        myIdleCallbacksPending = false;
        // The server thread broadcasts the change.
        myServiceRequests.wake();
        break;
      }
      OvFunctor *functor = myIdleCallbacks.front();
      // Taken out before it runs, so it runs once per request and may queue itself again.
      myIdleCallbacks.pop_front();
      // Released while the callback runs, so that it may queue others.
      myIdleCallbacksMutex.unlock();
      if (functor->getName()[0] != '\0')
        OvLog::log(myVerboseLogLevel, "Calling idle callback functor %s",
                   functor->getName());
      else
        OvLog::log(myVerboseLogLevel, "Calling anonymous idle callback functor");
      functor->invoke();
      myIdleCallbacksMutex.lock();
    }
    myIdleCallbacksMutex.unlock();

    for (OvServerClient *client : myClients)
      if (!client->idlePacketCallback())
        queueForRemoval(client);
    myProcessingSlowIdleMutex.unlock();
  }
}

// Tells whether the slow/idle thread has work left. Idle work counts even while the robot is busy,
// and the thread then looks again after each loop interval instead of sleeping until it is woken.
bool OvServerBase::slowIdleWorkPending()
{
  if (!myOpened)
    return false;
  if (myAllowIdlePackets && myIdleCallbacksPending)
    return true;
  bool pending = false;
  myProcessingSlowIdleMutex.lock();
  for (OvServerClient *client : myClients)
    if (client->hasSlowPackets() || client->hasIdlePackets())
    {
      pending = true;
      break;
    }
  myProcessingSlowIdleMutex.unlock();
  return pending;
}

void OvServerBase::waitForSlowIdleWork(OvThread *thread)
{
  // Announced before the look for work: whoever gives the thread work after
  // the look sees the announcement and wakes it (the server thread does so
  // at the end of each pass that found slow or idle packets).
  mySlowIdleSleeping = true;
  if (!thread->getRunning() || slowIdleWorkPending())
  {
    mySlowIdleSleeping = false;
    // Work under way (or the robot not yet idle for it) is looked at again
    // after the loop interval.
    OvUtil::sleep(static_cast<unsigned int>(myLoopMSecs));
    return;
  }
  std::unique_lock<std::mutex> hold(mySlowIdleWakeMutex);
  // The condition is tested before sleeping and after each wake-up, so a wake that came just
  // before the wait is not lost and a spurious one does not end it.
  mySlowIdleWakeCondition.wait(hold, [this, thread]() {
    return mySlowIdleWoken || !thread->getRunning();
  });
  // Uses up the wake while the mutex is still held; left set, it would end the next wait at once.
  mySlowIdleWoken = false;
  mySlowIdleSleeping = false;
}

void OvServerBase::wakeSlowIdleThread()
{
  // The server thread calls this on each pass that finds slow or idle packets, so the usual case
  // of a thread already awake costs no lock.
  if (!mySlowIdleSleeping.load())
    return;
  // The flag is set under the mutex: otherwise the notification could fall between the sleeper's
  // test of the condition and its going to sleep, and be missed.
  std::lock_guard<std::mutex> hold(mySlowIdleWakeMutex);
  mySlowIdleWoken = true;
  mySlowIdleWakeCondition.notify_all();
}

// The thread starts here, so the server it is given must already be usable.
OvServerBase::SlowIdleThread::SlowIdleThread(OvServerBase *serverBase)
    : myServerBase(serverBase)
{
  setThreadName("OvServerBase::SlowIdleThread");
  runAsync();
}

OvServerBase::SlowIdleThread::~SlowIdleThread()
{
}

void *OvServerBase::SlowIdleThread::runThread(void *arg)
{
  threadStarted();
  while (getRunning())
  {
    myServerBase->slowIdleCallback();
    myServerBase->waitForSlowIdleWork(this);
  }
  threadFinished();
  return nullptr;
}

// The flag is cleared before the wake, and the sleeper's condition tests it. A thread that has not
// yet announced its sleep is not woken, but it checks the flag right after the announcement and
// does not go to sleep.
void OvServerBase::SlowIdleThread::stopRunning()
{
  OvASyncTask::stopRunning();
  myServerBase->wakeSlowIdleThread();
}

// ---------------------------------------------------------------------------
// Built-in requests

void OvServerBase::identGetConnectionID(OvServerClient *client,
                                        OvNetPacket *packet)
{
  if (client == nullptr)
    return;
  // A copy, changed below and written back with setIdentifier.
  OvServerClientIdentifier identifier = client->getIdentifier();
  // Sized to the connection number it carries.
  OvNetPacket sending(OvNetPacket::HEADER_LENGTH + 4 + OvNetPacket::FOOTER_LENGTH);
  // A connection that already has an id gets the same one again.
  if (identifier.getConnectionID() != 0)
  {
    sending.uByte4ToBuf(identifier.getConnectionID());
    client->sendPacketTcp(&sending);
    return;
  }

  // The server thread is the one that changes the client list, so it walks
  // it here without the clients mutex.
  std::uint32_t id = myConnectionNumber;
  bool wrapped = false;
  for (;;)
  {
    // After 4294967295 the counter comes round to 0, which stands for no id, so the search goes on
    // from 1. Reaching 0 a second time means that each id from 1 up was found in use; the client
    // is then answered 0.
    if (id == 0)
    {
      if (wrapped)
      {
        OvLog::log(OvLog::Terse, "ConnectionID hit zero again, giving up");
        break;
      }
      OvLog::log(OvLog::Terse, "ConnectionID lookup wrapped");
      wrapped = true;
      id = 1;
    }
    bool used = false;
    for (OvServerClient *other : myClients)
      if (other->getIdentifier().getConnectionID() == id)
      {
        used = true;
        break;
      }
    if (!used)
      break;
    ++id;
  }
  // After the highest id this becomes 0, which the next search takes as a wrap and turns into 1.
  myConnectionNumber = (id == 0) ? 0 : id + 1;

  identifier.setConnectionID(id);
  client->setIdentifier(identifier);
  sending.uByte4ToBuf(id);
  client->sendPacketTcp(&sending);
}

void OvServerBase::identSetConnectionID(OvServerClient *client,
                                        OvNetPacket *packet)
{
  if (client == nullptr || packet == nullptr)
    return;
  // The identifier is copied, changed and stored again, which leaves its other parts as they were;
  // the two handlers below do the same.
  OvServerClientIdentifier identifier = client->getIdentifier();
  identifier.setConnectionID(packet->bufToUByte4());
  client->setIdentifier(identifier);
}

void OvServerBase::identSetSelfIdentifier(OvServerClient *client,
                                          OvNetPacket *packet)
{
  if (client == nullptr || packet == nullptr)
    return;
  // The text goes into a heap buffer, which keeps 32000 bytes off the stack, and bufToStr is given
  // the size as its limit.
  std::vector<char> buf(32000);
  packet->bufToStr(buf.data(), static_cast<int>(buf.size()));
  OvServerClientIdentifier identifier = client->getIdentifier();
  identifier.setSelfIdentifier(buf.data());
  client->setIdentifier(identifier);
}

void OvServerBase::identSetHereGoal(OvServerClient *client, OvNetPacket *packet)
{
  if (client == nullptr || packet == nullptr)
    return;
  std::vector<char> buf(32000);
  packet->bufToStr(buf.data(), static_cast<int>(buf.size()));
  OvServerClientIdentifier identifier = client->getIdentifier();
  identifier.setHereGoal(buf.data());
  client->setIdentifier(identifier);
}

void OvServerBase::netIdleProcessingPending(OvServerClient *client,
                                            OvNetPacket *packet)
{
  if (client == nullptr)
    return;
  // The same single byte that serviceOnce broadcasts on a change, so that a client which connects
  // between two changes can ask for the present state.
  OvNetPacket sending(OvNetPacket::HEADER_LENGTH + 1 + OvNetPacket::FOOTER_LENGTH);
  sending.byteToBuf(idleProcessingPending() ? 1 : 0);
  client->sendPacketTcp(&sending);
}

// ---------------------------------------------------------------------------
// Library hooks

// The library keeps the functors and the parameter's storage for the rest of
// the process, so they live here rather than in the server; once the server
// is gone they do nothing. The lock also makes a destructor wait for an exit
// callback that is closing the server right now.
class OvServerBase::LibraryHooks
{
public:
  explicit LibraryHooks(OvServerBase *server)
      : myServer(server),
        myBackupTimeout(-1),
        myExitCB(this, &LibraryHooks::exitCallback),
        myProcessFileCB(this, &LibraryHooks::processFile)
  {
    myMutex.setLogName("OvServerBase::LibraryHooks::myMutex");
    myExitCB.setName("OvServerBaseExit");
    myProcessFileCB.setName("OvServerBase");
  }

  void exitCallback()
  {
    myMutex.lock();
    if (myServer != nullptr)
      myServer->myServerBaseExitCB.invoke();
    myMutex.unlock();
  }

  // Called after the configuration was processed: carries the value from the parameter's storage
  // into the server, which passes it to its connections. Returns true without a server as well, so
  // that a server already gone does not count as a configuration failure.
  bool processFile()
  {
    myMutex.lock();
    if (myServer != nullptr)
    {
      myServer->myDataMutex.lock();
      myServer->myBackupTimeout = myBackupTimeout;
      myServer->myDataMutex.unlock();
      myServer->myProcessFileCB.invokeR();
    }
    myMutex.unlock();
    return true;
  }

  void detach()
  {
    myMutex.lock();
    myServer = nullptr;
    myMutex.unlock();
  }

  OvMutex myMutex;
  // Null once the server is gone; read and changed under myMutex.
  OvServerBase *myServer;
  // The storage the configuration parameter points at, separate from the server's own field so
  // that it outlives the server.
  double myBackupTimeout;
  OvFunctorC<LibraryHooks> myExitCB;
  OvRetFunctorC<bool, LibraryHooks> myProcessFileCB;
};

void OvServerBase::addToExitCallbacks()
{
  // One set of hooks serves both the exit callback and the configuration, whichever is asked for
  // first.
  if (myLibraryHooks == nullptr)
    myLibraryHooks = new LibraryHooks(this);
  Orvo::addExitCallback(&myLibraryHooks->myExitCB, 20);
}

void OvServerBase::addToConfig(const char *name, const char *description)
{
  if (myLibraryHooks == nullptr)
    myLibraryHooks = new LibraryHooks(this);
  // The server's default goes into the hook before the parameter is registered on it; otherwise
  // the parameter would start from the hook's -1.
  myLibraryHooks->myBackupTimeout = myBackupTimeout;
  myProcessFileCB.setName("OvServerBase");
  Orvo::getConfig()->addParam(
      OvConfigArg(name, &myLibraryHooks->myBackupTimeout, description, -1,
                  std::numeric_limits<double>::infinity()),
      "Connection timeouts", OvPriority::LEVEL_ADVANCED);
  Orvo::getConfig()->addProcessFileCB(&myLibraryHooks->myProcessFileCB, -100);
}

void OvServerBase::detachLibraryHooks()
{
  // Deliberately not freed: the library still holds pointers into it.
  if (myLibraryHooks != nullptr)
    myLibraryHooks->detach();
}
