/*
 * Points the inherited task reading and writing at the schedule task list, where the master tasks
 * are looked up by name.
 */
#include "OvQRouteInfoSchedTask.h"

#include "OvQMapData.h"

OvQRouteInfoSchedTask::OvQRouteInfoSchedTask(OvQMapData *mapData, const QString &keyword,
                                             const QString &infoName)
    : OvQRouteInfoRobotTask(mapData, keyword, infoName)
{
}

OvQRouteInfoSchedTask::~OvQRouteInfoSchedTask() = default;

int OvQRouteInfoSchedTask::masterTaskListIndex()
{
  return OvQMapData::SCHEDULE_TASK_LIST;
}
