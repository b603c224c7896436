/*
 * Checks how line items of the map measure, draw, pick, clone and style themselves, with painting
 * captured as a list of calls instead of pixels. A line data subject gives an item its two points;
 * the item derives its rectangle from them when it is built over initialized data, or after posted
 * events have run when the data changes later. Preferences supply the pen, and the data line puts
 * its class colour in place of theirs. Items are built without a map, and ones with a null subject
 * still give their shape id and draw their symbol.
 */
#include "OvQMapDataLine.h"
#include "OvQMapLine.h"

#include "OvQLineData.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQPoseData.h"

#include "QtWaitFor.h"
#include "RecordingPainter.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace
{

/// Line data from start to end, initialized, so that an item reads it at
/// once.
std::unique_ptr<OvQLineData> makeLine(const QPoint &start, const QPoint &end)
{
  return std::make_unique<OvQLineData>(start, end);
}

/// The calls of painting the item through its entry point, as the map does.
QVector<PaintCall> paintItem(OvQMapItem *item)
{
  RecordingPaintDevice device(QSize(400, 300));
  {
    // The inner scope ends the painter before the calls are read, so painting on the device is
    // finished by then.
    QPainter painter(&device);
    item->paint(nullptr, item->boundingRect(), &painter, 1);
  }
  return device.calls();
}

// Edges go in the order left, top, right, bottom, and top is the smaller y, as in (-50, -550,
// 1050, 550).
OvQ::DoubleRect rectMapLine(double left, double top, double right, double bottom)
{
  return OvQ::DoubleRect{left, top, right, bottom};
}

// Each edge is checked without stopping, so one failed run shows every edge that differs.
void expectRectMapLine(const OvQ::DoubleRect &actual, const OvQ::DoubleRect &expected)
{
  EXPECT_DOUBLE_EQ(actual.left, expected.left);
  EXPECT_DOUBLE_EQ(actual.top, expected.top);
  EXPECT_DOUBLE_EQ(actual.right, expected.right);
  EXPECT_DOUBLE_EQ(actual.bottom, expected.bottom);
}

} // namespace

// The second case runs from (1000, 500) back to (0, -500): sorted, that is 0 to 1000 and -500 to
// 500, and 50 more on each side gives -50, -550, 1050, 550. Sorting must touch the rectangle only,
// as the drawn points keep the data's order. The third case has no length, yet it covers 100 by
// 100 and is still drawn.
TEST(OvQMapLineTest, BoundingRectangleIsTheNormalisedSegmentGrownBy50AndTheLineIsDrawnAsIs)
{
  struct Case
  {
    QPoint start;
    QPoint end;
    OvQ::DoubleRect bounds;
  };
  const Case cases[] = {
      {QPoint(0, 0), QPoint(1000, 0), rectMapLine(-50, -50, 1050, 50)},
      {QPoint(1000, 500), QPoint(0, -500), rectMapLine(-50, -550, 1050, 550)},
      {QPoint(-20, -30), QPoint(-20, -30), rectMapLine(-70, -80, 30, 20)},
  };
  OvQMapItemUserPrefs prefs(QStringLiteral("lineTest"), Qt::blue, 0, false);
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.start.x() << "," << c.start.y() << " - " << c.end.x()
                                    << "," << c.end.y());
    auto data = makeLine(c.start, c.end);
    OvQMapLine line(data.get(), &prefs, nullptr, 10);
    expectRectMapLine(line.boundingRect(), c.bounds);

    const QVector<PaintCall> calls = paintItem(&line);
    // Stops the test on a wrong count, because the lines below index the first call.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].kind, PaintCall::Line);
    EXPECT_EQ(calls[0].points, QPolygonF({QPointF(c.start), QPointF(c.end)}));
    EXPECT_EQ(calls[0].pen.color(), QColor(Qt::blue));
  }
}

