// Applying change details to a map: the working copy, the merge of points
// and segments, objects, info lines, the checksum check and the file write.

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "MapChangerTestSupport.h"
#include "OvMapChangeDetails.h"
#include "OvMapChanger.h"
#include "OvMapFileLineSet.h"
#include "OvMapFileLineSetWriter.h"
#include "OvMapObject.h"
#include "OvMapSimple.h"

using namespace mapchangertest;

namespace
{
const OvMapChangeDetails::MapLineChangeType DELETED = OvMapChangeDetails::DELETED_LINES;
const OvMapChangeDetails::MapLineChangeType ADDED = OvMapChangeDetails::ADDED_LINES;

// Each test runs against a base map freshly written to its own server directory and loaded from
// there. The tests put details through the changer, then look at both the loaded map and the file
// on disk, because a successful apply has to change the two together and a failed one has to leave
// both as they were.
class OvMapChangerApplyTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A failed ASSERT ends SetUp, and gtest then skips the test body, so a test does not start
    // without its two directories and the base file.
    ASSERT_FALSE(serverDir.path().empty());
    ASSERT_FALSE(clientDir.path().empty());
    ASSERT_TRUE(writeBaseMap(serverDir.path()));
    map = loadMap(serverDir.path());
    serverFile = serverDir.path() + "/" + MAP_FILE;
    // The text is taken before any change, as the baseline for tests that expect a failed apply to
    // leave the file untouched.
    originalText = readFileText(serverFile);
    changer.reset(new OvMapChanger(map.get()));
  }

  /// Details that start from the server's map and carry no checksum: the
  /// result is not compared with an edited copy.
  void startDetails(OvMapChangeDetails *details)
  {
    // Only the original id is set. The new id keeps its default state, and that is what makes the
    // changer skip the comparison with an announced result.
    OvMapId mapId;
    map->getMapId(&mapId);
    details->setOrigMapId(mapId);
  }

  /// The edit made on a copy, sent through the packets and applied here.
  bool applyThroughPackets(EditedMap *edited)
  {
    // Returns false when either conversion fails as well as when the apply fails. In the first
    // case appliedNewMapId keeps its earlier value, so read it only after a true result.
    OwnedPacketList packets;
    OvMapChangeDetails received;
    // The final true keeps the timestamp of the new id. The || stops at the first failure, so a
    // partly built packet list is not read back.
    if (!changer->convertChangeDetailsToPacketList(&edited->details,
                                                   &packets.list, true) ||
        !changer->convertPacketListToChangeDetails(&packets.list, &received))
      return false;
    bool ok = changer->applyMapChanges(&received);
    // Read from the received details, not from the edited ones, so the caller compares the map
    // with the id that travelled through the packets.
    received.getNewMapId(&appliedNewMapId);
    return ok;
  }

  std::vector<OvPose> points(const char *scanType = "")
  {
    // Returning by value gives a snapshot: a list taken before an apply does not follow the map
    // when its points change.
    return *map->getPoints(scanType);
  }

  TempDir serverDir;
  TempDir clientDir;
  std::unique_ptr<OvMapSimple> map;
  // Members are destroyed in reverse order, so the changer goes before the map it holds a raw
  // pointer to, and the map before the directory of its file. Keep this declaration order.
  std::unique_ptr<OvMapChanger> changer;
  std::string serverFile;
  std::string originalText;
  OvMapId appliedNewMapId;
};

// The parameter is a copy, so the caller's list keeps its order.
std::vector<OvPose> sorted(std::vector<OvPose> points)
{
  std::sort(points.begin(), points.end());
  return points;
}

// Order and repetition count here, since vectors are compared element by element. A caller that
// does not care about order has to sort first.
bool samePoints(const std::vector<OvPose> &a, const std::vector<OvPose> &b)
{
  return a == b;
}
} // namespace

