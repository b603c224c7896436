/*
 * Runs uploads against a scripted server and checks the packets that arrive, the codes handed to
 * the update callback and the busy state left behind. An upload is a start packet (code 0), data
 * packets (1) of up to 30000 bytes and an end packet (2); a cancel sends 3. A whole-file upload is
 * queued in one go, while an interleaved one pauses for acknowledgements (reply code 10). The
 * server's final reply ends the upload and comes in while another thread services the client, so
 * tests wait for the recorder before they check the codes.
 */
#include "OvClientFileFromClient.h"

#include <gtest/gtest.h>

#include <utime.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileServiceTestSupport.h"
#include "LogCapture.h"
#include "OvNetPacket.h"
#include "ScriptedServer.h"

using namespace filetest;

namespace
{
// One upload packet as the server sees it.
struct UploadPacket
{
  std::uint16_t command = 0;
  int code = -1;
  std::string path;
  std::int32_t timestamp = 0;        // start packets of timestamped uploads
  std::vector<unsigned char> bytes;  // data packets
  // Size of the complete packet, framing included, for comparison with the packet limit.
  size_t wireSize = 0;
};

// Reads the fields in wire order: code, path, then what that kind of packet adds. The packet does
// not say whether its start carries a timestamp, so the caller must know it from the command; a
// wrong flag shows up in the checks at the end, as bytes left over or as a read past the end.
UploadPacket parse(const ScriptedPacket &packet, bool withTimestamp = false)
{
  UploadPacket ret;
  ret.command = packet.command;
  ret.wireSize = packet.wire.size();
  WireReader reader(packet.data);
  ret.code = reader.u16();
  ret.path = reader.str();
  if (ret.code == OvClientFileFromClient::PACKET_START && withTimestamp)
    ret.timestamp = reader.i32();
  if (ret.code == OvClientFileFromClient::PACKET_DATA)
  {
    // The byte count comes ahead of the data and may be 0, as in the data packet of an empty file.
    std::uint32_t count = reader.u32();
    ret.bytes = reader.raw(count);
  }
  EXPECT_TRUE(reader.ok());
  EXPECT_EQ(reader.remaining(), 0u);
  return ret;
}

std::vector<UploadPacket> uploadPackets(ScriptedServer &server, std::uint16_t command,
                                        bool withTimestamp = false)
{
  std::vector<UploadPacket> ret;
  for (const ScriptedPacket &packet : server.packetsWithCommand(command))
    ret.push_back(parse(packet, withTimestamp));
  return ret;
}

// Reduces an upload to its sequence of codes, which shows its shape at a glance: {0, 1, 1, 2} is a
// start, two data packets and an end.
std::vector<int> codesOf(const std::vector<UploadPacket> &packets)
{
  std::vector<int> ret;
  for (const UploadPacket &packet : packets)
    ret.push_back(packet.code);
  return ret;
}

WireWriter replyPacket(int code, const std::string &path)
{
  return WireWriter().u16(static_cast<std::uint16_t>(code)).str(path);
}

// Handlers are set for all four commands, so that a test need not know beforehand which one the
// service picks, and a total over them would reveal packets sent under the wrong one.
const std::uint16_t ALL_PUT_COMMANDS[] = {CMD_PUT_FILE, CMD_PUT_FILE_INTERLEAVED,
                                          CMD_PUT_FILE_WITH_TIMESTAMP,
                                          CMD_PUT_FILE_WITH_TIMESTAMP_INTERLEAVED};

class OvClientFileFromClientTest : public ::testing::Test
{
protected:
  // beforeService runs once the client is connected, before the service
  // registers its handler.
  void connect(const std::vector<std::string> &requests = {"putFile", "putFileInterleaved"},
               std::function<void()> beforeService = nullptr)
  {
    ASSERT_TRUE(net.connect(requests));
    if (beforeService)
      beforeService();
    service.reset(new OvClientFileFromClient(&net.client));
    service->addUpdateCallback(updates.functor(), 2);
    net.startServicing();
  }
  // Servicing stops while service and updates still exist; they are declared after net, so they
  // would otherwise be destroyed first.
  void TearDown() override { net.stop(); }

