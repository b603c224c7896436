#ifndef OVSOCKET_H
#define OVSOCKET_H

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "OvMutex.h"
#include "OvTime.h"

class OvFunctor;

/// One IPv4 socket of the operating system, TCP or UDP.
///
/// A socket is made as a client that connects (connect, or create followed by
/// connectTo), as a server that listens and accepts (open, accept), or as a
/// datagram endpoint bound to a free port (create, findValidPort). It keeps
/// the last error as a code and a text, counts what passes through it, and
/// offers a line interface (writeString, readString) with optional echo for
/// terminal-style peers.
///
/// Nothing here throws: opening operations return false and leave the error
/// code and text; byte operations return what the system returned. The failed
/// system call is also printed to standard error through perror.
///
/// The byte operations take no lock: an owner that uses one socket from
/// several threads orders them itself. Line reading and line writing each
/// have their own lock, so one thread may read lines while another writes.
class OvSocket
{
public:
  enum Type
  {
    UDP = 0,
    TCP = 1,
    UNKNOWN = 2
  };

  enum Error
  {
    ERR_NONE = 0,
    ERR_NETWORK = 1,
    ERR_OWN_HOST = 2,
    ERR_NO_ROUTE = 3,
    ERR_REFUSED = 4,
    ERR_LOOKUP = 5
  };

  /// Capacity of the line buffer of readString.
  static const int LINE_BUFFER_SIZE = 1100;
  /// Capacity of the format buffer of writeString.
  static const int WRITE_BUFFER_SIZE = 1200;

  OvSocket();
  /// Connects at once (see connect), with no local address.
  OvSocket(const char *host, int port, Type type);
  /// Opens at once on every local address (see open).
  OvSocket(int port, bool closeDescriptor, Type type);
  /// Closes the socket.
  ~OvSocket();

  OvSocket(const OvSocket &) = delete;
  OvSocket &operator=(const OvSocket &) = delete;

  /// Start and end hooks of the library; nothing to do on this platform.
  static bool init();
  static void shutdown();

  // Opening ---------------------------------------------------------------

  /// Connects to host (null for this machine) and port, bound first to
  /// openOnIP when one is given. Blocks until the connect completes.
  bool connect(const char *host, int port, Type type = TCP,
               const char *openOnIP = nullptr);
  /// Starts a TCP connect that does not wait: the socket is non-blocking
  /// from the start. True when the connect completed (isPending false) or
  /// is under way (isPending true; finishConnect tells how it ends); false,
  /// with the error set as by connect, when it failed at once.
  bool connectNonBlocking(const char *host, int port, const char *openOnIP,
                          bool *isPending);
  /// Whether a connect under way has ended, without waiting: 1 connected,
  /// 0 still under way, -1 failed (error set and the socket closed).
  int finishConnect();
  /// A listening TCP socket or a bound UDP socket on port, on openOnIP or on
  /// every local address.
  bool open(int port, Type type, const char *openOnIP = nullptr);
  /// An unbound socket of the type; reads its address.
  bool create(Type type);
  /// Binds a created socket to the first port from startPort up (below
  /// 65000) that can be bound. False when none could be bound.
  bool findValidPort(int startPort, const char *openOnIP = nullptr);
  /// Connects a created socket to host (null for this machine) and port.
  bool connectTo(const char *host, int port);
  /// Connects a created socket to the address.
  bool connectTo(struct sockaddr_in *sin);
  /// Accepts one pending connection into sock. On a non-blocking socket with
  /// nothing pending the result is true and sock's descriptor is -1.
  bool accept(OvSocket *sock);
  /// Takes a descriptor opened elsewhere; the type becomes UNKNOWN.
  bool adoptDescriptor(int fd, bool closeDescriptor);
  /// Takes the other socket's descriptor, address record, type and address
  /// texts; from then on this socket closes the descriptor, the other no
  /// longer does.
  bool takeOver(OvSocket *other);
  /// Runs the close callback, closes the descriptor when this socket owns it
  /// and forgets it. True at once when there is no descriptor.
  bool close();
  /// Reads and drops what has arrived and was not read, without waiting
  /// (bounded, for a peer that keeps on sending). A TCP socket closed with
  /// data unread is reset rather than closed, and the reset drops what it
  /// still had to send, such as a goodbye written just before: a connection
  /// that ends with a last word calls this before close().
  void discardUnread();

