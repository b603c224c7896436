/*
 * These tests drive a map data object that holds one scan per named type, each with its points,
 * extent, resolution and line count, plus a summary computed across the scans. Most tests use a
 * fixture that builds a fresh map and loads scans in producer order, with header values before
 * points, and then read back through the query methods. The scan type argument steers the lookup:
 * null selects the summary, an empty string the first scan, and a name is matched without regard
 * to case. Refused calls are checked through captured log lines and assertion messages as well as
 * return values. Point change signals arrive through the event loop, so those tests pump events
 * before counting them.
 */
#include "OvQMapData.h"
#include "OvQLineData.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapScan.h"

#include "OvMapScan.h"

#include "LogCapture.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Builds the expected value in the type that points() results are compared with, keeping order and
// duplicates, so a comparison also checks the order of the points.
QPolygon polygon(const std::vector<QPoint> &points)
{
  QPolygon result;
  for (const QPoint &point : points)
    result << point;
  return result;
}

// Gives each test its own map, so scan types, display names and edit flags set in one test do not
// reach the next.
class OvQMapDataScansTest : public ::testing::Test
{
protected:
  void SetUp() override { myMap.reset(new OvQMapData()); }
  // The map is destroyed first and the posted events are processed afterwards, so that work still
  // queued by one test is dealt with before the next one starts.
  void TearDown() override
  {
    myMap.reset();
    processPostedEvents();
  }

  /// Fills a scan the way the map producer does: header values first, then
  /// the points by position, under the map data's lock.
  void loadScan(const char *scanType, const std::vector<QPoint> &points, int resolution = 10)
  {
    myMap->lock("test");
    // The count has to be announced before the points, because adding a point asserts that its
    // index is below the scan's count. The extent is not set here, so tests that need one set it
    // themselves.
    myMap->setNumPoints(static_cast<int>(points.size()), scanType);
    myMap->setResolution(resolution, scanType);
    for (const QPoint &point : points)
      EXPECT_TRUE(myMap->addPointToScan(point, scanType));
    myMap->unlock("test");
  }

  // Takes the lock around the replacement and drops the result. Tests that check the return value
  // call the map directly.
  void setScanTypes(const std::list<std::string> &types)
  {
    myMap->lock("test");
    myMap->setScanTypes(types);
    myMap->unlock("test");
  }

  // Some tests reset this in mid-test to start a case from an untouched map, so raw scan pointers
  // and signal spies must not outlive the map they came from.
  std::unique_ptr<OvQMapData> myMap;
};
} // namespace

// ---- scan types --------------------------------------------------------------

TEST_F(OvQMapDataScansTest, NewMapDataHasOnlyTheDefaultScan)
{
  // An unnamed scan is present from the start, which is why points can be loaded under "" without
  // adding a type first.
  EXPECT_EQ(myMap->scanTypeList(), QStringList{QString("")});
  EXPECT_EQ(myMap->getDataLineType(""), QString("DataLine"));
  EXPECT_TRUE(myMap->getDataLineType(nullptr).isNull());
  EXPECT_TRUE(myMap->hasScanType(""));
  EXPECT_TRUE(myMap->isDataLineType("DataLine"));
  EXPECT_FALSE(myMap->isDataLineType(""));
  EXPECT_EQ(myMap->numPoints(nullptr), 0);
  // A resolution of -1 means that none has been set, while the counts start at 0.
  EXPECT_EQ(myMap->resolution(nullptr), -1);
  EXPECT_EQ(myMap->pointCount(nullptr), 0);
  EXPECT_TRUE(myMap->getPrototypeMgr()->isMapDataItem("DataLine"));
}

TEST_F(OvQMapDataScansTest, NamedScanTypesReplaceTheDefaultAndGetTheirOwnLineTypes)
{
  myMap->lock("test");
  EXPECT_TRUE(myMap->addScanType("Laser"));
  // The named type takes the place of the unnamed scan instead of joining it, so the list still
  // has one entry.
  EXPECT_EQ(myMap->scanTypeList(), QStringList{"Laser"});
  // The first named scan keeps drawing its lines as the default scan did.
  EXPECT_EQ(myMap->getDataLineType("Laser"), QString("DataLine"));

  // The display name is given before the type is added and turns up in the line prototype's own
  // name: "Sonar Ring" becomes "Sonar Ring Line" at the end of this test.
  myMap->setScanTypeDisplay("Sonar", "Sonar Ring");
  EXPECT_TRUE(myMap->addScanType("Sonar"));
  // Type names are compared without case, so "laser" is a duplicate of "Laser" and is refused. The
  // stored spelling stays as first given.
  EXPECT_FALSE(myMap->addScanType("laser"));
  EXPECT_FALSE(myMap->addScanType("SONAR"));
  myMap->unlock("test");

  EXPECT_EQ(myMap->scanTypeList(), (QStringList{"Laser", "Sonar"}));
  EXPECT_FALSE(myMap->hasScanType(""));
  EXPECT_TRUE(myMap->hasScanType("sonar"));
  EXPECT_EQ(myMap->getDataLineType("Sonar"), QString("Sonar_DataLine"));
  EXPECT_TRUE(myMap->getDataLineType("Radar").isNull());
  EXPECT_TRUE(myMap->isDataLineType("Sonar_DataLine"));
  EXPECT_FALSE(myMap->isDataLineType("Radar_DataLine"));

  // The reverse lookup has to cover both forms: the prefixed line type of a later scan, and the
  // plain "DataLine", which here belongs to the first named scan.
  EXPECT_EQ(myMap->getDataLineScanType("Sonar_DataLine"), QString("Sonar"));
  EXPECT_EQ(myMap->getDataLineScanType("DataLine"), QString("Laser"));
  // An unknown line type gives an empty string that is not null, whereas getDataLineType gives a
  // null string for an unknown scan type. Callers that test isNull() must know which of the two
  // they are using.
  const QString unknown = myMap->getDataLineScanType("Radar_DataLine");
  EXPECT_TRUE(unknown.isEmpty());
  EXPECT_FALSE(unknown.isNull());

  OvQMapPrototypeMgr *prototypes = myMap->getPrototypeMgr();
  EXPECT_TRUE(prototypes->isMapDataItem("Sonar_DataLine"));
  // The scan's own line type is registered as a child of "DataLine", so the prototype manager can
  // trace it back to the common line type.
  EXPECT_EQ(prototypes->parentType("Sonar_DataLine"), QString("DataLine"));
  EXPECT_EQ(prototypes->toDisplay("Sonar_DataLine"), QString("Sonar Ring Line"));
}

