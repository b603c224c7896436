// The robot's action list, its resolver and the cycle's action handler.

#include "OvRobot.h"

#include <cstring>

#include "OvActionGroup.h"
#include "OvLog.h"

// Does not look for duplicates, so one action can be listed more than once, and detachWhenUnlisted
// allows for that. Null must be refused here because deactivateActions, logActions and
// detachActions use the stored pointers without a check.
bool OvRobot::addAction(OvAction *action, int priority)
{
  if (action == nullptr)
  {
    OvLog::log(OvLog::Terse, "OvRobot::addAction: an attempt was made to add a NULL action pointer");
    return false;
  }
  action->setRobot(this);
  // A multimap inserts after the entries of an equal key already there.
  myActions.insert(std::make_pair(priority, action));
  return true;
}

// Removes at most one entry per call, the first match from the front of the map. findAction
// searches from the back, so when two actions share a name the two methods can pick different
// ones.
bool OvRobot::remAction(const char *actionName)
{
  if (actionName == nullptr)
    return false;
  for (auto entry = myActions.begin(); entry != myActions.end(); ++entry)
  {
    if (entry->second != nullptr && strcmp(entry->second->getName(), actionName) == 0)
    {
      // Copy the pointer first, since erase invalidates the iterator it is read through.
      OvAction *action = entry->second;
      myActions.erase(entry);
      detachWhenUnlisted(action);
      return true;
    }
  }
  return false;
}

bool OvRobot::remAction(OvAction *action)
{
  for (auto entry = myActions.begin(); entry != myActions.end(); ++entry)
  {
    if (entry->second == action)
    {
      myActions.erase(entry);
      detachWhenUnlisted(action);
      return true;
    }
  }
  return false;
}

// Must run after the erase, because any entry still listed keeps the robot pointer set. An action
// listed at 50 and 20 stays attached when one entry goes and is detached with the second.
void OvRobot::detachWhenUnlisted(OvAction *action)
{
  if (action == nullptr || action->getRobot() != this)
    return;
  for (const auto &entry : myActions)
    if (entry.second == action)
      return;
  action->setRobot(nullptr);
}

OvAction *OvRobot::findAction(const char *actionName)
{
  if (actionName == nullptr)
    return nullptr;
  for (auto entry = myActions.rbegin(); entry != myActions.rend(); ++entry)
  {
    if (entry->second != nullptr && strcmp(entry->second->getName(), actionName) == 0)
      return entry->second;
  }
  return nullptr;
}

void OvRobot::deactivateActions()
{
  for (auto &entry : myActions)
    entry.second->deactivate();
}

void OvRobot::logActions(bool logDeactivated) const
{
  if (logDeactivated)
    OvLog::log(OvLog::Terse, "The action list (%d total):", static_cast<int>(myActions.size()));
  else
    OvLog::log(OvLog::Terse, "The active action list:");

  // Without this flag, a list starting at priority 0 would match the initial lastPriority and get
  // no heading. Priorities 50, 50, 20 print two headings.
  bool first = true;
  int lastPriority = 0;
  for (auto entry = myActions.rbegin(); entry != myActions.rend(); ++entry)
  {
    if (!logDeactivated && !entry->second->isActive())
      continue;
    if (first || entry->first != lastPriority)
    {
      OvLog::log(OvLog::Terse, "Priority %d:", entry->first);
      lastPriority = entry->first;
      first = false;
    }
    entry->second->log(false);
  }
}

void OvRobot::setResolver(OvResolver *resolver)
{
  if (myOwnsResolver && resolver != myResolver)
    delete myResolver;
  myResolver = resolver;
}

void OvRobot::addActionGroup(OvActionGroup *group)
{
  if (group != nullptr)
    myActionGroups.push_back(group);
}

void OvRobot::remActionGroup(OvActionGroup *group)
{
  myActionGroups.remove(group);
}

void OvRobot::detachActions()
{
  for (auto &entry : myActions)
    entry.second->setRobot(nullptr);
  myActions.clear();
  // A group destroyed later must not take its actions out of this robot.
  std::list<OvActionGroup *> groups;
  // Swapping empties the member before the loop, so a change to myActionGroups during forgetRobot
  // cannot disturb this iteration.
  groups.swap(myActionGroups);
  for (OvActionGroup *group : groups)
    group->forgetRobot();
  if (myOwnsResolver)
    delete myResolver;
  myResolver = nullptr;
}

// --- Steps of the cycle ---

void OvRobot::actionHandler()
{
  if (myResolver == nullptr || myActions.empty() || !myConnected)
    return;
  OvActionDesired *resolved = myResolver->resolve(&myActions, this, myLogActions);
  // Cleared before the null check, so a resolver that returns nothing leaves no values from the
  // previous cycle.
  myActionDesired.reset();
  if (resolved == nullptr)
    return;
  myActionDesired.merge(resolved);
  if (myLogActions)
  {
    OvLog::log(OvLog::Normal, "Final resolved desired:");
    myActionDesired.log();
  }
}
