// The server's side of one connection, driven alone over a loopback socket
// pair: introduction and login, the data list, the packet dispatch in every
// state, repeating requests, slow and idle queues, UDP introduction, sending
// limits and packet statistics.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <stdlib.h>
#include <unistd.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "OvMD5Calculator.h"
#include "OvNetPacket.h"
#include "OvNetPacketReceiverTcp.h"
#include "OvServerClient.h"
#include "OvServerData.h"
#include "OvServerServiceRequests.h"
#include "OvServerUserInfo.h"
#include "OvSocket.h"
#include "OvTime.h"
#include "PacketTestHelpers.h"
#include "ScriptedServer.h"
#include "TempDir.h"

using packettest::PacketCollector;
using packettest::Seen;
using packettest::TcpPair;

namespace
{
// The two keys differ so that a swap shows. AUTH_KEY is what the client must give back in its UDP
// introduction, INTRO_KEY is what the server's own UDP introduction carries.
const std::uint32_t AUTH_KEY = 0x11223344;
const std::uint32_t INTRO_KEY = 0x55667788;
const std::uint16_t CLIENT_UDP_PORT = 7123;
const char *const SEED = "Seed4Login77";
const char *const SERVER_KEY = "KeyOfServer99";

enum : std::uint16_t
{
  CMD_OPEN = 300,   // no group
  CMD_MAP = 301,    // group "Map"
  CMD_CONFIG = 302, // group "Config"
  CMD_SLOW = 303,   // SLOW_PACKET
  CMD_IDLE = 304,   // RETURN_SINGLE|IDLE_PACKET
  // Not registered by SetUp, so each look-up of it in dataMap fails.
  CMD_UNKNOWN = 999
};

/// A request handler that runs a lambda.
class ServerClientHandlerFn : public OvFunctor2<OvServerClient *, OvNetPacket *>
{
public:
  explicit ServerClientHandlerFn(std::function<void(OvServerClient *, OvNetPacket *)> fn)
    : myFn(std::move(fn))
  {
  }
  void invoke() override {}
  void invoke(OvServerClient *) override {}
  // Only this overload reaches the function. The shorter ones do nothing, so a call without a
  // packet would leave no entry in handled.
  void invoke(OvServerClient *client, OvNetPacket *packet) override
  {
    myFn(client, packet);
  }

private:
  std::function<void(OvServerClient *, OvNetPacket *)> myFn;
};

/// The server's UDP send, recording what would have gone out.
class UdpRecorder : public OvRetFunctor2<bool, OvNetPacket *, struct sockaddr_in *>
{
public:
  struct Sent
  {
    std::uint16_t command;
    std::vector<unsigned char> data;
    sockaddr_in to;
  };
  bool invokeR() override { return false; }
  bool invokeR(OvNetPacket *) override { return false; }
  bool invokeR(OvNetPacket *packet, struct sockaddr_in *to) override
  {
    Sent sent;
    sent.command = packet->getCommand();
    // The packet's length counts header and footer too, so both are taken off: an introduction
    // with a 4 byte key is 6 + 4 + 2 = 12 bytes long and leaves 12 - 6 - 2 = 4. The bytes are
    // copied because the packet may be a local of the sender that is gone when the test looks.
    const char *begin = packet->getBuf() + OvNetPacket::HEADER_LENGTH;
    sent.data.assign(begin, begin + packet->getLength() -
                                OvNetPacket::HEADER_LENGTH -
                                OvNetPacket::FOOTER_LENGTH);
    sent.to = *to;
    sends.push_back(sent);
    return true;
  }
  std::vector<Sent> sends;
};

/// The server's frequency query, answered from the one connection.
class FrequencyFn : public OvRetFunctor2<long, unsigned int, bool>
{
public:
  long invokeR() override { return -2; }
  long invokeR(unsigned int) override { return -2; }
  long invokeR(unsigned int command, bool) override
  {
    // Without a connection the answer is -2, the same value getFrequency gives for a command that
    // isn't requested. make() sets the pointer, so from then on the data see the frequency of the
    // one connection.
    return client != nullptr ? client->getFrequency(static_cast<std::uint16_t>(command)) : -2;
  }
  OvServerClient *client = nullptr;
};

/// Records every combined frequency a data is told of.
class ChangedFn : public OvFunctor2<long, unsigned int>
{
public:
  void invoke() override {}
  void invoke(long) override {}
  void invoke(long frequency, unsigned int command) override
  {
    calls.push_back(std::make_pair(frequency, command));
  }
  std::vector<std::pair<long, unsigned int>> calls;
};

/// Gives a test the connection's protected clock.
class TestableServerClient : public OvServerClient
{
public:
  using OvServerClient::OvServerClient;
  // Moves the start of the current state into the past, so a time-out can be tested without
  // waiting for it. Calls add up: 59 s and then 1 s make the state look 60 s old.
  void ageState(int msec) { myStateStart.addMsec(-msec); }
};

// Declared apart from its definition because GCC doesn't accept the attribute in this place on a
// definition. With it the compiler checks the arguments against a literal format. Text beyond 1023
// characters is cut.
std::string fmt(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char *format, ...)
{
  char buf[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof(buf), format, args);
  va_end(args);
  return buf;
}

std::vector<unsigned char> dataOf(const Seen &seen)
{
  return std::vector<unsigned char>(seen.data.begin(), seen.data.end());
}

// Gives a digest the form OvMD5Calculator displays it in, so that the log can be searched for it.
// The buffer is sized for one digest, so pass nothing longer.
std::string hexOf(const std::vector<unsigned char> &bytes)
{
  char display[OvMD5Calculator::DISPLAY_LENGTH];
  OvMD5Calculator::toDisplay(bytes.data(), bytes.size(), display, sizeof(display));
  return display;
}


// The defaults describe a plain server: UDP on, no user info and so no password check, no central
// server, and slow or idle commands handled at once. A test changes only the fields it is about.
struct Options
{
  unsigned int udpPort = 6000;
  std::shared_ptr<const OvServerUserInfo> userInfo;
  int rejecting = 0;
  const char *rejectingText = nullptr;
  bool debugLogging = false;
  bool verboseLoginFailure = false;
  bool allowSlow = false;
  bool allowIdle = false;
  bool withUdpSend = true;
};

// One thread drives both ends of the socket pair: conn is the connection under test and
// peerReceiver plays the client. What the client got ends up in peer.seen, what the server handled
// in handled, and onHandle lets a test answer from inside a handler. A test calls make() first,
// then usually login(), and then sends with peerSend or request and waits with serviceUntil or
// deliver.
class ServerClientTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(pair.make());
    // Both ends are served by the same thread, so a read that waited for data here would keep the
    // connection from ever sending that data.
    ASSERT_TRUE(pair.client.setNonBlock());
    // The peer writes several small packets in a row; without this they
    // would wait for the delayed acknowledgement of the first.
    ASSERT_TRUE(pair.client.setNoDelay(true));
    peerReceiver.setSocket(&pair.client);
    peerReceiver.setProcessPacketCB(&peer.tcpCB);
    peerReceiver.setQuiet(true);

