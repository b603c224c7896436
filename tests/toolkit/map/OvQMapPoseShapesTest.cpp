/*
 * Draws pose shapes through a recording paint device and compares the recorded calls, in order,
 * with expected rectangles, ellipses, lines, polygons and colours. A table pairs a shape id with a
 * factory, so one loop can run the same checks over many classes. The fixture owns the pose data,
 * the preferences and the current shape; drawAt() builds a fresh shape, draws it and leaves the
 * calls in the shared device for the test to inspect. Further tests cover cloning, and the text
 * label, whose area has no bound because it is drawn at every zoom.
 */
#include "OvQMapPoseCircle.h"
#include "OvQMapPoseCross.h"
#include "OvQMapPoseHBars.h"
#include "OvQMapPoseT.h"
#include "OvQMapPoseTriangle.h"
#include "OvQMapPoseU.h"
#include "OvQMapPoseVBars.h"
#include "OvQMapPoseX.h"
#include "OvQMapTextLabel.h"

#include "OvQ.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQPoseData.h"
#include "OvQRectData.h"

#include "OvQMap.h"
#include "OvQMapView.h"

#include "MapTestItems.h"
#include "PoseTestSupport.h"
#include "QtWaitFor.h"
#include "RecordingPainter.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPolygonF>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace
{
using MakeShape = std::function<OvQMapPose *(OvQPoseData *, OvQMapItemUserPrefs *)>;

// Hides the concrete type behind one signature so that different classes fit in the same table.
// The shape gets no map and layer 10, and the clone test relies on both.
template <class T>
MakeShape makerPoseShapes()
{
  return [](OvQPoseData *data, OvQMapItemUserPrefs *prefs) {
    return new T(data, prefs, nullptr, 10);
  };
}

struct ShapeKind
{
  const char *id;
  MakeShape make;
};

/// Every pose class that a custom map object type can name, by its id.
const std::vector<ShapeKind> &shapeKinds()
{
  // Built on the first call and kept until the program ends, so the references that kind() returns
  // stay valid.
  static const std::vector<ShapeKind> kinds = {
      {"Circle", makerPoseShapes<OvQMapPoseCircle>()}, {"Cross", makerPoseShapes<OvQMapPoseCross>()},
      {"HBars", makerPoseShapes<OvQMapPoseHBars>()},   {"T", makerPoseShapes<OvQMapPoseT>()},
      {"Triangle", makerPoseShapes<OvQMapPoseTriangle>()}, {"U", makerPoseShapes<OvQMapPoseU>()},
      {"VBars", makerPoseShapes<OvQMapPoseVBars>()},   {"X", makerPoseShapes<OvQMapPoseX>()},
      {"Label", makerPoseShapes<OvQMapTextLabel>()},
  };
  return kinds;
}

const ShapeKind &kind(const char *id)
{
  // QLatin1String makes this a comparison of characters; comparing the two const char pointers
  // would compare addresses.
  for (const ShapeKind &k : shapeKinds())
    if (QLatin1String(k.id) == QLatin1String(id))
      return k;
  // A mistyped id fails the test but still yields a usable entry, since a reference has to be
  // returned.
  ADD_FAILURE() << "no shape " << id;
  return shapeKinds().front();
}

// The fixture passes these as the first and third preference colours. The second is black, so a
// shape that picked the wrong one would show up in the comparison.
const QColor ITEM_COLOR(255, 0, 0);
const QColor SYMBOL_COLOR(0, 0, 255);

/// One expected drawing call: the kind, the rectangle (Rect, Ellipse) or
/// points (Line, Polygon), the pen colour (invalid: no pen) and the brush
/// colour (invalid: no brush).
struct Expected
{
  PaintCall::Kind kind;
  QRectF rect;
  QPolygonF points;
  QColor pen;
  QColor brush;
};

Expected rect(double x, double y, double w, double h, const QColor &pen, const QColor &brush)
{
  return {PaintCall::Rect, QRectF(x, y, w, h), QPolygonF(), pen, brush};
}
Expected ellipse(double x, double y, double w, double h, const QColor &pen, const QColor &brush)
{
  return {PaintCall::Ellipse, QRectF(x, y, w, h), QPolygonF(), pen, brush};
}
QPolygonF points(std::initializer_list<QPointF> list)
{
  return QPolygonF(QList<QPointF>(list));
}
// A bar is filled without an outline, so its sides are given in full: 301 across the square, where
// an outlined rectangle has 300.
Expected bar(double x, double y, double w, double h)
{
  return rect(x, y, w, h, QColor(), ITEM_COLOR);
}

// Compares count, order, geometry and colours. A wrong count returns from this helper alone,
// before the loop could index past the recorded calls; the calling test goes on.
void expectCalls(const RecordingPaintDevice &device, const std::vector<Expected> &expected)
{
  SCOPED_TRACE(device.describe());
  const QVector<PaintCall> &calls = device.calls();
  ASSERT_EQ(static_cast<size_t>(calls.size()), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
  {
    SCOPED_TRACE(i);
    const PaintCall &call = calls[static_cast<int>(i)];
    const Expected &e = expected[i];
    EXPECT_EQ(call.kind, e.kind);
    // Rectangles and ellipses carry their geometry in rect, lines and polygons in points, so just
    // the field that belongs to the kind is compared.
    if (e.kind == PaintCall::Rect || e.kind == PaintCall::Ellipse)
    {
      EXPECT_EQ(call.rect, e.rect);
    }
    else
    {
      EXPECT_EQ(call.points, e.points);
    }
    // Checked in both directions: an unexpected pen fails just as a missing one does.
    EXPECT_EQ(call.hasPen(), e.pen.isValid());
    if (e.pen.isValid())
    {
      EXPECT_EQ(call.pen.color(), e.pen);
    }
    EXPECT_EQ(call.hasBrush(), e.brush.isValid());
    if (e.brush.isValid())
    {
      EXPECT_EQ(call.brush.color(), e.brush);
    }
  }
}

/// A shape of the kind over its own pose data at (1000, 1000) and red /
/// black / blue preferences.
class OvQMapPoseShapesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    myData.reset(makeDrawnPose(1000, 1000, QStringLiteral("Dock")));
    myPrefs = makePosePrefs(ITEM_COLOR, Qt::black, SYMBOL_COLOR);
  }

  // Replaces the fixture's shape, so a pointer from an earlier call is dead afterwards. The
  // fixture keeps ownership of the result.
  OvQMapPose *make(const char *id)
  {
    myShape.reset(kind(id).make(myData.get(), myPrefs.get()));
    return myShape.get();
  }

  /// drawShape() of a shape of the kind, size 300 at (1000, 1000).
  void drawAt(const char *id, int pixelSize)
  {
    // Without this the calls of earlier drawings would stay in front and shift the indexes that
    // the tests use.
    myDevice.clear();
    drawPoseShape(make(id), &myDevice, OvQ::DoublePoint{1000, 1000}, 300, pixelSize);
  }

  // Members are destroyed in reverse order, so the shape goes before the preferences and the data
  // it was given pointers to. Keep this order.
  std::unique_ptr<OvQPoseData> myData;
  std::unique_ptr<OvQMapItemUserPrefs> myPrefs;
  std::unique_ptr<OvQMapPose> myShape;
  RecordingPaintDevice myDevice;
};

