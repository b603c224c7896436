// Both sides of the map change over loopback: the editing client's changer
// against the project's own server with the owning changer, and the client
// side alone against a scripted server.

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "MapChangerTestSupport.h"
#include "OvClientBase.h"
#include "OvMapChangeDetails.h"
#include "OvMapChanger.h"
#include "OvServerBase.h"
#include "OvServerClient.h"
#include "ScriptedServer.h"

using namespace mapchangertest;
using clienttest::HandlerFn;
using servertest::waitFor;

namespace
{
const OvMapChangeDetails::MapLineChangeType MAP_CHANGER_SERVER_ADDED = OvMapChangeDetails::ADDED_LINES;

/// A client connection with its map changer, serviced by its own thread,
/// recording the replies and in-progress notices it receives.
class Peer
{
public:
  ~Peer()
  {
    changer.reset();
    if (myRunning)
    {
      client.stopRunning();
      client.join();
    }
    if (client.getState() == OvClientBase::STATE_CONNECTED)
      client.disconnect();
  }

  bool connect(int port, std::list<std::string> infoNames)
  {
    client.setConnectTimeout(10);
    if (!client.blockingConnect("127.0.0.1", port, true))
      return false;
    changer.reset(new OvMapChanger(&client, infoNames));
    if (client.hasData(OvMapChanger::PROCESS_CHANGES_PACKET_NAME))
      client.addHandler(OvMapChanger::PROCESS_CHANGES_PACKET_NAME, &myReplyHandler);
    if (client.hasData(OvMapChanger::CHANGES_IN_PROGRESS_PACKET_NAME))
      client.addHandler(OvMapChanger::CHANGES_IN_PROGRESS_PACKET_NAME,
                        &myProgressHandler);
    if (client.hasData(OvMapChanger::GET_MAP_ID_PACKET_NAME))
      client.addHandler(OvMapChanger::GET_MAP_ID_PACKET_NAME, &myMapIdHandler);
    client.runAsync();
    myRunning = true;
    return true;
  }

  /// Sends one packet under "processMapChanges" and takes it back.
  void send(OvNetPacket *packet)
  {
    client.requestOnce(OvMapChanger::PROCESS_CHANGES_PACKET_NAME, packet);
    delete packet;
  }

  std::vector<int> replies()
  {
    std::lock_guard<std::mutex> lock(myMutex);
    return myReplies;
  }
  std::vector<int> progress()
  {
    std::lock_guard<std::mutex> lock(myMutex);
    return myProgress;
  }
  std::vector<OvMapId> mapIds()
  {
    std::lock_guard<std::mutex> lock(myMutex);
    return myMapIds;
  }
  bool waitForReplies(size_t count)
  {
    return waitFor([&]() { return replies().size() >= count; }, 10000);
  }
  bool waitForProgress(size_t count)
  {
    return waitFor([&]() { return progress().size() >= count; }, 10000);
  }

  OvClientBase client;
  std::unique_ptr<OvMapChanger> changer;

private:
  HandlerFn myReplyHandler{[this](OvNetPacket *packet) {
    std::lock_guard<std::mutex> lock(myMutex);
    myReplies.push_back(packet->bufToUByte2());
  }};
  HandlerFn myProgressHandler{[this](OvNetPacket *packet) {
    // The server answers the changer's one-time request with nothing; only
    // broadcasts carry a value.
    if (packet->getDataLength() == 0)
      return;
    std::lock_guard<std::mutex> lock(myMutex);
    myProgress.push_back(packet->bufToUByte());
  }};
  HandlerFn myMapIdHandler{[this](OvNetPacket *packet) {
    OvMapId mapId;
    if (!OvMapId::readFromPacket(packet, &mapId))
      return;
    std::lock_guard<std::mutex> lock(myMutex);
    myMapIds.push_back(mapId);
  }};
  std::mutex myMutex;
  std::vector<int> myReplies;
  std::vector<int> myProgress;
  std::vector<OvMapId> myMapIds;
  bool myRunning = false;
};

class OvMapChangerServerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(writeBaseMap(serverDir.path()));
    map = loadMap(serverDir.path());
    serverFile = serverDir.path() + "/" + MAP_FILE;
    originalText = readFileText(serverFile);

    server = servertest::makeServer();
    // Served elsewhere in a real server; here only its command number counts.
    server->addData(OvMapChanger::GET_MAP_ID_PACKET_NAME, "the map's id", nullptr,
                    "none", "map id", "Map");
    serverChanger.reset(new OvMapChanger(server.get(), map.get()));
    ASSERT_TRUE(server->open(0, "127.0.0.1"));
    server->runAsync();
  }

  void TearDown() override
  {
    peers.clear();
    // Closed first: neither its threads nor a connection calls the changer
    // after this, and the changer takes its watch off the server as it goes.
    if (server)
      server->close();
    serverChanger.reset();
    server.reset();
  }

  Peer *connect()
  {
    peers.emplace_back(new Peer);
    EXPECT_TRUE(peers.back()->connect(static_cast<int>(server->getTcpPort()),
                                      map->getInfoNames()));
    return peers.back().get();
  }

  OvMapId serverMapId()
  {
    OvMapId mapId;
    map->getMapId(&mapId);
    return mapId;
  }

  TempDir serverDir;
  TempDir clientDir;
  std::unique_ptr<OvMapSimple> map;
  std::string serverFile;
  std::string originalText;
  std::unique_ptr<OvServerBase> server;
  std::unique_ptr<OvMapChanger> serverChanger;
  std::vector<std::unique_ptr<Peer>> peers;
};
} // namespace

