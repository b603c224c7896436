/*
 * Ties a task list row to the coordinate row above it and to the task it came from. The
 * constructor loads the list and then appends the row to its parent. The link to the parent is a
 * plain pointer, so whichever of the two goes first has to tell the other.
 */
#include "OvQCoordTaskListItem.h"

#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQCoordTaskData.h"
#include "OvQCoordTaskItem.h"
#include "OvQTaskListView.h"

OvQCoordTaskListItem::OvQCoordTaskListItem(OvQCoordTaskItem *coordItem, OvQCoordTaskData *coordTask, int listIndex)
  : OvQTaskListRowItem(OvQTaskListView::COORD_TASK_LIST_ITEM, listIndex),
    myCoordItem(coordItem),
    myCoordTask(coordTask)
{
  setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  if (OVQ_ASSERT(myCoordTask != NULL))
    showTaskList(coordTask->taskList(listIndex));
  // Set up before joining the tree, so that the view hears of it once.
  if (coordItem != nullptr)
    coordItem->addChild(this);
}

OvQCoordTaskListItem::~OvQCoordTaskListItem()
{
  // Null after detachCoordItem(), when the coordinate row is itself being destroyed and must not
  // be called.
  if (myCoordItem != nullptr)
    myCoordItem->forgetChildList(this);
}

void OvQCoordTaskListItem::detachCoordItem()
{
  myCoordItem = nullptr;
}

OvQCoordTaskItem *OvQCoordTaskListItem::coordItem() const
{
  return myCoordItem;
}

const OvQTaskItem *OvQCoordTaskListItem::ownerItem() const
{
  return myCoordItem;
}

OvQCoordDataSubject *OvQCoordTaskListItem::coordData() const
{
  if (!OVQ_ASSERT(checkTask()) || myCoordTask.isNull())
    return nullptr;
  return myCoordTask->coordData();
}

int OvQCoordTaskListItem::rtti() const
{
  return OvQTaskListView::COORD_TASK_LIST_ITEM;
}
