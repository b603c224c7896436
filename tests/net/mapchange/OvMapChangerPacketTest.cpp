// The change packets: how change details are cut into packets and rebuilt
// from them, and how malformed packets are refused.

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "MapChangerTestSupport.h"
#include "OvMapChangeDetails.h"
#include "OvMapChanger.h"
#include "OvMapFileLineSet.h"
#include "OvNetPacket.h"

using namespace mapchangertest;

namespace
{
const OvMapChangeDetails::MapLineChangeType MAP_CHANGER_PACKET_DELETED = OvMapChangeDetails::DELETED_LINES;
const OvMapChangeDetails::MapLineChangeType MAP_CHANGER_PACKET_ADDED = OvMapChangeDetails::ADDED_LINES;

// Gives 1, 8, 15 and so on up to 106 for i = 15. The values differ from each other and fit in a
// byte, so a shifted or swapped byte would show.
unsigned char sampleChecksum(int i) { return static_cast<unsigned char>(i * 7 + 1); }

// Source, checksum and size are fixed, so two ids with the same file name differ in their
// timestamp alone. The empty source matters: the timestamp is dropped only for an id that names
// one.
OvMapId sampleId(const char *fileName, time_t timestamp)
{
  unsigned char checksum[16];
  for (int i = 0; i < 16; i++)
    checksum[i] = sampleChecksum(i);
  return OvMapId("", fileName, checksum, 16, 4321, timestamp);
}

// Appends a group with its children numbered from 1, whatever number the parent line has. The
// group goes in first, and the children are then added to set->back().
void addGroup(OvMapFileLineSet *set, int lineNum, const std::string &text,
              const std::vector<std::string> &children = {})
{
  set->push_back(OvMapFileLineGroup(OvMapFileLine(lineNum, text.c_str())));
  int childNum = 1;
  for (const std::string &child : children)
    set->back().getChildLines()->push_back(OvMapFileLine(childNum++, child.c_str()));
}

// Details are converted into packets.list and read back into rebuilt without a map or a
// connection: the client pointer is null and the info types are given by hand. Their order counts,
// since a packet names an info type by its place: MapInfo: is 0, TaskInfo: 1 and RouteInfo: 2.
class OvMapChangerPacketTest : public ::testing::Test
{
protected:
  OvMapChangerPacketTest()
      : changer(static_cast<OvClientBase *>(nullptr),
                std::list<std::string>{"MapInfo:", "TaskInfo:", "RouteInfo:"})
  {
    // The two ids differ in time only, which is enough to tell if the header swaps them.
    details.setOrigMapId(sampleId("orig.map", 1000));
    details.setNewMapId(sampleId("orig.map", 2000));
  }

  /// Converts the details and reads the list back into rebuilt.
  bool roundTrip()
  {
    // The packets stay in the list after the call, so a test can look at how the data was cut as
    // well as at the result.
    if (!changer.convertChangeDetailsToPacketList(&details, &packets.list, true))
      return false;
    return changer.convertPacketListToChangeDetails(&packets.list, &rebuilt);
  }

  /// Data packets of a data type, with the read position after the header.
  std::vector<OvNetPacket *> dataPackets(OvMapChanger::DataType dataType)
  {
    // The pointers returned still belong to packets.list and are good only until it is cleared.
    // Start and finish packets are left out, as they carry no data section.
    std::vector<OvNetPacket *> found;
    for (OvNetPacket *packet : packets.list)
    {
      DecodedHeader header;
      if (decodeHeader(changer, packet, &header) &&
          header.msgType == OvMapChanger::CONTINUE_CHANGES &&
          header.dataType == dataType)
        found.push_back(packet);
    }
    // Decoding reads a packet from its front and leaves the read position behind the header, so
    // callers can go straight on with the first data field.
    for (OvNetPacket *packet : found)
    {
      DecodedHeader header;
      decodeHeader(changer, packet, &header);
    }
    return found;
  }

  OvMapChanger changer;
  OvMapChangeDetails details;
  OvMapChangeDetails rebuilt;
  OwnedPacketList packets;
};
} // namespace