TEST_F(OvQMapDataScansTest, AddingTheDefaultTypeToNamedScansChangesNothing)
{
  setScanTypes({"Laser"});
  LogCapture log(OvLog::Verbose);
  myMap->lock("test");
  // The call reports success although nothing is added, since a first scan already answers for "".
  // The log line names the scan that does so.
  EXPECT_TRUE(myMap->addScanType(""));
  myMap->unlock("test");
  EXPECT_TRUE(log.contains("OvQMapData::addScanType() default scan type is Laser"));
  EXPECT_EQ(myMap->scanTypeList(), QStringList{"Laser"});
}

TEST_F(OvQMapDataScansTest, RemovingTheLastNamedScanBringsBackTheDefaultWithItsPoints)
{
  setScanTypes({"Laser", "Sonar"});
  loadScan("Laser", {QPoint(1, 2), QPoint(3, 4)});
  loadScan("Sonar", {QPoint(9, 9)});

  myMap->lock("test");
  // Removal fails for a type that is not there, and finds an existing one in any case, so "LASER"
  // removes "Laser".
  EXPECT_FALSE(myMap->removeScanType("Radar"));
  EXPECT_TRUE(myMap->removeScanType("LASER"));
  myMap->unlock("test");
  EXPECT_EQ(myMap->scanTypeList(), QStringList{"Sonar"});
  // Sonar is now the first scan but keeps the line type it was given when added. Being first in
  // the list does not by itself make a scan use "DataLine".
  EXPECT_EQ(myMap->getDataLineType("Sonar"), QString("Sonar_DataLine"));

  myMap->lock("test");
  EXPECT_TRUE(myMap->removeScanType("sonar"));
  myMap->unlock("test");
  // The last scan is turned back into the unnamed one, not thrown away: its name and line type go
  // back to the defaults, while its point (9, 9) and its resolution of 10 stay.
  EXPECT_EQ(myMap->scanTypeList(), QStringList{QString("")});
  EXPECT_EQ(myMap->getDataLineType(""), QString("DataLine"));
  EXPECT_EQ(myMap->points(""), polygon({QPoint(9, 9)}));
  EXPECT_EQ(myMap->pointCount(""), 1);
  EXPECT_EQ(myMap->resolution(""), 10);
}

TEST_F(OvQMapDataScansTest, SetScanTypesReplacesEveryScan)
{
  // The types are the input; the other fields are the expected scan list, the line type of each of
  // those scans in the same order, and whether the empty type warning is logged.
  struct Case
  {
    std::list<std::string> types;
    QStringList scanTypes;
    QStringList lineTypes;
    bool logsEmptyType;
  };
  const Case cases[] = {
      {{""}, {""}, {"DataLine"}, false},
      {{"Laser"}, {"Laser"}, {"DataLine"}, false},
      {{"Laser", "Sonar", "Radar"}, {"Laser", "Sonar", "Radar"},
       {"DataLine", "Sonar_DataLine", "Radar_DataLine"}, false},
      // An empty type among named ones stops the list where it stands.
      {{"Laser", "", "Sonar"}, {"Laser"}, {"DataLine"}, true},
      {{"", "Laser"}, {}, {}, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.scanTypes.join(",").toStdString());
    // Two old scans are set up for each case, because only the second has a line type of its own,
    // Old2_DataLine, whose removal can then be checked.
    setScanTypes({"Old1", "Old2"});
    loadScan("Old1", {QPoint(5, 5)});
    myMap->setScanTypeDisplay("Old2", "Second");

    LogCapture log(OvLog::Verbose);
    setScanTypes(c.types);
    EXPECT_EQ(log.contains("OvQMapData::setScanTypes() unexpected empty scan type, not "
                           "registering default prototype"),
              c.logsEmptyType);
    // For {"Laser", "", "Sonar"} only Laser is left, as the list is cut at the empty entry. For
    // {"", "Laser"} the cut comes at once and the map is left without any scan.
    EXPECT_EQ(myMap->scanTypeList(), c.scanTypes);
    QStringList lineTypes;
    // The byte array from toLatin1() is a temporary that lives until the end of the full
    // expression, so the pointer is valid during the call but must not be kept.
    for (const QString &type : c.scanTypes)
      lineTypes << myMap->getDataLineType(type.isEmpty() ? "" : type.toLatin1().constData());
    EXPECT_EQ(lineTypes, c.lineTypes);

    // The old scans are gone, with their points and their line types.
    EXPECT_FALSE(myMap->hasScanType("Old1"));
    // The empty string asks for whichever scan is first now. In the last case there is none, and
    // the count is still 0.
    EXPECT_EQ(myMap->pointCount(""), 0);
    EXPECT_FALSE(myMap->getPrototypeMgr()->registeredTypes().contains("Old2_DataLine"));
    EXPECT_EQ(myMap->getPrototypeMgr()->subjectPrototype("Old2_DataLine"), nullptr);
    // Display names belong to the map, not to the scans.
    EXPECT_EQ(myMap->toScanTypeDisplay("Old2"), QString("Second"));
  }
}

TEST_F(OvQMapDataScansTest, SetScanTypesRefusesAnEmptyList)
{
  setScanTypes({"Laser"});
  myMap->lock("test");
  // An empty list is refused before the old scans are dropped, so Laser is still there afterwards.
  EXPECT_FALSE(myMap->setScanTypes({}));
  myMap->unlock("test");
  EXPECT_EQ(myMap->scanTypeList(), QStringList{"Laser"});
}

TEST_F(OvQMapDataScansTest, DisplayNamesFallBackToTheScanType)
{
  EXPECT_TRUE(myMap->toScanTypeDisplay(nullptr).isNull());
  EXPECT_EQ(myMap->toScanTypeDisplay("Laser"), QString("Laser"));
  myMap->setScanTypeDisplay("Laser", "Front Laser");
  EXPECT_EQ(myMap->toScanTypeDisplay("Laser"), QString("Front Laser"));
  // Display names match exactly.
  EXPECT_EQ(myMap->toScanTypeDisplay("laser"), QString("laser"));
  // An empty display name removes the entry, so the lookup falls back to the scan type itself.
  myMap->setScanTypeDisplay("Laser", "");
  EXPECT_EQ(myMap->toScanTypeDisplay("Laser"), QString("Laser"));
  // The name is set again so that the null below has something to remove; otherwise the fallback
  // would already be in effect.
  myMap->setScanTypeDisplay("Laser", "Front Laser");
  myMap->setScanTypeDisplay("Laser", nullptr);
  EXPECT_EQ(myMap->toScanTypeDisplay("Laser"), QString("Laser"));
  // A null scan type cannot be given a display name, and looking it up still gives a null string.
  myMap->setScanTypeDisplay(nullptr, "Ignored");
  EXPECT_TRUE(myMap->toScanTypeDisplay(nullptr).isNull());
}

