/*
 * Finds the goal named in the header and hands out the task list the goal already has at myIndex,
 * 0 for before and 1 for after. It creates nothing, so an unknown goal gives null.
 */
#include "OvQRouteInfoGoalTaskList.h"

#include "OvQAssert.h"
#include "OvQGoalData.h"
#include "OvQMapData.h"
#include "OvQTaskListData.h"

OvQRouteInfoGoalTaskList::OvQRouteInfoGoalTaskList(OvQMapData *mapData, int index,
                                                   const QString &infoName)
    : OvQRouteInfoList(mapData, keywordForIndex(index), infoName), myIndex(index)
{
}

OvQRouteInfoGoalTaskList::~OvQRouteInfoGoalTaskList() = default;

QString OvQRouteInfoGoalTaskList::keywordForIndex(int index)
{
  switch (index)
  {
  case 0:
    return QStringLiteral("GoalBefore");
  case 1:
    return QStringLiteral("GoalAfter");
  default:
    return QLatin1String("");
  }
}

OvQTaskListData *OvQRouteInfoGoalTaskList::createTaskList(const QString &listName,
                                                          OvArgumentBuilder *)
{
  if (!OVQ_ASSERT(mapData() != NULL))
    return nullptr;
  // Only findGoal() is asked, with no second search through the inactive objects as
  // OvQRouteInfoGoalTask does, so a name known only there fails the header.
  OvQGoalData *goal = mapData()->findGoal(listName);
  if (goal == nullptr)
  {
    qWarning("OvQRouteInfoGoalTaskList::createTaskList() cannot find goal %s",
             listName.toLatin1().constData());
    return nullptr;
  }
  OvQTaskListData *goalList = goal->taskList(myIndex);
  if (!OVQ_ASSERT(goalList != NULL))
    return nullptr;
  return goalList;
}
