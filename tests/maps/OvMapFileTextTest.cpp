// The map file text as the whole library reads and writes it: the line
// kinds, their order, what the reader keeps and what it refuses.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "OvArgumentBuilder.h"
#include "OvFunctor.h"
#include "OvMapFileFormat.h"
#include "OvMapObject.h"
#include "OvMapSimple.h"
#include "OvPose.h"

namespace
{

// Receives written lines through a functor. It keeps them joined, for comparing a whole file, and
// one entry per call, for looking at a single line; the entries include their line end.
struct MapFileTextTextSink
{
  std::string text;
  std::vector<std::string> lines;
  void add(const char *line)
  {
    text += line;
    lines.push_back(line);
  }
};

// Returns what the map writes, line ends included. The functor points at the local sink, so
// neither may outlive this call.
std::string writeMap(OvMapInterface *map, const char *eol = "\n")
{
  MapFileTextTextSink sink;
  OvFunctor1C<MapFileTextTextSink, const char *> functor(&sink, &MapFileTextTextSink::add);
  map->writeToFunctor(&functor, eol);
  return sink.text;
}

// Gives each test its own temporary directory, where map texts are stored as files, because the
// reader is driven through readFile and takes a path.
class OvMapFileTextTest : public testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/ovmapfiletext.XXXXXX";
    // Fatal, so the test body does not run without a directory. mkdtemp replaces the X characters
    // in the array itself.
    ASSERT_NE(nullptr, mkdtemp(pattern));
    myDir = pattern;
  }

  void TearDown() override
  {
    // The files have to go first, as rmdir fails on a directory that still has entries.
    for (const std::string &file : myFiles)
      unlink(file.c_str());
    rmdir(myDir.c_str());
  }

  /// Writes text to a fresh file of the temp dir and returns its path.
  std::string put(const std::string &text)
  {
    // The count of earlier files makes the name unique: map0.map, then map1.map. Tests that read
    // in a loop therefore never overwrite a previous text.
    std::string path = myDir + "/map" + std::to_string(myFiles.size()) + ".map";
    // Binary mode passes "\r\n" and a missing last line end through as given, which the line end
    // tests depend on.
    FILE *file = fopen(path.c_str(), "wb");
    EXPECT_NE(nullptr, file);
    if (file != nullptr)
    {
      fwrite(text.data(), 1, text.size(), file);
      fclose(file);
    }
    myFiles.push_back(path);
    return path;
  }

  // Stores the text as a file and reads it into the map. The old message is cleared first, so what
  // stands in myError afterwards belongs to this read.
  bool read(OvMapSimple *map, const std::string &text)
  {
    myError[0] = '\0';
    return map->readFile(put(text).c_str(), myError, sizeof(myError));
  }

  std::string myDir;
  std::vector<std::string> myFiles;
  char myError[1024] = {0};
};

// Without points or lines, the header has no position or count entries. The resolution of an
// untouched map is 0 and is written; a resolution of -1, used further down, leaves that line out.
TEST_F(OvMapFileTextTest, EmptyDefaultMapWritesCategoryResolutionAndMarker)
{
  OvMapSimple map("", nullptr);
  EXPECT_EQ("2D-Map\nResolution: 0\nDATA\n", writeMap(&map));
}

// Every line kind in the order the writer puts them; a map read from this
// text writes it back unchanged.
const char *const FULL_MAP =
    "2D-Map-Ex2\n"
    "Sources: SickLaser Sonar\n"
    "Display: \"SickLaser\"\n"
    "MinPos: -1000 -2000\n"
    "MaxPos: 3000 4000\n"
    "NumPoints: 2\n"
    "PointsAreSorted: true\n"
    "Resolution: 20\n"
    "LineMinPos: 0 0\n"
    "LineMaxPos: 100 100\n"
    "NumLines: 1\n"
    "LinesAreSorted: true\n"
    "SonarDisplay: \"Sonar\"\n"
    "SonarMinPos: 5 6\n"
    "SonarMaxPos: 5 6\n"
    "SonarNumPoints: 1\n"
    "SonarPointsAreSorted: true\n"
    "SonarResolution: 100\n"
    "OriginLatLongAlt: 47.500000 -122.250000 30.000000\n"
    "MapInfo: ArgDesc name string \"a label\"\n"
    "RouteInfo: Route1 Goal1 Goal2\n"
    "TaskInfo: Wait 5\n"
    "Vivaz: Goal 1000 2000 90.000000 \"\" ICON \"Goal1\"\n"
    "Vivaz: ForbiddenArea 0 0 0.000000 \"\" ICON \"Area\" -100 -100 100 100\n"
    "_TaskInfo: Beep\n"
    "_Vivaz: Goal 0 0 0.000000 \"\" ICON \"Old\"\n"
    "# kept as it was\n"
    "UnknownKeyword: 1 2\n"
    "LINES\n"
    "0 0 100 100\n"
    "DATA\n"
    "-1000 -2000\n"
    "3000 4000\n"
    "Sonar_DATA\n"
    "5 6\n";

