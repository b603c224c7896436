/*
 * Exercises OvQMap through a map, a view and map data that the MapModelFixture base supplies to
 * each test as myMap, myView and myData. Tests put plain, coordinate or tile items into numbered
 * layers, call one map operation, and check the result through return values, layer and selection
 * lists, and item searches. Signals are counted with QSignalSpy, and refused calls are recognized
 * by the assert text that QtMessageCapture collects, so those strings must match the asserted
 * expressions in the map letter for letter. QPointer guards show whether the map deleted an item
 * or left it to the caller.
 */
#include "OvQMap.h"

#include "OvQCoordDataSubject.h"
#include "OvQEmitSignalEvent.h"
#include "OvQMapData.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapRobot.h"
#include "OvQMapTile.h"
#include "OvQMapUserPrefs.h"
#include "OvQMapView.h"
#include "OvQPoseData.h"
#include "OvQRobotData.h"

#include "MapModelFixture.h"
#include "MapTestItems.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "RecordingMap.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <vector>

namespace
{
// Non-finite coordinates for the rectangles that must not change the map extent.
const double MAP_INF = std::numeric_limits<double>::infinity();
const double MAP_NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

/// A tile list that owns its tiles, one tile per rectangle, each holding the
/// rectangle's two corners as its points.
OvQMapItemList *makeTiles(const std::vector<OvQ::DoubleRect> &rects, int layer,
                          const QString &scanType)
{
  // Callers hand this list to setLayerList() and don't delete it themselves; a replaced or dropped
  // list takes its tiles with it, so a tile that is checked later has to be watched through a
  // QPointer.
  auto *list = new OvQMapItemList(true);
  for (const OvQ::DoubleRect &rect : rects)
  {
    auto *tile = new OvQMapTile(rect, 10, layer, scanType);
    // The cast cuts off any fraction, so a corner point lies exactly on the rectangle's corner
    // only for whole coordinates, which is what the tests pass.
    tile->addPoint(QPoint(static_cast<int>(rect.left), static_cast<int>(rect.top)), true);
    tile->addPoint(QPoint(static_cast<int>(rect.right), static_cast<int>(rect.bottom)), true);
    tile->finish();
    // Set explicitly so that a test which expects a tile to be skipped doesn't pass merely because
    // the tile was hidden.
    tile->setVisible(true);
    list->append(tile);
  }
  return list;
}

// ---- layers ---------------------------------------------------------------------

class OvQMapLayerTest : public MapModelFixture
{
};

// Map layers run from -99 to 20. Inside that range scan points take -70 to -51 and scan lines take
// -40 to -21, all ends included.
TEST_F(OvQMapLayerTest, LayerKindsHaveTheirBoundaries)
{
  struct Case
  {
    int layer;
    bool isMap;
    bool isScanPoints;
    bool isScanLines;
  };
  // Each range is probed at both ends and one layer beyond: -71 is a map layer without scan
  // points, -70 and -51 hold scan points, and -50 no longer does.
  const Case cases[] = {{-100, false, false, false}, {-99, true, false, false},
                        {-71, true, false, false},   {-70, true, true, false},
                        {-51, true, true, false},    {-50, true, false, false},
                        {-41, true, false, false},   {-40, true, false, true},
                        {-21, true, false, true},    {-20, true, false, false},
                        {20, true, false, false},    {21, false, false, false},
                        {100, false, false, false}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.layer);
    EXPECT_EQ(myMap->isMapLayer(c.layer), c.isMap);
    EXPECT_EQ(OvQMap::isScanPointsLayer(c.layer), c.isScanPoints);
    EXPECT_EQ(OvQMap::isScanLinesLayer(c.layer), c.isScanLines);
  }
}

TEST_F(OvQMapLayerTest, AddItemRefusesTheNullLayerAndItemsOnAMap)
{
  QtMessageCapture messages;
  // Can live on the stack because the map refuses it and so never becomes its parent.
  TestMapItem refused(QStringLiteral("refused"), nullptr, 0);
  EXPECT_FALSE(myMap->addItem(&refused, OvQ::NULL_LAYER_ID));
  EXPECT_EQ(refused.map(), nullptr);
  // The count is taken before the null item is tried, so the one message belongs to the null layer
  // alone.
  EXPECT_EQ(messages.count(QStringLiteral(
                "ASSERT: \"(item != NULL) && (item->map() == NULL) && (layer > OvQ::NULL_LAYER_ID)\"")),
            1);
  EXPECT_FALSE(myMap->addItem(nullptr, 5));
  // A refused item must not leave an empty layer behind.
  EXPECT_TRUE(myMap->layerList().isEmpty());

  // On the heap because the map becomes its parent on success and deletes it in the end. The layer
  // given to addItem() is the one the item reports afterwards.
  auto *lowest = new TestMapItem(QStringLiteral("lowest"), nullptr, 0);
  EXPECT_TRUE(myMap->addItem(lowest, -99));
  EXPECT_EQ(lowest->map(), myMap);
  EXPECT_EQ(lowest->layer(), -99);
  EXPECT_EQ(lowest->parent(), myMap);

  // Already on this map: refused, and still in its first layer only.
  EXPECT_FALSE(myMap->addItem(lowest, 5));
  EXPECT_EQ(lowest->layer(), -99);
  EXPECT_EQ(myMap->layerList(), QList<int>{-99});
}

TEST_F(OvQMapLayerTest, TheFirstItemOfALayerAnnouncesItOnce)
{
  // Three items go into two layers, so two signals are expected: 50 for \"a\", none for \"b\",
  // then -10 for \"c\". The signals follow the order of adding, while layerList() is sorted
  // upwards.
  QSignalSpy added(myMap, &OvQMap::layerAdded);
  addPlain(QStringLiteral("a"), 50, {0, 0, 10, 10});
  addPlain(QStringLiteral("b"), 50, {0, 0, 10, 10});
  addPlain(QStringLiteral("c"), -10, {0, 0, 10, 10});
  ASSERT_EQ(added.count(), 2);
  EXPECT_EQ(added.at(0).at(0).toInt(), 50);
  EXPECT_EQ(added.at(1).at(0).toInt(), -10);
  EXPECT_EQ(myMap->layerList(), (QList<int>{-10, 50}));
}

TEST_F(OvQMapLayerTest, ScanTypeOfLayerFollowsTheScanTypeList)
{
  struct Case
  {
    int layer;
    const char *scanType;
  };
  // Both scan ranges count through the same scan type list from their first layer: -70 and -40
  // give the first type, -69 and -39 the second. At -68 and -38 the two types are used up, and -71
  // and 10 lie outside the scan ranges, so the name is empty.
  const Case cases[] = {{-70, "Laser"}, {-69, "Sonar"}, {-68, ""}, {-40, "Laser"},
                        {-39, "Sonar"}, {-38, ""},      {-71, ""}, {10, ""}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.layer);
    EXPECT_EQ(myMap->scanTypeOfLayer(c.layer), QString::fromLatin1(c.scanType));
  }
  // The scan type list belongs to the map data, so without map data even a valid scan layer has no
  // type.
  myMap->setMapData(nullptr);
  EXPECT_TRUE(myMap->scanTypeOfLayer(-70).isEmpty());
}

