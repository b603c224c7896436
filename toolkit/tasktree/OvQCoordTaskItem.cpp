/*
 * Keeps one child row per task list of a coordinate task and follows the task's signals. The rows
 * are built lazily: until fillChildren() has run, only the open box is kept current, and
 * afterwards additions and removals go straight to the row of the list concerned. myChildLists is
 * indexed by list number and has myTaskListCount entries, null where a list has no row. A reset of
 * the lists drops the rows, reads the count again and refills if the row was open.
 */
#include "OvQCoordTaskItem.h"

#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQCoordTaskData.h"
#include "OvQCoordTaskListItem.h"
#include "OvQTaskListData.h"
#include "OvQTaskListView.h"

OvQCoordTaskItem::OvQCoordTaskItem(OvQTaskListView *view, OvQCoordTaskData *coordTask)
  : OvQTaskItem(view, coordTask, false, OvQTaskListView::COORD_TASK_ITEM), myIsFilled(false), myTaskListCount(0)
{
  connectCoordTask();
}

OvQCoordTaskItem::OvQCoordTaskItem(QTreeWidgetItem *parent, OvQCoordTaskData *coordTask)
  : OvQTaskItem(parent, coordTask, false, OvQTaskListView::COORD_TASK_ITEM), myIsFilled(false), myTaskListCount(0)
{
  connectCoordTask();
}

// Each row is detached because its own destructor would otherwise call forgetChildList() on this
// object when myChildLists no longer exists.
OvQCoordTaskItem::~OvQCoordTaskItem()
{
  // The rows are deleted after this body, by the tree widget item.
  for (OvQCoordTaskListItem *row : myChildLists)
    if (row != nullptr)
      row->detachCoordItem();
  myChildLists.clear();
}

void OvQCoordTaskItem::connectCoordTask()
{
  OvQCoordTaskData *coord = coordTaskData();
  if (!OVQ_ASSERT(coord != NULL))
    return;
  // The table is sized before the signals are connected, since the handlers check their list index
  // against myTaskListCount.
  readTaskListCount();
  connect(coord, &OvQTaskData::taskAdded, this, &OvQCoordTaskItem::handleTaskAdded);
  connect(coord, &OvQTaskData::aboutToRemoveTask, this, &OvQCoordTaskItem::handleAboutToRemoveTask);
  OvQCoordDataSubject *object = coord->coordData();
  if (object != nullptr)
    connect(object, &OvQCoordDataSubject::taskListsReset, this, &OvQCoordTaskItem::handleTaskListsReset);
  updateExpandable();
}

void OvQCoordTaskItem::readTaskListCount()
{
  OvQCoordTaskData *coord = coordTaskData();
  myTaskListCount = coord != nullptr ? coord->taskListCount() : 0;
  if (!OVQ_ASSERT(myTaskListCount >= 0))
    myTaskListCount = 0;
  // Old entries are overwritten, not deleted, so rows that still exist must be dropped before this
  // is called. A count of 3 leaves three null entries.
  myChildLists.assign(static_cast<size_t>(myTaskListCount), nullptr);
}

OvQCoordTaskData *OvQCoordTaskItem::coordTaskData() const
{
  return qobject_cast<OvQCoordTaskData *>(myTask.data());
}

int OvQCoordTaskItem::rtti() const
{
  return OvQTaskListView::COORD_TASK_ITEM;
}

bool OvQCoordTaskItem::isFilled() const
{
  return myIsFilled;
}

int OvQCoordTaskItem::taskListCount() const
{
  return myTaskListCount;
}

OvQCoordTaskListItem *OvQCoordTaskItem::childList(int listIndex) const
{
  return listIndex >= 0 && listIndex < myTaskListCount ? myChildLists[static_cast<size_t>(listIndex)] : nullptr;
}

void OvQCoordTaskItem::forgetChildList(OvQCoordTaskListItem *row)
{
  for (OvQCoordTaskListItem *&entry : myChildLists)
    if (entry == row)
      entry = nullptr;
}

void OvQCoordTaskItem::fillChildren()
{
  if (!OVQ_ASSERT(checkTask()))
    return;
  OvQCoordTaskData *coordTask = coordTaskData();
  if (!OVQ_ASSERT(coordTask != NULL))
    return;
  // Lists that already have a row are skipped, so calling this again only adds the missing ones.
  for (int listIndex = 0; listIndex < myTaskListCount; ++listIndex)
    if (myChildLists[static_cast<size_t>(listIndex)] == nullptr)
      createChildList(coordTask, listIndex, true);
  myIsFilled = true;
  updateExpandable();
}

void OvQCoordTaskItem::sortChildItems(int, bool)
{
}