TEST_F(OvMapChangerServerTest, ClientSendsThousandsOfPointsAndServerWritesThem)
{
  Peer *peer = connect();
  std::unique_ptr<EditedMap> edited = editMap(map.get(), clientDir.path(), pointEdit(4000));

  std::atomic<int> relays{0};
  std::atomic<size_t> relayedPackets{0};
  ChangeCallbackFn relay([&](OvServerClient *client, OvMapChanger::PacketList *list) {
    if (client != nullptr && list != nullptr)
      relayedPackets = list->size();
    relays++;
  });
  serverChanger->addChangeCB(&relay);

  ASSERT_TRUE(peer->changer->sendMapChanges(&edited->details));
  EXPECT_EQ(readFileText(edited->fileName), readFileText(serverFile));
  EXPECT_EQ(static_cast<size_t>(4000 + 201 - 10), map->getPoints()->size());
  // The changer's own handler ends the send; the peer's runs after it.
  ASSERT_TRUE(peer->waitForReplies(1));
  EXPECT_EQ(std::vector<int>{OvMapChanger::CHANGES_SUCCEEDED}, peer->replies());
  ASSERT_TRUE(peer->waitForProgress(2));
  EXPECT_EQ((std::vector<int>{1, 0}), peer->progress());

  // The client's time was kept, so the packets are relayed as received.
  EXPECT_EQ(1, relays.load());
  OwnedPacketList local;
  peer->changer->convertChangeDetailsToPacketList(&edited->details, &local.list, true);
  EXPECT_EQ(local.list.size(), relayedPackets.load());
  // The details keep the ids they were sent with.
  OvMapId newMapId;
  edited->details.getNewMapId(&newMapId);
  EXPECT_TRUE(newMapId == edited->newMapId);
  serverChanger->remChangeCB(&relay);
}

TEST_F(OvMapChangerServerTest, WrongChecksumIsRefusedAndTheFileStays)
{
  Peer *peer = connect();
  std::unique_ptr<EditedMap> edited = editMap(map.get(), clientDir.path(), pointEdit(1500));
  OvMapId wrongId(edited->newMapId);
  unsigned char wrong[16] = {9, 9, 9};
  wrongId.setChecksumBytes(wrong, sizeof(wrong));
  edited->details.setNewMapId(wrongId);

  LogCapture capture(OvLog::Normal);
  EXPECT_FALSE(peer->changer->sendMapChanges(&edited->details));
  EXPECT_TRUE(capture.contains("OvMapChanger::waitForReply: Put was cancelled or failed."));
  EXPECT_TRUE(capture.contains("Map Checksums different after applying changes"));
  ASSERT_TRUE(peer->waitForReplies(1));
  EXPECT_EQ(std::vector<int>{OvMapChanger::CHANGES_FAILED}, peer->replies());
  EXPECT_EQ(originalText, readFileText(serverFile));
  EXPECT_EQ(201u, map->getPoints()->size());
  ASSERT_TRUE(peer->waitForProgress(2));
  EXPECT_EQ((std::vector<int>{1, 0}), peer->progress());
}

TEST_F(OvMapChangerServerTest, MalformedPacketsAreLoggedAndDroppedAndTheServerGoesOn)
{
  Peer *peer = connect();
  const OvMapId mapId = serverMapId();
  OvMapId otherId(mapId);
  otherId.setFileName("other.map");
  LogCapture capture(OvLog::Normal);

  // A header that cannot be read.
  peer->send(PacketBuilder(9, mapId, mapId).finish());
  ASSERT_TRUE(peer->waitForReplies(1));
  EXPECT_TRUE(capture.contains("OvMapChanger::handleChangePacket() cannot unpack header"));

  // A change with a data packet of an unknown data type.
  peer->send(PacketBuilder(OvMapChanger::START_CHANGES, mapId, mapId).finish());
  peer->send(PacketBuilder(OvMapChanger::CONTINUE_CHANGES, mapId, mapId)
                 .data(7, MAP_CHANGER_SERVER_ADDED).i32(1).finish());
  peer->send(PacketBuilder(OvMapChanger::FINISH_CHANGES, mapId, mapId).finish());
  ASSERT_TRUE(peer->waitForReplies(2));
  EXPECT_TRUE(capture.contains(
      "OvMapChanger::internalChangeMap Error converting packet list to map change details"));

  // Points cut short.
  peer->send(PacketBuilder(OvMapChanger::START_CHANGES, mapId, mapId).finish());
  peer->send(PacketBuilder(OvMapChanger::CONTINUE_CHANGES, mapId, mapId)
                 .data(OvMapChanger::POINTS_DATA, MAP_CHANGER_SERVER_ADDED)
                 .i32(3).i32(1).i32(2).i32(3).finish());
  peer->send(PacketBuilder(OvMapChanger::FINISH_CHANGES, mapId, mapId).finish());
  ASSERT_TRUE(peer->waitForReplies(3));
  EXPECT_TRUE(capture.contains("OvMapChanger::unpackPoints() packet not valid"));

  // Packets for another map: a data packet gets nothing, a finish gets the
  // failure and this map's id.
  peer->send(PacketBuilder(OvMapChanger::CONTINUE_CHANGES, otherId, otherId)
                 .data(OvMapChanger::POINTS_DATA, MAP_CHANGER_SERVER_ADDED).i32(1).i32(1).i32(1).finish());
  peer->send(PacketBuilder(OvMapChanger::FINISH_CHANGES, otherId, otherId).finish());
  ASSERT_TRUE(peer->waitForReplies(4));
  ASSERT_TRUE(waitFor([&]() { return peer->mapIds().size() == 1; }));
  EXPECT_TRUE(peer->mapIds().front() == mapId);
  EXPECT_TRUE(capture.contains("OvMapChanger::handleChangePacket() packet received for other map"));

  // A cancel with no change in progress.
  peer->send(PacketBuilder(OvMapChanger::CANCEL_CHANGES, mapId, mapId).finish());
  ASSERT_TRUE(peer->waitForReplies(5));
  EXPECT_TRUE(capture.contains(
      "OvMapChanger::handleChangePacket() cannot cancel changes from other client"));

  EXPECT_EQ(std::vector<int>(5, OvMapChanger::CHANGES_FAILED), peer->replies());
  EXPECT_EQ(originalText, readFileText(serverFile));
  // Two changes started and ended, and the cancel ended none; packets whose
  // header or map did not fit were answered without a notice.
  ASSERT_TRUE(peer->waitForProgress(5));
  EXPECT_EQ((std::vector<int>{1, 0, 1, 0, 0}), peer->progress());

  // And a sound change goes through afterwards.
  std::unique_ptr<EditedMap> edited = editMap(map.get(), clientDir.path(), pointEdit(20));
  ASSERT_TRUE(peer->changer->sendMapChanges(&edited->details));
  EXPECT_EQ(readFileText(edited->fileName), readFileText(serverFile));
}

