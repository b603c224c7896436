#include "OvQTaskListData.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQCoordTaskData.h"
#include "OvQTaskData.h"

#include "OvLog.h"
#include "OvQTextUtil.h"

#include <QPointer>
#include <QThread>

#include <algorithm>

std::atomic<int> OvQTaskListData::ourObjectCount(0);

namespace
{
using OvQTextUtil::fromLatin1;
using OvQTextUtil::toLatin1;

/// The lists whose refresh is running on this thread: a list met again
/// inside its own refresh (a macro that contains itself) is skipped.
thread_local std::vector<const OvQTaskListData *> refreshingLists;

/// The name announced for a task that leaves the list. A reference whose
/// macro is gone has no name any more; it is announced with an empty one,
/// since a null name together with a position would read as half of the
/// announcement of a whole clear.
QString leavingName(OvQTaskData *task)
{
  const QString name = task->taskName();
  return name.isNull() ? QStringLiteral("") : name;
}
} // namespace

OvQTaskListData::OvQTaskListData(const QString &taskListName, int flags, int index,
                                 QObject *parent, const char *objectName)
    : OvQDataSubject(parent, objectName, nullptr, false),
      myTaskListName(toLatin1(taskListName)),
      myRobotId(0),
      myFlags(flags),
      myIndex(index),
      myHasUniqueNames((flags & TASK_LIST_UNIQUE_NAMES) != 0),
      myIsRemoving(false),
      myOwnerTask(nullptr)
{
  ++ourObjectCount;
  if (objectName == nullptr)
    setObjectName(QStringLiteral("Task List Data"));
}

OvQTaskListData::OvQTaskListData(int robotId, OvQDataProducer *)
    : OvQDataSubject(nullptr, nullptr, nullptr, false),
      myRobotId(robotId),
      myFlags(TASK_LIST_UNIQUE_NAMES),
      myIndex(0),
      myHasUniqueNames(true),
      myIsRemoving(false),
      myOwnerTask(nullptr)
{
  ++ourObjectCount;
  setObjectName(QStringLiteral("Task List Data"));
}

OvQTaskListData::~OvQTaskListData()
{
  recursiveBlockSignals(true);
  internalClear(true, false);
  recursiveBlockSignals(false);
  --ourObjectCount;
}

int OvQTaskListData::robotId() const
{
  OvQTaskListData *self = const_cast<OvQTaskListData *>(this);
  self->lock();
  const int result = myRobotId;
  self->unlock();
  return result;
}

int OvQTaskListData::taskListIndex()
{
  lock();
  const int result = myIndex;
  unlock();
  return result;
}

QString OvQTaskListData::taskListName()
{
  lock();
  const QString result = fromLatin1(myTaskListName);
  unlock();
  return result;
}

QString OvQTaskListData::taskListLabel()
{
  lock();
  const QString result = fromLatin1(myTaskListLabel.empty() ? myTaskListName : myTaskListLabel);
  unlock();
  return result;
}

QString OvQTaskListData::itemLabel()
{
  lock();
  const QString result = myItemLabel.empty() ? tr("Task") : fromLatin1(myItemLabel);
  unlock();
  return result;
}

bool OvQTaskListData::isFlagBit0Set()
{
  lock();
  const bool result = (myFlags & TASK_LIST_FLAG_BIT0) != 0;
  unlock();
  return result;
}

bool OvQTaskListData::hasUniqueNames()
{
  lock();
  const bool result = myHasUniqueNames;
  unlock();
  return result;
}

bool OvQTaskListData::isOrdered()
{
  lock();
  const bool result = (myFlags & TASK_LIST_ORDERED) != 0;
  unlock();
  return result;
}

void OvQTaskListData::setTaskListName(const QString &taskListName)
{
  lock();
  myTaskListName = toLatin1(taskListName);
  unlock();
  internalNotifyDataChanged();
}

void OvQTaskListData::setLabels(const QString &label, const QString &itemLabel)
{
  lock();
  myTaskListLabel = toLatin1(label);
  myItemLabel = toLatin1(itemLabel);
  unlock();
  internalNotifyDataChanged();
}

bool OvQTaskListData::isEmpty()
{
  lock();
  const bool result = myTaskList.isEmpty();
  unlock();
  return result;
}

int OvQTaskListData::count()
{
  lock();
  const int result = static_cast<int>(myTaskList.size());
  unlock();
  return result;
}

QStringList OvQTaskListData::taskNames()
{
  QStringList result;
  lock();
  for (OvQTaskData *task : myTaskList)
  {
    if (OVQ_ASSERT(task != NULL))
      result << task->taskName();
  }
  unlock();
  return result;
}

