/*
 * Turns a task list into rows of a tree widget and keeps those rows in step with the list while it
 * is shown. setTaskListData() builds the rows through createItem() and then connects to the list,
 * whose signals lead to insertChildItem() for one added task and to takeItem() for a removed one.
 * Rows are painted and renamed through a private delegate that hands the work to the row's own
 * class. The flags for filling, filtering, renaming and the pending selection notice are shared
 * state that changes what the other methods do, so the order in which they are set and cleared
 * matters. Dying rows report back through forgetItem(), because the view keeps plain pointers to
 * them.
 */
#include "OvQTaskListView.h"

#include "OvQAssert.h"
#include "OvQCoordTaskData.h"
#include "OvQCoordTaskItem.h"
#include "OvQEmitSignalEvent.h"
#include "OvQGoalTaskData.h"
#include "OvQGoalTaskItem.h"
#include "OvQGoalTaskListItem.h"
#include "OvQTaskListRowItem.h"
#include "OvQHasTaskDepth.h"
#include "OvQMacroTaskItem.h"
#include "OvQMapData.h"
#include "OvQTaskData.h"
#include "OvQTaskItem.h"
#include "OvQTaskListData.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelection>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>

#include <utility>

// The validator matches the whole text against this, so one refused character anywhere rejects the
// input: "a b" passes, "a;b" does not. The star also lets an empty text pass.
const char *const OvQTaskListView::RENAME_PATTERN = "[^#;%\"]*";

namespace
{
/// Space above and below the text of every row.
const int ITEM_MARGIN = 2;

/// Paints the rows through their own paintCell() and opens the rename box
/// of task rows.
class TaskListViewDelegate : public QStyledItemDelegate
{
public:
  explicit TaskListViewDelegate(OvQTaskListView *view) : QStyledItemDelegate(view), myView(view) {}

  // Goes straight to the base class. Calling paint() here instead would dispatch to the row's
  // paintCell() again.
  void paintBase(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
  {
    QStyledItemDelegate::paint(painter, option, index);
  }

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
  {
    // An index without an item gives null, both casts then fail, and the cell is painted as a
    // plain one.
    QTreeWidgetItem *item = myView->itemForIndex(index);
    if (OvQTaskItem *taskItem = dynamic_cast<OvQTaskItem *>(item))
      taskItem->paintCell(painter, option, index);
    else if (OvQGoalTaskListItem *listItem = dynamic_cast<OvQGoalTaskListItem *>(item))
      listItem->paintCell(painter, option, index);
    else
      paintBase(painter, option, index);
  }

  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
  {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The margin counts twice, above and below: a base height of 17 becomes 17 + 2 * 2 = 21.
    size.rheight() += 2 * ITEM_MARGIN;
    return size;
  }

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
  {
    QLineEdit *renameBox = new QLineEdit(parent);
    renameBox->setObjectName(QStringLiteral("qt_renamebox"));
    renameBox->setFrame(false);
    // Owned by the box, so that renames do not pile validators up.
    renameBox->setValidator(OvQTaskListView::createRenameValidator(renameBox));
    // Only task rows are recorded as being renamed. closeEditor() relies on this record to tell
    // which row a closing box belonged to.
    if (OvQTaskItem *taskItem = dynamic_cast<OvQTaskItem *>(myView->itemForIndex(index)))
      myView->renameOpened(taskItem, index.column());
    return renameBox;
  }

  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
  {
    // For a task row the text is not written to the model here; okRename() decides what becomes of
    // it. Other rows take the usual path of the base delegate.
    if (OvQTaskItem *taskItem = dynamic_cast<OvQTaskItem *>(myView->itemForIndex(index)))
      taskItem->okRename(index.column());
    else
      QStyledItemDelegate::setModelData(editor, model, index);
  }

private:
  OvQTaskListView *myView;
};
} // namespace

OvQTaskListView::OvQTaskListView(QObject *mapData, QWidget *parent, const char *name)
  : QTreeWidget(parent),
    myMapData(mapData),
    myLastCreatedItem(nullptr),
    myTaskFilter(nullptr),
    myIsEditable(false),
    myDepthLimit(0),
    myDefaultItemFlags(ALWAYS_SHOW_GOAL_LISTS),
    mySelectionNoticePending(false),
    mySelectNewItems(false),
    myShowAllTasks(true),
    myIsApplyingFilter(false),
    myIsRenaming(false),
    mySortColumn(0),
    myRenameColumn(0),
    myIsRestoringCurrent(false),
    myIsFilling(false)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setColumnCount(1);
  setHeaderLabels(QStringList(tr("")));
  header()->setStretchLastSection(true);
  setRootIsDecorated(true);
  // The view does not take ownership of a delegate set on it, so the delegate is given the view as
  // its QObject parent and dies with it.
  setItemDelegate(new TaskListViewDelegate(this));
  connect(this, &QTreeWidget::itemExpanded, this, &OvQTaskListView::handleItemExpanded);
  connect(this, &QTreeWidget::itemCollapsed, this, &OvQTaskListView::handleItemCollapsed);
}

