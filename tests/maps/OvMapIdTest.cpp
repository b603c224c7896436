/*
 * Checks the identity of a map: its source, file name, checksum, size and time stamp. The tests
 * follow it from being set by hand or computed from a file, through comparison and logging, to
 * being packed and read back. Packets from a peer get the most attention: an announced checksum
 * length must fit the bytes that are really there, and a refused packet has to leave the receiving
 * id as it was. A fixed sample id serves as the common reference.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "LogCapture.h"
#include "OvBasePacket.h"
#include "OvMD5Calculator.h"
#include "OvMapId.h"

namespace
{
// Sixteen different values, so a byte that is lost or out of place changes the outcome of a
// comparison.
const unsigned char DIGEST[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55,
                                  0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb,
                                  0xcc, 0xdd, 0xee, 0xff};

OvMapId sampleId()
{
  return OvMapId("robot1", "maps/office.map", DIGEST, 16, 4321, 1700000000);
}

// Owns a temporary directory and the files written into it. They are deleted before the directory,
// which rmdir removes only when empty.
class MapIdTempDir
{
public:
  MapIdTempDir()
  {
    char pattern[] = "/tmp/ovmapid-XXXXXX";
    const char *made = mkdtemp(pattern);
    EXPECT_NE(nullptr, made);
    myPath = made != nullptr ? made : "";
  }
  ~MapIdTempDir()
  {
    for (const std::string &file : myFiles)
      unlink(file.c_str());
    rmdir(myPath.c_str());
  }
  std::string write(const char *name, const std::string &contents)
  {
    std::string path = myPath + "/" + name;
    FILE *file = fopen(path.c_str(), "w");
    EXPECT_NE(nullptr, file);
    if (file != nullptr)
    {
      fputs(contents.c_str(), file);
      fclose(file);
    }
    myFiles.push_back(path);
    return path;
  }
  const std::string &path() const { return myPath; }

private:
  std::string myPath;
  std::vector<std::string> myFiles;
};
} // namespace

// Names of an unset id are empty strings and not null, while a checksum that is not there is a
// null pointer in both its byte and text form.
TEST(OvMapIdTest, DefaultIdIsEmpty)
{
  OvMapId id;
  EXPECT_TRUE(id.isEmpty());
  EXPECT_STREQ("", id.getSourceName());
  EXPECT_STREQ("", id.getFileName());
  EXPECT_EQ(nullptr, id.getChecksumBytes());
  EXPECT_EQ(0u, id.getChecksumByteCount());
  EXPECT_EQ(nullptr, id.getChecksumText());
  EXPECT_EQ(0, id.getFileSize());
  EXPECT_EQ(0, id.getTimestamp());
}

TEST(OvMapIdTest, ChecksumTextIsLowerCaseHexAndFollowsTheBytes)
{
  OvMapId id = sampleId();
  EXPECT_STREQ("00112233445566778899aabbccddeeff", id.getChecksumText());
  unsigned char other[16];
  memset(other, 0xAB, sizeof(other));
  // The text was already asked for once, so this shows that setting new bytes replaces it as well.
  id.setChecksumBytes(other, sizeof(other));
  EXPECT_STREQ("abababababababababababababababab", id.getChecksumText());
  id.setChecksumBytes(nullptr, 0);
  EXPECT_EQ(nullptr, id.getChecksumText());
  EXPECT_EQ(nullptr, id.getChecksumBytes());

  // A copy rebuilds the text from its own bytes.
  OvMapId original = sampleId();
  // The result is not needed; the call makes sure the original has its text before it is copied.
  original.getChecksumText();
  OvMapId copy;
  copy = original;
  // Changing the original after the copy shows that the two do not share their bytes.
  original.setChecksumBytes(other, sizeof(other));
  EXPECT_STREQ("00112233445566778899aabbccddeeff", copy.getChecksumText());
}

TEST(OvMapIdTest, ResetAndNullNames)
{
  OvMapId id(nullptr, nullptr, DIGEST, 16, 5, 6);
  // Emptiness depends on the names alone: the checksum, size and time given here do not count.
  // Either name by itself is enough to make the id non-empty.
  EXPECT_TRUE(id.isEmpty());
  id.setFileName("f");
  EXPECT_FALSE(id.isEmpty());
  // Null clears the name, so the next check rests on the source name only.
  id.setFileName(nullptr);
  id.setSourceName("s");
  EXPECT_FALSE(id.isEmpty());
  id.reset();
  EXPECT_TRUE(id.isEmpty());
  EXPECT_EQ(nullptr, id.getChecksumBytes());
  EXPECT_EQ(0, id.getFileSize());
  EXPECT_EQ(0, id.getTimestamp());
}

// Equality covers the names and the contents. matchesFileContents leaves out the source but not
// the file name, and matchesMapName looks at nothing but the two names. Names are compared
// regardless of case, and a time stamp of -1 fits any other.
TEST(OvMapIdTest, Comparisons)
{
  unsigned char otherDigest[16];
  memcpy(otherDigest, DIGEST, 16);
  // Flips a single bit in the last byte, 0xff to 0xfe, so a comparison that stops early would miss
  // it.
  otherDigest[15] ^= 1;
  const OvMapId base = sampleId();
  struct Case
  {
    const char *what;
    OvMapId other;
    bool equal;
    bool sameContents;
    bool sameName;
  } cases[] = {
      {"identical", sampleId(), true, true, true},
      {"name case differs",
       OvMapId("ROBOT1", "MAPS/Office.MAP", DIGEST, 16, 4321, 1700000000), true, true, true},
      {"other time stamp", OvMapId("robot1", "maps/office.map", DIGEST, 16, 4321, 5), false, false, true},
      {"time stamp -1 matches any", OvMapId("robot1", "maps/office.map", DIGEST, 16, 4321, -1), true, true, true},
      {"other size", OvMapId("robot1", "maps/office.map", DIGEST, 16, 4322, 1700000000), false, false, true},
      {"other checksum", OvMapId("robot1", "maps/office.map", otherDigest, 16, 4321, 1700000000), false, false, true},
      {"checksum of another length", OvMapId("robot1", "maps/office.map", DIGEST, 8, 4321, 1700000000), false, false, true},
      {"no checksum", OvMapId("robot1", "maps/office.map", nullptr, 0, 4321, 1700000000), false, false, true},
      {"other source", OvMapId("robot2", "maps/office.map", DIGEST, 16, 4321, 1700000000), false, true, false},
      {"other file", OvMapId("robot1", "maps/lab.map", DIGEST, 16, 4321, 1700000000), false, false, false},
  };
  for (const Case &c : cases)
  {
    EXPECT_EQ(c.equal, base == c.other) << c.what;
    // Checked from both sides, because a rule such as the one for -1 must hold whichever id
    // carries the value.
    EXPECT_EQ(c.equal, c.other == base) << c.what;
    EXPECT_EQ(!c.equal, base != c.other) << c.what;
    EXPECT_EQ(c.sameContents, base.matchesFileContents(c.other)) << c.what;
    EXPECT_EQ(c.sameName, base.matchesMapName(c.other)) << c.what;
  }
  // Two ids without checksum compare equal on that point.
  EXPECT_TRUE(OvMapId("s", "f", nullptr, 0, 1, 2) == OvMapId("s", "f", nullptr, 0, 1, 2));
}

TEST(OvMapIdTest, PacketRoundTrip)
{
  struct Case
  {
    const char *what;
    OvMapId id;
  } cases[] = {
      {"full id", sampleId()},
      {"no checksum, no time stamp", OvMapId("", "plain.map", nullptr, 0, 0, -1)},
      {"empty", OvMapId()},
      {"negative time", OvMapId("src", "a b/c.map", DIGEST, 16, 1, -12345)},
  };
  for (const Case &c : cases)
  {
    OvBasePacket packet(2000);
    ASSERT_TRUE(c.id.toPacket(&packet)) << c.what;
    EXPECT_TRUE(packet.isValid());
    // Starts with other values in its fields, so a field that the reader skips is noticed.
    OvMapId read("stale", "stale", nullptr, 0, 99, 99);
    ASSERT_TRUE(OvMapId::readFromPacket(&packet, &read)) << c.what;
    EXPECT_TRUE(read == c.id) << c.what;
    EXPECT_STREQ(c.id.getSourceName(), read.getSourceName());
    EXPECT_STREQ(c.id.getFileName(), read.getFileName());
    // Needs its own check: the comparison above lets -1 match any time stamp, so it would not
    // notice a wrong one.
    EXPECT_EQ(c.id.getTimestamp(), read.getTimestamp());
    // The reader has to use up exactly what was written, or whatever follows the id in a packet
    // would be read from the wrong place.
    EXPECT_EQ(packet.getLength(), packet.getReadLength()) << c.what;
  }
}

// Pins the byte layout that both ends of a connection must share: two null-terminated names, a
// four-byte checksum length, the checksum, the size and the time. That makes 2 + 2 + 4 + 16 + 4 +
// 4 = 32 bytes here. The size 0x01020304 goes out as 04 03 02 01.
TEST(OvMapIdTest, PacketLayoutIsLittleEndianInFieldOrder)
{
  OvBasePacket packet(200);
  ASSERT_TRUE(OvMapId("r", "m", DIGEST, 16, 0x01020304, -1).toPacket(&packet));
  const unsigned char expected[] = {
      'r', 0, 'm', 0, 16, 0, 0, 0, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55,
      0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff,
      0x04, 0x03, 0x02, 0x01, 0xff, 0xff, 0xff, 0xff};
  ASSERT_EQ(sizeof(expected), packet.getLength());
  EXPECT_EQ(0, memcmp(expected, packet.getBuf(), sizeof(expected)));
}

// A receiver sees forward slashes whichever kind the sender used.
TEST(OvMapIdTest, FileNameBackslashesComeBackAsSlashes)
{
  OvBasePacket packet(200);
  ASSERT_TRUE(OvMapId("r", "maps\\sub\\x.map", nullptr, 0, 1, 2).toPacket(&packet));
  OvMapId read;
  ASSERT_TRUE(OvMapId::readFromPacket(&packet, &read));
  EXPECT_STREQ("maps/sub/x.map", read.getFileName());
}

TEST(OvMapIdTest, NullArgumentsRefused)
{
  OvBasePacket packet(100);
  OvMapId id = sampleId();
  EXPECT_FALSE(id.toPacket(nullptr));
  EXPECT_FALSE(OvMapId::readFromPacket(nullptr, &id));
  // Filled properly first, so that the null target is the one reason left for the refusal below.
  ASSERT_TRUE(id.toPacket(&packet));
  EXPECT_FALSE(OvMapId::readFromPacket(&packet, nullptr));
}

// Writes the fields by hand, because toPacket would not produce these lengths from a proper id.
// Size and time take 8 bytes after the checksum, so a length of 16 needs 24 more bytes: 16 + 8 is
// accepted and 16 alone is not.
TEST(OvMapIdTest, PeerChecksumLengthMustBeNoneOrDigestWithinPacket)
{
  struct Case
  {
    const char *what;
    // Unsigned, like the field in the packet. The largest value must be refused before it is used
    // as a byte count.
    std::uint32_t length;
    int bytesAfter; // bytes that follow the length field
    bool accepted;
  } cases[] = {
      {"none", 0, 8, true},
      {"digest", 16, 16 + 8, true},
      {"digest fills the rest, size and time missing", 16, 16, false},
      {"short", 5, 5 + 8, false},
      {"one too many", 17, 17 + 8, false},
      {"huge", 0xFFFFFFFFu, 64, false},
      {"digest beyond the packet", 16, 10, false},
  };
  for (const Case &c : cases)
  {
    OvBasePacket packet(500);
    packet.strToBuf("robot");
    packet.strToBuf("a.map");
    packet.uByte4ToBuf(c.length);
    for (int i = 0; i < c.bytesAfter; i++)
      packet.uByteToBuf(static_cast<std::uint8_t>(i));

    const OvMapId before("keep", "keep.map", DIGEST, 16, 7, 8);
    OvMapId read = before;
    LogCapture capture(OvLog::Normal);
    EXPECT_EQ(c.accepted, OvMapId::readFromPacket(&packet, &read)) << c.what;
    if (!c.accepted)
    {
      // Nothing may be stored until the whole id has been read, or a refused packet would leave a
      // half-changed one.
      EXPECT_TRUE(read == before) << c.what << ": out changed";
      EXPECT_TRUE(capture.contains("OvMapId::readFromPacket")) << c.what;
    }
    else
    {
      EXPECT_EQ(c.length, read.getChecksumByteCount()) << c.what;
      EXPECT_STREQ("a.map", read.getFileName());
    }
  }
}

TEST(OvMapIdTest, PacketCutShortIsRefused)
{
  // Every cut of a whole id, from the empty packet to one byte short of the
  // end: none may pass for an id whose missing fields read as zero.
  const OvMapId ids[] = {sampleId(), OvMapId("", "plain.map", nullptr, 0, 0, -1)};
  for (const OvMapId &id : ids)
  {
    OvBasePacket whole(2000);
    ASSERT_TRUE(id.toPacket(&whole));
    // The bound includes the full length, so the last round proves that the same bytes are
    // accepted when none is missing.
    for (int length = 0; length <= whole.getLength(); length++)
    {
      OvBasePacket packet(2000);
      // Copies the first bytes of the good packet, which puts the cut inside a name, a number or
      // the checksum in turn.
      packet.dataToBuf(whole.getBuf(), length);
      const OvMapId before("keep", "keep.map", DIGEST, 16, 7, 8);
      OvMapId read = before;
      LogCapture capture(OvLog::Normal);
      const bool isWhole = (length == whole.getLength());
      EXPECT_EQ(isWhole, OvMapId::readFromPacket(&packet, &read))
          << id.getFileName() << " cut to " << length << " bytes";
      if (isWhole)
        EXPECT_TRUE(read == id);
      else
        EXPECT_TRUE(read == before) << "cut to " << length << ": out changed";
    }
  }
}

TEST(OvMapIdTest, PacketFooterIsNotCountedAsChecksumRoom)
{
  // A 16-byte footer (for instance the packet's own checksum) follows the
  // data; a digest announced in place of the missing bytes must not eat it.
  OvBasePacket packet(500, 0, nullptr, 16);
  packet.strToBuf("r");
  packet.strToBuf("m");
  // Announces a full digest although the data ends right here.
  packet.uByte4ToBuf(16);
  for (int i = 0; i < 16; i++)
    packet.uByteToBuf(0); // footer bytes only
  OvMapId read;
  EXPECT_FALSE(OvMapId::readFromPacket(&packet, &read));
}

TEST(OvMapIdTest, CreateFromFile)
{
  MapIdTempDir dir;
  const std::string contents = "2D-Map\nDATA\n1 2\n";
  std::string path = dir.write("map.map", contents);

  // The source name is kept by create, since a file does not tell where it came from; the other
  // fields are replaced.
  OvMapId id("source kept", "old", nullptr, 0, 0, 0);
  ASSERT_TRUE(OvMapId::create(path.c_str(), &id));
  EXPECT_STREQ("source kept", id.getSourceName());
  EXPECT_STREQ(path.c_str(), id.getFileName());
  // The text has 7 + 5 + 4 = 16 bytes, counting the line ends.
  EXPECT_EQ(static_cast<int>(contents.size()), id.getFileSize());

  struct stat st;
  ASSERT_EQ(0, stat(path.c_str(), &st));
  EXPECT_EQ(st.st_mtime, id.getTimestamp());

  OvMD5Calculator md5;
  // append takes a C string, which covers the whole contents because they hold no null byte. The
  // checksum is taken over the raw text, line ends included.
  md5.append(contents.c_str());
  ASSERT_EQ(16u, id.getChecksumByteCount());
  EXPECT_EQ(0, memcmp(md5.getDigest(), id.getChecksumBytes(), 16));
}

// The return value and the id tell different things. A missing file returns false and an empty or
// null name returns true, but the id is emptied in both cases. Only a null target leaves nothing
// to empty.
TEST(OvMapIdTest, CreateFailures)
{
  MapIdTempDir dir;
  std::string missing = dir.path() + "/none.map";
  OvMapId id = sampleId();
  {
    LogCapture capture(OvLog::Normal);
    EXPECT_FALSE(OvMapId::create(missing.c_str(), &id));
    EXPECT_TRUE(capture.contains("Map file " + missing + " not not found"));
  }
  EXPECT_TRUE(id.isEmpty());
  EXPECT_EQ(nullptr, id.getChecksumBytes());

  // Filled again before each call, otherwise an id left empty by the previous step would pass the
  // check.
  id = sampleId();
  {
    LogCapture capture(OvLog::Verbose);
    EXPECT_TRUE(OvMapId::create("", &id));
    EXPECT_TRUE(capture.contains("Returning null map ID for null file name"));
  }
  EXPECT_TRUE(id.isEmpty());
  id = sampleId();
  EXPECT_TRUE(OvMapId::create(nullptr, &id));
  EXPECT_TRUE(id.isEmpty());

  LogCapture capture(OvLog::Normal);
  EXPECT_FALSE(OvMapId::create("x", nullptr));
  EXPECT_TRUE(capture.contains("Cannot create null map ID"));
}

TEST(OvMapIdTest, LogLine)
{
  LogCapture capture(OvLog::Normal);
  OvMapId("robot1", "office.map", DIGEST, 16, 12, -1).log("Prefix");
  // A null prefix adds no blank in front, an empty source name drops the word "source", and a
  // missing checksum is shown as empty quotes.
  OvMapId("", "office.map", nullptr, 0, 3, -1).log(nullptr);
  std::vector<std::string> lines = capture.lines();
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("Prefix map office.map source robot1 checksum = "
            "\"00112233445566778899aabbccddeeff\" size = 12  time = NULL",
            lines[0]);
  EXPECT_EQ("map office.map  checksum = \"\" size = 3  time = NULL", lines[1]);

  // Time stamp 0 is a real time (the epoch in local time), not "NULL".
  capture.clear();
  // Unlike null, an empty prefix still brings its separating blank, so the expected line starts
  // with a space.
  OvMapId().log("");
  time_t zero = 0;
  struct tm tmZero;
  ASSERT_NE(nullptr, localtime_r(&zero, &tmZero));
  char expectedTime[500];
  // The expected time is computed, since the text of "%c" depends on the locale and the hour on
  // the local time zone.
  strftime(expectedTime, sizeof(expectedTime), "%c", &tmZero);
  ASSERT_EQ(1u, capture.lines().size());
  EXPECT_EQ(std::string(" map   checksum = \"\" size = 0  time = ") + expectedTime,
            capture.lines()[0]);
}