TEST_F(OvQMapLayerTest, SetLayerListReplacesDropsAndAnnounces)
{
  QSignalSpy added(myMap, &OvQMap::layerAdded);
  OvQMapItemList *tiles = makeTiles({{0, 0, 100, 100}, {100, 0, 200, 100}}, -70, "Laser");
  // Taken before the list is handed over, so that the later replacement can be seen to delete the
  // tile.
  QPointer<OvQMapItem> firstTile = tiles->at(0);
  myMap->setLayerList(-70, tiles);
  EXPECT_EQ(added.count(), 1);
  EXPECT_EQ(myMap->layerList(), QList<int>{-70});

  // A selected tile of a replaced owning list leaves the selection before
  // the list deletes it.
  EXPECT_TRUE(myMap->addToSelection(firstTile, false));
  // Replacing the list of an existing layer announces the layer again, unlike a second addItem()
  // on the same layer; the count therefore goes from 1 to 2.
  myMap->setLayerList(-70, makeTiles({{0, 0, 50, 50}}, -70, "Laser"));
  EXPECT_TRUE(firstTile.isNull());
  EXPECT_EQ(myMap->selectedItemCount(), 0);
  EXPECT_EQ(added.count(), 2);

  // A null list removes the layer itself from layerList(), and the removal isn't announced as an
  // added layer.
  myMap->setLayerList(-70, nullptr);
  EXPECT_TRUE(myMap->layerList().isEmpty());
  EXPECT_EQ(added.count(), 2);
}

TEST_F(OvQMapLayerTest, TileParamsNeedThreeRowsAndColumnsAndPositiveThresholds)
{
  struct Case
  {
    int values[6];
    bool accepted;
  };
  // The six values are two groups of row count, column count and threshold. The least accepted
  // group is 3, 3, 1; each refused case lowers exactly one value by one, so every condition is
  // tested on its own.
  const Case cases[] = {{{3, 3, 1, 3, 3, 1}, true},    {{100, 100, 100, 3, 3, 100}, true},
                        {{2, 3, 1, 3, 3, 1}, false},   {{3, 2, 1, 3, 3, 1}, false},
                        {{3, 3, 0, 3, 3, 1}, false},   {{3, 3, 1, 2, 3, 1}, false},
                        {{3, 3, 1, 3, 2, 1}, false},   {{3, 3, 1, 3, 3, 0}, false}};
  for (const Case &c : cases)
  {
    // Made anew for each case so that the count starts at zero; a refused call must log its assert
    // once and an accepted call not at all.
    QtMessageCapture messages;
    const int *v = c.values;
    EXPECT_EQ(myMap->setTileParams(v[0], v[1], v[2], v[3], v[4], v[5]), c.accepted);
    EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"(mainTileRowCount >= MIN_TILE_ROW_COUNT)")),
              c.accepted ? 0 : 1);
  }
}

TEST_F(OvQMapLayerTest, HasMapPointsCountsEveryScan)
{
  EXPECT_FALSE(myMap->hasMapPoints());
  // The point changes are bracketed by lock() and unlock() with the same name.
  myData->lock("test");
  // Only the second scan type gets a point, so a check that looked at the first scan alone would
  // miss it.
  myData->setNumPoints(1, "Sonar");
  myData->addPointToScan(QPoint(5, 5), "Sonar");
  myData->unlock("test");
  EXPECT_TRUE(myMap->hasMapPoints());
  myMap->setMapData(nullptr);
  EXPECT_FALSE(myMap->hasMapPoints());
}

// ---- adding and removing items --------------------------------------------------

class OvQMapItemsTest : public MapModelFixture
{
};

TEST_F(OvQMapItemsTest, RemoveItemDeletesAndTakeItemHandsBack)
{
  // Held by a QPointer because removeItem() deletes it; the other item stays a plain pointer
  // because takeItem() gives it back alive.
  QPointer<TestMapItem> removed = addPlain(QStringLiteral("removed"), 10, {0, 0, 10, 10});
  TestMapItem *taken = addPlain(QStringLiteral("taken"), 10, {0, 0, 10, 10});

  EXPECT_TRUE(myMap->removeItem(removed));
  EXPECT_TRUE(removed.isNull());

  EXPECT_TRUE(myMap->takeItem(taken));
  // A taken item has no map, no layer and no parent left, so nothing else will delete it and the
  // caller must.
  EXPECT_EQ(taken->map(), nullptr);
  EXPECT_EQ(taken->layer(), OvQ::NULL_LAYER_ID);
  EXPECT_EQ(taken->parent(), nullptr);
  EXPECT_EQ(myMap->findTopmostItem(myView, {0, 0, 10, 10}, false, false), nullptr);
  delete taken;
}

TEST_F(OvQMapItemsTest, RemoveItemRepaintsTheItemsAreaWhileUpdatesAreOn)
{
  TestMapItem *item = addPlain(QStringLiteral("item"), 10, {10, 20, 30, 40});
  // Drops whatever adding the item recorded, so that the single rectangle below can only come from
  // taking it off the map.
  myMap->clearRecords();
  EXPECT_TRUE(myMap->takeItem(item));
  ASSERT_EQ(myMap->updatedRects().size(), 1);
  EXPECT_TRUE(sameRect(myMap->updatedRects().at(0), {10, 20, 30, 40}));
  delete item;
}

TEST_F(OvQMapItemsTest, RemoveItemOfAnUnlistedItemOnThisMapDeletesItAndSaysFalse)
{
  QPointer<TestMapItem> stray = new TestMapItem(QStringLiteral("stray"), nullptr, 10);
  // setMap() alone puts the item on the map without entering it in a layer. removeItem() then
  // finds no list entry and returns false, yet still deletes the item, so a false result doesn't
  // mean that the pointer is still valid.
  stray->setMap(myMap);
  EXPECT_FALSE(myMap->removeItem(stray.data(), true));
  EXPECT_TRUE(stray.isNull());
}

TEST_F(OvQMapItemsTest, RemoveItemRefusesItemsOfOtherMaps)
{
  QtMessageCapture messages;
  // On no map at all, so the precondition fails before anything is deleted; deleting this stack
  // object would be an error. The null item fails the same check, which makes two messages.
  TestMapItem loose(QStringLiteral("loose"), nullptr, 10);
  EXPECT_FALSE(myMap->removeItem(&loose, true));
  EXPECT_FALSE(myMap->removeItem(nullptr, true));
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"(item != NULL) && (item->map() == this)\"")), 2);
}

