#include "OvQMacroTaskData.h"

#include "OvQAssert.h"
#include "OvQInfoLineText.h"
#include "OvQMacroRefTaskData.h"
#include "OvQTaskListData.h"

#include <QThread>

#include <algorithm>
#include <vector>

std::atomic<int> OvQMacroTaskData::ourObjectCount(0);

namespace
{
/// The macros whose accepted classes are being gathered on this thread. The
/// gathering climbs from a macro to the places that reference it and on to
/// their macros; a macro met again on that climb (references closing a
/// loop) adds nothing, so the climb always ends.
thread_local std::vector<const OvQMacroTaskData *> gatheringMacros;
} // namespace

OvQMacroTaskData::OvQMacroTaskData(const QString &taskName, const QString &taskLabel,
                                   OvQMapData *mapData, QObject *parent, const char *name)
    : OvQTaskData(taskName, taskLabel, QString(), 0, mapData, parent, name),
      myTaskList(nullptr),
      myIsSortable(true)
{
  ++ourObjectCount;
}

OvQMacroTaskData::~OvQMacroTaskData()
{
  OvQTaskListData *list = myTaskList.load();
  if (list != nullptr)
  {
    internalRecursiveBlockSignals(true, false);
    disconnect(list, nullptr, this, nullptr);
    if (!list->isEmpty())
      list->clear(false, true);
    internalRecursiveBlockSignals(false, false);
    list->setOwnerTask(nullptr);
    list->setParent(nullptr);
    list->deleteLater();
    myTaskList = nullptr;
  }

  // References that still follow the macro let go of it now, while it is
  // whole; they would otherwise only learn of its end from QObject's
  // destructor, after this part of the macro is gone.
  lock("OvQMacroTaskData::dtor()");
  const QList<QPointer<OvQTaskData>> referencing = myReferencingTasks;
  unlock("OvQMacroTaskData::dtor()");
  for (const QPointer<OvQTaskData> &entry : referencing)
  {
    OvQMacroRefTaskData *ref = qobject_cast<OvQMacroRefTaskData *>(entry.data());
    if (ref != nullptr && ref->refTask() == this)
      ref->setRefTask(nullptr);
  }

  --ourObjectCount;
}

void OvQMacroTaskData::recursiveBlockSignals(bool block)
{
  OvQTaskData::recursiveBlockSignals(block);
  OvQTaskListData *list = myTaskList.load();
  if (list == nullptr)
    return;
  const bool blocked = signalsBlocked();
  list->blockSignals(blocked);
  if (!blocked)
  {
    // A change made to the list while it was blocked left its notice marked
    // pending with no event behind it; without clearing the mark the list
    // would never announce a change again.
    list->lock("OvQMacroTaskData::recursiveBlockSignals()");
    list->clearState(STATE_NOTIFY_PENDING);
    list->unlock("OvQMacroTaskData::recursiveBlockSignals()");
  }
}

bool OvQMacroTaskData::isMacroTask()
{
  return true;
}

bool OvQMacroTaskData::isRenamable()
{
  return true;
}

std::list<OvConfigArg> *OvQMacroTaskData::params()
{
  return nullptr;
}

int OvQMacroTaskData::taskListCount()
{
  return 1;
}

OvQTaskListData *OvQMacroTaskData::taskList(int index)
{
  if (index != 0)
    return nullptr;
  OvQTaskListData *list = myTaskList.load();
  if (list != nullptr)
    return list;

  lock("OvQMacroTaskData::taskList()");
  list = myTaskList.load();
  if (list == nullptr)
  {
    list = new OvQTaskListData(taskName(), OvQTaskListData::TASK_LIST_ORDERED, -1, nullptr);
    // Published only once it is set up, so that a caller taking the quick
    // path above never sees a list that does not know its macro yet.
    adoptTaskList(list);
    myTaskList = list;
  }
  unlock("OvQMacroTaskData::taskList()");
  return list;
}

