/*
 * Zooms the view by a click made with the zoom modifier held. The press only decides whether the
 * handler is armed; the release checks modifier and position again and then zooms in small steps.
 * The two are linked by myIsArmed alone, so a release without a matching press does nothing.
 */
#include "OvQMapViewMouseZoomHandler.h"

#include "OvQ.h"
#include "OvQEnv.h"
#include "OvQInputCodes.h"
#include "OvQKeyboardUserPrefs.h"
#include "OvQMapView.h"

namespace {
const double ZOOM_IN_FACTOR = 1.1;
const double ZOOM_OUT_FACTOR = 0.9;
/// Steps of one click; each goes through the view's zoom limits.
const int ZOOM_STEP_COUNT = 8;

int zoomStateOfEnvironment()
{
  OvQKeyboardUserPrefs *prefs = OvQEnv::getIt()->getKeyboardUserPrefs();
  // Called from the constructor only, so a later change of the preference does not reach an
  // existing handler.
  return prefs != nullptr ? prefs->getZoomState() : OvQKeyboardUserPrefs::SHIFT_MASK;
}
}

OvQMapViewMouseZoomHandler::OvQMapViewMouseZoomHandler(OvQMapView *view, bool isAboutMouse, int zoomInButton,
                                                       int zoomOutButton, QObject *parent, const char *name)
  : OvQMapViewMouseHandler(parent, name),
    myView(view),
    myIsAboutMouse(isAboutMouse),
    myZoomInButton(zoomInButton),
    myZoomOutButton(zoomOutButton),
    myIsArmed(false),
    myZoomState(zoomStateOfEnvironment())
{
}

OvQMapViewMouseZoomHandler::~OvQMapViewMouseZoomHandler() = default;

void OvQMapViewMouseZoomHandler::handleMousePressedFrom(QObject *, QPoint position, int state, int button)
{
  handleMousePressed(position, state, button);
}

void OvQMapViewMouseZoomHandler::handleMouseReleasedFrom(QObject *, QPoint position, int state, int button)
{
  handleMouseReleased(position, state, button);
}

void OvQMapViewMouseZoomHandler::handleMousePressed(QPoint, int state, int button)
{
  // Assigned on every press, so one with a wrong button or modifier also disarms an earlier press.
  myIsArmed = (state & OvQInputCodes::KEY_BUTTON_MASK) == myZoomState &&
              (button == myZoomInButton || button == myZoomOutButton);
}

void OvQMapViewMouseZoomHandler::handleMouseReleased(QPoint position, int state, int button)
{
  if (!myIsArmed)
    return;
  // Disarmed before the checks, so a release that fails them uses up the click too.
  myIsArmed = false;
  if (myView == nullptr || !OvQ::contains(myView->screenRect(), position.x(), position.y()) ||
      (state & OvQInputCodes::KEY_BUTTON_MASK) != myZoomState)
    return;
  double factor;
  if (button == myZoomInButton)
    factor = ZOOM_IN_FACTOR;
  else if (button == myZoomOutButton)
    factor = ZOOM_OUT_FACTOR;
  else
    return;
  for (int step = 0; step < ZOOM_STEP_COUNT; ++step)
  {
    // The point is worked out anew for each step because the step before has changed the view.
    // Eight steps give about 2.14 in and 0.43 out.
    myView->zoomAbout(zoomPoint(myView, position, myIsAboutMouse), factor);
  }
}