TEST_F(OvQMapItemsTest, AnItemOutsideTheExtentGrowsEveryScanType)
{
  myData->setMinPos(QPoint(0, 0), "Laser");
  myData->setMaxPos(QPoint(1000, 1000), "Laser");
  myData->setMinPos(QPoint(0, 0), "Sonar");
  myData->setMaxPos(QPoint(500, 500), "Sonar");

  // Inside the summary extent: nothing changes, not even the smaller scan.
  addPlain(QStringLiteral("inside"), 10, {100, 100, 900, 900});
  EXPECT_EQ(myData->maxPos("Sonar"), QPoint(500, 500));

  // Only x reaches beyond the extent of 0 to 1000. The bounds are cut towards zero, -200.7 to -200
  // and 1500.9 to 1500, and both scan types take them. In y, 300 to 400 fits, so Laser keeps its
  // maximum of 1000 and Sonar its 500.
  addPlain(QStringLiteral("outside"), 10, {-200.7, 300, 1500.9, 400});
  EXPECT_EQ(myData->minPos("Laser"), QPoint(-200, 0));
  EXPECT_EQ(myData->maxPos("Laser"), QPoint(1500, 1000));
  EXPECT_EQ(myData->minPos("Sonar"), QPoint(-200, 0));
  EXPECT_EQ(myData->maxPos("Sonar"), QPoint(1500, 500));
}

TEST_F(OvQMapItemsTest, RectanglesWithoutFiniteExtentLeaveTheExtentAlone)
{
  myData->setMinPos(QPoint(0, 0), "Laser");
  myData->setMaxPos(QPoint(1000, 1000), "Laser");
  // The first rectangle is finite but has no width; it lies beyond 1000, so it would move the
  // maximum if it were counted. The others have an infinite or undefined edge that can't become an
  // int coordinate. NaN also compares false with every number, so plain range comparisons don't
  // catch it.
  const OvQ::DoubleRect rects[] = {{2000, 2000, 2000, 3000},
                                   {-MAP_INF, 0, 100, 100},
                                   {0, 0, MAP_INF, 100},
                                   {0, -MAP_INF, 100, MAP_INF},
                                   {MAP_NOT_A_NUMBER, 0, 100, 100},
                                   {0, 0, 100, MAP_NOT_A_NUMBER}};
  for (const OvQ::DoubleRect &rect : rects)
  {
    addPlain(QStringLiteral("odd"), 10, rect);
    EXPECT_EQ(myData->minPos("Laser"), QPoint(0, 0));
    EXPECT_EQ(myData->maxPos("Laser"), QPoint(1000, 1000));
  }
}

TEST_F(OvQMapItemsTest, ExtentCoordinatesAreClampedToTheIntRange)
{
  // All four edges lie outside the int range, for example -5e9 below -2147483648 and 3e10 above
  // 2147483647. Converting such a double to int directly is undefined in C++, so the value has to
  // be limited first.
  addPlain(QStringLiteral("huge"), 10, {-1e12, -5e9, 3e10, 1e15});
  EXPECT_EQ(myData->minPos("Laser"), QPoint(INT_MIN, INT_MIN));
  EXPECT_EQ(myData->maxPos("Laser"), QPoint(INT_MAX, INT_MAX));
  EXPECT_EQ(myData->minPos("Sonar"), QPoint(INT_MIN, INT_MIN));
  EXPECT_EQ(myData->maxPos("Sonar"), QPoint(INT_MAX, INT_MAX));
}

// ---- selection ------------------------------------------------------------------

class OvQMapSelectionTest : public MapModelFixture
{
};

TEST_F(OvQMapSelectionTest, SelectionListsRunInStepAndSignalAsAsked)
{
  QSignalSpy changed(myMap, &OvQMap::selectionChanged);
  TestCoordItem *goal = addCoord(QStringLiteral("goal"), 10, 0, 0);
  TestMapItem *plain = addPlain(QStringLiteral("plain"), 10, {0, 0, 10, 10});
  TestCoordItem *dock = addCoord(QStringLiteral("dock"), 10, 500, 0);

  // Clearing an empty selection changes nothing and so emits nothing, even though a signal was
  // asked for.
  myMap->clearSelection(true);
  EXPECT_EQ(changed.count(), 0);

  // Of these five calls only goal and dock count as signalled changes: the repeated goal and the
  // null item are refused, and plain is added with the signal switched off.
  EXPECT_TRUE(myMap->addToSelection(goal, true));
  EXPECT_FALSE(myMap->addToSelection(goal, true));
  EXPECT_FALSE(myMap->addToSelection(nullptr, true));
  EXPECT_TRUE(myMap->addToSelection(plain, false));
  EXPECT_TRUE(myMap->addToSelection(dock, true));
  EXPECT_EQ(changed.count(), 2);
  EXPECT_TRUE(goal->isSelected());
  EXPECT_EQ(myMap->selectedItems(), (QList<OvQMapItem *>{goal, plain, dock}));
  // The subject list has one entry for each selected item at the same index. A plain item has no
  // subject and gets a null entry, so readers must check for null.
  EXPECT_EQ(myMap->selectedSubjects(),
            (QList<OvQCoordDataSubject *>{goal->subject(), nullptr, dock->subject()}));

  EXPECT_TRUE(myMap->removeFromSelection(plain, true));
  EXPECT_FALSE(myMap->removeFromSelection(plain, true));
  EXPECT_EQ(changed.count(), 3);
  // Removing plain also takes out its null entry; otherwise dock's subject would stand at an index
  // that no longer matches its item.
  EXPECT_EQ(myMap->selectedSubjects(),
            (QList<OvQCoordDataSubject *>{goal->subject(), dock->subject()}));

  // selectItem() replaces the whole selection, dropping goal and dock and adding plain, but emits
  // a single signal, from 3 to 4.
  EXPECT_TRUE(myMap->selectItem(plain, true));
  EXPECT_EQ(myMap->selectedItems(), QList<OvQMapItem *>{plain});
  EXPECT_FALSE(goal->isSelected());
  EXPECT_FALSE(dock->isSelected());
  EXPECT_EQ(changed.count(), 4);

  myMap->clearSelection(true);
  EXPECT_EQ(myMap->selectedItemCount(), 0);
  EXPECT_TRUE(myMap->selectedSubjects().isEmpty());
  EXPECT_FALSE(plain->isSelected());
  EXPECT_EQ(changed.count(), 5);
}

