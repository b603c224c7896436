/*
 * Checks one scan of a map from its header and data lines to its written form. Header lines go
 * through a parser and set counts, bounds and flags, while data lines go straight to the scan's
 * own scanners, which widen the bounds as they read. The declared counts and the data held are
 * separate and may differ, which decides what is written, handed over and copied. Replacing
 * points, lines or the resolution also records the changes in a details object, and a summary scan
 * adds up several others.
 */
#include "OvMapScan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "MapPartsTestSupport.h"
#include "OvFileParser.h"
#include "OvMapChangeDetails.h"

using mapparts_test::LineCollector;
using mapparts_test::parentTexts;
using mapparts_test::parseText;
using mapparts_test::rawLine;

namespace {

typedef std::vector<std::string> Lines;

// Takes the count and the list that a scan hands over. The invokes with fewer arguments are left
// empty, so a call through one of them would not be counted in myCalls.
class PointListCollector : public OvFunctor2<int, std::vector<OvPose> *>
{
public:
  void invoke() override {}
  void invoke(int) override {}
  void invoke(int count, std::vector<OvPose> *points) override
  {
    ++myCalls;
    myCount = count;
    myPoints = points;
  }
  int myCalls = 0;
  // The start value of -1 tells a call with count 0 apart from no call.
  int myCount = -1;
  // The bare pointer is kept so that a test can compare it with the scan's own list. It is good as
  // long as that scan lives.
  std::vector<OvPose> *myPoints = nullptr;
};

// The same for segments, which have a list type of their own.
class LineListCollector : public OvFunctor2<int, std::vector<OvLineSegment> *>
{
public:
  void invoke() override {}
  void invoke(int) override {}
  void invoke(int count, std::vector<OvLineSegment> *lines) override
  {
    ++myCalls;
    myCount = count;
    myLines = lines;
  }
  int myCalls = 0;
  int myCount = -1;
  std::vector<OvLineSegment> *myLines = nullptr;
};

bool readPoint(OvMapScan *scan, const std::string &text)
{
  // The scanner takes a writable buffer, not a string. The vector lives until the call has
  // returned.
  std::vector<char> line = rawLine(text);
  return scan->readDataPoint(line.data());
}

bool readSegment(OvMapScan *scan, const std::string &text)
{
  std::vector<char> line = rawLine(text);
  return scan->readLineSegment(line.data());
}

// Feeds header lines to scan through a parser, as the map reader does.
void parseHeader(OvMapScan *scan, const Lines &lines)
{
  // ASSERT needs a function that returns void, and a failure leaves this helper but not the test
  // that called it.
  OvFileParser parser;
  ASSERT_TRUE(scan->addToFileParser(&parser));
  for (const std::string &line : lines)
    ASSERT_TRUE(parseText(&parser, line)) << line;
}

Lines writeHeader(OvMapScan *scan, const char *eol = "\n")
{
  LineCollector sink;
  scan->writeScanToFunctor(&sink, eol);
  return sink.myLines;
}

Lines writePoints(OvMapScan *scan, const char *eol = "\n")
{
  LineCollector sink;
  scan->writePointsToFunctor(&sink, eol);
  return sink.myLines;
}

Lines writeSegments(OvMapScan *scan, const char *eol = "\n")
{
  LineCollector sink;
  scan->writeLinesToFunctor(&sink, eol);
  return sink.myLines;
}

// Compares the position alone; the heading is not looked at.
void expectPose(const OvPose &pose, double x, double y)
{
  EXPECT_DOUBLE_EQ(pose.getX(), x);
  EXPECT_DOUBLE_EQ(pose.getY(), y);
}

} // namespace

// --- Construction ----------------------------------------------------------

TEST(OvMapScanTest, ScanTypeFixesKeywordPrefixMarkersAndDisplay)
{
  // The empty type, null and sickLaser all use the plain keywords. Another type such as Sonar goes
  // directly before the header keywords but with an underscore before the data markers:
  // SonarResolution:, but Sonar_DATA. The display line appears when the display string is not
  // empty, which it is from the start for a named type.
  struct Case
  {
    const char *type;
    const char *scanType;
    const char *points;
    const char *lines;
    const char *display;
    Lines header;
  };
  const Case cases[] = {
      {"", "", "DATA", "LINES", "", {"Resolution: 0\n"}},
      {nullptr, "", "DATA", "LINES", "", {"Resolution: 0\n"}},
      {"sickLaser", "sickLaser", "DATA", "LINES", "sickLaser",
       {"Display: \"sickLaser\"\n", "Resolution: 0\n"}},
      {"Sonar", "Sonar", "Sonar_DATA", "Sonar_LINES", "Sonar",
       {"SonarDisplay: \"Sonar\"\n", "SonarResolution: 0\n"}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.type != nullptr ? c.type : "(null)");
    OvMapScan scan(c.type);
    EXPECT_STREQ(scan.getScanType(), c.scanType);
    EXPECT_STREQ(scan.getPointsKeyword(), c.points);
    EXPECT_STREQ(scan.getLinesKeyword(), c.lines);
    EXPECT_STREQ(scan.getDisplayString(), c.display);
    EXPECT_EQ(scan.getNumPoints(), 0);
    EXPECT_EQ(scan.getResolution(), 0);
    // A new scan has counts of 0, so bounds, counts and sorted flags are left out of its header,
    // while a resolution of 0 is written.
    EXPECT_EQ(writeHeader(&scan), c.header);
  }
}

