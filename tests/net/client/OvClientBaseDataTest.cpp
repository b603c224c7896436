// The data list of a connected client, its handlers and its requests, against
// the scripted server.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ClientTestSupport.h"
#include "LogCapture.h"
#include "OvClientBase.h"
#include "OvClientData.h"
#include "OvNetPacket.h"
#include "ScriptedServer.h"

using clienttest::HandlerFn;
using clienttest::ServerFixture;
using clienttest::serviceUntil;

using DataListTest = ServerFixture;

// Runs a client against a scripted server over loopback and checks how the records of the data
// list are built, looked up, renamed and shared, how packets reach the handlers, and which bytes
// the requests put on the wire. The tests service the client on their own thread: what the server
// sends takes effect only while serviceUntil runs the client's passes, so a send is followed by a
// wait for something it visibly causes. Where a test shows that something did not happen, it sends
// a later packet as a marker and waits for that one.
TEST_F(DataListTest, ListFillsTheMapsWithDescriptionsGroupsAndFlags)
{
  ASSERT_TRUE(startAndConnect());
  // The descriptions and flags follow the list in the same burst.
  ASSERT_TRUE(serviceUntil(client, [&] {
    return client.getReceivedArgRetList() && client.getReceivedGroupAndFlagsList();
  }));
  EXPECT_TRUE(client.getReceivedDataList());

  EXPECT_TRUE(client.hasData("alpha"));
  EXPECT_TRUE(client.hasData("beta"));
  EXPECT_EQ(client.findCommandFromName("alpha"), CMD_ALPHA);
  EXPECT_EQ(client.findCommandFromName("beta"), CMD_BETA);
  ASSERT_NE(client.getNameFromCommand(CMD_BETA), nullptr);
  EXPECT_STREQ(client.getNameFromCommand(CMD_BETA), "beta");
  // An unknown number gives a null pointer, not an empty string, so callers must test the result
  // before using it as text.
  EXPECT_EQ(client.getNameFromCommand(999), nullptr);

  std::shared_ptr<OvClientData> alpha = client.getClientData("alpha");
  ASSERT_TRUE(alpha);
  EXPECT_EQ(alpha->getCommand(), CMD_ALPHA);
  EXPECT_STREQ(alpha->getDescription(), "first item");
  EXPECT_STREQ(alpha->getArgumentDescription(), "arg alpha");
  EXPECT_STREQ(alpha->getReturnDescription(), "ret alpha");
  EXPECT_STREQ(alpha->getCommandGroup(), "groupA");
  EXPECT_STREQ(alpha->getDataFlagsString(), "f1|f2");
  EXPECT_TRUE(alpha->hasDataFlag("f2"));
  // Flags are compared with their case: "f1|f2" holds "f2" but not "F2".
  EXPECT_FALSE(alpha->hasDataFlag("F2"));

  // The capture starts here so that the empty log below speaks for hasData alone. Probing with
  // hasData is silent, while findCommandFromName logs a miss.
  LogCapture log(OvLog::Verbose);
  EXPECT_FALSE(client.hasData("nope"));
  EXPECT_TRUE(log.lines().empty());
  // Zero stands for "not found". A repeating request for an unlisted name carries this same zero
  // as its number.
  EXPECT_EQ(client.findCommandFromName("nope"), 0u);
  EXPECT_TRUE(log.contains(
      "OvClientBase: Finding command for \"nope\" but no data with that name exists"));

  log.clear();
  client.logDataList();
  EXPECT_TRUE(log.contains("OvClientBase: Available data:"));
  // No handler has been added yet, hence the 0 functors.
  EXPECT_TRUE(log.contains("Number 300, 0 functors"));
  EXPECT_TRUE(log.contains("Data: alpha"));
  EXPECT_TRUE(log.contains("\tArgument: arg alpha"));
  EXPECT_TRUE(log.contains("\tReturn: ret alpha"));
  EXPECT_TRUE(log.contains("\tCommandGroup: groupA"));
  EXPECT_TRUE(log.contains("\tDataFlags: f1|f2"));
}