void OvQMacroTaskData::adoptTaskList(OvQTaskListData *list, bool asQtChild)
{
  if (!OVQ_ASSERT(list != NULL))
    return;
  // A list made on a connection's thread serves the macro's thread, where
  // its signals are received and where it is deleted; Qt parents and
  // children must share their thread too.
  if (list->parent() == nullptr && list->thread() != thread() &&
      list->thread() == QThread::currentThread())
    list->moveToThread(thread());
  if (asQtChild)
    list->setParent(this);
  list->setOwnerTask(this);
  if (signalsBlocked())
    list->blockSignals(true);
  connect(list,
          qOverload<const QString &, const QString &, int>(&OvQTaskListData::taskAdded), this,
          &OvQMacroTaskData::handleTaskAdded);
  connect(list,
          qOverload<const QString &, const QString &, int>(&OvQTaskListData::aboutToRemoveTask),
          this, &OvQMacroTaskData::handleAboutToRemoveTask);
  connect(list, &OvQDataSubject::dataChanged, this,
          &OvQMacroTaskData::handleTaskListDataChanged);
  connect(list, &QObject::destroyed, this, &OvQMacroTaskData::handleTaskListDestroyed);
  list->setInitialized(true);
}

bool OvQMacroTaskData::isTaskListEmpty(int index)
{
  if (index != 0)
    return true;
  lock("OvQMacroTaskData::isTaskListEmpty()");
  OvQTaskListData *list = myTaskList.load();
  const bool result = (list != nullptr) ? list->isEmpty() : false;
  unlock("OvQMacroTaskData::isTaskListEmpty()");
  return result;
}

bool OvQMacroTaskData::isTaskAllowed(OvQTaskData *task)
{
  if (task == nullptr)
    return false;
  lock("OvQMacroTaskData::isTaskAllowed()");
  const QStringList accepted = acceptedTaskClasses();
  bool allowed = true;
  if (!accepted.isEmpty())
  {
    // A task with lists passes when every task inside it does; the walk
    // skips a task met again inside its own walk.
    allowed = OvQTaskData::everyLeafTask(task, [&accepted](OvQTaskData *leaf) {
      const QStringList classes = leaf->taskClasses();
      return std::any_of(classes.begin(), classes.end(),
                         [&accepted](const QString &c) { return accepted.contains(c); });
    });
  }
  unlock("OvQMacroTaskData::isTaskAllowed()");
  return allowed;
}

QStringList OvQMacroTaskData::acceptedTaskClasses()
{
  QStringList result;
  if (std::find(gatheringMacros.begin(), gatheringMacros.end(), this) != gatheringMacros.end())
    return result;
  gatheringMacros.push_back(this);

  lock("OvQMacroTaskData::acceptedTaskClasses()");
  const QList<QPointer<OvQTaskData>> referencing = myReferencingTasks;
  for (const QPointer<OvQTaskData> &entry : referencing)
  {
    // A reference deleted without unregistering has dropped out.
    OvQTaskData *refTask = entry.data();
    if (refTask == nullptr || refTask->ownerTaskList() == nullptr)
      continue;
    const QStringList classes = refTask->acceptedTaskClasses();
    for (const QString &taskClass : classes)
    {
      if (!result.contains(taskClass))
        result << taskClass;
    }
  }
  unlock("OvQMacroTaskData::acceptedTaskClasses()");

  gatheringMacros.pop_back();
  return result;
}

bool OvQMacroTaskData::setTaskName(const QString &name, bool emitSignal)
{
  if (!OvQTaskData::setTaskName(name, emitSignal))
    return false;
  // The name as the task holds it (the form an info line carries), not the
  // one given: the list's notice would otherwise hand the given one back.
  const QString heldName = OvQTaskData::taskName();
  lock("OvQMacroTaskData::setTaskName()");
  OvQTaskListData *list = myTaskList.load();
  // The list follows the macro's name; renaming it to the name it has would
  // only bring a change notice back to the macro.
  if (list != nullptr && list->taskListName() != heldName)
    list->setTaskListName(heldName);
  unlock("OvQMacroTaskData::setTaskName()");
  return true;
}

