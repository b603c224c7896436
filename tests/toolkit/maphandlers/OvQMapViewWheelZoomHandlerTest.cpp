// Zooming with the wheel, through real wheel events.
#include "MapViewHandlerTestSupport.h"

#include "OvQInputCodes.h"
#include "OvQMapRobot.h"
#include "OvQMapViewWheelZoomHandler.h"

#include <QWheelEvent>

// Sends synthetic wheel events to a map view and checks the zoom factor and the view centre that
// the wheel zoom handler leaves behind. Each test shows the view, then connects a handler to the
// view's wheeled signal, then turns the wheel, so event delivery, signal and handler run together.
// The view belongs to the base fixture and is shared by the helpers. The handler must stay in a
// local variable while the wheel is turned, since its destruction would end the connection.
class MapViewWheelZoomHandlerTest : public MapViewHandlerTest
{
protected:
  /// Connected as the application's map mode manager does.
  std::unique_ptr<OvQMapViewWheelZoomHandler> makeHandler(bool isAboutMouse)
  {
    // The 0 is the state in which the handler acts: the tests see it zoom with no modifier held
    // and ignore Control and Shift.
    auto handler = std::make_unique<OvQMapViewWheelZoomHandler>(myView.get(), isAboutMouse, 0);
    QObject::connect(myView.get(), &OvQMapView::wheeled, handler.get(),
                     &OvQMapViewWheelZoomHandler::handleWheeled);
    return handler;
  }

  void wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QPoint &pixel = QPoint(150, 100))
  {
    // The turn goes into the vertical angle delta, where 120 is one notch of a common mouse wheel;
    // the pixel delta stays empty. The global position is derived from the same pixel so that both
    // agree.
    QWheelEvent event(QPointF(pixel), QPointF(myView->mapToGlobal(pixel)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(myView.get(), &event);
  }
};

TEST_F(MapViewWheelZoomHandlerTest, NothingWithoutKeyboardFocus)
{
  showView();
  myView->clearFocus();
  // If the view still had the focus, the unchanged zoom below would say nothing about the focus
  // rule.
  ASSERT_FALSE(myView->hasFocus());
  auto handler = makeHandler(true);
  wheel(120);
  wheel(-120);
  EXPECT_DOUBLE_EQ(myView->zoom(), 1);
}

TEST_F(MapViewWheelZoomHandlerTest, StepsByFivePercentWithExactlyTheHandlersState)
{
  showFocusedView();
  auto handler = makeHandler(false);
  struct Case
  {
    int delta;
    Qt::KeyboardModifiers modifiers;
    double startZoom;
    double zoom;
  };
  // A step is 5 percent of the current zoom, so 10 goes down to 9.5. Only the sign of the delta
  // counts: 240 gives 1.05, just as 120 does.
  const Case cases[] = {
      {120, Qt::NoModifier, 1, 1.05},
      {-120, Qt::NoModifier, 1, 0.95},
      {240, Qt::NoModifier, 1, 1.05},
      {120, Qt::ControlModifier, 1, 1},
      {-120, Qt::ShiftModifier, 1, 1},
      // 10.5 lies outside the view's range: the step is ignored.
      {120, Qt::NoModifier, 10, 10},
      {-120, Qt::NoModifier, 10, 9.5},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "delta " << c.delta << " modifiers " << c.modifiers.toInt()
                                      << " zoom " << c.startZoom);
    // The case before may have changed the zoom, so each one sets its own start. The mouse is away
    // from the middle of the view, so a centre that stays at (70, -20) shows that the mouse
    // position played no part.
    myView->setZoom(point(70, -20), c.startZoom);
    wheel(c.delta, c.modifiers, QPoint(250, 30));
    EXPECT_NEAR(myView->zoom(), c.zoom, 1e-12);
    EXPECT_NEAR(myView->center().x, 70, 1e-9);
    EXPECT_NEAR(myView->center().y, -20, 1e-9);
  }
}

TEST_F(MapViewWheelZoomHandlerTest, AboutTheMouseUnlessTheViewTracksARobot)
{
  showFocusedView();
  auto handler = makeHandler(true);
  // Pixel (250, 30) is world (100, 70) at zoom 1 about the origin.
  wheel(120, Qt::NoModifier, QPoint(250, 30));
  EXPECT_NEAR(myView->zoom(), 1.05, 1e-12);
  // The centre moves 5 percent of the way from (0, 0) towards the mouse point (100, 70), to (5,
  // 3.5).
  EXPECT_NEAR(myView->center().x, 0.05 * 100, 1e-9);
  EXPECT_NEAR(myView->center().y, 0.05 * 70, 1e-9);

  OvQMapRobot robot(nullptr, nullptr, nullptr, 50);
  // The same handler, still made for zooming about the mouse, must now leave the centre where the
  // first step put it, while the zoom goes from 1.05 to 0.9975.
  myView->setTrackingRobot(&robot);
  const OvQ::DoublePoint center = myView->center();
  const double zoom = myView->zoom();
  wheel(-120, Qt::NoModifier, QPoint(250, 30));
  EXPECT_NEAR(myView->zoom(), zoom * 0.95, 1e-12);
  EXPECT_NEAR(myView->center().x, center.x, 1e-9);
  EXPECT_NEAR(myView->center().y, center.y, 1e-9);
  // The robot is a local that dies before the fixture's view does, so it is taken off the view
  // first.
  myView->setTrackingRobot(nullptr);
}
