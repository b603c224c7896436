/*
 * Checks the robot map item: its size, body shape, heading line, colours, tool tip, change signals
 * and cloning. Drawing is compared as recorded paint calls, with the body first and the heading
 * line after it. The fixture keeps the robot data, the item that follows it and a view centred on
 * the robot; makeRobot() replaces data and item together, and zoomTo() or setLengthOnScreen()
 * picks the size in pixels that decides how much detail is drawn. Data changes reach the item
 * either by a direct handleDataChanged() or through the event queue, which the signal test has to
 * run.
 */
#include "OvQMapRobot.h"

#include "OvQEnv.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapView.h"
#include "OvQPoseData.h"
#include "OvQRobotData.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "RecordingPainter.h"
#include "ToolkitTestSupport.h"

#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

const int MAP_ROBOT_ROBOT_ID = 71;

/// Robot data at (1000, 2000), initialized, with or without physical
/// information (width, front, rear).
std::unique_ptr<OvQRobotData> makeRobotData(int width = 0, int front = 0, int rear = 0,
                                            double heading = 0)
{
  auto data = std::make_unique<OvQRobotData>(MAP_ROBOT_ROBOT_ID, nullptr);
  // A width of 0 leaves the physical information unset, whatever front and rear say, and the item
  // then falls back to its default size.
  if (width > 0)
    data->setPhysicalInfo("t", "s", width, front, rear, false);
  data->setPose(1000, 2000, heading);
  // Without this mark the data does not count as current and the item draws nothing.
  data->setInitialized(true);
  return data;
}

/// The direction of a screen vector in whole degrees, in (-180, 180]: 0
/// east, 90 down the screen.
int screenDegrees(double dx, double dy)
{
  // A vector pointing west can come out as -180 when dy is -0.0 or slightly negative; folding that
  // into 180 gives west a single value to compare with.
  const int degrees = static_cast<int>(std::lround(std::atan2(dy, dx) * 180 / M_PI));
  return degrees == -180 ? 180 : degrees;
}

/// Direction of a recorded line on the device, from its first point to its
/// second.
int deviceDegrees(const PaintCall &line)
{
  // Uses device points because the heading line is recorded in the robot's own frame, for example
  // (0, 0) to (0, -31), and the turn is found in the painter's transform.
  const QPolygonF points = line.devicePoints();
  const QPointF delta = points[1] - points[0];
  return screenDegrees(delta.x(), delta.y());
}

double deviceLength(const PaintCall &line)
{
  const QPolygonF points = line.devicePoints();
  const QPointF delta = points[1] - points[0];
  return std::hypot(delta.x(), delta.y());
}

/// A robot item (blue, secondary colour red) over robot data, and a 400 x 300
/// view centred on the robot.
class OvQMapRobotTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    makeRobot(makeRobotData());
    view.updateScreenRect(QSize(400, 300));
  }

  void makeRobot(std::unique_ptr<OvQRobotData> newData)
  {
    // The old item is released before the data it points at is replaced.
    robot.reset();
    data = std::move(newData);
    robot = std::make_unique<OvQMapRobot>(data.get(), &prefs, nullptr, 50);
    // Delivers events queued during construction, so that they do not mix with what a test does
    // next.
    processPostedEvents();
  }

  /// Centred on the robot at the zoom (a power of two, so that the view's
  /// inverse matrix keeps it exact).
  void zoomTo(double zoom) { view.setZoom(OvQ::DoublePoint{1000, 2000}, zoom); }
  /// Makes the robot exactly the pixels long on the screen, at zoom 0.25.
  void setLengthOnScreen(double pixels)
  {
    zoomTo(0.25);
    // At zoom 0.25 one pixel covers 4 world units, so 9.5 pixels need a length of 38. The width
    // stays as it was.
    robot->setRobotLength(pixels * 4);
  }

  /// The robot's calls when painted.
  QVector<PaintCall> paintRobot()
  {
    RecordingPaintDevice device(QSize(400, 300));
    {
      QPainter painter(&device);
      robot->paint(&view, view.worldRect(), &painter, 1);
    }
    return device.calls();
  }

  OvQMapItemUserPrefs prefs{QStringLiteral("robotTest"), QColor(Qt::blue), QColor(Qt::red), 0,
                            false};
  // Declared ahead of the item so that it is destroyed after it; the item keeps a plain pointer to
  // the data.
  std::unique_ptr<OvQRobotData> data;
  std::unique_ptr<OvQMapRobot> robot;
  OvQMapView view{nullptr};
};