  // The server stores the file on the end packet (code 0) and, when asked,
  // acknowledges the start packet and every full data packet with code 10.
  void answerUploads(bool acknowledge)
  {
    for (std::uint16_t command : ALL_PUT_COMMANDS)
      net.server.onCommand(command, [command, acknowledge](ScriptedServer &server,
                                                           const ScriptedPacket &packet) {
        // The reply goes back under the command the packet came with, because each variant of the
        // upload has its own.
        WireReader reader(packet.data);
        int code = reader.u16();
        std::string path = reader.str();
        // The byte count is read only for a data packet, as the other kinds do not have one. For a
        // 65000-byte file the start and the two 30000-byte packets are acknowledged, the last 5000
        // bytes are not, and the end packet gets the final 0.
        bool full = code == 1 && reader.u32() == OvClientFileFromClient::DATA_CHUNK;
        if (code == 2)
          server.sendPacket(command, replyPacket(0, path));
        else if (acknowledge && (code == 0 || full))
          server.sendPacket(command, replyPacket(10, path));
      });
  }

  std::string makeFile(const std::string &name, size_t size)
  {
    std::string path = dir.file(name);
    writeFile(path, patternBytes(size, static_cast<unsigned>(size)));
    return path;
  }

  // Outlive the client's servicing thread, which may call them.
  std::atomic<int> seen{0};
  PacketCounter counter{seen};
  ConnectedClient net;
  TempDir dir;
  CodeRecorder updates;
  std::unique_ptr<OvClientFileFromClient> service;
};

TEST_F(OvClientFileFromClientTest, WholeFileUploadGoesOutInChunks)
{
  connect();
  answerUploads(false);
  struct Case
  {
    size_t size;
    std::vector<size_t> chunks;
  };
  // The data ends with a packet that is not full. 65000 leaves 5000 for it; 60000 divides evenly,
  // so an empty packet follows the two full ones; an empty file still sends one empty data packet.
  const Case cases[] = {{65000, {30000, 30000, 5000}},
                        {60000, {30000, 30000, 0}},
                        {0, {0}}};
  size_t n = 0;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.size);
    // The server's record is emptied for each case, but the recorder keeps its codes, which is why
    // the wait below counts up with n.
    net.server.clearPackets();
    std::string local = makeFile("up" + std::to_string(c.size), c.size);
    LogCapture capture;
    ASSERT_TRUE(service->putFileToDirectory("robot\\in", "a.bin", local.c_str(),
                                            OvClientFileFromClient::SPEED_ANY, false));
    EXPECT_TRUE(capture.contains("Starting send of file robot/in/a.bin"));
    EXPECT_TRUE(capture.contains("OvServerFileToClient: Sent file a.bin"));
    ASSERT_TRUE(updates.waitForCount(++n));
    EXPECT_EQ(updates.codes().back(), 0);
    EXPECT_FALSE(service->isBusy());

    std::vector<UploadPacket> packets = uploadPackets(net.server, CMD_PUT_FILE);
    // Builds start, one data code per chunk, end: {0, 1, 1, 1, 2} for 65000 bytes and {0, 1, 2]
    // for the empty file.
    std::vector<int> expectedCodes = {0};
    expectedCodes.insert(expectedCodes.end(), c.chunks.size(), 1);
    expectedCodes.push_back(2);
    ASSERT_EQ(codesOf(packets), expectedCodes);
    std::vector<unsigned char> received;
    for (size_t i = 0; i < c.chunks.size(); i++)
    {
      // Packet 0 is the start, so chunk i is in packet i + 1.
      EXPECT_EQ(packets[i + 1].bytes.size(), c.chunks[i]);
      received.insert(received.end(), packets[i + 1].bytes.begin(),
                      packets[i + 1].bytes.end());
    }
    for (const UploadPacket &packet : packets)
      EXPECT_EQ(packet.path, "robot/in/a.bin");
    EXPECT_EQ(received, readFile(local));
    // The server offers both ways here, and SPEED_ANY takes the whole-file one.
    EXPECT_EQ(net.server.countCommand(CMD_PUT_FILE_INTERLEAVED), 0u);
  }
  EXPECT_EQ(service->getDirectory(), "robot\\in");
  EXPECT_EQ(service->getFileName(), "a.bin");
}

