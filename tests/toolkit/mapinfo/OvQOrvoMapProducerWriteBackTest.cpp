// Writing the edited map data back into the producer's map: which parts a
// save rewrites, the map objects of each shape, the scans' points and lines,
// and what a map file looks like after a read, an update and a write.

#include "MapProducerTestSupport.h"

#include "OvQCoordDataSubject.h"
#include "OvQGoalData.h"
#include "OvQLineData.h"
#include "OvQMapData.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQPolyData.h"
#include "OvQPoseData.h"
#include "OvQRectData.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"
#include "QtMessageCapture.h"
#include "TempDir.h"

#include "OvLineSegment.h"
#include "OvMapId.h"
#include "OvMapObject.h"
#include "OvMapObjectsInterface.h"
#include "OvMapSimple.h"

#include <QPolygon>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{

/// The line text of every object of the list, by object name.
std::map<std::string, std::string> objectsByName(std::list<OvMapObject *> *objects)
{
  std::map<std::string, std::string> result;
  // A missing list counts as an empty one, so callers can compare against an empty map without a
  // check of their own.
  if (objects == nullptr)
    return result;
  // Objects of the same name share one entry and the last one wins, so the names in a test map
  // must differ for the comparison to see all objects. The list and its objects stay the map's.
  for (OvMapObject *object : *objects)
    result[object->getName()] = object->toString();
  return result;
}

std::map<std::string, std::string> activeObjects(OvMapSimple *map)
{
  return objectsByName(map->getMapObjects());
}

std::map<std::string, std::string> inactiveObjects(OvMapSimple *map)
{
  // The map may have no holder for inactive objects at all; that null is handed on as a null list
  // and ends up as an empty result.
  OvMapObjectsInterface *inactive = map->getInactiveObjects();
  return objectsByName(inactive != nullptr ? inactive->getMapObjects() : nullptr);
}

/// The map written to a file and read back as bytes.
std::string writtenText(OvMapSimple *map)
{
  TempDir dir("writeback");
  const std::string path = dir.path() + "/saved.map";
  // The failure is returned as text because callers compare strings; next to an expected map text
  // it shows up directly in the test's message.
  if (!map->writeFile(path.c_str()))
    return "write failed";
  return readFileText(path);
}

/// The text the map library itself writes for a map text it reads, with no
/// producer in between.
std::string libraryRoundTrip(const std::string &text)
{
  // Serves as a loader and nothing more: no map data is bound and no update runs, so the result
  // shows what the library alone does to the text.
  TestMapProducer producer;
  if (!producer.loadMapText(text))
    return "read failed";
  return writtenText(producer.orvoMap());
}

/// One-scan map with sorted points and no objects.
const char *const SORTED_POINTS_MAP = "2D-Map\n"
                                      "Sources: Laser\n"
                                      "LaserMinPos: 0 0\n"
                                      "LaserMaxPos: 10 10\n"
                                      "LaserNumPoints: 2\n"
                                      "LaserPointsAreSorted: true\n"
                                      "Laser_DATA\n"
                                      "0 0\n"
                                      "10 10\n";

/// The same with its points marked unsorted.
const char *const UNSORTED_POINTS_MAP = "2D-Map\n"
                                        "Sources: Laser\n"
                                        "LaserMinPos: 0 0\n"
                                        "LaserMaxPos: 10 10\n"
                                        "LaserNumPoints: 2\n"
                                        "LaserPointsAreSorted: false\n"
                                        "Laser_DATA\n"
                                        "10 10\n"
                                        "0 0\n";

/// A map data and producer made by hand, without map processing: the
/// producer's map is read from a text and the map data gets its scan types
/// and is marked initialized, so that edits raise the edited flags.
class MapWriteBackObjectsTest : public ::testing::Test
{
protected:
  // Puts the text into the producer's map and readies the map data for edits. The subjects of the
  // text do not reach the map data; a test adds those it needs. With dataScanTypes the map data
  // can disagree with the map about its scans. A failed assertion leaves just this helper, not the
  // calling test.
  void load(const std::string &text, const std::list<std::string> *dataScanTypes = nullptr)
  {
    std::string error;
    ASSERT_TRUE(myPair.producer->loadMapText(text, &error)) << error;
    mapData()->lock();
    mapData()->setScanTypes(dataScanTypes != nullptr ? *dataScanTypes : orvoMap()->getScanTypes());
    mapData()->unlock();
    mapData()->setInitialized(true);
    // Comes last, so that flags raised by the steps above are forgotten and the test starts with
    // nothing edited.
    mapData()->resetEdited();
  }

  OvQMapData *mapData() { return myPair.mapData.get(); }
  // Asks the pair at each call instead of keeping a pointer, because a derived fixture replaces
  // the pair's producer in SetUp().
  TestMapProducer *producer() { return myPair.producer.get(); }
  OvMapSimple *orvoMap() { return myPair.producer->orvoMap(); }
  OvQMapPrototypeMgr *prototypes() { return mapData()->getPrototypeMgr(); }

  /// A type of pose subjects whose heading mode is given.
  void registerPoseType(const QString &type, int headingMode)
  {
    // The prototype handed over carries the heading mode of the type. Poses added later under this
    // type are given the same mode by the test cases, so that type and subject agree.
    ASSERT_TRUE(prototypes()->registerType(type, nullptr, new OvQPoseData(0, headingMode, true), type,
                                           QString(), QString(), OvQMapPrototypeMgr::DEFAULT_ON, true,
                                           true));
  }

  // Adds an active pose subject. The map data takes it over; the returned pointer is for further
  // changes, such as a description, and must not be deleted by the test.
  OvQPoseData *addPose(const QString &type, const QString &name, int x, int y, double th,
                       bool hasHeading, int headingMode)
  {
    OvQPoseData *pose = new OvQPoseData(0, headingMode, true);
    pose->setName(name);
    pose->setPose(x, y, th);
    pose->setHasHeading(hasHeading);
    mapData()->addObject(type, pose, false, true);
    return pose;
  }

  // Also used for scan lines, whose type name comes from getDataLineType(); these are added with a
  // null name.
  OvQLineData *addLine(const QString &type, const QString &name, QPoint from, QPoint to)
  {
    OvQLineData *line = new OvQLineData(from, to, 0, true);
    line->setName(name);
    mapData()->addObject(type, line, false, true);
    return line;
  }

  // The corners are given in the rectangle's own coordinates, before the rotation in degrees is
  // applied.
  OvQRectData *addRect(const QString &type, const QString &name, QPoint from, QPoint to,
                       double rotation)
  {
    OvQRectData *rect = new OvQRectData(0, true);
    rect->setName(name);
    rect->setRect(from, to, rotation);
    mapData()->addObject(type, rect, false, true);
    return rect;
  }

  ProducerWithMapData myPair;
};

// ---- map objects ---------------------------------------------------------------

struct OrvoMapProducerWriteBackPoseCase
{
  // Becomes the last part of the test's name, so it must be unique in the table and consist of
  // letters, digits and underscores.
  const char *name;
  const char *type;
  int headingMode;
  // Whether the subject has a heading set, as opposed to headingMode, which says whether its type
  // requires one or leaves it optional. The suffix depends on both.
  bool hasHeading;
  double th;
  const char *expected; // the object line
};

// The fixture already derives from the GoogleTest base class, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second base.
class MapWriteBackPoseTest : public MapWriteBackObjectsTest, public ::testing::WithParamInterface<OrvoMapProducerWriteBackPoseCase>
{
};

TEST_P(MapWriteBackPoseTest, PoseSubjectIsWrittenWithTheSuffixOnlyWhereTheHeadingIsOptionalAndSet)
{
  const OrvoMapProducerWriteBackPoseCase &c = GetParam();
  load(SORTED_POINTS_MAP);
  registerPoseType(QStringLiteral("Tower"), OvQPoseData::HEADING_ALWAYS);
  registerPoseType(QStringLiteral("Marker"), OvQPoseData::HEADING_OPTIONAL);
  OvQPoseData *pose = addPose(QLatin1String(c.type), QStringLiteral("P1"), 1000, -2000, c.th,
                              c.hasHeading, c.headingMode);
  pose->setDescription(QStringLiteral("by the door"));

  // The operation fills a list given by the caller and does not touch the producer's map, so the
  // objects belong to the test, which deletes them at the end.
  std::list<OvMapObject *> objects;
  EXPECT_TRUE(producer()->createPoseMapObjects(mapData(), QLatin1String(c.type),
                                               c.type, &objects));
  ASSERT_EQ(objects.size(), 1u);
  OvMapObject *object = objects.front();
  // The whole line is compared: type, x, y, heading with six decimals, description in quotes, icon
  // and name.
  EXPECT_STREQ(object->toString(), c.expected);
  // A pose object has no extent. Its from and to poses then answer with the object's own pose,
  // which the next two checks rely on.
  EXPECT_FALSE(object->hasFromTo());
  EXPECT_EQ(object->getFromPose(), object->getPose());
  EXPECT_EQ(object->getToPose(), object->getPose());
  for (OvMapObject *written : objects)
    delete written;
}

