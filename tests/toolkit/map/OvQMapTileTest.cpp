/*
 * Checks how map tiles store scan points, mark them for removal, draw themselves at a detail
 * level, and split into composites of smaller tiles. A test typically builds a tile from a point
 * list, finishes it so that its box is known, and then queries it or draws it into a small white
 * image whose inked pixels are compared with the expected ones. Composite tests build such a tile
 * first and hand it over as the source to split, then look at the children or walk down to the
 * plain tiles. The tile colour, the drawing counters and the object count are static and shared by
 * the tests, so colour and counters are set afresh before each test and object counts are compared
 * with an earlier reading.
 */
#include "OvQMapTile.h"
#include "OvQMapTileComposite.h"

#include "OvQMapView.h"
#include "QtMessageCapture.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace
{
// Uses EXPECT rather than ASSERT, so one call reports every edge that differs. The order is left,
// top, right, bottom, with right and bottom being the coordinates themselves, not a width and
// height.
void expectRectMapTile(const OvQ::DoubleRect &rect, double left, double top, double right, double bottom)
{
  EXPECT_DOUBLE_EQ(rect.left, left);
  EXPECT_DOUBLE_EQ(rect.top, top);
  EXPECT_DOUBLE_EQ(rect.right, right);
  EXPECT_DOUBLE_EQ(rect.bottom, bottom);
}

/// A finished tile of the points on the map's first scan point layer.
std::unique_ptr<OvQMapTile> makeTile(const QPolygon &points, int resolution = 0,
                                     const OvQ::DoubleRect &cell = OvQ::DoubleRect{0, 0, 1000, 1000})
{
  // The cell does not filter the points: a point far outside it is still stored. Adding with false
  // leaves the bounding box alone, so the finish() below is what fits the box to the points.
  auto tile = std::make_unique<OvQMapTile>(cell, resolution, -70, QStringLiteral("Laser"));
  for (const QPoint &point : points)
    tile->addPoint(point, false);
  tile->finish();
  return tile;
}

/// Every (x, y) of the square from first to last, row by row.
QPolygon squareOfPoints(int first, int last)
{
  // Both ends are included: squareOfPoints(0, 19) gives 20 x 20 = 400 points, and
  // squareOfPoints(0, 20) gives 441. A first above last gives an empty polygon.
  QPolygon points;
  for (int y = first; y <= last; ++y)
    for (int x = first; x <= last; ++x)
      points.append(QPoint(x, y));
  return points;
}

/// Points on a diagonal from (10, 10), 3 units apart.
QPolygon diagonal(int count)
{
  // Four points end at 10 + 3 * 3 = 19. Counted with both ends, the side of their box is 10 units,
  // which is the figure the detail level cases build on.
  QPolygon points;
  for (int i = 0; i < count; ++i)
    points.append(QPoint(10 + 3 * i, 10 + 3 * i));
  return points;
}

/// A white image drawn on with the painter's identity transformation, pen
/// and brush in the tile colour, as the map sets them for a tile layer.
class Canvas
{
public:
  // RGB32 has no transparency, so an untouched pixel compares equal to opaque white. Test points
  // must lie within 0 .. 119 to leave ink; anything beyond the image is clipped by the painter.
  Canvas() : myImage(120, 120, QImage::Format_RGB32) { myImage.fill(Qt::white); }

  // Each call opens a new painter, which starts with the identity transformation, but the image is
  // kept. Ink from several calls on one canvas therefore adds up.
  void draw(OvQMapTile *tile, OvQMapView *view, int detailLevel)
  {
    QPainter painter(&myImage);
    painter.setPen(OvQMapTile::tilePen());
    painter.setBrush(OvQMapTile::tileColor());
    tile->draw(view, OvQ::DoubleRect(), &painter, detailLevel);
    // Read while the painter is still active, right after the tile has drawn, to see whether the
    // tile put back any transformation it set.
    myIsTransformKept = painter.worldTransform().isIdentity();
  }

  // Any colour other than pure white counts as ink. The coordinates must lie inside the image,
  // because QImage::pixel() has no valid result outside it.
  bool isInk(int x, int y) const { return myImage.pixel(x, y) != qRgb(255, 255, 255); }
  // Collects the exact set of inked pixels, so that a comparison catches stray pixels as well as
  // missing ones.
  std::set<std::pair<int, int>> inked() const
  {
    std::set<std::pair<int, int>> result;
    for (int y = 0; y < myImage.height(); ++y)
      for (int x = 0; x < myImage.width(); ++x)
        if (isInk(x, y))
          result.insert({x, y});
    return result;
  }
  bool isTransformKept() const { return myIsTransformKept; }

private:
  QImage myImage;
  // Describes the latest draw() call only; each call overwrites it.
  bool myIsTransformKept = true;
};

// Gives each test a known tile colour, zeroed drawing counters and a view whose zoom it can
// choose. GoogleTest creates a new fixture object per test, but the static tile state outlives it,
// hence the work in SetUp().
class OvQMapTileTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    OvQMapTile::setTileColor(Qt::black);
    OvQMapTile::startStats();
  }
  /// A view (never shown) at the zoom; tiles read only its zoom.
  OvQMapView *viewAt(double zoom)
  {
    // The same view is handed out each time, so a later call also changes the zoom seen through a
    // pointer obtained earlier.
    myView.setZoom(OvQ::DoublePoint(), zoom);
    return &myView;
  }

  OvQMapView myView{nullptr};
};
} // namespace