TEST_F(OvMapChangerPacketTest, EmptyChangeIsStartAndFinishWithBothIds)
{
  ASSERT_TRUE(changer.convertChangeDetailsToPacketList(&details, &packets.list, true));
  ASSERT_EQ(2u, packets.list.size());

  DecodedHeader start;
  ASSERT_TRUE(decodeHeader(changer, packets.list.front(), &start));
  EXPECT_EQ(OvMapChanger::START_CHANGES, start.msgType);
  // Nothing follows the ids: a start packet has a header and no data.
  EXPECT_EQ(0, bytesLeft(packets.list.front()));
  EXPECT_TRUE(start.origMapId == sampleId("orig.map", 1000));
  EXPECT_TRUE(start.newMapId == sampleId("orig.map", 2000));
  // The timestamp is compared by itself, since the equality of ids need not tell which part was
  // lost.
  EXPECT_EQ(2000, start.newMapId.getTimestamp());

  DecodedHeader finish;
  ASSERT_TRUE(decodeHeader(changer, packets.list.back(), &finish));
  EXPECT_EQ(OvMapChanger::FINISH_CHANGES, finish.msgType);
  EXPECT_EQ(0, bytesLeft(packets.list.back()));

  ASSERT_TRUE(changer.convertPacketListToChangeDetails(&packets.list, &rebuilt));
  // The ids come back from the start packet alone, as no data packet was sent.
  OvMapId id;
  rebuilt.getNewMapId(&id);
  EXPECT_TRUE(id == sampleId("orig.map", 2000));
}

TEST_F(OvMapChangerPacketTest, NewIdOfASourceLosesItsTimeUnlessKept)
{
  OvMapId newId = sampleId("orig.map", 2000);
  // The source name is what triggers the removal when the last argument is false.
  newId.setSourceName("robot7");
  details.setNewMapId(newId);
  {
    // The block ends the capture before the second conversion below.
    LogCapture capture(OvLog::Normal);
    ASSERT_TRUE(changer.convertChangeDetailsToPacketList(&details, &packets.list, false));
    EXPECT_TRUE(capture.contains(
        "convertChangeDetailsToPacketList() removing timestamp source = robot7"));
  }
  DecodedHeader start;
  ASSERT_TRUE(decodeHeader(changer, packets.list.front(), &start));
  // -1 stands for no timestamp; the source name itself is still sent.
  EXPECT_EQ(-1, start.newMapId.getTimestamp());
  EXPECT_STREQ("robot7", start.newMapId.getSourceName());

  // Kept on request (the server re-creating a relayed change).
  details.setNewMapId(newId);
  // The list has to be emptied, as the check below takes its front packet for the start packet of
  // the second conversion.
  packets.clear();
  ASSERT_TRUE(changer.convertChangeDetailsToPacketList(&details, &packets.list, true));
  ASSERT_TRUE(decodeHeader(changer, packets.list.front(), &start));
  EXPECT_EQ(2000, start.newMapId.getTimestamp());
}

TEST_F(OvMapChangerPacketTest, PointsGoAtMostAThousandToAPacketCutTowardZero)
{
  std::vector<OvPose> *added = details.getChangedPoints(MAP_CHANGER_PACKET_ADDED, "Laser");
  // Negative and positive fractions tell cutting from rounding down: -12.7 becomes -12, where
  // rounding down would give -13, and 5.9 becomes 5.
  added->push_back(OvPose(-12.7, 5.9, 0));
  // Starts at 1 because the fractional point above is the first, which makes 2500 in all.
  for (int i = 1; i < 2500; i++)
    added->push_back(OvPose(i, -i, 0));

  ASSERT_TRUE(changer.convertChangeDetailsToPacketList(&details, &packets.list, true));
  std::vector<OvNetPacket *> found = dataPackets(OvMapChanger::POINTS_DATA);
  ASSERT_EQ(3u, found.size());
  // The first packet announces the total for the whole list, not its own share; the later ones
  // carry -1, which marks a continuation.
  const int expectedCounts[] = {2500, -1, -1};
  const int expectedPoints[] = {1000, 1000, 500};
  for (size_t i = 0; i < found.size(); i++)
  {
    EXPECT_EQ(expectedCounts[i], found[i]->bufToByte4()) << "packet " << i;
    // A point takes two 4-byte numbers, so a full packet holds 1000 * 8 = 8000 bytes and the last
    // one 500 * 8 = 4000.
    EXPECT_EQ(expectedPoints[i] * 8, bytesLeft(found[i])) << "packet " << i;
  }
  DecodedHeader header;
  // The loop has read the count, so decoding again brings the position back to just behind the
  // header.
  decodeHeader(changer, found[0], &header);
  EXPECT_EQ(MAP_CHANGER_PACKET_ADDED, header.changeType);
  EXPECT_EQ("Laser", header.scanType);
  // Skips the total, so that the next two reads give x and y of the first point.
  found[0]->bufToByte4();
  EXPECT_EQ(-12, found[0]->bufToByte4());
  EXPECT_EQ(5, found[0]->bufToByte4());

  ASSERT_TRUE(changer.convertPacketListToChangeDetails(&packets.list, &rebuilt));
  std::vector<OvPose> *points = rebuilt.getChangedPoints(MAP_CHANGER_PACKET_ADDED, "Laser");
  // Three packets join into one list in the order sent: the cut point first, the one with i = 2499
  // last.
  ASSERT_EQ(2500u, points->size());
  EXPECT_DOUBLE_EQ(-12, points->front().getX());
  EXPECT_DOUBLE_EQ(2499, points->back().getX());
  EXPECT_DOUBLE_EQ(-2499, points->back().getY());
}