TEST(OvMapScanTest, LogLinesStartWithTheScanType)
{
  LogCapture capture;
  OvMapScan laser("sickLaser");
  parseHeader(&laser, {"NumPoints: 3"});
  EXPECT_TRUE(
      capture.contains("sickLaser OvMapScan::handleNumPoints() set num points to 3"));

  OvMapScan plain("");
  capture.clear();
  parseHeader(&plain, {"NumPoints: 4"});
  EXPECT_TRUE(capture.contains("OvMapScan::handleNumPoints() set num points to 4"));
  // An empty type must not leave a blank in front of the message.
  EXPECT_FALSE(capture.contains(" OvMapScan::handleNumPoints"));
}

// --- Header lines ------------------------------------------------------------

TEST(OvMapScanTest, HeaderLinesAreAcceptedOrRefusedWithTheirMessage)
{
  // A null message means that no text is checked. Each refused line names the start of the message
  // it must log.
  struct Case
  {
    const char *line;
    bool accepted;
    const char *message;
  };
  // Positions take exactly two whole numbers, where hexadecimal is allowed but 1.5 is not. The
  // counts read their first argument and ignore the rest, so 5 7 passes, whereas the resolution
  // insists on a single one. The value -2147483649 is one below the smallest 32-bit integer.
  const Case cases[] = {
      {"MinPos: 1 2", true, nullptr},
      {"MinPos: 1 2 3", false,
       "OvMapScan: 'MinPos:' bad arguments, should be two integers x y"},
      {"MaxPos: 1.5 2", false,
       "OvMapScan: 'MaxPos:' bad arguments, should be two integers x y"},
      {"MaxPos: 7", false,
       "OvMapScan: 'MaxPos:' bad arguments, should be two integers x y"},
      // Outside the 32-bit range: refused, not wrapped to 0.
      {"LineMinPos: 4294967296 0", false,
       "OvMapScan: 'LineMinPos:' bad arguments, should be two integers x y"},
      {"LineMaxPos: 0x10 -3", true, nullptr},
      {"NumPoints: 5 7", true, nullptr},
      {"NumPoints:", false,
       "OvMapScan: 'NumPoints:' bad argument, should be one integer (number "
       "of data points)"},
      {"NumPoints: 99999999999", false,
       "OvMapScan: 'NumPoints:' bad argument, should be one integer"},
      {"NumLines: abc", false,
       "OvMapScan: 'NumLines:' bad argument, should be one integer (number of "
       "data points)"},
      {"PointsAreSorted: TRUE", true, nullptr},
      {"PointsAreSorted: maybe", false,
       "OvMapScan: 'PointsAreSorted:' bad arguments, should be a boolean"},
      {"LinesAreSorted: 0", true, nullptr},
      {"LinesAreSorted:", false,
       "OvMapScan: 'LinesAreSorted' bad arguments, should be a boolean"},
      {"Resolution: 100 2", false,
       "OvMapScan: 'Resolution:' bad argument, should be one integer "
       "(resolution in mm)"},
      {"Resolution: -2147483649", false,
       "OvMapScan: 'Resolution:' bad argument"},
      {"Resolution: 100", true, nullptr},
      {"Display:", false, "OvMapScan: 'Display:' insufficient args ''"},
      {"Display: \"Front laser\" spare", true, nullptr},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.line);
    LogCapture capture;
    // A new scan and parser for each line, with the capture in place before either, so a message
    // can come from this case alone.
    OvMapScan scan("");
    OvFileParser parser;
    ASSERT_TRUE(scan.addToFileParser(&parser));
    EXPECT_EQ(parseText(&parser, c.line), c.accepted);
    if (c.message != nullptr)
    {
      EXPECT_TRUE(capture.contains(c.message)) << capture.text();
    }
  }
}

TEST(OvMapScanTest, AcceptedHeaderLinesSetTheFields)
{
  OvMapScan scan("");
  // Keywords match without regard to case, 0x10 is read as 16, and the extra 7 and spare are
  // dropped without harm to the values before them.
  parseHeader(&scan, {"minpos: -3 4", "MaxPos: 0x10 20", "NumPoints: 5 7",
                      "PointsAreSorted: TRUE", "LineMinPos: 1 2",
                      "LineMaxPos: 3 4", "NumLines: 2", "LinesAreSorted: 1",
                      "Resolution: 100", "Display: \"Front laser\" spare"});
  expectPose(scan.getMinPose(), -3, 4);
  expectPose(scan.getMaxPose(), 16, 20);
  EXPECT_EQ(scan.getNumPoints(), 5);
  EXPECT_TRUE(scan.isSortedPoints());
  expectPose(scan.getLineMinPose(), 1, 2);
  expectPose(scan.getLineMaxPose(), 3, 4);
  EXPECT_EQ(scan.getNumLines(), 2);
  EXPECT_TRUE(scan.isSortedLines());
  EXPECT_EQ(scan.getResolution(), 100);
  EXPECT_STREQ(scan.getDisplayString(), "Front laser");
}

TEST(OvMapScanTest, PrefixedScanReadsOnlyItsOwnKeywords)
{
  LogCapture capture;
  OvMapScan scan("Sonar");
  OvFileParser parser;
  ASSERT_TRUE(scan.addToFileParser(&parser));

  // The message carries the scan type in front and the prefixed keyword inside, so it tells which
  // scan's header was wrong.
  EXPECT_FALSE(parseText(&parser, "SonarMinPos: 1"));
  EXPECT_TRUE(capture.contains(
      "Sonar OvMapScan: 'SonarMinPos:' bad arguments, should be two integers x y"));
  EXPECT_TRUE(parseText(&parser, "SONARMaxPos: 8 9"));
  expectPose(scan.getMaxPose(), 8, 9);
  // The plain keyword belongs to another scan: no handler here.
  EXPECT_TRUE(parseText(&parser, "MaxPos: 1 1"));
  // The parse of a line without a handler still returns true, so the result alone does not show
  // that a line was taken. The unchanged pose does.
  expectPose(scan.getMaxPose(), 8, 9);
}