TEST_F(OvQMapTileTest, NewTileCoversItsCellOnItsLayer)
{
  // The counter covers all tiles alive in the process, so the test compares it with this reading
  // instead of a fixed number. The inner scope destroys the tile before the last check.
  const int before = OvQMapTile::objectCount();
  {
    OvQMapTile tile(OvQ::DoubleRect{-500, 200, 499, 1199}, 25, -68, QStringLiteral("Sonar"));
    EXPECT_EQ(OvQMapTile::objectCount(), before + 1);
    expectRectMapTile(tile.tileRect(), -500, 200, 499, 1199);
    // Until a point widens it or finish() fits it, the bounding box is the whole cell. The
    // smallest extent is nevertheless 0 while there are no points.
    expectRectMapTile(tile.boundingRect(), -500, 200, 499, 1199);
    EXPECT_EQ(tile.layer(), -68);
    EXPECT_EQ(tile.map(), nullptr);
    EXPECT_EQ(tile.scanType(), QStringLiteral("Sonar"));
    EXPECT_EQ(tile.resolution(), 25);
    EXPECT_EQ(tile.pointCount(), 0);
    EXPECT_DOUBLE_EQ(tile.smallestExtent(), 0);
    EXPECT_FALSE(tile.isVisible());
  }
  EXPECT_EQ(OvQMapTile::objectCount(), before);
}

TEST_F(OvQMapTileTest, ResolutionBelowZeroIsStoredAsNone)
{
  struct Case
  {
    int given;
    int stored;
    bool asserts;
  };
  // -1 is accepted quietly and stored as 0, while -2 is also stored as 0 but reports a failed
  // assertion first. Zero and above are kept as given.
  for (const Case &c : {Case{-1, 0, false}, Case{-2, 0, true}, Case{0, 0, false},
                        Case{9, 9, false}, Case{40, 40, false}})
  {
    SCOPED_TRACE(c.given);
    // Must exist before the tile, because the assertion message is issued while the tile is being
    // constructed.
    QtMessageCapture messages;
    OvQMapTile tile(OvQ::DoubleRect{0, 0, 10, 10}, c.given, -70, QStringLiteral("Laser"));
    EXPECT_EQ(tile.resolution(), c.stored);
    EXPECT_EQ(messages.contains(QStringLiteral("ASSERT: \"myResolution >= -1\"")), c.asserts);
  }
}

TEST_F(OvQMapTileTest, AddPointWithRectBoxesThePointsAndWidensFromTheThird)
{
  OvQMapTile tile(OvQ::DoubleRect{0, 0, 1000, 1000}, 0, -70, QStringLiteral("Laser"));
  EXPECT_TRUE(tile.addPoint(QPoint(100, 50), true));
  expectRectMapTile(tile.boundingRect(), 100, 50, 100, 50);
  // Extents count both end coordinates, so a single point is 1 unit wide, not 0.
  EXPECT_DOUBLE_EQ(tile.smallestExtent(), 1);
  EXPECT_TRUE(tile.addPoint(QPoint(40, 90), true));
  expectRectMapTile(tile.boundingRect(), 40, 50, 100, 90);
  EXPECT_TRUE(tile.addPoint(QPoint(60, 300), true));
  expectRectMapTile(tile.boundingRect(), 40, 50, 100, 300);
  // The box is now 40 .. 100 by 50 .. 300. Its sides are 100 - 40 + 1 = 61 and 300 - 50 + 1 = 251
  // units, and the smaller one is reported.
  EXPECT_DOUBLE_EQ(tile.smallestExtent(), 61);
  EXPECT_EQ(tile.pointCount(), 3);
  EXPECT_EQ(tile.points(), QPolygon({QPoint(100, 50), QPoint(40, 90), QPoint(60, 300)}));
}

TEST_F(OvQMapTileTest, AddPointWithoutRectLeavesTheBoxToFinish)
{
  OvQMapTile tile(OvQ::DoubleRect{0, 0, 1000, 1000}, 0, -70, QStringLiteral("Laser"));
  tile.addPoint(QPoint(100, 50), false);
  tile.addPoint(QPoint(300, 80), false);
  // Two points are already stored, yet the box is still the cell. Code that adds points this way
  // has to call finish() before it relies on the box.
  expectRectMapTile(tile.boundingRect(), 0, 0, 1000, 1000);
  tile.finish();
  expectRectMapTile(tile.boundingRect(), 100, 50, 300, 80);
  // The fitted box is 201 units wide and 80 - 50 + 1 = 31 units high.
  EXPECT_DOUBLE_EQ(tile.smallestExtent(), 31);
}

TEST_F(OvQMapTileTest, ResetTileDrawsNothingAndStartsAfreshWithItsNextPoint)
{
  std::unique_ptr<OvQMapTile> tile = makeTile(diagonal(8));
  tile->reset();
  expectRectMapTile(tile->boundingRect(), 0, 0, 0, 0);

  Canvas canvas;
  canvas.draw(tile.get(), viewAt(1), 1);
  EXPECT_TRUE(canvas.inked().empty());
  // A tile without points leaves draw() before it is counted, unlike a tile with points whose
  // level draws nothing.
  EXPECT_EQ(OvQMapTile::statsTotal(), 0);

  // Adding with true updates the box at once, so the tile can be drawn again without another
  // finish(). The box must restart from this point instead of stretching from the zeroed one.
  tile->addPoint(QPoint(70, 20), true);
  EXPECT_EQ(tile->points(), QPolygon({QPoint(70, 20)}));
  canvas.draw(tile.get(), viewAt(1), 1);
  EXPECT_EQ(canvas.inked(), (std::set<std::pair<int, int>>{{70, 20}}));
}

TEST_F(OvQMapTileTest, SplittableOnlyWhenBothSidesExceedTwoUnits)
{
  struct Case
  {
    QPolygon points;
    bool splittable;
  };
  // Sides count both ends. Points 0 and 2 span 3 units, which is enough; points 0 and 1 span 2
  // units and rule out a split however long the other side is.
  const std::vector<Case> cases = {
      {QPolygon({QPoint(0, 0), QPoint(2, 2)}), true},
      {QPolygon({QPoint(0, 0), QPoint(1, 5)}), false},
      {QPolygon({QPoint(0, 0), QPoint(5, 1)}), false},
      {QPolygon({QPoint(3, 3)}), false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.points.size());
    EXPECT_EQ(makeTile(c.points)->isSplittable(), c.splittable);
  }
}

