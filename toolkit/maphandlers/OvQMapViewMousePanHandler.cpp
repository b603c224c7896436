/*
 * Pans a map view by moving its centre against the mouse. A matching press sets the drag flag and
 * the last position, each move during the drag shifts the centre and renews that position, and a
 * release or an input cut clears the flag. Moves without the flag are ignored.
 */
#include "OvQMapViewMousePanHandler.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQInputCut.h"
#include "OvQMapView.h"

OvQMapViewMousePanHandler::OvQMapViewMousePanHandler(OvQMapView *view, int button, int state)
  : OvQMapViewMouseHandler(nullptr, nullptr),
    myIsDragging(false),
    myView(view),
    myButton(button),
    myState(state),
    myLastX(0),
    myLastY(0)
{
  connect(OvQInputCut::getIt(), &OvQInputCut::inputCut, this, &OvQMapViewMousePanHandler::handleInputCut);
}

OvQMapViewMousePanHandler::~OvQMapViewMousePanHandler() = default;

void OvQMapViewMousePanHandler::handleMousePressedFrom(QObject *src, QPoint position, int state, int button)
{
  if (!OVQ_ASSERT(src == myView))
    return;
  handleMousePressed(position, state, button);
}

void OvQMapViewMousePanHandler::handleMouseReleasedFrom(QObject *, QPoint position, int state, int button)
{
  handleMouseReleased(position, state, button);
}

void OvQMapViewMousePanHandler::handleMouseMovedFrom(QObject *, QPoint position, int state, int button)
{
  handleMouseMoved(position, state, button);
}

void OvQMapViewMousePanHandler::handleMousePressed(QPoint position, int state, int button)
{
  if (myView == nullptr || button != myButton || state != myState)
    return;
  myIsDragging = true;
  myScreenToWorldMatrix = myView->screenToWorldMatrix();
  myLastX = position.x();
  myLastY = position.y();
}

void OvQMapViewMousePanHandler::handleMouseReleased(QPoint, int, int)
{
  myIsDragging = false;
}

void OvQMapViewMousePanHandler::handleMouseMoved(QPoint position, int, int)
{
  if (!myIsDragging || myView == nullptr)
    return;
  // Both positions are converted with the view's present transform, before the centre changes. If
  // one pixel to the right is 10 world units more, a move of 5 pixels right gives last.x - now.x =
  // -50, so the centre goes back by 50 and the map follows the mouse.
  OvQ::DoublePoint now = myView->screenToWorld(OvQ::DoublePoint{double(position.x()), double(position.y())});
  OvQ::DoublePoint last = myView->screenToWorld(OvQ::DoublePoint{myLastX, myLastY});
  OvQ::DoublePoint center = myView->center();
  myView->setCenter(OvQ::DoublePoint{center.x + (last.x - now.x), center.y + (last.y - now.y)});
  myScreenToWorldMatrix = myView->screenToWorldMatrix();
  myLastX = position.x();
  myLastY = position.y();
}

void OvQMapViewMousePanHandler::handleInputCut()
{
  // Without this, moves after the cut would go on panning, as the release that ends the drag may
  // not arrive.
  myIsDragging = false;
}
