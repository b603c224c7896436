/*
 * Tests how a map turns the scans, data lines and objects of its map data into tiles and items on
 * numbered layers, and what happens when that creation is interrupted. Helpers fill the map data;
 * a fixture test then makes a map with signal spies and hands the data over with setMapData, which
 * has completed or abandoned the creation by the time it returns if the data is initialized.
 * Results are read back through layer lists, spies, captured messages and a count of live tiles.
 * The interrupting tests queue a zero timer before setMapData, so that it fires from the event
 * processing inside the creation.
 */
#include "OvQMap.h"

#include "OvQCoordDataSubject.h"
#include "OvQGoalData.h"
#include "OvQLineData.h"
#include "OvQMapData.h"
#include "OvQMapDataLine.h"
#include "OvQMapGoal.h"
#include "OvQMapId.h"
#include "OvQMapItem.h"
#include "OvQMapPrivate.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapTile.h"
#include "OvQMapTileComposite.h"
#include "OvQMapTileCreatorThread.h"
#include "OvQPoseData.h"

#include "MapTestItems.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace
{
/// One scan of a test map data: its extent, resolution and points.
struct ScanSpec
{
  std::string type;
  // A minPos beyond maxPos, such as (10, 10) with (0, 0), describes a scan without extent, which
  // gets no tiles.
  QPoint minPos;
  QPoint maxPos;
  int resolution;
  // makeMapData passes these on without comparing them with minPos and maxPos, so a test can place
  // a point outside the box on purpose.
  std::vector<QPoint> points;
};

/// Map data holding the scans, filled the way the map producer does and
/// initialized. The caller deletes it.
OvQMapData *makeMapData(const std::vector<ScanSpec> &scans)
{
  auto *data = new OvQMapData();
  data->lock("test");
  std::list<std::string> types;
  for (const ScanSpec &scan : scans)
    types.push_back(scan.type);
  // The types come first because each call below names its type. Their order matters too: the
  // first type's tiles go to layer -70, the second's to -69, and so on.
  data->setScanTypes(types);
  for (const ScanSpec &scan : scans)
  {
    // The pointer stays valid for the whole pass, as scan refers to an element of the caller's
    // vector and nothing here changes it.
    const char *type = scan.type.c_str();
    data->setNumPoints(static_cast<int>(scan.points.size()), type);
    data->setMinPos(scan.minPos, type);
    data->setMaxPos(scan.maxPos, type);
    data->setResolution(scan.resolution, type);
    for (const QPoint &point : scan.points)
      data->addPointToScan(point, type);
  }
  // Set only after every scan is filled, because a map that is given uninitialized data puts off
  // its creation until this flag is set.
  data->setInitialized(true);
  data->unlock("test");
  return data;
}

/// count points along a diagonal from (x, y), one unit apart in x and
/// folding back in y every fold units, so that their box has extent in both
/// directions.
std::vector<QPoint> pointRun(int x, int y, int count, int fold = 50)
{
  std::vector<QPoint> points;
  // With the default fold, 101 points from (0, 0) take x from 0 to 100 while y runs through 0 to
  // 49 twice and ends at 0 again. fold is a divisor and must not be zero.
  for (int i = 0; i < count; ++i)
    points.push_back(QPoint(x + i, y + i % fold));
  return points;
}

/// Every tile of the layer's list and of the composites in it, each
/// composite before its children.
QList<OvQMapTile *> allTiles(const QList<OvQMapItem *> &items)
{
  QList<OvQMapTile *> tiles;
  // The lambda calls itself for nested composites, so it needs a named std::function that it can
  // capture by reference; an auto variable could not be used in its own initializer.
  std::function<void(OvQMapTile *)> add = [&](OvQMapTile *tile) {
    tiles.append(tile);
    if (auto *composite = qobject_cast<OvQMapTileComposite *>(tile))
      for (OvQMapTile *child : composite->children())
        add(child);
  };
  // Items that are not tiles are skipped. The result is comparable with liveTiles(), because the
  // object count includes the children inside composites, which the layer's list does not show.
  for (OvQMapItem *item : items)
    if (auto *tile = qobject_cast<OvQMapTile *>(item))
      add(tile);
  return tiles;
}

/// A map that shows its running tile creation.
class CreateTestMap : public OvQMap
{
public:
  using OvQMap::OvQMap;
  // Null when no creation is running, so a test that wants the job has to ask from a callback that
  // fires during the creation.
  OvQMapTileCreatorThread *creator() const { return myThread; }
  /// The layer's list, in list order.
  QList<OvQMapItem *> layerItems(int layer) const
  {
    // A layer without a list reads as an empty one, so a test for "no tiles" need not tell the two
    // apart. The result is a copy of the pointers; the items still belong to the map.
    OvQMapItemList *list = myPrivate->list(layer);
    return list == nullptr ? QList<OvQMapItem *>() : QList<OvQMapItem *>(*list);
  }
};

/// A map with a spy on each of its creation signals; the map data is given
/// with setMapData, so that the whole creation is observed.
class OvQMapCreateTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mapTestLog().clear();
    // The object count is shared by the whole process, so the tests measure against its value at
    // the start instead of expecting zero.
    myTileBaseline = OvQMapTile::objectCount();
  }

  void TearDown() override
  {
    // The map goes before the map data it may still refer to. If a test has already deleted the
    // map, the QPointer is null and the delete does nothing.
    delete myMap.data();
    for (OvQMapData *data : myData)
      delete data;
    for (OvQCoordDataSubject *subject : mySubjects)
      delete subject;
    // Objects released with deleteLater() need this explicit call, since no event loop is running
    // here that would deliver their deferred deletes. Without it they could still count as live
    // tiles below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    processPostedEvents();
    EXPECT_EQ(OvQMapTile::objectCount(), myTileBaseline);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }

  /// The map, without map data yet, and the spies on it.
  void makeMap(bool freePoints = false)
  {
    // The map starts without map data so that the spies below are connected before any creation
    // can begin; a map constructed with data could emit its signals unseen.
    myMap = new CreateTestMap(nullptr, nullptr, "createTestMap", freePoints);
    myAboutToCreate = std::make_unique<QSignalSpy>(myMap.data(), &OvQMap::aboutToCreateMapItems);
    myCreated = std::make_unique<QSignalSpy>(myMap.data(), &OvQMap::mapItemsCreated);
  }

  OvQMapData *addData(const std::vector<ScanSpec> &scans)
  {
    myData.push_back(makeMapData(scans));
    return myData.back();
  }

  /// Registers a drawing type with a test prototype on the layer.
  static void registerType(OvQMapData *data, const QString &type, OvQMapCoordItem *prototype,
                           int visibility, bool isMapDataItem)
  {
    // ASSERT_ macros return from the enclosing function and therefore need one that returns void.
    // addPose and addLine return their object, so they check with EXPECT_ instead.
    ASSERT_TRUE(data->getPrototypeMgr()->registerType(type, prototype, nullptr, type, QString(),
                                                      QString(), visibility, isMapDataItem, true));
  }

  /// A pose object of the type in the map data; the map data owns it.
  OvQPoseData *addPose(OvQMapData *data, const QString &type, int x, int y)
  {
    // The name is the type followed by x, such as "TestGoal1000", so poses of one type need
    // different x values to have different names.
    OvQPoseData *pose = makeTestPose(x, y, type, type + QString::number(x));
    EXPECT_TRUE(data->addObject(type, pose, false, true));
    return pose;
  }

  /// A data line of the scan's data-line type; the map data owns it.
  OvQLineData *addLine(OvQMapData *data, const char *scanType, int x)
  {
    auto *line = new OvQLineData(QPoint(x, 0), QPoint(x + 10, 10));
    // The type has to be set before addObject, which is passed line->type(). It comes from the map
    // data because it depends on the scan type.
    line->setType(data->getDataLineType(scanType));
    EXPECT_TRUE(data->addObject(line->type(), line, false, true));
    return line;
  }

  QList<OvQMapItem *> layerItems(int layer) { return myMap->layerItems(layer); }

  /// The points of all the tiles of the layer (composites counted once).
  int pointsOnLayer(int layer)
  {
    // A composite's pointCount() already covers its children, so adding up allTiles() would count
    // those points twice. The cast is not checked: call this only for layers that hold nothing but
    // tiles.
    int count = 0;
    for (OvQMapItem *item : layerItems(layer))
      count += qobject_cast<OvQMapTile *>(item)->pointCount();
    return count;
  }

  /// Live tiles made since the test began.
  int liveTiles() const { return OvQMapTile::objectCount() - myTileBaseline; }

  QPointer<CreateTestMap> myMap;
  // Owned here and deleted in TearDown. A test that deletes one of these itself must also take it
  // out of the vector, or it would be deleted twice.
  std::vector<OvQMapData *> myData;
  std::vector<OvQCoordDataSubject *> mySubjects;
  std::unique_ptr<QSignalSpy> myAboutToCreate;
  std::unique_ptr<QSignalSpy> myCreated;
  int myTileBaseline = 0;
};