OvQTaskData *OvQTaskListData::taskAt(int index)
{
  lock();
  OvQTaskData *result = (index >= 0 && index < myTaskList.size()) ? myTaskList.at(index) : nullptr;
  unlock();
  return result;
}

int OvQTaskListData::indexOf(OvQTaskData *task)
{
  if (!OVQ_ASSERT(task != NULL))
    return -1;
  lock();
  const int result = static_cast<int>(myTaskList.indexOf(task));
  unlock();
  return result;
}

OvQTaskData *OvQTaskListData::find(const QString &name, bool byDisplayName)
{
  if (OvQ::isStringEmpty(name))
    return nullptr;
  OvQTaskData *result = nullptr;
  lock("OvQTaskListData::find()");
  if (myHasUniqueNames && !byDisplayName)
  {
    const auto entry = myNameIndex.find(toLatin1(name));
    if (entry != myNameIndex.end())
      result = entry->second;
  }
  else
  {
    for (OvQTaskData *task : myTaskList)
    {
      if ((byDisplayName ? task->displayName() : task->taskName()) == name)
      {
        result = task;
        break;
      }
    }
  }
  unlock("OvQTaskListData::find()");
  return result;
}

bool OvQTaskListData::append(OvQTaskData *task, bool emitSignal)
{
  if (!OVQ_ASSERT(task != NULL))
    return false;
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(task->taskName())))
    return false;
  if (wouldContainItself(task, "append"))
    return false;
  return internalAppend(task, emitSignal);
}

bool OvQTaskListData::internalAppend(OvQTaskData *task, bool emitSignal)
{
  lock("OvQTaskListData::append()");
  if (myHasUniqueNames)
  {
    const std::string name = toLatin1(task->taskName());
    if (myNameIndex.find(name) != myNameIndex.end())
    {
      OvLog::log(OvLog::Normal,
                 "OvQTaskListData::append() %s cannot add task %s because it is a duplicate name",
                 myTaskListName.c_str(), name.c_str());
      unlock("OvQTaskListData::append()");
      return false;
    }
    myNameIndex[name] = task;
  }
  myTaskList.append(task);
  const int index = static_cast<int>(myTaskList.size()) - 1;
  unlock("OvQTaskListData::append()");
  internalTaskAdded(task, emitSignal, index);
  return true;
}

bool OvQTaskListData::insert(int index, OvQTaskData *task, bool emitSignal)
{
  if (!OVQ_ASSERT(task != NULL))
    return false;
  if (!OVQ_ASSERT(!task->taskName().isNull()))
    return false;

  lock("OvQTaskListData::insert()");
  const bool atEnd = (index == myTaskList.size());
  unlock("OvQTaskListData::insert()");
  if (atEnd)
    return append(task, emitSignal);

  // Walked before locking: the walk may reach into the map data, whose lock
  // comes before ours.
  if (wouldContainItself(task, "insert"))
    return false;

  lock("OvQTaskListData::insert()");
  if (!OVQ_ASSERT((index >= 0) && (index < myTaskList.size())))
  {
    unlock("OvQTaskListData::insert()");
    return false;
  }
  if (myHasUniqueNames)
  {
    const std::string name = toLatin1(task->taskName());
    if (myNameIndex.find(name) != myNameIndex.end())
    {
      unlock("OvQTaskListData::insert()");
      return false;
    }
    myNameIndex[name] = task;
  }
  myTaskList.insert(index, task);
  unlock("OvQTaskListData::insert()");
  internalTaskAdded(task, emitSignal, index);
  return true;
}

bool OvQTaskListData::wouldContainItself(OvQTaskData *task, const char *operation)
{
  // Taking the task would close a loop when the task already leads back to
  // this list, or to the task this list belongs to (macro references lead
  // to their macros); a tree walk over such a loop would never end.
  OvQTaskData *owner = ownerTask();
  const bool loops =
      task->reachesList(this) || (owner != nullptr && task->reaches(owner));
  if (loops)
    OvLog::log(OvLog::Normal,
               "OvQTaskListData::%s() %s cannot add task %s because it would contain itself",
               operation, taskListName().toLatin1().constData(),
               task->taskName().toLatin1().constData());
  return loops;
}

void OvQTaskListData::internalTaskAdded(OvQTaskData *task, bool emitSignal, int index)
{
  if (!OVQ_ASSERT(task != NULL))
    return;
  task->setOwnerTaskList(this);
  if (task->parent() != this)
  {
    // A task made on a connection's thread joins a list of the GUI thread;
    // Qt parents and children must share their thread.
    if (task->parent() == nullptr && task->thread() != thread() &&
        task->thread() == QThread::currentThread())
      task->moveToThread(thread());
    task->setParent(this);
  }
  if (hasUniqueNames())
    connect(task, qOverload<const QString &>(&OvQTaskData::taskNameChanged), this,
            &OvQTaskListData::handleTaskNameChanged, Qt::UniqueConnection);
  connect(task, &OvQDataSubject::dataChanged, this, &OvQDataSubject::dataChanged,
          Qt::UniqueConnection);
  if (emitSignal)
    emit taskAdded(taskListName(), task->taskName(), index);
  internalNotifyDataChanged();
}

