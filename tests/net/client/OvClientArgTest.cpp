/*
 * Checks how OvClientArg turns configuration parameters into packet bytes and back, as whole
 * records, bare values and plain text. Expected bytes are built by hand with WireWriter and
 * compared with what the converter wrote, so the wire layout itself is pinned and not just the
 * round trip. A record is name, description, a priority byte, a type character, the value (with
 * bounds for numbers) and, when the converter works with hints, a display hint. Refusals are
 * checked through the return value, the log lines and what is left in the target parameter.
 */
#include "OvClientArg.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "ScriptedServer.h"

namespace
{

const double INF = std::numeric_limits<double>::infinity();

/// The data bytes written into a packet so far (header and footer excluded).
std::vector<unsigned char> dataOf(const OvNetPacket &packet)
{
  // Call this before finalizePacket(): the slice runs to getLength(), which would then take in the
  // footer as well.
  const unsigned char *buf =
      reinterpret_cast<const unsigned char *>(packet.getBuf());
  return std::vector<unsigned char>(buf + packet.getHeaderLength(),
                                    buf + packet.getLength());
}

/// A packet holding the bytes, ready to be read from its first data byte.
void fillForReading(OvNetPacket &packet, const std::vector<unsigned char> &data)
{
  // The bytes are appended, so the packet must be a new one.
  for (unsigned char c : data)
    packet.uByteToBuf(c);
  packet.finalizePacket();
  packet.resetRead();
}

/// Read position relative to the first data byte.
int dataRead(const OvNetPacket &packet)
{
  return packet.getDataReadLength();
}

// Display hints are left out here, since whether they survive depends on the converter; the caller
// compares them.
void expectSameParam(const OvConfigArg &expected, const OvConfigArg &actual)
{
  EXPECT_EQ(expected.getType(), actual.getType());
  EXPECT_STREQ(expected.getName(), actual.getName());
  EXPECT_STREQ(expected.getDescription(), actual.getDescription());
  EXPECT_EQ(expected.getConfigPriority(), actual.getConfigPriority());
  EXPECT_TRUE(expected.isEqual(actual));
  EXPECT_EQ(expected.getMinInt(), actual.getMinInt());
  EXPECT_EQ(expected.getMaxInt(), actual.getMaxInt());
  EXPECT_EQ(expected.getMinDouble(), actual.getMinDouble());
  EXPECT_EQ(expected.getMaxDouble(), actual.getMaxDouble());
}

// Takes the parameter by value and hands back the changed copy, so a case can be written as one
// expression. Without a hint argument the display hint is set to null.
OvConfigArg withPriority(OvConfigArg arg, int priority, const char *hint = nullptr)
{
  arg.setConfigPriority(priority);
  arg.setDisplayHint(hint);
  return arg;
}

// A parameter with its expected encoding. The body starts at the type character because the fields
// before it are encoded alike for all types, and the test adds them itself.
struct RecordCase
{
  const char *label;
  OvConfigArg arg;
  /// Bytes of the record after the priority byte, type character included,
  /// for a converter without display hints.
  WireWriter body;
};

std::vector<RecordCase> recordCases()
{
  // These are static because the parameters built on them keep pointing at the variables, and the
  // cases are used after this function has returned.
  static int port = 7272;
  static double speed = 0.5;
  static char name[32] = "robot one";
  std::vector<RecordCase> cases;
  cases.push_back({"int",
                   withPriority(OvConfigArg("Port", &port, "tcp port", 1, 65535),
                                OvPriority::LEVEL_ADVANCED, "Port:"),
                   WireWriter().u8('I').i32(7272).i32(1).i32(65535)});
  // An int without given bounds still sends both, as the limits of int, so the body is always 1 +
  // 3 * 4 = 13 bytes.
  cases.push_back({"unbounded negative int",
                   withPriority(OvConfigArg("Offset", -40, ""),
                                OvPriority::LEVEL_BASIC),
                   WireWriter().u8('I').i32(-40).i32(INT_MIN).i32(INT_MAX)});
  // Doubles travel as text: the value 0.5 takes four bytes, three characters and a terminator.
  cases.push_back({"double",
                   withPriority(OvConfigArg("Speed", &speed, "m/s", 0.25, 2.5),
                                OvPriority::LEVEL_EXPERT),
                   WireWriter().u8('D').str("0.5").str("0.25").str("2.5")});
  // A bound that was not given is sent as the text -INF or INF, so the reader still finds three
  // strings.
  cases.push_back({"unbounded double",
                   withPriority(OvConfigArg("Gain", -1e-05, "gain"),
                                OvPriority::LEVEL_FACTORY, "Range"),
                   WireWriter().u8('D').str("-1e-05").str("-INF").str("INF")});
  cases.push_back({"string in buffer",
                   withPriority(OvConfigArg("Name", name, "who", sizeof(name)),
                                OvPriority::LEVEL_INTERMEDIATE),
                   WireWriter().u8('S').str("robot one")});
  // An empty string still sends its terminator, which makes this body two bytes long.
  cases.push_back({"empty own string",
                   withPriority(OvConfigArg("Map", "", "map file", 0),
                                OvPriority::LEVEL_BASIC, "MapFile:"),
                   WireWriter().u8('S').str("")});
  cases.push_back({"bool true",
                   withPriority(OvConfigArg("LogTime", true, ""),
                                OvPriority::LEVEL_BASIC,
                                "Choices:true;;false"),
                   WireWriter().u8('B').u8(1)});
  cases.push_back({"bool false",
                   withPriority(OvConfigArg("Quiet", false, "be quiet"),
                                OvPriority::LEVEL_ADVANCED),
                   WireWriter().u8('B').u8(0)});
  // A separator has no value, so its body is the type character alone.
  cases.push_back({"separator",
                   withPriority(OvConfigArg(OvConfigArg::SEPARATOR),
                                OvPriority::LEVEL_INTERMEDIATE),
                   WireWriter().u8('.')});
  return cases;
}

} // namespace

