/*
 * Checks how a map item splits a rectangle into direction arrows and how it paints them. Each test
 * builds rectangle data, wraps it in an item through the fixture and then compares arrow counts,
 * polygon points or recorded paint calls. Points are checked in two frames: local ones that ignore
 * rotation, and map ones that follow the rectangle's matrix. The item works on data the test owns,
 * so the data is declared before the item and outlives it, except where losing the subject is the
 * point of the test.
 */
#include "OvQMapRectArrow.h"

#include "OvQMapItemUserPrefs.h"
#include "OvQMapView.h"
#include "OvQPoseData.h"
#include "OvQRectData.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "RecordingPainter.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Both corners belong to the rectangle, so corners 0 and 999 describe a side of 1000, which is why
// the tests pass coordinates ending in 9.
std::unique_ptr<OvQRectData> makeRectData(int x1, int y1, int x2, int y2, double rotation = 0)
{
  auto data = std::make_unique<OvQRectData>();
  data->setRect(QPoint(x1, y1), QPoint(x2, y2), rotation);
  data->setInitialized(true);
  return data;
}

// Expected outline of one arrow pointing towards larger x. The order matters: the first three
// points are the head (corner, tip, corner) and are reused alone as the chevron, and points 3 and
// 4 are one long edge of the shaft. With tip 299, left 0, centerY 250, head 150 and shaft 50, the
// head runs (149, 100), (299, 250), (149, 400) and the shaft lies between y 200 and 300.
QPolygon arrowAt(int tip, int left, int centerY, int head, int shaft)
{
  return QPolygon({QPoint(tip - head, centerY - head), QPoint(tip, centerY),
                   QPoint(tip - head, centerY + head), QPoint(tip - head, centerY + shaft),
                   QPoint(left, centerY + shaft), QPoint(left, centerY - shaft),
                   QPoint(tip - head, centerY - shaft)});
}

/// Arrow items (colour blue, secondary colour red) and a view to paint them.
class OvQMapRectArrowTest : public ::testing::Test
{
protected:
  void SetUp() override { view.updateScreenRect(QSize(400, 300)); }
  // Runs after the test's local items and data are gone but while prefs and view still exist, so
  // events left in the queue are handled before the fixture's members go.
  void TearDown() override { processPostedEvents(); }

  // The item keeps using the given data and the fixture's prefs, so both must stay alive as long
  // as it paints. The 10 is the layer that the clone test reads back.
  std::unique_ptr<OvQMapRectArrow> makeItem(OvQRectData *data)
  {
    return std::make_unique<OvQMapRectArrow>(data, &prefs, nullptr, 10);
  }

  QVector<PaintCall> paintItem(OvQMapRectArrow *item, bool isBackground = false)
  {
    RecordingPaintDevice device;
    {
      // The inner block ends the painter before the calls are read and before the device it paints
      // on is destroyed.
      QPainter painter(&device);
      if (isBackground)
        item->paintBackground(&view, view.worldRect(), &painter, 1);
      else
        item->paint(&view, view.worldRect(), &painter, 1);
    }
    return device.calls();
  }

  OvQMapItemUserPrefs prefs{QStringLiteral("rectArrowTest"), QColor(Qt::blue), QColor(Qt::red),
                            0, false};
  OvQMapView view{nullptr};
};

TEST_F(OvQMapRectArrowTest, LongRectangleIsHalvedIntoARowOfArrows)
{
  auto data = makeRectData(0, 0, 999, 299);
  auto item = makeItem(data.get());
  EXPECT_EQ(item->shapeId(), QStringLiteral("Arrow"));
  ASSERT_EQ(item->arrowCount(), 2);
  // The sides are 1000 and 300, so one halving gives two pieces meeting at x = 500. Each head is
  // 150 deep, half the short side: the first starts at 500 - 150 = 350, the second at 999 - 150 =
  // 849.
  const QPolygon expected = QPolygon({QPoint(350, 0), QPoint(500, 150), QPoint(350, 300),
                                      QPoint(350, 200), QPoint(0, 200), QPoint(0, 100),
                                      QPoint(350, 100), QPoint(849, 0), QPoint(999, 150),
                                      QPoint(849, 300), QPoint(849, 200), QPoint(500, 200),
                                      QPoint(500, 100), QPoint(849, 100)});
  EXPECT_EQ(item->localArrowPoints(), expected);
  // Unturned, at the origin: the map points are the local ones.
  EXPECT_EQ(item->arrowPoints(), expected);
  // Bounding rectangle and picking stay the rectangle's.
  EXPECT_DOUBLE_EQ(item->boundingRect().right, 1049);
}

