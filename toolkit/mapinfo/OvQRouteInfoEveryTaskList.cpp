#include "OvQRouteInfoEveryTaskList.h"

#include "OvQAssert.h"
#include "OvQMacroTaskData.h"
#include "OvQMapData.h"
#include "OvQTaskListData.h"

OvQRouteInfoEveryTaskList::OvQRouteInfoEveryTaskList(OvQMapData *mapData, int index,
                                                     const QString &infoName)
    : OvQRouteInfoList(mapData, keywordForIndex(index), infoName), myIndex(index)
{
}

OvQRouteInfoEveryTaskList::~OvQRouteInfoEveryTaskList() = default;

QString OvQRouteInfoEveryTaskList::keywordForIndex(int index)
{
  switch (index)
  {
  case 0:
    return QStringLiteral("EveryBefore");
  case 1:
    return QStringLiteral("EveryAfter");
  default:
    return QLatin1String("");
  }
}

OvQTaskListData *OvQRouteInfoEveryTaskList::createTaskList(const QString &listName,
                                                           OvArgumentBuilder *)
{
  if (!OVQ_ASSERT((mapData() != NULL) &&
                  (mapData()->taskList(OvQMapData::SPECIAL_TASK_LIST) != NULL)))
    return nullptr;
  OvQTaskListData *specialList = mapData()->taskList(OvQMapData::SPECIAL_TASK_LIST);

  OvQMacroTaskData *task = qobject_cast<OvQMacroTaskData *>(specialList->find(listName, false));
  if (task == nullptr)
  {
    task = new OvQMacroTaskData(mapData()->specialTaskName(myIndex),
                                mapData()->specialTaskDescription(myIndex), mapData());
    if (!specialList->append(task, false))
    {
      // The special list keeps one task of each name and already holds the
      // special macro (a header naming a task the list does not know): the
      // header means that macro. The refused one would belong to nobody and
      // the tasks read into it would be lost.
      delete task;
      task = qobject_cast<OvQMacroTaskData *>(
          specialList->find(mapData()->specialTaskName(myIndex), false));
      if (task == nullptr)
      {
        qWarning("OvQRouteInfoEveryTaskList::createTaskList() special list refused task %s",
                 mapData()->specialTaskName(myIndex).toLatin1().constData());
        return nullptr;
      }
    }
  }
  if (!OVQ_ASSERT(task->taskListCount() > 0))
    return nullptr;
  return task->taskList(0);
}