/// Two scans: "Laser" over 0 .. 9999 (cells of 101 units), with 101 points in
/// the cell at the origin and exactly 100 in the cell at (505, 505), and
/// "Sonar" with 30 points.
std::vector<ScanSpec> twoScans()
{
  // The cell size is 9999 / 99 = 101. The first run has x 0 to 100 and y up to 49, so all 101
  // points stay in the first cell. The second has x 505 to 604 and y 505 to 554, inside the cell
  // from 505 (5 * 101) up to 606.
  std::vector<QPoint> laser = pointRun(0, 0, 101);
  const std::vector<QPoint> hundred = pointRun(505, 505, 100);
  laser.insert(laser.end(), hundred.begin(), hundred.end());
  return {{"Laser", QPoint(0, 0), QPoint(9999, 9999), 20, laser},
          {"Sonar", QPoint(-500, -500), QPoint(500, 500), 100, pointRun(-100, -100, 30)}};
}

// ---- tiles ------------------------------------------------------------------------

TEST_F(OvQMapCreateTest, TilesOfEachScanTypeLandOnItsLayerWithCompositesAboveTheThreshold)
{
  makeMap();
  OvQMapData *data = addData(twoScans());
  myMap->setMapData(data);

  EXPECT_EQ(myAboutToCreate->count(), 1);
  EXPECT_EQ(myCreated->count(), 1);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(myMap->creator(), nullptr);

  // "Laser" is the first scan type and so has layer -70. The tile of the cell at the origin
  // precedes the one at (505, 505) in the list, which the index checks below rely on.
  const QList<OvQMapItem *> laser = layerItems(-70);
  ASSERT_EQ(laser.size(), 2);
  auto *composite = qobject_cast<OvQMapTileComposite *>(laser.at(0));
  ASSERT_NE(composite, nullptr) << "101 points with extent become a composite";
  EXPECT_EQ(composite->pointCount(), 101);
  EXPECT_FALSE(composite->children().isEmpty());
  expectRect(composite->tileRect(), {0, 0, 101, 101});
  OvQMapTile *plain = qobject_cast<OvQMapTile *>(laser.at(1));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(qobject_cast<OvQMapTileComposite *>(plain), nullptr) << "exactly 100 stays plain";
  EXPECT_EQ(plain->pointCount(), 100);
  expectRect(plain->tileRect(), {505, 505, 606, 606});

  for (OvQMapItem *item : laser)
  {
    auto *tile = qobject_cast<OvQMapTile *>(item);
    EXPECT_EQ(tile->scanType(), QStringLiteral("Laser"));
    EXPECT_EQ(tile->layer(), -70);
    EXPECT_EQ(tile->resolution(), 20);
    EXPECT_TRUE(tile->isVisible());
    EXPECT_EQ(tile->parent(), myMap.data());
  }
  // Points are added up instead of tiles counted because the Sonar run crosses cells: its cells
  // are 10 units wide, and the run lies 400 to 429 units from the minimum, which spreads it over
  // three of them.
  EXPECT_EQ(pointsOnLayer(-69), 30);
  for (OvQMapItem *item : layerItems(-69))
    EXPECT_EQ(qobject_cast<OvQMapTile *>(item)->scanType(), QStringLiteral("Sonar"));
  EXPECT_TRUE(myMap->layerList().contains(-70));
  EXPECT_TRUE(myMap->layerList().contains(-69));
  // Nothing but the installed tiles is alive.
  EXPECT_EQ(liveTiles(), allTiles(layerItems(-70)).size() + allTiles(layerItems(-69)).size());
}

