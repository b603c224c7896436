/*
 * Binds a task to a map object through a guarded pointer and forwards the questions about task
 * lists to that object, so an unbound task has no lists. setCoordData() makes or replaces a
 * binding: it drops the old object's connections, registers the task with the new object and hooks
 * its lists. The name is followed once the object is initialized: each dataChanged() compares it
 * with the cached display name, and a difference can lead to setTaskName(), which also passes
 * names the other way. The lock is taken again in nested calls, so it has to be recursive.
 */
#include "OvQCoordTaskData.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQMapData.h"
#include "OvQTaskListData.h"

std::atomic<int> OvQCoordTaskData::ourObjectCount(0);

OvQCoordTaskData::OvQCoordTaskData(const QString &taskName, const QString &taskLabel,
                                   const QString &taskClasses, int paramCount,
                                   OvQMapData *mapData, QObject *parent, const char *name)
    : OvQTaskData(taskName, taskLabel, taskClasses, paramCount, mapData, parent, name),
      myCoordData(nullptr)
{
  ++ourObjectCount;
}

OvQCoordTaskData::OvQCoordTaskData(OvQCoordDataSubject *coordData, OvQMapData *mapData,
                                   QObject *parent, const char *name)
    : OvQTaskData(coordData != nullptr ? coordData->name() : QString(),
                  QStringLiteral("Empty task"), QString(), 0, mapData, parent, name),
      myCoordData(nullptr)
{
  ++ourObjectCount;
  // The pointer starts out null, so that setCoordData() sees a change instead of returning early.
  // The virtual handlers it calls from here are this class's own, since a derived part does not
  // exist yet.
  if (coordData != nullptr)
    setCoordData(coordData);
}

OvQCoordTaskData::~OvQCoordTaskData()
{
  lock("OvQCoordTaskData::dtor()");
  // The object keeps plain pointers to the tasks that refer to it, so one that is still alive has
  // to drop this pointer before the task is gone.
  if (!myCoordData.isNull())
    myCoordData->removeReferencingTask(this);
  myCoordData = nullptr;
  unlock("OvQCoordTaskData::dtor()");
  --ourObjectCount;
}

QString OvQCoordTaskData::displayName()
{
  return cachedDisplayName(tr("(empty task)"), "OvQCoordTaskData::displayName()");
}

QString OvQCoordTaskData::cachedDisplayName(const QString &emptyName, const char *caller)
{
  lock(caller);
  // Filled only while empty, so emptyName is cached too and stays until setCoordData() or
  // setTaskName() clears it. Losing the object does not clear it: the task goes on showing the
  // last name it cached.
  if (myDisplayName.empty())
  {
    const QString name = !myCoordData.isNull() ? myCoordData->name() : emptyName;
    OvQ::toText(&myDisplayName, name);
  }
  const QString result = QString::fromLatin1(myDisplayName.c_str());
  unlock(caller);
  return result;
}

bool OvQCoordTaskData::isCoordTask()
{
  return true;
}

bool OvQCoordTaskData::isRenamable()
{
  lock();
  const bool bound = !myCoordData.isNull();
  unlock();
  return bound;
}

bool OvQCoordTaskData::isValid()
{
  lock();
  const bool valid = OvQTaskData::isValid() && !myCoordData.isNull();
  unlock();
  return valid;
}

int OvQCoordTaskData::taskListCount()
{
  lock();
  const int count = !myCoordData.isNull() ? myCoordData->taskListCount() : 0;
  unlock();
  return count;
}

OvQTaskListData *OvQCoordTaskData::taskList(int index)
{
  OvQTaskListData *list = nullptr;
  lock("OvQCoordTaskData::taskList()");
  // With two lists only the indexes 0 and 1 reach the object; -1, 2 or an unbound task give null.
  // The list returned is the object's own, not a copy.
  if (!myCoordData.isNull() && index >= 0 && index < myCoordData->taskListCount())
    list = myCoordData->taskList(index);
  unlock("OvQCoordTaskData::taskList()");
  return list;
}

