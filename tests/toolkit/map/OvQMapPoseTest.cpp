/*
 * Checks the plain pose symbol: the values it reads from data and preferences, its rectangles, the
 * calls it paints, its label, its clones and the repaints it asks of a map. The fixture owns one
 * set of data, preferences and pose; makePose() replaces all three, and useScaledFont() then
 * switches the label from a fixed font to one in world units. Most drawing tests paint through a
 * view of chosen zoom and rotation into a recording device and compare pixels or world units.
 * Label tests depend on painting first, because the paint decides whether and where the label is
 * drawn, and picking, tool tips, marker and extent then use that result.
 */
#include "OvQMapPose.h"

#include "OvQ.h"
#include "OvQMap.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapView.h"
#include "OvQPoseData.h"
#include "OvQRectData.h"

#include "LogCapture.h"
#include "MapTestItems.h"
#include "PoseTestSupport.h"
#include "QtMessageCapture.h"
#include "RecordingMap.h"
#include "RecordingPainter.h"
#include "prefs/MapItemFontStatics.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using Pose = PoseProbe<OvQMapPose>;

// Expected label sizes are measured with QFontMetrics on this same font, not written down, so they
// follow whatever font the platform supplies for it.
const QFont FIXED_FONT(QStringLiteral("DejaVu Sans"), 10);

/// A pose whose fixed-font label is drawn at every zoom, as the text label's
/// is: its bounding rectangle has no bound.
class UnboundedPose : public OvQMapPose
{
public:
  using OvQMapPose::OvQMapPose;
  // With a minimum of 0 pixels there is no zoom at which the label disappears, so the world area
  // it may cover is infinite. The rectangle has to be recomputed, as the one in place was made for
  // the old minimum.
  void drawLabelEverywhere()
  {
    myMinLabelPixels = 0;
    computeBoundingRect();
  }
};

/// A plain pose over pose data and preferences that the fixture owns.
class OvQMapPoseTest : public MapItemFontTest
{
protected:
  // The pose goes first because it was given plain pointers to the other two, and all three go
  // before the base class tears down the font state.
  void TearDown() override
  {
    myPose.reset();
    myPrefs.reset();
    myData.reset();
    MapItemFontTest::TearDown();
  }

  /// Black / yellow / black preferences with the dimension and a fixed font,
  /// and a pose of them at (x, y).
  Pose *makePose(int x, int y, const QString &name = QString(), int dimension = 0,
                 bool hasHeading = false, double th = 0)
  {
    myData.reset(makeDrawnPose(x, y, name, hasHeading, th));
    // A dimension of 0 leaves the pose at its default size of 400, which many of the expected
    // rectangles below assume.
    myPrefs = makePosePrefs(Qt::black, Qt::yellow, Qt::black, dimension, FIXED_FONT);
    myPose = std::make_unique<Pose>(myData.get(), myPrefs.get(), nullptr, 10, false);
    // The fixture keeps ownership; the pointer is dead after the next makePose().
    return myPose.get();
  }

  /// Preferences with a font that scales with the zoom (as if the font
  /// system had smoothly scalable fonts): 300 units.
  void useScaledFont()
  {
    // Scalability is switched on before the font is set, so that the pose finds it when it takes
    // the font over. Call makePose() first. A failed assertion here leaves this helper, not the
    // test.
    MapItemFontStatics::setScalable(true);
    myPrefs->setFont(QFont(QStringLiteral("DejaVu Sans"), 300), true, true);
    ASSERT_TRUE(myPose->isFontScaled());
  }

  std::unique_ptr<OvQPoseData> myData;
  std::unique_ptr<OvQMapItemUserPrefs> myPrefs;
  std::unique_ptr<Pose> myPose;
};

// ---- construction and preferences -----------------------------------------

TEST_F(OvQMapPoseTest, NewPoseWithoutSubjectOrPrefsHasTheDefaults)
{
  // Has to exist before the pose, since the message is raised while the pose is constructed.
  QtMessageCapture messages;
  Pose pose(nullptr, nullptr, nullptr, 10, false);
  // Absent preferences are reported but do not stop the construction; the pose carries on with the
  // defaults checked below.
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"up != NULL\"")));
  EXPECT_EQ(pose.size(), 400);
  EXPECT_FALSE(pose.hasHeading());
  // Without pose data the heading is -1, which is no angle read from anywhere.
  EXPECT_EQ(pose.heading(), -1);
  EXPECT_EQ(pose.minHeadingPixels(), 10);
  EXPECT_EQ(pose.minLabelPixels(), 10);
  EXPECT_EQ(pose.brushStyle(), Qt::SolidPattern);
  EXPECT_EQ(pose.color(), QColor(Qt::black));
  EXPECT_EQ(pose.secondaryColor(), QColor(Qt::black));
  EXPECT_EQ(pose.labelColor(), QColor(Qt::black));
  EXPECT_TRUE(pose.isLabelEnabled());
  EXPECT_FALSE(pose.isLabelDrawn());
  EXPECT_EQ(pose.shapeId(), QStringLiteral("Plain"));
  EXPECT_EQ(pose.simpleShapePixels(), 9);
  EXPECT_TRUE(pose.drawOnTop());
  EXPECT_EQ(pose.labelFont(), OvQMapItemUserPrefs::determineFont());
  EXPECT_EQ(pose.isFontScaled(), OvQMapItemUserPrefs::isFontScalable());
}

