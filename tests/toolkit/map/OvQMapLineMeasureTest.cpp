/*
 * Checks a measure, a map line that writes its own length at its middle, by drawing it through a
 * real view onto a painter that records its calls. The fixture builds line data, a measure over it
 * and a 400 x 300 view; a test sets the zoom, draws, and compares the recorded lines and texts
 * with positions worked out from the same font metrics. Drawing comes before questions about the
 * text box, because whether the text shows and how far the bounds reach depend on the zoom of the
 * last draw. The unit of length is state shared by the whole process, so the fixture sets it
 * before and after a test.
 */
#include "OvQMapLineMeasure.h"

#include "OvQEnv.h"
#include "OvQLineData.h"
#include "OvQMainWindowUserPrefs.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapView.h"
#include "OvQPoseData.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "RecordingMap.h"
#include "RecordingPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

OvQ::DoubleRect rectMapLineMeasure(double left, double top, double right, double bottom)
{
  return OvQ::DoubleRect{left, top, right, bottom};
}

// Compares edge by edge with the tolerance of EXPECT_DOUBLE_EQ, since the edges have been through
// screen and world conversions and need not match bit for bit.
void expectRectLineMeasure(const OvQ::DoubleRect &actual, const OvQ::DoubleRect &expected)
{
  EXPECT_DOUBLE_EQ(actual.left, expected.left);
  EXPECT_DOUBLE_EQ(actual.top, expected.top);
  EXPECT_DOUBLE_EQ(actual.right, expected.right);
  EXPECT_DOUBLE_EQ(actual.bottom, expected.bottom);
}

/// A measure over line data, with a fixed-size font, and a 400 x 300 view;
/// the coordinate display starts in millimetres and is restored afterwards.
class OvQMapLineMeasureTest : public ::testing::Test
{
protected:
  // Clears the window preferences as well as the unit, so that nothing installed by an earlier
  // test can switch the unit of a measure made here.
  void SetUp() override
  {
    OvQ::setCoordDisplay(OvQ::COORD_DISPLAY_MILLIMETERS);
    OvQEnv::getIt()->setMainWindowUserPrefs(nullptr);
    prefs.setFont(QFont(QStringLiteral("Sans"), 12), false);
    view.updateScreenRect(QSize(400, 300));
  }

  // The measure goes first, while the environment's preferences are still the ones it was used
  // with; only then are they and the unit put back.
  void TearDown() override
  {
    measure.reset();
    OvQEnv::getIt()->setMainWindowUserPrefs(nullptr);
    OvQ::setCoordDisplay(OvQ::COORD_DISPLAY_MILLIMETERS);
  }

  // Replaces the fixture's measure. The old one is dropped before the line data, because assigning
  // to data deletes the object the old measure still points to.
  void makeMeasure(const QPoint &start, const QPoint &end)
  {
    measure.reset();
    data = std::make_unique<OvQLineData>(start, end);
    measure = std::make_unique<OvQMapLineMeasure>(data.get(), &prefs, nullptr, 10);
  }

  /// The calls of drawing the measure with the view's transformation on the
  /// painter, as the view does.
  QVector<PaintCall> drawMeasure(int detailLevel = 1)
  {
    // The device has the size of the view, and the inner block ends the painter before the calls
    // are read and the device goes.
    RecordingPaintDevice device(QSize(400, 300));
    {
      QPainter painter(&device);
      // The inverse of screen-to-world takes world to screen, so the points recorded for the line
      // are world millimetres, not pixels.
      painter.setWorldTransform(view.screenToWorldMatrix().invert());
      measure->draw(&view, view.worldRect(), &painter, detailLevel);
    }
    return device.calls();
  }

  // Keeps the order of drawing, which the tests rely on when they take lines[0] as the piece at
  // the start of the line and lines[1] as the one at its end.
  static QVector<PaintCall> ofKind(const QVector<PaintCall> &calls, PaintCall::Kind kind)
  {
    QVector<PaintCall> out;
    for (const PaintCall &call : calls)
      if (call.kind == kind)
        out.append(call);
    return out;
  }

  // Members are destroyed in reverse order, so the measure goes before the line data and the
  // preferences it points to. Keep it declared after both.
  OvQMapItemUserPrefs prefs{QStringLiteral("measureTest"), QColor(Qt::blue), 2, false};
  std::unique_ptr<OvQLineData> data;
  std::unique_ptr<OvQMapLineMeasure> measure;
  OvQMapView view{nullptr};
};

} // namespace