  // Options -------------------------------------------------------------------

  /// Lingers that many seconds on close; 0 switches lingering off.
  bool setLinger(int seconds);
  bool setBroadcast();
  bool setReuseAddress();
  bool setNonBlock();
  /// TCP no-delay on or off; false for any socket that is not TCP.
  bool setNoDelay(bool flag);

  // Data ------------------------------------------------------------------

  /// Receives once, after waiting up to msWait for data when msWait is above
  /// 0 (0 when nothing came in time). Returns the system's result.
  int read(void *buff, size_t len, unsigned int msWait = 0);
  /// Writes once when the socket can take data now; 0 when it cannot.
  int write(const void *buff, size_t len);
  /// Writes once without asking first whether the socket can take data, so
  /// one system call instead of two: meant for a non-blocking socket, where
  /// a write the socket cannot take fails with EAGAIN (-1) instead of 0.
  /// Counts and tracks errors as write does.
  int writeNow(const void *buff, size_t len);
  /// A datagram to the socket's own address record.
  int sendTo(const void *msg, int len);
  /// A datagram to sin.
  int sendTo(const void *msg, int len, struct sockaddr_in *sin);
  /// Receives one datagram; sin receives the sender's address.
  int recvFrom(void *msg, int len, struct sockaddr_in *sin);

  int getSendCount() const { return mySends; }
  int getSendByteCount() const { return myBytesSent; }
  int getReceiveCount() const { return myRecvs; }
  int getReceiveByteCount() const { return myBytesRecvd; }
  void resetCounters();

  // Lines -----------------------------------------------------------------

  /// Formats a line, adds the line end and writes it. Returns the result of
  /// write.
  int writeString(const char *format, ...) __attribute__((format(printf, 2, 3)));
  /// The next complete line (valid until the next call), the empty line when
  /// a non-blocking socket has nothing more yet, or null when nothing came in
  /// time, the peer closed, or reading failed.
  char *readString(unsigned int msWait = 0);
  /// Forgets the partial line.
  void clearPartialLine();
  /// Compares text with the same number of leading characters of the partial
  /// line; 0 when the partial line begins with text.
  int comparePartialLine(const char *text);

  // Addresses and names -------------------------------------------------------

  int getFD() const { return myFD; }
  Type getType() const { return myType; }
  int getError() const { return myError; }
  const char *getErrorStr() const { return myErrorStr.c_str(); }
  /// The system's error number (errno) of the last failed opening call, 0
  /// after a success; EMFILE or ENFILE tell that no descriptor was left.
  int getSystemError() const { return mySystemError; }
  /// Text form of the address this socket talks to (or is bound to).
  const char *getIpString() const { return myIpString.c_str(); }
  /// IPv4 address of the address record (network order).
  struct in_addr getAddress() const { return mySin.sin_addr; }
  /// Port of the address record, network byte order.
  unsigned short getAddressPort() const { return mySin.sin_port; }
  /// The address record itself (family, port and address).
  struct sockaddr_in *getSockAddrIn() { return &mySin; }
  bool isNonBlocking() const { return myNonBlocking; }

  /// Reads the socket's own address into the address record.
  bool getSockName();
  /// Dotted text of the address record into the address texts.
  void setIpStringFromAddress();

  /// Called by close before the descriptor is closed; not owned.
  void setCloseCallback(OvFunctor *functor) { myCloseFunctor = functor; }
  OvFunctor *getCloseCallback() const { return myCloseFunctor; }

  // Owner's switches ----------------------------------------------------------