OvQTaskListView::~OvQTaskListView()
{
  // The items go while the view is whole, so that each can be forgotten.
  if (!myTaskListPtr.isNull())
    disconnect(myTaskListPtr.data(), nullptr, this, nullptr);
  // Must run before the members go: left to the base class destructor, the rows would die after
  // myTopItems and the other members they are removed from. Being called from a destructor, it
  // runs this class's clear(), not an override.
  clear();
  myTaskListPtr = nullptr;
  myMapData = nullptr;
}

// ---- the list shown ----------------------------------------------------------

void OvQTaskListView::setTaskListData(OvQTaskListData *list)
{
  // A list that was deleted leaves its items until something else is
  // attached; attaching null then empties the view.
  if (list == myTaskListPtr.data() && (list != nullptr || topLevelItemCount() == 0))
    return;
  // Without this, signals of the old list would still arrive and their indexes would be looked up
  // in the new list.
  if (!myTaskListPtr.isNull())
    disconnect(myTaskListPtr.data(), nullptr, this, nullptr);
  clear();
  myTaskListPtr = list;
  if (list == nullptr)
    return;

  // An ordered list turns sorting off (-1), so rows keep the list's order; any other list is
  // sorted by column 0.
  setSortColumn(list->isOrdered() ? -1 : 0);
  const bool isSpecialList = list->taskListIndex() == OvQMapData::SPECIAL_TASK_LIST;
  const int count = list->count();
  setUpdatesEnabled(false);
  // The items (with the rows of macros, filled as they are made) are built
  // outside the tree and join it in one step: the tree hears of one
  // insertion instead of one per row.
  myIsFilling = true;
  myFillItems.reserve(count);
  for (int i = 0; i < count; ++i)
  {
    OvQTaskData *task = list->taskAt(i);
    // Skipped tasks, here and where createItem() returns null, leave fewer rows than list entries.
    // A row's position is therefore not reliably its task's list index, which insertChildItem()
    // allows for.
    if (task == nullptr)
      continue;
    OvQTaskItem *item = createItem(task, nullptr, 0);
    // In the special list every row except coordinate rows is given a depth offset of 1.
    if (item != nullptr && isSpecialList && item->rtti() != COORD_TASK_ITEM)
      item->setDepthOffset(1);
  }
  // Cleared before the rows join the tree, so that from here on placeTopItem() adds directly and
  // createItem() no longer puts hiding or selecting off.
  myIsFilling = false;
  QList<QTreeWidgetItem *> items;
  // The swap also leaves myFillItems empty for the next fill.
  items.swap(myFillItems);
  addTopLevelItems(items);
  // The exchange empties the member while its old content is walked. The guarded pointers skip
  // rows that died since they were noted.
  for (const QPointer<OvQTaskItem> &item : std::exchange(myItemsToHide, {}))
    if (!item.isNull())
      item->setHidden(true);
  for (const QPointer<OvQTaskItem> &item : std::exchange(myItemsToSelect, {}))
    if (!item.isNull())
      item->setSelected(true);
  // Comes after the rows have joined, since it sorts the children of the tree's root, and before
  // painting resumes, so the unsorted state is not drawn.
  sort();
  setUpdatesEnabled(true);

  // Connected only once the fill is done. The early return for an unchanged list keeps a second
  // call from connecting twice, which would add each new task as two rows.
  connect(list, &OvQTaskListData::taskAdded, this, &OvQTaskListView::handleTaskAdded);
  connect(list, &OvQTaskListData::aboutToRemoveTask, this, &OvQTaskListView::handleAboutToRemoveTask);
}

OvQTaskListData *OvQTaskListView::taskListData()
{
  return myTaskListPtr.data();
}

void OvQTaskListView::setMapData(QObject *mapData)
{
  myMapData = mapData;
}

QObject *OvQTaskListView::mapData()
{
  return myMapData.data();
}

// ---- items -----------------------------------------------------------------

