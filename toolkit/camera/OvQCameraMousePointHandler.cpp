/*
 * Turns a click on the video image into one camera command. A press that matches the binding sets
 * myIsArmed; the release uses that flag up, converts the pixel position and hands the result to
 * the robot's commander. setEnabled and endGesture clear the flag, so a release that follows
 * either of them sends nothing.
 */
#include "OvQCameraMousePointHandler.h"

#include "OvQAssert.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQVideoWindow.h"

OvQCameraMousePointHandler::OvQCameraMousePointHandler(QObject *videoWindow, int button, int state)
  : OvQCameraMouseHandler(videoWindow, button, state, false)
{
}

OvQCameraMousePointHandler::~OvQCameraMousePointHandler() = default;

bool OvQCameraMousePointHandler::isEnabled()
{
  return myIsEnabled;
}

void OvQCameraMousePointHandler::setEnabled(bool isEnabled)
{
  myIsEnabled = isEnabled;
  myIsArmed = false;
}

void OvQCameraMousePointHandler::handleMousePressed(QPoint, int state, int button)
{
  if (!myIsEnabled || !isBoundPress(state, button))
    return;
  myIsArmed = true;
  beginGesture();
}

void OvQCameraMousePointHandler::handleMouseReleased(QPoint pos, int, int button)
{
  if (!myIsEnabled)
    return;
  OvQVideoWindow *videoWindow = myVideoWindowPtr;
  if (!OVQ_ASSERT(myVideoWindowPtr && (myVideoWindowPtr->videoData() != NULL)))
    return;
  OvQRobotCommander *cmdr = commander();
  if (!OVQ_ASSERT(cmdr != NULL))
    return;
  // The modifiers of the release are not tested again: letting go of Ctrl
  // before the button still points.
  if (button != myButton || !myIsArmed)
    return;
  // Cleared before the send, so one press yields at most one command.
  myIsArmed = false;

  // In a window of 640 by 480, a release at (480, 120) gives (480 - 320) / 320 = 0.5 and (120 -
  // 240) / 240 = -0.5, sent as pan 50 and tilt -50.
  const double halfWidth = videoWindow->width() / 2.0;
  const double halfHeight = videoWindow->height() / 2.0;
  const double panFraction = (pos.x() - halfWidth) / halfWidth;
  const double tiltFraction = (pos.y() - halfHeight) / halfHeight;
  cmdr->sendCameraCommand(OvQRobotCommands::SET_CAMERA_PERCENT, videoWindow->cameraName(), 100 * panFraction,
                          100 * tiltFraction, 0.0);
}

void OvQCameraMousePointHandler::endGesture()
{
  myIsArmed = false;
}
