#include "OvQCameraWheelZoomHandler.h"

#include "OvQAssert.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQVideoWindow.h"

#include <QTimer>
#include <QtDebug>

#include <cstdlib>

namespace {
/// The wheel delta of one notch.
constexpr int NOTCH_DELTA = 120;
/// A total above this goes out at once.
constexpr int SEND_AT_ONCE_DELTA = 400;
/// Notches closer together than this are merged.
constexpr int MERGE_MSECS = 30;
}

OvQCameraWheelZoomHandler::OvQCameraWheelZoomHandler(QObject *videoWindow, int state)
  : QObject(videoWindow), myVideoWindowPtr(qobject_cast<OvQVideoWindow *>(videoWindow)), myState(state),
    myTimer(new QTimer(this))
{
  myTimer->setSingleShot(true);
  connect(myTimer, SIGNAL(timeout()), this, SLOT(handleTimeout()));
}

OvQCameraWheelZoomHandler::~OvQCameraWheelZoomHandler() = default;

void OvQCameraWheelZoomHandler::handleWheeled(QPoint, int state, int delta)
{
  if (state != myState)
    return;
  OvQVideoWindow *videoWindow = myVideoWindowPtr;
  if (!OVQ_ASSERT(myVideoWindowPtr))
    return;

  // The notch acts on the robot whose video it was turned over, now, or on
  // none: it is never kept for later, when the window may show another.
  const int robotId = videoWindow->robotId();
  const QString cameraName = videoWindow->cameraName();
  OvQRobotCommander *commander = robotId != 0 ? OvQRobotCommander::getIt(robotId) : nullptr;
  if (!videoWindow->hasFocus() || commander == nullptr || cameraName.isEmpty()
      || !commander->isCameraCommandAvailable(OvQRobotCommands::DRIVE_CAMERA, cameraName))
  {
    qDebug("OvQCameraWheelZoomHandler::handleWheeled() notch dropped: the video has no focus or no camera "
           "that zooms");
    return;
  }
  if (robotId != myTotalRobotId || cameraName != myTotalCameraName)
  {
    // The notches so far belong to the camera they were turned for.
    myTimer->stop();
    sendTotal();
    myTotalRobotId = robotId;
    myTotalCameraName = cameraName;
  }

  // Several notches in one event count more than the same notches one by
  // one: a fast spin zooms further.
  const int notches = delta / NOTCH_DELTA;
  const int sign = delta < 0 ? -1 : 1;
  myTotalDelta += sign * notches * notches * NOTCH_DELTA;

  if (std::abs(myTotalDelta) <= SEND_AT_ONCE_DELTA)
  {
    myTimer->start(MERGE_MSECS);
  }
  else
  {
    myTimer->stop();
    handleTimeout();
  }
}

void OvQCameraWheelZoomHandler::handleTimeout()
{
  sendTotal();
}

void OvQCameraWheelZoomHandler::sendTotal()
{
  const int robotId = myTotalRobotId;
  const QString cameraName = myTotalCameraName;
  const int totalDelta = myTotalDelta;
  myTotalRobotId = 0;
  myTotalCameraName.clear();
  myTotalDelta = 0;
  if (robotId == 0)
    return;

  // The robot may have gone since its notches were turned: they go with it.
  OvQRobotCommander *commander = OvQRobotCommander::getIt(robotId);
  if (commander == nullptr || !commander->isCameraCommandAvailable(OvQRobotCommands::DRIVE_CAMERA, cameraName))
    return;
  qDebug("OvQCameraWheelZoomHandler::handleTimeout() myTotalDelta = %d", totalDelta);
  commander->sendCameraCommand(OvQRobotCommands::DRIVE_CAMERA, cameraName, 0.0, 0.0, totalDelta * 0.01);
}