OvQTaskItem *OvQTaskListView::createItem(OvQTaskData *task, QTreeWidgetItem *parent, int flags)
{
  if (!OVQ_ASSERT(task != NULL))
    return nullptr;
  // Stays null both for a task that is not a goal task and for one whose class does not match; the
  // second case is caught below, when the goal item is about to be made.
  OvQGoalTaskData *goalTask = task->isGoalTask() ? qobject_cast<OvQGoalTaskData *>(task) : nullptr;
  if (!isEditable() && goalTask != nullptr && goalTask->goalData() == nullptr)
    return nullptr;
  // Zero stands for "use the default", so a caller cannot ask for an item with no flags through
  // this argument.
  if (flags == 0)
    flags = myDefaultItemFlags;

  OvQTaskItem *item = nullptr;
  // The kind of task matters only when it has lists. A goal or macro task without lists gets a
  // plain row, as there is nothing to open.
  if (task->taskListCount() > 0)
  {
    if (task->isGoalTask())
    {
      if (!OVQ_ASSERT(goalTask != NULL))
        return nullptr;
      OvQGoalTaskItem *goalItem = parent != nullptr ? new OvQGoalTaskItem(parent, goalTask, flags)
                                                    : new OvQGoalTaskItem(this, goalTask, flags);
      // Tests a single bit: flags 8 give 8 & 32 = 0 and no connection, flags 40 give 32 and
      // connect the row's check box signal to the view.
      if ((flags & EDITABLE_LISTS) != 0)
        connect(goalItem, &OvQGoalTaskItem::taskListOnChanged, this, &OvQTaskListView::handleGoalTaskListOnChanged);
      item = goalItem;
    }
    else if (task->isMacroTask())
    {
      OvQMacroTaskItem *macroItem =
          parent != nullptr ? new OvQMacroTaskItem(parent, task) : new OvQMacroTaskItem(this, task);
      // Filling makes further rows, which may be macros that fill in turn. The limit ends that for
      // macros nested in themselves: one at depth 7 is filled, one at depth 8 is not.
      if (macroItem->depth() < MAX_MACRO_FILL_DEPTH)
        macroItem->fillChildren();
      item = macroItem;
    }
    else
    {
      OvQCoordTaskData *coordTask = qobject_cast<OvQCoordTaskData *>(task);
      if (!OVQ_ASSERT(coordTask != NULL))
        return nullptr;
      item = parent != nullptr ? new OvQCoordTaskItem(parent, coordTask) : new OvQCoordTaskItem(this, coordTask);
    }
  }
  else
  {
    item = parent != nullptr ? new OvQTaskItem(parent, task, true) : new OvQTaskItem(this, task, false);
  }
  OVQ_CHECK_PTR(item);

  Qt::ItemFlags itemFlags = item->flags();
  // Rows below another row can be dragged in any view, top-level rows only in a view that is not
  // editable. setFlag() also clears the flag when the condition is false.
  itemFlags.setFlag(Qt::ItemIsDragEnabled, parent != nullptr || !isEditable());
  if (item->rtti() == TASK_ITEM)
    itemFlags |= Qt::ItemIsDropEnabled;
  item->setFlags(itemFlags);

  // Set after a macro was filled, so that rows made through this method during the fill do not
  // remain the last created item; the macro itself does.
  myLastCreatedItem = item;
  const bool hide = !task->isValid() && !showAllTasks();
  // Hiding wins: a row hidden for its invalid task is not selected, even when new items are to be
  // selected.
  const bool select = !hide && selectNewItems();
  // Applies to top-level rows of a fill and to rows inside their macros, since neither has a tree
  // yet. setTaskListData() works both lists off once the rows have joined.
  if (myIsFilling && item->treeWidget() == nullptr)
  {
    // Outside the tree until the fill ends; both need the tree.
    if (hide)
      myItemsToHide << item;
    else if (select)
      myItemsToSelect << item;
  }
  else if (hide)
    item->setHidden(true);
  else if (select)
    item->setSelected(true);
  // Only rows made without a parent are listed, so the task filter is asked about these and not
  // about rows nested in them.
  if (parent == nullptr)
    myTopItems.append(item);
  return item;
}

OvQTaskItem *OvQTaskListView::lastCreatedItem()
{
  return myLastCreatedItem;
}

