#ifndef TOLVANE_TESTS_TOOLKIT_TESTMAPWINDOW_H
#define TOLVANE_TESTS_TOOLKIT_TESTMAPWINDOW_H

#include "OvQHasMapView.h"

#include <QWidget>

/// A window that owns a map view (not owned), as the application's map
/// windows do, for widgets that follow the active window's view.
class TestMapWindow : public QWidget, public OvQHasMapView
{
public:
  explicit TestMapWindow(OvQMapView *view) : myView(view) {}
  OvQMapView *mapView() override { return myView; }

private:
  OvQMapView *myView;
};

#endif // TOLVANE_TESTS_TOOLKIT_TESTMAPWINDOW_H