TEST_F(OvMapChangerServerTest, ChangeOfAnotherClientHoldsOffANewStart)
{
  Peer *first = connect();
  Peer *second = connect();
  const OvMapId mapId = serverMapId();

  first->send(PacketBuilder(OvMapChanger::START_CHANGES, mapId, mapId).finish());
  ASSERT_TRUE(first->waitForProgress(1));

  // The second client's start is dropped, so its finish is refused.
  std::unique_ptr<EditedMap> edited = editMap(map.get(), clientDir.path(), pointEdit(5));
  LogCapture capture(OvLog::Normal);
  EXPECT_FALSE(second->changer->sendMapChanges(&edited->details));
  EXPECT_TRUE(capture.contains(
      "OvMapChanger::handleChangePacket() cannot finish changes from other client"));
  EXPECT_EQ(originalText, readFileText(serverFile));

  // The first client's change is still its own to cancel.
  first->send(PacketBuilder(OvMapChanger::CANCEL_CHANGES, mapId, mapId).finish());
  ASSERT_TRUE(first->waitForReplies(1));
  EXPECT_EQ(OvMapChanger::CHANGES_SUCCEEDED, first->replies().front());
  EXPECT_TRUE(capture.contains("OvMapChanger::handleChangePacket() cancelling changes"));

  // With nothing in progress the second client gets through.
  ASSERT_TRUE(second->changer->sendMapChanges(&edited->details));
  EXPECT_EQ(readFileText(edited->fileName), readFileText(serverFile));
}

// A client whose connection is named like the map's source sends the ids
// without source and time; the server relays packets re-created with the id
// of the file it wrote.
TEST_F(OvMapChangerServerTest, MapOfTheConnectedRobotIsRelayedWithTheWrittenId)
{
  peers.emplace_back(new Peer);
  Peer *peer = peers.back().get();
  peer->client.setLogName("RobotA");
  ASSERT_TRUE(peer->connect(static_cast<int>(server->getTcpPort()), map->getInfoNames()));

  std::unique_ptr<EditedMap> edited = editMap(map.get(), clientDir.path(), pointEdit(30));
  OvMapId origMapId;
  edited->details.getOrigMapId(&origMapId);
  origMapId.setSourceName("robota");
  edited->details.setOrigMapId(origMapId);
  OvMapId newMapId(edited->newMapId);
  newMapId.setSourceName("ROBOTA");
  edited->details.setNewMapId(newMapId);

  std::mutex relayMutex;
  OvMapId relayedNewId;
  std::vector<OvPose> relayedPoints;
  OvMapChanger decoder(static_cast<OvClientBase *>(nullptr), map->getInfoNames());
  ChangeCallbackFn relay([&](OvServerClient *, OvMapChanger::PacketList *list) {
    OvMapChangeDetails relayed;
    if (!decoder.convertPacketListToChangeDetails(list, &relayed))
      return;
    std::lock_guard<std::mutex> lock(relayMutex);
    relayed.getNewMapId(&relayedNewId);
    relayedPoints = *relayed.getChangedPoints(MAP_CHANGER_SERVER_ADDED, "");
  });
  serverChanger->addChangeCB(&relay);

  ASSERT_TRUE(peer->changer->sendMapChanges(&edited->details));
  std::lock_guard<std::mutex> lock(relayMutex);
  OvMapId written = serverMapId();
  EXPECT_TRUE(relayedNewId == written);
  EXPECT_NE(-1, relayedNewId.getTimestamp());
  EXPECT_STREQ("", relayedNewId.getSourceName());
  EXPECT_EQ(30u, relayedPoints.size());
  EXPECT_EQ(readFileText(edited->fileName), readFileText(serverFile));

  // The caller's details are given back their own ids.
  OvMapId kept;
  edited->details.getNewMapId(&kept);
  EXPECT_STREQ("ROBOTA", kept.getSourceName());
  EXPECT_EQ(edited->newMapId.getTimestamp(), kept.getTimestamp());
  serverChanger->remChangeCB(&relay);
}

