/*
 * Exercises a TCP device connection against a real socket on the loopback address, with both ends
 * driven from one thread. FakeDevice listens, accepts and reads as the remote side, while the
 * connection under test opens, transfers and closes. The tests follow its status through refused,
 * failed, open and closed states, and check the return codes and log messages that go with them.
 * The last one lends the connection a socket that belongs to the test.
 */
#include "OvTcpConnection.h"

#include <arpa/inet.h>

#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "OvSocket.h"
#include "OvTime.h"

namespace
{

// The device's end: a listening socket on a free loopback port and the
// connection it accepted.
class FakeDevice
{
public:
  // Port 0 lets the system pick a free port, so getSockName has to run before the number can be
  // read. The port is held in network byte order, hence ntohs.
  bool listen()
  {
    if (!myListener.open(0, OvSocket::TCP, "127.0.0.1") || !myListener.getSockName())
      return false;
    myPort = ntohs(myListener.getAddressPort());
    return true;
  }

  // Tries again until accept reports success and the peer also has a valid descriptor. The five
  // second limit is checked between tries.
  bool accept()
  {
    OvTime start;
    while (start.elapsedMsec() < 5000)
    {
      if (myListener.accept(&myPeer) && myPeer.getFD() >= 0)
        return true;
    }
    return false;
  }

