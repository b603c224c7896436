/*
 * Tests a packet class that writes and reads little-endian integers, strings and raw bytes in a
 * bounded buffer. Two tests share one table of write calls, checking the bytes each call appends
 * and its refusal on a full packet; further tables drive the integer and string readers. Positions
 * such as getLength() and getReadLength() count from the start of the buffer, header included, so
 * expected values are the header length plus the bytes handled. A write or read that does not fit
 * marks the packet invalid and leaves its position alone, while null addresses and negative counts
 * are only logged. Log text is compared through a capture object in the fixture.
 */
#include "OvBasePacket.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "OvLog.h"

namespace
{

typedef std::vector<std::uint8_t> Bytes;

class OvBasePacketTest : public ::testing::Test
{
protected:
  // Matches a whole captured line, not a part of it, so the expected text must agree with the
  // packet's message to the last character.
  bool logged(const std::string &line) const
  {
    for (const std::string &l : myLog.lines())
      if (l == line)
        return true;
    return false;
  }

  // Copies the half-open range from..to of the raw buffer. Offsets are absolute: in a packet with
  // a header of 3, the first data byte is the range 3, 4. The caller must keep the range inside
  // the buffer, since nothing is checked here.
  static Bytes bytesOf(const OvBasePacket &packet, int from, int to)
  {
    const char *buf = packet.getBuf();
    return Bytes(reinterpret_cast<const std::uint8_t *>(buf) + from,
                 reinterpret_cast<const std::uint8_t *>(buf) + to);
  }

  // A packet whose data (after a header of 2 bytes) holds exactly the bytes.
  static void fill(OvBasePacket &packet, const Bytes &bytes)
  {
    packet.dataToBuf(reinterpret_cast<const unsigned char *>(bytes.data()),
                     static_cast<int>(bytes.size()));
  }

