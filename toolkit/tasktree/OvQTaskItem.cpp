/*
 * Keeps a tree row in step with its task: text, painting, place among siblings and in-place
 * renaming. The constructors set flags, text and signal connections first and join the view or
 * parent last; from then on the task's signals drive updateText(). The view is reached through a
 * guarded pointer that is looked up again while it is null. Renaming passes through startRename()
 * and renameStarted() and ends in okRename() or cancelRename(), with state held both here and in
 * the view.
 */
#include "OvQTaskItem.h"

#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQCoordTaskData.h"
#include "OvQMacroTaskData.h"
#include "OvQMapData.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"
#include "OvQTaskListView.h"

#include <QColor>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QValidator>

namespace
{
/// Grey of unavailable, inactive and too deep rows.
const QColor GREY_TEXT(160, 160, 164);
/// The line across the row of a task whose target is missing.
const QColor INVALID_LINE(255, 0, 0);
/// The rename box the view's delegate opens.
const char *const RENAME_BOX_NAME = "qt_renamebox";

// Finds the open box by its object name among the viewport's direct children. Null means that
// there is no view or that no such box is open.
QLineEdit *findRenameBox(OvQTaskListView *view)
{
  if (view == nullptr || view->viewport() == nullptr)
    return nullptr;
  return view->viewport()->findChild<QLineEdit *>(QLatin1String(RENAME_BOX_NAME), Qt::FindDirectChildrenOnly);
}
} // namespace

OvQTaskItem::OvQTaskItem(OvQTaskListView *view, OvQTaskData *task, bool showParams)
  : OvQTaskItem(view, task, showParams, OvQTaskListView::TASK_ITEM)
{
}

OvQTaskItem::OvQTaskItem(QTreeWidgetItem *parent, OvQTaskData *task, bool showParams)
  : OvQTaskItem(parent, task, showParams, OvQTaskListView::TASK_ITEM)
{
}

OvQTaskItem::OvQTaskItem(OvQTaskListView *view, OvQTaskData *task, bool showParams, int type)
  : QObject(nullptr),
    QTreeWidgetItem(type),
    myTask(task),
    myTaskListView(view),
    myShowParams(showParams),
    myDepthOffset(0),
    myIsAvailable(true),
    myIsRenaming(false),
    myIsAcceptingRename(false),
    myIsOpening(false)
{
  // init() replaces the whole flag set, so it has to run before the editable flag is added below;
  // the other way round the flag would be lost.
  init();
  // Only top-level rows of an editable view take a new name in place.
  if (view != nullptr && task != nullptr && view->isEditable() && task->isRenamable())
    setFlags(flags() | Qt::ItemIsEditable);
  // Set up before joining the view, so that the view hears of it once.
  if (view != nullptr)
    view->placeTopItem(this);
}

OvQTaskItem::OvQTaskItem(QTreeWidgetItem *parent, OvQTaskData *task, bool showParams, int type)
  : QObject(nullptr),
    QTreeWidgetItem(type),
    myTask(task),
    myTaskListView(viewOf(parent)),
    myShowParams(showParams),
    myDepthOffset(0),
    myIsAvailable(true),
    myIsRenaming(false),
    myIsAcceptingRename(false),
    myIsOpening(false)
{
  init();
  if (parent != nullptr)
    parent->addChild(this);
}

OvQTaskListView *OvQTaskItem::viewOf(QTreeWidgetItem *parent)
{
  if (parent == nullptr)
    return nullptr;
  // A parent that has not joined a tree yet has no tree widget, so the view it remembers is used
  // instead. If that fails too, the result is null and taskListView() tries again later.
  OvQTaskListView *view = qobject_cast<OvQTaskListView *>(parent->treeWidget());
  if (view == nullptr)
  {
    if (OvQTaskItem *parentItem = dynamic_cast<OvQTaskItem *>(parent))
      view = parentItem->taskListView();
  }
  return view;
}

void OvQTaskItem::init()
{
  setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
  if (!OVQ_ASSERT(myTask != NULL))
    return;
  // The row is in no tree at this point. The check inside updateText() passes thanks to the view
  // pointer set in the initializer list, so that member must be set before init() is called.
  updateText();
  connect(myTask.data(), qOverload<const QString &>(&OvQTaskData::taskNameChanged), this,
          &OvQTaskItem::handleTaskNameChanged);
  connect(myTask.data(), &OvQTaskData::taskParamsChanged, this, &OvQTaskItem::handleTaskParamsChanged);
}

