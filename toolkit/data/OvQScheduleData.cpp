/*
 * Keeps a schedule as a macro with one task list, made on first request, and relays the
 * statusChanged of the items in it as itemStatusChanged. An item is hooked up in one of two ways:
 * handleTaskAdded answers the list's announcement, and relayItemStatus picks up the items that
 * copyTo brought in silently. handleAboutToRemoveTask undoes the connection while the item can
 * still be found in the list. The schedule's lock guards the date and the making of the list.
 */
#include "OvQScheduleData.h"

#include "OvQAssert.h"
#include "OvQHasSchedTime.h"
#include "OvQSchedTaskListData.h"
#include "OvQTaskData.h"

OvQScheduleData::OvQScheduleData(const QString &taskName, const QString &taskLabel,
                                 bool isHoliday, OvQMapData *mapData, QObject *parent,
                                 const char *name)
    : OvQMacroTaskData(taskName, taskLabel, mapData, parent, name),
      myIsHoliday(isHoliday)
{
  setObjectName(QStringLiteral("Schedule Data"));
}

OvQScheduleData::~OvQScheduleData() = default;

OvQTaskListData *OvQScheduleData::taskList(int index)
{
  if (index != 0)
    return nullptr;
  // Once the list is published, callers get it from this first look without taking the lock.
  OvQTaskListData *list = myTaskList.load();
  if (list != nullptr)
    return list;

  lock("OvQScheduleData::taskList()");
  // Looked at again under the lock: another thread may have made the list since the first look,
  // and a second one would replace a list already handed out.
  list = myTaskList.load();
  if (list == nullptr)
  {
    list = new OvQSchedTaskListData(taskName(), nullptr, nullptr);
    // Unlike a plain macro's list, the schedule's list is its Qt child.
    adoptTaskList(list, true);
    // The schedule follows additions and removals itself, to relay the
    // status of each item it holds.
    disconnect(list,
               qOverload<const QString &, const QString &, int>(&OvQTaskListData::taskAdded),
               this, &OvQMacroTaskData::handleTaskAdded);
    disconnect(list,
               qOverload<const QString &, const QString &, int>(
                   &OvQTaskListData::aboutToRemoveTask),
               this, &OvQMacroTaskData::handleAboutToRemoveTask);
    // Both handlers call the macro's handler of the same name themselves, so the macro's
    // connections must not stay beside these, or its part would run twice for one signal.
    connect(list, qOverload<const QString &, const QString &, int>(&OvQTaskListData::taskAdded),
            this, &OvQScheduleData::handleTaskAdded);
    connect(list,
            qOverload<const QString &, const QString &, int>(
                &OvQTaskListData::aboutToRemoveTask),
            this, &OvQScheduleData::handleAboutToRemoveTask);
    // Published only once it is set up, as the macro does.
    myTaskList = list;
  }
  unlock("OvQScheduleData::taskList()");
  return list;
}

bool OvQScheduleData::isTaskAllowed(OvQTaskData *task)
{
  // A null task gives a null cast too, so it is refused here and does not reach the macro's check.
  OvQHasSchedTime *hasSchedTime = dynamic_cast<OvQHasSchedTime *>(task);
  if (!OVQ_ASSERT(hasSchedTime != NULL))
    return false;
  return OvQMacroTaskData::isTaskAllowed(task);
}

OvQTaskData *OvQScheduleData::clone()
{
  OvQScheduleData *newSchedule = new OvQScheduleData(taskName(), taskLabel(), isHoliday(),
                                                     mapData(), nullptr, nullptr);
  // Receivers hear nothing of the half-filled copy; it is marked initialized only after the
  // copying is done and its signals flow again.
  newSchedule->recursiveBlockSignals(true);
  copyTo(newSchedule);
  newSchedule->recursiveBlockSignals(false);
  newSchedule->setInitialized(true);
  return newSchedule;
}

void OvQScheduleData::copyTo(OvQTaskData *target)
{
  // The macro's copy has to come first, because relayItemStatus below walks the list which that
  // copy filled.
  OvQMacroTaskData::copyTo(target);
  OvQScheduleData *targetSched = qobject_cast<OvQScheduleData *>(target);
  if (!OVQ_ASSERT(targetSched != NULL))
    return;
  // With false no dateChanged() goes out, but a date that differs still reaches
  // internalNotifyDataChanged().
  targetSched->setDate(date(), false);
  if (targetSched != this)
    targetSched->relayItemStatus();
}

void OvQScheduleData::relayItemStatus()
{
  // The copied items went into the list without announcements, so the
  // schedule has not met them yet.
  lock("OvQScheduleData::relayItemStatus()");
  OvQTaskListData *list = myTaskList.load();
  // The items are gathered under the lock and connected after it is released. Without a list the
  // count is 0 and nothing is connected.
  QList<OvQTaskData *> items;
  const int count = list != nullptr ? list->count() : 0;
  for (int i = 0; i < count; ++i)
  {
    OvQTaskData *item = list->taskAt(i);
    if (item != nullptr)
      items.append(item);
  }
  unlock("OvQScheduleData::relayItemStatus()");
  // The unique connection makes a repeated call harmless: an item already relayed is not connected
  // again, so one status change still gives one signal.
  for (OvQTaskData *item : items)
    connect(item, SIGNAL(statusChanged(int)), this, SIGNAL(itemStatusChanged(int)),
            Qt::UniqueConnection);
}

