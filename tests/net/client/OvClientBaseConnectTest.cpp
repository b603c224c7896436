// Connecting a client to the scripted server: handshake, login answer, the
// settling on UDP or TCP in each direction, rejections and time-outs.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "ClientTestSupport.h"
#include "LogCapture.h"
#include "OvClientBase.h"
#include "OvMD5Calculator.h"
#include "OvNetPacket.h"
#include "OvSocket.h"
#include "ScriptedServer.h"

using clienttest::HandlerFn;
using clienttest::ServerFixture;
using clienttest::serviceUntil;

namespace
{
// Only a pointer is passed to append, without a length, so the text must hold no NUL byte. The 16
// raw digest bytes are copied into the vector before calc goes out of scope, so the result does
// not depend on its lifetime.
std::vector<unsigned char> md5Of(const std::string &text)
{
  OvMD5Calculator calc;
  calc.append(text.c_str());
  unsigned char *digest = calc.getDigest();
  return std::vector<unsigned char>(digest, digest + 16);
}

// An empty list also gives false, so a test that expects no datagrams must first make sure the
// packets it cares about have arrived.
bool anyUdp(const std::vector<ScriptedPacket> &packets)
{
  for (const ScriptedPacket &p : packets)
    if (p.udp)
      return true;
  return false;
}

// Steps a non-blocking connect until it reaches the connected state (the
// UDP settling still under way) or ends.
int connectUntilConnectedState(OvClientBase &client, int port)
{
  int ret = client.startConnect("127.0.0.1", port);
  // Anything but 0 means the connect could not be started, and the caller gets that code
  // unchanged.
  if (ret != 0)
    return ret;
  // A result of 0 means the connect is still under way, 1 that it finished and 2 that it failed.
  // With a 1 ms sleep per step the loop gives up after roughly 5 s and still returns 0, so callers
  // must check the state as well as the result.
  for (int i = 0; i < 5000 && ret == 0; ++i)
  {
    ret = client.continueConnect();
    // Stopping here, and not at a non-zero result, leaves the UDP settling open so that a test can
    // send its own datagrams before it ends.
    if (client.getState() == OvClientBase::STATE_CONNECTED)
      break;
    usleep(1000);
  }
  return ret;
}
} // namespace

using ConnectTest = ServerFixture;

TEST_F(ConnectTest, HandshakeLogsInAndSettlesOnUdpBothWays)
{
  // The server key goes into the login digest, so the server and the client must be given the same
  // one before connecting.
  server.setServerKey("srvkey");
  server.setCredentials("robot", "pw");
  client.changeServerKey("srvkey", false);
  ASSERT_TRUE(startAndConnect("robot", "pw"));

  EXPECT_EQ(client.getState(), OvClientBase::STATE_CONNECTED);
  EXPECT_FALSE(client.isTcpOnlyFromServer());
  EXPECT_FALSE(client.isTcpOnlyToServer());
  EXPECT_TRUE(server.loginAccepted());
  EXPECT_EQ(server.loginUser(), "robot");
  // The digest covers server key, seed and password joined in that order with nothing between
  // them. The seed is read back from the server because this test doesn't set one.
  EXPECT_EQ(server.loginAnswerBytes(), md5Of("srvkey" + server.seed() + "pw"));
  EXPECT_GE(server.clientUdpPort(), 10000);
  EXPECT_TRUE(server.clientUdpIntroduced());
  // The client confirmed the server's UDP introduction (the confirmation may
  // still be queued when the connect returns) and never asked for TCP only.
  EXPECT_TRUE(serviceUntil(client, [&] {
    return server.countCommand(ScriptedServer::CLIENT_UDP_CONFIRMED) == 1;
  }));
  EXPECT_EQ(server.countCommand(ScriptedServer::CLIENT_TCP_ONLY), 0u);
  EXPECT_EQ(std::string(client.getHost()), "127.0.0.1");

  unsigned char key[OvClientBase::CLIENT_KEY_LENGTH];
  unsigned char zero[OvClientBase::CLIENT_KEY_LENGTH] = {};
  client.copySessionKey(key);
  EXPECT_NE(memcmp(key, zero, sizeof(key)), 0);

  // Data now travels over UDP in both directions.
  std::vector<unsigned char> got;
  bool viaUdp = false;
  HandlerFn handler([&](OvNetPacket *p) {
    // A non-empty got is what tells the wait below that the handler ran, so the packet sent must
    // carry data; u16(77) provides two bytes.
    got = clienttest::restOf(p);
    viaUdp = (p->getPacketSource() == OvNetPacket::UDP);
  });
  ASSERT_TRUE(client.addHandler("alpha", &handler));
  ASSERT_TRUE(server.sendUdpPacket(CMD_ALPHA, WireWriter().u16(77)));
  ASSERT_TRUE(serviceUntil(client, [&] { return !got.empty(); }));
  EXPECT_TRUE(viaUdp);
  EXPECT_EQ(got, WireWriter().u16(77).data());

  ASSERT_TRUE(client.requestOnceUdp("beta"));
  ASSERT_TRUE(server.waitForCommand(CMD_BETA));
  std::vector<ScriptedPacket> beta = server.packetsWithCommand(CMD_BETA);
  ASSERT_EQ(beta.size(), 1u);
  EXPECT_TRUE(beta[0].udp);
  EXPECT_TRUE(beta[0].checksumOk);
}

