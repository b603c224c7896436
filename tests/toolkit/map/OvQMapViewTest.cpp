// The map view's transform, zoom, pan and tracking rules, its layer and line
// type tables, and the input it re-emits as signals with the stored state
// bits and key codes. Views run offscreen; input arrives as real Qt events.
#include <gtest/gtest.h>

#include "MapTestItems.h"
#include "OvQInputCodes.h"
#include "OvQMap.h"
#include "OvQMapData.h"
#include "OvQMapRobot.h"
#include "OvQMapView.h"
#include "OvQMapViewUserPrefs.h"
#include "OvQRobotData.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace
{
// Builds the point through named members, so x and y are assigned by name and don't depend on the
// order in which the struct declares them.
OvQ::DoublePoint point(double x, double y)
{
  OvQ::DoublePoint result;
  result.x = x;
  result.y = y;
  return result;
}

// Takes the edges in the order left, top, right, bottom. World rectangles in these tests keep the
// smaller y in top, although world y grows upward on the screen: (0, 0, 999, 499) has top 0 and
// bottom 499.
OvQ::DoubleRect rectMapView(double left, double top, double right, double bottom)
{
  OvQ::DoubleRect result;
  result.left = left;
  result.top = top;
  result.right = right;
  result.bottom = bottom;
  return result;
}

/// Delivers the event as the platform does: spontaneous, through the
/// application's notify().
void sendSpontaneous(QWidget *widget, QEvent *event)
{
  // The spontaneous flag has to be set before notify() runs, because the application and the
  // widget may read it while they handle the event. The caller keeps ownership; a stack event is
  // fine since notify() delivers synchronously.
  QSpontaneKeyEvent::setSpontaneous(event);
  QApplication::instance()->notify(widget, event);
}

// Compares each axis by absolute difference, so the tolerance is in the units of the point.
// Callers that go through rotation or division by the zoom pass 1e-6, as rounding errors grow with
// the coordinates.
void expectPoint(const OvQ::DoublePoint &actual, double x, double y, double tolerance = 1e-9)
{
  EXPECT_NEAR(actual.x, x, tolerance);
  EXPECT_NEAR(actual.y, y, tolerance);
}

/// A view of its own size, no map, not shown: the transform is set by
/// updateScreenRect() and setZoom() as the view's owner does.
class MapViewTransformTest : public ::testing::Test
{
protected:
  // Leaves the view at zoom 1 on the world origin, so one pixel is one world unit. The size comes
  // first, since it gives the offsets that put the middle pixel on the centre. The rotation is
  // left as it was, which matters to tests that call this twice.
  void sizeTo(int width, int height)
  {
    view.updateScreenRect(QSize(width, height));
    view.setZoom(point(0, 0), 1);
  }

  // Built with a null map, so a test that uses this view depends on the transform alone.
  OvQMapView view{nullptr};
};

TEST_F(MapViewTransformTest, CentringOffsetsPutTheMiddlePixelOnTheCentre)
{
  // The odd width makes the truncation visible: world x is pixel x - 150, so pixel 301 maps to 151
  // and the range is not symmetric, while the even height gives 100 - pixel y.
  sizeTo(301, 200);
  // (-301) / 2 = -150 and 200 / 2 = 100, truncated toward zero.
  expectPoint(view.screenToWorld(point(150, 100)), 0, 0);
  expectPoint(view.screenToWorld(point(0, 0)), -150, 100);
  expectPoint(view.screenToWorld(point(301, 200)), 151, -100);
  const OvQ::DoubleRect world = view.worldRect();
  EXPECT_DOUBLE_EQ(world.left, -150);
  EXPECT_DOUBLE_EQ(world.right, 151);
  // The world rectangle is normalised to top < bottom although y points up: pixel row 200 gives
  // world y -100, which is stored as top.
  EXPECT_DOUBLE_EQ(world.top, -100);
  EXPECT_DOUBLE_EQ(world.bottom, 100);
  const OvQ::DoubleRect screen = view.screenRect();
  // The right and bottom edges of the screen rectangle equal the widget's size, not size - 1. Code
  // that adds 1 for both edges therefore gets 302 for a widget 301 pixels wide.
  EXPECT_DOUBLE_EQ(screen.right, 301);
  EXPECT_DOUBLE_EQ(screen.bottom, 200);
}

// At zoom 0.1 a pixel spans 1 / 0.1 = 10 world units. Pixel (110, 40) lies 10 right of and 10
// above the middle (100, 50), so it is 100 units further in both x and y than the centre (1000,
// -500).
TEST_F(MapViewTransformTest, ZoomAndCentreScaleAndShiftTheWorld)
{
  sizeTo(200, 100);
  view.setZoom(point(1000, -500), 0.1);
  EXPECT_DOUBLE_EQ(view.zoom(), 0.1);
  expectPoint(view.center(), 1000, -500);
  expectPoint(view.screenToWorld(point(100, 50)), 1000, -500);
  // Ten world units per pixel, y upward.
  expectPoint(view.screenToWorld(point(110, 40)), 1100, -400);
}

TEST_F(MapViewTransformTest, ScreenAndWorldRoundTripsAtEveryRotation)
{
  sizeTo(301, 201);
  // Mixes quarter turns, where the axes only swap or change sign, with oblique angles and one just
  // short of a full turn, where both coordinates depend on both axes.
  const double rotations[] = {0, 30, 90, 135, 270, 359.5};
  const OvQ::DoublePoint screenPoints[] = {point(0, 0), point(17, 190), point(300, 3)};
  for (double degrees : rotations)
  {
    view.setUserDegreesRotated(degrees);
    // An off-origin centre and an uneven zoom keep errors in the order of shift, scale and
    // rotation from cancelling out in the round trip.
    view.setZoom(point(-2500, 1234), 0.37);
    for (const OvQ::DoublePoint &screenPoint : screenPoints)
    {
      SCOPED_TRACE(degrees);
      const OvQ::DoublePoint back = view.worldToScreen(view.screenToWorld(screenPoint));
      expectPoint(back, screenPoint.x, screenPoint.y, 1e-6);
    }
    const OvQ::DoubleRect screenBox = view.worldToScreenRect(view.screenToWorldRect(rectMapView(10, 20, 30, 40)));
    // Only at multiples of 90 degrees does a rectangle map onto an axis-parallel one. At other
    // angles each conversion returns the box around a turned rectangle, so the result is larger
    // than the one that went in and can't be compared edge by edge.
    if (degrees == 0 || degrees == 90 || degrees == 270)
    {
      EXPECT_NEAR(screenBox.left, 10, 1e-6);
      EXPECT_NEAR(screenBox.bottom, 40, 1e-6);
    }
  }
}

TEST_F(MapViewTransformTest, RotationTurnsTheMapClockwise)
{
  sizeTo(200, 200);
  // The spy is attached before the rotation is set, so the single expected signal is the one from
  // this change; its argument is the new total rotation in degrees.
  QSignalSpy rotations(&view, &OvQMapView::rotationChanged);
  view.setUserDegreesRotated(90);
  EXPECT_DOUBLE_EQ(view.degreesRotated(), 90);
  ASSERT_EQ(rotations.count(), 1);
  EXPECT_DOUBLE_EQ(rotations.at(0).at(0).toDouble(), 90);
  // Upward on the screen shows the world direction at 90 + 90 degrees.
  expectPoint(view.screenToWorld(point(100, 90)), -10, 0, 1e-9);
  // A point right of the centre on the screen lies upward in the world.
  expectPoint(view.screenToWorld(point(110, 100)), 0, 10, 1e-9);
}

// The extra matrix sits between data points and displayed world positions. worldToScreen() applies
// it, screenToWorld() undoes it, while screenToWorldMatrix() and worldRect() leave it out, so the
// same pixel (150, 100) gives (0, 0) through one and (50, 0) through the other.
TEST_F(MapViewTransformTest, WorldMatrixEntersOnlyThePointMapping)
{
  sizeTo(200, 200);
  const OvQ::DoubleRect before = view.worldRect();
  view.setWorldMatrix(OvQWMatrix(1, 0, 0, 1, 50, 0));
  EXPECT_TRUE(view.hasWorldMatrix());
  // Data point (0, 0) is displayed at world (50, 0).
  expectPoint(view.worldToScreen(point(0, 0)), 150, 100);
  expectPoint(view.screenToWorld(point(150, 100)), 0, 0);
  expectPoint(view.screenToWorldMatrix().map(point(150, 100)), 50, 0);
  EXPECT_DOUBLE_EQ(view.worldRect().left, before.left);
  // After the reset the data origin is shown at the middle pixel (100, 100) again, without any new
  // call to setZoom().
  view.resetWorldMatrix();
  EXPECT_FALSE(view.hasWorldMatrix());
  expectPoint(view.worldToScreen(point(0, 0)), 100, 100);
}

// A refused zoom drops the whole call: the centre passed with it isn't taken either, and
// viewChanged() isn't emitted. That is why the view stays on (5, 5) at zoom 2 through three calls.
TEST_F(MapViewTransformTest, SetZoomIgnoresValuesOutsideItsFixedBounds)
{
  sizeTo(100, 100);
  view.setZoom(point(5, 5), 2);
  QSignalSpy changes(&view, &OvQMapView::viewChanged);
  QtMessageCapture messages;
  view.setZoom(point(0, 0), 0.00009);
  view.setZoom(point(0, 0), 10.5);
  EXPECT_EQ(changes.count(), 0);
  // Positive values out of bounds are ignored without a message; only zero or less trips the
  // assertion. The assertion shows up here as a captured message and the test carries on, so the
  // setter must also return without storing the value.
  EXPECT_FALSE(messages.contains("newZoom > 0"));
  view.setZoom(point(0, 0), 0);
  EXPECT_TRUE(messages.contains("ASSERT: \"newZoom > 0\""));
  EXPECT_EQ(changes.count(), 0);
  EXPECT_DOUBLE_EQ(view.zoom(), 2);
  expectPoint(view.center(), 5, 5);

  // The upper bound itself is accepted. viewChanged() carries centre x, centre y and zoom, in that
  // order.
  view.setZoom(point(7, 8), 10);
  ASSERT_EQ(changes.count(), 1);
  EXPECT_DOUBLE_EQ(changes.at(0).at(0).toDouble(), 7);
  EXPECT_DOUBLE_EQ(changes.at(0).at(1).toDouble(), 8);
  EXPECT_DOUBLE_EQ(changes.at(0).at(2).toDouble(), 10);
}

TEST_F(MapViewTransformTest, ZoomAboutMovesTheCentreByFactorMinusOne)
{
  sizeTo(100, 100);
  // From centre (0, 0) with factor 2 the shift is (2 - 1) * (100, 0), so the centre lands exactly
  // on the given point. This is also the starting point for the next step.
  view.zoomAbout(point(100, 0), 2);
  EXPECT_DOUBLE_EQ(view.zoom(), 2);
  expectPoint(view.center(), 100, 0);

  view.zoomAbout(point(0, 50), 0.5);
  EXPECT_DOUBLE_EQ(view.zoom(), 1);
  // centre + (0.5 - 1) * (p - centre) = (100, 0) - 0.5 * (-100, 50).
  expectPoint(view.center(), 150, -25);
}

TEST_F(MapViewTransformTest, ZoomAboutOutOfRangeOrWithoutScaleKeepsTheView)
{
  sizeTo(100, 100);
  view.setZoom(point(3, 4), 8);
  QtMessageCapture messages;
  // 8 * 2 = 16 exceeds the limit of 10. The centre must stay put together with the zoom; shifting
  // it alone would make the view jump without scaling.
  view.zoomAbout(point(100, 100), 2);
  EXPECT_DOUBLE_EQ(view.zoom(), 8);
  expectPoint(view.center(), 3, 4);
  view.zoomAbout(point(100, 100), 0);
  EXPECT_TRUE(messages.contains("ASSERT: \"scale > 0\""));
  EXPECT_DOUBLE_EQ(view.zoom(), 8);
}

// One row of the pan table. The expected shifts are fractions of the world rectangle, so rows
// don't depend on the widget's size or zoom.
struct PanCase
{
  double degrees;
  int direction;
  double expectedDx; // in world widths
  double expectedDy; // in world heights
};

// Directions 0 to 3 stand for +x, +y, -x and -y in an unrotated view, and each full 90 degrees of
// rotation advances the direction by one. The angle is cut down to whole quarters: 89 degrees
// still pans like 0, and 90 degrees turns direction 0 into +y.
TEST_F(MapViewTransformTest, PanMovesByWholeQuarterTurnsOfTheRotation)
{
  // Direction -1 wraps round to 3, but the wrap reaches back one turn only: -5 matches no
  // direction and leaves the centre alone.
  const PanCase cases[] = {
      {0, 0, 0.05, 0},  {0, 1, 0, 0.05},   {0, 2, -0.05, 0}, {0, 3, 0, -0.05},
      {0, -1, 0, -0.05}, {0, -5, 0, 0},    {45, 0, 0.05, 0}, {89, 0, 0.05, 0},
      {90, 0, 0, 0.05}, {90, 1, -0.05, 0}, {180, 0, -0.05, 0}, {270, 0, 0, -0.05},
  };
  sizeTo(400, 200);
  for (const PanCase &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.degrees << " degrees, direction " << c.direction);
    view.setUserDegreesRotated(c.degrees);
    // Each row starts again from the origin, as pan() adds to the current centre and the shifts
    // would otherwise pile up across rows.
    view.setZoom(point(0, 0), 0.5);
    const OvQ::DoubleRect world = view.worldRect();
    // Widths count both edges, as pan() does. Without rotation, 400 pixels at zoom 0.5 span 800
    // units, counted as 801, so a pan of 0.05 moves the centre by 40.05. The rectangle is read
    // after rotating, before the centre moves.
    const double width = world.right - world.left + 1;
    const double height = world.bottom - world.top + 1;
    view.pan(c.direction, 0.05);
    expectPoint(view.center(), c.expectedDx * width, c.expectedDy * height, 1e-6);
  }
}