    // The numbers ascend from 300 to 304 in this order, and the data list is expected in the same
    // order. Two entries have a group, which is what the access tests filter by.
    addData(CMD_OPEN, "open", "", "");
    addData(CMD_MAP, "mapData", "Map", "RETURN_SINGLE");
    addData(CMD_CONFIG, "configData", "Config", "");
    addData(CMD_SLOW, "slowData", "", "SLOW_PACKET");
    addData(CMD_IDLE, "idleData", "", "RETURN_SINGLE|IDLE_PACKET");
  }

  void TearDown() override
  {
    // The connection must go before the data: its destructor tells the data of requests still
    // running that they ended, which needs those objects alive.
    conn.reset();
    for (auto &entry : dataMap)
      delete entry.second;
  }

  // The data keeps plain pointers to its handler, to frequency and to changed. The handlers are
  // therefore held by unique_ptr, so that growing the vector moves only the pointers and not the
  // handlers. The data itself is deleted in TearDown.
  void addData(std::uint16_t command, const char *name, const char *group,
               const char *flags)
  {
    handlers.emplace_back(new ServerClientHandlerFn([this, command](OvServerClient *client,
                                                        OvNetPacket *packet) {
      // Recorded before the hook runs and also without one, so a test can wait on handled.size()
      // whether or not it answers.
      handled.push_back(command);
      if (onHandle)
        onHandle(client, packet);
    }));
    dataMap[command] = new OvServerData(name, "description", command,
                                        handlers.back().get(), "arguments",
                                        "returns", group, flags, &frequency,
                                        &changed);
  }

  // conn is null until this ran, so it comes before any helper that services the connection. The
  // connection gets the addresses of the socket, the data map and the mutex, which are fixture
  // members and outlive it.
  void make(const Options &options = Options())
  {
    conn.reset(new TestableServerClient(
        &pair.server, options.udpPort, AUTH_KEY, INTRO_KEY,
        options.withUdpSend ? &udp : nullptr, &dataMap, SEED, SERVER_KEY,
        options.userInfo, options.rejecting, options.rejectingText,
        options.debugLogging, "TestServerClient_127.0.0.1",
        options.verboseLoginFailure, options.allowSlow, options.allowIdle,
        &dataMutex));
    frequency.client = conn.get();
  }

  /// Services both ends until pred holds; false at the deadline.
  bool serviceUntil(const std::function<bool()> &pred, int timeoutMs = 5000)
  {
    // Each round serves the connection, then lets the peer read, and only then asks pred, so pred
    // sees the result of at least one full round. The deadline is checked after pred, so success
    // in the last round still counts. The result of tcpCallback is kept in lastService, which lets
    // pred wait for the moment the connection wants to be removed.
    OvTime start;
    for (;;)
    {
      lastService = conn->tcpCallback();
      peerReceiver.readData();
      if (pred())
        return true;
      if (start.elapsedMsec() > timeoutMs)
        return false;
      usleep(500);
    }
  }

  /// Services both ends a few rounds so that anything pending arrives.
  void settle()
  {
    // Used before checks that something did not arrive, where there is no condition to wait for.
    // It also empties the connection's send queue when little is pending.
    for (int i = 0; i < 5; ++i)
    {
      lastService = conn->tcpCallback();
      usleep(1000);
      peerReceiver.readData();
    }
  }

  // peer.seen isn't emptied between the steps of a test, so the count runs from its start. Waiting
  // for a count of 1 means the first arrival, and a second packet of that command would make the
  // same wait fail.
  size_t countOf(unsigned int command) const
  {
    size_t n = 0;
    for (const Seen &seen : peer.seen)
      if (seen.command == command)
        ++n;
    return n;
  }

  // Null when no such packet arrived. Most tests dereference the result directly, so wait for the
  // packet first, and read it before servicing the ends again.
  const Seen *lastOf(unsigned int command) const
  {
    for (auto it = peer.seen.rbegin(); it != peer.seen.rend(); ++it)
      if (it->command == command)
        return &*it;
    return nullptr;
  }

  void peerSend(std::uint16_t command, const WireWriter &data = WireWriter())
  {
    peerSendRaw(encodePacket(command, data.data()));
  }

  // The socket doesn't block, so a write may take part of the bytes or none, and the rest is tried
  // again. The connection isn't served meanwhile: bytes beyond what the socket buffers hold would
  // only wait for the 5 second limit, after which the loop gives up without failing the test.
  void peerSendRaw(const std::vector<unsigned char> &bytes)
  {
    size_t done = 0;
    OvTime start;
    while (done < bytes.size() && start.elapsedMsec() < 5000)
    {
      int n = pair.client.write(bytes.data() + done, bytes.size() - done);
      if (n > 0)
        done += static_cast<size_t>(n);
      else
        usleep(200);
    }
  }

  /// Answers the introduction; true once the outcome (5 or 6) arrived.
  bool answerIntro(const std::string &user, const std::string &password)
  {
    // The count must be exactly 1, so this works once per connection. The reply holds the
    // announced UDP port, the user and the digest made from server key, seed and password; the
    // password itself isn't sent. A rejection also returns true, so callers that care check the
    // state or the packet.
    if (!serviceUntil([this] { return countOf(OvServerClient::CMD_INTRODUCTION) == 1; }))
      return false;
    peerSend(OvServerClient::CLIENT_INTRO_REPLY,
             WireWriter().u16(CLIENT_UDP_PORT).str(user).raw(
                 loginAnswer(SERVER_KEY, SEED, password)));
    return serviceUntil([this] {
      return countOf(OvServerClient::CMD_CONNECTED) == 1 ||
             countOf(OvServerClient::CMD_REJECTED) == 1;
    });
  }

  /// Logs in and waits for the whole data list.
  void login(const std::string &user = "", const std::string &password = "")
  {
    // A failed ASSERT only leaves this helper and the calling test runs on, so the first message
    // in the output is the one to follow up.
    ASSERT_TRUE(answerIntro(user, password));
    // The group and flag list is the last packet of the login, so once it is here the other lists
    // are too.
    ASSERT_TRUE(serviceUntil(
        [this] { return countOf(OvServerClient::CMD_LIST_GROUP_AND_FLAGS) == 1; }));
    ASSERT_EQ(OvServerClient::STATE_CONNECTED, conn->getState());
  }

  /// A repeating request (129) for command with an interval and arguments.
  void request(std::uint16_t command, std::int32_t mSec,
               const std::string &argument = "")
  {
    // Without an argument no string is written at all, not even an empty one. The packet is then 6
    // + 2 + 4 + 2 = 14 bytes long, the size the tracking test counts on.
    WireWriter w;
    w.u16(command).i32(mSec);
    if (!argument.empty())
      w.str(argument);
    peerSend(OvServerClient::CLIENT_REQUEST, w);
  }

  /// Lets the connection read everything the peer sent.
  void deliver()
  {
    OvTime start;
    for (;;)
    {
      int unsent = 0;
      int unread = 0;
      // The order of the two questions matters. Bytes leave the peer's count once they are
      // acknowledged, and by then they wait at the server's end. Asked this way round, bytes on
      // the move are seen by the second question at the latest; the other way round both could
      // answer 0 while data is still coming.
      ioctl(pair.client.getFD(), SIOCOUTQ, &unsent);
      ioctl(pair.server.getFD(), FIONREAD, &unread);
      lastService = conn->tcpCallback();
      peerReceiver.readData();
      if ((unsent == 0 && unread == 0) || start.elapsedMsec() > 5000)
        break;
      usleep(500);
    }
    // Both counts being 0 only says that the socket is empty. The extra rounds let the connection
    // finish what it read and let replies reach the peer.
    settle();
  }

  // The first line of the text is the version line; each user line then gives name, password and
  // groups. A file that can't be read fails the test but still returns an object.
  std::shared_ptr<const OvServerUserInfo> loadUsers(const std::string &text)
  {
    std::string file = tempDir.write("users.txt", text);
    auto info = std::make_shared<OvServerUserInfo>();
    EXPECT_TRUE(info->readFile(file.c_str()));
    return info;
  }

  // Declared first, so it is built before the other members and destroyed after them, and catches
  // at Verbose level what they log in between.
  LogCapture cap{OvLog::Verbose};
  TempDir tempDir;
  TcpPair pair;
  PacketCollector peer;
  OvNetPacketReceiverTcp peerReceiver;
  UdpRecorder udp;
  FrequencyFn frequency;
  ChangedFn changed;
  // Guards dataMap. The connection gets a pointer to it, so a test that changes the map after
  // make() takes this lock.
  OvMutex dataMutex;
  OvServerClient::DataMap dataMap;
  std::vector<std::unique_ptr<ServerClientHandlerFn>> handlers;
  std::vector<unsigned int> handled;
  std::function<void(OvServerClient *, OvNetPacket *)> onHandle;
  std::unique_ptr<TestableServerClient> conn;
  bool lastService = true;
};

// ---------------------------------------------------------------------------
// Introduction and login

TEST_F(ServerClientTest, IntroductionCarriesVersionPortKeysAndSeed)
{
  make();
  EXPECT_EQ(OvServerClient::STATE_INTRO, conn->getState());
  ASSERT_TRUE(serviceUntil([this] { return countOf(OvServerClient::CMD_INTRODUCTION) == 1; }));
  WireReader r(dataOf(*lastOf(OvServerClient::CMD_INTRODUCTION)));
  EXPECT_EQ("alpha", r.str());
  EXPECT_EQ(6000, r.u16());
  EXPECT_EQ(AUTH_KEY, r.u32());
  EXPECT_EQ(INTRO_KEY, r.u32());
  EXPECT_EQ(SEED, r.str());
  EXPECT_TRUE(r.ok());
  // Nothing may follow the seed. The server key in particular is not part of the introduction,
  // although the digest of the answer depends on it.
  EXPECT_EQ(0u, r.remaining());
}