TEST_F(OvMapChangerPacketTest, SegmentsGoAtMostFiveHundredToAPacket)
{
  std::vector<OvLineSegment> *deleted = details.getChangedLineSegments(MAP_CHANGER_PACKET_DELETED, "");
  for (int i = 0; i < 1200; i++)
    deleted->push_back(OvLineSegment(i, i + 1, i + 2, i + 3));

  ASSERT_TRUE(changer.convertChangeDetailsToPacketList(&details, &packets.list, true));
  std::vector<OvNetPacket *> found = dataPackets(OvMapChanger::LINES_DATA);
  ASSERT_EQ(3u, found.size());
  // The same scheme as for points: the total in the first packet, then -1.
  const int expectedCounts[] = {1200, -1, -1};
  const int expectedLines[] = {500, 500, 200};
  for (size_t i = 0; i < found.size(); i++)
  {
    EXPECT_EQ(expectedCounts[i], found[i]->bufToByte4());
    // A segment takes four 4-byte numbers, so 500 of them fill 8000 bytes, as much as 1000 points.
    // The last packet holds 200 * 16 = 3200.
    EXPECT_EQ(expectedLines[i] * 16, bytesLeft(found[i]));
  }

  ASSERT_TRUE(changer.convertPacketListToChangeDetails(&packets.list, &rebuilt));
  std::vector<OvLineSegment> *lines = rebuilt.getChangedLineSegments(MAP_CHANGER_PACKET_DELETED, "");
  ASSERT_EQ(1200u, lines->size());
  // The last segment comes from the third packet, so its values show that no number was lost or
  // shifted where the packets join.
  EXPECT_TRUE((*lines)[1199] == OvLineSegment(1199, 1200, 1201, 1202));
}

TEST_F(OvMapChangerPacketTest, InfoSetsCarryTheirPlaceInTheInfoTypeList)
{
  // The name is given in lower case and still has to lead to the entry "RouteInfo:".
  addGroup(details.getChangedInfoLines("routeinfo:", MAP_CHANGER_PACKET_ADDED), 3,
           "RouteInfo: Route First", {"RouteInfo: Task Speed 100"});
  addGroup(details.getChangedObjectLines(MAP_CHANGER_PACKET_ADDED), 7,
           "Vivaz: Goal 1 2 0 \"\" ICON \"G\"");

  ASSERT_TRUE(changer.convertChangeDetailsToPacketList(&details, &packets.list, true));
  std::vector<OvNetPacket *> info = dataPackets(OvMapChanger::INFO_DATA);
  ASSERT_EQ(1u, info.size());
  // First the place of the info type in the changer's list, then the number of groups. Both ends
  // therefore need the same list in the same order.
  EXPECT_EQ(2, info[0]->bufToByte4());
  EXPECT_EQ(1, info[0]->bufToByte4());
  std::vector<OvNetPacket *> objects = dataPackets(OvMapChanger::OBJECTS_DATA);
  ASSERT_EQ(1u, objects.size());
  // Object lines belong to no info type, so the field that holds the index is still sent, with -1.
  EXPECT_EQ(-1, objects[0]->bufToByte4());

  ASSERT_TRUE(changer.convertPacketListToChangeDetails(&packets.list, &rebuilt));
  EXPECT_EQ(describe(*details.getChangedInfoLines("RouteInfo:", MAP_CHANGER_PACKET_ADDED)),
            describe(*rebuilt.getChangedInfoLines("RouteInfo:", MAP_CHANGER_PACKET_ADDED)));
}

