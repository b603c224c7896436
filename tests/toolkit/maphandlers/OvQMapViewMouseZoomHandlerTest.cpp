// Zooming by click with the zoom modifier, through real mouse events.
#include "MapViewHandlerTestSupport.h"

#include "OvQEnv.h"
#include "OvQInputCodes.h"
#include "OvQKeyboardUserPrefs.h"
#include "OvQMapRobot.h"
#include "OvQMapViewMouseZoomHandler.h"

#include <cmath>

namespace {
/// The centre x after eight steps about the mouse at a pixel dx pixels right
/// of the view's middle, from zoom 1 and centre 0 on an unrotated view: each
/// step moves the centre by (factor - 1) times the mouse's distance from it.
double centerAfterEightStepsAbout(double dx, double factor)
{
  double center = 0;
  double zoom = 1;
  for (int i = 0; i < 8; ++i)
  {
    // The distance in pixels is fixed, but in world units it shrinks as the zoom grows, so the
    // mouse's world point is worked out anew in each step.
    double mouse = center + dx / zoom;
    // Uses the zoom from before the step. With dx 100 and factor 1.1 the first step moves the
    // centre by 10 and the second by 9.09, to 19.09.
    center += (factor - 1) * (mouse - center);
    zoom *= factor;
  }
  return center;
}

/// Sets the environment's zoom modifier for the life of the object.
class ZoomStateOverride
{
public:
  explicit ZoomStateOverride(int state)
    : myPrefs(OvQEnv::getIt()->getKeyboardUserPrefs()), myOldState(myPrefs->getZoomState())
  {
    myPrefs->setZoomState(state);
  }
  // The preferences belong to the shared environment, so the old state is put back for the tests
  // that follow.
  ~ZoomStateOverride() { myPrefs->setZoomState(myOldState); }

private:
  // Not owned. It must stay declared before myOldState, whose initializer reads through it.
  OvQKeyboardUserPrefs *myPrefs;
  int myOldState;
};
}

class MapViewMouseZoomHandlerTest : public MapViewHandlerTest
{
protected:
  void SetUp() override
  {
    MapViewHandlerTest::SetUp();
    showView();
  }

  /// A handler as the application makes it: right zooms in, left out.
  std::unique_ptr<OvQMapViewMouseZoomHandler> makeHandler(bool isAboutMouse)
  {
    auto handler = std::make_unique<OvQMapViewMouseZoomHandler>(myView.get(), isAboutMouse,
                                                                OvQInputCodes::RIGHT_BUTTON,
                                                                OvQInputCodes::LEFT_BUTTON);
    handler->install(myView.get());
    return handler;
  }

  // Both events carry the modifiers, because the handler wants them at the release as well as at
  // the press.
  void click(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &pixel)
  {
    QTest::mousePress(myView.get(), button, modifiers, pixel);
    QTest::mouseRelease(myView.get(), button, modifiers, pixel);
  }
};

TEST_F(MapViewMouseZoomHandlerTest, ClickWithTheZoomModifierZoomsInEightSteps)
{
  auto handler = makeHandler(false);
  struct Case
  {
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    double zoom;
  };
  // The modifier must match exactly: Shift with Alt zooms no more than Control or no modifier
  // does. Refused rows expect the starting zoom of 1.
  const Case cases[] = {
      {Qt::RightButton, Qt::ShiftModifier, std::pow(1.1, 8)},
      {Qt::LeftButton, Qt::ShiftModifier, std::pow(0.9, 8)},
      {Qt::RightButton, Qt::NoModifier, 1},
      {Qt::LeftButton, Qt::ControlModifier, 1},
      {Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, 1},
      {Qt::MiddleButton, Qt::ShiftModifier, 1},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "button " << c.button << " modifiers " << c.modifiers.toInt());
    // Reset for each row, since an accepted click changes the zoom. The click lands 100 pixels
    // from the middle, so zooming about the mouse would show as a moved centre.
    myView->setZoom(point(30, 40), 1);
    click(c.button, c.modifiers, QPoint(250, 100));
    EXPECT_NEAR(myView->zoom(), c.zoom, 1e-12);
    EXPECT_NEAR(myView->center().x, 30, 1e-9);
    EXPECT_NEAR(myView->center().y, 40, 1e-9);
  }
  // Eight steps out do not undo eight steps in: 1.1^8 is about 2.14, and 2.14 times 0.43 is about
  // 0.92.
  EXPECT_NEAR(std::pow(0.9, 8), 0.4305, 1e-4);
}