// ---------------------------------------------------------------------------
// Whole records

TEST(OvClientArgTest, RecordsHaveTheWireLayoutAndReadBackByteForByte)
{
  for (bool hints : {false, true})
  {
    for (const RecordCase &c : recordCases())
    {
      SCOPED_TRACE(std::string(c.label) + (hints ? " with hints" : ""));
      // With the factory level as the last one known, no case has its priority lowered, and the
      // priority byte can be compared with the parameter's own.
      OvClientArg converter(hints, OvPriority::LEVEL_FACTORY);

      WireWriter expected;
      expected.str(c.arg.getName())
          .str(c.arg.getDescription())
          .i8(static_cast<std::int8_t>(c.arg.getConfigPriority()));
      std::vector<unsigned char> body = c.body.data();
      // A lower-case type letter tells the reader that a hint string follows the value. The
      // separator's dot has no lower case and stays as it is, though the hint string is written
      // after it as well.
      if (hints && body[0] != '.')
        body[0] = static_cast<unsigned char>(tolower(body[0]));
      expected.raw(body);
      // A parameter without a hint sends an empty string, so the field is present in all records
      // written in this mode.
      if (hints)
        expected.str(c.arg.getDisplayHint() != nullptr ? c.arg.getDisplayHint()
                                                       : "");

      OvNetPacket packet;
      ASSERT_TRUE(converter.createPacket(c.arg, &packet));
      EXPECT_EQ(expected.data(), dataOf(packet));

      packet.finalizePacket();
      packet.resetRead();
      // The target starts with a different name, value and hint, so whatever createArg() fails to
      // replace shows up in the comparison.
      OvConfigArg read("old", 3, "replaced");
      read.setDisplayHint("old hint");
      ASSERT_TRUE(converter.createArg(&packet, read));
      // The reader must consume exactly the record, or a second record in the same packet would be
      // read from the wrong place.
      EXPECT_EQ(packet.getDataLength(), packet.getDataReadLength());
      expectSameParam(c.arg, read);
      if (hints && c.arg.getDisplayHint() != nullptr)
      {
        EXPECT_STREQ(c.arg.getDisplayHint(), read.getDisplayHint());
      }
      else
      {
        // Null is expected for two reasons: without hints the old hint is dropped, and with hints
        // an empty string on the wire reads back as no hint.
        EXPECT_EQ(nullptr, read.getDisplayHint());
      }

      // The parameter read back writes the very same record.
      OvNetPacket again;
      ASSERT_TRUE(converter.createPacket(read, &again));
      EXPECT_EQ(expected.data(), dataOf(again));
    }
  }
}