// ---- the scan type argument -------------------------------------------------------

TEST_F(OvQMapDataScansTest, NullMeansTheSummaryAndEmptyTheFirstScan)
{
  setScanTypes({"Laser", "Sonar"});
  // The scans differ in both point count and resolution, so each row below can tell which scan
  // answered.
  loadScan("Laser", {QPoint(1, 1), QPoint(2, 2), QPoint(3, 3)}, 20);
  loadScan("Sonar", {QPoint(7, 7)}, 50);

  struct Case
  {
    const char *scanType;
    int numPoints;
    int pointCount;
    int resolution;
  };
  // The summary adds the counts, 3 + 1 = 4, but takes the largest resolution, 50, not a sum or the
  // first scan's value. The empty string gives the same answers as "Laser", the first scan.
  const Case cases[] = {
      {nullptr, 4, 4, 50},
      {"", 3, 3, 20},
      {"Laser", 3, 3, 20},
      {"sonar", 1, 1, 50},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.scanType == nullptr ? "(null)" : c.scanType);
    EXPECT_EQ(myMap->numPoints(c.scanType), c.numPoints);
    EXPECT_EQ(myMap->pointCount(c.scanType), c.pointCount);
    EXPECT_EQ(myMap->resolution(c.scanType), c.resolution);
  }
  EXPECT_EQ(myMap->points(""), myMap->points("Laser"));
  // The summary is an object of its own, not another name for the first scan.
  EXPECT_NE(myMap->getMapScan(nullptr), myMap->getMapScan(""));
}

TEST_F(OvQMapDataScansTest, AMissingScanGivesNeutralAnswers)
{
  LogCapture log(OvLog::Verbose);
  // The lookup gives a null pointer and logs the type it was asked for. The query methods below
  // turn that into zeros, empty results or a resolution of -1.
  EXPECT_EQ(myMap->getMapScan("Radar"), nullptr);
  EXPECT_TRUE(log.contains("OvQMapData::getMapScan() cannot find scan for type Radar"));

  EXPECT_EQ(myMap->minPos("Radar"), QPoint(0, 0));
  EXPECT_EQ(myMap->maxPos("Radar"), QPoint(0, 0));
  const OvQ::DoubleRect rect = myMap->boundingRect("Radar");
  EXPECT_EQ(rect.left + rect.top + rect.right + rect.bottom, 0.0);
  EXPECT_EQ(myMap->numPoints("Radar"), 0);
  EXPECT_EQ(myMap->resolution("Radar"), -1);
  EXPECT_EQ(myMap->pointCount("Radar"), 0);
  EXPECT_EQ(myMap->lineCount("Radar"), 0);
  EXPECT_TRUE(myMap->points("Radar").isEmpty());
  EXPECT_EQ(myMap->pointAt(0, "Radar"), QPoint(0, 0));

  // Setters and point edits leave the map as it was.
  myMap->setNumPoints(5, "Radar");
  // These header writes return nothing, so the only way to see that they had no effect is to read
  // the summary at the end.
  myMap->setMinPos(QPoint(-5, -5), "Radar");
  EXPECT_FALSE(myMap->addPoints(polygon({QPoint(1, 1)}), "Radar"));
  EXPECT_FALSE(myMap->removePoints(polygon({QPoint(1, 1)}), "Radar"));
  EXPECT_FALSE(myMap->reducePoints(100, "Radar"));
  EXPECT_EQ(myMap->numPoints(nullptr), 0);
  EXPECT_EQ(myMap->minPos(nullptr), QPoint(0, 0));
}

TEST_F(OvQMapDataScansTest, TheSummaryRefusesPointReadsAndHeaderWrites)
{
  // Each case pairs a call on the null scan type with the log line it must produce. The calls that
  // return something check their result inside the lambda.
  struct Case
  {
    std::function<void()> call;
    const char *logLine;
  };
  const Case cases[] = {
      {[this] { EXPECT_TRUE(myMap->points(nullptr).isEmpty()); },
       "OvQMapData::points() cannot retrieve summary of points"},
      {[this] { EXPECT_EQ(myMap->pointAt(0, nullptr), QPoint(0, 0)); },
       "OvQMapData::points() cannot retrieve point in summary"},
      {[this] { myMap->setMinPos(QPoint(-9, -9), nullptr); },
       "OvQMapData::setMinPos() cannot set summary scan"},
      {[this] { myMap->setMaxPos(QPoint(9, 9), nullptr); },
       "OvQMapData::setMaxPos() cannot set summary scan"},
      {[this] { myMap->setNumPoints(9, nullptr); },
       "OvQMapData::setNumPoints() cannot set summary scan"},
      {[this] { myMap->setResolution(9, nullptr); },
       "OvQMapData::setResolution() cannot set summary scan"},
      {[this] { EXPECT_FALSE(myMap->removePoints(polygon({QPoint(1, 1)}), nullptr)); },
       "OvQMapData::removePoints() cannot remove points from null scan type"},
      {[this] { EXPECT_FALSE(myMap->addPoints(polygon({QPoint(1, 1)}), nullptr)); },
       "OvQMapData::addPoints() cannot add to null scan type"},
  };
  // One real point is loaded so that the summary is not empty: the point reads are refused because
  // of the null type, not for want of data.
  loadScan("", {QPoint(4, 4)});
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.logLine);
    // A new capture for each case keeps a line logged by an earlier call from satisfying the
    // check.
    LogCapture log(OvLog::Verbose);
    c.call();
    EXPECT_TRUE(log.contains(c.logLine));
  }
  // The extent is still the origin although (4, 4) was loaded, because addPointToScan does not
  // widen it. Only the count and resolution come from the load.
  EXPECT_EQ(myMap->minPos(nullptr), QPoint(0, 0));
  EXPECT_EQ(myMap->maxPos(nullptr), QPoint(0, 0));
  EXPECT_EQ(myMap->numPoints(nullptr), 1);
  EXPECT_EQ(myMap->resolution(nullptr), 10);
  EXPECT_EQ(myMap->points(""), polygon({QPoint(4, 4)}));
}

// ---- loading points ------------------------------------------------------------