OvQTaskData *OvQMacroTaskData::clone()
{
  OvQMacroTaskData *newMacro =
      new OvQMacroTaskData(taskName(), taskLabel(), mapData(), nullptr, nullptr);
  newMacro->taskList(0);
  newMacro->recursiveBlockSignals(true);
  copyTo(newMacro);
  newMacro->recursiveBlockSignals(false);
  newMacro->setInitialized(true);
  return newMacro;
}

void OvQMacroTaskData::refreshArgTasks()
{
  OvQTaskData::refreshArgTasks();
  updateTaskClasses(-1);
}

void OvQMacroTaskData::copyTo(OvQTaskData *target)
{
  OvQMacroTaskData *targetMacro = qobject_cast<OvQMacroTaskData *>(target);
  if (!OVQ_ASSERT(targetMacro != NULL))
    return;
  if (targetMacro == this)
    return;

  OvQTaskData::copyTo(targetMacro);

  // The children are cloned without holding the locks: a clone may look up
  // its arguments in the map data, whose lock comes before ours.
  const int listCount = taskListCount();
  for (int i = 0; i < listCount; ++i)
  {
    lock("OvQMacroTaskData::copyTo()");
    OvQTaskListData *sourceList = (i == 0) ? myTaskList.load() : taskList(i);
    QList<QPointer<OvQTaskData>> children;
    if (sourceList != nullptr)
    {
      const int count = sourceList->count();
      for (int j = 0; j < count; ++j)
        children.append(sourceList->taskAt(j));
    }
    unlock("OvQMacroTaskData::copyTo()");
    if (children.isEmpty())
      continue;

    OvQTaskListData *tgtList = targetMacro->taskList(i);
    if (!OVQ_ASSERT(tgtList != NULL))
      continue;
    for (const QPointer<OvQTaskData> &child : children)
    {
      if (child.isNull())
        continue;
      OvQTaskData *childClone = child->clone();
      if (childClone == nullptr)
        continue;
      // Refused when the child refers back to the target (a source that
      // uses the target); the clone is then not wanted.
      if (!tgtList->append(childClone, false))
        delete childClone;
    }
  }
  targetMacro->updateTaskClasses(-1);
}

int OvQMacroTaskData::paramCount()
{
  return 0;
}

bool OvQMacroTaskData::isSortable()
{
  return myIsSortable;
}

QList<OvQTaskData *> OvQMacroTaskData::referencingTasks()
{
  QList<OvQTaskData *> result;
  lock("OvQMacroTaskData::referencingTasks()");
  for (const QPointer<OvQTaskData> &entry : myReferencingTasks)
  {
    if (!entry.isNull())
      result.append(entry.data());
  }
  unlock("OvQMacroTaskData::referencingTasks()");
  return result;
}

void OvQMacroTaskData::addReferencingTask(OvQTaskData *task)
{
  if (!OVQ_ASSERT(task != NULL))
    return;
  lock("OvQMacroTaskData::addReferencingTask()");
  myReferencingTasks.append(task);
  unlock("OvQMacroTaskData::addReferencingTask()");
}

void OvQMacroTaskData::removeReferencingTask(OvQTaskData *task)
{
  if (!OVQ_ASSERT(task != NULL))
    return;
  lock("OvQMacroTaskData::removeReferencingTask()");
  myReferencingTasks.removeIf([task](const QPointer<OvQTaskData> &entry) {
    return entry.isNull() || entry.data() == task;
  });
  unlock("OvQMacroTaskData::removeReferencingTask()");
}