TEST_F(OvMapChangerApplyTest, EditOfEveryKindGivesTheEditedFile)
{
  std::unique_ptr<EditedMap> edited =
      editMap(map.get(), clientDir.path(), [](OvMapInterface *m, OvMapChangeDetails *d) {
        pointEdit(3000)(m, d);
        // The segments are copied out, changed and set back as a whole list; setLines records the
        // difference in d. Dropping the first and appending a diagonal gives a deletion and an
        // addition in one edit.
        std::vector<OvLineSegment> lines = *m->getLines();
        lines.erase(lines.begin());
        lines.push_back(OvLineSegment(-500, -500, 4000, 4000));
        m->setLines(&lines, "", false, d);
        // This list stands for the full set of objects after the edit, so an object of the base
        // map that is missing here, such as the area "first", becomes a deletion.
        setObjects(m, {goal("Alpha", 1000, 2000), area(3000, 0, "second"),
                       goal("Beta", 10, 20)},
                   d);
        // The quoted text inside the Cairn line checks that quotes survive the packets and the
        // file write unchanged.
        setInfoLines(m, "MapInfo:",
                     {"GoalType Name=Goal", "ArgDesc Speed double",
                      "CairnType Name=Cairn \"with a quoted text\"",
                      "ArgDesc Height int", "SectorType Name=Sector"},
                     d);
      });

  CountingFunctor changed;
  map->addMapChangedCB(&changed);
  CountingFunctor preWrite;
  CountingFunctor postWrite;
  changer->addPreWriteFileCB(&preWrite);
  // Position 1 is accepted here, whereas WriteCallbackListsRefuseNullAndBadPositions expects
  // position 3 to be refused.
  changer->addPostWriteFileCB(&postWrite, 1);

  ASSERT_TRUE(applyThroughPackets(edited.get()));
  // Comparing the two files covers points, segments, objects and info lines at once: the server's
  // file must match the editor's byte for byte, including the order of the lines.
  EXPECT_EQ(readFileText(edited->fileName), readFileText(serverFile));
  // One apply carries five kinds of edit yet gives one notification and one write, not one for
  // each kind.
  EXPECT_EQ(1, changed.count);
  EXPECT_EQ(1, preWrite.count);
  EXPECT_EQ(1, postWrite.count);

  OvMapId mapId;
  map->getMapId(&mapId);
  // The map must take on the announced id. Timestamp and checksum text are also compared by value,
  // which makes gtest print both sides when they differ.
  EXPECT_TRUE(appliedNewMapId == mapId);
  EXPECT_EQ(edited->newMapId.getTimestamp(), mapId.getTimestamp());
  EXPECT_EQ(std::string(edited->newMapId.getChecksumText()), mapId.getChecksumText());

  // The write callbacks were lent to the map for that write only.
  map->writeFile(MAP_FILE);
  EXPECT_EQ(1, preWrite.count);
  EXPECT_EQ(1, postWrite.count);
  // The functor is a local of this test while the map belongs to the fixture and outlives it, so
  // it is taken off the map before it goes out of scope.
  map->remMapChangedCB(&changed);
}

TEST_F(OvMapChangerApplyTest, SupplementChangeIsApplied)
{
  std::unique_ptr<EditedMap> edited =
      editMap(map.get(), clientDir.path(), [](OvMapInterface *m, OvMapChangeDetails *d) {
        // The origin is the only edit, so points, segments and objects stay the same and the
        // change rests on the supplement lines alone.
        m->setOriginLatLongAlt(true, OvPose(48.1, 11.5), 520, d);
      });
  ASSERT_TRUE(applyThroughPackets(edited.get()));
  EXPECT_TRUE(map->hasOriginLatLongAlt());
  EXPECT_DOUBLE_EQ(520, map->getOriginAltitude());
  EXPECT_EQ(readFileText(edited->fileName), readFileText(serverFile));
}