TEST_F(OvQMapTileTest, PointsInRectTakeEdgesAndRemovedPointsOnRequest)
{
  std::unique_ptr<OvQMapTile> tile =
      makeTile(QPolygon({QPoint(10, 10), QPoint(20, 20), QPoint(30, 30), QPoint(40, 40)}));
  // An ASSERT, since the queries below mean something only if (30, 30) really moved to the removed
  // list.
  ASSERT_EQ(tile->markRemoved(QPolygon({QPoint(30, 30)})), 1);

  const OvQ::DoubleRect rect = OvQ::DoubleRect{20, 20, 30, 30};
  // The points lie exactly on the corners of the rectangle, so both edges count as inside. With
  // true the marked point is left out; with false it is found as well, after the unmarked ones.
  EXPECT_EQ(tile->pointsInRect(rect, true), QPolygon({QPoint(20, 20)}));
  EXPECT_EQ(tile->pointsInRect(rect, false), QPolygon({QPoint(20, 20), QPoint(30, 30)}));
  EXPECT_TRUE(tile->pointsInRect(OvQ::DoubleRect{100, 100, 200, 200}, false).isEmpty());
}

TEST_F(OvQMapTileTest, PointsOnTheOriginAreHitAndFoundLikeAnyOthers)
{
  // Their box is all zero, as is the box of a tile that holds nothing.
  struct Case
  {
    // Labels the failing row in the trace.
    const char *name;
    QPolygon points;
    // Applied to the finished tile before the checks; a null function leaves the tile as built.
    std::function<void(OvQMapTile *)> change;
    bool isHit;
    // Counts expected from pointsInRect(), first without and then with the points marked for
    // removal. They differ for a tile whose point is marked but not yet cleared, and such a tile
    // still counts as hit.
    int foundMain;
    int foundAll;
  };
  const OvQ::DoubleRect aroundOrigin{-5, -5, 5, 5};
  const Case cases[] = {
    {"one point on the origin", QPolygon({QPoint(0, 0)}), nullptr, true, 1, 1},
    {"two readings on the origin", QPolygon({QPoint(0, 0), QPoint(0, 0)}), nullptr, true, 2, 2},
    {"one point beside the origin", QPolygon({QPoint(1, 1)}), nullptr, true, 1, 1},
    {"the origin's point marked for removal", QPolygon({QPoint(0, 0)}),
     [](OvQMapTile *tile) { tile->markAllRemoved(); }, true, 0, 1},
    {"the origin's point removed for good", QPolygon({QPoint(0, 0)}),
     [](OvQMapTile *tile) {
       // clearRemoved() drops what is on the removed list, so the point has to be marked first to
       // be gone for good.
       tile->markAllRemoved();
       tile->clearRemoved();
     },
     false, 0, 0},
    {"reset", QPolygon({QPoint(0, 0)}), [](OvQMapTile *tile) { tile->reset(); }, false, 0, 0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    std::unique_ptr<OvQMapTile> tile = makeTile(c.points);
    if (c.change)
      c.change(tile.get());
    EXPECT_EQ(tile->hitTest(aroundOrigin, viewAt(0.1)), c.isHit);
    EXPECT_EQ(tile->intersects(aroundOrigin), c.isHit);
    // Guards against a zero box being treated as a match for everything: a rectangle away from the
    // origin must miss in every case.
    EXPECT_FALSE(tile->intersects(OvQ::DoubleRect{10, 10, 20, 20}));
    EXPECT_EQ(tile->pointsInRect(aroundOrigin, true).size(), c.foundMain);
    EXPECT_EQ(tile->pointsInRect(aroundOrigin, false).size(), c.foundAll);
  }

  // A composite's child alone on the origin is found; reset children, whose
  // boxes are all zero as well, hold nothing to find.
  QPolygon crowd = squareOfPoints(10, 19);
  // The extra point stretches the box to 0 .. 19 on both axes, so the cells are 10 units wide. The
  // origin falls in cell (0, 0) and the 100 crowd points in cell (1, 1); the two empty cells get
  // no child, which leaves two.
  crowd.prepend(QPoint(0, 0));
  std::unique_ptr<OvQMapTile> source = makeTile(crowd);
  OvQMapTileComposite composite(source.get(), 3, 3, 100);
  composite.finish();
  ASSERT_EQ(composite.children().size(), 2);
  EXPECT_EQ(composite.pointsInRect(aroundOrigin, false), QPolygon({QPoint(0, 0)}));
  EXPECT_EQ(composite.pointsInRect(OvQ::DoubleRect{-5, -5, 10, 10}, false),
            QPolygon({QPoint(0, 0), QPoint(10, 10)}));
  // The children stay in the composite after a reset but hold no points. Their zero boxes touch
  // both rectangles, so the emptiness has to be decided by the points and not by the box.
  composite.reset();
  EXPECT_TRUE(composite.pointsInRect(aroundOrigin, false).isEmpty());
  EXPECT_TRUE(composite.pointsInRect(OvQ::DoubleRect{-5, -5, 10, 10}, false).isEmpty());
}

TEST_F(OvQMapTileTest, MarkedPointsMoveBetweenTheListsAndLeaveWhenCleared)
{
  std::unique_ptr<OvQMapTile> tile =
      makeTile(QPolygon({QPoint(10, 10), QPoint(20, 20), QPoint(30, 30), QPoint(40, 40)}));

  // Outside the tile's box, or not among its points: nothing moves.
  EXPECT_EQ(tile->markRemoved(QPolygon({QPoint(50, 50), QPoint(5, 5)})), 0);
  EXPECT_EQ(tile->markRemoved(QPolygon({QPoint(15, 15)})), 0);
  EXPECT_EQ(tile->pointCount(), 4);

  // The result counts the points that moved; (50, 50) is not in the tile and is passed over. The
  // removed list follows the order of the request, not the order in the tile.
  EXPECT_EQ(tile->markRemoved(QPolygon({QPoint(40, 40), QPoint(20, 20), QPoint(50, 50)})), 2);
  EXPECT_EQ(tile->points(), QPolygon({QPoint(10, 10), QPoint(30, 30)}));
  EXPECT_EQ(tile->removedPoints(), QPolygon({QPoint(40, 40), QPoint(20, 20)}));
  // Marking does not shrink the box: the points may come back.
  expectRectMapTile(tile->boundingRect(), 10, 10, 40, 40);

  EXPECT_EQ(tile->unmarkRemoved(QPolygon({QPoint(20, 20)})), 1);
  // A point that comes back is appended, so marking and unmarking can change the order of the
  // list.
  EXPECT_EQ(tile->points(), QPolygon({QPoint(10, 10), QPoint(30, 30), QPoint(20, 20)}));
  EXPECT_EQ(tile->removedPoints(), QPolygon({QPoint(40, 40)}));

  tile->unmarkAllRemoved();
  EXPECT_EQ(tile->pointCount(), 4);
  EXPECT_TRUE(tile->removedPoints().isEmpty());

  tile->markRemoved(QPolygon({QPoint(40, 40)}));
  // Clearing is final and refits the box: without (40, 40) it ends at 30, whereas marking alone
  // had left it at 40.
  tile->clearRemoved();
  EXPECT_TRUE(tile->removedPoints().isEmpty());
  EXPECT_EQ(tile->pointCount(), 3);
  expectRectMapTile(tile->boundingRect(), 10, 10, 30, 30);
}

TEST_F(OvQMapTileTest, AllPointsMarkedAndCommittedLeaveAnEmptyTile)
{
  std::unique_ptr<OvQMapTile> tile = makeTile(diagonal(5));
  tile->markAllRemoved();
  EXPECT_EQ(tile->pointCount(), 0);
  EXPECT_EQ(tile->removedPoints(), diagonal(5));
  // Leaves one point in the tile and four on the removed list, so the next markAllRemoved() has to
  // add to a list that is not empty.
  EXPECT_EQ(tile->unmarkRemoved(QPolygon({QPoint(10, 10)})), 1);
  tile->markAllRemoved();
  tile->clearRemoved();
  EXPECT_EQ(tile->pointCount(), 0);
  EXPECT_TRUE(tile->removedPoints().isEmpty());
  EXPECT_EQ(tile->markRemoved(QPolygon({QPoint(10, 10)})), 0);

  Canvas canvas;
  // Levels 1 to 4 are the ones that can draw something, so each is tried on the tile without
  // points.
  for (int level = 1; level <= 4; ++level)
    canvas.draw(tile.get(), viewAt(1), level);
  EXPECT_TRUE(canvas.inked().empty());
}

namespace
{
// What a draw is expected to leave on the canvas. Nothing still means that the tile was counted in
// the total, just not as a rectangle or as points.
enum class Drawn
{
  Nothing,
  Rect,
  Points
};

struct LevelCase
{
  const char *what;
  int pointCount; // on a diagonal, 3 units apart
  double zoom;
  int level;
  Drawn drawn;
};
} // namespace

// At level 3 a tile of more than three points becomes a rectangle once its smaller side is at most
// one pixel: four points are 10 units, so 10 * 0.1 = 1 gives a rectangle and 10 * 0.11 = 1.1 gives
// points. At level 4 the limit is two pixels: five points are 13 units, so 13 * 0.15 = 1.95 gives
// a rectangle. Above that limit five points are skipped (13 * 0.2 = 2.6) and six are drawn (16 *
// 0.2 = 3.2).
TEST_F(OvQMapTileTest, DetailLevelChoosesPointsRectangleOrNothing)
{
  // The smaller side of a diagonal of n points is 3n - 2 units; the zoom
  // turns it into pixels.
  const std::vector<LevelCase> cases = {
      {"level 1 always points", 4, 0.01, 1, Drawn::Points},
      {"level 2 always points", 4, 0.01, 2, Drawn::Points},
      {"level 0 as level 1", 4, 0.01, 0, Drawn::Points},
      {"level 3, 3 points however small", 3, 0.0001, 3, Drawn::Points},
      {"level 3, 4 points, one pixel", 4, 0.1, 3, Drawn::Rect},
      {"level 3, 4 points, above one pixel", 4, 0.11, 3, Drawn::Points},
      {"level 4, 4 points, two pixels", 4, 0.2, 4, Drawn::Rect},
      {"level 4, 5 points, under two pixels", 5, 0.15, 4, Drawn::Rect},
      {"level 4, 3 points, small", 3, 0.0001, 4, Drawn::Nothing},
      {"level 4, 5 points above two pixels", 5, 0.2, 4, Drawn::Nothing},
      {"level 4, 6 points above two pixels", 6, 0.2, 4, Drawn::Points},
      {"level 5", 6, 0.2, 5, Drawn::Nothing},
      {"level -1", 6, 0.2, -1, Drawn::Nothing},
  };
  for (const LevelCase &c : cases)
  {
    SCOPED_TRACE(c.what);
    // The counters run on between draws, so they are restarted for each case to make the expected
    // total 1.
    OvQMapTile::startStats();
    const QPolygon points = diagonal(c.pointCount);
    std::unique_ptr<OvQMapTile> tile = makeTile(points);
    Canvas canvas;
    // The zoom steers only the choice of drawing. The painter keeps its identity transformation,
    // so a unit is one pixel on the canvas whatever the zoom.
    canvas.draw(tile.get(), viewAt(c.zoom), c.level);

    EXPECT_EQ(OvQMapTile::statsTotal(), 1);
    EXPECT_EQ(OvQMapTile::statsRectCount(), c.drawn == Drawn::Rect ? 1 : 0);
    EXPECT_EQ(OvQMapTile::statsPointsCount(), c.drawn == Drawn::Points ? 1 : 0);

    std::set<std::pair<int, int>> expected;
    if (c.drawn == Drawn::Points)
      for (const QPoint &point : points)
        expected.insert({point.x(), point.y()});
    if (c.drawn == Drawn::Rect)
    {
      // The box of the points, filled, not one pixel more.
      const int last = 10 + 3 * (c.pointCount - 1);
      // Both ends are included: four points give 10 .. 19, a block of 10 x 10 pixels.
      for (int y = 10; y <= last; ++y)
        for (int x = 10; x <= last; ++x)
          expected.insert({x, y});
    }
    EXPECT_EQ(canvas.inked(), expected);
  }
}

TEST_F(OvQMapTileTest, CoarseScansFillTheirResolutionCellAtCloseRange)
{
  struct Case
  {
    int resolution;
    int level;
    std::set<std::pair<int, int>> inked;
  };
  // From resolution 10 on, a point is repeated at half the resolution, in whole units: 10 / 2 and
  // 11 / 2 both give an offset of 5. Levels 0 and 1 draw all four combinations of the offset,
  // level 2 only the diagonal pair, and level 3 the point alone. Resolution 9 lies just below the
  // limit and is not repeated.
  const std::vector<Case> cases = {
      {10, 1, {{50, 50}, {55, 50}, {50, 55}, {55, 55}}},
      {11, 0, {{50, 50}, {55, 50}, {50, 55}, {55, 55}}},
      {10, 2, {{50, 50}, {55, 55}}},
      {9, 1, {{50, 50}}},
      {9, 2, {{50, 50}}},
      {40, 3, {{50, 50}}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << "resolution " << c.resolution << " level " << c.level);
    std::unique_ptr<OvQMapTile> tile = makeTile(QPolygon({QPoint(50, 50)}), c.resolution);
    Canvas canvas;
    canvas.draw(tile.get(), viewAt(1), c.level);
    EXPECT_EQ(canvas.inked(), c.inked);
    // A transformation left on the painter would shift whatever is drawn with it next, so drawing
    // the repeated points must not leave a trace.
    EXPECT_TRUE(canvas.isTransformKept());
  }
}

TEST_F(OvQMapTileTest, StatisticsAreReportedOnlyWhenEnabledAndAboveFiveHundred)
{
  // At zoom 0.01 and level 3 the two tiles land in different counters: four points are 10 * 0.01 =
  // 0.1 pixels and become a rectangle, while three points are drawn as points at any size.
  std::unique_ptr<OvQMapTile> rectTile = makeTile(diagonal(4));
  std::unique_ptr<OvQMapTile> pointsTile = makeTile(diagonal(3));
  OvQMapView *view = viewAt(0.01);
  QImage image(10, 10, QImage::Format_RGB32);
  // Declared after the image so that it is destroyed first; a painter must not outlive the device
  // it paints on.
  QPainter painter(&image);

  struct Case
  {
    bool enable;
    int rects;
    int points;
    const char *report; // null for none
  };
  // The rows depend on their order, because the enabled state carries over from one to the next.
  // The third row enables the report but stops at exactly 500 drawings, which is not enough. The
  // fourth uses that pending report with 501: 300 / 501 is 59.88% and 201 / 501 is 40.12%. The
  // fifth then finds it switched off.
  const std::vector<Case> cases = {
      {true, 600, 0, "OvQMapTile::endStats(): total: 600, rect: 100.000000%, points: 0.000000%"},
      {false, 600, 0, nullptr},
      {true, 300, 200, nullptr},
      // Still enabled: a small paint does not use up the report.
      {false, 300, 201, "OvQMapTile::endStats(): total: 501, rect: 59.880240%, points: 40.119760%"},
      {false, 600, 0, nullptr},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.rects + c.points);
    QtMessageCapture messages;
    // Zeroes the counters but leaves the enabled state alone; the fourth row reports only because
    // of that.
    OvQMapTile::startStats();
    if (c.enable)
      OvQMapTile::enableStats();
    for (int i = 0; i < c.rects; ++i)
      rectTile->draw(view, OvQ::DoubleRect(), &painter, 3);
    for (int i = 0; i < c.points; ++i)
      pointsTile->draw(view, OvQ::DoubleRect(), &painter, 3);
    EXPECT_EQ(OvQMapTile::statsTotal(), c.rects + c.points);
    EXPECT_EQ(OvQMapTile::statsRectCount(), c.rects);
    EXPECT_EQ(OvQMapTile::statsPointsCount(), c.points);
    OvQMapTile::endStats();
    // Compares the whole list of debug messages, so a second report or any other debug output
    // would fail the test too.
    if (c.report != nullptr)
      EXPECT_EQ(messages.messages(QtDebugMsg), QStringList({QString::fromLatin1(c.report)}));
    else
      EXPECT_FALSE(messages.contains(QStringLiteral("endStats")));
  }

  // The report is switched off by the call that wrote it.
  QtMessageCapture messages;
  // One capture spans both rounds, so the count must stay at 1 after the second round, which draws
  // just as much but does not enable the report again.
  OvQMapTile::startStats();
  OvQMapTile::enableStats();
  for (int i = 0; i < 600; ++i)
    rectTile->draw(view, OvQ::DoubleRect(), &painter, 3);
  OvQMapTile::endStats();
  EXPECT_EQ(messages.count(QStringLiteral("endStats")), 1);
  OvQMapTile::startStats();
  for (int i = 0; i < 600; ++i)
    rectTile->draw(view, OvQ::DoubleRect(), &painter, 3);
  OvQMapTile::endStats();
  EXPECT_EQ(messages.count(QStringLiteral("endStats")), 1);
}

