/*
 * Checks OvNetPacket against known bytes and against independent models of the same rules. Packets
 * are built by setting a command, appending data and calling finalizePacket, which fills in the
 * six header bytes and appends a two-byte checksum; resetRead then rewinds them for reading. The
 * checksum tests compare with hand-worked packets and a word-by-word sum, and the number tests
 * compare with snprintf and strtod. Other tests cover copying, buffers that are too small,
 * repeated finalizing and damaged packets. Each test builds its own packets, so no state passes
 * from one to the next.
 */
#include "OvNetPacket.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

std::vector<unsigned char> bytesOf(const OvNetPacket &packet)
{
  // Read as unsigned so that bytes from 0x80 up compare as 128 to 255 whether or not plain char is
  // signed.
  const unsigned char *buf = reinterpret_cast<const unsigned char *>(packet.getBuf());
  // The length includes the two checksum bytes once the packet is finalized, so callers see the
  // whole wire form.
  return std::vector<unsigned char>(buf, buf + packet.getLength());
}

OvNetPacket makeNetPacket(std::uint16_t command, const std::vector<unsigned char> &data)
{
  OvNetPacket packet;
  packet.setCommand(command);
  for (unsigned char c : data)
    packet.uByteToBuf(c);
  // Must come after the data: the length in the header and the checksum both depend on it.
  packet.finalizePacket();
  return packet;
}

} // namespace

TEST(OvNetPacketTest, NewPacketHoldsHeaderForEmptyPacket)
{
  OvNetPacket packet;
  EXPECT_EQ(6, packet.getLength());
  EXPECT_EQ(32005, packet.getMaxLength());
  EXPECT_EQ(6, packet.getHeaderLength());
  EXPECT_EQ(2, packet.getFooterLength());
  EXPECT_EQ(0, packet.getCommand());
  EXPECT_EQ(0, packet.getPacketSource());
  EXPECT_FALSE(packet.getAddedFooter());
  EXPECT_STREQ("", packet.getDebugText());
  // Bytes 2 and 3 hold the total length, low byte first. They already say 8, the size of an empty
  // packet with its checksum, although getLength is still 6.
  EXPECT_EQ((std::vector<unsigned char>{0x0F, 0x0C, 0x08, 0x00, 0x00, 0x00}),
            bytesOf(packet));
}

// One packet worked out by hand for command 0x0102. The checksum repeats the last two bytes of
// wire, high byte first, so that calcCheckSum can be checked apart from the stored footer.
struct WorkedExample
{
  std::vector<unsigned char> data;
  std::vector<unsigned char> wire;
  std::uint16_t checksum;
};

// GoogleTest finds this by argument lookup and uses it in failure messages instead of dumping the
// raw bytes of the struct.
void PrintTo(const WorkedExample &example, std::ostream *os)
{
  *os << example.data.size() << " data bytes";
}

class OvNetPacketWorkedExampleTest : public ::testing::TestWithParam<WorkedExample>
{
};

TEST_P(OvNetPacketWorkedExampleTest, FinalizedBytesAndChecksum)
{
  const WorkedExample &example = GetParam();
  OvNetPacket packet = makeNetPacket(0x0102, example.data);
  EXPECT_EQ(example.wire, bytesOf(packet));
  EXPECT_TRUE(packet.getAddedFooter());
  EXPECT_TRUE(packet.verifyCheckSum());

  // The checksum over the packet without its footer.
  packet.setLength(static_cast<std::uint16_t>(packet.getLength() - 2));
  // calcCheckSum works over the current length, so the footer is cut off first; otherwise the
  // stored checksum would be summed as well. The length is put back afterwards because finalizing
  // and reading need it.
  EXPECT_EQ(example.checksum, packet.calcCheckSum());
  packet.setLength(static_cast<std::uint16_t>(packet.getLength() + 2));

  // Finalizing again gives the same bytes.
  packet.finalizePacket();
  EXPECT_EQ(example.wire, bytesOf(packet));

  // Read back as a receiver does.
  packet.setCommand(0);
  // The command was just set to 0, so the 0x0102 expected next can only come from header bytes 4
  // and 5.
  packet.resetRead();
  EXPECT_EQ(0x0102, packet.getCommand());
  EXPECT_EQ(6, packet.getReadLength());
  for (unsigned char c : example.data)
    EXPECT_EQ(c, packet.bufToUByte());
  EXPECT_TRUE(packet.isValid());
  packet.bufToUByte(); // the checksum is not data
  EXPECT_FALSE(packet.isValid());
}