TEST(ClientDataList, EmptyListStillConnects)
{
  ScriptedServer server;
  ASSERT_TRUE(server.start());
  OvClientBase client;
  ASSERT_TRUE(client.blockingConnect("127.0.0.1", server.port()));
  EXPECT_EQ(client.getState(), OvClientBase::STATE_CONNECTED);
  // The flag tells that the list arrived, not that it held anything.
  EXPECT_TRUE(client.getReceivedDataList());
  EXPECT_FALSE(client.hasData("alpha"));
  client.disconnect();
}

TEST_F(DataListTest, DescriptionsForAnUnknownNumberStopThatPacket)
{
  ASSERT_TRUE(startAndConnect());
  LogCapture log(OvLog::Verbose);
  // The unknown number comes first and a known one second, so the known entry shows whether
  // reading went on past the unknown one.
  server.sendPacket(ScriptedServer::ARGRET_LIST, WireWriter()
                                                     .u16(2)
                                                     .u16(999)
                                                     .str("arg 999")
                                                     .str("ret 999")
                                                     .u16(CMD_BETA)
                                                     .str("arg beta")
                                                     .str("ret beta"));
  ASSERT_TRUE(serviceUntil(client, [&] {
    return log.contains("OvClientBase: buildList: Unknown command  131");
  }));
  std::shared_ptr<OvClientData> beta = client.getClientData("beta");
  ASSERT_TRUE(beta);
  // Had the rest of the packet been read, this would be "arg beta".
  EXPECT_STREQ(beta->getArgumentDescription(), "");

  // The number now has an empty entry.
  server.sendPacket(999, WireWriter().u8(1));
  // An entry without a record gets its own message; a number with no entry at all is reported as
  // one that "doesn't exist", as 555 is further down.
  ASSERT_TRUE(serviceUntil(client, [&] {
    return log.contains("OvClientBase: Null client data for command 999");
  }));
}

TEST_F(DataListTest, DataPacketReachesEveryHandlerFromItsFirstDataByte)
{
  ASSERT_TRUE(startAndConnect());
  struct Seen
  {
    // The packet read is an unsigned 16-bit value, so -1 can't be mistaken for a number that was
    // received.
    int number = -1;
    std::string text;
  };
  std::vector<Seen> seen;
  // Reading moves the packet's read position. The second handler sees 4242 and "payload" too only
  // if the position is set back to the first data byte before each call.
  HandlerFn first([&](OvNetPacket *p) {
    Seen s;
    s.number = p->bufToUByte2();
    char buf[64];
    p->bufToStr(buf, sizeof(buf));
    s.text = buf;
    seen.push_back(s);
  });
  // The copy is a functor of its own with its own address, but it captures the same vector, so
  // both handlers add to seen.
  HandlerFn second = first;
  // A plain int is enough, since the handlers run inside serviceUntil on this thread.
  int betaCalls = 0;
  HandlerFn betaHandler([&](OvNetPacket *) { ++betaCalls; });
  ASSERT_TRUE(client.addHandler("alpha", &first));
  // Capturing starts after the first addHandler, so the message about an existing functor must
  // come from the second.
  LogCapture log(OvLog::Verbose);
  ASSERT_TRUE(client.addHandler("alpha", &second));
  EXPECT_TRUE(log.contains(
      "addHandler: There is already a functor for data \"alpha\", adding anyways"));
  ASSERT_TRUE(client.addHandler("beta", &betaHandler));

  server.sendPacket(CMD_ALPHA, WireWriter().u16(4242).str("payload"));
  ASSERT_TRUE(serviceUntil(client, [&] { return seen.size() == 2; }));
  for (const Seen &s : seen)
  {
    EXPECT_EQ(s.number, 4242);
    EXPECT_EQ(s.text, "payload");
  }
  EXPECT_EQ(betaCalls, 0);

  // Removed handlers are not called any more.
  ASSERT_TRUE(client.remHandler("alpha", &first));
  ASSERT_TRUE(client.remHandler("alpha", &second));
  server.sendPacket(CMD_ALPHA, WireWriter().u16(1).str("again"));
  // This is the marker: it follows "again" on the same TCP stream, so once beta's handler has run,
  // the alpha packet has already been dealt with and an unchanged seen proves that nobody was
  // called.
  server.sendPacket(CMD_BETA);
  ASSERT_TRUE(serviceUntil(client, [&] { return betaCalls == 1; }));
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(DataListTest, HandlerErrorsNameTheProblem)
{
  ASSERT_TRUE(startAndConnect());
  LogCapture log(OvLog::Verbose);
  // The handler itself is valid, so that the name is the only reason for a refusal.
  HandlerFn handler([](OvNetPacket *) {});
  struct Case
  {
    bool add;
    const char *name;
    const char *message;
  };
  const Case cases[] = {
      {true, nullptr, "OvClientBase: addHandler: Cannot add NULL name"},
      {true, "nope",
       "OvClientBase: addHandler: There is no data by the name \"nope\" to handle"},
      {false, "nope", "OvClientBase: remHandler: There is no data \"nope\""},
  };
  for (const Case &c : cases)
  {
    // Without this, a message from an earlier case could satisfy a later one.
    log.clear();
    bool ok = c.add ? client.addHandler(c.name, &handler)
                    : client.remHandler(c.name, &handler);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.contains(c.message)) << log.text();
  }
}

