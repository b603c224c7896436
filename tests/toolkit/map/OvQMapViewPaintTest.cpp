#include "OvQMapView.h"

#include "MapTestItems.h"
#include "OvQMap.h"
#include "OvQMapTile.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPalette>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
const QRgb BACKGROUND = qRgb(255, 255, 255);
const QRgb RED = qRgb(255, 0, 0);
const QRgb GREEN = qRgb(0, 255, 0);
const QRgb BLUE = qRgb(0, 0, 255);
const QRgb YELLOW = qRgb(255, 255, 0);

/// The view with its back buffer in reach, to see what a paint event did
/// there (the widget's own pixels can only be read by grabbing, which paints
/// anew).
class ProbeView : public OvQMapView
{
public:
  using OvQMapView::OvQMapView;
  using OvQMapView::myBackBuffer;

  /// Sends a paint event of the rect, as the window system would.
  void sendPaint(const QRect &rect)
  {
    QPaintEvent event(rect);
    QApplication::sendEvent(this, &event);
  }
  QImage backBuffer() const { return myBackBuffer.toImage(); }
};

/// A shown view of w x h pixels on a map without map data, white background,
/// no line types, no frame; zoom 1 on the origin unless a test says else.
class OvQMapViewPaintTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mapTestLog().clear();
    myMap = std::make_unique<OvQMap>(nullptr);
  }
  void TearDown() override
  {
    myView.reset();
    myMap.reset();
  }

  ProbeView *makeView(int width, int height, bool show = true)
  {
    myView = std::make_unique<ProbeView>(myMap.get());
    QPalette palette = myView->palette();
    palette.setColor(myView->backgroundRole(), Qt::white);
    myView->setPalette(palette);
    myView->setFocusFrameShown(false);
    // An empty, visible scan point layer, so that every item above it is
    // drawn once per paint (see OvQMap::draw).
    myView->setLayerVisible(OvQMap::FIRST_SCAN_POINTS_LAYER, true);
    if (myMap->layerList().indexOf(OvQMap::FIRST_SCAN_POINTS_LAYER) < 0)
      myMap->setLayerList(OvQMap::FIRST_SCAN_POINTS_LAYER, new OvQMapItemList(true));
    myView->resize(width, height);
    if (show)
    {
      myView->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(myView.get()));
    }
    myView->setZoom(OvQ::DoublePoint(), 1);
    return myView.get();
  }

  /// An item on the layer filling the rect in the colour.
  TestMapItem *addItem(const QString &name, int layer, const OvQ::DoubleRect &rect,
                       const QColor &color)
  {
    auto *item = new TestMapItem(name, myMap.get(), layer, rect);
    item->setColor(color);
    item->setVisible(true);
    return item;
  }

  QImage grab() { return myView->grab().toImage(); }

  /// Resizes the view and waits for the resize to arrive.
  void resizeView(const QSize &size)
  {
    myView->resize(size);
    if (myView->isVisible())
    {
      EXPECT_TRUE(processEventsUntil([this, size] {
        return myView->screenRect().right == size.width() &&
               myView->screenRect().bottom == size.height();
      }));
    }
  }

  std::unique_ptr<OvQMap> myMap;
  std::unique_ptr<ProbeView> myView;
};
} // namespace

TEST_F(OvQMapViewPaintTest, DetailLevelFollowsTheZoom)
{
  makeView(100, 100);
  TestMapItem *item = addItem("item", 10, OvQ::DoubleRect{-1e6, -1e6, 1e6, 1e6}, Qt::blue);
  struct Case
  {
    double zoom;
    int level;
  };
  for (const Case &c : {Case{0.0079, 4}, Case{0.008, 3}, Case{0.0599, 3}, Case{0.06, 1},
                        Case{1, 1}, Case{10, 1}, Case{0.0001, 4}})
  {
    SCOPED_TRACE(c.zoom);
    myView->setZoom(OvQ::DoublePoint(), c.zoom);
    grab();
    EXPECT_EQ(item->lastDetailLevel(), c.level);
  }

  ASSERT_TRUE(myView->setResolutionZooms(0.1, 0.008));
  for (const Case &c : {Case{0.07, 2}, Case{0.06, 2}, Case{0.0599, 3}, Case{0.1, 1},
                        Case{0.0079, 4}})
  {
    SCOPED_TRACE(c.zoom);
    myView->setZoom(OvQ::DoublePoint(), c.zoom);
    grab();
    EXPECT_EQ(item->lastDetailLevel(), c.level);
  }
}