TEST_F(OvMapChangerApplyTest, DeletingEveryPointAndAddingTenLeavesTheTen)
{
  std::unique_ptr<EditedMap> edited =
      editMap(map.get(), clientDir.path(), [](OvMapInterface *m, OvMapChangeDetails *d) {
        std::vector<OvPose> ten;
        // Gives x = 0, -10, ... -90, in other words descending order, so the list handed to
        // setPoints is not sorted. None of the 201 base points is kept.
        for (int i = 0; i < 10; i++)
          ten.push_back(OvPose(-i * 10, 7, 0));
        m->setPoints(&ten, "", false, d);
      });
  ASSERT_TRUE(applyThroughPackets(edited.get()));
  EXPECT_EQ(10u, map->getPoints()->size());
  // The number the map reports is checked beside the size of its list, because both have to follow
  // the replacement.
  EXPECT_EQ(10, map->getNumPoints());
  EXPECT_EQ(readFileText(edited->fileName), readFileText(serverFile));
}

namespace
{
// One row of the table. The outcome is given as a difference from the base points, not as a full
// list, so deleted may name more points than expectRemoved when some of them are not in the map.
struct PointCase
{
  // Becomes the suffix of the test's name.
  const char *name;
  std::vector<OvPose> deleted;
  std::vector<OvPose> added;
  /// Change to the base grid (201 points, (500, 500) twice).
  std::vector<OvPose> expectRemoved;
  std::vector<OvPose> expectAdded;
};

// The first row takes one of the two equal points, so 201 points become 200. The second adds a
// point equal to an existing one and must end with 202, as additions are not folded into equal
// points.
const PointCase POINT_CASES[] = {
    {"PointThereTwiceLosesOne", {OvPose(500, 500)}, {}, {OvPose(500, 500)}, {}},
    {"AddedEqualToExistingKeepsBoth", {}, {OvPose(0, 0)}, {}, {OvPose(0, 0)}},
    // More deletions than the map has points, most of them not in the map:
    // only the ones that are there go.
    {"DeletionsMostlyMissingFromTheMap",
     [] {
       // Gives 301 deletions against 201 points: (-1, -1) to (-300, -1), which the map does not
       // have, then (100, 100), which it has. One goes and one is added, so the count stays 201.
       std::vector<OvPose> many;
       for (int i = 0; i < 300; i++)
         many.push_back(OvPose(-1 - i, -1, 0));
       many.push_back(OvPose(100, 100));
       return many;
     }(),
     {OvPose(9999, 9999)},
     {OvPose(100, 100)},
     {OvPose(9999, 9999)}},
    {"UnsortedListsStillMatch",
     {OvPose(1900, 900), OvPose(0, 100), OvPose(700, 300)},
     {OvPose(5, 5), OvPose(-5, -5), OvPose(2, 2)},
     {OvPose(1900, 900), OvPose(0, 100), OvPose(700, 300)},
     {OvPose(5, 5), OvPose(-5, -5), OvPose(2, 2)}},
};

// WithParamInterface is used because the fixture already derives from ::testing::Test;
// TestWithParam would bring in that base a second time.
class OvMapChangerPointTest : public OvMapChangerApplyTest,
                              public ::testing::WithParamInterface<PointCase>
{
};
} // namespace

TEST_P(OvMapChangerPointTest, PointsAreTheOrderedDifferenceMergedWithTheAdditions)
{
  const PointCase &c = GetParam();
  std::vector<OvPose> expected = points();
  // Erases one occurrence for each listed point, so a point that is there twice loses one copy,
  // just as the changer is expected to do.
  for (const OvPose &gone : c.expectRemoved)
  {
    std::vector<OvPose>::iterator it = std::find(expected.begin(), expected.end(), gone);
    // Stops the test when the table names a point the base map lacks; erasing at end() would be
    // undefined.
    ASSERT_NE(expected.end(), it);
    expected.erase(it);
  }
  expected.insert(expected.end(), c.expectAdded.begin(), c.expectAdded.end());

  OvMapChangeDetails details;
  startDetails(&details);
  *details.getChangedPoints(DELETED, "") = c.deleted;
  *details.getChangedPoints(ADDED, "") = c.added;
  // The lists went into the details in the order of the table, unsorted in the last row, so the
  // matching cannot rely on the sender having sorted them.
  ASSERT_TRUE(changer->applyMapChanges(&details));
  // Only the expected list is sorted here. The map's own list is compared as it stands, so the
  // test also demands that the changer leaves the points in order.
  EXPECT_TRUE(samePoints(sorted(expected), points()));
}