bool OvQTaskListData::remove(OvQTaskData *task, bool emitSignal)
{
  if (!OVQ_ASSERT(task != NULL))
    return false;

  lock("OvQTaskListData::remove()");
  const int position = static_cast<int>(myTaskList.indexOf(task));
  if (position < 0)
  {
    unlock("OvQTaskListData::remove()");
    (void)OVQ_ASSERT(!task->taskName().isNull());
    return false;
  }
  // A task in the list leaves it whatever its name: a reference whose macro
  // was destroyed reads as nameless, and a task deleted while still in the
  // list takes itself out through here.
  myIsRemoving = true;
  if (emitSignal)
    emit aboutToRemoveTask(taskListName(), leavingName(task), position);
  myTaskList.removeOne(task);
  eraseIndexEntries(task);
  myIsRemoving = false;
  unlock("OvQTaskListData::remove()");

  if (task->parent() == this)
    task->setParent(nullptr);
  task->setOwnerTaskList(nullptr);
  disconnect(task, nullptr, this, nullptr);
  internalNotifyDataChanged();
  return true;
}

bool OvQTaskListData::removeAt(int index, bool emitSignal)
{
  lock("OvQTaskListData::removeAt()");
  OvQTaskData *task =
      (index >= 0 && index < myTaskList.size()) ? myTaskList.at(index) : nullptr;
  if (task == nullptr)
  {
    unlock("OvQTaskListData::removeAt()");
    return false;
  }
  myIsRemoving = true;
  if (emitSignal)
    emit aboutToRemoveTask(taskListName(), leavingName(task), index);
  myTaskList.removeOne(task);
  eraseIndexEntries(task);
  myIsRemoving = false;
  task->setOwnerTaskList(nullptr);
  disconnect(task, nullptr, this, nullptr);
  unlock("OvQTaskListData::removeAt()");

  // Given up like remove() does: the caller owns the task now, and the list
  // must not delete it later with its own children.
  if (task->parent() == this)
    task->setParent(nullptr);
  internalNotifyDataChanged();
  return true;
}

void OvQTaskListData::clear(bool emitSignal, bool destroyTasks)
{
  if (!isEmpty())
  {
    if (emitSignal)
      emit aboutToRemoveTask(taskListName(), QString(), -1);
    internalNotifyDataChanged();
  }
  internalClear(destroyTasks, true);
}

void OvQTaskListData::internalClear(bool destroyTasks, bool useLock)
{
  if (useLock)
    lock("OvQTaskListData::clear()");
  QList<OvQTaskData *> tasks;
  tasks.swap(myTaskList);
  for (OvQTaskData *task : tasks)
  {
    task->setOwnerTaskList(nullptr);
    disconnect(task, nullptr, this, nullptr);
  }
  myNameIndex.clear();
  if (destroyTasks)
  {
    for (OvQTaskData *task : tasks)
    {
      task->destroy();
      task->deleteLater();
    }
  }
  if (useLock)
    unlock("OvQTaskListData::clear()");

  // Tasks that are kept are given up as remove() gives them up: the caller
  // owns them now, and the list must not delete them later with its own
  // children.
  if (!destroyTasks)
  {
    for (OvQTaskData *task : tasks)
    {
      if (task->parent() == this)
        task->setParent(nullptr);
    }
  }
}

OvQTaskListData *OvQTaskListData::clone()
{
  lock("OvQTaskListData::clone()");
  OvQTaskListData *newList =
      new OvQTaskListData(fromLatin1(myTaskListName), myFlags, myIndex, nullptr, nullptr);
  QList<QPointer<OvQTaskData>> sources;
  for (OvQTaskData *task : myTaskList)
    sources.append(task);
  unlock("OvQTaskListData::clone()");

  // The tasks are cloned without our lock: a clone may reach into the map
  // data, whose lock comes before ours.
  newList->recursiveBlockSignals(true);
  for (const QPointer<OvQTaskData> &source : sources)
  {
    if (source.isNull())
      continue;
    OvQTaskData *task = source->clone();
    if (OVQ_ASSERT(task != NULL) && !newList->append(task, false))
      delete task;
  }
  newList->recursiveBlockSignals(false);
  newList->setInitialized(true);
  return newList;
}