TEST_F(OvQMapLineMeasureTest, LengthIsRoundedAndWrittenInTheCoordinateDisplayUnit)
{
  struct Case
  {
    QPoint end;
    OvQ::CoordDisplay display;
    int length;
    const char *text;
  };
  // The ends (3000, 4000) are exactly 5000 from the origin; (1, 1) is 1.414 away and gives 1, (2,
  // 1) is 2.236 away and gives 2. Metres are written with three decimals and the unit, millimetres
  // as a bare number.
  const Case cases[] = {
      {QPoint(3000, 4000), OvQ::COORD_DISPLAY_METERS, 5000, "5.000 m"},
      {QPoint(3000, 4000), OvQ::COORD_DISPLAY_MILLIMETERS, 5000, "5000"},
      {QPoint(1, 1), OvQ::COORD_DISPLAY_MILLIMETERS, 1, "1"},
      {QPoint(2, 1), OvQ::COORD_DISPLAY_MILLIMETERS, 2, "2"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.text);
    // Set before the measure is made, so its text is in this unit from the start. Changing the
    // unit under a living measure is a case of its own, tested further down.
    OvQ::setCoordDisplay(c.display);
    makeMeasure(QPoint(0, 0), c.end);
    EXPECT_EQ(measure->length(), c.length);
    EXPECT_EQ(measure->lengthText(), QString::fromLatin1(c.text));
    // The tool tip is the length text.
    EXPECT_TRUE(measure->hasToolTipText());
    EXPECT_TRUE(measure->wantsToolTip());
    EXPECT_EQ(measure->toolTipText(), QString::fromLatin1(c.text));
  }
  EXPECT_EQ(measure->shapeId(), QStringLiteral("Measure"));
}

TEST_F(OvQMapLineMeasureTest, TextSitsInAGapInTheMiddleOfTheLine)
{
  makeMeasure(QPoint(0, 0), QPoint(10000, 0));
  ASSERT_EQ(measure->lengthText(), QStringLiteral("10000"));
  // 32 mm a pixel; the middle of the line on the middle of the view.
  view.setZoom(OvQ::DoublePoint{5000, 0}, 1.0 / 32);
  // At this zoom the line is 10000 / 32 = 312.5 pixels long, so it fits the 400 pixel view and
  // leaves room for a gap around five digits.
  const OvQ::DoublePoint anchor = view.worldToScreen(OvQ::DoublePoint{5000, 0});

  const QVector<PaintCall> calls = drawMeasure();
  EXPECT_TRUE(measure->isTextShown());

  const QFontMetrics metrics(prefs.getFont());
  const int width = metrics.horizontalAdvance(QStringLiteral("10000"));
  // One more than QFontMetrics::height(), which is ascent plus descent. The measure centres its
  // text with this sum, so using height() here would shift the expected box by half a pixel.
  const int height = metrics.ascent() + metrics.descent() + 1;
  const double left = anchor.x - width * 0.5;
  const double top = anchor.y - height * 0.5;

  // Two pieces that stop at the left and right edges of the text box.
  const QVector<PaintCall> lines = ofKind(calls, PaintCall::Line);
  ASSERT_EQ(lines.size(), 2);
  const OvQ::DoublePoint gapStart = view.screenToWorld(OvQ::DoublePoint{left, anchor.y});
  const OvQ::DoublePoint gapEnd = view.screenToWorld(OvQ::DoublePoint{left + width, anchor.y});
  // The gap's ends are cut to whole millimetres. A text 41 pixels wide, for example, takes 20.5 *
  // 32 = 656 mm on either side of 5000, so the first piece would end at 4344 and the second start
  // at 5656.
  EXPECT_EQ(lines[0].points, QPolygonF({QPointF(0, 0), QPointF(int(gapStart.x), 0)}));
  EXPECT_EQ(lines[1].points, QPolygonF({QPointF(int(gapEnd.x), 0), QPointF(10000, 0)}));
  EXPECT_EQ(lines[0].pen.color(), QColor(Qt::blue));
  EXPECT_EQ(lines[0].pen.width(), 2);

  // The text in screen pixels, its baseline one text height below the top
  // of the box.
  const QVector<PaintCall> texts = ofKind(calls, PaintCall::Text);
  ASSERT_EQ(texts.size(), 1);
  EXPECT_EQ(texts[0].text, QStringLiteral("10000"));
  EXPECT_TRUE(texts[0].transform.isIdentity());
  EXPECT_EQ(texts[0].points[0], QPointF(int(left), int(height + top)));
  EXPECT_EQ(texts[0].font, prefs.getFont());

  // The bounding rectangle takes in the text box.
  const OvQ::DoubleRect textRect =
      view.screenToWorldRect(rectMapLineMeasure(left, top, left + width, top + 1.5 * height));
  // The line's share is its two ends widened by 50 mm on every side. The text's share is one and a
  // half text heights high, counted from the top of the box, and is turned into millimetres with
  // the zoom of the draw above.
  expectRectLineMeasure(measure->boundingRect(), OvQ::unionRect(rectMapLineMeasure(-50, -50, 10050, 50), textRect));
}

