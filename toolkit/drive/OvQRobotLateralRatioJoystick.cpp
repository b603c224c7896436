/*
 * Turns joystick buttons and axes into ratio drive commands for a robot that can move sideways.
 * handleInput() picks one mapping by the held button and hands four percentages to
 * sendIfChanged(), whose record of the last values drops repeats. activate() clears that record,
 * while release() and deactivate() stop the robot through the same path, so a stop that was just
 * sent does not go out twice.
 */
#include "OvQRobotLateralRatioJoystick.h"

#include "OvJoyHandler.h"
#include "OvQRobotCommander.h"

#include <cmath>

namespace {
const double FULL_RATIO = 100.0;

/// The forward part of button 6: y, axis 4, or their mean when both are past
/// the dead zone.
double combinedForward(double y, double axis4)
{
  const bool isY = std::fabs(y) >= OvQRobotLateralRatioJoystick::DEAD_ZONE;
  const bool isAxis4 = std::fabs(axis4) >= OvQRobotLateralRatioJoystick::DEAD_ZONE;
  // With y at 0.6 and axis 4 at 0.2 the result is 0.4. With axis 4 at 0.05 the dead zone drops it
  // and y counts in full, 0.6 rather than 0.325.
  if (isY && isAxis4)
    return (y + axis4) * 0.5;
  if (isAxis4)
    return axis4;
  if (isY)
    return y;
  return 0.0;
}
}

OvQRobotLateralRatioJoystick::OvQRobotLateralRatioJoystick()
  : myIsMoving(false)
{
}

OvQRobotLateralRatioJoystick::~OvQRobotLateralRatioJoystick() = default;

bool OvQRobotLateralRatioJoystick::isModeSwitchAllowed(bool isToPrevious)
{
  return !isToPrevious;
}

bool OvQRobotLateralRatioJoystick::canActivate(int robotId)
{
  return canRatioDrive(robotId, true);
}

int OvQRobotLateralRatioJoystick::modeId()
{
  return LATERAL_RATIO_DRIVE_MODE_ID;
}

void OvQRobotLateralRatioJoystick::handleInput(OvJoyHandler *reader, OvQRobotCommander *commander)
{
  if (reader == nullptr || !reader->hasJoystick() || commander == nullptr)
    return;
  const bool isButton1 = reader->getButton(1);
  const bool isButton4 = reader->getButton(4);
  const bool isButton2 = reader->getButton(2);
  const bool isButton3 = reader->getButton(3);
  const bool isButton6 = reader->getButton(6);

  if (!(isButton1 || isButton2 || isButton3 || isButton4 || isButton6))
  {
    // Only button 5 is held.
    if (myIsMoving)
    {
      // Cleared with the stop, so holding button 5 further does not ask for another one.
      myIsMoving = false;
      sendIfChanged(commander, 0.0, 0.0, STOP_THROTTLE, 0.0);
    }
    return;
  }

  double x = 0.0;
  double y = 0.0;
  reader->getScaledAxes(&x, &y);
  // An axis 3 of -1 gives 0, of 0 gives 0.5 and of 1 gives 1; without a third axis the throttle is
  // full.
  const double throttle = reader->hasZAxis() ? (reader->getAxis(3) + 1.0) * 0.5 : 1.0;
  myIsMoving = true;

  // x enters negated as a rotation: x at 0.5 under button 1 gives -50 percent.
  if (isButton1)
    sendIfChanged(commander, FULL_RATIO * y, -FULL_RATIO * x, FULL_RATIO * throttle, 0.0);
  else if (isButton2)
    sendIfChanged(commander, FULL_RATIO * y, FULL_RATIO * reader->getAxis(4), FULL_RATIO * throttle,
                  -FULL_RATIO * x);
  else if (isButton6)
    sendIfChanged(commander, FULL_RATIO * combinedForward(y, reader->getAxis(4)),
                  FULL_RATIO * reader->getAxis(3), FULL_RATIO, -FULL_RATIO * x);
  else if (isButton4)
    sendIfChanged(commander, FULL_RATIO * y, 0.0, FULL_RATIO * throttle, -FULL_RATIO * x);
  else
    sendIfChanged(commander, 0.0, -FULL_RATIO * x, FULL_RATIO * throttle, FULL_RATIO * y);
}

void OvQRobotLateralRatioJoystick::sendIfChanged(OvQRobotCommander *commander, double translation,
                                                 double rotation, double throttle, double lateral)
{
  myLastSent.sendIfChanged(commander, translation, rotation, throttle, lateral);
}

void OvQRobotLateralRatioJoystick::release(OvJoyHandler *reader, OvQRobotCommander *commander)
{
  if (myIsReleased)
    return;
  OvQModalJoystick::release(reader, commander);
  sendIfChanged(commander, 0.0, 0.0, STOP_THROTTLE, 0.0);
}

void OvQRobotLateralRatioJoystick::activate(OvJoyHandler *, OvQRobotCommander *commander)
{
  if (commander != nullptr)
    myLastSent.clear();
}

void OvQRobotLateralRatioJoystick::deactivate(OvJoyHandler *reader, OvQRobotCommander *commander)
{
  if (commander == nullptr)
    return;
  if (!myIsReleased)
    release(reader, commander);
  // A later activation must not start with a stop left over from this one.
  myIsMoving = false;
}