// A server's map may be named by an absolute path or one through "..": the
// client's copy carries that name whole in its id, and the server matches it
// against its own.
TEST_F(OvMapChangerServerTest, MapNamedByAnAbsoluteOrParentPathTakesRemoteChanges)
{
  const std::string subDir = serverDir.path() + "/sub";
  ASSERT_EQ(0, mkdir(subDir.c_str(), 0700));
  struct Case
  {
    const char *what;
    std::string baseDirectory;
    std::string fileName;
  };
  const Case cases[] = {
      {"absolute name", "", serverFile},
      {"name through ..", subDir + "/", std::string("../") + MAP_FILE},
  };

  peers.emplace_back(new Peer);
  Peer *peer = peers.back().get();
  peer->client.setLogName("robot1");
  ASSERT_TRUE(peer->connect(static_cast<int>(server->getTcpPort()), map->getInfoNames()));

  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    map->setBaseDirectory(c.baseDirectory.c_str());
    ASSERT_TRUE(map->readFile(c.fileName.c_str()));
    map->setSourceFileName("", c.fileName.c_str());
    const OvMapId mapId = serverMapId();
    ASSERT_EQ(c.fileName, mapId.getFileName());

    // The client's copy of the robot's map, named as a map download names
    // it: the robot and the server's file name.
    TempDir downloadDir;
    ASSERT_TRUE(writeFileText(downloadDir.file(MAP_FILE), readFileText(serverFile)));
    OvMapSimple copy((downloadDir.path() + "/").c_str());
    ASSERT_TRUE(copy.readFile(MAP_FILE));
    copy.setSourceFileName("robot1", mapId.getFileName());
    OvMapId copyId;
    copy.getMapId(&copyId);
    EXPECT_STREQ(mapId.getFileName(), copyId.getFileName());

    std::unique_ptr<EditedMap> edited = editMap(&copy, clientDir.path(), pointEdit(20));
    EXPECT_TRUE(peer->changer->sendMapChanges(&edited->details));
    EXPECT_EQ(readFileText(edited->fileName), readFileText(serverFile));
  }
}

// --- What a change may hold on the server -------------------------------------

namespace
{
/// A data packet of about 31 KB: points the server stores until the finish.
OvNetPacket *bigPointPacket(const OvMapId &mapId)
{
  const int count = 3800;
  PacketBuilder builder(OvMapChanger::CONTINUE_CHANGES, mapId, mapId);
  builder.data(OvMapChanger::POINTS_DATA, MAP_CHANGER_SERVER_ADDED).i32(count);
  for (int i = 0; i < count; i++)
    builder.i32(i).i32(-i);
  return builder.finish();
}

OvNetPacket *smallPointPacket(const OvMapId &mapId)
{
  return PacketBuilder(OvMapChanger::CONTINUE_CHANGES, mapId, mapId)
      .data(OvMapChanger::POINTS_DATA, MAP_CHANGER_SERVER_ADDED)
      .i32(1).i32(7).i32(7)
      .finish();
}
} // namespace

// A client that keeps sending data packets makes the server hold no more than
// the limits: the change is dropped at the limit and answered with the
// failure then, its finish gets no second answer, and the next change starts
// at once.
TEST_F(OvMapChangerServerTest, ChangeOverItsLimitsIsRefusedAndReleased)
{
  struct Case
  {
    const char *what;
    size_t maxPackets;
    size_t maxBytes;
    OvNetPacket *(*makePacket)(const OvMapId &);
  };
  const Case cases[] = {
      {"packet limit", 4, OvMapChanger::DEFAULT_MAX_CHANGE_BYTES, smallPointPacket},
      {"byte limit, 31 KB packets", OvMapChanger::DEFAULT_MAX_CHANGE_PACKETS, 100000,
       bigPointPacket},
  };
  EXPECT_EQ(static_cast<size_t>(OvMapChanger::DEFAULT_MAX_CHANGE_PACKETS),
            serverChanger->getMaxChangePackets());
  EXPECT_EQ(OvMapChanger::DEFAULT_MAX_CHANGE_BYTES, serverChanger->getMaxChangeBytes());

  Peer *sender = connect();
  Peer *other = connect();
  const OvMapId mapId = serverMapId();
  size_t replies = 0;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    serverChanger->setChangeLimits(c.maxPackets, c.maxBytes);
    LogCapture capture(OvLog::Normal);
    sender->send(PacketBuilder(OvMapChanger::START_CHANGES, mapId, mapId).finish());
    for (int i = 0; i < 12; i++)
      sender->send(c.makePacket(mapId));
    sender->send(PacketBuilder(OvMapChanger::FINISH_CHANGES, mapId, mapId).finish());
    ASSERT_TRUE(sender->waitForReplies(++replies));
    EXPECT_EQ(OvMapChanger::CHANGES_FAILED, sender->replies().back());
    EXPECT_TRUE(capture.contains(
        "OvMapChanger::handleChangePacket() refusing changes larger than " +
        std::to_string(c.maxPackets) + " packets or " + std::to_string(c.maxBytes) +
        " bytes"));
    ASSERT_TRUE(waitFor([&]() {
      return capture.contains(
          "OvMapChanger::handleChangePacket() cannot finish changes refused for their size");
    }));
    EXPECT_EQ(originalText, readFileText(serverFile));
  }
  // One answer and one end notice a change: the finishes went unanswered.
  EXPECT_EQ(std::vector<int>(replies, OvMapChanger::CHANGES_FAILED), sender->replies());
  ASSERT_TRUE(sender->waitForProgress(4));
  EXPECT_EQ((std::vector<int>{1, 0, 1, 0}), sender->progress());

  // Nothing is held any more: another client's change goes through at once.
  serverChanger->setChangeLimits(OvMapChanger::DEFAULT_MAX_CHANGE_PACKETS,
                                 OvMapChanger::DEFAULT_MAX_CHANGE_BYTES);
  std::unique_ptr<EditedMap> edited = editMap(map.get(), clientDir.path(), pointEdit(2500));
  ASSERT_TRUE(other->changer->sendMapChanges(&edited->details));
  EXPECT_EQ(readFileText(edited->fileName), readFileText(serverFile));
}