TEST_F(OvQMapDataScansTest, PointsLoadInPlaceUpToTheAnnouncedCount)
{
  // Announcing the count makes the places ready, so the three adds below only write into existing
  // storage.
  myMap->setNumPoints(3, "");
  OvQMapScan *scan = myMap->getMapScan("");
  ASSERT_NE(scan, nullptr);
  const QPoint *storage = scan->myPoints.data();

  myMap->addPoint(QPoint(1, 10), "");
  myMap->addPoint(QPoint(2, 20), "");
  myMap->addPoint(QPoint(3, 30), "");
  // An unchanged data address shows that loading caused no reallocation.
  EXPECT_EQ(scan->myPoints.data(), storage);

  QtMessageCapture qt;
  // The fourth point goes past the announced 3. The assertion message is captured, the test
  // carries on, and the point is dropped, not appended.
  myMap->addPoint(QPoint(4, 40), "");
  EXPECT_TRUE(qt.contains("ASSERT: \"scan->myPointIndex < scan->myNumPoints\""));

  EXPECT_EQ(myMap->pointCount(""), 3);
  EXPECT_EQ(myMap->points(""), polygon({QPoint(1, 10), QPoint(2, 20), QPoint(3, 30)}));
  EXPECT_EQ(myMap->pointAt(2, ""), QPoint(3, 30));
  // An index outside the loaded points reads as the origin at both ends, so a caller cannot tell
  // it from a real point at (0, 0) without checking pointCount.
  EXPECT_EQ(myMap->pointAt(3, ""), QPoint(0, 0));
  EXPECT_EQ(myMap->pointAt(-1, ""), QPoint(0, 0));
}

TEST_F(OvQMapDataScansTest, PointsNotYetLoadedReadAsOrigin)
{
  myMap->setNumPoints(4, "");
  myMap->addPoint(QPoint(5, 5), "");
  // pointCount gives the number of points loaded so far, here 1, not the 4 announced or prepared.
  EXPECT_EQ(myMap->pointCount(""), 1);
  // The prepared places are part of the scan's points, but pointAt answers
  // only for loaded ones.
  EXPECT_EQ(myMap->points("").size(), 4);
  EXPECT_EQ(myMap->pointAt(1, ""), QPoint(0, 0));

  // A smaller count never shortens the points.
  myMap->setNumPoints(2, "");
  // Lowering the count from 4 to 2 changes only the header value, so the point storage and the
  // count may differ.
  EXPECT_EQ(myMap->points("").size(), 4);
  EXPECT_EQ(myMap->numPoints(""), 2);
}

TEST_F(OvQMapDataScansTest, AddPointToAMissingScanIsRefused)
{
  QtMessageCapture qt;
  LogCapture log(OvLog::Verbose);
  myMap->lock("test");
  // The add fails in two visible ways besides the false result: an assertion on the null scan and
  // the log line from the lookup.
  EXPECT_FALSE(myMap->addPointToScan(QPoint(1, 1), "Radar"));
  myMap->unlock("test");
  EXPECT_TRUE(qt.contains("ASSERT: \"scan != NULL\""));
  EXPECT_TRUE(log.contains("OvQMapData::getMapScan() cannot find scan for type Radar"));
}

TEST_F(OvQMapDataScansTest, AHugeAnnouncedCountIsNotAllocatedUpFront)
{
  setScanTypes({"Laser", "Sonar"});
  // Both scans get the largest int, so a plain sum for the summary would overflow; the total has
  // to be clamped.
  myMap->setNumPoints(INT_MAX, "Sonar");
  myMap->setNumPoints(INT_MAX, "Laser");
  EXPECT_EQ(myMap->numPoints(""), INT_MAX);
  // The total stays at the largest count rather than wrapping round.
  EXPECT_EQ(myMap->numPoints(nullptr), INT_MAX);
  OvQMapScan *scan = myMap->getMapScan("");
  ASSERT_NE(scan, nullptr);
  // Only a limited number of entries is reserved, whatever count is announced, so a bad header
  // value cannot claim memory for two billion points.
  EXPECT_LE(scan->myPoints.capacity(), static_cast<size_t>(OvMapScan::MAX_RESERVED_ENTRIES));
  EXPECT_LE(myMap->getMapScan("Sonar")->myPoints.capacity(),
            static_cast<size_t>(OvMapScan::MAX_RESERVED_ENTRIES));

  myMap->addPoint(QPoint(7, 8), "");
  EXPECT_EQ(myMap->pointAt(0, ""), QPoint(7, 8));

  // Freed points are made ready again on the next add, with the same limit.
  myMap->freePoints();
  // The scan object outlives freePoints, so the pointer taken above can still be used. A capacity
  // of 0 shows that the memory was really given back and not just marked empty.
  EXPECT_EQ(scan->myPoints.capacity(), 0u);
  myMap->addPoint(QPoint(9, 9), "");
  EXPECT_LE(scan->myPoints.capacity(), static_cast<size_t>(OvMapScan::MAX_RESERVED_ENTRIES));
  // Freeing also puts the load position back to the start: the new point lands at index 0 and the
  // count is 1, not 2.
  EXPECT_EQ(myMap->pointAt(0, ""), QPoint(9, 9));
  EXPECT_EQ(myMap->pointCount(""), 1);
}

// Works on the scan structure directly, since the positions around the reserve limit can then be
// set by hand.
TEST(OvQMapScanTest, PointsPastThePreparedOnesAreAppendedAtTheirPosition)
{
  const int limit = OvMapScan::MAX_RESERVED_ENTRIES;
  OvQMapScan scan;
  // Ten more points are announced than may be prepared, so preparePoints stops at the limit and
  // the rest have to be appended as they come.
  scan.myNumPoints = limit + 10;
  scan.preparePoints(scan.myNumPoints);
  ASSERT_EQ(scan.myPoints.size(), static_cast<size_t>(limit));

  // Starts at the last prepared place to avoid storing all the points before it. The first store
  // fills index limit - 1, the next two append at limit and limit + 1, and the index ends at limit
  // + 2.
  scan.myPointIndex = limit - 1;
  scan.storeNextPoint(QPoint(1, 1));
  scan.storeNextPoint(QPoint(2, 2));
  scan.storeNextPoint(QPoint(3, 3));
  ASSERT_EQ(scan.myPoints.size(), static_cast<size_t>(limit) + 2);
  EXPECT_EQ(scan.myPoints[static_cast<size_t>(limit) - 1], QPoint(1, 1));
  EXPECT_EQ(scan.myPoints[static_cast<size_t>(limit)], QPoint(2, 2));
  EXPECT_EQ(scan.myPoints[static_cast<size_t>(limit) + 1], QPoint(3, 3));
  EXPECT_EQ(scan.myPointIndex, limit + 2);

  // A position beyond the end keeps its place; the gap reads as the origin.
  OvQMapScan sparse;
  // Nothing is prepared here, so storing at index 2 must first grow the storage to 3 entries, with
  // 0 and 1 filled by default points.
  sparse.myPointIndex = 2;
  sparse.storeNextPoint(QPoint(5, 5));
  ASSERT_EQ(sparse.myPoints.size(), 3u);
  EXPECT_EQ(sparse.myPoints[0], QPoint(0, 0));
  EXPECT_EQ(sparse.myPoints[2], QPoint(5, 5));

  // Preparing never shortens, and ignores counts below one.
  sparse.preparePoints(1);
  sparse.preparePoints(-4);
  EXPECT_EQ(sparse.myPoints.size(), 3u);

  OvQMapScan copy = scan;
  EXPECT_EQ(copy.myPoints.size(), scan.myPoints.size());
  EXPECT_EQ(copy.myPointIndex, scan.myPointIndex);
  // No resolution was set on the source, so the copy shows the unset value of -1.
  EXPECT_EQ(copy.myResolution, -1);
}

