/*
 * A task list that admits only items with a schedule time, reports itself as ordered and does not
 * ask for unique names. append() and insert() check an item before the base class sees it, and
 * clone() fills the new list through append(), so its copies pass the same check.
 */
#include "OvQSchedTaskListData.h"

#include "OvQAssert.h"
#include "OvQHasSchedTime.h"
#include "OvQTaskData.h"

#include <QList>
#include <QPointer>

OvQSchedTaskListData::OvQSchedTaskListData(const QString &listName, QObject *parent,
                                           const char *name)
    : OvQTaskListData(listName, TASK_LIST_ORDERED, -1, parent, name)
{
}

OvQSchedTaskListData::~OvQSchedTaskListData() = default;

bool OvQSchedTaskListData::isFlagBit0Set()
{
  return false;
}

// One task placed at 08:00 and again at 14:00 gives two items with the same name.
bool OvQSchedTaskListData::hasUniqueNames()
{
  return false;
}

bool OvQSchedTaskListData::isOrdered()
{
  return true;
}

bool OvQSchedTaskListData::append(OvQTaskData *task, bool emitSignal)
{
  // The cast crosses between two separate bases of a schedule item. Null stays null and is
  // refused; after false the task is still the caller's.
  OvQHasSchedTime *hasSchedTime = dynamic_cast<OvQHasSchedTime *>(task);
  if (!OVQ_ASSERT(hasSchedTime != NULL))
    return false;
  return OvQTaskListData::append(task, emitSignal);
}

bool OvQSchedTaskListData::insert(int index, OvQTaskData *task, bool emitSignal)
{
  OvQHasSchedTime *hasSchedTime = dynamic_cast<OvQHasSchedTime *>(task);
  if (!OVQ_ASSERT(hasSchedTime != NULL))
    return false;
  return OvQTaskListData::insert(index, task, emitSignal);
}

OvQTaskListData *OvQSchedTaskListData::clone()
{
  OvQSchedTaskListData *newList = new OvQSchedTaskListData(taskListName(), nullptr, nullptr);

  lock("OvQSchedTaskListData::clone()");
  // A QPointer turns null when its object is destroyed, so an item deleted after the unlock is
  // skipped below.
  QList<QPointer<OvQTaskData>> sources;
  for (OvQTaskData *source : myTaskList)
    sources.append(source);
  unlock("OvQSchedTaskListData::clone()");

  // The items are cloned without our lock: a clone may reach into the map
  // data, whose lock comes before ours.
  newList->recursiveBlockSignals(true);
  for (const QPointer<OvQTaskData> &source : sources)
  {
    if (source.isNull())
      continue;
    OvQTaskData *task = source->clone();
    // A scheduled route that has lost its route clones to null and is left out, so five items can
    // give a list of four.
    if (!OVQ_ASSERT(task != NULL))
      continue;
    if (!newList->append(task, false))
      delete task;
  }
  newList->setInitialized(true);
  newList->recursiveBlockSignals(false);
  return newList;
}

void OvQSchedTaskListData::refreshArgTasks()
{
  OvQTaskListData::refreshArgTasks();
}
