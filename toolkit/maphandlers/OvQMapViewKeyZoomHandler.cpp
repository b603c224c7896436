/*
 * Zooms the view about its centre by a fixed factor for each matching key press, automatic repeats
 * included, since nothing here filters them and isPressedWith() only asks that the original press
 * matched too.
 */
#include "OvQMapViewKeyZoomHandler.h"

#include "OvQAssert.h"
#include "OvQMapView.h"

namespace {
// Multiplied together the two factors give 0.99, so a step in and a step out are not exact
// inverses.
const double ZOOM_IN_FACTOR = 1.1;
const double ZOOM_OUT_FACTOR = 0.9;
}

OvQMapViewKeyZoomHandler::OvQMapViewKeyZoomHandler(OvQMapView *view, int zoomInKey, int zoomInState,
                                                   int zoomOutKey, int zoomOutState, int stateMask)
  : OvQMapViewKeyHandler(nullptr, nullptr),
    myView(view),
    myStateMask(stateMask),
    myZoomInKey(zoomInKey),
    myZoomInState(zoomInState),
    myZoomOutKey(zoomOutKey),
    myZoomOutState(zoomOutState)
{
}

OvQMapViewKeyZoomHandler::~OvQMapViewKeyZoomHandler() = default;

void OvQMapViewKeyZoomHandler::handleKeyPressedFrom(QObject *source, const QString &text, int state, int key)
{
  if (isFromOwnView(source, myView, "OvQMapViewKeyZoomHandler"))
    handleKeyPressed(text, state, key);
}

void OvQMapViewKeyZoomHandler::handleKeyPressed(const QString &, int state, int key)
{
  if (!OVQ_ASSERT(myView != NULL))
    return;
  // The zoom-in pair is tested first, so it wins when both pairs are the same.
  if (key == myZoomInKey && isPressedWith(state, myStateMask, myZoomInState))
    myView->zoomAbout(myView->center(), ZOOM_IN_FACTOR);
  else if (key == myZoomOutKey && isPressedWith(state, myStateMask, myZoomOutState))
    myView->zoomAbout(myView->center(), ZOOM_OUT_FACTOR);
}