TEST_F(OvClientFileFromClientTest, InterleavedUploadWaitsForEachAcknowledgement)
{
  // With only the interleaved command on offer, SPEED_ANY has to use it.
  connect({"putFileInterleaved"});
  answerUploads(true);
  std::string local = makeFile("big", 65000);
  ASSERT_TRUE(service->putFileToDirectory(nullptr, "big", local.c_str(),
                                          OvClientFileFromClient::SPEED_ANY, false));
  ASSERT_TRUE(updates.waitForCount(1));
  EXPECT_EQ(updates.codes(), std::vector<int>({0}));
  std::vector<UploadPacket> packets = uploadPackets(net.server, CMD_PUT_FILE_INTERLEAVED);
  // The server does not acknowledge the last, partly filled packet, so the sender must go on to
  // the end packet without waiting for that.
  ASSERT_EQ(codesOf(packets), std::vector<int>({0, 1, 1, 1, 2}));
  std::vector<unsigned char> received;
  for (size_t i = 1; i <= 3; i++)
    received.insert(received.end(), packets[i].bytes.begin(), packets[i].bytes.end());
  EXPECT_EQ(received, readFile(local));
}

TEST_F(OvClientFileFromClientTest, InterleavedUploadStopsOnAFinalReplyWhileWaiting)
{
  connect({"putFileInterleaved"});
  // Acknowledges the start packet; answers the first data packet with 0.
  net.server.onCommand(CMD_PUT_FILE_INTERLEAVED, [](ScriptedServer &server,
                                                    const ScriptedPacket &packet) {
    WireReader reader(packet.data);
    int code = reader.u16();
    std::string path = reader.str();
    if (code == 0)
      server.sendPacket(CMD_PUT_FILE_INTERLEAVED, replyPacket(10, path));
    else if (code == 1)
      server.sendPacket(CMD_PUT_FILE_INTERLEAVED, replyPacket(0, path));
  });
  std::string local = makeFile("big", 65000);
  LogCapture capture;
  // The put fails even though the reply code is 0, because the reply came before all the data was
  // sent. The callback still receives that 0, so the code alone does not tell that the whole file
  // arrived.
  EXPECT_FALSE(service->putFileToDirectory(nullptr, "big", local.c_str(),
                                           OvClientFileFromClient::SPEED_INTERLEAVED, false));
  EXPECT_TRUE(capture.contains("OvFileFromClient::putFileToDirectory: Put was cancelled or failed."));
  ASSERT_TRUE(updates.waitForCount(1));
  EXPECT_EQ(updates.codes(), std::vector<int>({0}));
  EXPECT_FALSE(service->isBusy());

  // Everything the sender queued is out once a later upload has arrived.
  answerUploads(true);
  std::string small = makeFile("small", 10);
  ASSERT_TRUE(service->putFileToDirectory(nullptr, "small", small.c_str(),
                                          OvClientFileFromClient::SPEED_INTERLEAVED, false));
  ASSERT_TRUE(updates.waitForCount(2));
  // The stopped upload contributes 0, 1 and the small one 0, 1, 2. There is no 3 in between: a
  // final reply has already ended the upload on the server, so no cancel is sent.
  EXPECT_EQ(codesOf(uploadPackets(net.server, CMD_PUT_FILE_INTERLEAVED)),
            std::vector<int>({0, 1, 0, 1, 2}));
}

TEST_F(OvClientFileFromClientTest, InterleavedUploadGivesUpWithoutAcknowledgement)
{
  connect({"putFileInterleaved"});
  EXPECT_EQ(service->getAcknowledgementTimeout(), 30);
  // Limits the wait for an acknowledgement, which happens inside putFileToDirectory; the wait for
  // the final reply has a timeout of its own.
  service->setAcknowledgementTimeout(1);
  std::string local = makeFile("big", 65000);
  LogCapture capture;
  EXPECT_FALSE(service->putFileToDirectory(nullptr, "big", local.c_str(),
                                           OvClientFileFromClient::SPEED_ANY, false));
  EXPECT_TRUE(capture.contains("OvFileFromClient::putFileToDirectory: No return from client "
                               "within 1 seconds, failing put."));
  EXPECT_FALSE(service->isBusy());
  ASSERT_TRUE(net.server.waitForCommand(CMD_PUT_FILE_INTERLEAVED, 1));
  // No data may go out before the start packet is acknowledged, so the server has seen the start
  // alone.
  EXPECT_EQ(codesOf(uploadPackets(net.server, CMD_PUT_FILE_INTERLEAVED)), std::vector<int>({0}));
  EXPECT_TRUE(updates.codes().empty());
}

