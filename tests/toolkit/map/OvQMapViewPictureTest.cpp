// The view's pictures of the scan layers and the map's index over them: what
// a view shows from its pictures is what it shows painting every item, after
// every kind of change, and a paint visits only the items near its area.

#include "OvQMapView.h"

#include "OvQLineData.h"
#include "OvQMap.h"
#include "OvQMapDataLine.h"
#include "OvQMapLine.h"
#include "OvQMapTile.h"
#include "OvQMapTileComposite.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
const int kSide = 40000; // the map spans 0 .. kSide mm each way
const int kTileSide = 1000;
const int kMapViewPictureLines = 1200;

/// A deterministic pseudo-random sequence.
class Lcg
{
public:
  int below(int limit)
  {
    mySeed = mySeed * 1103515245u + 12345u;
    return static_cast<int>((mySeed >> 8) % static_cast<unsigned int>(limit));
  }

private:
  unsigned int mySeed = 4711;
};

/// A map of 400 tiles of scattered points (crowded ones as composites) and
/// 600 data lines with one plain line of another colour among them, shown
/// by two views of the same size and transform: one from its pictures, one
/// painting every item.
class OvQMapViewPictureTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    myOldTileColor = OvQMapTile::tileColor();
    myOldLineColor = OvQMapDataLine::classColor();
    myMap = std::make_unique<OvQMap>(nullptr);
    Lcg random;
    auto *tiles = new OvQMapItemList(true);
    for (int x = 0; x < kSide; x += kTileSide)
    {
      for (int y = 0; y < kSide; y += kTileSide)
      {
        auto *tile = new OvQMapTile(OvQ::DoubleRect{double(x), double(y), double(x + kTileSide),
                                                    double(y + kTileSide)},
                                    20, OvQMap::FIRST_SCAN_POINTS_LAYER, QStringLiteral("Laser"));
        const int count = 5 + random.below(300);
        for (int i = 0; i < count; ++i)
          tile->addPoint(QPoint(x + random.below(kTileSide), y + random.below(kTileSide)), false);
        tile->finish();
        OvQMapTile *made = tile;
        if (tile->pointCount() > 100 && tile->isSplittable())
        {
          made = new OvQMapTileComposite(tile, 3, 3, 100);
          made->finish();
          delete tile;
        }
        made->show();
        tiles->append(made);
        myTiles.push_back(made);
      }
    }
    myMap->setLayerList(OvQMap::FIRST_SCAN_POINTS_LAYER, tiles);

    for (int i = 0; i < kMapViewPictureLines; ++i)
    {
      const int x = random.below(kSide);
      const int y = random.below(kSide);
      mySubjects.push_back(std::make_unique<OvQLineData>(
          QPoint(x, y), QPoint(x + random.below(3000) - 1500, y + random.below(3000) - 1500)));
      OvQMapLine *line;
      if (i == kMapViewPictureLines / 2)
      {
        line = new OvQMapLine(mySubjects.back().get(), nullptr, myMap.get(),
                              OvQMap::FIRST_SCAN_LINES_LAYER);
        line->setColor(Qt::red);
      }
      else
      {
        line = new OvQMapDataLine(mySubjects.back().get(), nullptr, myMap.get(),
                                  OvQMap::FIRST_SCAN_LINES_LAYER);
      }
      line->setVisible(true);
      myLines.push_back(line);
    }

    myPictureView = makeView();
    myPlainView = makeView();
    myPlainView->setPicturesEnabled(false);
    setZoom(OvQ::DoublePoint{kSide / 2.0, kSide / 2.0}, 0.01);
  }

  void TearDown() override
  {
    myPictureView.reset();
    myPlainView.reset();
    myMap.reset();
    OvQMapTile::setTileColor(myOldTileColor);
    OvQMapDataLine::setClassColor(myOldLineColor);
  }

  std::unique_ptr<OvQMapView> makeView()
  {
    auto view = std::make_unique<OvQMapView>(myMap.get());
    view->setLayerVisible(OvQMap::FIRST_SCAN_POINTS_LAYER, true);
    view->setLayerVisible(OvQMap::FIRST_SCAN_LINES_LAYER, true);
    view->setAutoFillBackground(false);
    view->resize(300, 200);
    view->show();
    QApplication::processEvents();
    return view;
  }

  void setZoom(const OvQ::DoublePoint &center, double zoom)
  {
    myPictureView->setZoom(center, zoom);
    myPlainView->setZoom(center, zoom);
  }

  /// Both views painted afresh. Pictures are drawn whole, so a point or a
  /// rectangle that rounds into a view's last row or column shows there,
  /// which painting every item within the repainted world area leaves out,
  /// and pictures kept while panning may sit up to a sixteenth of a pixel
  /// off, which moves a point lying on a pixel's edge to the next pixel: a
  /// few pixels in a hundred may differ; a stale or missing picture differs
  /// by thousands.
  void expectSamePicture(const char *what, int tolerance = 900)
  {
    SCOPED_TRACE(what);
    const QImage fromPictures = myPictureView->grab().toImage();
    const QImage plain = myPlainView->grab().toImage();
    ASSERT_EQ(fromPictures.size(), plain.size());
    int differing = 0;
    for (int y = 0; y < plain.height(); ++y)
      for (int x = 0; x < plain.width(); ++x)
        if (fromPictures.pixel(x, y) != plain.pixel(x, y))
          ++differing;
    EXPECT_LE(differing, tolerance);
    if (tolerance <= 10)
      return;
    // Something of the map is on the screen at all.
    int dark = 0;
    for (int y = 0; y < plain.height(); ++y)
      for (int x = 0; x < plain.width(); ++x)
        if (qGray(plain.pixel(x, y)) < 128)
          ++dark;
    EXPECT_GT(dark, 0);
  }

  std::unique_ptr<OvQMap> myMap;
  std::unique_ptr<OvQMapView> myPictureView;
  std::unique_ptr<OvQMapView> myPlainView;
  std::vector<OvQMapTile *> myTiles;
  std::vector<OvQMapLine *> myLines;
  std::vector<std::unique_ptr<OvQLineData>> mySubjects;
  QColor myOldTileColor;
  QColor myOldLineColor;
};
} // namespace

