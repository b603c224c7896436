/*
 * Reads the line as a pure check: its goal name must equal the display name of the current goal
 * task, which stays current and unchanged. Writing adds one line with the goal's name for each
 * goal task it is given and returns 0 for other tasks.
 */
#include "OvQRouteInfoGoalDoTask.h"

#include "OvArgumentBuilder.h"
#include "OvQAssert.h"
#include "OvQGoalData.h"
#include "OvQGoalTaskData.h"

#include <QtGlobal>

#include <memory>

OvQRouteInfoGoalDoTask::OvQRouteInfoGoalDoTask(OvQMapData *mapData, const QString &infoName)
    : OvQRouteInfo(mapData, QString::fromLatin1("_goto"), infoName)
{
}

OvQRouteInfoGoalDoTask::~OvQRouteInfoGoalDoTask() = default;

int OvQRouteInfoGoalDoTask::process(OvArgumentBuilder *args)
{
  OvQGoalTaskData *goalTask = currentGoalTask();
  if (!OVQ_ASSERT(goalTask != NULL))
    return 2;
  // A line without a name is compared as the empty text, so it returns 2 for a goal task that has
  // a name.
  const QString goalName = (args != nullptr && args->getArgc() >= 2)
                               ? stripEnclosing(QString::fromLatin1(args->getArg(1)), '"')
                               : QString::fromLatin1("");
  if (!OVQ_ASSERT(goalName == goalTask->displayName()))
    return 2;
  return 1;
}

int OvQRouteInfoGoalDoTask::addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *,
                                          OvQTaskData *task, const OvConfigArg *)
{
  if (task == nullptr || !task->isGoalTask())
    return 0;
  OvQGoalTaskData *goalTask = qobject_cast<OvQGoalTaskData *>(task);
  if (goalTask == nullptr)
    return 0;
  if (!OVQ_ASSERT(goalTask->goalData() != NULL))
    return 2;
  if (!OVQ_ASSERT(lines != NULL))
    return 2;
  lines->push_back(newNamedLine(goalTask->goalData()->name()));
  return 1;
}
