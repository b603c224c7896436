/*
 * Draws a map into an image, invalidates parts of it and measures the extent of its items, and
 * compares each with what test doubles recorded. The fixtures build on MapModelFixture, which
 * supplies the map, its view and its data. In the draw tests the items write entries such as
 * "line:draw" to one shared log, which is emptied before each drawing. The invalidation tests set
 * the rects recorded by the map against the paint events that reach a shown view, so they depend
 * on when events are processed. The bounds tests add items with awkward rects and read back the
 * extent written to the map data.
 */
#include "OvQMap.h"

#include "OvQMapData.h"
#include "OvQMapTile.h"
#include "OvQMapView.h"

#include "MapModelFixture.h"
#include "MapTestItems.h"
#include "QtWaitFor.h"
#include "RecordingMap.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <memory>

namespace
{
const double INF = std::numeric_limits<double>::infinity();
// NaN compares false with everything, so an item with such a side has to be sorted out on purpose.
const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// ---- the four passes of draw -----------------------------------------------------

class OvQMapDrawTest : public MapModelFixture
{
protected:
  void SetUp() override
  {
    // The base fixture comes first, since the items below are added to the map it makes.
    MapModelFixture::SetUp();
    const OvQ::DoubleRect inside = {0, 0, 100, 100};
    addPlain(QStringLiteral("back"), -80, inside);
    auto *tiles = new OvQMapItemList(true);
    auto *tile = new TestMapItem(QStringLiteral("tile"), nullptr, -70, inside);
    tile->setVisible(true);
    tiles->append(tile);
    // Tiles are drawn whatever their visible flag says.
    tiles->append(new TestMapItem(QStringLiteral("hiddenTile"), nullptr, -70, inside));
    // Lies outside the area from 0 to 200 that drawLog() asks for, so it must not turn up in any
    // log; the plain item "far" serves the same end.
    tiles->append(new TestMapItem(QStringLiteral("farTile"), nullptr, -70, {500, 500, 600, 600}));
    myMap->setLayerList(-70, tiles);
    myLine = addPlain(QStringLiteral("line"), -10, inside);
    addPlain(QStringLiteral("far"), -10, {500, 500, 600, 600});
    addPlain(QStringLiteral("hidden"), -10, inside)->setVisible(false);
    myRobot = addPlain(QStringLiteral("robot"), 50, inside);
    addPlain(QStringLiteral("ui"), OvQ::UI_LAYER, inside);
    myImage = QImage(200, 200, QImage::Format_ARGB32);
    myImage.fill(Qt::white);
  }

  QStringList drawLog(int detailLevel = 2)
  {
    // All test items write to the same log, so it is emptied to hold this one drawing only.
    mapTestLog().clear();
    QPainter painter(&myImage);
    myMap->draw(myView, {0, 0, 200, 200}, &painter, detailLevel);
    // Pen and brush are read while the painter is still active; they show what draw() set last and
    // left in place.
    myPen = painter.pen();
    myBrush = painter.brush();
    return mapTestLog();
  }

