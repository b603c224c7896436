// Malformed input from clients: each piece is logged and dropped, or ends
// that one connection; the server and its other clients carry on.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "OvClientBase.h"
#include "OvServerBase.h"
#include "OvServerClient.h"
#include "ServerTestSupport.h"

using clienttest::HandlerFn;
using servertest::RawClient;
using servertest::RawPacket;
using servertest::RawUdp;
using servertest::ServerHandlerFn;
using servertest::waitFor;

namespace
{
struct OvServerBaseJunkTest : public ::testing::Test
{
  void SetUp() override
  {
    server = servertest::makeServer();
    server->addData("ticks", "a tick per request", &ticks, "none", "ubyte4: count");
    server->addData("echo", "echoes a string", &echo, "string: text", "string: text");
    ASSERT_TRUE(server->open(0, "127.0.0.1"));
    server->runAsync();

    // A well-behaved client served all along.
    ASSERT_TRUE(good.blockingConnect("127.0.0.1", static_cast<int>(server->getTcpPort())));
    good.addHandler("ticks", &tickHandler);
    good.runAsync();
    ASSERT_TRUE(good.requestRepeating("ticks", 10));
    ASSERT_TRUE(waitFor([this]() { return goodTicks.load() >= 2; }));
  }

  void TearDown() override
  {
    good.stopRunning();
    good.join();
    if (good.getState() == OvClientBase::STATE_CONNECTED)
      good.disconnect();
    server.reset();
  }

  /// The good client is still being served, and a new client still gets in.
  void expectServerCarriesOn(const char *user = nullptr, const char *password = nullptr)
  {
    int before = goodTicks.load();
    EXPECT_TRUE(waitFor([&]() { return goodTicks.load() >= before + 3; }));
    EXPECT_TRUE(server->isOpen());
    OvClientBase late;
    EXPECT_TRUE(late.blockingConnect("127.0.0.1", static_cast<int>(server->getTcpPort()),
                                     true, user, password));
    if (late.getState() == OvClientBase::STATE_CONNECTED)
      late.disconnect();
  }

  /// A raw connection that has logged in.
  void loginRaw(RawClient &raw)
  {
    ASSERT_TRUE(raw.connect(server->getTcpPort()));
    ASSERT_TRUE(raw.login("", ""));
    ASSERT_TRUE(raw.waitForCommand(OvServerClient::CMD_CONNECTED));
  }

  /// Sends an echo request and waits for its answer: everything sent before
  /// on this connection has been handled.
  bool echoRoundTrip(RawClient &raw)
  {
    unsigned int echoCommand = server->findCommandFromName("echo");
    size_t before = 0;
    for (const RawPacket &packet : raw.packets())
      before += (packet.command == echoCommand) ? 1 : 0;
    if (!raw.send(static_cast<std::uint16_t>(echoCommand), WireWriter().str("ping").data()))
      return false;
    return raw.readUntil([&]() {
      size_t now = 0;
      for (const RawPacket &packet : raw.packets())
        now += (packet.command == echoCommand) ? 1 : 0;
      return now > before;
    });
  }

  std::atomic<int> tickCount{0};
  ServerHandlerFn ticks{[this](OvServerClient *client, OvNetPacket *packet) {
    OvNetPacket reply;
    reply.uByte4ToBuf(static_cast<std::uint32_t>(++tickCount));
    client->sendPacketUdp(&reply);
  }};
  ServerHandlerFn echo{servertest::echoTcp};
  std::atomic<int> goodTicks{0};
  HandlerFn tickHandler{[this](OvNetPacket *) { ++goodTicks; }};
  std::unique_ptr<OvServerBase> server;
  OvClientBase good;
};
} // namespace

TEST_F(OvServerBaseJunkTest, GarbageBytesAndBrokenFramesAreDropped)
{
  LogCapture cap(OvLog::Verbose);
  RawClient raw;
  ASSERT_TRUE(raw.connect(server->getTcpPort()));
  ASSERT_TRUE(raw.waitForCommand(OvServerClient::CMD_INTRODUCTION));

  std::vector<unsigned char> garbage;
  for (int i = 0; i < 4096; ++i)
    garbage.push_back(static_cast<unsigned char>((i * 131 + 7) & 0xff));
  ASSERT_TRUE(raw.sendBytes(garbage));

  // A frame whose checksum is wrong, and frames whose length is impossible.
  OvNetPacket packet;
  packet.setCommand(OvServerClient::CLIENT_INTRO_REPLY);
  packet.uByte2ToBuf(0);
  packet.strToBuf("");
  packet.finalizePacket();
  std::vector<unsigned char> bad(packet.getBuf(), packet.getBuf() + packet.getLength());
  ASSERT_FALSE(bad.empty());
  bad.back() ^= 0x55;
  ASSERT_TRUE(raw.sendBytes(bad));
  ASSERT_TRUE(raw.sendBytes({0x0f, 0x0c, 0x02, 0x00, 0x02, 0x00}));
  ASSERT_TRUE(raw.sendBytes({0x0f, 0x0c, 0xff, 0xff, 0x02, 0x00}));

  // Whatever became of that connection, nobody else noticed.
  expectServerCarriesOn();
}

