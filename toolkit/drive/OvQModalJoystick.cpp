/*
 * Holds what the joystick modes share: the released flag, the camera reset, the test for ratio
 * drive and a filter that drops repeated RATIO_DRIVE commands. The poller reads the flag through
 * isReleased() to decide whether clearReleased() must come before new input, so a subclass that
 * overrides release() or clearReleased() has to call the version here as well.
 */
#include "OvQModalJoystick.h"

#include "OvQCameraCollectionData.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotData.h"
#include "OvQRobotToolkit.h"

#include <QString>
#include <QStringList>

OvQModalJoystick::OvQModalJoystick()
  : myIsReleased(false)
{
}

OvQModalJoystick::~OvQModalJoystick() = default;

void OvQModalJoystick::activate(OvJoyHandler *, OvQRobotCommander *)
{
}

void OvQModalJoystick::deactivate(OvJoyHandler *, OvQRobotCommander *)
{
}

void OvQModalJoystick::release(OvJoyHandler *, OvQRobotCommander *)
{
  myIsReleased = true;
}

void OvQModalJoystick::clearReleased(OvJoyHandler *, OvQRobotCommander *)
{
  myIsReleased = false;
}

bool OvQModalJoystick::isReleased()
{
  return myIsReleased;
}

void OvQModalJoystick::resetCameras(OvQRobotCommander *commander)
{
  if (commander == nullptr)
    return;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(commander->robotId());
  OvQCameraCollectionData *cameras = toolkit != nullptr ? toolkit->getCameraCollectionData() : nullptr;
  if (cameras == nullptr)
    return;
  const QStringList names = cameras->getCameraNames();
  for (const QString &name : names)
  {
    if (commander->isCameraCommandAvailable(OvQRobotCommands::RESET_CAMERA, name))
      commander->sendCameraCommand(OvQRobotCommands::RESET_CAMERA, name);
  }
}

bool OvQModalJoystick::canRatioDrive(int robotId, bool isLateral)
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(robotId);
  if (commander == nullptr || !commander->isCommandAvailable(OvQRobotCommands::RATIO_DRIVE))
    return false;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  OvQRobotData *data = toolkit != nullptr ? toolkit->getRobotData() : nullptr;
  // For one robot at most one value of isLateral gives true, so the plain and the lateral ratio
  // drive exclude each other; without robot data neither can serve.
  return data != nullptr && data->hasLatVelocity() == isLateral;
}

void OvQModalJoystick::LastRatioDrive::sendIfChanged(OvQRobotCommander *commander, double translation,
                                                     double rotation, double throttle, double lateral)
{
  // A stick at rest gives -0 for the negated axes; it goes out as 0.
  translation += 0.0;
  rotation += 0.0;
  throttle += 0.0;
  lateral += 0.0;
  // The comparison is exact, so the smallest change of an axis is sent. The pointer turns null
  // when its commander is destroyed, so a successor counts as changed even with equal values.
  if (commander == myCommander.data() && translation == myTranslation && rotation == myRotation &&
      throttle == myThrottle && lateral == myLateral)
    return;
  if (commander == nullptr)
  {
    // The old values may stay: the next commander differs from null, so its first call is sent
    // whatever they are.
    myCommander = nullptr;
    return;
  }
  myCommander = commander;
  myTranslation = translation;
  myRotation = rotation;
  myThrottle = throttle;
  myLateral = lateral;
  commander->sendCommand(OvQRobotCommands::RATIO_DRIVE, translation, rotation, throttle, lateral);
}

void OvQModalJoystick::LastRatioDrive::clear()
{
  // The commander is kept, so zeros sent next to the same commander are taken as already sent.
  myTranslation = 0.0;
  myRotation = 0.0;
  myThrottle = 0.0;
  myLateral = 0.0;
}