OvQTaskItem *OvQTaskListView::insertChildItem(QTreeWidgetItem *parent, OvQTaskListData *list, int taskIndex, int flags)
{
  if (!OVQ_ASSERT(list != NULL))
    return nullptr;
  OvQTaskData *task = list->taskAt(taskIndex);
  if (task == nullptr)
    return nullptr;
  // The new row starts as the last child and is moved to its place below, which is why the
  // searches that follow have to leave it out.
  OvQTaskItem *item = createItem(task, parent, flags);
  if (item == nullptr)
    return nullptr;

  QTreeWidgetItem *holder = parent != nullptr ? parent : invisibleRootItem();
  OvQTaskItem *parentTaskItem = dynamic_cast<OvQTaskItem *>(parent);
  // Sorting needs a sort column, a list without an order of its own, and a parent that can sort:
  // the top level or a task row. Under a list row the new row is placed in list order.
  const bool sorted = mySortColumn >= 0 && !list->isOrdered() && (parent == nullptr || parentTaskItem != nullptr);
  if (sorted)
  {
    // One row is placed by binary search, whereas under a task row all children are sorted again.
    if (parent == nullptr)
      moveItem(nullptr, item, sortedTopPosition(item));
    else
      parentTaskItem->sortChildItems(mySortColumn, true);
    return item;
  }

  // In list order: after the row of the nearest task before it that has
  // one (the row at the position before it, when the rows follow the list),
  // else first.
  int position = 0;
  // Walks back through the list because the task directly before may have no row, for instance
  // when createItem() refused it. With no row found at all, position stays 0.
  for (int before = taskIndex - 1; before >= 0; --before)
  {
    OvQTaskData *previous = list->taskAt(before);
    QTreeWidgetItem *anchor = nullptr;
    // Tries the row at the same position as in the list first, which spares the scan below as long
    // as rows and list run in parallel.
    QTreeWidgetItem *atPosition = before < holder->childCount() ? holder->child(before) : nullptr;
    OvQTaskItem *positionItem = dynamic_cast<OvQTaskItem *>(atPosition);
    if (positionItem != nullptr && positionItem != item && positionItem->task() == previous)
      anchor = positionItem;
    for (int i = 0; anchor == nullptr && i < holder->childCount(); ++i)
    {
      OvQTaskItem *childItem = dynamic_cast<OvQTaskItem *>(holder->child(i));
      if (childItem != nullptr && childItem != item && childItem->task() == previous)
        anchor = childItem;
    }
    if (anchor != nullptr)
    {
      const int anchorIndex = holder->indexOfChild(anchor);
      // The position counts with the new row taken out. For the list A, N, B with rows A, B, N,
      // the anchor A is at 0 and N at 2, so N goes to 0 + 1 = 1. If the new row stood before its
      // anchor, taking it out would shift the anchor down by one, and the anchor's old index would
      // already be the place after it.
      position = anchorIndex + (anchorIndex < holder->indexOfChild(item) ? 1 : 0);
      break;
    }
  }
  moveItem(parent, item, position);
  return item;
}

void OvQTaskListView::removeChildItems(QTreeWidgetItem *parent, OvQTaskListData *list, const QString &taskName,
                                       int taskIndex)
{
  if (!OVQ_ASSERT(parent != NULL))
    return;
  // Either sign alone is enough to empty the parent here, while handleAboutToRemoveTask() asks for
  // both before it clears the view.
  if (taskName.isEmpty() || taskIndex < 0)
  {
    while (parent->childCount() > 0)
    {
      QTreeWidgetItem *child = parent->child(parent->childCount() - 1);
      // Told while the row is still in place. Removing a child does not delete it, so the row has
      // to be deleted separately afterwards.
      itemTaken(child);
      parent->removeChild(child);
      delete child;
    }
    return;
  }
  // The task is looked up by index, so this has to run while the list still holds it, before the
  // removal takes place.
  OvQTaskData *removedTask = list != nullptr ? list->taskAt(taskIndex) : nullptr;
  if (removedTask == nullptr)
    return;
  // Found by its task: a macro that was not filled holds rows only for the
  // tasks added later, at other positions than in its list.
  for (int i = 0; i < parent->childCount(); ++i)
  {
    OvQTaskItem *child = dynamic_cast<OvQTaskItem *>(parent->child(i));
    if (child == nullptr || child->task() != removedTask)
      continue;
    itemTaken(child);
    parent->removeChild(child);
    delete child;
    // Stops at the first match: if the same task is shown by several children, one call removes
    // one row.
    return;
  }
}

void OvQTaskListView::moveItem(QTreeWidgetItem *parent, QTreeWidgetItem *item, int position)
{
  if (!OVQ_ASSERT(item != NULL))
    return;
  QTreeWidgetItem *holder = parent != nullptr ? parent : invisibleRootItem();
  const int current = holder->indexOfChild(item);
  // A negative index means that the item is not a child of this parent; it is then left where it
  // is.
  if (current < 0 || current == position)
    return;
  // The view keeps these three states for items in its tree, and they are lost when the row is
  // taken out. They are read first and set again only after the row is back in.
  const bool hidden = item->isHidden();
  const bool selected = item->isSelected();
  const bool expanded = item->isExpanded();
  holder->takeChild(current);
  // The bound uses the count without the row: of four children three remain, so a position of 9
  // becomes 3, the end.
  holder->insertChild(qBound(0, position, holder->childCount()), item);
  item->setHidden(hidden);
  if (selected)
    item->QTreeWidgetItem::setSelected(true);
  if (expanded)
    item->setExpanded(true);
}