// Each case needs its own key, seed and password in place before the handshake, so server and
// client are built anew in the loop and no fixture is used. For the last case the expected answer
// is the MD5 of "key12345pass word".
TEST(ClientLoginAnswer, IsDigestOfServerKeySeedAndPassword)
{
  struct Case
  {
    const char *serverKey;
    const char *seed;
    const char *password;
  };
  const Case cases[] = {
      {"", "S", "P"},
      {"", "seed-with-more-text", ""},
      {"key", "12345", "pass word"},
  };
  for (const Case &c : cases)
  {
    // Names the case in the failure output, since the same assertions run for each row.
    SCOPED_TRACE(std::string(c.serverKey) + "|" + c.seed + "|" + c.password);
    ScriptedServer server;
    server.setServerKey(c.serverKey);
    server.setSeed(c.seed);
    server.setCredentials("u", c.password);
    ASSERT_TRUE(server.start());
    OvClientBase client;
    client.changeServerKey(c.serverKey, false);
    ASSERT_TRUE(client.blockingConnect("127.0.0.1", server.port(), true, "u",
                                       c.password));
    EXPECT_EQ(server.loginAnswerBytes(),
              md5Of(std::string(c.serverKey) + c.seed + c.password));
    client.disconnect();
  }
}

TEST_F(ConnectTest, PasswordAndLoginAnswerNeverReachTheLog)
{
  // The capture has to start before the connect and at the Verbose level, otherwise the handshake
  // messages, where a leak would show, would not be searched.
  LogCapture log(OvLog::Verbose);
  client.setLogName("Robot", true, 3);
  const char *password = "Zq7-secret";
  server.setCredentials("robot", password);
  ASSERT_TRUE(startAndConnect("robot", password));

  std::vector<unsigned char> answer = server.loginAnswerBytes();
  ASSERT_EQ(answer.size(), 16u);
  // The digest is searched for in both forms it could be logged in: as display text and as the 16
  // raw bytes. Building raw from a range keeps NUL bytes that a C string would cut off.
  char hex[OvMD5Calculator::DISPLAY_LENGTH];
  OvMD5Calculator::toDisplay(answer.data(), answer.size(), hex, sizeof(hex));
  std::string raw(answer.begin(), answer.end());

  std::string text = log.text();
  // This message must be found first: without it, an empty capture would let the three searches
  // below pass for nothing.
  EXPECT_TRUE(log.contains("Robot[3]: Client now connected to server."));
  EXPECT_EQ(text.find(password), std::string::npos);
  EXPECT_EQ(text.find(hex), std::string::npos);
  EXPECT_EQ(text.find(raw), std::string::npos);
}

