/*
 * Writes a task with its sub-tasks by handing the parent info and the added sub-task builders to
 * OvQArgTaskBuilderTaskList::addTaskAndSubTasks, with the current task list switched for the
 * length of that call.
 */
#include "OvQRouteInfoSubTaskList.h"

#include "OvQArgTaskBuilderTaskList.h"
#include "OvQAssert.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include <QString>

// The parent's map data goes to the base class only. mapData() returns myMapData, so this writer
// has no map until setMapData() is called, even when the parent has one.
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
  // The task's own list is the current one while its lines are written, as
  // it is while they are read; the previous one is put back afterwards.
  OvQTaskListData *savedTaskList = currentTaskList();
  // A task without a list 0 leaves the previous list current.
  if (task != nullptr && task->taskList(0) != nullptr)
    setCurrentTaskList(task->taskList(0));
  const int result = OvQArgTaskBuilderTaskList::addTaskAndSubTasks(myTaskBuilder, mySubTaskBuilders, lines,
                                                                   taskList, task, param);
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

// The builder does not get the map data here: one added after setMapData() has to wait for the
// next such call.
void OvQRouteInfoSubTaskList::addTaskBuilder(OvQArgTaskBuilder *builder)
{
  mySubTaskBuilders.push_back(builder);
}
