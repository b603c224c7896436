/*
 * Keeps a list of actions in step with one robot's own action list, so that they can be added,
 * switched and removed as a unit. Without a robot the operations change nothing and log a failure,
 * except that removal stays quiet once the robot has ended. Actions created by a derived group
 * also sit in an owning vector, which is emptied last, after the robot and the list have let go of
 * them.
 */
#include "OvActionGroup.h"

#include "OvAction.h"
#include "OvActionLimiterBackwards.h"
#include "OvActionLimiterForwards.h"
#include "OvActionLimiterTableSensor.h"
#include "OvLog.h"
#include "OvRobot.h"

OvActionGroup::OvActionGroup(OvRobot *robot) : myRobot(robot)
{
  // Registering lets the robot call forgetRobot when it ends first.
  if (myRobot != nullptr)
    myRobot->addActionGroup(this);
}

OvActionGroup::~OvActionGroup()
{
  // Removal walks myActions, so the list is cleared only afterwards, and the owned actions are
  // deleted once neither refers to them.
  removeActions();
  myActions.clear();
  deleteOwnedActions();
  if (myRobot != nullptr)
    myRobot->remActionGroup(this);
}

void OvActionGroup::forgetRobot()
{
  myRobot = nullptr;
  myRobotEnded = true;
}

void OvActionGroup::addAction(OvAction *action, int priority)
{
  if (myRobot == nullptr)
  {
    OvLog::log(OvLog::Terse, "OvActionGroup::addAction: NULL robot pointer... failed.");
    return;
  }
  myActions.push_back(action);
  myRobot->addAction(action, priority);
}

void OvActionGroup::remAction(OvAction *action)
{
  if (myRobot == nullptr)
  {
    OvLog::log(OvLog::Terse, "OvActionGroup::remAction: NULL robot pointer... failed.");
    return;
  }
  const size_t before = myActions.size();
  myActions.remove(action);
  // The robot holds one entry per addition.
  size_t entries = before - myActions.size();
  // An action that is not in the group is still taken out of the robot once. If it is listed twice
  // among five entries, the size drops from 5 to 3 and two robot entries go.
  if (entries == 0)
    entries = 1;
  for (size_t i = 0; i < entries; ++i)
    myRobot->remAction(action);
}

void OvActionGroup::activate()
{
  if (myRobot == nullptr)
  {
    OvLog::log(OvLog::Terse, "OvActionGroup::activate: NULL robot pointer... failed.");
    return;
  }
  for (OvAction *action : myActions)
    action->activate();
}

void OvActionGroup::activateExclusive()
{
  if (myRobot == nullptr)
  {
    OvLog::log(OvLog::Terse, "OvActionGroup::activateExclusive: NULL robot pointer... failed.");
    return;
  }
  // This also switches off the group's own actions, so it has to come before the loop.
  myRobot->deactivateActions();
  for (OvAction *action : myActions)
    action->activate();
}

void OvActionGroup::deactivate()
{
  if (myRobot == nullptr)
  {
    OvLog::log(OvLog::Terse, "OvActionGroup::deactivate: NULL robot pointer... failed.");
    return;
  }
  myRobot->deactivateActions();
  for (OvAction *action : myActions)
    action->deactivate();
}

void OvActionGroup::removeActions()
{
  // The robot's list ended with the robot: nothing is left to take out.
  if (myRobot == nullptr && myRobotEnded)
    return;
  if (myRobot == nullptr)
  {
    OvLog::log(OvLog::Terse, "OvActionGroup::removeActions: NULL robot pointer... very bad.");
    return;
  }
  for (OvAction *action : myActions)
    myRobot->remAction(action);
}

void OvActionGroup::dropActions() {}

void OvActionGroup::addGuards()
{
  // These priorities all lie above the 70 and 69 at which the guarded groups add their driving
  // actions.
  addOwnedAction(new OvActionLimiterTableSensor("TableSensorLimiter"), 100);
  addOwnedAction(new OvActionLimiterForwards("Speed Limiter Near", 300, 600, 250, 1), 90);
  addOwnedAction(new OvActionLimiterForwards("Speed Limiter Far", 300, 1100, 400, 1), 89);
  addOwnedAction(new OvActionLimiterBackwards("speed limiter", -250, -600, -250, 1.5), 80);
}

void OvActionGroup::deleteOwnedActions()
{
  // Deleting an action takes out any entry the robot still has of it.
  myOwnedActions.clear();
}