  void setCloseDescriptor(bool closeDescriptor) { myCloseFD = closeDescriptor; }
  bool getCloseDescriptor() const { return myCloseFD; }
  void setLogWrittenLines(bool log) { myLogWriteStrings = log; }
  bool getLogWrittenLines() const { return myLogWriteStrings; }
  void setAutoEcho(bool autoEcho) { myStringAutoEcho = autoEcho; }
  bool getAutoEcho() const { return myStringAutoEcho; }
  void setEcho(bool echo) { myStringEcho = echo; }
  bool getEcho() const { return myStringEcho; }
  void setIgnoreCarriageReturns(bool ignore) { myStringIgnoreReturn = ignore; }
  bool getIgnoreCarriageReturns() const { return myStringIgnoreReturn; }
  void setLineEndReversed(bool reversed) { myStringWrongEndChars = reversed; }
  bool getLineEndReversed() const { return myStringWrongEndChars; }
  void setErrorTracking(bool tracking) { myErrorTracking = tracking; }
  bool getErrorTracking() const { return myErrorTracking; }
  bool getBadWrite() const { return myBadWrite; }
  bool getBadRead() const { return myBadRead; }
  /// When the last complete line was read (the construction time before).
  OvTime getLastLineReadTime() const { return myLastStringReadTime; }

  // Static helpers ------------------------------------------------------------

  /// First IPv4 address of host; false (address zeroed) when it has none.
  static bool lookupHostAddress(const char *host, struct in_addr *addr);
  /// Name of the host at addr, or its dotted text when it has none.
  static bool lookupHostName(const struct in_addr *addr, char *buff,
                             size_t buffLen);
  /// This machine's name, empty when it cannot be learnt.
  static std::string getThisHostName();
  /// Dotted text of addr into buff.
  static void addressToText(const struct in_addr *addr, char *buff,
                            size_t buffLen);
  static size_t getMaxHostNameLength() { return 64; }
  static unsigned short hostToNetOrder(int value);
  static unsigned short netToHostOrder(int value);

protected:
  void clearError();
  void setError(int code, const char *text);
  /// Fills mySin with the host's address (this machine when host is null)
  /// and port. setOwnHostCode: a failure to learn this machine's name sets
  /// ERR_OWN_HOST as well as the error text.
  bool setHostAddress(const char *host, int port, bool setOwnHostCode);
  /// Sets a SOL_SOCKET option; on failure records errorText as the error.
  bool setSocketOption(int name, const void *value, socklen_t length,
                       const char *errorText);
  /// Makes a stream or datagram socket for the type; UNKNOWN makes none.
  bool makeSocket(Type type, bool setCode);
  /// connect and connectNonBlocking; isPending may be null when waiting.
  bool openConnect(const char *host, int port, Type type, const char *openOnIP,
                   bool *isPending);
  /// Records why a connect failed (the system error err) and closes.
  void failConnect(int err);
  /// Writes what arrived since the last echo, when echo applies.
  void echoPendingInput();
  /// Updates the bad-read or bad-write flag after a negative result.
  void trackError(int result, bool isRead);

  Type myType;
  int myError;
  std::string myErrorStr;
  int mySystemError;
  bool myCloseFD;
  int myFD;
  bool myNonBlocking;
  struct sockaddr_in mySin;

  bool myLogWriteStrings;
  OvMutex myReadStringMutex;
  OvMutex myWriteStringMutex;
  bool myStringAutoEcho;
  bool myStringEcho;
  bool myStringIgnoreReturn;
  bool myStringWrongEndChars;
  // One more than the line capacity for the end mark after a full buffer.
  char myStringBuf[LINE_BUFFER_SIZE + 1];
  int myStringPos;
  char myStringBufEmpty[1];
  int myStringPosLast;
  std::string myIpString;
  char myRawIp[128];
  OvTime myLastStringReadTime;
  bool myStringGotEscapeChars;
  bool myStringGotComplete;
  bool myStringHaveEchoed;

  int mySends;
  int myBytesSent;
  int myRecvs;
  int myBytesRecvd;

  bool myBadWrite;
  bool myBadRead;
  bool myErrorTracking;

  OvFunctor *myCloseFunctor;
};

#endif // OVSOCKET_H