OvQTaskItem::~OvQTaskItem()
{
  // The task's signals stay connected until QObject's destructor cuts them:
  // in between, the tree widget item only takes itself out of the model,
  // which makes no task emit anything. Cutting them here as well would
  // double the cost of emptying a large view.
  if (!myTaskListView.isNull())
    myTaskListView->forgetItem(this);
}

OvQTaskData *OvQTaskItem::task() const
{
  return myTask.data();
}

int OvQTaskItem::rtti() const
{
  return OvQTaskListView::TASK_ITEM;
}

QTreeWidgetItem *OvQTaskItem::parentItem() const
{
  // QObject has a parent() of its own, so the call must name the base class that is meant.
  return QTreeWidgetItem::parent();
}

int OvQTaskItem::depth() const
{
  return treeDepth(this);
}

// Walks up through the parents that carry a task depth. With an offset of 2 on a top-level row, a
// list row below it that it owns is at 3 and a task under that list at 4. The offset of a nested
// row plays no part while its parent has a task depth.
int OvQTaskItem::taskDepth() const
{
  QTreeWidgetItem *parent = parentItem();
  if (parent == nullptr)
    return myDepthOffset;
  const OvQHasTaskDepth *parentDepth = dynamic_cast<const OvQHasTaskDepth *>(parent);
  if (parentDepth != nullptr)
    return parentDepth->taskDepth() + 1;
  return depth() + myDepthOffset;
}

void OvQTaskItem::setDepthOffset(int offset)
{
  myDepthOffset = offset < 0 ? 0 : offset;
}

int OvQTaskItem::depthOffset() const
{
  return myDepthOffset;
}

void OvQTaskItem::setAvailable(bool available)
{
  // An unchanged value returns early, which spares the view a needless repaint.
  if (myIsAvailable == available)
    return;
  myIsAvailable = available;
  emitDataChanged();
}

bool OvQTaskItem::isAvailable() const
{
  return myIsAvailable;
}

bool OvQTaskItem::showsParams() const
{
  return myShowParams;
}

void OvQTaskItem::fillChildren()
{
}