INSTANTIATE_TEST_SUITE_P(
    Points, OvMapChangerPointTest, ::testing::ValuesIn(POINT_CASES),
    [](const ::testing::TestParamInfo<PointCase> &info) {
      // gtest accepts letters, digits and underscores in a parameter name and wants each name to
      // be unique, so new table rows have to follow that.
      return std::string(info.param.name);
    });

TEST_F(OvMapChangerApplyTest, SegmentsAreMatchedWhateverTheirOrder)
{
  std::vector<OvLineSegment> before = *map->getLines();
  // The test indexes segments 0 to 4, so a base map with fewer would make it read past the list.
  ASSERT_EQ(5u, before.size());
  OvMapChangeDetails details;
  startDetails(&details);
  // Deleted in reverse order, added out of order.
  *details.getChangedLineSegments(DELETED, "") = {before[4], before[2], before[0]};
  *details.getChangedLineSegments(ADDED, "") = {OvLineSegment(9, 9, 9, 9),
                                                OvLineSegment(-9, 0, 0, 0)};
  ASSERT_TRUE(changer->applyMapChanges(&details));

  // Five segments less three plus two makes four. The one from (9, 9) to (9, 9) has no length and
  // still has to be kept.
  std::vector<OvLineSegment> expected = {before[1], before[3],
                                         OvLineSegment(9, 9, 9, 9),
                                         OvLineSegment(-9, 0, 0, 0)};
  std::sort(expected.begin(), expected.end());
  // As with the points, the map's list is not sorted for the comparison: it must already be in
  // order.
  EXPECT_EQ(expected, *map->getLines());
}

TEST_F(OvMapChangerApplyTest, RejectedSummaryLineFailsAndLeavesMapAndFile)
{
  OvMapChangeDetails details;
  startDetails(&details);
  // The word "many" stands where a number belongs, so parsing this line has to fail.
  details.getChangedSummaryLines(ADDED, "")->push_back(
      OvMapFileLineGroup(OvMapFileLine(2, "NumPoints: many")));
  // A valid addition rides along with the bad line. It must not reach the map either, which shows
  // that the change is applied as a whole or not at all.
  details.getChangedPoints(ADDED, "")->push_back(OvPose(1, 1));
  std::vector<OvPose> before = points();

  LogCapture capture(OvLog::Normal);
  EXPECT_FALSE(changer->applyMapChanges(&details));
  EXPECT_TRUE(capture.contains("Error parsing summary line: NumPoints: many"));
  EXPECT_TRUE(capture.contains("An error occurred while applying changes to map test.map"));
  EXPECT_EQ(before, points());
  EXPECT_EQ(originalText, readFileText(serverFile));
}