TEST_F(OvQMapTileTest, ObjectCountIsLogged)
{
  QtMessageCapture messages;
  OvQMapTile tile(OvQ::DoubleRect{0, 0, 10, 10}, 0, -70, QStringLiteral("Laser"));
  // The tile above is still alive here, so the count logged and the count read for the comparison
  // include it.
  OvQMapTile::printObjectCount();
  EXPECT_TRUE(messages.contains(
      QStringLiteral("OvQMapTile current object count = %1").arg(OvQMapTile::objectCount())));
}

TEST_F(OvQMapTileTest, TileColourIsShared)
{
  EXPECT_EQ(OvQMapTile::tileColor(), QColor(Qt::black));
  OvQMapTile::setTileColor(QColor(10, 20, 30));
  EXPECT_EQ(OvQMapTile::tileColor(), QColor(10, 20, 30));
  // The points' pen: one screen pixel of the colour, whatever the zoom.
  EXPECT_EQ(OvQMapTile::tilePen().color(), QColor(10, 20, 30));
  EXPECT_EQ(OvQMapTile::tilePen().width(), 1);
  EXPECT_TRUE(OvQMapTile::tilePen().isCosmetic());
  // The colour is static and would otherwise outlast this test.
  OvQMapTile::setTileColor(Qt::black);
}