// A client that floods data packets and never sends its finish learns of the
// refusal when it happens; the server holds no more than its bound for the
// change meanwhile and lets it all go then. The flood's late finish is not
// answered again, so that the client's next change is not failed by it.
TEST_F(OvMapChangerServerTest, FloodWithoutAFinishIsAnsweredWhenRefused)
{
  const size_t bound = 1000000;
  serverChanger->setChangeLimits(OvMapChanger::DEFAULT_MAX_CHANGE_PACKETS, bound);
  Peer *flooder = connect();
  const OvMapId mapId = serverMapId();
  LogCapture capture(OvLog::Normal);

  flooder->send(PacketBuilder(OvMapChanger::START_CHANGES, mapId, mapId).finish());
  ASSERT_TRUE(flooder->waitForProgress(1));
  size_t mostHeld = 0;
  // Up to ten times the bound, until the answer comes.
  for (int i = 0; i < 320 && flooder->replies().empty(); i++)
  {
    flooder->send(bigPointPacket(mapId));
    mostHeld = std::max(mostHeld, serverChanger->getChangeBytesHeld());
  }
  ASSERT_TRUE(flooder->waitForReplies(1));
  EXPECT_EQ(std::vector<int>{OvMapChanger::CHANGES_FAILED}, flooder->replies());
  EXPECT_GT(mostHeld, 0u);
  EXPECT_LE(mostHeld, bound);
  EXPECT_EQ(0u, serverChanger->getChangeBytesHeld());
  EXPECT_TRUE(capture.contains("OvMapChanger::handleChangePacket() refusing changes larger than"));
  ASSERT_TRUE(flooder->waitForProgress(2));
  EXPECT_EQ((std::vector<int>{1, 0}), flooder->progress());

  // More of the flood is dropped without holding anything.
  for (int i = 0; i < 5; i++)
    flooder->send(bigPointPacket(mapId));
  flooder->send(PacketBuilder(OvMapChanger::FINISH_CHANGES, mapId, mapId).finish());
  serverChanger->setChangeLimits(OvMapChanger::DEFAULT_MAX_CHANGE_PACKETS,
                                 OvMapChanger::DEFAULT_MAX_CHANGE_BYTES);
  std::unique_ptr<EditedMap> edited = editMap(map.get(), clientDir.path(), pointEdit(20));
  ASSERT_TRUE(flooder->changer->sendMapChanges(&edited->details));
  EXPECT_EQ(readFileText(edited->fileName), readFileText(serverFile));
  ASSERT_TRUE(flooder->waitForReplies(2));
  EXPECT_EQ((std::vector<int>{OvMapChanger::CHANGES_FAILED, OvMapChanger::CHANGES_SUCCEEDED}),
            flooder->replies());
}

namespace
{
/// Bytes the heap has handed out and not taken back, over all threads' arenas;
/// -1 under a sanitizer, whose allocator the C library's statistics do not
/// see.
long long heapBytesInUse()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return -1;
#else
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return -1;
#endif
#endif
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long long>(info.uordblks + info.hblkhd);
#endif
}

/// Sends a change packet under the command over the raw connection.
bool sendRawChange(servertest::RawClient &raw, unsigned int command, OvNetPacket *built)
{
  std::unique_ptr<OvNetPacket> packet(built);
  const unsigned char *buf = reinterpret_cast<const unsigned char *>(packet->getBuf());
  return raw.send(static_cast<std::uint16_t>(command),
                  std::vector<unsigned char>(buf + OvNetPacket::HEADER_LENGTH,
                                             buf + packet->getLength() - OvNetPacket::FOOTER_LENGTH));
}

/// The answers to change packets the raw connection has read so far.
std::vector<int> rawReplies(servertest::RawClient &raw, unsigned int command)
{
  std::vector<int> replies;
  for (const servertest::RawPacket &packet : raw.packets())
    if (packet.command == command && packet.data.size() == 2)
      replies.push_back(WireReader(packet.data).u16());
  return replies;
}
} // namespace

