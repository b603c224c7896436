/*
 * Implements the task of driving to a goal and presents four task lists as one sequence: 0 before
 * every goal, 1 and 2 the goal's own before and after lists, 3 after every goal. Lists 0 and 3
 * come from two special tasks of the map data, so setMapData() connects to those tasks and the
 * handlers re-emit their changes under this task's numbering. A new goal name passes through
 * handleCoordDataChanged() into the cached display name, the first parameter and the name signals.
 * Methods that take lock() release it before calling into the map data.
 */
#include "OvQGoalTaskData.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQGoalData.h"
#include "OvQMapData.h"
#include "OvQTaskListData.h"

#include "OvConfigArg.h"

namespace
{
/// The map data's list of the tasks before and after every goal.
const int SPECIAL_LIST = 1;
} // namespace

OvQGoalTaskData::OvQGoalTaskData(const QString &taskName, const QString &taskLabel,
                                 const QString &taskClasses, int paramCount,
                                 OvQMapData *mapData, QObject *parent, const char *name)
    : OvQCoordTaskData(taskName, taskLabel, taskClasses, paramCount, mapData, parent, name)
{
  for (bool &enabled : myTaskListEnabled)
    enabled = true;
  addGoalParam();
}

OvQGoalTaskData::OvQGoalTaskData(OvQGoalData *goal, QObject *parent, const char *name)
    : OvQCoordTaskData(QStringLiteral("goto"), QStringLiteral("Drives to a goal"),
                       QStringLiteral("Move"), 1, nullptr, parent, name)
{
  for (bool &enabled : myTaskListEnabled)
    enabled = true;
  // The parameter is added before the goal is set, because handleCoordDataChanged() copies the
  // goal's name only into a parameter that already exists.
  addGoalParam();
  setGoal(goal);
}

void OvQGoalTaskData::addGoalParam()
{
  // The named byte array keeps the text alive while the parameter is built from its raw pointer.
  const QByteArray description = tr("Name of the goal to which to drive").toLatin1();
  addParam(OvConfigArg("goal to go to", "", description.constData(), 0));
}

QString OvQGoalTaskData::displayName()
{
  return cachedDisplayName(tr("goto (a goal)"), "OvQGoalTaskData::displayName()");
}

bool OvQGoalTaskData::isGoalTask()
{
  return true;
}

// Renames the goal itself, not just this task, so whatever else refers to that goal sees the new
// name too. Returns false for an empty name or when no goal is set; the second argument is
// ignored.
bool OvQGoalTaskData::setTaskName(const QString &newName, bool)
{
  if (OvQ::isStringEmpty(newName))
    return false;
  lock("OvQGoalTaskData::setTaskName()");
  if (myCoordData.isNull())
  {
    unlock("OvQGoalTaskData::setTaskName()");
    return false;
  }
  OvQCoordDataSubject *goal = myCoordData.data();
  // With the cache empty, the new name compares as different in handleCoordDataChanged(), which
  // then refreshes the parameter and emits the name signals.
  myDisplayName.clear();
  goal->setName(newName);
  OvQMapData *map = myMapData;
  unlock("OvQGoalTaskData::setTaskName()");

  // The map data's lock comes before ours.
  if (map != nullptr)
    map->setTypeEdited(goal->type(), true);
  return true;
}

OvQTaskData *OvQGoalTaskData::clone()
{
  lock("OvQGoalTaskData::clone()");
  const int paramCount = myParamCount;
  OvQMapData *map = myMapData;
  unlock("OvQGoalTaskData::clone()");
  return finishClone(
      new OvQGoalTaskData(taskName(), taskLabel(), QString(), paramCount, map, nullptr, nullptr));
}

void OvQGoalTaskData::copyTo(OvQTaskData *target)
{
  OvQGoalTaskData *goalTarget = qobject_cast<OvQGoalTaskData *>(target);
  if (!OVQ_ASSERT(goalTarget))
    return;
  OvQCoordTaskData::copyTo(target);
  // Passing false holds back taskListEnabledChanged(), but the target still posts a data-changed
  // notice for each flag that differs.
  for (int i = 0; i < TASK_LIST_COUNT; ++i)
    goalTarget->setTaskListEnabled(i, isTaskListEnabled(i), false);
}