TEST_F(OvQMapSelectionTest, ADeletedItemLeavesBothSelectionListsFirst)
{
  TestCoordItem *goal = addCoord(QStringLiteral("goal"), 10, 0, 0);
  TestMapItem *plain = addPlain(QStringLiteral("plain"), 10, {0, 0, 10, 10});
  TestCoordItem *dock = addCoord(QStringLiteral("dock"), 10, 500, 0);
  auto *stray = new TestMapItem(QStringLiteral("stray"), nullptr, 10);
  // On the map but in no layer, to show that the selection is also cleaned up when removeItem()
  // finds no list entry and returns false.
  stray->setMap(myMap);
  for (OvQMapItem *item : QList<OvQMapItem *>{goal, plain, dock, stray})
    myMap->addToSelection(item, false);

  QSignalSpy changed(myMap, &OvQMap::selectionChanged);
  EXPECT_TRUE(myMap->removeItem(goal, true));
  EXPECT_TRUE(myMap->removeItem(plain, true));
  EXPECT_FALSE(myMap->removeItem(stray, true));
  // One signal for each of the three deleted items, the unlisted one included.
  EXPECT_EQ(changed.count(), 3);
  EXPECT_EQ(myMap->selectedItems(), QList<OvQMapItem *>{dock});
  EXPECT_EQ(myMap->selectedSubjects(), QList<OvQCoordDataSubject *>{dock->subject()});

  // The selection is read afterwards without touching a deleted item.
  EXPECT_EQ(myMap->findTopmostItem(myView, {-10, -10, 10, 10}, false, false), nullptr);
  EXPECT_EQ(myMap->findTopmostItem(myView, {490, -10, 510, 10}, false, false), dock);
}

TEST_F(OvQMapSelectionTest, TakingACoordinateItemUnselectsIt)
{
  // Here the item survives, so its own selected flag must be reset as well as the map's list. An
  // entry left in the selection would dangle once the caller deletes the item.
  TestCoordItem *goal = addCoord(QStringLiteral("goal"), 10, 0, 0);
  myMap->addToSelection(goal, false);
  EXPECT_TRUE(myMap->takeItem(goal));
  EXPECT_FALSE(goal->isSelected());
  EXPECT_EQ(myMap->selectedItemCount(), 0);
  delete goal;
}

TEST_F(OvQMapSelectionTest, SelectItemsInRectTakesVisibleItemsWhollyInside)
{
  // Registering the type makes its objects map data items, which is what keeps mapGoal out of the
  // selection unless map data is asked for.
  myData->getPrototypeMgr()->registerType(
      QStringLiteral("MapGoal"), new TestCoordItem(nullptr, nullptr, nullptr, 10), nullptr,
      QStringLiteral("Goal"), QString(), QString(), OvQMapPrototypeMgr::DEFAULT_ON, true, true);

  TestMapItem *inside = addPlain(QStringLiteral("inside"), 10, {100, 100, 200, 200});
  TestMapItem *robotItem = addPlain(QStringLiteral("robotItem"), 50, {300, 300, 400, 400});
  // Reaches to 1100, beyond the rectangle's edge at 1000; touching or overlapping isn't enough to
  // be selected.
  addPlain(QStringLiteral("across"), 10, {900, 900, 1100, 1100});
  addPlain(QStringLiteral("hidden"), 10, {100, 100, 200, 200})->setVisible(false);
  TestMapItem *fixed = addPlain(QStringLiteral("fixed"), 10, {100, 100, 200, 200});
  fixed->setSelectable(false);
  addPlain(QStringLiteral("ui"), OvQ::UI_LAYER, {100, 100, 200, 200});
  TestMapItem *line = addPlain(QStringLiteral("line"), -40, {100, 100, 200, 200});
  TestCoordItem *mapGoal = addCoord(QStringLiteral("mapGoal"), 10, 500, 500, 0,
                                    QStringLiteral("MapGoal"));
  addPlain(QStringLiteral("layerHidden"), 30, {100, 100, 200, 200});
  myView->setLayerVisible(30, false);
  addPlain(QStringLiteral("layerFixed"), 31, {100, 100, 200, 200});
  myView->setLayerSelectable(31, false);
  myMap->setLayerList(-70, makeTiles({{100, 100, 200, 200}}, -70, "Laser"));
  // The tile's layer is shown and the tile is visible, so being a tile is what keeps it out even
  // when map data is included.
  myView->setLayerVisible(-70, true);

  const OvQ::DoubleRect rect = {0, 0, 1000, 1000};
  QSignalSpy changed(myMap, &OvQMap::selectionChanged);
  // Only two of the items pass. The others are out for one reason each: partly outside, hidden,
  // not selectable, in the UI layer, a scan line, map data, in a hidden or unselectable layer, or
  // a tile.
  EXPECT_EQ(myMap->selectItemsInRect(myView, rect, true, false), 2);
  EXPECT_EQ(myMap->selectedItems(), (QList<OvQMapItem *>{inside, robotItem}));

  // Dropping the demand for selectable items lets in fixed, but not the item in layer 31, which
  // the view marks as not selectable. The result is ordered by layer upwards and by order of
  // adding within a layer.
  EXPECT_EQ(myMap->selectItemsInRect(myView, rect, false, false), 3);
  EXPECT_EQ(myMap->selectedItems(), (QList<OvQMapItem *>{inside, fixed, robotItem}));

  // With the map data: data lines and map data items too, never tiles.
  EXPECT_EQ(myMap->selectItemsInRect(myView, rect, true, true), 4);
  EXPECT_EQ(myMap->selectedItems(), (QList<OvQMapItem *>{line, inside, mapGoal, robotItem}));

  // An empty result still replaces the previous selection, so this call signals too: four calls,
  // four signals.
  EXPECT_EQ(myMap->selectItemsInRect(myView, {5000, 5000, 6000, 6000}, true, true), 0);
  EXPECT_EQ(myMap->selectedItemCount(), 0);
  EXPECT_EQ(changed.count(), 4);
}

// ---- finding items --------------------------------------------------------------

class OvQMapFindTest : public MapModelFixture
{
};

TEST_F(OvQMapFindTest, TopmostIsUiLayerThenSelectionThenLayersFromTheTop)
{
  // A rectangle without width or height stands for a single point; it lies inside all four items.
  const OvQ::DoubleRect point = {150, 150, 150, 150};
  TestMapItem *low = addPlain(QStringLiteral("low"), -10, {100, 100, 200, 200});
  TestMapItem *lowLater = addPlain(QStringLiteral("lowLater"), -10, {100, 100, 200, 200});
  TestMapItem *high = addPlain(QStringLiteral("high"), 60, {100, 100, 200, 200});
  TestMapItem *ui = addPlain(QStringLiteral("ui"), OvQ::UI_LAYER, {100, 100, 200, 200});

  EXPECT_EQ(myMap->findTopmostItem(myView, point, false, false), ui);
  myMap->addToSelection(low, false);
  // Hidden so that the following searches get past the UI layer, which would otherwise win each
  // time.
  ui->setVisible(false);
  // A selected item comes before an unselected item of a higher layer.
  EXPECT_EQ(myMap->findTopmostItem(myView, point, false, false), low);
  myMap->clearSelection(false);
  EXPECT_EQ(myMap->findTopmostItem(myView, point, false, false), high);
  // An unselectable item is still found while the search doesn't ask for selectable ones; with
  // that demand the search passes over it and goes on to layer -10.
  high->setSelectable(false);
  EXPECT_EQ(myMap->findTopmostItem(myView, point, false, false), high);
  // Within a layer the item added last is the topmost.
  EXPECT_EQ(myMap->findTopmostItem(myView, point, true, false), lowLater);
  // Now the view rules out layer -10 as a whole, although its items are selectable themselves, and
  // nothing is left to find.
  myView->setLayerSelectable(-10, false);
  EXPECT_EQ(myMap->findTopmostItem(myView, point, true, false), nullptr);
  EXPECT_EQ(myMap->findTopmostItem(myView, {1000, 1000, 1000, 1000}, false, false), nullptr);
}

