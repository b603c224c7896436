/*
 * Builds and maintains the child rows of a goal task: up to four list rows and the goal's own row,
 * in a fixed order. The item flags and the state of each list decide which rows exist, so a row
 * can come and go while the item is open. fillChildren() makes the first set, and the signal
 * handlers then change single rows and call updateGoalItem() to keep the own row in step. Until
 * the item is filled, only the open box is kept current. Rows are entered in myChildLists and
 * myGoalItem, and slotPosition() works out their places from these.
 */
#include "OvQGoalTaskItem.h"

#include "OvQAssert.h"
#include "OvQGoalTaskData.h"
#include "OvQGoalTaskListItem.h"
#include "OvQTaskListData.h"
#include "OvQTaskListView.h"

namespace
{
/// The slot of a list in the order of the rows; the own row is slot 2.
int listSlot(int listIndex)
{
  // Lists 0 and 1 keep their numbers, while lists 2 and 3 move up to slots 3 and 4 to leave room
  // for the own row.
  return listIndex < 2 ? listIndex : listIndex + 1;
}
const int GOAL_ROW_SLOT = 2;
} // namespace

OvQGoalTaskItem::OvQGoalTaskItem(OvQTaskListView *view, OvQGoalTaskData *goalTask, int flags)
  : OvQTaskItem(view, goalTask, false, OvQTaskListView::GOAL_TASK_ITEM),
    myFlags(flags),
    myIsFilled(false),
    myChildLists{nullptr, nullptr, nullptr, nullptr}
{
  connectGoalTask();
}

OvQGoalTaskItem::OvQGoalTaskItem(QTreeWidgetItem *parent, OvQGoalTaskData *goalTask, int flags)
  : OvQTaskItem(parent, goalTask, false, OvQTaskListView::GOAL_TASK_ITEM),
    myFlags(flags),
    myIsFilled(false),
    myChildLists{nullptr, nullptr, nullptr, nullptr}
{
  connectGoalTask();
}

OvQGoalTaskItem::~OvQGoalTaskItem()
{
  // The rows are deleted after this body, by the tree widget item.
  for (OvQGoalTaskListItem *&row : myChildLists)
  {
    // A row still attached would call forgetChildList() from its destructor, when this part of the
    // object is already gone.
    if (row != nullptr)
      row->detachGoalItem();
    row = nullptr;
  }
}

void OvQGoalTaskItem::connectGoalTask()
{
  OvQGoalTaskData *goal = goalTaskData();
  if (!OVQ_ASSERT(goal != NULL))
    return;
  connect(goal, &OvQTaskData::taskAdded, this, &OvQGoalTaskItem::handleTaskAdded);
  connect(goal, &OvQTaskData::aboutToRemoveTask, this, &OvQGoalTaskItem::handleAboutToRemoveTask);
  connect(goal, &OvQGoalTaskData::taskListEnabledChanged, this,
                 &OvQGoalTaskItem::handleTaskListEnabledChanged);
  updateExpandable();
}

OvQGoalTaskData *OvQGoalTaskItem::goalTaskData() const
{
  return qobject_cast<OvQGoalTaskData *>(myTask.data());
}

int OvQGoalTaskItem::rtti() const
{
  return OvQTaskListView::GOAL_TASK_ITEM;
}

int OvQGoalTaskItem::itemFlags() const
{
  return myFlags;
}

bool OvQGoalTaskItem::isFilled() const
{
  return myIsFilled;
}

OvQGoalTaskListItem *OvQGoalTaskItem::childList(int listIndex) const
{
  return listIndex >= 0 && listIndex < LIST_COUNT ? myChildLists[listIndex] : nullptr;
}

OvQTaskItem *OvQGoalTaskItem::goalItem() const
{
  // The pointer is guarded, so it reads as null once the own row has been deleted, whoever deleted
  // it.
  return myGoalItem.data();
}

void OvQGoalTaskItem::forgetChildList(OvQGoalTaskListItem *row)
{
  for (OvQGoalTaskListItem *&entry : myChildLists)
    if (entry == row)
      entry = nullptr;
}

int OvQGoalTaskItem::alwaysFlag(int listIndex)
{
  // The outer lists 0 and 3 share one flag and the inner lists 1 and 2 the other, so lists can
  // only be asked for in these pairs.
  return listIndex == 0 || listIndex == 3 ? OvQTaskListView::ALWAYS_SHOW_EVERY_GOAL_LISTS
                                          : OvQTaskListView::ALWAYS_SHOW_GOAL_LISTS;
}