TEST_F(OvQMapRobotTest, WithoutPhysicalInformationTheBodyIs500SquareCentredHalfwayBack)
{
  EXPECT_DOUBLE_EQ(robot->robotWidth(), 500);
  EXPECT_DOUBLE_EQ(robot->robotLength(), 500);
  EXPECT_DOUBLE_EQ(robot->frontLength(), 250);
  EXPECT_DOUBLE_EQ(robot->rearLength(), 250);
  EXPECT_EQ(robot->bodyShape(), OvQMapRobot::BODY_ELLIPSE);
  EXPECT_DOUBLE_EQ(robot->minDetailPixels(), 10);
  EXPECT_FALSE(robot->drawOnTop());
  EXPECT_FALSE(robot->observesOnlyWhenVisible());

  // 500 world units on 62.5 pixels, the front 31.25 ahead, truncated.
  zoomTo(0.125);
  const QVector<PaintCall> calls = paintRobot();
  ASSERT_EQ(calls.size(), 2);
  const PaintCall &body = calls[0];
  EXPECT_EQ(body.kind, PaintCall::Ellipse);
  EXPECT_EQ(body.rect, QRectF(-31, -31, 62, 62));
  EXPECT_EQ(body.brush.color(), QColor(Qt::blue));
  EXPECT_EQ(body.brush.style(), Qt::SolidPattern);
  EXPECT_FALSE(body.hasPen());
  // Drawn in screen pixels at the robot's screen position.
  const OvQ::DoublePoint screen = view.worldToScreen(robot->position());
  EXPECT_EQ(body.transform.map(QPointF(0, 0)), QPointF(screen.x, screen.y));

  const PaintCall &heading = calls[1];
  EXPECT_EQ(heading.kind, PaintCall::Line);
  // In the robot's own frame ahead is negative y, so the line ends on the front edge at -31.
  // Heading and view rotation are not in these points but in the transform.
  EXPECT_EQ(heading.points, QPolygonF({QPointF(0, 0), QPointF(0, -31)}));
  EXPECT_EQ(heading.pen.color(), QColor(Qt::red));
}

TEST_F(OvQMapRobotTest, PhysicalInformationSizesTheBodyAndTheBoundingRectangle)
{
  makeRobot(makeRobotData(400, 300, 200));
  EXPECT_DOUBLE_EQ(robot->robotWidth(), 400);
  // The length is front plus rear, 300 + 200. It happens to equal the default of 500, so it is the
  // width and the front that show the information was used.
  EXPECT_DOUBLE_EQ(robot->robotLength(), 500);
  EXPECT_DOUBLE_EQ(robot->frontLength(), 300);
  EXPECT_DOUBLE_EQ(robot->rearLength(), 200);
  // r = max(200, 300, 200) = 300: 300 + 1 + 4 around (1000, 2000).
  const OvQ::DoubleRect box = robot->boundingRect();
  EXPECT_DOUBLE_EQ(box.left, 695);
  EXPECT_DOUBLE_EQ(box.top, 1695);
  EXPECT_DOUBLE_EQ(box.right, 1305);
  EXPECT_DOUBLE_EQ(box.bottom, 2305);

  // At 0.125 pixels a unit: 50 wide, 62.5 long, the front 37.5 ahead.
  view.setZoom(OvQ::DoublePoint{1000, 2000}, 0.125);
  const QVector<PaintCall> calls = paintRobot();
  ASSERT_EQ(calls.size(), 2);
  // Half the width of 50 lies left of the centre. The front is 37.5 cut to 37 and the length 62.5
  // cut to 62, which puts the rear edge at 62 - 37 = 25, the 200 units behind the centre.
  EXPECT_EQ(calls[0].rect, QRectF(-25, -37, 50, 62));
  EXPECT_EQ(calls[1].points, QPolygonF({QPointF(0, 0), QPointF(0, -37)}));
}