// A damaged or hostile header count must not make the reader allocate for it.
TEST(OvMapScanTest, HugeHeaderCountsReserveOnlyACappedAmount)
{
  OvMapScan scan("");
  parseHeader(&scan, {"NumPoints: 2000000000", "NumLines: 2147483647"});
  // The declared count is kept as read; it is just the memory reserved up front that is limited.
  EXPECT_EQ(scan.getNumPoints(), 2000000000);
  EXPECT_EQ(scan.getNumLines(), 2147483647);
  EXPECT_LE(scan.getPoints()->capacity(),
            static_cast<size_t>(OvMapScan::MAX_RESERVED_ENTRIES));
  EXPECT_LE(scan.getLines()->capacity(),
            static_cast<size_t>(OvMapScan::MAX_RESERVED_ENTRIES));

  // The data still arrives and grows the lists.
  EXPECT_TRUE(readPoint(&scan, "1 2\n"));
  EXPECT_TRUE(readSegment(&scan, "1 2 3 4\n"));
  EXPECT_EQ(scan.getPoints()->size(), 1u);
  EXPECT_EQ(scan.getLines()->size(), 1u);

  OvMapScan small("");
  parseHeader(&small, {"NumPoints: 500"});
  // Below the cap the full count is reserved, so the list need not grow while 500 points arrive.
  EXPECT_GE(small.getPoints()->capacity(), 500u);
}

// --- Data lines ----------------------------------------------------------------

TEST(OvMapScanTest, DataPointScanner)
{
  struct Case
  {
    const char *text;
    bool ok;
    double x;
    double y;
    const char *message;
  };
  // The scanner is strict at the start and between numbers: a leading blank, a plus sign or a
  // fraction is refused, while runs of blanks and tabs between x and y pass and text after y is
  // ignored. A number must be followed by another character, so 100 200 without a line end fails
  // at y. In the messages lineLen is what is left from startIndex with the closing null character:
  // 100 200 takes 8 bytes, and from index 4 on there are 4.
  const Case cases[] = {
      {"100 200\n", true, 100, 200, nullptr},
      {"-5 -7\n", true, -5, -7, nullptr},
      {"1 2 3\n", true, 1, 2, nullptr},
      {"7\t 8\r\n", true, 7, 8, nullptr},
      {"-2147483648 2147483647\n", true, -2147483648.0, 2147483647.0, nullptr},
      {"100 200", false, 0, 0,
       "OvMapScan::readDataPoint error parsing y (startIndex = 4, lineLen = 4) "
       "in '100 200'"},
      {"100.5 200\n", false, 0, 0,
       "OvMapScan::readDataPoint error parsing first whitespace (startIndex = "
       "3, lineLen = 8)"},
      {" 100 200\n", false, 0, 0,
       "OvMapScan::readDataPoint error parsing x (startIndex = 0, lineLen = 10)"},
      {"+1 2\n", false, 0, 0, "OvMapScan::readDataPoint error parsing x"},
      {"\n", false, 0, 0, "OvMapScan::readDataPoint error parsing x"},
      // Outside the 32-bit range: refused, not wrapped.
      {"2147483648 0\n", false, 0, 0, "OvMapScan::readDataPoint error parsing x"},
      {"0 -2147483649\n", false, 0, 0,
       "OvMapScan::readDataPoint error parsing y"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.text);
    LogCapture capture;
    // A new scan each time, so a refused line must leave the list empty and an accepted one
    // exactly one point.
    OvMapScan scan("");
    EXPECT_EQ(readPoint(&scan, c.text), c.ok);
    if (c.ok)
    {
      ASSERT_EQ(scan.getPoints()->size(), 1u);
      expectPose(scan.getPoints()->front(), c.x, c.y);
    }
    else
    {
      EXPECT_TRUE(scan.getPoints()->empty());
      EXPECT_TRUE(capture.contains(c.message)) << capture.text();
    }
  }

  OvMapScan scan("");
  EXPECT_FALSE(scan.readDataPoint(nullptr));
}

TEST(OvMapScanTest, LineSegmentScanner)
{
  struct Case
  {
    const char *text;
    bool ok;
    const char *message;
  };
  // The same rules as for points, over four numbers. A line end does not count as the whitespace
  // between two numbers, so 1 2 3 fails at the third whitespace and not at y2. Text after y2 is
  // ignored.
  const Case cases[] = {
      {"1 2 3 4\n", true, nullptr},
      {"-1 -2 -3 -4 trailing\n", true, nullptr},
      {"1 2 3 4", false,
       "OvMapScan::readLineSegment error parsing y2 (startIndex = 6, lineLen = "
       "2) in '1 2 3 4'"},
      {"1 2 3\n", false,
       "OvMapScan::readLineSegment error parsing third whitespace"},
      {"1 2\n", false,
       "OvMapScan::readLineSegment error parsing second whitespace"},
      {"1 x 3 4\n", false, "OvMapScan::readLineSegment error parsing y1"},
      {"1,2 3 4\n", false,
       "OvMapScan::readLineSegment error parsing first whitespace"},
      {"1 2 99999999999 4\n", false,
       "OvMapScan::readLineSegment error parsing x2"},
      {"x 2 3 4\n", false, "OvMapScan::readLineSegment error parsing x1"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.text);
    LogCapture capture;
    OvMapScan scan("");
    EXPECT_EQ(readSegment(&scan, c.text), c.ok);
    // A line that fails halfway must not leave a partly filled segment behind.
    EXPECT_EQ(scan.getLines()->size(), c.ok ? 1u : 0u);
    if (!c.ok)
    {
      EXPECT_TRUE(capture.contains(c.message)) << capture.text();
    }
  }

  // Four different negative values show that none of the coordinates is swapped or loses its sign.
  OvMapScan scan("");
  ASSERT_TRUE(readSegment(&scan, "-1 -2 -3 -4 trailing\n"));
  const OvLineSegment &segment = scan.getLines()->front();
  EXPECT_DOUBLE_EQ(segment.getX1(), -1);
  EXPECT_DOUBLE_EQ(segment.getY1(), -2);
  EXPECT_DOUBLE_EQ(segment.getX2(), -3);
  EXPECT_DOUBLE_EQ(segment.getY2(), -4);
  EXPECT_FALSE(scan.readLineSegment(nullptr));
}

