/*
 * Builds, copies and names a goal on top of the pose data, which holds its name and position; both
 * constructors declare the same two task lists through setUpTaskLists().
 */
#include "OvQGoalData.h"

#include "OvQAssert.h"

#include <QStringList>

OvQGoalData::OvQGoalData(int headingMode)
    : OvQPoseData(0, headingMode, true, nullptr, nullptr, nullptr, false)
{
  setObjectName(QStringLiteral("Goal Data"));
  setUpTaskLists();
}

OvQGoalData::OvQGoalData(const QString &name, int x, int y, bool hasHeading, double th,
                         int headingMode)
    : OvQPoseData(0, headingMode, true, nullptr, nullptr, nullptr, false)
{
  setObjectName(QStringLiteral("Goal Data"));
  setGoalName(name);
  setPosition(x, y);
  setHasHeading(hasHeading);
  setTh(th);
  setUpTaskLists();
  // Comes last because the first true emits initialized() and dataChanged(), whose receivers
  // should find name, pose and task lists in place.
  setInitialized(true);
}

void OvQGoalData::setUpTaskLists()
{
  const QStringList taskListIds = {QStringLiteral("GoalBefore"), QStringLiteral("GoalAfter")};
  const QStringList taskListNames = {tr("before this goal"), tr("after this goal")};
  // A count that differs from TASK_LIST_COUNT leaves the goal without declared lists instead of
  // passing on a mismatched count.
  if (!OVQ_ASSERT(taskListIds.count() == TASK_LIST_COUNT) ||
      !OVQ_ASSERT(taskListNames.count() == TASK_LIST_COUNT))
    return;
  setTaskListInfo(TASK_LIST_COUNT, taskListIds, taskListNames, QStringList());
}

OvQGoalData *OvQGoalData::clone()
{
  OvQGoalData *copy = new OvQGoalData(headingMode());
  OVQ_CHECK_PTR(copy);
  // The copy's initialized notice is dropped while its signals are blocked.
  copy->recursiveBlockSignals(true);
  copyDataTo(static_cast<OvQPoseData *>(copy));
  copy->recursiveBlockSignals(false);
  return copy;
}

QString OvQGoalData::displayName()
{
  return tr("%1").arg(goalName());
}

void OvQGoalData::copyDataTo(OvQPoseData *target)
{
  OvQGoalData *targetGoal = qobject_cast<OvQGoalData *>(target);
  // A target that is null or not a goal is left untouched.
  if (!OVQ_ASSERT(targetGoal != NULL))
    return;
  OvQPoseData::copyDataTo(target);
}

QString OvQGoalData::goalName()
{
  return name();
}

void OvQGoalData::setGoalName(const QString &goalName)
{
  setName(goalName);
}
