/*
 * Adds a single stop action, which the base class owns and deletes.
 */
#include "OvActionGroupStop.h"

#include "OvActionStop.h"

OvActionGroupStop::OvActionGroupStop(OvRobot *robot) : OvActionGroup(robot)
{
  addOwnedAction(new OvActionStop("stop"), 100);
}

OvActionGroupStop::~OvActionGroupStop()
{
  removeActions();
  dropActions();
}