// Reading a record cuts the target's tie to the variable it was built on: setting 4 changes the
// parameter while the variable stays 1. The bounds come from the record as well, so 11 is refused
// against its range of 0 to 10.
TEST(OvClientArgTest, ReadParameterOwnsItsValue)
{
  int variable = 1;
  OvClientArg converter;
  OvNetPacket packet;
  ASSERT_TRUE(converter.createPacket(OvConfigArg("n", 9, "", 0, 10), &packet));
  packet.finalizePacket();
  packet.resetRead();

  OvConfigArg target("n", &variable, "");
  ASSERT_TRUE(converter.createArg(&packet, target));
  EXPECT_TRUE(target.setInt(4));
  EXPECT_EQ(4, target.getInt());
  EXPECT_EQ(1, variable);
  EXPECT_FALSE(target.setInt(11));
}

TEST(OvClientArgTest, PriorityOutsideTheKnownLevelsBecomesTheLastOne)
{
  struct Case
  {
    int lastPriority;
    std::int8_t byte;
    int expected;
  };
  // Values on both sides of the range end at the last level, not at the nearest one: with last
  // level 4, the bytes 9 and -1 both give 4, while 0 and 4 are kept. With last level 2, byte 3
  // becomes 2.
  const Case cases[] = {
      {4, 9, 4}, {4, -1, 4}, {4, 0, 0}, {4, 4, 4}, {2, 3, 2}, {2, 1, 1},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << "last " << c.lastPriority << " byte "
                                    << int(c.byte));
    OvNetPacket packet;
    fillForReading(packet, WireWriter()
                               .str("n")
                               .str("d")
                               .i8(c.byte)
                               .u8('B')
                               .u8(7)
                               .data());
    OvClientArg converter(false,
                          static_cast<OvPriority::Priority>(c.lastPriority));
    OvConfigArg arg;
    ASSERT_TRUE(converter.createArg(&packet, arg));
    EXPECT_EQ(c.expected, arg.getConfigPriority());
    // The byte for a bool need not be 1: here 7 reads as true.
    EXPECT_TRUE(arg.getBool());
  }

  // The writer lowers priorities its reader would not know.
  OvClientArg writer(false, OvPriority::LEVEL_ADVANCED);
  OvNetPacket packet;
  OvConfigArg factory("f", 1, "");
  factory.setConfigPriority(OvPriority::LEVEL_FACTORY);
  ASSERT_TRUE(writer.createPacket(factory, &packet));
  // Index 3 is the priority byte: the name and its terminator take 0 and 1, and the empty
  // description's terminator takes 2.
  EXPECT_EQ(2, dataOf(packet)[3]);
}

// The same bytes go to two converters. The one without hints refuses the lower-case letter without
// logging; the one with hints reads the value, its bounds and the hint.
TEST(OvClientArgTest, LowerCaseRecordNeedsDisplayHints)
{
  std::vector<unsigned char> record = WireWriter()
                                          .str("Level")
                                          .str("log level")
                                          .i8(1)
                                          .u8('i')
                                          .i32(2)
                                          .i32(0)
                                          .i32(2)
                                          .str("Choices:0;;1;;2")
                                          .data();
  {
    LogCapture cap;
    OvNetPacket packet;
    fillForReading(packet, record);
    OvClientArg converter(false);
    OvConfigArg target("keep", 5, "");
    // The refusal comes after 18 data bytes: six for the name with its terminator, ten for the
    // description, one for the priority and one for the type.
    EXPECT_FALSE(converter.createArg(&packet, target));
    EXPECT_TRUE(cap.lines().empty());
    // Nothing after the type character was read; the target kept its value.
    EXPECT_EQ(6 + 10 + 1 + 1, dataRead(packet));
    EXPECT_STREQ("keep", target.getName());
    EXPECT_EQ(5, target.getInt());
    EXPECT_EQ(1, target.getConfigPriority());
  }
  {
    OvNetPacket packet;
    fillForReading(packet, record);
    OvClientArg converter(true);
    OvConfigArg target;
    ASSERT_TRUE(converter.createArg(&packet, target));
    EXPECT_EQ(OvConfigArg::INT, target.getType());
    EXPECT_EQ(2, target.getInt());
    EXPECT_STREQ("Choices:0;;1;;2", target.getDisplayHint());
  }
}