OvQCoordTaskListItem *OvQCoordTaskItem::createChildList(OvQCoordTaskData *coord, int listIndex, bool fill)
{
  if (!OVQ_ASSERT(checkTask()) || !OVQ_ASSERT(coord != NULL))
    return nullptr;
  if (!OVQ_ASSERT((listIndex >= 0) && (listIndex < myTaskListCount)))
    return nullptr;
  // A second row for the same list would overwrite the only entry that leads to the first.
  if (!OVQ_ASSERT(myChildLists[listIndex] == NULL))
    return nullptr;

  // Directly after the nearest row of a lower list, else first.
  int position = 0;
  // With rows for lists 0 and 2, a new row for list 1 finds list 0 at index 0 and gets position 1,
  // ahead of list 2.
  for (int earlier = listIndex - 1; earlier >= 0; --earlier)
  {
    OvQCoordTaskListItem *row = myChildLists[static_cast<size_t>(earlier)];
    if (row != nullptr && indexOfChild(row) >= 0)
    {
      position = indexOfChild(row) + 1;
      break;
    }
  }
  OvQCoordTaskListItem *row = new OvQCoordTaskListItem(this, coord, listIndex);
  OVQ_CHECK_PTR(row);
  if (row == nullptr)
    return nullptr;
  // The row's constructor has already appended it as the last child, so it is moved only when its
  // place is further up.
  if (indexOfChild(row) != position)
  {
    removeChild(row);
    insertChild(position, row);
  }
  myChildLists[static_cast<size_t>(listIndex)] = row;
  if (fill)
    row->fillChildren();
  return row;
}

// Once filled, the open box depends on whether there are child rows. Before that there are none to
// go by, so the task is asked, and one existing list is enough even if it holds no tasks.
bool OvQCoordTaskItem::updateExpandable()
{
  const ChildIndicatorPolicy before = childIndicatorPolicy();
  ChildIndicatorPolicy after = QTreeWidgetItem::DontShowIndicatorWhenChildless;
  if (!myIsFilled)
  {
    bool anyList = false;
    OvQCoordTaskData *coord = coordTaskData();
    for (int listIndex = 0; coord != nullptr && listIndex < myTaskListCount && !anyList; ++listIndex)
    {
      OvQTaskListData *curList = coord->taskList(listIndex);
      if (OVQ_ASSERT(curList != NULL))
        anyList = true;
    }
    after = anyList ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicator;
  }
  if (after == before)
    return false;
  setChildIndicatorPolicy(after);
  return true;
}

void OvQCoordTaskItem::setOpen(bool on)
{
  // myIsOpening stops a nested call, for instance from a handler that reacts to setExpanded()
  // below, from filling or expanding a second time.
  if (!OVQ_ASSERT(checkTask()) || myIsOpening)
    return;
  myIsOpening = true;
  if (on && !myIsFilled)
    fillChildren();
  setExpanded(on);
  if (on)
  {
    for (int i = 0; i < childCount(); ++i)
      child(i)->setExpanded(true);
  }
  myIsOpening = false;
}

void OvQCoordTaskItem::handleTaskAdded(const QString &, int listIndex, const QString &, int taskIndex)
{
  if (!OVQ_ASSERT(checkTask()))
    return;
  if (myIsFilled)
  {
    const int taskListIndex = listIndex;
    if (!OVQ_ASSERT((taskListIndex >= 0) && (taskListIndex < myTaskListCount)))
      return;
    OvQCoordTaskListItem *row = myChildLists[static_cast<size_t>(listIndex)];
    if (row != nullptr)
    {
      row->insertTask(taskIndex);
      row->setHidden(false);
      return;
    }
    OvQCoordTaskData *coord = coordTaskData();
    // The new row is filled from the list itself, so the added task is not inserted separately.
    if (coord != nullptr)
      createChildList(coord, listIndex, true);
  }
  // An unfilled item gets no rows here; the first opening reads the lists as they are by then.
  if (updateExpandable())
    emitDataChanged();
}

void OvQCoordTaskItem::handleAboutToRemoveTask(const QString &, int listIndex, const QString &taskName,
                                               int taskIndex)
{
  const int taskListIndex = listIndex;
  if (!OVQ_ASSERT((taskListIndex >= 0) && (taskListIndex < myTaskListCount)))
    return;
  if (myIsFilled)
  {
    OvQCoordTaskListItem *row = myChildLists[static_cast<size_t>(listIndex)];
    if (row == nullptr)
      return;
    row->removeTask(taskName, taskIndex);
  }
  if (updateExpandable())
    emitDataChanged();
}

void OvQCoordTaskItem::dropRows()
{
  for (OvQCoordTaskListItem *&row : myChildLists)
  {
    if (row == nullptr)
      continue;
    OvQCoordTaskListItem *gone = row;
    // The entry is cleared before the delete, so the forgetChildList() call from the row's
    // destructor finds nothing left to clear.
    row = nullptr;
    takeItem(gone);
    delete gone;
  }
}

void OvQCoordTaskItem::handleTaskListsReset()
{
  if (!OVQ_ASSERT(checkTask()) || !OVQ_ASSERT(myTask != NULL))
    return;
  // The order matters: the rows go while the table still points to them, then the table is
  // resized, and myIsFilled is cleared so that setOpen() fills again.
  dropRows();
  readTaskListCount();
  myIsFilled = false;
  const bool open = isExpanded();
  setOpen(open);
  // An open item has had its open box updated by fillChildren(); a closed one needs it done here.
  if (!open)
    updateExpandable();
}