TEST_F(OvQMapPoseTest, ReadsPositionHeadingAndDisplayNameFromThePoseData)
{
  Pose *pose = makePose(1000, 2000, QStringLiteral("Dock1"), 0, true, 45);
  EXPECT_EQ(pose->position().x, 1000);
  EXPECT_EQ(pose->position().y, 2000);
  EXPECT_TRUE(pose->hasHeading());
  EXPECT_EQ(pose->heading(), 45);
  EXPECT_EQ(pose->label(), QStringLiteral("Dock1"));
  EXPECT_EQ(pose->poseData(), myData.get());

  myData->setPose(-300, 40, 90);
  // The flag and the angle are independent: after this the pose has no heading, yet heading()
  // still returns the new 90.
  myData->setHasHeading(false);
  pose->handleDataChanged();
  EXPECT_EQ(pose->position().x, -300);
  EXPECT_EQ(pose->position().y, 40);
  EXPECT_FALSE(pose->hasHeading());
  EXPECT_EQ(pose->heading(), 90);
}

TEST_F(OvQMapPoseTest, PrefsGiveColoursBrushAndSize)
{
  Pose *pose = makePose(0, 0);
  // The order matters: the entries are read back below as colour, secondary and tertiary colour.
  const QColor colors[OvQMapItemUserPrefs::COLOR_COUNT] = {Qt::red, Qt::green, Qt::blue};
  OvQMapItemUserPrefs prefs(QStringLiteral("PoseTestColours"), colors, 250, false);
  prefs.setBrushStyle(Qt::Dense2Pattern);
  pose->setUserPrefs(&prefs);
  EXPECT_EQ(pose->color(), QColor(Qt::red));
  EXPECT_EQ(pose->secondaryColor(), QColor(Qt::green));
  EXPECT_EQ(pose->tertiaryColor(), QColor(Qt::blue));
  EXPECT_EQ(pose->brushStyle(), Qt::Dense2Pattern);
  EXPECT_EQ(pose->size(), 250);

  // A dimension of 0 leaves the size as it is.
  OvQMapItemUserPrefs noDimension(QStringLiteral("PoseTestNoDimension"), colors, 0, false);
  pose->setUserPrefs(&noDimension);
  EXPECT_EQ(pose->size(), 250);
}

// The label needs contrast with the background, so brightness decides between the first two
// colours. By the weights of qGray(), yellow comes to 215 and blue to 39, so yellow over blue
// gives a blue label.
TEST_F(OvQMapPoseTest, LabelTakesTheDarkerOfTheFirstTwoColours)
{
  struct Case
  {
    const char *what;
    QColor color;
    QColor secondary;
    QColor expected;
  };
  const Case cases[] = {
      {"black over yellow", Qt::black, Qt::yellow, Qt::black},
      {"yellow over blue", Qt::yellow, Qt::blue, Qt::blue},
      // (11 * 32) >> 5 == (16 * 22) >> 5 == 11: the secondary colour wins.
      {"equally bright", QColor(32, 0, 0), QColor(0, 22, 0), QColor(0, 22, 0)},
  };
  Pose *pose = makePose(0, 0);
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // White in third place would show at once if the tertiary colour were taken into the choice.
    const QColor colors[OvQMapItemUserPrefs::COLOR_COUNT] = {c.color, c.secondary, Qt::white};
    OvQMapItemUserPrefs prefs(QStringLiteral("PoseTestLabelColour"), colors, 0, false);
    pose->setUserPrefs(&prefs);
    EXPECT_EQ(pose->labelColor(), c.expected);
  }
}

TEST_F(OvQMapPoseTest, SizeFromThePrefsMovesTheBoundingRectAtOnce)
{
  // Read before the preferences apply, the data alone would leave a symbol
  // of 1000 in the rectangle of one of 400.
  Pose *pose = makePose(1000, 2000, QString(), 1000);
  EXPECT_EQ(pose->size(), 1000);
  // Half the size plus 51 units on each side: 500 + 51 = 551, so x runs from 449 to 1551.
  expectRect(pose->boundingRect(), doubleRect(449, 1449, 1551, 2551));
  // No call to the pose follows: changing the preferences must reach it by itself. The new half
  // side is 100 + 51 = 151.
  myPrefs->setDimension(200);
  EXPECT_EQ(pose->size(), 200);
  expectRect(pose->boundingRect(), doubleRect(849, 1849, 1151, 2151));
}

TEST_F(OvQMapPoseTest, FontChangeOfThePrefsRecomputesTheBoundingRect)
{
  Pose *pose = makePose(1000, 2000, QStringLiteral("Dock"));
  // A copy, so that it still holds the old rectangle after the font change.
  const OvQ::DoubleRect before = pose->boundingRect();
  myPrefs->setFont(QFont(QStringLiteral("DejaVu Sans"), 30), false, true);
  EXPECT_EQ(pose->labelFont().pointSize(), 30);
  // A larger font makes a wider label, and the bounding rectangle grows by the label's width on
  // all sides, so even its left edge moves out.
  EXPECT_LT(pose->boundingRect().left, before.left);
  EXPECT_GT(pose->labelRect().bottom - pose->labelRect().top,
            QFontMetrics(FIXED_FONT).height());
}

// ---- geometry ----------------------------------------------------------------