// With data 41 42 the sum runs over eight bytes: words 0x0002 and 0x0141 add up to 0x0143, and XOR
// with the last byte 0x42 gives 0x0101. Adding 0x43 changes only the length byte and the data, not
// the checksum, because that last byte is left out.
INSTANTIATE_TEST_SUITE_P(
    Examples, OvNetPacketWorkedExampleTest,
    ::testing::Values(
        WorkedExample{{}, {0x0F, 0x0C, 0x08, 0x00, 0x02, 0x01, 0x00, 0x03}, 0x0003},
        WorkedExample{{0x41}, {0x0F, 0x0C, 0x09, 0x00, 0x02, 0x01, 0x41, 0x00, 0x03}, 0x0003},
        WorkedExample{{0x41, 0x42},
                      {0x0F, 0x0C, 0x0A, 0x00, 0x02, 0x01, 0x41, 0x42, 0x01, 0x01},
                      0x0101},
        WorkedExample{{0x41, 0x42, 0x43},
                      {0x0F, 0x0C, 0x0B, 0x00, 0x02, 0x01, 0x41, 0x42, 0x43, 0x01, 0x01},
                      0x0101}),
    [](const ::testing::TestParamInfo<WorkedExample> &info) {
      // Test names must be unique within the suite, so each example needs a different number of
      // data bytes.
      return "DataBytes" + std::to_string(info.param.data.size());
    });

// The sum takes two bytes at a time and then XORs a single one. With one data byte the packet has
// seven bytes before the footer: bytes 3 and 4 form a word, byte 5 is XORed, and byte 6, the data,
// is never reached.
TEST(OvNetPacketTest, LastDataByteOfOddPacketIsOutsideChecksum)
{
  for (int odd : {1, 3, 5, 101})
  {
    std::vector<unsigned char> data(static_cast<size_t>(odd), 0x33);
    OvNetPacket a = makeNetPacket(7, data);
    data.back() = 0x99;
    OvNetPacket b = makeNetPacket(7, data);
    const std::vector<unsigned char> wa = bytesOf(a);
    const std::vector<unsigned char> wb = bytesOf(b);
    // Only the footers are compared, since the packets themselves differ in the changed data byte.
    EXPECT_EQ(std::vector<unsigned char>(wa.end() - 2, wa.end()),
              std::vector<unsigned char>(wb.end() - 2, wb.end()))
        << odd;
  }
  // With an even count every data byte counts.
  OvNetPacket a = makeNetPacket(7, {1, 2});
  OvNetPacket b = makeNetPacket(7, {1, 3});
  EXPECT_NE(bytesOf(a), bytesOf(b));
}

// The checksum as the peer computes it, one big-endian word at a time.
std::uint16_t referenceChecksum(const unsigned char *buf, int length)
{
  std::uint16_t sum = 0;
  // Starts at the high length byte, which leaves the two sync bytes and the low length byte out of
  // the sum.
  int i = 3;
  int c = length - 2;
  while (c > 3)
  {
    // The cast keeps the low 16 bits, so the sum wraps at 65536 and carries are dropped.
    sum = static_cast<std::uint16_t>(sum + ((buf[i] << 8) | buf[i + 1]));
    c -= 2;
    i += 2;
  }
  // The loop leaves c at 2 or 3 for any length from 6 up, yet one byte is XORed in both cases;
  // with 3 the final byte stays out. Lengths of 2 or less give 0.
  if (c > 0)
    sum = static_cast<std::uint16_t>(sum ^ buf[i]);
  return sum;
}