// ---- composites -------------------------------------------------------------

namespace
{
/// The points of every plain tile under the composite, in child order.
QPolygon leafPoints(OvQMapTile *tile)
{
  // Goes down to the plain tiles because a composite's own points() returns the source's list
  // whatever is marked. A plain tile lists only its unmarked points, so the result shows what the
  // children really hold at the moment.
  auto *composite = dynamic_cast<OvQMapTileComposite *>(tile);
  if (composite == nullptr)
    return tile->points();
  QPolygon points;
  for (OvQMapTile *child : composite->children())
    points += leafPoints(child);
  return points;
}

// Number of composite levels from the tile down: 0 for a plain tile, 1 for a composite of plain
// tiles only, and one more for each further level.
int depthOf(OvQMapTile *tile)
{
  auto *composite = dynamic_cast<OvQMapTileComposite *>(tile);
  if (composite == nullptr)
    return 0;
  int deepest = 0;
  for (OvQMapTile *child : composite->children())
    deepest = std::max(deepest, depthOf(child));
  return deepest + 1;
}

// Drops the order, which splitting changes, but keeps duplicates, so a point that is lost or
// handed to two children is noticed.
std::multiset<std::pair<int, int>> asSet(const QPolygon &points)
{
  std::multiset<std::pair<int, int>> result;
  for (const QPoint &point : points)
    result.insert({point.x(), point.y()});
  return result;
}
} // namespace

