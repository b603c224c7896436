/*
 * Sets up joystick and keyboard driving with no limiter in the group, using the same action
 * settings as the guarded teleoperation group.
 */
#include "OvActionGroupUnguardedTeleop.h"

#include "OvActionJoydrive.h"
#include "OvActionKeydrive.h"

OvActionGroupUnguardedTeleop::OvActionGroupUnguardedTeleop(OvRobot *robot) : OvActionGroup(robot)
{
  myJoydrive = addOwnedAction(new OvActionJoydrive("joydrive", 400, 15, true, true), 70);
  // Otherwise a connected joystick with its button up would request a stop at a priority above the
  // keyboard's.
  myJoydrive->setStopWithoutButton(false);
  addOwnedAction(new OvActionKeydrive("keydrive", 400, 24, 25, 8), 69);
}

OvActionGroupUnguardedTeleop::~OvActionGroupUnguardedTeleop()
{
  removeActions();
  dropActions();
}

void OvActionGroupUnguardedTeleop::setThrottleRange(int lowSpeed, int highSpeed)
{
  myJoydrive->setThrottleRange(lowSpeed, highSpeed);
}
