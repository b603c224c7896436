/*
 * Answers which goals a route visits by walking the macro's task list and passing over tasks that
 * are not goal tasks. The three queries work alike: they check that the route has a task list,
 * take the lock, fetch the list without creating it, and treat a null list as empty. Cloning fills
 * a new route through the macro's copy routine.
 */
#include "OvQRouteData.h"

#include "OvQAssert.h"
#include "OvQGoalData.h"
#include "OvQGoalTaskData.h"
#include "OvQTaskListData.h"

OvQRouteData::OvQRouteData(const QString &taskName, OvQMapData *mapData, QObject *parent,
                           const char *name)
    : OvQMacroTaskData(taskName, QString(), mapData, parent, name)
{
  setObjectName(QStringLiteral("Route Data"));
}

OvQRouteData::~OvQRouteData() = default;

bool OvQRouteData::isInitialized()
{
  return OvQMacroTaskData::isInitialized();
}

bool OvQRouteData::connectInitialized(QObject *receiver, const char *initSlot,
                                      const char *destroyedSlot)
{
  return OvQMacroTaskData::connectInitialized(receiver, initSlot, destroyedSlot);
}

OvQTaskListData *OvQRouteData::existingTaskList()
{
  return myTaskList.load();
}

int OvQRouteData::goalCount()
{
  if (!OVQ_ASSERT(taskListCount() > 0))
    return 0;
  int count = 0;
  lock("OvQRouteData::goalCount()");
  OvQTaskListData *list = existingTaskList();
  const int taskCount = list != nullptr ? list->count() : 0;
  for (int i = 0; i < taskCount; ++i)
  {
    OvQTaskData *task = list->taskAt(i);
    // Relies on isGoalTask() alone, while goals() also needs the cast to succeed and a goal to be
    // present, so the two agree only while every goal task has its goal data.
    if (task != nullptr && task->isGoalTask())
      ++count;
  }
  unlock("OvQRouteData::goalCount()");
  return count;
}

QList<OvQCoordDataSubject *> OvQRouteData::goals()
{
  QList<OvQCoordDataSubject *> result;
  if (!OVQ_ASSERT(taskListCount() > 0))
    return result;
  lock("OvQRouteData::goals()");
  OvQTaskListData *list = existingTaskList();
  const int taskCount = list != nullptr ? list->count() : 0;
  for (int i = 0; i < taskCount; ++i)
  {
    OvQTaskData *task = list->taskAt(i);
    if (task == nullptr || !task->isGoalTask())
      continue;
    OvQGoalTaskData *goalTask = qobject_cast<OvQGoalTaskData *>(task);
    if (!OVQ_ASSERT((goalTask != NULL) && (goalTask->goalData() != NULL)))
      continue;
    // The lock covers the walk only; it no longer protects these pointers once the caller has
    // them.
    result.append(goalTask->goalData());
  }
  unlock("OvQRouteData::goals()");
  return result;
}

OvQGoalData *OvQRouteData::findGoal(const QString &goalName)
{
  if (!OVQ_ASSERT(taskListCount() > 0))
    return nullptr;
  OvQGoalData *found = nullptr;
  lock("OvQRouteData::findGoal()");
  OvQTaskListData *list = existingTaskList();
  const int taskCount = list != nullptr ? list->count() : 0;
  // The loop ends through its condition rather than a return, so the unlock below is reached on a
  // match too.
  for (int i = 0; i < taskCount && found == nullptr; ++i)
  {
    OvQTaskData *task = list->taskAt(i);
    if (task == nullptr || !task->isGoalTask())
      continue;
    OvQGoalTaskData *goalTask = qobject_cast<OvQGoalTaskData *>(task);
    if (!OVQ_ASSERT((goalTask != NULL) && (goalTask->goalData() != NULL)))
      continue;
    OvQGoalData *goal = goalTask->goalData();
    if (goal->goalName() == goalName)
      found = goal;
  }
  unlock("OvQRouteData::findGoal()");
  return found;
}

bool OvQRouteData::isRoute()
{
  return true;
}

OvQTaskData *OvQRouteData::clone()
{
  OvQRouteData *newRoute = new OvQRouteData(taskName(), mapData(), nullptr, nullptr);
  OVQ_CHECK_PTR(newRoute);
  newRoute->recursiveBlockSignals(true);
  copyTo(newRoute);
  newRoute->recursiveBlockSignals(false);
  // Set after the signals are unblocked, so nothing this call emits is held back along with the
  // notices from copying.
  newRoute->setInitialized(true);
  return newRoute;
}
