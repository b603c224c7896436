/*
 * Drives the robot with whole-number DRIVE commands while button 1 is held and makes sure a stop
 * follows. myIsDriving covers button 1 let go while others are held, and the base class's released
 * flag covers the end of all input, so release() sends its stop once until clearReleased() is
 * called.
 */
#include "OvQRobotJoystick.h"

#include "OvJoyHandler.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"

namespace {
const double FORWARD_SPEED = 500.0;
const double REVERSE_SPEED = 100.0;
const double TURN_SPEED = 20.0;
}

OvQRobotJoystick::OvQRobotJoystick()
  : myIsDriving(false)
{
}

OvQRobotJoystick::~OvQRobotJoystick() = default;

bool OvQRobotJoystick::isModeSwitchAllowed(bool)
{
  return true;
}

bool OvQRobotJoystick::canActivate(int robotId)
{
  OvQRobotCommander *commander = OvQRobotCommander::getIt(robotId);
  return commander != nullptr && commander->isCommandAvailable(OvQRobotCommands::DRIVE) &&
         !commander->isCommandAvailable(OvQRobotCommands::RATIO_DRIVE);
}

int OvQRobotJoystick::modeId()
{
  return DRIVE_MODE_ID;
}

void OvQRobotJoystick::handleInput(OvJoyHandler *reader, OvQRobotCommander *commander)
{
  if (reader == nullptr || commander == nullptr)
    return;
  if (reader->getButton(4))
    resetCameras(commander);
  if (reader->getButton(1))
  {
    const double x = reader->getAxis(1);
    const double y = reader->getAxis(2);
    // Axis 3 from -1 to 1 becomes a share from 0 to 1. At 0 with y 0.5 the speed is 250 and the
    // translation 125; with y -0.5 they are 50 and -25. The casts below cut towards 0.
    const double speed = (reader->getAxis(3) + 1.0) * 0.5 * (y > 0 ? FORWARD_SPEED : REVERSE_SPEED);
    const int rotation = static_cast<int>(-TURN_SPEED * x);
    const int translation = static_cast<int>(y * speed);
    commander->sendCommand(OvQRobotCommands::DRIVE, rotation, translation);
    myIsDriving = true;
  }
  else if (myIsDriving)
  {
    // Other buttons still held: the robot must not go on at the last speed.
    myIsDriving = false;
    commander->sendCommand(OvQRobotCommands::DRIVE, 0, 0);
  }
}

void OvQRobotJoystick::release(OvJoyHandler *reader, OvQRobotCommander *commander)
{
  if (myIsReleased)
    return;
  OvQModalJoystick::release(reader, commander);
  myIsDriving = false;
  if (commander != nullptr)
    commander->sendCommand(OvQRobotCommands::DRIVE, 0, 0);
}

void OvQRobotJoystick::deactivate(OvJoyHandler *reader, OvQRobotCommander *commander)
{
  // The flag starts out false, so leaving a mode that never drove also sends a stop.
  if (commander != nullptr && !myIsReleased)
    release(reader, commander);
}