TEST_F(OvQMapTileTest, CompositeSplitsItsPointsOverHalfCells)
{
  // 20 x 20 points: cells of 10 units, so four children of 100 points each.
  std::unique_ptr<OvQMapTile> source =
      makeTile(squareOfPoints(0, 19), 30, OvQ::DoubleRect{-100, -100, 99, 99});
  OvQMapTileComposite composite(source.get(), 3, 3, 100);
  composite.finish();

  EXPECT_EQ(composite.pointCount(), 400);
  EXPECT_EQ(composite.points(), source->points());
  expectRectMapTile(composite.tileRect(), -100, -100, 99, 99);
  expectRectMapTile(composite.boundingRect(), 0, 0, 19, 19);
  EXPECT_EQ(composite.resolution(), 30);
  EXPECT_EQ(composite.layer(), -70);
  EXPECT_EQ(composite.scanType(), QStringLiteral("Laser"));

  // Must hold before the loop indexes the children. The 20 units halve evenly into two cells of
  // 10, so no third column or row is needed.
  ASSERT_EQ(composite.children().size(), 4);
  // Column by column: (0, 0), (0, 1), (1, 0), (1, 1).
  const double cells[4][2] = {{0, 0}, {0, 10}, {10, 0}, {10, 10}};
  for (int i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    OvQMapTile *child = composite.children().at(i);
    // Exactly 100 points do not exceed the threshold of 100, so the child stays a plain tile.
    EXPECT_EQ(dynamic_cast<OvQMapTileComposite *>(child), nullptr);
    EXPECT_EQ(child->pointCount(), 100);
    // The cell's far edge is the near edge of the next cell, 10 units on, while the points of the
    // child end one unit before it, at 9.
    expectRectMapTile(child->tileRect(), cells[i][0], cells[i][1], cells[i][0] + 10, cells[i][1] + 10);
    expectRectMapTile(child->boundingRect(), cells[i][0], cells[i][1], cells[i][0] + 9, cells[i][1] + 9);
    EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(child->layer(), -70);
    EXPECT_EQ(child->resolution(), 30);
    EXPECT_EQ(child->scanType(), QStringLiteral("Laser"));
  }
  EXPECT_EQ(asSet(leafPoints(&composite)), asSet(source->points()));
}

TEST_F(OvQMapTileTest, CrowdedChildrenBecomeCompositesOfTheirOwn)
{
  std::unique_ptr<OvQMapTile> source = makeTile(squareOfPoints(0, 19));
  struct Case
  {
    int threshold;
    int depth;
  };
  // The first split gives children of 100 points, which 100 allows and 99 does not. The second
  // gives cells of 5 units with 25 points, which exceed 20, so a third follows. Its cells are at
  // most 2 units wide and can no longer be split, which is why even a threshold of 0 stops at
  // depth 3.
  for (const Case &c : {Case{100, 1}, Case{99, 2}, Case{20, 3}, Case{0, 3}})
  {
    SCOPED_TRACE(c.threshold);
    // Read while the source is alive, so it stands on both sides of the comparison and only the
    // composite's own tiles are measured.
    const int before = OvQMapTile::objectCount();
    {
      OvQMapTileComposite composite(source.get(), 3, 3, c.threshold);
      composite.finish();
      EXPECT_EQ(depthOf(&composite), c.depth);
      EXPECT_EQ(asSet(leafPoints(&composite)), asSet(source->points()));
    }
    // Children are owned by their composite.
    EXPECT_EQ(OvQMapTile::objectCount(), before);
  }
}

TEST_F(OvQMapTileTest, PointsOnTheFarEdgesFallInABorderColumnAndRow)
{
  // 21 units wide: cells of 10, and x = 20 and y = 20 in a third column
  // and row.
  std::unique_ptr<OvQMapTile> source = makeTile(squareOfPoints(0, 20));
  // The split takes place in the constructor, so the children can be examined without finish().
  // The threshold lies above the 441 points, which keeps every child plain.
  OvQMapTileComposite composite(source.get(), 3, 3, 1000);
  // Three columns of three rows, stored column by column, so a child's index is 3 * column + row.
  ASSERT_EQ(composite.children().size(), 9);
  EXPECT_EQ(composite.children().at(2)->pointCount(), 10); // column 0, row 2: y = 20
  EXPECT_EQ(composite.children().at(6)->pointCount(), 10); // column 2, row 0: x = 20
  EXPECT_EQ(composite.children().at(8)->pointCount(), 1);  // the corner (20, 20)
  // A border cell has the full size of 10 units even though only the points at 20 can fall into
  // it.
  expectRectMapTile(composite.children().at(8)->tileRect(), 20, 20, 30, 30);
}

