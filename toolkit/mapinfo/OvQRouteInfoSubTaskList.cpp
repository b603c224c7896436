#include "OvQRouteInfoSubTaskList.h"

#include "OvQAssert.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include <QString>

OvQRouteInfoSubTaskList::OvQRouteInfoSubTaskList(OvQRouteInfo *parentInfo)
    : OvQRouteInfo(parentInfo != nullptr ? parentInfo->mapData() : nullptr,
                   parentInfo != nullptr ? parentInfo->getKeyword() : QString::fromLatin1(""),
                   parentInfo != nullptr ? parentInfo->getInfoName() : QString::fromLatin1("")),
      myMapData(nullptr),
      myTaskBuilder(parentInfo)
{
}

OvQRouteInfoSubTaskList::~OvQRouteInfoSubTaskList() = default;

int OvQRouteInfoSubTaskList::addArgBuilder(std::list<OvArgumentBuilder *> *lines,
                                           OvQTaskListData *taskList, OvQTaskData *task,
                                           const OvConfigArg *param)
{
  if (!OVQ_ASSERT((task != NULL) && (task->taskList(0) != NULL)))
    return 0;
  if (myTaskBuilder == nullptr)
    return 0;

  int result = myTaskBuilder->addArgBuilder(lines, taskList, task, param);
  if (result != 1)
    return result;

  OvQTaskListData *subTaskList = task->taskList(0);
  OvQTaskListData *savedTaskList = currentTaskList();
  setCurrentTaskList(subTaskList);
  for (int i = 0; i < subTaskList->count() && result != 2; ++i)
  {
    OvQTaskData *subTask = subTaskList->taskAt(i);
    if (!OVQ_ASSERT(subTask != NULL))
      continue;
    for (OvQArgTaskBuilder *tb : mySubTaskBuilders)
    {
      if (result == 2)
        break;
      if (!OVQ_ASSERT(tb))
      {
        result = 2;
        break;
      }
      result = tb->addArgBuilder(lines, taskList, subTask, param);
    }
  }
  setCurrentTaskList(savedTaskList);
  return result;
}

OvQMapData *OvQRouteInfoSubTaskList::mapData()
{
  return myMapData;
}

void OvQRouteInfoSubTaskList::setMapData(OvQMapData *mapData)
{
  myMapData = mapData;
  for (OvQArgTaskBuilder *tb : mySubTaskBuilders)
  {
    if (OVQ_ASSERT(tb))
      tb->setMapData(mapData);
  }
  if (myTaskBuilder != nullptr)
    myTaskBuilder->setMapData(mapData);
}

int OvQRouteInfoSubTaskList::process(OvArgumentBuilder *)
{
  return 0;
}

void OvQRouteInfoSubTaskList::addTaskBuilder(OvQArgTaskBuilder *builder)
{
  mySubTaskBuilders.push_back(builder);
}
