/*
 * Feeds one ratio action from three input devices and adds no limiter, so nothing in this group
 * restrains the requested motion. The base class owns the action, while the destructor here
 * deletes the inputs.
 */
#include "OvActionGroupRatioDriveUnsafe.h"

#include "OvActionRatioInput.h"
#include "OvRatioInputJoydrive.h"
#include "OvRatioInputKeydrive.h"
#include "OvRatioInputRobotJoydrive.h"

OvActionGroupRatioDriveUnsafe::OvActionGroupRatioDriveUnsafe(OvRobot *robot) : OvActionGroup(robot)
{
  // The action must exist before the three inputs, which are constructed with a pointer to it.
  myInput = addOwnedAction(new OvActionRatioInput("RatioInput"), 50);
  myKeydrive = new OvRatioInputKeydrive(robot, myInput, 25, 5);
  myJoydrive = new OvRatioInputJoydrive(robot, myInput, 50, false, true);
  myRobotJoydrive = new OvRatioInputRobotJoydrive(robot, myInput, 75, true);
}

OvActionGroupRatioDriveUnsafe::~OvActionGroupRatioDriveUnsafe()
{
  removeActions();
  dropActions();
  // The inputs hang in the ratio input's callbacks: they go first.
  delete myKeydrive;
  delete myJoydrive;
  delete myRobotJoydrive;
}

void OvActionGroupRatioDriveUnsafe::addToConfig(OvConfig *config, const char *section)
{
  myInput->addToConfig(config, section);
}