TEST_F(OvQMapLineMeasureTest, ALineShorterThanTheTextIsDrawnWholeUnderIt)
{
  makeMeasure(QPoint(0, 0), QPoint(100, 0));
  // 100 mm are about 3 pixels here, narrower than the text, so the gap would swallow both ends and
  // nothing of the line would be left.
  view.setZoom(OvQ::DoublePoint{50, 0}, 1.0 / 32);
  const QVector<PaintCall> calls = drawMeasure();
  const QVector<PaintCall> lines = ofKind(calls, PaintCall::Line);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0].points, QPolygonF({QPointF(0, 0), QPointF(100, 0)}));
  EXPECT_EQ(ofKind(calls, PaintCall::Text).size(), 1);
}

TEST_F(OvQMapLineMeasureTest, DrawLineWithGapLeavesOutTheGapUnlessItReachesBothEnds)
{
  makeMeasure(QPoint(0, 0), QPoint(100, 0));
  struct Case
  {
    const char *what;
    QPoint g1;
    QPoint g2;
    int lineCount;
  };
  // The line is drawn whole when the gap comes within one unit of both ends at once. The point (1,
  // 1) is one step off in x and one in y, which is already too far, so that case keeps its gap
  // although its other end lies on (100, 0); the second piece then has no length but is still
  // drawn.
  const Case cases[] = {
      {"a gap in the middle", QPoint(40, 0), QPoint(60, 0), 2},
      {"the gap on both ends", QPoint(0, 0), QPoint(100, 0), 1},
      {"within one unit of both ends", QPoint(1, 0), QPoint(99, 0), 1},
      {"two units from one end", QPoint(1, 1), QPoint(100, 0), 2},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    RecordingPaintDevice device;
    {
      QPainter painter(&device);
      measure->drawLineWithGap(&painter, QPoint(0, 0), QPoint(100, 0), c.g1, c.g2);
    }
    const QVector<PaintCall> lines = device.callsOf(PaintCall::Line);
    // Must stop the test on a mismatch, as the pieces are indexed below.
    ASSERT_EQ(lines.size(), c.lineCount);
    if (c.lineCount == 2)
    {
      EXPECT_EQ(lines[0].points, QPolygonF({QPointF(0, 0), QPointF(c.g1)}));
      EXPECT_EQ(lines[1].points, QPolygonF({QPointF(c.g2), QPointF(100, 0)}));
    }
    else
      EXPECT_EQ(lines[0].points, QPolygonF({QPointF(0, 0), QPointF(100, 0)}));
  }
}

TEST_F(OvQMapLineMeasureTest, AFixedFontTextShowsFrom10PixelsFor400MillimetresAndItsAreaIsRepaintedWhenItGoes)
{
  makeMeasure(QPoint(-1000, 0), QPoint(1000, 0));
  RecordingMap map(nullptr, nullptr, "measureMap");
  // The measure has to be on a map for its repaint requests to be recorded.
  ASSERT_TRUE(map.addItem(measure.get(), 10));
  const OvQ::DoubleRect lineRect = rectMapLineMeasure(-1050, -50, 1050, 50);

  // 400 mm on 10 pixels.
  view.setZoom(OvQ::DoublePoint{0, 0}, 0.025);
  // 400 mm * 0.025 is exactly 10 pixels, so the limit itself still shows the text.
  drawMeasure();
  EXPECT_TRUE(measure->isTextShown());
  const OvQ::DoubleRect withText = measure->boundingRect();
  EXPECT_GT(withText.bottom - withText.top, lineRect.bottom - lineRect.top);

  // 9.6 pixels: only the whole line.
  view.setZoom(OvQ::DoublePoint{0, 0}, 0.024);
  const QVector<PaintCall> calls = drawMeasure();
  EXPECT_FALSE(measure->isTextShown());
  // Counts the calls of every kind: with the text hidden there is one line without a gap and
  // nothing else.
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].kind, PaintCall::Line);
  EXPECT_EQ(calls[0].points, QPolygonF({QPointF(-1000, 0), QPointF(1000, 0)}));
  expectRectLineMeasure(measure->boundingRect(), lineRect);

  // The next repaint covers the old text, then the line.
  map.clearRecords();
  // The bounds have already shrunk to the line, so repainting them alone would leave the old text
  // on the screen. The measure therefore remembers the area that held the text and asks for it
  // first.
  measure->update();
  ASSERT_EQ(map.updatedRects().size(), 2);
  EXPECT_TRUE(sameRect(map.updatedRects()[0], withText));
  EXPECT_TRUE(sameRect(map.updatedRects()[1], lineRect));

  // The fixture owns the measure, so it is taken off the map before the local map goes.
  map.removeItem(measure.get(), false);
}

