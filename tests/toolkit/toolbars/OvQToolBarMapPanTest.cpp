/*
 * Drives the pan palette over a map view and measures how far the view's centre moves, in steps of
 * a fixed fraction of the visible world. There are two ways in. A click or a held press on an
 * arrow pans the view the palette currently has, while a key goes to the focused button box and
 * through a key handler tied to the view the palette was built with. The palette's direction slots
 * merely show an arrow as pressed and pan nothing. Further tests take away the map actions or the
 * view, or lend the palette another view.
 */
#include "OvQToolBarMapPan.h"

#include "OvQMapViewKeyPanHandler.h"
#include "OvQTriangleButton.h"
#include "OvQTriangleButtonBox.h"

#include "MapToolBarTestSupport.h"
#include "QtMessageCapture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPolygon>

namespace
{
class ToolBarMapPanTest : public MapToolBarTest
{
protected:
  // The window owns the palette, and the base fixture deletes it along with the window. Tests call
  // this or build the palette themselves before using arrow() or sendKey(), which dereference the
  // pointer unchecked.
  void makePalette()
  {
    palette = new OvQToolBarMapPan(mapActions, QStringLiteral("ToolBar/MapPan"), window.get(), "mapPan");
  }

  /// The palette in the shown, active window, its arrows having the focus.
  void makeFocusedPalette()
  {
    makePalette();
    // The order matters: a widget gains the keyboard focus only in an active window, so the window
    // is shown, then activated, then the focus is set. Each stage is waited for, since the window
    // system may answer late.
    showWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    palette->getButtonBox()->setFocus();
    ASSERT_TRUE(processEventsUntil([this] { return palette->getButtonBox()->hasFocus(); }));
  }

  OvQTriangleButton *arrow(int index) const { return palette->getButtonBox()->getButton(index); }

  /// A key event as the window system delivers it to the focused arrows.
  void sendKey(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, bool isAutoRepeat)
  {
    // sendEvent() delivers at once and does not take ownership, so the event can live on the stack
    // and its effect can be checked on the next line.
    QKeyEvent event(type, key, modifiers, QString(), isAutoRepeat);
    QApplication::sendEvent(palette->getButtonBox(), &event);
  }

  OvQToolBarMapPan *palette = nullptr; // a child of the window
};

TEST_F(ToolBarMapPanTest, ThePaletteReportsFourArrowsButHoldsNoneAsAnEntry)
{
  makePalette();
  EXPECT_EQ(QStringLiteral("Pan Map"), palette->windowTitle());
  EXPECT_EQ(view.data(), palette->mapView());
  // The box is both the reported focus widget and the focus proxy, so giving the palette the focus
  // puts it on the box, where the keys are handled.
  EXPECT_EQ(palette->getButtonBox(), palette->getFocusWidget());
  EXPECT_EQ(palette->getButtonBox(), palette->focusProxy());
  ASSERT_NE(nullptr, palette->getKeyPanHandler());
  EXPECT_EQ(4, palette->getButtonCount());

  QtMessageCapture capture;
  for (int i = 0; i < palette->getButtonCount(); ++i)
    EXPECT_FALSE(palette->isButtonCustomizable(i)) << i;
  // Asking about each reported arrow fails the index check once, because the palette's arrows are
  // not among the buttons it holds.
  EXPECT_EQ(4, capture.count(QStringLiteral("ASSERT: \"(index >= 0) && (index < (int) myButtons.count())\"")));
}

TEST_F(ToolBarMapPanTest, EachArrowCarriesItsToolTipAndPansItsWayOnEveryPressAndRepeat)
{
  makePalette();
  showWindow();
  struct Case
  {
    int index;
    const char *toolTip;
    // Expected movement of the centre in pan steps. Up raises the world's y and down lowers it. A
    // step is 0.05 of the visible extent: with 600 world units across, one step right adds 30 to
    // x.
    double xSteps;
    double ySteps;
  };
  const Case cases[] = {{OvQToolBarMapPan::UP_BUTTON, "Pan map up (Up arrow key)", 0, 1},
                        {OvQToolBarMapPan::DOWN_BUTTON, "Pan map down (Down arrow key)", 0, -1},
                        {OvQToolBarMapPan::LEFT_BUTTON, "Pan map left (Left arrow key)", -1, 0},
                        {OvQToolBarMapPan::RIGHT_BUTTON, "Pan map right (Right arrow key)", 1, 0}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.toolTip);
    OvQTriangleButton *button = arrow(c.index);
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(QString::fromLatin1(c.toolTip), button->toolTip());
    EXPECT_TRUE(button->autoRepeat());
    // Back to the origin before each arrow, so that every case is measured from the same place.
    view->setZoom(OvQ::DoublePoint{0, 0}, 1);
    OvQ::DoublePoint before = view->center();
    button->click();
    Steps steps = stepsSince(before);
    EXPECT_NEAR(c.xSteps, steps.x, 0.01);
    EXPECT_NEAR(c.ySteps, steps.y, 0.01);
  }