// A client floods a change while the server's slow/idle thread is busy with
// other work (here another idle request that waits for the test), so that the
// server queues the flood up to the connection's limit on top of the change.
// The failure answer comes before all the server holds for the client
// reaches the bound: the growth of the whole heap, taken each time the server
// holds most (the change, and the queue full behind the busy thread), stays
// within the bound. The client sends with blocking writes and keeps nothing.
TEST_F(OvMapChangerServerTest, FloodBehindBusyIdleWorkIsRefusedWithinTheBound)
{
  const size_t bound = 8 * 1024 * 1024;
  serverChanger->setChangeLimits(OvMapChanger::DEFAULT_MAX_CHANGE_PACKETS, bound);
  std::atomic<int> entered{0};
  std::atomic<int> released{0};
  std::atomic<OvServerClient *> connection{nullptr};
  servertest::ServerHandlerFn busy([&](OvServerClient *client, OvNetPacket *) {
    connection = client;
    const int mine = ++entered;
    waitFor([&]() { return released.load() >= mine; }, 30000);
  });
  server->addData("busyIdleWork", "keeps the slow/idle thread until the test lets it go",
                  &busy, "none", "none", "", "IDLE_PACKET");
  servertest::RawClient raw;
  // However the test ends, the busy work is let go and the server is closed
  // before its handler goes.
  struct EndTest
  {
    std::atomic<int> &released;
    OvServerBase *server;
    ~EndTest()
    {
      released = 1 << 30;
      server->close();
    }
  } endTest{released, server.get()};
  ASSERT_TRUE(raw.connect(server->getTcpPort()));
  ASSERT_TRUE(raw.login("", ""));
  ASSERT_TRUE(raw.waitForCommand(OvServerClient::CMD_CONNECTED));
  const unsigned int changeCommand =
      server->findCommandFromName(OvMapChanger::PROCESS_CHANGES_PACKET_NAME);
  const unsigned int busyCommand = server->findCommandFromName("busyIdleWork");
  const OvMapId mapId = serverMapId();
  const auto start = [&]() {
    return sendRawChange(raw, changeCommand,
                         PacketBuilder(OvMapChanger::START_CHANGES, mapId, mapId).finish());
  };

  // One change started and cancelled first, so that what the server makes
  // once is there before the growth is measured.
  ASSERT_TRUE(start());
  ASSERT_TRUE(sendRawChange(raw, changeCommand, bigPointPacket(mapId)));
  ASSERT_TRUE(sendRawChange(raw, changeCommand,
                            PacketBuilder(OvMapChanger::CANCEL_CHANGES, mapId, mapId).finish()));
  ASSERT_TRUE(raw.readUntil([&]() { return !rawReplies(raw, changeCommand).empty(); }));
  ASSERT_EQ(std::vector<int>{OvMapChanger::CHANGES_SUCCEEDED}, rawReplies(raw, changeCommand));
  const long long before = heapBytesInUse();

  // Round after round: the busy work takes the slow/idle thread, the flood
  // fills the queue until the server stops reading, the work lets go.
  ASSERT_TRUE(start());
  std::unique_ptr<OvNetPacket> sample(bigPointPacket(mapId));
  const int perRound =
      static_cast<int>(OvServerClient::SLOW_IDLE_QUEUE_LIMIT / sample->getLength()) + 2;
  long long mostGrowth = 0;
  int rounds = 0;
  // Up to twice the bound, until the answer comes.
  const int mostRounds = static_cast<int>(2 * bound / (perRound * sample->getLength())) + 1;
  while (rawReplies(raw, changeCommand).size() < 2 && rounds < mostRounds)
  {
    ++rounds;
    ASSERT_TRUE(raw.send(static_cast<std::uint16_t>(busyCommand)));
    ASSERT_TRUE(waitFor([&]() { return entered.load() == rounds; }, 10000));
    for (int i = 0; i < perRound; i++)
      ASSERT_TRUE(sendRawChange(raw, changeCommand, bigPointPacket(mapId)));
    ASSERT_TRUE(waitFor([&]() { return connection.load()->isReadHeldBack(); }, 10000));
    if (before >= 0)
      mostGrowth = std::max(mostGrowth, heapBytesInUse() - before);
    released = rounds;
    raw.readUntil([]() { return true; }, 0);
  }
  ASSERT_TRUE(raw.readUntil([&]() { return rawReplies(raw, changeCommand).size() >= 2; }));
  EXPECT_EQ((std::vector<int>{OvMapChanger::CHANGES_SUCCEEDED, OvMapChanger::CHANGES_FAILED}),
            rawReplies(raw, changeCommand));
  EXPECT_GT(rounds, 1);
  EXPECT_EQ(0u, serverChanger->getChangeBytesHeld());
  if (before >= 0)
  {
    EXPECT_GT(mostGrowth, static_cast<long long>(bound / 2));
    EXPECT_LE(mostGrowth, static_cast<long long>(bound));
  }
}

TEST_F(OvMapChangerServerTest, ChangeOfAClientThatGoesAwayIsReleased)
{
  Peer *leaving = connect();
  Peer *staying = connect();
  const OvMapId mapId = serverMapId();
  // A cancel with nothing in progress is answered with a notice, so once it
  // is back the server sends this client every notice.
  staying->send(PacketBuilder(OvMapChanger::CANCEL_CHANGES, mapId, mapId).finish());
  ASSERT_TRUE(staying->waitForProgress(1));
  LogCapture capture(OvLog::Normal);

  leaving->send(PacketBuilder(OvMapChanger::START_CHANGES, mapId, mapId).finish());
  for (int i = 0; i < 3; i++)
    leaving->send(bigPointPacket(mapId));
  ASSERT_TRUE(staying->waitForProgress(2));

  peers.erase(peers.begin());
  ASSERT_TRUE(waitFor(
      [&]() {
        return capture.contains("OvMapChanger::handleClientRemoved() dropping changes "
                                "of a client that went away");
      },
      10000));
  // The other clients learn that no change is in progress any more.
  ASSERT_TRUE(staying->waitForProgress(3));
  EXPECT_EQ((std::vector<int>{0, 1, 0}), staying->progress());

  // Well within the hold-off of a change in progress, a new one starts.
  std::unique_ptr<EditedMap> edited = editMap(map.get(), clientDir.path(), pointEdit(20));
  ASSERT_TRUE(staying->changer->sendMapChanges(&edited->details));
  EXPECT_EQ(readFileText(edited->fileName), readFileText(serverFile));
}