TEST_F(OvQMapRobotTest, BodyShapeAndHeadingLineFollowTheLengthOnTheScreen)
{
  struct Case
  {
    int bodyShape;
    double lengthPixels;
    PaintCall::Kind body; // Points when no body is drawn
    int headingWidth;     // 0 when no heading line is drawn
  };
  // The pairs straddle the limits by half a pixel: the heading line appears at 10 and becomes 2
  // wide at 20, and the rectangle gets round corners at 15. Shape 2 is neither ellipse nor
  // rectangle, so no body is drawn but the heading line remains.
  const Case cases[] = {
      {OvQMapRobot::BODY_ELLIPSE, 9.5, PaintCall::Ellipse, 0},
      {OvQMapRobot::BODY_ELLIPSE, 10, PaintCall::Ellipse, 1},
      {OvQMapRobot::BODY_ELLIPSE, 19.5, PaintCall::Ellipse, 1},
      {OvQMapRobot::BODY_ELLIPSE, 20, PaintCall::Ellipse, 2},
      {OvQMapRobot::BODY_RECTANGLE, 14.5, PaintCall::Rect, 1},
      // A rounded rectangle reaches the engine as a path.
      {OvQMapRobot::BODY_RECTANGLE, 15, PaintCall::Path, 1},
      {OvQMapRobot::BODY_RECTANGLE, 40, PaintCall::Path, 2},
      {2, 40, PaintCall::Points, 2},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "shape " << c.bodyShape << " at " << c.lengthPixels);
    robot->setBodyShape(c.bodyShape);
    setLengthOnScreen(c.lengthPixels);
    const QVector<PaintCall> calls = paintRobot();
    // Walks through the calls in drawing order; at the end it must equal their number, so an
    // unexpected extra call fails the case.
    int next = 0;
    if (c.body != PaintCall::Points)
    {
      ASSERT_GT(calls.size(), next);
      EXPECT_EQ(calls[next].kind, c.body);
      EXPECT_EQ(calls[next].brush.color(), QColor(Qt::blue));
      ++next;
    }
    if (c.headingWidth > 0)
    {
      ASSERT_GT(calls.size(), next);
      EXPECT_EQ(calls[next].kind, PaintCall::Line);
      EXPECT_EQ(calls[next].pen.width(), c.headingWidth);
      ++next;
    }
    EXPECT_EQ(calls.size(), next);
  }
}

TEST_F(OvQMapRobotTest, BodyTurnsWithTheHeadingAndTheView)
{
  struct Case
  {
    double heading;
    double viewDegrees;
    int expectedDegrees; // of the heading line on the screen; 90 points down
  };
  const Case cases[] = {
      {0, 0, 0},      // east
      {90, 0, -90},   // north: up the screen
      {180, 0, 180},  // west
      {-45, 0, 45},   // south-east
      {0, 90, 90},    // the view turned by 90 turns the robot with it
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "heading " << c.heading << " view " << c.viewDegrees);
    data->setPose(1000, 2000, c.heading);
    // The item is told directly, so the new heading holds for the paint below without running the
    // queue.
    robot->handleDataChanged();
    zoomTo(0.125);
    // Set anew in each case, also when it is 0, because the view is shared and would keep the
    // rotation of the case before.
    view.setUserDegreesRotated(c.viewDegrees);
    const QVector<PaintCall> calls = paintRobot();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(deviceDegrees(calls[1]), c.expectedDegrees);
    // The length is cut from 31.25 to 31 before the turn, so it is the same in each direction; the
    // tolerance covers rounding in the rotation.
    EXPECT_NEAR(deviceLength(calls[1]), 31, 1e-9);
    // The same direction as the heading mapped through the view.
    const double radians = c.heading * M_PI / 180;
    const OvQ::DoublePoint from = view.worldToScreen(OvQ::DoublePoint{1000, 2000});
    // Takes a point 1000 units ahead of the robot and maps it through the view as an independent
    // check. For heading 90 that is (1000, 3000), which lies straight up the screen and gives -90.
    const OvQ::DoublePoint to = view.worldToScreen(
        OvQ::DoublePoint{1000 + 1000 * std::cos(radians), 2000 + 1000 * std::sin(radians)});
    EXPECT_EQ(screenDegrees(to.x - from.x, to.y - from.y), c.expectedDegrees);
  }
}