  // Held down, the left arrow goes on panning until it is let go.
  OvQTriangleButton *left = arrow(OvQToolBarMapPan::LEFT_BUTTON);
  // The arrow is a triangle inside a rectangular widget. The next line makes sure that the chosen
  // point lies in the triangle before the press relies on it.
  const QPoint inside = left->getPolygon().boundingRect().center();
  ASSERT_TRUE(left->getPolygon().containsPoint(inside, Qt::OddEvenFill));
  view->setZoom(OvQ::DoublePoint{0, 0}, 1);
  const OvQ::DoublePoint before = view->center();
  QTest::mousePress(left, Qt::LeftButton, Qt::NoModifier, inside);
  // The first step comes with the press itself, before any release or repeat.
  EXPECT_NEAR(-1, stepsSince(before).x, 0.01);
  // The limit lies between whole steps: -2 does not pass and -3 does, so at least two repeats must
  // follow the first step.
  EXPECT_TRUE(processEventsUntil([&] { return stepsSince(before).x < -2.5; }));
  QTest::mouseRelease(left, Qt::LeftButton, Qt::NoModifier, inside);
  const double released = stepsSince(before).x;
  processPostedEvents();
  // An exact comparison is right here: with the arrow released nothing may move the view, so both
  // readings come from the same centre.
  EXPECT_EQ(released, stepsSince(before).x);
  EXPECT_FALSE(left->isDown());
}

TEST_F(ToolBarMapPanTest, LeftHeldOnTheFocusedPalettePansAtTheKeyRateAndShowsTheArrowUntilReleased)
{
  makeFocusedPalette();
  OvQTriangleButton *left = arrow(OvQToolBarMapPan::LEFT_BUTTON);
  const OvQ::DoublePoint before = view->center();

  sendKey(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, false);
  EXPECT_NEAR(-1, stepsSince(before).x, 0.01);
  EXPECT_TRUE(left->isDown());
  // The window system repeats a held key as release and press pairs.
  for (int repeat = 0; repeat < 3; ++repeat)
  {
    // The auto-repeat flag is what tells this release from a real one. After each pair the arrow
    // must still be shown as down.
    sendKey(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier, true);
    sendKey(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, true);
    EXPECT_TRUE(left->isDown()) << repeat;
  }
  // One step from the first press and one from each of the three repeats make -4; the repeated
  // releases add nothing.
  EXPECT_NEAR(-4, stepsSince(before).x, 0.01);
  EXPECT_NEAR(0, stepsSince(before).y, 0.01);
  // Without the auto-repeat flag this is the real release, and it lets the arrow up.
  sendKey(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier, false);
  EXPECT_FALSE(left->isDown());
  for (int i = 0; i < OvQTriangleButtonBox::BUTTON_COUNT; ++i)
    EXPECT_FALSE(arrow(i)->isDown()) << i;

  // With any modifier held the key is not the palette's.
  const OvQ::DoublePoint afterLeft = view->center();
  // Each modifier gets a press and a release, so no key is left held for the next round. The
  // centre is compared exactly afterwards, as not even a small movement is allowed.
  for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::ShiftModifier),
                                          Qt::KeyboardModifiers(Qt::ControlModifier),
                                          Qt::KeyboardModifiers(Qt::AltModifier)})
  {
    sendKey(QEvent::KeyPress, Qt::Key_Left, modifiers, false);
    EXPECT_FALSE(left->isDown());
    sendKey(QEvent::KeyRelease, Qt::Key_Left, modifiers, false);
  }
  EXPECT_EQ(afterLeft.x, view->center().x);
  EXPECT_EQ(afterLeft.y, view->center().y);
}

TEST_F(ToolBarMapPanTest, EachPanDirectionShowsItsOwnArrow)
{
  makePalette();
  // Indexed by the direction number the slots take: 0 is right, 1 up, 2 left and 3 down. The
  // arrows have constants of their own, so a direction must not be used as an arrow index.
  const int arrowOfDirection[] = {OvQToolBarMapPan::RIGHT_BUTTON, OvQToolBarMapPan::UP_BUTTON,
                                  OvQToolBarMapPan::LEFT_BUTTON, OvQToolBarMapPan::DOWN_BUTTON};
  for (int direction = 0; direction < 4; ++direction)
  {
    palette->handlePanDirectionKeyPressed(direction);
    // Checks all the arrows rather than the expected one, so a second arrow shown as down would
    // fail too.
    for (int i = 0; i < OvQTriangleButtonBox::BUTTON_COUNT; ++i)
      EXPECT_EQ(i == arrowOfDirection[direction], arrow(i)->isDown()) << direction << " " << i;
    palette->handlePanDirectionKeyReleased(direction);
    EXPECT_FALSE(arrow(arrowOfDirection[direction])->isDown()) << direction;
  }
  const OvQ::DoublePoint before = view->center();
  // The nearest numbers outside the range 0 to 3; neither may press an arrow.
  palette->handlePanDirectionKeyPressed(4);
  palette->handlePanDirectionKeyPressed(-1);
  for (int i = 0; i < OvQTriangleButtonBox::BUTTON_COUNT; ++i)
    EXPECT_FALSE(arrow(i)->isDown()) << i;
  // Showing a key pans nothing itself.
  EXPECT_EQ(before.x, view->center().x);
  EXPECT_EQ(before.y, view->center().y);
}