  TestMapItem *myLine = nullptr;
  TestMapItem *myRobot = nullptr;
  QImage myImage;
  QPen myPen;
  QBrush myBrush;
};

TEST_F(OvQMapDrawTest, PassesFollowTheLayersTheViewShows)
{
  struct Case
  {
    const char *name;
    bool isScanLayerShown;
    bool isRobotLayerShown;
    QStringList expected;
  };
  // With layer -70 shown, the first pass holds only "back", which lies below it, and the second
  // holds the rest. With it hidden, the first pass runs through all layers, and the second paints
  // them again, with "back" giving only its background. No row has an entry from pass 3, because
  // no item is marked to be drawn on top.
  const Case cases[] = {
      {"scan points shown", true, true,
       {"back:draw",                                                        // pass 1
        "back:bg", "tile:draw", "hiddenTile:draw", "line:draw", "robot:draw", "ui:draw", // pass 2
        "ui:draw"}},                                                        // pass 4
      {"no scan points shown", false, true,
       {"back:draw", "line:draw", "robot:draw", "ui:draw",             // pass 1
        "back:bg", "line:draw", "robot:draw", "ui:draw",               // pass 2
        "ui:draw"}},                                                   // pass 4
      {"robot layer hidden", true, false,
       {"back:draw", "back:bg", "tile:draw", "hiddenTile:draw", "line:draw", "ui:draw",
        "ui:draw"}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // Both flags are set for each row, because the view keeps the settings of the row before.
    myView->setLayerVisible(-70, c.isScanLayerShown);
    myView->setLayerVisible(50, c.isRobotLayerShown);
    EXPECT_EQ(drawLog(), c.expected);
  }
}

TEST_F(OvQMapDrawTest, SelectedOrHighlightedItemsOnTopArePaintedAgainBeforeTheUiLayer)
{
  myRobot->setDrawOnTop(true);
  myRobot->setSelected(true);
  // The line is highlighted but not marked as on top, so it gets no second painting. The robot has
  // both and appears again between the two "ui:draw" entries.
  myLine->setHighlighted(true);
  const QStringList selected = {"back:draw", "back:bg",    "tile:draw",  "hiddenTile:draw",
                                "line:draw", "robot:draw", "ui:draw",    "robot:draw",
                                "ui:draw"};
  EXPECT_EQ(drawLog(), selected);

  myRobot->setSelected(false);
  // Highlighting alone is enough for an item on top; it need not be selected as well.
  myRobot->setHighlighted(true);
  myLine->setDrawOnTop(true);
  // The repeated items follow their layers, the line at -10 before the robot at 50, although the
  // robot was marked first.
  const QStringList both = {"back:draw", "back:bg",    "tile:draw", "hiddenTile:draw",
                            "line:draw", "robot:draw", "ui:draw",   "line:draw",
                            "robot:draw", "ui:draw"};
  EXPECT_EQ(drawLog(), both);
}

TEST_F(OvQMapDrawTest, TilesArePaintedWithTheTileColourAtTheViewsDetailLevel)
{
  // The tile colour is static and so shared with other tests, which is why it is put back at the
  // end. Only EXPECT checks stand in between, and those do not leave the test early.
  const QColor oldColor = OvQMapTile::tileColor();
  OvQMapTile::setTileColor(QColor(10, 20, 30));
  myView->setLayerVisible(-70, true);
  // 3 differs from drawLog()'s default of 2, so a level that was not passed on would be noticed.
  drawLog(3);
  EXPECT_EQ(myBrush.color(), QColor(10, 20, 30));
  EXPECT_EQ(myBrush.style(), Qt::SolidPattern);
  EXPECT_EQ(myPen.color(), QColor(10, 20, 30));
  EXPECT_EQ(myRobot->lastDetailLevel(), 3);
  OvQMapTile::setTileColor(oldColor);
}

// ---- invalidation ------------------------------------------------------------------

class OvQMapInvalidationTest : public MapModelFixture
{
protected:
  void SetUp() override
  {
    MapModelFixture::SetUp();
    myView->resize(200, 200);
    myView->show();
    // A window that is not exposed gets no paint events, and the tests below would wait for them
    // in vain.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(myView));
    myCounter.reset(new PaintEventCounter(myView));
    // Let the paints that showing the view queued happen first.
    int lastCount = -1;
    processEventsUntil([&] {
      const bool isSettled = myCounter->count() == lastCount;
      lastCount = myCounter->count();
      return isSettled;
    });
    myCounter->clear();
    myMap->clearRecords();
  }

  void TearDown() override
  {
    // The counter watches the view, so it goes before the base fixture takes down what it set up.
    myCounter.reset();
    MapModelFixture::TearDown();
  }

  /// The view pixels of the world rect, as far as they are on the view.
  QRect screenRect(const OvQ::DoubleRect &rect)
  {
    // Paint events are clipped to the widget, so an expected rect that reached past the view could
    // never be found inside one.
    return OvQ::toRectExpanded(myView->worldToScreenRect(rect)) & myView->rect();
  }

  bool isPainted(const QRect &expected)
  {
    // One single paint must cover the whole rect; several that cover it only together do not
    // count.
    for (const QRect &painted : myCounter->rects())
      if (painted.contains(expected))
        return true;
    return false;
  }

  std::unique_ptr<PaintEventCounter> myCounter;
};

TEST_F(OvQMapInvalidationTest, UpdateRectQueuesAPaintOfTheViewArea)
{
  const OvQ::DoubleRect world = myView->worldRect();
  const OvQ::DoubleRect rect = {world.left, world.top, (world.left + world.right) / 2,
                                (world.top + world.bottom) / 2};
  myMap->updateRect(rect);
  // No events have run yet, so the update may only have queued a paint.
  EXPECT_EQ(myCounter->count(), 0);
  ASSERT_TRUE(processEventsUntil([&] { return myCounter->count() > 0; }));
  EXPECT_TRUE(isPainted(screenRect(rect)));
}

TEST_F(OvQMapInvalidationTest, ScheduledUpdatesCoalesceIntoOneUpdateOfTheirUnion)
{
  const OvQ::DoubleRect world = myView->worldRect();
  // Ten squares of a twentieth of the width lie side by side, so their union is the left half of
  // the view, one step high.
  const double step = (world.right - world.left) / 20;
  OvQ::DoubleRect expected;
  for (int i = 0; i < 10; ++i)
  {
    const OvQ::DoubleRect rect = {world.left + i * step, world.top, world.left + (i + 1) * step,
                                  world.top + step};
    // The first rect is taken as it is, so the result does not rest on how unionRect() treats a
    // default-built rect.
    expected = i == 0 ? rect : OvQ::unionRect(expected, rect);
    myMap->scheduleUpdate(rect);
  }
  // Scheduling only collects; without events the timer cannot fire and no update has gone out.
  EXPECT_TRUE(myMap->updatedRects().isEmpty());

  auto *timer = myMap->findChild<QTimer *>(QStringLiteral("MapUpdateTimer"));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 100);
  EXPECT_FALSE(timer->isSingleShot());
  EXPECT_TRUE(timer->isActive());

  ASSERT_TRUE(processEventsUntil([&] { return !myMap->updatedRects().isEmpty(); }));
  ASSERT_EQ(myMap->updatedRects().size(), 1);
  EXPECT_TRUE(sameRect(myMap->updatedRects().at(0), expected));
  // Handing the union over also empties the collected rect, or the next period would send it
  // again.
  EXPECT_TRUE(sameRect(myMap->scheduledRect(), OvQ::DoubleRect()));
  ASSERT_TRUE(processEventsUntil([&] { return myCounter->count() > 0; }));
  EXPECT_TRUE(isPainted(screenRect(expected)));

  // Nothing waits any more: a further period costs nothing. The timer keeps
  // running for the map's life.
  myMap->handleScheduleUpdateTimeout();
  EXPECT_EQ(myMap->updatedRects().size(), 1);
  EXPECT_TRUE(timer->isActive());
  myMap->scheduleUpdate({0, 0, 10, 10});
  // Later scheduling uses the timer that is there and does not add another.
  EXPECT_EQ(myMap->findChildren<QTimer *>(QStringLiteral("MapUpdateTimer")).size(), 1);
}

TEST_F(OvQMapInvalidationTest, AScheduledRectWithoutExtentIsReplaced)
{
  // Left equals right, so this rect has no width despite its height of 45. The next one takes its
  // place; a union would have begun at 5, 5. The third has extent and is united with it, giving 0,
  // 0 to 20, 20.
  myMap->scheduleUpdate({5, 5, 5, 50});
  myMap->scheduleUpdate({10, 10, 20, 20});
  EXPECT_TRUE(sameRect(myMap->scheduledRect(), {10, 10, 20, 20}));
  myMap->scheduleUpdate({0, 0, 1, 1});
  EXPECT_TRUE(sameRect(myMap->scheduledRect(), {0, 0, 20, 20}));
}

TEST_F(OvQMapInvalidationTest, WithUpdatesOffOnePendingRectIsCollectedAndRepaintedOnce)
{
  const OvQ::DoubleRect world = myView->worldRect();
  const double step = (world.right - world.left) / 10;
  const OvQ::DoubleRect first = {world.left, world.top, world.left + step, world.top + step};
  // Lies apart from the first. Counted in steps, 0..1 by 0..1 and 3..4 by 2..5 unite to 0..4 by
  // 0..5.
  const OvQ::DoubleRect second = {world.left + 3 * step, world.top + 2 * step,
                                  world.left + 4 * step, world.top + 5 * step};
  const OvQ::DoubleRect both = OvQ::unionRect(first, second);

  myMap->setUpdatesEnabled(false);
  myMap->updateRect(first);
  myMap->updateRect(second);
  // While updates are off, a repaint is dropped and not collected: the pending rect below stays at
  // the union and does not grow to the whole world.
  myMap->repaintRect(world);
  processPostedEvents();
  EXPECT_EQ(myCounter->count(), 0);
  EXPECT_TRUE(sameRect(myMap->pendingRect(), both));

  myMap->clearRecords();
  // Switching off what is already off must neither repaint nor lose the pending rect.
  myMap->setUpdatesEnabled(false);
  EXPECT_TRUE(myMap->repaintedRects().isEmpty());
  myMap->setUpdatesEnabled(true);
  ASSERT_EQ(myMap->repaintedRects().size(), 1);
  EXPECT_TRUE(sameRect(myMap->repaintedRects().at(0), both));
  // A repaint happens at once.
  EXPECT_GE(myCounter->count(), 1);
  EXPECT_TRUE(isPainted(screenRect(both)));
  EXPECT_TRUE(sameRect(myMap->pendingRect(), OvQ::DoubleRect()));

  // Switching on again finds nothing pending and repaints nothing.
  myMap->setUpdatesEnabled(true);
  EXPECT_EQ(myMap->repaintedRects().size(), 1);
}

TEST_F(OvQMapInvalidationTest, RepaintsHappenAtOnce)
{
  const OvQ::DoubleRect world = myView->worldRect();
  myMap->repaintRect(world);
  // No events are processed between call and check, so the paint must have happened inside
  // repaintRect().
  EXPECT_GE(myCounter->count(), 1);
  myCounter->clear();
  myMap->repaintViews();
  EXPECT_GE(myCounter->count(), 1);
  EXPECT_TRUE(isPainted(myView->rect()));
}

// ---- the extent of the items -------------------------------------------------------

class OvQMapBoundsTest : public MapModelFixture
{
};

TEST_F(OvQMapBoundsTest, ItemsBoundingRectSkipsEmptyAndInfiniteItemsAndWritesTheExtent)
{
  addPlain(QStringLiteral("goal"), 10, {0, 0, 1000, 500});
  addPlain(QStringLiteral("path"), 50, {-200.5, 100, 300, 2000.75});
  addPlain(QStringLiteral("area"), -80, {-3000, -3000, -2000, -2000});
  // Has height but no width, so it counts as empty and must not stretch the result to 5000.
  addPlain(QStringLiteral("flat"), 10, {5000, 5000, 5000, 6000});
  addPlain(QStringLiteral("toLeft"), 10, {-INF, 0, 10, 10});
  addPlain(QStringLiteral("toRight"), 10, {0, 0, INF, 10});
  addPlain(QStringLiteral("down"), 10, {0, -INF, 10, 10});
  addPlain(QStringLiteral("up"), 10, {0, 0, 10, INF});
  addPlain(QStringLiteral("undefined"), 10, {NOT_A_NUMBER, 0, 10, 10});
  // This item and "ui" would set all four sides if they counted, so a hidden item or one on the UI
  // layer that slipped in would show at once.
  addPlain(QStringLiteral("hidden"), 10, {-9000, -9000, 9000, 9000})->setVisible(false);
  addPlain(QStringLiteral("ui"), OvQ::UI_LAYER, {-9000, -9000, 9000, 9000});
  // Known start values make it visible whether a call writes the extent.
  myData->setMinPos(QPoint(1, 1), "Laser");
  myData->setMaxPos(QPoint(2, 2), "Laser");

  // From layer 0 up nothing is written.
  myMap->setBoundsDirty(true);
  const OvQ::DoubleRect upper = myMap->itemsBoundingRect(0);
  // Goal and path unite to these sides: left and bottom come from the path, top and right from the
  // goal. The area on layer -80 is below the limit and stays out.
  EXPECT_TRUE(sameRect(upper, {-200.5, 0, 1000, 2000.75}));
  EXPECT_EQ(myData->minPos("Laser"), QPoint(1, 1));
  EXPECT_TRUE(myMap->isBoundsDirty());

  QSignalSpy changed(myData, SIGNAL(dataChanged()));
  const OvQ::DoubleRect all = myMap->itemsBoundingRect(OvQ::NULL_LAYER_ID);
  // Without a lower limit the area joins in and moves left and top to -3000.
  EXPECT_TRUE(sameRect(all, {-3000, -3000, 1000, 2000.75}));
  for (const char *scanType : {"Laser", "Sonar"})
  {
    SCOPED_TRACE(scanType);
    EXPECT_EQ(myData->minPos(scanType), QPoint(-3000, -3000));
    // The data holds whole numbers, so 2000.75 becomes 2000. Both scan types get the same extent.
    EXPECT_EQ(myData->maxPos(scanType), QPoint(1000, 2000));
  }
  EXPECT_FALSE(myMap->isBoundsDirty());
  // The signal may come only once events run, so the test waits for it.
  EXPECT_TRUE(processEventsUntil([&] { return changed.count() > 0; }));
}

TEST_F(OvQMapBoundsTest, ItemsBoundingRectClampsTheExtentToTheIntRange)
{
  // Added small, so that adding it does not grow the extent already.
  addPlain(QStringLiteral("huge"), 10, {0, 0, 1, 1})->setRect({-1e12, -5e9, 3e10, 1e15});
  myMap->itemsBoundingRect(OvQ::NULL_LAYER_ID);
  // -1e12 and -5e9 lie below the int range, 3e10 and 1e15 above it. Converting such a double to
  // int is undefined in C++, so the values have to be limited first.
  EXPECT_EQ(myData->minPos("Sonar"), QPoint(INT_MIN, INT_MIN));
  EXPECT_EQ(myData->maxPos("Sonar"), QPoint(INT_MAX, INT_MAX));
}

TEST_F(OvQMapBoundsTest, WithoutItemsTheRectIsZeroAndNothingIsWritten)
{
  addPlain(QStringLiteral("flat"), 10, {5000, 5000, 5000, 6000});
  myData->setMinPos(QPoint(1, 1), "Laser");
  myData->setMaxPos(QPoint(2, 2), "Laser");
  // The only item has no width, so nothing is left to measure. The zero rect stands for "no
  // extent" and must not overwrite the stored one, and the bounds stay dirty.
  EXPECT_TRUE(sameRect(myMap->itemsBoundingRect(OvQ::NULL_LAYER_ID), OvQ::DoubleRect()));
  EXPECT_EQ(myData->maxPos("Laser"), QPoint(2, 2));
  EXPECT_TRUE(myMap->isBoundsDirty());
}
} // namespace
