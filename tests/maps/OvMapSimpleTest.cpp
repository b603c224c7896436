// The map aggregate: scans, category, change notification, copies, identity.

#include <cstring>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ManualClock.h"
#include "MapSimpleTestSupport.h"
#include "OvArgumentBuilder.h"
#include "OvFileParser.h"
#include "OvMapId.h"
#include "OvMapObject.h"
#include "OvMapScan.h"
#include "OvMapSimple.h"
#include "OvTime.h"

using namespace mapsimple_test;

namespace {

// Gives the map's whole text as writeToFunctor() emits it, with a plain newline as line end. The
// map is locked around the write. Tests compare the result with fullMapText() as one string, so a
// changed order, blank or number format in the writer fails them.
std::string mapTextMapSimple(OvMapSimple &map)
{
  TextSink sink;
  map.lock();
  map.writeToFunctor(&sink, "\n");
  map.unlock();
  return sink.myText;
}

// Collects the header alone, without taking the lock that mapTextMapSimple() takes. A null
// maxCategory sets no limit on the category; isSingleScan asks for the form with one scan even
// when the map holds several.
std::string headerText(OvMapSimple &map, bool isSingleScan,
                       const char *maxCategory)
{
  TextSink sink;
  map.writeHeaderToFunctor(&sink, "\n", isSingleScan, maxCategory);
  return sink.myText;
}

/// Feeds text to the map line by line, as a map download does (without the
/// line ends).
void feedLines(OvMapSimple &map, const std::string &text)
{
  size_t start = 0;
  while (start < text.size())
  {
    size_t end = text.find('\n', start);
    // A last line without a line end runs to the end of the text; start then becomes size + 1 and
    // the loop stops. A text that does end in a newline leaves start at size, so no extra empty
    // line is fed.
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(start, end - start);
    // parseLine() takes a writable C string, so each line goes into a buffer of its own, with the
    // terminator added by hand. An empty line still gives a buffer of one byte.
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    map.parseLine(buffer.data());
    start = end + 1;
  }
}

// The caller owns the returned line and has to delete it. The tests do so right after handing the
// list to the map, so the map must hold copies of its own.
OvArgumentBuilder *infoLine(const char *text)
{
  OvArgumentBuilder *line = new OvArgumentBuilder();
  line->addPlain(text);
  return line;
}

/// Waits (bounded) until the millisecond clock moves past stamp.
bool waitForClockPast(const OvTime &stamp)
{
  // The deadline lies 2000 ms ahead; mSecTo() turns negative once it has passed, which ends the
  // wait with false instead of hanging the test.
  OvTime deadline;
  deadline.addMsec(2000);
  // Spins without sleeping until the stamp is at least 2 ms old, so a change made after this call
  // gets a later millisecond than the stamp. A stamp that is already old enough returns at once.
  while (stamp.elapsedMsec() < 2)
    if (deadline.mSecTo() < 0)
      return false;
  return true;
}

/// A map filled from the full test text.
class OvMapSimpleLoadedTest : public ::testing::Test
{
protected:
  // A failed assertion here keeps the test body from running, so the tests of this fixture can
  // rely on a map that was read completely.
  void SetUp() override
  {
    ASSERT_TRUE(myDir.ok());
    ASSERT_TRUE(writeFileText(myDir.file("full.map"), fullMapText()));
    ASSERT_TRUE(myMap.readFile("full.map"));
  }