// Binary search over the other top-level rows, which must already be sorted by mySortColumn. An
// equal row sends the search to the right, so the new row lands after its equals: for 10, 20, 20,
// 30 and a new 20, middle 2 gives low = 3, middle 3 gives high = 3, and the result is 3.
int OvQTaskListView::sortedTopPosition(OvQTaskItem *item)
{
  const int current = indexOfTopLevelItem(item);
  const int count = topLevelItemCount() - (current >= 0 ? 1 : 0);
  int low = 0;
  int high = count;
  while (low < high)
  {
    const int middle = (low + high) / 2;
    // Steps over the item itself. With the item at row 1, middle 0 reads row 0, but middle 1 reads
    // row 2 and middle 2 reads row 3.
    QTreeWidgetItem *other = topLevelItem(current >= 0 && middle >= current ? middle + 1 : middle);
    if (item->compare(other, mySortColumn, true) < 0)
      high = middle;
    else
      low = middle + 1;
  }
  return low;
}

void OvQTaskListView::placeTopItem(QTreeWidgetItem *item)
{
  if (!OVQ_ASSERT(item != NULL))
    return;
  // While filling, the row is only collected and stays without a tree, which is what createItem()
  // checks before it hides or selects.
  if (myIsFilling)
    myFillItems << item;
  else
    addTopLevelItem(item);
}

bool OvQTaskListView::isEditable()
{
  return myIsEditable;
}

void OvQTaskListView::setEditable(bool editable)
{
  myIsEditable = editable;
}

int OvQTaskListView::depthLimit()
{
  return myDepthLimit;
}

void OvQTaskListView::setDepthLimit(int depthLimit)
{
  myDepthLimit = depthLimit;
  // The limit affects painting only, so a repaint is enough and no row is rebuilt.
  viewport()->update();
}

bool OvQTaskListView::showAllTasks()
{
  return myShowAllTasks;
}

void OvQTaskListView::setShowAllTasks(bool showAll)
{
  myShowAllTasks = showAll;
}

void OvQTaskListView::setTaskFilter(TaskFilter *filter)
{
  // Compares the pointer, not the filter's answers. A filter whose answers have changed takes
  // effect again only after another filter or null was set in between.
  if (filter == myTaskFilter)
    return;
  myTaskFilter = filter;
  // While this is set, takeItem() skips itemTaken(). That call would remove entries from
  // myTopItems, the very list this loop walks, and post a selection notice.
  myIsApplyingFilter = true;
  setUpdatesEnabled(false);
  for (OvQTaskItem *taskItem : myTopItems)
  {
    if (!OVQ_ASSERT((taskItem != NULL) && (taskItem->task() != NULL)))
      continue;
    // Without a filter the task is not asked about, and the row becomes available again.
    taskItem->setAvailable(filter == nullptr || filter->isTaskAvailable(taskItem->task()));
  }
  setUpdatesEnabled(true);
  myIsApplyingFilter = false;
}

OvQTaskListView::TaskFilter *OvQTaskListView::taskFilter()
{
  return myTaskFilter;
}

void OvQTaskListView::setDefaultItemFlags(int flags)
{
  myDefaultItemFlags = flags;
}

int OvQTaskListView::defaultItemFlags()
{
  return myDefaultItemFlags;
}

OvQTaskItem *OvQTaskListView::findTopItem(OvQTaskData *task)
{
  if (task == nullptr)
    return nullptr;
  // Searches the tree rather than myTopItems, whose order is that of creation and does not follow
  // sorting or moves.
  const int count = topLevelItemCount();
  for (int i = 0; i < count; ++i)
  {
    OvQTaskItem *item = dynamic_cast<OvQTaskItem *>(topLevelItem(i));
    if (item != nullptr && item->task() == task)
      return item;
  }
  return nullptr;
}

QTreeWidgetItem *OvQTaskListView::topItemAt(int index)
{
  if (!OVQ_ASSERT((index >= 0) && (index < childCount())))
    return nullptr;
  return topLevelItem(index);
}

QTreeWidgetItem *OvQTaskListView::childItemAt(QTreeWidgetItem *item, int index)
{
  if (item == nullptr || index < 0)
    return nullptr;
  // The item's type number picks the class to cast to; the cast is still checked, so a row with a
  // matching number but another class gives null.
  switch (item->type())
  {
  case TASK_ITEM:
  case GOAL_TASK_ITEM:
  case MACRO_TASK_ITEM:
  case COORD_TASK_ITEM:
  {
    OvQTaskItem *taskItem = dynamic_cast<OvQTaskItem *>(item);
    return taskItem != nullptr ? taskItem->childAt(index) : nullptr;
  }
  case GOAL_TASK_LIST_ITEM:
  case COORD_TASK_LIST_ITEM:
  {
    OvQTaskListRowItem *listItem = dynamic_cast<OvQTaskListRowItem *>(item);
    return listItem != nullptr ? listItem->childAt(index) : nullptr;
  }
  default:
    return nullptr;
  }
}