TEST_F(MapViewTransformTest, MoveAroundFitsTheRectangleAndCentresOnIt)
{
  sizeTo(500, 500);
  view.moveAround(rectMapView(0, 0, 999, 499), 1);
  // The rectangle counts as 1000 x 500 and the widget as 501 x 501, both edges included. The two
  // fits are 501 / 1000 = 0.501 and 501 / 500 = 1.002; the smaller is taken so that the whole
  // rectangle is visible.
  EXPECT_DOUBLE_EQ(view.zoom(), 0.501);
  // The centre is left + 1000 / 2 and top + 500 / 2, again with counted edges, hence 500 and 250
  // and not 499.5 and 249.5.
  expectPoint(view.center(), 500, 250);
  view.moveAround(rectMapView(0, 0, 999, 499), 0.5);
  // The ratio scales the fitted zoom: 0.501 * 0.5. A ratio below 1 leaves a margin around the
  // rectangle.
  EXPECT_DOUBLE_EQ(view.zoom(), 0.2505);

  // A wide widget shows the difference that a quarter turn makes.
  sizeTo(500, 300);
  view.moveAround(rectMapView(0, 0, 999, 499), 1);
  EXPECT_DOUBLE_EQ(view.zoom(), 0.501);
  view.setUserDegreesRotated(90);
  view.moveAround(rectMapView(0, 0, 999, 499), 1);
  // At a quarter turn the rectangle's 1000 units run along the widget's 301 counted pixels of
  // height, which gives 0.301. Its 500 units along the 501 pixels of width would allow 1.002, so
  // the height decides.
  EXPECT_DOUBLE_EQ(view.zoom(), 301.0 / 1000);
  view.setUserDegreesRotated(270);
  view.moveAround(rectMapView(0, 0, 999, 499), 1);
  EXPECT_DOUBLE_EQ(view.zoom(), 301.0 / 1000);
}