// Changes of the data reach the item through the event loop, so posted events are processed before
// each new rectangle is checked.
TEST(OvQMapLineTest, FollowsItsSubjectFromItsInitializationOnAndKeepsItsPointsWhenItGoes)
{
  auto data = std::make_unique<OvQLineData>();
  OvQMapLine line(data.get(), nullptr, nullptr, 10);
  EXPECT_FALSE(line.observesOnlyWhenVisible());
  expectRectMapLine(line.boundingRect(), rectMapLine(0, 0, 0, 0)); // not read before it is initialized

  data->setPoints(QPoint(100, 200), QPoint(300, 400));
  data->setInitialized(true);
  processPostedEvents();
  expectRectMapLine(line.boundingRect(), rectMapLine(50, 150, 350, 450));

  // Hidden lines follow too.
  data->setEndPoint(QPoint(-300, 400));
  // With the end at x = -300 the segment runs from there to 100, so the end now gives the left
  // edge: -300 - 50 = -350, and 100 + 50 = 150 on the right.
  processPostedEvents();
  expectRectMapLine(line.boundingRect(), rectMapLine(-350, 150, 150, 450));

  // The item does not own its subject. After the deletion subject() is null, and painting goes on
  // with the points read last.
  data.reset();
  EXPECT_EQ(line.subject(), nullptr);
  const QVector<PaintCall> calls = paintItem(&line);
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].points, QPolygonF({QPointF(100, 200), QPointF(-300, 400)}));
}

// An unselected line is hit on the segment itself, a selected one anywhere in its rectangle, here
// -50 to 1050 both ways. The pick (900, -40, 1000, 0) lies in that rectangle but far from the
// diagonal, so it misses first and hits once the line is selected.
TEST(OvQMapLineTest, IsPickedWhereThePickAreaTouchesTheSegmentOrAnywhereOnceSelected)
{
  auto data = makeLine(QPoint(0, 0), QPoint(1000, 1000));
  OvQMapLine line(data.get(), nullptr, nullptr, 10);
  struct Case
  {
    const char *what;
    OvQ::DoubleRect pick;
    bool hits;
    bool hitsSelected;
  };
  const Case cases[] = {
      {"inside the margin, away from the segment", rectMapLine(900, -40, 1000, 0), false, true},
      {"across the segment", rectMapLine(490, 500, 510, 510), true, true},
      {"on an end", rectMapLine(1000, 1000, 1020, 1020), true, true},
      {"beside the rectangle", rectMapLine(2000, 0, 2100, 100), false, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // The case before left the line selected, so this has to be cleared first.
    line.setSelected(false);
    EXPECT_EQ(line.hitTest(c.pick, nullptr), c.hits);
    line.setSelected(true);
    EXPECT_EQ(line.hitTest(c.pick, nullptr), c.hitsSelected);
  }
}

// A dimension above 0 replaces the pen width, while 0 leaves the width the item has. So the first
// paint shows 1, and the last still shows the 3 taken from the earlier preferences. Colour and
// style have no such exception: the new preferences bring the solid line back.
TEST(OvQMapLineTest, PenFollowsThePreferencesButADimensionOf0KeepsTheWidth)
{
  OvQMapItemUserPrefs prefs(QStringLiteral("lineTest"), Qt::red, 0, false);
  auto data = makeLine(QPoint(0, 0), QPoint(10, 10));
  OvQMapLine line(data.get(), &prefs, nullptr, 10);
  QVector<PaintCall> calls = paintItem(&line);
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].pen.width(), 1);
  EXPECT_EQ(calls[0].pen.style(), Qt::SolidLine);
  EXPECT_EQ(calls[0].pen.color(), QColor(Qt::red));
  // Widths are screen pixels at every zoom.
  EXPECT_TRUE(calls[0].pen.isCosmetic());

  // No events are processed between these changes and the next paint, so they have to take effect
  // without the event loop.
  prefs.setDimension(3);
  prefs.setPenStyle(Qt::DashLine);
  prefs.setColor(OvQMapItemUserPrefs::COLOR, Qt::green);
  calls = paintItem(&line);
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].pen.width(), 3);
  EXPECT_EQ(calls[0].pen.style(), Qt::DashLine);
  EXPECT_EQ(calls[0].pen.color(), QColor(Qt::green));

  // Other preferences with dimension 0: the width stays.
  OvQMapItemUserPrefs other(QStringLiteral("lineTest2"), Qt::blue, 0, false);
  line.setUserPrefs(&other);
  calls = paintItem(&line);
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].pen.width(), 3);
  EXPECT_EQ(calls[0].pen.style(), Qt::SolidLine);
}

