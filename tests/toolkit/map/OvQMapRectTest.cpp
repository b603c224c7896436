/*
 * Checks the rectangle map item through recorded paint calls instead of pixels: the item paints
 * into a RecordingPaintDevice, and the kind, points, pen and brush that arrive are compared with
 * the data and preferences behind it. The fixture sets up preferences and data first, then an item
 * that points at both, while the view supplies the world rectangle to paint. Tests of changes
 * alter the preferences or the data, let the item hear of it, and then look at its drawing or
 * points again. The clone test settles which subject a copy follows and which settings it takes
 * along.
 */
#include "OvQMapRect.h"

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

/// Initialized rectangle data from (x1, y1) to (x2, y2), turned by the
/// rotation about the map origin.
std::unique_ptr<OvQRectData> makeRotatedRectData(int x1, int y1, int x2, int y2, double rotation = 0)
{
  auto data = std::make_unique<OvQRectData>();
  data->setRect(QPoint(x1, y1), QPoint(x2, y2), rotation);
  data->setInitialized(true);
  return data;
}

void expectRect(const OvQ::DoubleRect &rect, double left, double top, double right,
                double bottom)
{
  EXPECT_DOUBLE_EQ(rect.left, left);
  EXPECT_DOUBLE_EQ(rect.top, top);
  EXPECT_DOUBLE_EQ(rect.right, right);
  EXPECT_DOUBLE_EQ(rect.bottom, bottom);
}

/// A rect item (red, dense brush, dashed pen) over rectangle data
/// (100, 200)-(1100, 700).
class OvQMapRectTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Both styles are set before the item exists, so the first paint is expected to show them
    // without any notification.
    prefs.setBrushStyle(Qt::Dense4Pattern);
    prefs.setPenStyle(Qt::DashLine);
    data = makeRotatedRectData(100, 200, 1100, 700);
    item = std::make_unique<OvQMapRect>(data.get(), &prefs, nullptr, 10, false);
    view.updateScreenRect(QSize(400, 300));
  }

  // Runs events that a test left in the queue while the item, data and preferences still exist to
  // receive them.
  void TearDown() override { processPostedEvents(); }

  /// What paint() (or paintBackground()) draws.
  QVector<PaintCall> paintItem(bool isBackground = false)
  {
    RecordingPaintDevice device;
    {
      // The inner block ends the painter before the calls are read and before the device goes out
      // of scope.
      QPainter painter(&device);
      if (isBackground)
        item->paintBackground(&view, view.worldRect(), &painter, 1);
      else
        item->paint(&view, view.worldRect(), &painter, 1);
    }
    return device.calls();
  }

  OvQMapItemUserPrefs prefs{QStringLiteral("rectTest"), QColor(Qt::red), 0, false};
  // The item holds a plain pointer to this data. Members are destroyed in reverse order, so the
  // item goes first and the data and preferences outlive it.
  std::unique_ptr<OvQRectData> data;
  std::unique_ptr<OvQMapRect> item;
  OvQMapView view{nullptr};
};

TEST_F(OvQMapRectTest, FollowsItsSubjectAndTheLookOfItsPrefs)
{
  EXPECT_EQ(item->shapeId(), QStringLiteral("Plain"));
  EXPECT_EQ(item->color(), QColor(Qt::red));
  EXPECT_EQ(item->points(), data->points());
  // The bounding rectangle is the data's rectangle with 50 added on each side: 100 - 50 = 50 and
  // 200 - 50 = 150 up to 1100 + 50 = 1150 and 700 + 50 = 750.
  expectRect(item->boundingRect(), 50, 150, 1150, 750);

  const QVector<PaintCall> calls = paintItem();
  ASSERT_EQ(calls.size(), 1);
  const PaintCall &polygon = calls[0];
  EXPECT_EQ(polygon.kind, PaintCall::Polygon);
  EXPECT_EQ(polygon.polygonMode, QPaintEngine::OddEvenMode);
  EXPECT_EQ(polygon.points, QPolygonF(data->points()));
  EXPECT_EQ(polygon.pen.color(), QColor(Qt::red));
  EXPECT_EQ(polygon.pen.width(), 1);
  EXPECT_EQ(polygon.pen.style(), Qt::DashLine);
  EXPECT_EQ(polygon.brush.color(), QColor(Qt::red));
  EXPECT_EQ(polygon.brush.style(), Qt::Dense4Pattern);

  // New preferences restyle it.
  prefs.setBrushStyle(Qt::CrossPattern);
  prefs.setColor(OvQMapItemUserPrefs::COLOR, Qt::green);
  prefs.notifyObservers();
  // Runs the queue so that a restyling that arrives as a posted event is in place before the next
  // paint.
  processPostedEvents();
  const QVector<PaintCall> restyled = paintItem();
  ASSERT_EQ(restyled.size(), 1);
  EXPECT_EQ(restyled[0].brush.style(), Qt::CrossPattern);
  EXPECT_EQ(restyled[0].brush.color(), QColor(Qt::green));
}

TEST_F(OvQMapRectTest, InABackgroundLayerOnlyTheOutlineIsDrawn)
{
  struct Case
  {
    bool isBackground;
    Qt::BrushStyle brushStyle;
  };
  // Points and pen must be the same in both passes; just the brush differs, with the Dense4Pattern
  // of the preferences giving way to no brush in the background.
  for (const Case &c : {Case{false, Qt::Dense4Pattern}, Case{true, Qt::NoBrush}})
  {
    SCOPED_TRACE(c.isBackground ? "background" : "ordinary");
    const QVector<PaintCall> calls = paintItem(c.isBackground);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].kind, PaintCall::Polygon);
    EXPECT_EQ(calls[0].points, QPolygonF(data->points()));
    EXPECT_EQ(calls[0].pen.style(), Qt::DashLine);
    // One screen pixel wide at every zoom: the painter draws in millimetres.
    EXPECT_EQ(calls[0].pen.width(), 1);
    EXPECT_TRUE(calls[0].pen.isCosmetic());
    EXPECT_EQ(calls[0].brush.style(), c.brushStyle);
  }
}

