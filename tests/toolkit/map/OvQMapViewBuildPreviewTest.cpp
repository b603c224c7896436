// What a view shows while its map builds the tiles: the scan points bucketed
// so far, before the tiles are installed and mapItemsCreated() is emitted;
// nothing of them once a creation is abandoned; and, once the tiles are
// there, exactly what a view shows that never saw the build.

#include "OvQMapView.h"

#include "OvQMap.h"
#include "OvQMapData.h"
#include "OvQMapTile.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
const int kExtent = 10000; // the scan spans 0 .. kExtent mm each way
const int kBlock = 500;    // each block of points is 500 mm square
const int kSpacing = 5;    // 100 x 100 points a block

/// A square block of 10000 points from (x, y), row by row.
void addBlock(std::vector<QPoint> *points, int x, int y)
{
  for (int dy = 0; dy < kBlock; dy += kSpacing)
    for (int dx = 0; dx < kBlock; dx += kSpacing)
      points->push_back(QPoint(x + dx, y + dy));
}

/// A view that notes whether it painted while its map was building.
class WatchedView : public OvQMapView
{
public:
  using OvQMapView::OvQMapView;
  int paintsWhileBuilding = 0;

protected:
  void paintEvent(QPaintEvent *event) override
  {
    if (map() != nullptr && map()->buildPreviewSerial() != 0)
      ++paintsWhileBuilding;
    OvQMapView::paintEvent(event);
  }
};

/// One scan of three blocks: the first 10000 points (all that the creation
/// has walked at its first event processing step) in block A, the next in
/// block B, the last in block C; a 200 x 200 view shows the whole scan.
class OvQMapViewBuildPreviewTest : public ::testing::Test
{
protected:
  static constexpr QPoint kBlockA{1000, 1000};
  static constexpr QPoint kBlockB{7000, 7000};
  static constexpr QPoint kBlockC{1000, 7000};

  void SetUp() override
  {
    std::vector<QPoint> points;
    addBlock(&points, kBlockA.x(), kBlockA.y());
    addBlock(&points, kBlockB.x(), kBlockB.y());
    addBlock(&points, kBlockC.x(), kBlockC.y());
    myData = makeData(points);
    myMap = std::make_unique<OvQMap>(nullptr);
    myView = makeView(myMap.get());
  }

