/*
 * Wraps one IPv4 TCP or UDP descriptor: it opens or connects it, moves bytes and datagrams, and
 * exchanges text lines. The opening methods fill mySin and myFD, the data methods work on myFD,
 * and close() puts it back to -1, which stands for not open. mySin is shared state: it holds the
 * peer after a connect or accept and the local address after open or create, and sendTo without an
 * address sends to it. Failures are kept as a code, a text and in some cases the errno value. Line
 * reading keeps an unfinished line between calls, guarded by its own mutex.
 */
#include "OvSocket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "OvFunctor.h"
#include "OvLog.h"
#include "OvUtil.h"

namespace
{
// Ports at or above this one are left to the system's ephemeral range.
const int FIND_PORT_LIMIT = 65000;

// Prints the current system error with the name of the failed call, as the
// socket's failures are reported on standard error.
void printSystemError(const char *prefix) { std::perror(prefix); }

// POSIX allows the two codes to differ, so both are tested.
bool isWouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }
} // namespace

OvSocket::OvSocket()
  : myType(UNKNOWN),
    myError(ERR_NONE),
    mySystemError(0),
    myCloseFD(true),
    myFD(-1),
    myNonBlocking(false),
    mySin(),
    myLogWriteStrings(false),
    myStringAutoEcho(true),
    myStringEcho(false),
    myStringIgnoreReturn(false),
    myStringWrongEndChars(false),
    myStringBuf(),
    myStringPos(0),
    myStringBufEmpty(),
    myStringPosLast(0),
    myRawIp(),
    myStringGotEscapeChars(false),
    myStringGotComplete(false),
    myStringHaveEchoed(false),
    mySends(0),
    myBytesSent(0),
    myRecvs(0),
    myBytesRecvd(0),
    myBadWrite(false),
    myBadRead(false),
    myErrorTracking(false),
    myCloseFunctor(nullptr)
{
  myReadStringMutex.setLogName("OvMutex::myReadStringMutex");
  myWriteStringMutex.setLogName("OvMutex::myWriteStringMutex");
  std::snprintf(myRawIp, sizeof(myRawIp), "none");
}

// A constructor cannot return the failure, so the caller has to look at the error fields or the
// descriptor afterwards.
OvSocket::OvSocket(const char *host, int port, Type type) : OvSocket()
{
  connect(host, port, type, nullptr);
}

OvSocket::OvSocket(int port, bool closeDescriptor, Type type) : OvSocket()
{
  myCloseFD = closeDescriptor;
  open(port, type, nullptr);
}

OvSocket::~OvSocket() { close(); }

bool OvSocket::init() { return true; }

// Leaves the descriptor open; close() is the call that gives it up.
void OvSocket::shutdown() {}

void OvSocket::clearError()
{
  myError = ERR_NONE;
  myErrorStr.clear();
  mySystemError = 0;
}

void OvSocket::setError(int code, const char *text)
{
  myError = code;
  myErrorStr = text;
}