TEST_F(OvQMapFindTest, TilesAreFoundOnlyWithScanPoints)
{
  OvQMapItemList *tiles = makeTiles({{100, 100, 200, 200}}, -70, "Laser");
  OvQMapItem *tile = tiles->at(0);
  myMap->setLayerList(-70, tiles);
  myView->setLayerVisible(-70, true);
  // Exactly the corner that makeTiles() stores as a point of the tile, so the search has a scan
  // point to hit.
  const OvQ::DoubleRect point = {100, 100, 100, 100};
  EXPECT_EQ(myMap->findTopmostItem(myView, point, false, false), nullptr);
  EXPECT_EQ(myMap->findTopmostItem(myView, point, false, true), tile);

  // A selected tile is still found only with scan points.
  myMap->addToSelection(tile, false);
  EXPECT_EQ(myMap->findTopmostItem(myView, point, false, false), nullptr);
  EXPECT_EQ(myMap->findTopmostItem(myView, point, false, true), tile);
}

TEST_F(OvQMapFindTest, TilesInRectWalkFromTheTopLayerAndLastTile)
{
  OvQMapItemList *laser = makeTiles({{0, 0, 100, 100}, {100, 0, 200, 100}}, -70, "Laser");
  OvQMapItemList *sonar = makeTiles({{0, 0, 100, 100}, {500, 500, 600, 600}}, -69, "Sonar");
  // Layer -69 is walked before -70, and within a layer the last tile comes first, hence laser tile
  // 1 before tile 0. The second sonar tile at 500 lies outside the rectangle.
  const QList<OvQMapItem *> expected = {sonar->at(0), laser->at(1), laser->at(0)};
  myMap->setLayerList(-70, laser);
  myMap->setLayerList(-69, sonar);
  addPlain(QStringLiteral("notATile"), 10, {0, 0, 100, 100});
  // No stored corner point falls between y 50 and 60, so these tiles are matched by their
  // rectangles and not by their points.
  EXPECT_EQ(myMap->tilesInRect({50, 50, 150, 60}, false), expected);
  EXPECT_TRUE(myMap->tilesInRect({50, 50, 150, 60}, true).isEmpty());
}

TEST_F(OvQMapFindTest, ItemsAreFoundByNameAndRobotAndById)
{
  TestCoordItem *mine = addCoord(QStringLiteral("Goal1"), 10, 0, 0, 0);
  TestCoordItem *robots = addCoord(QStringLiteral("Goal1"), 35, 0, 0, 7);
  TestCoordItem *later = addCoord(QStringLiteral("Goal1"), 10, 0, 0, 0);
  // Name and robot must both match: the item of robot 7 in the higher layer 35 is passed over. Of
  // the two that match in layer 10, the one added later wins.
  EXPECT_EQ(myMap->findItem(QStringLiteral("Goal1"), QString(), 0), later);
  EXPECT_EQ(myMap->findItem(QStringLiteral("Goal1"), QStringLiteral("ignored"), 7), robots);
  EXPECT_EQ(myMap->findItem(QStringLiteral("Goal2"), QString(), 0), nullptr);
  EXPECT_EQ(myMap->findItemById(mine->subject()->uniqueId()), mine);
  EXPECT_EQ(myMap->findItemById(-12345), nullptr);
}

TEST_F(OvQMapFindTest, TheRobotItemIsTheRobotOfThatName)
{
  // An item of another class named "robot" is not the robot item.
  addCoord(QStringLiteral("robot"), 50, 0, 0, 3);
  EXPECT_NE(myMap->findItem(QStringLiteral("robot"), QString(), 3), nullptr);
  EXPECT_EQ(myMap->findRobotItem(3), nullptr);

  // Lives on the stack while the robot item is built on a pointer to it, so the item has to be
  // gone before the test body ends.
  OvQRobotData robotData(4, nullptr);
  robotData.setName(QStringLiteral("robot"));
  auto *robot = new OvQMapRobot(&robotData, nullptr, nullptr, 50);
  ASSERT_TRUE(myMap->addItem(robot, 50));
  EXPECT_EQ(myMap->findRobotItem(4), robot);
  // The map outlives this function; leaving the item on it would leave the item with a pointer to
  // robot data that no longer exists.
  EXPECT_TRUE(myMap->removeItem(robot));
}

TEST_F(OvQMapFindTest, ItemsOfTypeComeFromThePrototypesLayer)
{
  myData->getPrototypeMgr()->registerType(
      QStringLiteral("Dock"), new TestCoordItem(nullptr, nullptr, nullptr, 10), nullptr,
      QStringLiteral("Dock"), QString(), QString(), OvQMapPrototypeMgr::DEFAULT_ON, true, true);
  TestCoordItem *dock1 = addCoord(QStringLiteral("d1"), 10, 0, 0, 0, QStringLiteral("Dock"));
  addCoord(QStringLiteral("g1"), 10, 0, 0, 0, QStringLiteral("Goal"));
  TestCoordItem *dock2 = addCoord(QStringLiteral("d2"), 10, 0, 0, 0, QStringLiteral("Dock"));
  addCoord(QStringLiteral("d3"), 20, 0, 0, 0, QStringLiteral("Dock"));
  // Only the layer of the registered prototype, 10, is searched, so d3 in layer 20 is missed
  // despite its type. The later dock comes first, as in the other searches.
  EXPECT_EQ(myMap->itemsOfType(QStringLiteral("Dock")), (QList<OvQMapItem *>{dock2, dock1}));

  QtMessageCapture messages;
  // An item without a subject in the searched layer logs an assert and is skipped; the two docks
  // are still returned.
  addPlain(QStringLiteral("plain"), 10, {0, 0, 1, 1});
  EXPECT_EQ(myMap->itemsOfType(QStringLiteral("Dock")).size(), 2);
  EXPECT_TRUE(messages.contains(
      QStringLiteral("ASSERT: \"(coordItem != NULL) && (coordItem->subject() != NULL)\"")));
  EXPECT_TRUE(myMap->itemsOfType(QStringLiteral("Unknown")).isEmpty());
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"protoItem != NULL\"")));
  myMap->setMapData(nullptr);
  EXPECT_TRUE(myMap->itemsOfType(QStringLiteral("Dock")).isEmpty());
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myMapDataPtr\"")));
}

