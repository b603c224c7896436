#ifndef TOLVANE_TESTS_MAPVIEWHANDLERTESTSUPPORT_H
#define TOLVANE_TESTS_MAPVIEWHANDLERTESTSUPPORT_H

// A real map view on an empty map, shown offscreen, for the handler tests:
// input reaches the handlers only as the view re-emits real Qt events.

#include <gtest/gtest.h>

#include "OvQ.h"
#include "OvQMap.h"
#include "OvQMapView.h"
#include "QtWaitFor.h"

#include <QApplication>
#include <QTest>

#include <memory>

class MapViewHandlerTest : public ::testing::Test
{
protected:
  /// Widget size of the shown view: 300 x 200 pixels, so that pixel
  /// (150, 100) shows the world centre.
  static constexpr int VIEW_WIDTH = 300;
  static constexpr int VIEW_HEIGHT = 200;

  void SetUp() override
  {
    myMap = new OvQMap(nullptr);
    myView = std::make_unique<OvQMapView>(myMap);
  }

  void TearDown() override
  {
    myView.reset();
    myMap->destroy();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  /// Shows the view at 300 x 200 and sets zoom 1 about the world origin.
  void showView()
  {
    myView->resize(VIEW_WIDTH, VIEW_HEIGHT);
    myView->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(myView.get()));
    myView->setZoom(point(0, 0), 1);
  }

  /// Shows the view and gives it keyboard focus.
  void showFocusedView()
  {
    showView();
    myView->activateWindow();
    myView->setFocus();
    ASSERT_TRUE(processEventsUntil([this] { return myView->hasFocus(); }));
  }

  static OvQ::DoublePoint point(double x, double y) { return OvQ::DoublePoint{x, y}; }

  /// Height of the visible world, in the +1 convention of double rectangles.
  double worldHeight() { return myView->worldRect().bottom - myView->worldRect().top + 1; }
  double worldWidth() { return myView->worldRect().right - myView->worldRect().left + 1; }

  OvQMap *myMap = nullptr; // released with destroy()
  std::unique_ptr<OvQMapView> myView;
};

#endif // TOLVANE_TESTS_MAPVIEWHANDLERTESTSUPPORT_H