TEST_F(OvQMapViewPictureTest, PicturesShowWhatPaintingEveryItemShowsAtEveryZoomAndPan)
{
  struct Case
  {
    double zoom;
    double degrees;
  };
  for (const Case &c : {Case{0.007, 0}, Case{0.01, 0}, Case{0.03, 0}, Case{0.1, 0}, Case{0.5, 0},
                        Case{0.01, 30}, Case{0.1, 90}})
  {
    SCOPED_TRACE(c.zoom);
    SCOPED_TRACE(c.degrees);
    myPictureView->setUserDegreesRotated(c.degrees);
    myPlainView->setUserDegreesRotated(c.degrees);
    setZoom(OvQ::DoublePoint{kSide / 2.0 + 123.4, kSide / 2.0 - 56.7}, c.zoom);
    expectSamePicture("zoomed");
    for (int direction : {0, 0, 1, 2, 3, 3})
    {
      myPictureView->pan(direction, 0.3);
      myPlainView->pan(direction, 0.3);
      expectSamePicture("panned");
    }
  }
}

TEST_F(OvQMapViewPictureTest, PicturesFollowEveryChangeOfWhatTheyShow)
{
  struct Change
  {
    const char *what;
    std::function<void()> change;
  };
  // Lines that cross the view, so that any of them drawn stale shows.
  for (int i : {10, 20, 30, 40})
  {
    mySubjects.at(i)->setPoints(QPoint(kSide / 2 - 2000, kSide / 2 - 900 + 40 * i),
                                QPoint(kSide / 2 + 2000, kSide / 2 - 800 + 40 * i));
    myLines.at(i)->handleDataChanged();
  }
  OvQMapLine *line = myLines.at(10);
  const std::vector<Change> changes = {
      {"selected", [&] { myMap->selectItem(line, true); }},
      {"unselected", [&] { myMap->clearSelection(true); }},
      {"highlighted", [&] { line->setHighlighted(true); }},
      {"unhighlighted", [&] { line->setHighlighted(false); }},
      {"disabled", [&] { line->setEnabled(false); }},
      {"hidden without a repaint", [&] { myLines.at(20)->setVisible(false); }},
      {"moved by its data",
       [&] {
         mySubjects.at(30)->setPoints(QPoint(kSide / 2 - 2000, kSide / 2 + 300),
                                      QPoint(kSide / 2 + 2000, kSide / 2 - 300));
         myLines.at(30)->handleDataChanged();
       }},
      {"removed", [&] { myMap->removeItem(myLines.at(40)); myLines.at(40) = nullptr; }},
      {"added",
       [&] {
         mySubjects.push_back(std::make_unique<OvQLineData>(QPoint(kSide / 2 - 3000, kSide / 2),
                                                            QPoint(kSide / 2 + 3000, kSide / 2 + 500)));
         auto *added = new OvQMapDataLine(mySubjects.back().get(), nullptr, myMap.get(),
                                          OvQMap::FIRST_SCAN_LINES_LAYER);
         added->show();
       }},
      {"class colour", [&] { OvQMapDataLine::setClassColor(QColor(0, 0, 200)); }},
      {"tile colour", [&] { OvQMapTile::setTileColor(QColor(0, 120, 0)); }},
      {"points marked removed",
       [&] {
         for (OvQMapTile *tile : myTiles)
           if (std::abs(tile->boundingRect().left - kSide / 2) < 3000 &&
               std::abs(tile->boundingRect().top - kSide / 2) < 3000)
             tile->markAllRemoved();
       }},
      {"points back", [&] {
         for (OvQMapTile *tile : myTiles)
           tile->unmarkAllRemoved();
       }},
      {"layer hidden",
       [&] {
         myPictureView->setLayerVisible(OvQMap::FIRST_SCAN_LINES_LAYER, false);
         myPlainView->setLayerVisible(OvQMap::FIRST_SCAN_LINES_LAYER, false);
       }},
      {"layer shown", [&] {
         myPictureView->setLayerVisible(OvQMap::FIRST_SCAN_LINES_LAYER, true);
         myPlainView->setLayerVisible(OvQMap::FIRST_SCAN_LINES_LAYER, true);
       }},
  };
  // The lines alone compare pixel for pixel; the points may sit a pixel
  // apart (see expectSamePicture), so changes of tiles are checked with the
  // points shown and a stale tile differs by hundreds of pixels.
  auto showTiles = [&](bool isShown) {
    myPictureView->setLayerVisible(OvQMap::FIRST_SCAN_POINTS_LAYER, isShown);
    myPlainView->setLayerVisible(OvQMap::FIRST_SCAN_POINTS_LAYER, isShown);
  };
  setZoom(OvQ::DoublePoint{kSide / 2.0, kSide / 2.0}, 0.1);
  int lastTolerance = 10;
  for (const Change &change : changes)
  {
    const bool isTileChange = QByteArray(change.what).contains("tile") ||
                              QByteArray(change.what).contains("points");
    // The outline of a selected or highlighted line is a pen a tenth of a
    // pixel wide here, which lights a row of pixels or not by a rounding.
    const bool hasOutline = QByteArray(change.what) == "selected" ||
                            QByteArray(change.what) == "highlighted";
    const int tolerance = isTileChange ? 900 : hasOutline ? 700 : 10;
    showTiles(isTileChange);
    expectSamePicture("before", isTileChange ? 900 : lastTolerance);
    change.change();
    QApplication::processEvents();
    expectSamePicture(change.what, tolerance);
    lastTolerance = tolerance;
  }
}

