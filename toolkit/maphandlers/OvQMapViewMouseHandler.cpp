/*
 * Wires a map view's mouse signals to slots that are empty here, so a derived handler overrides
 * just the events it acts on.
 */
#include "OvQMapViewMouseHandler.h"

#include "OvQAssert.h"
#include "OvQMapView.h"

OvQMapViewMouseHandler::OvQMapViewMouseHandler(QObject *parent, const char *name)
  : OvQMapViewHandler(parent, name)
{
}

OvQMapViewMouseHandler::~OvQMapViewMouseHandler() = default;

void OvQMapViewMouseHandler::install(OvQMapView *mapView)
{
  if (!OVQ_ASSERT(mapView != NULL))
    return;
  // The call is virtual, so installing also runs whatever a derived class does in its uninstall().
  uninstall(mapView);
  connect(mapView, &OvQMapView::mousePressed, this, &OvQMapViewMouseHandler::handleMousePressed);
  connect(mapView, &OvQMapView::mouseMoved, this, &OvQMapViewMouseHandler::handleMouseMoved);
  connect(mapView, &OvQMapView::mouseReleased, this, &OvQMapViewMouseHandler::handleMouseReleased);
  connect(mapView, &OvQMapView::mouseDoubleClicked, this, &OvQMapViewMouseHandler::handleMouseDoubleClicked);
  connect(mapView, &OvQMapView::mouseLeft, this, &OvQMapViewMouseHandler::handleMouseLeft);
  connect(mapView, &OvQMapView::mouseEntered, this, &OvQMapViewMouseHandler::handleMouseEntered);
}

void OvQMapViewMouseHandler::uninstall(OvQMapView *mapView)
{
  if (!OVQ_ASSERT(mapView != NULL))
    return;
  // The null signal and slot act as wildcards: connections a derived class made from the same
  // view, such as mapSet, go too and must be made again after install(). Connections from other
  // senders stay.
  QObject::disconnect(mapView, nullptr, this, nullptr);
}

void OvQMapViewMouseHandler::handleMousePressed(QPoint, int, int)
{
}

void OvQMapViewMouseHandler::handleMouseReleased(QPoint, int, int)
{
}

void OvQMapViewMouseHandler::handleMouseMoved(QPoint, int, int)
{
}

void OvQMapViewMouseHandler::handleMouseDoubleClicked(QPoint, int, int)
{
}

void OvQMapViewMouseHandler::handleMouseLeft()
{
}

void OvQMapViewMouseHandler::handleMouseEntered()
{
}