TEST_F(OvServerBaseJunkTest, OutOfPlaceAndUnknownCommandsAreLoggedAndDropped)
{
  LogCapture cap(OvLog::Verbose);
  RawClient raw;
  ASSERT_TRUE(raw.connect(server->getTcpPort()));
  ASSERT_TRUE(raw.waitForCommand(OvServerClient::CMD_INTRODUCTION));

  // Before login: requests and unknown commands.
  ASSERT_TRUE(raw.send(OvServerClient::CLIENT_REQUEST, WireWriter().u16(256).i32(10).data()));
  ASSERT_TRUE(raw.send(OvServerClient::CLIENT_REQUEST_STOP, WireWriter().u16(256).data()));
  ASSERT_TRUE(raw.send(999));
  ASSERT_TRUE(raw.login("", ""));
  ASSERT_TRUE(raw.waitForCommand(OvServerClient::CMD_CONNECTED));
  EXPECT_TRUE(cap.contains("Got a request while not connected."));
  EXPECT_TRUE(cap.contains("Got a requeststop while not connected."));
  EXPECT_TRUE(cap.contains("Rogue packet command"));
  EXPECT_FALSE(cap.contains("(null)"));

  // After login: commands nobody registered, requests for them, a stop for
  // something never requested, truncated requests, a second introduction.
  cap.clear();
  ASSERT_TRUE(raw.send(60000, WireWriter().u32(1).data()));
  ASSERT_TRUE(raw.send(OvServerClient::CLIENT_REQUEST, WireWriter().u16(60001).i32(10).data()));
  ASSERT_TRUE(raw.send(OvServerClient::CLIENT_REQUEST_STOP, WireWriter().u16(60002).data()));
  ASSERT_TRUE(raw.send(OvServerClient::CLIENT_REQUEST_STOP,
                       WireWriter().u16(static_cast<std::uint16_t>(
                                        server->findCommandFromName("echo")))
                           .data()));
  ASSERT_TRUE(raw.send(OvServerClient::CLIENT_REQUEST));
  ASSERT_TRUE(raw.send(OvServerClient::CLIENT_REQUEST_STOP));
  ASSERT_TRUE(raw.send(OvServerClient::CLIENT_INTRO_REPLY, WireWriter().u16(1).data()));
  ASSERT_TRUE(echoRoundTrip(raw));
  EXPECT_TRUE(cap.contains("60000"));
  EXPECT_TRUE(cap.contains("Got request for command 60001 which doesn't exist"));
  EXPECT_TRUE(cap.contains("Got a requeststop for command 60002 which doesn't exist"));
  EXPECT_TRUE(cap.contains("that isn't requested"));
  EXPECT_TRUE(cap.contains("Received introduction when not in intro mode"));
  EXPECT_FALSE(cap.contains("(null)"));

  expectServerCarriesOn();
}

TEST_F(OvServerBaseJunkTest, MalformedIntroductionRepliesEndOnlyThatConnection)
{
  struct Case
  {
    const char *what;
    std::vector<unsigned char> data;
  };
  std::string longName(3000, 'x');
  const Case cases[] = {
      {"empty", {}},
      {"port only", WireWriter().u16(5).data()},
      {"no digest", WireWriter().u16(5).str("user").data()},
      {"overlong user", WireWriter().u16(5).str(longName).raw(std::vector<unsigned char>(16, 0)).data()},
  };
  // With user information none of these may get in (without, a reply that
  // is merely short of its digest would).
  servertest::TempDir dir;
  dir.write("users.txt", "UserInfoVersion1\nuser alice pw\n");
  ASSERT_TRUE(server->loadUserInfo("users.txt", (dir.path() + "/").c_str()));
  for (const Case &c : cases)
  {
    RawClient raw;
    ASSERT_TRUE(raw.connect(server->getTcpPort()));
    ASSERT_TRUE(raw.waitForCommand(OvServerClient::CMD_INTRODUCTION));
    ASSERT_TRUE(raw.send(OvServerClient::CLIENT_INTRO_REPLY, c.data)) << c.what;
    // Refused (command 6) or simply closed: never let in.
    EXPECT_TRUE(raw.waitForClose()) << c.what;
    EXPECT_FALSE(raw.findCommand(OvServerClient::CMD_CONNECTED)) << c.what;
  }
  expectServerCarriesOn("alice", "pw");
}

TEST_F(OvServerBaseJunkTest, StrayDatagramsAreDropped)
{
  LogCapture cap(OvLog::Normal);
  RawUdp udp;
  ASSERT_TRUE(udp.bound());
  unsigned int port = server->getUdpPort();

  // A good packet from an address no connection uses.
  ASSERT_TRUE(udp.send(port, static_cast<std::uint16_t>(server->findCommandFromName("echo")),
                       WireWriter().str("hi").data()));
  ASSERT_TRUE(udp.send(port, 61000));
  // A UDP introduction with a key nobody holds, and bytes that are no packet.
  ASSERT_TRUE(udp.send(port, OvServerClient::CLIENT_UDP_INTRODUCTION, WireWriter().u32(0).data()));
  ASSERT_TRUE(udp.sendBytes(port, {1, 2, 3}));
  ASSERT_TRUE(udp.sendBytes(port, std::vector<unsigned char>(200, 0x0f)));

  ASSERT_TRUE(waitFor([&]() { return cap.contains("UDP Packet unknown from bogus source 127.0.0.1"); }));
  EXPECT_TRUE(cap.contains("UDP Packet echo from bogus source 127.0.0.1 " +
                           std::to_string(udp.port())));
  EXPECT_FALSE(udp.receive(nullptr, 1));
  expectServerCarriesOn();
}