// Headings are written in the range above -180 up to and including 180: 270 becomes 270 - 360 =
// -90, and -180 becomes 180. The second case shows that an unset heading still has its number
// written, 90 here, so that just the missing suffix tells a reader it does not count. A required
// heading gets no suffix, since its type already implies one.
const OrvoMapProducerWriteBackPoseCase poseCases[] = {
    {"optionalWithHeading", "Marker", OvQPoseData::HEADING_OPTIONAL, true, 90,
     "MarkerWithHeading 1000 -2000 90.000000 \"by the door\" ICON \"P1\""},
    {"optionalWithoutHeading", "Marker", OvQPoseData::HEADING_OPTIONAL, false, 90,
     "Marker 1000 -2000 90.000000 \"by the door\" ICON \"P1\""},
    {"requiredHeadingNeverSuffixed", "Tower", OvQPoseData::HEADING_ALWAYS, true, 45,
     "Tower 1000 -2000 45.000000 \"by the door\" ICON \"P1\""},
    {"headingBroughtIntoRange", "Tower", OvQPoseData::HEADING_ALWAYS, true, 270,
     "Tower 1000 -2000 -90.000000 \"by the door\" ICON \"P1\""},
    {"minus180BecomesPlus180", "Marker", OvQPoseData::HEADING_OPTIONAL, true, -180,
     "MarkerWithHeading 1000 -2000 180.000000 \"by the door\" ICON \"P1\""},
};

INSTANTIATE_TEST_SUITE_P(Headings, MapWriteBackPoseTest, ::testing::ValuesIn(poseCases),
                         [](const ::testing::TestParamInfo<OrvoMapProducerWriteBackPoseCase> &info) {
                           // Replaces the running index in the test name, so a failure names the
                           // case, for example optionalWithHeading.
                           return std::string(info.param.name);
                         });

TEST_F(MapWriteBackObjectsTest, LineSubjectIsWrittenFromItsFirstPointAndOthersThanTwoPointsAreSkipped)
{
  load(SORTED_POINTS_MAP);
  // Registers the type with a polygon prototype, whose subjects can have any number of points, so
  // that the operation can meet one that is no line.
  ASSERT_TRUE(prototypes()->registerType(QStringLiteral("Fence"), nullptr, new OvQPolyData(), QString(),
                                         QString(), QString(), OvQMapPrototypeMgr::DEFAULT_ON, true,
                                         true));
  OvQPolyData *twoPoints = new OvQPolyData();
  twoPoints->setPoints(QPolygon({QPoint(100, 200), QPoint(-300, 400)}));
  twoPoints->setName(QStringLiteral("Short"));
  mapData()->addObject(QStringLiteral("Fence"), twoPoints, false, true);
  OvQPolyData *threePoints = new OvQPolyData();
  threePoints->setPoints(QPolygon({QPoint(0, 0), QPoint(1, 1), QPoint(2, 2)}));
  threePoints->setName(QStringLiteral("Bent"));
  mapData()->addObject(QStringLiteral("Fence"), threePoints, false, true);

  QtMessageCapture messages;
  std::list<OvMapObject *> objects;
  // Answers true although one subject is left out: a subject with the wrong number of points is
  // reported by an assertion message and does not fail the whole operation.
  EXPECT_TRUE(producer()->createLineMapObjects(mapData(), QStringLiteral("Fence"), "Fence", &objects));
  ASSERT_EQ(objects.size(), 1u);
  // The first point, 100 200, serves as the object's position with heading 0, and both points
  // follow as the extent, in the order in which they were set.
  EXPECT_STREQ(objects.front()->toString(), "Fence 100 200 0.000000 \"\" ICON \"Short\" 100 200 -300 400");
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"points.count() == 2\"")), 1);
  for (OvMapObject *written : objects)
    delete written;
}

TEST_F(MapWriteBackObjectsTest, TurnedRectIsWrittenInItsOwnCoordinatesAndItsExtentIsTheRectOnTheMap)
{
  load(SORTED_POINTS_MAP);
  // A rectangle of 400 by 600 turned by 90 degrees. Any mix-up between its own axes and those of
  // the map would give other corners.
  OvQRectData *area = addRect(QStringLiteral("ForbiddenArea"), QStringLiteral("Area1"), QPoint(-100, -200),
                              QPoint(300, 400), 90);
  // Shifts the turned rectangle on the map. The written pose is checked to be 0 0 90, so it holds
  // the turn alone and the shift has to go into the from and to coordinates. A shift of (1000,
  // 500) on the map is (500, -1000) along axes turned by 90 degrees counter-clockwise.
  area->translate(1000, 500);
  const QPolygon corners = area->points();

  std::list<OvMapObject *> objects;
  EXPECT_TRUE(producer()->createRectMapObjects(mapData(), QStringLiteral("ForbiddenArea"), "ForbiddenArea",
                                               &objects));
  ASSERT_EQ(objects.size(), 1u);
  OvMapObject *object = objects.front();
  EXPECT_EQ(std::string(object->getType()), "ForbiddenArea");
  EXPECT_EQ(object->getPose(), OvPose(0, 0, 90));
  ASSERT_TRUE(object->hasFromTo());
  // Turning can swap which corner is the lower one, so from and to must be put in order again for
  // both axes.
  EXPECT_LE(object->getFromPose().getX(), object->getToPose().getX());
  EXPECT_LE(object->getFromPose().getY(), object->getToPose().getY());
  // The four sides of the written extent run through the subject's corners
  // on the map.
  std::vector<QPoint> extentCorners;
  // The four sides run round the rectangle, so their first ends are its four corners. Rounding
  // removes the small errors of the rotation before the comparison with whole-number points.
  for (const OvLineSegment &side : object->getExtentSegments())
    extentCorners.emplace_back(qRound(side.getX1()), qRound(side.getY1()));
  ASSERT_EQ(extentCorners.size(), 4u);
  for (const QPoint &corner : corners)
    EXPECT_NE(std::find(extentCorners.begin(), extentCorners.end(), corner), extentCorners.end())
        << corner.x() << " " << corner.y();
  for (OvMapObject *written : objects)
    delete written;
}

TEST_F(MapWriteBackObjectsTest, HomePointAndHomeAreaBecomeRobotHomeObjectsWithoutAndWithExtent)
{
  load(SORTED_POINTS_MAP);
  // A home point placed from its prototype may have a heading; reading
  // knows only "RobotHome", so no suffix is written.
  addPose(QStringLiteral("HomePoint"), QStringLiteral("Home1"), 10, 20, 30, true,
          OvQPoseData::HEADING_OPTIONAL);
  addRect(QStringLiteral("HomeArea"), QStringLiteral("HomeZone"), QPoint(-50, -50), QPoint(50, 50), 0);

  EXPECT_TRUE(producer()->createMapObjects(mapData()));
  // Both home types are written as RobotHome, so the name is what tells the two objects apart
  // here.
  const std::map<std::string, std::string> objects = activeObjects(orvoMap());
  EXPECT_EQ(objects.at("Home1"), "RobotHome 10 20 30.000000 \"\" ICON \"Home1\"");
  // An area has its position at 0 0 and its corners at the end of the line. These four extra
  // numbers are the difference between a home area and a home point.
  EXPECT_EQ(objects.at("HomeZone"), "RobotHome 0 0 0.000000 \"\" ICON \"HomeZone\" -50 -50 50 50");
}

TEST_F(MapWriteBackObjectsTest, MapObjectsReplaceTheActiveObjectsAndLeaveTheInactiveOnes)
{
  load(std::string("2D-Map\n"
                   "Vivaz: Goal 1 2 0.000000 \"\" ICON \"Gone\"\n"
                   "_Vivaz: Goal 50 60 0.000000 \"\" ICON \"OldGoal\"\n"
                   "_Vivaz: Retired 70 80 0.000000 \"\" ICON \"Old1\"\n"
                   "DATA\n"));
  // load() put these objects into the producer's map but not into the map data, so they can
  // survive the write-back just by being left alone. "Gone", the active one, is unknown to the map
  // data too and has to disappear.
  const std::map<std::string, std::string> inactiveBefore = inactiveObjects(orvoMap());
  ASSERT_EQ(inactiveBefore.size(), 2u);
  OvQGoalData *goal = new OvQGoalData(QStringLiteral("Goal1"), 1000, 2000, true, 90);
  mapData()->addObject(QStringLiteral("Goal"), goal, false, true);
  addLine(QStringLiteral("ForbiddenLine"), QStringLiteral("Line1"), QPoint(0, 0), QPoint(500, 500));
  // Inactive subjects are the inactive map objects' business.
  OvQGoalData *inactiveGoal = new OvQGoalData(QStringLiteral("Shadow"), 5, 5, false, 0);
  // The last argument adds the goal as inactive. Were it written, the comparison below would find
  // "Shadow" as a third active object.
  mapData()->addObject(QStringLiteral("Goal"), inactiveGoal, false, false);

  EXPECT_TRUE(producer()->createMapObjects(mapData()));
  const std::map<std::string, std::string> expected = {
      {"Goal1", "GoalWithHeading 1000 2000 90.000000 \"\" ICON \"Goal1\""},
      {"Line1", "ForbiddenLine 0 0 0.000000 \"\" ICON \"Line1\" 0 0 500 500"}};
  EXPECT_EQ(activeObjects(orvoMap()), expected);
  EXPECT_EQ(inactiveObjects(orvoMap()), inactiveBefore);
}