// The square R of size 300 at (1000, 1000) is (850, 850)-(1150, 1150), 301
// units across with both corners; outlined rectangles are handed to the
// painter one unit smaller, so that the outline stays within R.

TEST_F(OvQMapPoseShapesTest, FullSizeShapesDrawTheirSignOnTheSquare)
{
  // The backing square comes first and the outline last, so that the outline lies over the ends of
  // the bars.
  const Expected square = rect(850, 850, 300, 300, SYMBOL_COLOR, SYMBOL_COLOR);
  const Expected outline = rect(850, 850, 300, 300, SYMBOL_COLOR, QColor());
  struct Case
  {
    const char *id;
    std::vector<Expected> calls;
  };
  // A bar is a third of the side: 301 / 3 = 100 in integers. The middle bar starts at 951 and ends
  // before 1051, where the right bar starts and runs to 1151 = 850 + 301. World y grows upwards,
  // so the T has its crossbar at y 1050 and the U its base at 850. The disc of the circle is half
  // the side, 150, set in by 300 / 4 = 75.
  const Case cases[] = {
      {"Cross", {square, bar(850, 951, 301, 100), bar(951, 850, 100, 301), outline}},
      {"HBars", {square, bar(850, 850, 301, 100), bar(850, 1050, 301, 100), outline}},
      {"VBars", {square, bar(850, 850, 100, 301), bar(1051, 850, 100, 301), outline}},
      {"U",
       {square, bar(850, 850, 100, 301), bar(1051, 850, 100, 301), bar(850, 850, 301, 100),
        outline}},
      {"T", {square, bar(850, 1050, 301, 100), bar(951, 850, 100, 301), outline}},
      {"Triangle",
       {square,
        {PaintCall::Polygon, QRectF(), points({{1150, 850}, {1000, 1150}, {850, 850}}),
         QColor(), ITEM_COLOR},
        outline}},
      // The circle and the X stand on a square of the item colour.
      {"Circle",
       {rect(850, 850, 300, 300, ITEM_COLOR, ITEM_COLOR),
        ellipse(850, 850, 300, 300, SYMBOL_COLOR, QColor()),
        ellipse(925, 925, 150, 150, SYMBOL_COLOR, SYMBOL_COLOR)}},
      {"X",
       {rect(850, 850, 300, 300, ITEM_COLOR, ITEM_COLOR),
        {PaintCall::Line, QRectF(), points({{850, 1150}, {1150, 850}}), SYMBOL_COLOR,
         QColor()},
        {PaintCall::Line, QRectF(), points({{850, 850}, {1150, 1150}}), SYMBOL_COLOR,
         QColor()}}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.id);
    // 20 pixels is above the largest size that any of these shapes draws plain, which is 9.
    drawAt(c.id, 20);
    expectCalls(myDevice, c.calls);
  }
}

