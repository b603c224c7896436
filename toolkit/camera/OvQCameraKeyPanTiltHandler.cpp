/*
 * Turns a key press into one relative camera move. The handler stores only the bindings; robot and
 * camera are read from the signal's sender on each press, so one handler can serve several video
 * widgets.
 */
#include "OvQCameraKeyPanTiltHandler.h"

#include "OvQHasCameraName.h"
#include "OvQHasRobotId.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"

#include <QtDebug>

OvQCameraKeyPanTiltHandler::OvQCameraKeyPanTiltHandler(int upKey, int upState, int downKey, int downState,
                                                       int rightKey, int rightState, int leftKey,
                                                       int leftState, int modifierMask)
  : QObject(nullptr), myModifierMask(modifierMask), myUpKey(upKey), myUpState(upState), myDownKey(downKey),
    myDownState(downState), myRightKey(rightKey), myRightState(rightState), myLeftKey(leftKey),
    myLeftState(leftState)
{
}

OvQCameraKeyPanTiltHandler::~OvQCameraKeyPanTiltHandler() = default;

void OvQCameraKeyPanTiltHandler::handleKeyPressed(const QString &, int state, int key)
{
  // Null when the slot is called directly instead of by a signal; both casts then give null and
  // the press is dropped with the message.
  QObject *source = sender();
  OvQHasRobotId *robot = dynamic_cast<OvQHasRobotId *>(source);
  OvQHasCameraName *camera = dynamic_cast<OvQHasCameraName *>(source);
  if (robot == nullptr || camera == nullptr)
  {
    qDebug("OvQCameraKeyPanTiltHandler installed on non-robot camera widget");
    return;
  }

  const int modifiers = state & myModifierMask;
  double pan = 0;
  double tilt = 0;
  // The first match wins, in the order up, down, left, right, so a press moves one axis: the left
  // binding sends pan -1, tilt 0.
  if (key == myUpKey && modifiers == myUpState)
    tilt = 1;
  else if (key == myDownKey && modifiers == myDownState)
    tilt = -1;
  else if (key == myLeftKey && modifiers == myLeftState)
    pan = -1;
  else if (key == myRightKey && modifiers == myRightState)
    pan = 1;
  else
    return;

  OvQRobotCommander *commander = OvQRobotCommander::getIt(robot->robotId());
  // Without a commander for this robot the press is dropped silently.
  if (commander == nullptr)
    return;
  commander->sendCameraCommand(OvQRobotCommands::DRIVE_CAMERA, camera->cameraName(), pan, tilt, 0.0);
}