TEST_F(MapWriteBackObjectsTest, PointsAndDataLinesOfEveryScanAreWrittenSortedAndMarkedSorted)
{
  load("2D-Map\nSources: Laser Sonar\nLaser_DATA\nSonar_DATA\n");
  mapData()->lock();
  // The number of points is announced before the points are added, and all of it happens under the
  // map data's lock.
  mapData()->setNumPoints(3, "Laser");
  // The points are added out of order. Sorted by x and then by y they become (-5, 7), (5, -1), (5,
  // 5); the two with x = 5 show that y decides between equal x.
  mapData()->addPointToScan(QPoint(5, 5), "Laser");
  mapData()->addPointToScan(QPoint(-5, 7), "Laser");
  mapData()->addPointToScan(QPoint(5, -1), "Laser");
  mapData()->setNumPoints(1, "Sonar");
  mapData()->addPointToScan(QPoint(9, 9), "Sonar");
  mapData()->unlock();
  // Each scan has a line type of its own in the map data. An empty name would mean that the scan
  // is unknown, and lines added under it would prove nothing.
  const QString laserLines = mapData()->getDataLineType("Laser");
  const QString sonarLines = mapData()->getDataLineType("Sonar");
  ASSERT_FALSE(laserLines.isEmpty());
  ASSERT_FALSE(sonarLines.isEmpty());
  addLine(laserLines, QString(), QPoint(30, 0), QPoint(40, 0));
  addLine(laserLines, QString(), QPoint(-30, 0), QPoint(-20, 5));
  addLine(sonarLines, QString(), QPoint(1, 2), QPoint(3, 4));

  EXPECT_TRUE(producer()->createMapPoints(mapData()));
  EXPECT_TRUE(producer()->createMapLines(mapData()));

  const std::vector<OvPose> laserPoints = *orvoMap()->getPoints("Laser");
  ASSERT_EQ(laserPoints.size(), 3u);
  EXPECT_EQ(laserPoints[0], OvPose(-5, 7));
  EXPECT_EQ(laserPoints[1], OvPose(5, -1));
  EXPECT_EQ(laserPoints[2], OvPose(5, 5));
  EXPECT_TRUE(orvoMap()->isSortedPoints("Laser"));
  ASSERT_EQ(orvoMap()->getPoints("Sonar")->size(), 1u);
  EXPECT_TRUE(orvoMap()->isSortedPoints("Sonar"));

  const std::vector<OvLineSegment> laserSegments = *orvoMap()->getLines("Laser");
  ASSERT_EQ(laserSegments.size(), 2u);
  // The line starting at x = 30 was added first, so this order comes from the sorting.
  EXPECT_EQ(laserSegments[0].getX1(), -30);
  EXPECT_EQ(laserSegments[1].getX1(), 30);
  EXPECT_TRUE(orvoMap()->isSortedLines("Laser"));
  ASSERT_EQ(orvoMap()->getLines("Sonar")->size(), 1u);
  EXPECT_EQ(orvoMap()->getLines("Sonar")->front().getY2(), 4);
  // Data lines are scan data, never map objects.
  EXPECT_TRUE(producer()->createMapObjects(mapData()));
  // The map data holds three line subjects at this point, and still no object may come out of
  // them.
  EXPECT_TRUE(activeObjects(orvoMap()).empty());
}

TEST_F(MapWriteBackObjectsTest, UnsortedScanLinesAreRewrittenWithTheObjectsEvenWhenNotEdited)
{
  load("2D-Map\n"
       "Sources: Laser\n"
       "LaserLineMinPos: 0 0\n"
       "LaserLineMaxPos: 50 50\n"
       "LaserNumLines: 2\n"
       "LaserLinesAreSorted: false\n"
       "Laser_LINES\n"
       "40 0 50 50\n"
       "0 0 10 10\n"
       "Laser_DATA\n");
  ASSERT_FALSE(orvoMap()->isSortedLines("Laser"));
  const QString lineType = mapData()->getDataLineType("Laser");
  // The lines must be added by hand, since load() fills the producer's map and not the map data.
  // The rewrite takes them from here, so without them the map would lose its two lines.
  addLine(lineType, QString(), QPoint(40, 0), QPoint(50, 50));
  addLine(lineType, QString(), QPoint(0, 0), QPoint(10, 10));
  // Clears the flags that adding the lines raised. What leads to the rewrite is then the map's own
  // mark that its lines are unsorted.
  mapData()->resetEdited();

  EXPECT_TRUE(producer()->createMapObjects(mapData()));
  EXPECT_TRUE(orvoMap()->isSortedLines("Laser"));
  ASSERT_EQ(orvoMap()->getLines("Laser")->size(), 2u);
  // The line from x = 0 now comes before the one from x = 40, which stood first in the text.
  EXPECT_EQ(orvoMap()->getLines("Laser")->front().getX1(), 0);
}

// Each case in the table takes away exactly one of the three conditions, so a guard that forgets
// one of them fails in the case of that name.
struct GuardCase
{
  const char *name;
  bool isEditable;
  bool hasMap;
  bool hasMapData;
};

class MapWriteBackGuardTest : public ::testing::TestWithParam<GuardCase>
{
};

TEST_P(MapWriteBackGuardTest, WriteBackRefusesWithoutEditableMapOrMapData)
{
  const GuardCase &c = GetParam();
  OvQMapData mapData(OvQMapId(QStringLiteral("shop.map")));
  TestMapProducer producer(QStringLiteral("robot1"), QStringLiteral("shop.map"), c.isEditable);
  if (c.hasMap)
  {
    ASSERT_TRUE(producer.loadMapText(SORTED_POINTS_MAP));
  }
  if (c.hasMapData)
    producer.bind(&mapData, false);
  // The three rebuilding operations get the same answer as the binding: without map data they are
  // called with null.
  OvQMapData *given = c.hasMapData ? &mapData : nullptr;

  QtMessageCapture messages;
  EXPECT_FALSE(producer.updateOrvoMap());
  EXPECT_FALSE(producer.createMapObjects(given));
  EXPECT_FALSE(producer.createMapPoints(given));
  EXPECT_FALSE(producer.createMapLines(given));
  // The two texts differ in their last condition. The update looks at the map data bound to the
  // producer and asserts once; the three operations look at the map data passed in and assert once
  // each.
  EXPECT_EQ(messages.count(QStringLiteral(
                "ASSERT: \"(myImpl->myIsMapEditable) && (myOrvoMap != NULL) && (myMapDataPtr)\"")),
            1);
  EXPECT_EQ(messages.count(
                QStringLiteral("ASSERT: \"(myImpl->myIsMapEditable) && (myOrvoMap != NULL) && (mapData)\"")),
            3);
  // A refused update must not announce the feature, because none of the map was rewritten.
  EXPECT_FALSE(mapData.isFeatureSupported(QStringLiteral("ChangeProcessing")));
  if (c.hasMap)
  {
    // Compares with a map that was read and written without any update, so even a part rewritten
    // before the refusal would be seen.
    EXPECT_EQ(writtenText(producer.orvoMap()), libraryRoundTrip(SORTED_POINTS_MAP));
  }
  producer.bind(nullptr);
}

const GuardCase guardCases[] = {
    {"notEditable", false, true, true},
    {"noMap", true, false, true},
    {"noMapData", true, true, false},
};

INSTANTIATE_TEST_SUITE_P(Guards, MapWriteBackGuardTest, ::testing::ValuesIn(guardCases),
                         [](const ::testing::TestParamInfo<GuardCase> &info) {
                           return std::string(info.param.name);
                         });

// ---- the update driver -------------------------------------------------------------

/// A producer whose rebuilding operations only note that they ran, in
/// order, and answer as told; updateOrvoMap is the real one.
class RecordingProducer : public TestMapProducer
{
public:
  std::string calls() const { return myCalls; }
  void clearCalls()
  {
    // Forgets the failure as well as the calls, so failOn() has to come after this call and not
    // before it.
    myCalls.clear();
    myFailing.clear();
  }
  void failOn(const std::string &operation) { myFailing = operation; }
  /// Runs once, at the first rebuilding call named so.
  void onCall(const std::string &operation, std::function<void()> action)
  {
    // One action can wait at a time; a second call replaces one that has not run yet.
    myActionOperation = operation;
    myAction = std::move(action);
  }