// Every length from nothing to past a few of the eight-byte steps, and the
// largest lengths, over bytes that make every word count (0xff bytes carry
// the most), give the peer's checksum; a packet built and finalized agrees.
TEST(OvNetPacketTest, ChecksumMatchesThePeersWordByWordSum)
{
  std::vector<unsigned char> buf(65536);
  unsigned int seed = 12345;
  // The three fills are all 0xff, pseudo-random bytes, and the index modulo 256. The seed is
  // fixed, so a failure repeats on every run.
  for (int fill = 0; fill < 3; ++fill)
  {
    for (size_t i = 0; i < buf.size(); ++i)
    {
      seed = seed * 1103515245u + 12345u;
      buf[i] = fill == 0 ? 0xff : fill == 1 ? static_cast<unsigned char>(seed >> 16)
                                            : static_cast<unsigned char>(i);
    }
    std::vector<int> lengths;
    for (int length = 0; length <= 80; ++length)
      lengths.push_back(length);
    for (int length : {255, 256, 257, 1023, 31998, 31999, 32000, 65533, 65534, 65535})
      lengths.push_back(length);
    for (int length : lengths)
      EXPECT_EQ(referenceChecksum(buf.data(), length), OvNetPacket::checksumOf(buf.data(), length))
          << "fill " << fill << " length " << length;
  }
  // The largest size, 31992, makes 32000 bytes on the wire with the six header and two checksum
  // bytes.
  for (int size : {0, 1, 2, 7, 8, 9, 16, 17, 1000, 31992})
  {
    std::vector<unsigned char> data(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i)
      data[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 37 + 11);
    OvNetPacket packet = makeNetPacket(0xabcd, data);
    const std::vector<unsigned char> wire = bytesOf(packet);
    const int length = static_cast<int>(wire.size());
    // The reference gets the length without the footer, while checksumHolds below takes the full
    // length and finds the footer itself.
    const std::uint16_t expected = referenceChecksum(wire.data(), length - 2);
    EXPECT_EQ(expected, (wire[static_cast<size_t>(length - 2)] << 8) | wire[static_cast<size_t>(length - 1)])
        << size;
    EXPECT_TRUE(OvNetPacket::checksumHolds(wire.data(), length)) << size;
  }
}

// copyBytes copies exactly count bytes for every count around its inline
// runs (8 to 16 and 17 to 32 bytes), at any alignment, and touches nothing
// beside them.
TEST(OvNetPacketTest, CopyBytesCopiesExactlyTheCountGiven)
{
  std::vector<unsigned char> from(80);
  // These 80 values all differ and none equals the 0xee filler (that would first come at index
  // 107), so a misplaced, missing or extra byte shows.
  for (size_t i = 0; i < from.size(); ++i)
    from[i] = static_cast<unsigned char>(i * 7 + 1);
  for (size_t offset : {0u, 1u, 3u})
  {
    for (size_t count = 0; count <= 40; ++count)
    {
      std::vector<unsigned char> to(80, 0xee);
      // Eight filler bytes or more lie before the target and at least 29 after it, since the last
      // byte written is at most index 50. Writes outside the range therefore land in the vector,
      // where the loop below sees them.
      OvNetPacket::copyBytes(to.data() + 8 + offset, from.data() + offset, count);
      for (size_t i = 0; i < to.size(); ++i)
      {
        const bool copied = i >= 8 + offset && i < 8 + offset + count;
        // The target starts eight bytes further on than the source, so to[8 + offset + k] must
        // equal from[offset + k].
        const unsigned char expected = copied ? from[i - 8] : 0xee;
        ASSERT_EQ(expected, to[i]) << "offset " << offset << " count " << count << " byte " << i;
      }
    }
  }
}

TEST(OvNetPacketTest, ChecksumSkipsSyncBytesAndLowLengthByteButCoversCommand)
{
  OvNetPacket packet = makeNetPacket(0x0102, {0x41, 0x42});
  char *buf = packet.getBuf();
  buf[0] = 0x55;
  buf[1] = 0x55;
  buf[2] = 0x55;
  EXPECT_TRUE(packet.verifyCheckSum());
  // Changing the low command byte turns the first word from 0x0002 into 0x0003. The sum becomes
  // 0x0106 and no longer matches the stored 0x0101.
  buf[4] = 0x03;
  EXPECT_FALSE(packet.verifyCheckSum());
}

