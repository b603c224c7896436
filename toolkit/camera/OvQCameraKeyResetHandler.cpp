/*
 * Sends a reset command for the camera whose widget emitted the key signal, if the key and masked
 * state match the single binding.
 */
#include "OvQCameraKeyResetHandler.h"

#include "OvQHasCameraName.h"
#include "OvQHasRobotId.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"

#include <QtDebug>

OvQCameraKeyResetHandler::OvQCameraKeyResetHandler(int key, int state, int modifierMask)
  : QObject(nullptr), myModifierMask(modifierMask), myKey(key), myState(state)
{
}

OvQCameraKeyResetHandler::~OvQCameraKeyResetHandler() = default;

void OvQCameraKeyResetHandler::handleKeyPressed(const QString &, int state, int key)
{
  // The slot relies on being run by a signal, since the sender must implement both interfaces.
  QObject *source = sender();
  OvQHasRobotId *robot = dynamic_cast<OvQHasRobotId *>(source);
  OvQHasCameraName *camera = dynamic_cast<OvQHasCameraName *>(source);
  if (robot == nullptr || camera == nullptr)
  {
    qDebug("OvQCameraKeyResetHandler installed on non-robot camera widget");
    return;
  }
  // The masked state must equal myState exactly, so a bound state with bits outside the mask would
  // not match any press.
  if (key != myKey || (state & myModifierMask) != myState)
    return;

  OvQRobotCommander *commander = OvQRobotCommander::getIt(robot->robotId());
  if (commander == nullptr)
    return;
  commander->sendCameraCommand(OvQRobotCommands::RESET_CAMERA, camera->cameraName());
}