// Checks both directions: the text must survive the round trip byte for byte, and the values must
// be reachable through the accessors. The round trip alone would also succeed if lines were merely
// kept without being understood.
TEST_F(OvMapFileTextTest, EveryLineKindReadsAndWritesBackUnchanged)
{
  OvMapSimple map("", nullptr);
  ASSERT_TRUE(read(&map, FULL_MAP)) << myError;
  EXPECT_EQ(FULL_MAP, writeMap(&map));

  std::list<std::string> types = map.getScanTypes();
  EXPECT_EQ((std::list<std::string>{"SickLaser", "Sonar"}), types);
  EXPECT_EQ(2u, map.getPoints("SickLaser")->size());
  // Scan types are looked up regardless of case, here and for "SONAR" below.
  EXPECT_EQ(1u, map.getLines("sicklaser")->size());
  EXPECT_EQ(1u, map.getPoints("SONAR")->size());
  EXPECT_EQ(100, map.getResolution("Sonar"));
  EXPECT_TRUE(map.hasOriginLatLongAlt());
  // The goal and the area. The "_Vivaz" entry is inactive and is not counted among the objects.
  EXPECT_EQ(2u, map.getMapObjects()->size());
  // The remainder holds the lines the reader does not know, here the "#" line and
  // "UnknownKeyword". They are written back ahead of the data.
  ASSERT_NE(nullptr, map.getRemainderList());
  EXPECT_EQ(2u, map.getRemainderList()->size());
}

// The header sent ahead of a map: no inactive lines, no kept lines, no data.
TEST_F(OvMapFileTextTest, HeaderOnlyWriteStopsAfterTheObjects)
{
  OvMapSimple map("", nullptr);
  ASSERT_TRUE(read(&map, FULL_MAP)) << myError;
  std::string full = FULL_MAP;
  // The underscore matters: the search has to pass the active "TaskInfo:" line and stop at the
  // first inactive one.
  std::string header = full.substr(0, full.find("_TaskInfo:"));

  MapFileTextTextSink sink;
  OvFunctor1C<MapFileTextTextSink, const char *> functor(&sink, &MapFileTextTextSink::add);
  map.writeHeaderToFunctor(&functor, "\n", false, nullptr);
  EXPECT_EQ(header, sink.text);

  // A receiver that knows only "2D-Map" gets one scan: the summary of all.
  MapFileTextTextSink single;
  OvFunctor1C<MapFileTextTextSink, const char *> singleFunctor(&single, &MapFileTextTextSink::add);
  map.writeHeaderToFunctor(&singleFunctor, "\n", false, "2D-Map");
  // Fatal, because front() on an empty vector is undefined.
  ASSERT_FALSE(single.lines.empty());
  EXPECT_EQ("2D-Map\n", single.lines.front());
  EXPECT_EQ(std::string::npos, single.text.find("Sources:"));
  EXPECT_EQ(std::string::npos, single.text.find("Sonar"));
  // The summary adds the points of both scans, 2 from SickLaser and 1 from Sonar, and its bounds
  // enclose them all.
  EXPECT_NE(std::string::npos, single.text.find("NumPoints: 3\n"));
  EXPECT_NE(std::string::npos, single.text.find("MinPos: -1000 -2000\n"));
  // From the origin line on, the reduced header must equal the full one; the choice of category
  // affects just the scan part before it.
  EXPECT_EQ(header.substr(header.find("OriginLatLongAlt:")),
            single.text.substr(single.text.find("OriginLatLongAlt:")));
}