bool OvQCoordTaskData::isTaskListEmpty(int index)
{
  // A list that does not exist counts as empty.
  bool empty = true;
  lock();
  if (!myCoordData.isNull() && index >= 0 && index < myCoordData->taskListCount())
    empty = myCoordData->isTaskListEmpty(index);
  unlock();
  return empty;
}

bool OvQCoordTaskData::isTaskAllowed(OvQTaskData *task)
{
  lock();
  const bool allowed = !myCoordData.isNull() && myCoordData->isTaskAllowed(task);
  unlock();
  return allowed;
}

QStringList OvQCoordTaskData::acceptedTaskClasses()
{
  lock();
  const QStringList classes =
      !myCoordData.isNull() ? myCoordData->acceptedTaskClasses() : QStringList();
  unlock();
  return classes;
}

bool OvQCoordTaskData::setTaskName(const QString &newName, bool emitSignal)
{
  if (OvQ::isStringEmpty(newName))
    return false;
  lock("OvQCoordTaskData::setTaskName()");
  if (myCoordData.isNull())
  {
    unlock("OvQCoordTaskData::setTaskName()");
    return false;
  }
  OvQCoordDataSubject *coordData = myCoordData.data();
  // A name that the task's list refuses leaves the object and the map as
  // they are.
  if (QString::fromLatin1(myTaskName.c_str()) != newName && isRenameRefusedByList(newName))
  {
    unlock("OvQCoordTaskData::setTaskName()");
    return false;
  }
  // Cleared so that the next reader takes the name from the object again. When the object then
  // reports this rename, handleCoordDataChanged() finds the cache either empty or already equal to
  // the new name, and so does not mark the route info edited for it.
  myDisplayName.clear();
  coordData->setName(newName);
  const bool renamed = OvQTaskData::setTaskName(newName, emitSignal);
  // Copied while the lock is held, for use after it is released.
  OvQMapData *map = myMapData;
  unlock("OvQCoordTaskData::setTaskName()");

  // The map data's lock comes before ours, so it is told after unlocking.
  if (map != nullptr)
    map->setTypeEdited(coordData->type(), true);
  return renamed;
}

OvQTaskData *OvQCoordTaskData::clone()
{
  lock("OvQCoordTaskData::clone()");
  const int paramCount = myParamCount;
  OvQMapData *map = myMapData;
  unlock("OvQCoordTaskData::clone()");
  // The new task starts unbound and without a parent; finishClone() binds it to the same object by
  // way of copyTo().
  return finishClone(new OvQCoordTaskData(taskName(), taskLabel(), QString(), paramCount, map,
                                          nullptr, nullptr));
}

OvQTaskData *OvQCoordTaskData::finishClone(OvQCoordTaskData *newTask)
{
  OVQ_CHECK_PTR(newTask);
  // The copy reaches into the map data, whose lock comes before ours: it
  // runs without this task's lock held.
  newTask->recursiveBlockSignals(true);
  copyTo(newTask);
  newTask->recursiveBlockSignals(false);
  newTask->setInitialized(true);
  return newTask;
}

void OvQCoordTaskData::copyTo(OvQTaskData *target)
{
  OvQCoordTaskData *coordTarget = qobject_cast<OvQCoordTaskData *>(target);
  if (!OVQ_ASSERT(coordTarget))
    return;
  // The base attributes go first: binding to an object that is already initialized runs
  // handleCoordDataInitialized() at once, and that compares the task's name with the object's.
  OvQTaskData::copyTo(target);
  coordTarget->setCoordData(coordData());
}

void OvQCoordTaskData::refreshArgTasks()
{
  OvQTaskData::refreshArgTasks();
}

OvQCoordDataSubject *OvQCoordTaskData::coordData()
{
  return myCoordData.data();
}