void OvQGoalTaskData::setMapData(OvQMapData *mapData)
{
  // The special tasks are looked up before this task's lock is taken: the
  // map data's lock comes first.
  OvQMapData *oldMap = this->mapData();
  if (oldMap != nullptr)
  {
    OvQTaskListData *special = oldMap->taskList(SPECIAL_LIST);
    if (special != nullptr)
    {
      // Drops every connection from the old map's two special tasks to this task; otherwise their
      // changes would still be reported here after the switch.
      for (int position = 0; position < 2; ++position)
      {
        OvQTaskData *task = special->taskAt(position);
        if (task != nullptr)
          disconnect(task, nullptr, this, nullptr);
      }
    }
  }

  OvQTaskData::setMapData(mapData);

  if (mapData == nullptr)
    return;
  OvQTaskListData *special = mapData->taskList(SPECIAL_LIST);
  if (special == nullptr)
    return;
  using AddedSignal = void (OvQTaskData::*)(const QString &, int, const QString &, int);
  const AddedSignal added = &OvQTaskData::taskAdded;
  const AddedSignal removed = &OvQTaskData::aboutToRemoveTask;

  // Position 0 of the special list is the task whose list runs before every goal, position 1 the
  // one for after every goal. The unique connections keep a repeated call with the same map from
  // delivering a change twice.
  OvQTaskData *before = special->taskAt(0);
  if (before != nullptr)
  {
    connect(before, added, this, &OvQGoalTaskData::handleBeforeEveryTaskAdded,
            Qt::UniqueConnection);
    connect(before, removed, this, &OvQGoalTaskData::handleBeforeEveryTaskRemoved,
            Qt::UniqueConnection);
    // Signal to signal: a change in the special task counts as a change of this task, since its
    // list is shown as list 0 here.
    connect(before, &OvQDataSubject::dataChanged, this, &OvQDataSubject::dataChanged,
            Qt::UniqueConnection);
  }
  OvQTaskData *after = special->taskAt(1);
  if (after != nullptr)
  {
    connect(after, added, this, &OvQGoalTaskData::handleAfterEveryTaskAdded,
            Qt::UniqueConnection);
    connect(after, removed, this, &OvQGoalTaskData::handleAfterEveryTaskRemoved,
            Qt::UniqueConnection);
    connect(after, &OvQDataSubject::dataChanged, this, &OvQDataSubject::dataChanged,
            Qt::UniqueConnection);
  }
}

int OvQGoalTaskData::taskListCount()
{
  return TASK_LIST_COUNT;
}

OvQTaskData *OvQGoalTaskData::specialTask(OvQMapData *mapData, int position)
{
  if (mapData == nullptr)
    return nullptr;
  OvQTaskListData *special = mapData->taskList(SPECIAL_LIST);
  // Both special tasks must exist: with only one in the list, even position 0 yields null.
  if (special == nullptr || special->count() < 2)
    return nullptr;
  return special->taskAt(position);
}

// Maps this task's list index to the list's real owner. Indexes 0 and 3 give list 0 of special
// task 0 or 1; indexes 1 and 2 shift down by one for the base class, so 2 becomes 1, the goal's
// "GoalAfter" list. The result is null for other indexes or when the special task is unavailable.
OvQTaskListData *OvQGoalTaskData::taskList(int index)
{
  switch (index)
  {
  case 0:
  case 3:
  {
    OvQTaskData *task = specialTask(mapData(), index == 0 ? 0 : 1);
    return task != nullptr ? task->taskList(0) : nullptr;
  }
  case 1:
  case 2:
    return OvQCoordTaskData::taskList(index - 1);
  default:
    return nullptr;
  }
}

// Uses the same index mapping as taskList(); a list that cannot be found, or an index outside 0 to
// 3, counts as empty.
bool OvQGoalTaskData::isTaskListEmpty(int index)
{
  switch (index)
  {
  case 0:
  case 3:
  {
    OvQTaskData *task = specialTask(mapData(), index == 0 ? 0 : 1);
    return task == nullptr || task->isTaskListEmpty(0);
  }
  case 1:
  case 2:
    return OvQCoordTaskData::isTaskListEmpty(index - 1);
  default:
    return true;
  }
}

// Takes no lock itself; handleCoordDataChanged() calls it with the lock held. The cast gives null
// both when nothing is set and when the coordinate data is not a goal.
OvQGoalData *OvQGoalTaskData::goalData()
{
  return qobject_cast<OvQGoalData *>(myCoordData.data());
}

void OvQGoalTaskData::setGoal(OvQGoalData *goal)
{
  setCoordData(goal);
}

bool OvQGoalTaskData::isTaskListEnabled(int listIndex)
{
  if (listIndex < 0 || listIndex >= TASK_LIST_COUNT)
    return false;
  lock();
  const bool enabled = myTaskListEnabled[listIndex];
  unlock();
  return enabled;
}

void OvQGoalTaskData::setTaskListEnabled(int listIndex, bool enabled, bool emitSignal)
{
  if (!OVQ_ASSERT((listIndex >= 0) && (listIndex < TASK_LIST_COUNT)))
    return;
  lock("OvQGoalTaskData::setTaskListEnabled()");
  // An unchanged flag returns early, so setting the same value again produces neither signal nor
  // notice.
  if (myTaskListEnabled[listIndex] == enabled)
  {
    unlock("OvQGoalTaskData::setTaskListEnabled()");
    return;
  }
  myTaskListEnabled[listIndex] = enabled;
  unlock("OvQGoalTaskData::setTaskListEnabled()");
  // The flag is stored and the lock released before anything is announced. emitSignal governs only
  // taskListEnabledChanged(); the general notice follows in either case.
  if (emitSignal)
    emit taskListEnabledChanged(listIndex, enabled);
  internalNotifyDataChanged();
}