TEST_F(ServerClientTest, LoginWithoutUserInfoSendsConnectedListsAndUdpIntroduction)
{
  make();
  // Without user info any name and password are accepted, as long as the reply is complete.
  login("anyone", "whatever");

  // 5 comes first, then the three list packets in order.
  std::vector<unsigned int> order;
  for (const Seen &seen : peer.seen)
    order.push_back(seen.command);
  EXPECT_EQ((std::vector<unsigned int>{2, 5, 129, 131, 133}), order);

  WireReader list(dataOf(*lastOf(OvServerClient::CMD_LIST)));
  ASSERT_EQ(5, list.u16());
  EXPECT_EQ(CMD_OPEN, list.u16());
  EXPECT_EQ("open", list.str());
  EXPECT_EQ("description", list.str());
  // The other four entries are only skipped over. Together with the check for no remaining bytes
  // this proves that the count of 5 fits the entries that follow it.
  for (int i = 0; i < 4; ++i)
  {
    list.u16();
    list.str();
    list.str();
  }
  EXPECT_TRUE(list.ok());
  EXPECT_EQ(0u, list.remaining());

  WireReader argRet(dataOf(*lastOf(OvServerClient::CMD_LIST_ARGRET)));
  ASSERT_EQ(5, argRet.u16());
  EXPECT_EQ(CMD_OPEN, argRet.u16());
  EXPECT_EQ("arguments", argRet.str());
  EXPECT_EQ("returns", argRet.str());

  WireReader groups(dataOf(*lastOf(OvServerClient::CMD_LIST_GROUP_AND_FLAGS)));
  ASSERT_EQ(5, groups.u16());
  std::vector<std::string> flags;
  for (int i = 0; i < 5; ++i)
  {
    groups.u16();
    groups.str();
    flags.push_back(groups.str());
  }
  // Index 4 is the entry with the highest number, CMD_IDLE. The flags must come back in the text
  // form they were registered with.
  EXPECT_EQ("RETURN_SINGLE|IDLE_PACKET", flags[4]);

  // The UDP introduction goes to the TCP peer's address and the announced
  // port.
  ASSERT_EQ(1u, udp.sends.size());
  EXPECT_EQ(OvServerClient::CMD_UDP_INTRODUCTION, udp.sends[0].command);
  EXPECT_EQ(INTRO_KEY, WireReader(udp.sends[0].data).u32());
  EXPECT_EQ(htonl(INADDR_LOOPBACK), udp.sends[0].to.sin_addr.s_addr);
  EXPECT_EQ(CLIENT_UDP_PORT, ntohs(udp.sends[0].to.sin_port));
  EXPECT_TRUE(cap.contains("Client connected from 127.0.0.1"));
}

TEST_F(ServerClientTest, ServerWithoutUdpNeverSendsUdpOrCommandSeven)
{
  Options options;
  // The send functor is still handed over, so an empty udp.sends shows that port 0 alone keeps
  // even the UDP introduction of the login from being sent.
  options.udpPort = 0;
  make(options);
  login();
  WireReader intro(dataOf(*lastOf(OvServerClient::CMD_INTRODUCTION)));
  intro.str();
  EXPECT_EQ(0, intro.u16());

  onHandle = [](OvServerClient *client, OvNetPacket *) {
    OvNetPacket reply;
    reply.strToBuf("by udp");
    client->sendPacketUdp(&reply);
  };
  request(CMD_OPEN, -1);
  ASSERT_TRUE(serviceUntil([this] { return countOf(CMD_OPEN) == 1; }));
  settle();
  EXPECT_TRUE(udp.sends.empty());
  EXPECT_EQ(0u, countOf(OvServerClient::CMD_TCP_ONLY));
  EXPECT_EQ(0u, countOf(OvServerClient::CMD_UDP_INTRODUCTION));
}

TEST_F(ServerClientTest, UserInfoChecksDigestAndFiltersDataByGroup)
{
  Options options;
  // Alice has the group Map and nothing else. Of the five data she gets four: the three without a
  // group, which are open to everyone, and mapData. configData is left out of all three lists.
  options.userInfo = loadUsers("UserInfoVersion1\nuser alice s3cret Map\n");
  make(options);
  login("alice", "s3cret");
  EXPECT_TRUE(cap.contains("with user alice"));

  WireReader list(dataOf(*lastOf(OvServerClient::CMD_LIST)));
  ASSERT_EQ(4, list.u16());
  std::vector<unsigned int> commands;
  for (int i = 0; i < 4; ++i)
  {
    commands.push_back(list.u16());
    list.str();
    list.str();
  }
  EXPECT_EQ((std::vector<unsigned int>{CMD_OPEN, CMD_MAP, CMD_SLOW, CMD_IDLE}), commands);
  EXPECT_EQ(4, WireReader(dataOf(*lastOf(OvServerClient::CMD_LIST_ARGRET))).u16());
  EXPECT_EQ(4, WireReader(dataOf(*lastOf(OvServerClient::CMD_LIST_GROUP_AND_FLAGS))).u16());

  EXPECT_TRUE(conn->hasGroupAccess("Map"));
  // An empty or null group stands for data without a group, so access is granted whatever groups
  // the user has.
  EXPECT_TRUE(conn->hasGroupAccess(""));
  EXPECT_TRUE(conn->hasGroupAccess(nullptr));
  EXPECT_FALSE(conn->hasGroupAccess("Config"));

  // Neither a command nor a request of a group it lacks gets through.
  peerSend(CMD_CONFIG);
  request(CMD_CONFIG, 100);
  deliver();
  EXPECT_TRUE(handled.empty());
  EXPECT_TRUE(cap.contains("tried to request command 'configData' once but it doesn't have access"));
  EXPECT_TRUE(cap.contains("tried to request command 'configData' but it doesn't have access"));
  // The refused request must not be remembered either, or it would be answered later; -2 means
  // that the command isn't requested.
  EXPECT_EQ(-2, conn->getFrequency(CMD_CONFIG));
}

TEST_F(ServerClientTest, GroupAllOpensEveryData)
{
  Options options;
  // The group name "all" matches every group, so the list has all 5 entries where a user with only
  // Map gets 4.
  options.userInfo = loadUsers("UserInfoVersion1\nuser root pw all\n");
  make(options);
  login("root", "pw");
  EXPECT_EQ(5, WireReader(dataOf(*lastOf(OvServerClient::CMD_LIST))).u16());
  EXPECT_TRUE(conn->hasGroupAccess("Config"));
}

TEST_F(ServerClientTest, WrongPasswordIsRejectedFlushedAndRemoved)
{
  Options options;
  options.userInfo = loadUsers("UserInfoVersion1\nuser alice s3cret Map\n");
  // Both logging switches are on, so the search for secrets at the end also covers whatever they
  // add to the log.
  options.verboseLoginFailure = true;
  options.debugLogging = true;
  make(options);
  ASSERT_TRUE(answerIntro("alice", "wrong"));
  EXPECT_EQ(OvServerClient::STATE_REJECTED, conn->getState());
  // False tells the server to remove the connection. The peer already has the rejection by now, so
  // the removal can't cut it off.
  EXPECT_FALSE(conn->tcpCallback());
  WireReader r(dataOf(*lastOf(OvServerClient::CMD_REJECTED)));
  // Reason 1 stands for a refused login and has an empty text. A rejection for a central server
  // carries 2 and the server's name instead.
  EXPECT_EQ(1, r.i16());
  EXPECT_EQ("", r.str());
  EXPECT_EQ(0u, r.remaining());
  EXPECT_EQ(0u, countOf(OvServerClient::CMD_LIST));
  EXPECT_TRUE(cap.contains("Rejected user 'alice' or password from 127.0.0.1"));

  // Nothing that would let a listener replay or crack the login is logged.
  const std::string log = cap.text();
  EXPECT_EQ(std::string::npos, log.find(SEED));
  EXPECT_EQ(std::string::npos, log.find(SERVER_KEY));
  EXPECT_EQ(std::string::npos, log.find("s3cret"));
  EXPECT_EQ(std::string::npos, log.find(hexOf(loginAnswer(SERVER_KEY, SEED, "wrong"))));
  EXPECT_EQ(std::string::npos, log.find(hexOf(loginAnswer(SERVER_KEY, SEED, "s3cret"))));
}

TEST_F(ServerClientTest, SuccessfulLoginLogsNoSecrets)
{
  Options options;
  options.userInfo = loadUsers("UserInfoVersion1\nuser alice s3cret Map\n");
  options.debugLogging = true;
  make(options);
  login("alice", "s3cret");
  const std::string log = cap.text();
  EXPECT_EQ(std::string::npos, log.find(SEED));
  EXPECT_EQ(std::string::npos, log.find(SERVER_KEY));
  EXPECT_EQ(std::string::npos, log.find("s3cret"));
  EXPECT_EQ(std::string::npos, log.find(hexOf(loginAnswer(SERVER_KEY, SEED, "s3cret"))));
}

