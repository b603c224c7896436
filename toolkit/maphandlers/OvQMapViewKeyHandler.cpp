/*
 * Connects a view's key signals to virtual slots that do nothing here, so that a subclass only has
 * to override them, and offers a state test that asks the signal's sender about the held key.
 */
#include "OvQMapViewKeyHandler.h"

#include "OvQAssert.h"
#include "OvQMapView.h"
#include "OvQSystemEventFunctorImpl.h"

OvQMapViewKeyHandler::OvQMapViewKeyHandler(QObject *parent, const char *name)
  : OvQMapViewHandler(parent, name)
{
}

OvQMapViewKeyHandler::~OvQMapViewKeyHandler() = default;

void OvQMapViewKeyHandler::install(OvQMapView *mapView)
{
  if (!OVQ_ASSERT(mapView != NULL))
    return;
  connect(mapView, &OvQMapView::keyPressed, this, &OvQMapViewKeyHandler::handleKeyPressed);
  connect(mapView, &OvQMapView::keyReleased, this, &OvQMapViewKeyHandler::handleKeyReleased);
}

void OvQMapViewKeyHandler::uninstall(OvQMapView *mapView)
{
  if (!OVQ_ASSERT(mapView != NULL))
    return;
  QObject::disconnect(mapView, nullptr, this, nullptr);
}

void OvQMapViewKeyHandler::handleKeyPressed(const QString &, int, int)
{
}

void OvQMapViewKeyHandler::handleKeyReleased(const QString &, int, int)
{
}

bool OvQMapViewKeyHandler::isPressedWith(int state, int stateMask, int wantedState) const
{
  // With mask 6 and wanted state 2, state 3 gives 3 & 6 = 2 and passes, while state 6 gives 6 and
  // fails. A wanted state with bits outside the mask cannot match.
  if ((state & stateMask) != wantedState)
    return false;
  auto *source = dynamic_cast<OvQSystemEventFunctorImpl *>(sender());
  return source == nullptr || (source->keyPressState() & stateMask) == wantedState;
}
