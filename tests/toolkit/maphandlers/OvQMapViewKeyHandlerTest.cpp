// The key handlers on a real view, driven by real key events: the arrow keys
// pan, the zoom modifier with Up or Down zooms, as the application sets
// them up.
#include "MapViewHandlerTestSupport.h"

#include "HeldKey.h"
#include "OvQInputCodes.h"
#include "OvQMapViewKeyHandler.h"
#include "OvQMapViewKeyPanHandler.h"
#include "OvQMapViewKeyZoomHandler.h"
#include "QtMessageCapture.h"

#include <QSignalSpy>

#include <functional>

namespace {
// Sends synthetic key events to a shown view and reads the effect of the pan and zoom handlers
// from the view's centre and zoom. A handler holds the view it moves and is installed separately
// on the view whose keys it hears, so the two can differ. The pan and zoom handlers hear the same
// keys, and the masked modifiers decide which one acts. Signal spies follow the pan handler's
// press and release signals, and captured Qt messages show the assertions.
const int STATE_MASK = OvQInputCodes::KEY_BUTTON_MASK;
const int SHIFT = OvQInputCodes::SHIFT_BUTTON;

/// The key handlers as the application's map mode manager makes them:
/// plain arrows pan, the zoom modifier (Shift) with Up or Down zooms.
class ApplicationKeyHandlers
{
public:
  // Up and Down are bound in both handlers, and only the modifier value beside them tells the two
  // apart: 0 for pan, SHIFT for zoom. Each handler has to ignore the other's combination, or one
  // key would pan and zoom at once.
  explicit ApplicationKeyHandlers(OvQMapView *view)
    : pan(view, OvQInputCodes::KEY_UP, 0, OvQInputCodes::KEY_DOWN, 0, OvQInputCodes::KEY_RIGHT, 0,
          OvQInputCodes::KEY_LEFT, 0, STATE_MASK),
      zoom(view, OvQInputCodes::KEY_UP, SHIFT, OvQInputCodes::KEY_DOWN, SHIFT, STATE_MASK)
  {
    pan.install(view);
    zoom.install(view);
  }

  // Public so that a test can spy on its signals or call its slots directly.
  OvQMapViewKeyPanHandler pan;
  OvQMapViewKeyZoomHandler zoom;
};

}

class MapViewKeyPanHandlerTest : public MapViewHandlerTest
{
};

TEST_F(MapViewKeyPanHandlerTest, ArrowKeysPanByFivePercentOfTheVisibleWorld)
{
  showView();
  ApplicationKeyHandlers handlers(myView.get());
  const double height = worldHeight();
  const double width = worldWidth();
  // The expected steps rest on this size: 5 percent of 201 is 10.05 vertically, 5 percent of 301
  // is 15.05 horizontally. ASSERT ends the test here if the view has another size.
  ASSERT_DOUBLE_EQ(height, 201);
  ASSERT_DOUBLE_EQ(width, 301);

  struct Case
  {
    Qt::Key key;
    double dx;
    double dy;
  };
  // World y grows upwards, so Up moves the centre by +10.05 and Down by -10.05.
  const Case cases[] = {
      {Qt::Key_Up, 0, 0.05 * height},
      {Qt::Key_Down, 0, -0.05 * height},
      {Qt::Key_Right, 0.05 * width, 0},
      {Qt::Key_Left, -0.05 * width, 0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.key);
    // Each case starts from the origin again. Without this, Down would undo the step of Up and end
    // at 0 instead of -10.05.
    myView->setZoom(point(0, 0), 1);
    QTest::keyClick(myView.get(), c.key);
    EXPECT_NEAR(myView->center().x, c.dx, 1e-9);
    EXPECT_NEAR(myView->center().y, c.dy, 1e-9);
    EXPECT_DOUBLE_EQ(myView->zoom(), 1);
  }
}

TEST_F(MapViewKeyPanHandlerTest, ModifiersChooseBetweenPanZoomAndNothing)
{
  showView();
  ApplicationKeyHandlers handlers(myView.get());

  struct Case
  {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    double zoom;
    double centerY;
  };
  // The modifiers have to match exactly. Shift with Control contains the zoom modifier and still
  // does nothing, so a handler that only looked for the Shift bit would fail the last case.
  const Case cases[] = {
      {Qt::Key_Up, Qt::ShiftModifier, 1.1, 0},
      {Qt::Key_Down, Qt::ShiftModifier, 0.9, 0},
      {Qt::Key_Up, Qt::ControlModifier, 1, 0},
      {Qt::Key_Up, Qt::ShiftModifier | Qt::ControlModifier, 1, 0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.key << " modifiers " << c.modifiers.toInt());
    myView->setZoom(point(0, 0), 1);
    QTest::keyClick(myView.get(), c.key, c.modifiers);
    EXPECT_NEAR(myView->zoom(), c.zoom, 1e-12);
    EXPECT_NEAR(myView->center().x, 0, 1e-9);
    EXPECT_NEAR(myView->center().y, c.centerY, 1e-9);
  }
}