// A converter with hints reads the hint after an upper-case letter too. The string behind it
// proves that: had the hint been left unread, bufToStr() would return the start of the hint
// instead.
TEST(OvClientArgTest, UpperCaseRecordReadWithHintsTakesTheHintAfterIt)
{
  OvNetPacket packet;
  fillForReading(packet, WireWriter()
                             .str("Flag")
                             .str("")
                             .i8(0)
                             .u8('B')
                             .u8(0)
                             .str("Choices:true;;false")
                             .str("next")
                             .data());
  OvClientArg converter(true);
  OvConfigArg arg;
  ASSERT_TRUE(converter.createArg(&packet, arg));
  EXPECT_STREQ("Choices:true;;false", arg.getDisplayHint());
  char next[8];
  packet.bufToStr(next, sizeof(next));
  EXPECT_STREQ("next", next);
}

// Name and description have to be read to reach the type character, but a separator does not keep
// them. The priority is kept.
TEST(OvClientArgTest, SeparatorDropsTheNameItCarried)
{
  OvNetPacket packet;
  fillForReading(packet,
                 WireWriter().str("sepname").str("sepdesc").i8(3).u8('.').data());
  OvClientArg converter;
  OvConfigArg arg("before", 1, "");
  ASSERT_TRUE(converter.createArg(&packet, arg));
  EXPECT_EQ(OvConfigArg::SEPARATOR, arg.getType());
  EXPECT_STREQ("", arg.getName());
  EXPECT_STREQ("", arg.getDescription());
  EXPECT_EQ(3, arg.getConfigPriority());
}

TEST(OvClientArgTest, LongStringValueIsCutToTheTextBuffer)
{
  // Of these 2000 characters 1023 are kept, which is what a 1024-byte buffer holds beside its
  // terminator.
  std::string longText(2000, 'q');
  OvNetPacket packet;
  fillForReading(packet, WireWriter()
                             .str("Text")
                             .str("")
                             .i8(1)
                             .u8('S')
                             .str(longText)
                             .i8(42)
                             .data());
  OvClientArg converter;
  OvConfigArg arg;
  ASSERT_TRUE(converter.createArg(&packet, arg));
  EXPECT_EQ(longText.substr(0, 1023), arg.getString());
  // The rest of the text was skipped, not left for the next field.
  EXPECT_EQ(42, packet.bufToByte());
}

// A refused record is not without effect on the target. The value 5 stays, but the priority read
// before the type character is already stored, and a converter with hints has cleared the old
// hint.
TEST(OvClientArgTest, UnknownTypeCharacterIsRefusedAndLogged)
{
  for (bool hints : {false, true})
  {
    SCOPED_TRACE(hints);
    LogCapture cap;
    OvNetPacket packet;
    fillForReading(packet,
                   WireWriter().str("n").str("d").i8(2).u8('X').data());
    OvClientArg converter(hints);
    OvConfigArg target("keep", 5, "");
    target.setDisplayHint("hint");
    EXPECT_FALSE(converter.createArg(&packet, target));
    EXPECT_EQ((std::vector<std::string>{
                  "OvClientArg::createArg() unsupported param type X"}),
              cap.lines());
    EXPECT_EQ(5, target.getInt());
    EXPECT_EQ(2, target.getConfigPriority());
    if (hints)
    {
      EXPECT_EQ(nullptr, target.getDisplayHint());
    }
    else
    {
      EXPECT_STREQ("hint", target.getDisplayHint());
    }
  }
}