int OvQTaskListView::taskDepthOf(QTreeWidgetItem *item)
{
  if (!OVQ_ASSERT(item != NULL))
    return -1;
  // The depth comes from a side interface rather than from the item classes, so any row that
  // implements it can answer.
  const OvQHasTaskDepth *depth = dynamic_cast<const OvQHasTaskDepth *>(item);
  return depth != nullptr ? depth->taskDepth() : -1;
}

QTreeWidgetItem *OvQTaskListView::previousSibling(QTreeWidgetItem *item)
{
  if (!OVQ_ASSERT(item != NULL))
    return nullptr;
  // A top-level item has no parent item; the tree's invisible root stands in, so both levels share
  // the same code. The first child, at index 0, gives null.
  QTreeWidgetItem *holder = item->parent() != nullptr ? item->parent() : invisibleRootItem();
  const int index = holder->indexOfChild(item);
  return index > 0 ? holder->child(index - 1) : nullptr;
}

QTreeWidgetItem *OvQTaskListView::lastChild(QTreeWidgetItem *item)
{
  if (!OVQ_ASSERT(item != NULL))
    return nullptr;
  return item->childCount() > 0 ? item->child(item->childCount() - 1) : nullptr;
}

int OvQTaskListView::siblingIndex(QTreeWidgetItem *item)
{
  if (!OVQ_ASSERT(item != NULL))
    return -1;
  if (item->parent() != nullptr)
    return item->parent()->indexOfChild(item);
  return indexOfTopLevelItem(item);
}

OvQTaskListData *OvQTaskListView::taskListOfItem(QTreeWidgetItem *item)
{
  if (!OVQ_ASSERT(item != NULL))
    return nullptr;
  switch (item->type())
  {
  case MACRO_TASK_ITEM:
  {
    OvQTaskItem *macroItem = dynamic_cast<OvQTaskItem *>(item);
    OvQTaskData *macro = macroItem != nullptr ? macroItem->task() : nullptr;
    // A macro row has its tasks directly below it and so stands for its list 0. Goal and
    // coordinate rows fall to the default: their lists are reached through the list rows.
    return macro != nullptr && macro->taskListCount() > 0 ? macro->taskList(0) : nullptr;
  }
  case GOAL_TASK_LIST_ITEM:
  case COORD_TASK_LIST_ITEM:
  {
    OvQTaskListRowItem *listItem = dynamic_cast<OvQTaskListRowItem *>(item);
    return listItem != nullptr ? listItem->taskList() : nullptr;
  }
  default:
    return nullptr;
  }
}

void OvQTaskListView::itemTaken(QTreeWidgetItem *item)
{
  // Reset for whichever row is taken, not just for the last created one, because the taken row may
  // hold that one among its children.
  myLastCreatedItem = nullptr;
  if (OvQTaskItem *taskItem = dynamic_cast<OvQTaskItem *>(item))
    myTopItems.removeAll(taskItem);
  postSelectionChanged();
}

// Runs while the item is being destroyed, so the plain pointers are compared and dropped here.
// Skipping this would leave myTopItems with a dangling pointer that the next setTaskFilter()
// follows.
void OvQTaskListView::forgetItem(OvQTaskItem *item)
{
  if (myLastCreatedItem == item)
    myLastCreatedItem = nullptr;
  myTopItems.removeAll(item);
  // A row deleted while its rename box is open leaves the view renaming
  // nothing otherwise.
  if (myRenameItem.data() == item)
    myRenameItem = nullptr;
  // As long as the renaming state is on, the current item can move only to a row that is being
  // renamed. With that row gone, no other could become current.
  if (item->isRenaming())
    setRenaming(false);
}

void OvQTaskListView::takeItem(QTreeWidgetItem *item)
{
  if (!OVQ_ASSERT(item != NULL))
    return;
  // Called while the item is still in the tree. During filtering the row stays in myTopItems
  // although it has left the view, so a later filter can still reach it.
  if (!myIsApplyingFilter)
    itemTaken(item);
  if (item->parent() != nullptr)
    item->parent()->removeChild(item);
  else
  {
    const int index = indexOfTopLevelItem(item);
    // An item that is not at the top level of this view has index -1 and is left alone.
    if (index >= 0)
      takeTopLevelItem(index);
  }
}

int OvQTaskListView::childCount() const
{
  return topLevelItemCount();
}

QList<OvQTaskItem *> OvQTaskListView::topItems() const
{
  return myTopItems;
}

