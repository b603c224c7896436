#ifndef TOLVANE_TESTS_MAPTOOLBARTESTSUPPORT_H
#define TOLVANE_TESTS_MAPTOOLBARTESTSUPPORT_H

// A main window whose centre is a real map view on an empty map, with the
// map actions of that view, for the tool bars that pan and zoom it.

#include "OvQ.h"
#include "OvQActionsMap.h"
#include "OvQMap.h"
#include "OvQMapView.h"

#include "QtWaitFor.h"
#include "TestMapWindow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <QPointer>
#include <QTest>

#include <memory>

class MapToolBarTest : public ::testing::Test
{
protected:
  static constexpr double PAN_FRACTION = 0.05;

  MapToolBarTest()
    : myMap(new OvQMap(nullptr)), window(std::make_unique<QMainWindow>()), view(new OvQMapView(myMap)),
      viewOwner(view)
  {
    window->setCentralWidget(view);
    mapActions = new OvQActionsMap(0, &viewOwner, window.get(), false, false);
  }

  ~MapToolBarTest() override
  {
    if (view != nullptr)
      view->setTrackingRobot(nullptr);
    window.reset();
    myMap->destroy();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  /// Shows the window with the view at zoom 1 about the world origin.
  void showWindow()
  {
    window->resize(640, 480);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // A bar added to a shown window is laid out a little later.
    processPostedEvents();
    view->setZoom(OvQ::DoublePoint{0, 0}, 1);
  }

  /// The view's centre moved since `from`, in steps of the pan fraction of
  /// the visible world's width (x) and height (y).
  struct Steps
  {
    double x;
    double y;
  };
  Steps stepsSince(const OvQ::DoublePoint &from) const
  {
    const OvQ::DoubleRect world = view->worldRect();
    const OvQ::DoublePoint to = view->center();
    return {(to.x - from.x) / ((world.right - world.left) * PAN_FRACTION),
            (to.y - from.y) / ((world.bottom - world.top) * PAN_FRACTION)};
  }

  OvQMap *myMap; // released with destroy()
  std::unique_ptr<QMainWindow> window;
  QPointer<OvQMapView> view; // the window's centre
  TestMapWindow viewOwner;
  QPointer<OvQActionsMap> mapActions; // a child of the window
};

#endif // TOLVANE_TESTS_MAPTOOLBARTESTSUPPORT_H
