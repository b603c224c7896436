/*
 * Walks the action map backwards and builds one desire from the answers. Each answer goes into
 * myLevel, which averages a single priority, and finished levels are merged into myResult. That
 * running result is also what the next action receives, so the order of firing and merging shapes
 * what the actions see.
 */
#include "OvPriorityResolver.h"

#include "OvAction.h"
#include "OvLog.h"
#include "OvRobot.h"

OvPriorityResolver::OvPriorityResolver()
    : OvResolver("OvPriorityResolver", "Resolves strictly by using priority, the highest priority action to "
                                       "act is the one that gets to go.  Does no mixing of any variety.")
{
}

OvPriorityResolver::~OvPriorityResolver() = default;

OvActionDesired *OvPriorityResolver::resolve(ActionMap *actions, OvRobot *robot, bool logActions)
{
  if (actions == nullptr)
    return nullptr;

  myResult.reset();
  myLevel.reset();
  myLevel.startAverage();
  bool firstLevel = true;
  bool firstLog = true;
  int levelPriority = 0;
  int loggedPriority = 0;

  // Highest priority first; within a priority the action added last first.
  for (auto entry = actions->rbegin(); entry != actions->rend(); ++entry)
  {
    OvAction *action = entry->second;
    if (action == nullptr || !action->isActive())
      continue;
    int priority = entry->first;

    OvActionDesired *answer = action->fire(myResult);
    if (robot != nullptr && answer != nullptr)
      answer->accountForRobotHeading(robot->getTh());

    // A level closes only once the first action below it has fired, so that
    // action sees the result without the level just above it.
    if (firstLevel || priority != levelPriority)
    {
      myLevel.endAverage();
      myResult.merge(&myLevel);
      myLevel.reset();
      myLevel.startAverage();
      firstLevel = false;
      levelPriority = priority;
    }
    myLevel.addAverage(answer);

    if (logActions && answer != nullptr && answer->isAnythingDesired())
    {
      if (firstLog || priority != loggedPriority)
      {
        OvLog::log(OvLog::Terse, "Priority %d:", priority);
        loggedPriority = priority;
        firstLog = false;
      }
      OvLog::log(OvLog::Terse, "Action: %s", action->getName());
      answer->log();
    }
  }

  // No lower action follows to close the last level, so it is merged here; otherwise its answers
  // would be lost.
  myLevel.endAverage();
  myResult.merge(&myLevel);
  return &myResult;
}