// Half of the size 14 goes to each side of x = 10, from 3 to 17, at the point's own y. The item
// has no subject: size and preferences are enough for a symbol.
TEST(OvQMapLineTest, SymbolIsAHorizontalLineOfTheSizeCentredOnThePoint)
{
  OvQMapItemUserPrefs prefs(QStringLiteral("lineTest"), Qt::red, 2, false);
  OvQMapLine line(nullptr, &prefs, nullptr, 10);
  RecordingPaintDevice device(QSize(40, 40));
  {
    QPainter painter(&device);
    line.drawShape(OvQ::DoublePoint{10, -10}, 14, 14, &painter, 1);
  }
  ASSERT_EQ(device.calls().size(), 1);
  const PaintCall &call = device.calls()[0];
  EXPECT_EQ(call.kind, PaintCall::Line);
  EXPECT_EQ(call.points, QPolygonF({QPointF(3, -10), QPointF(17, -10)}));
  EXPECT_EQ(call.pen.width(), 2);
  EXPECT_EQ(call.pen.color(), QColor(Qt::red));
}

// Lengths come out as whole numbers: the root of 2, about 1.41, gives 1, and the root of 5, about
// 2.24, gives 2. Swapping the ends must not change the result.
TEST(OvQMapLineTest, LineLengthIsRoundedHalfUp)
{
  struct Case
  {
    QPoint from;
    QPoint to;
    // A double, because the last case's 4000000000 is above 2147483647, the largest 32-bit int.
    double length;
  };
  const Case cases[] = {
      {QPoint(0, 0), QPoint(1, 1), 1},
      {QPoint(0, 0), QPoint(2, 1), 2},
      {QPoint(0, 0), QPoint(30000, 40000), 50000},
      {QPoint(30000, 40000), QPoint(0, 0), 50000},
      {QPoint(0, 0), QPoint(0, 0), 0},
      {QPoint(5, 5), QPoint(5, 6), 1},
      // Far apart ends: the difference does not fit an int.
      {QPoint(-2000000000, 0), QPoint(2000000000, 0), 4000000000.0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.to.x() << "," << c.to.y());
    EXPECT_DOUBLE_EQ(OvQMapLine::lineLength(c.from, c.to), c.length);
  }
}

TEST(OvQMapLineTest, ShapeIsPlainForBothClasses)
{
  OvQMapLine line(nullptr, nullptr, nullptr, 10);
  OvQMapDataLine dataLine(nullptr, nullptr, nullptr, 10);
  EXPECT_EQ(line.shapeId(), QStringLiteral("Plain"));
  EXPECT_EQ(dataLine.shapeId(), QStringLiteral("Plain"));
}