TEST_F(OvQMapCreateTest, EveryPointOfTheScanIsInATileAndOthersOnlyNearTheMinimum)
{
  // The cell size is the extent over 99 cells, truncated; whatever the
  // truncation leaves past the grid still belongs to the last column or row.
  struct Case
  {
    const char *name;
    QPoint maxPos;
    QPoint point;
    bool isInTile;
    double cellLeft; // of the tile the point is in
    double cellTop;
  };
  // For a maximum of 544 the cell size is 544 / 99 = 5, so the last column, number 99, starts at
  // 495 and would end at 500; a point at 544 is still put there. For 149 the size is 1, the last
  // column starts at 99, and x = 120 falls into it. Before the minimum, -4 / 5 truncates to cell
  // 0, while -5 / 5 gives -1 and the point is left out.
  const Case cases[] = {
      {"far corner, cells of 101", {9999, 9999}, {9999, 9999}, true, 9999, 9999},
      {"far corner, cells of 5", {544, 544}, {544, 544}, true, 495, 495},
      {"far edge in x only", {544, 544}, {544, 3}, true, 495, 0},
      {"far edge in y only", {544, 544}, {3, 544}, true, 0, 495},
      {"remainder of a small scan", {149, 149}, {120, 10}, true, 99, 10},
      {"past the maximum and the grid", {544, 544}, {545, 0}, false, 0, 0},
      {"less than a cell before the minimum", {544, 544}, {-4, -4}, true, 0, 0},
      {"a cell before the minimum", {544, 544}, {-5, 0}, false, 0, 0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // Each case gets a map and spies of its own, so the signal count starts again at zero. The map
    // data of earlier cases stays in myData until TearDown.
    makeMap();
    OvQMapData *data = addData({{"Laser", QPoint(0, 0), c.maxPos, 10, {c.point}}});
    myMap->setMapData(data);
    ASSERT_EQ(myCreated->count(), 1);
    const QList<OvQMapItem *> tiles = layerItems(-70);
    ASSERT_EQ(tiles.size(), c.isInTile ? 1 : 0);
    if (c.isInTile)
    {
      auto *tile = qobject_cast<OvQMapTile *>(tiles.at(0));
      EXPECT_EQ(tile->points(), QPolygon({c.point}));
      EXPECT_EQ(tile->tileRect().left, c.cellLeft);
      EXPECT_EQ(tile->tileRect().top, c.cellTop);
    }
    // Deleting the map through the QPointer also clears it, so after the last case TearDown finds
    // nothing left to delete.
    delete myMap.data();
  }
}

TEST_F(OvQMapCreateTest, ANarrowScanGetsOneColumnOverItsWidth)
{
  makeMap();
  std::vector<QPoint> points;
  // Twenty points lie 500 units apart in y, while the cells are 101 units high, so no two share a
  // row and each gets its own tile. The width gives a cell size of 49 / 99 = 0, which is where the
  // single column comes from.
  for (int y = 0; y < 10000; y += 500)
    points.push_back(QPoint(y % 50, y));
  OvQMapData *data = addData({{"Laser", QPoint(0, 0), QPoint(49, 9999), 10, points}});
  myMap->setMapData(data);

  const QList<OvQMapItem *> tiles = layerItems(-70);
  ASSERT_EQ(tiles.size(), 20);
  for (OvQMapItem *item : tiles)
  {
    auto *tile = qobject_cast<OvQMapTile *>(item);
    EXPECT_EQ(tile->tileRect().left, 0);
    EXPECT_EQ(tile->tileRect().right, 50);
  }
}

TEST_F(OvQMapCreateTest, ScanTypesAfterTheTwentiethGetTheLayersFromMinusFifty)
{
  makeMap();
  std::vector<ScanSpec> scans;
  for (int i = 0; i < 22; ++i)
    scans.push_back({"Scan" + std::to_string(i), QPoint(0, 0), QPoint(999, 999), 10,
                     {QPoint(i, i)}});
  OvQMapData *data = addData(scans);
  myMap->setMapData(data);

  // The layers run on without a gap: types 0 to 19 take -70 to -51, type 20 takes -50 and type 21
  // takes -49. Only the first twenty lie in the range that isScanPointsLayer() accepts.
  for (int i = 0; i < 22; ++i)
  {
    SCOPED_TRACE(i);
    const QList<OvQMapItem *> tiles = layerItems(-70 + i);
    ASSERT_EQ(tiles.size(), 1);
    EXPECT_EQ(qobject_cast<OvQMapTile *>(tiles.at(0))->scanType(),
              QString::fromStdString(scans[static_cast<size_t>(i)].type));
  }
  EXPECT_FALSE(OvQMap::isScanPointsLayer(-50));
  EXPECT_TRUE(myMap->layerList().contains(-49));

  // A second creation replaces those tiles too.
  myMap->handleDataPointsChanged(OvQMapData::POINTS_ADDED);
  EXPECT_EQ(myCreated->count(), 2);
  EXPECT_EQ(layerItems(-49).size(), 1);
  // Each scan has one point and so one plain tile. A count of 44 would mean that the tiles of the
  // first creation had survived the second.
  EXPECT_EQ(liveTiles(), 22);
}

TEST_F(OvQMapCreateTest, AScanWithoutExtentGetsNoTilesAndTheCreationCompletes)
{
  makeMap();
  OvQMapData *data = addData({{"Laser", QPoint(10, 10), QPoint(0, 0), 10, {QPoint(5, 5)}},
                              {"Sonar", QPoint(0, 0), QPoint(99, 99), 10, {QPoint(5, 5)}}});
  myMap->setMapData(data);
  EXPECT_EQ(myCreated->count(), 1);
  // The point (5, 5) lies between the swapped limits, so the missing extent alone keeps it out of
  // a tile. "Sonar" still has layer -69: a type without tiles keeps its place in the order.
  EXPECT_TRUE(layerItems(-70).isEmpty());
  EXPECT_EQ(layerItems(-69).size(), 1);
}

TEST_F(OvQMapCreateTest, TheTileParametersShapeTheNextCreation)
{
  makeMap();
  // Has to precede setMapData, whose creation uses the parameters in force at that moment. With 3
  // columns and rows there are two full cells of 500 units on each side plus the border cell.
  ASSERT_TRUE(myMap->setTileParams(3, 3, 10, 3, 3, 10));
  // Cells of 500 units: (0, 0) .. (999, 999) splits in half plus a border.
  std::vector<QPoint> points = pointRun(100, 100, 11, 5);
  for (const QPoint &corner : {QPoint(0, 0), QPoint(999, 0), QPoint(0, 999), QPoint(999, 999)})
    points.push_back(corner);
  myMap->setMapData(addData({{"Laser", QPoint(0, 0), QPoint(999, 999), 10, points}}));

  const QList<OvQMapItem *> tiles = layerItems(-70);
  ASSERT_EQ(tiles.size(), 4);
  EXPECT_NE(qobject_cast<OvQMapTileComposite *>(tiles.at(0)), nullptr)
      << "the cell at the origin holds 12 points, more than 10";
  // The four tiles are the four corner cells that contain points, and the last in the list is the
  // one at (500, 500). The points at 999 fall into the second cell, so the border cells stay empty
  // and get no tiles.
  expectRect(qobject_cast<OvQMapTile *>(tiles.at(3))->tileRect(), {500, 500, 1000, 1000});
}

TEST_F(OvQMapCreateTest, TheMapCanFreeThePointsOnceItHasTiles)
{
  makeMap(true);
  OvQMapData *data = addData(twoScans());
  myMap->setMapData(data);
  EXPECT_TRUE(data->points("Laser").isEmpty());
  // The tiles hold their own points, so all 101 + 100 remain on the layer after the map data has
  // let go of them.
  EXPECT_EQ(pointsOnLayer(-70), 201);

  // A request without tiles frees nothing.
  OvQMapData *other = addData(twoScans());
  myMap->setMapData(other, OvQMap::CREATE_DATA_LINES);
  EXPECT_EQ(other->points("Laser").size(), 201);
}

// ---- items ------------------------------------------------------------------------

/// The scans of twoScans(), data lines of both scans, and objects of a map
/// data type and of another type, with test prototypes registered.
class OvQMapCreateItemsTest : public OvQMapCreateTest
{
protected:
  OvQMapData *makeDataWithObjects()
  {
    OvQMapData *data = addData(twoScans());
    // The layer given to each prototype, here -40, is what subjectsOnLayer() matches on. The
    // visibility argument decides whether clones start out shown, and the flag after it whether
    // objects of the type count as map data items or as other items.
    registerType(data, QStringLiteral("DataLine"), new TestSubjectItem(nullptr, nullptr, -40),
                 OvQMapPrototypeMgr::DEFAULT_ON, true);
    registerType(data, QStringLiteral("Sonar_DataLine"),
                 new TestSubjectItem(nullptr, nullptr, -39), OvQMapPrototypeMgr::DEFAULT_OFF, true);
    registerType(data, QStringLiteral("TestGoal"),
                 new TestCoordItem(nullptr, nullptr, nullptr, 10, false, QStringLiteral("goal")),
                 OvQMapPrototypeMgr::DEFAULT_ON, true);
    registerType(data, QStringLiteral("TestMark"),
                 new TestCoordItem(nullptr, nullptr, nullptr, 5, false, QStringLiteral("mark")),
                 OvQMapPrototypeMgr::DEFAULT_ON, false);
    // Assigned rather than appended, so the lists always describe the latest map data when a test
    // calls this more than once.
    myLines = {addLine(data, "Laser", 0), addLine(data, "Laser", 100), addLine(data, "Sonar", 0)};
    myGoals = {addPose(data, QStringLiteral("TestGoal"), 1000, 1000),
               addPose(data, QStringLiteral("TestGoal"), 2000, 1000)};
    myMarks = {addPose(data, QStringLiteral("TestMark"), 3000, 1000)};
    // The map data announces every object it takes; as with a loaded map,
    // those notices are out before a map follows it.
    processPostedEvents();
    return data;
  }

  /// The subjects of the coordinate items on the layer, in list order.
  QList<OvQCoordDataSubject *> subjectsOnLayer(int layer, bool visibleOnly = false)
  {
    QList<OvQCoordDataSubject *> subjects;
    for (const QString &type : {QStringLiteral("DataLine"), QStringLiteral("Sonar_DataLine"),
                                QStringLiteral("TestGoal"), QStringLiteral("TestMark")})
    {
      // The map must have map data in which all four types are registered, as the prototype is
      // used without a null check.
      OvQMapCoordItem *prototype = myMap->mapData()->getPrototypeMgr()->itemPrototype(type);
      if (prototype->layer() != layer)
        continue;
      const QList<OvQMapItem *> items = myMap->itemsOfType(type);
      // Walking itemsOfType() from the back gives the order in which the objects were added, so
      // the tests can compare the result directly with myLines, myGoals and myMarks.
      for (auto it = items.crbegin(); it != items.crend(); ++it)
        if (!visibleOnly || (*it)->isVisible())
          subjects.append(qobject_cast<OvQMapCoordItem *>(*it)->subject());
    }
    return subjects;
  }

  QList<OvQCoordDataSubject *> myLines;
  QList<OvQCoordDataSubject *> myGoals;
  QList<OvQCoordDataSubject *> myMarks;
};

TEST_F(OvQMapCreateItemsTest, DataLinesAndObjectsAreClonedFromTheirPrototypes)
{
  makeMap();
  myMap->setMapData(makeDataWithObjects());
  ASSERT_EQ(myCreated->count(), 1);

  // The extra parentheses keep the commas of the braced list from being read as separators between
  // macro arguments.
  EXPECT_EQ(subjectsOnLayer(-40), (QList<OvQCoordDataSubject *>{myLines[0], myLines[1]}));
  EXPECT_EQ(subjectsOnLayer(-40, true).size(), 2) << "a shown prototype shows its clones";
  EXPECT_EQ(subjectsOnLayer(-39), QList<OvQCoordDataSubject *>{myLines[2]});
  EXPECT_TRUE(subjectsOnLayer(-39, true).isEmpty()) << "a hidden prototype's clones stay hidden";
  EXPECT_EQ(subjectsOnLayer(10, true), myGoals);
  EXPECT_EQ(subjectsOnLayer(5, true), myMarks);
  for (OvQMapItem *item : myMap->itemsOfType(QStringLiteral("TestGoal")))
  {
    EXPECT_EQ(item->map(), myMap.data());
    EXPECT_EQ(item->parent(), myMap.data());
  }
  EXPECT_EQ(pointsOnLayer(-70), 201);
}

TEST_F(OvQMapCreateItemsTest, TheFlagsSayWhatIsCreated)
{
  struct Case
  {
    const char *name;
    OvQMap::ObjectCreation creation;
    bool tiles;
    bool lines;
    bool mapDataItems;
    bool otherItems;
  };
  // The two kinds of scan data and the two kinds of object have a flag each, and every flag is
  // tried alone, so an item made under the wrong flag shows up in another column.
  const Case cases[] = {
      {"all", OvQMap::CREATE_ALL, true, true, true, true},
      {"tiles", OvQMap::CREATE_TILES, true, false, false, false},
      {"data lines", OvQMap::CREATE_DATA_LINES, false, true, false, false},
      {"map data items", OvQMap::CREATE_MAP_DATA_ITEMS, false, false, true, false},
      {"other items", OvQMap::CREATE_OTHER_ITEMS, false, false, false, true},
      {"nothing", 0, false, false, false, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    makeMap();
    myMap->setMapData(makeDataWithObjects(), c.creation);
    // Also a request without tiles completes.
    EXPECT_EQ(myAboutToCreate->count(), 1);
    EXPECT_EQ(myCreated->count(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(pointsOnLayer(-70) == 201, c.tiles);
    EXPECT_EQ(subjectsOnLayer(-40).size() == 2, c.lines);
    EXPECT_EQ(subjectsOnLayer(10).size() == 2, c.mapDataItems);
    EXPECT_EQ(subjectsOnLayer(5).size() == 1, c.otherItems);
    delete myMap.data();
  }
}

TEST_F(OvQMapCreateItemsTest, AfterTheCreationTheMapFollowsTheMapData)
{
  makeMap();
  OvQMapData *data = makeDataWithObjects();
  myMap->setMapData(data);
  OvQPoseData *added = makeTestPose(5000, 5000, QStringLiteral("TestGoal"), QStringLiteral("late"));
  ASSERT_TRUE(data->addObject(QStringLiteral("TestGoal"), added, true, true));
  // The map learns of the new object through posted events, so the item exists only after they
  // have been delivered.
  processPostedEvents();
  EXPECT_EQ(subjectsOnLayer(10).size(), 3);

  // Points changed without a running creation rebuild the tiles once more.
  myMap->handleDataPointsChanged(OvQMapData::POINTS_ADDED);
  EXPECT_EQ(myCreated->count(), 2);
  // Still 201 and not 402: the new tiles replace the old ones instead of joining them.
  EXPECT_EQ(pointsOnLayer(-70), 201);
  EXPECT_EQ(subjectsOnLayer(10).size(), 3) << "a tiles-only request adds no items";
}

TEST_F(OvQMapCreateItemsTest, TheMapsDefaultPrototypesMakeTheItemsOfALoadedMap)
{
  makeMap();
  auto *data = new OvQMapData(OvQMapId(QStringLiteral("defaults.map")));
  myData.push_back(data);
  data->lock("test");
  // "Laser" gets no points at all but is still listed first, which keeps the Sonar tiles on layer
  // -69 and gives each type its data-line type.
  data->setScanTypes({"Laser", "Sonar"});
  data->setNumPoints(30, "Sonar");
  data->setMaxPos(QPoint(999, 999), "Sonar");
  for (const QPoint &point : pointRun(0, 0, 30))
    data->addPointToScan(point, "Sonar");
  data->unlock("test");
  OvQLineData *laserLine = addLine(data, "Laser", 0);
  OvQLineData *sonarLine = addLine(data, "Sonar", 100);
  auto *goal = new OvQGoalData();
  goal->setType(QStringLiteral("Goal"));
  goal->setName(QStringLiteral("Kitchen"));
  goal->setPose(500, 500, 0);
  goal->setInitialized(true);
  ASSERT_TRUE(data->addObject(QStringLiteral("Goal"), goal, false, true));
  data->setInitialized(true);
  // Delivers the notices about the added objects before the map is attached. Otherwise the map
  // could receive them as news after it had already made the items.
  processPostedEvents();

  myMap->setMapData(data);
  ASSERT_EQ(myCreated->count(), 1);
  EXPECT_EQ(pointsOnLayer(-69), 30);
  const QList<OvQMapItem *> laserLines = layerItems(-40);
  ASSERT_EQ(laserLines.size(), 1);
  EXPECT_NE(qobject_cast<OvQMapDataLine *>(laserLines.at(0)), nullptr);
  EXPECT_EQ(qobject_cast<OvQMapCoordItem *>(laserLines.at(0))->subject(), laserLine);
  const QList<OvQMapItem *> sonarLines = layerItems(-39);
  ASSERT_EQ(sonarLines.size(), 1);
  EXPECT_EQ(qobject_cast<OvQMapCoordItem *>(sonarLines.at(0))->subject(), sonarLine);
  const QList<OvQMapItem *> goals = myMap->itemsOfType(QStringLiteral("Goal"));
  ASSERT_EQ(goals.size(), 1);
  EXPECT_NE(qobject_cast<OvQMapGoal *>(goals.at(0)), nullptr);
  EXPECT_EQ(goals.at(0)->layer(), 10);
  EXPECT_TRUE(goals.at(0)->isVisible());
}

// ---- the job on its own ------------------------------------------------------------

TEST(OvQMapTileCreatorThreadTest, AJobRunsOnceAndNotAfterAQuitRequest)
{
  // The declaration order matters: the jobs are destroyed before the map they point to, and the
  // map before its data.
  std::unique_ptr<OvQMapData> data(
      makeMapData({{"Laser", QPoint(0, 0), QPoint(99, 99), 10, {QPoint(1, 1)}}}));
  OvQMap map(data.get());
  QSignalSpy created(&map, &OvQMap::mapItemsCreated);
  // Has to exist before the first run(), as only messages logged from here on are captured.
  QtMessageCapture messages;

  OvQMapTileCreatorThread quitting(&map);
  EXPECT_EQ(quitting.creation(), OvQMap::CREATE_ALL);
  // The request comes before run(), so the job gives up at the start and leaves its result without
  // even an entry for "Laser".
  quitting.handleQuit();
  quitting.run();
  EXPECT_TRUE(messages.contains(QStringLiteral("OvQMapTileCreatorThread quit before map tiles created")));
  EXPECT_TRUE(quitting.scanToTileMap()->isEmpty());

  // A job the map did not start builds nothing, and its completion event
  // finds no creation running.
  OvQMapTileCreatorThread stray(&map);
  stray.run();
  // Checked with ASSERT_ because the next line dereferences the entry for "Laser".
  ASSERT_EQ(stray.scanToTileMap()->size(), 1);
  EXPECT_TRUE(stray.scanToTileMap()->value(QStringLiteral("Laser"))->isEmpty());
  EXPECT_TRUE(messages.contains(QStringLiteral("OvQMap::setMapTiles() map was deleted before tiles set")));
  stray.run();
  EXPECT_TRUE(messages.contains(
      QStringLiteral("OvQMapTileCreatorThread should only be run once per map; exiting")));
  EXPECT_EQ(created.count(), 0);
}

// ---- interrupted creations -------------------------------------------------------------

/// A scan large enough that the creation processes events while it buckets:
/// 25000 points over 0 .. 9999.
std::vector<ScanSpec> bigScan(const std::string &type, int offset)
{
  std::vector<QPoint> points;
  // Since 7 has no common factor with 10000, x takes every value from 0 to 9999 before it repeats.
  // Points i and i + 10000 coincide, for example (0, 0) for 0 and 10000 with offset 0, so a total
  // of 25000 also shows that duplicates are kept. A different offset gives different points.
  for (int i = 0; i < 25000; ++i)
    points.push_back(QPoint((i * 7 + offset) % 10000, (i * 13) % 10000));
  return {{type, QPoint(0, 0), QPoint(9999, 9999), 10, points}};
}

TEST_F(OvQMapCreateTest, NewMapDataDuringEventProcessingAbandonsTheOldBuild)
{
  makeMap();
  OvQMapData *oldData = addData(bigScan("Old", 0));
  OvQMapData *newData = addData(bigScan("New", 1));
  int calls = 0;
  // The inner setMapData runs nested in the outer one. The captured locals are still alive then,
  // and the map as context object cancels the callback if the map is gone.
  QTimer::singleShot(0, myMap.data(), [&] {
    ++calls;
    myMap->setMapData(newData);
  });
  myMap->setMapData(oldData);

  // No events are processed between setMapData and this check, so a count of 1 proves that the
  // timer fired during the creation and the test really interrupted it.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(myAboutToCreate->count(), 2);
  EXPECT_EQ(myCreated->count(), 1) << "only the new data's creation completes";
  EXPECT_EQ(myMap->mapData(), newData);
  const QList<OvQMapItem *> tiles = layerItems(-70);
  ASSERT_FALSE(tiles.isEmpty());
  for (OvQMapItem *item : tiles)
    EXPECT_EQ(qobject_cast<OvQMapTile *>(item)->scanType(), QStringLiteral("New"));
  EXPECT_EQ(pointsOnLayer(-70), 25000);
  // The old build's tiles are gone, not left as children of the map.
  EXPECT_EQ(liveTiles(), allTiles(tiles).size());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(OvQMapCreateTest, PointChangesDuringACreationAreDropped)
{
  makeMap();
  OvQMapData *data = addData(bigScan("Laser", 0));
  QtMessageCapture messages;
  QTimer::singleShot(0, myMap.data(), [&] { myMap->handleDataPointsChanged(OvQMapData::POINTS_ADDED); });
  myMap->setMapData(data);
  EXPECT_EQ(messages.count(QStringLiteral("OvQMap::handleDataPointsChanged() changes already in progress")),
            1);
  EXPECT_EQ(myCreated->count(), 1);
  EXPECT_EQ(pointsOnLayer(-70), 25000);
}

TEST_F(OvQMapCreateTest, MapDataDestroyedDuringACreationStopsItWithoutCompletion)
{
  makeMap();
  OvQMapData *data = addData(bigScan("Laser", 0));
  QTimer::singleShot(0, myMap.data(), [&] {
    delete data;
    // Clearing the vector keeps TearDown from deleting the same map data again; it holds only this
    // one element.
    myData.clear();
  });
  myMap->setMapData(data);

  EXPECT_EQ(myAboutToCreate->count(), 1);
  EXPECT_EQ(myCreated->count(), 0);
  EXPECT_EQ(myMap->mapData(), nullptr);
  EXPECT_TRUE(layerItems(-70).isEmpty());
  EXPECT_EQ(liveTiles(), 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(OvQMapCreateTest, AMapDestroyedDuringACreationIsDeletedWhenItEnds)
{
  makeMap();
  OvQMapData *data = addData(bigScan("Laser", 0));
  QtMessageCapture messages;
  QTimer::singleShot(0, myMap.data(), [&] { myMap->destroy(); });
  myMap->setMapData(data);

  EXPECT_TRUE(messages.contains(QStringLiteral("OvQMap::destroy cannot destroy sleeping map")));
  EXPECT_TRUE(
      messages.contains(QStringLiteral("OvQMap::createMapItems() map was deleted while tiles were created")));
  ASSERT_FALSE(myMap.isNull()) << "deleted later, not inside the creation";
  EXPECT_EQ(myCreated->count(), 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // Outside an event loop the deferred delete has to be delivered explicitly. Until then the map
  // is still a valid object, which the checks above depend on.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(myMap.isNull());
}

TEST_F(OvQMapCreateTest, AQuitRequestDuringACreationStopsIt)
{
  makeMap();
  OvQMapData *data = addData(bigScan("Laser", 0));
  // What the application's aboutToQuit() does to every toolkit thread.
  QTimer::singleShot(0, myMap.data(), [&] {
    // A failure here ends only the callback, not the test, but it keeps the next line from using a
    // null job.
    ASSERT_NE(myMap->creator(), nullptr);
    myMap->creator()->handleQuit();
  });
  myMap->setMapData(data);
  EXPECT_EQ(myCreated->count(), 0);
  EXPECT_TRUE(layerItems(-70).isEmpty());
  EXPECT_EQ(liveTiles(), 0);
}

TEST_F(OvQMapCreateTest, MapDataNotYetInitializedIsBuiltWhenItIs)
{
  makeMap();
  auto *data = new OvQMapData();
  myData.push_back(data);
  data->lock("test");
  data->setScanTypes({"Laser"});
  data->setNumPoints(1, "Laser");
  data->setMaxPos(QPoint(99, 99), "Laser");
  data->addPointToScan(QPoint(5, 5), "Laser");
  data->unlock("test");
  myMap->setMapData(data);
  EXPECT_EQ(myAboutToCreate->count(), 0);

  data->setInitialized(true);
  // setInitialized() does not build the tiles by itself: the map reacts through events, so the
  // test has to process them until the completion signal arrives.
  ASSERT_TRUE(processEventsUntil([&] { return myCreated->count() == 1; }));
  EXPECT_EQ(pointsOnLayer(-70), 1);
}

} // namespace