TEST_F(OvMapChangerApplyTest, ChecksumOfAnotherResultFailsWithoutWriting)
{
  std::unique_ptr<EditedMap> edited =
      editMap(map.get(), clientDir.path(), pointEdit(50));
  OvMapId wrongId(edited->newMapId);
  // The bytes not listed are zero. The other fields of the id are copied from the real one, so the
  // checksum alone differs.
  unsigned char wrong[16] = {1, 2, 3};
  wrongId.setChecksumBytes(wrong, sizeof(wrong));
  edited->details.setNewMapId(wrongId);
  std::vector<OvPose> before = points();

  LogCapture capture(OvLog::Normal);
  EXPECT_FALSE(changer->applyMapChanges(&edited->details));
  std::vector<std::string> lines = capture.lines();
  // std::find compares whole lines, so the opening row of 48 marks cannot be confused with the
  // closing row of 47.
  std::vector<std::string>::iterator it =
      std::find(lines.begin(), lines.end(), std::string(48, '!'));
  ASSERT_NE(lines.end(), it);
  // The checks below read up to four lines past the opening row. With that row at index 2, for
  // example, 2 + 4 must be below the size, so at least seven lines are needed.
  ASSERT_LT(static_cast<size_t>(it - lines.begin()) + 4, lines.size());
  EXPECT_EQ("Map Checksums different after applying changes", *(it + 1));
  EXPECT_EQ(std::string("   From Client: ") + wrongId.getChecksumText(), *(it + 2));
  // The calculated checksum equals the editor's own, so the working copy was put together
  // correctly and the refusal comes from the announced value alone.
  EXPECT_EQ(std::string("   Calculated : ") + edited->newMapId.getChecksumText(),
            *(it + 3));
  EXPECT_EQ(std::string(47, '!'), *(it + 4));
  EXPECT_EQ(before, points());
  EXPECT_EQ(originalText, readFileText(serverFile));
}

TEST_F(OvMapChangerApplyTest, DetailsWithoutChecksumAreNotCompared)
{
  OvMapChangeDetails details;
  startDetails(&details);
  details.getChangedPoints(ADDED, "")->push_back(OvPose(-3, -3));
  LogCapture capture(OvLog::Normal);
  ASSERT_TRUE(changer->applyMapChanges(&details));
  EXPECT_FALSE(capture.contains("Map Checksums different"));
  EXPECT_TRUE(capture.contains("Successfully saved file for map test.map, emitting mapChanged"));
  EXPECT_NE(originalText, readFileText(serverFile));
}

TEST_F(OvMapChangerApplyTest, ChangeWithoutScansAppliesObjectsOnly)
{
  OvMapChangeDetails details;
  startDetails(&details);
  // The writer appends what it is given to the set of added object lines inside the details, so
  // those must outlive it.
  OvMapFileLineSetWriter writer(details.getChangedObjectLines(ADDED));
  // A scratch map serves to turn an object into the lines a map file would hold for it.
  OvMapSimple other;
  setObjects(&other, {goal("Gamma", 5, 6)});
  other.writeObjectListToFunctor(&writer, "\n");
  // States the precondition of the test: object lines alone register no scan type, so the apply
  // has to work with an empty list of scans.
  ASSERT_TRUE(details.getScanTypes().empty());

  ASSERT_TRUE(changer->applyMapChanges(&details));
  EXPECT_NE(nullptr, map->findMapObject("Gamma"));
  // Three objects of the base map and the added one.
  EXPECT_EQ(4u, map->getMapObjects()->size());
  EXPECT_EQ(201u, points().size());
}

TEST_F(OvMapChangerApplyTest, ObjectsMatchByNameOrByEveryField)
{
  OvMapChangeDetails details;
  startDetails(&details);
  OvMapFileLineSet *deleted = details.getChangedObjectLines(DELETED);
  OvMapFileLineSetWriter writer(deleted);
  OvMapSimple other;
  // A named object goes by its name alone, whatever else differs.
  OvMapObject renamedCase("Goal", OvPose(1, 1, 45), "other text", "OTHER", "ALPHA",
                          false, OvPose(), OvPose());
  // Unnamed objects go only when everything matches.
  setObjects(&other, {renamedCase, area(0, 0, "first"), area(3000, 0, "not second")});
  other.writeObjectListToFunctor(&writer, "\n");
  // One line for each object, so the three deletions are really in the details before they are
  // applied.
  ASSERT_EQ(3u, deleted->size());

  LogCapture capture(OvLog::Normal);
  // A deletion that finds no match is logged and passed over; it does not fail the apply. Here the
  // description "not second" differs from that of the object at the same place.
  ASSERT_TRUE(changer->applyMapChanges(&details));
  EXPECT_TRUE(capture.contains("Could not find matching map object to delete"));
  std::list<OvMapObject *> *objects = map->getMapObjects();
  // "ALPHA" removes the goal Alpha although the case differs, and the area "first" matches in
  // full, so one of the three objects is left.
  ASSERT_EQ(1u, objects->size());
  EXPECT_STREQ("second", objects->front()->getDescription());
}

