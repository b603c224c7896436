/*
 * Reads and writes the lines that switch on one of a goal task's four lists, with one parser
 * object for each list type. Reading relies on the goal task that is current at that moment and
 * changes only its enabled flag; the tasks in the list come from elsewhere. Writing adds a line
 * only for a list that is enabled and has tasks.
 */
#include "OvQRouteInfoGoalAttr.h"

#include "OvArgumentBuilder.h"
#include "OvQAssert.h"
#include "OvQGoalData.h"
#include "OvQGoalTaskData.h"
#include "OvQTaskListData.h"

#include <QtGlobal>

#include <memory>

OvQRouteInfoGoalAttr::OvQRouteInfoGoalAttr(OvQMapData *mapData, int taskListType,
                                           const QString &infoName)
    : OvQRouteInfo(mapData, keywordForTaskListType(taskListType), infoName),
      myTaskListType(taskListType)
{
}

OvQRouteInfoGoalAttr::~OvQRouteInfoGoalAttr() = default;

// Static because the constructor calls it for the base class, before myTaskListType is set.
QString OvQRouteInfoGoalAttr::keywordForTaskListType(int taskListType)
{
  switch (taskListType)
  {
  case 0:
    return QString::fromLatin1("_everyBefore");
  case 1:
    return QString::fromLatin1("_goalBefore");
  case 2:
    return QString::fromLatin1("_goalAfter");
  case 3:
    return QString::fromLatin1("_everyAfter");
  default:
    qDebug("OvQRouteInfoGoalAttr::keywordForTaskListType(%i) no keyword defined", taskListType);
    return QString::fromLatin1("");
  }
}

int OvQRouteInfoGoalAttr::process(OvArgumentBuilder *args)
{
  OvQGoalTaskData *goalTask = currentGoalTask();
  if (!OVQ_ASSERT(goalTask != NULL))
    return 2;
  const QString goalName = (args != nullptr && args->getArgc() >= 2)
                               ? stripEnclosing(QString::fromLatin1(args->getArg(1)), '"')
                               : QString::fromLatin1("");
  // A missing name becomes the empty text and so fails here, unless the goal task's own name is
  // empty too.
  if (!OVQ_ASSERT(goalName == goalTask->displayName()))
    return 2;
  goalTask->setTaskListEnabled(myTaskListType, true, false);
  return 1;
}

int OvQRouteInfoGoalAttr::addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *,
                                        OvQTaskData *task, const OvConfigArg *)
{
  OvQGoalTaskData *goalTask = qobject_cast<OvQGoalTaskData *>(task);
  if (goalTask == nullptr)
    return 0;
  if (!OVQ_ASSERT(goalTask->goalData() != NULL))
    return 2;
  OvQTaskListData *list = goalTask->taskList(myTaskListType);
  // An enabled but empty list gets no line, yet the result is still 1, as having nothing to write
  // is no failure.
  if (goalTask->isTaskListEnabled(myTaskListType) && list != nullptr && !list->isEmpty())
  {
    if (!OVQ_ASSERT(lines != NULL))
      return 2;
    lines->push_back(newNamedLine(goalTask->goalData()->name()));
  }
  return 1;
}
