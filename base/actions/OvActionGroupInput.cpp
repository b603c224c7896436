/*
 * Passes velocity and heading requests from a program to one input action that runs beneath the
 * shared limiters. The setters only store values in that action; the robot is asked for them when
 * the action next fires.
 */
#include "OvActionGroupInput.h"

#include "OvActionInput.h"

OvActionGroupInput::OvActionGroupInput(OvRobot *robot) : OvActionGroup(robot)
{
  addGuards();
  myInput = addOwnedAction(new OvActionInput("Input"), 70);
}

OvActionGroupInput::~OvActionGroupInput()
{
  removeActions();
  dropActions();
}

void OvActionGroupInput::setVelocity(double velocity) { myInput->setVelocity(velocity); }

void OvActionGroupInput::setRotVelocity(double rotVelocity) { myInput->setRotVelocity(rotVelocity); }

void OvActionGroupInput::setRelativeHeading(double deltaHeading) { myInput->setRelativeHeading(deltaHeading); }

void OvActionGroupInput::setAbsoluteHeading(double heading) { myInput->setAbsoluteHeading(heading); }

void OvActionGroupInput::clearInputs() { myInput->clearInputs(); }
