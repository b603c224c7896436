/*
 * Shows one task list as a labelled row with a child row per task, in list order. A subclass
 * constructs it with an item type and index, then hands over the list through showTaskList();
 * fillChildren() needs both that list and a place in the tree. Later additions and removals are
 * passed to the view along with this row and its list.
 */
#include "OvQTaskListRowItem.h"

#include "OvQAssert.h"
#include "OvQTaskData.h"
#include "OvQTaskItem.h"
#include "OvQTaskListData.h"
#include "OvQTaskListView.h"

OvQTaskListRowItem::OvQTaskListRowItem(int type, int listIndex)
  : QTreeWidgetItem(type), myTaskListIndex(listIndex), myTaskList(nullptr)
{
}

OvQTaskListRowItem::~OvQTaskListRowItem() = default;

void OvQTaskListRowItem::showTaskList(OvQTaskListData *taskList)
{
  myTaskList = taskList;
  if (OVQ_ASSERT(myTaskList != NULL))
    setText(0, myTaskList->taskListLabel());
}

int OvQTaskListRowItem::listIndex() const
{
  return myTaskListIndex;
}

OvQTaskListData *OvQTaskListRowItem::taskList() const
{
  return myTaskList.data();
}

int OvQTaskListRowItem::depth() const
{
  return treeDepth(this);
}

int OvQTaskListRowItem::taskDepth() const
{
  const OvQTaskItem *owner = ownerItem();
  if (owner != nullptr)
    return owner->taskDepth() + 1;
  // Without an owner the tree position stands in: a row at tree depth 1 reports 2.
  return depth() + 1;
}

OvQTaskListView *OvQTaskListRowItem::taskListView() const
{
  // No view is remembered here, so the result is null until the row has joined a tree.
  return qobject_cast<OvQTaskListView *>(treeWidget());
}

bool OvQTaskListRowItem::checkTask() const
{
  OvQTaskListView *view = taskListView();
  return view != nullptr && view->taskListData() != nullptr;
}

void OvQTaskListRowItem::fillChildren()
{
  if (!OVQ_ASSERT(checkTask()) || !OVQ_ASSERT(myTaskList != NULL))
    return;
  OvQTaskListView *view = taskListView();
  if (!OVQ_ASSERT(view != NULL))
    return;
  const int count = myTaskList->count();
  for (int i = 0; i < count; ++i)
  {
    OvQTaskData *task = myTaskList->taskAt(i);
    if (task == nullptr)
      continue;
    OvQTaskItem *row = view->createItem(task, this, OvQTaskListView::OPEN_CHILDREN);
    // The qualified call bypasses OvQTaskItem::setSelected(), which would post a selection change
    // for every row created.
    if (row != nullptr)
      row->QTreeWidgetItem::setSelected(false);
  }
}

void OvQTaskListRowItem::insertTask(int taskIndex)
{
  if (!OVQ_ASSERT(checkTask()) || !OVQ_ASSERT((myTaskList != NULL) && (taskListView() != NULL)))
    return;
  taskListView()->insertChildItem(this, myTaskList.data(), taskIndex, OvQTaskListView::OPEN_CHILDREN);
}

void OvQTaskListRowItem::removeTask(const QString &taskName, int taskIndex)
{
  OvQTaskListView *view = taskListView();
  if (view == nullptr)
    return;
  // The list may already be null here; the request still goes to the view.
  view->removeChildItems(this, myTaskList.data(), taskName, taskIndex);
}

QTreeWidgetItem *OvQTaskListRowItem::childAt(int index) const
{
  if (index < 0 || index >= childCount())
    return nullptr;
  return child(index);
}

void OvQTaskListRowItem::takeItem(QTreeWidgetItem *item)
{
  if (!OVQ_ASSERT(item != NULL))
    return;
  OvQTaskListView *view = taskListView();
  if (view != nullptr)
    view->itemTaken(item);
  // The item is detached but not deleted, so ownership passes to the caller.
  removeChild(item);
}

// Deliberately empty, so a sort request leaves the list order intact.
void OvQTaskListRowItem::sortChildItems(int, bool)
{
}

void OvQTaskListRowItem::setSelected(bool on)
{
  QTreeWidgetItem::setSelected(on);
  OvQTaskListView *view = taskListView();
  if (view != nullptr)
    view->postSelectionChanged();
}