TEST_F(OvQMapFindTest, RemoveRobotItemsHidesAndUnlistsOnlyThatRobotsItemsAboveTheMap)
{
  // Four cases around robot 7: an item above the map, one of another robot, one in the UI layer,
  // and one in map layer 10, which belongs to the map and must stay.
  TestCoordItem *path = addCoord(QStringLiteral("path"), 35, 0, 0, 7);
  TestCoordItem *other = addCoord(QStringLiteral("other"), 35, 0, 0, 8);
  TestCoordItem *mark = addCoord(QStringLiteral("mark"), OvQ::UI_LAYER, 0, 0, 7);
  TestCoordItem *mapped = addCoord(QStringLiteral("mapped"), 10, 0, 0, 7);
  myMap->addToSelection(path, false);

  QtMessageCapture messages;
  EXPECT_FALSE(myMap->removeRobotItems(OvQ::NULL_ROBOT_ID));
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"robotId != OvQ::NULL_ROBOT_ID\"")));

  EXPECT_TRUE(myMap->removeRobotItems(7));
  EXPECT_FALSE(path->isVisible());
  EXPECT_FALSE(mark->isVisible());
  EXPECT_TRUE(mapped->isVisible());
  EXPECT_TRUE(other->isVisible());
  EXPECT_EQ(myMap->selectedItemCount(), 0);
  const OvQ::DoubleRect point = {0, 0, 0, 0};
  // Shown again so that the search can miss them only because they are no longer listed, not
  // because they are hidden. The point lies on all four items, and the other robot's item is the
  // topmost one still listed.
  path->setVisible(true);
  mark->setVisible(true);
  EXPECT_EQ(myMap->findTopmostItem(myView, point, false, false), other);
  // Nothing of robot 7 is left above the map, and the result says so with false.
  EXPECT_FALSE(myMap->removeRobotItems(7));
  // No longer listed, the items are their owner's to delete.
  path->setMap(nullptr);
  mark->setMap(nullptr);
  delete path;
  delete mark;
}

// ---- views --------------------------------------------------------------------------

class OvQMapViewsTest : public MapModelFixture
{
};

TEST_F(OvQMapViewsTest, ViewsAttachInOrderAndNullIsRefused)
{
  EXPECT_EQ(myMap->views(), QList<OvQMapView *>{myView});
  // A view attaches itself to the map it is built with, so no addView() call is needed here.
  OvQMapView second(myMap);
  EXPECT_EQ(myMap->views(), (QList<OvQMapView *>{myView, &second}));
  EXPECT_FALSE(myMap->isVisibleInAnyView());
  second.resize(100, 100);
  second.show();
  EXPECT_TRUE(myMap->isVisibleInAnyView());

  QtMessageCapture messages;
  EXPECT_FALSE(myMap->addView(nullptr));
  EXPECT_FALSE(myMap->removeView(nullptr));
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"mapView != NULL\"")), 2);
  EXPECT_TRUE(myMap->removeView(&second));
  // A view that is already detached gives false without the assert that a null view causes.
  EXPECT_FALSE(myMap->removeView(&second));
  EXPECT_EQ(myMap->views(), QList<OvQMapView *>{myView});
  EXPECT_TRUE(myMap->addView(&second));
}

// ---- switching and following the map data ---------------------------------------------

class OvQMapDataTest : public MapModelFixture
{
};

TEST_F(OvQMapDataTest, TheCurrentMapDataAgainChangesNothing)
{
  TestMapItem *item = addPlain(QStringLiteral("goal"), 10, {0, 0, 10, 10});
  QSignalSpy set(myMap, &OvQMap::mapDataSet);
  // A real switch would delete the item in map layer 10 and emit mapDataSet; setting the same
  // pointer must do neither.
  myMap->setMapData(myData);
  EXPECT_EQ(set.count(), 0);
  EXPECT_EQ(myMap->findTopmostItem(myView, {0, 0, 1, 1}, false, false), item);
}

TEST_F(OvQMapDataTest, SwitchingDeletesMapLayerItemsAndKeepsTheSelectionValid)
{
  // Goal, area and tile lie in map layers 10, -80 and -70 and go with the old map data. The robot
  // path in layer 35 and the UI item lie outside the map layers and must survive.
  QPointer<TestCoordItem> goal = addCoord(QStringLiteral("goal"), 10, 0, 0);
  QPointer<TestMapItem> area = addPlain(QStringLiteral("area"), -80, {0, 0, 10, 10});
  OvQMapItemList *tiles = makeTiles({{0, 0, 10, 10}}, -70, "Laser");
  QPointer<OvQMapItem> tile = tiles->at(0);
  myMap->setLayerList(-70, tiles);
  QPointer<TestCoordItem> robotItem = addCoord(QStringLiteral("robotPath"), 35, 0, 0, 7);
  QPointer<TestMapItem> ui = addPlain(QStringLiteral("ui"), OvQ::UI_LAYER, {0, 0, 10, 10});
  myMap->addToSelection(goal, false);
  myMap->addToSelection(tile, false);
  myMap->addToSelection(robotItem, false);
  const QList<int> layers = myMap->layerList();

  QSignalSpy set(myMap, &OvQMap::mapDataSet);
  QSignalSpy changed(myMap, &OvQMap::selectionChanged);
  myMap->setMapData(nullptr);
  EXPECT_EQ(set.count(), 1);
  EXPECT_EQ(myMap->mapData(), nullptr);
  EXPECT_TRUE(goal.isNull());
  EXPECT_TRUE(area.isNull());
  EXPECT_TRUE(tile.isNull());
  EXPECT_FALSE(robotItem.isNull());
  EXPECT_FALSE(ui.isNull());
  // The emptied layers remain listed, unlike after setLayerList() with a null list.
  EXPECT_EQ(myMap->layerList(), layers);
  EXPECT_EQ(myMap->selectedItems(), QList<OvQMapItem *>{robotItem.data()});
  EXPECT_EQ(myMap->selectedSubjects(), QList<OvQCoordDataSubject *>{robotItem->subject()});
  // Two selected items were deleted, but the switch reports the changed selection once, after
  // which only the robot item is selected.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(myMap->findTopmostItem(myView, {0, 0, 0, 0}, false, false), ui);

  // A new map data is followed until it goes; the items stay then.
  auto *next = new OvQMapData();
  myMap->setMapData(next);
  EXPECT_EQ(myMap->mapData(), next);
  EXPECT_EQ(set.count(), 2);
  // Deleted while it is still set, to show that the map forgets the pointer instead of keeping a
  // dangling one.
  delete next;
  EXPECT_EQ(myMap->mapData(), nullptr);
  EXPECT_FALSE(ui.isNull());
}