// A clone shows the given line data itself, not a copy. With data of another kind it gets a copy
// of the item's own subject, or none if the item has none.
TEST(OvQMapLineTest, CloneShowsLineDataOrFallsBackToACopyOfItsOwnSubject)
{
  OvQMapItemUserPrefs prefs(QStringLiteral("lineTest"), Qt::red, 2, false);
  auto own = makeLine(QPoint(1, 2), QPoint(3, 4));
  auto given = makeLine(QPoint(10, 20), QPoint(30, 40));
  OvQPoseData pose(0, OvQPoseData::HEADING_OPTIONAL);

  OvQMapLine withSubject(own.get(), &prefs, nullptr, 12);
  // Visibility is set to show that a clone does not take it over; being unselectable, set next, is
  // taken over.
  withSubject.setVisible(true);
  withSubject.setSelectable(false);
  OvQMapLine withoutSubject(nullptr, &prefs, nullptr, 12);
  OvQMapDataLine dataLine(own.get(), &prefs, nullptr, 12);

  std::unique_ptr<OvQMapCoordItem> clone(withSubject.clone(given.get()));
  ASSERT_NE(clone, nullptr);
  // The meta-object names the exact class, so a data line cloned into a plain line would be
  // noticed.
  EXPECT_STREQ(clone->metaObject()->className(), "OvQMapLine");
  EXPECT_EQ(clone->subject(), given.get());
  EXPECT_EQ(clone->userPrefs(), &prefs);
  EXPECT_EQ(clone->layer(), 12);
  EXPECT_EQ(clone->map(), nullptr);
  EXPECT_FALSE(clone->isVisible());
  EXPECT_FALSE(clone->isSelectable());
  expectRectMapLine(clone->boundingRect(), rectMapLine(-40, -30, 80, 90));

  // A pose is not line data: a copy of the item's own subject instead.
  clone.reset(withSubject.clone(&pose));
  ASSERT_NE(clone, nullptr);
  // A clone leaves its subject to the caller, so the test owns the copy. Below, the clone is
  // deleted first and the copy after it.
  std::unique_ptr<OvQCoordDataSubject> copy(clone->subject());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), own.get());
  EXPECT_EQ(copy->points(), own->points());
  clone.reset();
  copy.reset();

  clone.reset(withoutSubject.clone(&pose));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->subject(), nullptr);

  clone.reset(dataLine.clone(given.get()));
  ASSERT_NE(clone, nullptr);
  EXPECT_STREQ(clone->metaObject()->className(), "OvQMapDataLine");
  EXPECT_EQ(clone->subject(), given.get());
}

// Only the colour comes from the class: the preferences' red is ignored, but their width 3 and
// dotted style are used. Highlighting and disabling then start from the class colour.
TEST(OvQMapDataLineTest, IsDrawnInTheClassColourWithTheStateLookOnTop)
{
  // The colours expected below are all worked out from black, so the test ends here if the class
  // colour is another.
  ASSERT_EQ(OvQMapDataLine::classColor(), QColor(Qt::black));
  OvQMapItemUserPrefs prefs(QStringLiteral("dataLineTest"), Qt::red, 3, false);
  prefs.setPenStyle(Qt::DotLine);
  auto data = makeLine(QPoint(0, 0), QPoint(1000, 0));
  OvQMapDataLine line(data.get(), &prefs, nullptr, -60);
  EXPECT_FALSE(line.observesOnlyWhenVisible());

  QVector<PaintCall> calls = paintItem(&line);
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].pen.color(), QColor(Qt::black));
  EXPECT_EQ(calls[0].pen.width(), 3);
  EXPECT_EQ(calls[0].pen.style(), Qt::DotLine);

  // Highlighted black is dark grey, with a dark blue outline first.
  line.setHighlighted(true);
  calls = paintItem(&line);
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[0].kind, PaintCall::Rect);
  EXPECT_EQ(calls[0].pen.color(), QColor(0, 0, 128));
  EXPECT_EQ(calls[1].kind, PaintCall::Line);
  EXPECT_EQ(calls[1].pen.color(), QColor(128, 128, 128));
  // Switched off so that the disabled look is seen alone, without the outline's extra call.
  line.setHighlighted(false);

  // A disabled data line is greyed from black, not from the prefs' red.
  line.setEnabled(false);
  calls = paintItem(&line);
  ASSERT_EQ(calls.size(), 1);
  // The item itself supplies the expected grey, so this checks which colour is greyed, not how.
  EXPECT_EQ(calls[0].pen.color(), line.disabledColor(Qt::black));
}