TEST_F(OvQMapDataScansTest, ScansOfSeveralTypesHoldTheirPointsAndLines)
{
  // The lock is held over the whole load, so the map's own setScanTypes is called here and not the
  // fixture's helper, which takes the lock itself.
  myMap->lock("test");
  myMap->setScanTypes({"Laser", "Sonar"});
  // One scan's worth of input, which also serves as the expected values once the load is done.
  struct ScanLoad
  {
    const char *type;
    std::vector<QPoint> points;
    QPoint minPos;
    QPoint maxPos;
    int lines;
  };
  const ScanLoad loads[] = {
      {"Laser", {QPoint(-100, 50), QPoint(300, 400)}, QPoint(-100, 50), QPoint(300, 400), 2},
      {"Sonar", {QPoint(500, -20), QPoint(510, -10), QPoint(520, 0)}, QPoint(500, -20),
       QPoint(520, 0), 1},
  };
  for (const ScanLoad &load : loads)
  {
    myMap->setNumPoints(static_cast<int>(load.points.size()), load.type);
    myMap->setMinPos(load.minPos, load.type);
    myMap->setMaxPos(load.maxPos, load.type);
    myMap->setResolution(20, load.type);
    for (const QPoint &point : load.points)
      EXPECT_TRUE(myMap->addPointToScan(point, load.type));
    // This is "DataLine" for Laser, the first scan, and "Sonar_DataLine" for Sonar. The type is
    // what ties a line to its scan.
    const QString lineType = myMap->getDataLineType(load.type);
    for (int i = 0; i < load.lines; ++i)
    {
      OvQLineData *line = new OvQLineData(QPoint(i, i), QPoint(i + 10, i));
      // The type must be set before the line is added, because the line is counted for the scan
      // that its type belongs to.
      line->setType(lineType);
      EXPECT_TRUE(myMap->addObject(line, true));
    }
  }
  // Set only after the points and lines are in. From here on, adding a point would mark the map
  // edited.
  myMap->setInitialized(true);
  myMap->unlock("test");

  for (const ScanLoad &load : loads)
  {
    SCOPED_TRACE(load.type);
    EXPECT_EQ(myMap->points(load.type), polygon(load.points));
    EXPECT_EQ(myMap->pointCount(load.type), static_cast<int>(load.points.size()));
    EXPECT_EQ(myMap->lineCount(load.type), load.lines);
    EXPECT_EQ(myMap->minPos(load.type), load.minPos);
    EXPECT_EQ(myMap->maxPos(load.type), load.maxPos);
  }
  // The totals are 2 + 3 points and 2 + 1 lines. The extent is merged by coordinate: the smallest
  // x, -100, comes from Laser and the smallest y, -20, from Sonar, while the largest are 520 from
  // Sonar and 400 from Laser.
  EXPECT_EQ(myMap->numPoints(nullptr), 5);
  EXPECT_EQ(myMap->lineCount(nullptr), 3);
  EXPECT_EQ(myMap->minPos(nullptr), QPoint(-100, -20));
  EXPECT_EQ(myMap->maxPos(nullptr), QPoint(520, 400));
  // Loading marks nothing edited.
  EXPECT_FALSE(myMap->isEdited(OvQMapData::POINT_DATA));
  EXPECT_FALSE(myMap->isEdited(OvQMapData::LINE_DATA));
}

// ---- summary and extent ------------------------------------------------------------

TEST_F(OvQMapDataScansTest, TheSummaryAlwaysContainsTheOrigin)
{
  setScanTypes({"Laser", "Sonar"});
  myMap->setMinPos(QPoint(100, 100), "Laser");
  myMap->setMaxPos(QPoint(200, 200), "Laser");
  // Laser's minimum is (100, 100), but the summary starts from the origin and only grows outwards,
  // so its own minimum stays at (0, 0).
  EXPECT_EQ(myMap->minPos(nullptr), QPoint(0, 0));
  EXPECT_EQ(myMap->maxPos(nullptr), QPoint(200, 200));

  myMap->setMinPos(QPoint(-300, 150), "Sonar");
  myMap->setMaxPos(QPoint(-250, 400), "Sonar");
  // x drops to Sonar's -300, while y stays 0 because both scans begin above it. Sonar's maximum x
  // of -250 does not pull the 200 down.
  EXPECT_EQ(myMap->minPos(nullptr), QPoint(-300, 0));
  EXPECT_EQ(myMap->maxPos(nullptr), QPoint(200, 400));

  myMap->setResolution(30, "Laser");
  myMap->setResolution(15, "Sonar");
  // The summary takes the larger value, 30, which is the coarser of the two grids.
  EXPECT_EQ(myMap->resolution(nullptr), 30);
}

TEST_F(OvQMapDataScansTest, BoundingRectIsNormalised)
{
  // The corners are given the wrong way round on purpose: the minimum has the larger x and y. The
  // rectangle sorts each axis by itself.
  myMap->setMinPos(QPoint(50, 80), "");
  myMap->setMaxPos(QPoint(-10, 20), "");
  const OvQ::DoubleRect rect = myMap->boundingRect("");
  EXPECT_EQ(rect.left, -10.0);
  EXPECT_EQ(rect.top, 20.0);
  EXPECT_EQ(rect.right, 50.0);
  EXPECT_EQ(rect.bottom, 80.0);
}