TEST_F(OvQMapPoseTest, PoseWithoutLabelCoversItsShapeRect)
{
  Pose *pose = makePose(1000, 2000);
  // 200 + 51 = 251 units on each side of the point. Without a label nothing is added for the
  // bounding rectangle.
  expectRect(pose->shapeRect(), doubleRect(749, 1749, 1251, 2251));
  expectRect(pose->boundingRect(), doubleRect(749, 1749, 1251, 2251));
}

TEST_F(OvQMapPoseTest, FixedFontLabelSitsRightOfTheSymbolAndBoundsItsFarthestWidth)
{
  Pose *pose = makePose(1000, 2000, QStringLiteral("Dock"));
  const QFontMetrics metrics(FIXED_FONT);
  // The label gets a tenth more than the measured width, truncated to an integer.
  const int width = static_cast<int>(metrics.horizontalAdvance(QStringLiteral("Dock")) * 1.1);
  const int height = metrics.height();
  // Three units out from the lower right corner of the shape rectangle, (1251, 1749).
  expectRect(pose->labelRect(), doubleRect(1254, 1746, 1254 + width, 1746 + height));
  // Grown by the shape's side plus one and the label's width at the zoom at
  // which a 400 mm symbol is 10 pixels: 400 / 10 label widths.
  const double grow = 503 + std::max(40 * width, 10) + 40;
  // For a label 30 wide the growth is 503 + 1200 + 40 = 1743. A fixed font keeps its pixels while
  // the symbol shrinks, so in world units the label is widest at the smallest zoom that still
  // draws it.
  expectRect(pose->boundingRect(),
             doubleRect(749 - grow, 1749 - grow, 1251 + grow, 2251 + grow));
}

TEST_F(OvQMapPoseTest, ScaledFontLabelSitsAboveTheSymbolInWorldUnits)
{
  Pose *pose = makePose(1000, 2000, QStringLiteral("Dock"));
  useScaledFont();
  const QFontMetrics metrics(pose->labelFont());
  const int width = metrics.horizontalAdvance(QStringLiteral("Dock"));
  const int height = metrics.height();
  // Right-aligned with the shape's edge at 1251 and 40 units above its top at 2251; world y grows
  // upwards.
  expectRect(pose->labelRect(), doubleRect(1251 - width, 2291, 1251, 2291 + height));
  // No factor of 40 here: a label in world units shrinks together with the symbol, so its larger
  // side is enough at any zoom.
  const double grow = 503 + std::max(width, height) + 40;
  expectRect(pose->boundingRect(),
             doubleRect(749 - grow, 1749 - grow, 1251 + grow, 2251 + grow));
}

TEST_F(OvQMapPoseTest, ExtentOfAPoseWithoutLabelIsItsShapeNotTheOrigin)
{
  // The label rectangle of a pose without a label is all zero: it must not
  // stretch the extent to the origin.
  Pose *pose = makePose(5000, 6000);
  auto view = makePoseView(1);
  // One unit further out than the shape rectangle: 5000 - 252 = 4748. A zero label rectangle in
  // the union would pull the left edge to 0.
  expectRect(pose->extentRect(view.get()), doubleRect(4748, 5748, 5252, 6252));
}

TEST_F(OvQMapPoseTest, ExtentAddsTheLabelWhereItWasLaidOut)
{
  Pose *pose = makePose(1000, 2000, QStringLiteral("Dock"));
  auto view = makePoseView(1, {1000, 2000});
  // Before any paint the label rectangle counts.
  expectRect(pose->extentRect(view.get()),
             OvQ::unionRect(doubleRect(748, 1748, 1252, 2252), pose->labelRect()));
  RecordingPaintDevice device;
  paintPose(pose, view.get(), &device);
  ASSERT_TRUE(pose->isLabelInScreenCoords());
  // After the paint the place on the screen counts, converted back to world units, and no longer
  // the computed label rectangle.
  expectRect(pose->extentRect(view.get()),
             OvQ::unionRect(doubleRect(748, 1748, 1252, 2252),
                            view->screenToWorldRect(pose->screenLabelRect())));
}

// ---- drawing -------------------------------------------------------------------

TEST_F(OvQMapPoseTest, PlainSymbolIsAFilledSquareCentredOnThePoint)
{
  Pose *pose = makePose(1000, 2000, QString(), 40);
  // 40 units at zoom 0.5 are 20 pixels, well above the sizes drawn as a simple shape.
  auto view = makePoseView(0.5, {1000, 2000});
  RecordingPaintDevice device;
  paintPose(pose, view.get(), &device);
  SCOPED_TRACE(device.describe());
  const auto rects = device.callsOf(PaintCall::Rect);
  ASSERT_EQ(rects.size(), 1);
  // The square (980, 1980)-(1020, 2020), both corners included.
  EXPECT_EQ(rects[0].rect, QRectF(980, 1980, 40, 40));
  EXPECT_EQ(rects[0].brush.color(), QColor(Qt::black));
  EXPECT_EQ(rects[0].brush.style(), Qt::SolidPattern);
  EXPECT_EQ(rects[0].pen.color(), QColor(Qt::black)); // tertiary
}