// Tests both sides of the limit: at simplePixels one square is drawn, one pixel more brings the
// full sign. The plain square takes the colour of the sign, not of its backing, hence the symbol
// colour for the circle and the X.
TEST_F(OvQMapPoseShapesTest, SmallShapesArePlainSquaresInTheAccentColour)
{
  struct Case
  {
    const char *id;
    int simplePixels; // the largest pixel size drawn plain
    QColor accent;
  };
  const Case cases[] = {
      {"Cross", 9, ITEM_COLOR},    {"HBars", 9, ITEM_COLOR}, {"VBars", 9, ITEM_COLOR},
      {"U", 9, ITEM_COLOR},        {"T", 9, ITEM_COLOR},     {"Triangle", 9, ITEM_COLOR},
      {"Circle", 5, SYMBOL_COLOR}, {"X", 5, SYMBOL_COLOR},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(make(c.id)->simpleShapePixels(), c.simplePixels);
    drawAt(c.id, c.simplePixels);
    expectCalls(myDevice, {rect(850, 850, 300, 300, c.accent, c.accent)});
    drawAt(c.id, c.simplePixels + 1);
    EXPECT_GT(myDevice.calls().size(), 1);
  }
}

TEST_F(OvQMapPoseShapesTest, SquareTakesThePosesBrushStyle)
{
  myPrefs->setBrushStyle(Qt::Dense2Pattern);
  // 20 pixels takes the full drawing and 3 the plain square, so both paths must use the style.
  for (int pixels : {20, 3})
  {
    drawAt("Cross", pixels);
    ASSERT_FALSE(myDevice.calls().isEmpty());
    EXPECT_EQ(myDevice.calls()[0].brush.style(), Qt::Dense2Pattern);
  }
}

