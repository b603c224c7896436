/*
 * Adds a check box to the row of a goal's task list, showing whether that list is enabled. The
 * state is kept in myIsOn, and data() and setData() link it to the tree's check state. Changes by
 * the user go through switchCheckBox(), which tests whether they are allowed and reports them
 * through the goal row, while setOn() takes over a state from the task without reporting it.
 */
#include "OvQGoalTaskListItem.h"

#include "OvQAssert.h"
#include "OvQGoalData.h"
#include "OvQGoalTaskData.h"
#include "OvQGoalTaskItem.h"
#include "OvQTaskListView.h"

#include <QStyle>
#include <QStyleOptionViewItem>

OvQGoalTaskListItem::OvQGoalTaskListItem(OvQGoalTaskItem *goalItem, OvQGoalTaskData *goalTask, int listIndex)
  : OvQTaskListRowItem(OvQTaskListView::GOAL_TASK_LIST_ITEM, listIndex),
    myGoalItem(goalItem),
    myGoalTask(goalTask),
    myIsCheckBoxHidden(false),
    myIsOn(false)
{
  setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
  if (OVQ_ASSERT(myGoalTask != NULL))
  {
    showTaskList(goalTask->taskList(listIndex));
    myIsOn = goalTask->isTaskListEnabled(listIndex);
  }
  // Set up before joining the tree, so that the view hears of it once.
  if (goalItem != nullptr)
    goalItem->addChild(this);
}

OvQGoalTaskListItem::~OvQGoalTaskListItem()
{
  // Null once the goal row has detached this one because it is being destroyed itself.
  if (myGoalItem != nullptr)
    myGoalItem->forgetChildList(this);
}

void OvQGoalTaskListItem::detachGoalItem()
{
  myGoalItem = nullptr;
}

OvQGoalTaskItem *OvQGoalTaskListItem::goalItem() const
{
  return myGoalItem;
}

const OvQTaskItem *OvQGoalTaskListItem::ownerItem() const
{
  return myGoalItem;
}

OvQGoalData *OvQGoalTaskListItem::goalData() const
{
  if (!OVQ_ASSERT(checkTask()) || myGoalTask.isNull())
    return nullptr;
  return myGoalTask->goalData();
}

void OvQGoalTaskListItem::setCheckBoxHidden(bool hidden)
{
  if (myIsCheckBoxHidden == hidden)
    return;
  myIsCheckBoxHidden = hidden;
  emitDataChanged();
}

bool OvQGoalTaskListItem::isCheckBoxHidden() const
{
  return myIsCheckBoxHidden;
}

bool OvQGoalTaskListItem::isOn() const
{
  return myIsOn;
}

void OvQGoalTaskListItem::setOn(bool on)
{
  // After a user's change myIsOn already has the new value, so the same value coming back from the
  // task stops here.
  if (myIsOn == on)
    return;
  myIsOn = on;
  emitDataChanged();
}

void OvQGoalTaskListItem::paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index)
{
  OvQTaskListView *view = taskListView();
  if (view == nullptr)
    return;
  // With a depth limit of 1, a row at depth 2 is painted normally and one at depth 3 disabled.
  // switchCheckBox() uses the same bound, so the look matches what can be switched.
  if (myIsCheckBoxHidden || depth() <= view->depthLimit() + 1)
  {
    view->paintItemBase(painter, option, index);
    return;
  }
  // Out of reach: the check box is painted disabled.
  QStyleOptionViewItem disabled(option);
  disabled.state &= ~QStyle::State_Enabled;
  view->paintItemBase(painter, disabled, index);
}

int OvQGoalTaskListItem::rtti() const
{
  return OvQTaskListView::GOAL_TASK_LIST_ITEM;
}

void OvQGoalTaskListItem::activate()
{
  switchCheckBox(!myIsOn);
}

void OvQGoalTaskListItem::switchCheckBox(bool on)
{
  OvQTaskListView *view = taskListView();
  if (myIsCheckBoxHidden || view == nullptr || depth() > view->depthLimit() + 1 || !view->isEditable())
    return;
  if (on == myIsOn)
    return;
  // The state is stored before it is reported, so a handler that reads isOn() sees the new value.
  myIsOn = on;
  emitDataChanged();
  if (myGoalItem != nullptr)
    myGoalItem->emitTaskListOnChanged(myTaskListIndex, on);
}

QVariant OvQGoalTaskListItem::data(int column, int role) const
{
  // An invalid variant means no check state, so no box is drawn.
  if (role == Qt::CheckStateRole && column == 0)
    return myIsCheckBoxHidden ? QVariant() : QVariant(myIsOn ? Qt::Checked : Qt::Unchecked);
  return QTreeWidgetItem::data(column, role);
}

void OvQGoalTaskListItem::setData(int column, int role, const QVariant &value)
{
  if (role == Qt::CheckStateRole && column == 0)
  {
    // The value is not passed to the base class, which would keep a second copy of the state. A
    // refused change leaves myIsOn as it was.
    switchCheckBox(value.toInt() == Qt::Checked);
    return;
  }
  QTreeWidgetItem::setData(column, role, value);
}
