// Reading and writing map files through OvMapSimple.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "MapSimpleTestSupport.h"
#include "OvMapId.h"
#include "OvMapObject.h"
#include "OvMapSimple.h"

using namespace mapsimple_test;

namespace {

// Gives each test its own temporary directory and the helpers to put a map file there, read back a
// map's text and spot files a write left behind. Tests pass the directory to OvMapSimple as its
// base directory, so a bare name such as "in.map" means the same file to the map and to the
// helpers. Most checks then compare three views of one map: the object, the text it writes and the
// bytes on disk.
class OvMapSimpleFileTest : public ::testing::Test
{
protected:
  // A fatal failure in SetUp keeps googletest from running the test body, so no test goes on
  // without its directory.
  void SetUp() override { ASSERT_TRUE(myDir.ok()); }

  // The check is an EXPECT because the ASSERT macros return without a value and cannot be used in
  // a function that returns a string.
  std::string writeMap(const std::string &name, const std::string &text)
  {
    std::string path = myDir.file(name);
    EXPECT_TRUE(writeFileText(path, text));
    return path;
  }

  // The map's lock is held over the whole of writeToFunctor, so the text comes from one state of
  // the map.
  static std::string mapText(OvMapSimple &map)
  {
    TextSink sink;
    map.lock();
    map.writeToFunctor(&sink, "\n");
    map.unlock();
    return sink.myText;
  }

  /// Names in the directory that look like leftovers of a write.
  std::vector<std::string> leftovers() const
  {
    // The prefix is that of the temporary names, "OvMap.<pid>.<number>", so the tests' own files
    // such as "in.map" are not counted. A name shorter than six characters just compares unequal.
    std::vector<std::string> found;
    for (const std::string &name : myDir.entries())
      if (name.compare(0, 6, "OvMap.") == 0)
        found.push_back(name);
    return found;
  }