TEST_F(OvQMapViewPictureTest, APaintVisitsTheItemsMeetingItsAreaInListOrder)
{
  // Against a walk over every tile and line: the same drawing, and the
  // tiles' statistics count the same tile drawings.
  Lcg random;
  const QTransform transform = myPlainView->screenToWorldMatrix().inverted();
  for (int i = 0; i < 40; ++i)
  {
    const double x = random.below(kSide + 4000) - 2000;
    const double y = random.below(kSide + 4000) - 2000;
    const OvQ::DoubleRect rect{x, y, x + random.below(8000), y + random.below(8000)};
    const int level = 1 + i % 4;
    QImage indexed(300, 200, QImage::Format_RGB32);
    indexed.fill(Qt::white);
    QImage walked = indexed;

    QPainter painter(&indexed);
    painter.setWorldTransform(transform);
    OvQMapTile::startStats();
    myMap->draw(myPlainView.get(), rect, &painter, level);
    const int indexedCount = OvQMapTile::statsTotal();
    painter.end();

    painter.begin(&walked);
    painter.setWorldTransform(transform);
    OvQMapTile::startStats();
    painter.setBrush(OvQMapTile::tileColor());
    painter.setPen(OvQMapTile::tilePen());
    for (OvQMapTile *tile : myTiles)
      if (tile->hitTest(rect, myPlainView.get()))
        tile->paint(myPlainView.get(), rect, &painter, level);
    const int walkedCount = OvQMapTile::statsTotal();
    for (OvQMapLine *line : myLines)
      if (line->isVisible() && line->intersects(rect))
        line->paint(myPlainView.get(), rect, &painter, level);
    painter.end();

    EXPECT_EQ(indexedCount, walkedCount) << i;
    EXPECT_TRUE(indexed == walked) << i;
  }
}