TEST_F(MapViewTransformTest, MoveAroundRefusesEmptyRectanglesAndNoRatio)
{
  sizeTo(500, 500);
  view.setZoom(point(1, 2), 0.5);
  QtMessageCapture messages;
  // A rectangle counts as empty when its opposite edges coincide, on either axis, even though the
  // edge-counting width would then be 1.
  view.moveAround(rectMapView(10, 0, 10, 499), 1);
  view.moveAround(rectMapView(0, 7, 999, 7), 1);
  EXPECT_EQ(messages.count("OvQMapView::moveAround() cannot move around an empty rect"), 2);
  // A ratio of zero is an assertion, unlike the empty rectangle, which is only a warning. In both
  // cases the zoom and the centre are kept.
  view.moveAround(rectMapView(0, 0, 999, 499), 0);
  EXPECT_TRUE(messages.contains("ASSERT: \"ratio > 0\""));
  EXPECT_DOUBLE_EQ(view.zoom(), 0.5);
  expectPoint(view.center(), 1, 2);
}

// Both setters guard against negative degrees by themselves. Setting the value already stored
// emits nothing, so owners can pass on unchanged settings without causing a repaint or a signal
// loop.
TEST_F(MapViewTransformTest, RotationSettersRefuseNegativeDegreesAndSkipSameValues)
{
  sizeTo(100, 100);
  QSignalSpy changes(&view, &OvQMapView::viewChanged);
  QtMessageCapture messages;
  view.setUserDegreesRotated(-1);
  view.setDirectionalDegreesRotated(-1);
  EXPECT_EQ(messages.count("ASSERT: \"degrees >= 0\""), 2);
  view.setUserDegreesRotated(0);
  EXPECT_EQ(changes.count(), 0);
  view.setDirectionalDegreesRotated(20);
  // The directional offset is stored and announced through viewChanged() even while the view isn't
  // directional, although the total rotation stays 0.
  EXPECT_EQ(changes.count(), 1);
  EXPECT_DOUBLE_EQ(view.directionalDegreesRotated(), 20);
  // Without a tracked robot the directional rotation does not turn the view.
  view.setDirectional(true);
  EXPECT_DOUBLE_EQ(view.degreesRotated(), 0);
}

// The setters report a refused value by returning false and keep the old limit. 0.2 is refused as
// a minimum although it lies below the current maximum of 10, so each limit has a range of its own
// and isn't merely compared with the other.
TEST(OvQMapViewLimits, ZoomLimitsAndResolutionZoomsCheckTheirRanges)
{
  OvQMapView view(nullptr);
  EXPECT_DOUBLE_EQ(view.minZoom(), 0.0001);
  EXPECT_DOUBLE_EQ(view.maxZoom(), 10);
  EXPECT_FALSE(view.setMinZoom(0.2));
  EXPECT_FALSE(view.setMinZoom(1e-8));
  EXPECT_TRUE(view.setMinZoom(1e-7));
  EXPECT_TRUE(view.setMaxZoom(1000));
  EXPECT_FALSE(view.setMaxZoom(0.09));
  EXPECT_DOUBLE_EQ(view.minZoom(), 1e-7);
  EXPECT_DOUBLE_EQ(view.maxZoom(), 1000);

  EXPECT_DOUBLE_EQ(view.highResStartZoom(), 0.06);
  EXPECT_DOUBLE_EQ(view.mediumResStartZoom(), 0.008);
  QtMessageCapture messages;
  // The pair is checked as a whole before anything is stored: the high resolution zoom must exceed
  // the medium one, and the medium one must be positive. A failed call changes neither, even if
  // one of its values was usable.
  EXPECT_FALSE(view.setResolutionZooms(0.01, 0.02));
  EXPECT_TRUE(messages.contains("ASSERT: \"highResStartZoom > mediumResStartZoom\""));
  EXPECT_FALSE(view.setResolutionZooms(0.01, 0));
  EXPECT_TRUE(messages.contains("ASSERT: \"mediumResStartZoom > 0\""));
  EXPECT_DOUBLE_EQ(view.highResStartZoom(), 0.06);
  EXPECT_DOUBLE_EQ(view.mediumResStartZoom(), 0.008);
  EXPECT_TRUE(view.setResolutionZooms(0.1, 0.008));
  EXPECT_DOUBLE_EQ(view.highResStartZoom(), 0.1);

  EXPECT_EQ(view.preferredSize(), QSize(300, 300));
  EXPECT_EQ(view.minimumPreferredSize(), QSize(100, 100));
}

// Index 4 is accepted and 5 is not, so valid line types run from 0 to 4. Out of range, the setters
// do nothing and the getters return a fallback.
TEST(OvQMapViewLineTypes, LineTypesFramesAndGridStoreAndCheckTheirIndex)
{
  OvQMapView view(nullptr);
  for (int type = 0; type < OvQMapView::LINE_TYPE_COUNT; type++)
  {
    EXPECT_FALSE(view.isLineTypeVisible(type));
    EXPECT_EQ(view.lineTypeColor(type), QColor(Qt::lightGray));
  }
  EXPECT_EQ(view.gridSize(), 1000);
  EXPECT_TRUE(view.isFocusFrameShown());
  EXPECT_FALSE(view.isFrameShown());

  view.setLineTypeVisible(3, true);
  view.setLineTypeColor(4, Qt::red);
  EXPECT_TRUE(view.isLineTypeVisible(3));
  EXPECT_EQ(view.lineTypeColor(4), QColor(Qt::red));

  QtMessageCapture messages;
  view.setLineTypeColor(5, Qt::blue);
  view.setLineTypeVisible(-1, true);
  EXPECT_FALSE(view.isLineTypeVisible(5));
  // The fallback colour is gray, which differs from the lightGray default, so a bad index can be
  // told from an untouched line type.
  EXPECT_EQ(view.lineTypeColor(5), QColor(Qt::gray));
  // One assertion for each of the four calls with a bad index: two setters and two getters. The
  // getters check the range too.
  EXPECT_EQ(messages.count("ASSERT: \"(type >=0) && (type < LINE_TYPE_COUNT)\""), 4);

  // A refused grid size returns false and keeps the previous one; zero would give a grid without
  // spacing.
  EXPECT_FALSE(view.setGridSize(0));
  EXPECT_TRUE(messages.contains("ASSERT: \"s > 0\""));
  EXPECT_EQ(view.gridSize(), 1000);
  EXPECT_TRUE(view.setGridSize(250));
  EXPECT_EQ(view.gridSize(), 250);
}