  TempDir myDir;
};

/// Lets the tests reach the file mover.
class MoveProbe : public OvMapSimple
{
public:
  using OvMapSimple::moveFile;
};

/// Lowers the file size limit for its lifetime; writes past it fail with
/// EFBIG instead of raising SIGXFSZ.
class FileSizeLimit
{
public:
  // Both settings belong to the whole process, so any other file written while this object lives
  // falls under the same limit. Keep its scope to the one write that should fail.
  explicit FileSizeLimit(rlim_t bytes)
  {
    getrlimit(RLIMIT_FSIZE, &myOld);
    // Ignored before the limit drops, because the default action of SIGXFSZ ends the process.
    myOldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = myOld;
    // Only the soft limit changes. The hard limit keeps its old value, which lets the destructor
    // raise the soft one again without special rights.
    limit.rlim_cur = bytes;
    myIsSet = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit()
  {
    // The limit goes back first. With the order reversed there would be a moment when the low
    // limit is in force and the signal could end the process.
    setrlimit(RLIMIT_FSIZE, &myOld);
    signal(SIGXFSZ, myOldHandler);
  }
  bool isSet() const { return myIsSet; }

private:
  struct rlimit myOld;
  sighandler_t myOldHandler;
  // Stays false when setrlimit fails. Tests assert isSet() first, since without the limit the
  // write would succeed and the test would fail for the wrong reason.
  bool myIsSet = false;
};

// --- Round trip -------------------------------------------------------------

TEST_F(OvMapSimpleFileTest, FullMapReadsIntoPartsAndWritesBackByteIdentical)
{
  std::string source = writeMap("in.map", fullMapText());
  OvMapSimple map(myDir.path().c_str());

  unsigned char readDigest[16];
  // Filled beforehand so that the empty string expected below proves a good read clears the
  // buffer.
  char error[256] = "stale";
  ASSERT_TRUE(map.readFile("in.map", error, sizeof(error), readDigest,
                           sizeof(readDigest)));
  EXPECT_STREQ("", error);
  EXPECT_STREQ("in.map", map.getFileName());

  // The parts hold what the file said.
  std::list<std::string> types = map.getScanTypes();
  // List equality also checks the order of the scan types.
  EXPECT_EQ((std::list<std::string>{"SickLaser", "Sonar"}), types);
  EXPECT_STREQ("2D-Map-Ex2", map.getMapCategory());
  ASSERT_NE(nullptr, map.getPoints("SickLaser"));
  EXPECT_EQ(3u, map.getPoints("SickLaser")->size());
  EXPECT_EQ(2u, map.getLines("SickLaser")->size());
  // The file's type is "Sonar"; the lower-case lookup shows that scan types are matched without
  // regard to case.
  EXPECT_EQ(2u, map.getPoints("sonar")->size());
  EXPECT_EQ(0u, map.getLines("Sonar")->size());
  EXPECT_EQ(100, map.getResolution("SickLaser"));
  EXPECT_EQ(5, map.getNumPoints(nullptr)); // the summary of both scans
  EXPECT_TRUE(map.hasOriginLatLongAlt());
  EXPECT_DOUBLE_EQ(12.5, map.getOriginAltitude());
  ASSERT_NE(nullptr, map.getMapInfo());
  EXPECT_EQ(2u, map.getMapInfo()->size());
  EXPECT_EQ(1u, map.getInfo("TaskInfo:")->size());
  EXPECT_EQ(1u, map.getInactiveInfo()->getInfo("RouteInfo:")->size());
  EXPECT_EQ(1u, map.getInactiveObjects()->getMapObjects()->size());
  EXPECT_EQ(2u, map.getRemainderList()->size());
  OvMapObject *goal = map.findFirstMapObject("Goal1", "Goal");
  ASSERT_NE(nullptr, goal);
  EXPECT_STREQ("front door", goal->getDescription());
  EXPECT_TRUE(map.isPointsSectionStarted());
  EXPECT_TRUE(map.isLinesSectionStarted());

  unsigned char writeDigest[16];
  ASSERT_TRUE(map.writeFile("out.map", false, writeDigest, sizeof(writeDigest)));
  EXPECT_EQ(fullMapText(), readFileText(myDir.file("out.map")));

  // One digest for the text read, the text written and the bytes on disk.
  std::string fileDigest = fileMd5(source);
  EXPECT_EQ(fileDigest, hex(readDigest, 16));
  EXPECT_EQ(fileDigest, hex(writeDigest, 16));
  EXPECT_EQ(fileDigest, fileMd5(myDir.file("out.map")));
  unsigned char calculated[16];
  ASSERT_TRUE(map.calculateChecksum(calculated, sizeof(calculated)));
  EXPECT_EQ(fileDigest, hex(calculated, 16));

  // The map id describes the file written.
  OvMapId id;
  ASSERT_TRUE(map.getMapId(&id));
  EXPECT_EQ(fileDigest, id.getChecksumText());
  EXPECT_EQ(static_cast<int>(fullMapText().size()), id.getFileSize());
  EXPECT_EQ(map.getReadFileStat().st_mtime, id.getTimestamp());
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(OvMapSimpleFileTest, ReadingTwiceGivesTheSameMapAndText)
{
  writeMap("in.map", fullMapText());
  OvMapSimple map(myDir.path().c_str());
  ASSERT_TRUE(map.readFile("in.map"));
  // Taken before the second read. If that read added to the old content instead of replacing it,
  // the points would appear twice and the two texts would differ.
  std::string first = mapText(map);
  ASSERT_TRUE(map.readFile("in.map"));
  EXPECT_EQ(first, mapText(map));
  EXPECT_EQ(fullMapText(), first);
}

TEST_F(OvMapSimpleFileTest, SimpleMapRoundTripsAndMarkersMatchWithoutCase)
{
  // Lower-case markers and "\r\n" line ends still switch sections; the map
  // is written back in its own form.
  writeMap("in.map",
           "2d-map\r\n"
           "Resolution: 20\r\n"
           "lines\r\n"
           "1 2 3 4\r\n"
           "data\r\n"
           "5 6\r\n"
           "-7 -8\r\n");
  OvMapSimple map(myDir.path().c_str());
  ASSERT_TRUE(map.readFile("in.map"));
  EXPECT_STREQ("2D-Map", map.getMapCategory());
  EXPECT_EQ(2u, map.getPoints()->size());
  EXPECT_EQ(1u, map.getLines()->size());
  // There are no MinPos, MaxPos or NumPoints lines, as the source had none: reading data lines
  // does not create them. A map filled through setPoints does write them, as the concurrent
  // writers test shows.
  EXPECT_EQ("2D-Map\nResolution: 20\nLINES\n1 2 3 4\nDATA\n5 6\n-7 -8\n",
            mapText(map));
}

TEST_F(OvMapSimpleFileTest, LargeMapSurvivesAWriteReadWriteCycle)
{
  // Large enough that the data arrive in several blocks, with lines cut at
  // the block ends.
  OvMapSimple source(myDir.path().c_str());
  // All coordinates are whole numbers, so writing them as integers loses nothing and the second
  // file can match the first.
  std::vector<OvPose> points;
  for (int i = 0; i < 40000; i++)
    points.push_back(OvPose(i * 7 - 123456, 98765 - i * 3));
  std::vector<OvLineSegment> lines;
  for (int i = 0; i < 5000; i++)
    lines.push_back(OvLineSegment(i, -i, i + 1000, -i - 1000));
  source.setPoints(&points);
  source.setLines(&lines);
  ASSERT_TRUE(source.writeFile("first.map"));
  std::string first = readFileText(myDir.file("first.map"));
  // Makes sure the text is really big enough for the block handling this test is about.
  ASSERT_GT(first.size(), 600000u);

  OvMapSimple copy(myDir.path().c_str());
  unsigned char digest[16];
  ASSERT_TRUE(copy.readFile("first.map", nullptr, 0, digest, sizeof(digest)));
  EXPECT_EQ(fileMd5(myDir.file("first.map")), hex(digest, 16));
  EXPECT_EQ(40000u, copy.getPoints()->size());
  EXPECT_EQ(5000u, copy.getLines()->size());
  ASSERT_TRUE(copy.writeFile("second.map"));
  // Compared inside EXPECT_TRUE so that a mismatch does not print two texts of over 600000
  // characters.
  EXPECT_TRUE(first == readFileText(myDir.file("second.map")));
}

TEST_F(OvMapSimpleFileTest, LargeGeneratedMapWritesThePrintfFormBytes)
{
  // The data lines of a written map, byte for byte, against the printf forms
  // the map file has always used: "%li" of each value cut to a whole number
  // while every bound of the section fits an int, "%.0f" otherwise (here for
  // the points only). The file, the line writer's text and both digests
  // agree.
  struct Case
  {
    const char *name;
    double farValue; // one extra point, inside or outside the int range
  };
  // The first value tells cutting from rounding: -2147483000.75 is cut to -2147483000, while
  // "%.0f" would give -2147483001. The second, 5e9, is past the largest int, 2147483647, and so
  // moves the points section to the rounded form.
  const Case cases[] = {{"wholeNumberForm", -2147483000.75}, {"roundedForm", 5e9}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    OvMapSimple map(myDir.path().c_str());
    std::vector<OvPose> points;
    std::vector<OvLineSegment> lines;
    // A fixed seed gives the same numbers on every run. The unsigned multiplication wraps around
    // by definition, so the sequence involves no overflow error.
    unsigned int seed = 977;
    auto next = [&seed]() {
      seed = seed * 1103515245u + 12345u;
      // The remainder runs from 0 to 4000000, so the result runs from -500000 to 500000 in steps
      // of 0.25. The fractions matter: -1.75 is cut to -1 but rounded to -2, so using the wrong
      // form shows up in the text.
      return static_cast<double>(static_cast<int>(seed % 4000001u) - 2000000) / 4.0;
    };
    for (int i = 0; i < 120000; i++)
      points.push_back(OvPose(next(), next()));
    // The y value lies inside the int range in both cases, which leaves farValue alone to decide
    // the form.
    points.push_back(OvPose(c.farValue, 2147483000.5));
    for (int i = 0; i < 30000; i++)
      lines.push_back(OvLineSegment(next(), next(), next(), next()));
    map.setPoints(&points);
    map.setLines(&lines);
    unsigned char digest[16];
    ASSERT_TRUE(map.writeFile("large.map", false, digest, sizeof(digest)));
    const std::string file = readFileText(myDir.file("large.map"));

    std::string data = "LINES\n";
    char line[200];
    // True for -2147483000.75 and false for 5e9. It applies to the points only; the line ends stay
    // within 500000 of zero, so the LINES section is expected in whole numbers in both cases.
    const bool isWhole = c.farValue > -2147483648.0 && c.farValue < 2147483647.0;
    // The expected text is built from what the map holds, not from the generated vectors. It
    // therefore does not depend on the order in which the compiler evaluates the next() calls in
    // one argument list, nor on how the map arranges its data.
    for (const OvLineSegment &l : *map.getLines())
    {
      snprintf(line, sizeof(line), "%li %li %li %li\n", static_cast<long>(l.getX1()),
               static_cast<long>(l.getY1()), static_cast<long>(l.getX2()), static_cast<long>(l.getY2()));
      data += line;
    }
    data += "DATA\n";
    for (const OvPose &p : *map.getPoints())
    {
      if (isWhole)
        snprintf(line, sizeof(line), "%li %li\n", static_cast<long>(p.getX()), static_cast<long>(p.getY()));
      else
        snprintf(line, sizeof(line), "%.0f %.0f\n", p.getX(), p.getY());
      data += line;
    }
    // Must hold before the subtractions below, which are unsigned and would wrap to a huge offset
    // if the file were the shorter one.
    ASSERT_GT(file.size(), data.size());
    EXPECT_TRUE(file.compare(file.size() - data.size(), data.size(), data) == 0);
    // The first LINES marker has to sit exactly where the expected data begin, so nothing extra
    // can hide between the header and the data. The 1 steps over the line end that the search
    // string starts with.
    EXPECT_EQ(file.size() - data.size(), file.find("\nLINES\n") + 1);
    EXPECT_TRUE(file == mapText(map));
    EXPECT_EQ(hex(digest, 16), fileMd5(myDir.file("large.map")));
    unsigned char checksum[16];
    ASSERT_TRUE(map.calculateChecksum(checksum, sizeof(checksum)));
    EXPECT_EQ(hex(checksum, 16), hex(digest, 16));
  }
}

TEST_F(OvMapSimpleFileTest, OverlongDataLineArrivesInLineBufferSizedParts)
{
  // A data line longer than the line buffer is taken in parts of at most
  // 9999 characters: the first part is the point, the rest a bad line.
  std::string text = "2D-Map\nDATA\n1 2" + std::string(12000, ' ') + "\n3 4\n";
  writeMap("long.map", text);
  OvMapSimple map(myDir.path().c_str());
  LogCapture capture(OvLog::Normal);
  unsigned char digest[16];
  ASSERT_TRUE(map.readFile("long.map", nullptr, 0, digest, sizeof(digest)));
  ASSERT_EQ(2u, map.getPoints()->size());
  EXPECT_EQ(1u, capture.count("error parsing x"));
  // The digest covers the bytes of the file, including those of the part that was refused.
  EXPECT_EQ(fileMd5(myDir.file("long.map")), hex(digest, 16));
}

TEST_F(OvMapSimpleFileTest, EmptyMapWritesCategoryResolutionAndDataMarker)
{
  OvMapSimple map(myDir.path().c_str());
  ASSERT_TRUE(map.writeFile("empty.map"));
  // The DATA marker is written even without points, and the reader needs it: a file with no data
  // section is refused.
  EXPECT_EQ("2D-Map\nResolution: 0\nDATA\n", readFileText(myDir.file("empty.map")));
}

TEST_F(OvMapSimpleFileTest, BadDataLinesAreSkippedAndTheReadGoesOn)
{
  // Refused here are a line segment with three numbers, a word, a point with a leading blank and
  // one with a fraction. The closing "9 10" has no line end and does not become a point either,
  // which leaves two.
  writeMap("in.map", "2D-Map\nLINES\n1 2 3\n5 6 7 8\nDATA\n1 2\njunk\n 3 4\n"
                     "5.5 6\n7 8\n9 10");
  OvMapSimple map(myDir.path().c_str());
  LogCapture capture(OvLog::Normal);
  ASSERT_TRUE(map.readFile("in.map"));
  EXPECT_EQ(1u, map.getLines()->size());
  EXPECT_EQ(2u, map.getPoints()->size()); // "1 2" and "7 8"
  EXPECT_EQ(1u, capture.count("OvMapSimple::readFile() error reading line data"));
  EXPECT_TRUE(capture.contains("error parsing x"));
}

// The first section marker ends the header for good. "MinPos: 0 0" is then tried as a point,
// logged and skipped, and the read still succeeds with one point.
TEST_F(OvMapSimpleFileTest, HeaderLineAfterTheFirstMarkerIsADataLine)
{
  writeMap("in.map", "2D-Map\nDATA\n1 2\nMinPos: 0 0\n");
  OvMapSimple map(myDir.path().c_str());
  LogCapture capture(OvLog::Normal);
  ASSERT_TRUE(map.readFile("in.map"));
  EXPECT_EQ(1u, map.getPoints()->size());
  EXPECT_TRUE(capture.contains("error parsing x"));
}

// --- Bad input ---------------------------------------------------------------

struct BadMapCase
{
  const char *name;
  const char *text;
  const char *errorText; // expected in the error buffer (name substituted)
  const char *logText;   // expected among the log lines, or null
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadMapCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const BadMapCase &c, std::ostream *os) { *os << c.name; }

class OvMapSimpleBadInputTest
  : public OvMapSimpleFileTest,
    public ::testing::WithParamInterface<BadMapCase>
{
};

TEST_P(OvMapSimpleBadInputTest, RefusedWithTheErrorTextAndSaysTheMapIsPartial)
{
  const BadMapCase &c = GetParam();
  writeMap("bad.map", c.text);
  OvMapSimple map(myDir.path().c_str());
  // The earlier content is gone either way: the read empties the map first.
  std::vector<OvPose> points{OvPose(1, 1), OvPose(2, 2)};
  map.setPoints(&points);

  LogCapture capture(OvLog::Normal);
  char error[512];
  EXPECT_FALSE(map.readFile("bad.map", error, sizeof(error)));
  std::string expected = c.errorText;
  // Puts the file name where the expected text has its "%s". Only the first one is replaced, so an
  // entry may hold one at most.
  size_t at = expected.find("%s");
  if (at != std::string::npos)
    expected.replace(at, 2, "bad.map");
  // A substring search, so an entry need only give the telling part of the message.
  EXPECT_NE(std::string::npos, std::string(error).find(expected))
      << "error buffer: " << error;
  if (c.logText != nullptr)
  {
    EXPECT_TRUE(capture.contains(c.logText)) << capture.text();
  }
  EXPECT_TRUE(capture.contains("not read completely")) << capture.text();
  // A failed read never takes the name.
  EXPECT_STREQ("", map.getFileName());
}

// Two kinds of failure are told apart: a header line that cannot be parsed gives "not a valid
// map", and a missing or unmatched marker gives "has no data section". In CountOutOfRange,
// 99999999999 does not fit an int. In the last two entries the sources are A and B, so a plain
// DATA marker belongs to no scan; the last one fails although its A_DATA section came first. A
// null logText means no extra log line is checked.
const BadMapCase kBadMaps[] = {
    {"NoCategory", "MinPos: 0 0\nDATA\n1 2\n",
     "Map invalid, '%s' was not a map file",
     "Could not load map file 'bad.map' it was not a recognized map format"},
    {"EmptyFile", "", "Map invalid, '%s' was not a map file", nullptr},
    {"NoDataSection", "2D-Map\nMinPos: 0 0\nMaxPos: 10 10\n",
     "Map invalid: '%s' has no data section", nullptr},
    {"TruncatedHeader", "2D-Map\nMinPos: 0 0\nMaxPos: 10",
     "Map invalid: '%s' not a valid map", "Could not load map file 'bad.map'"},
    {"FractionalBound", "2D-Map\nMinPos: 1.5 2\nDATA\n",
     "Map invalid: '%s' not a valid map", "Could not load map file 'bad.map'"},
    {"CountNotANumber", "2D-Map\nNumPoints: many\nDATA\n",
     "Map invalid: '%s' not a valid map", "Could not load map file 'bad.map'"},
    {"CountOutOfRange", "2D-Map\nNumPoints: 99999999999\nDATA\n",
     "Map invalid: '%s' not a valid map", "Could not load map file 'bad.map'"},
    {"ResolutionTwoNumbers", "2D-Map\nResolution: 1 2\nDATA\n",
     "Map invalid: '%s' not a valid map", "Could not load map file 'bad.map'"},
    {"SortedNotABoolean", "2D-Map\nPointsAreSorted: maybe\nDATA\n",
     "Map invalid: '%s' not a valid map", "Could not load map file 'bad.map'"},
    {"SourcesWithoutTypes", "2D-Map-Ex\nSources:\nDATA\n",
     "Map invalid: '%s' not a valid map",
     "OvMapSimple::handleSources() at least one source must be specified"},
    {"OriginTwoNumbers", "2D-Map\nOriginLatLongAlt: 1 2\nDATA\n",
     "Map invalid: '%s' not a valid map", "Could not load map file 'bad.map'"},
    {"ShortObjectLine", "2D-Map\nVivaz: Goal 1 2 3 \"d\" ICON\nDATA\n",
     "Map invalid: '%s' not a valid map", "insufficient arguments"},
    {"FirstMarkerWithoutScan", "2D-Map-Ex\nSources: A B\nDATA\n1 2\n",
     "Map invalid: '%s' has no data section", nullptr},
    {"MarkerOfDroppedScan", "2D-Map-Ex\nSources: A B\nA_DATA\n1 2\nDATA\n3 4\n",
     "Map invalid: '%s' has no data section",
     "OvMapSimple::readFile() cannot find scan for data tag DATA (is line = 0)"},
};

INSTANTIATE_TEST_SUITE_P(Cases, OvMapSimpleBadInputTest,
                         ::testing::ValuesIn(kBadMaps),
                         [](const ::testing::TestParamInfo<BadMapCase> &info) {
                           // Becomes part of the test name, so entry names must be unique and made
                           // of letters, digits or underscores; googletest rejects blanks and
                           // punctuation.
                           return std::string(info.param.name);
                         });

TEST_F(OvMapSimpleFileTest, MissingFileEmptiesTheMapAndSaysSo)
{
  OvMapSimple map(myDir.path().c_str());
  std::vector<OvPose> points{OvPose(1, 1)};
  map.setPoints(&points);
  LogCapture capture(OvLog::Normal);
  char error[256];
  EXPECT_FALSE(map.readFile("missing.map", error, sizeof(error)));
  // The caller's buffer gets the name as it was passed in, while the log line checked next has the
  // full path.
  EXPECT_STREQ("Map invalid: cannot open file 'missing.map'", error);
  EXPECT_TRUE(capture.contains("Cannot open file '" + myDir.file("missing.map") + "'"));
  EXPECT_TRUE(capture.contains("not read; the map was emptied"));
  EXPECT_EQ(0u, map.getPoints()->size());
}

TEST_F(OvMapSimpleFileTest, SmallErrorBufferIsCutAndTerminated)
{
  writeMap("bad.map", "no category here\n");
  OvMapSimple map(myDir.path().c_str());
  char error[8];
  // Leaves the buffer without a terminator, so strlen can give 7 only if the read wrote the zero
  // itself. Seven characters and the zero fill all eight bytes.
  memset(error, 'x', sizeof(error));
  EXPECT_FALSE(map.readFile("bad.map", error, sizeof(error)));
  EXPECT_EQ(7u, strlen(error));
}

TEST_F(OvMapSimpleFileTest, FailedReadAfterGoodOneIsNotTakenForSuccess)
{
  // A data tag met by the first read must not make the second one look as
  // though it reached its data.
  writeMap("good.map", "2D-Map\nDATA\n1 2\n");
  writeMap("bad.map", "2D-Map\nMinPos: 0 0\n");
  OvMapSimple map(myDir.path().c_str());
  ASSERT_TRUE(map.readFile("good.map"));
  EXPECT_FALSE(map.readFile("bad.map"));
  // The name is that of the last good read, so after a failure it does not describe what the map
  // now holds.
  EXPECT_STREQ("good.map", map.getFileName());
}

// --- Writing -----------------------------------------------------------------

TEST_F(OvMapSimpleFileTest, FailingWriteLeavesTheOldFileAndNoTemporary)
{
  std::string target = writeMap("keep.map", "2D-Map\nDATA\n1 2\n");
  std::string before = readFileText(target);

  OvMapSimple map(myDir.path().c_str(), myDir.path().c_str());
  std::vector<OvPose> points;
  // Each data line takes at least four bytes, as in "0 0\n", so the text is at least 80000 bytes
  // and must run into the 4096 byte limit.
  for (int i = 0; i < 20000; i++)
    points.push_back(OvPose(i, -i));
  map.setPoints(&points);
  CountingFunctor pre, post;
  map.addPreWriteFileCB(&pre);
  map.addPostWriteFileCB(&post);

  LogCapture capture(OvLog::Normal);
  unsigned char digest[16] = {0};
  {
    // The inner block ends the limit right after the failing write, so the second write further
    // down can succeed.
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.isSet());
    EXPECT_FALSE(map.writeFile("keep.map", false, digest, sizeof(digest)));
  }
  EXPECT_TRUE(capture.contains("Error saving map file keep.map.  Temp file "
                               "cannot be written."))
      << capture.text();
  EXPECT_EQ(before, readFileText(target));
  EXPECT_TRUE(leftovers().empty());
  // The pre-write callback has already run when the write fails, but no post-write callback
  // follows. Code that pairs the two cannot count on the second.
  EXPECT_EQ(1, pre.myCount);
  EXPECT_EQ(0, post.myCount);
  EXPECT_STREQ("", map.getFileName());
  // The buffer was zeroed before the call, so any part of a digest stored by the failed write
  // would show.
  EXPECT_EQ(std::string(32, '0'), hex(digest, 16));

  // The map is still usable: its checksum and a later write work normally.
  unsigned char calculated[16];
  EXPECT_TRUE(map.calculateChecksum(calculated, sizeof(calculated)));
  unsigned char written[16];
  ASSERT_TRUE(map.writeFile("keep.map", false, written, sizeof(written)));
  EXPECT_EQ(hex(calculated, 16), hex(written, 16));
  EXPECT_EQ(hex(written, 16), fileMd5(target));
  EXPECT_EQ(1, post.myCount);
}

TEST_F(OvMapSimpleFileTest, RenameFailureKeepsTargetAndRunsNoPostCallback)
{
  // A directory where the file should go cannot be replaced by it.
  std::string target = myDir.file("taken");
  ASSERT_EQ(0, mkdir(target.c_str(), 0755));
  ASSERT_TRUE(writeFileText(target + "/inside", "x"));

  // This temporary directory is not used: the temporary file is made beside the target, so the
  // write gets as far as the move, which is the step under test.
  OvMapSimple map(myDir.path().c_str(), "/somewhere/else");
  CountingFunctor post;
  map.addPostWriteFileCB(&post);
  LogCapture capture(OvLog::Normal);
  EXPECT_FALSE(map.writeFile("taken"));
  EXPECT_TRUE(capture.contains("Error saving map file taken.  Temp file cannot "
                               "be moved."))
      << capture.text();
  EXPECT_EQ(0, post.myCount);
  // The directory in the way must keep its content.
  EXPECT_EQ("x", readFileText(target + "/inside"));
  EXPECT_TRUE(leftovers().empty());

  unsigned char digest[16];
  EXPECT_TRUE(map.calculateChecksum(digest, sizeof(digest)));
}

TEST_F(OvMapSimpleFileTest, UncreatableFileRunsPostCallbacksAndFails)
{
  OvMapSimple map(myDir.path().c_str());
  CountingFunctor post;
  map.addPostWriteFileCB(&post);
  LogCapture capture(OvLog::Normal);
  EXPECT_FALSE(map.writeFile("no/such/dir/x.map"));
  EXPECT_TRUE(capture.contains("OvMap: Cannot open file '" +
                               myDir.file("no/such/dir/x.map") +
                               "' for writing"));
  // Unlike a failed temporary write or move, a file that cannot be opened does run the post-write
  // callbacks. A callback therefore must not take its call as proof that a file was saved.
  EXPECT_EQ(1, post.myCount);
}

TEST_F(OvMapSimpleFileTest, EmptyFileNameOpensNothing)
{
  OvMapSimple map(myDir.path().c_str());
  LogCapture capture(OvLog::Terse);
  char error[128];
  EXPECT_FALSE(map.readFile(nullptr, error, sizeof(error)));
  EXPECT_STREQ("Map invalid: cannot open file ''", error);
  EXPECT_FALSE(map.readFile(""));
  EXPECT_FALSE(map.writeFile(""));
  EXPECT_FALSE(map.writeFile(nullptr));
  // One message for the empty name and one for the null pointer, which is reported as an empty
  // name too.
  EXPECT_EQ(2u, capture.count("OvMap: Cannot open file '' for writing"));
  EXPECT_TRUE(myDir.entries().empty());
}

TEST_F(OvMapSimpleFileTest, TemporaryFileIsNamedAfterProcessAndCounter)
{
  OvMapSimple map(myDir.path().c_str(), "/unused/tmp");
  // The constructor's path had no closing slash; the map adds it for the temporary directory.
  EXPECT_STREQ("/unused/tmp/", map.getTempDirectory());
  LogCapture capture(OvLog::Normal);
  ASSERT_TRUE(map.writeFile("a.map"));
  ASSERT_TRUE(map.writeFile("a.map"));

  // The two writes used consecutive numbers of the process-wide counter,
  // each file made beside the target.
  std::vector<int> numbers;
  // Built from the base directory and not from "/unused/tmp", so a match also proves where the
  // temporary file was made.
  std::string prefix = "Writing map a.map to temp file " + myDir.path() +
                       "/OvMap." + std::to_string(getpid()) + ".";
  for (const std::string &line : capture.lines())
    if (line.compare(0, prefix.size(), prefix) == 0)
      numbers.push_back(atoi(line.c_str() + prefix.size()));
  ASSERT_EQ(2u, numbers.size()) << capture.text();
  // Holds as long as nothing else in the process takes a number between the two writes, so this
  // test must not share its process with a running writer thread.
  EXPECT_EQ(numbers[0] + 1, numbers[1]);
  EXPECT_TRUE(leftovers().empty());
  EXPECT_TRUE(capture.contains("Saved map file a.map"));
}

TEST_F(OvMapSimpleFileTest, ReplacedFileKeepsItsPermissionsAndLinks)
{
  std::string real = writeMap("real.map", "old\n");
  // A mode unlike the usual 0644, so that finding it again shows it was carried over and not made
  // afresh.
  ASSERT_EQ(0, chmod(real.c_str(), 0640));
  std::string link = myDir.file("link.map");
  // The link's target is relative and is resolved from the directory of the link, not from the
  // working directory.
  ASSERT_EQ(0, symlink("real.map", link.c_str()));

  OvMapSimple map(myDir.path().c_str());
  ASSERT_TRUE(map.writeFile("link.map"));
  struct stat info;
  // lstat looks at the link itself. A plain rename onto "link.map" would have put a regular file
  // in its place and left real.map with its old text.
  ASSERT_EQ(0, lstat(link.c_str(), &info));
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ("2D-Map\nResolution: 0\nDATA\n", readFileText(real));
  ASSERT_EQ(0, stat(real.c_str(), &info));
  EXPECT_EQ(0640u, info.st_mode & 07777);

  // A new file gets what the umask allows, not the private mode of a
  // temporary file.
  mode_t mask = umask(022);
  umask(mask);
  ASSERT_TRUE(map.writeFile("new.map"));
  ASSERT_EQ(0, stat(myDir.file("new.map").c_str(), &info));
  // With a umask of 022 this is 0666 & ~022 = 0644.
  EXPECT_EQ(0666u & ~mask, info.st_mode & 07777);
}

TEST_F(OvMapSimpleFileTest, FileTimestampIsSetWhenAsked)
{
  OvMapSimple map(myDir.path().c_str());
  // Far enough in the past that the time of the write itself cannot match it by chance.
  time_t stamp = 1000000000;
  ASSERT_TRUE(map.writeFile("t.map", false, nullptr, 0, stamp));
  struct stat info;
  ASSERT_EQ(0, stat(myDir.file("t.map").c_str(), &info));
  EXPECT_EQ(stamp, info.st_mtime);
  OvMapId id;
  map.getMapId(&id);
  EXPECT_EQ(stamp, id.getTimestamp());
}

TEST_F(OvMapSimpleFileTest, MoveAcrossFileSystemsCopiesAndRemovesTheSource)
{
  TempDir other("mapsimple", "/dev/shm");
  struct stat here, there;
  // Both stat calls must succeed before the device numbers mean anything, hence the order of the
  // conditions. On a single device a plain rename would do and the copying would go untested, so
  // the test is skipped.
  if (!other.ok() || stat(other.path().c_str(), &there) != 0 ||
      stat(myDir.path().c_str(), &here) != 0 || here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second file system to move across";

  std::string from = other.file("moved");
  ASSERT_TRUE(writeFileText(from, "across\n"));
  // An unusual mode, so the check at the end shows that it came from the source and not from the
  // umask or the file replaced.
  ASSERT_EQ(0, chmod(from.c_str(), 0604));
  std::string to = myDir.file("arrived");
  ASSERT_TRUE(writeFileText(to, "old\n"));
  std::string error;
  ASSERT_TRUE(MoveProbe::moveFile(from.c_str(), to.c_str(), &error)) << error;
  EXPECT_EQ("across\n", readFileText(to));
  EXPECT_NE(0, access(from.c_str(), F_OK));
  struct stat info;
  ASSERT_EQ(0, stat(to.c_str(), &info));
  EXPECT_EQ(0604u, info.st_mode & 07777);
  // Looks in the target's directory, where an unfinished copy would be left.
  EXPECT_TRUE(leftovers().empty());

  // The source does not exist. The error text has to name the step that failed.
  EXPECT_FALSE(MoveProbe::moveFile(myDir.file("none").c_str(), to.c_str(), &error));
  EXPECT_NE(std::string::npos, error.find("rename")) << error;
}

TEST_F(OvMapSimpleFileTest, ConcurrentWritersOfSeveralMapsNeverCollide)
{
  const int kThreads = 4;
  const int kWrites = 10;
  // Counted atomically because the threads share it; the total is checked once, after the joins.
  std::atomic<int> failures(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++)
  {
    // The thread number is captured by value because the loop goes on changing it. The rest is
    // captured by reference and stays valid since the threads are joined before the test returns.
    threads.emplace_back([&, t] {
      OvMapSimple map(myDir.path().c_str(), myDir.path().c_str());
      std::vector<OvPose> points{OvPose(t, t)};
      map.setPoints(&points);
      std::string name = "m" + std::to_string(t) + ".map";
      for (int i = 0; i < kWrites; i++)
        if (!map.writeFile(name.c_str()))
          failures++;
    });
  }
  for (std::thread &thread : threads)
    thread.join();
  EXPECT_EQ(0, failures.load());
  EXPECT_TRUE(leftovers().empty());
  for (int t = 0; t < kThreads; t++)
  {
    std::string n = std::to_string(t);
    // A single point is both the lowest and the highest corner: thread 2 leaves "MinPos: 2 2" and
    // "MaxPos: 2 2". A whole file with its own thread's numbers shows that no writer moved
    // another's temporary file into place.
    EXPECT_EQ("2D-Map\nMinPos: " + n + " " + n + "\nMaxPos: " + n + " " + n +
                  "\nNumPoints: 1\nPointsAreSorted: true\nResolution: 0\nDATA\n" +
                  n + " " + n + "\n",
              readFileText(myDir.file("m" + n + ".map")));
  }
}

TEST_F(OvMapSimpleFileTest, WriteCallbacksRunInOrderAndMayUseTheMap)
{
  struct Recorder : public OvFunctor
  {
    Recorder(OvMapSimple *map, std::vector<std::string> *log, const char *tag)
      : myMap(map), myLog(log), myTag(tag) {}
    void invoke() override
    {
      // The map's lock is held by writeFile; the recursive mutex lets the
      // callback in.
      myLog->push_back(std::string(myTag) + ":" + myMap->getFileName());
    }
    OvMapSimple *myMap;
    std::vector<std::string> *myLog;
    const char *myTag;
  };
  OvMapSimple map(myDir.path().c_str());
  std::vector<std::string> log;
  Recorder preA(&map, &log, "preA"), preB(&map, &log, "preB"),
      post(&map, &log, "post");
  // The second argument sets the order, and the lower number runs first: preB, added later with 1,
  // comes before preA with 2.
  map.addPreWriteFileCB(&preA, 2);
  map.addPreWriteFileCB(&preB, 1);
  map.addPostWriteFileCB(&post, 2);
  ASSERT_TRUE(map.writeFile("cb.map"));
  // The map takes the file name between the two groups of callbacks, so those before the write
  // still see an empty name and the one after it sees "cb.map".
  EXPECT_EQ((std::vector<std::string>{"preB:", "preA:", "post:cb.map"}), log);

  map.remPreWriteFileCB(&preA);
  map.remPreWriteFileCB(&preB);
  log.clear();
  ASSERT_TRUE(map.writeFile("cb.map"));
  EXPECT_EQ((std::vector<std::string>{"post:cb.map"}), log);
}

TEST_F(OvMapSimpleFileTest, BaseDirectoryWithoutSeparatorStillJoinsPaths)
{
  OvMapSimple map(myDir.path().c_str()); // no trailing '/'
  ASSERT_TRUE(map.writeFile("joined.map"));
  // The base directory is handed back just as it was given, while the temporary directory gains a
  // slash. Code that joins paths by hand must allow for that.
  EXPECT_EQ(myDir.path(), map.getBaseDirectory());
  EXPECT_EQ("2D-Map\nResolution: 0\nDATA\n", readFileText(myDir.file("joined.map")));
  ASSERT_TRUE(map.readFile("joined.map"));
}

TEST_F(OvMapSimpleFileTest, ChecksumNeedsSixteenBytesAndZeroesTheRest)
{
  writeMap("in.map", fullMapText());
  OvMapSimple source(myDir.path().c_str());
  ASSERT_TRUE(source.readFile("in.map"));
  // One byte short of an MD5 digest, so the call must refuse rather than give a cut digest.
  unsigned char shortBuffer[15];
  EXPECT_FALSE(source.calculateChecksum(shortBuffer, sizeof(shortBuffer)));
  EXPECT_FALSE(source.calculateChecksum(nullptr, 16));
  unsigned char wide[20];
  // Set to ones so that the zeros found past the sixteenth byte must come from the call.
  memset(wide, 0xff, sizeof(wide));
  ASSERT_TRUE(source.calculateChecksum(wide, sizeof(wide)));
  EXPECT_EQ(fileMd5(myDir.file("in.map")), hex(wide, 16));
  // The combined value is zero only if all four extra bytes are.
  EXPECT_EQ(0, wide[16] | wide[17] | wide[18] | wide[19]);
}

} // namespace