TEST(OvMapScanTest, DataLineFailuresOfAPrefixedScanNameIt)
{
  LogCapture capture;
  OvMapScan scan("Sonar");
  // Data failures, too, are logged with the scan type in front.
  EXPECT_FALSE(readPoint(&scan, "a b\n"));
  EXPECT_TRUE(capture.contains("Sonar OvMapScan::readDataPoint error parsing x"));
}

TEST(OvMapScanTest, ZeroHeaderCountKeepsCountButBoundsFollowTheData)
{
  OvMapScan scan("");
  // A declared count of 0 makes the bounds start from the first point instead of from the origin.
  parseHeader(&scan, {"NumPoints: 0"});
  ASSERT_TRUE(readPoint(&scan, "10 -20\n"));
  ASSERT_TRUE(readPoint(&scan, "30 5\n"));

  // Reading data does not raise the declared count, even with two points in the list.
  EXPECT_EQ(scan.getNumPoints(), 0);
  // The first point gives (10, -20) for both bounds, the second moves just the upper one to (30,
  // 5). Starting from the origin would have left a lowest x of 0.
  expectPose(scan.getMinPose(), 10, -20);
  expectPose(scan.getMaxPose(), 30, 5);
  // A count of 0 leaves out bounds, count and sorted flag, not the points.
  EXPECT_EQ(writeHeader(&scan), Lines({"Resolution: 0\n"}));
  EXPECT_EQ(writePoints(&scan), Lines({"DATA\n", "10 -20\n", "30 5\n"}));
}

TEST(OvMapScanTest, PositiveCountWithoutBoundsWidensFromTheOrigin)
{
  OvMapScan scan("");
  // With a positive count the bounds are taken as already given by the header. As none were read
  // they are still (0, 0), and the data can only widen them.
  parseHeader(&scan, {"NumPoints: 2", "NumLines: 1"});
  ASSERT_TRUE(readPoint(&scan, "10 20\n"));
  ASSERT_TRUE(readPoint(&scan, "30 40\n"));
  ASSERT_TRUE(readSegment(&scan, "5 6 7 8\n"));
  // Neither point lies below the origin, so the lower bound stays at (0, 0) while the upper one
  // moves to (30, 40).
  expectPose(scan.getMinPose(), 0, 0);
  expectPose(scan.getMaxPose(), 30, 40);
  expectPose(scan.getLineMinPose(), 0, 0);
  expectPose(scan.getLineMaxPose(), 7, 8);
}

// --- Writers --------------------------------------------------------------------

TEST(OvMapScanTest, HeaderWriterOrderAndRoundTrip)
{
  OvMapScan scan("Sonar");
  // Lowest x and y come from different points: x = 1 from the second and y = -4 from the first
  // give the bound 1 -4.
  const std::vector<OvPose> points = {OvPose(3, -4), OvPose(1, 2)};
  const std::vector<OvLineSegment> lines = {OvLineSegment(0, 0, 10, 10)};
  scan.setPoints(&points, "Sonar");
  scan.setLines(&lines, "Sonar");
  scan.setResolution(20, "Sonar");

  // The header has a fixed order: display, points, resolution, then lines. The flags are true
  // because setting points or lines sorts them.
  const Lines expected = {"SonarDisplay: \"Sonar\"\n",
                          "SonarMinPos: 1 -4\n",
                          "SonarMaxPos: 3 2\n",
                          "SonarNumPoints: 2\n",
                          "SonarPointsAreSorted: true\n",
                          "SonarResolution: 20\n",
                          "SonarLineMinPos: 0 0\n",
                          "SonarLineMaxPos: 10 10\n",
                          "SonarNumLines: 1\n",
                          "SonarLinesAreSorted: true\n"};
  const Lines header = writeHeader(&scan);
  EXPECT_EQ(header, expected);

  // Reading the written lines back gives the same summary.
  OvMapScan copy("Sonar");
  parseHeader(&copy, header);
  // No data line was read into this scan, so the header is written from the fields and not from
  // the lists.
  EXPECT_EQ(writeHeader(&copy), expected);

  // A negative resolution drops its line altogether, unlike 0, which is written.
  scan.setResolution(-1, "Sonar");
  for (const std::string &line : writeHeader(&scan))
    EXPECT_EQ(line.find("Resolution"), std::string::npos) << line;
}