TEST(OvNetPacketTest, VerifyRefusesShortOrCorruptPackets)
{
  // Eight bytes, header plus checksum, is the least a packet can have, so every shorter length
  // must be refused.
  for (int length = 0; length < 8; ++length)
  {
    OvNetPacket packet = makeNetPacket(0, {});
    packet.setLength(static_cast<std::uint16_t>(length));
    EXPECT_FALSE(packet.verifyCheckSum()) << length;
  }
  OvNetPacket packet = makeNetPacket(300, {1, 2, 3, 4});
  EXPECT_TRUE(packet.verifyCheckSum());
  // Flips one bit of the stored checksum and leaves the data alone, so a damaged footer is refused
  // as well as damaged contents.
  packet.getBuf()[packet.getLength() - 1] ^= 0x01;
  EXPECT_FALSE(packet.verifyCheckSum());
  EXPECT_EQ(12, packet.getLength()); // verification leaves the length
}

TEST(OvNetPacketTest, FinalizeAfterMoreDataRecomputesHeaderAndChecksum)
{
  OvNetPacket packet;
  packet.setCommand(9);
  packet.uByte2ToBuf(0x1234);
  packet.finalizePacket();
  // Six header bytes, two data bytes and two checksum bytes.
  EXPECT_EQ(10, packet.getLength());
  packet.uByteToBuf(0x56);
  packet.uByteToBuf(0x78);
  // Data added after a finalize lands after the old checksum; finalizing again
  // recomputes the header and checksum over everything but the old footer.
  packet.finalizePacket();
  EXPECT_EQ(12, packet.getLength());
  // The low length byte is outside the checksum, so verifyCheckSum would not notice a stale value;
  // it is checked on its own.
  EXPECT_EQ(12, static_cast<unsigned char>(packet.getBuf()[2]));
  EXPECT_TRUE(packet.verifyCheckSum());
}

TEST(OvNetPacketTest, EmptyStartsAFreshPacket)
{
  OvNetPacket packet = makeNetPacket(44, {1, 2, 3});
  packet.empty();
  EXPECT_EQ(0, packet.getCommand());
  EXPECT_EQ(6, packet.getLength());
  EXPECT_FALSE(packet.getAddedFooter());
  EXPECT_TRUE(packet.isValid());
  packet.setCommand(0x0102);
  packet.finalizePacket();
  // The same bytes as the worked example without data, so nothing of the old command or data is
  // left.
  EXPECT_EQ((std::vector<unsigned char>{0x0F, 0x0C, 0x08, 0x00, 0x02, 0x01, 0x00, 0x03}),
            bytesOf(packet));
}

TEST(OvNetPacketTest, ResetReadTakesCommandLittleEndianFromBytes4And5)
{
  OvNetPacket packet = makeNetPacket(0, {});
  packet.getBuf()[4] = 0x34;
  packet.getBuf()[5] = 0x12;
  // Moves the read position off 6 so that the rewind below is visible.
  packet.setReadLength(7);
  packet.bufToStr(nullptr, 0); // leaves the packet invalid
  packet.resetRead();
  EXPECT_EQ(0x1234, packet.getCommand());
  EXPECT_EQ(6, packet.getReadLength());
  EXPECT_TRUE(packet.isValid());
}

TEST(OvNetPacketTest, FinalizeWithoutRoomForChecksumLeavesItOut)
{
  // Header and two data bytes take 8 of the 9 bytes; the checksum would need 10.
  OvNetPacket packet(9);
  packet.setCommand(1);
  packet.uByteToBuf(0xAA);
  packet.uByteToBuf(0xBB);
  packet.finalizePacket();
  EXPECT_FALSE(packet.isValid());
  EXPECT_FALSE(packet.getAddedFooter());
  EXPECT_EQ(8, packet.getLength());
  // A second try must not eat the data bytes.
  packet.finalizePacket();
  // Finalizing drops an earlier footer before writing a new one. Were the footer flag set wrongly,
  // this call would take the two data bytes for a footer and the length would fall to 6.
  EXPECT_EQ(8, packet.getLength());
  EXPECT_EQ(static_cast<char>(0xBB), packet.getBuf()[7]);
}