TEST(OvQMapViewPrefs, ViewFollowsItsPreferences)
{
  OvQMapViewUserPrefs prefs(QString(), false);
  prefs.setDirectional(true);
  prefs.setUserDegreesRotated(30);
  prefs.setMinZoom(0.001);
  // The preferences are declared before the view, so they outlive it. Values set before
  // construction are picked up by the constructor, with no change notice needed.
  OvQMapView view(nullptr, &prefs);
  EXPECT_EQ(view.userPrefs(), &prefs);
  EXPECT_TRUE(view.isDirectional());
  EXPECT_DOUBLE_EQ(view.userDegreesRotated(), 30);
  EXPECT_DOUBLE_EQ(view.degreesRotated(), 30);
  EXPECT_DOUBLE_EQ(view.minZoom(), 0.001);

  QSignalSpy rotations(&view, &OvQMapView::rotationChanged);
  // The zoom limits are stored silently and taken with the next change.
  prefs.setMaxZoom(50);
  prefs.setUserDegreesRotated(120);
  EXPECT_DOUBLE_EQ(view.degreesRotated(), 120);
  EXPECT_EQ(rotations.count(), 1);
  // Proves that the rotation change also brought in the maximum stored just before it: the view
  // reads its preferences again as a whole, not only the value that was announced.
  EXPECT_DOUBLE_EQ(view.maxZoom(), 50);
}

TEST(OvQMapViewPrefs, ViewWithoutPreferencesMakesItsOwnOnFirstUse)
{
  OvQMapView view(nullptr);
  OvQMapViewUserPrefs *prefs = view.userPrefs(false);
  ASSERT_NE(prefs, nullptr);
  // The view is the QObject parent of preferences it made itself and deletes them with itself; the
  // caller must not. Later calls return the same object, and the view already follows its changes.
  EXPECT_EQ(prefs->parent(), &view);
  EXPECT_EQ(view.userPrefs(), prefs);
  prefs->setUserDegreesRotated(45);
  EXPECT_DOUBLE_EQ(view.degreesRotated(), 45);
}

// ---- layers -----------------------------------------------------------------

TEST(OvQMapViewLayers, VisibilityTableEmitsAndLogsOnlyChanges)
{
  OvQMapView view(nullptr);
  // Creates the preferences before the spy and the message capture start, so nothing that happens
  // while they are set up can be counted below.
  view.userPrefs(false);
  QSignalSpy changes(&view, &OvQMapView::layerVisibleChanged);
  QtMessageCapture messages;

  // The layer number must be greater than the null layer's. A refused layer is neither stored nor
  // signalled.
  view.setLayerVisible(-100, true);
  EXPECT_TRUE(messages.contains("ASSERT: \"layer > OvQ::NULL_LAYER_ID\""));
  EXPECT_EQ(changes.count(), 0);

  EXPECT_TRUE(view.isLayerVisible(-60));
  view.setLayerVisible(-60, false);
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes.at(0).at(0).toInt(), -60);
  EXPECT_FALSE(changes.at(0).at(1).toBool());
  EXPECT_TRUE(messages.contains("OvQMapView::setLayerVisible(-60) = 0"));
  // Repeating the current value is silent: the signal count stays at 1.
  view.setLayerVisible(-60, false);
  EXPECT_EQ(changes.count(), 1);
  EXPECT_FALSE(view.isLayerVisible(-60));

  // Scan line layers are logged too; other layers only signal.
  view.setLayerVisible(-30, false);
  EXPECT_TRUE(messages.contains("OvQMapView::setLayerVisible(-30) = 0"));
  view.setLayerVisible(5, false);
  EXPECT_FALSE(messages.contains("OvQMapView::setLayerVisible(5)"));
  // Layers -60, -30 and 5 each signalled once; the refused layer and the repeated value added
  // nothing.
  EXPECT_EQ(changes.count(), 3);
}

// A layer the view hasn't met yet is looked up in the preferences when its visibility is first
// asked for, and the answer is stored. Even a plain query therefore fixes the value: layer 7 stays
// hidden after its preference turns true.
TEST(OvQMapViewLayers, UnknownLayersTakeThePreferencesAndAreSelectable)
{
  OvQMapViewUserPrefs prefs(QString(), false);
  prefs.setShowMapLayer(7, false);
  OvQMapView view(nullptr, &prefs);
  EXPECT_FALSE(view.isLayerVisible(7));
  EXPECT_TRUE(view.isLayerVisible(8));
  // Entered in the table: later preference changes do not reach it.
  prefs.setShowMapLayer(7, true);
  EXPECT_FALSE(view.isLayerVisible(7));

  // Selectability has no say from the preferences here: it starts as true, and a hidden layer may
  // still be selectable.
  EXPECT_TRUE(view.isLayerSelectable(7));
  view.setLayerSelectable(7, false);
  EXPECT_FALSE(view.isLayerSelectable(7));
  QtMessageCapture messages;
  view.setLayerSelectable(-100, false);
  EXPECT_TRUE(messages.contains("ASSERT: \"layer > OvQ::NULL_LAYER_ID\""));
}

// setMap() links both sides: the view enters the map's layers in its own table and the map lists
// the view. Passing null undoes both, so changes a user made to the layers don't survive a detach.
TEST(OvQMapViewLayers, AttachingAMapEntersItsLayersAndDetachingForgetsThem)
{
  OvQMapViewUserPrefs prefs(QString(), false);
  prefs.setShowMapLayer(3, false);
  OvQMap map(nullptr);
  TestMapItem *hidden = new TestMapItem(QStringLiteral("a"), nullptr, 3, rectMapView(0, 0, 10, 10));
  TestMapItem *shown = new TestMapItem(QStringLiteral("b"), nullptr, 4, rectMapView(0, 0, 10, 10));
  ASSERT_TRUE(map.addItem(hidden, 3));
  ASSERT_TRUE(map.addItem(shown, 4));

  OvQMapView view(nullptr, &prefs);
  QSignalSpy mapSets(&view, &OvQMapView::mapSet);
  view.setMap(&map);
  EXPECT_EQ(mapSets.count(), 1);
  EXPECT_EQ(view.map(), &map);
  EXPECT_TRUE(map.views().contains(&view));
  view.setLayerSelectable(4, false);
  // The table holds the preference of the moment the layer arrived.
  prefs.setShowMapLayer(3, true);
  EXPECT_FALSE(view.isLayerVisible(3));
  EXPECT_TRUE(view.isLayerVisible(4));

  view.setMap(nullptr);
  // mapSet() is emitted for detaching as well, so receivers must expect a null map.
  EXPECT_EQ(mapSets.count(), 2);
  EXPECT_FALSE(map.views().contains(&view));
  EXPECT_EQ(view.mapData(), nullptr);
  EXPECT_TRUE(view.isLayerSelectable(4));
  // With the table cleared, layer 3 is unknown again and takes the preference of now, which is
  // true, instead of the false stored when the map was attached.
  EXPECT_TRUE(view.isLayerVisible(3));
}