TEST_F(DataListTest, PacketWithoutHandlerOrNumberIsLoggedAndNotCounted)
{
  ASSERT_TRUE(startAndConnect());
  LogCapture log(OvLog::Verbose);
  int alphas = 0;
  HandlerFn handler([&](OvNetPacket *) { ++alphas; });
  ASSERT_TRUE(client.addHandler("alpha", &handler));

  // Two packets that nobody can take go out before one that has a handler. When alpha's handler
  // has run, both have been through the client and their messages are in the log.
  server.sendPacket(CMD_BETA, WireWriter().u8(9));
  server.sendPacket(555, WireWriter().u8(1).u8(2));
  server.sendPacket(CMD_ALPHA, WireWriter().u8(3));
  ASSERT_TRUE(serviceUntil(client, [&] { return alphas == 1; }));

  EXPECT_TRUE(log.contains("OvClientBase: No functor to handle command 301"));
  // The length is that of the whole packet: 6 bytes of header, the 2 data bytes and 2 of checksum
  // make 10.
  EXPECT_TRUE(log.contains(
      "OvClientBase: Got packet for 555 which doesn't exist, packet was 10 long"));
  EXPECT_TRUE(log.contains("OvClientBase: Packet: "));
  // One line per byte of the dump: the sync bytes come first.
  EXPECT_GE(log.count(" 15 "), 1u);
  EXPECT_GE(log.count(" 12 "), 1u);

  // The checks for absence below must read the traffic report alone, not the messages logged
  // before it.
  log.clear();
  client.logTracking(true);
  EXPECT_TRUE(log.contains("alpha"));
  EXPECT_FALSE(log.contains("beta"));
  EXPECT_FALSE(log.contains("#555"));
}