  // The overrides ignore the map data and change nothing in the map. The names they note must
  // match the words in ALL_SECTIONS and in the expected calls. createMapLines() is not among them,
  // so it never shows up in the recording.
  bool createMapObjects(OvQMapData *) override { return note("MapObjects"); }
  bool createMapPoints(OvQMapData *) override { return note("MapPoints"); }
  bool createMapInfo(OvQMapData *) override { return note("MapInfo"); }
  bool createTaskInfo(OvQMapData *) override { return note("TaskInfo"); }
  bool createRouteInfo(OvQMapData *) override { return note("RouteInfo"); }
  bool createSchedTaskInfo(OvQMapData *) override { return note("SchedTaskInfo"); }
  bool createSchedInfo(OvQMapData *) override { return note("SchedInfo"); }
  bool createMetaInfo(OvQMapData *) override { return note("MetaInfo"); }
  bool createVivazInfo(OvQMapData *) override { return note("VivazInfo"); }

private:
  bool note(const std::string &operation)
  {
    // Joins the names with single blanks and without one at the front, so that a test can compare
    // the whole order with one string.
    myCalls += (myCalls.empty() ? "" : " ") + operation;
    if (myAction && operation == myActionOperation)
    {
      // Taken out of the member before it runs, so that an action that leads to another recorded
      // call cannot start itself again. A moved-from std::function has no defined content, hence
      // the explicit null.
      std::function<void()> action = std::move(myAction);
      myAction = nullptr;
      action();
    }
    // With no failure set the name to fail is empty and matches no operation, so the answer is
    // true.
    return operation != myFailing;
  }

  std::string myCalls;
  std::string myFailing;
  std::string myActionOperation;
  std::function<void()> myAction;
};

class MapWriteBackUpdateTest : public MapWriteBackObjectsTest
{
protected:
  // Swaps the producer before load() is called. The pair owns the new one and frees the old; the
  // map data must then be bound again, because the binding belonged to the producer just replaced.
  void SetUp() override
  {
    myRecorder = new RecordingProducer();
    myPair.producer.reset(myRecorder);
    myRecorder->bind(mapData());
  }

  // The pair's producer under its own type, for the recording calls. It is a plain view and must
  // not be deleted.
  RecordingProducer *myRecorder = nullptr;
};

// The stages in the order in which updateOrvoMap() runs them. A new or moved stage must be entered
// here as well, since the tests compare the full string.
const char *const ALL_SECTIONS =
    "MetaInfo MapInfo MapObjects VivazInfo TaskInfo RouteInfo SchedTaskInfo SchedInfo MapPoints";

struct UpdateCase
{
  const char *name;
  // Whether the map data already has the ChangeProcessing feature. Without it the update cannot
  // rely on the edited flags and rewrites all sections.
  bool hasFeature;
  std::vector<int> edited;
  const char *mapText;
  std::list<std::string> dataScanTypes; // empty: those of the map
  const char *expectedCalls;
  // The map's scan types after the update. They differ from those of the text when the map data
  // brought in other scans.
  std::list<std::string> expectedMapScanTypes;
};

class MapWriteBackDecisionTest : public MapWriteBackUpdateTest, public ::testing::WithParamInterface<UpdateCase>
{
};

TEST_P(MapWriteBackDecisionTest, SaveRewritesThePartsItsFlagsName)
{
  const UpdateCase &c = GetParam();
  load(c.mapText, c.dataScanTypes.empty() ? nullptr : &c.dataScanTypes);
  // The feature is added after loading, because load() works on the text alone and does not read
  // features into the map data.
  if (c.hasFeature)
    mapData()->addSupportedFeature(QStringLiteral("ChangeProcessing"));
  // Adding the feature may itself count as an edit, so the flags are cleared once more before
  // those of the case are set.
  mapData()->resetEdited();
  for (int editType : c.edited)
    mapData()->setEdited(editType, true);

  EXPECT_TRUE(producer()->updateOrvoMap());
  EXPECT_EQ(myRecorder->calls(), c.expectedCalls);
  // Holds for all cases: the feature is either there from the start or added by the first full
  // rewrite.
  EXPECT_TRUE(mapData()->isFeatureSupported(QStringLiteral("ChangeProcessing")));
  EXPECT_EQ(orvoMap()->getScanTypes(), c.expectedMapScanTypes);
}

// An update runs the stages whose flags are set, in stage order and not in the order of flagging,
// and adds the points when the map has them unsorted. Scan types are compared without regard to
// case: "laser" against "Laser" changes nothing and the map keeps its spelling. Another name or
// another number of scans replaces the map's list and rewrites points and objects, the latter
// because data lines are written with them.
const UpdateCase updateCases[] = {
    {"withoutFeatureEverythingIsRewritten", false, {}, SORTED_POINTS_MAP, {}, ALL_SECTIONS, {"Laser"}},
    {"withFeatureNothingEdited", true, {}, SORTED_POINTS_MAP, {}, "", {"Laser"}},
    {"unsortedPointsAreRewritten", true, {}, UNSORTED_POINTS_MAP, {}, "MapPoints", {"Laser"}},
    {"routesOnly", true, {OvQMapData::ROUTE_INFO_DATA}, SORTED_POINTS_MAP, {}, "RouteInfo", {"Laser"}},
    {"routesWithUnsortedPoints", true, {OvQMapData::ROUTE_INFO_DATA}, UNSORTED_POINTS_MAP, {},
     "RouteInfo MapPoints", {"Laser"}},
    {"dataLinesRewriteTheObjects", true, {OvQMapData::LINE_DATA}, SORTED_POINTS_MAP, {}, "MapObjects",
     {"Laser"}},
    {"objectsAndTheirParameters", true, {OvQMapData::MAP_OBJECT_DATA, OvQMapData::VIVAZ_INFO_DATA},
     SORTED_POINTS_MAP, {}, "MapObjects VivazInfo", {"Laser"}},
    {"infoSectionsInStageOrder", true,
     {OvQMapData::SCHED_INFO_DATA, OvQMapData::SCHED_TASK_INFO_DATA, OvQMapData::TASK_INFO_DATA,
      OvQMapData::MAP_INFO_DATA, OvQMapData::META_INFO_DATA},
     SORTED_POINTS_MAP, {}, "MetaInfo MapInfo TaskInfo SchedTaskInfo SchedInfo", {"Laser"}},
    {"points", true, {OvQMapData::POINT_DATA}, SORTED_POINTS_MAP, {}, "MapPoints", {"Laser"}},
    {"scanTypeInOtherCaseIsUnchanged", true, {}, SORTED_POINTS_MAP, {"laser"}, "", {"Laser"}},
    {"otherScanCountRewritesPointsAndLines", true, {}, SORTED_POINTS_MAP, {"Laser", "Sonar"},
     "MapObjects MapPoints", {"Laser", "Sonar"}},
    {"renamedScanRewritesPointsAndLines", true, {}, SORTED_POINTS_MAP, {"Sonar"}, "MapObjects MapPoints",
     {"Sonar"}},
};

INSTANTIATE_TEST_SUITE_P(Flags, MapWriteBackDecisionTest, ::testing::ValuesIn(updateCases),
                         [](const ::testing::TestParamInfo<UpdateCase> &info) {
                           return std::string(info.param.name);
                         });

TEST_F(MapWriteBackUpdateTest, FirstSaveWithoutTheFeatureAddsItAndLogsTheFlags)
{
  load(SORTED_POINTS_MAP);
  // Of the two kinds flagged, just the routes appear as 1 in the list below; the list has no line
  // for the scheduled tasks.
  mapData()->setEdited(OvQMapData::ROUTE_INFO_DATA, true);
  mapData()->setEdited(OvQMapData::SCHED_TASK_INFO_DATA, true);

  QtMessageCapture messages;
  EXPECT_TRUE(producer()->updateOrvoMap());
  EXPECT_EQ(myRecorder->calls(), ALL_SECTIONS);
  // Asked for in lower case, because that is how the map data stores the name of a feature.
  EXPECT_TRUE(mapData()->featureList().contains(QStringLiteral("changeprocessing")));
  // Kind 8 is not listed.
  EXPECT_TRUE(messages.contains(QStringLiteral("OvQOrvoMapProducer::updateOrvoMap() about to save map. Edited:\n"
                                               "    POINT_DATA = 0,\n"
                                               "    LINE_DATA = 0,\n"
                                               "    MAP_OBJECT_DATA = 0,\n"
                                               "    VIVAZ_INFO_DATA = 0,\n"
                                               "    META_INFO_DATA = 0\n"
                                               "    MAP_INFO_DATA = 0,\n"
                                               "    TASK_INFO_DATA = 0,\n"
                                               "    ROUTE_INFO_DATA = 1\n"
                                               "    SCHED_INFO_DATA = 0\n")))
      << messages.messages().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(messages.contains(QStringLiteral(
      "OvQOrvoMapProducer::updateOrvoMap() Feature ChangeProcessing not yet supported, updating all map")));

  // The flags are the map data's to clear when the save is reported; the
  // next save with nothing flagged rewrites nothing but unsorted data.
  EXPECT_TRUE(mapData()->isEdited(OvQMapData::ROUTE_INFO_DATA));
  // Clears the flags the way a reported save would. With the feature now present, the second
  // update depends on them and must find nothing to do.
  mapData()->resetEdited();
  myRecorder->clearCalls();
  messages.clear();
  EXPECT_TRUE(producer()->updateOrvoMap());
  EXPECT_EQ(myRecorder->calls(), "");
  EXPECT_FALSE(messages.contains(QStringLiteral("not yet supported")));
}