  TempDir myDir;
  // Built from the path of myDir, so it has to stay declared after it: members are initialised in
  // the order of their declaration.
  OvMapSimple myMap{myDir.path().c_str()};
};

// --- Scans -------------------------------------------------------------------

struct ScanTypesCase
{
  std::list<std::string> types;
  bool isAccepted;
  // Null for accepted lists, where no message is looked up.
  const char *logText;
  // Looked at only for accepted lists: whether getScan(nullptr) gives a scan other than that of
  // the first type.
  bool hasSummary;
};

TEST(OvMapSimpleTest, SetScanTypesAcceptsOnlyDistinctNamedTypesForSeveral)
{
  const ScanTypesCase cases[] = {
      {{}, false, "scan type list must be non-empty", false},
      {{"Laser", "laser"}, false, "duplicate scan names are not allowed (laser)",
       false},
      {{"", "Laser"}, false,
       "empty scan name is valid only when there is one scan type", false},
      {{""}, true, nullptr, false},
      {{"Laser"}, true, nullptr, false},
      {{"A", "B"}, true, nullptr, true},
  };
  for (const ScanTypesCase &c : cases)
  {
    OvMapSimple map;
    // Two named types, unlike any list in the table, so that a refused call which still changed or
    // reset the scans would show.
    std::list<std::string> before{"Old1", "Old2"};
    ASSERT_TRUE(map.setScanTypes(before));
    LogCapture capture(OvLog::Normal);
    EXPECT_EQ(c.isAccepted, map.setScanTypes(c.types));
    if (c.isAccepted)
    {
      EXPECT_EQ(c.types, map.getScanTypes());
    }
    else
    {
      EXPECT_EQ(before, map.getScanTypes());
      EXPECT_TRUE(capture.contains(c.logText)) << capture.text();
    }
    // A refused list of two or more types logs this general error besides its specific one. The
    // empty list is left out of the check.
    if (c.types.size() >= 2 && !c.isAccepted)
    {
      EXPECT_TRUE(capture.contains(
          "OvMapSimple error setting up map for multiple scan types"));
    }
    if (c.isAccepted)
    {
      // Only several scans have a summary scan of their own.
      OvMapScan *summary = map.getScan(nullptr);
      ASSERT_NE(nullptr, summary);
      // With one type, a null type gives that very scan, so both pointers are equal; with "A" and
      // "B" it gives a third scan.
      EXPECT_EQ(c.hasSummary, summary != map.getScan(c.types.front().c_str()));
    }
  }
}

TEST(OvMapSimpleTest, EmptyTypeFindsTheFirstScanAndSummaryRefusesData)
{
  OvMapSimple map;
  ASSERT_TRUE(map.setScanTypes({"Laser"}));
  // Types are matched without regard to case: "LASER" finds the scan named "Laser".
  OvMapScan *laser = map.getScan("LASER");
  ASSERT_NE(nullptr, laser);
  EXPECT_EQ(laser, map.getScan(""));
  EXPECT_EQ(laser, map.getScan(nullptr));
  EXPECT_EQ(nullptr, map.getScan("Sonar"));

  LogCapture capture(OvLog::Terse);
  // A null type asks for the summary, and data are refused for it even with a single scan,
  // although getScan(nullptr) has just found that scan. Callers must name the scan or pass an
  // empty type to reach its points.
  EXPECT_EQ(nullptr, map.getPoints(nullptr));
  EXPECT_EQ(nullptr, map.getLines(nullptr));
  EXPECT_STREQ("", map.getDisplayString(nullptr));
  EXPECT_TRUE(capture.contains(
      "OvMapSimple::getPoints() summary of points is not supported"));
  EXPECT_TRUE(capture.contains(
      "OvMapSimple::getLines() summary of lines is not supported"));
  EXPECT_TRUE(capture.contains(
      "OvMapSimple::getDisplayString() summary display is not supported"));

  // A type without a scan answers with neutral values.
  EXPECT_EQ(0, map.getNumPoints("Sonar"));
  EXPECT_EQ(nullptr, map.getPoints("Sonar"));
  EXPECT_STREQ("", map.getDisplayString("Sonar"));
  EXPECT_FALSE(map.isSortedLines("Sonar"));
}

TEST(OvMapSimpleTest, SummaryScanMergesBoundsAndCountsOfEveryScan)
{
  OvMapSimple map;
  ASSERT_TRUE(map.setScanTypes({"A", "B"}));
  // Changes are told apart by the millisecond clock.
  OvTime made;
  ASSERT_TRUE(waitForClockPast(made));
  // A spans x from -10 to 0 and y from 0 to 5, and B is the single point (20, -30). The merged
  // minimum is therefore (-10, -30) and the maximum (20, 5), each mixing values of both scans,
  // with 2 + 1 = 3 points.
  std::vector<OvPose> a{OvPose(-10, 5), OvPose(0, 0)};
  std::vector<OvPose> b{OvPose(20, -30)};
  map.setPoints(&a, "A");
  map.setPoints(&b, "B");
  map.mapChanged();
  EXPECT_EQ(3, map.getNumPoints(nullptr));
  EXPECT_DOUBLE_EQ(-10, map.getMinPose(nullptr).getX());
  EXPECT_DOUBLE_EQ(-30, map.getMinPose(nullptr).getY());
  EXPECT_DOUBLE_EQ(20, map.getMaxPose(nullptr).getX());
  EXPECT_DOUBLE_EQ(5, map.getMaxPose(nullptr).getY());
}

TEST(OvMapSimpleTest, LoadingWithoutAScanRefusesDataLines)
{
  OvMapSimple map;
  char line[] = "1 2 3 4\n";
  LogCapture capture(OvLog::Normal);
  EXPECT_FALSE(map.readDataPoint(line));
  // The message quotes the line whole, so the refused readDataPoint() before it must not have cut
  // up the buffer. The text looked for stops after the 4 because the line itself goes on with a
  // newline.
  EXPECT_FALSE(map.readLineSegment(line));
  EXPECT_TRUE(capture.contains(
      "OvMapSimple::readLineSegment() NULL loading scan for '1 2 3 4"));
  map.loadDataPoint(1, 2); // nothing to load into: ignored
  EXPECT_EQ(0u, map.getPoints()->size());
}

TEST(OvMapSimpleTest, ScanParserHandlersNeedScans)
{
  OvMapSimple map;
  OvFileParser parser;
  EXPECT_TRUE(map.addToFileParser(&parser));
  // A second registration with the same parser is refused, and the handlers of the first one can
  // still be removed afterwards.
  EXPECT_FALSE(map.addToFileParser(&parser)); // keywords already taken
  EXPECT_TRUE(map.remFromFileParser(&parser));
}

// --- Category ----------------------------------------------------------------

TEST(OvMapSimpleTest, CategoryFollowsScanTypesAndExtendedInfo)
{
  {
    OvMapSimple map;
    EXPECT_STREQ("2D-Map", map.getMapCategory());
    ASSERT_TRUE(map.setScanTypes({"Laser"}));
    map.updateMapCategory();
    EXPECT_STREQ("2D-Map-Ex", map.getMapCategory());
    // A single default scan later does not lower "2D-Map-Ex" in the update...
    ASSERT_TRUE(map.setScanTypes({""}));
    map.updateMapCategory();
    // ...but the category the map writes is "2D-Map".
    EXPECT_STREQ("2D-Map", map.getMapCategory());
  }
  {
    OvMapSimple map;
    // "SickLaser" alone counts as the plain form, like the default scan, and stays at "2D-Map".
    // The single type "Laser" above needed "2D-Map-Ex".
    ASSERT_TRUE(map.setScanTypes({"SickLaser"}));
    map.updateMapCategory();
    EXPECT_STREQ("2D-Map", map.getMapCategory());
    ASSERT_TRUE(map.setScanTypes({"SickLaser", "Sonar"}));
    LogCapture capture(OvLog::Normal);
    map.updateMapCategory();
    EXPECT_STREQ("2D-Map-Ex", map.getMapCategory());
    EXPECT_TRUE(capture.contains("changing category to 2D-Map-Ex from 2D-Map "
                                 "because 2 scan types"));
  }
  {
    OvMapSimple map;
    std::list<OvArgumentBuilder *> custom{infoLine("Anything at all")};
    ASSERT_TRUE(map.setInfo("CustomInfo:", &custom));
    // Deleted before the category is worked out: updateMapCategory() has to find the line in the
    // map's own copy.
    delete custom.front();
    LogCapture capture(OvLog::Normal);
    map.updateMapCategory();
    EXPECT_STREQ("2D-Map-Ex2", map.getMapCategory());
    EXPECT_TRUE(capture.contains("because CustomInfo: found"));
    // Never lowered again.
    ASSERT_TRUE(map.setInfo("CustomInfo:", nullptr));
    map.updateMapCategory();
    EXPECT_STREQ("2D-Map-Ex2", map.getMapCategory());
  }
  {
    OvMapSimple map;
    std::list<OvArgumentBuilder *> info{infoLine("GoalType Name=Goal"),
                                        infoLine("argdesc Speed double")};
    ASSERT_TRUE(map.setMapInfo(&info));
    for (OvArgumentBuilder *line : info)
      delete line;
    // Only a change of another info type does not look at "MapInfo:".
    map.updateMapCategory("TaskInfo:");
    EXPECT_STREQ("2D-Map", map.getMapCategory());
    // Once this info type is looked at, the category goes straight from "2D-Map" to "2D-Map-Ex2",
    // even though the map has only its default scan.
    map.updateMapCategory("MapInfo:");
    EXPECT_STREQ("2D-Map-Ex2", map.getMapCategory());
  }
}

TEST_F(OvMapSimpleLoadedTest, ReadCategoryWinsOverItsLowerForms)
{
  // The category is recognised in any case but kept in its standard spelling. The file gives no
  // display or resolution, so the map writes the scan's type as display text and 0 as resolution.
  ASSERT_TRUE(writeFileText(myDir.file("ex.map"), "2D-MAP-EX\nSources: Laser\nLaser_DATA\n"));
  ASSERT_TRUE(myMap.readFile("ex.map"));
  EXPECT_STREQ("2D-Map-Ex", myMap.getMapCategory());
  EXPECT_EQ("2D-Map-Ex\nSources: Laser\nLaserDisplay: \"Laser\"\n"
            "LaserResolution: 0\nLaser_DATA\n",
            mapTextMapSimple(myMap));
}

// --- Change notification -----------------------------------------------------

TEST(OvMapSimpleTest, MapChangedRunsCallbacksOnlyAfterAChange)
{
  OvMapSimple map;
  CountingFunctor changed, preChanged;
  map.addMapChangedCB(&changed);
  map.addPreMapChangedCB(&preChanged);

  OvTime before;
  ASSERT_TRUE(waitForClockPast(before));
  std::vector<OvPose> points{OvPose(1, 2)};
  map.setPoints(&points);
  map.mapChanged();
  EXPECT_EQ(1, changed.myCount);
  EXPECT_EQ(1, preChanged.myCount);

  LogCapture capture(OvLog::Verbose);
  map.mapChanged();
  EXPECT_EQ(1, changed.myCount);
  EXPECT_TRUE(capture.contains("OvMapSimple::mapChanged(): Map was not changed"));

  map.remMapChangedCB(&changed);
  map.remPreMapChangedCB(&preChanged);
  OvTime again;
  // The change below needs a later stamp. Without one, mapChanged() could stay silent for want of
  // a change, and the count of 1 would not prove that the callback was removed.
  ASSERT_TRUE(waitForClockPast(again));
  map.setMapObjects(nullptr);
  map.mapChanged();
  EXPECT_EQ(1, changed.myCount);
}

TEST(OvMapSimpleTest, MapChangedSeesEveryRealChange)
{
  struct Case
  {
    const char *what;
    // Brings the map to its starting state; whatever it changes is used up by a mapChanged()
    // before the callback is added.
    std::function<void(OvMapSimple &)> prepare;
    std::function<void(OvMapSimple &)> change;
  };
  const std::vector<OvPose> points{OvPose(1, 2)};
  const std::vector<OvPose> otherPoints{OvPose(5, 6)};
  const Case cases[] = {
      {"the later of two scans",
       [&](OvMapSimple &map) {
         // A failed ASSERT only returns from this lambda, which must therefore return void; the
         // loop that called it goes on.
         ASSERT_TRUE(map.setScanTypes({"A", "B"}));
         map.setPoints(&points, "A");
         OvTime stamp;
         ASSERT_TRUE(waitForClockPast(stamp));
         map.setPoints(&points, "B"); // B is now the later scan
       },
       [&](OvMapSimple &map) { map.setPoints(&otherPoints, "B"); }},
      {"a map received line by line", [](OvMapSimple &) {},
       [](OvMapSimple &map) {
         map.setQuietParsing(true);
         map.setSourceFileName("robot1", "fed.map");
         feedLines(map, "2D-Map\nMinPos: 0 0\nMaxPos: 30 40\nNumPoints: 2\n"
                        "MapInfo: GoalType Name=Goal\n"
                        "Vivaz: Goal 1 2 0.000000 \"\" ICON \"G\"\n"
                        "DATA\n10 20\n30 40\n");
         // Comes after the "DATA" marker has been fed, since a point without a loading scan is
         // ignored. finishLineParsing() then closes the load, and only after that does the loop
         // call mapChanged().
         map.loadDataPoint(50, 60);
         map.finishLineParsing();
       }},
      {"a resolution", [](OvMapSimple &) {},
       [](OvMapSimple &map) { map.setResolution(100); }},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    OvMapSimple map;
    c.prepare(map);
    // Settles the changes of the construction and of prepare while no callback is listening, so
    // the count of 1 below belongs to the change under test alone.
    map.mapChanged();

    CountingFunctor changed;
    map.addMapChangedCB(&changed);
    OvTime later;
    ASSERT_TRUE(waitForClockPast(later));
    c.change(map);
    map.mapChanged();
    EXPECT_EQ(1, changed.myCount);

    // Seen once: nothing changed since.
    LogCapture capture(OvLog::Verbose);
    map.mapChanged();
    EXPECT_EQ(1, changed.myCount);
    EXPECT_TRUE(capture.contains("Map was not changed"));
  }
}

TEST(OvMapSimpleTest, TwoChangesWithinOneMillisecondAreBothSeen)
{
  OvMapSimple map;
  CountingFunctor changed;
  map.addMapChangedCB(&changed);
  const std::vector<OvPose> first{OvPose(1, 2)};
  const std::vector<OvPose> second{OvPose(3, 4)};
  // The clock the change times come from is held: both changes fall into
  // one millisecond of it.
  ManualClock clock;
  const int before = changed.myCount;
  // Each change is followed by its own mapChanged(). With the clock held, the second setPoints()
  // falls into the same millisecond as the first, so a comparison of times alone would miss it;
  // the count must still rise by two.
  map.setPoints(&first);
  map.mapChanged();
  map.setPoints(&second);
  map.mapChanged();
  EXPECT_EQ(before + 2, changed.myCount);
}

TEST(OvMapSimpleTest, CallbackListsRefuseNullsAndBadPositions)
{
  OvMapSimple map;
  CountingFunctor functor;
  LogCapture capture(OvLog::Terse);
  // Position 3 is refused although the functor is good, and the next call refuses a null functor
  // at position 1. Neither call reports failure to its caller here, so the log is what the test
  // checks.
  map.addPreWriteFileCB(&functor, 3);
  map.addPostWriteFileCB(nullptr, 1);
  map.remPreWriteFileCB(nullptr);
  EXPECT_TRUE(capture.contains("OvMapSimple::addToCallbackList invalid position (3)"));
  EXPECT_TRUE(capture.contains("OvMapSimple::addToCallbackList cannot add null functor"));
  EXPECT_TRUE(capture.contains(
      "OvMapSimple::remFromCallbackList cannot remove null functor"));

  map.setMapChangedLogLevel(OvLog::Terse);
  EXPECT_EQ(OvLog::Terse, map.getMapChangedLogLevel());
}

// --- Copies ------------------------------------------------------------------

TEST_F(OvMapSimpleLoadedTest, CloneAndAssignmentCopyTheWholeMapButNotCallbacks)
{
  CountingFunctor changed;
  myMap.addMapChangedCB(&changed);

  // The clone belongs to the caller and is deleted through the interface at the end of the test.
  OvMapInterface *clone = myMap.clone();
  ASSERT_NE(nullptr, clone);
  OvMapSimple *copy = dynamic_cast<OvMapSimple *>(clone);
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(fullMapText(), mapTextMapSimple(*copy));
  EXPECT_STREQ(myMap.getFileName(), copy->getFileName());
  OvMapId original, copied;
  myMap.getMapId(&original);
  copy->getMapId(&copied);
  EXPECT_TRUE(original == copied);

  // The copy's data are its own.
  std::vector<OvPose> none;
  // Emptying the scan in the copy must leave the 3 points of the original, which a copy sharing
  // its point lists would lose.
  copy->setPoints(&none, "SickLaser");
  EXPECT_EQ(3u, myMap.getPoints("SickLaser")->size());

  OvMapSimple assigned;
  CountingFunctor ownChanged;
  // Added before the assignment, to show that assigning replaces the content but not the target's
  // callback list.
  assigned.addMapChangedCB(&ownChanged);
  assigned = myMap;
  EXPECT_EQ(fullMapText(), mapTextMapSimple(assigned));
  OvTime assignedAt;
  ASSERT_TRUE(waitForClockPast(assignedAt));
  // clear() runs the changed callbacks by itself, with no mapChanged() from the caller. The wait
  // above gives it a later stamp than the assignment.
  assigned.clear();
  EXPECT_EQ(1, ownChanged.myCount); // its own callback stayed
  EXPECT_EQ(0, changed.myCount);    // the source's did not come along

  copy->clear();
  EXPECT_EQ(0, changed.myCount);
  delete clone;
}

TEST_F(OvMapSimpleLoadedTest, SetCopiesContentOfAnotherMap)
{
  OvMapSimple target;
  EXPECT_FALSE(target.set(nullptr));
  ASSERT_TRUE(target.set(&myMap));
  // The scans come over whole, unsorted data in its order and its sorted
  // flags as they were, so that the copy writes the same file.
  EXPECT_EQ(fullMapText(), mapTextMapSimple(target));
  EXPECT_STREQ("full.map", target.getFileName());
  EXPECT_EQ(myMap.getScanTypes(), target.getScanTypes());
  // The summary count: 3 points of "SickLaser" and 2 of "Sonar".
  EXPECT_EQ(5, target.getNumPoints(nullptr));

  // Setting a map from itself keeps it as it is.
  ASSERT_TRUE(target.set(&target));
  EXPECT_EQ(fullMapText(), mapTextMapSimple(target));

  // Display texts of their own come over too.
  std::string displayed = fullMapText();
  // The 20 is the length of the text being replaced, quotes included, and the 21 below that of the
  // Sonar line. Both must follow if the searched texts change.
  displayed.replace(displayed.find("Display: \"SickLaser\""), 20,
                    "Display: \"Front laser\"");
  displayed.replace(displayed.find("SonarDisplay: \"Sonar\""), 21,
                    "SonarDisplay: \"Rear sonar\"");
  ASSERT_TRUE(writeFileText(myDir.file("displayed.map"), displayed));
  ASSERT_TRUE(myMap.readFile("displayed.map"));
  ASSERT_TRUE(target.set(&myMap));
  EXPECT_EQ(displayed, mapTextMapSimple(target));
}

TEST_F(OvMapSimpleLoadedTest, ClearEmptiesContentButKeepsScanTypesAndSettings)
{
  CountingFunctor changed;
  myMap.addMapChangedCB(&changed);
  OvTime readAt;
  ASSERT_TRUE(waitForClockPast(readAt));
  myMap.clear();
  EXPECT_EQ(1, changed.myCount);
  EXPECT_STREQ("", myMap.getFileName());
  OvMapId id;
  myMap.getMapId(&id);
  EXPECT_TRUE(id.isEmpty());
  EXPECT_EQ((std::list<std::string>{"SickLaser", "Sonar"}), myMap.getScanTypes());
  EXPECT_EQ(0u, myMap.getPoints("SickLaser")->size());
  EXPECT_TRUE(myMap.getRemainderList()->empty());
  EXPECT_FALSE(myMap.hasOriginLatLongAlt());
  // The category is not lowered by clearing, even though the content that may have called for it
  // is gone.
  EXPECT_STREQ("2D-Map-Ex2", myMap.getMapCategory());
  EXPECT_EQ(myDir.path(), myMap.getBaseDirectory());
}

// --- Header-only text --------------------------------------------------------

TEST_F(OvMapSimpleLoadedTest, HeaderTextHonoursSingleScanAndHighestCategory)
{
  std::string fullHeader = fullMapText();
  // The header ends where the "_RouteInfo:" lines begin, so the expected text is the full text cut
  // off there.
  fullHeader = fullHeader.substr(0, fullHeader.find("_RouteInfo:"));
  EXPECT_EQ(fullHeader, headerText(myMap, false, nullptr));
  EXPECT_EQ(fullHeader, headerText(myMap, false, "2d-map-ex2"));

  // With "2D-Map-Ex" as the highest category only the first line differs; both scans and the rest
  // of the header stay.
  std::string exHeader = "2D-Map-Ex" + fullHeader.substr(strlen("2D-Map-Ex2"));
  EXPECT_EQ(exHeader, headerText(myMap, false, "2D-Map-Ex"));

  // One scan: the summary of both, without "Sources:".
  std::string single = headerText(myMap, false, "2D-Map");
  EXPECT_EQ(single, headerText(myMap, true, nullptr));
  EXPECT_EQ(0u, single.find("2D-Map\nMinPos: -1000 -2000\nMaxPos: 3000 4000\n"
                            "NumPoints: 5\n"))
      << single;
  EXPECT_EQ(std::string::npos, single.find("Sources:"));
  EXPECT_EQ(std::string::npos, single.find("Sonar"));
  EXPECT_NE(std::string::npos, single.find("OriginLatLongAlt:"));
  EXPECT_NE(std::string::npos, single.find("Vivaz: Goal"));
}

// --- Line-fed loading --------------------------------------------------------

TEST(OvMapSimpleTest, LinesFedOneByOneLoadLikeAFile)
{
  OvMapSimple map;
  map.setQuietParsing(true);
  map.setSourceFileName("robot1", "maps/fed.map");
  std::string text = fullMapText();
  // A download sends points it has in binary form after the points marker.
  feedLines(map, text);
  // Both flags still hold after the last line, before finishLineParsing() is called, so a caller
  // can tell that it may go on with binary data.
  EXPECT_TRUE(map.isLinesSectionStarted());
  EXPECT_TRUE(map.isPointsSectionStarted());
  map.loadDataPoint(50, 60);
  map.finishLineParsing();

  EXPECT_EQ(3u, map.getPoints("SickLaser")->size());
  // Two points came as text and one through loadDataPoint(), which adds to the scan whose data
  // marker came last.
  EXPECT_EQ(3u, map.getPoints("Sonar")->size());
  EXPECT_EQ(2u, map.getLines("SickLaser")->size());
  // Six points are held, but the counts declared in the header, 3 and 2, are what the summary adds
  // up.
  EXPECT_EQ(5, map.getNumPoints(nullptr));
  EXPECT_EQ(2u, map.getRemainderList()->size());

  // The loaded point widens the scan's bounds; the declared count stays.
  std::string expected = text;
  // The old maximum (30, 40) and the point (50, 60) give (50, 60). The point's own line goes at
  // the very end because the Sonar points are the last section of the text.
  expected.replace(expected.find("SonarMaxPos: 30 40"), 18, "SonarMaxPos: 50 60");
  expected += "50 60\n";
  EXPECT_EQ(expected, mapTextMapSimple(map));

  OvMapId id;
  map.getMapId(&id);
  EXPECT_STREQ("robot1", id.getSourceName());
  EXPECT_STREQ("maps/fed.map", id.getFileName());
}

// --- Identity and simple members ---------------------------------------------

struct SourceNameCase
{
  const char *baseDirectory;
  const char *sourceName;
  const char *fileName;
  const char *expectedFileName;
};

// With an empty source name, a leading base directory is cut off the file name. It matches only as
// a whole directory: "/maps" strips "/maps/a.map" to "a.map" but leaves "/mapsOld/a.map" alone.
// With a source name the file name is kept as given.
TEST(OvMapSimpleTest, SetSourceFileNameStripsBaseDirectoryWithoutChangingIt)
{
  const SourceNameCase cases[] = {
      {"/maps/", "", "/maps/a.map", "a.map"},
      {"/maps", "", "/maps/a.map", "a.map"},
      {"/maps", "", "/mapsOld/a.map", "/mapsOld/a.map"},
      {"maps\\", "", "maps\\a.map", "a.map"},
      {"", "", "/maps/a.map", "/maps/a.map"},
      {"/maps/", "robot1", "sub/a.map", "sub/a.map"},
      {"/maps/", "", "../a.map", "../a.map"},
      // A peer's name is its map's identity and is kept whole: the peer
      // matches it against its own file name.
      {"/maps/", "robot1", "../etc/office.map", "../etc/office.map"},
      {"/maps/", "robot1", "sub/../../x.map", "sub/../../x.map"},
      {"/maps/", "robot1", "/usr/local/maps/office.map", "/usr/local/maps/office.map"},
      {"/maps/", "robot1", "\\windows\\x.map", "\\windows\\x.map"},
  };
  for (const SourceNameCase &c : cases)
  {
    OvMapSimple map(c.baseDirectory);
    // An earlier identity is set first, so that a part which the second call failed to replace,
    // such as an empty source name, would show as "old".
    map.setSourceFileName("old", "old.map");
    map.setSourceFileName(c.sourceName, c.fileName);
    OvMapId id;
    ASSERT_TRUE(map.getMapId(&id));
    // A base directory given without a closing slash must still read back without one, even though
    // the match needs the separator.
    EXPECT_STREQ(c.baseDirectory, map.getBaseDirectory()) << c.fileName;
    EXPECT_STREQ(c.expectedFileName, id.getFileName()) << c.fileName;
    EXPECT_STREQ(c.sourceName, id.getSourceName());
  }
}

TEST(OvMapSimpleTest, SimpleMembersAndRefusals)
{
  OvMapSimple map(nullptr, "C:\\temp", "MyMap::myMutex");
  EXPECT_STREQ("", map.getBaseDirectory());
  // The constructor turns backslashes round and adds the closing slash, while
  // setTempDirectory("/var/tmp") below reads back without one. A null temp directory stays null,
  // whereas a null base directory reads back as an empty string.
  EXPECT_STREQ("C:/temp/", map.getTempDirectory());
  map.setTempDirectory(nullptr);
  EXPECT_EQ(nullptr, map.getTempDirectory());
  map.setTempDirectory("/var/tmp");
  EXPECT_STREQ("/var/tmp", map.getTempDirectory());
  map.setBaseDirectory(nullptr);
  EXPECT_STREQ("", map.getBaseDirectory());
  map.setBaseDirectory("/maps");
  // The missing slash is put in while joining; the stored base directory does not change.
  EXPECT_EQ("/maps/a.map", map.createRealFileName("a.map"));
  EXPECT_STREQ("/maps", map.getBaseDirectory());

  map.setSpareFlag(true);
  map.setMatchCase(true);
  OvMapSimple copy(map);
  EXPECT_TRUE(copy.getSpareFlag());
  EXPECT_TRUE(copy.getMatchCase());

  LogCapture capture(OvLog::Terse);
  EXPECT_FALSE(map.getMapId(nullptr));
  EXPECT_TRUE(map.refresh());
  EXPECT_TRUE(capture.contains("OvMapSimple::refresh() not implemented"));
  // The null parameter is refused at either log level, but its message is looked for only after
  // the level is raised to Normal.
  capture.setLevel(OvLog::Normal);
  EXPECT_FALSE(map.getMapId(nullptr));
  EXPECT_TRUE(capture.contains("OvMapSimple::getMapId() null map ID param"));

  EXPECT_EQ(0, map.lock());
  // The same thread already holds the lock, and tryLock() still succeeds: the lock can be taken
  // repeatedly by its owner, and each success needs its own unlock().
  EXPECT_EQ(0, map.tryLock());
  EXPECT_EQ(0, map.unlock());
  EXPECT_EQ(0, map.unlock());
}

} // namespace