TEST_F(OvQMapViewPaintTest, MapIsDrawnOverTheErasedBackgroundAndCopiedToTheWidget)
{
  makeView(200, 100);
  // World (x, y) is pixel (x + 100, 50 - y) at zoom 1 on the origin.
  addItem("item", 10, OvQ::DoubleRect{-20, -10, 19, 9}, Qt::blue);
  const QImage image = grab();
  EXPECT_EQ(image.pixel(81, 42), BLUE);
  EXPECT_EQ(image.pixel(118, 58), BLUE);
  EXPECT_EQ(image.pixel(100, 50), BLUE);
  EXPECT_EQ(image.pixel(78, 50), BACKGROUND);
  EXPECT_EQ(image.pixel(121, 50), BACKGROUND);
  EXPECT_EQ(image.pixel(100, 38), BACKGROUND);
  EXPECT_EQ(image.pixel(100, 62), BACKGROUND);
  EXPECT_EQ(image.pixel(0, 0), BACKGROUND);
  EXPECT_EQ(image.pixel(199, 99), BACKGROUND);
}

TEST_F(OvQMapViewPaintTest, AxesRunThroughTheOriginUnderTheMap)
{
  makeView(200, 100);
  // Shifted so that the axes are not at the widget's centre: world (x, y)
  // is pixel (x + 90, 70 - y).
  myView->setZoom(OvQ::DoublePoint{10, 20}, 1);
  myView->setLineTypeColor(0, Qt::red);
  myView->setLineTypeColor(1, Qt::green);
  myView->setLineTypeVisible(0, true);
  QImage image = grab();
  for (int y : {0, 35, 69, 71, 99})
    EXPECT_EQ(image.pixel(90, y), RED) << y;
  for (int x : {0, 45, 89, 91, 199})
    EXPECT_EQ(image.pixel(x, 70), RED) << x;
  EXPECT_EQ(image.pixel(89, 35), BACKGROUND);
  EXPECT_EQ(image.pixel(91, 35), BACKGROUND);
  EXPECT_EQ(image.pixel(45, 69), BACKGROUND);
  EXPECT_EQ(image.pixel(45, 71), BACKGROUND);

  // An item under the axes' crossing hides them: they are under the map.
  addItem("item", 10, OvQ::DoubleRect{-5, -5, 5, 5}, Qt::blue);
  image = grab();
  EXPECT_EQ(image.pixel(90, 70), BLUE);
  EXPECT_EQ(image.pixel(90, 60), RED);

  // Two colours: the negative halves in the second.
  myView->setLineTypeVisible(0, false);
  myView->setLineTypeVisible(1, true);
  image = grab();
  EXPECT_EQ(image.pixel(90, 20), RED);    // y > 0
  EXPECT_EQ(image.pixel(150, 70), RED);   // x > 0
  EXPECT_EQ(image.pixel(90, 90), GREEN);  // y < 0
  EXPECT_EQ(image.pixel(40, 70), GREEN);  // x < 0
}

TEST_F(OvQMapViewPaintTest, AxesOverTheMapUseTheFirstColour)
{
  makeView(200, 100);
  addItem("item", 10, OvQ::DoubleRect{-50, -30, 50, 30}, Qt::blue);
  myView->setLineTypeColor(0, Qt::red);
  myView->setLineTypeColor(4, Qt::green);
  myView->setLineTypeVisible(4, true);
  const QImage image = grab();
  EXPECT_EQ(image.pixel(100, 50), RED);
  EXPECT_EQ(image.pixel(100, 30), RED);
  EXPECT_EQ(image.pixel(130, 50), RED);
  EXPECT_EQ(image.pixel(130, 40), BLUE);
}

TEST_F(OvQMapViewPaintTest, CentreCrossMarksTheMiddleOfTheWorldRect)
{
  makeView(200, 100);
  myView->setZoom(OvQ::DoublePoint{1000, -500}, 1);
  myView->setLineTypeColor(2, Qt::red);
  myView->setLineTypeVisible(2, true);
  // worldRect is x 900 .. 1100 and y -550 .. -450: the centre (1000.5,
  // -499.5) is drawn at (1000, -499), pixel (100, 49).
  const QImage image = grab();
  for (int y : {0, 30, 49, 70, 99})
    EXPECT_EQ(image.pixel(100, y), RED) << y;
  for (int x : {0, 60, 100, 160, 199})
    EXPECT_EQ(image.pixel(x, 49), RED) << x;
  EXPECT_EQ(image.pixel(99, 30), BACKGROUND);
  EXPECT_EQ(image.pixel(101, 30), BACKGROUND);
  EXPECT_EQ(image.pixel(60, 48), BACKGROUND);
  EXPECT_EQ(image.pixel(60, 50), BACKGROUND);
}