TEST_F(OvQMapTileTest, NarrowSourceGetsOneColumn)
{
  QPolygon points;
  for (int y = 0; y < 30; ++y)
    points.append(QPoint(7, y));
  std::unique_ptr<OvQMapTile> source = makeTile(points);
  OvQMapTileComposite composite(source.get(), 3, 3, 100);
  // One column the source's width (1) wide, rows of 15 units.
  ASSERT_EQ(composite.children().size(), 2);
  // The points run over x = 7 and y = 0 .. 29, so the box is 1 unit by 30. A width of 1 cannot be
  // halved; the height gives rows 0 .. 15 and 15 .. 30.
  expectRectMapTile(composite.children().at(0)->tileRect(), 7, 0, 8, 15);
  EXPECT_EQ(composite.children().at(0)->pointCount(), 15);
  EXPECT_EQ(composite.children().at(1)->pointCount(), 15);
}

TEST_F(OvQMapTileTest, PointsSpreadBeyondTheIntRangeAreSplitWithoutOverflow)
{
  // A map file may hold points this far apart: the source is wider than an
  // int, so its grid covers the first int-range's worth of it.
  QPolygon points = squareOfPoints(0, 19);
  points.append(QPoint(-2000000000, -2000000000));
  points.append(QPoint(2000000000, 2000000000));
  std::unique_ptr<OvQMapTile> source = makeTile(points);
  // The box is 4,000,000,001 units wide, above the int limit of 2,147,483,647. The grid starts at
  // -2,000,000,000 and ends before the point at the far corner is reached.
  OvQMapTileComposite composite(source.get(), 3, 3, 100);
  composite.finish();
  const std::multiset<std::pair<int, int>> leaves = asSet(leafPoints(&composite));
  EXPECT_EQ(leaves.count({-2000000000, -2000000000}), 1u);
  EXPECT_EQ(leaves.count({0, 0}), 1u);
  EXPECT_EQ(leaves.count({2000000000, 2000000000}), 0u);
  // Of the 402 points, the 400 of the square and the near corner are taken, and the far corner
  // falls outside the grid.
  EXPECT_EQ(leaves.size(), 401u);
}