TEST_F(OvMapChangerPacketTest, EveryKindOfChangeSurvivesTheRoundTrip)
{
  for (OvMapChangeDetails::MapLineChangeType change : {MAP_CHANGER_PACKET_DELETED, MAP_CHANGER_PACKET_ADDED})
  {
    // The tag goes into the text of each line, so sets of deleted and added lines that were
    // swapped on the way would not compare equal.
    const std::string tag = (change == MAP_CHANGER_PACKET_DELETED) ? "old" : "new";
    addGroup(details.getChangedSummaryLines(change, ""), 2, "NumPoints: " + tag);
    addGroup(details.getChangedSummaryLines(change, "Sonar"), 4,
             "SonarMinPos: " + tag);
    addGroup(details.getChangedSupplementLines(change), 9,
             "OriginLatLongAlt: " + tag);
    addGroup(details.getChangedObjectLines(change), 11,
             "Vivaz: Goal 1 2 0 \"" + tag + "\" ICON \"G\"");
    addGroup(details.getChangedInfoLines("MapInfo:", change), 1,
             "MapInfo: GoalType " + tag,
             {"MapInfo: ArgDesc a", "MapInfo: ArgDesc b"});
    addGroup(details.getChangedInfoLines("TaskInfo:", change), 5,
             "TaskInfo: Task " + tag);
    // The change type is used as a coordinate, in a different place for each list, so a list that
    // ends up under the wrong change type or scan is noticed.
    details.getChangedPoints(change, "")->push_back(OvPose(change, 2, 0));
    details.getChangedPoints(change, "Sonar")->push_back(OvPose(3, change, 0));
    details.getChangedLineSegments(change, "Sonar")->push_back(
        OvLineSegment(change, 1, 2, 3));
  }

  ASSERT_TRUE(roundTrip());
  OvMapId id;
  rebuilt.getOrigMapId(&id);
  EXPECT_TRUE(id == sampleId("orig.map", 1000));
  // The list of scan types is not sent by itself: it has to come out again from the scan names in
  // the headers of the data packets.
  EXPECT_EQ(details.getScanTypes(), rebuilt.getScanTypes());
  EXPECT_EQ(details.getChangedInfoTypes(), rebuilt.getChangedInfoTypes());
  for (OvMapChangeDetails::MapLineChangeType change : {MAP_CHANGER_PACKET_DELETED, MAP_CHANGER_PACKET_ADDED})
  {
    for (const char *scan : {"", "Sonar"})
    {
      EXPECT_EQ(describe(*details.getChangedSummaryLines(change, scan)),
                describe(*rebuilt.getChangedSummaryLines(change, scan)));
      EXPECT_EQ(*details.getChangedPoints(change, scan),
                *rebuilt.getChangedPoints(change, scan));
      EXPECT_EQ(*details.getChangedLineSegments(change, scan),
                *rebuilt.getChangedLineSegments(change, scan));
    }
    EXPECT_EQ(describe(*details.getChangedSupplementLines(change)),
              describe(*rebuilt.getChangedSupplementLines(change)));
    EXPECT_EQ(describe(*details.getChangedObjectLines(change)),
              describe(*rebuilt.getChangedObjectLines(change)));
    // RouteInfo: was given no lines and is included to show that nothing strays into it from the
    // other two.
    for (const char *info : {"MapInfo:", "TaskInfo:", "RouteInfo:"})
      EXPECT_EQ(describe(*details.getChangedInfoLines(info, change)),
                describe(*rebuilt.getChangedInfoLines(info, change)))
          << info;
  }
}