  // TCP may deliver one write in pieces, so reads are gathered until want bytes are there. The
  // result is shorter if the time runs out, and can be longer if more had already arrived.
  std::string receive(size_t want, int ms = 5000)
  {
    std::string got;
    char buf[256];
    OvTime start;
    while (got.size() < want && start.elapsedMsec() < ms)
    {
      const int n = myPeer.read(buf, sizeof(buf), 50);
      if (n > 0)
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }

  int port() const { return myPort; }
  OvSocket &peer() { return myPeer; }

private:
  OvSocket myListener;
  OvSocket myPeer;
  int myPort = 0;
};

// A loopback port on which nothing listens any more.
int closedPort()
{
  // Opening and then closing a listening socket yields a port number that was free a moment ago,
  // so a connect to it is refused. A failure gives -1, which the caller has to check.
  OvSocket sock;
  if (!sock.open(0, OvSocket::TCP, "127.0.0.1") || !sock.getSockName())
    return -1;
  const int port = ntohs(sock.getAddressPort());
  sock.close();
  return port;
}

TEST(OvTcpConnectionTest, RefusedOpenReportsItsCodeAndStatus)
{
  LogCapture log(OvLog::Terse);
  const int port = closedPort();
  ASSERT_GT(port, 0);

  OvTcpConnection conn;
  EXPECT_EQ(OvDeviceConnection::NEVER_OPENED, conn.getStatus());
  EXPECT_STREQ("never opened", OvDeviceConnection::getStatusMessage(conn.getStatus()));

  // The specific reason comes back as the return code, while the status only says that the open
  // failed.
  EXPECT_EQ(OvTcpConnection::OPEN_CON_REFUSED, conn.open("127.0.0.1", port));
  EXPECT_EQ(OvDeviceConnection::OPEN_FAILED, conn.getStatus());
  EXPECT_STREQ("open failed", OvDeviceConnection::getStatusMessage(conn.getStatus()));
  EXPECT_STREQ("Connection refused.", conn.getOpenMessage(4));
  // Host and port are kept even though the open failed, and openSimple below tries them again.
  EXPECT_STREQ("127.0.0.1", conn.getHost());
  EXPECT_EQ(port, conn.getPort());
  EXPECT_FALSE(conn.openSimple());

  char buf[4];
  // Without an open connection both calls return -1, which sets this apart from the 0 that a read
  // gives when no data is waiting.
  EXPECT_EQ(-1, conn.read(buf, sizeof(buf), 10));
  EXPECT_TRUE(log.contains("OvTcpConnection::read: Attempt to use port that is not open."));
  EXPECT_EQ(-1, conn.write("x", 1));
  EXPECT_TRUE(log.contains("OvTcpConnection::write: Attempt to use port that is not open."));
}

TEST(OvTcpConnectionTest, HostThatCannotBeLookedUpGivesMinusOne)
{
  LogCapture log(OvLog::Terse);
  OvTcpConnection conn;
  // The .invalid domain is reserved and never resolves. The result is -1 rather than one of the
  // codes 1 to 4, so getOpenMessage has an empty text for it.
  EXPECT_EQ(-1, conn.open("no-such-host.invalid", 1));
  EXPECT_EQ(OvDeviceConnection::OPEN_FAILED, conn.getStatus());
  EXPECT_TRUE(log.contains("OvTcpConnection::open: No error!"));
  EXPECT_STREQ("", conn.getOpenMessage(-1));
}

TEST(OvTcpConnectionTest, OpenMessagesAndHostDefault)
{
  OvTcpConnection conn;
  // Codes 0 and 5 lie on either side of the known range and must give an empty string, not a null
  // pointer.
  const struct
  {
    int code;
    const char *text;
  } table[] = {{1, "Network failed."},  {2, "Could not find host."},
               {3, "No route to host."}, {4, "Connection refused."},
               {0, ""},                  {5, ""}};
  for (const auto &entry : table)
    EXPECT_STREQ(entry.text, conn.getOpenMessage(entry.code)) << entry.code;

  // A null host selects localhost.
  conn.setPort(nullptr, 4000);
  EXPECT_STREQ("localhost", conn.getHost());
  EXPECT_EQ(4000, conn.getPort());

  EXPECT_FALSE(conn.isTimeStamping());
  // With time stamping off, the reported read time must not lie before a moment taken just ahead
  // of the call.
  OvTime before;
  EXPECT_GE(before.msecUntil(conn.getTimeRead(3)), 0);
}

TEST(OvTcpConnectionTest, CarriesBytesBothWaysAndReopensAfterClose)
{
  LogCapture log(OvLog::Terse);
  FakeDevice device;
  ASSERT_TRUE(device.listen());

  OvTcpConnection conn;
  conn.setPort("127.0.0.1", device.port());
  // The system completes the connection from the listener's queue, so the open can succeed before
  // accept is called and no second thread is needed.
  ASSERT_TRUE(conn.openSimple());
  ASSERT_TRUE(device.accept());
  EXPECT_EQ(OvDeviceConnection::OPEN, conn.getStatus());
  EXPECT_TRUE(conn.getSocket()->isNonBlocking());

  ASSERT_EQ(5, conn.write("hello", 5));
  EXPECT_EQ("hello", device.receive(5));

  char buf[16];
  // Nothing there: a budget of 0 returns at once with nothing.
  EXPECT_EQ(0, conn.read(buf, sizeof(buf), 0));

  // Fewer bytes than asked for: what came, once the budget is spent.
  ASSERT_EQ(3, device.peer().write("abc", 3));
  // Ten bytes are asked for and three are there, so the read waits out its 100 ms before returning
  // 3. The check accepts 95 ms to leave some room for timer rounding.
  OvTime start;
  EXPECT_EQ(3, conn.read(buf, 10, 100));
  EXPECT_GE(start.elapsedMsec(), 95);
  EXPECT_EQ("abc", std::string(buf, 3));

  EXPECT_TRUE(conn.close());
  EXPECT_EQ(OvDeviceConnection::CLOSED, conn.getStatus());
  EXPECT_EQ(-1, conn.write("x", 1));

  // The same socket serves the next open.
  OvSocket *sock = conn.getSocket();
  // openConfigured returns 0 on success, unlike the true of openSimple, and uses the host and port
  // set earlier. The device is still listening and accepts a second time.
  ASSERT_EQ(0, conn.openConfigured());
  EXPECT_EQ(sock, conn.getSocket());
  ASSERT_TRUE(device.accept());
  ASSERT_EQ(2, conn.write("ok", 2));
  EXPECT_EQ("ok", device.receive(2));
}

TEST(OvTcpConnectionTest, FailedWriteClosesTheConnection)
{
  LogCapture log(OvLog::Terse);
  FakeDevice device;
  ASSERT_TRUE(device.listen());

  OvTcpConnection conn;
  ASSERT_EQ(0, conn.open("127.0.0.1", device.port()));
  ASSERT_TRUE(device.accept());

  // The device resets the connection.
  ASSERT_TRUE(device.peer().setLinger(0));
  // With a linger time of zero, close sends a reset instead of the usual orderly shutdown, which
  // makes later writes on the other end fail.
  device.peer().close();

  // The first writes may still succeed, as they only reach the local send buffer and the reset may
  // not have been noticed yet. The loop therefore writes until one fails or five seconds pass.
  int result = 0;
  OvTime start;
  while (result != -1 && start.elapsedMsec() < 5000)
    result = conn.write("data", 4);
  ASSERT_EQ(-1, result);
  EXPECT_TRUE(log.contains("OvTcpConnection::write: Write failed, closing connection."));
  EXPECT_EQ(OvDeviceConnection::CLOSED, conn.getStatus());

  // Clearing the log ensures that the next message comes from the second write, which must be
  // refused because the connection is closed, not fail on the socket again.
  log.clear();
  EXPECT_EQ(-1, conn.write("data", 4));
  EXPECT_TRUE(log.contains("OvTcpConnection::write: Attempt to use port that is not open."));
}

TEST(OvTcpConnectionTest, BorrowedSocketStaysWithItsOwner)
{
  FakeDevice device;
  ASSERT_TRUE(device.listen());
  OvSocket client;
  ASSERT_TRUE(client.connect("127.0.0.1", device.port(), OvSocket::TCP));
  ASSERT_TRUE(device.accept());

  {
    // The inner block destroys the connection while client lives on, so the checks after it can
    // tell whether the borrowed socket was left open.
    OvTcpConnection conn;
    conn.setSocket(&client);
    EXPECT_EQ(&client, conn.getSocket());
    // The connection did not open this socket itself, so the test marks it as open by hand before
    // writing.
    conn.setStatus(OvDeviceConnection::OPEN);
    ASSERT_EQ(3, conn.write("abc", 3));
    EXPECT_EQ("abc", device.receive(3));
  }

  // The connection is gone; the socket is still the owner's and still open.
  EXPECT_GE(client.getFD(), 0);
  EXPECT_EQ(2, client.write("de", 2));
  EXPECT_EQ("de", device.receive(2));
}

} // namespace