int OvQGoalTaskItem::whenFilledFlag(int listIndex)
{
  return listIndex == 0 || listIndex == 3 ? OvQTaskListView::SHOW_FILLED_EVERY_GOAL_LISTS
                                          : OvQTaskListView::SHOW_FILLED_GOAL_LISTS;
}

int OvQGoalTaskItem::slotPosition(int slot) const
{
  // Walks back to the nearest earlier element that is a child now. With only list 0 and the own
  // row present, list 3 (slot 4) finds no row for list 2, then the own row at index 1, and gets
  // position 2.
  for (int earlier = slot - 1; earlier >= 0; --earlier)
  {
    QTreeWidgetItem *element = nullptr;
    if (earlier == GOAL_ROW_SLOT)
      element = myGoalItem.data();
    else
      element = myChildLists[earlier < GOAL_ROW_SLOT ? earlier : earlier - 1];
    const int index = element != nullptr ? indexOfChild(element) : -1;
    if (index >= 0)
      return index + 1;
  }
  return 0;
}

void OvQGoalTaskItem::fillChildren()
{
  if (!OVQ_ASSERT(checkTask()))
    return;
  OvQGoalTaskData *goalTask = goalTaskData();
  if (!OVQ_ASSERT(goalTask != NULL))
    return;
  for (int listIndex = 0; listIndex < LIST_COUNT; ++listIndex)
  {
    // The own row is made just before list 2, so a first fill creates the rows in display order
    // and none has to be moved.
    if (listIndex == 2 && (myFlags & OvQTaskListView::SHOW_GOAL_ROW) != 0 && myGoalItem.isNull())
      createGoalRow();
    // The result may be null when the flags do not ask for the row; the entry then stays null.
    if (myChildLists[listIndex] == nullptr)
      createChildList(goalTask, listIndex, alwaysFlag(listIndex), whenFilledFlag(listIndex), true);
  }
  myIsFilled = true;
  updateExpandable();
}

void OvQGoalTaskItem::sortChildItems(int, bool)
{
}

OvQGoalTaskListItem *OvQGoalTaskItem::createChildList(OvQGoalTaskData *goal, int listIndex, int always,
                                                      int whenFilled, bool fill)
{
  if (!OVQ_ASSERT(checkTask()) || !OVQ_ASSERT(goal != NULL))
    return nullptr;
  if (!OVQ_ASSERT((listIndex >= 0) && (listIndex < LIST_COUNT)) || !OVQ_ASSERT(myChildLists[listIndex] == NULL))
    return nullptr;

  const bool isEmpty = goal->isTaskListEmpty(listIndex);
  bool isHidden = false;
  // When the lists are editable, a disabled list that holds tasks is still shown, so that its
  // check box can be used to turn it on again. Otherwise being disabled hides it just as being
  // empty does.
  if ((myFlags & whenFilled) != 0)
  {
    if ((myFlags & OvQTaskListView::EDITABLE_LISTS) != 0)
      isHidden = isEmpty;
    else
      isHidden = isEmpty || !goal->isTaskListEnabled(listIndex);
  }
  // The "always" flag wins over isHidden: an empty list gets a row if that flag is set. With only
  // the "while filled" flag, an empty list gets none.
  const bool makeRow = (myFlags & always) != 0 || ((myFlags & whenFilled) != 0 && !isHidden);
  if (!makeRow)
    return nullptr;

  // The position is worked out before the row exists, because the row's constructor appends it to
  // this item and would change the child list.
  const int position = slotPosition(listSlot(listIndex));
  OvQGoalTaskListItem *row = new OvQGoalTaskListItem(this, goal, listIndex);
  OVQ_CHECK_PTR(row);
  if (row == nullptr)
    return nullptr;
  if (indexOfChild(row) != position)
  {
    removeChild(row);
    insertChild(position, row);
  }
  // The check box switches a list on and off, so it is shown only when the lists are editable.
  row->setCheckBoxHidden((myFlags & OvQTaskListView::EDITABLE_LISTS) == 0);
  myChildLists[listIndex] = row;
  if (fill)
    row->fillChildren();
  return row;
}