void OvQTaskListData::refreshArgTasks()
{
  if (std::find(refreshingLists.begin(), refreshingLists.end(), this) != refreshingLists.end())
    return;

  lock("OvQTaskListData::refreshArgTasks()");
  QList<QPointer<OvQTaskData>> tasks;
  for (OvQTaskData *task : myTaskList)
    tasks.append(task);
  unlock("OvQTaskListData::refreshArgTasks()");

  // Refreshed without our lock: the tasks look their arguments up in the
  // map data, whose lock comes before ours.
  refreshingLists.push_back(this);
  for (const QPointer<OvQTaskData> &entry : tasks)
  {
    OvQTaskData *task = entry.data();
    if (OVQ_ASSERT(task != NULL))
      task->refreshArgTasks();
  }
  refreshingLists.pop_back();
}

void OvQTaskListData::handleTaskNameChanged(const QString &newName)
{
  if (!OVQ_ASSERT(!newName.isNull()))
    return;

  lock("OvQTaskListData::handleTaskNameChanged()");
  OvQTaskData *renamed = qobject_cast<OvQTaskData *>(sender());
  if (renamed == nullptr || !myTaskList.contains(renamed) || renamed->taskName() != newName)
  {
    renamed = nullptr;
    for (OvQTaskData *task : myTaskList)
    {
      if (task->taskName() == newName)
      {
        renamed = task;
        break;
      }
    }
  }
  if (renamed != nullptr)
  {
    // Only the renamed task's own entries go; an entry under its old name
    // may belong to another task by now.
    eraseIndexEntries(renamed);
    const std::string key = toLatin1(newName);
    const auto entry = myNameIndex.find(key);
    if (entry != myNameIndex.end() && entry->second != renamed &&
        myTaskList.contains(entry->second) && entry->second->taskName() == newName)
      OvLog::log(OvLog::Normal,
                 "OvQTaskListData::handleTaskNameChanged() %s keeps the name %s for the task "
                 "that holds it already",
                 myTaskListName.c_str(), key.c_str());
    else
      myNameIndex[key] = renamed;
  }
  unlock("OvQTaskListData::handleTaskNameChanged()");
}

bool OvQTaskListData::isUpdating()
{
  lock();
  const bool result = myIsRemoving;
  unlock();
  return result;
}

QList<OvQCoordTaskData *> OvQTaskListData::coordTasks()
{
  QList<OvQCoordTaskData *> result;
  std::vector<OvQTaskListData *> path;
  collectCoordTasks(result, path);
  return result;
}

void OvQTaskListData::collectCoordTasks(QList<OvQCoordTaskData *> &result,
                                        std::vector<OvQTaskListData *> &path)
{
  // A list already on the path belongs to a task that contains itself; its
  // tasks are being collected further up. Lists met again on other branches
  // (a macro used twice) are collected again, so repeats keep their place.
  if (std::find(path.begin(), path.end(), this) != path.end())
    return;
  path.push_back(this);

  lock("OvQTaskListData::coordTasks()");
  const QList<OvQTaskData *> tasks = myTaskList;
  unlock("OvQTaskListData::coordTasks()");

  for (OvQTaskData *task : tasks)
  {
    if (!OVQ_ASSERT(task != NULL))
      continue;
    if (task->isCoordTask())
    {
      result.append(static_cast<OvQCoordTaskData *>(task));
      continue;
    }
    const int listCount = task->taskListCount();
    for (int i = 0; i < listCount; ++i)
    {
      OvQTaskListData *taskList = task->taskList(i);
      if (taskList != nullptr)
        taskList->collectCoordTasks(result, path);
    }
  }
  path.pop_back();
}

OvQTaskData *OvQTaskListData::ownerTask() const
{
  OvQTaskData *owner = myOwnerTask.load();
  return owner != nullptr ? owner : qobject_cast<OvQTaskData *>(parent());
}

void OvQTaskListData::setOwnerTask(OvQTaskData *ownerTask)
{
  myOwnerTask = ownerTask;
}

bool OvQTaskListData::isNameTaken(const QString &name, OvQTaskData *except)
{
  bool taken = false;
  lock("OvQTaskListData::isNameTaken()");
  if (myHasUniqueNames)
  {
    for (OvQTaskData *task : myTaskList)
    {
      if (task != except && task->taskName() == name)
      {
        taken = true;
        break;
      }
    }
  }
  unlock("OvQTaskListData::isNameTaken()");
  return taken;
}

void OvQTaskListData::eraseIndexEntries(OvQTaskData *task)
{
  for (auto entry = myNameIndex.begin(); entry != myNameIndex.end();)
  {
    if (entry->second == task)
      entry = myNameIndex.erase(entry);
    else
      ++entry;
  }
}

void OvQTaskListData::printObjectCount()
{
  qWarning("OvQTaskListData current object count = %i", ourObjectCount.load());
}

int OvQTaskListData::objectCount()
{
  return ourObjectCount.load();
}