TEST(OvNetPacketTest, DuplicateCopiesEverythingAndGrowsBuffer)
{
  OvNetPacket source = makeNetPacket(0x0203, {9, 8, 7, 6, 5});
  source.setDebugText("dbg");
  source.setReadLength(8);
  // Ten bytes are too few for the 13 of the source, so duplicatePacket has to enlarge the buffer.
  OvNetPacket copy(10);
  copy.duplicatePacket(&source);
  EXPECT_GE(copy.getMaxLength(), source.getLength() + 2);
  EXPECT_EQ(bytesOf(source), bytesOf(copy));
  EXPECT_EQ(0x0203, copy.getCommand());
  EXPECT_EQ(8, copy.getReadLength());
  EXPECT_TRUE(copy.getAddedFooter());
  EXPECT_STREQ("dbg", copy.getDebugText());
  EXPECT_TRUE(copy.verifyCheckSum());

  // A copy sized like the sender's queue copies (length plus 5).
  OvNetPacket queued(static_cast<std::uint16_t>(source.getLength() + 5));
  queued.duplicatePacket(&source);
  EXPECT_EQ(bytesOf(source), bytesOf(queued));
  // And a copy of that copy, whose buffer is only just big enough.
  OvNetPacket again(1);
  again.duplicatePacket(&queued);
  EXPECT_EQ(bytesOf(source), bytesOf(again));
}

TEST(OvNetPacketTest, CopyConstructionAndAssignmentKeepNetworkFields)
{
  OvNetPacket source = makeNetPacket(77, {1, 2});
  source.setPacketSource(1);
  source.setDebugText("x");
  OvNetPacket copy(source);
  EXPECT_EQ(77, copy.getCommand());
  EXPECT_EQ(1, copy.getPacketSource());
  EXPECT_TRUE(copy.getAddedFooter());
  EXPECT_STREQ("x", copy.getDebugText());
  EXPECT_EQ(bytesOf(source), bytesOf(copy));

  OvNetPacket assigned;
  // Assigned in a statement of its own so that operator= runs; an initializer would call the copy
  // constructor again.
  assigned = source;
  EXPECT_EQ(77, assigned.getCommand());
  EXPECT_EQ(1, assigned.getPacketSource());
  EXPECT_STREQ("x", assigned.getDebugText());
  EXPECT_EQ(bytesOf(source), bytesOf(assigned));
}

// A value and the exact text it must have in the packet, without the closing zero.
struct DoubleText
{
  double value;
  const char *text;
};

void PrintTo(const DoubleText &example, std::ostream *os) { *os << example.text; }

class OvNetPacketDoubleTest : public ::testing::TestWithParam<DoubleText>
{
};

TEST_P(OvNetPacketDoubleTest, WrittenAsTextAndReadBack)
{
  const DoubleText &example = GetParam();
  OvNetPacket packet;
  packet.doubleToBuf(example.value);
  // Counts the closing zero, which is part of the data.
  const size_t len = std::strlen(example.text) + 1;
  ASSERT_EQ(6 + len, packet.getLength());
  EXPECT_EQ(0, std::memcmp(packet.getBuf() + 6, example.text, len));

  packet.finalizePacket();
  packet.resetRead();
  const double back = packet.bufToDouble();
  // A nan is unequal even to itself, so it needs its own check. Finite values are compared with
  // the text, not the original, because six digits lose precision: 1234567 is written as
  // 1.23457e+06 and comes back as 1234570.
  if (std::isnan(example.value))
    EXPECT_TRUE(std::isnan(back));
  else
    EXPECT_EQ(std::isinf(example.value) ? example.value
                                        : std::strtod(example.text, nullptr),
              back);
}