// A type other than TCP or UDP makes no socket yet returns true with myFD unchanged, which is why
// the callers test myFD again. With setCode false a failure sets the text and mySystemError but
// leaves myError alone.
bool OvSocket::makeSocket(Type type, bool setCode)
{
  if (type == TCP)
  {
    myFD = ::socket(AF_INET, SOCK_STREAM, 0);
    if (myFD < 0)
    {
      mySystemError = errno;
      myErrorStr = "Failure to make TCP socket";
      if (setCode)
        myError = ERR_NETWORK;
      printSystemError("socket");
      myFD = -1;
      return false;
    }
  }
  else if (type == UDP)
  {
    myFD = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (myFD < 0)
    {
      mySystemError = errno;
      myErrorStr = "Failure to make UDP socket";
      if (setCode)
        myError = ERR_NETWORK;
      printSystemError("socket");
      myFD = -1;
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Opening

bool OvSocket::setHostAddress(const char *host, int port, bool setOwnHostCode)
{
  std::string hostName;
  if (host == nullptr)
  {
    char localhost[65] = {0};
    if (::gethostname(localhost, getMaxHostNameLength()) != 0)
    {
      if (setOwnHostCode)
        myError = ERR_OWN_HOST;
      myErrorStr = std::string("Failure to locate host '") + localhost + "'";
      printSystemError("gethostname");
      return false;
    }
    // gethostname need not terminate a name it had to cut, so the last byte is forced to zero
    // before the buffer is used as a string.
    localhost[sizeof(localhost) - 1] = '\0';
    hostName = localhost;
  }
  else
  {
    hostName = host;
  }

  std::memset(&mySin, 0, sizeof(mySin));
  // A host that cannot be looked up leaves the error code at 0: callers tell
  // it apart from a refused or unreachable connection that way.
  if (!lookupHostAddress(hostName.c_str(), &mySin.sin_addr))
    return false;
  setIpStringFromAddress();
  mySin.sin_family = AF_INET;
  mySin.sin_port = hostToNetOrder(port);
  return true;
}

bool OvSocket::connect(const char *host, int port, Type type,
                       const char *openOnIP)
{
  return openConnect(host, port, type, openOnIP, nullptr);
}

bool OvSocket::connectNonBlocking(const char *host, int port,
                                  const char *openOnIP, bool *isPending)
{
  *isPending = false;
  return openConnect(host, port, TCP, openOnIP, isPending);
}

// Polls a connect begun by connectNonBlocking without waiting: 0 means still pending, 1 connected,
// -1 failed or not open. Writability alone does not prove success, as a refused connect makes the
// socket ready too; SO_ERROR holds the real outcome. After a failure failConnect has already
// closed the descriptor.
int OvSocket::finishConnect()
{
  if (myFD < 0)
    return -1;
  struct pollfd ready;
  ready.fd = myFD;
  ready.events = POLLOUT;
  ready.revents = 0;
  const int polled = ::poll(&ready, 1, 0);
  if (polled == 0 || (polled < 0 && errno == EINTR))
    return 0;
  int err = 0;
  socklen_t length = sizeof(err);
  if (polled < 0 || ::getsockopt(myFD, SOL_SOCKET, SO_ERROR, &err, &length) < 0)
    err = errno;
  if (err == 0)
    return 1;
  failConnect(err);
  return -1;
}

// Takes the error as an argument because later calls may change errno. The descriptor is closed
// directly, so the close functor is not invoked for a connection that never came up.
void OvSocket::failConnect(int err)
{
  mySystemError = err;
  myErrorStr = "Failure to connect socket";
  if (err == ENETUNREACH)
  {
    myError = ERR_NO_ROUTE;
    myErrorStr += "; No route to host";
  }
  else if (err == ECONNREFUSED)
  {
    myError = ERR_REFUSED;
    myErrorStr += "; Connection refused";
  }
  else
  {
    myError = ERR_NETWORK;
  }
  ::close(myFD);
  myFD = -1;
}

bool OvSocket::openConnect(const char *host, int port, Type type,
                           const char *openOnIP, bool *isPending)
{
  clearError();

  if (!setHostAddress(host, port, true))
    return false;

  if (!makeSocket(type, true))
    return false;
  if (myFD >= 0)
    OvUtil::setFileCloseOnExec(myFD);

  if (openOnIP != nullptr && myFD >= 0)
  {
    // The local address gets its own structure because mySin already holds the peer that the
    // connect below needs. Port 0 lets the system choose the local port.
    struct sockaddr_in outSin;
    std::memset(&outSin, 0, sizeof(outSin));
    if (!lookupHostAddress(openOnIP, &outSin.sin_addr))
    {
      myError = ERR_LOOKUP;
      myErrorStr = "Name lookup failed";
      OvLog::log(OvLog::Normal, "Couldn't find ip of %s to open on", openOnIP);
      ::close(myFD);
      myFD = -1;
      return false;
    }
    outSin.sin_family = AF_INET;
    outSin.sin_port = hostToNetOrder(0);
    if (::bind(myFD, reinterpret_cast<struct sockaddr *>(&outSin),
               sizeof(outSin)) < 0)
    {
      OvLog::log(OvLog::Normal, "Failure to bind socket to port %d", 0);
      printSystemError("socket");
      ::close(myFD);
      myFD = -1;
      return false;
    }
  }

  myType = type;
  if (myFD < 0)
    return false;
  // Must come before the connect, which would otherwise wait for the peer. It then normally fails
  // with EINPROGRESS, reported as success with isPending set, and the caller goes on with
  // finishConnect.
  if (isPending != nullptr && !setNonBlock())
  {
    failConnect(errno);
    return false;
  }
  if (::connect(myFD, reinterpret_cast<struct sockaddr *>(&mySin),
                sizeof(mySin)) < 0)
  {
    const int err = errno;
    if (isPending != nullptr && err == EINPROGRESS)
    {
      *isPending = true;
      return true;
    }
    failConnect(err);
    return false;
  }
  return true;
}

bool OvSocket::open(int port, Type type, const char *openOnIP)
{
  clearError();
  if (!makeSocket(type, false))
    return false;
  if (myFD < 0)
    return false;

  OvUtil::setFileCloseOnExec(myFD);
  setLinger(0);
  // Has to precede bind to have an effect; it lets a restarted server take its port again while
  // old connections are still in TIME_WAIT.
  setReuseAddress();
  myType = type;

  std::memset(&mySin, 0, sizeof(mySin));
  if (openOnIP != nullptr)
  {
    if (!lookupHostAddress(openOnIP, &mySin.sin_addr))
    {
      OvLog::log(OvLog::Normal, "Couldn't find ip of %s to open on", openOnIP);
      myError = ERR_LOOKUP;
      myErrorStr = "Name lookup failed";
      ::close(myFD);
      myFD = -1;
      return false;
    }
  }
  else
  {
    mySin.sin_addr.s_addr = htonl(INADDR_ANY);
  }

  setIpStringFromAddress();
  mySin.sin_family = AF_INET;
  mySin.sin_port = hostToNetOrder(port);

  if (::bind(myFD, reinterpret_cast<struct sockaddr *>(&mySin), sizeof(mySin)) < 0)
  {
    myError = ERR_NETWORK;
    myErrorStr = "Failure to bind socket to port " + std::to_string(port);
    printSystemError("socket");
    ::close(myFD);
    myFD = -1;
    return false;
  }

  if (type == TCP && ::listen(myFD, 5) < 0)
  {
    myError = ERR_NETWORK;
    myErrorStr = "Failure to listen on socket";
    printSystemError("listen");
    ::close(myFD);
    myFD = -1;
    return false;
  }
  return true;
}

// The socket is made but not bound, so a port still has to be given to it, for instance by
// findValidPort.
bool OvSocket::create(Type type)
{
  clearError();
  if (!makeSocket(type, true))
    return false;
  if (myFD >= 0)
    OvUtil::setFileCloseOnExec(myFD);
  myType = type;
  return getSockName();
}

bool OvSocket::findValidPort(int startPort, const char *openOnIP)
{
  if (myFD < 0)
  {
    myError = ERR_NETWORK;
    myErrorStr = "Failure to find a free port on an unopened socket";
    OvLog::log(OvLog::Normal,
               "OvSocket::findValidPort: called on a socket that is not open");
    return false;
  }

  // The limit itself is not tried: a start of 64998 gives two attempts, 64998 and 64999, and a
  // start of 65000 gives none and ends in the failure below.
  for (int port = startPort; port < FIND_PORT_LIMIT; ++port)
  {
    std::memset(&mySin, 0, sizeof(mySin));
    setIpStringFromAddress();
    if (openOnIP != nullptr)
    {
      if (!lookupHostAddress(openOnIP, &mySin.sin_addr))
      {
        OvLog::log(OvLog::Normal, "Couldn't find ip of %s to open udp on",
                   openOnIP);
        return false;
      }
    }
    else
    {
      mySin.sin_addr.s_addr = htonl(INADDR_ANY);
    }
    mySin.sin_family = AF_INET;
    mySin.sin_port = hostToNetOrder(port);

    if (::bind(myFD, reinterpret_cast<struct sockaddr *>(&mySin),
               sizeof(mySin)) == 0)
      return true;

    // Only a port in use (or reserved) is worth skipping; any other refusal
    // would repeat for every port.
    const int err = errno;
    if (err != EADDRINUSE && err != EACCES)
    {
      myError = ERR_NETWORK;
      myErrorStr = "Failure to bind socket to port " + std::to_string(port);
      printSystemError("bind");
      OvLog::log(OvLog::Normal,
                 "OvSocket::findValidPort: failed to bind port %d, error %d",
                 port, err);
      return false;
    }
  }

  std::memset(&mySin, 0, sizeof(mySin));
  myError = ERR_NETWORK;
  myErrorStr = "Failure to find a free port";
  OvLog::log(OvLog::Normal,
             "OvSocket::findValidPort: no free port from %d up to %d",
             startPort, FIND_PORT_LIMIT - 1);
  return false;
}

bool OvSocket::connectTo(const char *host, int port)
{
  clearError();
  if (myFD < 0)
    return false;

  if (!setHostAddress(host, port, false))
    return false;
  return connectTo(&mySin);
}

// Uses the descriptor that is already open and, unlike openConnect, leaves it open when the
// connect fails. A null address or a socket that is not open returns false with the error code
// cleared.
bool OvSocket::connectTo(struct sockaddr_in *sin)
{
  clearError();
  if (myFD < 0 || sin == nullptr)
    return false;
  if (sin != &mySin)
  {
    mySin = *sin;
    setIpStringFromAddress();
  }
  if (::connect(myFD, reinterpret_cast<struct sockaddr *>(&mySin),
                sizeof(mySin)) < 0)
  {
    myErrorStr = "Failure to connect socket";
    myError = ERR_REFUSED;
    printSystemError("connect");
    return false;
  }
  return true;
}

// On a non-blocking listener with nobody waiting this returns true with the descriptor of sock at
// -1, so the caller must test that descriptor and not just the result. sock should hold no open
// descriptor on entry, since its value is overwritten without being closed.
bool OvSocket::accept(OvSocket *sock)
{
  clearError();
  if (sock == nullptr)
    return false;

  struct sockaddr_in peer;
  std::memset(&peer, 0, sizeof(peer));
  socklen_t len = sizeof(peer);
  const int fd = ::accept(myFD, reinterpret_cast<struct sockaddr *>(&peer), &len);
  if (fd < 0)
  {
    const int err = errno;
    sock->myFD = -1;
    if (myNonBlocking && isWouldBlock(err))
      return true;
    mySystemError = err;
    myErrorStr = "Failed to accept on socket";
    myError = ERR_REFUSED;
    printSystemError("accept");
    return false;
  }

  OvUtil::setFileCloseOnExec(fd);
  sock->myFD = fd;
  sock->mySin = peer;
  sock->myType = myType;
  sock->setIpStringFromAddress();
  return true;
}

// For a descriptor that is not a socket getsockname fails and the result is false, but the
// descriptor is kept, and read and writeNow still work on it through their ENOTSOCK fallback. The
// type stays UNKNOWN, so setNoDelay refuses such a socket.
bool OvSocket::adoptDescriptor(int fd, bool closeDescriptor)
{
  myFD = fd;
  myCloseFD = closeDescriptor;
  myType = UNKNOWN;
  std::memset(&mySin, 0, sizeof(mySin));
  socklen_t len = sizeof(mySin);
  if (::getsockname(myFD, reinterpret_cast<struct sockaddr *>(&mySin), &len) < 0)
  {
    myErrorStr = "Failed to getsockname on fd ";
    myError = ERR_NETWORK;
    printSystemError("setsockopt");
    return false;
  }
  return true;
}

// Ownership moves here: this object will close the descriptor and the other one will not, though
// it still holds the number and must not use it once this one is closed. A partly read line and
// the counters stay behind in the other object.
bool OvSocket::takeOver(OvSocket *other)
{
  if (other == nullptr || other == this)
    return false;
  // Our own descriptor would otherwise be lost without being closed.
  if (myFD >= 0 && myFD != other->myFD)
    close();
  myFD = other->myFD;
  myCloseFD = true;
  other->myCloseFD = false;
  mySin = other->mySin;
  myType = other->myType;
  myNonBlocking = other->myNonBlocking;
  std::memcpy(myRawIp, other->myRawIp, sizeof(myRawIp));
  myIpString = other->myIpString;
  return true;
}

// The functor runs while myFD is still open and can use it, but it must not call close() on this
// socket, which would invoke it again without end. With myCloseFD false the descriptor is merely
// forgotten and the result is true.
bool OvSocket::close()
{
  if (myFD == -1)
    return true;

  OvLog::log(OvLog::Verbose, "Closing socket");
  if (myCloseFunctor != nullptr)
    myCloseFunctor->invoke();

  bool ret = true;
  if (myCloseFD)
    ret = (::close(myFD) == 0);
  myFD = -1;
  // A later descriptor starts out blocking.
  myNonBlocking = false;
  return ret;
}

// Closing a TCP socket with unread input can send a reset, which may cost the peer data it has not
// read yet; emptying the input first avoids that. The loop does not wait and stops after 64 reads
// of 16384 bytes, 1 MiB in all, so a peer that keeps sending cannot hold the caller here.
void OvSocket::discardUnread()
{
  if (myFD == -1)
    return;
  char buffer[16384];
  for (int i = 0; i < 64 && ::recv(myFD, buffer, sizeof(buffer), MSG_DONTWAIT) > 0; ++i)
  {
  }
}

// ---------------------------------------------------------------------------
// Options

bool OvSocket::setSocketOption(int name, const void *value, socklen_t length,
                               const char *errorText)
{
  clearError();
  if (::setsockopt(myFD, SOL_SOCKET, name, value, length) != 0)
  {
    setError(ERR_NETWORK, errorText);
    printSystemError("setsockopt");
    return false;
  }
  return true;
}

bool OvSocket::setLinger(int seconds)
{
  struct linger lin;
  // Zero switches lingering off, so close() returns at once and the system sends what is left in
  // the background. With 5, close() may wait up to five seconds for unsent data.
  lin.l_onoff = (seconds != 0) ? 1 : 0;
  lin.l_linger = seconds;
  return setSocketOption(SO_LINGER, &lin, sizeof(lin),
                         "Failure to setsockopt LINGER");
}

bool OvSocket::setBroadcast()
{
  int opt = 1;
  return setSocketOption(SO_BROADCAST, &opt, sizeof(opt),
                         "Failure to setsockopt BROADCAST");
}

bool OvSocket::setReuseAddress()
{
  int opt = 1;
  return setSocketOption(SO_REUSEADDR, &opt, sizeof(opt),
                         "Failure to setsockopt REUSEADDR");
}

bool OvSocket::setNonBlock()
{
  clearError();
  if (::fcntl(myFD, F_SETFL, O_NONBLOCK) != 0)
  {
    setError(ERR_NETWORK, "Failure to fcntl O_NONBLOCK");
    printSystemError("fcntl");
    return false;
  }
  // From here on accept and trackError take a would-block result as normal and not as a failure.
  myNonBlocking = true;
  return true;
}

// A failure returns false without an error code or text, and so does a socket whose type is not
// TCP.
bool OvSocket::setNoDelay(bool flag)
{
  clearError();
  if (myType != TCP)
    return false;
  int opt = flag ? 1 : 0;
  return ::setsockopt(myFD, IPPROTO_TCP, TCP_NODELAY, &opt, sizeof(opt)) == 0;
}

// ---------------------------------------------------------------------------
// Data

void OvSocket::trackError(int result, bool isRead)
{
  // Reads errno, so it must be called straight after the failed call, before anything that could
  // change it. A result of 0 does not count as an error.
  if (!myErrorTracking || result >= 0)
    return;
  if (myNonBlocking && isWouldBlock(errno))
    return;
  if (isRead)
    myBadRead = true;
  else
    myBadWrite = true;
}

// A result of 0 can mean a closed socket, a wait that ran out, a failed poll or the peer's end of
// input; the caller cannot tell them apart by the value. Without a wait, a non-blocking socket
// with no data gives -1 and a would-block errno.
int OvSocket::read(void *buff, size_t len, unsigned int msWait)
{
  if (myFD == -1)
  {
    OvLog::log(OvLog::Terse, "OvSocket::read: called after socket closed");
    return 0;
  }

  if (msWait > 0)
  {
    struct pollfd pfd;
    pfd.fd = myFD;
    pfd.events = POLLIN;
    pfd.revents = 0;
    const int ready = ::poll(&pfd, 1, static_cast<int>(msWait));
    if (ready <= 0)
      return 0;
  }

  const int ret = static_cast<int>(::recv(myFD, buff, len, 0));
  if (ret < 0 && errno == ENOTSOCK)
  {
    // An adopted descriptor need not be a socket.
    const int ret2 = static_cast<int>(::read(myFD, buff, len));
    trackError(ret2, true);
    if (ret2 > 0)
    {
      ++myRecvs;
      myBytesRecvd += ret2;
    }
    return ret2;
  }
  trackError(ret, true);
  if (ret > 0)
  {
    ++myRecvs;
    myBytesRecvd += ret;
  }
  return ret;
}

// Asks first whether the socket can take data and returns 0 at once when it is backed up. The
// result may also be less than len, and sending the rest is then up to the caller.
int OvSocket::write(const void *buff, size_t len)
{
  if (myFD == -1)
  {
    OvLog::log(OvLog::Terse, "OvSocket::write: called after socket closed");
    return 0;
  }

  struct pollfd pfd;
  pfd.fd = myFD;
  pfd.events = POLLOUT;
  pfd.revents = 0;
  // A socket in error counts as writable so that the write reports the error
  // instead of the socket looking backed up for ever.
  if (::poll(&pfd, 1, 0) <= 0 || (pfd.revents & (POLLOUT | POLLERR | POLLHUP)) == 0)
    return 0;

  return writeNow(buff, len);
}

// Skips the readiness test of write(), so on a blocking socket it may wait until there is room.
int OvSocket::writeNow(const void *buff, size_t len)
{
  if (myFD == -1)
  {
    OvLog::log(OvLog::Terse, "OvSocket::write: called after socket closed");
    return 0;
  }

  // MSG_NOSIGNAL: a peer that went away must give an error, not SIGPIPE.
  int ret = static_cast<int>(::send(myFD, buff, len, MSG_NOSIGNAL));
  if (ret < 0 && errno == ENOTSOCK)
    ret = static_cast<int>(::write(myFD, buff, len));
  trackError(ret, false);
  if (ret > 0)
  {
    ++mySends;
    myBytesSent += ret;
  }
  return ret;
}

int OvSocket::sendTo(const void *msg, int len) { return sendTo(msg, len, &mySin); }

int OvSocket::sendTo(const void *msg, int len, struct sockaddr_in *sin)
{
  if (sin == nullptr)
    sin = &mySin;
  const int ret = static_cast<int>(
      ::sendto(myFD, msg, static_cast<size_t>(len), MSG_NOSIGNAL,
               reinterpret_cast<struct sockaddr *>(sin), sizeof(*sin)));
  trackError(ret, false);
  if (ret > 0)
  {
    ++mySends;
    myBytesSent += ret;
  }
  return ret;
}

// The sender is copied out even when the call fails, so the result must be tested before sin is
// used. An empty datagram returns 0 and is not counted.
int OvSocket::recvFrom(void *msg, int len, struct sockaddr_in *sin)
{
  struct sockaddr_in from;
  std::memset(&from, 0, sizeof(from));
  socklen_t fromLen = sizeof(from);
  const int ret = static_cast<int>(
      ::recvfrom(myFD, msg, static_cast<size_t>(len), 0,
                 reinterpret_cast<struct sockaddr *>(&from), &fromLen));
  trackError(ret, true);
  if (ret > 0)
  {
    ++myRecvs;
    myBytesRecvd += ret;
  }
  if (sin != nullptr)
    *sin = from;
  return ret;
}

void OvSocket::resetCounters()
{
  mySends = 0;
  myBytesSent = 0;
  myRecvs = 0;
  myBytesRecvd = 0;
}

// ---------------------------------------------------------------------------
// Lines

int OvSocket::writeString(const char *format, ...)
{
  char buf[WRITE_BUFFER_SIZE];
  myWriteStringMutex.lock();

  // Leave room for the two line-end characters and the terminator: a longer
  // text is cut rather than losing its line end.
  va_list ptr;
  va_start(ptr, format);
  std::vsnprintf(buf, sizeof(buf) - 2, format, ptr);
  va_end(ptr);
  // For the text "ok" len goes from 2 to 4 with the line end; the terminator at index 4 is there
  // for the log calls and is not sent.
  size_t len = std::strlen(buf);
  if (myStringWrongEndChars)
  {
    buf[len++] = '\n';
    buf[len++] = '\r';
  }
  else
  {
    buf[len++] = '\r';
    buf[len++] = '\n';
  }
  buf[len] = '\0';

  const int ret = write(buf, len);
  if (ret < 0)
    OvLog::log(OvLog::Normal, "Problem sending (ret %d errno %d) to %s: %s", ret,
               errno, getIpString(), buf);
  else if (ret == 0)
    OvLog::log(OvLog::Normal, "Problem sending (backed up) to %s: %s",
               getIpString(), buf);
  else if (myLogWriteStrings)
    OvLog::log(OvLog::Normal, "Sent to %s: %s", getIpString(), buf);

  myWriteStringMutex.unlock();
  return ret;
}

// Called by readString with the read mutex held. Sends back what lies between myStringPosLast and
// myStringPos: after "a" has been echoed and "b" arrives, the positions are 1 and 2 and just "b"
// goes out. When a line ends, readString has set both positions to 0, so at most the line break is
// sent.
void OvSocket::echoPendingInput()
{
  if (!myStringAutoEcho && !myStringEcho)
    return;

  if (myStringHaveEchoed && myStringGotComplete)
  {
    write("\n\r", 2);
    myStringGotComplete = false;
  }

  if (myStringPosLast == myStringPos)
    return;
  // A peer that sends escape sequences (a terminal program) echoes itself.
  if (myStringAutoEcho && myStringGotEscapeChars)
    return;

  myStringHaveEchoed = true;
  write(&myStringBuf[myStringPosLast],
        static_cast<size_t>(myStringPos - myStringPosLast));
  myStringPosLast = myStringPos;
}

// Collects a line byte by byte, resuming at myStringPos. A finished line is returned without its
// line end; an empty string may also mean that a non-blocking socket has no more data yet, and
// nullptr means a timeout, end of input, an error or a full buffer. The result points into the
// socket's own buffers, so it must not be freed and must be used before the next call.
char *OvSocket::readString(unsigned int msWait)
{
  myReadStringMutex.lock();
  myStringBufEmpty[0] = '\0';

  for (int i = myStringPos; i < LINE_BUFFER_SIZE; ++i)
  {
    const int n = read(&myStringBuf[i], 1, msWait);
    if (n > 0)
    {
      const unsigned char c = static_cast<unsigned char>(myStringBuf[i]);
      if (i == 0 && (c & 0x80) != 0)
        myStringGotEscapeChars = true;

      if (myStringIgnoreReturn && c == '\r')
      {
        // Undoes the loop's increment, so the next byte overwrites the dropped return and the line
        // has no gap.
        --i;
        continue;
      }

      // Either character ends a line. For "ab\r\n" one call returns "ab" and the next finds "\n"
      // at index 0 and returns an empty line, unless myStringIgnoreReturn has dropped the return.
      if (c == '\n' || c == '\r')
      {
        if (i != 0)
          myStringGotComplete = true;
        myStringBuf[i] = '\0';
        myStringPos = 0;
        myStringPosLast = 0;

        // Skip a leading run of escape sequences: bytes with the high bit
        // set and the option byte that follows each of them.
        int start = 0;
        if ((static_cast<unsigned char>(myStringBuf[0]) & 0x80) != 0)
        {
          bool previousHigh = false;
          // With the bytes 0xFF 0xFB 0x01 'h' 'i' the first two are skipped for their high bit and
          // the third because it follows one; 'h' then stops the loop at start 3 and the caller
          // gets "hi".
          while (start < i)
          {
            const bool high =
                (static_cast<unsigned char>(myStringBuf[start]) & 0x80) != 0;
            if (!high && !previousHigh)
              break;
            previousHigh = high;
            ++start;
          }
        }

        echoPendingInput();
        myLastStringReadTime.setToNow();
        myReadStringMutex.unlock();
        return &myStringBuf[start];
      }
      continue;
    }

    if (n == 0)
    {
      // Keeps the bytes read so far, so a later call goes on with the same line and
      // comparePartialLine can look at it.
      myStringPos = i;
      myStringBuf[i] = '\0';
      myReadStringMutex.unlock();
      return nullptr;
    }

    if (isWouldBlock(errno))
    {
      myStringPos = i;
      myStringBuf[i] = '\0';
      echoPendingInput();
      myReadStringMutex.unlock();
      return myStringBufEmpty;
    }

    printSystemError("Error in reading from network");
    myStringPos = i;
    myStringBuf[i] = '\0';
    myReadStringMutex.unlock();
    return nullptr;
  }

  // The buffer is full without a line end. It is kept as it is, so every
  // later call lands here too until the owner clears the partial line.
  myStringPos = LINE_BUFFER_SIZE;
  myStringBuf[LINE_BUFFER_SIZE] = '\0';
  OvLog::log(OvLog::Normal,
             "Some trouble in OvSocket::readString to %s (cannot fit string "
             "into buffer?)",
             getIpString());
  // Takes the write mutex while the read mutex is held. Code holding the write mutex must
  // therefore not wait for the read mutex, or the two threads could block each other.
  writeString("String too long");
  myReadStringMutex.unlock();
  return nullptr;
}

void OvSocket::clearPartialLine()
{
  myReadStringMutex.lock();
  myStringPos = 0;
  myStringPosLast = 0;
  myStringBuf[0] = '\0';
  myReadStringMutex.unlock();
}

int OvSocket::comparePartialLine(const char *text)
{
  myReadStringMutex.lock();
  // After a finished line myStringPos is 0, so this also cuts the text readString returned from
  // the start of the buffer; be done with that line first.
  myStringBuf[myStringPos] = '\0';
  // Compares only the length of text, so the result is 0 when the partial line begins with it:
  // "GET" matches "GET /a" but not "GE".
  const int ret = std::strncmp(text, myStringBuf, std::strlen(text));
  myReadStringMutex.unlock();
  return ret;
}

// ---------------------------------------------------------------------------
// Addresses and names

bool OvSocket::getSockName()
{
  clearError();
  if (myFD < 0)
  {
    setError(ERR_NETWORK, "Trying to get socket name on an unopened socket");
    std::printf("%s\n", myErrorStr.c_str());
    return false;
  }
  // Overwrites mySin with the local address, so on a connected socket the stored peer is lost and
  // a sendTo without an address no longer goes there.
  socklen_t len = sizeof(mySin);
  if (::getsockname(myFD, reinterpret_cast<struct sockaddr *>(&mySin), &len) != 0)
  {
    setError(ERR_NETWORK, "Error getting socket name");
    printSystemError(myErrorStr.c_str());
    return false;
  }
  return true;
}

void OvSocket::setIpStringFromAddress()
{
  // The address is kept in network byte order, so its bytes in memory are already in the order
  // they are printed, whatever the machine.
  const unsigned char *bytes =
      reinterpret_cast<const unsigned char *>(&mySin.sin_addr.s_addr);
  std::snprintf(myRawIp, sizeof(myRawIp), "%d.%d.%d.%d", bytes[0], bytes[1],
                bytes[2], bytes[3]);
  myIpString = myRawIp;
}

// Asks for IPv4 only and takes the first match. The address is zeroed up front, so a failed lookup
// leaves zeros and no old value. The result list is freed on each way out, after the address has
// been copied from it.
bool OvSocket::lookupHostAddress(const char *host, struct in_addr *addr)
{
  if (addr == nullptr)
    return false;
  std::memset(addr, 0, sizeof(*addr));
  if (host == nullptr)
    return false;

  struct addrinfo hints;
  std::memset(&hints, 0, sizeof(hints));
  hints.ai_family = AF_INET;
  struct addrinfo *result = nullptr;
  const int ret = ::getaddrinfo(host, nullptr, &hints, &result);
  if (ret != 0 || result == nullptr)
  {
    std::fprintf(stderr, "gethostbyname: %s\n",
                 ret == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(ret));
    if (result != nullptr)
      ::freeaddrinfo(result);
    return false;
  }
  for (struct addrinfo *ai = result; ai != nullptr; ai = ai->ai_next)
  {
    if (ai->ai_family == AF_INET && ai->ai_addr != nullptr)
    {
      *addr = reinterpret_cast<struct sockaddr_in *>(ai->ai_addr)->sin_addr;
      ::freeaddrinfo(result);
      return true;
    }
  }
  ::freeaddrinfo(result);
  return false;
}

// Returns true in every case, so the result says nothing about whether a name was found.
// NI_NAMEREQD makes an address without a name fail, and the buffer then gets the dotted number;
// with a null argument or no room nothing is written.
bool OvSocket::lookupHostName(const struct in_addr *addr, char *buff,
                              size_t buffLen)
{
  if (addr == nullptr || buff == nullptr || buffLen == 0)
    return true;
  struct sockaddr_in sin;
  std::memset(&sin, 0, sizeof(sin));
  sin.sin_family = AF_INET;
  sin.sin_addr = *addr;
  if (::getnameinfo(reinterpret_cast<struct sockaddr *>(&sin), sizeof(sin), buff,
                    static_cast<socklen_t>(buffLen), nullptr, 0, NI_NAMEREQD) != 0)
    addressToText(addr, buff, buffLen);
  return true;
}

std::string OvSocket::getThisHostName()
{
  char localhost[65] = {0};
  if (::gethostname(localhost, getMaxHostNameLength()) != 0)
    return std::string();
  localhost[sizeof(localhost) - 1] = '\0';
  return localhost;
}

void OvSocket::addressToText(const struct in_addr *addr, char *buff,
                             size_t buffLen)
{
  if (addr == nullptr || buff == nullptr || buffLen == 0)
    return;
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(&addr->s_addr);
  std::snprintf(buff, buffLen, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2],
                bytes[3]);
}

unsigned short OvSocket::hostToNetOrder(int value)
{
  // The cast keeps the low 16 bits, so a port out of range wraps instead of failing: 65616 becomes
  // 80.
  return htons(static_cast<unsigned short>(value));
}

unsigned short OvSocket::netToHostOrder(int value)
{
  return ntohs(static_cast<unsigned short>(value));
}