TEST_F(ConnectTest, IntroductionWithoutUdpPortMakesBothDirectionsTcpOnly)
{
  LogCapture log(OvLog::Verbose);
  server.setUdp(false);
  ASSERT_TRUE(startAndConnect());

  EXPECT_TRUE(client.isTcpOnlyFromServer());
  EXPECT_TRUE(client.isTcpOnlyToServer());
  EXPECT_TRUE(log.contains("Client now connected to server (tcp only)."));
  EXPECT_TRUE(log.contains("Connection to version Tolvane scripted server 1.0"));
  // Asked right with the login answer; no datagram was sent. The server
  // records packets on its own thread, so give it time to see the request.
  serviceUntil(client, [&] { return server.countCommand(ScriptedServer::CLIENT_TCP_ONLY) >= 1; });
  // An exact count, so a request that is repeated fails as well as one that is missing. The result
  // of the wait above can be ignored because this check decides.
  EXPECT_EQ(server.countCommand(ScriptedServer::CLIENT_TCP_ONLY), 1u);

  // Although asked for over UDP, the request has to travel over TCP here. Its arrival is awaited
  // first, since anyUdp would also be false if it had never been sent.
  ASSERT_TRUE(client.requestOnceUdp("alpha"));
  ASSERT_TRUE(serviceUntil(client, [&] { return server.countCommand(CMD_ALPHA) == 1; }));
  EXPECT_FALSE(anyUdp(server.packets()));
}

TEST_F(ConnectTest, SilentUdpFallsBackToTcpAfterTheWait)
{
  LogCapture log(OvLog::Verbose);
  server.setUdp(true, false, false);
  // Shortens the wait for UDP to 50 ms, so the fallback comes quickly.
  client.setUdpWaitMSec(50);
  ASSERT_TRUE(startAndConnect());

  EXPECT_EQ(client.getState(), OvClientBase::STATE_CONNECTED);
  EXPECT_TRUE(client.isTcpOnlyFromServer());
  EXPECT_TRUE(client.isTcpOnlyToServer());
  // The two directions settle separately and each logs its own message, so both are checked.
  EXPECT_TRUE(log.contains(
      "Didn't get confirmation of UDP from server, switching to TCP."));
  EXPECT_TRUE(log.contains(
      "Didn't get confirmation of UDP to server, switching to TCP."));
  EXPECT_TRUE(server.waitForCommand(ScriptedServer::CLIENT_TCP_ONLY));
}

TEST(ClientRejection, ReasonsAreReportedAndTheConnectFails)
{
  struct Case
  {
    int reason;
    const char *text;
    const char *message;
  };
  // The server's text matters differently per reason: 1 gives a fixed message, 2 puts the text in
  // as the central server's address, and 9 stands for a number the client doesn't know, which is
  // logged together with the text.
  const Case cases[] = {
      {1, "", "OvClientBase: Server rejected connection because of bad user/password"},
      {2, "central.example:7272",
       "OvClientBase: Server rejected connection since it is using the "
       "centralserver at central.example:7272"},
      {9, "maintenance",
       "OvClientBase: Server rejected connection for unknown reason 9 "
       "'maintenance'"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.reason);
    LogCapture log(OvLog::Verbose);
    ScriptedServer server;
    server.setReject(c.reason, c.text);
    ASSERT_TRUE(server.start());
    OvClientBase client;
    EXPECT_FALSE(client.blockingConnect("127.0.0.1", server.port()));
    EXPECT_EQ(client.getState(), OvClientBase::STATE_REJECTED);
    // The number and text are kept as the server sent them, also for the unknown reason 9.
    EXPECT_EQ(client.getRejected(), c.reason);
    EXPECT_EQ(std::string(client.getRejectedString()), c.text);
    EXPECT_TRUE(log.contains(c.message)) << log.text();
  }
}

TEST_F(ConnectTest, WrongPasswordIsRejectedAsBadUser)
{
  server.setCredentials("robot", "right");
  EXPECT_FALSE(startAndConnect("robot", "wrong"));
  EXPECT_EQ(client.getState(), OvClientBase::STATE_REJECTED);
  // The same reason number as the bad user/password case in the rejection table above.
  EXPECT_EQ(client.getRejected(), 1);

  // A rejected client may connect again.
  EXPECT_TRUE(client.blockingConnect("127.0.0.1", server.port(), true, "robot",
                                     "right"));
  // The rejected attempt and the retry each count as a connection, so the retry opened a new one.
  EXPECT_EQ(server.connections(), 2);
}