INSTANTIATE_TEST_SUITE_P(
    Values, OvNetPacketDoubleTest,
    ::testing::Values(DoubleText{0.1, "0.1"}, DoubleText{1234567.0, "1.23457e+06"},
                      DoubleText{-2.5, "-2.5"}, DoubleText{0.0, "0"},
                      DoubleText{std::numeric_limits<double>::infinity(), "INF"},
                      DoubleText{-std::numeric_limits<double>::infinity(), "-INF"},
                      DoubleText{std::nan(""), "nan"}),
    [](const ::testing::TestParamInfo<DoubleText> &info) {
      std::string name;
      // GoogleTest allows only letters, digits and underscores here, so 1.23457e+06 becomes
      // Text_1_23457e_06.
      for (const char *p = info.param.text; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return "Text_" + name;
    });

TEST(OvNetPacketTest, BufToDoubleOfTextThatIsNoNumberIsZero)
{
  // A number followed by anything else counts as no number: "12abc" gives 0, not 12, and even one
  // trailing space has that effect.
  const struct
  {
    const char *text;
    double expected;
  } cases[] = {
      {"12abc", 0}, {"abc", 0}, {"", 0}, {"1.5 ", 0}, {"-INF", -std::numeric_limits<double>::infinity()},
      {"INF", std::numeric_limits<double>::infinity()}, {"-3e2", -300}, {"inf", std::numeric_limits<double>::infinity()},
  };
  for (const auto &c : cases)
  {
    OvNetPacket packet;
    packet.strToBuf(c.text);
    packet.finalizePacket();
    packet.resetRead();
    EXPECT_EQ(c.expected, packet.bufToDouble()) << c.text;
  }
}

namespace
{

// What a reader of the text must give: strtod of the whole text, else 0.
double strtodWhole(const char *text)
{
  char *end = nullptr;
  const double v = std::strtod(text, &end);
  // end equals text when nothing could be read, as for an empty text; a character left at end
  // means that only the front was a number. Overflow is kept as strtod gives it, so 1e400 is
  // infinity.
  return (end == text || *end != '\0') ? 0 : v;
}

bool sameBits(double a, double b)
{
  // Comparing with == would take 0.0 and -0.0 as equal and a nan as different from itself;
  // comparing the bytes avoids both.
  return std::memcmp(&a, &b, sizeof(a)) == 0;
}

double fromBits(std::uint64_t bits)
{
  double d;
  // Copying the bytes is the defined way to reinterpret them; reading through a cast pointer would
  // break the aliasing rules.
  std::memcpy(&d, &bits, sizeof(d));
  return d;
}

} // namespace

// The text of every double is the one "%g" gives, and reading it back gives
// what strtod gives, bit for bit (sign of zero and of nan included).
TEST(OvNetPacketTest, DoubleTextIsPrintfGAndReadsBackAsStrtod)
{
  // Many of these sit where "%g" changes form: below 0.0001 and from a million up it uses an
  // exponent, and the choice follows rounding, so 999999.5 becomes 1e+06. Infinities are absent
  // because the packet writes INF where printf gives inf.
  std::vector<double> values = {
      0.0, -0.0, 1.0, -1.0, 0.5, 1e-5, 9.99999e-5, 0.0001, 0.00012345678, 123456.0, 999999.0,
      999999.5, 1e6, 1234567.0, 1e15, 1e16, 1e100, -1e-100, 3.14159265358979,
      std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
      std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
      -std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::epsilon(),
      std::nan(""), -std::nan(""), 0.1 + 0.2, 2.5e-308, 1.7976931348623157e308, 99.99995, 0.000099999995};
  // A fixed stream of bit patterns over the whole range, finite ones only.
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  while (values.size() < 20000)
  {
    // An xorshift step. The start value must not be zero, since zero would only give zero again.
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    const double d = fromBits(x);
    if (std::isfinite(d))
      values.push_back(d);
  }
  // Decimal values with few digits, as poses and speeds carry them.
  for (int i = -2000; i <= 2000; ++i)
    values.push_back(i * 0.001);

  for (double v : values)
  {
    char expected[128];
    std::snprintf(expected, sizeof(expected), "%g", v);
    OvNetPacket packet;
    packet.doubleToBuf(v);
    ASSERT_EQ(6 + std::strlen(expected) + 1, packet.getLength()) << expected;
    ASSERT_STREQ(expected, packet.getBuf() + 6);
    packet.finalizePacket();
    packet.resetRead();
    const double back = packet.bufToDouble();
    // Compared with the text read by strtod, not with v, which may have more digits than the text
    // holds.
    ASSERT_TRUE(sameBits(strtodWhole(expected), back)) << expected;
    EXPECT_TRUE(packet.isValid());
    // Reading must stop right at the footer, with the text and its closing zero both consumed.
    EXPECT_EQ(packet.getLength() - 2, packet.getReadLength());
  }
}

// Texts a peer may send that "%g" never gives are read as strtod reads them.
TEST(OvNetPacketTest, BufToDoubleReadsPeerTextsAsStrtod)
{
  const char *texts[] = {"+1.5",  " 1.5",      "0x1p3",   "0x",       "1e400",    "-1e400",   "1e-400",
                         "-1e-400", "4.9e-324", "2e-320", "nan(123)", "-nan",     "NAN",      "infinity",
                         "-Inf",  "-0",        "1.",      ".5",       "1e",       "1e+",      "",
                         "-",     ".",         "1,5",     "00012",    "1.5e+006", "1.5E-3",   "1 ",
                         "123456789012345678901234567890", "0.000000000000000000000000000001"};
  for (const char *text : texts)
  {
    OvNetPacket packet;
    packet.strToBuf(text);
    // A marker after the text: it reads back as 7 only if bufToDouble consumed the text and its
    // zero exactly, also when the text is no number and gives 0.
    packet.uByteToBuf(7);
    packet.finalizePacket();
    packet.resetRead();
    // For "1e" strtod reads 1 and stops at the e, so the expected value is 0; "1." is read to its
    // end and gives 1.
    EXPECT_TRUE(sameBits(strtodWhole(text), packet.bufToDouble())) << '"' << text << '"';
    EXPECT_EQ(7, packet.bufToUByte()) << text;
    EXPECT_TRUE(packet.isValid()) << text;
  }
}

// A number text longer than the 255 characters a reader takes is cut there,
// the rest skipped, and the cut text read; one without its zero reads what
// there is and leaves the packet invalid.
TEST(OvNetPacketTest, BufToDoubleOfOverlongOrUnterminatedText)
{
  // The 256-digit case expects the value of 255 digits, so a reader that did not cut would come
  // out about ten times too large. The long tail has 403 characters but loses only zeros.
  const struct
  {
    const char *what;
    std::string text;
    bool terminated;
    double expected;
  } cases[] = {
      {"255 digits", std::string(255, '1'), true, strtodWhole(std::string(255, '1').c_str())},
      {"256 digits", std::string(256, '2'), true, strtodWhole(std::string(255, '2').c_str())},
      {"long tail", "1.5" + std::string(400, '0'), true, 1.5},
      {"no zero", "2.5", false, 2.5},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.what);
    OvNetPacket packet;
    // Writes the characters without a closing zero, which is added below only for the terminated
    // cases.
    packet.strNToBuf(c.text.data(), static_cast<int>(c.text.size()));
    if (c.terminated)
    {
      packet.uByteToBuf(0);
      packet.uByteToBuf(9);
    }
    packet.finalizePacket();
    packet.resetRead();
    // In the case without a zero the checksum follows the text directly, so getting 2.5 also shows
    // that the reader stops before the footer.
    EXPECT_TRUE(sameBits(c.expected, packet.bufToDouble()));
    if (c.terminated)
    {
      // The marker shows that the characters past the cut were skipped up to and including the
      // zero, leaving the next field readable.
      EXPECT_EQ(9, packet.bufToUByte());
      EXPECT_TRUE(packet.isValid());
    }
    else
    {
      EXPECT_FALSE(packet.isValid());
    }
  }
}