TEST_F(OvQMapPoseShapesTest, XIsThickForALargePoseWithoutHeading)
{
  struct Case
  {
    int pixels;
    bool hasHeading;
    double width;
  };
  // The limit is exclusive: 13 pixels is thick, 12 is not. A heading keeps the lines thin at any
  // of the sizes tried, even 100.
  const Case cases[] = {{13, false, 2}, {12, false, 1}, {13, true, 1}, {100, true, 1}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.pixels);
    SCOPED_TRACE(c.hasHeading);
    myData->setHasHeading(c.hasHeading);
    drawAt("X", c.pixels);
    const auto lines = myDevice.callsOf(PaintCall::Line);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].pen.widthF(), c.width);
    EXPECT_EQ(lines[1].pen.widthF(), c.width);
  }
  // The downcasts are valid because make() has just built that very class. The second make()
  // destroys the X.
  EXPECT_EQ(static_cast<OvQMapPoseX *>(make("X"))->thickLinePixels(), 12);
  EXPECT_EQ(static_cast<OvQMapPoseCircle *>(make("Circle"))->thickLinePixels(), 12);
}

TEST_F(OvQMapPoseShapesTest, XWithoutPoseDataIsThin)
{
  OvQMapPoseX x(nullptr, myPrefs.get(), nullptr, 10);
  // At 100 pixels a pose with data and no heading would get thick lines, so the width of 1 comes
  // from the absent data.
  drawPoseShape(&x, &myDevice, OvQ::DoublePoint{1000, 1000}, 300, 100);
  const auto lines = myDevice.callsOf(PaintCall::Line);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].pen.widthF(), 1);
}

// With no preferences the item colour is black, and the symbol colour is white so that the sign
// still stands out. The cross has white backing and black bars; for the circle it is the other way
// round.
TEST_F(OvQMapPoseShapesTest, WithoutPrefsTheSymbolColourIsWhite)
{
  OvQMapPoseCross cross(myData.get(), nullptr, nullptr, 10);
  drawPoseShape(&cross, &myDevice, OvQ::DoublePoint{1000, 1000}, 300, 20);
  const QColor white(Qt::white);
  const QColor black(Qt::black);
  SCOPED_TRACE(myDevice.describe());
  auto calls = myDevice.calls();
  ASSERT_EQ(calls.size(), 4);
  EXPECT_EQ(calls[0].brush.color(), white);
  EXPECT_EQ(calls[0].pen.color(), white);
  EXPECT_EQ(calls[1].brush.color(), black);
  EXPECT_EQ(calls[2].brush.color(), black);
  EXPECT_EQ(calls[3].pen.color(), white);

  myDevice.clear();
  OvQMapPoseCircle circle(myData.get(), nullptr, nullptr, 10);
  drawPoseShape(&circle, &myDevice, OvQ::DoublePoint{1000, 1000}, 300, 20);
  calls = myDevice.calls();
  ASSERT_EQ(calls.size(), 3);
  EXPECT_EQ(calls[0].brush.color(), black);
  EXPECT_EQ(calls[1].pen.color(), white);
  EXPECT_EQ(calls[2].brush.color(), white);
}

TEST_F(OvQMapPoseShapesTest, SymbolColourFollowsThePrefs)
{
  myPrefs->setColor(OvQMapItemUserPrefs::TERTIARY_COLOR, Qt::green);
  drawAt("Cross", 20);
  EXPECT_EQ(myDevice.calls()[0].brush.color(), QColor(Qt::green));
  // drawPoseShape() is called directly below, so the device has to be cleared by hand. The shape
  // from drawAt() is kept on purpose: make() would build a new one and prove nothing about a live
  // change.
  myDevice.clear();
  // A live shape follows a change of its preferences.
  myPrefs->setColor(OvQMapItemUserPrefs::TERTIARY_COLOR, Qt::cyan);
  drawPoseShape(myShape.get(), &myDevice, OvQ::DoublePoint{1000, 1000}, 300, 20);
  EXPECT_EQ(myDevice.calls()[0].brush.color(), QColor(Qt::cyan));
}

TEST_F(OvQMapPoseShapesTest, ShapesKeepThePosesGeometryAndHeading)
{
  OvQMapPose *circle = make("Circle");
  auto view = makePoseView(0.5, {1000, 1000});
  myData->setHasHeading(true);
  // The circle was built before the heading was switched on, so it is told to read its data again.
  circle->handleDataChanged();
  RecordingPaintDevice device;
  paintPose(circle, view.get(), &device);
  SCOPED_TRACE(device.describe());
  // Ring and disc over the square of 400 world units, then the heading.
  const auto ellipses = device.callsOf(PaintCall::Ellipse);
  ASSERT_EQ(ellipses.size(), 2);
  // 400 units around 1000 start at 800. The disc is set in by a quarter, 100, and is 200 wide.
  EXPECT_EQ(ellipses[0].rect, QRectF(800, 800, 400, 400));
  EXPECT_EQ(ellipses[1].rect, QRectF(900, 900, 200, 200));
  EXPECT_EQ(device.callsOf(PaintCall::Line).size(), 1);
  EXPECT_EQ(device.texts(), QStringList{QStringLiteral("Dock")});
}