TEST(OvMapScanTest, PointWriterChoosesWholeNumberOrRoundedForm)
{
  OvMapScan scan("");
  // The marker is written even without points, whereas the segment writer stays silent when it has
  // nothing.
  EXPECT_EQ(writePoints(&scan), Lines({"DATA\n"}));

  // The whole-number form cuts toward zero; the general form rounds.
  const std::vector<OvPose> points = {OvPose(2, 3), OvPose(1.7, -1.7)};
  scan.setPoints(&points);
  // A plain newline together with bounds inside the 32-bit range selects the whole-number form:
  // 1.7 gives 1 and -1.7 gives -1. Another line end, as in the next check, selects the general
  // form, which gives 2 and -2. The points come out sorted by x, so 1.7 is ahead of 2.
  EXPECT_EQ(writePoints(&scan), Lines({"DATA\n", "1 -1\n", "2 3\n"}));
  EXPECT_EQ(writePoints(&scan, "\r\n"),
            Lines({"DATA\r\n", "2 -2\r\n", "2 3\r\n"}));

  // A bound on the edge of the 32-bit range is not strictly inside it.
  const std::vector<OvPose> edge = {OvPose(2147483647.0, 0), OvPose(1.7, -1.7)};
  scan.setPoints(&edge);
  // The upper bound equals the largest 32-bit integer, so the general form is used in spite of the
  // plain newline, and 1.7 is written as 2.
  EXPECT_EQ(writePoints(&scan), Lines({"DATA\n", "2 -2\n", "2147483647 0\n"}));

  OvMapScan sonar("Sonar");
  EXPECT_EQ(writePoints(&sonar), Lines({"Sonar_DATA\n"}));
}

TEST(OvMapScanTest, SegmentWriterWritesNothingWithoutSegments)
{
  OvMapScan scan("Sonar");
  EXPECT_TRUE(writeSegments(&scan).empty());

  const std::vector<OvLineSegment> lines = {OvLineSegment(1, 2, 3, 4.6)};
  scan.setLines(&lines);
  // The line end picks the form here as well: 4.6 is cut to 4 with a plain newline and rounded to
  // 5 with the other one.
  EXPECT_EQ(writeSegments(&scan), Lines({"Sonar_LINES\n", "1 2 3 4\n"}));
  EXPECT_EQ(writeSegments(&scan, "\r\n"),
            Lines({"Sonar_LINES\r\n", "1 2 3 5\r\n"}));

  LineCollector sink;
  const std::vector<OvLineSegment> none;
  // This overload writes the list it is given. An empty or null list writes nothing, not even the
  // marker, and does not fall back on the scan's own segment.
  scan.writeLinesToFunctor(&sink, &none, "\n");
  scan.writeLinesToFunctor(&sink,
                           static_cast<const std::vector<OvLineSegment> *>(nullptr),
                           "\n");
  EXPECT_TRUE(sink.myLines.empty());
  const std::vector<OvLineSegment> other = {OvLineSegment(-9, 8, 7, -6)};
  // The given list replaces the scan's own segments, while the marker still comes from the scan.
  scan.writeLinesToFunctor(&sink, &other, "\n");
  EXPECT_EQ(sink.myLines, Lines({"Sonar_LINES\n", "-9 8 7 -6\n"}));
}

TEST(OvMapScanTest, CountAndListWritersHandOverTheDeclaredCount)
{
  OvMapScan scan("Sonar");
  // The header declares ten points and four lines, but one of each is read, so the checks can tell
  // a declared count from the size of a list.
  parseHeader(&scan, {"SonarNumPoints: 10", "SonarNumLines: 4"});
  ASSERT_TRUE(readPoint(&scan, "1 2\n"));
  ASSERT_TRUE(readSegment(&scan, "1 2 3 4\n"));

  PointListCollector points;
  LineCollector keywords;
  scan.writePointsToFunctor(&points, "Sonar", &keywords);
  EXPECT_EQ(points.myCalls, 1);
  // The receiver gets the declared 10 although the list holds one point, so it must take the
  // number of entries from the list and not from the count.
  EXPECT_EQ(points.myCount, 10);
  // The scan hands over its own list and not a copy, so changes made by the receiver would reach
  // the scan.
  EXPECT_EQ(points.myPoints, scan.getPoints());

  LineListCollector lines;
  scan.writeLinesToFunctor(&lines, "Sonar", &keywords);
  // Without a functor for the keyword the list is still handed over, and the marker is simply not
  // written.
  scan.writeLinesToFunctor(&lines, "Sonar", nullptr);
  EXPECT_EQ(lines.myCalls, 2);
  EXPECT_EQ(lines.myCount, 4);
  EXPECT_EQ(lines.myLines, scan.getLines());
  // Unlike the lines of the text writers, these markers carry no line end. The null functor of the
  // third call added nothing.
  EXPECT_EQ(keywords.myLines, Lines({"Sonar_DATA", "Sonar_LINES"}));
}

// --- Setters and change details ---------------------------------------------------