TEST_F(ConnectTest, ServerThatNeverIntroducesItselfTimesOut)
{
  LogCapture log(OvLog::Verbose);
  server.setSendIntroduction(false);
  ASSERT_TRUE(server.start());
  // The time-out set before connecting is the one the connect uses.
  client.setConnectTimeout(1);
  ASSERT_EQ(client.startConnect("127.0.0.1", server.port()), 0);
  EXPECT_EQ(client.getConnectTimeout(), 1);
  // Declared outside the lambda so that the result which ended the wait can be checked afterwards.
  int ret = 0;
  ASSERT_TRUE(clienttest::waitFor([&] {
    ret = client.continueConnect();
    return ret != 0;
  }, 5000));
  // 2 is the failure result. The 1 s time-out lies well inside the 5000 ms allowed for the wait,
  // so the client's own time-out ends the loop.
  EXPECT_EQ(ret, 2);
  EXPECT_EQ(client.getState(), OvClientBase::STATE_FAILED_CONNECTION);
  EXPECT_TRUE(log.contains("OvClientBase: Connection timed out."));
}

TEST_F(ConnectTest, NoConnectTimeoutSettlesOnTcpAtOnce)
{
  LogCapture log(OvLog::Verbose);
  // UDP is announced but never arrives in either direction. With no
  // time-out the wait for it is 0, so the connect completes over TCP at once
  // instead of after 0.66 of the default 10 s.
  server.setUdp(true, false, false);
  ASSERT_TRUE(server.start());
  client.setConnectTimeout(0);
  ASSERT_EQ(client.startConnect("127.0.0.1", server.port()), 0);
  EXPECT_EQ(client.getConnectTimeout(), 0);
  int ret = 0;
  // The 3000 ms limit is below the 6.6 s that 0.66 of the default 10 s would take, so a client
  // still using the default wait would fail here.
  ASSERT_TRUE(clienttest::waitFor([&] {
    ret = client.continueConnect();
    return ret != 0;
  }, 3000));
  EXPECT_EQ(ret, 1);
  EXPECT_TRUE(client.isTcpOnlyFromServer());
  EXPECT_TRUE(client.isTcpOnlyToServer());
  EXPECT_FALSE(log.contains("Connection timed out"));
}

TEST_F(ConnectTest, ConnectingToAClosedPortFails)
{
  LogCapture log(OvLog::Verbose);
  ASSERT_TRUE(server.start());
  // Starting the server and stopping it again yields a port number on which nothing listens any
  // more. The port is read while the server is still running.
  int port = server.port();
  server.stop();
  EXPECT_FALSE(client.blockingConnect("127.0.0.1", port));
  EXPECT_EQ(client.getState(), OvClientBase::STATE_FAILED_CONNECTION);
  EXPECT_TRUE(log.contains("OvClientBase: connect: Failed to open TCP socket"));
}

TEST_F(ConnectTest, StartConnectWhileConnectedIsRefused)
{
  ASSERT_TRUE(startAndConnect());
  LogCapture log(OvLog::Verbose);
  // Refusal gives the same 2 as a failed connect, but the existing connection must stay as it was:
  // the state is still connected and the server has seen one connection.
  EXPECT_EQ(client.startConnect("127.0.0.1", server.port()), 2);
  EXPECT_EQ(client.getState(), OvClientBase::STATE_CONNECTED);
  EXPECT_TRUE(log.contains(
      "OvClientBase: Connection already established or being connected."));
  EXPECT_EQ(server.connections(), 1);
  // Once the connect has completed there is nothing to continue, so stepping it again is refused
  // with 2 too.
  EXPECT_EQ(client.continueConnect(), 2);
  EXPECT_TRUE(log.contains("Non blocking connect called when it wasn't started"));
}