  // GoogleTest builds a new fixture object for each test, so no test sees another's lines. Tests
  // that loop over cases have to clear it themselves.
  LogCapture myLog;
};

// One write call and the exact bytes it must append. An empty byte list means that the call is
// valid but appends nothing.
struct WriteCase
{
  const char *what;
  std::function<void(OvBasePacket &)> write;
  Bytes bytes;
};

// Starts with a zero and holds 0xFF, so a copy that stopped at a zero, as for a string, would not
// give the expected bytes.
const char kTwoBytes[] = {'\x00', '\xff', '\x10'};
const unsigned char kThreeUnsigned[] = {0x80, 0x7f, 0x00};

// The table is a local static, built on the first call and then shared by the tests that loop over
// it. A case added here is thereby checked both for its bytes and for its refusal on a full
// packet.
const std::vector<WriteCase> &writeCases()
{
  // The string rows fix where a terminator appears. strToBuf adds one zero, and a null pointer
  // gives the same single zero as an empty string. strNToBuf adds none. strToBufPadded writes
  // exactly the given count: "abc" to 5 gets two zeros, to 3 gets none, and to 2 is cut to 'a',
  // 'b'.
  static const std::vector<WriteCase> cases = {
      {"byte -1", [](OvBasePacket &p) { p.byteToBuf(-1); }, {0xFF}},
      {"byte 127", [](OvBasePacket &p) { p.byteToBuf(127); }, {0x7F}},
      {"byte -128", [](OvBasePacket &p) { p.byteToBuf(-128); }, {0x80}},
      {"byte2 0x1234", [](OvBasePacket &p) { p.byte2ToBuf(0x1234); }, {0x34, 0x12}},
      {"byte2 -2", [](OvBasePacket &p) { p.byte2ToBuf(-2); }, {0xFE, 0xFF}},
      {"byte2 min", [](OvBasePacket &p) { p.byte2ToBuf(-32768); }, {0x00, 0x80}},
      {"byte4 -2", [](OvBasePacket &p) { p.byte4ToBuf(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"byte4 0x12345678", [](OvBasePacket &p) { p.byte4ToBuf(0x12345678); },
       {0x78, 0x56, 0x34, 0x12}},
      {"byte4 min",
       [](OvBasePacket &p) { p.byte4ToBuf(std::numeric_limits<std::int32_t>::min()); },
       {0x00, 0x00, 0x00, 0x80}},
      {"ubyte 200", [](OvBasePacket &p) { p.uByteToBuf(200); }, {0xC8}},
      {"ubyte2 0x1234", [](OvBasePacket &p) { p.uByte2ToBuf(0x1234); }, {0x34, 0x12}},
      {"ubyte2 max", [](OvBasePacket &p) { p.uByte2ToBuf(0xFFFF); }, {0xFF, 0xFF}},
      {"ubyte4 0xdeadbeef", [](OvBasePacket &p) { p.uByte4ToBuf(0xDEADBEEFu); },
       {0xEF, 0xBE, 0xAD, 0xDE}},
      {"str abc", [](OvBasePacket &p) { p.strToBuf("abc"); }, {'a', 'b', 'c', 0}},
      {"str empty", [](OvBasePacket &p) { p.strToBuf(""); }, {0}},
      {"str null", [](OvBasePacket &p) { p.strToBuf(nullptr); }, {0}},
      {"strN 3 of abcdef", [](OvBasePacket &p) { p.strNToBuf("abcdef", 3); }, {'a', 'b', 'c'}},
      {"strN 0", [](OvBasePacket &p) { p.strNToBuf("abc", 0); }, {}},
      {"padded abc to 5", [](OvBasePacket &p) { p.strToBufPadded("abc", 5); },
       {'a', 'b', 'c', 0, 0}},
      {"padded abc to 3", [](OvBasePacket &p) { p.strToBufPadded("abc", 3); }, {'a', 'b', 'c'}},
      {"padded abc to 2", [](OvBasePacket &p) { p.strToBufPadded("abc", 2); }, {'a', 'b'}},
      {"padded null to 3", [](OvBasePacket &p) { p.strToBufPadded(nullptr, 3); }, {0, 0, 0}},
      {"data char", [](OvBasePacket &p) { p.dataToBuf(kTwoBytes, 3); }, {0x00, 0xFF, 0x10}},
      {"data unsigned", [](OvBasePacket &p) { p.dataToBuf(kThreeUnsigned, 3); },
       {0x80, 0x7F, 0x00}},
      {"data 0", [](OvBasePacket &p) { p.dataToBuf(kTwoBytes, 0); }, {}},
  };
  return cases;
}

TEST_F(OvBasePacketTest, WritersAppendExactBytesAfterHeader)
{
  for (const WriteCase &c : writeCases())
  {
    SCOPED_TRACE(c.what);
    // With a header of 3 the marker 0xAA lands at offset 3 and the field under test starts at
    // offset 4. A four-byte field therefore ends at length 8, with a data length of 5.
    OvBasePacket packet(32, 3);
    // Something already in the packet must stay in front of the new field.
    packet.uByteToBuf(0xAA);
    c.write(packet);
    EXPECT_TRUE(packet.isValid());
    // Asserted rather than expected, because the byte ranges compared below are only meaningful
    // when the length is right.
    ASSERT_EQ(packet.getLength(), 4 + c.bytes.size());
    EXPECT_EQ(bytesOf(packet, 3, 4), Bytes{0xAA});
    EXPECT_EQ(bytesOf(packet, 4, packet.getLength()), c.bytes);
    EXPECT_EQ(packet.getDataLength(), 1 + c.bytes.size());
  }
}

TEST_F(OvBasePacketTest, EveryWriterRefusesOneByteTooManyAndLeavesPacket)
{
  for (const WriteCase &c : writeCases())
  {
    // A call that appends nothing cannot overflow, so it has no refusal to test. It would also
    // give a capacity of 1, less than the header of 2.
    if (c.bytes.empty())
      continue;
    SCOPED_TRACE(c.what);
    // For a four-byte field the capacity is 2 + 4 - 1 = 5. The filler below takes the 3 bytes
    // after the header, so the packet is full when the write under test runs. The filler literal
    // has 8 characters, which limits table entries to 9 bytes.
    const int capacity = 2 + static_cast<int>(c.bytes.size()) - 1;
    OvBasePacket packet(static_cast<std::uint16_t>(capacity), 2);
    packet.strNToBuf("zzzzzzzz", capacity - 2);
    ASSERT_TRUE(packet.isValid());
    // Taken over the whole capacity, so that a writer which stores part of its field before
    // refusing is caught as well as one that moves the length.
    const Bytes before = bytesOf(packet, 0, capacity);

    c.write(packet);
    EXPECT_FALSE(packet.isValid());
    EXPECT_EQ(packet.getLength(), capacity);
    EXPECT_EQ(bytesOf(packet, 0, capacity), before);
  }
}

TEST_F(OvBasePacketTest, WriteEndingAtCapacityFitsAndEmptyRevalidates)
{
  // The capacity includes the header: 2 + 4 + 2 = 8 fills the packet exactly and still counts as a
  // fit.
  OvBasePacket packet(8, 2);
  packet.uByte4ToBuf(1);
  packet.uByte2ToBuf(2);
  EXPECT_TRUE(packet.isValid());
  EXPECT_EQ(packet.getLength(), 8);

  packet.uByteToBuf(3);
  EXPECT_FALSE(packet.isValid());
  EXPECT_EQ(packet.getLength(), 8);
  // Later writes that would fit nothing are refused just the same.
  packet.strToBuf("");
  // An empty string still needs one byte for its terminator, so it does not fit in a full packet
  // either.
  EXPECT_EQ(packet.getLength(), 8);

  // empty() does two things: it sets the length back to the header length and makes the packet
  // valid again, so the next write lands at offset 2.
  packet.empty();
  EXPECT_TRUE(packet.isValid());
  EXPECT_EQ(packet.getLength(), 2);
  EXPECT_EQ(packet.getDataLength(), 0);
  packet.uByteToBuf(3);
  EXPECT_EQ(bytesOf(packet, 2, 3), Bytes{3});
}

TEST_F(OvBasePacketTest, WriteCapacityChecks)
{
  // No header is given, so all 4 bytes are free for data.
  OvBasePacket packet(4);
  EXPECT_TRUE(packet.hasWriteCapacity(0));
  EXPECT_TRUE(packet.hasWriteCapacity(4));
  EXPECT_TRUE(packet.isValid());

  // A negative amount is answered with false and a log line but leaves the packet valid, unlike an
  // amount that is too large.
  EXPECT_FALSE(packet.hasWriteCapacity(-1));
  EXPECT_TRUE(packet.isValid());
  EXPECT_TRUE(logged("OvBasePacket::hasWriteCapacity(-1) cannot write negative amount"));

  // Negative counts reach the same check from the writers.
  packet.strNToBuf("abc", -3);
  packet.strToBufPadded("abc", -2);
  packet.dataToBuf("abc", -5);
  EXPECT_TRUE(packet.isValid());
  EXPECT_EQ(packet.getLength(), 0);
  EXPECT_TRUE(logged("OvBasePacket::hasWriteCapacity(-3) cannot write negative amount"));
  EXPECT_TRUE(logged("OvBasePacket::hasWriteCapacity(-5) cannot write negative amount"));

  // Asking is not free of side effects: a request for 5 bytes where 4 are free invalidates the
  // packet even though nothing is written.
  EXPECT_FALSE(packet.hasWriteCapacity(5));
  EXPECT_FALSE(packet.isValid());
}

TEST_F(OvBasePacketTest, PacketWithoutBufferRefusesEveryWrite)
{
  // A default-constructed packet has no buffer and a capacity of 0, so even one byte is refused
  // through the ordinary capacity path.
  OvBasePacket packet;
  EXPECT_EQ(packet.getBuf(), nullptr);
  EXPECT_EQ(packet.getMaxLength(), 0);
  packet.uByteToBuf(1);
  EXPECT_FALSE(packet.isValid());
  EXPECT_EQ(packet.getLength(), 0);
}

TEST_F(OvBasePacketTest, DataToBufRefusesNullSourceWithoutInvalidating)
{
  OvBasePacket packet(8);
  // The casts pick the overload, as a bare nullptr would fit both. Both overloads must log the
  // same text and, unlike an overflow, keep the packet valid.
  packet.dataToBuf(static_cast<const char *>(nullptr), 4);
  packet.dataToBuf(static_cast<const unsigned char *>(nullptr), 2);
  EXPECT_TRUE(packet.isValid());
  EXPECT_EQ(packet.getLength(), 0);
  EXPECT_TRUE(logged("OvBasePacket::dataToBuf(NULL, 4) cannot add from null address"));
  EXPECT_TRUE(logged("OvBasePacket::dataToBuf(NULL, 2) cannot add from null address"));
}

// One read call, the bytes it decodes and the expected result. The result is a long long so that
// one type holds both the smallest signed 32-bit value and unsigned values such as 0xDEADBEEF.
struct ReadCase
{
  const char *what;
  Bytes bytes;
  std::function<long long(OvBasePacket &)> read;
  long long value;
};

TEST_F(OvBasePacketTest, ReadersDecodeLittleEndian)
{
  // The same bytes appear under signed and unsigned readers to pin down sign extension: 0xFF is -1
  // for bufToByte but 255 for bufToUByte.
  const std::vector<ReadCase> cases = {
      {"byte ff", {0xFF}, [](OvBasePacket &p) { return p.bufToByte(); }, -1},
      {"byte 7f", {0x7F}, [](OvBasePacket &p) { return p.bufToByte(); }, 127},
      {"byte2 fe ff", {0xFE, 0xFF}, [](OvBasePacket &p) { return p.bufToByte2(); }, -2},
      {"byte2 00 80", {0x00, 0x80}, [](OvBasePacket &p) { return p.bufToByte2(); }, -32768},
      {"byte2 34 12", {0x34, 0x12}, [](OvBasePacket &p) { return p.bufToByte2(); }, 0x1234},
      {"byte4 fe ff ff ff", {0xFE, 0xFF, 0xFF, 0xFF},
       [](OvBasePacket &p) { return p.bufToByte4(); }, -2},
      {"byte4 00 00 00 80", {0x00, 0x00, 0x00, 0x80},
       [](OvBasePacket &p) { return p.bufToByte4(); }, std::numeric_limits<std::int32_t>::min()},
      {"ubyte ff", {0xFF}, [](OvBasePacket &p) { return p.bufToUByte(); }, 255},
      {"ubyte2 ff ff", {0xFF, 0xFF}, [](OvBasePacket &p) { return p.bufToUByte2(); }, 65535},
      {"ubyte2 34 12", {0x34, 0x12}, [](OvBasePacket &p) { return p.bufToUByte2(); }, 0x1234},
      {"ubyte4 ef be ad de", {0xEF, 0xBE, 0xAD, 0xDE},
       [](OvBasePacket &p) { return p.bufToUByte4(); }, 0xDEADBEEFLL},
      {"ubyte4 01 00 00 00", {0x01, 0x00, 0x00, 0x00},
       [](OvBasePacket &p) { return p.bufToUByte4(); }, 1},
  };
  for (const ReadCase &c : cases)
  {
    SCOPED_TRACE(c.what);
    OvBasePacket packet(16, 2);
    fill(packet, c.bytes);
    // A marker behind the field. Reading it back at the end shows that the reader consumed exactly
    // its own size.
    packet.uByteToBuf(0x5A);
    EXPECT_EQ(c.read(packet), c.value);
    EXPECT_TRUE(packet.isValid());
    // Reading starts after the header, so a two-byte field leaves the read length at 2 + 2 = 4,
    // while the data read length leaves out the header and is 2.
    EXPECT_EQ(packet.getReadLength(), 2 + c.bytes.size());
    EXPECT_EQ(packet.getDataReadLength(), c.bytes.size());
    // The next field starts right after this one.
    EXPECT_EQ(packet.bufToUByte(), 0x5A);
  }
}

TEST_F(OvBasePacketTest, IntegersRoundTripAtTheirLimits)
{
  // The fields need 4 + 5 + 6 * 4 + 6 * 4 + 4 * 4 + 1 = 74 bytes, header included, so 128 leaves
  // room. Recount when adding values.
  OvBasePacket packet(128, 4);
  const std::int8_t bytes[] = {0, 1, -1, 127, -128};
  const std::int16_t shorts[] = {0, 1, -1, 32767, -32768, 0x0100};
  const std::int32_t ints[] = {0, 1, -1, std::numeric_limits<std::int32_t>::max(),
                               std::numeric_limits<std::int32_t>::min(), 0x01020304};
  const std::uint32_t uints[] = {0, 1, 0xFFFFFFFFu, 0x80000000u};
  for (std::int8_t v : bytes)
    packet.byteToBuf(v);
  for (std::int16_t v : shorts)
  {
    packet.byte2ToBuf(v);
    packet.uByte2ToBuf(static_cast<std::uint16_t>(v));
  }
  for (std::int32_t v : ints)
    packet.byte4ToBuf(v);
  for (std::uint32_t v : uints)
    packet.uByte4ToBuf(v);
  packet.uByteToBuf(255);
  ASSERT_TRUE(packet.isValid());

  // The packet stores no type information, so the reads must follow the writes in the same order
  // and with the same widths, including the alternating signed and unsigned shorts.
  for (std::int8_t v : bytes)
    EXPECT_EQ(packet.bufToByte(), v);
  for (std::int16_t v : shorts)
  {
    EXPECT_EQ(packet.bufToByte2(), v);
    EXPECT_EQ(packet.bufToUByte2(), static_cast<std::uint16_t>(v));
  }
  for (std::int32_t v : ints)
    EXPECT_EQ(packet.bufToByte4(), v);
  for (std::uint32_t v : uints)
    EXPECT_EQ(packet.bufToUByte4(), v);
  EXPECT_EQ(packet.bufToUByte(), 255);
  EXPECT_TRUE(packet.isValid());
  // Equal positions show that the reads consumed all that was written, with no byte left over.
  EXPECT_EQ(packet.getReadLength(), packet.getLength());
}

TEST_F(OvBasePacketTest, ShortReadReturnsZeroKeepsPositionAndInvalidates)
{
  const std::vector<std::pair<const char *, std::function<long long(OvBasePacket &)>>> readers = {
      {"byte", [](OvBasePacket &p) { return p.bufToByte(); }},
      {"ubyte", [](OvBasePacket &p) { return p.bufToUByte(); }},
      {"byte2", [](OvBasePacket &p) { return p.bufToByte2(); }},
      {"ubyte2", [](OvBasePacket &p) { return p.bufToUByte2(); }},
      {"byte4", [](OvBasePacket &p) { return p.bufToByte4(); }},
      {"ubyte4", [](OvBasePacket &p) { return p.bufToUByte4(); }},
  };
  // Runs parallel to the readers above: entry i is the width in bytes of reader i, so both lists
  // must change together.
  const int sizes[] = {1, 1, 2, 2, 4, 4};
  for (size_t i = 0; i < readers.size(); ++i)
  {
    SCOPED_TRACE(readers[i].first);
    // Exactly one byte too few, with the buffer full so that any read past
    // the data would leave the allocation.
    const int have = sizes[i] - 1;
    OvBasePacket packet(static_cast<std::uint16_t>(1 + have), 1);
    packet.strNToBuf("\x7f\x7f\x7f", have);
    packet.resetRead();
    // The filler bytes are 0x7f, so a reader that decoded the bytes it did find would return
    // something other than zero.
    EXPECT_EQ(readers[i].second(packet), 0);
    EXPECT_FALSE(packet.isValid());
    EXPECT_EQ(packet.getReadLength(), 1);

    // resetRead() moves the position back to the header length and also restores validity, so a
    // failed read can be followed by another attempt.
    packet.resetRead();
    EXPECT_TRUE(packet.isValid());
    EXPECT_EQ(packet.getReadLength(), 1);
  }
}

TEST_F(OvBasePacketTest, FooterIsOutOfReadersReach)
{
  // A null buffer pointer with a capacity of 10 makes the packet use storage of its own. The
  // header and the footer are 2 bytes each.
  OvBasePacket packet(10, 2, nullptr, 2);
  // The four bytes take offsets 2 to 5. The last two of them count as the footer, so the data
  // length is 6 - 2 - 2 = 2 and readers see only 0x01 and 0x02, which is 0x0201 as a short.
  packet.uByte4ToBuf(0x04030201);
  EXPECT_EQ(packet.getLength(), 6);
  EXPECT_EQ(packet.getDataLength(), 2);

  EXPECT_EQ(packet.bufToUByte4(), 0u);
  EXPECT_FALSE(packet.isValid());
  packet.resetRead();
  EXPECT_EQ(packet.bufToUByte2(), 0x0201);
  EXPECT_EQ(packet.bufToUByte(), 0);
  EXPECT_FALSE(packet.isValid());
  EXPECT_EQ(packet.getReadLength(), 4);

  char dst[8];
  std::memset(dst, 'x', sizeof(dst));
  packet.resetRead();
  // Three bytes are wanted and two are readable. The read is refused as a whole, so the
  // destination is not even partly filled.
  packet.bufToData(dst, 3);
  EXPECT_FALSE(packet.isValid());
  EXPECT_EQ(dst[0], 'x');
}

TEST_F(OvBasePacketTest, ReadCapacityChecks)
{
  OvBasePacket packet(8);
  packet.uByte2ToBuf(7);
  // Zero is not a readable amount, whereas hasWriteCapacity(0) is true. Zero and negative requests
  // return false without invalidating; only asking for more than is there, 3 of 2 bytes below,
  // does that.
  EXPECT_FALSE(packet.hasReadCapacity(0));
  EXPECT_FALSE(packet.hasReadCapacity(-4));
  EXPECT_TRUE(packet.isValid());
  EXPECT_TRUE(packet.hasReadCapacity(2));
  EXPECT_FALSE(packet.hasReadCapacity(3));
  EXPECT_FALSE(packet.isValid());
}

TEST_F(OvBasePacketTest, BufToData)
{
  OvBasePacket packet(8);
  fill(packet, {1, 2, 3, 4});

  unsigned char dst[6] = {9, 9, 9, 9, 9, 9};
  // A count of zero does nothing and keeps the packet valid, even though hasReadCapacity(0) is
  // false.
  packet.bufToData(dst, 0);
  EXPECT_TRUE(packet.isValid());
  EXPECT_EQ(packet.getReadLength(), 0);

  packet.bufToData(dst, 5);
  EXPECT_FALSE(packet.isValid());
  EXPECT_EQ(packet.getReadLength(), 0);
  EXPECT_EQ(dst[0], 9);

  packet.resetRead();
  packet.bufToData(dst, 3);
  EXPECT_TRUE(packet.isValid());
  // The fourth byte still holds its 9, so exactly three bytes were stored.
  EXPECT_EQ(Bytes(dst, dst + 4), (Bytes{1, 2, 3, 9}));
  EXPECT_EQ(packet.getReadLength(), 3);

  // A null destination consumes nothing and leaves the packet valid. One byte is still unread
  // here, so lack of data cannot be the reason for the refusal.
  packet.bufToData(static_cast<char *>(nullptr), 1);
  packet.bufToData(static_cast<unsigned char *>(nullptr), 1);
  EXPECT_TRUE(packet.isValid());
  EXPECT_EQ(packet.getReadLength(), 3);
  EXPECT_TRUE(logged("OvBasePacket::bufToData(NULL, 1) cannot write to null address"));
}

// One bufToStr call: packet contents, destination size and everything expected afterwards.
struct StrCase
{
  const char *what;
  Bytes data;
  // Size of the destination including its terminator, so at most size - 1 characters are kept. It
  // must be from 1 to the size of the dst array in the tests.
  int size;
  // Expected result after any cut. It also forms the end of the expected overflow message.
  std::string text;
  // Bytes consumed, which covers the cut-off part and the terminator, not just the characters
  // stored.
  int readLength;
  int valid; // 1 valid, 0 invalid, -1 not looked at
  bool overflowLogged;
};

TEST_F(OvBasePacketTest, BufToStr)
{
  // A string that is too long is cut in the destination but skipped whole in the packet. With size
  // 5, "hello" becomes "hell" plus a zero, yet 6 bytes are consumed and the next read would start
  // at 'X'. Data that ends without a zero still yields its characters; with room to spare in the
  // destination, the packet becomes invalid.
  const std::vector<StrCase> cases = {
      {"fits with room", {'h', 'e', 'l', 'l', 'o', 0, 'X'}, 10, "hello", 6, 1, false},
      {"fits exactly", {'h', 'e', 'l', 'l', 'o', 0, 'X'}, 6, "hello", 6, 1, false},
      {"one too long", {'h', 'e', 'l', 'l', 'o', 0, 'X'}, 5, "hell", 6, 1, true},
      {"cut to three", {'h', 'e', 'l', 'l', 'o', 0, 'X'}, 4, "hel", 6, 1, true},
      {"size one", {'h', 'e', 'l', 'l', 'o', 0, 'X'}, 1, "", 6, 1, true},
      {"empty string", {0, 'X'}, 4, "", 1, 1, false},
      {"empty string size one", {0, 'X'}, 1, "", 1, 1, false},
      {"unterminated", {'a', 'b', 'c'}, 10, "abc", 3, 0, false},
      {"unterminated exactly full", {'a', 'b', 'c'}, 4, "abc", 3, -1, true},
      {"unterminated and too long", {'a', 'b', 'c', 'd', 'e', 'f'}, 3, "ab", 6, -1, true},
      {"no data", {}, 4, "", 0, 0, false},
  };
  for (const StrCase &c : cases)
  {
    SCOPED_TRACE(c.what);
    // Cases share one capture, and a line left by an earlier case could satisfy the check for the
    // overflow message.
    myLog.clear();
    // The buffer holds the data exactly, so a read past it would be caught.
    OvBasePacket packet(static_cast<std::uint16_t>(c.data.size()));
    fill(packet, c.data);

    char dst[16];
    // The pattern makes any store beyond the given size visible, since the array is larger than
    // the size passed in.
    std::memset(dst, '#', sizeof(dst));
    packet.bufToStr(dst, c.size);
    EXPECT_EQ(std::string(dst), c.text);
    // The last usable byte is zero in all these cases, including those where the text is shorter
    // than the destination.
    EXPECT_EQ(dst[c.size - 1], '\0');
    for (size_t i = static_cast<size_t>(c.size); i < sizeof(dst); ++i)
      EXPECT_EQ(dst[i], '#') << "written past the destination at " << i;
    EXPECT_EQ(packet.getReadLength(), c.readLength);
    if (c.valid >= 0)
    {
      EXPECT_EQ(packet.isValid(), c.valid == 1);
    }
    // The message quotes the text as it was cut, not the full packet string: for size 5 it ends in
    // "hell".
    const std::string overflow = "OvBasePacket::bufToStr(buf, " + std::to_string(c.size) +
                                 ") output buf is not large enough for packet string " +
                                 c.text;
    // Compared in both directions, so a message logged for a string that fits fails the test too.
    EXPECT_EQ(logged(overflow), c.overflowLogged);
  }
}

TEST_F(OvBasePacketTest, BufToStrReadsConsecutiveStrings)
{
  OvBasePacket packet(64, 4);
  packet.strToBuf("first");
  packet.strToBuf("");
  packet.strToBuf("a much longer third");
  packet.uByte2ToBuf(0xBEEF);

  char dst[8];
  packet.bufToStr(dst, sizeof(dst));
  EXPECT_STREQ(dst, "first");
  packet.bufToStr(dst, sizeof(dst));
  EXPECT_STREQ(dst, "");
  // Seven characters and a terminator fill dst, but all 20 bytes of the string are skipped.
  // Otherwise the short read next would start inside the text instead of giving 0xBEEF.
  packet.bufToStr(dst, sizeof(dst));
  EXPECT_STREQ(dst, "a much ");
  EXPECT_EQ(packet.bufToUByte2(), 0xBEEF);
  EXPECT_TRUE(packet.isValid());
}

// The zero a string reader looks for must lie before the footer: a zero in
// the footer bytes neither ends the string nor is consumed.
TEST_F(OvBasePacketTest, BufToStrStopsAtTheFooter)
{
  // The last two bytes of each row are the footer. In the first row 5 bytes leave 3 readable, so
  // the zero at offset 2 ends the string. In the second the only zeros are footer bytes, so "abc"
  // is returned, 3 bytes are consumed and the packet becomes invalid.
  const std::vector<StrCase> cases = {
      {"zero just before footer", {'a', 'b', 0, 0, 0}, 8, "ab", 3, 1, false},
      {"zero only in footer", {'a', 'b', 'c', 0, 0}, 8, "abc", 3, 0, false},
      {"full at footer", {'a', 'b', 'c', 0, 0}, 4, "abc", 3, -1, true},
      {"cut, zero only in footer", {'a', 'b', 'c', 'd', 0, 0}, 3, "ab", 4, 0, true},
      {"cut, zero before footer", {'a', 'b', 'c', 'd', 0, 0, 0}, 3, "ab", 5, 1, true},
      {"only footer left", {0, 0}, 4, "", 0, 0, false},
  };
  for (const StrCase &c : cases)
  {
    SCOPED_TRACE(c.what);
    myLog.clear();
    // The footer limits readers but not writers: fill() may use the full capacity, which is how
    // the footer bytes get their values.
    OvBasePacket packet(static_cast<std::uint16_t>(c.data.size()), 0, nullptr, 2);
    fill(packet, c.data);

    char dst[16];
    std::memset(dst, '#', sizeof(dst));
    packet.bufToStr(dst, c.size);
    EXPECT_EQ(std::string(dst), c.text);
    for (size_t i = static_cast<size_t>(c.size); i < sizeof(dst); ++i)
      EXPECT_EQ(dst[i], '#') << "written past the destination at " << i;
    EXPECT_EQ(packet.getReadLength(), c.readLength);
    if (c.valid >= 0)
    {
      EXPECT_EQ(packet.isValid(), c.valid == 1);
    }
    const std::string overflow = "OvBasePacket::bufToStr(buf, " + std::to_string(c.size) +
                                 ") output buf is not large enough for packet string " + c.text;
    EXPECT_EQ(logged(overflow), c.overflowLogged);
  }
}

TEST_F(OvBasePacketTest, BufToStrNullDestination)
{
  OvBasePacket packet(8);
  packet.strToBuf("ab");
  // The refusal comes before any byte is consumed, so the string can still be read with a proper
  // destination.
  packet.bufToStr(nullptr, 5);
  EXPECT_TRUE(packet.isValid());
  EXPECT_EQ(packet.getReadLength(), 0);
  EXPECT_TRUE(logged("OvBasePacket::bufToStr(NULL, 5) cannot write to null address"));
}

TEST_F(OvBasePacketTest, CopyOwnsItsBufferAndKeepsState)
{
  char external[16] = {};
  // The source works on the caller's array, which lets the test change the bytes behind its back
  // later on.
  OvBasePacket source(16, 2, external, 1);
  source.uByte2ToBuf(0x0102);
  source.uByteToBuf(3);
  // Moves the read position to 3, so the copy has a position other than the header length to take
  // over.
  source.bufToUByte();
  source.bufToUByte4(); // refused: the source is now invalid

  OvBasePacket copy(source);
  EXPECT_NE(copy.getBuf(), source.getBuf());
  EXPECT_EQ(copy.getHeaderLength(), 2);
  EXPECT_EQ(copy.getFooterLength(), 1);
  EXPECT_EQ(copy.getMaxLength(), 16);
  EXPECT_EQ(copy.getLength(), 5);
  EXPECT_EQ(copy.getReadLength(), 3);
  EXPECT_FALSE(copy.isValid());
  EXPECT_EQ(bytesOf(copy, 2, 5), (Bytes{0x02, 0x01, 0x03}));

  // The copy is independent of the source's buffer and holds its capacity.
  external[2] = 0x7F;
  // The source's byte at offset 2 has just been overwritten through the array; the copy must still
  // hold the old one.
  EXPECT_EQ(bytesOf(copy, 2, 3), Bytes{0x02});
  // The copy took over the invalid state. It is cleared first so that isValid() below speaks for
  // the new write alone.
  copy.resetValid();
  // 5 bytes are in use and 11 more reach the capacity of 16 exactly, so the copy must have room
  // for the full capacity and not just the source's current length.
  copy.strNToBuf("0123456789a", 11);
  EXPECT_TRUE(copy.isValid());
  EXPECT_TRUE(copy.setLength(16));
  EXPECT_FALSE(copy.setLength(17));
}

TEST_F(OvBasePacketTest, Assignment)
{
  OvBasePacket big(40, 3);
  big.strToBuf("payload");
  OvBasePacket small(4, 1);
  small.uByteToBuf(1);

  // The target takes over capacity and header length along with the contents: 3 + 8 = 11 bytes
  // would not fit in its old capacity of 4.
  small = big;
  EXPECT_EQ(small.getMaxLength(), 40);
  EXPECT_EQ(small.getHeaderLength(), 3);
  EXPECT_EQ(small.getLength(), big.getLength());
  char dst[16];
  small.bufToStr(dst, sizeof(dst));
  EXPECT_STREQ(dst, "payload");

  // Assigning a smaller packet to one with a large buffer.
  OvBasePacket tiny(6);
  tiny.uByte2ToBuf(0x0A0B);
  small = tiny;
  // Assignment also shrinks the capacity, unlike setMaxLength(), which only grows it.
  EXPECT_EQ(small.getMaxLength(), 6);
  EXPECT_EQ(small.getLength(), 2);
  EXPECT_EQ(small.bufToUByte2(), 0x0A0B);

  const char *before = small.getBuf();
  OvBasePacket &self = small;
  // Self-assignment must leave the buffer in place; freeing it before copying would lose the bytes
  // being copied.
  small = self;
  EXPECT_EQ(small.getBuf(), before);
  EXPECT_EQ(small.getLength(), 2);

  // A packet on an external buffer gets one of its own.
  char external[4] = {};
  OvBasePacket onExternal(4, 0, external);
  onExternal = big;
  EXPECT_NE(onExternal.getBuf(), external);
  EXPECT_EQ(onExternal.getLength(), big.getLength());
}

TEST_F(OvBasePacketTest, SetLengthAndHeaderLength)
{
  OvBasePacket owned(10, 2);
  EXPECT_TRUE(owned.setLength(10));
  EXPECT_FALSE(owned.setLength(11));
  EXPECT_EQ(owned.getLength(), 10);
  // Changing the header length does not move the current length. empty() below then uses the new
  // header length of 4 as its starting point.
  EXPECT_TRUE(owned.setHeaderLength(4));
  EXPECT_FALSE(owned.setHeaderLength(11));
  EXPECT_EQ(owned.getHeaderLength(), 4);
  owned.empty();
  EXPECT_EQ(owned.getLength(), 4);
  owned.setReadLength(9);
  EXPECT_EQ(owned.getReadLength(), 9);
  owned.resetRead();
  EXPECT_EQ(owned.getReadLength(), 4);

  char external[4];
  OvBasePacket outside(4, 0, external);
  // On an external buffer neither setter holds the value against the capacity of 4. Only the
  // numbers change here and no byte is touched, so the caller has to keep them within the array.
  EXPECT_TRUE(outside.setLength(100));
  EXPECT_EQ(outside.getLength(), 100);
  EXPECT_TRUE(outside.setHeaderLength(50));
  EXPECT_EQ(outside.getHeaderLength(), 50);
}

TEST_F(OvBasePacketTest, SetMaxLengthAndSetBuf)
{
  OvBasePacket packet(8);
  const char *first = packet.getBuf();
  // A request below the current capacity is ignored: both the capacity of 8 and the buffer pointer
  // stay.
  packet.setMaxLength(4);
  EXPECT_EQ(packet.getMaxLength(), 8);
  EXPECT_EQ(packet.getBuf(), first);

  packet.setMaxLength(100);
  EXPECT_EQ(packet.getMaxLength(), 100);
  packet.strNToBuf(std::string(100, 'q').c_str(), 100);
  EXPECT_TRUE(packet.isValid());

  // An external buffer is used, not freed; growing it takes an own buffer.
  char external[6] = {};
  packet.setBuf(external, sizeof(external));
  EXPECT_EQ(packet.getBuf(), external);
  EXPECT_EQ(packet.getMaxLength(), 6);
  // The earlier write of 100 bytes moved the length on. empty() brings it back to the header
  // length of 0, so the next write starts at external[0].
  packet.empty();
  packet.uByte4ToBuf(0x01020304);
  EXPECT_EQ(external[0], 0x04);
  packet.setMaxLength(20);
  EXPECT_NE(packet.getBuf(), external);
  EXPECT_EQ(packet.getMaxLength(), 20);
  // Growing has moved the packet to a buffer of its own, so setLength() is bounded by the capacity
  // again.
  EXPECT_FALSE(packet.setLength(21));
}

TEST_F(OvBasePacketTest, DuplicatePacket)
{
  // The string takes 11 bytes with its terminator, so the length is 1 + 11 = 12.
  OvBasePacket source(32, 1, nullptr, 2);
  source.strToBuf("abcdefghij");
  source.bufToUByte2();

  OvBasePacket target(4, 3);
  // Copies the bytes from offset 0 together with the length, and grows the target from 4 to at
  // least 12. The target keeps its own header length of 3 and footer length of 0, so the same
  // bytes are divided differently in the two packets.
  target.duplicatePacket(&source);
  EXPECT_EQ(target.getLength(), source.getLength());
  EXPECT_EQ(target.getReadLength(), 3);
  EXPECT_GE(target.getMaxLength(), source.getLength());
  EXPECT_EQ(target.getHeaderLength(), 3);
  EXPECT_EQ(target.getFooterLength(), 0);
  EXPECT_EQ(bytesOf(target, 0, target.getLength()),
            bytesOf(source, 0, source.getLength()));

  // A target that is already large enough keeps its buffer.
  OvBasePacket roomy(64);
  const char *buf = roomy.getBuf();
  roomy.duplicatePacket(&source);
  EXPECT_EQ(roomy.getBuf(), buf);
  EXPECT_EQ(roomy.getMaxLength(), 64);
  EXPECT_EQ(roomy.getLength(), source.getLength());
}

TEST_F(OvBasePacketTest, DumpsListEveryByte)
{
  OvBasePacket packet(8);
  fill(packet, {0x01, 0xFF});

  packet.log();
  // Each byte is listed with a zero-padded index, a right-aligned decimal and a hex value. 0xFF
  // must show as 255 and 0xff, which fails if the byte is printed as a signed char. A line holding
  // just a newline closes the dump.
  const std::vector<std::string> logLines = {"Packet: (length = 2)", "  [000]     1\t0x1",
                                             "  [001]   255\t0xff", "\n"};
  EXPECT_EQ(myLog.lines(), logLines);

  // The whole list of lines is compared, so the first dump has to be removed before the second.
  myLog.clear();
  packet.printHex();
  // Unlike log(), printHex() pads no index and gives no decimal value, and each byte line ends in
  // a space.
  const std::vector<std::string> hexLines = {"Packet: (length = 2)", "  [0] 0x1 ",
                                             "  [1] 0xff ", "\n"};
  EXPECT_EQ(myLog.lines(), hexLines);
}

} // namespace