TEST_F(DataListTest, RequestsPutTheExactBytesOnTheWire)
{
  ASSERT_TRUE(startAndConnect());
  // The confirmation of the server's UDP introduction may still be queued
  // when the connect returns: let it out before counting.
  ASSERT_TRUE(serviceUntil(client, [&] {
    return client.getReceivedGroupAndFlagsList() &&
           server.countCommand(ScriptedServer::CLIENT_UDP_CONFIRMED) == 1;
  }));
  // From here on the server's list holds only what the requests below send, so that its entries
  // line up with expected by index.
  server.clearPackets();
  LogCapture log(OvLog::Verbose);

  OvNetPacket extra;
  extra.uByte2ToBuf(7);
  extra.strToBuf("x");
  OvNetPacket once;
  once.uByte4ToBuf(0xdeadbeefu);

  // With no interval given, -1 goes out, as the first expected entry shows.
  ASSERT_TRUE(client.requestRepeating("alpha"));
  ASSERT_TRUE(client.requestRepeating("beta", 250, &extra));
  ASSERT_TRUE(client.stopRequesting("alpha"));
  ASSERT_TRUE(client.requestOnce("beta"));
  ASSERT_TRUE(client.requestOnce("alpha", &once));
  ASSERT_TRUE(client.requestOnceWithText("alpha", "hello"));
  // A repeating request for an unlisted name is logged but still sent, with 0 as the item's
  // number. The text request on the next line is refused instead and sends nothing.
  ASSERT_TRUE(client.requestRepeating("unlisted", 100));
  EXPECT_FALSE(client.requestOnceWithText("unlisted", "x"));
  ASSERT_TRUE(client.requestOnceByCommand(CMD_BETA));
  ASSERT_TRUE(client.stopRequestingByCommand(CMD_BETA));

  // One entry for each request that was accepted, in call order. Commands 129 and 130 start and
  // stop repeating and carry the item's number as data; a single request uses the item's number as
  // the command itself. The second entry is 18 bytes on the wire: header 6, number 2, interval 4,
  // the 7 in 2, "x" with its zero 2, checksum 2.
  const std::pair<std::uint16_t, std::vector<unsigned char>> expected[] = {
      {129, WireWriter().u16(CMD_ALPHA).i32(-1).data()},
      {129, WireWriter().u16(CMD_BETA).i32(250).u16(7).str("x").data()},
      {130, WireWriter().u16(CMD_ALPHA).data()},
      {CMD_BETA, {}},
      {CMD_ALPHA, WireWriter().u32(0xdeadbeefu).data()},
      {CMD_ALPHA, WireWriter().str("hello").data()},
      {129, WireWriter().u16(0).i32(100).data()},
      {CMD_BETA, {}},
      {130, WireWriter().u16(CMD_BETA).data()},
  };
  const size_t count = sizeof(expected) / sizeof(expected[0]);
  // Waiting for at least count lets a surplus packet through to the size check below.
  ASSERT_TRUE(serviceUntil(client, [&] { return server.packets().size() >= count; }));
  std::vector<ScriptedPacket> got = server.packets();
  ASSERT_EQ(got.size(), count);
  for (size_t i = 0; i < count; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_FALSE(got[i].udp);
    EXPECT_EQ(got[i].command, expected[i].first);
    EXPECT_EQ(got[i].data, expected[i].second);
    // Compares the complete encoded packet, so header and checksum are covered as well as the
    // data.
    EXPECT_EQ(got[i].wire, encodePacket(expected[i].first, expected[i].second));
  }

  EXPECT_TRUE(log.contains("OvClientBase: Requesting data for \"alpha\""));
  EXPECT_TRUE(log.contains("OvClientBase: Requesting stop data for \"alpha\""));
  EXPECT_TRUE(log.contains("OvClientBase: Requesting data once for \"beta\""));
  EXPECT_TRUE(log.contains(
      "OvClientBase: Requesting data for \"unlisted\" but no data with that name exists"));
}