TEST_F(ServerClientTest, CentralServerRejectionIgnoresCredentials)
{
  Options options;
  // There is no user info, so this login would succeed if credentials were looked at. The number
  // and the text given here come back unchanged in the rejection packet.
  options.rejecting = 2;
  options.rejectingText = "central.example";
  make(options);
  ASSERT_TRUE(answerIntro("nobody", "nothing"));
  WireReader r(dataOf(*lastOf(OvServerClient::CMD_REJECTED)));
  EXPECT_EQ(2, r.i16());
  EXPECT_EQ("central.example", r.str());
  EXPECT_EQ(OvServerClient::STATE_REJECTED, conn->getState());
  EXPECT_TRUE(cap.contains("since we're using a central server at central.example"));
  EXPECT_EQ(0u, countOf(OvServerClient::CMD_CONNECTED));
}

TEST_F(ServerClientTest, SilentClientIsDroppedAfterSixtySeconds)
{
  make();
  // One second short of the limit, which leaves that second for the time the test itself takes.
  // The next call adds the missing 1000 ms.
  conn->ageState(59 * 1000);
  EXPECT_TRUE(conn->tcpCallback());
  conn->ageState(1000);
  EXPECT_FALSE(conn->tcpCallback());
  EXPECT_TRUE(cap.contains("Took too long for 127.0.0.1 to connect"));
}

TEST_F(ServerClientTest, ShortIntroductionReplyIsRejectedEvenWithoutUserInfo)
{
  make();
  ASSERT_TRUE(serviceUntil([this] { return countOf(OvServerClient::CMD_INTRODUCTION) == 1; }));
  // Port and user, but no digest.
  peerSend(OvServerClient::CLIENT_INTRO_REPLY, WireWriter().u16(CLIENT_UDP_PORT).str("x"));
  ASSERT_TRUE(serviceUntil([this] { return countOf(OvServerClient::CMD_REJECTED) == 1; }));
  EXPECT_EQ(OvServerClient::STATE_REJECTED, conn->getState());
  WireReader r(dataOf(*lastOf(OvServerClient::CMD_REJECTED)));
  EXPECT_EQ(1, r.i16());
  EXPECT_EQ("", r.str());
  EXPECT_FALSE(conn->tcpCallback());
  EXPECT_EQ(0u, countOf(OvServerClient::CMD_CONNECTED));
  EXPECT_TRUE(cap.contains("Introduction reply from 127.0.0.1 is too short, rejecting it"));
}

// ---------------------------------------------------------------------------
// Dispatch by state

TEST_F(ServerClientTest, PacketsBeforeLoginAreLoggedAndDropped)
{
  make();
  // The peer never answers the introduction, so all of this reaches a connection still in
  // STATE_INTRO, the state 0 of the log texts. Each kind of packet has its own message, and none
  // of them may run a handler, change the state or end the connection.
  peerSend(CMD_OPEN);
  peerSend(CMD_UNKNOWN);
  peerSend(OvServerClient::CLIENT_REQUEST, WireWriter().u16(CMD_OPEN).i32(0));
  peerSend(OvServerClient::CLIENT_REQUEST_STOP, WireWriter().u16(CMD_OPEN));
  peerSend(OvServerClient::CLIENT_UDP_CONFIRMED);
  deliver();
  EXPECT_TRUE(handled.empty());
  EXPECT_TRUE(cap.contains("Rogue packet command open in state 0"));
  // An unregistered command is named by its number.
  EXPECT_TRUE(cap.contains("Rogue packet command 999 in state 0"));
  EXPECT_FALSE(cap.contains("(null)"));
  EXPECT_TRUE(cap.contains("Got a request while not connected."));
  EXPECT_TRUE(cap.contains("Got a requeststop while not connected."));
  EXPECT_TRUE(cap.contains("udp connection to client confirmed."));
  EXPECT_EQ(OvServerClient::STATE_INTRO, conn->getState());
  EXPECT_TRUE(lastService);
}

TEST_F(ServerClientTest, UnknownCommandsAndRepeatedIntroductionsAreDropped)
{
  make();
  login();
  // The same unknown number arrives in three ways: as a command, as a repeating request and as a
  // stop. The texts expected for the first two differ in the capital G, so neither is part of the
  // other and both paths are proven.
  peerSend(CMD_UNKNOWN);
  request(CMD_UNKNOWN, 100);
  peerSend(OvServerClient::CLIENT_REQUEST_STOP, WireWriter().u16(CMD_UNKNOWN));
  // This reply has no digest, which would reject a connection in STATE_INTRO. Once connected the
  // state is checked first, so the packet is dropped and the login stays valid.
  peerSend(OvServerClient::CLIENT_INTRO_REPLY, WireWriter().u16(1).str("x"));
  deliver();
  EXPECT_TRUE(handled.empty());
  EXPECT_TRUE(cap.contains("OvServerClient got request for command 999 which doesn't exist"));
  EXPECT_TRUE(cap.contains("Got request for command 999 which doesn't exist"));
  EXPECT_TRUE(cap.contains("Got a requeststop for command 999 which doesn't exist"));
  EXPECT_TRUE(cap.contains("Received introduction when not in intro mode"));
  EXPECT_EQ(OvServerClient::STATE_CONNECTED, conn->getState());
}

TEST_F(ServerClientTest, MalformedRequestsAreDroppedAndTheConnectionGoesOn)
{
  make();
  login();
  // A request without its interval, a stop without its command, and bytes
  // that are no packet at all.
  peerSend(OvServerClient::CLIENT_REQUEST, WireWriter().u16(CMD_OPEN));
  peerSend(OvServerClient::CLIENT_REQUEST_STOP, WireWriter().u8(1));
  peerSendRaw({0x0f, 0x0c, 0x09, 0x00, 0x2c, 0x01, 0x00, 0xde, 0xad});
  peerSendRaw({0x01, 0x02, 0x03});
  deliver();
  EXPECT_TRUE(cap.contains("Request from 127.0.0.1 is too short, dropped"));
  EXPECT_TRUE(cap.contains("Request stop from 127.0.0.1 is too short, dropped"));
  EXPECT_EQ(-2, conn->getFrequency(CMD_OPEN));
  EXPECT_TRUE(handled.empty());

  // The receiver must find the start of a good packet again after the stray bytes. handled ends
  // with exactly one entry, so none of the malformed packets reached a handler.
  peerSend(CMD_OPEN);
  ASSERT_TRUE(serviceUntil([this] { return handled.size() == 1; }));
  EXPECT_EQ(OvServerClient::STATE_CONNECTED, conn->getState());
}

TEST_F(ServerClientTest, ClientDisconnectEndsTheConnection)
{
  make();
  login();
  peerSend(OvServerClient::CLIENT_DISCONNECT);
  ASSERT_TRUE(serviceUntil([this] { return !lastService; }));
  EXPECT_EQ(OvServerClient::STATE_DISCONNECTED, conn->getState());
  EXPECT_TRUE(cap.contains("Client from 127.0.0.1 has disconnected."));

  // After the disconnect a packet is refused at once instead of being queued for a client that
  // won't read it.
  OvNetPacket reply;
  reply.setCommand(CMD_OPEN);
  EXPECT_FALSE(conn->sendPacketTcp(&reply));
}

TEST_F(ServerClientTest, ClosedSocketEndsTheConnection)
{
  make();
  login();
  // No disconnect packet is sent here, so the connection has to notice the end from the socket
  // alone.
  pair.client.close();
  ASSERT_TRUE(serviceUntil([this] { return !lastService; }));
  EXPECT_EQ(OvServerClient::STATE_DISCONNECTED, conn->getState());
}

TEST_F(ServerClientTest, ForceDisconnectLogsUnlessQuiet)
{
  make();
  // The quiet call comes first, while the log can't yet hold the text. The second call finds the
  // connection already disconnected and still logs, so the message depends on the argument and not
  // on a change of state.
  conn->forceDisconnect(true);
  EXPECT_FALSE(cap.contains("forcibly disconnected"));
  EXPECT_EQ(OvServerClient::STATE_DISCONNECTED, conn->getState());
  conn->forceDisconnect(false);
  EXPECT_TRUE(cap.contains("Client from 127.0.0.1 has been forcibly disconnected."));
  EXPECT_FALSE(conn->tcpCallback());
}

// ---------------------------------------------------------------------------
// TCP only

struct TcpOnlyCase
{
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char *name;
  std::uint16_t command;
};

class ServerClientTcpOnlyTest : public ServerClientTest,
                                public ::testing::WithParamInterface<TcpOnlyCase>
{
};