void OvQMacroTaskData::setSortable(bool sortable)
{
  myIsSortable = sortable;
}

void OvQMacroTaskData::updateTaskClasses(int skipIndex)
{
  lock("OvQMacroTaskData::updateTaskClasses()");
  QStringList classes;
  OvQTaskListData *list = myTaskList.load();
  if (list != nullptr)
  {
    const int count = list->count();
    for (int i = 0; i < count; ++i)
    {
      if (i == skipIndex)
        continue;
      OvQTaskData *task = list->taskAt(i);
      if (!OVQ_ASSERT(task != NULL))
        continue;
      const QStringList childClasses = task->taskClasses();
      for (const QString &taskClass : childClasses)
      {
        if (!taskClass.isEmpty() && !classes.contains(taskClass))
          classes << taskClass;
      }
    }
  }
  setTaskClasses(classes);
  unlock("OvQMacroTaskData::updateTaskClasses()");
}

void OvQMacroTaskData::handleTaskListDataChanged()
{
  lock("OvQMacroTaskData::handleTaskListDataChanged()");
  OvQTaskListData *list = myTaskList.load();
  if (!OVQ_ASSERT(myTaskList != NULL))
  {
    unlock("OvQMacroTaskData::handleTaskListDataChanged()");
    return;
  }
  // A name given to the list enters the model here: the macro takes the
  // form an info line carries, and the list is given that form back below.
  const QString givenName = list->taskListName();
  const QString listName = OvQInfoLineText::carriable(givenName, "Name");
  const QString oldName = OvQTaskData::taskName();
  bool renamed = false;
  bool refused = false;
  if (listName != oldName)
  {
    // The list holding the macro (the map's macro list) may not take a
    // second macro of that name; the rename is then refused.
    refused = isRenameRefusedByList(listName);
    if (!refused)
    {
      const QByteArray bytes = listName.toLatin1();
      // A display name that only repeated the old name follows the new one,
      // as on a rename through setTaskName().
      if (myDisplayName == myTaskName)
        myDisplayName.clear();
      myTaskName.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
      renamed = true;
    }
  }
  OvQTaskListData *owner = myOwnerTaskList;
  unlock("OvQMacroTaskData::handleTaskListDataChanged()");

  if (refused)
  {
    // The list takes the macro's name back; its notice finds both alike.
    list->setTaskListName(oldName);
  }
  else
  {
    if (renamed && owner != nullptr && owner->hasUniqueNames())
    {
      // No taskNameChanged() is emitted for this rename, so the list holding
      // the macro is told directly: its name index must find the macro under
      // the new name, and no longer under the old one.
      owner->handleTaskNameChanged(listName);
    }
    if (listName != givenName)
      list->setTaskListName(listName);
  }
  emit dataChanged();
}

void OvQMacroTaskData::handleTaskListDestroyed()
{
  qWarning("OvQMacroTaskData::handleTaskListDestroyed()");
  lock("OvQMacroTaskData::handleTaskListDestroyed()");
  // Only the macro's current list is forgotten; a list it no longer holds
  // may still report its end.
  if (sender() == nullptr || sender() == myTaskList.load())
    myTaskList = nullptr;
  unlock("OvQMacroTaskData::handleTaskListDestroyed()");
}

void OvQMacroTaskData::handleTaskAdded(const QString &listName, const QString &taskName, int index)
{
  updateTaskClasses(-1);
  emit taskAdded(listName, 0, taskName, index);
}

void OvQMacroTaskData::handleAboutToRemoveTask(const QString &listName, const QString &taskName,
                                               int index)
{
  updateTaskClasses(index);
  emit aboutToRemoveTask(listName, 0, taskName, index);
}

void OvQMacroTaskData::printObjectCount()
{
  qWarning("OvQMacroTaskData current object count = %i", ourObjectCount.load());
}

int OvQMacroTaskData::objectCount()
{
  return ourObjectCount.load();
}