TEST_F(OvClientFileFromClientTest, MissingFinalReplyIsGivenUpAfterTheReplyTimeout)
{
  connect();
  EXPECT_EQ(service->getReplyTimeout(), 30);
  service->setReplyTimeout(1);
  std::string local = makeFile("f", 100);
  LogCapture capture;
  // Nobody answers the first upload: it is queued whole, then waits.
  ASSERT_TRUE(service->putFileToDirectory("in", "f", local.c_str(),
                                          OvClientFileFromClient::SPEED_ANY, false));
  EXPECT_TRUE(service->isBusy());
  ASSERT_TRUE(waitFor([&] { return !service->isBusy(); }));
  EXPECT_TRUE(capture.contains("OvClientFileFromClient: No final reply for file in/f within 1 "
                               "seconds, giving up the upload"));
  // A timeout reaches no callback, so the one code recorded below belongs to the second upload.
  EXPECT_TRUE(updates.codes().empty());

  // The service takes the next upload.
  answerUploads(false);
  ASSERT_TRUE(service->putFileToDirectory(nullptr, "g", local.c_str(),
                                          OvClientFileFromClient::SPEED_ANY, false));
  ASSERT_TRUE(updates.waitForCount(1));
  EXPECT_EQ(updates.codes(), std::vector<int>({0}));
}

TEST_F(OvClientFileFromClientTest, RequestFollowsSpeedAndTimestampOffer)
{
  struct Attempt
  {
    int speed;
    bool timestamp;
    std::uint16_t expected; // 0: refused
  };
  struct Group
  {
    std::vector<std::string> offered;
    std::vector<Attempt> attempts;
  };
  // Speed 1 needs a whole-file command and 2 an interleaved one; 0 takes what is offered,
  // whole-file first. Timestamped uploads have commands of their own and there is no falling back
  // in either direction: asking for a timestamp from a server with only the plain commands is
  // refused, and so is the reverse.
  const Group groups[] = {
      {{"putFileInterleaved"},
       {{1, false, 0}, {0, false, CMD_PUT_FILE_INTERLEAVED}, {2, false, CMD_PUT_FILE_INTERLEAVED}}},
      {{"putFile", "putFileInterleaved"},
       {{0, false, CMD_PUT_FILE}, {2, false, CMD_PUT_FILE_INTERLEAVED}, {0, true, 0}}},
      {{"putFileWithTimestamp", "putFileWithTimestampInterleaved"},
       {{0, true, CMD_PUT_FILE_WITH_TIMESTAMP},
        {2, true, CMD_PUT_FILE_WITH_TIMESTAMP_INTERLEAVED},
        {0, false, 0}}},
  };
  TempDir scratch;
  std::string local = scratch.file("stamped");
  writeFile(local, patternBytes(100));
  // A fixed file time gives the start packet's timestamp a known value to be compared with.
  struct utimbuf times = {1234567890, 1234567890};
  ASSERT_EQ(utime(local.c_str(), &times), 0);

  for (const Group &group : groups)
  {
    SCOPED_TRACE(group.offered.front());
    // Each group gets its own connection, because the commands a server offers are given when
    // connecting. The fixture's own connection is not used in this test.
    ConnectedClient peer;
    ASSERT_TRUE(peer.connect(group.offered));
    OvClientFileFromClient upload(&peer.client);
    CodeRecorder results;
    upload.addUpdateCallback(results.functor(), 2);
    for (std::uint16_t command : ALL_PUT_COMMANDS)
      peer.server.onCommand(command, [command](ScriptedServer &server, const ScriptedPacket &packet) {
        // Only the end packet is answered. The interleaved attempts are expected to succeed all
        // the same: the 100-byte file is smaller than one chunk and goes out without an
        // acknowledgement, unlike the 65000-byte file that stalls after its start.
        WireReader reader(packet.data);
        if (reader.u16() == 2)
          server.sendPacket(command, replyPacket(0, reader.str()));
      });
    peer.startServicing();

    size_t done = 0;
    for (const Attempt &attempt : group.attempts)
    {
      // Packs both inputs into one number for the failure message: 21 is speed 2 with a timestamp,
      // 0 is speed 0 without.
      SCOPED_TRACE(attempt.speed * 10 + attempt.timestamp);
      LogCapture capture;
      peer.server.clearPackets();
      bool ok = upload.putFileToDirectory("in", "f", local.c_str(), attempt.speed,
                                          attempt.timestamp);
      EXPECT_EQ(ok, attempt.expected != 0);
      if (!ok)
      {
        EXPECT_TRUE(capture.contains(
            "OvClientFileFromClient::putFileToDirectory: Tried to put file but the server "
            "doesn't support it (or doesn't support it at the speed requested)."));
        EXPECT_FALSE(upload.isBusy());
        continue;
      }
      // Only accepted attempts raise the count, since a refused one calls no callback.
      ASSERT_TRUE(results.waitForCount(++done));
      std::vector<UploadPacket> packets =
          uploadPackets(peer.server, attempt.expected, attempt.timestamp);
      ASSERT_EQ(codesOf(packets), std::vector<int>({0, 1, 2}));
      if (attempt.timestamp)
      {
        EXPECT_EQ(packets[0].timestamp, 1234567890);
      }
      // Exactly the upload's three packets; other traffic the connection may
      // send meanwhile under load is not the upload's.
      size_t uploadCount = 0;
      for (std::uint16_t command : ALL_PUT_COMMANDS)
        uploadCount += peer.server.countCommand(command);
      EXPECT_EQ(uploadCount, 3u);
    }
    // Servicing has to stop before the end of this round, where upload and results are destroyed
    // ahead of peer.
    peer.stop();
  }
}