// The map data's default rotation is added to the user's rotation and the sum is brought below
// 360. The user's own 300 degrees aren't overwritten, which is why removing the map data restores
// them.
TEST(OvQMapViewMapData, NewMapDataTurnsTheViewByItsDefaultRotation)
{
  OvQMapData mapData;
  mapData.setDefaultRotation(90);
  OvQMapViewUserPrefs prefs(QString(), false);
  prefs.setUserDegreesRotated(300);
  OvQMap map(nullptr);
  OvQMapView view(&map, &prefs);
  QSignalSpy rotations(&view, &OvQMapView::rotationChanged);
  map.setMapData(&mapData);
  EXPECT_EQ(view.mapData(), &mapData);
  // 300 + 90 comes back below 360.
  EXPECT_DOUBLE_EQ(view.degreesRotated(), 30);
  ASSERT_EQ(rotations.count(), 1);
  EXPECT_DOUBLE_EQ(rotations.at(0).at(0).toDouble(), 30);
  map.setMapData(nullptr);
  EXPECT_DOUBLE_EQ(view.degreesRotated(), 300);
}

// ---- items under the mouse and the focus item ---------------------------------

/// A 200 x 200 view at zoom 1 on (0, 0) of a map with two items: world x is
/// pixel x - 100, world y is 100 - pixel y.
class MapViewItemTest : public ::testing::Test
{
protected:
  // Sizing and zooming come after the view has its map, so each test starts from a known
  // transform. A failed ASSERT here makes googletest skip the test body, which would otherwise
  // work with missing items.
  void SetUp() override
  {
    low = new TestMapItem(QStringLiteral("low"), nullptr, 1, rectMapView(-50, -50, -30, -30));
    high = new TestMapItem(QStringLiteral("high"), nullptr, 2, rectMapView(20, 20, 40, 40));
    ASSERT_TRUE(map.addItem(low, 1));
    ASSERT_TRUE(map.addItem(high, 2));
    low->setVisible(true);
    high->setVisible(true);
    view = std::make_unique<OvQMapView>(&map, &prefs);
    view->updateScreenRect(QSize(200, 200));
    view->setZoom(point(0, 0), 1);
  }
  // Destroys the view while its map and preferences still exist. The members' reverse order of
  // destruction would do the same, so keep the view declared after both if this is removed.
  void TearDown() override { view.reset(); }

  OvQMapViewUserPrefs prefs{QString(), false};
  OvQMap map{nullptr};
  // Plain pointers to items handed over to the map. removeItem() deletes the item, so a pointer
  // must not be used after that.
  TestMapItem *low = nullptr;
  TestMapItem *high = nullptr;
  std::unique_ptr<OvQMapView> view;
};

// The second argument widens the search by that many pixels each way: from x = 142 a reach of 2
// touches the edge at 140, from 143 it stops at 141. The cache compares the position only, so a
// larger reach at the same pixel still returns the old answer.
TEST_F(MapViewItemTest, ItemAtFindsTheItemWithinTheBoxAndCachesThePosition)
{
  // high covers pixels x 120..140, y 60..80.
  EXPECT_EQ(view->itemAt(QPoint(130, 70), 2, true), high);
  EXPECT_EQ(view->itemAt(QPoint(142, 70), 2, true), high);
  EXPECT_EQ(view->itemAt(QPoint(143, 70), 2, true), nullptr);
  EXPECT_EQ(view->itemAt(QPoint(143, 70), 3, true), nullptr); // same position: cached
  EXPECT_EQ(view->itemAt(QPoint(143, 71), 3, true), high);
  EXPECT_EQ(view->itemAt(QPoint(60, 140), 0, true), low);

  // The view's layer tables rule the search; the flag asks about the item.
  view->setLayerSelectable(1, false);
  // Each query moves down one pixel to get round the cached position; low covers pixel rows 130 to
  // 150, so all of them stay on it. Repeating a position would test the cache and not the changed
  // flags.
  EXPECT_EQ(view->itemAt(QPoint(60, 141), 0, false), nullptr);
  view->setLayerSelectable(1, true);
  low->setSelectable(false);
  EXPECT_EQ(view->itemAt(QPoint(60, 142), 0, true), nullptr);
  // With the flag false the item's own selectability is ignored, yet the layer's visibility and
  // selectability still apply.
  EXPECT_EQ(view->itemAt(QPoint(60, 143), 0, false), low);
  view->setLayerVisible(1, false);
  EXPECT_EQ(view->itemAt(QPoint(60, 144), 0, false), nullptr);
}

TEST_F(MapViewItemTest, HoverItemIsTheCoordinateItemUnderTheMouse)
{
  std::unique_ptr<OvQPoseData> pose(makeTestPose(-80, 80, QStringLiteral("TestPose")));
  // The item sits at world (-80, 80), which is pixel (20, 20), and its size of 20 gives it 10
  // pixels to each side.
  TestCoordItem *coord = new TestCoordItem(pose.get(), nullptr, nullptr, 5, false,
                                           QStringLiteral("coord"), 20);
  ASSERT_TRUE(map.addItem(coord, 5));
  coord->setVisible(true);
  // The coordinate item covers pixels 10..30 in x and y.
  EXPECT_EQ(view->itemAt(QPoint(20, 20), 2, true), coord);
  // The cached position answers with the hover item.
  EXPECT_EQ(view->itemAt(QPoint(20, 20), 2, true), coord);
  // A plain item is found but is no hover item: the cache then answers null.
  EXPECT_EQ(view->itemAt(QPoint(130, 70), 2, true), high);
  EXPECT_EQ(view->itemAt(QPoint(130, 70), 2, true), nullptr);
  // A transform change forgets the cached position.
  view->setCenter(point(0, 0));
  EXPECT_EQ(view->itemAt(QPoint(130, 70), 2, true), high);
}