int OvQCoordTaskData::coordTaskListIndex(const OvQTaskListData *list)
{
  if (list == nullptr)
    return -1;
  int index = -1;
  lock("OvQCoordTaskData::coordTaskListIndex()");
  if (!myCoordData.isNull())
  {
    const int count = myCoordData->taskListCount();
    for (int i = 0; i < count; ++i)
    {
      // Compared by address, so two lists with the same name are still told apart.
      if (myCoordData->taskList(i) == list)
      {
        index = i;
        break;
      }
    }
  }
  unlock("OvQCoordTaskData::coordTaskListIndex()");
  return index;
}

void OvQCoordTaskData::setCoordData(OvQCoordDataSubject *coordData)
{
  lock("OvQCoordTaskData::setCoordData()");
  // Binding the same object again, or unbinding an unbound task, changes nothing and sends no
  // notification.
  if (coordData == myCoordData.data())
  {
    unlock("OvQCoordTaskData::setCoordData()");
    return;
  }

  if (!myCoordData.isNull())
  {
    OvQCoordDataSubject *oldData = myCoordData.data();
    // The old object's lists are disconnected one by one, since they are senders of their own;
    // otherwise their additions and removals would go on calling this task's slots after the
    // switch.
    oldData->removeReferencingTask(this);
    const int count = oldData->taskListCount();
    for (int i = 0; i < count; ++i)
    {
      OvQTaskListData *list = oldData->taskList(i);
      if (list != nullptr)
        disconnect(list, nullptr, this, nullptr);
    }
    disconnect(oldData, nullptr, this, nullptr);
  }

  myDisplayName.clear();
  // Set before the handlers below run, as they work on the member and not on the argument.
  myCoordData = coordData;

  if (coordData != nullptr)
  {
    coordData->addReferencingTask(this);
    connect(coordData, &OvQCoordDataSubject::taskListsReset, this,
            &OvQCoordTaskData::handleCoordDataTaskListsReset, Qt::UniqueConnection);
    // taskListsReset() tells only of later changes, so lists the object already has are hooked
    // here.
    handleCoordDataTaskListsReset();
    // True means the object was initialized before the call: the slot was then not connected and
    // has to be run by hand. Otherwise it runs when initialized() arrives.
    if (coordData->connectInitialized(this, SLOT(handleCoordDataInitialized()), nullptr))
      handleCoordDataInitialized();
  }
  unlock("OvQCoordTaskData::setCoordData()");
  internalNotifyDataChanged();
}

void OvQCoordTaskData::printObjectCount()
{
  qWarning("OvQCoordTaskData current object count = %i", ourObjectCount.load());
}

int OvQCoordTaskData::objectCount()
{
  return ourObjectCount.load();
}

void OvQCoordTaskData::handleCoordDataInitialized()
{
  lock("OvQCoordTaskData::handleCoordDataInitialized()");
  if (!OVQ_ASSERT(myCoordData != NULL))
  {
    unlock("OvQCoordTaskData::handleCoordDataInitialized()");
    return;
  }
  OvQCoordDataSubject *coordData = myCoordData.data();
  // Unique: the object may report its initialization more than once.
  connect(coordData, &OvQDataSubject::dataChanged, this,
          &OvQCoordTaskData::handleCoordDataChanged, Qt::UniqueConnection);
  connect(coordData, &QObject::destroyed, this, &OvQCoordTaskData::handleCoordDataDestroyed,
          Qt::UniqueConnection);
  unlock("OvQCoordTaskData::handleCoordDataInitialized()");

  // Rebuilding the argument tasks looks names up in the map data, whose
  // lock comes before ours.
  setParamsChanged(true);
  // The object may have been renamed before dataChanged() was connected, so its present name is
  // taken over here, before the task itself counts as initialized.
  handleCoordDataChanged();
  setInitialized(true);
}