TEST_F(MapViewMouseZoomHandlerTest, AboutTheMouseEachStepZoomsAboutThePointUnderIt)
{
  auto handler = makeHandler(true);
  click(Qt::RightButton, Qt::ShiftModifier, QPoint(250, 100));
  EXPECT_NEAR(myView->zoom(), std::pow(1.1, 8), 1e-12);
  // Pixel 250 is 100 right of the middle at 150. The click is level with the middle, so y stays 0.
  EXPECT_NEAR(myView->center().x, centerAfterEightStepsAbout(100, 1.1), 1e-9);
  EXPECT_NEAR(myView->center().y, 0, 1e-9);
}

TEST_F(MapViewMouseZoomHandlerTest, TrackingViewZoomsAboutItsCentre)
{
  auto handler = makeHandler(true);
  OvQMapRobot robot(nullptr, nullptr, nullptr, 50);
  myView->setTrackingRobot(&robot);
  ASSERT_EQ(myView->trackingRobot(), &robot);
  // Read once tracking is on, so a move caused by setting the robot would not count. The handler
  // is made to zoom about the mouse, and tracking overrides that.
  const OvQ::DoublePoint center = myView->center();
  click(Qt::LeftButton, Qt::ShiftModifier, QPoint(250, 30));
  EXPECT_NEAR(myView->zoom(), std::pow(0.9, 8), 1e-12);
  EXPECT_NEAR(myView->center().x, center.x, 1e-9);
  EXPECT_NEAR(myView->center().y, center.y, 1e-9);
  // The robot is a local, so the view must let go of it before it is destroyed.
  myView->setTrackingRobot(nullptr);
}

TEST_F(MapViewMouseZoomHandlerTest, EachStepKeepsToTheZoomLimits)
{
  auto handler = makeHandler(false);
  // 5 x 1.1^7 is 9.74; the eighth step would leave the range and is skipped.
  myView->setZoom(point(0, 0), 5);
  click(Qt::RightButton, Qt::ShiftModifier, QPoint(150, 100));
  // The zoom is not clamped to the limit: the eighth step would give 10.72, so it is left out
  // whole and the zoom stays at 9.74.
  EXPECT_NEAR(myView->zoom(), 5 * std::pow(1.1, 7), 1e-9);
}

TEST_F(MapViewMouseZoomHandlerTest, ReleaseOutsideTheViewDisarmsWithoutZooming)
{
  auto handler = makeHandler(true);
  QTest::mousePress(myView.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 100));
  QTest::mouseRelease(myView.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(-20, -20));
  EXPECT_DOUBLE_EQ(myView->zoom(), 1);

  // The next release without a new press does nothing.
  QTest::mouseRelease(myView.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 100));
  // The same release once more, straight to the handler, with Shift and the button in the state.
  // Only the missing press can hold it back.
  handler->handleMouseReleased(QPoint(100, 100), OvQInputCodes::SHIFT_BUTTON | OvQInputCodes::LEFT_BUTTON,
                               OvQInputCodes::LEFT_BUTTON);
  EXPECT_DOUBLE_EQ(myView->zoom(), 1);
  EXPECT_DOUBLE_EQ(myView->center().x, 0);
}

TEST_F(MapViewMouseZoomHandlerTest, ModifierLetGoBeforeTheReleaseCancelsTheClick)
{
  auto handler = makeHandler(false);
  QTest::mousePress(myView.get(), Qt::RightButton, Qt::ShiftModifier, QPoint(100, 100));
  // The press armed the handler, but the state at the release lacks Shift.
  QTest::mouseRelease(myView.get(), Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
  EXPECT_DOUBLE_EQ(myView->zoom(), 1);
}

TEST_F(MapViewMouseZoomHandlerTest, ZoomModifierComesFromTheKeyboardPreferences)
{
  // Declared before the handler, so it is in force when the handler is made and is undone only
  // after the handler is gone.
  ZoomStateOverride control(OvQKeyboardUserPrefs::CONTROL_MASK);
  auto handler = makeHandler(false);
  click(Qt::RightButton, Qt::ShiftModifier, QPoint(100, 100));
  EXPECT_DOUBLE_EQ(myView->zoom(), 1);
  click(Qt::RightButton, Qt::ControlModifier, QPoint(100, 100));
  EXPECT_NEAR(myView->zoom(), std::pow(1.1, 8), 1e-12);
}

TEST_F(MapViewMouseZoomHandlerTest, SameButtonForBothZoomsIn)
{
  // The same button is given for zooming in and for zooming out; zooming in wins.
  OvQMapViewMouseZoomHandler handler(myView.get(), false, OvQInputCodes::LEFT_BUTTON,
                                     OvQInputCodes::LEFT_BUTTON);
  handler.install(myView.get());
  click(Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 100));
  EXPECT_NEAR(myView->zoom(), std::pow(1.1, 8), 1e-12);
}
