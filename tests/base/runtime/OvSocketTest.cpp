#include "OvSocket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "OvFunctor.h"
#include "OvTime.h"
#include "WaitFor.h"

namespace
{


int localPort(OvSocket &sock)
{
  EXPECT_TRUE(sock.getSockName());
  return ntohs(sock.getAddressPort());
}

// A listening socket, a client connected to it and the accepted server end.
struct TcpPair
{
  OvSocket listener;
  OvSocket client;
  OvSocket server;
  int port = 0;

  bool make()
  {
    if (!listener.open(0, OvSocket::TCP, "127.0.0.1"))
      return false;
    port = localPort(listener);
    if (!client.connect("127.0.0.1", port, OvSocket::TCP))
      return false;
    return listener.accept(&server) && server.getFD() >= 0;
  }
};

// Reads from a socket until want bytes came or the deadline passed.
std::string readBytes(OvSocket &sock, size_t want, int ms = 5000)
{
  std::string got;
  char buf[4096];
  OvTime start;
  while (got.size() < want && start.elapsedMsec() < ms)
  {
    size_t len = want - got.size();
    if (len > sizeof(buf))
      len = sizeof(buf);
    const int n = sock.read(buf, len, 50);
    if (n > 0)
      got.append(buf, static_cast<size_t>(n));
    else if (n < 0 && errno != EAGAIN)
      break;
  }
  return got;
}

// Shrinks the kernel buffers so that a few writes fill the connection.
void shrinkBuffers(OvSocket &sender, OvSocket &receiver)
{
  int size = 4096;
  setsockopt(sender.getFD(), SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
  setsockopt(receiver.getFD(), SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
}

// Writes until the socket takes nothing more; returns the bytes written.
long fillSocket(OvSocket &sock)
{
  static char junk[8192];
  long total = 0;
  OvTime start;
  while (start.elapsedMsec() < 10000)
  {
    const int n = sock.write(junk, sizeof(junk));
    if (n <= 0)
      break;
    total += n;
  }
  return total;
}

class CountingCallback
{
public:
  void call() { ++count; }
  int count = 0;
};

} // namespace

TEST(OvSocketTest, DefaultSocketIsClosedAndClosingItLogsNothing)
{
  LogCapture capture;
  OvSocket sock;
  EXPECT_EQ(-1, sock.getFD());
  EXPECT_EQ(OvSocket::UNKNOWN, sock.getType());
  EXPECT_EQ(OvSocket::ERR_NONE, sock.getError());
  EXPECT_STREQ("", sock.getErrorStr());
  EXPECT_TRUE(sock.close());
  EXPECT_TRUE(capture.lines().empty());
}

TEST(OvSocketTest, ConnectAcceptAndExchangeBytesOverLoopback)
{
  TcpPair pair;
  ASSERT_TRUE(pair.make());
  EXPECT_EQ(OvSocket::TCP, pair.client.getType());
  EXPECT_EQ(OvSocket::TCP, pair.server.getType());
  EXPECT_STREQ("127.0.0.1", pair.client.getIpString());
  EXPECT_STREQ("127.0.0.1", pair.server.getIpString());
  EXPECT_EQ(pair.port, ntohs(pair.client.getAddressPort()));
  EXPECT_EQ(htonl(INADDR_LOOPBACK), pair.client.getAddress().s_addr);

  EXPECT_EQ(5, pair.client.write("hello", 5));
  EXPECT_EQ("hello", readBytes(pair.server, 5));
  EXPECT_EQ(1, pair.client.getSendCount());
  EXPECT_EQ(5, pair.client.getSendByteCount());
  EXPECT_GE(pair.server.getReceiveCount(), 1);
  EXPECT_EQ(5, pair.server.getReceiveByteCount());

  pair.client.resetCounters();
  pair.server.resetCounters();
  EXPECT_EQ(0, pair.client.getSendCount());
  EXPECT_EQ(0, pair.client.getSendByteCount());
  EXPECT_EQ(0, pair.server.getReceiveCount());
  EXPECT_EQ(0, pair.server.getReceiveByteCount());
}

// A socket closed with the peer's data unread is reset, and the reset drops
// what the socket still had to send; once the unread data is dropped the
// close is an orderly one: the peer reads the last word, then the end.
TEST(OvSocketTest, DiscardingTheUnreadBeforeACloseMakesItAnOrderlyCloseNotAReset)
{
  for (const bool discard : {true, false})
  {
    SCOPED_TRACE(discard ? "unread data discarded" : "unread data left");
    TcpPair pair;
    ASSERT_TRUE(pair.make());
    const std::string unread(3000, 'u');
    ASSERT_EQ(::send(pair.client.getFD(), unread.data(), unread.size(), 0), static_cast<ssize_t>(unread.size()));
    ASSERT_TRUE(waitFor([&pair] {
      char byte;
      return ::recv(pair.server.getFD(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
    }));
    ASSERT_EQ(::send(pair.server.getFD(), "bye", 3, 0), 3);
    if (discard)
      pair.server.discardUnread();
    pair.server.close();

    std::string got;
    char buf[64];
    ssize_t n = 0;
    errno = 0;
    while ((n = ::recv(pair.client.getFD(), buf, sizeof(buf), 0)) > 0)
      got.append(buf, static_cast<size_t>(n));
    if (discard)
    {
      EXPECT_EQ(got, "bye");
      EXPECT_EQ(n, 0) << "reset: " << std::strerror(errno);
    }
    else
    {
      EXPECT_EQ(n, -1);
      EXPECT_EQ(errno, ECONNRESET);
    }
  }
}

TEST(OvSocketTest, ConnectToPortWithoutListenerIsRefused)
{
  // A bound socket that never listens refuses connections, and keeps the
  // port ours so no parallel test can take it meanwhile.
  OvSocket bound;
  ASSERT_TRUE(bound.create(OvSocket::TCP));
  ASSERT_TRUE(bound.findValidPort(20000, "127.0.0.1"));
  const int port = localPort(bound);

  OvSocket sock;
  EXPECT_FALSE(sock.connect("127.0.0.1", port, OvSocket::TCP));
  EXPECT_EQ(OvSocket::ERR_REFUSED, sock.getError());
  EXPECT_STREQ("Failure to connect socket; Connection refused", sock.getErrorStr());
  EXPECT_EQ(-1, sock.getFD());
}

TEST(OvSocketTest, ConnectToUnknownHostFailsWithoutErrorCode)
{
  OvSocket sock;
  EXPECT_FALSE(sock.connect("no-such-host.invalid", 7272, OvSocket::TCP));
  EXPECT_EQ(OvSocket::ERR_NONE, sock.getError());
  EXPECT_STREQ("", sock.getErrorStr());
  EXPECT_EQ(-1, sock.getFD());
}

TEST(OvSocketTest, ConnectBoundToUnknownLocalAddressIsLookupError)
{
  TcpPair pair;
  ASSERT_TRUE(pair.listener.open(0, OvSocket::TCP, "127.0.0.1"));
  const int port = localPort(pair.listener);
  LogCapture capture;
  OvSocket sock;
  EXPECT_FALSE(sock.connect("127.0.0.1", port, OvSocket::TCP, "no-such-host.invalid"));
  EXPECT_EQ(OvSocket::ERR_LOOKUP, sock.getError());
  EXPECT_STREQ("Name lookup failed", sock.getErrorStr());
  EXPECT_TRUE(capture.contains("Couldn't find ip of no-such-host.invalid to open on"));
  EXPECT_EQ(-1, sock.getFD());
}

TEST(OvSocketTest, ConnectBoundToLocalAddress)
{
  OvSocket listener;
  ASSERT_TRUE(listener.open(0, OvSocket::TCP, "127.0.0.1"));
  OvSocket sock;
  ASSERT_TRUE(sock.connect("127.0.0.1", localPort(listener), OvSocket::TCP, "127.0.0.1"));
  OvSocket server;
  ASSERT_TRUE(listener.accept(&server));
  EXPECT_GE(server.getFD(), 0);
}

TEST(OvSocketTest, OpenOnPortInUseFailsWithBindText)
{
  OvSocket first;
  ASSERT_TRUE(first.open(0, OvSocket::TCP, "127.0.0.1"));
  const int port = localPort(first);

  OvSocket second;
  EXPECT_FALSE(second.open(port, OvSocket::TCP, "127.0.0.1"));
  EXPECT_EQ(OvSocket::ERR_NETWORK, second.getError());
  EXPECT_EQ("Failure to bind socket to port " + std::to_string(port),
            std::string(second.getErrorStr()));
  EXPECT_EQ(-1, second.getFD());
}

TEST(OvSocketTest, OpenOnUnknownLocalAddressIsLookupError)
{
  LogCapture capture;
  OvSocket sock;
  EXPECT_FALSE(sock.open(0, OvSocket::UDP, "no-such-host.invalid"));
  EXPECT_EQ(OvSocket::ERR_LOOKUP, sock.getError());
  EXPECT_STREQ("Name lookup failed", sock.getErrorStr());
  EXPECT_TRUE(capture.contains("Couldn't find ip of no-such-host.invalid to open on"));
}

TEST(OvSocketTest, ReadWaitsForItsTimeOnSilentSocket)
{
  TcpPair pair;
  ASSERT_TRUE(pair.make());
  char buf[16];
  // The wait's own time-out on this thread's monotonic clock: a loaded
  // machine only lengthens it.
  OvTime start;
  EXPECT_EQ(0, pair.server.read(buf, sizeof(buf), 50));
  EXPECT_GE(start.elapsedMsec(), 45);

  ASSERT_TRUE(pair.server.setNonBlock());
  EXPECT_TRUE(pair.server.isNonBlocking());
  errno = 0;
  EXPECT_EQ(-1, pair.server.read(buf, sizeof(buf), 0));
  EXPECT_EQ(EAGAIN, errno);
  EXPECT_EQ(0, pair.server.getReceiveCount());
}

TEST(OvSocketTest, ReadReturnsZeroWhenPeerCloses)
{
  TcpPair pair;
  ASSERT_TRUE(pair.make());
  pair.client.close();
  char buf[16];
  EXPECT_EQ(0, pair.server.read(buf, sizeof(buf), 1000));
}

TEST(OvSocketTest, ReadAndWriteOnClosedSocketLogAndReturnZero)
{
  LogCapture capture;
  OvSocket sock;
  char buf[4] = {0};
  EXPECT_EQ(0, sock.read(buf, sizeof(buf), 0));
  EXPECT_EQ(0, sock.write(buf, sizeof(buf)));
  EXPECT_TRUE(capture.contains("OvSocket::read: called after socket closed"));
  EXPECT_TRUE(capture.contains("OvSocket::write: called after socket closed"));
}

TEST(OvSocketTest, WriteOnFullSocketReturnsZeroWithoutBlocking)
{
  TcpPair pair;
  ASSERT_TRUE(pair.make());
  shrinkBuffers(pair.client, pair.server);
  ASSERT_TRUE(pair.client.setNonBlock());
  const long written = fillSocket(pair.client);
  EXPECT_GT(written, 0);

  // Nothing drains the peer: a write that waited for room would never
  // return.
  char byte = 'x';
  EXPECT_EQ(0, pair.client.write(&byte, 1));

  // Draining the peer makes room again.
  readBytes(pair.server, static_cast<size_t>(written));
  EXPECT_TRUE(waitFor([&] { return pair.client.write(&byte, 1) == 1; }));
}

// writeNow skips the readiness question: a full non-blocking socket says
// EAGAIN instead of 0, and only bytes taken are counted.
TEST(OvSocketTest, WriteNowOnFullSocketFailsWithEagainAndCountsWhatWent)
{
  TcpPair pair;
  ASSERT_TRUE(pair.make());
  shrinkBuffers(pair.client, pair.server);
  ASSERT_TRUE(pair.client.setNonBlock());
  pair.client.setErrorTracking(true);
  EXPECT_EQ(3, pair.client.writeNow("abc", 3));
  EXPECT_EQ(1, pair.client.getSendCount());
  EXPECT_EQ(3, pair.client.getSendByteCount());
  const long written = fillSocket(pair.client) + 3;

  const int sends = pair.client.getSendCount();
  const int bytes = pair.client.getSendByteCount();
  char byte = 'x';
  errno = 0;
  EXPECT_EQ(-1, pair.client.writeNow(&byte, 1));
  EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << errno;
  EXPECT_EQ(sends, pair.client.getSendCount());
  EXPECT_EQ(bytes, pair.client.getSendByteCount());
  EXPECT_FALSE(pair.client.getBadWrite());

  readBytes(pair.server, static_cast<size_t>(written));
  EXPECT_TRUE(waitFor([&] { return pair.client.writeNow(&byte, 1) == 1; }));

  OvSocket closed;
  LogCapture capture(OvLog::Terse);
  EXPECT_EQ(0, closed.writeNow(&byte, 1));
  EXPECT_TRUE(capture.contains("OvSocket::write: called after socket closed"));
}

TEST(OvSocketTest, ErrorTrackingFlagsFailedWriteButNotWouldBlock)
{
  TcpPair pair;
  ASSERT_TRUE(pair.make());
  pair.server.setErrorTracking(true);
  ASSERT_TRUE(pair.server.setNonBlock());
  char buf[8];
  EXPECT_EQ(-1, pair.server.read(buf, sizeof(buf), 0));
  EXPECT_FALSE(pair.server.getBadRead());

  pair.client.setErrorTracking(true);
  pair.server.setLinger(0);
  struct linger lin = {1, 0};
  setsockopt(pair.server.getFD(), SOL_SOCKET, SO_LINGER, &lin, sizeof(lin));
  pair.server.close(); // reset: the client's next writes fail
  EXPECT_TRUE(waitFor([&] {
    pair.client.write("abc", 3);
    return pair.client.getBadWrite();
  }));
  EXPECT_FALSE(pair.client.getBadRead());
}

TEST(OvSocketTest, NonBlockingAcceptWithNothingPendingSucceedsWithoutDescriptor)
{
  OvSocket listener;
  ASSERT_TRUE(listener.open(0, OvSocket::TCP, "127.0.0.1"));
  ASSERT_TRUE(listener.setNonBlock());
  OvSocket accepted;
  EXPECT_TRUE(listener.accept(&accepted));
  EXPECT_EQ(-1, accepted.getFD());
  EXPECT_EQ(OvSocket::ERR_NONE, listener.getError());
}

TEST(OvSocketTest, AcceptOnUnopenedSocketFails)
{
  OvSocket listener;
  OvSocket accepted;
  EXPECT_FALSE(listener.accept(&accepted));
  EXPECT_EQ(OvSocket::ERR_REFUSED, listener.getError());
  EXPECT_STREQ("Failed to accept on socket", listener.getErrorStr());
}

TEST(OvSocketTest, CreateReadsAddressAndConnectToConnects)
{
  OvSocket listener;
  ASSERT_TRUE(listener.open(0, OvSocket::TCP, "127.0.0.1"));
  const int port = localPort(listener);

  OvSocket sock;
  ASSERT_TRUE(sock.create(OvSocket::TCP));
  EXPECT_EQ(OvSocket::TCP, sock.getType());
  EXPECT_GE(sock.getFD(), 0);
  ASSERT_TRUE(sock.connectTo("127.0.0.1", port));
  EXPECT_STREQ("127.0.0.1", sock.getIpString());
  OvSocket server;
  ASSERT_TRUE(listener.accept(&server));
  EXPECT_EQ(3, sock.write("abc", 3));
  EXPECT_EQ("abc", readBytes(server, 3));
}

TEST(OvSocketTest, ConnectToFailures)
{
  OvSocket unopened;
  EXPECT_FALSE(unopened.connectTo("127.0.0.1", 1));
  EXPECT_STREQ("", unopened.getErrorStr());

  OvSocket bound;
  ASSERT_TRUE(bound.create(OvSocket::TCP));
  ASSERT_TRUE(bound.findValidPort(21000, "127.0.0.1"));
  OvSocket sock;
  ASSERT_TRUE(sock.create(OvSocket::TCP));
  EXPECT_FALSE(sock.connectTo("127.0.0.1", localPort(bound)));
  EXPECT_EQ(OvSocket::ERR_REFUSED, sock.getError());
  EXPECT_STREQ("Failure to connect socket", sock.getErrorStr());
}

TEST(OvSocketTest, GetSockNameOnUnopenedSocket)
{
  OvSocket sock;
  EXPECT_FALSE(sock.getSockName());
  EXPECT_EQ(OvSocket::ERR_NETWORK, sock.getError());
  EXPECT_STREQ("Trying to get socket name on an unopened socket", sock.getErrorStr());
}

TEST(OvSocketTest, FindValidPortSkipsPortInUse)
{
  OvSocket taken;
  ASSERT_TRUE(taken.create(OvSocket::UDP));
  ASSERT_TRUE(taken.findValidPort(30000, "127.0.0.1"));
  const int takenPort = localPort(taken);

  OvSocket sock;
  ASSERT_TRUE(sock.create(OvSocket::UDP));
  ASSERT_TRUE(sock.findValidPort(takenPort, "127.0.0.1"));
  const int port = localPort(sock);
  EXPECT_GT(port, takenPort);
  EXPECT_LT(port, 65000);
  EXPECT_EQ(OvSocket::UDP, sock.getType());
}

// Success must mean that a port really is bound.
TEST(OvSocketTest, FindValidPortFailsWhenNothingIsBound)
{
  LogCapture capture;
  OvSocket unopened;
  EXPECT_FALSE(unopened.findValidPort(10000));
  EXPECT_NE(OvSocket::ERR_NONE, unopened.getError());

  OvSocket sock;
  ASSERT_TRUE(sock.create(OvSocket::UDP));
  EXPECT_FALSE(sock.findValidPort(65000));
  EXPECT_NE(OvSocket::ERR_NONE, sock.getError());
  EXPECT_TRUE(capture.contains("OvSocket::findValidPort"));

  // The last port below the limit, when taken, leaves nothing to bind.
  OvSocket last;
  ASSERT_TRUE(last.create(OvSocket::UDP));
  if (!last.findValidPort(64999, "127.0.0.1"))
    GTEST_SKIP() << "port 64999 is in use here";
  OvSocket other;
  ASSERT_TRUE(other.create(OvSocket::UDP));
  EXPECT_FALSE(other.findValidPort(64999, "127.0.0.1"));

  // A second findValidPort on a bound socket cannot bind it again.
  EXPECT_FALSE(last.findValidPort(30000, "127.0.0.1"));
}

TEST(OvSocketTest, FindValidPortWithUnknownAddressFails)
{
  LogCapture capture;
  OvSocket sock;
  ASSERT_TRUE(sock.create(OvSocket::UDP));
  EXPECT_FALSE(sock.findValidPort(30000, "no-such-host.invalid"));
  EXPECT_TRUE(capture.contains("Couldn't find ip of no-such-host.invalid to open udp on"));
}

TEST(OvSocketTest, UdpDatagramsCarrySenderAddress)
{
  OvSocket a;
  OvSocket b;
  ASSERT_TRUE(a.create(OvSocket::UDP));
  ASSERT_TRUE(a.findValidPort(30000, "127.0.0.1"));
  ASSERT_TRUE(b.create(OvSocket::UDP));
  ASSERT_TRUE(b.findValidPort(30000, "127.0.0.1"));
  ASSERT_TRUE(a.getSockName());
  ASSERT_TRUE(b.getSockName());

  struct sockaddr_in to = *b.getSockAddrIn();
  EXPECT_EQ(4, a.sendTo("ping", 4, &to));
  EXPECT_EQ(1, a.getSendCount());
  EXPECT_EQ(4, a.getSendByteCount());

  char buf[16];
  struct sockaddr_in from;
  ASSERT_TRUE(b.setNonBlock());
  int n = -1;
  ASSERT_TRUE(waitFor([&] { return (n = b.recvFrom(buf, sizeof(buf), &from)) > 0; }));
  EXPECT_EQ(4, n);
  EXPECT_EQ(0, std::memcmp(buf, "ping", 4));
  EXPECT_EQ(a.getAddressPort(), from.sin_port);
  EXPECT_EQ(htonl(INADDR_LOOPBACK), from.sin_addr.s_addr);
  EXPECT_EQ(1, b.getReceiveCount());
  EXPECT_EQ(4, b.getReceiveByteCount());

  // Without an address the datagram goes to the socket's own record.
  OvSocket c;
  ASSERT_TRUE(c.create(OvSocket::UDP));
  *c.getSockAddrIn() = to;
  EXPECT_EQ(4, c.sendTo("pong", 4));
  ASSERT_TRUE(waitFor([&] { return (n = b.recvFrom(buf, sizeof(buf), &from)) > 0; }));
  EXPECT_EQ(0, std::memcmp(buf, "pong", 4));
}

TEST(OvSocketTest, OpenUdpBindsGivenPort)
{
  OvSocket probe;
  ASSERT_TRUE(probe.create(OvSocket::UDP));
  ASSERT_TRUE(probe.findValidPort(40000, "127.0.0.1"));
  const int port = localPort(probe);
  probe.close();

  OvSocket sock;
  ASSERT_TRUE(sock.open(port, OvSocket::UDP, "127.0.0.1"));
  EXPECT_EQ(port, localPort(sock));
  EXPECT_STREQ("127.0.0.1", sock.getIpString());
}

TEST(OvSocketTest, CloseRunsCallbackAndClosesOwnedDescriptorOnly)
{
  TcpPair pair;
  ASSERT_TRUE(pair.make());
  CountingCallback counter;
  OvFunctorC<CountingCallback> callback(&counter, &CountingCallback::call);
  pair.client.setCloseCallback(&callback);
  EXPECT_EQ(&callback, pair.client.getCloseCallback());

  LogCapture capture;
  const int fd = pair.client.getFD();
  pair.client.setCloseDescriptor(false);
  EXPECT_TRUE(pair.client.close());
  EXPECT_EQ(1, counter.count);
  EXPECT_EQ(-1, pair.client.getFD());
  EXPECT_TRUE(capture.contains("Closing socket"));
  // Not closed: the descriptor still works.
  EXPECT_EQ(3, static_cast<int>(::write(fd, "abc", 3)));
  EXPECT_EQ("abc", readBytes(pair.server, 3));
  ::close(fd);

  EXPECT_TRUE(pair.client.close());
  EXPECT_EQ(1, counter.count);
}

TEST(OvSocketTest, TakeOverHandsOnTheDutyToClose)
{
  TcpPair pair;
  ASSERT_TRUE(pair.make());
  const int fd = pair.server.getFD();
  OvSocket owner;
  ASSERT_TRUE(owner.takeOver(&pair.server));
  EXPECT_EQ(fd, owner.getFD());
  EXPECT_EQ(OvSocket::TCP, owner.getType());
  EXPECT_STREQ(pair.server.getIpString(), owner.getIpString());
  EXPECT_EQ(fd, pair.server.getFD());

  // The old holder lets go without closing; the new one still works.
  pair.server.close();
  EXPECT_EQ(2, pair.client.write("ok", 2));
  EXPECT_EQ("ok", readBytes(owner, 2));
  owner.close();
  char buf[4];
  EXPECT_EQ(0, pair.client.read(buf, sizeof(buf), 2000));
}

TEST(OvSocketTest, AdoptDescriptorReadsItsAddress)
{
  OvSocket listener;
  ASSERT_TRUE(listener.open(0, OvSocket::TCP, "127.0.0.1"));
  const int port = localPort(listener);
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  OvSocket sock;
  ASSERT_TRUE(sock.adoptDescriptor(fd, true));
  EXPECT_EQ(OvSocket::UNKNOWN, sock.getType());
  ASSERT_TRUE(sock.connectTo("127.0.0.1", port));

  OvSocket bad;
  EXPECT_FALSE(bad.adoptDescriptor(-1, false));
  EXPECT_EQ(OvSocket::ERR_NETWORK, bad.getError());
  EXPECT_STREQ("Failed to getsockname on fd ", bad.getErrorStr());
}

TEST(OvSocketTest, OptionSetters)
{
  OvSocket tcp;
  ASSERT_TRUE(tcp.create(OvSocket::TCP));
  EXPECT_TRUE(tcp.setLinger(2));
  EXPECT_TRUE(tcp.setLinger(0));
  EXPECT_TRUE(tcp.setReuseAddress());
  EXPECT_TRUE(tcp.setNoDelay(true));
  EXPECT_TRUE(tcp.setNoDelay(false));

  OvSocket udp;
  ASSERT_TRUE(udp.create(OvSocket::UDP));
  EXPECT_TRUE(udp.setBroadcast());
  EXPECT_FALSE(udp.setNoDelay(true));

  struct Case
  {
    std::function<bool(OvSocket &)> call;
    const char *text;
  };
  const Case cases[] = {
      {[](OvSocket &s) { return s.setLinger(1); }, "Failure to setsockopt LINGER"},
      {[](OvSocket &s) { return s.setBroadcast(); }, "Failure to setsockopt BROADCAST"},
      {[](OvSocket &s) { return s.setReuseAddress(); }, "Failure to setsockopt REUSEADDR"},
      {[](OvSocket &s) { return s.setNonBlock(); }, "Failure to fcntl O_NONBLOCK"},
  };
  for (const Case &c : cases)
  {
    OvSocket closed;
    EXPECT_FALSE(c.call(closed)) << c.text;
    EXPECT_EQ(OvSocket::ERR_NETWORK, closed.getError()) << c.text;
    EXPECT_STREQ(c.text, closed.getErrorStr());
    // The next option call starts from a clean error.
    EXPECT_TRUE(tcp.setReuseAddress());
    EXPECT_EQ(OvSocket::ERR_NONE, tcp.getError());
  }
  OvSocket closed;
  EXPECT_FALSE(closed.isNonBlocking());
}

// --- lines ------------------------------------------------------------------

class OvSocketLineTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(pair.make()); }
  void send(const std::string &text)
  {
    ASSERT_EQ(static_cast<int>(text.size()),
              pair.client.write(text.data(), text.size()));
  }
  OvSocket &reader() { return pair.server; }
  TcpPair pair;
};

TEST_F(OvSocketLineTest, CarriageReturnIgnoredOrEndingALine)
{
  reader().setIgnoreCarriageReturns(true);
  send("abc\r\n");
  char *line = reader().readString(1000);
  ASSERT_NE(nullptr, line);
  EXPECT_STREQ("abc", line);

  reader().setIgnoreCarriageReturns(false);
  send("def\r\n");
  line = reader().readString(1000);
  ASSERT_NE(nullptr, line);
  EXPECT_STREQ("def", line);
  line = reader().readString(1000);
  ASSERT_NE(nullptr, line);
  EXPECT_STREQ("", line);
}

TEST_F(OvSocketLineTest, PartialLineIsKeptAcrossCalls)
{
  OvTime before = reader().getLastLineReadTime();
  send("hel");
  EXPECT_EQ(nullptr, reader().readString(100));
  EXPECT_EQ(0, reader().comparePartialLine("he"));
  EXPECT_EQ(0, reader().comparePartialLine("hel"));
  EXPECT_NE(0, reader().comparePartialLine("hex"));
  send("lo\n");
  char *line = reader().readString(1000);
  ASSERT_NE(nullptr, line);
  EXPECT_STREQ("hello", line);
  EXPECT_GE(before.msecUntil(reader().getLastLineReadTime()), 0);

  send("junk");
  EXPECT_EQ(nullptr, reader().readString(100));
  reader().clearPartialLine();
  send("x\n");
  line = reader().readString(1000);
  ASSERT_NE(nullptr, line);
  EXPECT_STREQ("x", line);
}

TEST_F(OvSocketLineTest, NonBlockingSocketGivesEmptyLineWhileWaiting)
{
  ASSERT_TRUE(reader().setNonBlock());
  reader().setAutoEcho(false);
  char *line = reader().readString(0);
  ASSERT_NE(nullptr, line);
  EXPECT_STREQ("", line);
  send("ab");
  ASSERT_TRUE(waitFor([&] {
    line = reader().readString(0);
    EXPECT_NE(nullptr, line);
    return reader().comparePartialLine("ab") == 0;
  }));
  send("c\n");
  std::string got;
  ASSERT_TRUE(waitFor([&] {
    char *l = reader().readString(0);
    if (l != nullptr && l[0] != '\0')
      got = l;
    return !got.empty();
  }));
  EXPECT_EQ("abc", got);
}

TEST_F(OvSocketLineTest, PeerClosingGivesNull)
{
  pair.client.close();
  EXPECT_EQ(nullptr, reader().readString(1000));
}

TEST_F(OvSocketLineTest, LeadingEscapeSequencesAreSkipped)
{
  send(std::string("\xff\xfb\x01\xff\xfd\x03lo\n", 10));
  char *line = reader().readString(1000);
  ASSERT_NE(nullptr, line);
  EXPECT_STREQ("lo", line);
}

TEST_F(OvSocketLineTest, EchoWritesTypedCharactersBack)
{
  ASSERT_TRUE(reader().setNonBlock());
  reader().setEcho(true);
  send("ab");
  ASSERT_TRUE(waitFor([&] {
    reader().readString(0);
    return reader().comparePartialLine("ab") == 0;
  }));
  EXPECT_EQ("ab", readBytes(pair.client, 2));
  send("\n");
  std::string got;
  ASSERT_TRUE(waitFor([&] {
    char *l = reader().readString(0);
    if (l != nullptr && l[0] != '\0')
      got = l;
    return !got.empty();
  }));
  EXPECT_EQ("ab", got);
  // The completed line is closed on the terminal at the next echo.
  send("c");
  ASSERT_TRUE(waitFor([&] {
    reader().readString(0);
    return reader().comparePartialLine("c") == 0;
  }));
  EXPECT_EQ("\n\rc", readBytes(pair.client, 3));
}

TEST_F(OvSocketLineTest, TooLongLineFailsUntilCleared)
{
  LogCapture capture;
  send(std::string(1200, 'a'));
  EXPECT_EQ(nullptr, reader().readString(1000));
  EXPECT_TRUE(capture.contains("Some trouble in OvSocket::readString to 127.0.0.1 "
                               "(cannot fit string into buffer?)"));
  EXPECT_EQ("String too long\r\n", readBytes(pair.client, 17));

  capture.clear();
  EXPECT_EQ(nullptr, reader().readString(100));
  EXPECT_EQ(1u, capture.count("Some trouble in OvSocket::readString"));

  reader().clearPartialLine();
  send("\n");
  // The 100 'a's left over from the stream make up the next line.
  char *line = reader().readString(1000);
  ASSERT_NE(nullptr, line);
  EXPECT_EQ(std::string(100, 'a'), std::string(line));
}

TEST_F(OvSocketLineTest, WriteStringAddsLineEndAndLogs)
{
  LogCapture capture;
  EXPECT_EQ(10, pair.client.writeString("hello %d", 42));
  EXPECT_EQ("hello 42\r\n", readBytes(reader(), 10));
  EXPECT_FALSE(capture.contains("Sent to"));

  pair.client.setLineEndReversed(true);
  pair.client.setLogWrittenLines(true);
  EXPECT_EQ(4, pair.client.writeString("ok"));
  EXPECT_EQ("ok\n\r", readBytes(reader(), 4));
  EXPECT_TRUE(capture.contains("Sent to 127.0.0.1: ok"));

  // An over-long text is cut so that its line end survives.
  pair.client.setLineEndReversed(false);
  const std::string longText(1500, 'z');
  EXPECT_EQ(1199, pair.client.writeString("%s", longText.c_str()));
  const std::string got = readBytes(reader(), 1199);
  ASSERT_EQ(1199u, got.size());
  EXPECT_EQ("\r\n", got.substr(1197));
}

TEST(OvSocketStaticTest, LookupsAndByteOrder)
{
  struct in_addr addr;
  EXPECT_TRUE(OvSocket::lookupHostAddress("127.0.0.1", &addr));
  EXPECT_EQ(htonl(INADDR_LOOPBACK), addr.s_addr);
  EXPECT_FALSE(OvSocket::lookupHostAddress("no-such-host.invalid", &addr));
  EXPECT_EQ(0u, addr.s_addr);

  char text[64];
  addr.s_addr = htonl(0x0A000102);
  OvSocket::addressToText(&addr, text, sizeof(text));
  EXPECT_STREQ("10.0.1.2", text);

  char name[256];
  addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_TRUE(OvSocket::lookupHostName(&addr, name, sizeof(name)));
  EXPECT_STRNE("", name);

  EXPECT_EQ(64u, OvSocket::getMaxHostNameLength());
  EXPECT_EQ(htons(7272), OvSocket::hostToNetOrder(7272));
  EXPECT_EQ(7272, OvSocket::netToHostOrder(htons(7272)));
  EXPECT_TRUE(OvSocket::init());
  OvSocket::shutdown();

  char host[65] = {0};
  gethostname(host, 64);
  EXPECT_EQ(std::string(host), OvSocket::getThisHostName());
}