TEST_F(OvQMapLineMeasureTest, AScalableFontTextShowsWhenItsHeightIsAtLeast10Pixels)
{
  // Preferences that report a scalable font whether or not this machine has
  // one.
  class ScalablePrefs : public OvQMapItemUserPrefs
  {
  public:
    using OvQMapItemUserPrefs::OvQMapItemUserPrefs;
    QFont getFont() const override { return QFont(QStringLiteral("Sans"), 300); }
    bool isScalable() const override { return true; }
  };
  ScalablePrefs scalable(QStringLiteral("scalableMeasure"), Qt::blue, 2, false);
  data = std::make_unique<OvQLineData>(QPoint(-1000, 0), QPoint(1000, 0));
  measure = std::make_unique<OvQMapLineMeasure>(data.get(), &scalable, nullptr, 10);
  const QFontMetrics metrics(scalable.getFont());
  const int height = metrics.ascent() + metrics.descent() + 1;
  ASSERT_GT(height, 40);

  // Makes the text 10.5 pixels high whatever font the machine supplies: a height of 500, for
  // example, gives a zoom of 0.021. The second zoom below makes it 9.5 pixels, just under the
  // limit.
  view.setZoom(OvQ::DoublePoint{0, 0}, 10.5 / height);
  QVector<PaintCall> calls = drawMeasure();
  EXPECT_TRUE(measure->isTextShown());
  const QVector<PaintCall> texts = ofKind(calls, PaintCall::Text);
  ASSERT_EQ(texts.size(), 1);
  // Drawn in screen pixels at the zoom's scale: the font's units are world
  // millimetres.
  EXPECT_DOUBLE_EQ(texts[0].transform.m11(), view.zoom());
  EXPECT_DOUBLE_EQ(texts[0].transform.m22(), view.zoom());
  EXPECT_DOUBLE_EQ(texts[0].transform.dx(), 0);
  EXPECT_EQ(texts[0].font, scalable.getFont());
  const double zoom = view.zoom();
  const OvQ::DoublePoint anchor = view.worldToScreen(OvQ::DoublePoint{0, 0});
  const int width = metrics.horizontalAdvance(QStringLiteral("2000"));
  const double left = anchor.x - width * zoom * 0.5;
  const double top = anchor.y - height * zoom * 0.5;
  // The painter is scaled by the zoom but not moved, so a screen position has to be divided by the
  // zoom: 150 pixels at 0.02 become 7500. The height is already in font units and is added
  // undivided.
  EXPECT_EQ(texts[0].points[0], QPointF(int(left / zoom), int(height + top / zoom)));

  view.setZoom(OvQ::DoublePoint{0, 0}, 9.5 / height);
  calls = drawMeasure();
  EXPECT_FALSE(measure->isTextShown());
  EXPECT_TRUE(ofKind(calls, PaintCall::Text).isEmpty());
  // The measure belongs to the fixture but points to the local preferences, so it must go before
  // this function returns.
  measure.reset();
}

TEST_F(OvQMapLineMeasureTest, APrintOutAlwaysShowsTheTextAtTwelvePoints)
{
  makeMeasure(QPoint(-1000, 0), QPoint(1000, 0));
  // 400 mm are 0.4 pixels here, far below the limit of 10, so on the screen the text would be
  // hidden. Detail level 0 in the next draw is what marks a print-out.
  view.setZoom(OvQ::DoublePoint{0, 0}, 0.001);
  const QVector<PaintCall> calls = drawMeasure(0);
  EXPECT_TRUE(measure->isTextShown());
  const QVector<PaintCall> texts = ofKind(calls, PaintCall::Text);
  ASSERT_EQ(texts.size(), 1);
  EXPECT_EQ(texts[0].font.pointSize(), 12);
  EXPECT_TRUE(texts[0].transform.isIdentity());
}