TEST_F(ConnectTest, UdpIntroductionWithWrongKeyIsIgnoredAndAGoodOneCountsOnce)
{
  LogCapture log(OvLog::Verbose);
  server.setUdp(true, false, true);
  ASSERT_TRUE(server.start());
  // A result of 0 together with the connected state means the settling is still open; had it
  // already ended, the introductions sent below would not be able to decide it.
  ASSERT_EQ(connectUntilConnectedState(client, server.port()), 0);
  ASSERT_EQ(client.getState(), OvClientBase::STATE_CONNECTED);

  std::int32_t goodKey = static_cast<std::int32_t>(server.introKey());
  ASSERT_TRUE(server.sendUdpPacket(ScriptedServer::UDP_INTRODUCTION,
                                   WireWriter().i32(goodKey + 1)));
  // A refused introduction leaves the connect running, so the log message is the sign that the
  // client has read it. Only then does a confirmation count of 0 mean anything.
  ASSERT_TRUE(serviceUntil(client, [&] {
    return log.contains("Udp introduction packet received with wrong introKey");
  }));
  EXPECT_EQ(server.countCommand(ScriptedServer::CLIENT_UDP_CONFIRMED), 0u);

  ASSERT_TRUE(server.sendUdpPacket(ScriptedServer::UDP_INTRODUCTION,
                                   WireWriter().i32(goodKey)));
  int ret = 0;
  // The good key ends the settling, which shows that the earlier wrong one did not shut out a
  // later valid introduction.
  ASSERT_TRUE(clienttest::waitFor([&] {
    ret = client.continueConnect();
    return ret != 0;
  }));
  EXPECT_EQ(ret, 1);
  EXPECT_FALSE(client.isTcpOnlyFromServer());
  ASSERT_TRUE(server.waitForCommand(ScriptedServer::CLIENT_UDP_CONFIRMED));

  // Once confirmed, another introduction changes nothing: the TCP request
  // sent after it arrives with no second confirmation before it.
  std::atomic<int> alphas(0);
  HandlerFn handler([&](OvNetPacket *) { ++alphas; });
  ASSERT_TRUE(client.addHandler("alpha", &handler));
  ASSERT_TRUE(server.sendUdpPacket(ScriptedServer::UDP_INTRODUCTION,
                                   WireWriter().i32(goodKey)));
  // Sent after the repeated introduction, so its handler call serves as a sign that the client has
  // got past that datagram before beta is requested.
  ASSERT_TRUE(server.sendUdpPacket(CMD_ALPHA));
  ASSERT_TRUE(serviceUntil(client, [&] { return alphas.load() == 1; }));
  ASSERT_TRUE(client.requestOnce("beta"));
  ASSERT_TRUE(serviceUntil(client, [&] { return server.countCommand(CMD_BETA) == 1; }));
  EXPECT_EQ(server.countCommand(ScriptedServer::CLIENT_UDP_CONFIRMED), 1u);
}

TEST_F(ConnectTest, UdpIntroductionFromAnotherHostIsNotAdopted)
{
  LogCapture log(OvLog::Verbose);
  // The server's datagrams come from 127.0.0.2 while its TCP end is on
  // 127.0.0.1.
  server.setUdpAddress("127.0.0.2");
  if (!server.start())
    GTEST_SKIP() << "127.0.0.2 cannot be bound here";
  client.setUdpWaitMSec(100);
  ASSERT_TRUE(client.blockingConnect("127.0.0.1", server.port()));

  EXPECT_TRUE(log.contains("not the server's address")) << log.text();
  EXPECT_FALSE(log.contains("Server connected to us on udp port"));
  // With the foreign introduction ignored, the direction from the server falls back to TCP once
  // the 100 ms are over, while the connection itself stays up.
  EXPECT_TRUE(client.isTcpOnlyFromServer());
  EXPECT_EQ(server.countCommand(ScriptedServer::CLIENT_UDP_CONFIRMED), 0u);
  EXPECT_EQ(client.getState(), OvClientBase::STATE_CONNECTED);
}