TEST(OvMapScanTest, SetPointsSortsOldDataAndRecordsSortedChanges)
{
  LogCapture capture;
  OvMapScan scan("");
  // The header calls the points unsorted, so they have to be sorted before old and new can be
  // compared. The bounds are given to match the data that follows.
  parseHeader(&scan, {"MinPos: 1 1", "MaxPos: 9 9", "NumPoints: 4",
                      "PointsAreSorted: false"});
  for (const char *line : {"5 5\n", "1 1\n", "9 9\n", "3 3\n"})
    ASSERT_TRUE(readPoint(&scan, line));

  OvMapChangeDetails details;
  const std::vector<OvPose> newPoints = {OvPose(8, 8), OvPose(0, 0),
                                         OvPose(3, 3)};
  // Sorted, the old points are 1, 3, 5, 9 and the new ones 0, 3, 8. The pass over both finds 3 on
  // each side and leaves 1, 5, 9 as deleted and 0, 8 as added. Comparing them unsorted could
  // report the 3 as changed.
  scan.setPoints(&newPoints, "", false, &details);

  const std::vector<OvPose> *deleted =
      details.getChangedPoints(OvMapChangeDetails::DELETED_LINES, "");
  const std::vector<OvPose> *added =
      details.getChangedPoints(OvMapChangeDetails::ADDED_LINES, "");
  ASSERT_EQ(deleted->size(), 3u);
  expectPose((*deleted)[0], 1, 1);
  expectPose((*deleted)[1], 5, 5);
  expectPose((*deleted)[2], 9, 9);
  ASSERT_EQ(added->size(), 2u);
  expectPose((*added)[0], 0, 0);
  expectPose((*added)[1], 8, 8);

  // Count and bounds are recorded under both headings, old values as deleted and new ones as
  // added. These summary lines carry no line end, unlike the lines of the header writer.
  EXPECT_EQ(parentTexts(details.getChangedSummaryLines(
                OvMapChangeDetails::DELETED_LINES, "")),
            Lines({"NumPoints: 4", "MinPos: 1 1", "MaxPos: 9 9"}));
  EXPECT_EQ(parentTexts(details.getChangedSummaryLines(
                OvMapChangeDetails::ADDED_LINES, "")),
            Lines({"NumPoints: 3", "MinPos: 0 0", "MaxPos: 8 8"}));

  ASSERT_EQ(scan.getPoints()->size(), 3u);
  expectPose((*scan.getPoints())[0], 0, 0);
  expectPose((*scan.getPoints())[2], 8, 8);
  // The flag is true now although the header said false and the new points came in unsorted.
  EXPECT_TRUE(scan.isSortedPoints());
  EXPECT_EQ(scan.getNumPoints(), 3);
  EXPECT_TRUE(capture.contains("OvMapScan::setPoints() 3 points were deleted, 2 added"));
  EXPECT_TRUE(capture.contains("OvMapScan::setPoints() point count changed from 4 to 3"));
}

TEST(OvMapScanTest, SetPointsWithNullListDeletesEveryPoint)
{
  OvMapScan scan("");
  const std::vector<OvPose> points = {OvPose(1, 2), OvPose(3, 4)};
  scan.setPoints(&points);

  OvMapChangeDetails details;
  // A null list counts as an empty one, so both points are recorded as deleted.
  scan.setPoints(nullptr, "", false, &details);
  EXPECT_EQ(details.getChangedPoints(OvMapChangeDetails::DELETED_LINES, "")->size(),
            2u);
  EXPECT_TRUE(
      details.getChangedPoints(OvMapChangeDetails::ADDED_LINES, "")->empty());
  EXPECT_TRUE(scan.getPoints()->empty());
  EXPECT_EQ(scan.getNumPoints(), 0);
  // With no points left the bounds are turned inside out: the upper one holds the smallest 32-bit
  // integer and the lower one the largest, so a later point would replace both.
  expectPose(scan.getMaxPose(), -2147483648.0, -2147483648.0);
  expectPose(scan.getMinPose(), 2147483647.0, 2147483647.0);
  EXPECT_EQ(parentTexts(details.getChangedSummaryLines(
                OvMapChangeDetails::DELETED_LINES, "")),
            Lines({"NumPoints: 2", "MinPos: 1 2", "MaxPos: 3 4"}));
  // The inverted bounds are not recorded as added lines; an empty scan reports just its new count.
  EXPECT_EQ(parentTexts(details.getChangedSummaryLines(
                OvMapChangeDetails::ADDED_LINES, "")),
            Lines({"NumPoints: 0"}));
}

TEST(OvMapScanTest, FirstPointsRecordOnlyNewBoundLines)
{
  OvMapScan scan("Sonar");
  OvMapChangeDetails details;
  const std::vector<OvPose> points = {OvPose(10, 20)};
  scan.setPoints(&points, "Sonar", true, &details);

  // Before the first points there were no bounds to remove, so the deleted side holds the old
  // count of 0 alone.
  EXPECT_EQ(parentTexts(details.getChangedSummaryLines(
                OvMapChangeDetails::DELETED_LINES, "Sonar")),
            Lines({"SonarNumPoints: 0"}));
  EXPECT_EQ(parentTexts(details.getChangedSummaryLines(
                OvMapChangeDetails::ADDED_LINES, "Sonar")),
            Lines({"SonarNumPoints: 1", "SonarMinPos: 10 20",
                   "SonarMaxPos: 10 20"}));
  EXPECT_EQ(
      details.getChangedPoints(OvMapChangeDetails::ADDED_LINES, "Sonar")->size(),
      1u);
}

TEST(OvMapScanTest, SetLinesRecordsChangedSegmentsAndSummary)
{
  LogCapture capture;
  OvMapScan scan("");
  const std::vector<OvLineSegment> oldLines = {OvLineSegment(0, 0, 10, 0),
                                               OvLineSegment(5, 5, 6, 6)};
  scan.setLines(&oldLines);

  OvMapChangeDetails details;
  // The segment (5, 5, 6, 6) is in both lists, at different places, and must not be reported as
  // deleted or as added.
  const std::vector<OvLineSegment> newLines = {OvLineSegment(5, 5, 6, 6),
                                               OvLineSegment(-1, 2, 3, 40)};
  scan.setLines(&newLines, "", false, &details);

  const std::vector<OvLineSegment> *deleted =
      details.getChangedLineSegments(OvMapChangeDetails::DELETED_LINES, "");
  const std::vector<OvLineSegment> *added =
      details.getChangedLineSegments(OvMapChangeDetails::ADDED_LINES, "");
  ASSERT_EQ(deleted->size(), 1u);
  EXPECT_DOUBLE_EQ(deleted->front().getX2(), 10);
  ASSERT_EQ(added->size(), 1u);
  EXPECT_DOUBLE_EQ(added->front().getY2(), 40);
  // The bounds go from (0, 0) and (10, 6) to (-1, 2) and (6, 40). The count is 2 before and after,
  // so no count line is recorded.
  EXPECT_EQ(parentTexts(details.getChangedSummaryLines(
                OvMapChangeDetails::DELETED_LINES, "")),
            Lines({"LineMinPos: 0 0", "LineMaxPos: 10 6"}));
  EXPECT_EQ(parentTexts(details.getChangedSummaryLines(
                OvMapChangeDetails::ADDED_LINES, "")),
            Lines({"LineMinPos: -1 2", "LineMaxPos: 6 40"}));
  EXPECT_EQ(scan.getNumLines(), 2);
  EXPECT_TRUE(capture.contains("OvMapScan::setLines() 1 lines were deleted, 1 added"));

  // A second record, so the two deleted segments counted below come from this call alone.
  OvMapChangeDetails none;
  scan.setLines(nullptr, "", false, &none);
  EXPECT_EQ(
      none.getChangedLineSegments(OvMapChangeDetails::DELETED_LINES, "")->size(),
      2u);
  EXPECT_EQ(scan.getNumLines(), 0);
  expectPose(scan.getLineMaxPose(), -2147483648.0, -2147483648.0);
  EXPECT_TRUE(writeSegments(&scan).empty());
}