TEST_F(OvQMapRectTest, TurnedRectangleIsDrawnThroughItsTurnedCorners)
{
  // A quarter turn sends (x, y) to (-y, x), so the far corner (999, 299) lands on (-299, 999).
  // With unequal sides, a missing or reversed turn would show in the box.
  auto turned = makeRotatedRectData(0, 0, 999, 299, 90);
  OvQMapRect turnedItem(turned.get(), &prefs, nullptr, 10, false);
  // Turned by 90 about the origin: x runs over [-299, 0], y over [0, 999].
  const QPolygon corners = turned->points();
  ASSERT_EQ(corners.size(), 4);
  EXPECT_EQ(corners.boundingRect(), QRect(QPoint(-299, 0), QPoint(0, 999)));
  expectRect(turnedItem.boundingRect(), -349, -50, 50, 1049);

  RecordingPaintDevice device;
  {
    QPainter painter(&device);
    turnedItem.paint(&view, view.worldRect(), &painter, 1);
  }
  ASSERT_EQ(device.calls().size(), 1);
  EXPECT_EQ(device.calls()[0].points, QPolygonF(corners));

  // Turning the data again moves the corners on the next change.
  turned->setRotation(180);
  // Told directly and not through the queue, so the new corners must be in place when the call
  // returns.
  turnedItem.handleDataChanged();
  EXPECT_EQ(turnedItem.points(), turned->points());
  // QPolygon builds this box from its smallest and largest corner coordinates, so right() and
  // bottom() are real corners and the margin of 50 can be added without the usual QRect correction
  // by one.
  const QRect box = turned->points().boundingRect();
  expectRect(turnedItem.boundingRect(), box.left() - 50, box.top() - 50, box.right() + 50,
             box.bottom() + 50);
}

TEST_F(OvQMapRectTest, ShapeIsASquareInTheLookOfTheItem)
{
  RecordingPaintDevice device;
  {
    QPainter painter(&device);
    item->drawShape(OvQ::DoublePoint{100, 100}, 40, 40, &painter, 1);
  }
  ASSERT_EQ(device.calls().size(), 1);
  const PaintCall &square = device.calls()[0];
  EXPECT_EQ(square.kind, PaintCall::Rect);
  // Centre 100 less half of 40 gives 80; the extra unit of size makes the square end at 121.
  EXPECT_EQ(square.rect, QRectF(80, 80, 41, 41));
  EXPECT_EQ(square.pen.style(), Qt::DashLine);
  EXPECT_EQ(square.brush.style(), Qt::Dense4Pattern);
  EXPECT_EQ(square.brush.color(), QColor(Qt::red));
}

TEST_F(OvQMapRectTest, CloneTakesRectangleDataOrElseACopyOfItsOwnWithoutComplaint)
{
  // The original is made unselectable and visible because the copy must take over the first
  // setting but not the second: it is expected to be unselectable and hidden.
  item->setSelectable(false);
  item->setVisible(true);
  auto other = makeRotatedRectData(0, 0, 10, 10);
  OvQPoseData pose(0, OvQPoseData::HEADING_OPTIONAL);
  QtMessageCapture messages;

  std::unique_ptr<OvQMapCoordItem> forOther(item->clone(other.get()));
  ASSERT_NE(forOther, nullptr);
  EXPECT_EQ(forOther->subject(), other.get());

  // The casts give both entries one type, which the braced list needs to deduce its element type.
  // A pose is a subject of the wrong kind and must be handled like no subject at all.
  for (OvQCoordDataSubject *given : {static_cast<OvQCoordDataSubject *>(&pose),
                                     static_cast<OvQCoordDataSubject *>(nullptr)})
  {
    SCOPED_TRACE(given == nullptr ? "no subject" : "pose subject");
    std::unique_ptr<OvQMapCoordItem> copy(item->clone(given));
    ASSERT_NE(copy, nullptr);
    // The test takes ownership of the copied data, since the copy is not expected to delete its
    // subject.
    std::unique_ptr<OvQCoordDataSubject> copyData(copy->subject());
    ASSERT_NE(qobject_cast<OvQRectData *>(copyData.get()), nullptr);
    EXPECT_NE(copyData.get(), data.get());
    EXPECT_EQ(copyData->points(), data->points());
    EXPECT_EQ(qobject_cast<OvQMapRect *>(copy.get())->points(), data->points());
    EXPECT_STREQ(copy->metaObject()->className(), "OvQMapRect");
    EXPECT_EQ(copy->userPrefs(), &prefs);
    EXPECT_EQ(copy->layer(), 10);
    EXPECT_FALSE(copy->isSelectable());
    EXPECT_FALSE(copy->isVisible());
    EXPECT_EQ(copy->map(), nullptr);
    EXPECT_FALSE(copy->observesOnlyWhenVisible());
    // The item has to go before the data it follows; left to the end of the scope, copyData would
    // be destroyed first, being declared later.
    copy.reset();
  }
  EXPECT_TRUE(messages.messages().filter(QStringLiteral("clone")).isEmpty());
}

} // namespace
