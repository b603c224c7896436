/*
 * Turns a press of either bound key into one relative zoom command. The target is looked up anew
 * from the sender on each press, and nothing is kept between presses.
 */
#include "OvQCameraKeyZoomHandler.h"

#include "OvQHasCameraName.h"
#include "OvQHasRobotId.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"

#include <QtDebug>

namespace {
/// Zoom steps of one key press.
constexpr double ZOOM_STEP = 2;
}

OvQCameraKeyZoomHandler::OvQCameraKeyZoomHandler(int zoomInKey, int zoomInState, int zoomOutKey,
                                                 int zoomOutState, int modifierMask)
  : QObject(nullptr), myModifierMask(modifierMask), myZoomInKey(zoomInKey), myZoomInState(zoomInState),
    myZoomOutKey(zoomOutKey), myZoomOutState(zoomOutState)
{
}

OvQCameraKeyZoomHandler::~OvQCameraKeyZoomHandler() = default;

void OvQCameraKeyZoomHandler::handleKeyPressed(const QString &, int state, int key)
{
  // A direct call has no sender and ends at the message below.
  QObject *source = sender();
  OvQHasRobotId *robot = dynamic_cast<OvQHasRobotId *>(source);
  OvQHasCameraName *camera = dynamic_cast<OvQHasCameraName *>(source);
  if (robot == nullptr || camera == nullptr)
  {
    qDebug("OvQCameraKeyZoomHandler installed on non-robot camera widget");
    return;
  }

  const int modifiers = state & myModifierMask;
  double zoom = 0;
  // If both bindings are the same, zooming in wins and the zoom-out branch is not reached.
  if (key == myZoomInKey && modifiers == myZoomInState)
    zoom = ZOOM_STEP;
  else if (key == myZoomOutKey && modifiers == myZoomOutState)
    zoom = -ZOOM_STEP;
  else
    return;

  OvQRobotCommander *commander = OvQRobotCommander::getIt(robot->robotId());
  if (commander == nullptr)
    return;
  // Pan and tilt go out as 0.0, which in a relative move leaves the direction alone; a zoom-out
  // press sends 0.0, 0.0, -2.
  commander->sendCameraCommand(OvQRobotCommands::DRIVE_CAMERA, camera->cameraName(), 0.0, 0.0, zoom);
}