TEST_F(OvQMapPoseTest, HeadingLineAppearsAtTenPixelsAndThickensAtTwenty)
{
  struct Case
  {
    int size; // at zoom 0.5
    int lines;
    int width;
  };
  // At zoom 0.5 the sizes are 9, 10, 19, 20 and 200 pixels, so both limits are tested from either
  // side and both are inclusive.
  const Case cases[] = {{18, 0, 0}, {20, 1, 1}, {38, 1, 1}, {40, 1, 2}, {400, 1, 2}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.size);
    Pose *pose = makePose(1000, 2000, QString(), c.size, true, 0);
    auto view = makePoseView(0.5, {1000, 2000});
    RecordingPaintDevice device;
    paintPose(pose, view.get(), &device);
    const auto lines = device.callsOf(PaintCall::Line);
    ASSERT_EQ(lines.size(), c.lines);
    if (c.lines == 0)
      continue;
    // Heading 0 points along positive x, from the centre to the edge of the symbol.
    EXPECT_EQ(lines[0].points[0], QPointF(1000, 2000));
    EXPECT_EQ(lines[0].points[1], QPointF(1000 + c.size / 2, 2000));
    EXPECT_EQ(lines[0].pen.widthF(), c.width);
    // A cosmetic pen is measured in pixels, so the width of 1 or 2 holds at every zoom.
    EXPECT_TRUE(lines[0].pen.isCosmetic());
    EXPECT_EQ(lines[0].pen.color(), QColor(Qt::yellow)); // secondary
  }
}

TEST_F(OvQMapPoseTest, HeadingLineEndsAtHalfTheSizeTruncated)
{
  Pose *pose = makePose(1000, 2000, QString(), 41, true, 180);
  // An odd size is needed to see the truncation: 20.5 would end the line at 979.5, where 20 ends
  // it at 980.
  auto view = makePoseView(1, {1000, 2000});
  RecordingPaintDevice device;
  paintPose(pose, view.get(), &device);
  const auto lines = device.callsOf(PaintCall::Line);
  ASSERT_EQ(lines.size(), 1);
  // r = 41 / 2 = 20 in integers.
  EXPECT_EQ(lines[0].points[1], QPointF(980, 2000));
}

TEST_F(OvQMapPoseTest, PoseWithoutHeadingDrawsAPointInsteadOfTheLine)
{
  Pose *pose = makePose(1000, 2000, QString(), 40, false);
  auto view = makePoseView(0.5, {1000, 2000});
  RecordingPaintDevice device;
  paintPose(pose, view.get(), &device);
  EXPECT_TRUE(device.callsOf(PaintCall::Line).isEmpty());
  const auto points = device.callsOf(PaintCall::Points);
  ASSERT_EQ(points.size(), 1);
  EXPECT_EQ(points[0].points[0], QPointF(1000, 2000));
  // The point takes the same width as the heading line has for a symbol of 20 pixels.
  EXPECT_EQ(points[0].pen.widthF(), 2);
}

TEST_F(OvQMapPoseTest, TurnedViewDrawsTheSymbolUprightInScreenPixels)
{
  Pose *pose = makePose(1000, 2000, QString(), 40);
  // The view is centred away from the pose, so that a wrong translation cannot hide behind a point
  // at the middle of the screen.
  auto view = makePoseView(0.5, {900, 1900}, QSize(400, 300), 30);
  ASSERT_EQ(view->degreesRotated(), 30);
  RecordingPaintDevice device;
  paintPose(pose, view.get(), &device);
  SCOPED_TRACE(device.describe());
  const auto rects = device.callsOf(PaintCall::Rect);
  ASSERT_EQ(rects.size(), 1);
  // Side 40 * 0.5 = 20 pixels around (0, 0), translated to the point on the
  // screen and flipped: no rotation.
  EXPECT_EQ(rects[0].rect, QRectF(-10, -10, 20, 20));
  // Zero in both off-diagonal terms rules out rotation and shear; -1 in m22 turns y upwards.
  EXPECT_EQ(rects[0].transform.m12(), 0);
  EXPECT_EQ(rects[0].transform.m21(), 0);
  EXPECT_EQ(rects[0].transform.m22(), -1);
  const OvQ::DoublePoint screen = view->worldToScreen(OvQ::DoublePoint{1000, 2000});
  // The symbol is drawn around the painter's origin, so the origin must map to the pose's place on
  // the screen.
  const QPointF center = rects[0].transform.map(QPointF(0, 0));
  EXPECT_NEAR(center.x(), screen.x, 1e-6);
  EXPECT_NEAR(center.y(), screen.y, 1e-6);
}

TEST_F(OvQMapPoseTest, PoseWhoseDataIsNotCurrentDrawsOnlyItsMarker)
{
  Pose *pose = makePose(1000, 2000, QStringLiteral("Dock"), 0, true, 0);
  // Name and heading are set on purpose: stale data must suppress the label and the line as well
  // as the symbol.
  myData->setInitialized(false);
  ASSERT_FALSE(myData->isDataCurrent());
  auto view = makePoseView(1, {1000, 2000});
  RecordingPaintDevice device;
  paintPose(pose, view.get(), &device);
  EXPECT_TRUE(device.calls().isEmpty()) << device.describe();

  // The device needs no clearing, as the first paint recorded nothing. Selection stays visible for
  // stale data so that the user can still see what is selected.
  pose->setSelected(true);
  paintPose(pose, view.get(), &device);
  ASSERT_EQ(device.calls().size(), 1) << device.describe();
  EXPECT_EQ(device.calls()[0].kind, PaintCall::Rect);
  EXPECT_EQ(device.calls()[0].pen.color(), QColor(255, 0, 255));
}

