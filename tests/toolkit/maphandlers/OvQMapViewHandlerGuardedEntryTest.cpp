// The entries that receive the sending widget: they act only for the
// handler's own view and otherwise log which mistake was made.
#include "MapViewHandlerTestSupport.h"

#include "LogCapture.h"
#include "OvQInputCodes.h"
#include "OvQMapViewKeyPanHandler.h"
#include "OvQMapViewKeyZoomHandler.h"
#include "OvQMapViewMousePanHandler.h"
#include "OvQMapViewShowInitialHandler.h"
#include "OvQMapViewWheelZoomHandler.h"
#include "QtMessageCapture.h"

#include <QWidget>

#include <functional>
#include <string>

// Feeds map view handlers calls that name their source object and checks both the view's movement
// and the log. One test runs four handlers through a shared table: wrong sources first, which must
// leave zoom and centre alone, then the own view, which must move it. The other follows a mouse
// drag from a refused press to a release. The handlers are locals built on the fixture's view, so
// they are gone before TearDown() resets it.
class MapViewHandlerGuardedEntryTest : public MapViewHandlerTest
{
};

TEST_F(MapViewHandlerGuardedEntryTest, OnlyTheOwnViewIsServedOthersAreLogged)
{
  showFocusedView();
  OvQMapView otherView(myMap);
  QWidget plainWidget;

  OvQMapViewKeyPanHandler keyPan(myView.get(), OvQInputCodes::KEY_UP, 0, OvQInputCodes::KEY_DOWN, 0,
                                 OvQInputCodes::KEY_RIGHT, 0, OvQInputCodes::KEY_LEFT, 0,
                                 OvQInputCodes::KEY_BUTTON_MASK);
  OvQMapViewKeyZoomHandler keyZoom(myView.get(), OvQInputCodes::KEY_UP, OvQInputCodes::SHIFT_BUTTON,
                                   OvQInputCodes::KEY_DOWN, OvQInputCodes::SHIFT_BUTTON,
                                   OvQInputCodes::KEY_BUTTON_MASK);
  OvQMapViewWheelZoomHandler wheelZoom(myView.get(), false, 0);
  // By the +1 convention of double rectangles this one is 1000 units wide, so its centre x is (0 +
  // 999 + 1) / 2 = 500, the value its case checks.
  OvQMapViewShowInitialHandler showInitial(myView.get(), OvQ::DoubleRect{0, 0, 999, 499}, 1);

  struct Case
  {
    const char *className;
    std::function<void(QObject *)> call;
    /// Whether the view moved after the call from the own view.
    std::function<bool()> acted;
  };
  const Case cases[] = {
      {"OvQMapViewKeyPanHandler",
       [&](QObject *source) { keyPan.handleKeyPressedFrom(source, QString(), 0, OvQInputCodes::KEY_UP); },
       [&] { return myView->center().y > 0; }},
      {"OvQMapViewKeyZoomHandler",
       [&](QObject *source) {
         keyZoom.handleKeyPressedFrom(source, QString(), OvQInputCodes::SHIFT_BUTTON, OvQInputCodes::KEY_UP);
       },
       [&] { return myView->zoom() > 1; }},
      {"OvQMapViewWheelZoomHandler",
       [&](QObject *source) { wheelZoom.handleWheeledFrom(source, QPoint(150, 100), 0, 120); },
       [&] { return myView->zoom() > 1; }},
      {"OvQMapViewShowInitialHandler", [&](QObject *source) { showInitial.handleShownFrom(source); },
       [&] { return myView->center().x == 500; }},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.className);
    // The cases share one view, so each starts from zoom 1 at the origin. Otherwise the zoom left
    // by the key case would satisfy the wheel case's check without any wheel action.
    myView->setZoom(point(0, 0), 1);
    LogCapture log;
    c.call(&plainWidget);
    c.call(&otherView);
    c.call(nullptr);
    // The plain widget and null are not views, which gives two messages; otherView is a view but
    // not the handler's own, which gives the third.
    EXPECT_EQ(log.count(std::string(c.className) + " installed on non-view widget"), 2u);
    EXPECT_EQ(log.count(std::string(c.className) + " view not set correctly"), 1u);
    EXPECT_DOUBLE_EQ(myView->zoom(), 1);
    EXPECT_DOUBLE_EQ(myView->center().x, 0);
    EXPECT_DOUBLE_EQ(myView->center().y, 0);

    // Drops the three expected messages, since the next count matches on the class name alone and
    // must be zero.
    log.clear();
    c.call(myView.get());
    EXPECT_EQ(log.count(c.className), 0u);
    EXPECT_TRUE(c.acted());
  }
}

TEST_F(MapViewHandlerGuardedEntryTest, MousePanPressFromAnotherWidgetIsRefusedWithAnAssertion)
{
  showView();
  OvQMapView otherView(myMap);
  OvQMapViewMousePanHandler handler(myView.get(), OvQInputCodes::RIGHT_BUTTON, 0);
  QtMessageCapture messages;

  handler.handleMousePressedFrom(&otherView, QPoint(100, 100), 0, OvQInputCodes::RIGHT_BUTTON);
  // The refused press must not have started a drag, so this move leaves the centre at 0.
  handler.handleMouseMovedFrom(myView.get(), QPoint(110, 100), OvQInputCodes::RIGHT_BUTTON, 0);
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"src == myView\"")), 1);
  EXPECT_DOUBLE_EQ(myView->center().x, 0);

  // From the own view the entries drag as the slots do.
  handler.handleMousePressedFrom(myView.get(), QPoint(100, 100), 0, OvQInputCodes::RIGHT_BUTTON);
  handler.handleMouseMovedFrom(myView.get(), QPoint(110, 100), OvQInputCodes::RIGHT_BUTTON, 0);
  // The map follows the pointer: 10 pixels right at zoom 1 takes the centre from 0 to -10.
  EXPECT_DOUBLE_EQ(myView->center().x, -10);
  handler.handleMouseReleasedFrom(myView.get(), QPoint(110, 100), OvQInputCodes::RIGHT_BUTTON,
                                  OvQInputCodes::RIGHT_BUTTON);
  handler.handleMouseMovedFrom(myView.get(), QPoint(130, 100), 0, 0);
  // A drag still active after the release would have reached -30.
  EXPECT_DOUBLE_EQ(myView->center().x, -10);
  // The capture is never cleared, so a total of 1 means the own view's calls added no assertion.
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT:")), 1);
}
