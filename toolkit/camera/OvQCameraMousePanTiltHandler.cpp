#include "OvQCameraMousePanTiltHandler.h"

#include "OvQAssert.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQVideoWindow.h"

#include <cstdlib>

OvQCameraMousePanTiltHandler::OvQCameraMousePanTiltHandler(QObject *videoWindow, int button, int state)
  : OvQCameraMouseHandler(videoWindow, button, state, true)
{
}

OvQCameraMousePanTiltHandler::~OvQCameraMousePanTiltHandler() = default;

void OvQCameraMousePanTiltHandler::handleMousePressed(QPoint pos, int state, int button)
{
  if (!isBoundPress(state, button))
    return;
  myIsDragging = true;
  beginGesture();
  myLastX = pos.x();
  myLastY = pos.y();
}

void OvQCameraMousePanTiltHandler::handleMouseMoved(QPoint pos, int, int)
{
  if (!myIsDragging)
    return;
  OvQVideoWindow *videoWindow = myVideoWindowPtr;
  if (!OVQ_ASSERT(myVideoWindowPtr))
    return;
  OvQRobotCommander *cmdr = commander();
  if (!OVQ_ASSERT(cmdr != NULL))
    return;

  const int dx = pos.x() - myLastX;
  const int dy = pos.y() - myLastY;
  if (std::abs(dx) <= myMoveThreshold && std::abs(dy) <= myMoveThreshold)
    return;

  // Point the camera at the spot the drag distance away from the centre,
  // against the drag, so that the image follows the mouse.
  const int width = videoWindow->width();
  const int height = videoWindow->height();
  const int centreX = (width - 1) / 2;
  const int centreY = (height - 1) / 2;
  const double halfWidth = width / 2.0;
  const double halfHeight = height / 2.0;
  const double panFraction = (centreX - dx - halfWidth) / halfWidth;
  const double tiltFraction = (centreY - dy - halfHeight) / halfHeight;
  cmdr->sendCameraCommand(OvQRobotCommands::SET_CAMERA_PERCENT, videoWindow->cameraName(), 100 * panFraction,
                          100 * tiltFraction, 0.0);
  myLastX = pos.x();
  myLastY = pos.y();
}

void OvQCameraMousePanTiltHandler::handleMouseReleased(QPoint pos, int state, int button)
{
  // Whatever button is let go, the drag ends; the movement left over since
  // the last command goes out, however small.
  const int threshold = myMoveThreshold;
  myMoveThreshold = 0;
  handleMouseMoved(pos, state, button);
  myMoveThreshold = threshold;
  myIsDragging = false;
}

void OvQCameraMousePanTiltHandler::endGesture()
{
  myIsDragging = false;
}