/// The held-key cases, run with the repeat pairs marked and unmarked.
class MapViewHeldPanKeyTest : public MapViewKeyPanHandlerTest, public ::testing::WithParamInterface<HeldKey::Form>
{
};

TEST_P(MapViewHeldPanKeyTest, AutoRepeatsPanButOnlyTheRealPressAndReleaseAreSignalled)
{
  showView();
  ApplicationKeyHandlers handlers(myView.get());
  QSignalSpy pressed(&handlers.pan, &OvQMapViewKeyPanHandler::panDirectionKeyPressed);
  QSignalSpy released(&handlers.pan, &OvQMapViewKeyPanHandler::panDirectionKeyReleased);
  const double step = 0.05 * worldWidth();

  // Marked and unmarked repeats must give the same result, so GetParam() is only passed on and the
  // expectations below do not depend on it.
  HeldKey left(Qt::Key_Left, Qt::NoModifier, myView.get(), std::function<void(int)>(), GetParam());
  left.press();
  left.repeat(3);
  EXPECT_EQ(pressed.count(), 1);
  EXPECT_EQ(released.count(), 0);
  left.release();

  // One press and three repeats make four steps of 15.05, so the centre ends at -60.2, although
  // the signals count a single press.
  EXPECT_NEAR(myView->center().x, -4 * step, 1e-9);
  ASSERT_EQ(pressed.count(), 1);
  // Both signals carry the direction as a number, which is 2 for Left in the press and in the
  // release alike.
  EXPECT_EQ(pressed.at(0).at(0).toInt(), 2);
  ASSERT_EQ(released.count(), 1);
  EXPECT_EQ(released.at(0).at(0).toInt(), 2);

  // The flag is cleared: a second release is not signalled again.
  QTest::keyRelease(myView.get(), Qt::Key_Left);
  EXPECT_EQ(released.count(), 1);
}

// Up held with Control, which neither pans nor zooms, then its modifiers
// changed while it stays down: its repeats pan or zoom nothing, whatever
// modifiers they now carry, until Up is pressed anew with them.
TEST_P(MapViewHeldPanKeyTest, RepeatsOfAKeyPressedWithOtherModifiersNeitherPanNorZoom)
{
  showView();
  ApplicationKeyHandlers handlers(myView.get());
  struct Case
  {
    const char *what;
    Qt::KeyboardModifiers repeatModifiers;
    double zoomAnew;
    double centerYAnew;
  };
  const double step = 0.05 * worldHeight();
  const Case cases[] = {
      {"Control let go: plain Up would pan", Qt::NoModifier, 1, step},
      {"Shift for Control: Shift+Up would zoom", Qt::ShiftModifier, 1.1, 0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    myView->setZoom(point(0, 0), 1);
    // The press with Control matches neither handler, and that decides for its repeats as well,
    // whatever modifiers they carry after setModifiers().
    HeldKey up(Qt::Key_Up, Qt::ControlModifier, myView.get(), std::function<void(int)>(), GetParam());
    up.press();
    up.repeat(2);
    up.setModifiers(c.repeatModifiers);
    up.repeat(10);
    up.release();
    // If the repeats were judged by their own modifiers, ten plain ones would move the centre to
    // 100.5 and ten with Shift would zoom ten times.
    EXPECT_NEAR(myView->zoom(), 1, 1e-12);
    EXPECT_NEAR(myView->center().y, 0, 1e-9);

    // A fresh press with the same modifiers acts once, which shows that the hold on the repeats
    // ended with the release.
    HeldKey upAnew(Qt::Key_Up, c.repeatModifiers, myView.get(), std::function<void(int)>(), GetParam());
    upAnew.press();
    upAnew.release();
    EXPECT_NEAR(myView->zoom(), c.zoomAnew, 1e-12);
    EXPECT_NEAR(myView->center().y, c.centerYAnew, 1e-9);
  }
}

// Supplies the two HeldKey forms to the TEST_P cases above, which have no parameters to run with
// otherwise.
INSTANTIATE_TEST_SUITE_P(BothForms, MapViewHeldPanKeyTest, HELD_KEY_BOTH_FORMS, HeldKeyFormName());

TEST_F(MapViewKeyPanHandlerTest, ReleaseWithoutRecordedPressEmitsNothing)
{
  showView();
  ApplicationKeyHandlers handlers(myView.get());
  QSignalSpy released(&handlers.pan, &OvQMapViewKeyPanHandler::panDirectionKeyReleased);
  QTest::keyRelease(myView.get(), Qt::Key_Left);
  // A press that matched no direction (Control held) records nothing either,
  // though the release compares the key alone.
  QTest::keyPress(myView.get(), Qt::Key_Right, Qt::ControlModifier);
  QTest::keyRelease(myView.get(), Qt::Key_Right, Qt::ControlModifier);
  // Zero covers both releases: the one with no press before it and the one whose press was not
  // recorded.
  EXPECT_EQ(released.count(), 0);
  EXPECT_NEAR(myView->center().x, 0, 1e-9);
}

TEST_F(MapViewKeyPanHandlerTest, CallsFromOtherSendersPanButAreNotSignalled)
{
  showView();
  ApplicationKeyHandlers handlers(myView.get());
  QSignalSpy pressed(&handlers.pan, &OvQMapViewKeyPanHandler::panDirectionKeyPressed);
  // A mouse button held (right, 2) lies outside the state mask.
  handlers.pan.handleKeyPressed(QString(), OvQInputCodes::RIGHT_BUTTON, OvQInputCodes::KEY_UP);
  // The mouse button is masked out of the state, leaving 0, so this counts as plain Up and pans
  // 10.05. The slot was called directly and not through the view's signal, so no key press is
  // announced.
  EXPECT_NEAR(myView->center().y, 0.05 * worldHeight(), 1e-9);
  EXPECT_EQ(pressed.count(), 0);
}

TEST_F(MapViewKeyPanHandlerTest, HandlerWithoutViewAssertsOnEveryPress)
{
  showView();
  // The handler's own view is null while install() gets a real one, so keys arrive with nothing to
  // pan.
  OvQMapViewKeyPanHandler handler(nullptr, OvQInputCodes::KEY_UP, 0, OvQInputCodes::KEY_DOWN, 0,
                                  OvQInputCodes::KEY_RIGHT, 0, OvQInputCodes::KEY_LEFT, 0, STATE_MASK);
  handler.install(myView.get());
  QSignalSpy pressed(&handler, &OvQMapViewKeyPanHandler::panDirectionKeyPressed);
  QtMessageCapture messages;
  QTest::keyClick(myView.get(), Qt::Key_Up);
  QTest::keyClick(myView.get(), Qt::Key_A);
  // Two presses give two messages although A is bound to no direction, so the view is checked
  // before the key is compared. The two releases add none. The assertion only logs here, and the
  // test runs on.
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"myView != NULL\"")), 2);
  EXPECT_EQ(pressed.count(), 0);
  EXPECT_NEAR(myView->center().y, 0, 1e-9);
}