TEST(OvClientArgTest, RecordCutShortIsRefused)
{
  // The whole record is 5 + 1 + 1 + 1 + 3 * 4 = 20 bytes, so dropping two leaves only half of the
  // upper bound.
  std::vector<unsigned char> whole = WireWriter()
                                         .str("Port")
                                         .str("")
                                         .i8(1)
                                         .u8('I')
                                         .i32(7)
                                         .i32(0)
                                         .i32(10)
                                         .data();
  // Cut inside the bounds, and cut before a display hint that never comes.
  std::vector<unsigned char> cut(whole.begin(), whole.end() - 2);
  {
    LogCapture cap;
    OvNetPacket packet;
    fillForReading(packet, cut);
    OvClientArg converter;
    OvConfigArg target("keep", 5, "");
    EXPECT_FALSE(converter.createArg(&packet, target));
    EXPECT_STREQ("keep", target.getName());
    EXPECT_EQ(5, target.getInt());
    // A record that ends too early is refused without a log line, unlike one with an unknown type
    // character.
    EXPECT_TRUE(cap.lines().empty());
  }
  {
    OvNetPacket packet;
    fillForReading(packet, WireWriter()
                               .str("Port")
                               .str("")
                               .i8(1)
                               .u8('i')
                               .i32(7)
                               .i32(0)
                               .i32(10)
                               .data());
    OvClientArg converter(true);
    OvConfigArg target("keep", 5, "");
    // All three numbers are present here. The lower-case letter announces a hint, and its absence
    // alone is enough to refuse the record and keep the value 5.
    EXPECT_FALSE(converter.createArg(&packet, target));
    EXPECT_EQ(5, target.getInt());
    EXPECT_EQ(nullptr, target.getDisplayHint());
  }
}

// The writer puts name, description and priority into the packet before it turns the type down, so
// a false return leaves a partial record behind. A caller that wants to avoid this asks
// isSendableParamType() first.
TEST(OvClientArgTest, UnsendableTypesLeaveOnlyNameDescriptionAndPriority)
{
  struct Case
  {
    const char *label;
    OvConfigArg arg;
    // The type as the number that the log line prints.
    int type;
  };
  const Case cases[] = {
      {"invalid", OvConfigArg(), 0},
      {"functor",
       OvConfigArg("Lines", static_cast<OvConfigArg::SetFunctor *>(nullptr),
                   static_cast<OvConfigArg::GetFunctor *>(nullptr), "lines"),
       5},
      {"comment", OvConfigArg("a note", OvConfigArg::DESCRIPTION_HOLDER), 6},
      {"string holder", OvConfigArg("Unknown", "text"), 7},
  };
  for (bool hints : {false, true})
  {
    for (const Case &c : cases)
    {
      SCOPED_TRACE(std::string(c.label) + (hints ? " with hints" : ""));
      OvClientArg converter(hints);
      EXPECT_FALSE(converter.isSendableParamType(c.arg));

      LogCapture cap;
      OvNetPacket packet;
      EXPECT_FALSE(converter.createPacket(c.arg, &packet));
      EXPECT_EQ(WireWriter()
                    .str(c.arg.getName())
                    .str(c.arg.getDescription())
                    .i8(1)
                    .data(),
                dataOf(packet));
      EXPECT_EQ((std::vector<std::string>{
                    "OvClientArg::createPacket() unsupported param type " +
                    std::to_string(c.type)}),
                cap.lines());
    }
  }
  // The counterpart of the refusals: the types that recordCases() encodes must all be reported as
  // sendable.
  for (const RecordCase &c : recordCases())
  {
    SCOPED_TRACE(c.label);
    EXPECT_TRUE(OvClientArg().isSendableParamType(c.arg));
  }
}

// The two record methods log a null packet, while the value and text methods just return false.
// The log is cleared in between to tell the two groups apart.
TEST(OvClientArgTest, NullPacketsAreRefused)
{
  LogCapture cap;
  OvClientArg converter(true);
  OvConfigArg arg("n", 1, "");
  EXPECT_FALSE(converter.createArg(nullptr, arg));
  EXPECT_FALSE(converter.createPacket(arg, nullptr));
  EXPECT_EQ((std::vector<std::string>{
                "OvClientArg::createArg() cannot unpack NULL packet",
                "OvClientArg::createPacket() cannot create NULL packet"}),
            cap.lines());
  cap.clear();
  EXPECT_FALSE(converter.bufToArgValue(nullptr, arg));
  EXPECT_FALSE(converter.argValueToBuf(arg, nullptr));
  EXPECT_FALSE(converter.argTextToBuf(arg, nullptr));
  EXPECT_TRUE(cap.lines().empty());
  EXPECT_EQ(1, arg.getInt());

  // The null-packet lines are Verbose only.
  cap.setLevel(OvLog::Normal);
  EXPECT_FALSE(converter.createArg(nullptr, arg));
  EXPECT_TRUE(cap.lines().empty());
}

