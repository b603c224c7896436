/*
 * Fills a schedule group with route references. process() has parseTask() make the reference, then
 * appends it to list 0 of the current task if that is a group; unlike the base task parser it
 * never changes the current task. Lines therefore depend on order: the group has to be current
 * before its routes are read.
 */
#include "OvQSchedInfoSchedGroupRoute.h"

#include "OvArgumentBuilder.h"
#include "OvQMacroRefTaskData.h"
#include "OvQSchedGroupData.h"
#include "OvQTaskListData.h"

OvQSchedInfoSchedGroupRoute::OvQSchedInfoSchedGroupRoute(OvQMapData *mapData,
                                                         const QString &infoName)
    : OvQRouteInfoRouteTask(mapData, QString::fromLatin1("GroupRoute"), infoName)
{
}

OvQSchedInfoSchedGroupRoute::~OvQSchedInfoSchedGroupRoute() = default;

int OvQSchedInfoSchedGroupRoute::process(OvArgumentBuilder *args)
{
  OvQTaskData *routeRef = parseTask(args);
  if (routeRef == nullptr)
  {
    qWarning("OvQSchedInfoSchedGroupRoute::process() error processing task");
    return 2;
  }

  // The current task stays the group, so that every GroupRoute line after a
  // Group line fills that group.
  OvQSchedGroupData *group = qobject_cast<OvQSchedGroupData *>(currentTask());
  OvQTaskListData *groupList = (group != nullptr) ? group->taskList(0) : nullptr;
  if (groupList == nullptr)
  {
    qWarning("OvQSchedInfoSchedGroupRoute::process() no group to add route %s to, line: %s",
             routeRef->taskName().toLatin1().constData(), args->getFullString());
    // The reference is deleted only after the warning has used its name.
    delete routeRef;
    return 2;
  }
  // Once appended, the reference is left to the group's list; only a refused one is deleted here.
  if (!groupList->append(routeRef, false))
  {
    qWarning("OvQSchedInfoSchedGroupRoute::process() group refused route %s",
             routeRef->taskName().toLatin1().constData());
    delete routeRef;
    return 2;
  }
  return 1;
}

OvQTaskData *OvQSchedInfoSchedGroupRoute::parseTask(OvArgumentBuilder *args)
{
  return OvQRouteInfoRouteTask::parseTask(args);
}

int OvQSchedInfoSchedGroupRoute::addArgBuilder(std::list<OvArgumentBuilder *> *lines,
                                               OvQTaskListData *taskList, OvQTaskData *task,
                                               const OvConfigArg *param)
{
  // The base class also accepts a route itself, so this test is what limits the line to
  // references.
  if ((task == nullptr) || !task->isMacroTask() ||
      (qobject_cast<OvQMacroRefTaskData *>(task) == nullptr))
    return 0;
  return OvQRouteInfoRouteTask::addArgBuilder(lines, taskList, task, param);
}