TEST_F(OvMapChangerApplyTest, InfoDeletionsTakeChildLinesAndAdditionsGoInByNumber)
{
  // Route lines: 1 "Route First", 2 "Task Speed 100", 3 "Task Wait 5",
  // 4 "Route Second", 5 "Task Speed 200".
  OvMapChangeDetails details;
  startDetails(&details);
  OvMapFileLineSet *deleted = details.getChangedInfoLines("RouteInfo:", DELETED);
  deleted->push_back(OvMapFileLineGroup(OvMapFileLine(1, "RouteInfo: Route First")));
  OvMapFileLineSet *added = details.getChangedInfoLines("RouteInfo:", ADDED);
  added->push_back(OvMapFileLineGroup(OvMapFileLine(1, "RouteInfo: Route \"New one\"")));
  added->back().getChildLines()->push_back(OvMapFileLine(1, "RouteInfo: Task Go 1"));
  // Number 40 lies far past the end of the list, so the line lands at the end instead of being
  // refused.
  added->push_back(OvMapFileLineGroup(OvMapFileLine(40, "RouteInfo: Route Last")));
  // A deleted map info line keeps the lines around it.
  details.getChangedInfoLines("MapInfo:", DELETED)->push_back(
      OvMapFileLineGroup(OvMapFileLine(5, "MapInfo: SectorType Name=Sector")));

  LogCapture capture(OvLog::Normal);
  ASSERT_TRUE(changer->applyMapChanges(&details));
  EXPECT_TRUE(capture.contains("Deleted:  Route First"));
  EXPECT_TRUE(capture.contains("Based on:  RouteInfo: Route First"));

  // Five lines less the parent and its two children leaves two. The new route and its child go in
  // at number 1, before them, and "Route Last" follows, which makes five again.
  std::vector<std::string> expectedRoutes = {"Route \"New one\"", "Task Go 1",
                                             "Route Second", "Task Speed 200",
                                             "Route Last"};
  EXPECT_EQ(expectedRoutes, infoTexts(map.get(), "RouteInfo:"));
  std::vector<std::string> expectedMapInfo = {"GoalType Name=Goal", "ArgDesc Speed double",
                                              "DockType Name=Dock", "ArgDesc Charge int"};
  EXPECT_EQ(expectedMapInfo, infoTexts(map.get(), "MapInfo:"));
}

TEST_F(OvMapChangerApplyTest, InfoTypeTheMapDoesNotHaveFails)
{
  OvMapChangeDetails details;
  startDetails(&details);
  // The details accept a name the map does not know, so the error shows up when the change is
  // applied and not when it is recorded.
  details.getChangedInfoLines("NoSuchInfo:", ADDED)->push_back(
      OvMapFileLineGroup(OvMapFileLine(1, "NoSuchInfo: x")));
  LogCapture capture(OvLog::Normal);
  EXPECT_FALSE(changer->applyMapChanges(&details));
  EXPECT_TRUE(capture.contains("OvMapChanger::applyInfoChanges() null info list for NoSuchInfo:"));
  EXPECT_EQ(originalText, readFileText(serverFile));
}

TEST_F(OvMapChangerApplyTest, NothingToApplyWithoutMapOrDetails)
{
  // The cast gives the null pointer a type and so picks the constructor that takes a map; the
  // packet tests do the same with OvClientBase.
  OvMapChanger noMap(static_cast<OvMapInterface *>(nullptr));
  OvMapChangeDetails details;
  EXPECT_FALSE(noMap.applyMapChanges(&details));
  EXPECT_FALSE(changer->applyMapChanges(nullptr));
}