TEST_F(OvClientFileFromClientTest, WholeFileReplyOfTenEndsTheUpload)
{
  connect();
  // Code 10 means "go on" in an interleaved upload. A whole-file upload waits for no
  // acknowledgement, so there the same code counts as the final reply and is passed to the
  // callback.
  net.server.onCommand(CMD_PUT_FILE, [](ScriptedServer &server, const ScriptedPacket &packet) {
    WireReader reader(packet.data);
    if (reader.u16() == 2)
      server.sendPacket(CMD_PUT_FILE, replyPacket(10, reader.str()));
  });
  std::string local = makeFile("f", 10);
  ASSERT_TRUE(service->putFileToDirectory(nullptr, "f", local.c_str(),
                                          OvClientFileFromClient::SPEED_WHOLE_FILE, false));
  ASSERT_TRUE(updates.waitForCount(1));
  EXPECT_EQ(updates.codes(), std::vector<int>({10}));
  EXPECT_FALSE(service->isBusy());
}

TEST_F(OvClientFileFromClientTest, CancelTellsTheServerAndIgnoresItsLateReply)
{
  connect();
  // Runs after the service's handler: once it has seen a packet, so has the
  // service.
  ASSERT_TRUE(net.client.addHandler("putFile", counter.functor()));
  std::string local = makeFile("f", 40000);

  // A cancel with nothing under way must do nothing; the packet codes checked further down would
  // show an extra 3 at the front if it sent something.
  service->cancelPut();
  EXPECT_FALSE(service->isBusy());

  // The server never answers: the upload stays under way until cancelled.
  ASSERT_TRUE(service->putFileToDirectory("in", "f", local.c_str(),
                                          OvClientFileFromClient::SPEED_ANY, false));
  EXPECT_TRUE(service->isBusy());
  service->cancelPut();
  EXPECT_FALSE(service->isBusy());
  // 40000 bytes make two data packets, 30000 and 10000, so the upload has four packets and the
  // cancel is the fifth.
  ASSERT_TRUE(net.server.waitForCommand(CMD_PUT_FILE, 5));
  std::vector<UploadPacket> packets = uploadPackets(net.server, CMD_PUT_FILE);
  // The cancel before the upload sent nothing.
  EXPECT_EQ(codesOf(packets), std::vector<int>({0, 1, 1, 2, 3}));
  EXPECT_EQ(packets.back().path, "in/f");

  // The server's answer to the cancelled upload reaches no callback.
  net.server.sendPacket(CMD_PUT_FILE, replyPacket(0, "in/f"));
  ASSERT_TRUE(waitFor([&] { return seen.load() == 1; }));
  EXPECT_TRUE(updates.codes().empty());
}