// The first scan type uses the plain keywords, while the second puts its name in front, as in
// "SonarNumPoints:" and "Sonar_DATA". In the data part the line segments come before the points of
// either scan.
TEST_F(OvMapFileTextTest, TwoScanMapBuiltInMemoryWritesPrefixedKeywords)
{
  OvMapSimple map("", nullptr);
  // The scan types are set up first, so that the calls below have a scan to address by name.
  ASSERT_TRUE(map.setScanTypes({"SickLaser", "Sonar"}));
  std::vector<OvPose> points = {OvPose(10, 20), OvPose(30, 40)};
  map.setPoints(&points, "SickLaser", true);
  std::vector<OvPose> sonarPoints = {OvPose(-7, 8)};
  map.setPoints(&sonarPoints, "Sonar", true);
  std::vector<OvLineSegment> sonarLines = {OvLineSegment(1, 2, 3, 4)};
  map.setLines(&sonarLines, "Sonar", true);
  // With -1 there is no "SonarResolution:" line, while SickLaser, never given a resolution, still
  // writes 0.
  map.setResolution(-1, "Sonar");
  map.setOriginLatLongAlt(true, OvPose(1.5, 2.5), 3);
  map.mapChanged();
  // Only reading and file writes bring the category up to date by themselves.
  map.updateMapCategory();

  EXPECT_EQ("2D-Map-Ex\n"
            "Sources: SickLaser Sonar\n"
            "Display: \"SickLaser\"\n"
            "MinPos: 10 20\n"
            "MaxPos: 30 40\n"
            "NumPoints: 2\n"
            "PointsAreSorted: true\n"
            "Resolution: 0\n"
            "SonarDisplay: \"Sonar\"\n"
            "SonarMinPos: -7 8\n"
            "SonarMaxPos: -7 8\n"
            "SonarNumPoints: 1\n"
            "SonarPointsAreSorted: true\n"
            "SonarLineMinPos: 1 2\n"
            "SonarLineMaxPos: 3 4\n"
            "SonarNumLines: 1\n"
            "SonarLinesAreSorted: true\n"
            "OriginLatLongAlt: 1.500000 2.500000 3.000000\n"
            "Sonar_LINES\n"
            "1 2 3 4\n"
            "DATA\n"
            "10 20\n"
            "30 40\n"
            "Sonar_DATA\n"
            "-7 8\n",
            writeMap(&map));
}

// The first word decides and whatever follows it is ignored. The map reports its own spelling of
// the category, not the one in the file.
TEST_F(OvMapFileTextTest, CategoryKeywordIsMatchedIgnoringCase)
{
  const struct
  {
    const char *line;
    const char *category;
  } cases[] = {
      {"2d-map", "2D-Map"},
      {"2D-MAP extra words", "2D-Map"},
      {"2D-Map-Ex2", "2D-Map-Ex2"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.line);
    OvMapSimple map("", nullptr);
    ASSERT_TRUE(read(&map, std::string(c.line) + "\nDATA\n1 2\n")) << myError;
    EXPECT_STREQ(c.category, map.getMapCategory());
    EXPECT_EQ(1u, map.getPoints("")->size());
  }
}

// Two separate reasons to fail: the first line is not a known category, or the header never
// reaches a data marker. The message is checked for the first one.
TEST_F(OvMapFileTextTest, HeaderWithoutCategoryOrMarkerDoesNotRead)
{
  OvMapSimple map("", nullptr);
  EXPECT_FALSE(read(&map, "Resolution: 10\nDATA\n1 2\n"));
  EXPECT_NE(nullptr, strstr(myError, "was not a map file")) << myError;
  EXPECT_FALSE(read(&map, "2D-Map\nResolution: 10\n"));
}

// Neither "#" nor ";" starts a comment that gets stripped. The line comes back whole, after the
// "Resolution: 0" that the writer adds although the input had none.
TEST_F(OvMapFileTextTest, CommentLikeLinesAreKeptAndWrittenBeforeTheData)
{
  OvMapSimple map("", nullptr);
  ASSERT_TRUE(read(&map, "2D-Map\n# a note; with ; and #\nDATA\n")) << myError;
  EXPECT_EQ("2D-Map\nResolution: 0\n# a note; with ; and #\nDATA\n",
            writeMap(&map));
}