class MapViewKeyHandlerInstallTest : public MapViewHandlerTest
{
};

TEST_F(MapViewKeyHandlerInstallTest, InstallingTwiceDeliversEveryKeyTwiceUntilUninstalled)
{
  showView();
  OvQMapViewKeyPanHandler handler(myView.get(), OvQInputCodes::KEY_UP, 0, OvQInputCodes::KEY_DOWN, 0,
                                  OvQInputCodes::KEY_RIGHT, 0, OvQInputCodes::KEY_LEFT, 0, STATE_MASK);
  // Key connections add up: after two installs one click pans twice, 2 * 10.05 = 20.1.
  handler.install(myView.get());
  handler.install(myView.get());
  const double step = 0.05 * worldHeight();
  QTest::keyClick(myView.get(), Qt::Key_Up);
  EXPECT_NEAR(myView->center().y, 2 * step, 1e-9);

  // A single uninstall removes both connections, so the next click leaves the centre at 20.1.
  handler.uninstall(myView.get());
  QTest::keyClick(myView.get(), Qt::Key_Up);
  EXPECT_NEAR(myView->center().y, 2 * step, 1e-9);
}

TEST_F(MapViewKeyHandlerInstallTest, NullViewIsRefusedWithAnAssertion)
{
  OvQMapViewKeyHandler handler;
  QtMessageCapture messages;
  handler.install(nullptr);
  handler.uninstall(nullptr);
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"mapView != NULL\"")), 2);
}

TEST_F(MapViewKeyHandlerInstallTest, ZoomHandlerRepeatsZoomOneStepEachAndIgnoresReleases)
{
  showView();
  OvQMapViewKeyZoomHandler handler(myView.get(), OvQInputCodes::KEY_UP, SHIFT, OvQInputCodes::KEY_DOWN, SHIFT,
                                   STATE_MASK);
  handler.install(myView.get());
  // With the centre at the origin, zooming about the origin and zooming about the centre would
  // look the same.
  myView->setZoom(point(40, -30), 1);
  // The last argument marks an auto-repeat, so the three events are a press, one repeat and the
  // release.
  QTest::simulateEvent(myView.get(), true, Qt::Key_Up, Qt::ShiftModifier, QString(), false);
  QTest::simulateEvent(myView.get(), true, Qt::Key_Up, Qt::ShiftModifier, QString(), true);
  QTest::simulateEvent(myView.get(), false, Qt::Key_Up, Qt::ShiftModifier, QString(), false);
  // Press and repeat each multiply the zoom by 1.1, giving 1.21. A step on the release as well
  // would give 1.331.
  EXPECT_NEAR(myView->zoom(), 1.1 * 1.1, 1e-12);
  // About the centre: the centre stays.
  EXPECT_NEAR(myView->center().x, 40, 1e-9);
  EXPECT_NEAR(myView->center().y, -30, 1e-9);
}
