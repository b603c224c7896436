/*
 * Leaves out tasks whose paramsLoaded() flag is set when writing, and otherwise relies on
 * OvQRouteInfoTask for the line.
 */
#include "OvQRouteInfoRobotTask.h"

#include "OvQAssert.h"
#include "OvQTaskData.h"

OvQRouteInfoRobotTask::OvQRouteInfoRobotTask(OvQMapData *mapData, const QString &keyword,
                                             const QString &infoName)
    : OvQRouteInfoTask(mapData, keyword, infoName)
{
}

OvQRouteInfoRobotTask::~OvQRouteInfoRobotTask() = default;

int OvQRouteInfoRobotTask::addArgBuilder(std::list<OvArgumentBuilder *> *lines,
                                         OvQTaskListData *taskList, OvQTaskData *task,
                                         const OvConfigArg *param)
{
  if (task == nullptr || task->paramsLoaded())
    return 0;
  return OvQRouteInfoTask::addArgBuilder(lines, taskList, task, param);
}

bool OvQRouteInfoRobotTask::polishTask(OvQTaskData *task)
{
  if (!OVQ_ASSERT(task != NULL))
    return false;
  // Clearing the flag lets addArgBuilder() write a task that was read from a line; with the flag
  // set it would return 0.
  task->setParamsLoaded(false);
  return true;
}