TEST_F(OvQMapRobotTest, DisabledRobotIsGreyedAndItsStateLooksOtherwiseChangeNothing)
{
  // Makes the robot 62.5 pixels long, enough for a body and a heading line, hence the two calls
  // expected throughout.
  zoomTo(0.125);
  robot->setSelected(true);
  QVector<PaintCall> calls = paintRobot();
  // Selected: its own colour, no outline or marker.
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[0].brush.color(), QColor(Qt::blue));

  robot->setSelected(false);
  robot->setEnabled(false);
  // The expected grey comes from the item itself, so the test fixes where the grey is used and not
  // how it is mixed.
  const QColor grey = robot->disabledColor(QColor(Qt::blue));
  calls = paintRobot();
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[0].brush.color(), grey);
  EXPECT_EQ(robot->color(), QColor(Qt::blue)) << "only for the length of the paint";

  robot->setHighlighted(true);
  calls = paintRobot();
  ASSERT_EQ(calls.size(), 2);
  // Highlighting works on top of the disabled look: the grey is lightened, not the blue.
  EXPECT_EQ(calls[0].brush.color(), robot->lighterColor(grey));

  // A new colour greys anew.
  robot->setHighlighted(false);
  // The robot is still disabled here, so a grey remembered from the blue would be caught.
  robot->setColor(Qt::green);
  calls = paintRobot();
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[0].brush.color(), robot->disabledColor(QColor(Qt::green)));
}

TEST_F(OvQMapRobotTest, DataThatIsNotCurrentDrawsNothing)
{
  // At this zoom the robot would be drawn with body and heading line, so an empty result can be
  // put down to the data.
  zoomTo(0.125);
  data->setInitialized(false);
  EXPECT_TRUE(paintRobot().isEmpty());
}

TEST_F(OvQMapRobotTest, ShapeIsADiscWithAHeadingLineDown)
{
  RecordingPaintDevice device;
  {
    QPainter painter(&device);
    robot->drawShape(OvQ::DoublePoint{100, 100}, 40, 40, &painter, 1);
  }
  const QVector<PaintCall> calls = device.calls();
  ASSERT_EQ(calls.size(), 2) << device.describe();
  EXPECT_EQ(calls[0].kind, PaintCall::Ellipse);
  EXPECT_EQ(calls[0].rect, QRectF(80, 80, 41, 41));
  EXPECT_FALSE(calls[0].hasPen());
  EXPECT_EQ(calls[0].brush.color(), QColor(Qt::blue));
  EXPECT_EQ(calls[1].kind, PaintCall::Line);
  // The line runs from the centre down by half the height, 100 + 20 = 120. These are painter
  // coordinates as passed in, not the robot's own frame used by paint().
  EXPECT_EQ(calls[1].points, QPolygonF({QPointF(100, 100), QPointF(100, 120)}));
  EXPECT_EQ(calls[1].pen.color(), QColor(Qt::red));
  EXPECT_EQ(calls[1].pen.width(), 2);
}

TEST_F(OvQMapRobotTest, ToolTipNamesTheRobotAndItsSubtype)
{
  struct Case
  {
    const char *name;
    const char *subtype;
    bool hasText;
    QString expected;
  };
  const Case cases[] = {
      {"R1", "m3", true, QStringLiteral("R1\n(m3)")},
      {"R1", "", true, QStringLiteral("R1")},
      {"", "m3", false, QString()},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    TestRobotToolkit toolkit(MAP_ROBOT_ROBOT_ID, QString::fromLatin1(c.name));
    // The toolkit has to be registered before the item is built, since the name is expected to be
    // known from then on.
    OvQEnv::getIt()->addToolkit(&toolkit);
    auto sized = makeRobotData();
    sized->setPhysicalInfo("t", c.subtype, 0, 0, 0, false);
    OvQMapRobot named(sized.get(), nullptr, nullptr, 50);
    // Taken out before the checks: the text must not depend on the toolkit afterwards, and the
    // toolkit is a local that must not stay registered beyond this round.
    OvQEnv::getIt()->removeToolkit(MAP_ROBOT_ROBOT_ID);
    EXPECT_EQ(named.hasToolTipText(), c.hasText);
    // Holds also for the robot without a name, which wants a tool tip although it has no text,
    // even with a subtype given.
    EXPECT_TRUE(named.wantsToolTip());
    if (c.hasText)
    {
      EXPECT_EQ(named.toolTipText(), c.expected);
    }
  }
}