// Selection wins over highlighting for the marker, while highlighting still lightens the fill.
// Disabling dims the fill unless the pose is selected.
TEST_F(OvQMapPoseTest, StateLooksLendTheColoursAndDrawTheMarkerLast)
{
  struct Case
  {
    const char *what;
    bool selected;
    bool highlighted;
    bool enabled;
    QColor fill;   // of the symbol
    QColor marker; // invalid: none
  };
  const QColor red(255, 0, 0);
  // Serves just to compute the lighter and the disabled colour, so that the expected values follow
  // the library's own rule.
  TestMapItem probe(QStringLiteral("probe"), nullptr, 0);
  const Case cases[] = {
      {"plain", false, false, true, red, QColor()},
      {"selected", true, false, true, red, QColor(255, 0, 255)},
      {"highlighted", false, true, true, probe.lighterColor(red), QColor(0, 0, 128)},
      {"selected and highlighted", true, true, true, probe.lighterColor(red),
       QColor(255, 0, 255)},
      {"disabled", false, false, false, probe.disabledColor(red), QColor()},
      {"disabled but selected", true, false, false, red, QColor(255, 0, 255)},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    Pose *pose = makePose(1000, 2000, QString(), 40);
    const QColor colors[OvQMapItemUserPrefs::COLOR_COUNT] = {red, Qt::black, Qt::black};
    OvQMapItemUserPrefs prefs(QStringLiteral("PoseTestState"), colors, 40, false);
    pose->setUserPrefs(&prefs);
    pose->setSelected(c.selected);
    pose->setHighlighted(c.highlighted);
    pose->setEnabled(c.enabled);
    auto view = makePoseView(0.5, {1000, 2000});
    RecordingPaintDevice device;
    paintPose(pose, view.get(), &device);
    SCOPED_TRACE(device.describe());
    const auto rects = device.callsOf(PaintCall::Rect);
    // One rectangle is the symbol, a second one the marker.
    ASSERT_EQ(rects.size(), c.marker.isValid() ? 2 : 1);
    EXPECT_EQ(rects[0].brush.color(), c.fill);
    if (c.marker.isValid())
    {
      // The marker comes after everything else, so that no part of the pose covers it.
      EXPECT_EQ(device.calls().last().kind, PaintCall::Rect);
      EXPECT_EQ(rects[1].pen.color(), c.marker);
      EXPECT_EQ(rects[1].brush.style(), Qt::NoBrush);
    }
    // The state colours are lent for the time of painting; the pose's own colour must be unchanged
    // afterwards.
    EXPECT_EQ(pose->color(), red);
    // The local preferences end with this pass, so the pose is given the fixture's again before
    // that.
    pose->setUserPrefs(myPrefs.get());
  }
}

TEST_F(OvQMapPoseTest, MarkerFramesTheShapeOnePixelInside)
{
  Pose *pose = makePose(1000, 2000);
  auto view = makePoseView(1, {1000, 2000});
  pose->setSelected(true);
  RecordingPaintDevice device;
  paintPose(pose, view.get(), &device);
  // One unit further out than the shape rectangle, which starts at 749.
  expectRect(pose->markerRect(), doubleRect(748, 1748, 1252, 2252));
  const auto rects = device.callsOf(PaintCall::Rect);
  ASSERT_EQ(rects.size(), 2);
  // One pixel inside the marker rectangle on every side.
  EXPECT_EQ(rects[1].rect, QRectF(749, 1749, 502, 502));
  EXPECT_EQ(rects[1].pen.widthF(), 1);
}

TEST_F(OvQMapPoseTest, InsideNeedsTheWholeShapeRect)
{
  Pose *pose = makePose(1000, 2000);
  auto view = makePoseView(1);
  // A rectangle equal to the shape rectangle counts as containing it; one unit less on a single
  // side, as in the next check, does not.
  EXPECT_TRUE(pose->isInside(doubleRect(749, 1749, 1251, 2251), view.get()));
  EXPECT_FALSE(pose->isInside(doubleRect(750, 1749, 1251, 2251), view.get()));
}

// ---- labels ------------------------------------------------------------------

TEST_F(OvQMapPoseTest, FixedFontLabelIsDrawnFromTenPixelsRightOfTheSymbol)
{
  struct Case
  {
    int size; // at zoom 0.5; the label needs size * 1.25 * 0.5 >= 10
    bool drawn;
  };
  for (const Case c : {Case{15, false}, Case{16, true}, Case{400, true}})
  {
    SCOPED_TRACE(c.size);
    Pose *pose = makePose(1000, 2000, QStringLiteral("Dock"), c.size);
    // The pose lies off the view's centre by different amounts in x and y, so swapped or ignored
    // coordinates would be noticed.
    auto view = makePoseView(0.5, {990, 1980});
    RecordingPaintDevice device;
    paintPose(pose, view.get(), &device);
    EXPECT_EQ(pose->isLabelDrawn(), c.drawn);
    const auto texts = device.callsOf(PaintCall::Text);
    ASSERT_EQ(texts.size(), c.drawn ? 1 : 0) << device.describe();
    // Nothing was recorded for an undrawn label, so there is no text to index.
    if (!c.drawn)
      continue;
    // In screen pixels: e + 3 right of the point, baseline e below it.
    const OvQ::DoublePoint screen = view->worldToScreen(OvQ::DoublePoint{1000, 2000});
    // Size 15 gives 15 * 1.25 * 0.5 = 9.375 pixels and no label; 16 gives exactly 10 and a label.
    // Its half is then 4, so the text starts 7 pixels right of the point and 4 below it.
    const double half = c.size * 0.5 / 2;
    // Identity means that the recorded position is already in screen pixels.
    EXPECT_TRUE(texts[0].transform.isIdentity());
    EXPECT_EQ(texts[0].points[0], QPointF(static_cast<int>(screen.x + half + 3),
                                          static_cast<int>(screen.y + half)));
    EXPECT_EQ(texts[0].text, QStringLiteral("Dock"));
    EXPECT_EQ(texts[0].font.family(), FIXED_FONT.family());
    EXPECT_EQ(texts[0].font.pointSize(), FIXED_FONT.pointSize());
    EXPECT_EQ(texts[0].pen.color(), QColor(Qt::black));
    EXPECT_TRUE(pose->isLabelInScreenCoords());
  }
}