TEST_F(MapWriteBackUpdateTest, EverySaveSetsTheScanResolutionsAndTheMapsSourceFromTheProducer)
{
  load(SORTED_POINTS_MAP);
  mapData()->addSupportedFeature(QStringLiteral("ChangeProcessing"));
  // A resolution changed in the map data, with its flag cleared afterwards. The new value must
  // still arrive in the map although no section is rewritten.
  mapData()->setResolution(25, "Laser");
  mapData()->resetEdited();
  // Gives the map a foreign origin. The update has to put the producer's own names back, as the
  // last two checks show.
  orvoMap()->setSourceFileName("elsewhere", "other.map", false);

  EXPECT_TRUE(producer()->updateOrvoMap());
  EXPECT_EQ(myRecorder->calls(), "");
  EXPECT_EQ(orvoMap()->getResolution("Laser"), 25);
  OvMapId mapId;
  ASSERT_TRUE(orvoMap()->getMapId(&mapId));
  EXPECT_STREQ(mapId.getSourceName(), "robot1");
  EXPECT_STREQ(mapId.getFileName(), "shop.map");
}

TEST_F(MapWriteBackUpdateTest, FailedSectionDoesNotStopTheOthersButFailsTheUpdate)
{
  load(SORTED_POINTS_MAP);
  myRecorder->failOn("MapInfo");
  EXPECT_FALSE(producer()->updateOrvoMap());
  EXPECT_EQ(myRecorder->calls(), ALL_SECTIONS);

  // Takes stages from the beginning, the middle and the end, so a result overwritten by a later
  // successful stage would be noticed.
  for (const char *failing : {"MetaInfo", "VivazInfo", "SchedInfo", "MapPoints", "MapObjects"})
  {
    SCOPED_TRACE(failing);
    myRecorder->clearCalls();
    myRecorder->failOn(failing);
    // Has to be repeated in each round. With the feature present and no flag set the update would
    // run no stage, and the failing one would never be reached.
    mapData()->removeSupportedFeature(QStringLiteral("ChangeProcessing"));
    EXPECT_FALSE(producer()->updateOrvoMap());
    EXPECT_EQ(myRecorder->calls(), ALL_SECTIONS);
  }
}

TEST_F(MapWriteBackUpdateTest, MapDataDestroyedWhileEventsRunStopsTheUpdateWithFalse)
{
  // Each stage that the map data does not outlive is the last one run.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"MapInfo", "MetaInfo MapInfo"},
      {"MapObjects", "MetaInfo MapInfo MapObjects"},
      {"RouteInfo", "MetaInfo MapInfo MapObjects VivazInfo TaskInfo RouteInfo"},
      {"SchedInfo", "MetaInfo MapInfo MapObjects VivazInfo TaskInfo RouteInfo SchedTaskInfo SchedInfo"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.first);
    // Each round destroys its map data, so it needs a pair of its own instead of the one in the
    // fixture.
    ProducerWithMapData pair;
    RecordingProducer *recorder = new RecordingProducer();
    pair.producer.reset(recorder);
    recorder->bind(pair.mapData.get());
    ASSERT_TRUE(recorder->loadMapText(SORTED_POINTS_MAP));
    pair.mapData->lock();
    pair.mapData->setScanTypes(recorder->orvoMap()->getScanTypes());
    pair.mapData->unlock();
    // The map data goes while the events between the stages run, as when its
    // window is closed then.
    recorder->onCall(c.first, [&pair]() {
      // A timer of zero fires when events are next processed, which is after the stage has
      // returned. The map data is thus destroyed between two stages and not underneath the running
      // one.
      QTimer::singleShot(0, [&pair]() { pair.mapData.reset(); });
    });

    // After each run of events the update has to check that its map data still exists before it
    // touches it again; the stages noted below end at the one that set the timer.
    EXPECT_FALSE(recorder->updateOrvoMap());
    EXPECT_EQ(recorder->calls(), c.second);
    // Shows that the timer really fired during the update. Otherwise the test would say nothing
    // about lost map data.
    EXPECT_EQ(pair.mapData, nullptr);
  }
}

TEST_F(MapWriteBackUpdateTest, MapReplacedWhileEventsRunStopsTheUpdateWithFalse)
{
  // A new download replaces the producer's map on the GUI thread; the rest
  // of the old map data must not go into the new map.
  load(SORTED_POINTS_MAP);
  // Two steps are needed here as well: the action sets a timer and the timer replaces the map, so
  // the change falls between two stages.
  myRecorder->onCall("MapInfo", [this]() {
    QTimer::singleShot(0, [this]() { myRecorder->setOrvoMap(new OvMapSimple("", nullptr, nullptr)); });
  });
  // A map is still there and it is valid, so a check for null would not be enough: the update must
  // notice that it is no longer the map it started with.
  EXPECT_FALSE(producer()->updateOrvoMap());
  EXPECT_EQ(myRecorder->calls(), "MetaInfo MapInfo");

  myRecorder->clearCalls();
  myRecorder->onCall("MapObjects", [this]() {
    // The second half covers the map being taken away without a successor.
    QTimer::singleShot(0, [this]() { myRecorder->setOrvoMap(nullptr); });
  });
  // Makes the update rewrite all sections again, since no flag is set that would start the
  // MapObjects stage.
  mapData()->removeSupportedFeature(QStringLiteral("ChangeProcessing"));
  EXPECT_FALSE(producer()->updateOrvoMap());
  EXPECT_EQ(myRecorder->calls(), "MetaInfo MapInfo MapObjects");
}

TEST_F(MapWriteBackUpdateTest, MapDataIsUnlockedWhileEventsRunBetweenStages)
{
  load(SORTED_POINTS_MAP);
  // Both values start at -1, which stands for never tried, so a callback that did not run cannot
  // pass for a lock that was held or free.
  std::atomic<int> lockedFromOtherThread{-1};
  std::atomic<int> lockedInStage{-1};
  // Another thread tries the map data's lock inside a stage and between two
  // stages.
  auto tryFromOtherThread = [this]() {
    bool isLocked = false;
    // The attempt needs a thread of its own: the thread that runs the update may hold the lock
    // itself, and its own attempt would not show what other threads meet.
    std::thread other([this, &isLocked]() {
      isLocked = mapData()->getMutex()->tryLock();
      if (isLocked)
        mapData()->getMutex()->unlock();
    });
    // Waits for the thread before returning, because it writes to a local variable of this
    // function.
    other.join();
    return isLocked;
  };
  myRecorder->onCall("TaskInfo", [&]() {
    lockedInStage = tryFromOtherThread() ? 1 : 0;
    QTimer::singleShot(0, [&]() { lockedFromOtherThread = tryFromOtherThread() ? 1 : 0; });
  });

  EXPECT_TRUE(producer()->updateOrvoMap());
  // The update holds the lock while a stage runs, so the other thread gets 0 here; between stages
  // it gets 1, and after the update the lock is free again.
  EXPECT_EQ(lockedInStage, 0);
  EXPECT_EQ(lockedFromOtherThread, 1);
  EXPECT_TRUE(tryFromOtherThread());
}

// ---- read, update, write --------------------------------------------------------------