TEST_F(OvQMapRectArrowTest, ArrowCountFollowsTheRatioOfTheSides)
{
  struct Case
  {
    const char *name;
    QPoint corner;
    int arrows;
  };
  // A ratio of exactly 2 is not split, while 3 is halved once. At 100 to 1, five halvings leave
  // pieces of about 312 by 100, still more than 3 to 1, yet the expected count stops at 32.
  const Case cases[] = {
      {"square", QPoint(499, 499), 1},
      {"twice as long", QPoint(999, 499), 1},
      {"long", QPoint(2999, 999), 2},
      {"100 times as long: five halvings", QPoint(9999, 99), 32},
      {"100 times as tall", QPoint(99, 9999), 32},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    auto data = makeRectData(0, 0, c.corner.x(), c.corner.y());
    auto item = makeItem(data.get());
    EXPECT_EQ(item->arrowCount(), c.arrows);
    EXPECT_EQ(item->localArrowPoints().size(), 7 * c.arrows);
  }
}

TEST_F(OvQMapRectArrowTest, TallRectangleIsSplitAlongYAndStillPointsAlongX)
{
  auto data = makeRectData(0, 0, 299, 999);
  auto item = makeItem(data.get());
  ASSERT_EQ(item->arrowCount(), 2);
  // (0, 0)-(299, 500) then (0, 500)-(299, 999): m = 300, head 150, shaft 50.
  EXPECT_EQ(item->localArrowPoints(),
            arrowAt(299, 0, 250, 150, 50) + arrowAt(299, 0, 750, 150, 50));
}

// Rotation must change only the mapped points, never the split or the local outline. The item is
// told of the change by a direct handleDataChanged() call.
TEST_F(OvQMapRectArrowTest, TurningTheRectangleMapsTheSameArrowsAgain)
{
  auto data = makeRectData(0, 0, 999, 299);
  auto item = makeItem(data.get());
  const QPolygon local = item->localArrowPoints();
  const QPolygon before = item->arrowPoints();

  data->setRotation(90);
  item->handleDataChanged();
  EXPECT_EQ(item->localArrowPoints(), local);
  EXPECT_EQ(item->arrowPoints(), data->matrix()->map(local));
  EXPECT_NE(item->arrowPoints(), before);
  // They turned with the rectangle: they lie within its corners.
  const QRect corners = data->points().boundingRect();
  for (const QPoint &point : item->arrowPoints())
    EXPECT_TRUE(corners.adjusted(-1, -1, 1, 1).contains(point)) << point.x() << "," << point.y();
  // The shaft ran along the rectangle's own x axis (350 long); that axis now
  // runs along the map's y axis.
  const QPoint shaftEnd = item->arrowPoints()[3];
  const QPoint shaftStart = item->arrowPoints()[4];
  EXPECT_EQ(shaftEnd.x(), shaftStart.x());
  EXPECT_EQ(qAbs(shaftEnd.y() - shaftStart.y()), 350);
}

TEST_F(OvQMapRectArrowTest, ZoomChoosesChevronsThinOrWideOutlines)
{
  // At zoom 0.25 a square of side 4p covers p pixels: one arrow.
  view.setZoom(OvQ::DoublePoint{0, 0}, 0.25);
  struct Case
  {
    double pixels;
    PaintCall::Kind kind;
    int points;
    int penWidth;
  };
  // The values sit on either side of each switch: 9 to 10 pixels changes the chevron into an
  // outline, 34 to 35 widens the pen from 1 to 2.
  const Case cases[] = {
      {9, PaintCall::Polyline, 3, 1},
      {10, PaintCall::Polygon, 7, 1},
      {34, PaintCall::Polygon, 7, 1},
      {35, PaintCall::Polygon, 7, 2},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.pixels);
    // At 9 pixels the side is 36, so the far corner below is 35 because corners are inclusive.
    const int side = static_cast<int>(c.pixels * 4);
    auto data = makeRectData(0, 0, side - 1, side - 1);
    auto item = makeItem(data.get());
    ASSERT_EQ(item->arrowCount(), 1);
    const QVector<PaintCall> calls = paintItem(item.get());
    ASSERT_EQ(calls.size(), 2);
    // The filled rectangle in the item colour first.
    EXPECT_EQ(calls[0].kind, PaintCall::Polygon);
    EXPECT_EQ(calls[0].points.size(), 4);
    EXPECT_EQ(calls[0].brush.color(), QColor(Qt::blue));
    EXPECT_EQ(calls[0].brush.style(), Qt::SolidPattern);
    // Then the arrow in the secondary colour, not filled.
    const PaintCall &arrow = calls[1];
    EXPECT_EQ(arrow.kind, c.kind);
    // For the chevron this compares just the head's three points; for an outline, mid(0, 7) is the
    // whole single arrow.
    EXPECT_EQ(arrow.points, QPolygonF(item->arrowPoints().mid(0, c.points)));
    EXPECT_EQ(arrow.pen.color(), QColor(Qt::red));
    EXPECT_EQ(arrow.pen.width(), c.penWidth);
    // The width is in screen pixels: the painter draws in millimetres.
    EXPECT_TRUE(arrow.pen.isCosmetic());
    EXPECT_FALSE(arrow.hasBrush());
  }
}