// An info type whose lines fill several packets: every continuation packet
// belongs to the info type of the set's first packet.
TEST_F(OvMapChangerPacketTest, InfoSetSpanningPacketsKeepsItsInfoType)
{
  // With 900 characters of filler, the 100 lines add up to more than 90000 bytes, far past what
  // one packet takes.
  const std::string filler(900, 'x');
  OvMapFileLineSet *sent = details.getChangedInfoLines("TaskInfo:", MAP_CHANGER_PACKET_ADDED);
  for (int i = 0; i < 100; i++)
    addGroup(sent, i + 1, "TaskInfo: Task" + std::to_string(i) + " " + filler);
  addGroup(details.getChangedInfoLines("RouteInfo:", MAP_CHANGER_PACKET_ADDED), 1,
           "RouteInfo: Route After");

  ASSERT_TRUE(roundTrip());
  std::vector<OvNetPacket *> found = dataPackets(OvMapChanger::INFO_DATA);
  // At least three packets for the long set, then one for the RouteInfo: set that follows it.
  ASSERT_GE(found.size(), 4u);
  EXPECT_EQ(1, found[0]->bufToByte4());
  // The number of groups in the whole set, although this packet holds just a part of them.
  EXPECT_EQ(100, found[0]->bufToByte4());
  // Stops before the last packet, which opens the RouteInfo: set and so carries an index and a
  // count of its own. With four packets, numbers 1 and 2 are checked.
  for (size_t i = 1; i + 1 < found.size(); i++)
  {
    // Neither the index nor the count is repeated, so the reader has to remember the info type
    // from the packet that opened the set.
    EXPECT_EQ(-1, found[i]->bufToByte4());
    EXPECT_EQ(-1, found[i]->bufToByte4());
    EXPECT_LE(found[i]->getLength(), OvNetPacket::MAX_LENGTH);
  }

  EXPECT_EQ(describe(*sent), describe(*rebuilt.getChangedInfoLines("TaskInfo:", MAP_CHANGER_PACKET_ADDED)));
  EXPECT_EQ(1u, rebuilt.getChangedInfoLines("RouteInfo:", MAP_CHANGER_PACKET_ADDED)->size());
  // Index 0 is MapInfo:, so lines would land here if a continuation lost its type and fell back to
  // the first entry.
  EXPECT_TRUE(rebuilt.getChangedInfoLines("MapInfo:", MAP_CHANGER_PACKET_ADDED)->empty());
}

TEST_F(OvMapChangerPacketTest, ChildLinesOverflowingAPacketContinueTheirGroup)
{
  std::vector<std::string> children;
  // 60 children of over 1000 bytes each make more than 60000 bytes, so this single group has to be
  // split between its children.
  for (int i = 0; i < 60; i++)
    children.push_back("RouteInfo: Task " + std::to_string(i) + " " +
                       std::string(1000, 'c'));
  OvMapFileLineSet *sent = details.getChangedInfoLines("RouteInfo:", MAP_CHANGER_PACKET_DELETED);
  addGroup(sent, 4, "RouteInfo: Route Long", children);
  // A second group after the split one checks that the reader knows when the outstanding children
  // are complete and a new parent begins.
  addGroup(sent, 70, "RouteInfo: Route Short", {"RouteInfo: Task end"});

  ASSERT_TRUE(roundTrip());
  std::vector<OvNetPacket *> found = dataPackets(OvMapChanger::INFO_DATA);
  ASSERT_GE(found.size(), 2u);
  // In order: no new info type, no new set, and no new parent. A child count of -1 means that the
  // lines which follow belong to the group left open by the packet before.
  EXPECT_EQ(-1, found[1]->bufToByte4());
  EXPECT_EQ(-1, found[1]->bufToByte4());
  EXPECT_EQ(-1, found[1]->bufToByte4());

  OvMapFileLineSet *got = rebuilt.getChangedInfoLines("RouteInfo:", MAP_CHANGER_PACKET_DELETED);
  ASSERT_EQ(2u, got->size());
  // The children from the different packets must all hang on the first group, not on groups of
  // their own.
  EXPECT_EQ(60u, got->front().getChildLines()->size());
  EXPECT_EQ(describe(*sent), describe(*got));
}

TEST_F(OvMapChangerPacketTest, TextTooLongForAnEmptyPacketFailsTheConversion)
{
  // The parent is short and fits; its child is too long for any packet, so cutting the set into
  // more packets cannot help.
  addGroup(details.getChangedInfoLines("MapInfo:", MAP_CHANGER_PACKET_ADDED), 3, "MapInfo: Parent",
           {"MapInfo: " + std::string(31000, 'z')});
  {
    LogCapture capture(OvLog::Normal);
    EXPECT_FALSE(changer.convertChangeDetailsToPacketList(&details, &packets.list, true));
    // The number is that of the child line, which addGroup counts from 1, and not the parent's 3.
    EXPECT_TRUE(capture.contains(
        "OvMapChanger::addFileLineToPacketList() line #1 is too long to add"));
  }
  DecodedHeader last;
  // A failed conversion still ends the list with a finish packet, so a complete-looking list is no
  // sign of success: the return value has to be checked.
  ASSERT_TRUE(decodeHeader(changer, packets.list.back(), &last));
  EXPECT_EQ(OvMapChanger::FINISH_CHANGES, last.msgType);

  // A parent line alike.
  OvMapChangeDetails parentDetails;
  addGroup(parentDetails.getChangedObjectLines(MAP_CHANGER_PACKET_ADDED), 3,
           "Vivaz: " + std::string(31500, 'p'));
  // Emptied so that the last packet examined below comes from this conversion.
  packets.clear();
  EXPECT_FALSE(changer.convertChangeDetailsToPacketList(&parentDetails, &packets.list, true));
  ASSERT_TRUE(decodeHeader(changer, packets.list.back(), &last));
  EXPECT_EQ(OvMapChanger::FINISH_CHANGES, last.msgType);
}

