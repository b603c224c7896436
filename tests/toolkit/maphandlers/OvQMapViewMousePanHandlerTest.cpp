// Dragging the map with the right button, through real mouse events.
#include "MapViewHandlerTestSupport.h"

#include "OvQInputCodes.h"
#include "OvQInputCut.h"
#include "OvQMapViewMousePanHandler.h"

// Drives a pan handler on a shown view with mostly real mouse events and reads the result back
// from the view's centre. The fixture shows the view first, then builds the handler for the right
// button with state 0 and installs it. A press grabs a world point, moves shift the centre so that
// this point stays under the mouse, and a release or an input cut ends the drag. Several tests end
// a drag and then move again, since only a further move shows whether the handler has let go.
class MapViewMousePanHandlerTest : public MapViewHandlerTest
{
protected:
  void SetUp() override
  {
    MapViewHandlerTest::SetUp();
    showView();
    myHandler = std::make_unique<OvQMapViewMousePanHandler>(myView.get(), OvQInputCodes::RIGHT_BUTTON, 0);
    myHandler->install(myView.get());
  }

  OvQ::DoublePoint worldAt(const QPoint &pixel)
  {
    return myView->screenToWorld(point(pixel.x(), pixel.y()));
  }

  std::unique_ptr<OvQMapViewMousePanHandler> myHandler;
};

TEST_F(MapViewMousePanHandlerTest, RightDragKeepsTheWorldPointUnderTheMouse)
{
  myView->setZoom(point(0, 0), 0.5);
  const QPoint start(100, 100);
  const OvQ::DoublePoint grabbed = worldAt(start);

  QTest::mousePress(myView.get(), Qt::RightButton, Qt::NoModifier, start);
  QTest::mouseMove(myView.get(), QPoint(110, 100));
  // Ten pixels right at zoom 0.5 are 20 world units, and the centre moves against the drag, from 0
  // to -20.
  EXPECT_NEAR(myView->center().x, -20, 1e-9);
  EXPECT_NEAR(myView->center().y, 0, 1e-9);
  EXPECT_DOUBLE_EQ(myView->zoom(), 0.5);

  const QPoint last(70, 130);
  QTest::mouseMove(myView.get(), last);
  EXPECT_NEAR(worldAt(last).x, grabbed.x, 1e-9);
  EXPECT_NEAR(worldAt(last).y, grabbed.y, 1e-9);

  // After the release moves only move the mouse.
  QTest::mouseRelease(myView.get(), Qt::RightButton, Qt::NoModifier, last);
  const OvQ::DoublePoint released = myView->center();
  QTest::mouseMove(myView.get(), QPoint(20, 20));
  EXPECT_DOUBLE_EQ(myView->center().x, released.x);
  EXPECT_DOUBLE_EQ(myView->center().y, released.y);
}

TEST_F(MapViewMousePanHandlerTest, RotatedViewStillKeepsTheWorldPointUnderTheMouse)
{
  myView->setUserDegreesRotated(30);
  // With a turned view, another scale and a centre off the origin, a pan that ignored one of them
  // would lose the grabbed point.
  myView->setZoom(point(250, -40), 2);
  const QPoint start(150, 100);
  const OvQ::DoublePoint grabbed = worldAt(start);
  QTest::mousePress(myView.get(), Qt::RightButton, Qt::NoModifier, start);
  const QPoint end(190, 60);
  QTest::mouseMove(myView.get(), end);
  EXPECT_NEAR(worldAt(end).x, grabbed.x, 1e-9);
  EXPECT_NEAR(worldAt(end).y, grabbed.y, 1e-9);
  QTest::mouseRelease(myView.get(), Qt::RightButton, Qt::NoModifier, end);
}

TEST_F(MapViewMousePanHandlerTest, OnlyTheHandlersButtonWithExactlyItsStateStartsADrag)
{
  struct Case
  {
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
  };
  const Case cases[] = {
      {Qt::RightButton, Qt::ShiftModifier},
      {Qt::RightButton, Qt::ControlModifier},
      {Qt::LeftButton, Qt::NoModifier},
      {Qt::MiddleButton, Qt::NoModifier},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "button " << c.button << " modifiers " << c.modifiers.toInt());
    QTest::mousePress(myView.get(), c.button, c.modifiers, QPoint(100, 100));
    QTest::mouseMove(myView.get(), QPoint(120, 110));
    QTest::mouseRelease(myView.get(), c.button, c.modifiers, QPoint(120, 110));
    // The centre is not reset between rows, so each row relies on the ones before having left it
    // at 0.
    EXPECT_DOUBLE_EQ(myView->center().x, 0);
    EXPECT_DOUBLE_EQ(myView->center().y, 0);
  }
}

TEST_F(MapViewMousePanHandlerTest, ReleaseOfAnyButtonEndsTheDrag)
{
  QTest::mousePress(myView.get(), Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
  // Called directly with both buttons in the state and the left one as the button let go, while
  // the right one is still down.
  myHandler->handleMouseReleased(QPoint(100, 100), OvQInputCodes::RIGHT_BUTTON | OvQInputCodes::LEFT_BUTTON,
                                 OvQInputCodes::LEFT_BUTTON);
  QTest::mouseMove(myView.get(), QPoint(120, 100));
  EXPECT_DOUBLE_EQ(myView->center().x, 0);
  QTest::mouseRelease(myView.get(), Qt::RightButton, Qt::NoModifier, QPoint(120, 100));
}

TEST_F(MapViewMousePanHandlerTest, ReleaseOutsideTheViewEndsTheDrag)
{
  QTest::mousePress(myView.get(), Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
  QTest::mouseMove(myView.get(), QPoint(-20, 100));
  // The drag goes on outside the view: 120 pixels left at zoom 1 put the centre at 120.
  EXPECT_DOUBLE_EQ(myView->center().x, 120);
  QTest::mouseRelease(myView.get(), Qt::RightButton, Qt::NoModifier, QPoint(-20, 100));
  // A drag still alive would bring the centre to (50, -50) here.
  QTest::mouseMove(myView.get(), QPoint(50, 50));
  EXPECT_DOUBLE_EQ(myView->center().x, 120);
  EXPECT_DOUBLE_EQ(myView->center().y, 0);
}

// A modal box that takes the mouse mid-drag keeps its release from the view:
// the drag ends all the same, and later moves pan nothing.
TEST_F(MapViewMousePanHandlerTest, ACutEndsTheDrag)
{
  QTest::mousePress(myView.get(), Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
  OvQInputCut::getIt()->announce(OvQInputCut::MODAL_BOX, 0);
  // The move still reports the right button as held, so only the cut can have ended the drag.
  // Otherwise the centre would go to -20.
  myHandler->handleMouseMoved(QPoint(120, 100), OvQInputCodes::RIGHT_BUTTON, 0);
  EXPECT_DOUBLE_EQ(myView->center().x, 0);
  EXPECT_DOUBLE_EQ(myView->center().y, 0);
  QTest::mouseRelease(myView.get(), Qt::RightButton, Qt::NoModifier, QPoint(120, 100));
}