void OvQGoalTaskData::handleCoordDataChanged()
{
  lock("OvQGoalTaskData::handleCoordDataChanged()");
  OvQGoalData *goal = goalData();
  if (!OVQ_ASSERT(goal != NULL))
  {
    unlock("OvQGoalTaskData::handleCoordDataChanged()");
    return;
  }
  const QString name = goal->goalName();
  const QString oldDisplayName = QString::fromLatin1(myDisplayName.c_str());
  // Only a name change matters here: if the goal changed in some other way, such as its position,
  // the cached name still matches and nothing is emitted.
  if (oldDisplayName == name)
  {
    unlock("OvQGoalTaskData::handleCoordDataChanged()");
    return;
  }
  OvQ::toText(&myDisplayName, name);
  if (!myParams.empty() && myParams.front().getType() == OvConfigArg::STRING)
    myParams.front().setString(myDisplayName.c_str());
  OvQMapData *map = myMapData;
  unlock("OvQGoalTaskData::handleCoordDataChanged()");

  // An empty old name means the cache is being filled, not that a known name was replaced, so the
  // route information is not marked edited in that case.
  if (!oldDisplayName.isEmpty() && map != nullptr)
    map->setEdited(OvQMapData::ROUTE_INFO_DATA, true);
  emit taskNameChanged(name);
  emit taskNameChanged(name, oldDisplayName);
  emit dataChanged();
}

void OvQGoalTaskData::handleCoordDataDestroyed()
{
  lock("OvQGoalTaskData::handleCoordDataDestroyed()");
  // Clears the stored goal name so that the parameter no longer refers to a goal that is gone;
  // goalDestroyed() then goes out before the base class does its own handling.
  if (!myParams.empty() && myParams.front().getType() == OvConfigArg::STRING)
    myParams.front().setString("");
  unlock("OvQGoalTaskData::handleCoordDataDestroyed()");
  emit goalDestroyed();
  OvQCoordTaskData::handleCoordDataDestroyed();
}

void OvQGoalTaskData::handleSubTaskAdded(const QString &listName, const QString &taskName,
                                         int taskIndex)
{
  lock("OvQGoalTaskData::handleSubTaskAdded()");
  // The signal carries no list index, so the index is found from the sending list. For example, a
  // task added to the goal's "GoalAfter" list gives 1 and is announced as list 2. A sender that is
  // not one of the goal's two lists is ignored.
  const int goalListIndex = coordTaskListIndex(qobject_cast<OvQTaskListData *>(sender()));
  unlock("OvQGoalTaskData::handleSubTaskAdded()");
  // The goal's before and after lists are this task's lists 1 and 2.
  if (goalListIndex == 0 || goalListIndex == 1)
    emit taskAdded(listName, goalListIndex + 1, taskName, taskIndex);
}

void OvQGoalTaskData::handleSubTaskRemoved(const QString &listName, const QString &taskName,
                                           int taskIndex)
{
  lock("OvQGoalTaskData::handleSubTaskRemoved()");
  const int goalListIndex = coordTaskListIndex(qobject_cast<OvQTaskListData *>(sender()));
  unlock("OvQGoalTaskData::handleSubTaskRemoved()");
  if (goalListIndex == 0 || goalListIndex == 1)
    emit aboutToRemoveTask(listName, goalListIndex + 1, taskName, taskIndex);
}

// The unnamed argument is the list index within the special task and is replaced by 0, this task's
// index for the tasks before every goal.
void OvQGoalTaskData::handleBeforeEveryTaskAdded(const QString &listName, int,
                                                 const QString &taskName, int taskIndex)
{
  emit taskAdded(listName, 0, taskName, taskIndex);
}

void OvQGoalTaskData::handleBeforeEveryTaskRemoved(const QString &listName, int,
                                                   const QString &taskName, int taskIndex)
{
  emit aboutToRemoveTask(listName, 0, taskName, taskIndex);
}

// Here the special task's own index is replaced by 3; passing it through would make the change
// look like one in another list.
void OvQGoalTaskData::handleAfterEveryTaskAdded(const QString &listName, int,
                                                const QString &taskName, int taskIndex)
{
  emit taskAdded(listName, 3, taskName, taskIndex);
}

void OvQGoalTaskData::handleAfterEveryTaskRemoved(const QString &listName, int,
                                                  const QString &taskName, int taskIndex)
{
  emit aboutToRemoveTask(listName, 3, taskName, taskIndex);
}