TEST_F(OvMapChangerServerTest, ChangeWithoutPacketsForItsTimeoutIsDropped)
{
  EXPECT_EQ(OvMapChanger::DEFAULT_CHANGE_TIMEOUT_SEC, serverChanger->getChangeTimeout());
  serverChanger->setChangeTimeout(1);
  EXPECT_EQ(1, serverChanger->getChangeTimeout());
  Peer *silent = connect();
  const OvMapId mapId = serverMapId();
  LogCapture capture(OvLog::Normal);
  // With no change held, the server's loop does not pass for the changer:
  // it sleeps until something is due.
  ASSERT_TRUE(waitFor([&]() { return server->getLastWaitMSecs() == -1; }));

  silent->send(PacketBuilder(OvMapChanger::START_CHANGES, mapId, mapId).finish());
  silent->send(smallPointPacket(mapId));
  // While one is held the loop passes every millisecond to watch it.
  ASSERT_TRUE(waitFor([&]() { return server->getLastWaitMSecs() == 1; }));
  ASSERT_TRUE(waitFor(
      [&]() {
        return capture.contains(
            "OvMapChanger::checkChangeTimeout() dropping changes without a packet for");
      },
      15000));
  ASSERT_TRUE(silent->waitForProgress(2));
  EXPECT_EQ((std::vector<int>{1, 0}), silent->progress());

  // Its late finish finds nothing to finish.
  silent->send(PacketBuilder(OvMapChanger::FINISH_CHANGES, mapId, mapId).finish());
  ASSERT_TRUE(silent->waitForReplies(1));
  EXPECT_EQ(OvMapChanger::CHANGES_FAILED, silent->replies().front());
  EXPECT_EQ(originalText, readFileText(serverFile));
  EXPECT_TRUE(waitFor([&]() { return server->getLastWaitMSecs() == -1; }));
}

// --- Maps whose file the editor and the server must write alike ---------------

namespace
{
struct FileFormCase
{
  const char *name;
  /// Turns the base map's file into the one the server loads.
  std::function<std::string(const std::string &)> rewrite;
  Edit edit;
  /// A line the server's file must still hold after the change.
  const char *keptLine;
};

std::string unsortedPoints(const std::string &text)
{
  return reverseSection(replaceLine(text, "PointsAreSorted: true", "PointsAreSorted: false"),
                        "DATA");
}

std::string unsortedLines(const std::string &text)
{
  return reverseSection(replaceLine(text, "LinesAreSorted: true", "LinesAreSorted: false"),
                        "LINES");
}

std::string withDisplay(const std::string &text)
{
  return insertAfterFirstLine(text, "Display: \"Front laser\"");
}

void objectEdit(OvMapInterface *map, OvMapChangeDetails *details)
{
  setObjects(map, {goal("Alpha", 1000, 2000), area(0, 0, "first"), goal("Beta", 10, 20)},
             details);
}

const FileFormCase FILE_FORM_CASES[] = {
    {"UnsortedPointsTakeAPointEdit", unsortedPoints, pointEdit(20), nullptr},
    {"UnsortedLinesTakeALineEdit", unsortedLines, lineEdit, nullptr},
    {"UnsortedLinesStayUnderAPointEdit", unsortedLines, pointEdit(20),
     "LinesAreSorted: false"},
    {"UnsortedPointsStayUnderALineEdit", unsortedPoints, lineEdit,
     "PointsAreSorted: false"},
    {"DisplayTextStaysUnderAPointEdit", withDisplay, pointEdit(20),
     "Display: \"Front laser\""},
    {"DisplayTextStaysUnderAnObjectEdit", withDisplay, objectEdit,
     "Display: \"Front laser\""},
};

void PrintTo(const FileFormCase &c, std::ostream *os)
{
  *os << c.name;
}

class OvMapChangerFileFormTest : public OvMapChangerServerTest,
                                 public ::testing::WithParamInterface<FileFormCase>
{
};
} // namespace

TEST_P(OvMapChangerFileFormTest, EditIsAppliedAndTheServerWritesTheEditorsFile)
{
  const FileFormCase &c = GetParam();
  const std::string text = c.rewrite(originalText);
  ASSERT_NE(originalText, text);
  ASSERT_TRUE(writeFileText(serverFile, text));
  ASSERT_TRUE(map->readFile(MAP_FILE));
  map->setSourceFileName("", MAP_FILE);

  Peer *peer = connect();
  std::unique_ptr<EditedMap> edited = editMap(map.get(), clientDir.path(), c.edit);
  LogCapture capture(OvLog::Normal);
  EXPECT_TRUE(peer->changer->sendMapChanges(&edited->details));
  EXPECT_FALSE(capture.contains("Map Checksums different after applying changes"));
  const std::string written = readFileText(serverFile);
  EXPECT_EQ(readFileText(edited->fileName), written);
  if (c.keptLine != nullptr)
  {
    EXPECT_NE(std::string::npos, written.find(std::string("\n") + c.keptLine + "\n"))
        << written;
  }
}

INSTANTIATE_TEST_SUITE_P(
    FileForms, OvMapChangerFileFormTest, ::testing::ValuesIn(FILE_FORM_CASES),
    [](const ::testing::TestParamInfo<FileFormCase> &info) {
      return std::string(info.param.name);
    });

// A change whose result the server's file could not carry under the id the
// editor announced is refused before anything is written, and nobody is told
// of a change.
TEST_F(OvMapChangerServerTest, ChangeTheServerCannotWriteUnderItsIdLeavesTheFile)
{
  peers.emplace_back(new Peer);
  Peer *peer = peers.back().get();
  peer->client.setLogName("robot1");
  ASSERT_TRUE(peer->connect(static_cast<int>(server->getTcpPort()), map->getInfoNames()));

  std::unique_ptr<EditedMap> edited = editMap(map.get(), clientDir.path(), pointEdit(30));
  OvMapId newMapId(edited->newMapId);
  newMapId.setSourceName("robot2");
  edited->details.setNewMapId(newMapId);

  std::atomic<int> relays{0};
  ChangeCallbackFn relay([&](OvServerClient *, OvMapChanger::PacketList *) { relays++; });
  serverChanger->addChangeCB(&relay);
  CountingFunctor changed;
  map->addMapChangedCB(&changed);

  LogCapture capture(OvLog::Normal);
  EXPECT_FALSE(peer->changer->sendMapChanges(&edited->details));
  EXPECT_TRUE(capture.contains(" Map IDs different after applying changes"));
  EXPECT_EQ(originalText, readFileText(serverFile));
  EXPECT_EQ(201u, map->getPoints()->size());
  EXPECT_EQ(0, relays.load());
  EXPECT_EQ(0, changed.count);
  map->remMapChangedCB(&changed);
  serverChanger->remChangeCB(&relay);
}

