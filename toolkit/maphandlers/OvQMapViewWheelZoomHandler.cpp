/*
 * Turns a wheel event into a single zoom step of the focused view, taking the direction from the
 * sign of delta and ignoring its size.
 */
#include "OvQMapViewWheelZoomHandler.h"

#include "OvQ.h"
#include "OvQMapView.h"

namespace {
const double WHEEL_ZOOM_IN_FACTOR = 1.05;
const double WHEEL_ZOOM_OUT_FACTOR = 0.95;
}

OvQMapViewWheelZoomHandler::OvQMapViewWheelZoomHandler(OvQMapView *view, bool isAboutMouse, int state)
  : OvQMapViewHandler(nullptr, nullptr), myView(view), myIsAboutMouse(isAboutMouse), myState(state)
{
}

OvQMapViewWheelZoomHandler::~OvQMapViewWheelZoomHandler() = default;

void OvQMapViewWheelZoomHandler::handleWheeledFrom(QObject *source, QPoint position, int state, int delta)
{
  if (isFromOwnView(source, myView, "OvQMapViewWheelZoomHandler"))
    handleWheeled(position, state, delta);
}

void OvQMapViewWheelZoomHandler::handleWheeled(QPoint position, int state, int delta)
{
  if (myView == nullptr || !myView->hasFocus() || state != myState)
    return;
  // A delta of 0 keeps this factor, so zoomAbout() is still called but with no change of scale
  // asked for. One step up and one down give 1.05 * 0.95 = 0.9975, not quite 1.
  double factor = 1;
  if (delta > 0)
    factor = WHEEL_ZOOM_IN_FACTOR;
  else if (delta < 0)
    factor = WHEEL_ZOOM_OUT_FACTOR;
  myView->zoomAbout(zoomPoint(myView, position, myIsAboutMouse), factor);
}