TEST_F(OvQMapRobotTest, SizeSettersRefuseSizesNotAboveZero)
{
  const OvQ::DoubleRect before = robot->boundingRect();
  {
    // Captures messages just for the refused calls; the inner block ends the capture before the
    // valid sizes are set.
    QtMessageCapture messages;
    robot->setRobotWidth(0);
    robot->setRobotWidth(-5);
    EXPECT_EQ(messages.count("w > 0"), 2);
    robot->setRobotLength(0);
    EXPECT_TRUE(messages.contains("len > 0"));
  }
  // A refused size must leave the old one and the bounding rectangle as they were.
  EXPECT_DOUBLE_EQ(robot->robotWidth(), 500);
  EXPECT_DOUBLE_EQ(robot->robotLength(), 500);
  EXPECT_DOUBLE_EQ(robot->boundingRect().left, before.left);

  // A wider robot reaches further: r = 1000 / 2.
  robot->setRobotWidth(1000);
  EXPECT_DOUBLE_EQ(robot->boundingRect().left, 1000 - 505);
  robot->setRobotLength(800);
  EXPECT_DOUBLE_EQ(robot->robotLength(), 800);
  // Changing the length leaves the front at 250, so a caller cannot count on the body growing
  // evenly to both sides.
  EXPECT_DOUBLE_EQ(robot->frontLength(), 250);
}

TEST_F(OvQMapRobotTest, EveryDataChangeIsAnnouncedOnceAlsoAHeadingChange)
{
  QSignalSpy positions(robot.get(), &OvQMapRobot::positionChanged);
  data->setPose(1500, 2000, 0);
  ASSERT_TRUE(processEventsUntil([&] { return positions.count() >= 1; }));
  // Runs the queue once more after the first signal, so that a second announcement of the same
  // change would be counted.
  processPostedEvents();
  EXPECT_EQ(positions.count(), 1);
  EXPECT_DOUBLE_EQ(robot->position().x, 1500);
  // On the signal the bounding rectangle already shows the new position.
  EXPECT_DOUBLE_EQ(robot->boundingRect().left, 1500 - 255);

  // Same position with another heading: the signal must still come although the position has not
  // moved.
  data->setPose(1500, 2000, 30);
  ASSERT_TRUE(processEventsUntil([&] { return positions.count() >= 2; }));
  processPostedEvents();
  EXPECT_EQ(positions.count(), 2);
  EXPECT_DOUBLE_EQ(robot->heading(), 30);
}

TEST_F(OvQMapRobotTest, CloneOfNoSubjectFollowsACopyOfTheData)
{
  // Unselectable is expected to carry over to the copy, visible is not, so both are set to the
  // opposite of what a careless copy could hide behind.
  robot->setSelectable(false);
  robot->setVisible(true);
  std::unique_ptr<OvQMapCoordItem> copy(robot->clone(nullptr));
  auto *copyRobot = qobject_cast<OvQMapRobot *>(copy.get());
  ASSERT_NE(copyRobot, nullptr);
  // The copied data belongs to the test from here on.
  std::unique_ptr<OvQCoordDataSubject> copyData(copyRobot->subject());
  EXPECT_NE(copyRobot->robotData(), data.get());
  EXPECT_NE(copyRobot->robotData(), nullptr);
  EXPECT_EQ(copyRobot->userPrefs(), &prefs);
  EXPECT_EQ(copyRobot->layer(), 50);
  EXPECT_FALSE(copyRobot->isSelectable());
  EXPECT_FALSE(copyRobot->isVisible());
  EXPECT_EQ(copyRobot->map(), nullptr);
  EXPECT_DOUBLE_EQ(copyRobot->position().x, 1000);
  EXPECT_DOUBLE_EQ(copyRobot->position().y, 2000);
  // Releases the item while its data still exists; copyData, declared later, would otherwise be
  // destroyed first.
  copy.reset();
}

} // namespace