  void TearDown() override
  {
    myView.reset();
    myMap.reset();
    delete myData.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  static OvQMapData *makeData(const std::vector<QPoint> &points)
  {
    auto *data = new OvQMapData();
    data->lock("test");
    data->setScanTypes({"Laser"});
    data->setNumPoints(static_cast<int>(points.size()), "Laser");
    data->setMinPos(QPoint(0, 0), "Laser");
    data->setMaxPos(QPoint(kExtent, kExtent), "Laser");
    data->setResolution(5, "Laser");
    for (const QPoint &point : points)
      data->addPointToScan(point, "Laser");
    data->setInitialized(true);
    data->unlock("test");
    return data;
  }

  static std::unique_ptr<WatchedView> makeView(OvQMap *map)
  {
    auto view = std::make_unique<WatchedView>(map);
    view->setLayerVisible(OvQMap::FIRST_SCAN_POINTS_LAYER, true);
    view->setAutoFillBackground(false);
    view->resize(200, 200);
    view->show();
    view->setZoom(OvQ::DoublePoint{kExtent / 2.0, kExtent / 2.0}, 0.018);
    QApplication::processEvents();
    return view;
  }

  /// The pixel of the view at the middle of the block.
  static QPoint pixelOf(OvQMapView *view, const QPoint &block)
  {
    const OvQ::DoublePoint screen =
        view->worldToScreen(OvQ::DoublePoint{block.x() + kBlock / 2.0, block.y() + kBlock / 2.0});
    return QPoint(static_cast<int>(screen.x), static_cast<int>(screen.y));
  }

  /// Whether the map has tiles installed anywhere on the scan.
  bool hasTiles() const
  {
    return !myMap->tilesInRect(OvQ::DoubleRect{0, 0, double(kExtent), double(kExtent)}, false)
                .isEmpty();
  }

  static bool isDark(const QImage &image, const QPoint &pixel)
  {
    return qGray(image.pixel(pixel)) < 128;
  }

  /// Runs the action at the creation's first event processing step, while
  /// the map data is opened in the map.
  void openWithActionWhileBuilding(const std::function<void()> &action)
  {
    QTimer::singleShot(0, myMap.get(), action);
    myMap->setMapData(myData);
  }

  QPointer<OvQMapData> myData;
  std::unique_ptr<OvQMap> myMap;
  std::unique_ptr<WatchedView> myView;
};

TEST_F(OvQMapViewBuildPreviewTest, TheViewShowsTheBucketedPointsBeforeTheTilesAreInstalled)
{
  QSignalSpy created(myMap.get(), &OvQMap::mapItemsCreated);
  bool isRun = false;
  openWithActionWhileBuilding([&] {
    isRun = true;
    EXPECT_NE(myMap->buildPreviewSerial(), 0u);
    EXPECT_EQ(created.count(), 0);
    EXPECT_FALSE(myMap->layerList().contains(OvQMap::FIRST_SCAN_POINTS_LAYER))
        << "tiles enter the layer table only when the creation completes";
    EXPECT_FALSE(hasTiles());

    const QImage shown = myView->grab().toImage();
    EXPECT_TRUE(isDark(shown, pixelOf(myView.get(), kBlockA))) << "walked: shown";
    EXPECT_FALSE(isDark(shown, pixelOf(myView.get(), kBlockB))) << "not yet walked";
    EXPECT_FALSE(isDark(shown, pixelOf(myView.get(), kBlockC))) << "not yet walked";

    // A new transform draws what is ready afresh, where it now lies.
    myView->setZoom(OvQ::DoublePoint{4000, 4000}, 0.024);
    const QImage moved = myView->grab().toImage();
    EXPECT_TRUE(isDark(moved, pixelOf(myView.get(), kBlockA)));
    EXPECT_FALSE(isDark(moved, pixelOf(myView.get(), kBlockB)));

    // A hidden layer shows nothing of its points.
    myView->setLayerVisible(OvQMap::FIRST_SCAN_POINTS_LAYER, false);
    EXPECT_FALSE(isDark(myView->grab().toImage(), pixelOf(myView.get(), kBlockA)));
    myView->setLayerVisible(OvQMap::FIRST_SCAN_POINTS_LAYER, true);
  });
  ASSERT_TRUE(isRun);
  EXPECT_GT(myView->paintsWhileBuilding, 0) << "the creation asks the views to repaint";
  EXPECT_EQ(created.count(), 1);
  EXPECT_EQ(myMap->buildPreviewSerial(), 0u);
  const QImage filled = myView->grab().toImage();
  for (const QPoint &block : {kBlockA, kBlockB, kBlockC})
    EXPECT_TRUE(isDark(filled, pixelOf(myView.get(), block)));
}

TEST_F(OvQMapViewBuildPreviewTest, AnAbandonedCreationLeavesNothingOfItsPoints)
{
  struct Case
  {
    const char *how;
    std::function<void()> abandon;
  };
  const std::vector<Case> cases = {
      {"new map data", [this] { myMap->setMapData(nullptr); }},
      {"map data destroyed", [this] { delete myData.data(); }},
      {"creation stopped", [this] { myMap->stopTileCreation(); }},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.how);
    if (myData.isNull())
    {
      std::vector<QPoint> points;
      addBlock(&points, kBlockA.x(), kBlockA.y());
      addBlock(&points, kBlockB.x(), kBlockB.y());
      myData = makeData(points);
    }
    auto map = std::make_unique<OvQMap>(nullptr);
    myView->setMap(map.get());
    myMap = std::move(map);
    QSignalSpy created(myMap.get(), &OvQMap::mapItemsCreated);
    bool wasShown = false;
    openWithActionWhileBuilding([&] {
      wasShown = isDark(myView->grab().toImage(), pixelOf(myView.get(), kBlockA));
      c.abandon();
    });
    EXPECT_TRUE(wasShown);
    EXPECT_EQ(created.count(), 0);
    EXPECT_EQ(myMap->buildPreviewSerial(), 0u);
    QApplication::processEvents();
    EXPECT_FALSE(isDark(myView->grab().toImage(), pixelOf(myView.get(), kBlockA)));
    EXPECT_FALSE(hasTiles());
    myMap->setMapData(nullptr);
  }
}

TEST_F(OvQMapViewBuildPreviewTest, TheFilledFrameIsWhatAViewThatNeverSawTheBuildShows)
{
  openWithActionWhileBuilding([&] { myView->grab(); });
  ASSERT_TRUE(hasTiles());
  QApplication::processEvents();

  // A view made after the build never had anything of it to drop.
  std::unique_ptr<WatchedView> fresh = makeView(myMap.get());
  for (const auto &zoom : {std::make_pair(OvQ::DoublePoint{kExtent / 2.0, kExtent / 2.0}, 0.018),
                           std::make_pair(OvQ::DoublePoint{1250, 1250}, 0.3)})
  {
    myView->setZoom(zoom.first, zoom.second);
    fresh->setZoom(zoom.first, zoom.second);
    const QImage seen = myView->grab().toImage();
    const QImage unseen = fresh->grab().toImage();
    ASSERT_EQ(seen.size(), unseen.size());
    EXPECT_TRUE(seen == unseen);
  }
}

TEST_F(OvQMapViewBuildPreviewTest, ALayerWithTilesKeepsThemWhileTheyAreBuiltAgain)
{
  myMap->setMapData(myData);
  ASSERT_TRUE(hasTiles());
  // Rebuilt after the points changed: the old tiles stay until the new ones
  // replace them, and no preview is drawn over them.
  const QImage before = myView->grab().toImage();
  QImage during;
  QTimer::singleShot(0, myMap.get(), [&] {
    EXPECT_NE(myMap->buildPreviewSerial(), 0u);
    during = myView->grab().toImage();
  });
  myMap->handleDataPointsChanged(OvQMapData::POINTS_ADDED);
  ASSERT_FALSE(during.isNull());
  EXPECT_TRUE(during == before);
}
} // namespace
