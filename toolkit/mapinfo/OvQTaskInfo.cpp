/*
 * Ties a task definition line to one of the map's task lists by index; the list is looked up on
 * each request instead of being kept as a pointer.
 */
#include "OvQTaskInfo.h"

#include "OvQAssert.h"
#include "OvQMapData.h"

OvQTaskInfo::OvQTaskInfo(OvQMapData *mapData, const QString &keyword, const QString &infoName,
                         int taskListIndex)
    : OvQArgInfo(mapData, keyword, infoName),
      myTaskListIndex(taskListIndex)
{
}

OvQTaskInfo::~OvQTaskInfo() = default;

int OvQTaskInfo::addArgBuilder(std::list<OvArgumentBuilder *> *, OvQTaskListData *, OvQTaskData *,
                               const OvConfigArg *)
{
  return 0;
}

int OvQTaskInfo::taskListIndex() const
{
  return myTaskListIndex;
}

// Line readers call this before touching the list and give up on null.
OvQTaskListData *OvQTaskInfo::requireTaskList()
{
  if (!OVQ_ASSERT((mapData() != NULL) && (mapData()->taskList(myTaskListIndex) != NULL)))
    return nullptr;
  return mapData()->taskList(myTaskListIndex);
}
