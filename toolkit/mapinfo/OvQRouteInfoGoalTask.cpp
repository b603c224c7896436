/*
 * Adds the goal to the general task line handling of OvQRouteInfoTask. On reading, polishTask()
 * takes the goal's name from the task's first parameter, sets the goal and switches off the lists
 * that hold tasks. On writing, a goal task without goal data is refused before the base class
 * builds the line.
 */
#include "OvQRouteInfoGoalTask.h"

#include "OvConfigArg.h"
#include "OvQAssert.h"
#include "OvQGoalData.h"
#include "OvQGoalTaskData.h"
#include "OvQMapData.h"
#include "OvQTaskListData.h"

#include <QtGlobal>

OvQRouteInfoGoalTask::OvQRouteInfoGoalTask(OvQMapData *mapData, const QString &infoName)
    : OvQRouteInfoTask(mapData, QString::fromLatin1("GoalTask"), infoName)
{
}

OvQRouteInfoGoalTask::~OvQRouteInfoGoalTask() = default;

int OvQRouteInfoGoalTask::addArgBuilder(std::list<OvArgumentBuilder *> *lines,
                                        OvQTaskListData *taskList, OvQTaskData *task,
                                        const OvConfigArg *param)
{
  if (task == nullptr || !task->isGoalTask())
    return 0;
  OvQGoalTaskData *goalTask = qobject_cast<OvQGoalTaskData *>(task);
  if (!OVQ_ASSERT(goalTask != NULL))
    return 2;
  // Returning before the base call means that no line is added for this task.
  if (goalTask->goalData() == nullptr)
  {
    qWarning("OvQRouteInfoGoalTask::addArgBuilder() cannot save goal task %s, goal data not found",
             goalTask->displayName().toLatin1().constData());
    return 2;
  }
  return OvQRouteInfoTask::addArgBuilder(lines, taskList, task, param);
}

bool OvQRouteInfoGoalTask::polishTask(OvQTaskData *task)
{
  OvQGoalTaskData *goalTask = qobject_cast<OvQGoalTaskData *>(task);
  if (!OVQ_ASSERT((goalTask != NULL) && (goalTask->params() != NULL) && (mapData() != NULL)))
    return false;
  auto iter = goalTask->params()->begin();
  if (!OVQ_ASSERT(iter != goalTask->params()->end()))
    return false;
  // Only a string can name a goal; a first parameter of another type fails the task without a
  // warning.
  if (iter->getType() != OvConfigArg::STRING)
    return false;

  const QString goalName = QString::fromLatin1(iter->getString() != nullptr ? iter->getString() : "");
  OvQGoalData *goal = mapData()->findGoal(goalName);
  // Active goals come first, so an inactive object of the same name is used only when no active
  // goal has it. The cast also turns away inactive objects that are not goals.
  if (goal == nullptr)
  {
    goal = qobject_cast<OvQGoalData *>(mapData()->findObject(goalName, false));
    if (goal == nullptr)
    {
      qWarning("OvQRouteInfoGoalTask::polishTask(%s) cannot find goal %s",
               goalTask->taskName().toLatin1().constData(), goalName.toLatin1().constData());
      return false;
    }
    qDebug("OvQRouteInfoGoalTask::polishTask(%s) goal %s is inactive",
           goalTask->taskName().toLatin1().constData(), goalName.toLatin1().constData());
    goalTask->setGoal(goal);
    goalTask->setActive(false);
  }
  else
  {
    goalTask->setGoal(goal);
  }

  // The attribute lines after the task enable the lists the route uses.
  for (int i = 0; i < OvQGoalTaskData::TASK_LIST_COUNT; ++i)
  {
    OvQTaskListData *list = goalTask->taskList(i);
    // This has to come before the attribute lines are read: with tasks in lists 1 and 2 and only a
    // "_goalBefore" line following, both are disabled here and list 1 alone is enabled again.
    if (list != nullptr && !list->isEmpty())
      goalTask->setTaskListEnabled(i, false, false);
  }
  return true;
}
