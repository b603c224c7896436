/*
 * Sets up joystick and keyboard driving beneath the shared limiters, with the joystick one
 * priority step above the keyboard.
 */
#include "OvActionGroupTeleop.h"

#include "OvActionJoydrive.h"
#include "OvActionKeydrive.h"

OvActionGroupTeleop::OvActionGroupTeleop(OvRobot *robot) : OvActionGroup(robot)
{
  addGuards();
  myJoydrive = addOwnedAction(new OvActionJoydrive("joydrive", 400, 15, true, true), 70);
  // With the button up the joystick action then asks for nothing, which leaves room for the
  // keyboard action.
  myJoydrive->setStopWithoutButton(false);
  addOwnedAction(new OvActionKeydrive("keydrive", 400, 24, 25, 8), 69);
}

OvActionGroupTeleop::~OvActionGroupTeleop()
{
  removeActions();
  dropActions();
}

void OvActionGroupTeleop::setThrottleRange(int lowSpeed, int highSpeed)
{
  myJoydrive->setThrottleRange(lowSpeed, highSpeed);
}