TEST_P(ServerClientTcpOnlyTest, ClientAskingForTcpGetsCommandSevenOnceAndTcpReplies)
{
  make();
  login();
  // The login already sent a UDP introduction. Clearing it here means that an entry found at the
  // end could only come from the reply.
  udp.sends.clear();
  peerSend(GetParam().command);
  ASSERT_TRUE(serviceUntil([this] { return countOf(OvServerClient::CMD_TCP_ONLY) == 1; }));
  EXPECT_TRUE(conn->isTcpOnly());
  // Asking again must not bring a second command 7; settle gives a wrong one time to arrive before
  // the count is checked.
  peerSend(GetParam().command);
  settle();
  EXPECT_EQ(1u, countOf(OvServerClient::CMD_TCP_ONLY));

  OvNetPacket reply;
  reply.setCommand(CMD_OPEN);
  // The return value tells that the packet was accepted, not which way it went. In TCP-only mode
  // it goes over TCP, which the arrival at the peer and the empty recorder prove.
  EXPECT_TRUE(conn->sendPacketUdp(&reply));
  ASSERT_TRUE(serviceUntil([this] { return countOf(CMD_OPEN) == 1; }));
  EXPECT_TRUE(udp.sends.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ServerClientTcpOnlyTest,
    ::testing::Values(TcpOnlyCase{"TcpOnlyCommand", OvServerClient::CLIENT_TCP_ONLY},
                      TcpOnlyCase{"UdpIntroductionOverTcp",
                                  OvServerClient::CLIENT_UDP_INTRODUCTION}),
    [](const ::testing::TestParamInfo<TcpOnlyCase> &info) {
      return std::string(info.param.name);
    });

// ---------------------------------------------------------------------------
// UDP introduction

TEST_F(ServerClientTest, UdpIntroductionFromPeerMovesAddressAndConfirms)
{
  make();
  login();
  udp.sends.clear();

  sockaddr_in from;
  std::memset(&from, 0, sizeof(from));
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  from.sin_port = htons(9001);
  OvNetPacket intro;
  intro.setCommand(OvServerClient::CLIENT_UDP_INTRODUCTION);
  intro.uByte4ToBuf(AUTH_KEY);
  // Finishing the packet and setting the read position back to its data puts it in the state of a
  // received one, so the connection can read the key from it.
  intro.finalizePacket();
  intro.resetRead();
  conn->processUdpIntroduction(&intro, &from);

  // The client announced 7123 at login, but its packet came from 9001. The address of the packet
  // wins, because that is where replies can reach the client, for example behind address
  // translation.
  EXPECT_TRUE(cap.contains("Client says it is using port 7123 but is using port 9001"));
  EXPECT_EQ(9001, ntohs(conn->getUdpAddress()->sin_port));
  ASSERT_EQ(1u, udp.sends.size());
  EXPECT_EQ(OvServerClient::CMD_UDP_INTRODUCTION, udp.sends[0].command);
  EXPECT_EQ(INTRO_KEY, WireReader(udp.sends[0].data).u32());
  EXPECT_EQ(9001, ntohs(udp.sends[0].to.sin_port));
  // The confirmation travels over TCP, so it arrives at the peer and isn't found in the recorder,
  // whose single entry is the introduction sent back.
  ASSERT_TRUE(serviceUntil([this] { return countOf(OvServerClient::CMD_UDP_CONFIRMED) == 1; }));
}

TEST_F(ServerClientTest, UdpIntroductionIsRefusedBeforeLoginFromStrangersAndWithWrongKey)
{
  make();
  sockaddr_in peerAddress;
  std::memset(&peerAddress, 0, sizeof(peerAddress));
  peerAddress.sin_family = AF_INET;
  peerAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  peerAddress.sin_port = htons(9001);

  auto introWith = [](std::uint32_t key) {
    OvNetPacket intro;
    intro.setCommand(OvServerClient::CLIENT_UDP_INTRODUCTION);
    intro.uByte4ToBuf(key);
    intro.finalizePacket();
    intro.resetRead();
    return intro;
  };

  // Key and sender are both right here, so only the missing login can be the reason for the
  // refusal.
  OvNetPacket early = introWith(AUTH_KEY);
  conn->processUdpIntroduction(&early, &peerAddress);
  EXPECT_TRUE(cap.contains("before login"));
  EXPECT_TRUE(udp.sends.empty());

  login();
  udp.sends.clear();
  cap.clear();

  // Right key, but from another host than the TCP peer.
  sockaddr_in stranger = peerAddress;
  // This is 127.0.0.2. Only the host is compared with the TCP peer; another port from the same
  // host is accepted, as the test above shows.
  stranger.sin_addr.s_addr = htonl(0x7f000002);
  OvNetPacket hijack = introWith(AUTH_KEY);
  conn->processUdpIntroduction(&hijack, &stranger);
  EXPECT_TRUE(cap.contains("Ignoring UDP introduction from 127.0.0.2:9001"));

  // Off by one from the right host after login, so the key is the only thing wrong.
  OvNetPacket wrongKey = introWith(AUTH_KEY + 1);
  conn->processUdpIntroduction(&wrongKey, &peerAddress);
  EXPECT_TRUE(cap.contains("authKey given does not match actual authKey"));

  EXPECT_TRUE(udp.sends.empty());
  // None of the refused packets may have moved the address: it still has the port announced at
  // login and not 9001.
  EXPECT_EQ(CLIENT_UDP_PORT, ntohs(conn->getUdpAddress()->sin_port));
  EXPECT_EQ(htonl(INADDR_LOOPBACK), conn->getUdpAddress()->sin_addr.s_addr);
  settle();
  EXPECT_EQ(0u, countOf(OvServerClient::CMD_UDP_CONFIRMED));
}

// ---------------------------------------------------------------------------
// Repeating requests

TEST_F(ServerClientTest, ZeroIntervalRequestIsAnsweredEveryCycleWithItsOwnArguments)
{
  make();
  login();
  std::vector<std::string> arguments;
  // The handler reads the argument from the packet each time. That it finds "first" three times
  // shows that the stored packet is handed out with its read position set back to the start.
  onHandle = [&arguments](OvServerClient *client, OvNetPacket *packet) {
    char text[64];
    packet->bufToStr(text, sizeof(text));
    arguments.push_back(text);
    EXPECT_EQ(static_cast<unsigned int>(CMD_OPEN), client->getCommand());
    EXPECT_EQ(CMD_OPEN, packet->getCommand());
  };
  // The request is answered once on arrival. Interval 0 then makes each handleRequests answer
  // again, so two calls bring the number of answers to three.
  request(CMD_OPEN, 0, "first");
  ASSERT_TRUE(serviceUntil([this] { return handled.size() == 1; }));
  EXPECT_EQ(0, conn->getFrequency(CMD_OPEN));
  conn->handleRequests();
  conn->handleRequests();
  EXPECT_EQ((std::vector<std::string>{"first", "first", "first"}), arguments);
  EXPECT_EQ(1u, cap.count("requested command open every at 0 msec"));
  ASSERT_FALSE(changed.calls.empty());
  EXPECT_EQ(0, changed.calls.back().first);
  EXPECT_EQ(static_cast<unsigned int>(CMD_OPEN), changed.calls.back().second);

  // A second request for the same command revises it without an answer now.
  request(CMD_OPEN, 250000, "second");
  deliver();
  EXPECT_EQ(3u, arguments.size());
  EXPECT_EQ(250000, conn->getFrequency(CMD_OPEN));
  EXPECT_EQ(250000, changed.calls.back().first);
  EXPECT_TRUE(cap.contains("Revised request for command open to 250000 mSec"));
  // The revised interval is 250 s and hasn't run out, so this pass adds no answer and the count
  // stays at 3.
  conn->handleRequests();
  EXPECT_EQ(3u, arguments.size());

  // A negative interval other than -1 is still answered in each cycle, although getFrequency
  // reports it as -1. One pass after the revision therefore adds the fourth answer, with the new
  // argument.
  request(CMD_OPEN, -5, "third");
  deliver();
  EXPECT_EQ(-1, conn->getFrequency(CMD_OPEN));
  conn->handleRequests();
  ASSERT_EQ(4u, arguments.size());
  EXPECT_EQ("third", arguments.back());
}

TEST_F(ServerClientTest, OnChangeRequestIsAnsweredOnceThenOnlyByBroadcast)
{
  make();
  login();
  request(CMD_MAP, -1);
  ASSERT_TRUE(serviceUntil([this] { return handled.size() == 1; }));
  EXPECT_EQ(-1, conn->getFrequency(CMD_MAP));
  // Interval -1 means only on change. The request was answered once on arrival, and passes of the
  // repeating requests must leave it alone from then on.
  conn->handleRequests();
  EXPECT_EQ(1u, handled.size());

  OvNetPacket other;
  other.setCommand(CMD_CONFIG);
  // A broadcast goes only to clients that requested the command. CMD_CONFIG isn't requested, so
  // the call returns false and nothing is sent.
  EXPECT_FALSE(conn->broadcastPacketTcp(&other));
  OvNetPacket news;
  news.setCommand(CMD_MAP);
  news.strToBuf("changed");
  EXPECT_TRUE(conn->broadcastPacketTcp(&news));
  ASSERT_TRUE(serviceUntil([this] { return countOf(CMD_MAP) == 1; }));
  EXPECT_EQ(0u, countOf(CMD_CONFIG));
}

TEST_F(ServerClientTest, StopRequestEndsItAndUnrequestedStopChangesNothing)
{
  make();
  login();
  // The interval of 100 s is far longer than the test, so the request stays in place without being
  // answered a second time.
  request(CMD_OPEN, 100000);
  ASSERT_TRUE(serviceUntil([this] { return handled.size() == 1; }));
  peerSend(OvServerClient::CLIENT_REQUEST_STOP, WireWriter().u16(CMD_MAP));
  deliver();
  EXPECT_TRUE(cap.contains("Got a stop request for command mapData that isn't requested"));
  EXPECT_EQ(100000, conn->getFrequency(CMD_OPEN));

  peerSend(OvServerClient::CLIENT_REQUEST_STOP, WireWriter().u16(CMD_OPEN));
  deliver();
  EXPECT_EQ(-2, conn->getFrequency(CMD_OPEN));
  // The data is told of the end with -2, the combined frequency once nobody requests the command.
  EXPECT_EQ(-2, changed.calls.back().first);
  EXPECT_TRUE(cap.contains("Stopped request for command open"));
}

TEST_F(ServerClientTest, DestructionTellsDataItsRequestsEnded)
{
  make();
  login();
  request(CMD_OPEN, 100000);
  ASSERT_TRUE(serviceUntil([this] { return handled.size() == 1; }));
  // Earlier requests already left entries, so only the difference counts. One running request must
  // give exactly one more call when the connection is destroyed.
  const size_t before = changed.calls.size();
  conn.reset();
  ASSERT_EQ(before + 1, changed.calls.size());
  EXPECT_EQ(static_cast<unsigned int>(CMD_OPEN), changed.calls.back().second);
}

// ---------------------------------------------------------------------------
// When the server must serve the connection

namespace
{
// Gives a time in milliseconds, the scale nextServiceDue uses: 12 s and 345 ms give 12345. The
// seconds are widened before they are multiplied, because from 2147484 s on the product no longer
// fits into 32 signed bits.
std::int64_t timeKeyOfServerClient(const OvTime &time)
{
  return static_cast<std::int64_t>(time.getSeconds()) * 1000 + time.getMilliseconds();
}
} // namespace

TEST_F(ServerClientTest, NextServiceDueFollowsStateQueueAndRequests)
{
  // nextServiceDue has three kinds of answers: 0 for needing every pass, this constant for having
  // nothing planned, and otherwise the time of the next repeating request in milliseconds.
  const std::int64_t notDue = OvServerClient::SERVICE_NOT_DUE;
  make();
  // The handshake needs every pass (its time-out among other things).
  EXPECT_EQ(0, conn->nextServiceDue());
  login();
  settle();
  // Connected with nothing to do: only its socket or a packet queued for it
  // can give it work.
  EXPECT_EQ(notDue, conn->nextServiceDue());

  // A queued packet makes it due until the socket took it.
  OvNetPacket reply;
  reply.setCommand(CMD_OPEN);
  ASSERT_TRUE(conn->sendPacketTcp(&reply));
  EXPECT_EQ(0, conn->nextServiceDue());
  settle();
  EXPECT_EQ(notDue, conn->nextServiceDue());

  // A request answered only on changes never makes it due.
  request(CMD_MAP, -1);
  ASSERT_TRUE(serviceUntil([this] { return handled.size() == 1; }));
  settle();
  EXPECT_EQ(notDue, conn->nextServiceDue());

  // A repeating request is due a period after its last due time; a look
  // before then answers nothing and leaves it.
  const OvTime before;
  request(CMD_OPEN, 100000);
  ASSERT_TRUE(serviceUntil([this] { return handled.size() == 2; }));
  const OvTime after;
  settle();
  const std::int64_t due = conn->nextServiceDue();
  EXPECT_GE(due, timeKeyOfServerClient(before) + 100000);
  EXPECT_LE(due, timeKeyOfServerClient(after) + 100000);
  // Nothing is due yet, so this pass must neither answer nor move the due time. If it did,
  // frequent passes would push the request back for ever.
  conn->handleRequests();
  EXPECT_EQ(due, conn->nextServiceDue());

  // The shorter of two periods counts.
  request(CMD_CONFIG, 50000);
  ASSERT_TRUE(serviceUntil([this] { return handled.size() == 3; }));
  settle();
  EXPECT_LT(conn->nextServiceDue(), due);

  // A request answered every cycle (0, or negative but -1) needs every pass.
  for (std::int32_t every : {0, -5})
  {
    request(CMD_CONFIG, every);
    deliver();
    EXPECT_EQ(0, conn->nextServiceDue()) << every;
  }
  // Takes the request back to a real interval, so that the 0 checked after the disconnect comes
  // from the disconnect and not from a request answered every cycle.
  request(CMD_CONFIG, 50000);
  deliver();
  EXPECT_NE(0, conn->nextServiceDue());

  // A disconnect needs passes until the server removed it.
  conn->forceDisconnect(true);
  EXPECT_EQ(0, conn->nextServiceDue());
}

TEST_F(ServerClientTest, ServiceRequestListsTheConnectionOnceUntilTaken)
{
  OvServerServiceRequests requests;
  make();
  // Nothing is listed before the list is given.
  login();
  settle();
  EXPECT_TRUE(requests.empty());
  conn->setServiceRequests(&requests);

  OvNetPacket reply;
  reply.setCommand(CMD_OPEN);
  ASSERT_TRUE(conn->sendPacketTcp(&reply));
  // Two packets before the server looks give one entry, since the connection remembers that it
  // already asked for service.
  ASSERT_TRUE(conn->sendPacketTcp(&reply));
  std::vector<OvServerClient *> taken;
  requests.takeAll(&taken);
  EXPECT_EQ(std::vector<OvServerClient *>{conn.get()}, taken);
  EXPECT_TRUE(requests.empty());

  // Until the server says it took it, more packets list nothing more.
  ASSERT_TRUE(conn->sendPacketTcp(&reply));
  EXPECT_TRUE(requests.empty());
  // Taking the list doesn't reset the connection's own mark; this call does. Without it the
  // packets sent by the threads below would list nothing.
  conn->serviceRequestTaken();

  // Packets queued from other threads list it once.
  std::vector<std::thread> threads;
  // 4 threads with 50 packets each make 200 sends that compete for the mark, and still only one
  // entry may come out.
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([this] {
      OvNetPacket packet;
      packet.setCommand(CMD_OPEN);
      for (int j = 0; j < 50; ++j)
        conn->sendPacketTcp(&packet);
    });
  for (std::thread &thread : threads)
    thread.join();
  taken.clear();
  requests.takeAll(&taken);
  EXPECT_EQ(std::vector<OvServerClient *>{conn.get()}, taken);
  conn->serviceRequestTaken();

  // So does a change of state, such as a disconnect forced from elsewhere.
  conn->forceDisconnect(true);
  taken.clear();
  requests.takeAll(&taken);
  EXPECT_EQ(std::vector<OvServerClient *>{conn.get()}, taken);

  // A connection dropped from the list before it is deleted leaves nothing.
  conn->serviceRequestTaken();
  conn->forceDisconnect(true);
  EXPECT_FALSE(requests.empty());
  requests.remove(conn.get());
  EXPECT_TRUE(requests.empty());
  // requests is a local of this test, while the connection lives until TearDown. Detaching it here
  // keeps the connection from using a list that no longer exists.
  conn->setServiceRequests(nullptr);
}

// ---------------------------------------------------------------------------
// Commands, replies and the force-TCP rule

TEST_F(ServerClientTest, CommandOverTcpIsAnsweredOverTcpWithTheCommandFromTheStack)
{
  make();
  login();
  udp.sends.clear();
  onHandle = [](OvServerClient *client, OvNetPacket *) {
    // A command that came over TCP sets the flag while its handler runs, which turns the
    // sendPacketUdp below into a send over TCP.
    EXPECT_TRUE(client->getForceTcpFlag());
    OvNetPacket reply; // command 0: taken from the command being handled
    reply.strToBuf("answer");
    EXPECT_TRUE(client->sendPacketUdp(&reply));
  };
  peerSend(CMD_OPEN);
  ASSERT_TRUE(serviceUntil([this] { return countOf(CMD_OPEN) == 1; }));
  EXPECT_EQ("answer", WireReader(dataOf(*lastOf(CMD_OPEN))).str());
  EXPECT_TRUE(udp.sends.empty());
  // The command and the flag are pushed only for the time of the handler. Left behind, they would
  // give later packets a wrong command or force them onto TCP.
  EXPECT_EQ(0u, conn->getCommand());
  EXPECT_FALSE(conn->getForceTcpFlag());

  // Outside any handler a command-less packet has nowhere to go.
  OvNetPacket orphan;
  EXPECT_FALSE(conn->sendPacketTcp(&orphan));
  EXPECT_TRUE(cap.contains("packet to send has no command and we have no command in the stack"));
}

TEST_F(ServerClientTest, CommandOverUdpMayBeAnsweredOverUdp)
{
  make();
  login();
  udp.sends.clear();
  onHandle = [](OvServerClient *client, OvNetPacket *) {
    OvNetPacket reply;
    client->sendPacketUdp(&reply);
  };
  OvNetPacket viaUdp;
  viaUdp.setCommand(CMD_OPEN);
  viaUdp.finalizePacket();
  viaUdp.resetRead();
  // The source decides whether the reply may use UDP. The packet is handed straight to
  // processPacket, without a real UDP socket, and the empty reply again takes its command from the
  // one being handled.
  viaUdp.setPacketSource(OvNetPacket::UDP);
  conn->processPacket(&viaUdp, false);
  ASSERT_EQ(1u, udp.sends.size());
  EXPECT_EQ(CMD_OPEN, udp.sends[0].command);
}

TEST_F(ServerClientTest, ReplyOfExactlyMaximumLengthIsSentOneMoreIsRefused)
{
  make();
  login();
  // Header 6 + data + checksum 2.
  std::string data(OvNetPacket::MAX_LENGTH - 8, 'x');
  OvNetPacket fits;
  fits.setCommand(CMD_OPEN);
  fits.dataToBuf(data.data(), static_cast<int>(data.size()));
  EXPECT_TRUE(conn->sendPacketTcp(&fits));

  OvNetPacket tooLong;
  tooLong.setCommand(CMD_OPEN);
  data.push_back('y');
  tooLong.dataToBuf(data.data(), static_cast<int>(data.size()));
  EXPECT_FALSE(conn->sendPacketTcp(&tooLong));
  EXPECT_TRUE(cap.contains("% send packet: Packet for command open packet is bad at 32001"));

  ASSERT_TRUE(serviceUntil([this] { return countOf(CMD_OPEN) == 1; }));
  EXPECT_EQ(OvNetPacket::MAX_LENGTH - 8, static_cast<int>(lastOf(CMD_OPEN)->data.size()));
}

TEST_F(ServerClientTest, UdpReplyWithoutSendFunctorFails)
{
  Options options;
  // The login must succeed even though its UDP introduction has no way out. Only the later direct
  // send reports the failure.
  options.withUdpSend = false;
  make(options);
  login();
  OvNetPacket reply;
  reply.setCommand(CMD_OPEN);
  EXPECT_FALSE(conn->sendPacketUdp(&reply));
}

TEST_F(ServerClientTest, PoppingEmptyStacksLogsAndKeepsThemEmpty)
{
  make();
  conn->popCommand();
  conn->popSlowIdleCommand();
  conn->popForceTcpFlag();
  conn->popSlowIdleForceTcpFlag();
  // The texts for the slow and idle stacks start with the name of the ordinary method, so the part
  // after the colon is what tells the four messages apart.
  EXPECT_TRUE(cap.contains("OvServerClient::popCommand: popCommand tried to be called when stack empty."));
  EXPECT_TRUE(cap.contains("OvServerClient::popCommand: popSlowIdleCommand tried to be called when stack empty."));
  EXPECT_TRUE(cap.contains("OvServerClient::popForceTcp: popForceTcpFlag tried to be called when stack empty."));
  EXPECT_TRUE(cap.contains("OvServerClient::popForceTcp: popSlowIdleForceTcpFlag tried to be called when stack empty."));
  EXPECT_EQ(0u, conn->getCommand());
  // Commands nest: the latest one counts, and popping it brings back the one before, here 6 and
  // then 5.
  conn->pushCommand(5);
  conn->pushCommand(6);
  EXPECT_EQ(6u, conn->getCommand());
  conn->popCommand();
  EXPECT_EQ(5u, conn->getCommand());
}

TEST_F(ServerClientTest, RegistryLookUps)
{
  make();
  EXPECT_EQ(static_cast<unsigned int>(CMD_MAP), conn->findCommandFromName("mapData"));
  // Names are compared with case. 0 stands for not found, also for an empty or null name, so it
  // can't serve as the number of a real command.
  EXPECT_EQ(0u, conn->findCommandFromName("MAPDATA"));
  EXPECT_EQ(0u, conn->findCommandFromName(""));
  EXPECT_EQ(0u, conn->findCommandFromName(nullptr));
  EXPECT_STREQ("idleData", conn->getCommandName(CMD_IDLE));
  // An unknown number gives null and not an empty text, so code that logs the name has to handle
  // that case.
  EXPECT_EQ(nullptr, conn->getCommandName(CMD_UNKNOWN));
}

// ---------------------------------------------------------------------------
// Slow and idle commands

struct QueueCase
{
  const char *name;
  bool allowSlow;
  bool allowIdle;
  std::uint16_t command;
  int expected; // 0 handled at once, 1 slow list, 2 idle list
};

class ServerClientQueueTest : public ServerClientTest,
                              public ::testing::WithParamInterface<QueueCase>
{
};

TEST_P(ServerClientQueueTest, CommandGoesWhereItsFlagsAndTheServerSay)
{
  const QueueCase &c = GetParam();
  Options options;
  options.allowSlow = c.allowSlow;
  options.allowIdle = c.allowIdle;
  make(options);
  login();
  udp.sends.clear();

  // Atomic because a queued command writes them on the slow or idle thread, while the test's own
  // thread reads them.
  std::atomic<unsigned int> commandSeen(0);
  std::atomic<bool> forcedTcp(false);
  onHandle = [&](OvServerClient *client, OvNetPacket *) {
    commandSeen = client->getCommand();
    forcedTcp = client->getForceTcpFlag();
    OvNetPacket reply;
    reply.strToBuf("late");
    client->sendPacketUdp(&reply);
  };
  peerSend(c.command, WireWriter().str("payload"));
  if (c.expected == 0)
  {
    // Neither list is involved here: the handler ran inside tcpCallback on this thread, so the
    // rest of the test, which is about waiting commands, doesn't apply.
    ASSERT_TRUE(serviceUntil([this] { return handled.size() == 1; }));
    return;
  }
  ASSERT_TRUE(serviceUntil([&] {
    return c.expected == 1 ? conn->hasSlowPackets() : conn->hasIdlePackets();
  }));
  EXPECT_TRUE(handled.empty());
  EXPECT_EQ(c.expected == 1, conn->hasSlowPackets());
  EXPECT_EQ(c.expected == 2, conn->hasIdlePackets());

  // A client gone meanwhile is kept while its queued commands wait.
  peerSend(OvServerClient::CLIENT_DISCONNECT);
  ASSERT_TRUE(serviceUntil(
      [this] { return conn->getState() == OvServerClient::STATE_DISCONNECTED; }));
  // True although the client is gone: the connection must not be removed, and so deleted, while a
  // queued command still refers to it. Even a forced disconnect leaves the queue in place.
  EXPECT_TRUE(conn->tcpCallback());
  conn->forceDisconnect(true);

  // The queued command runs on its own thread, with its own stacks; a
  // reply to it cannot go out on a dead connection, but would go by TCP.
  bool result = false;
  std::thread slowIdle([&] {
    result = c.expected == 1 ? conn->slowPacketCallback() : conn->idlePacketCallback();
  });
  slowIdle.join();
  EXPECT_TRUE(result);
  ASSERT_EQ(1u, handled.size());
  EXPECT_EQ(c.command, commandSeen.load());
  EXPECT_TRUE(forcedTcp.load());
  EXPECT_TRUE(udp.sends.empty());
  EXPECT_FALSE(conn->hasSlowPackets());
  EXPECT_FALSE(conn->hasIdlePackets());
  // With the queue empty nothing holds the connection back, so it now asks to be removed.
  EXPECT_FALSE(conn->tcpCallback());
}

// An idle command goes to the idle list if the server has one, otherwise to the slow list, and is
// handled at once if both are missing. A slow command never falls back to the idle list: with only
// idle allowed it is handled at once.
INSTANTIATE_TEST_SUITE_P(
    Flags, ServerClientQueueTest,
    ::testing::Values(QueueCase{"IdleToIdleList", true, true, CMD_IDLE, 2},
                      QueueCase{"IdleToSlowListWithoutIdle", true, false, CMD_IDLE, 1},
                      QueueCase{"SlowToSlowList", true, true, CMD_SLOW, 1},
                      QueueCase{"IdleAtOnceWithNeither", false, false, CMD_IDLE, 0},
                      QueueCase{"SlowAtOnceWithoutSlow", false, true, CMD_SLOW, 0}),
    [](const ::testing::TestParamInfo<QueueCase> &info) {
      return std::string(info.param.name);
    });

TEST_F(ServerClientTest, QueuedRepliesGoOverTcpWhileConnected)
{
  Options options;
  options.allowSlow = true;
  make(options);
  login();
  udp.sends.clear();
  onHandle = [](OvServerClient *client, OvNetPacket *) {
    OvNetPacket reply;
    reply.strToBuf("late");
    client->sendPacketUdp(&reply);
  };
  peerSend(CMD_SLOW);
  ASSERT_TRUE(serviceUntil([this] { return conn->hasSlowPackets(); }));
  // The reply is only queued from this thread. It reaches the peer when serviceUntil runs
  // tcpCallback on the test's thread, and it goes over TCP although UDP would be available.
  std::thread slow([this] { conn->slowPacketCallback(); });
  slow.join();
  ASSERT_TRUE(serviceUntil([this] { return countOf(CMD_SLOW) == 1; }));
  EXPECT_EQ("late", WireReader(dataOf(*lastOf(CMD_SLOW))).str());
  EXPECT_TRUE(udp.sends.empty());
}

TEST_F(ServerClientTest, QueuedCommandNoLongerRegisteredFailsTheConnection)
{
  Options options;
  options.allowSlow = true;
  make(options);
  login();
  peerSend(CMD_SLOW);
  ASSERT_TRUE(serviceUntil([this] { return conn->hasSlowPackets(); }));
  // The connection reads the map under the same mutex. The entry is erased as well as deleted, so
  // that neither a later look-up nor TearDown meets the dead pointer.
  dataMutex.lock();
  delete dataMap[CMD_SLOW];
  dataMap.erase(CMD_SLOW);
  dataMutex.unlock();
  bool result = true;
  std::thread slow([&] { result = conn->slowPacketCallback(); });
  slow.join();
  // The packet names a command that no longer has a handler, so there is nothing to run; the
  // callback logs it and reports failure.
  EXPECT_FALSE(result);
  EXPECT_TRUE(cap.contains("got request for command 303 which doesn't exist during slow... very odd"));
}

// ---------------------------------------------------------------------------
// Identifier

TEST_F(ServerClientTest, IdentifierChangesTheClientText)
{
  make();
  EXPECT_STREQ("127.0.0.1", conn->getIPString());
  OvServerClientIdentifier id;
  id.setConnectionID(7);
  id.setSelfIdentifier("kiosk");
  conn->setIdentifier(id);
  // The identifier's text is added after the address. An empty identifier, set further down, takes
  // the addition away together with its brackets.
  EXPECT_STREQ("127.0.0.1 (connectionID 7 selfID kiosk)", conn->getIPString());
  EXPECT_TRUE(cap.contains("127.0.0.1 changed to 127.0.0.1 (connectionID 7 selfID kiosk)"));
  EXPECT_EQ(7u, conn->getIdentifier().getConnectionID());
  conn->setIdentifier(OvServerClientIdentifier());
  EXPECT_STREQ("127.0.0.1", conn->getIPString());
}

// ---------------------------------------------------------------------------
// Packet statistics

TEST_F(ServerClientTest, TrackingCountsRequestsUnderTheRequestedCommand)
{
  make();
  login();
  // Clears what the login added to the counts, so that only the one request and its reply are
  // left.
  conn->resetTracking();
  onHandle = [](OvServerClient *client, OvNetPacket *) {
    OvNetPacket reply;
    reply.strToBuf("ab");
    client->sendPacketTcp(&reply);
  };
  request(CMD_OPEN, 100000);
  ASSERT_TRUE(serviceUntil([this] { return countOf(CMD_OPEN) == 1; }));
  cap.clear();
  // False gives the long form with separate TCP and UDP columns, true the short form that adds
  // them up.
  conn->logTracking(false);
  const char *longLine =
      "%35s %7ld tcp pkts %10ld tcp B %7ld tcp B/S %7ld udp pkts %10ld udp B %7ld udp B/s ";
  // Request packet: 6 header + 2 command + 4 interval + 2 checksum; the
  // tracking started less than a second ago, so rates divide by 1.
  EXPECT_TRUE(cap.contains(fmt(longLine, "open", 1L, 14L, 14L, 0L, 0L, 0L)));
  // Reply: 6 + 3 + 2.
  EXPECT_TRUE(cap.contains(fmt(longLine, "open", 1L, 11L, 11L, 0L, 0L, 0L)));
  // The request came in a packet with command 129 but is counted under the command it asks for, so
  // no line for 129 may appear.
  EXPECT_FALSE(cap.contains("#129"));
  EXPECT_TRUE(cap.contains("Received tracking for 127.0.0.1 (active 1 seconds):"));
  // Both directions add up in every column.
  EXPECT_TRUE(cap.contains(fmt(
      "%-35s %7ld tcp pkts %10ld tcp B %7ld tcp B/S %7ld udp pkts %10ld udp B %7ld udp B/sec",
      "Total Sent and Received", 2L, 25L, 25L, 0L, 0L, 0L)));

  cap.clear();
  conn->logTracking(true);
  // One packet of 14 bytes received and one of 11 sent make 2 packets and 25 bytes. The text "ab"
  // takes 3 bytes because its end mark is sent too.
  EXPECT_TRUE(cap.contains(fmt("%-35s %7ld pkts %10ld B %7ld B/sec",
                               "Total Sent and Received", 2L, 25L, 25L)));
}

TEST_F(ServerClientTest, TrackingStaysExactUnderRepliesFromSeveralThreads)
{
  make();
  login();
  conn->resetTracking();
  const int perThread = 2000;
  std::atomic<bool> stop(false);
  auto sender = [this](std::uint16_t command) {
    for (int i = 0; i < perThread; ++i)
    {
      OvNetPacket reply(64);
      reply.setCommand(command);
      conn->sendPacketTcp(&reply);
    }
  };
  // Logs the counts and looks up a frequency while the others send, so that reading and counting
  // overlap. It ends after 200 rounds or once the senders are done, whichever comes first.
  std::thread reader([this, &stop] {
    for (int i = 0; i < 200 && !stop; ++i)
    {
      conn->logTracking(true);
      conn->getFrequency(CMD_OPEN);
    }
  });
  std::thread a(sender, CMD_OPEN);
  std::thread b(sender, CMD_OPEN);
  std::thread c(sender, CMD_MAP);
  a.join();
  b.join();
  c.join();
  stop = true;
  reader.join();

  cap.clear();
  conn->logTracking(true);
  // Two threads send 2000 packets each for "open" and one sends 2000 for "mapData", which makes
  // 4000, 2000 and 6000 in total. A single lost update would change a number. Nothing serves the
  // connection meanwhile, so the counts don't depend on tcpCallback.
  EXPECT_TRUE(cap.contains(fmt("%35s %7ld pkts", "open", 4000L)));
  EXPECT_TRUE(cap.contains(fmt("%35s %7ld pkts", "mapData", 2000L)));
  EXPECT_TRUE(cap.contains(fmt("%-35s %7ld pkts", "Total Sent", 6000L)));
}

TEST_F(ServerClientTest, ResetTrackingZeroesCountsButKeepsEntries)
{
  make();
  login();
  OvNetPacket reply;
  reply.setCommand(CMD_OPEN);
  conn->sendPacketTcp(&reply);
  conn->resetTracking();
  cap.clear();
  conn->logTracking(true);
  // The line for "open" must still be there with zeros. A reset that removed the entry would leave
  // no such line.
  EXPECT_TRUE(cap.contains(fmt("%35s %7ld pkts %10ld B %7ld B/sec", "open", 0L, 0L, 0L)));
  // The active time is at least 1 even right after a reset, which keeps the rates from being
  // divided by 0.
  EXPECT_TRUE(cap.contains("Sent tracking for 127.0.0.1 (active 1 seconds):"));
}

} // namespace