void OvQTaskItem::sortChildItems(int column, bool ascending)
{
  if (myTask.isNull() || column < 0)
    return;
  OvQTaskListData *first = myTask->taskListCount() > 0 ? myTask->taskList(0) : nullptr;
  // An ordered list gives its rows a meaningful sequence that sorting would destroy. The first
  // list decides for the whole row.
  if (first != nullptr && first->isOrdered())
    return;
  sortChildren(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void OvQTaskItem::paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index)
{
  OvQTaskListView *view = taskListView();
  if (view == nullptr)
    return;
  if (!OVQ_ASSERT(checkTask()) || myTask.isNull())
  {
    view->paintItemBase(painter, option, index);
    return;
  }
  OvQTaskData *task = myTask.data();
  // The option arrives as const, so font and colour are changed on a copy that applies to this
  // cell alone.
  QStyleOptionViewItem adjusted(option);
  if (parentItem() == nullptr && isExpanded() && task->taskListCount() > 0)
    adjusted.font.setWeight(QFont::Bold);
  // The limit itself still counts as within reach: with a limit of 3, a row at task depth 3 keeps
  // its colour and one at 4 turns grey.
  if (!myIsAvailable || !task->isActive() || view->depthLimit() < taskDepth())
    adjusted.palette.setColor(QPalette::Text, GREY_TEXT);
  view->paintItemBase(painter, adjusted, index);

  if (!task->isValid())
  {
    // The line is drawn after the base painting so that it lies on top, and the saved painter
    // state keeps the red pen from leaking into the next cell. For a rectangle with top 40 and
    // height 20 it runs at 50.
    painter->save();
    painter->setPen(INVALID_LINE);
    const int middle = option.rect.top() + option.rect.height() / 2;
    painter->drawLine(option.rect.left(), middle, option.rect.right(), middle);
    painter->restore();
  }
}

// Hides the non-virtual method of QTreeWidgetItem, so a call through a plain QTreeWidgetItem
// pointer skips both the renaming check and the notification to the view.
void OvQTaskItem::setSelected(bool on)
{
  OvQTaskListView *view = taskListView();
  if (view != nullptr && view->isRenaming())
    return;
  QTreeWidgetItem::setSelected(on);
  if (view != nullptr)
    view->postSelectionChanged();
}

void OvQTaskItem::startRename(int column)
{
  if (!OVQ_ASSERT(checkTask()))
    return;
  OvQTaskListView *view = taskListView();
  // The view's delegate opens the box with its validator and reports back
  // through renameStarted(); a row that does not allow renaming gets none and
  // the view does not start renaming for nothing.
  if ((flags() & Qt::ItemIsEditable) == 0)
    return;
  view->editItem(this, column);
  QLineEdit *renameBox = findRenameBox(view);
  // A validator that the box already has is kept; this one fills in when none was set.
  if (renameBox != nullptr && renameBox->validator() == nullptr)
    renameBox->setValidator(OvQTaskListView::createRenameValidator(renameBox));
}

void OvQTaskItem::renameStarted()
{
  myIsRenaming = true;
  OvQTaskListView *view = taskListView();
  if (view != nullptr)
    view->setRenaming(true);
}

bool OvQTaskItem::isRenaming() const
{
  return myIsRenaming;
}

void OvQTaskItem::okRename(int column)
{
  // Closing the box or notifying listeners can lead back here, and the flag makes such a nested
  // call return at once instead of accepting the name twice.
  if (myIsAcceptingRename)
    return;
  myIsAcceptingRename = true;
  OvQTaskListView *view = taskListView();
  QLineEdit *renameBox = findRenameBox(view);
  // The text is read before the view is told, because the box may be gone afterwards. A null
  // string records that no box was found, and then neither the row text is written nor the signal
  // emitted.
  const QString text = renameBox != nullptr ? renameBox->text() : QString();
  if (view != nullptr && view->acceptRename(this, text))
    view->setRenaming(false);
  myIsRenaming = false;
  if (!text.isNull())
  {
    setText(column, text);
    if (view != nullptr)
      emit view->itemRenamed(this, column, text);
  }
  myIsAcceptingRename = false;
}

void OvQTaskItem::cancelRename(int column)
{
  myIsRenaming = false;
  // Column 0 is the one that mirrors the task, so its text can be restored from there.
  if (column == 0)
    updateText();
  OvQTaskListView *view = taskListView();
  if (view == nullptr)
    return;
  view->setRenaming(false);
  emit view->itemRenameCancelled(this, column);
}

QTreeWidgetItem *OvQTaskItem::childAt(int index) const
{
  if (index < 0 || index >= childCount())
    return nullptr;
  return child(index);
}

bool OvQTaskItem::isKeptInListOrder(OvQTaskData *task)
{
  if (task == nullptr)
    return false;
  // A task that is not a macro itself is judged by the task it refers to, one step along the
  // reference.
  OvQMacroTaskData *macro = qobject_cast<OvQMacroTaskData *>(task);
  if (macro == nullptr)
    macro = qobject_cast<OvQMacroTaskData *>(task->referencedTask());
  return macro != nullptr && !macro->isSortable();
}

// Tries the special rules for macros and coordinate tasks first and falls back to the displayed
// text. The direction argument is ignored: Qt applies descending order itself by swapping the
// operands of operator<.
int OvQTaskItem::compare(QTreeWidgetItem *other, int column, bool) const
{
  (void)OVQ_ASSERT(((OvQTaskItem *)this)->checkTask());
  if (other == nullptr)
    return 1;
  const OvQTaskItem *otherItem = dynamic_cast<const OvQTaskItem *>(other);
  OvQTaskData *otherTask = otherItem != nullptr ? otherItem->task() : nullptr;
  OvQTaskData *thisTask = myTask.data();

  // The map's special macros keep the order of their list, ahead of the
  // other rows.
  if (rtti() == OvQTaskListView::MACRO_TASK_ITEM && isKeptInListOrder(thisTask))
  {
    // A row that is no macro, or whose task has gone, has no list position to compare with, so
    // this row goes first.
    if (otherItem == nullptr || otherItem->rtti() != OvQTaskListView::MACRO_TASK_ITEM || otherTask == nullptr)
      return -1;
    OvQTaskListData *thisList = thisTask->ownerTaskList();
    OvQTaskListData *otherList = otherTask->ownerTaskList();
    if (thisList == nullptr || otherList == nullptr)
      return -1;
    // Positions are taken from the list that owns the task, not from the tree: indexes 1 and 4
    // give -1, and equal indexes give 0.
    const int thisIndex = thisList->indexOf(thisTask);
    const int otherIndex = otherList->indexOf(otherTask);
    return thisIndex < otherIndex ? -1 : (thisIndex > otherIndex ? 1 : 0);
  }

  // Objects of types hidden by default come after the others.
  if (rtti() == OvQTaskListView::COORD_TASK_ITEM && otherItem != nullptr &&
      otherItem->rtti() == OvQTaskListView::COORD_TASK_ITEM)
  {
    OvQCoordTaskData *thisCoord = qobject_cast<OvQCoordTaskData *>(thisTask);
    OvQCoordTaskData *otherCoord = qobject_cast<OvQCoordTaskData *>(otherTask);
    OvQCoordDataSubject *thisObject = thisCoord != nullptr ? thisCoord->coordData() : nullptr;
    OvQCoordDataSubject *otherObject = otherCoord != nullptr ? otherCoord->coordData() : nullptr;
    OvQTaskListView *view = taskListView();
    OvQMapData *mapData = view != nullptr ? qobject_cast<OvQMapData *>(view->mapData()) : nullptr;
    if (thisObject != nullptr && otherObject != nullptr && view->taskListData() != nullptr && mapData != nullptr)
    {
      OvQMapPrototypeMgr *prototypes = mapData->getPrototypeMgr();
      const bool thisOff = prototypes->visibility(thisObject->type()) == OvQMapPrototypeMgr::DEFAULT_OFF;
      const bool otherOff = prototypes->visibility(otherObject->type()) == OvQMapPrototypeMgr::DEFAULT_OFF;
      // Only a difference in default visibility decides here. Two objects that are both off, or
      // both not off, go on to the text comparison.
      if (thisOff != otherOff)
        return thisOff ? 1 : -1;
    }
  }

  // The other side of the first rule, also when this row is a macro that
  // sorts by name, so that any two rows compare the same both ways round.
  if (otherItem != nullptr && otherItem->rtti() == OvQTaskListView::MACRO_TASK_ITEM && isKeptInListOrder(otherTask))
    return 1;

  return text(column).localeAwareCompare(other->text(column));
}

// Qt's sorting calls this operator, which is how compare() takes effect. Column 0 is compared
// whichever column the sort was asked for.
bool OvQTaskItem::operator<(const QTreeWidgetItem &other) const
{
  return compare(const_cast<QTreeWidgetItem *>(&other), 0, true) < 0;
}

QString OvQTaskItem::taskText() const
{
  if (myTask.isNull())
    return QString();
  return myShowParams ? myTask->taskTextWithParams() : myTask->displayName();
}

bool OvQTaskItem::updateText()
{
  if (!OVQ_ASSERT(checkTask()) || !OVQ_ASSERT(myTask != NULL))
    return false;
  const QString newText = taskText();
  // The result tells the caller whether the visible text changed; handleTaskNameChanged() relies
  // on it to stay quiet otherwise.
  if (newText == text(0))
    return false;
  setText(0, newText);
  return true;
}

void OvQTaskItem::handleTaskNameChanged(const QString &name)
{
  if (!updateText())
    return;
  OvQTaskListView *view = taskListView();
  if (view != nullptr)
    view->handleItemRenamed(this, 0, name);
}

// Unlike a name change, a parameter change refreshes the text without reporting a rename to the
// view.
void OvQTaskItem::handleTaskParamsChanged()
{
  updateText();
}

void OvQTaskItem::takeItem(QTreeWidgetItem *item)
{
  if (!OVQ_ASSERT(item != NULL))
    return;
  OvQTaskListView *view = taskListView();
  // The view hears of it while the item is still attached and its parent can be reached.
  // removeChild() does not delete the item, so the caller is left to own it.
  if (view != nullptr)
    view->itemTaken(item);
  removeChild(item);
}

OvQTaskListView *OvQTaskItem::taskListView() const
{
  // The pointer is mutable so that this const getter can remember a view found late, once the row
  // has joined a tree.
  if (myTaskListView.isNull())
    myTaskListView = qobject_cast<OvQTaskListView *>(treeWidget());
  return myTaskListView.data();
}

bool OvQTaskItem::checkTask() const
{
  OvQTaskListView *view = taskListView();
  return view != nullptr && view->taskListData() != nullptr;
}

void OvQTaskItem::setOpen(bool on)
{
  setExpanded(on);
}