TEST_F(OvMapChangerApplyTest, WriteCallbackListsRefuseNullAndBadPositions)
{
  CountingFunctor functor;
  LogCapture capture(OvLog::Terse);
  // Each refusal returns false and logs its own reason; the functor lists share the checks, so the
  // messages name the common helper.
  EXPECT_FALSE(changer->addPreWriteFileCB(nullptr));
  EXPECT_TRUE(capture.contains("OvMapChanger::addToCallbackList cannot add null functor"));
  EXPECT_FALSE(changer->addPostWriteFileCB(&functor, 3));
  EXPECT_TRUE(capture.contains("OvMapChanger::addToCallbackList invalid position (3)"));
  EXPECT_FALSE(changer->remPostWriteFileCB(nullptr));
  EXPECT_TRUE(capture.contains("OvMapChanger::remFromCallbackList cannot remove null functor"));

  // Removed functors are not lent to the map's write.
  EXPECT_TRUE(changer->addPreWriteFileCB(&functor, 1));
  EXPECT_TRUE(changer->remPreWriteFileCB(&functor));
  OvMapChangeDetails details;
  startDetails(&details);
  ASSERT_TRUE(changer->applyMapChanges(&details));
  // The apply did write the file, so a count of zero shows that the removed functor was not
  // called, not that there was no write.
  EXPECT_EQ(0, functor.count);

  EXPECT_FALSE(changer->addChangeCB(nullptr));
  EXPECT_FALSE(changer->remChangeCB(nullptr));
}

// The id the written file would have is compared before the write: a change
// whose announced id the file cannot have fails with the map, its file and
// its callbacks untouched.
TEST_F(OvMapChangerApplyTest, AnnouncedIdTheFileCannotHaveFailsWithoutWriting)
{
  // Pairs a label for the trace with a change to the id. The lambdas below capture nothing, which
  // lets them convert to a plain function pointer.
  struct Case
  {
    const char *what;
    void (*alter)(OvMapId *);
  };
  const Case cases[] = {
      {"another source", [](OvMapId *id) { id->setSourceName("robot2"); }},
      {"another size", [](OvMapId *id) { id->setFileSize(id->getFileSize() + 1); }},
      {"another file name", [](OvMapId *id) { id->setFileName("other.map"); }},
  };
  std::unique_ptr<EditedMap> edited =
      editMap(map.get(), clientDir.path(), pointEdit(40));
  CountingFunctor changed;
  map->addMapChangedCB(&changed);
  CountingFunctor preWrite;
  changer->addPreWriteFileCB(&preWrite);
  const std::vector<OvPose> before = points();

  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // Starts from the real id in each round, so one field differs at a time and the alterations do
    // not add up.
    OvMapId announced(edited->newMapId);
    c.alter(&announced);
    edited->details.setNewMapId(announced);
    LogCapture capture(OvLog::Normal);
    EXPECT_FALSE(changer->applyMapChanges(&edited->details));
    EXPECT_TRUE(capture.contains(" Map IDs different after applying changes"));
    // The checksum is left alone in these cases, so the failure must be reported as a difference
    // of ids and not of checksums.
    EXPECT_FALSE(capture.contains("Map Checksums different"));
    EXPECT_EQ(originalText, readFileText(serverFile));
    EXPECT_EQ(before, points());
    EXPECT_EQ(0, changed.count);
    EXPECT_EQ(0, preWrite.count);
  }

  // With the id the editor really wrote, the same change goes through.
  edited->details.setNewMapId(edited->newMapId);
  // The same details succeed after three refusals, so a failed apply neither uses them up nor
  // leaves the map in a state they no longer fit.
  ASSERT_TRUE(changer->applyMapChanges(&edited->details));
  EXPECT_EQ(readFileText(edited->fileName), readFileText(serverFile));
  // Counts over the whole test: nothing from the three refusals, one from this apply.
  EXPECT_EQ(1, changed.count);
  map->remMapChangedCB(&changed);
}