// A point line needs two whole numbers within 32 bits, starting in the first column and closed by
// a line end. A third number is ignored, while a fraction, a leading blank or an overflow loses
// the point but not the map.
TEST_F(OvMapFileTextTest, DataLinesFollowTheScannerRules)
{
  const struct
  {
    const char *data;
    std::vector<OvPose> points;
  } cases[] = {
      {"100 200\n", {OvPose(100, 200)}},
      {"100 200", {}},  // last line without its "\n"
      {"100.5 200\n", {}},
      {" 100 200\n", {}},
      {"-5 -7\n", {OvPose(-5, -7)}},
      {"1 2 3\n", {OvPose(1, 2)}},
      {"4294967296 5\n", {}},  // outside 32 bits: dropped, never wrapped to 0
      {"5 -2147483649\n", {}},
      {"2147483647 -2147483648\n", {OvPose(2147483647.0, -2147483648.0)}},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.data);
    OvMapSimple map("", nullptr);
    LogCapture log(OvLog::Normal);
    // Bad data lines are dropped; they never fail the read.
    ASSERT_TRUE(read(&map, std::string("2D-Map\nDATA\n") + c.data)) << myError;
    std::vector<OvPose> *points = map.getPoints("");
    // Fatal, since the loop below indexes the points by the expected count.
    ASSERT_EQ(c.points.size(), points->size());
    for (size_t i = 0; i < c.points.size(); i++)
    {
      EXPECT_EQ(c.points[i].getX(), (*points)[i].getX());
      EXPECT_EQ(c.points[i].getY(), (*points)[i].getY());
    }
    if (c.points.empty())
    {
      EXPECT_TRUE(log.contains("OvMapScan::readDataPoint error parsing"))
          << log.text();
    }
  }
}

// The table above accepts an error on either coordinate; this pins the leading blank to x.
TEST_F(OvMapFileTextTest, LeadingBlankFailsOnX)
{
  OvMapSimple map("", nullptr);
  LogCapture log(OvLog::Normal);
  ASSERT_TRUE(read(&map, "2D-Map\nDATA\n 100 200\n"));
  EXPECT_TRUE(log.contains("OvMapScan::readDataPoint error parsing x")) << log.text();
}

// The second line has too few numbers and the third one too large a number. Both are logged and
// dropped, and reading goes on with the fourth, so two segments and two messages remain.
TEST_F(OvMapFileTextTest, SegmentLinesNeedFourIntegers)
{
  OvMapSimple map("", nullptr);
  LogCapture log(OvLog::Normal);
  ASSERT_TRUE(read(&map, "2D-Map\nLINES\n1 2 3 4\n1 2 3\n1 2 3 4294967296\n"
                         "-1 -2 -3 -4\nDATA\n"))
      << myError;
  std::vector<OvLineSegment> *lines = map.getLines("");
  ASSERT_EQ(2u, lines->size());
  EXPECT_EQ(-4, (*lines)[1].getY2());
  EXPECT_EQ(2u, log.count("OvMapSimple::readFile() error reading line data"))
      << log.text();
}

// The third text mixes both line ends in one file, so the line end has to be handled for each line
// rather than once per file. Reading y as 2 shows that a trailing "\r" does not spoil the number.
TEST_F(OvMapFileTextTest, MarkersMatchIgnoringCaseAndLineEnds)
{
  const char *texts[] = {"2D-Map\ndata\n1 2\n", "2D-Map\r\nDATA\r\n1 2\r\n",
                         "2D-Map\nLINES\n0 0 1 1\ndata\r\n1 2\n"};
  for (const char *text : texts)
  {
    SCOPED_TRACE(text);
    OvMapSimple map("", nullptr);
    ASSERT_TRUE(read(&map, text)) << myError;
    ASSERT_EQ(1u, map.getPoints("")->size());
    EXPECT_EQ(2, (*map.getPoints(""))[0].getY());
  }
}

