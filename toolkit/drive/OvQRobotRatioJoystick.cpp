/*
 * Drives a robot without sideways motion by whole-percent ratios while button 1 is held.
 * handleInput() scales the axes and sendIfChanged() forwards them with a lateral part of 0 to the
 * record of the last values, which suppresses repeats. Letting go, releasing and deactivating send
 * zeros through that same record.
 */
#include "OvQRobotRatioJoystick.h"

#include "OvJoyHandler.h"
#include "OvQRobotCommander.h"

OvQRobotRatioJoystick::OvQRobotRatioJoystick() = default;

OvQRobotRatioJoystick::~OvQRobotRatioJoystick() = default;

bool OvQRobotRatioJoystick::isModeSwitchAllowed(bool)
{
  return true;
}

bool OvQRobotRatioJoystick::canActivate(int robotId)
{
  return canRatioDrive(robotId, false);
}

int OvQRobotRatioJoystick::modeId()
{
  return RATIO_DRIVE_MODE_ID;
}

void OvQRobotRatioJoystick::handleInput(OvJoyHandler *reader, OvQRobotCommander *commander)
{
  if (reader == nullptr || commander == nullptr)
    return;
  if (reader->getButton(4))
    resetCameras(commander);
  if (reader->getButton(1))
  {
    // The cast cuts towards zero: an axis at 0.559 gives 55 and at -0.559 gives -55. Jitter within
    // one percent therefore leaves the values equal and sends nothing.
    const int translation = static_cast<int>(100.0 * reader->getAxis(2));
    const int rotation = static_cast<int>(-100.0 * reader->getAxis(1));
    // Axis 3 at -1 gives 0, at 0 gives 50 and at 1 gives 100.
    const int throttle = static_cast<int>(50.0 * (reader->getAxis(3) + 1.0));
    sendIfChanged(commander, translation, rotation, throttle);
  }
  else
  {
    // Other buttons still held: the robot must not go on at the last ratios.
    sendIfChanged(commander, 0, 0, 0);
  }
}

void OvQRobotRatioJoystick::sendIfChanged(OvQRobotCommander *commander, int translation, int rotation,
                                          int throttle)
{
  myLastSent.sendIfChanged(commander, static_cast<double>(translation), static_cast<double>(rotation),
                           static_cast<double>(throttle), 0.0);
}

void OvQRobotRatioJoystick::release(OvJoyHandler *reader, OvQRobotCommander *commander)
{
  if (myIsReleased)
    return;
  OvQModalJoystick::release(reader, commander);
  sendIfChanged(commander, 0, 0, 0);
}

void OvQRobotRatioJoystick::activate(OvJoyHandler *, OvQRobotCommander *commander)
{
  if (commander != nullptr)
    myLastSent.clear();
}

void OvQRobotRatioJoystick::deactivate(OvJoyHandler *reader, OvQRobotCommander *commander)
{
  // The base's flag keeps a robot that was already released from being released again.
  if (commander != nullptr && !myIsReleased)
    release(reader, commander);
}