TEST_F(OvQMapViewPaintTest, GridStartsAtTheTruncatedMultipleBelowTheRectsEdge)
{
  makeView(200, 100);
  myView->setLineTypeColor(3, Qt::red);
  myView->setLineTypeVisible(3, true);
  ASSERT_TRUE(myView->setGridSize(10));
  struct Case
  {
    double centerX;
    std::vector<int> columns;
  };
  // At zoom 2 world x is pixel 2 (x - centre) + 100, and worldRect runs from
  // the centre - 50 to the centre + 50. Edge -2500.5 (centre -2450.5): lines
  // from -2500.5 every 10, drawn at -2500, -2490, ... Edge 2500.5 (centre
  // 2550.5): from 2500.5, drawn at 2500, 2510, ...
  const std::vector<Case> cases = {
      {-2450.5, {1, 21, 41, 61, 81, 101, 121, 141, 161, 181}},
      {2550.5, {-1, 19, 39, 59, 79, 99, 119, 139, 159, 179, 199}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.centerX);
    myView->setZoom(OvQ::DoublePoint{c.centerX, 0}, 2);
    const QImage image = grab();
    std::vector<int> columns;
    for (int x = 0; x < 200; ++x)
      if (image.pixel(x, 3) == RED)
        columns.push_back(x);
    std::vector<int> expected;
    for (int column : c.columns)
      if (column >= 0)
        expected.push_back(column);
    EXPECT_EQ(columns, expected);
  }

  // Rows: worldRect y from -25 to 25 at centre 0; lines at -20, -10, ... 20.
  myView->setZoom(OvQ::DoublePoint{0, 0}, 2);
  const QImage image = grab();
  std::vector<int> rows;
  for (int y = 0; y < 100; ++y)
    if (image.pixel(3, y) == RED)
      rows.push_back(y);
  EXPECT_EQ(rows, (std::vector<int>{10, 30, 50, 70, 90}));
}

TEST_F(OvQMapViewPaintTest, GridOfTheDefaultSizeStartsAtWholeThousands)
{
  makeView(200, 100);
  myView->setLineTypeColor(3, Qt::red);
  myView->setLineTypeVisible(3, true);
  // Zoom 0.1: worldRect x runs from the centre - 1000 to the centre + 1000;
  // with edge -2500.5 the first line is at -2000, pixel (-2000 + 1500.5) /
  // 10 + 100 = 50.05.
  struct Case
  {
    double centerX;
    std::vector<int> columns;
  };
  // Edge 2500.5: the first line is at 2000 (off the view), then 3000 and
  // 4000, pixels 49.95 and 149.95; untruncated they would be at 50 and 150.
  for (const Case &c : {Case{-1500.5, {50, 150}}, Case{3500.5, {49, 149}}})
  {
    SCOPED_TRACE(c.centerX);
    myView->setZoom(OvQ::DoublePoint{c.centerX, 0}, 0.1);
    const QImage image = grab();
    std::vector<int> columns;
    for (int x = 0; x < 200; ++x)
      if (image.pixel(x, 3) == RED)
        columns.push_back(x);
    EXPECT_EQ(columns, c.columns);
  }
}