TEST_F(OvQMapLineMeasureTest, PickingTheTextAloneDoesNotPickAnUnselectedMeasure)
{
  makeMeasure(QPoint(0, 0), QPoint(10000, 0));
  view.setZoom(OvQ::DoublePoint{5000, 0}, 1.0 / 32);
  // Drawing fixes where the text box is; without it there would be no text area to pick.
  drawMeasure();
  ASSERT_TRUE(measure->isTextShown());
  // Inside the text box, below the line and beyond its margin.
  const OvQ::DoubleRect bounds = measure->boundingRect();
  const double below = std::min(bounds.top, -bounds.bottom);
  ASSERT_LT(below, -100);
  // The edge of the bounds lies below -100, so this area, 10 to 30 mm inside it, ends below -70
  // and stays clear of the line's 50 mm margin. It can meet nothing but the text box.
  const OvQ::DoubleRect pick = rectMapLineMeasure(4990, below + 10, 5010, below + 30);
  ASSERT_TRUE(measure->intersects(pick));
  // Overlapping the bounds is not enough for a hit: the text counts once the measure is selected,
  // as the same area shows two lines further on.
  EXPECT_FALSE(measure->hitTest(pick, &view));
  measure->setSelected(true);
  EXPECT_TRUE(measure->hitTest(pick, &view));
  // The line itself picks it at once.
  measure->setSelected(false);
  EXPECT_TRUE(measure->hitTest(rectMapLineMeasure(4990, -10, 5010, 10), &view));
}

TEST_F(OvQMapLineMeasureTest, SwitchingTheCoordinateDisplayRewritesTheTextAndRepaints)
{
  OvQMainWindowUserPrefs windowPrefs(false);
  OvQEnv::getIt()->setMainWindowUserPrefs(&windowPrefs);
  makeMeasure(QPoint(0, 0), QPoint(3000, 4000));
  RecordingMap map(nullptr, nullptr, "measureMap");
  ASSERT_TRUE(map.addItem(measure.get(), 10));
  ASSERT_EQ(measure->lengthText(), QStringLiteral("5000"));

  map.clearRecords();
  // The unit is changed through the window preferences and no method of the measure is called, so
  // the new text proves that the measure hears of the change by itself.
  windowPrefs.setCoordDisplay(OvQ::COORD_DISPLAY_METERS);
  EXPECT_EQ(measure->lengthText(), QStringLiteral("5.000 m"));
  EXPECT_EQ(measure->toolTipText(), QStringLiteral("5.000 m"));
  EXPECT_FALSE(map.updatedRects().isEmpty());

  // The same unit again changes nothing.
  map.clearRecords();
  // Stands for a notice from the preferences that leaves the unit as it was. The measure has to
  // notice that its text stays the same and ask for no repaint.
  measure->handleCoordDisplayPrefsChanged();
  EXPECT_TRUE(map.updatedRects().isEmpty());

  map.removeItem(measure.get(), false);
}

// A map info line keeps a measure without a subject to clone its shapes
// from; it hears every change of units like any other measure. It has no
// length to rewrite, and what it clones afterwards is in the new unit.
TEST_F(OvQMapLineMeasureTest, AMeasureWithoutASubjectTakesAChangeOfUnitsQuietly)
{
  OvQMainWindowUserPrefs windowPrefs(false);
  OvQEnv::getIt()->setMainWindowUserPrefs(&windowPrefs);
  OvQMapLineMeasure prototype(nullptr, &prefs, nullptr, 10);

  // Starts after the prototype is made, so that messages from its construction do not count, only
  // those from the changes of units.
  QtMessageCapture capture;
  windowPrefs.setCoordDisplay(OvQ::COORD_DISPLAY_METERS);
  windowPrefs.setCoordDisplay(OvQ::COORD_DISPLAY_MILLIMETERS);
  // Ends on metres, a unit other than the fixture's, so the clone's text below shows which unit
  // was in force when it was made.
  windowPrefs.setCoordDisplay(OvQ::COORD_DISPLAY_METERS);
  EXPECT_FALSE(capture.contains(QStringLiteral("ASSERT"))) << capture.messages().join('\n').toStdString();
  EXPECT_TRUE(prototype.lengthText().isEmpty());

  OvQLineData line(QPoint(0, 0), QPoint(3000, 4000));
  std::unique_ptr<OvQMapCoordItem> clone(prototype.clone(&line));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->toolTipText(), QStringLiteral("5.000 m"));
  clone.reset();
}

