#include "OvQCameraWheelZoomHandler.h"

#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotToolkit.h"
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
  OvQVideoWindow *videoWindow = myVideoWindowPtr;
  if (!OVQ_ASSERT(myVideoWindowPtr))
    return;
  if (!videoWindow->hasFocus())
    return;

  const int robotId = videoWindow->robotId();
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
  OvQRobotCommander *commander = OvQRobotCommander::getIt(robotId);
  if (!OVQ_ASSERT((toolkit != NULL) && (commander != NULL)))
    return;
  if (!OVQ_ASSERT(commander->isCameraCommandAvailable(OvQRobotCommands::DRIVE_CAMERA,
                                                       myVideoWindowPtr->cameraName())))
    return;

  qDebug("OvQCameraWheelZoomHandler::handleTimeout() myTotalDelta = %d", myTotalDelta);
  commander->sendCameraCommand(OvQRobotCommands::DRIVE_CAMERA, videoWindow->cameraName(), 0.0, 0.0,
                               myTotalDelta * 0.01);
  myTotalDelta = 0;
}