TEST_F(OvMapChangerPacketTest, PointsStopAtTheEndOfEachPacketsData)
{
  // Five points announced, two in the first packet and three in the next:
  // nothing is read past the end of the first packet's data.
  packets.list.push_back(PacketBuilder(OvMapChanger::START_CHANGES).finish());
  // After the header come the count 5 and the points (1, 2) and (3, 4). The reader has to take
  // what is there and keep three points outstanding.
  packets.list.push_back(PacketBuilder(OvMapChanger::CONTINUE_CHANGES)
                             .data(OvMapChanger::POINTS_DATA, MAP_CHANGER_PACKET_ADDED)
                             .i32(5).i32(1).i32(2).i32(3).i32(4)
                             .finish());
  // The -1 continues the list, and (5, 6), (7, 8) and (9, 10) bring it to the five announced.
  packets.list.push_back(PacketBuilder(OvMapChanger::CONTINUE_CHANGES)
                             .data(OvMapChanger::POINTS_DATA, MAP_CHANGER_PACKET_ADDED)
                             .i32(-1).i32(5).i32(6).i32(7).i32(8).i32(9).i32(10)
                             .finish());
  packets.list.push_back(PacketBuilder(OvMapChanger::FINISH_CHANGES).finish());

  ASSERT_TRUE(changer.convertPacketListToChangeDetails(&packets.list, &rebuilt));
  std::vector<OvPose> *points = rebuilt.getChangedPoints(MAP_CHANGER_PACKET_ADDED, "");
  ASSERT_EQ(5u, points->size());
  for (size_t i = 0; i < points->size(); i++)
  {
    // The numbers run on from one packet to the next, so point i is (2i + 1, 2i + 2); the last,
    // with i = 4, is (9, 10).
    EXPECT_DOUBLE_EQ(2.0 * i + 1, (*points)[i].getX());
    EXPECT_DOUBLE_EQ(2.0 * i + 2, (*points)[i].getY());
  }
}