TEST_F(OvQMapRectArrowTest, InABackgroundLayerOnlyTheOutlineIsDrawn)
{
  auto data = makeRectData(0, 0, 999, 299);
  auto item = makeItem(data.get());
  // Centres the view on the middle of the rectangle. The short side covers 300 * 0.25 = 75 pixels,
  // so the arrows are not left out for being too small.
  view.setZoom(OvQ::DoublePoint{500, 150}, 0.25);
  const QVector<PaintCall> calls = paintItem(item.get(), true);
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].points.size(), 4);
  EXPECT_FALSE(calls[0].hasBrush());
}

TEST_F(OvQMapRectArrowTest, LostSubjectKeepsTheArrowsAndSaysSo)
{
  auto data = makeRectData(0, 0, 999, 299);
  auto item = makeItem(data.get());
  const QPolygon arrows = item->arrowPoints();
  // Destroys the subject while the item still exists; the item must then report the missing data
  // and keep the arrows it had already computed.
  data.reset();
  QtMessageCapture messages;
  item->updateFromSubject();
  EXPECT_TRUE(messages.contains("rectData != NULL"));
  EXPECT_EQ(item->arrowPoints(), arrows);
  EXPECT_EQ(item->arrowCount(), 2);
}

// Covers the three outcomes of clone(): other rectangle data is adopted as the subject, data of
// another type gives an item without a subject, and null gives an item with its own copy of the
// data.
TEST_F(OvQMapRectArrowTest, CloneShowsRectangleDataOnly)
{
  auto data = makeRectData(0, 0, 999, 299);
  auto item = makeItem(data.get());
  auto other = makeRectData(0, 0, 99, 99);
  OvQPoseData pose(0, OvQPoseData::HEADING_OPTIONAL);

  std::unique_ptr<OvQMapCoordItem> forOther(item->clone(other.get()));
  auto *otherArrow = qobject_cast<OvQMapRectArrow *>(forOther.get());
  ASSERT_NE(otherArrow, nullptr);
  EXPECT_EQ(otherArrow->subject(), other.get());
  EXPECT_EQ(otherArrow->arrowCount(), 1);
  EXPECT_EQ(otherArrow->userPrefs(), &prefs);
  EXPECT_EQ(otherArrow->arrowColor(), QColor(Qt::red));
  EXPECT_EQ(otherArrow->layer(), 10);
  EXPECT_FALSE(otherArrow->isVisible());

  std::unique_ptr<OvQMapCoordItem> forPose(item->clone(&pose));
  ASSERT_NE(forPose, nullptr);
  EXPECT_EQ(forPose->subject(), nullptr);

  std::unique_ptr<OvQMapCoordItem> copy(item->clone(nullptr));
  ASSERT_NE(copy, nullptr);
  // The copied data is not owned by the cloned item, so the test takes it over here to have it
  // deleted.
  std::unique_ptr<OvQCoordDataSubject> copyData(copy->subject());
  ASSERT_NE(copyData, nullptr);
  EXPECT_NE(copyData.get(), data.get());
  EXPECT_EQ(qobject_cast<OvQMapRectArrow *>(copy.get())->localArrowPoints(),
            item->localArrowPoints());
  // Locals are destroyed in reverse order, which would delete copyData before copy. Resetting here
  // makes the item go first, while its subject still exists.
  copy.reset();
}

} // namespace