TEST_F(OvQMapDataTest, TheOldMapDataNoLongerReachesTheMap)
{
  auto *next = new OvQMapData();
  myMap->setMapData(next);
  delete myData;
  // Keeps the fixture from holding a pointer to the map data just deleted.
  myData = nullptr;
  EXPECT_EQ(myMap->mapData(), next);
  myMap->setMapData(nullptr);
  delete next;
}

TEST_F(OvQMapDataTest, AnAddedObjectGetsAnItemFromItsPrototype)
{
  myData->getPrototypeMgr()->registerType(
      QStringLiteral("Goal"), new TestCoordItem(nullptr, nullptr, nullptr, 10, false, QStringLiteral("proto")),
      nullptr, QStringLiteral("Goal"), QString(), QString(), OvQMapPrototypeMgr::DEFAULT_ON, true,
      true);
  // The same kind of prototype, but with a type that is off by default, which decides whether the
  // new item is visible.
  myData->getPrototypeMgr()->registerType(
      QStringLiteral("Hidden"), new TestCoordItem(nullptr, nullptr, nullptr, 10, false, QStringLiteral("proto")),
      nullptr, QStringLiteral("Hidden"), QString(), QString(), OvQMapPrototypeMgr::DEFAULT_OFF,
      true, true);
  OvQPoseData *goal = makeTestPose(100, 100, QStringLiteral("Goal"), QStringLiteral("g1"));
  ASSERT_TRUE(myData->addObject(QStringLiteral("Goal"), goal, false, true));

  QSignalSpy changed(myMap, &OvQMap::selectionChanged);
  // The handler looks up the object by its id, clones the prototype of its type and adds the clone
  // to the prototype's layer. With updates on it also selects the new item and signals that once.
  myMap->handleDataObjectAdded(QStringLiteral("Goal"), goal->uniqueId());
  OvQMapCoordItem *item = myMap->findItemById(goal->uniqueId());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->layer(), 10);
  EXPECT_TRUE(item->isVisible());
  EXPECT_EQ(myMap->selectedItems(), QList<OvQMapItem *>{item});
  EXPECT_EQ(changed.count(), 1);

  // With updates off the item only becomes visible.
  OvQPoseData *goal2 = makeTestPose(300, 100, QStringLiteral("Goal"), QStringLiteral("g2"));
  ASSERT_TRUE(myData->addObject(QStringLiteral("Goal"), goal2, false, true));
  myMap->setUpdatesEnabled(false);
  myMap->handleDataObjectAdded(QStringLiteral("Goal"), goal2->uniqueId());
  myMap->setUpdatesEnabled(true);
  OvQMapCoordItem *item2 = myMap->findItemById(goal2->uniqueId());
  ASSERT_NE(item2, nullptr);
  EXPECT_TRUE(item2->isVisible());
  EXPECT_FALSE(item2->isSelected());

  // A type that is not shown gets an item that is not visible.
  OvQPoseData *hidden = makeTestPose(300, 100, QStringLiteral("Hidden"), QStringLiteral("h1"));
  ASSERT_TRUE(myData->addObject(QStringLiteral("Hidden"), hidden, false, true));
  myMap->handleDataObjectAdded(QStringLiteral("Hidden"), hidden->uniqueId());
  OvQMapCoordItem *item3 = myMap->findItemById(hidden->uniqueId());
  ASSERT_NE(item3, nullptr);
  EXPECT_FALSE(item3->isVisible());

  // Removal deletes the item, which leaves the selection first.
  QPointer<OvQMapCoordItem> watched = item;
  myMap->handleDataObjectRemoved(QString(), goal->uniqueId());
  EXPECT_TRUE(watched.isNull());
  EXPECT_EQ(myMap->selectedItemCount(), 0);
  EXPECT_EQ(myMap->findItemById(goal->uniqueId()), nullptr);
}

TEST_F(OvQMapDataTest, AnObjectWithoutSubjectOrPrototypeAddsNothing)
{
  QtMessageCapture messages;
  // No object has this id, so the handler stops at the missing subject before it looks for a
  // prototype.
  myMap->handleDataObjectAdded(QStringLiteral("Goal"), 4711);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"subject != NULL\"")));

  OvQPoseData *goal = makeTestPose(100, 100, QStringLiteral("Unregistered"), QStringLiteral("g"));
  ASSERT_TRUE(myData->addObject(QStringLiteral("Unregistered"), goal, false, true));
  myMap->handleDataObjectAdded(QStringLiteral("Unregistered"), goal->uniqueId());
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"prototype != NULL\"")));
  EXPECT_TRUE(myMap->layerList().isEmpty());

  // A clone the map refuses (its prototype is on no layer) is not kept alive.
  myData->getPrototypeMgr()->registerType(
      QStringLiteral("Nowhere"), new TestCoordItem(nullptr, nullptr, nullptr, 10), nullptr,
      QStringLiteral("Nowhere"), QString(), QString(), OvQMapPrototypeMgr::DEFAULT_ON, true, true);
  // The layer is taken away only after registration, so the handler gets as far as cloning and
  // fails when addItem() refuses the null layer.
  myData->getPrototypeMgr()->itemPrototype(QStringLiteral("Nowhere"))->setLayer(OvQ::NULL_LAYER_ID);
  OvQPoseData *nowhere = makeTestPose(0, 0, QStringLiteral("Nowhere"), QStringLiteral("n"));
  ASSERT_TRUE(myData->addObject(QStringLiteral("Nowhere"), nowhere, false, true));
  // Counted after the prototype and the object exist, so the clone is the only item that could
  // change the number; an equal count afterwards means that the refused clone was deleted.
  const int liveItems = OvQMapItem::objectCount();
  myMap->handleDataObjectAdded(QStringLiteral("Nowhere"), nowhere->uniqueId());
  EXPECT_EQ(OvQMapItem::objectCount(), liveItems);
  EXPECT_TRUE(myMap->layerList().isEmpty());

  myMap->setMapData(nullptr);
  // Starts the count afresh: each of the five calls that follow needs the map data and must log
  // the assert once and then return.
  messages.clear();
  myMap->handleDataObjectAdded(QStringLiteral("Goal"), goal->uniqueId());
  myMap->handleDataObjectRemoved(QStringLiteral("Goal"), goal->uniqueId());
  myMap->save();
  myMap->saveAs(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
  myMap->processChanges();
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"myMapDataPtr\"")), 5);
}