/// A map as the map library writes it (so that a write of an unchanged map
/// gives the same bytes), with change processing: two scans with their own
/// resolutions, sorted points and lines, objects of every shape, inactive
/// objects with parameters, and every info section.
const char *const CHANGE_PROCESSING_MAP =
    "2D-Map-Ex2\n"
    "Sources: SickLaser Sonar\n"
    "Display: \"Laser\"\n"
    "MinPos: -1000 -2000\n"
    "MaxPos: 3000 4000\n"
    "NumPoints: 3\n"
    "PointsAreSorted: true\n"
    "Resolution: 100\n"
    "LineMinPos: -500 -500\n"
    "LineMaxPos: 2500 2500\n"
    "NumLines: 2\n"
    "LinesAreSorted: true\n"
    "SonarDisplay: \"Sonar\"\n"
    "SonarMinPos: 10 20\n"
    "SonarMaxPos: 30 40\n"
    "SonarNumPoints: 2\n"
    "SonarPointsAreSorted: true\n"
    "SonarResolution: 50\n"
    "VivazInfo: Params \"Pick1\" 700\n"
    "VivazInfo: Params \"Old1\" 7\n"
    "MapInfo: GoalType \"Name=Goal\"\n"
    "MapInfo: GoalType \"Name=Pick\" \"Label=Pick up\" \"Heading=Optional\"\n"
    "MapInfo: DockType \"Name=Dock\" \"Label=Dock\" \"NameRequired=1\" \"FtFix=1\" \"FtSize=12\" \"Heading=Required\"\n"
    "MapInfo: LocationType \"Name=Spot\" \"TaskListCount=1\" \"TaskListIds=Arrive\" \"TaskListLabels=On arrival\"\n"
    "MapInfo: ArgDesc \"Name=Width\" \"Parent=Pick\" \"Type=int\" \"Priority=Important\" \"Desc=Opening in mm\" \"Value=900\" \"Min=0\"\n"
    "MetaInfo: Feature \"Name=ChangeProcessing\"\n"
    "MetaInfo: Feature \"Name=Schedules\"\n"
    "MetaInfo: Rotation \"Value=90\"\n"
    "RouteInfo: EveryBefore \"_everyBefore\"\n"
    "RouteInfo: Task \"announce\" \"every goal\"\n"
    "RouteInfo: Arrive \"Spot1\"\n"
    "RouteInfo: Task \"announce\" \"arrived\"\n"
    "RouteInfo: Route \"Tour\"\n"
    "RouteInfo: GoalTask \"gotoCarefully\" \"Goal1\"\n"
    "RouteInfo: _goto \"Goal1\"\n"
    "RouteInfo: MacroTask \"Greet\"\n"
    "RouteInfo: Macro \"Greet\"\n"
    "RouteInfo: Task \"announce\" \"welcome\"\n"
    "SchedInfo: Current \"Weekdays\"\n"
    "SchedInfo: Route \"Tour\" 08:05 60\n"
    "SchedInfo: Group \"Route List\" 09:00 30 true false\n"
    "SchedInfo: GroupRoute \"Tour\"\n"
    "SchedInfo: Task \"report\" 10:00 0 2\n"
    "SchedInfo: Holiday \"Xmas\" 2007-12-25\n"
    "SchedInfo: Saved \"Spare\"\n"
    "SchedTaskInfo: TaskDesc \"Name=report\" \"Desc=Report the state\"\n"
    "SchedTaskInfo: ArgDesc \"Name=level\" \"Parent=report\" \"Type=int\" \"Priority=Normal\" \"Desc=\" \"Value=1\"\n"
    "TaskInfo: TaskDesc \"Name=announce\" \"Desc=Say a text\" \"Class=speech\"\n"
    "TaskInfo: ArgDesc \"Name=text\" \"Parent=announce\" \"Type=string\" \"Priority=Important\" \"Desc=Text to say\" \"Value=hello\"\n"
    "TaskInfo: GoalTaskDesc \"Name=gotoCarefully\" \"Desc=Drives slowly to a goal\" \"Class=Move\"\n"
    "TaskInfo: ArgDesc \"Name=goal\" \"Parent=gotoCarefully\" \"Type=string\" \"Priority=Important\" \"Desc=\" \"Value=\" \"Display=MapItem:Goal\"\n"
    "Vivaz: ForbiddenArea 0 0 90.000000 \"\" ICON \"Area1\" -100 -200 300 400\n"
    "Vivaz: RobotHome 0 0 0.000000 \"\" ICON \"HomeZone\" -50 -50 50 50\n"
    "Vivaz: ForbiddenLine 0 0 0.000000 \"\" ICON \"Line1\" 0 0 500 500\n"
    "Vivaz: RobotHome 10 20 30.000000 \"\" ICON \"Home1\"\n"
    "Vivaz: Spot 100 100 0.000000 \"\" ICON \"Spot1\"\n"
    "Vivaz: Dock 200 300 180.000000 \"\" ICON \"Dock1\"\n"
    "Vivaz: Goal 1000 2000 90.000000 \"front door\" ICON \"Goal1\"\n"
    "Vivaz: PickWithHeading 1500 2500 45.000000 \"\" ICON \"Pick1\"\n"
    "_MapInfo: GoalType \"Name=Retired\"\n"
    "_MapInfo: ArgDesc \"Name=Age\" \"Parent=Retired\" \"Type=int\" \"Priority=Normal\" \"Desc=\" \"Value=1\"\n"
    "_Vivaz: Goal 50 60 0.000000 \"\" ICON \"OldGoal\"\n"
    "_Vivaz: Retired 70 80 0.000000 \"\" ICON \"Old1\"\n"
    "LINES\n"
    "-500 -500 2500 2500\n"
    "0 0 100 100\n"
    "DATA\n"
    "-1000 -2000\n"
    "0 0\n"
    "3000 4000\n"
    "Sonar_DATA\n"
    "10 20\n"
    "30 40\n";