TEST_F(OvQMapPoseTest, UndrawnLabelBringsTheToolTipBackAndIsNotPicked)
{
  // Size 16 at zoom 0.5 sits exactly on the limit for drawing the label, so a slightly smaller
  // zoom later removes it.
  Pose *pose = makePose(1000, 2000, QStringLiteral("Docking station"), 16);
  auto view = makePoseView(0.5, {1000, 2000});
  RecordingPaintDevice device;
  paintPose(pose, view.get(), &device);
  ASSERT_TRUE(pose->isLabelDrawn());
  EXPECT_FALSE(pose->wantsToolTip());
  // A point near the right end of the label, beyond the shape rectangle.
  const OvQ::DoubleRect label = pose->screenLabelRect();
  // Two pixels in from the corner of the drawn label, converted because hitTest() takes world
  // coordinates.
  const OvQ::DoublePoint inLabel =
      view->screenToWorld(OvQ::DoublePoint{label.right - 2, label.bottom - 2});
  // Without this the hit below might come from the symbol itself and say nothing about the label.
  ASSERT_GT(inLabel.x, pose->shapeRect().right);
  const OvQ::DoubleRect pick = doubleRect(inLabel.x, inLabel.y, inLabel.x, inLabel.y);
  EXPECT_TRUE(pose->hitTest(pick, view.get()));

  // A description adds something that the label does not show, so the tip is wanted even while the
  // label is drawn.
  myData->setDescription(QStringLiteral("the charger"));
  EXPECT_TRUE(pose->wantsToolTip());
  // Cleared again, so that the tip wanted at the end can be due to nothing but the undrawn label.
  myData->setDescription(QString());

  // Smaller than 10 pixels: the label is not drawn.
  view->setZoom(OvQ::DoublePoint{1000, 2000}, 0.4);
  // The zoom is now 0.4: 16 * 1.25 * 0.4 = 8 pixels, below the limit of 10.
  device.clear();
  paintPose(pose, view.get(), &device);
  EXPECT_FALSE(pose->isLabelDrawn());
  EXPECT_TRUE(device.callsOf(PaintCall::Text).isEmpty());
  EXPECT_TRUE(pose->wantsToolTip());
  // The same world point as before: an undrawn label must not leave an invisible area that can be
  // picked.
  EXPECT_FALSE(pose->hitTest(pick, view.get()));
}

TEST_F(OvQMapPoseTest, ScaledFontLabelIsDrawnInWorldUnitsInAnUnturnedView)
{
  Pose *pose = makePose(1000, 2000, QStringLiteral("Dock"));
  useScaledFont();
  const double height = pose->labelRect().bottom - pose->labelRect().top;
  // Drawn from (height + 1) * zoom >= 10 pixels.
  const double zoom = 10.0 / (height + 1);
  // One percent above the limit here and one percent below it further down, so the threshold is
  // enclosed without depending on rounding.
  auto view = makePoseView(zoom * 1.01, {1000, 2000});
  RecordingPaintDevice device;
  paintPose(pose, view.get(), &device);
  EXPECT_FALSE(pose->isLabelInScreenCoords());
  const auto texts = device.callsOf(PaintCall::Text);
  ASSERT_EQ(texts.size(), 1) << device.describe();
  // At the label rectangle's lower left corner, upright.
  const OvQ::DoublePoint corner = view->worldToScreen(
      OvQ::DoublePoint{std::trunc(pose->labelRect().left), std::trunc(pose->labelRect().top)});
  // The text is recorded in the painter's own coordinates, so it is mapped to the device before it
  // is compared with a screen position.
  const QPointF drawnAt = texts[0].devicePoints()[0];
  EXPECT_NEAR(drawnAt.x(), corner.x, 1e-6);
  EXPECT_NEAR(drawnAt.y(), corner.y, 1e-6);
  // World y points up, which would mirror the glyphs; a positive m22 shows that the flip was
  // undone for the text.
  EXPECT_GT(texts[0].transform.m22(), 0);

  view->setZoom(OvQ::DoublePoint{1000, 2000}, zoom * 0.99);
  device.clear();
  paintPose(pose, view.get(), &device);
  EXPECT_FALSE(pose->isLabelDrawn());
  EXPECT_TRUE(device.callsOf(PaintCall::Text).isEmpty());
}