TEST_F(MapViewItemTest, MouseMovesPickTheHoverItemAndResendRepeatsTheLastMove)
{
  std::unique_ptr<OvQPoseData> pose(makeTestPose(-80, 80));
  TestCoordItem *coord = new TestCoordItem(pose.get(), nullptr, nullptr, 5, false,
                                           QStringLiteral("coord"), 20);
  ASSERT_TRUE(map.addItem(coord, 5));
  coord->setVisible(true);
  view->resize(200, 200);
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  // Showing the widget can bring resize events that alter the transform, so size and zoom are set
  // again once the window is exposed. The pixel positions below rely on it.
  view->updateScreenRect(QSize(200, 200));
  view->setZoom(point(0, 0), 1);

  QSignalSpy moves(view.get(), &OvQMapView::mouseMoved);
  // Qt drops a move to where the pointer already is: go there from elsewhere.
  QTest::mouseMove(view.get(), QPoint(150, 150));
  QTest::mouseMove(view.get(), QPoint(21, 19));
  // Waits for the wanted position and not just for any signal, since the first move to (150, 150)
  // may arrive alone.
  ASSERT_TRUE(processEventsUntil(
      [&] { return !moves.isEmpty() && moves.last().at(0).toPoint() == QPoint(21, 19); }));
  EXPECT_EQ(moves.last().at(0).toPoint(), QPoint(21, 19));
  EXPECT_EQ(moves.last().at(2).toInt(), 0);
  // The move found the coordinate item: the cached position answers with it.
  EXPECT_EQ(view->itemAt(QPoint(21, 19), 2, true), coord);

  moves.clear();
  // The repeat is emitted synchronously, without an event from Qt, so it can be checked without
  // running the event loop.
  view->resendLastMouseMove();
  ASSERT_EQ(moves.count(), 1);
  EXPECT_EQ(moves.at(0).at(0).toPoint(), QPoint(21, 19));
}

TEST_F(MapViewItemTest, FocusItemIsHighlightedOnlyWhileTheViewHasFocus)
{
  view->resize(200, 200);
  // Keyboard focus is granted only in an active window, so showing, activating and waiting must
  // come before setFocus().
  view->show();
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  view->setFocus();
  ASSERT_TRUE(processEventsUntil([&] { return view->hasFocus(); }));

  // The spy starts after the focus has been gained, so the first signal it records is the loss of
  // focus below.
  QSignalSpy focus(view.get(), &OvQMapView::focusChanged);
  view->setFocusItem(low);
  EXPECT_EQ(view->focusItem(), low);
  EXPECT_TRUE(low->isHighlighted());
  // Moving the focus item takes the highlight off the old item before it appears on the new one;
  // no two items are left highlighted.
  view->setFocusItem(high);
  EXPECT_FALSE(low->isHighlighted());
  EXPECT_TRUE(high->isHighlighted());

  view->clearFocus();
  ASSERT_TRUE(processEventsUntil([&] { return focus.count() >= 1; }));
  EXPECT_FALSE(focus.last().at(0).toBool());
  // Losing the focus removes only the highlight. The view remembers the focus item and highlights
  // it again when the focus returns.
  EXPECT_FALSE(high->isHighlighted());
  view->setFocus();
  ASSERT_TRUE(processEventsUntil([&] { return focus.count() >= 2; }));
  EXPECT_TRUE(focus.last().at(0).toBool());
  EXPECT_TRUE(high->isHighlighted());

  view->clearFocus();
  ASSERT_TRUE(processEventsUntil([&] { return !view->hasFocus(); }));
  // The item changes while the view has no focus: it is stored, but neither the old nor the new
  // item lights up.
  view->setFocusItem(low);
  EXPECT_FALSE(low->isHighlighted());
  EXPECT_FALSE(high->isHighlighted());

  // The guarded pointer forgets a deleted item.
  ASSERT_TRUE(map.removeItem(low));
  EXPECT_EQ(view->focusItem(), nullptr);
}

// ---- robot tracking -----------------------------------------------------------

/// A 200 x 200 view and a robot item over initialized robot data.
class MapViewTrackingTest : public ::testing::Test
{
protected:
  // The order matters: the data gets its pose and becomes initialized first, then the robot item
  // is built over it, and the posted events run before the first move so that the move isn't lost.
  void SetUp() override
  {
    data = std::make_unique<OvQRobotData>(1, nullptr);
    data->setPose(0, 0, 0);
    data->setInitialized(true);
    robot = std::make_unique<OvQMapRobot>(data.get(), nullptr, nullptr, 30);
    // The data drops its notices until it has counted its new observer.
    processPostedEvents();
    view.updateScreenRect(QSize(200, 200));
    view.setZoom(point(0, 0), 1);
  }

  /// Moves the robot through its data and waits for the item to follow.
  void moveRobot(int x, int y, double th = 0)
  {
    QSignalSpy positions(robot.get(), &OvQMapRobot::positionChanged);
    data->setPose(x, y, th);
    ASSERT_TRUE(processEventsUntil([&] { return positions.count() >= 1; }));
  }

  // The order of declaration sets the lifetime: the view is destroyed first, then the robot it may
  // track, then the data the robot observes.
  std::unique_ptr<OvQRobotData> data;
  std::unique_ptr<OvQMapRobot> robot;
  OvQMapView view{nullptr};
};

TEST_F(MapViewTrackingTest, TrackingCentresOnTheRobotAndZoomsToTheMinimumSize)
{
  moveRobot(300, 400);
  view.setZoom(point(0, 0), 0.01);
  QSignalSpy changes(&view, &OvQMapView::trackingRobotChanged);
  view.setTrackingRobot(robot.get(), 50);
  EXPECT_EQ(view.trackingRobot(), robot.get());
  EXPECT_EQ(changes.count(), 1);
  // 500 world units at 0.01 cover 5 pixels: ten times closer.
  EXPECT_DOUBLE_EQ(view.zoom(), 0.1);
  expectPoint(view.center(), 300, 400);
  // Tracking the same robot again is no change and emits nothing.
  view.setTrackingRobot(robot.get(), 50);
  EXPECT_EQ(changes.count(), 1);
}

// Following moves the centre half of the remaining way, but only once the offset passes ten units.
// At (8, 3) the robot's box is centred on (8.5, 3.5), which is near enough to leave the view
// still.
TEST_F(MapViewTrackingTest, TrackingClosesHalfTheOffsetBeyondTenUnits)
{
  view.setTrackingRobot(robot.get());
  // The centre of the bounding rectangle lies half a unit beyond the position
  // (widths count both edges).
  moveRobot(8, 3);
  expectPoint(view.center(), 0, 0);
  moveRobot(11, 0);
  // The box is centred on (11.5, 0.5), beyond ten units in x, and half of that is (5.75, 0.25).
  // Both axes move, although y alone is far below the threshold.
  expectPoint(view.center(), 5.75, 0.25);
  moveRobot(0, -30);
  // From (5.75, 0.25) towards (0.5, -29.5), half the way ends at (3.125, -14.625). Here y is the
  // axis that passes the threshold and x follows along.
  expectPoint(view.center(), 5.75 - (5.75 - 0.5) / 2, 0.25 - (0.25 + 29.5) / 2);
}

// Halving the distance would leave a robot that jumped 5000 units out of a view 200 units wide, so
// the view goes straight to the centre of its box.
TEST_F(MapViewTrackingTest, RobotLeavingTheViewIsCentredAtOnce)
{
  view.setTrackingRobot(robot.get());
  moveRobot(5000, -7000);
  expectPoint(view.center(), 5000.5, -6999.5);
}