namespace
{
// One way to break a packet list. build adds the packets that go between a start and a finish
// packet, and expectedLog is the message that tells this refusal from the others.
struct MalformedCase
{
  const char *name;
  std::function<void(OvMapChanger::PacketList *)> build;
  const char *expectedLog;
};

// Takes the builder by non-const reference, so a case has to hold it in a named variable; i32(),
// str() and raw() hand back that same builder, which allows the chained calls.
void push(OvMapChanger::PacketList *list, PacketBuilder &builder)
{
  list->push_back(builder.finish());
}

// Starts a data packet whose header is complete, so what a case appends is the first thing that
// can be wrong. The default change type 1 is a valid one, while 2 is refused.
PacketBuilder data(int dataType, int changeType = 1)
{
  PacketBuilder builder(OvMapChanger::CONTINUE_CHANGES);
  builder.data(dataType, changeType);
  return builder;
}

// The rows follow the order in which a packet is read: header, data and change type, then the line
// sets, and last the points and segments. A count or index of -1 is valid in a continuation, so
// several rows use it where nothing is open to continue.
const MalformedCase MALFORMED_CASES[] = {
    {"MessageTypeBeyondCancel",
     [](OvMapChanger::PacketList *list) {
       PacketBuilder b(4);
       push(list, b);
     },
     "OvMapChanger::unpackHeader() message type error (4)"},
    {"BadChecksumLengthInMapId",
     [](OvMapChanger::PacketList *list) {
       // Built by hand, because the fault lies inside the map id: the checksum length is 7 where
       // the ids in these tests use 16 bytes.
       OvNetPacket *packet = new OvNetPacket(OvMapChanger::PACKET_BUFFER_SIZE);
       packet->uByte2ToBuf(0);
       packet->strToBuf("");
       packet->strToBuf("a.map");
       packet->uByte4ToBuf(7);
       packet->finalizePacket();
       list->push_back(packet);
     },
     "refusing checksum length 7"},
    {"TruncatedHeader",
     [](OvMapChanger::PacketList *list) {
       // Ends after the first text of the original id, so the reader runs out of data in the
       // middle of the header.
       OvNetPacket *packet = new OvNetPacket(OvMapChanger::PACKET_BUFFER_SIZE);
       packet->uByte2ToBuf(1);
       packet->strToBuf("");
       packet->finalizePacket();
       list->push_back(packet);
     },
     "OvMapChanger::unpackHeader() cannot read original map id"},
    {"DataTypeSeven",
     [](OvMapChanger::PacketList *list) {
       PacketBuilder b = data(7);
       push(list, b.i32(1));
     },
     "OvMapChanger::convertPacketListToChangeDetails() data type error (7)"},
    {"ChangeTypeTwo",
     [](OvMapChanger::PacketList *list) {
       PacketBuilder b = data(OvMapChanger::POINTS_DATA, 2);
       push(list, b.i32(1).i32(0).i32(0));
     },
     "OvMapChanger::convertPacketListToChangeDetails() change type error (2)"},
    {"GroupCountZero",
     [](OvMapChanger::PacketList *list) {
       // The first -1 is the index field, which object lines do not use; the 0 after it is the
       // count at fault.
       PacketBuilder b = data(OvMapChanger::OBJECTS_DATA);
       push(list, b.i32(-1).i32(0));
     },
     "OvMapChanger::unpackFileLineSet() invalid group count 0"},
    {"ContinuationWithoutASet",
     [](OvMapChanger::PacketList *list) {
       // The second -1 asks to continue a set, but none is open and no groups are outstanding,
       // which is why the message speaks of a count of 0.
       PacketBuilder b = data(OvMapChanger::SUMMARY_DATA);
       push(list, b.i32(-1).i32(-1).i32(0).i32(1).str("NumPoints: 1"));
     },
     "OvMapChanger::unpackFileLineSet() invalid group count 0"},
    {"InfoIndexPastTheList",
     [](OvMapChanger::PacketList *list) {
       // With three info types the valid places are 0 to 2, so 3 is the first one past the end.
       PacketBuilder b = data(OvMapChanger::INFO_DATA);
       push(list, b.i32(3).i32(1).i32(0).i32(1).str("x"));
     },
     "OvMapChanger::unpackFileLineSet() invalid info type index 3"},
    {"InfoIndexNegativeInFirstPacket",
     [](OvMapChanger::PacketList *list) {
       // An index of -1 is fine in a continuation, but the count of 1 opens a new set, and that
       // has to say which info type it is for.
       PacketBuilder b = data(OvMapChanger::INFO_DATA);
       push(list, b.i32(-1).i32(1).i32(0).i32(1).str("x"));
     },
     "OvMapChanger::unpackFileLineSet() invalid info type index -1"},
    {"InfoContinuationWithoutAnInfoSet",
     [](OvMapChanger::PacketList *list) {
       // The object set announces two groups and delivers one, so a group is outstanding when the
       // info packet arrives. That packet continues a set although no info set was opened to take
       // the line.
       PacketBuilder first = data(OvMapChanger::OBJECTS_DATA);
       push(list, first.i32(-1).i32(2).i32(0).i32(1).str("Vivaz: a"));
       PacketBuilder next = data(OvMapChanger::INFO_DATA);
       push(list, next.i32(-1).i32(-1).i32(0).i32(2).str("MapInfo: b"));
     },
     "OvMapChanger::unpackFileLineSet() null file line set for 2"},
    {"ChildCountBelowMinusOne",
     [](OvMapChanger::PacketList *list) {
       // -1 is the lowest child count with a meaning, namely to resume the children of an open
       // group.
       PacketBuilder b = data(OvMapChanger::OBJECTS_DATA);
       push(list, b.i32(-1).i32(1).i32(-2).i32(1).str("x"));
     },
     "OvMapChanger::unpackFileLineSet() invalid child count -2"},
    {"ResumeWithoutOutstandingChildren",
     [](OvMapChanger::PacketList *list) {
       // The count asks to resume, but this is the first group of a new set, so there is no parent
       // with children to come.
       PacketBuilder b = data(OvMapChanger::OBJECTS_DATA);
       push(list, b.i32(-1).i32(1).i32(-1).i32(1).str("x"));
     },
     "OvMapChanger::unpackFileLineSet() invalid child count -1"},
    {"ChildrenOutstandingIntoANewSet",
     [](OvMapChanger::PacketList *list) {
       // The parent announces two children and sends one. The next packet opens a new set of
       // another data type, so the missing child must not be attached across the two sets.
       PacketBuilder first = data(OvMapChanger::SUPPLEMENT_DATA);
       push(list, first.i32(-1).i32(1).i32(2).i32(1).str("parent").i32(1).str("c1"));
       PacketBuilder next = data(OvMapChanger::OBJECTS_DATA);
       push(list, next.i32(-1).i32(1).i32(-1).i32(2).str("c2"));
     },
     "OvMapChanger::unpackFileLineSet() no parent for children"},
    {"ParentTextWithoutTerminator",
     [](OvMapChanger::PacketList *list) {
       // raw() adds the characters without the terminator that str() writes, so the text runs into
       // the end of the packet.
       PacketBuilder b = data(OvMapChanger::OBJECTS_DATA);
       push(list, b.i32(-1).i32(1).i32(0).i32(1).raw("Vivaz: cut"));
     },
     "OvMapChanger::unpackFileLineSet() packet not valid"},
    {"ChildCutShort",
     [](OvMapChanger::PacketList *list) {
       // The first child is complete; the second has its number 2 and then a text that is cut off.
       PacketBuilder b = data(OvMapChanger::OBJECTS_DATA);
       push(list, b.i32(-1).i32(1).i32(2).i32(1).str("p").i32(1).str("c1").i32(2).raw("c"));
     },
     "OvMapChanger::unpackFileLineSet() invalid packet in child read"},
    {"PointCutShort",
     [](OvMapChanger::PacketList *list) {
       // Three points are announced but five numbers follow: (1, 2), (3, 4) and an x without its
       // y. The message therefore counts two complete points.
       PacketBuilder b = data(OvMapChanger::POINTS_DATA);
       push(list, b.i32(3).i32(1).i32(2).i32(3).i32(4).i32(5));
     },
     "OvMapChanger::unpackPoints() packet not valid after 2 points"},
    {"PointContinuationWithoutAList",
     [](OvMapChanger::PacketList *list) {
       PacketBuilder b = data(OvMapChanger::POINTS_DATA);
       push(list, b.i32(-1).i32(1).i32(2));
     },
     "OvMapChanger::unpackPoints() invalid point count -1"},
    {"SegmentCutShort",
     [](OvMapChanger::PacketList *list) {
       // Two segments are announced. Six numbers give the first one in full and half of the
       // second.
       PacketBuilder b = data(OvMapChanger::LINES_DATA);
       push(list, b.i32(2).i32(1).i32(2).i32(3).i32(4).i32(5).i32(6));
     },
     "OvMapChanger::unpackLines() packet not valid after 1 lines"},
    {"SegmentCountMissing",
     [](OvMapChanger::PacketList *list) {
       // The packet ends right behind the header, so not even the count can be read.
       PacketBuilder b = data(OvMapChanger::LINES_DATA);
       push(list, b);
     },
     "OvMapChanger::unpackLines() packet not valid"},
};

class OvMapChangerMalformedTest : public ::testing::TestWithParam<MalformedCase>
{
};
} // namespace