// In a turned view a label in world units would turn with it, so it is laid out in screen pixels,
// still scaled by the zoom.
TEST_F(OvQMapPoseTest, ScaledFontLabelInATurnedViewStaysUprightAboveTheSymbol)
{
  Pose *pose = makePose(1000, 2000, QStringLiteral("Dock"));
  useScaledFont();
  const double zoom = 0.5;
  auto view = makePoseView(zoom, {1000, 2000}, QSize(400, 300), 90);
  RecordingPaintDevice device;
  paintPose(pose, view.get(), &device);
  ASSERT_TRUE(pose->isLabelInScreenCoords());
  const double width = pose->labelRect().right - pose->labelRect().left;
  const double height = pose->labelRect().bottom - pose->labelRect().top;
  const OvQ::DoublePoint screen = view->worldToScreen(OvQ::DoublePoint{1000, 2000});
  // 400 * 0.5 / 2 = 100 pixels: the label ends 100 right of the point and its lower edge lies 103
  // above it, as screen y grows downwards.
  const double half = 400 * zoom / 2;
  expectRect(pose->screenLabelRect(),
             doubleRect(screen.x + half - (width + 1) * zoom,
                        screen.y - half - 3 - (height + 1) * zoom, screen.x + half,
                        screen.y - half - 3));
  const auto texts = device.callsOf(PaintCall::Text);
  ASSERT_EQ(texts.size(), 1) << device.describe();
  // Scaled by the zoom only: no rotation, y down.
  EXPECT_EQ(texts[0].transform, QTransform(zoom, 0, 0, zoom, 0, 0));
  const QPointF drawnAt = texts[0].devicePoints()[0];
  // One unit of the scaled painter is zoom pixels, here 0.5, and the position may be off by that
  // much.
  EXPECT_NEAR(drawnAt.x(), screen.x + half - zoom * (width + 1), zoom);
  EXPECT_NEAR(drawnAt.y(), screen.y - half - 3, zoom);
}

TEST_F(OvQMapPoseTest, PrintingDrawsEveryLabelAtTwelvePointsOnTheScreen)
{
  // Started before the first paint, so that the printing message is caught.
  LogCapture log;
  for (bool isScaled : {false, true})
  {
    SCOPED_TRACE(isScaled);
    Pose *pose = makePose(1000, 2000, QStringLiteral("Dock"));
    if (isScaled)
      useScaledFont();
    // Far too small for a label on the screen.
    auto view = makePoseView(0.001, {1000, 2000});
    // At this zoom the symbol's label measure is 400 * 1.25 * 0.001 = 0.5 pixels, far from the 10
    // needed. Level 0, passed to the paint below, means printing and lifts that limit.
    RecordingPaintDevice device;
    paintPose(pose, view.get(), &device, 0);
    EXPECT_TRUE(pose->isLabelDrawn());
    const auto texts = device.callsOf(PaintCall::Text);
    ASSERT_EQ(texts.size(), 1) << device.describe();
    EXPECT_EQ(texts[0].font.pointSize(), 12);
    // Also holds for the scaled font, which is otherwise drawn through a scaled transform: in
    // print both kinds are laid out in screen pixels.
    EXPECT_TRUE(texts[0].transform.isIdentity());
  }
  EXPECT_TRUE(log.contains("Printing view"));
}

TEST_F(OvQMapPoseTest, DisabledLabelIsNeverDrawn)
{
  Pose *pose = makePose(1000, 2000, QStringLiteral("Dock"));
  pose->setLabelEnabled(false);
  EXPECT_FALSE(pose->isLabelEnabled());
  // Level 0 is printing, which overrides the pixel limit but must not override the switch.
  for (int level : {1, 0})
  {
    auto view = makePoseView(1, {1000, 2000});
    RecordingPaintDevice device;
    paintPose(pose, view.get(), &device, level);
    EXPECT_TRUE(device.callsOf(PaintCall::Text).isEmpty());
  }
}

TEST_F(OvQMapPoseTest, SelectedLabelIsDrawnOnABoxOfTheViewsBackground)
{
  Pose *pose = makePose(1000, 2000, QStringLiteral("Dock"));
  pose->setSelected(true);
  auto view = makePoseView(1, {1000, 2000});
  RecordingPaintDevice device;
  paintPose(pose, view.get(), &device);
  SCOPED_TRACE(device.describe());
  const auto rects = device.callsOf(PaintCall::Rect);
  // Symbol, box, marker.
  ASSERT_EQ(rects.size(), 3);
  // The box has no outline and takes the view's background colour, so that the text stays readable
  // over whatever lies beneath it.
  EXPECT_FALSE(rects[1].hasPen());
  EXPECT_EQ(rects[1].brush.color(), QColor(Qt::white));
  const auto texts = device.callsOf(PaintCall::Text);
  ASSERT_EQ(texts.size(), 1);
  const double width = pose->labelRect().right - pose->labelRect().left;
  const double height = pose->labelRect().bottom - pose->labelRect().top;
  // The text position is its baseline at the left. The box stands on it and reaches height + 1
  // pixels up, so its top is that much smaller in y.
  const QPointF at = texts[0].points[0];
  EXPECT_EQ(rects[1].rect, QRectF(at.x(), static_cast<int>(at.y() - (height + 1)),
                                  static_cast<int>(width + 1), static_cast<int>(height + 1)));
  // The marker takes in the drawn label.
  expectRect(pose->markerRect(),
             OvQ::unionRect(doubleRect(748, 1748, 1252, 2252),
                            view->screenToWorldRect(pose->screenLabelRect())));
}

// ---- clones and repaints -----------------------------------------------------