TEST_F(ConnectTest, UdpIntroductionFromServerHostAdoptsItsPort)
{
  LogCapture log(OvLog::Verbose);
  server.setUdp(true, false, true);
  ASSERT_TRUE(server.start());
  ASSERT_EQ(connectUntilConnectedState(client, server.port()), 0);

  // A second UDP socket on the server's host stands in for a server whose
  // datagrams leave from another port than the one it announced.
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  struct sockaddr_in local;
  std::memset(&local, 0, sizeof(local));
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<struct sockaddr *>(&local), sizeof(local)), 0);
  socklen_t len = sizeof(local);
  // The port was left 0 for bind, so the system picked a free one; getsockname reads back which,
  // for the log check further down.
  ASSERT_EQ(getsockname(fd, reinterpret_cast<struct sockaddr *>(&local), &len), 0);
  int otherPort = ntohs(local.sin_port);

  struct sockaddr_in to;
  std::memset(&to, 0, sizeof(to));
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<std::uint16_t>(server.clientUdpPort()));
  // This socket is not the server's, so the whole packet is encoded by hand. It carries the
  // correct key, leaving the sender's port as the only thing that differs from a normal
  // introduction.
  std::vector<unsigned char> intro = encodePacket(
      ScriptedServer::UDP_INTRODUCTION,
      WireWriter().i32(static_cast<std::int32_t>(server.introKey())).data());
  ASSERT_EQ(sendto(fd, intro.data(), intro.size(), 0,
                   reinterpret_cast<struct sockaddr *>(&to), sizeof(to)),
            static_cast<ssize_t>(intro.size()));

  int ret = 0;
  ASSERT_TRUE(clienttest::waitFor([&] {
    ret = client.continueConnect();
    return ret != 0;
  }));
  EXPECT_EQ(ret, 1);
  EXPECT_TRUE(log.contains("Ports don't match, said from server " +
                           std::to_string(server.udpPort()) + " and given was " +
                           std::to_string(otherPort)));

  // The client's datagrams now go to the adopted port.
  ASSERT_TRUE(client.requestOnceUdp("beta"));
  unsigned char buf[64];
  // Limits recv to 5 s, so a datagram sent to the wrong port makes the test fail instead of hang.
  struct timeval tv = {5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
  ssize_t got = recv(fd, buf, sizeof(buf), 0);
  // Closed before the assertion, which would leave the function on failure with the socket still
  // open.
  close(fd);
  // A request without data is just the 8 header bytes. recv returns the first datagram to reach
  // this socket, so the check also requires that the client sent nothing else here before beta.
  ASSERT_EQ(got, 8);
  // The command sits in bytes 4 and 5 of the header, low byte first.
  EXPECT_EQ(buf[4] | (buf[5] << 8), CMD_BETA);
}

TEST_F(ConnectTest, PacketsAreRefusedWithoutConnectionOrAboveTheLimit)
{
  OvNetPacket early;
  early.setCommand(CMD_ALPHA);
  // Before a connect both ways of sending must return false; the count of one alpha at the end
  // also shows that neither packet was kept and sent later.
  EXPECT_FALSE(client.sendPacketTcp(&early));
  EXPECT_FALSE(client.sendPacketUdp(&early));

  ASSERT_TRUE(startAndConnect());
  struct Case
  {
    int dataBytes;
    bool accepted;
  };
  // 31992 data bytes make a packet of exactly 32000 on the wire.
  const Case cases[] = {{31992, true}, {31993, false}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.dataBytes);
    LogCapture log(OvLog::Verbose);
    OvNetPacket packet;
    packet.setCommand(CMD_ALPHA);
    std::vector<char> data(static_cast<size_t>(c.dataBytes), 'x');
    packet.dataToBuf(data.data(), c.dataBytes);
    // The packet itself reports being valid, so a refusal comes from the client's size limit and
    // not from building the packet.
    ASSERT_TRUE(packet.isValid());
    EXPECT_EQ(client.sendPacketTcp(&packet), c.accepted);
    // Checks both ways: the message with the size 32001 must appear for the refused packet and
    // must be absent for the accepted one.
    EXPECT_EQ(log.contains("OvClientBase: : setupPacket packet for command alpha "
                           "packet is bad at 32001"),
              !c.accepted)
        << log.text();
  }
  ASSERT_TRUE(serviceUntil(client, [&] { return server.countCommand(CMD_ALPHA) == 1; }));
  std::vector<ScriptedPacket> got = server.packetsWithCommand(CMD_ALPHA);
  // Of the four alpha packets offered in this test, only the one of exactly 32000 bytes may reach
  // the server.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].wire.size(), 32000u);
  EXPECT_TRUE(got[0].checksumOk);
}

TEST_F(ConnectTest, AlreadyOpenSocketIsTakenOver)
{
  ASSERT_TRUE(server.start());
  OvSocket socket;
  ASSERT_TRUE(socket.connect("127.0.0.1", server.port(), OvSocket::TCP));
  // Host and port are passed along with the open socket, and the UDP settling still takes place as
  // in a normal connect.
  ASSERT_TRUE(client.blockingConnect("127.0.0.1", server.port(), true, "", "",
                                     &socket));
  EXPECT_EQ(client.getState(), OvClientBase::STATE_CONNECTED);
  EXPECT_FALSE(client.isTcpOnlyFromServer());
  // One connection in total shows that the client used the given socket and did not open a second
  // one of its own.
  EXPECT_EQ(server.connections(), 1);
}