TEST_F(OvQMapViewPaintTest, FrameAndFocusFrameSitOnTheWidgetsEdges)
{
  makeView(200, 100);
  myView->setFrameColor(Qt::red);
  myView->setFrameShown(true);
  const QPalette original = QApplication::palette();
  QPalette palette = original;
  palette.setColor(QPalette::Active, QPalette::Highlight, Qt::yellow);
  QApplication::setPalette(palette);

  // Unfocused: a 3-pixel frame along the edges.
  QImage image = grab();
  for (const QPoint &p : {QPoint(1, 50), QPoint(198, 50), QPoint(100, 1), QPoint(100, 98)})
    EXPECT_EQ(image.pixel(p), RED) << p.x() << "," << p.y();
  for (const QPoint &p : {QPoint(4, 50), QPoint(195, 50), QPoint(100, 4), QPoint(100, 95)})
    EXPECT_EQ(image.pixel(p), BACKGROUND) << p.x() << "," << p.y();

  // Focused with the focus frame: the frame is 5 pixels, the highlight's 3
  // lie over its outer part.
  myView->setFocusFrameShown(true);
  myView->activateWindow();
  myView->setFocus();
  ASSERT_TRUE(processEventsUntil([this] { return myView->hasFocus(); }));
  image = grab();
  for (const QPoint &p : {QPoint(1, 50), QPoint(198, 50), QPoint(100, 1), QPoint(100, 98)})
    EXPECT_EQ(image.pixel(p), YELLOW) << p.x() << "," << p.y();
  for (const QPoint &p : {QPoint(3, 50), QPoint(196, 50), QPoint(100, 3), QPoint(100, 96)})
    EXPECT_EQ(image.pixel(p), RED) << p.x() << "," << p.y();
  for (const QPoint &p : {QPoint(6, 50), QPoint(193, 50), QPoint(100, 6), QPoint(100, 93)})
    EXPECT_EQ(image.pixel(p), BACKGROUND) << p.x() << "," << p.y();

  // Without the frame, the focus frame alone.
  myView->setFrameShown(false);
  image = grab();
  EXPECT_EQ(image.pixel(1, 50), YELLOW);
  EXPECT_EQ(image.pixel(3, 50), BACKGROUND);
  QApplication::setPalette(original);
}

TEST_F(OvQMapViewPaintTest, OnlyTheDirtyRectangleIsErasedAndRedrawn)
{
  makeView(200, 100);
  TestMapItem *item = addItem("item", 10, OvQ::DoubleRect{-100, -50, 100, 50}, Qt::blue);
  myView->myBackBuffer.fill(Qt::green);
  myView->sendPaint(QRect(10, 20, 30, 5));
  const QImage buffer = myView->backBuffer();
  EXPECT_EQ(buffer.pixel(10, 20), BLUE);
  EXPECT_EQ(buffer.pixel(39, 24), BLUE);
  EXPECT_EQ(buffer.pixel(9, 20), GREEN);
  EXPECT_EQ(buffer.pixel(40, 24), GREEN);
  EXPECT_EQ(buffer.pixel(10, 25), GREEN);
  EXPECT_EQ(buffer.pixel(10, 19), GREEN);
  EXPECT_EQ(item->drawCount(), 1);
}

TEST_F(OvQMapViewPaintTest, EmptyRectanglesRepaintTheWholeViewOnceUntilAnOrdinaryPaint)
{
  makeView(200, 100);
  TestMapItem *item = addItem("item", 10, OvQ::DoubleRect{-100, -50, 100, 50}, Qt::blue);
  myView->myBackBuffer.fill(Qt::green);

  myView->sendPaint(QRect());
  EXPECT_EQ(item->drawCount(), 1);
  EXPECT_EQ(myView->backBuffer().pixel(0, 0), BLUE);
  EXPECT_EQ(myView->backBuffer().pixel(199, 99), BLUE);

  myView->myBackBuffer.fill(Qt::green);
  myView->sendPaint(QRect());
  EXPECT_EQ(item->drawCount(), 1);
  EXPECT_EQ(myView->backBuffer().pixel(100, 50), GREEN);

  myView->sendPaint(QRect(0, 0, 10, 10));
  EXPECT_EQ(item->drawCount(), 2);
  myView->sendPaint(QRect());
  EXPECT_EQ(item->drawCount(), 3);
  EXPECT_EQ(myView->backBuffer().pixel(100, 50), BLUE);
}

TEST_F(OvQMapViewPaintTest, NothingIsPaintedWithoutAMap)
{
  makeView(200, 100);
  TestMapItem *item = addItem("item", 10, OvQ::DoubleRect{-100, -50, 100, 50}, Qt::blue);
  myView->setMap(nullptr);
  myView->myBackBuffer.fill(Qt::green);
  myView->sendPaint(QRect(0, 0, 200, 100));
  myView->sendPaint(QRect());
  EXPECT_EQ(item->drawCount(), 0);
  EXPECT_EQ(myView->backBuffer().pixel(100, 50), GREEN);
}