TEST(OvClientArgTest, FullPacketMakesTheWriteFail)
{
  OvClientArg converter;
  OvNetPacket packet;
  // With its terminator the filler leaves at most 11 bytes, while the record needs 20: five for
  // the name, one each for description, priority and type, and twelve for the numbers.
  std::string filler(OvNetPacket::MAX_BUFFER_SIZE - OvNetPacket::HEADER_LENGTH - 12,
                     'f');
  packet.strToBuf(filler.c_str());
  // The filler itself must fit, so that the failure that follows belongs to the converter's write.
  ASSERT_TRUE(packet.isValid());
  EXPECT_FALSE(converter.createPacket(OvConfigArg("Port", 1, "", 0, 10), &packet));

  // At most two bytes are left here, and an int value needs four.
  OvNetPacket valuePacket;
  valuePacket.strToBuf(std::string(OvNetPacket::MAX_BUFFER_SIZE -
                                       OvNetPacket::HEADER_LENGTH - 3,
                                   'f')
                           .c_str());
  ASSERT_TRUE(valuePacket.isValid());
  EXPECT_FALSE(converter.argValueToBuf(OvConfigArg("Port", 1, ""), &valuePacket));
}

// ---------------------------------------------------------------------------
// Bare values

TEST(OvClientArgTest, ValuesTravelByTheirParametersType)
{
  static char buf[16] = "";
  struct Case
  {
    const char *label;
    OvConfigArg source;
    WireWriter bytes;
  };
  const Case cases[] = {
      {"int", OvConfigArg("i", -123456, ""), WireWriter().i32(-123456)},
      {"double", OvConfigArg("d", 0.125, ""), WireWriter().str("0.125")},
      {"infinite double", OvConfigArg("d", -INF, ""), WireWriter().str("-INF")},
      {"string", OvConfigArg("s", "some text", "", 0),
       WireWriter().str("some text")},
      {"bool", OvConfigArg("b", true, ""), WireWriter().u8(1)},
      {"separator", OvConfigArg(OvConfigArg::SEPARATOR), WireWriter()},
  };
  OvClientArg converter;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    OvNetPacket packet;
    // For the separator this succeeds without writing anything, so the marker byte becomes the
    // first data byte of the packet.
    ASSERT_TRUE(converter.argValueToBuf(c.source, &packet));
    EXPECT_EQ(c.bytes.data(), dataOf(packet));
    packet.uByteToBuf(0xAB); // whatever follows must stay unread
    packet.finalizePacket();
    packet.resetRead();

    OvConfigArg target;
    // A bare value carries neither type nor name, so both sides must agree on the type beforehand.
    // The target is therefore built with the source's type but a different value, except for the
    // separator, which has none.
    switch (c.source.getType())
    {
    case OvConfigArg::INT:
      target = OvConfigArg("i", 0, "");
      break;
    case OvConfigArg::DOUBLE:
      target = OvConfigArg("d", 1.0, "");
      break;
    case OvConfigArg::STRING:
      // The string target is bound to this buffer, so the text read from the packet can be checked
      // there directly.
      target = OvConfigArg("s", buf, "", sizeof(buf));
      break;
    case OvConfigArg::BOOL:
      target = OvConfigArg("b", false, "");
      break;
    default:
      target = OvConfigArg(OvConfigArg::SEPARATOR);
      break;
    }
    ASSERT_TRUE(converter.bufToArgValue(&packet, target));
    EXPECT_TRUE(c.source.isEqual(target));
    if (c.source.getType() == OvConfigArg::STRING)
    {
      EXPECT_STREQ(c.source.getString(), buf);
    }
    EXPECT_EQ(0xAB, packet.bufToUByte());
  }
}