// Every packet names the path, so a path too long for a full data packet
// within the 32000-byte limit must be refused before anything is sent.
TEST_F(OvClientFileFromClientTest, ServerPathMustLeaveRoomForAFullDataPacket)
{
  connect();
  answerUploads(false);
  std::string local = makeFile("chunk", 30000);
  // 1982 + "/" + 2 = 1985 characters: the longest that fits.
  std::string fits(1982, 'd');
  ASSERT_TRUE(service->putFileToDirectory(fits.c_str(), "ab", local.c_str(),
                                          OvClientFileFromClient::SPEED_ANY, false));
  ASSERT_TRUE(updates.waitForCount(1));
  std::vector<UploadPacket> packets = uploadPackets(net.server, CMD_PUT_FILE);
  // The file fills exactly one chunk, so an empty data packet follows the full one.
  ASSERT_EQ(codesOf(packets), std::vector<int>({0, 1, 1, 2}));
  // The full packet just reaches the limit: 30000 bytes of data and 1985 of path leave 15 of the
  // 32000 for the code, the byte count and the rest of the packet's overhead.
  EXPECT_EQ(packets[1].wireSize, static_cast<size_t>(OvNetPacket::MAX_LENGTH));
  EXPECT_EQ(packets[1].bytes, readFile(local));

  net.server.clearPackets();
  LogCapture capture;
  // One character more gives 1983 + 1 + 2 = 1986, which would push a full data packet over the
  // limit.
  std::string tooLong(1983, 'd');
  EXPECT_FALSE(service->putFileToDirectory(tooLong.c_str(), "ab", local.c_str(),
                                           OvClientFileFromClient::SPEED_ANY, false));
  EXPECT_TRUE(capture.contains("is 1986 characters long, at most 1985 fit in a packet"));
  EXPECT_FALSE(service->isBusy());
  EXPECT_EQ(service->getFileName(), "ab");
  // A refused upload must not replace the names of the last accepted one. The file name is the
  // same in both calls, so the directory is what tells them apart.
  EXPECT_EQ(service->getDirectory(), fits);

  // Nothing of the refused upload went out before this one.
  std::string small = makeFile("small", 5);
  ASSERT_TRUE(service->putFileToDirectory(nullptr, "s", small.c_str(),
                                          OvClientFileFromClient::SPEED_ANY, false));
  ASSERT_TRUE(updates.waitForCount(2));
  packets = uploadPackets(net.server, CMD_PUT_FILE);
  ASSERT_EQ(codesOf(packets), std::vector<int>({0, 1, 2}));
  EXPECT_EQ(packets[0].path, "s");
}

TEST_F(OvClientFileFromClientTest, FailedStartSendEndsTheUpload)
{
  connect();
  std::string local = makeFile("f", 100);
  // Without a connection the very first packet cannot be sent. The upload must then end at once,
  // and the log line about the start must not appear, as it is written only after a successful
  // send.
  net.stop();
  LogCapture capture;
  EXPECT_FALSE(service->putFileToDirectory(nullptr, "f", local.c_str(),
                                           OvClientFileFromClient::SPEED_ANY, false));
  EXPECT_TRUE(capture.contains("OvClientFileFromClient::putFileToDirectory: Could not send packet 0"));
  EXPECT_FALSE(capture.contains("Starting send of file"));
  EXPECT_FALSE(service->isBusy());
}