TEST_F(MapViewTrackingTest, DirectionalViewTurnsTheHeadingUp)
{
  moveRobot(0, 0, 30);
  view.setDirectional(true);
  QSignalSpy rotations(&view, &OvQMapView::rotationChanged);
  view.setTrackingRobot(robot.get());
  // The rotation is the heading plus 270 degrees, brought below 360: 30 gives 300, and the heading
  // of 100 further down gives 370 - 360 = 10.
  EXPECT_DOUBLE_EQ(view.degreesRotated(), 300);
  ASSERT_GE(rotations.count(), 1);
  moveRobot(0, 0, 100);
  EXPECT_DOUBLE_EQ(view.degreesRotated(), 10);
  view.setDirectionalDegreesRotated(45);
  // The directional offset is added on top: 10 + 45 = 55.
  EXPECT_DOUBLE_EQ(view.degreesRotated(), 55);
  // A directional view follows every move, also a small one.
  moveRobot(4, 0, 100);
  // The centre starts at 0.25 on both axes, because the turn to 100 degrees already closed half of
  // the half-unit offset. From there it goes half way to the box centre (4.5, 0.5), which is
  // (2.375, 0.375).
  expectPoint(view.center(), 0.25 + (4.5 - 0.25) / 2, 0.25 + (0.5 - 0.25) / 2);
}

TEST_F(MapViewTrackingTest, DeletedRobotStopsTheTrackingAndIsAnnounced)
{
  view.setTrackingRobot(robot.get());
  QSignalSpy changes(&view, &OvQMapView::trackingRobotChanged);
  // Deleting the robot clears the view's pointer and emits the change once. trackRobot() then has
  // nothing to follow, and setting null again is no change.
  robot.reset();
  EXPECT_EQ(view.trackingRobot(), nullptr);
  EXPECT_EQ(changes.count(), 1);
  view.trackRobot();
  view.setTrackingRobot(nullptr);
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(MapViewTrackingTest, UninitializedRobotDataIsNotFollowed)
{
  view.setTrackingRobot(robot.get());
  data->setInitialized(false);
  data->setPose(9000, 9000, 0);
  // Updates the item directly: moveRobot() would wait for a signal that this test doesn't count
  // on. The view must stay at (0, 0) although the pose lies far outside it.
  robot->updateFromSubject();
  expectPoint(view.center(), 0, 0);
}

TEST(OvQMapRobotLeast, SizeComesFromThePhysicalInformation)
{
  OvQRobotData plain(1, nullptr);
  OvQMapRobot defaultRobot(&plain, nullptr, nullptr, 30);
  EXPECT_DOUBLE_EQ(defaultRobot.robotWidth(), 500);
  EXPECT_DOUBLE_EQ(defaultRobot.robotLength(), 500);

  OvQRobotData sized(2, nullptr);
  // The robot's width is 400, and its length is the sum of the next two numbers, 300 + 200 = 500.
  // Without this call the item falls back to 500 x 500.
  sized.setPhysicalInfo("t", "s", 400, 300, 200, false);
  sized.setPose(1000, 2000, 0);
  sized.setInitialized(true);
  OvQMapRobot robot(&sized, nullptr, nullptr, 30);
  EXPECT_DOUBLE_EQ(robot.robotWidth(), 400);
  EXPECT_DOUBLE_EQ(robot.robotLength(), 500);
  expectPoint(robot.position(), 1000, 2000);
  const OvQ::DoubleRect box = robot.boundingRect();
  // The box reaches 305 units from the position, more than half the length of 250, and bottom
  // holds the larger y.
  EXPECT_DOUBLE_EQ(box.left, 1000 - 305);
  EXPECT_DOUBLE_EQ(box.bottom, 2000 + 305);

  // The caller owns the clone, and the clone refers to the data it was given without copying it. A
  // subject that isn't robot data yields null and a warning, so callers must check the result.
  std::unique_ptr<OvQMapCoordItem> copy(robot.clone(&sized));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(qobject_cast<OvQMapRobot *>(copy.get())->robotData(), &sized);
  std::unique_ptr<OvQPoseData> pose(makeTestPose(0, 0));
  QtMessageCapture messages;
  EXPECT_EQ(robot.clone(pose.get()), nullptr);
  EXPECT_TRUE(messages.contains("OvQMapRobot::clone() given subject was not robot data"));
}

// ---- input re-emitted as signals ------------------------------------------------

class MapViewInputTest : public ::testing::Test
{
protected:
  // The window must be exposed before input is simulated; no map is attached, so the signals don't
  // depend on any item.
  void SetUp() override
  {
    view.resize(200, 150);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }

  OvQMapView view{nullptr};
};

// The second argument holds modifiers and the buttons held before the event, the third the button
// that caused it. A left press with Shift therefore reports 0x100 without bit 1, while the
// matching release includes it: 0x200 | 1 with Control.
TEST_F(MapViewInputTest, MouseSignalsCarryTheStateBeforeTheEventAndTheButton)
{
  QSignalSpy presses(&view, &OvQMapView::mousePressed);
  QSignalSpy releases(&view, &OvQMapView::mouseReleased);
  QSignalSpy moves(&view, &OvQMapView::mouseMoved);
  QSignalSpy doubles(&view, &OvQMapView::mouseDoubleClicked);

  QTest::mousePress(&view, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 20));
  ASSERT_EQ(presses.count(), 1);
  EXPECT_EQ(presses.at(0).at(0).toPoint(), QPoint(10, 20));
  EXPECT_EQ(presses.at(0).at(1).toInt(), 0x100);
  EXPECT_EQ(presses.at(0).at(2).toInt(), 1);

  QTest::mouseMove(&view, QPoint(15, 25));
  ASSERT_TRUE(processEventsUntil([&] { return moves.count() >= 1; }));
  // Only the button bits are compared: the left button is still down from the press. A move has no
  // causing button, so the third argument is 0.
  EXPECT_EQ(moves.last().at(1).toInt() & OvQInputCodes::MOUSE_BUTTON_MASK, 1);
  EXPECT_EQ(moves.last().at(2).toInt(), 0);

  QTest::mouseRelease(&view, Qt::LeftButton, Qt::ControlModifier, QPoint(15, 25));
  ASSERT_EQ(releases.count(), 1);
  EXPECT_EQ(releases.at(0).at(1).toInt(), 0x200 | 1);
  EXPECT_EQ(releases.at(0).at(2).toInt(), 1);

  QTest::mousePress(&view, Qt::RightButton, Qt::AltModifier | Qt::MetaModifier, QPoint(3, 4));
  EXPECT_EQ(presses.last().at(1).toInt(), 0x400 | 0x800);
  EXPECT_EQ(presses.last().at(2).toInt(), 2);
  QTest::mouseRelease(&view, Qt::RightButton, Qt::NoModifier, QPoint(3, 4));
  EXPECT_EQ(releases.last().at(1).toInt(), 2);

  QTest::mouseDClick(&view, Qt::MiddleButton, Qt::NoModifier, QPoint(50, 60));
  ASSERT_EQ(doubles.count(), 1);
  EXPECT_EQ(doubles.at(0).at(0).toPoint(), QPoint(50, 60));
  EXPECT_EQ(doubles.at(0).at(1).toInt(), 0);
  EXPECT_EQ(doubles.at(0).at(2).toInt(), 4);
  // QTest keeps the button of a double click held until it is released.
  QTest::mouseRelease(&view, Qt::MiddleButton, Qt::NoModifier, QPoint(50, 60));
  EXPECT_EQ(releases.last().at(1).toInt(), 4);
  EXPECT_EQ(releases.last().at(2).toInt(), 4);
}