// Request packets are made to the size of what they carry: the largest
// requests a packet can take still go out whole, and text or data one byte
// too large for a packet is still refused.
TEST_F(DataListTest, RequestsAtThePacketLimitGoOutWhole)
{
  ASSERT_TRUE(startAndConnect());
  ASSERT_TRUE(serviceUntil(client, [&] {
    return client.getReceivedGroupAndFlagsList() &&
           server.countCommand(ScriptedServer::CLIENT_UDP_CONFIRMED) == 1;
  }));
  server.clearPackets();
  LogCapture log(OvLog::Verbose);

  // Header 6, command and interval 6, checksum 2: 31986 data bytes make a
  // packet of the largest length sent.
  const std::vector<unsigned char> data(OvNetPacket::MAX_LENGTH - 14, 0x5a);
  OvNetPacket extra;
  // The bytes go in bare, with no length before them, so the packet grows by exactly data.size().
  extra.dataToBuf(data.data(), static_cast<int>(data.size()));
  ASSERT_TRUE(client.requestRepeating("beta", 100, &extra));
  // Header 6, zero 1, checksum 2.
  const std::string text(OvNetPacket::MAX_LENGTH - 9, 't');
  ASSERT_TRUE(client.requestOnceWithText("alpha", text.c_str()));

  OvNetPacket tooMuch;
  tooMuch.dataToBuf(data.data(), static_cast<int>(data.size()));
  // One byte more gives 31987 data bytes, and with the 14 of overhead the packet would be one over
  // MAX_LENGTH.
  tooMuch.uByteToBuf(1);
  EXPECT_FALSE(client.requestRepeating("beta", 100, &tooMuch));
  EXPECT_FALSE(client.requestOnceWithText("alpha", (text + "t").c_str()));
  // A small request after the two refusals: it must be the third packet to arrive, which shows
  // that nothing of the refused ones went out and that the client still sends.
  ASSERT_TRUE(client.requestOnceByCommand(CMD_BETA));

  const std::pair<std::uint16_t, std::vector<unsigned char>> expected[] = {
      {129, WireWriter().u16(CMD_BETA).i32(100).raw(data).data()},
      {CMD_ALPHA, WireWriter().str(text).data()},
      {CMD_BETA, {}},
  };
  const size_t count = sizeof(expected) / sizeof(expected[0]);
  // The count of packets runs on over clearPackets: wait on the list itself.
  ASSERT_TRUE(serviceUntil(client, [&] { return server.packets().size() >= count; }));
  std::vector<ScriptedPacket> got = server.packets();
  ASSERT_EQ(got.size(), count);
  for (size_t i = 0; i < count; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].command, expected[i].first);
    EXPECT_EQ(got[i].data, expected[i].second);
    EXPECT_EQ(got[i].wire, encodePacket(expected[i].first, expected[i].second));
  }
}

// The client was never connected, and the requests go by number, so no name lookup can be what
// makes them fail.
TEST_F(DataListTest, RequestsFailWithoutConnection)
{
  EXPECT_FALSE(client.requestOnceByCommand(CMD_ALPHA));
  EXPECT_FALSE(client.requestRepeatingByCommand(CMD_ALPHA, -1));
  EXPECT_FALSE(client.stopRequestingByCommand(CMD_ALPHA));
  EXPECT_FALSE(client.requestOnceUdpByCommand(CMD_ALPHA));
}

// A server may announce an item again (a single-entry list packet, or the
// whole list once more). The record stays the same object, so the handlers
// attached to it keep receiving its packets.
TEST_F(DataListTest, ItemAnnouncedAgainKeepsItsRecordAndHandlers)
{
  ASSERT_TRUE(startAndConnect());
  std::atomic<int> calls(0);
  HandlerFn handler([&](OvNetPacket *) { ++calls; });
  ASSERT_TRUE(client.addHandler("alpha", &handler));
  std::shared_ptr<OvClientData> before = client.getClientData("alpha");
  ASSERT_TRUE(before);
  // Raw pointers into the record, taken before its name and description are replaced and read
  // again at the end.
  const char *oldName = before->getName();
  const char *oldDescription = before->getDescription();

  // A single-entry packet starts directly with the item's number; the whole list below has a count
  // in front.
  server.sendPacket(ScriptedServer::DATA_LIST_SINGLE,
                    WireWriter().u16(CMD_ALPHA).str("alpha").str("updated"));
  // Arrives after the announcement, so its handler call shows both that the update was processed
  // and that the handler is still attached.
  server.sendPacket(CMD_ALPHA);
  ASSERT_TRUE(serviceUntil(client, [&] { return calls.load() == 1; }));
  EXPECT_STREQ(before->getDescription(), "updated");
  EXPECT_EQ(client.getClientData("alpha").get(), before.get());

  // The whole list again, this time renaming the item.
  server.sendPacket(ScriptedServer::DATA_LIST, WireWriter()
                                                   .u16(2)
                                                   .u16(CMD_ALPHA)
                                                   .str("alpha2")
                                                   .str("renamed")
                                                   .u16(CMD_BETA)
                                                   .str("beta")
                                                   .str("second item"));
  server.sendPacket(CMD_ALPHA);
  ASSERT_TRUE(serviceUntil(client, [&] { return calls.load() == 2; }));
  // Renaming drops the old name from the lookup; the same record is then found only under the new
  // one.
  EXPECT_FALSE(client.hasData("alpha"));
  EXPECT_TRUE(client.hasData("alpha2"));
  EXPECT_EQ(client.getClientData("alpha2").get(), before.get());
  // Texts handed out before stay readable.
  EXPECT_STREQ(oldName, "alpha");
  EXPECT_STREQ(oldDescription, "first item");
  // The handler was added under "alpha" but is removed under "alpha2", because it belongs to the
  // record and not to the name.
  EXPECT_TRUE(client.remHandler("alpha2", &handler));
}