bool OvQScheduleData::isHoliday()
{
  return myIsHoliday;
}

QDate OvQScheduleData::date()
{
  lock("OvQScheduleData::date()");
  const QDate result = myDate;
  unlock("OvQScheduleData::date()");
  return result;
}

void OvQScheduleData::setDate(const QDate &date, bool emitSignal)
{
  lock("OvQScheduleData::setDate()");
  // Setting the date it already has is no change: neither the signal nor the data notification
  // follows.
  if (date == myDate)
  {
    unlock("OvQScheduleData::setDate()");
    return;
  }
  myDate = date;
  unlock("OvQScheduleData::setDate()");
  if (emitSignal)
    emit dateChanged();
  internalNotifyDataChanged();
}

QDateTime OvQScheduleData::schedulerTime()
{
  return QDateTime();
}

bool OvQScheduleData::isPaused()
{
  return false;
}

bool OvQScheduleData::schedulerStateFlag()
{
  return true;
}

bool OvQScheduleData::isAutoResume()
{
  return false;
}

bool OvQScheduleData::hasItemWithStatus(int status)
{
  lock("OvQScheduleData::hasItemWithStatus()");
  // May make the list, which takes the schedule's lock a second time on this thread; the lock has
  // to allow that.
  OvQTaskListData *list = taskList(0);
  if (!OVQ_ASSERT(list != NULL))
  {
    unlock("OvQScheduleData::hasItemWithStatus()");
    return false;
  }
  bool found = false;
  list->lock("OvQScheduleData::hasItemWithStatus()");
  const int count = list->count();
  for (int i = 0; i < count && !found; ++i)
  {
    // A null entry and an item without schedule time both give null here and are passed over, so
    // one bad entry does not end the search.
    OvQHasSchedTime *item = dynamic_cast<OvQHasSchedTime *>(list->taskAt(i));
    if (!OVQ_ASSERT(item != NULL))
      continue;
    found = (item->status() == status);
  }
  list->unlock("OvQScheduleData::hasItemWithStatus()");
  unlock("OvQScheduleData::hasItemWithStatus()");
  return found;
}

void OvQScheduleData::handleTaskAdded(const QString &listName, const QString &taskName, int index)
{
  OvQMacroTaskData::handleTaskAdded(listName, taskName, index);

  lock("OvQScheduleData::handleTaskAdded()");
  // Asked of the list as it stands: looking for an item must not make one.
  OvQTaskListData *list = myTaskList.load();
  if (list == nullptr)
  {
    ovqAssertFailed("taskList(0) != NULL", __FILE__, __LINE__);
    unlock("OvQScheduleData::handleTaskAdded()");
    return;
  }
  // The index from the signal is the item's place in the list, so this must run before later
  // changes shift it.
  OvQTaskData *newTask = list->taskAt(index);
  if (!OVQ_ASSERT(newTask != NULL))
  {
    unlock("OvQScheduleData::handleTaskAdded()");
    return;
  }
  unlock("OvQScheduleData::handleTaskAdded()");
  connect(newTask, SIGNAL(statusChanged(int)), this, SIGNAL(itemStatusChanged(int)),
          Qt::UniqueConnection);
}

void OvQScheduleData::handleAboutToRemoveTask(const QString &listName, const QString &taskName,
                                              int index)
{
  lock("OvQScheduleData::handleAboutToRemoveTask()");
  // Asked of the list as it stands: looking for an item must not make one.
  OvQTaskListData *list = myTaskList.load();
  if (list == nullptr)
  {
    ovqAssertFailed("taskList(0) != NULL", __FILE__, __LINE__);
    unlock("OvQScheduleData::handleAboutToRemoveTask()");
    return;
  }

  // A negative index stands for all items, so each one is disconnected before the macro's handler
  // is told.
  if (index < 0)
  {
    // The whole list is being cleared.
    const int count = list->count();
    for (int i = 0; i < count; ++i)
    {
      OvQTaskData *oldTask = list->taskAt(i);
      if (!OVQ_ASSERT(oldTask != NULL))
        continue;
      disconnect(oldTask, SIGNAL(statusChanged(int)), this, SIGNAL(itemStatusChanged(int)));
    }
    unlock("OvQScheduleData::handleAboutToRemoveTask()");
    OvQMacroTaskData::handleAboutToRemoveTask(listName, taskName, index);
    return;
  }

  OvQTaskData *oldTask = list->taskAt(index);
  if (!OVQ_ASSERT(oldTask != NULL))
  {
    unlock("OvQScheduleData::handleAboutToRemoveTask()");
    return;
  }
  // The lock is released before the macro's handler is called, on this path as on the clearing
  // one.
  unlock("OvQScheduleData::handleAboutToRemoveTask()");
  // An item that outlives its removal would otherwise go on reporting its status through this
  // schedule.
  disconnect(oldTask, SIGNAL(statusChanged(int)), this, SIGNAL(itemStatusChanged(int)));
  OvQMacroTaskData::handleAboutToRemoveTask(listName, taskName, index);
}
