// Scan points of a map data shown in a map view: every laser point is drawn
// wherever it lies, the origin included, whether the view paints each tile,
// looks them up in the map's index or shows them from its pictures.

#include "OvQMapView.h"

#include "OvQMap.h"
#include "OvQMapData.h"
#include "OvQMapTile.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace
{
const QRgb SCAN_POINTS_BACKGROUND = qRgb(255, 255, 255);

/// Map data with one scan of isolated points on a 1 m grid from -halfSide
/// to halfSide mm each way, filled as the map producer fills it.
OvQMapData *makeGridMapData(int halfSide)
{
  auto *data = new OvQMapData();
  data->lock("test");
  data->setScanTypes(std::list<std::string>{""});
  const int perSide = 2 * (halfSide / 1000) + 1;
  data->setNumPoints(perSide * perSide, "");
  data->setMinPos(QPoint(-halfSide, -halfSide), "");
  data->setMaxPos(QPoint(halfSide, halfSide), "");
  data->setResolution(1, "");
  for (int x = -halfSide; x <= halfSide; x += 1000)
    for (int y = -halfSide; y <= halfSide; y += 1000)
      data->addPointToScan(QPoint(x, y), "");
  data->setInitialized(true);
  data->unlock("test");
  return data;
}

/// A 320 x 240 view, white, showing the scan points of a grid map.
class OvQMapScanPointsViewTest : public ::testing::Test
{
protected:
  void TearDown() override { clear(); }

  void clear()
  {
    myView.reset();
    myMap.reset();
    delete myData;
    myData = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void makeMap(int halfSide, bool isPicturesEnabled)
  {
    myData = makeGridMapData(halfSide);
    myMap = std::make_unique<OvQMap>(nullptr, nullptr, "scanPointsMap", false);
    myMap->setMapData(myData);
    myView = std::make_unique<OvQMapView>(myMap.get());
    QPalette palette = myView->palette();
    palette.setColor(myView->backgroundRole(), QColor(SCAN_POINTS_BACKGROUND));
    myView->setPalette(palette);
    myView->setFocusFrameShown(false);
    myView->setPicturesEnabled(isPicturesEnabled);
    myView->setLayerVisible(OvQMap::FIRST_SCAN_POINTS_LAYER, true);
    myView->resize(320, 240);
    myView->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(myView.get()));
  }

  /// The grid points whose pixel lies well inside the view, each with the
  /// colour of that pixel. The view centres of the tests put every point on
  /// a whole pixel.
  std::vector<std::pair<QPoint, QRgb>> pointPixels(const QImage &image, int halfSide)
  {
    std::vector<std::pair<QPoint, QRgb>> result;
    for (int x = -halfSide; x <= halfSide; x += 1000)
    {
      for (int y = -halfSide; y <= halfSide; y += 1000)
      {
        const OvQ::DoublePoint screen = myView->worldToScreen(OvQ::DoublePoint{double(x), double(y)});
        const int column = static_cast<int>(std::lround(screen.x));
        const int row = static_cast<int>(std::lround(screen.y));
        if (column < 2 || row < 2 || column >= image.width() - 2 || row >= image.height() - 2)
          continue;
        result.push_back({QPoint(x, y), image.pixel(column, row)});
      }
    }
    return result;
  }

  OvQMapData *myData = nullptr;
  std::unique_ptr<OvQMap> myMap;
  std::unique_ptr<OvQMapView> myView;
};
} // namespace

TEST_F(OvQMapScanPointsViewTest, EveryPointOfTheGridIsDrawnTheOriginIncluded)
{
  struct Case
  {
    const char *name;
    int halfSide;
    bool isPicturesEnabled;
    double zoom;
    OvQ::DoublePoint center;
  };
  const Case cases[] = {
    {"few tiles, zoom 0.1 on the origin", 5000, false, 0.1, OvQ::DoublePoint{0.0, 0.0}},
    {"few tiles, zoom 0.03 on the origin", 5000, false, 0.03, OvQ::DoublePoint{0.0, 0.0}},
    {"few tiles, zoom 0.1 off the origin", 5000, false, 0.1, OvQ::DoublePoint{730.0, -420.0}},
    {"few tiles, zoom 0.03 off the origin", 5000, false, 0.03, OvQ::DoublePoint{-2200.0, 1300.0}},
    {"indexed tiles, zoom 0.1", 20000, false, 0.1, OvQ::DoublePoint{480.0, 310.0}},
    {"indexed tiles, zoom 0.03", 20000, false, 0.03, OvQ::DoublePoint{-1700.0, -900.0}},
    {"pictures, zoom 0.1", 20000, true, 0.1, OvQ::DoublePoint{-480.0, 310.0}},
    {"pictures, zoom 0.03", 20000, true, 0.03, OvQ::DoublePoint{1700.0, 900.0}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    makeMap(c.halfSide, c.isPicturesEnabled);
    myView->setZoom(c.center, c.zoom);
    const QImage image = myView->grab().toImage();
    const auto pixels = pointPixels(image, c.halfSide);
    bool hasOrigin = false;
    for (const auto &pixel : pixels)
    {
      hasOrigin = hasOrigin || pixel.first == QPoint(0, 0);
      EXPECT_EQ(pixel.second, OvQMapTile::tileColor().rgb())
          << "(" << pixel.first.x() << ", " << pixel.first.y() << "): " << std::hex << pixel.second;
    }
    EXPECT_TRUE(hasOrigin);
    EXPECT_GE(pixels.size(), 4u);
    clear();
  }
}