TEST_F(OvQMapPoseTest, CloneIsAHiddenPoseOffTheMapWithTheSameLayerAndSelectability)
{
  Pose *pose = makePose(1000, 2000, QStringLiteral("Dock"));
  pose->setVisible(true);
  pose->setSelectable(false);
  // Declared before the clone that uses it, so that it is destroyed after it.
  std::unique_ptr<OvQPoseData> other(makeDrawnPose(5, 6, QStringLiteral("Other")));
  std::unique_ptr<OvQMapCoordItem> clone(pose->clone(other.get()));
  auto *copy = qobject_cast<OvQMapPose *>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->subject(), other.get());
  EXPECT_EQ(copy->map(), nullptr);
  EXPECT_EQ(copy->layer(), 10);
  EXPECT_FALSE(copy->isSelectable());
  // The original is visible and unselectable: selectability is copied, visibility is not.
  EXPECT_FALSE(copy->isVisible());
  EXPECT_EQ(copy->userPrefs(), myPrefs.get());
  EXPECT_FALSE(copy->observesOnlyWhenVisible());
}

TEST_F(OvQMapPoseTest, CloneWithoutSubjectCopiesTheSubject)
{
  Pose *pose = makePose(1000, 2000, QStringLiteral("Dock"));
  std::unique_ptr<OvQMapCoordItem> clone(pose->clone(nullptr));
  ASSERT_NE(clone, nullptr);
  // The copied subject is taken over by the test so that it gets deleted.
  std::unique_ptr<OvQCoordDataSubject> copied(clone->subject());
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied.get(), myData.get());
  EXPECT_EQ(copied->name(), QStringLiteral("Dock"));
}

// The plain pose gives no item at all and logs the reason, so a caller has to check the result for
// null.
TEST_F(OvQMapPoseTest, CloneRefusesASubjectThatIsNotPoseData)
{
  Pose *pose = makePose(0, 0);
  OvQRectData rect;
  LogCapture log;
  EXPECT_EQ(pose->clone(&rect), nullptr);
  EXPECT_TRUE(log.contains("OvQMapPose::clone() given subject was not pose data"));
}

TEST_F(OvQMapPoseTest, PrefsChangeWithoutPrefsIsReportedAndChangesNothing)
{
  Pose bare(nullptr, nullptr, nullptr, 10, false);
  // Created after the pose, so the message found here must come from handlePrefsChanged() and not
  // from the constructor, which raises the same one.
  QtMessageCapture messages;
  bare.handlePrefsChanged();
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"up != NULL\"")));
  EXPECT_EQ(bare.size(), 400);
  EXPECT_EQ(bare.secondaryColor(), QColor(Qt::black));
}

TEST_F(OvQMapPoseTest, RepaintsOfAnUnboundedLabelStayWithinTheViews)
{
  // A fixed-font label drawn at every zoom has no bound in world units.
  RecordingMap map(nullptr, nullptr, "poseMap");
  // Held by pointer so that it can be ended before the other locals at the end of the test.
  auto view = std::make_unique<OvQMapView>(&map);
  view->resize(200, 100);
  view->updateScreenRect(QSize(200, 100));
  view->setZoom(OvQ::DoublePoint{0, 0}, 1);
  std::unique_ptr<OvQPoseData> data(makeDrawnPose(10, 20, QStringLiteral("Far")));
  auto prefs = makePosePrefs(Qt::black, Qt::black, Qt::black, 0, FIXED_FONT);
  auto *item = new UnboundedPose(data.get(), prefs.get(), &map, 10, false);
  item->setVisible(true);
  // Removes the bound after construction; from here on the item's rectangle is infinite and cannot
  // be handed to a map as it is.
  item->drawLabelEverywhere();
  EXPECT_TRUE(std::isinf(item->boundingRect().right));
  EXPECT_TRUE(std::isinf(item->boundingRect().left));
  // An infinite rectangle meets any other, however far away.
  EXPECT_TRUE(item->intersects(doubleRect(1e12, 1e12, 1e12 + 1, 1e12 + 1)));

  // Drops what the setup has recorded, so that the rectangles below belong to the data change
  // alone.
  map.clearRecords();
  item->handleDataChanged();
  // Without a recorded rectangle the loop below would pass without checking anything.
  ASSERT_FALSE(map.updatedRects().isEmpty());
  for (const OvQ::DoubleRect &rect : map.updatedRects())
  {
    EXPECT_TRUE(std::isfinite(rect.left) && std::isfinite(rect.top) &&
                std::isfinite(rect.right) && std::isfinite(rect.bottom));
    // The infinite area is cut down to exactly what the one view shows.
    expectRect(rect, view->worldRect());
  }
  // By declaration order the view would outlive the data and preferences; it is ended here while
  // both still exist.
  view.reset();
}

// The area to repaint comes from the views when the label has no bound, so with no view there is
// nothing to ask for. A data change and a direct scheduleUpdate() must both leave the map's
// records empty.
TEST_F(OvQMapPoseTest, RepaintOfAnUnboundedLabelWithoutViewsDoesNothing)
{
  RecordingMap map(nullptr, nullptr, "poseMapWithoutViews");
  std::unique_ptr<OvQPoseData> data(makeDrawnPose(10, 20, QStringLiteral("Far")));
  auto prefs = makePosePrefs(Qt::black, Qt::black, Qt::black, 0, FIXED_FONT);
  auto *item = new UnboundedPose(data.get(), prefs.get(), &map, 10, false);
  item->drawLabelEverywhere();
  map.clearRecords();
  item->handleDataChanged();
  item->scheduleUpdate();
  EXPECT_TRUE(map.updatedRects().isEmpty());
}
} // namespace