// --- The client side against a scripted server -------------------------------

namespace
{
enum : std::uint16_t
{
  CMD_PROCESS = 300,
  CMD_IN_PROGRESS = 301,
  CMD_IDLE = 302
};

class OvMapChangerClientTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    server.addData(CMD_PROCESS, OvMapChanger::PROCESS_CHANGES_PACKET_NAME);
    server.addData(CMD_IN_PROGRESS, OvMapChanger::CHANGES_IN_PROGRESS_PACKET_NAME);
    server.addData(CMD_IDLE, OvMapChanger::IDLE_PROCESSING_PENDING_PACKET_NAME);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(peer.connect(server.port(), {"MapInfo:"}));
    details.setOrigMapId(OvMapId("", "a.map", nullptr, 0, 10, -1));
    details.setNewMapId(OvMapId("", "a.map", nullptr, 0, 12, -1));
  }

  /// Answers every finish with the reply value.
  void answerFinishWith(int reply)
  {
    server.onCommand(CMD_PROCESS, [reply](ScriptedServer &s, const ScriptedPacket &p) {
      WireReader reader(p.data);
      if (reader.u16() == OvMapChanger::FINISH_CHANGES)
        s.sendPacket(CMD_PROCESS, WireWriter().u16(static_cast<std::uint16_t>(reply)));
    });
  }

  ScriptedServer server;
  Peer peer;
  OvMapChangeDetails details;
};
} // namespace

TEST_F(OvMapChangerClientTest, RequestsTheNoticesItUnderstands)
{
  // Each notice is asked for once and then on every change.
  ASSERT_TRUE(server.waitUntil([&]() {
    return server.countCommand(CMD_IN_PROGRESS) >= 1 && server.countCommand(CMD_IDLE) >= 1 &&
           server.countCommand(ScriptedServer::CLIENT_REQUEST) >= 2;
  }));
  for (const ScriptedPacket &packet :
       server.packetsWithCommand(ScriptedServer::CLIENT_REQUEST))
  {
    WireReader reader(packet.data);
    std::uint16_t command = reader.u16();
    EXPECT_TRUE(command == CMD_IN_PROGRESS || command == CMD_IDLE) << command;
    EXPECT_EQ(-1, static_cast<std::int32_t>(reader.u32()));
  }
}

TEST_F(OvMapChangerClientTest, FailureReplyFailsTheSendAndTheNextSendIsTaken)
{
  answerFinishWith(OvMapChanger::CHANGES_FAILED);
  {
    LogCapture capture(OvLog::Normal);
    EXPECT_FALSE(peer.changer->sendMapChanges(&details));
    EXPECT_TRUE(capture.contains("OvMapChanger::waitForReply: Put was cancelled or failed."));
  }
  answerFinishWith(OvMapChanger::CHANGES_SUCCEEDED);
  EXPECT_TRUE(peer.changer->sendMapChanges(&details));
  // START and FINISH of each of the two changes.
  EXPECT_EQ(4u, server.countCommand(CMD_PROCESS));
}

TEST_F(OvMapChangerClientTest, SecondSendWhileWaitingIsBusyAndShutdownEndsTheWait)
{
  std::atomic<bool> firstDone{false};
  std::atomic<bool> firstResult{true};
  LogCapture capture(OvLog::Normal);
  std::thread first([&]() {
    firstResult = peer.changer->sendMapChanges(&details);
    firstDone = true;
  });
  ASSERT_TRUE(server.waitForCommand(CMD_PROCESS, 2));

  EXPECT_FALSE(peer.changer->sendMapChanges(&details));
  EXPECT_TRUE(capture.contains("OvMapChanger: already busy sending changes"));
  EXPECT_FALSE(firstDone.load());

  server.sendPacket(ScriptedServer::SHUTDOWN);
  ASSERT_TRUE(waitFor([&]() { return firstDone.load(); }, 10000));
  first.join();
  EXPECT_FALSE(firstResult.load());
  EXPECT_TRUE(capture.contains("OvMapChanger::handleClientShutdown() received"));
  EXPECT_TRUE(capture.contains("OvMapChanger::waitForReply: Client was shutdown."));

  // Without its client the changer fails at once.
  EXPECT_FALSE(peer.changer->sendMapChanges(&details));
}

TEST_F(OvMapChangerClientTest, IdleProcessingNoticeIsKept)
{
  EXPECT_FALSE(peer.changer->isIdleProcessingPending());
  server.sendPacket(CMD_IDLE, WireWriter().i8(1));
  EXPECT_TRUE(waitFor([&]() { return peer.changer->isIdleProcessingPending(); }));
  server.sendPacket(CMD_IDLE, WireWriter().i8(0));
  EXPECT_TRUE(waitFor([&]() { return !peer.changer->isIdleProcessingPending(); }));
}

TEST_F(OvMapChangerClientTest, ReplyWhileNotSendingIsIgnored)
{
  server.sendPacket(CMD_PROCESS, WireWriter().u16(OvMapChanger::CHANGES_SUCCEEDED));
  ASSERT_TRUE(peer.waitForReplies(1));
  // A stale success must not answer the next change.
  answerFinishWith(OvMapChanger::CHANGES_FAILED);
  EXPECT_FALSE(peer.changer->sendMapChanges(&details));
}