/// The lines of a map text, sorted: what a text holds regardless of order.
std::vector<std::string> sortedLines(const std::string &text)
{
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size())
  {
    size_t end = text.find('\n', start);
    // A last line without a line break is kept as well. A text that ends with a break gives no
    // empty line after it: "a\nb\n" and "a\nb" both give a and b.
    if (end == std::string::npos)
      end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

/// The lines one text holds and the other does not, for failure messages.
std::string lineDifference(const std::string &actual, const std::string &expected)
{
  // Both texts are sorted first because std::set_difference needs sorted input. Repeated lines are
  // counted: one that occurs twice in one text and once in the other is listed once. When two
  // texts differ merely in the order of their lines, both parts of the message stay empty.
  const std::vector<std::string> actualLines = sortedLines(actual);
  const std::vector<std::string> expectedLines = sortedLines(expected);
  std::vector<std::string> onlyActual;
  std::vector<std::string> onlyExpected;
  std::set_difference(actualLines.begin(), actualLines.end(), expectedLines.begin(), expectedLines.end(),
                      std::back_inserter(onlyActual));
  std::set_difference(expectedLines.begin(), expectedLines.end(), actualLines.begin(), actualLines.end(),
                      std::back_inserter(onlyExpected));
  std::string text = "only in the save:\n";
  for (const std::string &line : onlyActual)
    text += "  " + line + "\n";
  text += "missing from the save:\n";
  for (const std::string &line : onlyExpected)
    text += "  " + line + "\n";
  return text;
}

/// The lines of the map text that begin (isKept true) or do not begin
/// (isKept false) with one of the prefixes, in their order.
std::string filterLines(const std::string &text, const std::vector<std::string> &prefixes, bool isKept)
{
  std::string result;
  size_t start = 0;
  while (start < text.size())
  {
    size_t end = text.find('\n', start);
    // Steps past the line break so that it stays with its line. Kept lines then join to the same
    // bytes as in the source, and a prefix may include the break to match one whole line.
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(start, end - start);
    bool isMatched = false;
    // Compares from the first character of the line, so "Vivaz:" matches neither "VivazInfo:" nor
    // "_Vivaz:".
    for (const std::string &prefix : prefixes)
      isMatched = isMatched || line.compare(0, prefix.size(), prefix) == 0;
    if (isMatched == isKept)
      result += line;
    start = end;
  }
  return result;
}

std::string withoutLines(const std::string &text, const std::vector<std::string> &prefixes)
{
  return filterLines(text, prefixes, false);
}

/// The part of the map text from the marker line on (empty without it).
std::string fromMarker(const std::string &text, const std::string &marker)
{
  // Searches for the marker as a whole line. "DATA" therefore does not stop at "Sonar_DATA", and
  // "LINES" finds nothing in a longer word. A marker on the very first line is not found, since no
  // line break precedes it.
  const size_t position = text.find("\n" + marker + "\n");
  return position == std::string::npos ? std::string() : text.substr(position + 1);
}

/// The part of the map text before the marker line (all without it).
std::string beforeMarker(const std::string &text, const std::string &marker)
{
  // Keeps the line break before the marker, so this part and the one from fromMarker() add up to
  // the full text when the marker is there.
  const size_t position = text.find("\n" + marker + "\n");
  return position == std::string::npos ? text : text.substr(0, position + 1);
}

// Ends with a line break, so as a prefix it matches this one line in full and leaves the other
// Feature line of the map alone.
const char *const CHANGE_PROCESSING_FEATURE_LINE = "MetaInfo: Feature \"Name=ChangeProcessing\"\n";

/// The same map before its first save by a client that processes changes.
std::string mapWithoutChangeProcessing()
{
  return withoutLines(CHANGE_PROCESSING_MAP, {CHANGE_PROCESSING_FEATURE_LINE});
}

class MapWriteBackRoundTripTest : public ::testing::Test
{
protected:
  /// Processes the text into a fresh producer and map data, as a download
  /// would.
  void process(ProducerWithMapData &pair, const std::string &text)
  {
    // A failed assertion leaves this helper and not the test, which then goes on with an
    // unprocessed pair; the error text is printed for that reason.
    QString errorText;
    ASSERT_TRUE(pair.process(text, &errorText)) << errorText.toStdString();
    ASSERT_TRUE(pair.mapData->isInitialized());
  }

  /// Updates the map and writes it; the map data then forgets its edits as
  /// after a save it was told of.
  std::string save(ProducerWithMapData &pair)
  {
    // EXPECT and not ASSERT, because a GoogleTest assertion that returns can be used just in
    // functions without a return value.
    EXPECT_TRUE(pair.producer->updateOrvoMap());
    pair.mapData->resetEdited();
    return writtenText(pair.producer->orvoMap());
  }
};

TEST_F(MapWriteBackRoundTripTest, UnchangedMapWithChangeProcessingIsWrittenByteForByte)
{
  // The map is in the form the map library writes, so any change of a byte
  // comes from the write-back.
  ASSERT_EQ(libraryRoundTrip(CHANGE_PROCESSING_MAP), CHANGE_PROCESSING_MAP);

  ProducerWithMapData pair;
  process(pair, CHANGE_PROCESSING_MAP);
  // Reading a map must not count as editing it. A flag left over from processing would have its
  // section rewritten with the first save.
  for (int editType = 0; editType < OvQMapData::EDIT_TYPE_COUNT; ++editType)
    EXPECT_FALSE(pair.mapData->isEdited(editType)) << "edit type " << editType;

  EXPECT_EQ(save(pair), CHANGE_PROCESSING_MAP);
  // Saves a second time from the same map data, so that anything the first update left behind in
  // the map or the flags would show.
  EXPECT_EQ(save(pair), CHANGE_PROCESSING_MAP);
}

TEST_F(MapWriteBackRoundTripTest, MapWithoutChangeProcessingIsRewrittenWholeOnceAndKeptFromThenOn)
{
  ProducerWithMapData pair;
  process(pair, mapWithoutChangeProcessing());
  EXPECT_FALSE(pair.mapData->isFeatureSupported(QStringLiteral("ChangeProcessing")));

  // The first save rewrites the whole map from the map data. The objects
  // and the scans, already in the map library's order, keep their bytes;
  // the inactive MapInfo lines and objects are kept as they were.
  const std::string firstSave = save(pair);
  const std::vector<std::string> infoSections = {"MapInfo:",      "MetaInfo:",  "TaskInfo:", "RouteInfo:",
                                                 "SchedTaskInfo:", "SchedInfo:", "VivazInfo:"};
  // The prefixes count from the start of a line, so the "_MapInfo:" lines are not filtered out and
  // take part in this byte comparison together with the objects and scan data.
  EXPECT_EQ(withoutLines(firstSave, infoSections), withoutLines(CHANGE_PROCESSING_MAP, infoSections))
      << lineDifference(firstSave, CHANGE_PROCESSING_MAP);

  // Every info section is written by its writers, in their order (RouteInfo:
  // every-goal lists, object lists, macros, routes) and form: MetaInfo gains
  // the feature, and the map data keeps feature names in lower case (they
  // match without regard to case when read); MapInfo lines spell out their
  // defaults. No task, route, schedule or parameter line is lost.
  EXPECT_TRUE(pair.mapData->isFeatureSupported(QStringLiteral("ChangeProcessing")));
  // The case is ignored because the name is written as changeprocessing, while the constant has it
  // in mixed case.
  EXPECT_TRUE(QString::fromLatin1(firstSave.c_str())
                  .contains(QLatin1String(CHANGE_PROCESSING_FEATURE_LINE), Qt::CaseInsensitive))
      << firstSave;
  // MapInfo and MetaInfo are left out here, since their lines may change in form with the rewrite.
  // Of the other five sections each line must be found again, though not at the same place.
  const std::string keptSections = filterLines(
      CHANGE_PROCESSING_MAP, {"TaskInfo:", "RouteInfo:", "SchedTaskInfo:", "SchedInfo:", "VivazInfo:"}, true);
  // Sorted by sortedLines(), which the binary search below depends on.
  const std::vector<std::string> savedLines = sortedLines(firstSave);
  for (const std::string &line : sortedLines(keptSections))
    EXPECT_TRUE(std::binary_search(savedLines.begin(), savedLines.end(), line))
        << "lost: " << line << "\n" << lineDifference(firstSave, CHANGE_PROCESSING_MAP);

  // From then on a save without edits leaves every byte, in this client and
  // in the next one that reads the file. That client, made to rewrite the
  // whole map from what it read, writes the same bytes again: what the
  // writers wrote reads back to the same map data.
  const std::string secondSave = save(pair);
  EXPECT_EQ(secondSave, firstSave) << lineDifference(secondSave, firstSave);
  ProducerWithMapData next;
  process(next, firstSave);
  const std::string nextSave = save(next);
  EXPECT_EQ(nextSave, firstSave) << lineDifference(nextSave, firstSave);
  // Takes the feature away again to force a full rewrite. The save above it ran without any stage
  // and could not have shown a writer that loses something.
  next.mapData->removeSupportedFeature(QStringLiteral("ChangeProcessing"));
  const std::string rewrittenSave = save(next);
  EXPECT_EQ(rewrittenSave, firstSave) << lineDifference(rewrittenSave, firstSave);
}

// A whole save writes the map's default Dock type as a DockType line, and a
// DockType line always gives a type whose heading is required: the default
// dock must be the same kind, or the map's docks change kind with one save.
TEST_F(MapWriteBackRoundTripTest, DefaultDockTypeKeepsItsHeadingModeThroughASave)
{
  ProducerWithMapData pair;
  // Without the DockType line the map data falls back to its built-in Dock type, which is the one
  // under test.
  process(pair, withoutLines(mapWithoutChangeProcessing(), {"MapInfo: DockType"}));
  // The cast gives null when the type is missing or its prototype is no pose subject; the
  // assertion below catches both.
  OvQPoseData *dock = qobject_cast<OvQPoseData *>(
      pair.mapData->getPrototypeMgr()->subjectPrototype(QStringLiteral("Dock")));
  ASSERT_NE(dock, nullptr);
  ASSERT_EQ(dock->headingMode(), OvQPoseData::HEADING_ALWAYS);

  ProducerWithMapData next;
  // The saved text has been through a full rewrite, as this map lacks the feature, so it now
  // contains a line for the type that was a default before.
  process(next, save(pair));
  OvQPoseData *dockRead = qobject_cast<OvQPoseData *>(
      next.mapData->getPrototypeMgr()->subjectPrototype(QStringLiteral("Dock")));
  ASSERT_NE(dockRead, nullptr);
  EXPECT_EQ(dockRead->headingMode(), OvQPoseData::HEADING_ALWAYS);
}

TEST_F(MapWriteBackRoundTripTest, EditedObjectsAreWrittenAndReadBackWhileTheRestKeepsItsBytes)
{
  ProducerWithMapData pair;
  process(pair, CHANGE_PROCESSING_MAP);
  OvQMapData *mapData = pair.mapData.get();

  // Move a goal (dropping its heading), add a forbidden line and a scan
  // line, delete the dock.
  OvQPoseData *goal = qobject_cast<OvQPoseData *>(mapData->findObject(QStringLiteral("Goal1"), true));
  ASSERT_NE(goal, nullptr);
  goal->setPose(4000, 4100, 0);
  goal->setHasHeading(false);
  // The changes above were made on the subject itself, so its type is marked as edited by hand.
  mapData->setTypeEdited(QStringLiteral("Goal"), true);
  OvQLineData *line = new OvQLineData(QPoint(-700, 10), QPoint(-600, 20), 0, true);
  line->setName(QStringLiteral("Line2"));
  mapData->addObject(QStringLiteral("ForbiddenLine"), line, true, true);
  const QString scanLineType = mapData->getDataLineType("SickLaser");
  ASSERT_FALSE(scanLineType.isEmpty());
  // The new line starts below the old minimum, so the scan's header lines change too: the lower
  // bound moves from -500 -500 to -900 -900 and the number of lines from 2 to 3.
  mapData->addObject(scanLineType, new OvQLineData(QPoint(-900, -900), QPoint(-800, -800)), true, true);
  mapData->setTypeEdited(scanLineType, true);
  OvQCoordDataSubject *dock = mapData->findObject(QStringLiteral("Dock1"), true);
  ASSERT_NE(dock, nullptr);
  // Taking the dock out hands it back to the test, which must then delete it. The assertion stands
  // in between so that a dock the map data still holds is never deleted.
  ASSERT_TRUE(mapData->takeObject(dock, true));
  delete dock;
  mapData->setTypeEdited(QStringLiteral("Dock"), true);
  // The parameters are rewritten too: those of the inactive object stay.
  mapData->setEdited(OvQMapData::VIVAZ_INFO_DATA, true);

  const std::string saved = save(pair);
  // The edits also mark the routes (a goal they name moved) and the
  // parameters. Outside those sections, the objects and the scan lines not
  // a byte moved: the other info sections, the inactive objects and their
  // MapInfo, the points.
  const std::vector<std::string> rewritten = {"Vivaz:", "VivazInfo:", "RouteInfo:", "LineMinPos:",
                                              "LineMaxPos:", "NumLines:"};
  // Compares the part before the scan data. The three line header entries are left out with the
  // object sections, because the added scan line changes them.
  EXPECT_EQ(withoutLines(beforeMarker(saved, "LINES"), rewritten),
            withoutLines(beforeMarker(CHANGE_PROCESSING_MAP, "LINES"), rewritten))
      << lineDifference(saved, CHANGE_PROCESSING_MAP);
  // Runs from the first scan's points to the end of the file and so covers the Sonar points as
  // well.
  EXPECT_EQ(fromMarker(saved, "DATA"), fromMarker(CHANGE_PROCESSING_MAP, "DATA"));
  // The description survives the move, and the type has no WithHeading suffix because the heading
  // was dropped.
  EXPECT_NE(saved.find("Vivaz: Goal 4000 4100 0.000000 \"front door\" ICON \"Goal1\"\n"), std::string::npos)
      << saved;

  ProducerWithMapData readBack;
  process(readBack, saved);
  OvQMapData *reread = readBack.mapData.get();
  OvQPoseData *movedGoal = qobject_cast<OvQPoseData *>(reread->findObject(QStringLiteral("Goal1"), true));
  ASSERT_NE(movedGoal, nullptr);
  EXPECT_EQ(movedGoal->x(), 4000);
  EXPECT_EQ(movedGoal->y(), 4100);
  EXPECT_FALSE(movedGoal->hasHeading());
  OvQCoordDataSubject *addedLine = reread->findObject(QStringLiteral("Line2"), true);
  ASSERT_NE(addedLine, nullptr);
  EXPECT_EQ(addedLine->type(), QStringLiteral("ForbiddenLine"));
  EXPECT_EQ(addedLine->points(), QPolygon({QPoint(-700, 10), QPoint(-600, 20)}));
  EXPECT_EQ(reread->findObject(QStringLiteral("Dock1"), true), nullptr);
  // Two lines from the original text and the one added.
  EXPECT_EQ(reread->objects(scanLineType, true).size(), 3);
  EXPECT_TRUE(readBack.producer->orvoMap()->isSortedLines("SickLaser"));
  // The other objects, active and inactive, read back as they were.
  const std::map<std::string, std::string> before = activeObjects(pair.producer->orvoMap());
  for (const char *name : {"Pick1", "Spot1", "Line1", "Area1", "Home1", "HomeZone"})
    EXPECT_EQ(activeObjects(readBack.producer->orvoMap()).at(name), before.at(name)) << name;
  EXPECT_NE(reread->findObject(QStringLiteral("OldGoal"), false), nullptr);
  EXPECT_NE(reread->findObject(QStringLiteral("Old1"), false), nullptr);
  // The parameters were rewritten as a whole. The line of the inactive object must be among them,
  // although that object itself was not written again.
  EXPECT_NE(saved.find("VivazInfo: Params \"Old1\" 7\n"), std::string::npos);
  EXPECT_NE(saved.find("VivazInfo: Params \"Pick1\" 700\n"), std::string::npos);
}

/// The text with the first occurrence of a line replaced.
std::string withLineReplaced(std::string text, const std::string &line, const std::string &replacement)
{
  // Without a match the text comes back unchanged and the failure is reported here. Callers also
  // use this to insert lines, by repeating the found line at the start of its replacement.
  const size_t position = text.find(line);
  EXPECT_NE(position, std::string::npos) << line;
  if (position != std::string::npos)
    text.replace(position, line.size(), replacement);
  return text;
}

TEST_F(MapWriteBackRoundTripTest, ParameterValuesAndBoundsReadBackUnchangedThroughRepeatedSaves)
{
  // Doubles that six significant digits would round, a bound equal to the
  // value it admits, and defaults outside their own bounds, of map objects
  // and of tasks.
  std::string text = mapWithoutChangeProcessing();
  const std::string widthLine = "MapInfo: ArgDesc \"Name=Width\" \"Parent=Pick\" \"Type=int\" \"Priority=Important\" "
                                "\"Desc=Opening in mm\" \"Value=900\" \"Min=0\"\n";
  // Pick now has three parameters in this order: Width, Gap and W. Gap has a lower bound that
  // needs seven digits, and W has a default of 5 below its own minimum of 10.
  text = withLineReplaced(text, widthLine,
                          widthLine +
                              "MapInfo: ArgDesc \"Name=Gap\" \"Parent=Pick\" \"Type=double\" \"Priority=Important\" "
                              "\"Desc=\" \"Value=0.5\" \"Min=0.1234567\" \"Max=1234567.125\"\n"
                              "MapInfo: ArgDesc \"Name=W\" \"Parent=Pick\" \"Type=int\" \"Priority=Important\" "
                              "\"Desc=\" \"Value=5\" \"Min=10\"\n");
  // Gives values for Width and Gap and none for W, so W has to come from its default. The value
  // 0.1234567 equals Gap's minimum: if the bound or the value were rounded to 0.123457 in a save,
  // the two would no longer agree.
  text = withLineReplaced(text, "VivazInfo: Params \"Pick1\" 700\n", "VivazInfo: Params \"Pick1\" 700 0.1234567\n");
  const std::string textLine = "TaskInfo: ArgDesc \"Name=text\" \"Parent=announce\" \"Type=string\" "
                               "\"Priority=Important\" \"Desc=Text to say\" \"Value=hello\"\n";
  // Extends the announce task in the same way: its parameters become text, rate and n, and n again
  // has a default below its minimum.
  text = withLineReplaced(text, textLine,
                          textLine +
                              "TaskInfo: ArgDesc \"Name=rate\" \"Parent=announce\" \"Type=double\" "
                              "\"Priority=Normal\" \"Desc=\" \"Value=0.25\"\n"
                              "TaskInfo: ArgDesc \"Name=n\" \"Parent=announce\" \"Type=int\" "
                              "\"Priority=Important\" \"Desc=\" \"Value=5\" \"Min=10\"\n");
  // The added number is the value of rate. With six significant digits it would be written as
  // 1.23457e+06 and read back as 1234570. The parameter n is left out and must come from its
  // default.
  text = withLineReplaced(text, "RouteInfo: Task \"announce\" \"welcome\"\n",
                          "RouteInfo: Task \"announce\" \"welcome\" 1234567\n");
  text = withLineReplaced(text, "RouteInfo: Task \"announce\" \"arrived\"\n",
                          "RouteInfo: Task \"announce\" \"arrived\" 0.1234567\n");

  // Each round reads the text the round before it saved, so an error that grows or appears with
  // repetition is caught. The rounds read after 0, 1 and 2 saves, and the text checked at the end
  // has been saved three times.
  for (int saves = 0; saves < 3; ++saves)
  {
    SCOPED_TRACE("read after " + std::to_string(saves) + " saves");
    ProducerWithMapData pair;
    QString errorText;
    ASSERT_TRUE(pair.process(text, &errorText)) << errorText.toStdString();
    // A default outside its own bounds is no error: it must be read without an error text and
    // without an entry in the list of bad lines.
    EXPECT_EQ(errorText.toStdString(), "");
    EXPECT_EQ(pair.producer->getErrorLines(), QStringList());

    OvQCoordDataSubject *pick = pair.mapData->findObject(QStringLiteral("Pick1"), true);
    ASSERT_NE(pick, nullptr);
    ASSERT_NE(pick->params(), nullptr);
    ASSERT_EQ(pick->params()->size(), 3u);
    // Walks the parameters in the order of their ArgDesc lines: Width, Gap, W.
    auto value = pick->params()->begin();
    EXPECT_EQ(value->getInt(), 700);
    ++value;
    // Compared for exact equality, which holds just when the decimal text written is precise
    // enough to give the same double again.
    EXPECT_EQ(value->getDouble(), 0.1234567);
    EXPECT_EQ(value->getMinDouble(), 0.1234567);
    EXPECT_EQ(value->getMaxDouble(), 1234567.125);
    ++value;
    // The default 5 was raised to the minimum 10. In the first round this comes from the missing
    // value, in later rounds from the 10 that the save wrote.
    EXPECT_EQ(value->getInt(), 10);
    EXPECT_EQ(value->getMinInt(), 10);

    OvQTaskData *greet = pair.mapData->taskList(OvQMapData::MACRO_TASK_LIST)->find(QStringLiteral("Greet"), false);
    ASSERT_NE(greet, nullptr);
    OvQCoordDataSubject *spot = pair.mapData->findObject(QStringLiteral("Spot1"), true);
    ASSERT_NE(spot, nullptr);
    // Checks one task inside a macro and one in the list of a location, so both ways of holding
    // tasks go through the same reading and writing.
    for (OvQTaskData *task : {greet->taskList(0)->taskAt(0), spot->taskList(0)->taskAt(0)})
    {
      ASSERT_NE(task, nullptr);
      ASSERT_EQ(task->params()->size(), 3u);
      // The third parameter is n; its default 5 has become 10 here too.
      EXPECT_EQ(std::next(task->params()->begin(), 2)->getInt(), 10);
    }
    // The second parameter is rate, given as 1234567 in the macro and as 0.1234567 at the
    // location.
    EXPECT_EQ(std::next(greet->taskList(0)->taskAt(0)->params()->begin())->getDouble(), 1234567.0);
    EXPECT_EQ(std::next(spot->taskList(0)->taskAt(0)->params()->begin())->getDouble(), 0.1234567);

    // Every section is written again from what was read.
    pair.mapData->removeSupportedFeature(QStringLiteral("ChangeProcessing"));
    // The result replaces the input of the next round. The feature was removed just before, so
    // this is a full rewrite and not a copy of the lines that were read.
    text = save(pair);
  }
  // The line now has three values where the text put in above had two: the value for W, filled in
  // while reading, is written out.
  EXPECT_NE(text.find("VivazInfo: Params \"Pick1\" 700 0.1234567 10\n"), std::string::npos) << text;
}

} // namespace