TEST(OvClientArgTest, ValueReadGoesThroughTheRangeCheck)
{
  OvClientArg converter;
  struct Case
  {
    const char *label;
    OvConfigArg target;
    WireWriter bytes;
    bool accepted;
  };
  // Room for three characters and the terminator, so the four-character text below is one too
  // long.
  char small[4] = "abc";
  // Three of the cases share this variable and run in order. The first sets it to 10, and that is
  // the value the later refused reads must leave alone.
  int variable = 5;
  const Case cases[] = {
      {"int in range", OvConfigArg("i", &variable, "", 0, 10),
       WireWriter().i32(10), true},
      {"int above", OvConfigArg("i", &variable, "", 0, 10),
       WireWriter().i32(11), false},
      {"double below", OvConfigArg("d", 1.0, "", 0.5, 2.0),
       WireWriter().str("0.25"), false},
      {"text too long", OvConfigArg("s", small, "", sizeof(small)),
       WireWriter().str("abcd"), false},
      {"bool from any non-zero byte", OvConfigArg("b", false, ""),
       WireWriter().u8(0x80), true},
      {"value missing", OvConfigArg("i", &variable, "", 0, 100),
       WireWriter().u8(1), false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    OvNetPacket packet;
    fillForReading(packet, c.bytes.data());
    // The copy still refers to the same variable or buffer, so an accepted value is written
    // through to it.
    OvConfigArg target = c.target;
    int before = target.getInt();
    EXPECT_EQ(c.accepted, converter.bufToArgValue(&packet, target));
    // A value has to be marked as set after an accepted read; a refused one may leave the mark
    // either way.
    EXPECT_TRUE(target.isValueSet() || !c.accepted);
    if (!c.accepted && target.getType() == OvConfigArg::INT)
    {
      EXPECT_EQ(before, target.getInt());
    }
  }
  // The value 11 was out of range and a single byte is too short for an int, so the 10 from the
  // first case remains.
  EXPECT_EQ(10, variable);
  EXPECT_STREQ("abc", small);

  LogCapture cap;
  OvNetPacket packet;
  fillForReading(packet, WireWriter().str("x").data());
  OvConfigArg comment("c", OvConfigArg::DESCRIPTION_HOLDER);
  // A description holder has no value to send or receive. Both directions refuse it and log the
  // same line, with type number 6.
  EXPECT_FALSE(converter.bufToArgValue(&packet, comment));
  EXPECT_FALSE(converter.argValueToBuf(comment, &packet));
  EXPECT_EQ((std::vector<std::string>{
                "OvClientArg::createPacket() unsupported param type 6",
                "OvClientArg::createPacket() unsupported param type 6"}),
            cap.lines());
}

TEST(OvClientArgTest, ValuesAsText)
{
  int variable = -17;
  struct Case
  {
    const char *label;
    OvConfigArg arg;
    std::string text;
  };
  // Doubles are written with six significant digits, so 1234567 becomes 1.23457e+06, and strings
  // are cut after 1023 characters, as when a record is read.
  const Case cases[] = {
      {"int", OvConfigArg("i", &variable, ""), "-17"},
      {"double", OvConfigArg("d", 0.5, ""), "0.5"},
      {"large double", OvConfigArg("d", 1234567.0, ""), "1.23457e+06"},
      {"string", OvConfigArg("s", "two words", "", 0), "two words"},
      {"long string", OvConfigArg("s", std::string(1500, 'w').c_str(), "", 0),
       std::string(1023, 'w')},
      {"bool true", OvConfigArg("b", true, ""), "true"},
      {"bool false", OvConfigArg("b", false, ""), "false"},
      {"separator", OvConfigArg(OvConfigArg::SEPARATOR), ""},
  };
  OvClientArg converter;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    OvNetPacket packet;
    ASSERT_TRUE(converter.argTextToBuf(c.arg, &packet));
    // The separator gives an empty text here, which is one terminator byte, where argValueToBuf()
    // writes nothing at all.
    EXPECT_EQ(WireWriter().str(c.text).data(), dataOf(packet));
  }

  LogCapture cap;
  OvNetPacket packet;
  // Types without a text form leave the packet empty and log nothing, unlike createPacket(), which
  // has already written the leading fields and logs the type.
  EXPECT_FALSE(converter.argTextToBuf(OvConfigArg("n", "t"), &packet));
  EXPECT_FALSE(converter.argTextToBuf(OvConfigArg(), &packet));
  EXPECT_TRUE(dataOf(packet).empty());
  EXPECT_TRUE(cap.lines().empty());
}