TEST(OvMapScanTest, SetResolutionRecordsOnlyRealChanges)
{
  OvMapScan scan("");
  OvMapChangeDetails details;
  // The resolution of a new scan is already 0, so setting 0 records nothing. The same record then
  // goes into the call with 50 and must end up with that one change.
  scan.setResolution(0, "", &details);
  EXPECT_TRUE(
      details.getChangedSummaryLines(OvMapChangeDetails::DELETED_LINES, "")->empty());
  EXPECT_TRUE(
      details.getChangedSummaryLines(OvMapChangeDetails::ADDED_LINES, "")->empty());

  scan.setResolution(50, "", &details);
  EXPECT_EQ(scan.getResolution(), 50);
  EXPECT_EQ(parentTexts(details.getChangedSummaryLines(
                OvMapChangeDetails::DELETED_LINES, "")),
            Lines({"Resolution: 0"}));
  EXPECT_EQ(parentTexts(details.getChangedSummaryLines(
                OvMapChangeDetails::ADDED_LINES, "")),
            Lines({"Resolution: 50"}));
}

// --- Copies, summary, parser registration -----------------------------------------

TEST(OvMapScanTest, CopyTrustsTheDataOverTheDeclaredCounts)
{
  OvMapScan scan("Sonar");
  parseHeader(&scan, {"SonarNumPoints: 10", "SonarNumLines: 3"});
  // Eight points against a declared ten, and below one segment against a declared three.
  for (int i = 0; i < 8; ++i)
    ASSERT_TRUE(readPoint(&scan, std::to_string(i) + " 1\n"));
  ASSERT_TRUE(readSegment(&scan, "1 2 3 4\n"));

  // Started after the reading, so the exact comparison of lines below sees the copy's messages and
  // nothing from the header.
  LogCapture capture;
  OvMapScan copy(scan);
  // The copy takes its counts from the lists it holds, whereas the original keeps the declared
  // ones. Each correction is logged, lines before points.
  EXPECT_EQ(copy.getNumPoints(), 8);
  EXPECT_EQ(copy.getNumLines(), 1);
  EXPECT_EQ(capture.lines(),
            Lines({"Sonar OvMapScan copy constructor adjusted numLines from 3 to 1",
                   "Sonar OvMapScan copy constructor adjusted numPoints from 10 to 8"}));

  capture.clear();
  OvMapScan assigned("");
  // The target was made with an empty type; type and keywords come over with the data.
  assigned = scan;
  EXPECT_EQ(assigned.getNumPoints(), 8);
  EXPECT_STREQ(assigned.getPointsKeyword(), "Sonar_DATA");
  EXPECT_TRUE(capture.contains("Sonar OvMapScan operator= adjusted numPoints from 10 to 8"));

  // The copy's handlers fill the copy, not the original.
  parseHeader(&copy, {"SonarResolution: 77"});
  EXPECT_EQ(copy.getResolution(), 77);
  EXPECT_EQ(scan.getResolution(), 0);

  // A summary scan's counts are sums, not data it holds.
  OvMapScan summary(nullptr);
  // With false the counts and bounds are merged but the data is not. The sum is the declared 10,
  // not the 8 points held.
  summary.addScan(&scan, false);
  capture.clear();
  OvMapScan summaryCopy(summary);
  // Correcting the count to the data, as for an ordinary scan, would turn this 10 into 0.
  EXPECT_EQ(summaryCopy.getNumPoints(), 10);
  EXPECT_FALSE(capture.contains("adjusted"));
}