TEST_F(OvQMapDataScansTest, LineCountsFollowTheirDataLineType)
{
  setScanTypes({"Laser", "Sonar"});
  myMap->lock("test");
  // The count is changed by the given amount and not set to it, so Sonar ends at 2 - 1 = 1. Plain
  // "DataLine" goes to Laser, the first scan.
  EXPECT_TRUE(myMap->adjustDataLineCount("Sonar_DataLine", 2));
  EXPECT_TRUE(myMap->adjustDataLineCount("DataLine", 1));
  EXPECT_TRUE(myMap->adjustDataLineCount("Sonar_DataLine", -1));
  myMap->unlock("test");
  EXPECT_EQ(myMap->lineCount("Sonar"), 1);
  EXPECT_EQ(myMap->lineCount("Laser"), 1);
  EXPECT_EQ(myMap->lineCount(nullptr), 2);

  // With no scan at all there is nothing to count in.
  setScanTypes({"", "Laser"});
  // The leading empty type above stopped the list at once, so even "DataLine" has no scan behind
  // it.
  LogCapture log(OvLog::Verbose);
  myMap->lock("test");
  EXPECT_FALSE(myMap->adjustDataLineCount("DataLine", 1));
  myMap->unlock("test");
  EXPECT_TRUE(
      log.contains("OvQMapData::adjustDataLineCount() error finding scan data for type DataLine"));
}

// ---- editing points -----------------------------------------------------------------

TEST_F(OvQMapDataScansTest, EditsMarkPointsEditedOnlyOnceInitialized)
{
  // Two points are announced so that the single add in the cases below still fits after this one.
  myMap->setNumPoints(2, "");
  myMap->addPoint(QPoint(1, 1), "");
  EXPECT_FALSE(myMap->isEdited(OvQMapData::POINT_DATA));

  myMap->setInitialized(true);
  struct Case
  {
    const char *name;
    std::function<void()> edit;
  };
  // The cases share one map and run in order: addPoint fills the second place, addPoints appends
  // (3, 3), and removePoints takes out that same point.
  const Case cases[] = {
      {"addPoint", [this] { myMap->addPoint(QPoint(2, 2), ""); }},
      {"addPoints", [this] { EXPECT_TRUE(myMap->addPoints(polygon({QPoint(3, 3)}), "")); }},
      {"removePoints", [this] { EXPECT_TRUE(myMap->removePoints(polygon({QPoint(3, 3)}), "")); }},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // The flags are cleared each time, or the first edit would make the later checks pass by
    // itself.
    myMap->resetEdited();
    c.edit();
    EXPECT_TRUE(myMap->isEdited(OvQMapData::POINT_DATA));
    EXPECT_FALSE(myMap->isEdited(OvQMapData::LINE_DATA));
  }
}

TEST_F(OvQMapDataScansTest, RemovePointsKeepsTheOthersInOrder)
{
  // Holds (1, 1) twice, to show that removal takes every copy, and (2, 1), which shares its y with
  // a removed point and must stay.
  loadScan("", {QPoint(1, 1), QPoint(2, 2), QPoint(1, 1), QPoint(3, 3), QPoint(2, 1)});
  LogCapture log(OvLog::Verbose);
  // Unsorted on purpose, and with a point the scan does not hold.
  EXPECT_TRUE(myMap->removePoints(polygon({QPoint(3, 3), QPoint(9, 9), QPoint(1, 1)}), ""));
  // Both copies of (1, 1) and the single (3, 3) make 3 removed of 5. The unknown (9, 9) is not
  // counted.
  EXPECT_TRUE(log.contains("OvQMapData::removePoints remove 3 from 5 leaves 2"));
  EXPECT_EQ(myMap->points(""), polygon({QPoint(2, 2), QPoint(2, 1)}));
  EXPECT_EQ(myMap->numPoints(""), 2);
  EXPECT_EQ(myMap->numPoints(nullptr), 2);
  // The count follows the points still held, and reads stop there.
  EXPECT_EQ(myMap->pointCount(""), 2);
  EXPECT_EQ(myMap->pointCount(nullptr), 2);
  EXPECT_EQ(myMap->pointAt(1, ""), QPoint(2, 1));
  EXPECT_EQ(myMap->pointAt(2, ""), QPoint(0, 0));
  // Index 4 held a point before the removal; it must now read as beyond the end.
  EXPECT_EQ(myMap->pointAt(4, ""), QPoint(0, 0));
}

TEST_F(OvQMapDataScansTest, AddPointsWidensTheExtentFromTheOrigin)
{
  // Adding no points counts as success.
  EXPECT_TRUE(myMap->addPoints(QPolygon(), ""));
  EXPECT_TRUE(myMap->addPoints(polygon({QPoint(100, 100), QPoint(300, 250)}), ""));
  // The scan's extent begins at the origin, so points that lie wholly above it move only the
  // maximum.
  EXPECT_EQ(myMap->minPos(""), QPoint(0, 0));
  EXPECT_EQ(myMap->maxPos(""), QPoint(300, 250));
  EXPECT_EQ(myMap->numPoints(""), 2);

  EXPECT_TRUE(myMap->addPoints(polygon({QPoint(-40, 500)}), ""));
  // The point (-40, 500) lowers the minimum x and raises the maximum y. The other two sides keep
  // their values.
  EXPECT_EQ(myMap->minPos(""), QPoint(-40, 0));
  EXPECT_EQ(myMap->maxPos(""), QPoint(300, 500));
  EXPECT_EQ(myMap->points(""), polygon({QPoint(100, 100), QPoint(300, 250), QPoint(-40, 500)}));
  EXPECT_EQ(myMap->numPoints(nullptr), 3);
}