TEST_P(OvMapChangerMalformedTest, IsRefusedWithItsReason)
{
  OvMapChanger changer(static_cast<OvClientBase *>(nullptr),
                       std::list<std::string>{"MapInfo:", "TaskInfo:", "RouteInfo:"});
  OwnedPacketList packets;
  packets.list.push_back(PacketBuilder(OvMapChanger::START_CHANGES).finish());
  // The broken packets sit between a valid start and a valid finish packet, so the refusal can be
  // put down to them and not to an incomplete list.
  GetParam().build(&packets.list);
  packets.list.push_back(PacketBuilder(OvMapChanger::FINISH_CHANGES).finish());

  OvMapChangeDetails rebuilt;
  LogCapture capture(OvLog::Normal);
  EXPECT_FALSE(changer.convertPacketListToChangeDetails(&packets.list, &rebuilt));
  // The return value alone would not show which check refused the list. On failure the whole
  // captured log is printed, so the actual reason can be seen.
  EXPECT_TRUE(capture.contains(GetParam().expectedLog)) << capture.text();
}

INSTANTIATE_TEST_SUITE_P(
    Packets, OvMapChangerMalformedTest, ::testing::ValuesIn(MALFORMED_CASES),
    [](const ::testing::TestParamInfo<MalformedCase> &info) {
      return std::string(info.param.name);
    });