TEST_F(OvClientFileFromClientTest, FailedDataSendEndsTheUpload)
{
  // A handler that runs before the service's drops the connection when the
  // server acknowledges the start packet, so the first data packet cannot go.
  struct Dropper
  {
    OvClientBase *client;
    // Runs when the acknowledgement arrives and closes the connection before the service's own
    // handler gets the same packet and lets the sender go on.
    void handle(OvNetPacket *) { client->disconnect(); }
  } dropper{&net.client};
  OvFunctor1C<Dropper, OvNetPacket *> drop(&dropper, &Dropper::handle);
  // Handlers for a command run in the order they were added, so this one has to be added through
  // beforeService, ahead of the service's.
  connect({"putFileInterleaved"}, [&] {
    ASSERT_TRUE(net.client.addHandler("putFileInterleaved", &drop));
  });
  // Bounds the wait in case the acknowledgement does not get through to the sender.
  service->setAcknowledgementTimeout(5);
  answerUploads(true);

  std::string local = makeFile("big", 65000);
  LogCapture capture;
  EXPECT_FALSE(service->putFileToDirectory(nullptr, "big", local.c_str(),
                                           OvClientFileFromClient::SPEED_ANY, false));
  // The number in the message is the packet's code: 1 for data here, 0 for the start in the test
  // above.
  EXPECT_TRUE(capture.contains("OvClientFileFromClient::putFileToDirectory: Could not send packet 1"));
  EXPECT_FALSE(service->isBusy());
  EXPECT_TRUE(updates.codes().empty());
  // The handler must not outlive this test's frame.
  net.stop();
}

TEST_F(OvClientFileFromClientTest, ReadErrorCancelsTheUpload)
{
  connect();
  answerUploads(false);
  LogCapture capture;
  // A directory opens for reading but every read of it fails.
  EXPECT_FALSE(service->putFileToDirectory(nullptr, "d", dir.path().c_str(),
                                           OvClientFileFromClient::SPEED_ANY, false));
  EXPECT_TRUE(capture.contains("OvServerFileFromClient: Error sending file d"));
  EXPECT_FALSE(service->isBusy());
  ASSERT_TRUE(net.server.waitForCommand(CMD_PUT_FILE, 2));
  // The start packet is sent before the first read, so by the time the read fails the server
  // already knows of the upload and has to be told with a 3.
  EXPECT_EQ(codesOf(uploadPackets(net.server, CMD_PUT_FILE)), std::vector<int>({0, 3}));
}

TEST_F(OvClientFileFromClientTest, RefusedRequests)
{
  connect();
  LogCapture capture;
  std::string local = makeFile("f", 100);
  EXPECT_FALSE(service->putFileToDirectory(nullptr, "", local.c_str(), 0, false));
  EXPECT_FALSE(service->putFileToDirectory(nullptr, "f", nullptr, 0, false));
  // An empty server file name and a null local path are refused with the same message, hence the
  // count of two.
  EXPECT_EQ(capture.count("OvClientFileFromClient: NULL or empty fileName"), 2u);

  std::string missing = dir.file("missing");
  // A local file that cannot be opened must leave the service free, or the upload that follows
  // would be refused as busy.
  EXPECT_FALSE(service->putFileToDirectory(nullptr, "f", missing.c_str(), 0, false));
  EXPECT_TRUE(capture.contains("OvClientFileFromClient::putFile: can't open file '" + missing + "'"));
  EXPECT_FALSE(service->isBusy());

  // The server never answers: the first upload stays under way.
  ASSERT_TRUE(service->putFileToDirectory(nullptr, "first", local.c_str(), 0, false));
  EXPECT_FALSE(service->putFileToDirectory(nullptr, "second", local.c_str(), 0, false));
  EXPECT_TRUE(capture.contains(
      "OvClientFileFromClient: already busy uploading a file 'first' cannot upload 'second'"));
  EXPECT_EQ(service->getClientFileName(), local);

  CodeRecorder other;
  // Position 0 is refused here, while the fixture adds its own recorder at position 2.
  service->addUpdateCallback(other.functor(), 0);
  EXPECT_TRUE(capture.contains("OvClientFileFromClient::addUpdateCallback: Invalid position."));
  // The fixture's default connection offers both putFile and putFileInterleaved, so both ways are
  // reported as supported, even while an upload is under way.
  EXPECT_TRUE(service->isAvailable());
  EXPECT_TRUE(service->isInterleavedSupported());
  EXPECT_TRUE(service->isNonInterleavedSupported());
}
} // namespace
