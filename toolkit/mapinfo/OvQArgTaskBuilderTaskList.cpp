/*
 * Writes a task and then its direct subtasks. One builder handles the task itself; if it reports
 * 1, the subtasks are visited in list order and each is offered to the subtask builders in turn.
 * addArgBuilder only supplies the member builders to addTaskAndSubTasks, which does the walk. That
 * walk covers one level, so deeper levels depend on the subtask builders.
 */
#include "OvQArgTaskBuilderTaskList.h"

#include "OvQAssert.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

OvQArgTaskBuilderTaskList::OvQArgTaskBuilderTaskList(OvQArgTaskBuilder *taskBuilder)
  : myTaskBuilder(taskBuilder)
{
}

int OvQArgTaskBuilderTaskList::addArgBuilder(std::list<OvArgumentBuilder *> *lines,
                                             OvQTaskListData *taskList, OvQTaskData *task,
                                             const OvConfigArg *param)
{
  return addTaskAndSubTasks(myTaskBuilder, mySubTaskBuilders, lines, taskList, task, param);
}

int OvQArgTaskBuilderTaskList::addTaskAndSubTasks(OvQArgTaskBuilder *taskBuilder,
                                                  const std::vector<OvQArgTaskBuilder *> &subTaskBuilders,
                                                  std::list<OvArgumentBuilder *> *lines,
                                                  OvQTaskListData *taskList, OvQTaskData *task,
                                                  const OvConfigArg *param)
{
  if (!OVQ_ASSERT((task != NULL) && (task->taskList(0) != NULL)))
    return 0;
  if (taskBuilder == nullptr)
    return 0;
  int result = taskBuilder->addArgBuilder(lines, taskList, task, param);
  // Subtask lines follow only a written task line, so both 0 and 2 end the call here.
  if (result != 1)
    return result;

  OvQTaskListData *subTasks = task->taskList(0);
  // The count is taken once, so builders must not add or remove subtasks during the walk.
  const int subTaskCount = subTasks->count();
  for (int i = 0; i < subTaskCount; ++i)
  {
    OvQTaskData *subTask = subTasks->taskAt(i);
    if (!OVQ_ASSERT(subTask != NULL))
      continue;
    for (OvQArgTaskBuilder *tb : subTaskBuilders)
    {
      if (!OVQ_ASSERT(tb))
        return 2;
      // taskList remains the list being written and only the task changes. A 0 moves on to the
      // next builder, while a 2 stops the walk and leaves earlier lines in place.
      result = tb->addArgBuilder(lines, taskList, subTask, param);
      if (result == 2)
        return result;
    }
  }
  return result;
}

OvQMapData *OvQArgTaskBuilderTaskList::mapData()
{
  return myMapData;
}

void OvQArgTaskBuilderTaskList::setMapData(OvQMapData *mapData)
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

void OvQArgTaskBuilderTaskList::addTaskBuilder(OvQArgTaskBuilder *builder)
{
  mySubTaskBuilders.push_back(builder);
}
