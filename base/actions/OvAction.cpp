/*
 * Holds what the behaviours have in common: a name and description, an on/off flag, the robot they
 * are attached to and the numbered arguments. Derived constructors fill the argument map through
 * appendArgument(), and getArgument() and log() read it back by number. The robot pointer arrives
 * through setRobot() and is used again in the destructor, which takes the action out of the
 * robot's list.
 */
#include "OvAction.h"

#include "OvLog.h"
#include "OvRobot.h"

bool OvAction::ourDefaultActivationState = true;

OvAction::OvAction(const char *name, const char *description)
    : myName(name != nullptr ? name : ""), myDescription(description != nullptr ? description : ""),
      myIsActive(ourDefaultActivationState)
{
}

OvAction::~OvAction()
{
  // Every entry goes: an action added twice must not stay listed once deleted.
  // The robot lets go of the action as its last entry goes.
  OvRobot *robot = myRobot;
  // The calls go through the local copy because myRobot may already be cleared when the last,
  // failing remAction() is made.
  if (robot != nullptr)
    while (robot->remAction(this))
    {
    }
}

bool OvAction::isActive() const
{
  return myIsActive;
}

void OvAction::activate()
{
  myIsActive = true;
}

void OvAction::deactivate()
{
  myIsActive = false;
}

void OvAction::setRobot(OvRobot *robot)
{
  myRobot = robot;
}

int OvAction::getArgCount() const
{
  return myNumArgs;
}

const OvArg *OvAction::getArgument(int number) const
{
  auto found = myArgumentMap.find(number);
  return found == myArgumentMap.end() ? nullptr : &found->second;
}

OvArg *OvAction::getArgument(int number)
{
  // find() rather than operator[], which would insert an empty argument for an unknown number.
  auto found = myArgumentMap.find(number);
  return found == myArgumentMap.end() ? nullptr : &found->second;
}

const char *OvAction::getName() const
{
  return myName.c_str();
}

const char *OvAction::getDescription() const
{
  return myDescription.c_str();
}

void OvAction::appendArgument(OvArg arg)
{
  // Numbers run from 0 without gaps, which the loop in log() relies on.
  myArgumentMap[myNumArgs] = arg;
  ++myNumArgs;
}

void OvAction::log(bool verbose) const
{
  OvLog::log(OvLog::Terse, "Action %s isActive %d", getName(), isActive() ? 1 : 0);
  const OvActionDesired *desired = getDesired();
  if (isActive() && desired != nullptr)
    desired->log();
  if (!verbose)
    return;
  if (!myDescription.empty())
    OvLog::log(OvLog::Terse, "Action %s is described as: %s", getName(), getDescription());
  else
    OvLog::log(OvLog::Terse, "Action %s has no description.", getName());
  if (myNumArgs > 0)
  {
    OvLog::log(OvLog::Terse, "Action %s has %d arguments, of type(s):", getName(), myNumArgs);
    for (int number = 0; number < myNumArgs; ++number)
    {
      const OvArg *arg = getArgument(number);
      if (arg != nullptr)
        arg->print();
    }
    OvLog::logPlain(OvLog::Terse, "");
  }
  else
  {
    OvLog::log(OvLog::Terse, "Action %s has no arguments.\n", getName());
  }
}
