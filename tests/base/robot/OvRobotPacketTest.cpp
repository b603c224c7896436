/*
 * Checks how OvRobotPacket frames, sums, verifies and logs a packet. One group of tests builds
 * packets the way a sender does, setting the id, appending data and finalizing; the other loads
 * raw bytes as if received and asks for verification. Both rest on one layout: two sync bytes, a
 * count, the id, data and a checksum with its high byte first. The count covers the id, the data
 * and the two checksum bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "LogCapture.h"
#include "OvRobotPacket.h"

namespace
{
using Bytes = std::vector<unsigned char>;

// Copies the bytes up to the current length. The cast to unsigned char matters because bytes such
// as 0xFA would otherwise turn negative where char is signed.
Bytes bytesOfRobotPacket(const OvRobotPacket &packet)
{
  const unsigned char *buf = reinterpret_cast<const unsigned char *>(packet.getBuf());
  return Bytes(buf, buf + packet.getLength());
}

/// A packet holding exactly these bytes, as a receiver would have filled it.
void fill(OvRobotPacket &packet, const Bytes &bytes)
{
  packet.setLength(0);
  for (unsigned char byte : bytes)
    packet.uByteToBuf(byte);
}

struct FinalizeCase
{
  const char *what;
  unsigned char id;
  Bytes data;
  Bytes wire;
};

class FinalizeTest : public testing::TestWithParam<FinalizeCase>
{
};

} // namespace

// Builds each packet in the order a sender needs: id, data, then finalizePacket(), which fills in
// the count and appends the checksum. The finished packet must also pass its own verification.
TEST_P(FinalizeTest, WritesSyncCountAndBigEndianChecksumAroundIdAndData)
{
  const FinalizeCase &c = GetParam();
  OvRobotPacket packet;
  packet.setID(c.id);
  for (unsigned char byte : c.data)
    packet.uByteToBuf(byte);
  packet.finalizePacket();

  EXPECT_EQ(c.wire, bytesOfRobotPacket(packet));
  EXPECT_EQ(c.id, packet.getID());
  EXPECT_TRUE(packet.verifyCheckSum());
  EXPECT_TRUE(packet.isValid());
}

// The checksum adds big-endian byte pairs starting at the id, and a last unpaired byte is XORed
// in. For PositiveInteger the pairs are 0x0B3B and 0x2C01, giving 0x373C. An empty packet has only
// its id as the odd byte, so id 0 gives 0x0000.
INSTANTIATE_TEST_SUITE_P(
    OvRobotPacket, FinalizeTest,
    testing::Values(
        FinalizeCase{"KeepAliveWithoutArgument", 0x00, {}, {0xFA, 0xFB, 0x03, 0x00, 0x00, 0x00}},
        FinalizeCase{"PositiveInteger", 0x0B, {0x3B, 0x2C, 0x01}, {0xFA, 0xFB, 0x06, 0x0B, 0x3B, 0x2C, 0x01, 0x37, 0x3C}},
        FinalizeCase{"NegativeInteger", 0x0C, {0x1B, 0x5A, 0x00}, {0xFA, 0xFB, 0x06, 0x0C, 0x1B, 0x5A, 0x00, 0x66, 0x1B}},
        // 0x0102 then 0x03 XORed in gives 0x0101; added it would be 0x0105.
        FinalizeCase{"OddByteIsXoredNotAdded", 0x01, {0x02, 0x03}, {0xFA, 0xFB, 0x05, 0x01, 0x02, 0x03, 0x01, 0x01}},
        // 0xFFFF + 0x0102 keeps 16 bits.
        FinalizeCase{"SumWrapsAtSixteenBits", 0xFF, {0xFF, 0x01, 0x02}, {0xFA, 0xFB, 0x06, 0xFF, 0xFF, 0x01, 0x02, 0x01, 0x01}},
        // The odd byte goes into the wrapped sum: 0x0101 ^ 0x03.
        FinalizeCase{"OddByteAfterAWrappedSum", 0xFF, {0xFF, 0x01, 0x02, 0x03},
                     {0xFA, 0xFB, 0x07, 0xFF, 0xFF, 0x01, 0x02, 0x03, 0x01, 0x02}}),
    [](const testing::TestParamInfo<FinalizeCase> &info) { return info.param.what; });

TEST(OvRobotPacketTest, OtherSyncBytesFrameThePacket)
{
  OvRobotPacket packet(0xAA, 0x55);
  packet.setID(0x00);
  packet.finalizePacket();
  EXPECT_EQ((Bytes{0xAA, 0x55, 0x03, 0x00, 0x00, 0x00}), bytesOfRobotPacket(packet));
}

TEST(OvRobotPacketTest, IdIsWrittenInPlaceAndReadOnlyOnceTheHeaderIsThere)
{
  OvRobotPacket packet;
  packet.setID(0x2A);
  // A new packet already stands at 4, behind two sync bytes, the count and the id, so data can be
  // appended before or after the id is set.
  EXPECT_EQ(4, packet.getLength()) << "setting the id must not move the write position";
  EXPECT_EQ(0x2A, packet.getID());
  packet.uByteToBuf(0x07);
  EXPECT_EQ(0x07, static_cast<unsigned char>(packet.getBuf()[4])) << "data goes after the id";

  // With a length of 3 the id byte lies outside the packet, so getID() has to give 0 and not the
  // 0x2A still in the buffer.
  packet.setLength(3);
  EXPECT_EQ(0, packet.getID());
}

TEST(OvRobotPacketTest, VerifyRefusesWrongOrSwappedChecksumAndPacketsTooShort)
{
  OvRobotPacket packet;
  fill(packet, {0xFA, 0xFB, 0x06, 0x0B, 0x3B, 0x2C, 0x01, 0x37, 0x3C});
  EXPECT_TRUE(packet.verifyCheckSum());
  // The cast keeps the comparison in unsigned 16-bit values, so sign extension cannot enter into
  // it.
  EXPECT_EQ(0x373C, static_cast<unsigned short>(packet.calcCheckSum()));

  fill(packet, {0xFA, 0xFB, 0x06, 0x0B, 0x3B, 0x2C, 0x01, 0x3C, 0x37});
  EXPECT_FALSE(packet.verifyCheckSum()) << "the checksum goes high byte first";

  // Only 0x2C became 0x2D. The sum would now be 0x0B3B + 0x2D01 = 0x383C, which no longer matches
  // the stored 0x373C.
  fill(packet, {0xFA, 0xFB, 0x06, 0x0B, 0x3B, 0x2D, 0x01, 0x37, 0x3C});
  EXPECT_FALSE(packet.verifyCheckSum()) << "a changed data byte must show";

  // Shorter than a header and a checksum: nothing to check, whatever the bytes.
  for (const Bytes &shortPacket : {Bytes{0xFA, 0xFB, 0x00}, Bytes{0xFA, 0xFB, 0x01, 0x00},
                                   Bytes{0xFA, 0xFB, 0x02, 0x00, 0x00}})
  {
    fill(packet, shortPacket);
    EXPECT_FALSE(packet.verifyCheckSum()) << shortPacket.size() << " bytes";
  }
}

TEST(OvRobotPacketTest, ChecksumStopsWhereTheCountSays)
{
  OvRobotPacket packet;
  // The count says id and one data byte; what lies after it is not summed.
  fill(packet, {0xFA, 0xFB, 0x04, 0x01, 0x02, 0x99, 0x99});
  // The count of 4 stands for id, one data byte and two checksum bytes, so only the pair 01 02 is
  // summed and the 0x99 bytes stay out.
  EXPECT_EQ(0x0102, packet.calcCheckSum());
}

// The packet holds 7 bytes: three before the counted part, then id, one data byte and the
// checksum. The count byte is therefore 4, and positions 5 and 6 must get the checksum labels.
TEST(OvRobotPacketTest, LogLabelsHeaderAndChecksumBytes)
{
  LogCapture capture;
  OvRobotPacket packet;
  packet.setID(0x0B);
  packet.uByteToBuf(0x3B);
  packet.finalizePacket();
  packet.log();

  const std::vector<std::string> lines = capture.lines();
  ASSERT_TRUE(capture.contains("Robot Packet: (length = 7)"));
  const char *expected[] = {"  [000]   250\t0xfa\t[header0]",
                            "  [001]   251\t0xfb\t[header1]",
                            "  [002]     4\t0x4\t[packet data length]",
                            "  [003]    11\t0xb\t[packet id]",
                            "  [004]    59\t0x3b\t",
                            "  [005]   ",
                            "\t[first checksum byte]",
                            "\t[second checksum byte]"};
  for (const char *text : expected)
    EXPECT_TRUE(capture.contains(text)) << text << "\n" << capture.text();
}
