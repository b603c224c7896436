#include "OvQMapViewShowInitialHandler.h"

#include "OvQAssert.h"
#include "OvQMapView.h"

namespace {
/// The view must be wider and higher than this, in pixels, to be fitted.
const double MIN_FIT_SIZE = 100;
}

OvQMapViewShowInitialHandler::OvQMapViewShowInitialHandler(OvQMapView *view, const OvQ::DoubleRect &initialRect,
                                                           double ratio)
  : OvQMapViewHandler(nullptr, nullptr), myView(view), myInitialRect(initialRect), myRatio(ratio), myIsDone(false)
{
  OVQ_ASSERT(ratio > 0);
}

OvQMapViewShowInitialHandler::~OvQMapViewShowInitialHandler() = default;

void OvQMapViewShowInitialHandler::handleShownFrom(QObject *source)
{
  if (isFromOwnView(source, myView, "OvQMapViewShowInitialHandler"))
    handleShown();
}

void OvQMapViewShowInitialHandler::handleShown()
{
  if (myIsDone || myView == nullptr || myView->trackingRobot() != nullptr)
    return;
  OvQ::DoubleRect screen = myView->screenRect();
  if (screen.right - screen.left + 1 > MIN_FIT_SIZE && screen.bottom - screen.top + 1 > MIN_FIT_SIZE)
  {
    myView->moveAround(myInitialRect, myRatio);
    myIsDone = true;
    disconnect(myView, &OvQMapView::resized, this, &OvQMapViewShowInitialHandler::handleViewResized);
    return;
  }
  // The view emits shown() once, as soon as it is larger than 50 x 50
  // pixels: while it is still too small to fit, try again as it grows.
  connect(myView, &OvQMapView::resized, this, &OvQMapViewShowInitialHandler::handleViewResized,
          Qt::UniqueConnection);
}

void OvQMapViewShowInitialHandler::handleViewResized(int, int)
{
  handleShown();
}