TEST_F(ToolBarMapPanTest, WithoutMapActionsThePaletteHasNoViewAndItsArrowsOnlyWarn)
{
  // Has to exist before the palette, whose constructor logs the first expected message.
  QtMessageCapture capture;
  palette = new OvQToolBarMapPan(nullptr, QStringLiteral("ToolBar/MapPan"), window.get(), "mapPan");
  EXPECT_EQ(1, capture.count(QStringLiteral("ASSERT: \"mapActions\"")));
  EXPECT_EQ(nullptr, palette->mapView());
  // The key handler belongs to a view, so without one there is none to make.
  EXPECT_EQ(nullptr, palette->getKeyPanHandler());
  EXPECT_EQ(QStringLiteral("Pan Map"), palette->windowTitle());
  ASSERT_NE(nullptr, arrow(OvQToolBarMapPan::UP_BUTTON));
  // No view counts as not tracking.
  EXPECT_TRUE(arrow(OvQToolBarMapPan::UP_BUTTON)->isEnabled());

  capture.clear();
  arrow(OvQToolBarMapPan::UP_BUTTON)->click();
  EXPECT_EQ(1, capture.count(QStringLiteral("ASSERT: \"view\"")));
  // With no handler to take the key, the box gets the event but no arrow is shown as down.
  sendKey(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, false);
  sendKey(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, false);
  EXPECT_FALSE(arrow(OvQToolBarMapPan::UP_BUTTON)->isDown());
}

TEST_F(ToolBarMapPanTest, TheKeyHandlerGoesWithItsViewAndTheArrowsThenOnlyWarn)
{
  makeFocusedPalette();
  // A guarded pointer, so the test can see the handler being deleted without touching freed
  // memory.
  QPointer<OvQMapViewKeyPanHandler> handler = palette->getKeyPanHandler();
  ASSERT_FALSE(handler.isNull());
  // The fixture's own guarded pointer turns null with this, and its destructor checks for that
  // before using the view.
  delete view.data();
  EXPECT_TRUE(handler.isNull());
  EXPECT_EQ(nullptr, palette->mapView());

  QtMessageCapture capture;
  // A key on the palette reaches no handler of a deleted view.
  sendKey(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, false);
  sendKey(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier, false);
  EXPECT_FALSE(arrow(OvQToolBarMapPan::LEFT_BUTTON)->isDown());
  arrow(OvQToolBarMapPan::LEFT_BUTTON)->click();
  // The count covers the keys and the click together. One message in all means that the keys were
  // dropped silently and the click alone warned.
  EXPECT_EQ(1, capture.count(QStringLiteral("ASSERT: \"view\"")));
}

TEST_F(ToolBarMapPanTest, ALentViewMovesTheArrowsButTheKeysKeepTheViewOfConstruction)
{
  makeFocusedPalette();
  // Shows the same map as the fixture's view. It is a local object, so it is gone before the
  // fixture's destructor releases that map.
  OvQMapView otherView(myMap);
  // This view is not put into the window, so no layout gives it a size; it is set by hand.
  otherView.resize(300, 200);
  otherView.setZoom(OvQ::DoublePoint{0, 0}, 1);
  TestMapWindow otherWindow(&otherView);
  // From here the palette pans the other view when an arrow is clicked, but its key handler stays
  // with the first.
  palette->handleWindowActivated(&otherWindow);
  palette->getButtonBox()->setFocus();
  ASSERT_TRUE(processEventsUntil([this] { return palette->getButtonBox()->hasFocus(); }));

  const OvQ::DoublePoint first = view->center();
  const OvQ::DoublePoint other = otherView.center();
  sendKey(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, false);
  sendKey(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, false);
  EXPECT_NEAR(-1, stepsSince(first).y, 0.01);
  EXPECT_EQ(other.y, otherView.center().y);

  arrow(OvQToolBarMapPan::DOWN_BUTTON)->click();
  // stepsSince() measures the fixture's view alone, so for the lent view just the direction is
  // compared.
  EXPECT_LT(otherView.center().y, other.y);
  // Still the single step made by the key, so the click did not reach the first view.
  EXPECT_NEAR(-1, stepsSince(first).y, 0.01);
}
} // namespace