TEST_F(OvQMapTileTest, CompositeDrawsOneRectangleOnlyForFourChildrenWhenSmallAndUnmarked)
{
  // Children of four and three cells; counted drawings tell children apart
  // from the composite's own rectangle, which is not counted.
  std::unique_ptr<OvQMapTile> fourSource = makeTile(squareOfPoints(10, 29)); // 20 units
  QPolygon threePoints = squareOfPoints(10, 29);
  // Cuts the quarter from (20, 20) on out of the square. The box stays 10 .. 29 on both axes, so
  // both sources are 20 units wide and differ in the number of filled cells.
  threePoints.erase(std::remove_if(threePoints.begin(), threePoints.end(),
                                   [](const QPoint &p) { return p.x() >= 20 && p.y() >= 20; }),
                    threePoints.end());
  std::unique_ptr<OvQMapTile> threeSource = makeTile(threePoints);

  struct Case
  {
    const char *what;
    OvQMapTile *source;
    double zoom;
    int level;
    bool marked;
    int childDrawings; // -1: the composite's rectangle
  };
  // Twenty units are 2 pixels at zoom 0.1, the largest size drawn as one rectangle, and 2.2 pixels
  // at 0.11. Level 3 also demands all four children, since a rectangle over three would ink the
  // empty quarter; level 4 accepts that. A point marked for removal sends the drawing to the
  // children again.
  const std::vector<Case> cases = {
      {"level 1 draws children", fourSource.get(), 0.1, 1, false, 4},
      {"level 2 draws children", fourSource.get(), 0.1, 2, false, 4},
      {"level 3, three children", threeSource.get(), 0.001, 3, false, 3},
      {"level 3, four children, two pixels", fourSource.get(), 0.1, 3, false, -1},
      {"level 4, four children, two pixels", fourSource.get(), 0.1, 4, false, -1},
      {"level 4, three children, two pixels", threeSource.get(), 0.1, 4, false, -1},
      {"level 3, above two pixels", fourSource.get(), 0.11, 3, false, 4},
      {"level 3, marked points", fourSource.get(), 0.001, 3, true, 4},
      {"level 5", fourSource.get(), 0.001, 5, false, 0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // The high threshold keeps the children plain, so each drawn child adds exactly one to the
    // total.
    OvQMapTileComposite composite(c.source, 3, 3, 1000);
    composite.finish();
    if (c.marked)
    {
      ASSERT_EQ(composite.markRemoved(QPolygon({QPoint(10, 10)})), 1);
    }
    // Restarted after the setup, so that only the draw below is counted.
    OvQMapTile::startStats();
    Canvas canvas;
    canvas.draw(&composite, viewAt(c.zoom), c.level);
    if (c.childDrawings >= 0)
    {
      EXPECT_EQ(OvQMapTile::statsTotal(), c.childDrawings);
    }
    else
    {
      EXPECT_EQ(OvQMapTile::statsTotal(), 0);
      // One rectangle over the whole box, corners included.
      EXPECT_TRUE(canvas.isInk(10, 10));
      EXPECT_TRUE(canvas.isInk(29, 29));
      EXPECT_TRUE(canvas.isInk(29, 10));
      // The box ends at 29, so the pixel diagonally beyond its corner must stay white.
      EXPECT_FALSE(canvas.isInk(30, 30));
    }
  }
}

TEST_F(OvQMapTileTest, CompositeMarksThroughItsChildren)
{
  std::unique_ptr<OvQMapTile> source = makeTile(squareOfPoints(0, 19));
  OvQMapTileComposite composite(source.get(), 3, 3, 100);
  composite.finish();
  EXPECT_TRUE(composite.removedPoints().isEmpty());

  // One point in each of two children, one outside every child.
  const QPolygon marked({QPoint(2, 3), QPoint(15, 15), QPoint(40, 40)});
  // The composite passes the request on and adds up what its children report; (40, 40) lies in
  // none of them.
  EXPECT_EQ(composite.markRemoved(marked), 2);
  // The removed points are gathered child by child: (2, 3) is in the first child and (15, 15) in
  // the last.
  EXPECT_EQ(composite.removedPoints(), QPolygon({QPoint(2, 3), QPoint(15, 15)}));
  EXPECT_EQ(composite.pointCount(), 400); // the count of the source
  EXPECT_EQ(leafPoints(&composite).size(), 398);

  EXPECT_EQ(composite.unmarkRemoved(QPolygon({QPoint(15, 15)})), 1);
  EXPECT_EQ(composite.removedPoints(), QPolygon({QPoint(2, 3)}));

  composite.unmarkAllRemoved();
  EXPECT_TRUE(composite.removedPoints().isEmpty());
  EXPECT_EQ(leafPoints(&composite).size(), 400);

  composite.markAllRemoved();
  EXPECT_EQ(composite.removedPoints().size(), 400);
  EXPECT_EQ(leafPoints(&composite).size(), 0);
  composite.clearRemoved();
  EXPECT_TRUE(composite.removedPoints().isEmpty());
  // Committing empties the children but does not delete them from the composite.
  for (OvQMapTile *child : composite.children())
    EXPECT_EQ(child->pointCount(), 0);
}

TEST_F(OvQMapTileTest, CompositePointsStayTheSourceListInItsOrderWhateverIsMarked)
{
  // Rows from the top down, every other one from the right, so that the
  // children's points interleave in the source; a threshold that nests a
  // second level; and one point outside the grid (an unfinished source's
  // bounding rect is its cell), which no child takes.
  auto source =
      std::make_unique<OvQMapTile>(OvQ::DoubleRect{0, 0, 19, 19}, 0, -70, QStringLiteral("Laser"));
  QPolygon points;
  for (int y = 19; y >= 0; --y)
    for (int x = 0; x < 20; ++x)
      points.append(QPoint(y % 2 == 0 ? 19 - x : x, y));
  // Placed in the middle of the list, so that a list put together from the children would show
  // both a missing point and a different order.
  points.insert(137, QPoint(500, 500));
  for (const QPoint &point : std::as_const(points))
    source->addPoint(point, false);
  // The first split leaves 100 points per child, above 30, and the second leaves 25, so the
  // composite is two levels deep.
  OvQMapTileComposite composite(source.get(), 3, 3, 30);
  composite.finish();
  ASSERT_EQ(depthOf(&composite), 2);
  EXPECT_EQ(composite.pointCount(), 401);
  // The leaves hold 400 points against the composite's count of 401: the point at (500, 500) is in
  // the source's list but in no child.
  EXPECT_EQ(asSet(leafPoints(&composite)).size(), 400u);
  EXPECT_EQ(composite.points(), points);

  struct Step
  {
    const char *name;
    std::function<void()> change;
  };
  // The steps run one after another on the same composite, each starting from what the last one
  // left. By the end the children are empty, and the list and count must still be those of the
  // source.
  const Step steps[] = {
      {"mark", [&] { composite.markRemoved(QPolygon({QPoint(3, 4), QPoint(15, 15)})); }},
      {"unmark", [&] { composite.unmarkRemoved(QPolygon({QPoint(15, 15)})); }},
      {"unmark all", [&] { composite.unmarkAllRemoved(); }},
      {"mark all", [&] { composite.markAllRemoved(); }},
      {"commit", [&] { composite.clearRemoved(); }},
      {"reset", [&] { composite.reset(); }},
  };
  for (const Step &step : steps)
  {
    SCOPED_TRACE(step.name);
    step.change();
    EXPECT_EQ(composite.points(), points);
    EXPECT_EQ(composite.pointCount(), 401);
  }
}

TEST_F(OvQMapTileTest, CompositePointsInRectTakeWholeChildrenAndPartsOfOthers)
{
  std::unique_ptr<OvQMapTile> source = makeTile(squareOfPoints(0, 19));
  OvQMapTileComposite composite(source.get(), 3, 3, 100);
  composite.finish();
  composite.markRemoved(QPolygon({QPoint(12, 0)}));

  // Child (0, 0) wholly inside; x 10 .. 12 of child (1, 0) inside.
  const OvQ::DoubleRect rect = OvQ::DoubleRect{-5, -5, 12, 9};
  // The first child gives all its 100 points. The second gives x = 10, 11 and 12 over y = 0 .. 9,
  // which is 30 points, less the marked (12, 0). The children below start at y = 10, outside the
  // rectangle.
  EXPECT_EQ(composite.pointsInRect(rect, true).size(), 100 + 3 * 10 - 1);
  EXPECT_EQ(composite.pointsInRect(rect, false).size(), 100 + 3 * 10);
  EXPECT_TRUE(composite.pointsInRect(OvQ::DoubleRect{50, 50, 60, 60}, false).isEmpty());
}

TEST_F(OvQMapTileTest, CompositeVisibilityAndResetReachTheChildren)
{
  std::unique_ptr<OvQMapTile> source = makeTile(squareOfPoints(0, 19));
  OvQMapTileComposite composite(source.get(), 3, 3, 100);
  composite.finish();

  composite.setVisible(false);
  for (OvQMapTile *child : composite.children())
    EXPECT_FALSE(child->isVisible());
  OvQMapTile::startStats();
  Canvas canvas;
  canvas.draw(&composite, viewAt(1), 1);
  EXPECT_EQ(OvQMapTile::statsTotal(), 0); // hidden children are not drawn

  // Shown again before the reset, so that the last drawing stays empty because the children have
  // no points and not because they are hidden.
  composite.setVisible(true);
  for (OvQMapTile *child : composite.children())
    EXPECT_TRUE(child->isVisible());

  composite.reset();
  // Unlike a plain tile, whose box becomes all zero, a reset composite goes back to its cell.
  expectRectMapTile(composite.boundingRect(), 0, 0, 1000, 1000);
  for (OvQMapTile *child : composite.children())
    expectRectMapTile(child->boundingRect(), 0, 0, 0, 0);
  canvas.draw(&composite, viewAt(1), 1);
  // The counters have not been restarted since the hidden drawing, so this total covers both.
  EXPECT_EQ(OvQMapTile::statsTotal(), 0); // reset children draw nothing
}
