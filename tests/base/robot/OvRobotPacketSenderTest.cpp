/*
 * Checks which bytes the commands of OvRobotPacketSender put on the wire and what the calls
 * return, using an in-memory connection that records its writes. A parameterized test compares
 * whole packets byte by byte, while the plain tests cover size limits, null texts, connections
 * that are not open, the result of the write and the reuse of one sender. The connection tests run
 * one acceptable call per operation from a shared list, so a refusal there comes from the
 * connection and not from the arguments. Every case builds its own connection, which keeps the
 * writes of one case out of the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MemoryDeviceConnection.h"
#include "OvRobotPacketSender.h"

namespace
{
using Bytes = std::vector<unsigned char>;

struct WireCase
{
  // Also becomes the last part of the test name, so it must be unique and hold only letters,
  // digits and underscores, as GoogleTest requires.
  const char *what;
  std::function<bool(OvRobotPacketSender &)> send;
  // The complete packet: two sync bytes, the count, the id, the argument bytes and two checksum
  // bytes. The count covers everything after itself, so it is the packet size minus 3; the 9 bytes
  // of a comInt packet carry 6.
  Bytes wire;
};

class SenderWireTest : public testing::TestWithParam<WireCase>
{
};

/// Every command operation, each with an argument it would accept.
const std::vector<std::pair<const char *, std::function<bool(OvRobotPacketSender &)>>> &allOperations()
{
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The names are more than labels: ResultFollowsWhatTheWriteReports finds the bare command
  // by comparing with "com".
  static const std::vector<std::pair<const char *, std::function<bool(OvRobotPacketSender &)>>> operations = {
      {"com", [](OvRobotPacketSender &s) { return s.com(0); }},
      {"comInt", [](OvRobotPacketSender &s) { return s.comInt(11, 300); }},
      {"com2Bytes", [](OvRobotPacketSender &s) { return s.com2Bytes(11, 0x01, 0x2C); }},
      {"comStr", [](OvRobotPacketSender &s) { return s.comStr(32, "ab"); }},
      {"comStrN", [](OvRobotPacketSender &s) { return s.comStrN(33, "xy", 2); }},
      {"comDataN", [](OvRobotPacketSender &s) { return s.comDataN(34, "\x02\x03", 2); }},
  };
  return operations;
}

} // namespace

TEST_P(SenderWireTest, WritesTheCommandInOneWrite)
{
  MemoryDeviceConnection connection;
  OvRobotPacketSender sender(&connection);
  ASSERT_TRUE(GetParam().send(sender));
  // Asserted rather than expected, because the next line indexes the first write and would read
  // past an empty list.
  ASSERT_EQ(1u, connection.writes().size());
  EXPECT_EQ(GetParam().wire, connection.writes()[0]);
}

// An integer goes out as a type byte, 0x3B for positive or 0x1B for negative, and then its
// magnitude with the low byte first. 300 is 0x012C and is sent as 2C 01; with id 11 the checksum
// adds the pairs 0x0B3B + 0x2C01 = 0x373C. The magnitude of -32768 is 0x8000, which still fits 16
// unsigned bits and goes out as 00 80. Text and data use type byte 0x2B instead.
INSTANTIATE_TEST_SUITE_P(
    OvRobotPacketSender, SenderWireTest,
    testing::Values(
        WireCase{"ComWithoutArgument", [](OvRobotPacketSender &s) { return s.com(0); },
                 {0xFA, 0xFB, 0x03, 0x00, 0x00, 0x00}},
        WireCase{"ComIntPositive", [](OvRobotPacketSender &s) { return s.comInt(11, 300); },
                 {0xFA, 0xFB, 0x06, 0x0B, 0x3B, 0x2C, 0x01, 0x37, 0x3C}},
        WireCase{"ComIntNegativeSendsMagnitude", [](OvRobotPacketSender &s) { return s.comInt(12, -90); },
                 {0xFA, 0xFB, 0x06, 0x0C, 0x1B, 0x5A, 0x00, 0x66, 0x1B}},
        WireCase{"ComIntZeroIsPositive", [](OvRobotPacketSender &s) { return s.comInt(12, 0); },
                 {0xFA, 0xFB, 0x06, 0x0C, 0x3B, 0x00, 0x00, 0x0C, 0x3B}},
        WireCase{"ComIntMostNegative", [](OvRobotPacketSender &s) { return s.comInt(1, -32768); },
                 {0xFA, 0xFB, 0x06, 0x01, 0x1B, 0x00, 0x80, 0x01, 0x9B}},
        WireCase{"Com2BytesIsHighThenLow", [](OvRobotPacketSender &s) { return s.com2Bytes(5, 0x01, 0x2C); },
                 {0xFA, 0xFB, 0x06, 0x05, 0x3B, 0x2C, 0x01, 0x31, 0x3C}},
        WireCase{"Com2BytesHighBitMakesItNegative",
                 [](OvRobotPacketSender &s) { return s.com2Bytes(1, static_cast<char>(0x80), 0x00); },
                 {0xFA, 0xFB, 0x06, 0x01, 0x1B, 0x00, 0x80, 0x01, 0x9B}},
        // The zero byte is sent and counted (count 8) but the length byte says 2.
        WireCase{"ComStrCountsItsZeroByteButNotInTheLengthByte",
                 [](OvRobotPacketSender &s) { return s.comStr(0x20, "ab"); },
                 {0xFA, 0xFB, 0x08, 0x20, 0x2B, 0x02, 0x61, 0x62, 0x00, 0x84, 0x8C}},
        WireCase{"ComStrNCopiesExactlySizeBytesPastAZero",
                 [](OvRobotPacketSender &s) { return s.comStrN(0x21, "x\0yz", 3); },
                 {0xFA, 0xFB, 0x08, 0x21, 0x2B, 0x03, 0x78, 0x00, 0x79, 0x25, 0x1C}},
        WireCase{"ComDataNHasNoLengthByte",
                 [](OvRobotPacketSender &s) { return s.comDataN(0x22, "\x02\x03", 2); },
                 {0xFA, 0xFB, 0x06, 0x22, 0x2B, 0x02, 0x03, 0x24, 0x2E}}),
    [](const testing::TestParamInfo<WireCase> &info) { return info.param.what; });

// Tries each text or data operation on both sides of its limit. A refused size must leave the
// connection untouched, and an accepted one must produce a packet whose count, total size and
// checksum agree.
TEST(OvRobotPacketSenderTest, StringAndDataSizesStopAtTheirLimits)
{
  struct Case
  {
    // Selects the operation in the loop below. Only comStrN and comDataN get a negative size,
    // since the size for comStr is used as a substring length.
    const char *what;
    int size;
    bool accepted;
    // For comStr it is id, type byte, length byte, text, zero byte and two checksum bytes, so 199
    // characters give 205. comStrN has no zero byte and gives 204 for 199; comDataN also lacks the
    // length byte and reaches 204 with 200 bytes. Refused cases never read it.
    int count;  // the count byte when sent
  } cases[] = {
      {"comStr", 199, true, 205},   {"comStr", 200, false, 0},  {"comStrN", 199, true, 204},
      {"comStrN", 200, false, 0},   {"comDataN", 200, true, 204}, {"comDataN", 201, false, 0},
      {"comStrN", -1, false, 0},    {"comDataN", -1, false, 0},   {"comStr", 0, true, 6},
  };
  // Longer than any size tried, so a size of 201 still lies within real memory and only the limit
  // can cause the refusal.
  const std::string text(300, 'q');
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::string(c.what) + " size " + std::to_string(c.size));
    MemoryDeviceConnection connection;
    OvRobotPacketSender sender(&connection);
    bool sent = false;
    if (std::string(c.what) == "comStr")
      sent = sender.comStr(40, text.substr(0, static_cast<size_t>(c.size)).c_str());
    else if (std::string(c.what) == "comStrN")
      sent = sender.comStrN(40, text.c_str(), c.size);
    else
      sent = sender.comDataN(40, text.c_str(), c.size);

    EXPECT_EQ(c.accepted, sent);
    if (!c.accepted)
    {
      EXPECT_TRUE(connection.writes().empty());
      // Nothing was written, so the checks on the first write below must not run.
      continue;
    }
    ASSERT_EQ(1u, connection.writes().size());
    const Bytes &wire = connection.writes()[0];
    EXPECT_EQ(c.count, wire[2]);
    // The two sync bytes and the count byte itself are the three bytes the count leaves out.
    EXPECT_EQ(static_cast<size_t>(c.count) + 3, wire.size());
    OvRobotPacket check;
    // Moves the write position to the very start, so the recorded bytes replace the header instead
    // of following it.
    check.setLength(0);
    for (unsigned char byte : wire)
      check.uByteToBuf(byte);
    EXPECT_TRUE(check.verifyCheckSum());
  }
}

// The sizes given with the null pointers are acceptable ones, which leaves the null as the only
// ground for refusing.
TEST(OvRobotPacketSenderTest, NullTextsAreRefusedWithoutWriting)
{
  MemoryDeviceConnection connection;
  OvRobotPacketSender sender(&connection);
  EXPECT_FALSE(sender.comStr(40, nullptr));
  EXPECT_FALSE(sender.comStrN(40, nullptr, 3));
  EXPECT_FALSE(sender.comDataN(40, nullptr, 3));
  EXPECT_TRUE(connection.writes().empty());
}

TEST(OvRobotPacketSenderTest, NothingIsSentWithoutAnOpenConnection)
{
  for (int status : {int(OvDeviceConnection::NEVER_OPENED), int(OvDeviceConnection::OPEN_FAILED),
                     int(OvDeviceConnection::CLOSED), int(OvDeviceConnection::CLOSED_ON_ERROR)})
  {
    MemoryDeviceConnection connection;
    connection.setStatus(status);
    OvRobotPacketSender sender(&connection);
    for (const auto &operation : allOperations())
      EXPECT_FALSE(operation.second(sender)) << operation.first << " with status " << status;
    EXPECT_TRUE(connection.writes().empty());
  }

  // Constructed without a connection, so every operation has to notice the null pointer before it
  // tries to write.
  OvRobotPacketSender unconnected;
  EXPECT_EQ(nullptr, unconnected.getDeviceConnection());
  for (const auto &operation : allOperations())
    EXPECT_FALSE(operation.second(unconnected)) << operation.first;

  // A connection set later is used.
  MemoryDeviceConnection connection;
  unconnected.setDeviceConnection(&connection);
  EXPECT_TRUE(unconnected.com(0));
  EXPECT_EQ(1u, connection.writes().size());
}

// Uses write results of -1 and 0 to separate the two ways of judging success: com needs more than
// 0, while the other operations accept 0 as well.
TEST(OvRobotPacketSenderTest, ResultFollowsWhatTheWriteReports)
{
  // A failing write is a failure for every operation; a write of nothing is
  // one only for the bare command.
  for (const auto &operation : allOperations())
  {
    const bool isBareCommand = std::string(operation.first) == "com";
    MemoryDeviceConnection failing;
    failing.setWriteResult(-1);
    OvRobotPacketSender failingSender(&failing);
    EXPECT_FALSE(operation.second(failingSender)) << operation.first << " on a failing write";

    MemoryDeviceConnection nothingWritten;
    nothingWritten.setWriteResult(0);
    OvRobotPacketSender nothingSender(&nothingWritten);
    EXPECT_EQ(!isBareCommand, operation.second(nothingSender)) << operation.first << " on a write of 0";
  }
}

// Sends the longest command first on one sender. If the packet kept its old write position or
// count, the 9-byte and 6-byte packets that follow would carry remains of the text.
TEST(OvRobotPacketSenderTest, EachCommandStartsFromAnEmptyPacket)
{
  MemoryDeviceConnection connection;
  OvRobotPacketSender sender(&connection);
  ASSERT_TRUE(sender.comStr(0x20, "a much longer text than the next"));
  ASSERT_TRUE(sender.comInt(11, 300));
  ASSERT_TRUE(sender.com(0));
  ASSERT_EQ(3u, connection.writes().size());
  EXPECT_EQ((Bytes{0xFA, 0xFB, 0x06, 0x0B, 0x3B, 0x2C, 0x01, 0x37, 0x3C}), connection.writes()[1]);
  EXPECT_EQ((Bytes{0xFA, 0xFB, 0x03, 0x00, 0x00, 0x00}), connection.writes()[2]);
}
