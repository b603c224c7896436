// Fitting the first view around an initial rectangle once the view is shown
// large enough.
#include "MapViewHandlerTestSupport.h"

#include "OvQMapRobot.h"
#include "OvQMapViewShowInitialHandler.h"
#include "QtMessageCapture.h"

#include <QSignalSpy>

#include <algorithm>

namespace {
/// 1000 x 500 world units (in the +1 convention), centre (500, 250).
const OvQ::DoubleRect INITIAL_RECT{0, 0, 999, 499};
const double RATIO = 0.9;

/// The zoom moveAround gives the rectangle on a widget of this size.
double fittedZoom(int width, int height)
{
  return std::min((width + 1) / 1000.0, (height + 1) / 500.0) * RATIO;
}
}

class MapViewShowInitialHandlerTest : public MapViewHandlerTest
{
protected:
  void SetUp() override
  {
    MapViewHandlerTest::SetUp();
    myHandler = std::make_unique<OvQMapViewShowInitialHandler>(myView.get(), INITIAL_RECT, RATIO);
    QObject::connect(myView.get(), &OvQMapView::shown, myHandler.get(),
                     &OvQMapViewShowInitialHandler::handleShown);
  }

  /// Shows the view at the size; the view emits shown() once it is larger
  /// than 50 x 50.
  void showAt(int width, int height)
  {
    myView->resize(width, height);
    myView->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(myView.get()));
  }

  void resizeTo(int width, int height)
  {
    myView->resize(width, height);
    ASSERT_TRUE(processEventsUntil([&] { return myView->width() == width && myView->height() == height; }));
  }

  void expectFitted(int width, int height)
  {
    EXPECT_NEAR(myView->zoom(), fittedZoom(width, height), 1e-12);
    EXPECT_NEAR(myView->center().x, 500, 1e-9);
    EXPECT_NEAR(myView->center().y, 250, 1e-9);
  }

  std::unique_ptr<OvQMapViewShowInitialHandler> myHandler;
};

TEST_F(MapViewShowInitialHandlerTest, ViewShownLargeIsFittedOnce)
{
  QSignalSpy shown(myView.get(), &OvQMapView::shown);
  showAt(300, 200);
  ASSERT_EQ(shown.count(), 1);
  expectFitted(300, 200);

  myView->setZoom(point(0, 0), 1);
  emit myView->shown();
  resizeTo(500, 400);
  EXPECT_DOUBLE_EQ(myView->zoom(), 1);
}

TEST_F(MapViewShowInitialHandlerTest, ViewShownSmallIsFittedOnceItHasGrown)
{
  QSignalSpy shown(myView.get(), &OvQMapView::shown);
  showAt(80, 80);
  ASSERT_EQ(shown.count(), 1);
  EXPECT_DOUBLE_EQ(myView->zoom(), 1);

  // Still not larger than 100 in both directions.
  resizeTo(300, 90);
  EXPECT_DOUBLE_EQ(myView->zoom(), 1);

  resizeTo(300, 200);
  expectFitted(300, 200);

  // Fitted once: later sizes keep the scale the operator sees.
  const OvQ::DoublePoint center = myView->center();
  myView->setZoom(center, 0.5);
  resizeTo(500, 400);
  EXPECT_DOUBLE_EQ(myView->zoom(), 0.5);
  EXPECT_EQ(shown.count(), 1);
}

TEST_F(MapViewShowInitialHandlerTest, TrackingViewIsNotFitted)
{
  OvQMapRobot robot(nullptr, nullptr, nullptr, 50);
  myView->setTrackingRobot(&robot);
  myView->setZoom(point(0, 0), 1);
  showAt(300, 200);
  EXPECT_DOUBLE_EQ(myView->zoom(), 1);
  myView->setTrackingRobot(nullptr);
  resizeTo(400, 300);
  EXPECT_DOUBLE_EQ(myView->zoom(), 1);
}

TEST_F(MapViewShowInitialHandlerTest, RatioNotAboveZeroIsReportedAndKept)
{
  QtMessageCapture messages;
  OvQMapViewShowInitialHandler handler(myView.get(), INITIAL_RECT, -1);
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"ratio > 0\"")), 1);
  // The ratio is handed on as it is; the view refuses it in turn.
  handler.handleShown();
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"ratio > 0\"")), 2);
  EXPECT_DOUBLE_EQ(myView->zoom(), 1);
}