TEST_F(OvQMapPoseShapesTest, EachClassHasItsShapeId)
{
  for (const ShapeKind &k : shapeKinds())
  {
    SCOPED_TRACE(k.id);
    EXPECT_EQ(make(k.id)->shapeId(), QLatin1String(k.id));
  }
}

TEST_F(OvQMapPoseShapesTest, ClonesKeepTheClassAndDropSubjectsOfAnotherKind)
{
  OvQRectData rectData;
  // Each pass destroys the previous shape in make(); the clones of a pass are already gone by
  // then.
  for (const ShapeKind &k : shapeKinds())
  {
    SCOPED_TRACE(k.id);
    OvQMapPose *shape = make(k.id);
    shape->setSelectable(false);
    shape->setVisible(true);

    std::unique_ptr<OvQPoseData> other(makeDrawnPose(1, 2, QStringLiteral("Other")));
    std::unique_ptr<OvQMapCoordItem> forOther(shape->clone(other.get()));
    ASSERT_NE(forOther, nullptr);
    auto *pose = qobject_cast<OvQMapPose *>(forOther.get());
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->shapeId(), QLatin1String(k.id));
    // The cast above would also accept a clone of the base class, so the exact class name is
    // compared as well.
    EXPECT_STREQ(forOther->metaObject()->className(), shape->metaObject()->className());
    EXPECT_EQ(forOther->subject(), other.get());
    EXPECT_EQ(forOther->userPrefs(), myPrefs.get());
    EXPECT_EQ(forOther->layer(), 10);
    EXPECT_FALSE(forOther->isSelectable());
    // The original was made visible, so this shows that visibility is not carried over, while
    // selectability is.
    EXPECT_FALSE(forOther->isVisible());
    EXPECT_EQ(forOther->map(), nullptr);

    // Unlike the plain pose, a subject of another kind gives an item
    // without subject.
    std::unique_ptr<OvQMapCoordItem> forRect(shape->clone(&rectData));
    ASSERT_NE(forRect, nullptr);
    EXPECT_EQ(forRect->subject(), nullptr);

    std::unique_ptr<OvQMapCoordItem> forCopy(shape->clone(nullptr));
    ASSERT_NE(forCopy, nullptr);
    // Without a subject to use, clone() gives the item a copy of the original's. The test takes
    // that copy over and deletes it.
    std::unique_ptr<OvQCoordDataSubject> copied(forCopy->subject());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied.get(), myData.get());
    EXPECT_EQ(copied->name(), QStringLiteral("Dock"));
  }
}

// ---- the text label ----------------------------------------------------------

TEST_F(OvQMapPoseShapesTest, TextLabelDrawsOnlyItsTextAtEveryZoom)
{
  OvQMapPose *label = make("Label");
  for (double zoom : {0.0001, 0.01, 1.0, 10.0})
  {
    SCOPED_TRACE(zoom);
    auto view = makePoseView(zoom, {1000, 1000});
    RecordingPaintDevice device;
    paintPose(label, view.get(), &device);
    // The single call is the text: neither a symbol nor a heading or point is drawn.
    ASSERT_EQ(device.calls().size(), 1) << device.describe();
    EXPECT_EQ(device.texts(), QStringList{QStringLiteral("Dock")});
    EXPECT_TRUE(label->isLabelDrawn());
    // Half a millimetre out from the point, plus the 3-pixel gap.
    const OvQ::DoublePoint screen = view->worldToScreen(OvQ::DoublePoint{1000, 1000});
    const double half = zoom / 2;
    // At zoom 10 half is 5, so the text starts 8 pixels right of the point and 5 below it, both
    // truncated to whole pixels.
    EXPECT_EQ(device.calls()[0].points[0],
              QPointF(static_cast<int>(screen.x + half + 3), static_cast<int>(screen.y + half)));
  }
}