void OvQGoalTaskItem::createGoalRow()
{
  if (myTask.isNull())
    return;
  const int position = slotPosition(GOAL_ROW_SLOT);
  OvQTaskItem *row = new OvQTaskItem(static_cast<QTreeWidgetItem *>(this), myTask.data(), true);
  OVQ_CHECK_PTR(row);
  if (row == nullptr)
    return;
  // Shown for its parameters, never selected.
  row->setFlags(row->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
  // As with the list rows, a new row starts out as the last child and is moved up if later lists
  // already have rows.
  if (indexOfChild(row) != position)
  {
    removeChild(row);
    insertChild(position, row);
  }
  myGoalItem = row;
}

// Before the first filling the open box is worked out from the flags and the lists: it shows if
// ALWAYS_EXPANDABLE is set, or if the goal is active and a requested list holds tasks and is
// enabled or editable. After filling, the child rows themselves decide.
bool OvQGoalTaskItem::updateExpandable()
{
  if (!OVQ_ASSERT(checkTask()))
    return false;
  const ChildIndicatorPolicy before = childIndicatorPolicy();
  ChildIndicatorPolicy after = QTreeWidgetItem::DontShowIndicatorWhenChildless;
  if (!myIsFilled)
  {
    bool expandable = (myFlags & OvQTaskListView::ALWAYS_EXPANDABLE) != 0;
    OvQGoalTaskData *goal = goalTaskData();
    if (!expandable && goal == nullptr)
      qDebug("OvQTaskListView::updateExpandable() myTask is now NULL");
    if (!expandable && goal != nullptr && goal->isActive())
    {
      // The lists are looked up before the task's lock is taken: reaching the
      // lists before and after every goal takes the map data's lock, which
      // comes first.
      const int everyGoalLists =
          OvQTaskListView::ALWAYS_SHOW_EVERY_GOAL_LISTS | OvQTaskListView::SHOW_FILLED_EVERY_GOAL_LISTS;
      const int goalLists = OvQTaskListView::ALWAYS_SHOW_GOAL_LISTS | OvQTaskListView::SHOW_FILLED_GOAL_LISTS;
      OvQTaskListData *lists[LIST_COUNT] = {nullptr, nullptr, nullptr, nullptr};
      bool requested[LIST_COUNT];
      for (int listIndex = 0; listIndex < LIST_COUNT; ++listIndex)
      {
        const int group = (listIndex == 0 || listIndex == 3) ? everyGoalLists : goalLists;
        // Lists that no flag asks for are neither looked up nor counted, since opening the item
        // would make no row for them.
        requested[listIndex] = (myFlags & group) != 0;
        if (requested[listIndex])
          lists[listIndex] = goal->taskList(listIndex);
      }
      goal->lock("OvQGoalTaskItem::updateExpandable()");
      // The loop has no early return, so the unlock below is reached on every path.
      for (int listIndex = 0; listIndex < LIST_COUNT && !expandable; ++listIndex)
      {
        if (!requested[listIndex])
          continue;
        OvQTaskListData *curList = lists[listIndex];
        if (!OVQ_ASSERT(curList != NULL))
          continue;
        // A list in the middle of losing its only task counts as empty.
        const int count = curList->count();
        // A count of 1 with an update under way is treated like 0, so the open box can already go
        // while the last task is being removed.
        if (count == 0 || (count == 1 && curList->isUpdating()))
          continue;
        if (goal->isTaskListEnabled(listIndex) || (myFlags & OvQTaskListView::EDITABLE_LISTS) != 0)
          expandable = true;
      }
      goal->unlock("OvQGoalTaskItem::updateExpandable()");
    }
    after = expandable ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicator;
  }
  if (after == before)
    return false;
  setChildIndicatorPolicy(after);
  return true;
}

// Called after a list row has been made, shown or removed. The own row exists only beside at least
// one visible list row, and hidden rows do not count.
void OvQGoalTaskItem::updateGoalItem()
{
  if (!myIsFilled || (myFlags & OvQTaskListView::SHOW_GOAL_ROW) == 0 || myTask.isNull())
    return;
  if (!OVQ_ASSERT(checkTask()))
    return;
  bool anyListShown = false;
  for (OvQGoalTaskListItem *row : myChildLists)
    anyListShown = anyListShown || (row != nullptr && !row->isHidden());
  if (!anyListShown)
  {
    if (!myGoalItem.isNull())
    {
      OvQTaskItem *row = myGoalItem.data();
      // Deleting the row also clears the guarded myGoalItem, so a later call can create it anew.
      takeItem(row);
      delete row;
    }
  }
  else if (myGoalItem.isNull())
  {
    createGoalRow();
  }
}

void OvQGoalTaskItem::emitTaskListOnChanged(int listIndex, bool on)
{
  emit taskListOnChanged(listIndex, on);
}

void OvQGoalTaskItem::dropRows()
{
  // Taking rows from the end leaves the indexes of the others unchanged. Each list row clears its
  // own entry through forgetChildList() as it is deleted.
  while (childCount() > 0)
  {
    QTreeWidgetItem *row = child(childCount() - 1);
    takeItem(row);
    delete row;
  }
  for (OvQGoalTaskListItem *&row : myChildLists)
    row = nullptr;
  myGoalItem = nullptr;
}

void OvQGoalTaskItem::setOpen(bool on)
{
  // Filling and expanding can lead back here through handlers; such a nested call is ignored until
  // the outer one is done.
  if (myIsOpening)
    return;
  myIsOpening = true;
  if (on && !myIsFilled)
    fillChildren();
  setExpanded(on);
  if (on && (myFlags & OvQTaskListView::OPEN_CHILDREN) != 0)
  {
    for (int i = 0; i < childCount(); ++i)
      child(i)->setExpanded(true);
  }
  // On closing, the rows are kept if at least one of them has children, so reopening needs no
  // refill.
  if (!on && (myFlags & OvQTaskListView::ALWAYS_SHOW_GOAL_LISTS) != 0)
  {
    bool anyTasks = false;
    for (int i = 0; i < childCount() && !anyTasks; ++i)
      anyTasks = child(i)->childCount() > 0;
    if (!anyTasks && childCount() > 0)
    {
      // Rows of empty lists are given up; the next opening rebuilds them.
      dropRows();
      // With myIsFilled cleared, updateExpandable() goes by the flags and lists again, and the
      // next opening calls fillChildren().
      myIsFilled = false;
      updateExpandable();
    }
  }
  myIsOpening = false;
}

void OvQGoalTaskItem::handleTaskAdded(const QString &, int listIndex, const QString &, int taskIndex)
{
  if (!OVQ_ASSERT(checkTask()))
    return;
  bool newRow = false;
  if (myIsFilled)
  {
    const int taskListIndex = listIndex;
    if (!OVQ_ASSERT((taskListIndex >= 0) && (taskListIndex < OvQGoalTaskData::TASK_LIST_COUNT)))
      return;
    OvQGoalTaskListItem *row = myChildLists[listIndex];
    if (row != nullptr)
    {
      row->insertTask(taskIndex);
      // The row may have been hidden. Showing it can make it the first visible list row, which is
      // why the own row is checked next.
      row->setHidden(false);
      updateGoalItem();
      return;
    }
    OvQGoalTaskData *goal = goalTaskData();
    // A new row is filled from the list, so unlike the branch above there is no insertTask() call.
    row = goal != nullptr
              ? createChildList(goal, listIndex, alwaysFlag(listIndex), whenFilledFlag(listIndex), true)
              : nullptr;
    // No row is made when the flags do not ask for this list, or when it is disabled and not
    // editable. Nothing visible has changed then.
    if (row == nullptr)
      return;
    newRow = true;
    updateGoalItem();
  }
  if (!myIsFilled || newRow)
  {
    if (updateExpandable())
      emitDataChanged();
  }
}

void OvQGoalTaskItem::handleAboutToRemoveTask(const QString &, int listIndex, const QString &taskName,
                                              int taskIndex)
{
  const int taskListIndex = listIndex;
  if (!OVQ_ASSERT((taskListIndex >= 0) && (taskListIndex < OvQGoalTaskData::TASK_LIST_COUNT)))
    return;
  if (myIsFilled)
  {
    OvQGoalTaskListItem *row = myChildLists[listIndex];
    if (row == nullptr)
      return;
    row->removeTask(taskName, taskIndex);
    // A row shown while its list is filled goes with its last task. Its destructor clears the
    // entry in myChildLists, so the next added task finds null and makes a new row. The own row
    // may have to follow if this was the last visible list.
    if ((myFlags & whenFilledFlag(listIndex)) != 0 && row->childCount() == 0)
    {
      takeItem(row);
      delete row;
      updateGoalItem();
    }
  }
  if (updateExpandable())
    emitDataChanged();
}

void OvQGoalTaskItem::handleTaskListEnabledChanged(int listIndex, bool on)
{
  if (!OVQ_ASSERT((listIndex >= 0) && (listIndex < OvQGoalTaskData::TASK_LIST_COUNT)))
    return;
  OvQGoalTaskListItem *row = myChildLists[listIndex];
  // The entry is null before filling or when the list has no row; a row made later reads the
  // enabled state in its constructor.
  if (row != nullptr && !row->isCheckBoxHidden())
    row->setOn(on);
}