void OvQCoordTaskData::handleCoordDataChanged()
{
  lock("OvQCoordTaskData::handleCoordDataChanged()");
  if (!OVQ_ASSERT(myCoordData))
  {
    unlock("OvQCoordTaskData::handleCoordDataChanged()");
    return;
  }
  const QString name = myCoordData->name();
  // Kept before setTaskName(), which clears the cache. With "A" cached and the object renamed to
  // "B", the names differ, the task is renamed to "B", "B" is cached and the route info is marked
  // edited.
  const QString oldDisplayName = QString::fromLatin1(myDisplayName.c_str());
  if (oldDisplayName == name)
  {
    unlock("OvQCoordTaskData::handleCoordDataChanged()");
    return;
  }
  // A task that carries the name already has nothing to follow; renaming
  // it anyway would mark the map edited although nothing was renamed.
  if (QString::fromLatin1(myTaskName.c_str()) != name)
    setTaskName(name, true);
  // The name just followed is the one the next change is compared with.
  OvQ::toText(&myDisplayName, name);
  OvQMapData *map = myMapData;
  unlock("OvQCoordTaskData::handleCoordDataChanged()");

  // An empty old name means that there was no earlier name to differ from, as on the first pass
  // after binding, so this is not reported as an edit.
  if (!oldDisplayName.isEmpty() && map != nullptr)
    map->setEdited(OvQMapData::ROUTE_INFO_DATA, true);
}

void OvQCoordTaskData::handleCoordDataDestroyed()
{
  // destroy() leads to destroyed() being emitted while the object still exists, so the guarded
  // pointer has not cleared itself yet.
  lock("OvQCoordTaskData::handleCoordDataDestroyed()");
  // The object is going away: it is not asked to forget this task.
  myCoordData = nullptr;
  unlock("OvQCoordTaskData::handleCoordDataDestroyed()");
  emit coordDataDestroyed();
}

void OvQCoordTaskData::handleCoordDataTaskListsReset()
{
  lock("OvQCoordTaskData::handleCoordDataTaskListsReset()");
  if (!OVQ_ASSERT(myCoordData != NULL))
  {
    unlock("OvQCoordTaskData::handleCoordDataTaskListsReset()");
    return;
  }
  const int count = myCoordData->taskListCount();
  for (int i = 0; i < count; ++i)
  {
    OvQTaskListData *list = myCoordData->taskList(i);
    if (list == nullptr)
      continue;
    // Unique, because this runs at binding and again after each reset, possibly on lists that are
    // already hooked; a second connection would relay every addition twice.
    connect(list, &OvQTaskListData::taskAdded, this, &OvQCoordTaskData::handleSubTaskAdded,
            Qt::UniqueConnection);
    connect(list, &OvQTaskListData::aboutToRemoveTask, this,
            &OvQCoordTaskData::handleSubTaskRemoved, Qt::UniqueConnection);
  }
  unlock("OvQCoordTaskData::handleCoordDataTaskListsReset()");
}

void OvQCoordTaskData::handleSubTaskAdded(const QString &listName, const QString &taskName,
                                          int taskIndex)
{
  lock("OvQCoordTaskData::handleSubTaskAdded()");
  // The list does not send its own number, so it is looked up from the sender. Called directly
  // rather than by a signal, the slot has no sender, gets -1 and relays nothing.
  const int listIndex = coordTaskListIndex(qobject_cast<OvQTaskListData *>(sender()));
  unlock("OvQCoordTaskData::handleSubTaskAdded()");
  if (listIndex >= 0)
    emit taskAdded(listName, listIndex, taskName, taskIndex);
}

void OvQCoordTaskData::handleSubTaskRemoved(const QString &listName, const QString &taskName,
                                            int taskIndex)
{
  lock("OvQCoordTaskData::handleSubTaskRemoved()");
  const int listIndex = coordTaskListIndex(qobject_cast<OvQTaskListData *>(sender()));
  unlock("OvQCoordTaskData::handleSubTaskRemoved()");
  // A list that is no longer among the object's lists gives -1, and its removal is not passed on.
  if (listIndex >= 0)
    emit aboutToRemoveTask(listName, listIndex, taskName, taskIndex);
}