// Records are shared with the threads that hold them: emptying the list (a
// new connect) or announcing items again while another thread registers
// handlers, sends requests and reads the records must free nothing in use.
TEST_F(DataListTest, RecordsStayAliveWhileAnotherThreadHoldsThem)
{
  ASSERT_TRUE(startAndConnect());
  // This reference is what keeps the first connection's record alive after the list lets go of it.
  std::shared_ptr<OvClientData> held = client.getClientData("alpha");
  ASSERT_TRUE(held);

  std::atomic<bool> stop(false);
  std::atomic<long> rounds(0);
  HandlerFn handler([](OvNetPacket *) {});
  std::thread other([&] {
    while (!stop.load())
    {
      // The result is ignored: while the main thread reconnects, the list may be without "alpha"
      // and the call may fail. The null check below is there for the same reason.
      client.addHandler("alpha", &handler);
      std::shared_ptr<OvClientData> data = client.getClientData("alpha");
      if (data)
      {
        // The functor list is shared with the thread that dispatches packets, so it is read only
        // between lock and unlock.
        data->lockFunctorList();
        size_t n = data->getFunctorList()->size();
        data->unlockFunctorList();
        // Copying reads the whole text, so this touches a description that the main thread may be
        // replacing at that moment.
        std::string text = data->getDescription();
        (void)n;
      }
      client.requestOnce("beta", nullptr, true);
      client.remHandler("alpha", &handler);
      ++rounds;
    }
  });

  for (int connection = 0; connection < 3; ++connection)
  {
    for (int i = 0; i < 40; ++i)
    {
      server.sendPacket(ScriptedServer::DATA_LIST_SINGLE,
                        WireWriter()
                            .u16(CMD_ALPHA)
                            .str("alpha")
                            .str(std::string("description number ") +
                                 std::to_string(i) + " long enough to live on the heap"));
      // Makes the client go through alpha's handlers while the other thread adds and removes one.
      server.sendPacket(CMD_ALPHA, WireWriter().u32(static_cast<std::uint32_t>(i)));
    }
    ASSERT_TRUE(serviceUntil(client, [&] { return server.pendingBytes() == 0; }));
    client.serviceOnce();
    client.disconnect();
    ASSERT_TRUE(client.blockingConnect("127.0.0.1", server.port()));
  }
  // Makes sure that the other thread really ran alongside, and was not merely started, before it
  // is told to stop.
  ASSERT_TRUE(clienttest::waitFor([&] { return rounds.load() > 10; }));
  stop = true;
  other.join();

  // The record from the first connection is gone from the list but not
  // freed; the list holds a fresh one.
  EXPECT_STREQ(held->getName(), "alpha");
  // Comparing addresses means something only because held still owns the old record: a freed one
  // could have its address reused by the new.
  EXPECT_NE(client.getClientData("alpha").get(), held.get());
}