// Once the data has begun, keywords lose their meaning: "Resolution: 50" is treated as a point
// that does not parse, the resolution stays 0, and the points before and after it are both kept.
TEST_F(OvMapFileTextTest, HeaderLineAfterTheFirstMarkerIsABadDataLine)
{
  OvMapSimple map("", nullptr);
  LogCapture log(OvLog::Normal);
  ASSERT_TRUE(read(&map, "2D-Map\nDATA\n1 2\nResolution: 50\n3 4\n")) << myError;
  EXPECT_EQ(2u, map.getPoints("")->size());
  EXPECT_EQ(0, map.getResolution(""));
  EXPECT_TRUE(log.contains("error parsing x")) << log.text();
}

// Header numbers go into ints: one that does not fit refuses the line, and
// the line's refusal fails the read instead of storing a wrapped value.
TEST_F(OvMapFileTextTest, HeaderNumbersOutside32BitsRefuseTheLine)
{
  // Besides numbers that are too large or too small, there is a fraction and a word that is no
  // truth value. Hexadecimal is accepted as such, so 0x100000000 fails for its size, being one
  // more than 32 bits can hold.
  const char *lines[] = {
      "MinPos: 4294967296 0",  "MaxPos: 0 -2147483649",
      "NumPoints: 4294967297", "Resolution: 2147483648",
      "LineMinPos: 0x100000000 0", "NumLines: 99999999999999999999",
      "MinPos: 1.5 0",         "PointsAreSorted: maybe",
  };
  for (const char *line : lines)
  {
    SCOPED_TRACE(line);
    OvMapSimple map("", nullptr);
    // The refusal has to be logged at Terse already, not just at the Normal level used by the
    // other tests.
    LogCapture log(OvLog::Terse);
    EXPECT_FALSE(read(&map, std::string("2D-Map\n") + line + "\nDATA\n1 2\n"));
    EXPECT_NE(nullptr, strstr(myError, "not a valid map")) << myError;
    EXPECT_TRUE(log.contains("OvMapScan")) << log.text();
  }
  // The largest values that fit still read.
  OvMapSimple map("", nullptr);
  // 0x7fffffff is 2147483647. No data follows the marker, so the count read back below comes from
  // the header and not from counting points.
  ASSERT_TRUE(read(&map, "2D-Map\nMinPos: -2147483648 0\nMaxPos: 2147483647 0\n"
                         "NumPoints: 0x7fffffff\nDATA\n"))
      << myError;
  EXPECT_EQ(2147483647, map.getNumPoints(""));
  EXPECT_EQ(-2147483648.0, map.getMinPose("").getX());
}

TEST_F(OvMapFileTextTest, PointLinesUseTheRoundedFormOutsideTheIntRange)
{
  OvMapSimple map("", nullptr);
  // The whole-number form cuts fractions toward zero; the general form
  // rounds, which shows which of the two a line took.
  std::vector<OvPose> inside = {OvPose(1.6, -2.6), OvPose(10, 10)};
  // In the first text the header rounds x = 1.6 to 2 and y = -2.6 to -3, while the data line cuts
  // them to 1 and -2.
  map.setPoints(&inside, "", false);
  map.setResolution(-1, "");
  EXPECT_EQ("2D-Map\nMinPos: 2 -3\nMaxPos: 10 10\nNumPoints: 2\n"
            "PointsAreSorted: true\nDATA\n1 -2\n10 10\n",
            writeMap(&map));
  // Any other line end than "\n" takes the general form, so the same point now appears as 2 -3 in
  // the data as well.
  EXPECT_EQ("2D-Map\r\nMinPos: 2 -3\r\nMaxPos: 10 10\r\nNumPoints: 2\r\n"
            "PointsAreSorted: true\r\nDATA\r\n2 -3\r\n10 10\r\n",
            writeMap(&map, "\r\n"));

  // One coordinate at the largest int is enough to switch the form, and it switches for the
  // neighbouring point too: 1.6 -2.6 is now written as 2 -3.
  std::vector<OvPose> edge = {OvPose(1.6, -2.6), OvPose(2147483647.0, 0)};
  map.setPoints(&edge, "", false);
  std::string text = writeMap(&map);
  EXPECT_NE(std::string::npos, text.find("DATA\n2 -3\n2147483647 0\n")) << text;
}

} // namespace