bool OvQTaskListView::isApplyingFilter() const
{
  return myIsApplyingFilter;
}

void OvQTaskListView::clear()
{
  myLastCreatedItem = nullptr;
  // Emptied before the rows are deleted, so that each dying row searches an empty list in
  // forgetItem() instead of a long one.
  myTopItems.clear();
  myItemsToHide.clear();
  myItemsToSelect.clear();
  QTreeWidget::clear();
}

// ---- changes of the list -------------------------------------------------------

void OvQTaskListView::handleTaskAdded(const QString &, const QString &, int taskIndex)
{
  // The index must already be valid in the list, so the signal has to come after the task was put
  // in.
  if (!OVQ_ASSERT((myTaskListPtr) && (taskIndex >= 0) && (taskIndex < myTaskListPtr->count())))
    return;
  insertChildItem(nullptr, myTaskListPtr.data(), taskIndex, 0);
}

void OvQTaskListView::handleAboutToRemoveTask(const QString &, const QString &taskName, int taskIndex)
{
  if (!OVQ_ASSERT(myTaskListPtr))
    return;
  // An empty name together with a negative index announces that the whole list is being emptied.
  // Just one of the two is reported and ignored.
  if (taskName.isEmpty() && taskIndex < 0)
  {
    clear();
    return;
  }
  if (taskName.isEmpty() || taskIndex < 0)
  {
    qDebug("OvQTaskListView::handleAboutToRemoveTask() invalid task name/index combination");
    return;
  }
  // Works only because the signal comes before the removal: the task is still found at its index,
  // and its row is then found by the task and not by position.
  OvQTaskData *removedTask = myTaskListPtr->taskAt(taskIndex);
  if (!OVQ_ASSERT(removedTask != NULL))
    return;
  OvQTaskItem *item = findTopItem(removedTask);
  if (item == nullptr)
    return;
  // Deselected while still in the tree, so that the selection model drops the row before it goes.
  // The qualified name calls the tree widget item's own method, whatever OvQTaskItem declares
  // under that name.
  item->QTreeWidgetItem::setSelected(false);
  takeItem(item);
  // takeItem() only detaches the row and leaves it to the caller, so it is deleted here.
  delete item;
}

void OvQTaskListView::handleItemRenamed(QTreeWidgetItem *, int, const QString &)
{
}

void OvQTaskListView::handleGoalTaskListOnChanged(int, bool)
{
}

// Passes the tree's own expanding on to the task row, which can then fill itself. List rows are
// not task items and are ignored.
void OvQTaskListView::handleItemExpanded(QTreeWidgetItem *item)
{
  if (OvQTaskItem *taskItem = dynamic_cast<OvQTaskItem *>(item))
    taskItem->setOpen(true);
}

void OvQTaskListView::handleItemCollapsed(QTreeWidgetItem *item)
{
  if (OvQTaskItem *taskItem = dynamic_cast<OvQTaskItem *>(item))
    taskItem->setOpen(false);
}

// ---- renaming ------------------------------------------------------------------

bool OvQTaskListView::isRenaming()
{
  return myIsRenaming;
}

void OvQTaskListView::setRenaming(bool on)
{
  // On a view that is not editable, a request to start renaming ends up as false.
  myIsRenaming = on && isEditable();
}

bool OvQTaskListView::acceptRename(QTreeWidgetItem *, const QString &)
{
  return true;
}

QValidator *OvQTaskListView::createRenameValidator(QObject *parent)
{
  QRegularExpression pattern(QString::fromLatin1(RENAME_PATTERN), QRegularExpression::CaseInsensitiveOption);
  return new QRegularExpressionValidator(pattern, parent);
}

void OvQTaskListView::renameOpened(OvQTaskItem *item, int column)
{
  // Held by a guarded pointer, as the row can be deleted while its box is still open.
  myRenameItem = item;
  myRenameColumn = column;
  item->renameStarted();
}

void OvQTaskListView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
  // A rename box closed without its text being taken was cancelled.
  QPointer<OvQTaskItem> item = myRenameItem;
  const int column = myRenameColumn;
  // Cleared before cancelRename(), which works on the local copy, so that anything it sets off
  // finds no open rename. A confirmed rename has gone through setModelData() before the box
  // closes.
  myRenameItem = nullptr;
  if (!item.isNull() && item->isRenaming())
    item->cancelRename(column);
  QTreeWidget::closeEditor(editor, hint);
}

bool OvQTaskListView::mayBecomeCurrent(QTreeWidgetItem *item) const
{
  if (!myIsRenaming)
    return true;
  OvQTaskItem *taskItem = dynamic_cast<OvQTaskItem *>(item);
  // Tests the row's own renaming state. A null item or a list row is refused while the view is
  // renaming.
  return taskItem != nullptr && taskItem->isRenaming();
}