TEST_F(OvQMapDataTest, ProcessChangesTakesMarkedPointsOutOfTheirScan)
{
  myData->lock("test");
  myData->setNumPoints(3, "Sonar");
  myData->addPointToScan(QPoint(10, 10), "Sonar");
  myData->addPointToScan(QPoint(20, 20), "Sonar");
  myData->addPointToScan(QPoint(30, 30), "Sonar");
  myData->unlock("test");

  auto *tiles = new OvQMapItemList(true);
  auto *tile1 = new OvQMapTile({0, 0, 15, 15}, 10, -69, QStringLiteral("Sonar"));
  tile1->addPoint(QPoint(10, 10), true);
  auto *tile2 = new OvQMapTile({15, 15, 40, 40}, 10, -69, QStringLiteral("Sonar"));
  tile2->addPoint(QPoint(20, 20), true);
  tile2->addPoint(QPoint(30, 30), true);
  tiles->append(tile1);
  tiles->append(tile2);
  myMap->setLayerList(-69, tiles);
  // One point is marked in each of two tiles, so the changes have to be gathered from the whole
  // layer. Marking alone only records the point in its tile.
  EXPECT_EQ(tile1->markRemoved(QPolygon({QPoint(10, 10)})), 1);
  EXPECT_EQ(tile2->markRemoved(QPolygon({QPoint(30, 30)})), 1);

  myMap->processChanges();
  // Of 10, 20 and 30 only the unmarked 20 remains in the scan. The tiles' lists of removed points
  // are emptied too, so the same removal isn't applied again by a later call.
  EXPECT_EQ(myData->points("Sonar"), QPolygon({QPoint(20, 20)}));
  EXPECT_TRUE(tile1->removedPoints().isEmpty());
  EXPECT_TRUE(tile2->removedPoints().isEmpty());
}

TEST_F(OvQMapDataTest, SaveClearsTheSelection)
{
  TestCoordItem *goal = addCoord(QStringLiteral("goal"), 10, 0, 0);
  myMap->addToSelection(goal, false);
  QSignalSpy changed(myMap, &OvQMap::selectionChanged);
  myMap->save();
  EXPECT_EQ(myMap->selectedItemCount(), 0);
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(OvQMapDataTest, PointChangesWithoutARunningCreationAskForACreation)
{
  QtMessageCapture messages;
  // Tried with an added flag and with no flag; both take the same path while no creation is
  // running.
  myMap->handleDataPointsChanged(OvQMapData::POINTS_ADDED);
  myMap->handleDataPointsChanged(0);
  // The map data is not initialized, so neither request builds anything.
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"myMapDataPtr && myMapDataPtr->isInit()\"")), 2);
  // A request that was turned down must not leave the map marked as busy, or the second call would
  // have logged this message.
  EXPECT_FALSE(messages.contains(QStringLiteral("changes already in progress")));
}

TEST_F(OvQMapDataTest, TheCompletionEventAsksForTheTiles)
{
  QtMessageCapture messages;
  // A different signal id must be ignored. sendEvent() delivers at once, so the messages can be
  // checked on the next line.
  OvQEmitSignalEvent otherSignal(12345, new QVariant(1));
  QCoreApplication::sendEvent(myMap, &otherSignal);
  EXPECT_FALSE(messages.contains(QStringLiteral("OvQMap::setMapTiles()")));

  // Without a creation in progress the tiles are not taken.
  OvQEmitSignalEvent tilesCreated(OvQMap::EMIT_TILES_CREATED, new QVariant(OvQMap::CREATE_TILES));
  QCoreApplication::sendEvent(myMap, &tilesCreated);
  EXPECT_TRUE(messages.contains(QStringLiteral("OvQMap::setMapTiles() map was deleted before tiles set")));

  messages.clear();
  myMap->setMapData(nullptr);
  // The event carries no parameter this time, and with no map data set the handler stops at its
  // check for map data, which logs a different message from the one above.
  OvQEmitSignalEvent noParam(OvQMap::EMIT_TILES_CREATED);
  QCoreApplication::sendEvent(myMap, &noParam);
  EXPECT_TRUE(
      messages.contains(QStringLiteral("OvQMap::setMapTiles() map data was deleted before tiles set")));
}

// ---- disposal ---------------------------------------------------------------------------

class OvQMapDisposalTest : public MapModelFixture
{
};

TEST_F(OvQMapDisposalTest, DestroyDeletesTheMapLater)
{
  QPointer<OvQMap> map = new OvQMap(myData);
  map->destroy();
  EXPECT_FALSE(map.isNull());
  // destroy() only posts the deletion. No event loop runs here, so the deferred deletes must be
  // delivered by hand before the map can go.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(map.isNull());
}

TEST_F(OvQMapDisposalTest, ASleepingMapOnlyDropsItsMapData)
{
  QPointer<RecordingMap> map = new RecordingMap(myData);
  map->setSleeping(true);
  QtMessageCapture messages;
  map->destroy();
  // Delivers any pending deletion, so that the map being alive on the next line proves that none
  // was posted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(map.isNull());
  EXPECT_EQ(map->mapData(), nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("OvQMap::destroy cannot destroy sleeping map ")));
  // A sleeping map refuses to destroy itself, so the test has to delete it.
  delete map.data();
}

TEST_F(OvQMapDisposalTest, ItemsStillOnTheMapDieWithIt)
{
  auto *map = new OvQMap(myData);
  // Placed on the map by its constructor and not through addItem(), so it isn't in a layer list;
  // the map must still delete it.
  QPointer<TestMapItem> item = new TestMapItem(QStringLiteral("item"), map, 10, {0, 0, 1, 1});
  OvQMapItemList *tiles = makeTiles({{0, 0, 10, 10}}, -70, "Laser");
  QPointer<OvQMapItem> tile = tiles->at(0);
  map->setLayerList(-70, tiles);
  map->addToSelection(item, false);
  // Leaves an update pending when the map is deleted, so the destructor has a timer to dispose of
  // and logs it.
  map->scheduleUpdate({0, 0, 10, 10});
  QtMessageCapture messages;
  delete map;
  EXPECT_TRUE(item.isNull());
  EXPECT_TRUE(tile.isNull());
  EXPECT_TRUE(messages.contains(QStringLiteral("myScheduledUpdateTimer::dtor timer MapUpdateTimer id = ")));
}

TEST_F(OvQMapDisposalTest, UserPrefsAreMadeOnceWithTheMapAsParent)
{
  // The first call creates the preferences and later calls return the same object, whichever flag
  // is passed. As a child of the map it is deleted along with the map, so callers must not delete
  // it.
  OvQMapUserPrefs *prefs = myMap->userPrefs(false);
  ASSERT_NE(prefs, nullptr);
  EXPECT_EQ(prefs->parent(), myMap);
  EXPECT_EQ(myMap->userPrefs(true), prefs);
}
} // namespace