TEST_F(OvQMapDataScansTest, AddedAndRemovedPointsKeepEachScanCountAndTheTotals)
{
  setScanTypes({"Laser", "Sonar"});
  loadScan("Laser", {QPoint(1, 1), QPoint(2, 2), QPoint(3, 3)});
  loadScan("Sonar", {QPoint(7, 7), QPoint(8, 8)});
  ASSERT_EQ(myMap->pointCount("Laser"), 3);

  EXPECT_TRUE(myMap->addPoints(polygon({QPoint(4, 4), QPoint(5, 5)}), "Laser"));
  // The loaded count, the announced count and the stored size must all move together from 3 to 5;
  // otherwise pointAt would not reach the added points.
  EXPECT_EQ(myMap->pointCount("Laser"), 5);
  EXPECT_EQ(myMap->numPoints("Laser"), 5);
  EXPECT_EQ(myMap->points("Laser").size(), 5);
  EXPECT_EQ(myMap->pointAt(4, "Laser"), QPoint(5, 5));

  EXPECT_TRUE(myMap->removePoints(polygon({QPoint(8, 8)}), "Sonar"));
  EXPECT_EQ(myMap->pointCount("Sonar"), 1);
  EXPECT_EQ(myMap->numPoints("Sonar"), 1);
  EXPECT_EQ(myMap->pointAt(0, "Sonar"), QPoint(7, 7));

  // The summary totals are the scans' counts added up.
  EXPECT_EQ(myMap->numPoints(nullptr), 6);
  // Five points in Laser and one left in Sonar make 6, in both the announced and the loaded total.
  EXPECT_EQ(myMap->pointCount(nullptr), 6);

  // A new scan filled by addPoints alone counts its points too.
  myMap.reset(new OvQMapData());
  // No count was announced here, so addPoints has to bring the counts up by itself.
  EXPECT_TRUE(myMap->addPoints(polygon({QPoint(1, 2), QPoint(3, 4)}), ""));
  EXPECT_EQ(myMap->pointCount(""), 2);
  EXPECT_EQ(myMap->pointAt(1, ""), QPoint(3, 4));
  EXPECT_EQ(myMap->pointCount(nullptr), 2);
}

TEST_F(OvQMapDataScansTest, ChangePointsReportsWhatItDid)
{
  // The flags are the bits expected in the signal, and the last field is what the first scan must
  // hold afterwards.
  struct Case
  {
    const char *name;
    std::vector<QPoint> added;
    std::vector<QPoint> removed;
    const char *scanType;
    bool result;
    int flags;
    std::vector<QPoint> after;
  };
  // The summary case reports both the added flag and the failure flag, so POINTS_ADDED alone does
  // not prove that points went in; a receiver must also look at POINTS_CHANGE_FAILED.
  const Case cases[] = {
      {"remove only", {}, {QPoint(1, 1)}, "", true, OvQMapData::POINTS_REMOVED, {QPoint(2, 2)}},
      {"add only", {QPoint(5, 5)}, {}, "", true, OvQMapData::POINTS_ADDED,
       {QPoint(1, 1), QPoint(2, 2), QPoint(5, 5)}},
      {"both", {QPoint(5, 5)}, {QPoint(2, 2)}, "", true,
       OvQMapData::POINTS_ADDED | OvQMapData::POINTS_REMOVED, {QPoint(1, 1), QPoint(5, 5)}},
      // The summary is found, but holds no points to edit.
      {"summary", {QPoint(5, 5)}, {}, nullptr, false,
       OvQMapData::POINTS_ADDED | OvQMapData::POINTS_CHANGE_FAILED, {QPoint(1, 1), QPoint(2, 2)}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    myMap.reset(new OvQMapData());
    loadScan("", {QPoint(1, 1), QPoint(2, 2)});
    // The spy is tied to this map, so it has to be made after the reset, and it goes out of scope
    // before the next case replaces the map.
    QSignalSpy spy(myMap.get(), &OvQMapData::pointsChanged);
    EXPECT_EQ(myMap->changePoints(polygon(c.added), polygon(c.removed), c.scanType, true),
              c.result);
    // The signal is posted, not sent within the call, so the event loop must run before the spy
    // can see it.
    ASSERT_TRUE(processEventsUntil([&] { return spy.count() > 0; }));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), c.flags);
    EXPECT_EQ(myMap->points(""), polygon(c.after));
  }
}

TEST_F(OvQMapDataScansTest, ChangePointsPostsNothingForAMissingScanOrWhenAskedNotTo)
{
  loadScan("", {QPoint(1, 1)});
  QSignalSpy spy(myMap.get(), &OvQMapData::pointsChanged);
  EXPECT_FALSE(myMap->changePoints(QPolygon(), polygon({QPoint(1, 1)}), "Radar", true));
  // The points are changed as usual; the last argument only decides whether the change is
  // signalled.
  EXPECT_TRUE(myMap->changePoints(QPolygon(), polygon({QPoint(1, 1)}), "", false));
  EXPECT_TRUE(myMap->points("").isEmpty());

  // A later change that does signal shows that the earlier ones posted nothing.
  EXPECT_TRUE(myMap->changePoints(polygon({QPoint(4, 4)}), QPolygon(), "", true));
  ASSERT_TRUE(processEventsUntil([&] { return spy.count() > 0; }));
  // The wait above ends at the first signal. Processing what is left would bring any further one
  // in before the count is checked.
  processPostedEvents();
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toInt(), static_cast<int>(OvQMapData::POINTS_ADDED));
}

TEST_F(OvQMapDataScansTest, FreePointsKeepsTheHeaderValues)
{
  loadScan("", {QPoint(10, 20), QPoint(30, 40)}, 25);
  // The fixture's load leaves the extent alone, so it is set here to have something that could be
  // lost.
  myMap->setMinPos(QPoint(10, 20), "");
  myMap->setMaxPos(QPoint(30, 40), "");
  myMap->lock("test");
  myMap->adjustDataLineCount("DataLine", 3);
  myMap->unlock("test");

  myMap->freePoints();
  EXPECT_TRUE(myMap->points("").isEmpty());
  // The loaded count falls to 0 while the announced count stays 2, and that is what allows the
  // same points to be loaded again below.
  EXPECT_EQ(myMap->pointCount(""), 0);
  EXPECT_EQ(myMap->numPoints(""), 2);
  EXPECT_EQ(myMap->resolution(""), 25);
  EXPECT_EQ(myMap->lineCount(""), 3);
  EXPECT_EQ(myMap->maxPos(""), QPoint(30, 40));

  // The points can be loaded again.
  myMap->addPoint(QPoint(10, 20), "");
  myMap->addPoint(QPoint(30, 40), "");
  EXPECT_EQ(myMap->points(""), polygon({QPoint(10, 20), QPoint(30, 40)}));
}

// ---- grid reduction ------------------------------------------------------------------