TEST_F(OvQMapPoseShapesTest, TextLabelWithoutCurrentDataDrawsNothing)
{
  OvQMapPose *label = make("Label");
  myData->setInitialized(false);
  auto view = makePoseView(1, {1000, 1000});
  RecordingPaintDevice device;
  paintPose(label, view.get(), &device);
  EXPECT_TRUE(device.calls().isEmpty()) << device.describe();
}

TEST_F(OvQMapPoseShapesTest, TextLabelKeepsSizeOneWhateverThePrefsSay)
{
  auto *label = new PoseProbe<OvQMapTextLabel>(myData.get(), myPrefs.get(), nullptr, 10);
  myShape.reset(label);
  // Half the size plus a margin of 51 units: 0.5 + 51 = 51.5 on every side.
  const OvQ::DoubleRect shape = doubleRect(1000 - 51.5, 1000 - 51.5, 1000 + 51.5, 1000 + 51.5);
  for (int dimension : {0, 500})
  {
    SCOPED_TRACE(dimension);
    // The first pass leaves the preferences as SetUp() made them; the second sets a dimension that
    // a plain pose would adopt.
    if (dimension > 0)
      myPrefs->setDimension(dimension);
    EXPECT_EQ(label->size(), 1);
    EXPECT_EQ(label->minLabelPixels(), 0);
    // Its area is that of its own size from the start; with a fixed font
    // drawn at every zoom it has no bound.
    expectRect(label->shapeRect(), shape);
    EXPECT_TRUE(std::isinf(label->boundingRect().right));
    EXPECT_TRUE(std::isinf(label->boundingRect().bottom));
  }
}

TEST_F(OvQMapPoseShapesTest, TextLabelToolTipFollowsThePoseRule)
{
  OvQMapPose *label = make("Label");
  auto view = makePoseView(1, {1000, 1000});
  RecordingPaintDevice device;
  // Painting comes first because it decides whether the label counts as drawn. A drawn label
  // already shows the name, so a tip is wanted once there is a description to add.
  paintPose(label, view.get(), &device);
  EXPECT_FALSE(label->wantsToolTip());
  myData->setDescription(QStringLiteral("charger"));
  EXPECT_TRUE(label->wantsToolTip());
}

TEST_F(OvQMapPoseShapesTest, TextLabelReachingToInfinityShowsItsToolTipOnTheView)
{
  // A label drawn at every zoom has no bound: the view's tip must still
  // find a pixel area for it.
  OvQMap map(nullptr);
  // Declared after the map it points to, so that it is destroyed first.
  OvQMapView view(&map);
  view.resize(200, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.updateScreenRect(QSize(200, 200));
  // Puts the pose at the centre of the 200 x 200 view, near pixel (100, 100).
  view.setZoom({1000, 1000}, 1);
  myData->setDescription(QStringLiteral("charger"));
  auto *label = new OvQMapTextLabel(myData.get(), myPrefs.get(), nullptr, 10);
  ASSERT_TRUE(map.addItem(label, 10));
  label->setVisible(true);
  label->handleDataChanged();
  ASSERT_TRUE(std::isinf(label->boundingRect().right));
  // Paints at once, so that the label has been laid out on the screen before the tip looks for its
  // area.
  view.repaint();
  ASSERT_TRUE(label->wantsToolTip());

  // The text starts 3 pixels right of the point, which sits at the centre.
  const QPoint onText(106, 98);
  // The text starts near x 103 with its baseline near y 100, so (106, 98) lies just inside it.
  QHelpEvent event(QEvent::ToolTip, onText, view.mapToGlobal(onText));
  QApplication::sendEvent(&view, &event);
  EXPECT_TRUE(QToolTip::isVisible());
  QToolTip::hideText();
  // The tip can stay up briefly after hideText(), so events are processed until it is gone and
  // cannot reach into a later test.
  EXPECT_TRUE(processEventsUntil([] { return !QToolTip::isVisible(); }));
}
} // namespace