TEST_F(OvQMapLineMeasureTest, WithoutLineDataTheTextStaysEmptyButTheLineFollows)
{
  OvQPoseData pose(0, OvQPoseData::HEADING_OPTIONAL);
  pose.setPose(100, 200, 0);
  pose.setInitialized(true);
  // Has to exist before the measure, because the missing line data is reported while the measure
  // is being constructed.
  QtMessageCapture capture;
  OvQMapLineMeasure noLine(&pose, &prefs, nullptr, 10);
  EXPECT_TRUE(capture.contains(QStringLiteral("lineData != NULL")));
  EXPECT_TRUE(noLine.lengthText().isEmpty());
  EXPECT_FALSE(noLine.hasToolTipText());
  // Wanting a tool tip and having a text for it are separate answers: without a length the measure
  // still wants one, but the text is empty.
  EXPECT_TRUE(noLine.wantsToolTip());
  EXPECT_TRUE(noLine.toolTipText().isEmpty());
}

TEST_F(OvQMapLineMeasureTest, CloneShowsLineDataOnly)
{
  makeMeasure(QPoint(0, 0), QPoint(3000, 4000));
  // Set so that the check on the clone below shows the flag being carried over.
  measure->setSelectable(false);
  OvQLineData other(QPoint(0, 0), QPoint(0, 2000));
  OvQPoseData pose(0, OvQPoseData::HEADING_OPTIONAL);

  std::unique_ptr<OvQMapCoordItem> clone(measure->clone(&other));
  ASSERT_NE(clone, nullptr);
  EXPECT_STREQ(clone->metaObject()->className(), "OvQMapLineMeasure");
  EXPECT_EQ(clone->subject(), &other);
  // The clone shares the preferences object with the original rather than copying it, so the
  // preferences must outlive both.
  EXPECT_EQ(clone->userPrefs(), &prefs);
  EXPECT_EQ(clone->layer(), 10);
  EXPECT_FALSE(clone->isSelectable());
  EXPECT_EQ(clone->toolTipText(), QStringLiteral("2000"));

  // Not line data: no subject, not a copy of the measure's own.
  clone.reset(measure->clone(&pose));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->subject(), nullptr);

  clone.reset(measure->clone(nullptr));
  ASSERT_NE(clone, nullptr);
  // Without a subject given, the clone gets a fresh copy of the measure's own line data. The
  // measure does not delete its subject, so the test takes ownership of that copy here.
  std::unique_ptr<OvQCoordDataSubject> copy(clone->subject());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), data.get());
  EXPECT_EQ(clone->toolTipText(), QStringLiteral("5000"));
  // The copy was declared after the clone and would be destroyed first; dropping the clone now
  // keeps it from outliving its subject.
  clone.reset();
}

TEST_F(OvQMapLineMeasureTest, WithoutPreferencesItKeepsTheDefaultMapFont)
{
  data = std::make_unique<OvQLineData>(QPoint(0, 0), QPoint(1000, 0));
  QtMessageCapture capture;
  OvQMapLineMeasure bare(data.get(), nullptr, nullptr, 10);
  EXPECT_TRUE(capture.contains(QStringLiteral("userPrefs() != NULL")));
  EXPECT_EQ(bare.lengthText(), QStringLiteral("1000"));
  // 400 mm are 12.5 pixels here, above the limit for a fixed-size font, so the text is drawn.
  view.setZoom(OvQ::DoublePoint{500, 0}, 1.0 / 32);
  // Repeats the steps of drawMeasure(), which draws the fixture's measure and not this local one.
  RecordingPaintDevice device(QSize(400, 300));
  {
    QPainter painter(&device);
    painter.setWorldTransform(view.screenToWorldMatrix().invert());
    bare.draw(&view, view.worldRect(), &painter, 1);
  }
  const QVector<PaintCall> texts = device.callsOf(PaintCall::Text);
  ASSERT_EQ(texts.size(), 1);
  EXPECT_EQ(texts[0].font.family(), OvQMapItemUserPrefs::determineFont().family());
}