TEST(OvQMapDataGridTest, PointsMoveToTheNearestGridPointTowardsZeroOnTies)
{
  // The same input and output are used for the vector and the polygon overload.
  struct Case
  {
    int resolution;
    std::vector<QPoint> in;
    std::vector<QPoint> out;
  };
  // With a grid of 100, the tie at 50 goes to 0 and 51 goes to 100; negative values mirror this,
  // so -150 goes to -100. Points that meet on one grid point are merged, as (199, 1) and (200, 0)
  // are. With a grid of 3, 5 goes to 3 although 6 is nearer. The case near the int limits keeps
  // 100000 in hand so that rounding outwards by less than 1000 cannot overflow.
  const Case cases[] = {
      {100, {QPoint(50, -51)}, {QPoint(0, -100)}},
      {100, {QPoint(51, -50)}, {QPoint(100, 0)}},
      {100, {QPoint(10, 10), QPoint(20, 20)}, {QPoint(0, 0)}},
      {100, {QPoint(149, 150), QPoint(-149, -150)}, {QPoint(-100, -100), QPoint(100, 100)}},
      // Ordered by x, then y, whatever the input order.
      {100,
       {QPoint(200, 0), QPoint(0, 300), QPoint(0, -100), QPoint(199, 1)},
       {QPoint(0, -100), QPoint(0, 300), QPoint(200, 0)}},
      // g = 0 for the smallest grids: values move towards zero.
      {2, {QPoint(3, -3), QPoint(2, -2)}, {QPoint(2, -2)}},
      {3, {QPoint(5, -5)}, {QPoint(3, -3)}},
      {1000, {QPoint(INT_MAX - 100000, INT_MIN + 100000)},
       {QPoint(INT_MAX - 100000 - 647 + 1000, INT_MIN + 100000 + 648 - 1000)}},
      {100, {}, {}},
  };
  OvQMapData map;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.resolution);
    // The output starts with a stray point to show that the result replaces its content and is not
    // appended, even when the input is empty.
    std::vector<QPoint> out{QPoint(77, 77)};
    ASSERT_TRUE(map.reducePoints(c.resolution, c.in, out));
    EXPECT_EQ(out, c.out);

    QPolygon polygonOut;
    ASSERT_TRUE(map.reducePoints(c.resolution, polygon(c.in), polygonOut));
    EXPECT_EQ(polygonOut, polygon(c.out));
  }
}

TEST(OvQMapDataGridTest, GridsBelowTwoAreRefused)
{
  OvQMapData map;
  for (int resolution : {1, 0, -5})
  {
    SCOPED_TRACE(resolution);
    // Filled beforehand so that the refusal can be seen to leave the output as it was.
    std::vector<QPoint> out{QPoint(7, 7)};
    EXPECT_FALSE(map.reducePoints(resolution, std::vector<QPoint>{QPoint(1, 1)}, out));
    EXPECT_EQ(out, std::vector<QPoint>{QPoint(7, 7)});
    QPolygon polygonOut = polygon({QPoint(7, 7)});
    EXPECT_FALSE(map.reducePoints(resolution, polygon({QPoint(1, 1)}), polygonOut));
    EXPECT_EQ(polygonOut, polygon({QPoint(7, 7)}));
  }
}

TEST(OvQMapDataGridTest, ReductionIsLoggedWithItsCounts)
{
  OvQMapData map;
  LogCapture log(OvLog::Verbose);
  // The first two points both move to (0, 0) and merge, while (500, 0) is already on the grid, so
  // 3 points become 2.
  std::vector<QPoint> points{QPoint(10, 10), QPoint(20, 20), QPoint(500, 0)};
  // In and out may be the same vector.
  ASSERT_TRUE(map.reducePoints(100, points, points));
  EXPECT_EQ(points, (std::vector<QPoint>{QPoint(0, 0), QPoint(500, 0)}));
  EXPECT_TRUE(log.contains("OvQMapData::reducePoints(100) original count = 3 new count = 2"));
}

TEST_F(OvQMapDataScansTest, ReducingAScanNeedsACoarserGrid)
{
  loadScan("", {QPoint(10, 10), QPoint(20, 20), QPoint(260, -40)}, 10);

  // The current resolution of 10 is refused as well, so the new grid must be strictly coarser,
  // even though the log text says "less than".
  for (int resolution : {0, 1, 10})
  {
    SCOPED_TRACE(resolution);
    LogCapture log(OvLog::Verbose);
    EXPECT_FALSE(myMap->reducePoints(resolution, ""));
    const std::string expected = "OvQMapData::reducePoints() resolution " +
                                 std::to_string(resolution) + " less than current 10";
    EXPECT_TRUE(log.contains(expected));
  }
  {
    QtMessageCapture qt;
    // A negative resolution is kept apart from the others because it also trips an assertion.
    EXPECT_FALSE(myMap->reducePoints(-1, ""));
    EXPECT_TRUE(qt.contains("ASSERT: \"resolution >= 0\""));
  }
  EXPECT_EQ(myMap->pointCount(""), 3);
  EXPECT_FALSE(myMap->isEdited(OvQMapData::POINT_DATA));

  EXPECT_TRUE(myMap->reducePoints(100, ""));
  // On a grid of 100, (260, -40) goes to (300, 0), and the two points near the origin merge into
  // one.
  EXPECT_EQ(myMap->points(""), polygon({QPoint(0, 0), QPoint(300, 0)}));
  EXPECT_EQ(myMap->resolution(""), 100);
  // The scan's resolution becomes that of the new grid, and the summary follows it.
  EXPECT_EQ(myMap->resolution(nullptr), 100);
  EXPECT_EQ(myMap->pointCount(""), 2);
  // Reducing marks the points edited even before the map is initialized.
  EXPECT_TRUE(myMap->isEdited(OvQMapData::POINT_DATA));
}

TEST_F(OvQMapDataScansTest, AReducedScanCountsItsPointsAndTakesTheNextOneAfterThem)
{
  loadScan("", {QPoint(10, 10), QPoint(20, 20), QPoint(260, -40)}, 10);
  ASSERT_TRUE(myMap->reducePoints(100, ""));
  ASSERT_EQ(myMap->points(""), polygon({QPoint(0, 0), QPoint(300, 0)}));
  // Three points were loaded and two remain, so the loaded count must shrink with the storage or
  // reads would run past the end.
  EXPECT_EQ(myMap->pointCount(""), myMap->points("").size());
  EXPECT_EQ(myMap->pointAt(1, ""), QPoint(300, 0));

  // The load position has to follow the reduction too: the new point goes to index 2, straight
  // after the two that are left, with no gap from the old count of 3.
  myMap->addPoint(QPoint(5, 5), "");
  EXPECT_EQ(myMap->points(""), polygon({QPoint(0, 0), QPoint(300, 0), QPoint(5, 5)}));
  EXPECT_EQ(myMap->pointCount(""), 3);
  EXPECT_EQ(myMap->pointAt(2, ""), QPoint(5, 5));
}