// One key with its modifiers, the key code expected as third signal argument and the state
// expected as second.
struct MapViewKeyCase
{
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  int expectedKey;
  int expectedState;
};

TEST_F(MapViewInputTest, KeySignalsCarryTheStoredKeyCodesAndState)
{
  // Special keys map to codes from 0x1000 upward, while printable keys keep their character code:
  // A is 0x41 and plus is 0x2b.
  const MapViewKeyCase cases[] = {
      {Qt::Key_Left, Qt::NoModifier, 0x1012, 0},
      {Qt::Key_Up, Qt::ShiftModifier, 0x1013, 0x100},
      {Qt::Key_Right, Qt::ControlModifier, 0x1014, 0x200},
      {Qt::Key_Down, Qt::AltModifier, 0x1015, 0x400},
      {Qt::Key_PageUp, Qt::MetaModifier, 0x1016, 0x800},
      {Qt::Key_PageDown, Qt::NoModifier, 0x1017, 0},
      {Qt::Key_Escape, Qt::NoModifier, 0x1000, 0},
      {Qt::Key_F1, Qt::NoModifier, 0x1030, 0},
      {Qt::Key_A, Qt::ShiftModifier, 0x41, 0x100},
      {Qt::Key_Plus, Qt::NoModifier, 0x2b, 0},
  };
  QSignalSpy presses(&view, &OvQMapView::keyPressed);
  QSignalSpy releases(&view, &OvQMapView::keyReleased);
  // QTest presses and releases the modifier keys around the key itself.
  const auto ofKey = [](const QSignalSpy &spy, int key) {
    QList<QList<QVariant>> found;
    for (const QList<QVariant> &arguments : spy)
      if (arguments.at(2).toInt() == key)
        found << arguments;
    return found;
  };
  for (const MapViewKeyCase &c : cases)
  {
    SCOPED_TRACE(testing::Message() << std::hex << c.expectedKey);
    presses.clear();
    releases.clear();
    QTest::keyClick(&view, c.key, c.modifiers);
    const QList<QList<QVariant>> pressed = ofKey(presses, c.expectedKey);
    const QList<QList<QVariant>> released = ofKey(releases, c.expectedKey);
    ASSERT_EQ(pressed.count(), 1);
    ASSERT_EQ(released.count(), 1);
    // Press and release report the same state here, since the key itself isn't a modifier and adds
    // no bit.
    EXPECT_EQ(pressed.at(0).at(1).toInt(), c.expectedState);
    EXPECT_EQ(released.at(0).at(1).toInt(), c.expectedState);
  }
  presses.clear();
  QTest::keyClick(&view, Qt::Key_B);
  ASSERT_EQ(presses.count(), 1);
  // The first argument is the typed text, which is lower case without Shift even though the key
  // code stands for the letter's key.
  EXPECT_EQ(presses.at(0).at(0).toString(), QStringLiteral("b"));
}


// The view has to work back from the event's modifiers, which already include the key's own
// change: it removes the key's bit on a press and adds it on a release. Releasing Control with
// Shift held arrives as Shift alone and is reported as 0x300.
TEST_F(MapViewInputTest, ModifierKeysReportTheStateBeforeThemselves)
{
  QSignalSpy presses(&view, &OvQMapView::keyPressed);
  QSignalSpy releases(&view, &OvQMapView::keyReleased);
  // Modifiers as a platform reports them: after the key's own change.
  QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  QKeyEvent controlDown(QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier);
  QKeyEvent controlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::ShiftModifier);
  QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  for (QKeyEvent *event : {&shiftDown, &controlDown, &controlUp, &shiftUp})
    sendSpontaneous(&view, event);
  ASSERT_EQ(presses.count(), 2);
  ASSERT_EQ(releases.count(), 2);
  EXPECT_EQ(presses.at(0).at(2).toInt(), 0x1020);
  EXPECT_EQ(presses.at(0).at(1).toInt(), 0);
  EXPECT_EQ(presses.at(1).at(2).toInt(), 0x1021);
  EXPECT_EQ(presses.at(1).at(1).toInt(), 0x100);
  EXPECT_EQ(releases.at(0).at(1).toInt(), 0x300);
  EXPECT_EQ(releases.at(1).at(1).toInt(), 0x100);
}

TEST_F(MapViewInputTest, AutoRepeatOfTheLastKeyEventIsKept)
{
  // A repeat follows its key's press in the same window: a repeat of a key
  // pressed in another window reaches no widget.
  QKeyEvent pressed(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  sendSpontaneous(&view, &pressed);
  EXPECT_FALSE(view.isAutoRepeat());
  QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
  sendSpontaneous(&view, &repeated);
  EXPECT_TRUE(view.isAutoRepeat());
  EXPECT_TRUE(view.isKeyAutoRepeat());
  // An ordinary click clears the flag again; it describes the latest key event only.
  QTest::keyClick(&view, Qt::Key_Left);
  EXPECT_FALSE(view.isAutoRepeat());
}

TEST_F(MapViewInputTest, WheelGivesTheViewFocusAndCarriesStateAndDelta)
{
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  // The view must start without focus in an active window, otherwise the focus check at the end
  // would prove nothing.
  view.clearFocus();
  ASSERT_TRUE(processEventsUntil([&] { return !view.hasFocus(); }));

  QSignalSpy wheels(&view, &OvQMapView::wheeled);
  const QPoint pos(30, 40);
  // The pixel delta is empty and the angle delta is one step of -120 downward. The signal carries
  // the angle delta's y unchanged, and the state combines Control with the held left button.
  QWheelEvent wheel(QPointF(pos), QPointF(view.mapToGlobal(pos)), QPoint(), QPoint(0, -120),
                    Qt::LeftButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  sendSpontaneous(&view, &wheel);
  ASSERT_EQ(wheels.count(), 1);
  EXPECT_EQ(wheels.at(0).at(0).toPoint(), pos);
  EXPECT_EQ(wheels.at(0).at(1).toInt(), 0x200 | 1);
  EXPECT_EQ(wheels.at(0).at(2).toInt(), -120);
  EXPECT_TRUE(processEventsUntil([&] { return view.hasFocus(); }));
}

TEST_F(MapViewInputTest, EnterAndLeaveSetTheToolTipDelayAndAreAnnounced)
{
  QSignalSpy entered(&view, &OvQMapView::mouseEntered);
  QSignalSpy left(&view, &OvQMapView::mouseLeft);
  // The events are sent straight to the view, so the real pointer's position plays no part.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(view.mapToGlobal(QPoint(5, 5))));
  QApplication::sendEvent(&view, &enter);
  EXPECT_EQ(entered.count(), 1);
  // The delay is read back through the view's style: 10 milliseconds while the mouse is inside,
  // 750 after it has left. Tool tips thus appear almost at once over the map, and leaving must
  // restore the longer delay.
  EXPECT_EQ(view.style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, &view), 10);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&view, &leave);
  EXPECT_EQ(left.count(), 1);
  EXPECT_EQ(view.style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, &view), 750);
}

} // namespace
