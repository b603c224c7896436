/*
 * Fills a macro row from the list at index 0 of its task and keeps the child rows in step with
 * that list. Construction connects the task's add and remove signals, so later changes arrive
 * through the two slots whether or not fillChildren() has run. The view does the work of creating,
 * inserting and removing rows, with this row passed as the parent.
 */
#include "OvQMacroTaskItem.h"

#include "OvQAssert.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"
#include "OvQTaskListView.h"

OvQMacroTaskItem::OvQMacroTaskItem(OvQTaskListView *view, OvQTaskData *macro)
  : OvQTaskItem(view, macro, false, OvQTaskListView::MACRO_TASK_ITEM)
{
  connectMacro();
}

OvQMacroTaskItem::OvQMacroTaskItem(QTreeWidgetItem *parent, OvQTaskData *macro)
  : OvQTaskItem(parent, macro, false, OvQTaskListView::MACRO_TASK_ITEM)
{
  connectMacro();
}

void OvQMacroTaskItem::connectMacro()
{
  // Without a task there is no sender to connect, so the row stays empty of updates.
  if (!OVQ_ASSERT(task() != NULL))
    return;
  connect(task(), &OvQTaskData::taskAdded, this, &OvQMacroTaskItem::handleTaskAdded);
  connect(task(), &OvQTaskData::aboutToRemoveTask, this, &OvQMacroTaskItem::handleAboutToRemoveTask);
}

int OvQMacroTaskItem::rtti() const
{
  return OvQTaskListView::MACRO_TASK_ITEM;
}

void OvQMacroTaskItem::fillChildren()
{
  if (!OVQ_ASSERT(checkTask()))
    return;
  OvQTaskListView *view = taskListView();
  if (!OVQ_ASSERT((myTask != NULL) && (myTask->taskListCount() > 0) && (taskListView() != NULL)))
    return;
  OvQTaskListData *taskList = myTask->taskList(0);
  if (!OVQ_ASSERT(taskList != NULL) || !OVQ_ASSERT(view != NULL))
    return;
  // The flags follow the view's editability at the moment of filling, and a later change does not
  // touch rows already made.
  const int flags = view->isEditable() ? EDITABLE_CHILD_FLAGS : READ_ONLY_CHILD_FLAGS;
  const int count = taskList->count();
  for (int i = 0; i < count; ++i)
  {
    OvQTaskData *child = taskList->taskAt(i);
    if (child != nullptr)
      view->createItem(child, this, flags);
  }
  // Sorting once after the loop avoids moving rows on every insertion. A negative sort column
  // leaves the rows as they were created.
  if (view->sortColumn() >= 0)
    sortChildItems(view->sortColumn(), true);
}

void OvQMacroTaskItem::handleTaskAdded(const QString &, int, const QString &, int taskIndex)
{
  OvQTaskListView *view = taskListView();
  if (view == nullptr || myTask.isNull() || myTask->taskListCount() <= 0)
    return;
  const int flags = view->isEditable() ? EDITABLE_ADDED_CHILD_FLAGS : READ_ONLY_ADDED_CHILD_FLAGS;
  view->insertChildItem(this, myTask->taskList(0), taskIndex, flags);
}

void OvQMacroTaskItem::handleAboutToRemoveTask(const QString &, int, const QString &taskName, int taskIndex)
{
  OvQTaskListView *view = taskListView();
  if (view == nullptr || myTask.isNull())
    return;
  // A task without lists still passes the request on, with a null list.
  OvQTaskListData *list = myTask->taskListCount() > 0 ? myTask->taskList(0) : nullptr;
  view->removeChildItems(this, list, taskName, taskIndex);
}