TEST_F(OvQMapViewPaintTest, TileStatisticsFrameTheMapsDrawing)
{
  makeView(200, 100);
  myView->setLayerVisible(-70, true);
  auto *tiles = new OvQMapItemList(true);
  for (int i = 0; i < 501; ++i)
  {
    auto *tile = new OvQMapTile(OvQ::DoubleRect{0, 0, 10, 10}, 0, -70, QStringLiteral("Laser"));
    // Off the origin: a box of four zeros stands for none and meets nothing.
    tile->addPoint(QPoint(i % 50 - 25, i / 50 + 1), true);
    tiles->append(tile);
  }
  myMap->setLayerList(-70, tiles);

  QtMessageCapture messages;
  OvQMapTile::enableStats();
  grab();
  EXPECT_TRUE(messages.contains(QStringLiteral("OvQMapTile::endStats(): total: 501,")));
  // Each paint starts the count afresh.
  messages.clear();
  OvQMapTile::enableStats();
  grab();
  EXPECT_TRUE(messages.contains(QStringLiteral("OvQMapTile::endStats(): total: 501,")));
}

TEST_F(OvQMapViewPaintTest, ResizeKeepsCentreAndZoomAndReportsTheSize)
{
  makeView(200, 100);
  myView->setZoom(OvQ::DoublePoint{300, -40}, 0.5);
  QSignalSpy resized(myView.get(), &OvQMapView::resized);
  QSignalSpy viewChanged(myView.get(), &OvQMapView::viewChanged);
  resizeView(QSize(300, 160));
  ASSERT_EQ(resized.count(), 1);
  EXPECT_EQ(resized.at(0).at(0).toInt(), 300);
  EXPECT_EQ(resized.at(0).at(1).toInt(), 160);
  EXPECT_GE(viewChanged.count(), 1);
  EXPECT_DOUBLE_EQ(myView->center().x, 300);
  EXPECT_DOUBLE_EQ(myView->center().y, -40);
  EXPECT_DOUBLE_EQ(myView->zoom(), 0.5);
  const OvQ::DoubleRect screen = myView->screenRect();
  EXPECT_DOUBLE_EQ(screen.right, 300);
  EXPECT_DOUBLE_EQ(screen.bottom, 160);
  EXPECT_EQ(myView->myBackBuffer.size(), QSize(300, 160));
}

TEST_F(OvQMapViewPaintTest, ShownComesOnceWhenFirstVisibleAndLargeEnough)
{
  struct Case
  {
    const char *what;
    QSize shownAt;
    std::vector<QSize> resizes;
    std::vector<int> shownCounts; // after the show, then after each resize
  };
  const std::vector<Case> cases = {
      {"shown large", {300, 200}, {{400, 300}, {40, 40}, {300, 200}}, {1, 1, 1, 1}},
      {"shown small, then grown", {40, 40}, {{300, 200}, {40, 40}, {400, 300}}, {0, 1, 1, 1}},
      {"grown in one direction only", {40, 40}, {{300, 40}, {300, 200}}, {0, 0, 1}},
      {"shown at 51 x 51", {51, 51}, {{100, 100}}, {1, 1}},
      {"shown at 50 x 50", {50, 50}, {{100, 100}}, {1, 1}},
      {"shown small, grown to 50, then more", {40, 40}, {{50, 50}, {60, 60}}, {0, 0, 1}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    myView = std::make_unique<ProbeView>(myMap.get());
    QSignalSpy shown(myView.get(), &OvQMapView::shown);
    myView->resize(c.shownAt);
    EXPECT_EQ(shown.count(), 0);
    myView->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(myView.get()));
    EXPECT_EQ(shown.count(), c.shownCounts.at(0));
    for (size_t i = 0; i < c.resizes.size(); ++i)
    {
      resizeView(c.resizes[i]);
      EXPECT_EQ(shown.count(), c.shownCounts.at(i + 1)) << i;
    }
    myView->hide();
    myView->show();
    EXPECT_EQ(shown.count(), c.shownCounts.back());
  }
}

TEST_F(OvQMapViewPaintTest, ResizeWhileHiddenAnnouncesNothingUntilShown)
{
  ProbeView *view = makeView(40, 40, false);
  QSignalSpy shown(view, &OvQMapView::shown);
  view->resize(300, 200);
  EXPECT_EQ(shown.count(), 0);
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  EXPECT_EQ(shown.count(), 1);
}