// Hides the base method, which is not virtual: a call through a QTreeWidget pointer passes this
// check by and is caught in currentChanged().
void OvQTaskListView::setCurrentItem(QTreeWidgetItem *item)
{
  if (!mayBecomeCurrent(item))
    return;
  QTreeWidget::setCurrentItem(item);
}

void OvQTaskListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
  // By now the selection model has already moved, so a refused move is undone by going back. An
  // invalid index, meaning no current item, is let through.
  if (!myIsRestoringCurrent && current.isValid() && !mayBecomeCurrent(itemFromIndex(current)))
  {
    myIsRestoringCurrent = true;
    // Enters this method a second time with the roles swapped. The flag lets that nested call
    // reach the base class unchecked; otherwise a previous row that is refused too would bounce
    // back and forth. NoUpdate leaves the selection as it is.
    selectionModel()->setCurrentIndex(previous, QItemSelectionModel::NoUpdate);
    myIsRestoringCurrent = false;
    return;
  }
  QTreeWidget::currentChanged(current, previous);
}

QItemSelectionModel::SelectionFlags OvQTaskListView::selectionCommand(const QModelIndex &index,
                                                                      const QEvent *event) const
{
  // Keeps clicks and keys from changing the selection while a rename is going on. Without it the
  // current item would stay put but the selection would still move.
  if (myIsRenaming && !mayBecomeCurrent(itemFromIndex(index)))
    return QItemSelectionModel::NoUpdate;
  return QTreeWidget::selectionCommand(index, event);
}

// ---- selection notices and sorting ------------------------------------------------

bool OvQTaskListView::selectNewItems()
{
  return mySelectNewItems;
}

void OvQTaskListView::setSelectNewItems(bool select)
{
  mySelectNewItems = select;
}

void OvQTaskListView::postSelectionChanged()
{
  // Merges a burst into one notice: removing 50 rows calls this 50 times but posts one event. The
  // flag stays set until customEvent() delivers it.
  if (mySelectionNoticePending)
    return;
  mySelectionNoticePending = true;
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_SELECTION_CHANGED));
}

void OvQTaskListView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
  // The base class updates the view at once; only the parameterless signal for listeners is put
  // off.
  QTreeWidget::selectionChanged(selected, deselected);
  postSelectionChanged();
}

void OvQTaskListView::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  if (event->type() == OvQEmitSignalEvent::eventType())
  {
    OvQEmitSignalEvent *sigEvent = OvQEmitSignalEvent::cast(event);
    if (OVQ_ASSERT(sigEvent != NULL) && sigEvent->getSignalId() == EMIT_SELECTION_CHANGED)
    {
      // Cleared before the signal, so that a slot that changes the selection again gets a new
      // notice posted. Cleared afterwards, that change would go untold.
      mySelectionNoticePending = false;
      emit selectionChanged();
    }
  }
  QTreeWidget::customEvent(event);
}

int OvQTaskListView::sortColumn() const
{
  return mySortColumn;
}

void OvQTaskListView::setSortColumn(int column)
{
  // Every negative column becomes -1. Nothing is sorted here; rows already shown keep their places
  // until sort() is called.
  mySortColumn = column < 0 ? -1 : column;
}

void OvQTaskListView::sort()
{
  if (mySortColumn < 0 || topLevelItemCount() == 0)
    return;
  OvQTaskListData *list = myTaskListPtr.data();
  // An ordered list is not rearranged even when a sort column was set later; the special list is
  // exempt from this. With no list attached, the column alone decides.
  if (list != nullptr && list->isOrdered() && list->taskListIndex() != OvQMapData::SPECIAL_TASK_LIST)
    return;
  // Compares rows with their less-than operator, while sortedTopPosition() uses compare(). Both
  // have to agree on the order, or the binary search would put new rows in wrong places.
  invisibleRootItem()->sortChildren(mySortColumn, Qt::AscendingOrder);
}

// ---- for the items ---------------------------------------------------------------

QTreeWidgetItem *OvQTaskListView::itemForIndex(const QModelIndex &index) const
{
  return itemFromIndex(index);
}

void OvQTaskListView::paintItemBase(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
  // The view's own delegate must be entered through paintBase(), as its paint() would call the
  // row's paintCell(), which leads back here without end. A delegate of another class set on the
  // view is simply asked to paint.
  const TaskListViewDelegate *delegate = dynamic_cast<const TaskListViewDelegate *>(itemDelegate());
  if (delegate != nullptr)
    delegate->paintBase(painter, option, index);
  else
    itemDelegate()->paint(painter, option, index);
}