TEST(OvMapScanTest, AddScanMergesBoundsCountsAndData)
{
  OvMapScan first("");
  const std::vector<OvPose> firstPoints = {OvPose(10, 5), OvPose(0, 0)};
  first.setPoints(&firstPoints);
  first.setResolution(20);

  OvMapScan second("Sonar");
  const std::vector<OvPose> secondPoints = {OvPose(-5, 8)};
  second.setPoints(&secondPoints);
  second.setResolution(50);
  const std::vector<OvLineSegment> segments = {OvLineSegment(1, 1, 2, 2)};
  second.setLines(&segments);

  OvMapScan summary(nullptr);
  EXPECT_FALSE(summary.addScan(nullptr, true));
  // The two scans have different types, which does not stop the summary from taking both.
  ASSERT_TRUE(summary.addScan(&first, true));
  ASSERT_TRUE(summary.addScan(&second, true));
  EXPECT_EQ(summary.getNumPoints(), 3);
  EXPECT_EQ(summary.getNumLines(), 1);
  // The coarser of 20 and 50 is kept, not the last one or a sum.
  EXPECT_EQ(summary.getResolution(), 50);
  // Each side of the bounds comes from whichever scan reaches furthest: x = -5 and y = 8 from the
  // second, y = 0 and x = 10 from the first.
  expectPose(summary.getMinPose(), -5, 0);
  expectPose(summary.getMaxPose(), 10, 8);
  expectPose(summary.getLineMaxPose(), 2, 2);
  EXPECT_TRUE(summary.isSortedPoints());
  ASSERT_EQ(summary.getPoints()->size(), 3u);
  // The point added last is in front, so the summary sorts again after merging scans that are
  // sorted themselves.
  expectPose(summary.getPoints()->front(), -5, 8);

  // One unsorted scan makes the summary unsorted, and its data stays as added.
  OvMapScan unsorted("");
  parseHeader(&unsorted, {"NumPoints: 1", "PointsAreSorted: false"});
  ASSERT_TRUE(readPoint(&unsorted, "-100 0\n"));
  ASSERT_TRUE(summary.addScan(&unsorted, true));
  EXPECT_FALSE(summary.isSortedPoints());
  // Sorted by x, -100 would be first. Being last shows that no sort took place.
  expectPose(summary.getPoints()->back(), -100, 0);
}

TEST(OvMapScanTest, FileParserRegistration)
{
  OvMapScan plain("");
  // Like the empty type this one uses the plain keywords, here with a capital S, so it competes
  // with plain for the same handlers. The Sonar keywords are different and fit beside them.
  OvMapScan laser("SickLaser");
  OvMapScan sonar("Sonar");
  OvFileParser parser;
  ASSERT_TRUE(plain.addToFileParser(&parser));
  ASSERT_TRUE(sonar.addToFileParser(&parser));
  {
    LogCapture capture;
    EXPECT_FALSE(laser.addToFileParser(&parser));
    EXPECT_TRUE(capture.contains(
        "SickLaser OvMapScan::addToFileParser: could not add handlers"));
  }

  ASSERT_TRUE(plain.remFromFileParser(&parser));
  // With the handlers gone the line is passed over, not refused: the parse returns true and the
  // resolution stays 0. The Sonar handlers must survive the removal.
  EXPECT_TRUE(parseText(&parser, "Resolution: 9"));
  EXPECT_EQ(plain.getResolution(), 0);
  EXPECT_TRUE(parseText(&parser, "SonarResolution: 9"));
  EXPECT_EQ(sonar.getResolution(), 9);

  OvFileParser fresh;
  // The refusal belonged to the other parser; on a new one this scan registers without trouble.
  EXPECT_TRUE(laser.addToFileParser(&fresh));

  EXPECT_FALSE(plain.addToFileParser(nullptr));
  EXPECT_FALSE(plain.remFromFileParser(nullptr));
  EXPECT_FALSE(plain.addExtraToFileParser(nullptr, true));
  EXPECT_FALSE(plain.remExtraFromFileParser(nullptr));
}

TEST(OvMapScanTest, ExtraHandlersTakeLinesWithoutKeyword)
{
  LogCapture capture;
  OvMapScan scan("");
  OvFileParser parser;

  // The flag picks what lines without a keyword mean: false for points with two numbers, true for
  // segments with four.
  ASSERT_TRUE(scan.addExtraToFileParser(&parser, false));
  EXPECT_TRUE(parseText(&parser, "100 200"));
  // Here the number of arguments must be exact, while readDataPoint() accepts the same text and
  // ignores the 3.
  EXPECT_FALSE(parseText(&parser, "1 2 3"));
  EXPECT_TRUE(capture.contains(
      "OvMapScan::handlePoint: map point wrong, should be x and y int coords "
      "(in mm) but is 1 2 3"));
  ASSERT_EQ(scan.getPoints()->size(), 1u);
  expectPose(scan.getPoints()->front(), 100, 200);

  // The point handler has to go first, because both kinds wait for the same lines without a
  // keyword.
  ASSERT_TRUE(scan.remExtraFromFileParser(&parser));
  ASSERT_TRUE(scan.addExtraToFileParser(&parser, true));
  EXPECT_TRUE(parseText(&parser, "1 2 3 4"));
  EXPECT_FALSE(parseText(&parser, "1 2 3"));
  EXPECT_TRUE(capture.contains(
      "OvMapScan::handleLine: line wrong, should be 2 x, y points (in mm) but "
      "is 1 2 3"));
  EXPECT_EQ(scan.getLines()->size(), 1u);
}

TEST(OvMapScanTest, ClearEmptiesEverything)
{
  OvMapScan scan("");
  parseHeader(&scan, {"MinPos: 1 2", "NumPoints: 1", "PointsAreSorted: true",
                      "Resolution: 40", "NumLines: 1", "LinesAreSorted: true"});
  ASSERT_TRUE(readPoint(&scan, "1 2\n"));
  ASSERT_TRUE(readSegment(&scan, "1 2 3 4\n"));
  scan.clear();
  EXPECT_EQ(scan.getNumPoints(), 0);
  EXPECT_EQ(scan.getNumLines(), 0);
  EXPECT_EQ(scan.getResolution(), 0);
  // Clearing sets the bounds back to (0, 0), as in a new scan, and not to the inverted extremes
  // that setting an empty list leaves behind.
  expectPose(scan.getMinPose(), 0, 0);
  expectPose(scan.getLineMaxPose(), 0, 0);
  EXPECT_FALSE(scan.isSortedPoints());
  EXPECT_FALSE(scan.isSortedLines());
  EXPECT_TRUE(scan.getPoints()->empty());
  EXPECT_TRUE(scan.getLines()->empty());
}
