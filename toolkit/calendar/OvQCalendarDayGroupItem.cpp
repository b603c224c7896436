/*
 * Shows a schedule group as a calendar item holding a list box with one row per task, and marks
 * looping or ordered groups in the strip beside the list. setSchedInfo() lets go of the previous
 * group, then fills the rows from the new group's task list and connects to it, after which added,
 * removed and renamed tasks update single rows. Row numbers must match task indexes, because
 * insertion and removal both address rows by the index in the signal. The item is reusable: a null
 * entry empties it but keeps its widgets.
 */
#include "OvQCalendarDayGroupItem.h"

#include "OvQAssert.h"
#include "OvQCalendarDay.h"
#include "OvQEnv.h"
#include "OvQHBox.h"
#include "OvQHasSchedTime.h"
#include "OvQListBox.h"
#include "OvQSchedGroupData.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QListWidgetItem>
#include <QPainter>
#include <QPalette>
#include <QPolygon>

#include <algorithm>

namespace
{

/// The loop icons every group item shares, made by the first group item and
/// kept for the life of the program.
struct GroupClassData
{
  GroupClassData()
  {
    OvQEnv *env = OvQEnv::getIt();
    loop = env->getPixmap(QStringLiteral("sched_loop.png"), QStringLiteral("corvan/"));
    finishedLoop = env->getPixmap(QStringLiteral("disabled_sched_loop.png"), QStringLiteral("corvan/disabled/"));
  }

  QPixmap loop;
  QPixmap finishedLoop;
};

GroupClassData *groupClassData()
{
  // Created on first use, because a QPixmap needs the GUI application to exist. It is never
  // deleted, so no pixmap is destroyed during program exit after the application object has gone.
  static GroupClassData *data = new GroupClassData();
  return data;
}

} // namespace

QPixmap OvQCalendarDayGroupItem::loopPixmap()
{
  return groupClassData()->loop;
}

QPixmap OvQCalendarDayGroupItem::finishedLoopPixmap()
{
  return groupClassData()->finishedLoop;
}

OvQCalendarDayGroupItem::OvQCalendarDayGroupItem(OvQCalendarDay *calendarDay, const char *name)
    : OvQCalendarDayItem(calendarDay, name), myContainer(nullptr), myListBox(nullptr), myGridLayout(nullptr)
{
  groupClassData();

  myGridLayout = new QGridLayout(this);
  myGridLayout->setContentsMargins(5, 5, 5, 5);
  myGridLayout->setSpacing(6);

  myContainer = new OvQHBox(this);
  myListBox = new OvQListBox(myContainer);

  QPalette listPalette = myListBox->palette();
  listPalette.setColor(QPalette::Inactive, QPalette::Highlight, plainColor(0));
  myListBox->setPalette(listPalette);
  myListBox->setMinimumWidth(50);
  myListBox->setMinimumHeight(25);
  myListBox->setFocusPolicy(Qt::ClickFocus);
  myListBox->installEventFilter(this);

  connect(myListBox, SIGNAL(itemClicked(QListWidgetItem *)), this, SLOT(handleClicked(QListWidgetItem *)));
  myListBox->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(myListBox, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
    // For a scroll area such as the list box, Qt reports the menu position in viewport
    // coordinates, hence the mapping through the viewport. The row passed on is null when no row
    // lies under the pointer.
    emit groupContextMenuRequested(myListBox->itemAt(pos), myListBox->viewport()->mapToGlobal(pos));
  });

  myGridLayout->addWidget(myContainer, 1, 1);
  // The empty columns keep a strip free on both sides of the list; paintEvent() draws the loop
  // icons or the order arrow in the left one.
  myGridLayout->setColumnMinimumWidth(0, 12);
  myGridLayout->setColumnMinimumWidth(2, 12);

  if (myCalendarDay != nullptr)
    setMinimumHeight(OvQCalendarDay::minutesToPixels(30, myCalendarDay->hourHeight()));
}

OvQCalendarDayGroupItem::~OvQCalendarDayGroupItem() = default;

int OvQCalendarDayGroupItem::itemKind()
{
  // createItem() looks in the pool of this kind for group entries, so the two must agree.
  return KIND_GROUP;
}

QString OvQCalendarDayGroupItem::itemName()
{
  if (mySchedGroupData.isNull())
    return QStringLiteral("Group");
  return mySchedGroupData->displayName();
}

void OvQCalendarDayGroupItem::detachRoutes()
{
  // Only connections to this item are cut; other receivers of the same list or tasks keep theirs.
  if (!myGroupTaskList.isNull())
    disconnect(myGroupTaskList.data(), nullptr, this, nullptr);
  myGroupTaskList = nullptr;
  for (const QPointer<QObject> &route : myRouteObjects)
  {
    if (!route.isNull())
      disconnect(route.data(), nullptr, this, nullptr);
  }
  myRouteObjects.clear();
  if (myListBox != nullptr)
    myListBox->clear();
}

void OvQCalendarDayGroupItem::setSchedInfo(OvQHasSchedTime *schedInfo)
{
  OvQSchedGroupData *group = dynamic_cast<OvQSchedGroupData *>(schedInfo);
  // Showing the same group again keeps the rows as they are. Null is not caught here, so clearing
  // the item goes through detachRoutes(); an entry that is not a group becomes null and clears it
  // as well.
  if (group != nullptr && group == mySchedGroupData.data())
    return;
  // The routes of the group shown before are let go as well as its list,
  // so that none of them renames a row of the next group.
  detachRoutes();

  mySchedGroupData = group;
  OvQCalendarDayItem::setSchedInfo(group);

  OvQTaskListData *list = group != nullptr ? group->taskList(0) : nullptr;
  if (list == nullptr)
    return;
  myGroupTaskList = list;
  connect(list, SIGNAL(taskAdded(const QString &, const QString &, int)), this,
          SLOT(handleTaskAdded(const QString &, const QString &, int)));
  connect(list, SIGNAL(aboutToRemoveTask(const QString &, const QString &, int)), this,
          SLOT(handleAboutToRemoveTask(const QString &, const QString &, int)));
  // The lock keeps the count and the indexes in step while the rows are filled. A return added
  // before unlock() would leave the list locked.
  list->lock("OvQCalendarDayGroupItem::setSchedInfo()");
  const int count = list->count();
  for (int i = 0; i < count; ++i)
    insertTask(i);
  list->unlock("OvQCalendarDayGroupItem::setSchedInfo()");
}

void OvQCalendarDayGroupItem::insertTask(int taskIndex)
{
  OvQTaskListData *list = mySchedGroupData.isNull() ? nullptr : mySchedGroupData->taskList(0);
  if (myListBox == nullptr || list == nullptr)
  {
    ovqAssertFailed("(myListBox != NULL) && (mySchedGroupData != NULL) && (mySchedGroupData->taskList(0) != NULL)",
                    __FILE__, __LINE__);
    return;
  }
  OvQTaskData *newTask = list->taskAt(taskIndex);
  if (!OVQ_ASSERT(newTask != NULL))
    return;
  // Qt::UniqueConnection keeps a task that is listed twice from reporting each rename twice.
  connect(newTask, SIGNAL(taskNameChanged(const QString &, const QString &)), this,
          SLOT(handleTaskNameChanged(const QString &, const QString &)), Qt::UniqueConnection);
  myRouteObjects.emplace_back(newTask);
  myListBox->insertItem(taskIndex, newTask->displayName());
}

void OvQCalendarDayGroupItem::handleTaskAdded(const QString &, const QString &, int taskIndex)
{
  if (!OVQ_ASSERT(myListBox != NULL))
    return;
  // insertTask() returns nothing, so an unchanged count is the sign that no row was added and the
  // current row should stay.
  const int before = myListBox->count();
  insertTask(taskIndex);
  if (myListBox->count() == before)
    return;
  // QListWidget appends when the index lies past the end: index 5 in a list of 3 lands in row 3,
  // which is also min(5, 4 - 1).
  myListBox->setCurrentRow(std::min(taskIndex, myListBox->count() - 1));
  myListBox->scrollToItem(myListBox->currentItem());
}

void OvQCalendarDayGroupItem::handleAboutToRemoveTask(const QString &, const QString &taskName, int taskIndex)
{
  OvQTaskListData *list = mySchedGroupData.isNull() ? nullptr : mySchedGroupData->taskList(0);
  if (myListBox == nullptr || list == nullptr)
  {
    ovqAssertFailed("(myListBox != NULL) && (mySchedGroupData != NULL) && (mySchedGroupData->taskList(0) != NULL)",
                    __FILE__, __LINE__);
    return;
  }
  if (taskName.isEmpty() && taskIndex == -1)
  {
    // The group's list is emptied: so are the rows, while the list itself
    // stays followed.
    for (const QPointer<QObject> &route : myRouteObjects)
    {
      if (!route.isNull())
        disconnect(route.data(), nullptr, this, nullptr);
    }
    myRouteObjects.clear();
    myListBox->clear();
    return;
  }
  // The signal comes before the removal, so the task can still be found at its index.
  OvQTaskData *oldTask = list->taskAt(taskIndex);
  if (!OVQ_ASSERT(oldTask != NULL))
    return;
  disconnect(oldTask, nullptr, this, nullptr);
  // Tasks that have been destroyed in the meantime are swept out along with the one leaving.
  myRouteObjects.erase(std::remove_if(myRouteObjects.begin(), myRouteObjects.end(),
                                      [oldTask](const QPointer<QObject> &route) {
                                        return route.isNull() || route.data() == oldTask;
                                      }),
                       myRouteObjects.end());
  QListWidgetItem *row = myListBox->item(taskIndex);
  // The row is deleted only if its text still matches the task's name, which guards against rows
  // and tasks having drifted apart.
  if (row == nullptr || oldTask->displayName() != row->text())
  {
    ovqAssertFailed("oldTask->displayName() == myListBox->text(taskIndex)", __FILE__, __LINE__);
    return;
  }
  // takeItem() hands the row over to the caller, who has to delete it.
  delete myListBox->takeItem(taskIndex);
}

void OvQCalendarDayGroupItem::handleTaskNameChanged(const QString &newName, const QString &oldName)
{
  if (!OVQ_ASSERT(myListBox != NULL))
    return;
  // The signal carries names but no index, so rows are found by their text.
  for (int i = 0; i < myListBox->count(); ++i)
  {
    QListWidgetItem *row = myListBox->item(i);
    if (row->text() == oldName)
      row->setText(newName);
  }
}

void OvQCalendarDayGroupItem::handleClicked(QListWidgetItem *)
{
  setSelected(true);
}

void OvQCalendarDayGroupItem::handleSelectionChanged()
{
  setSelected(true);
}

void OvQCalendarDayGroupItem::updateCursor(const QPoint &pos, int height)
{
  OvQCalendarDayItem::updateCursor(pos, height);
  // A child without a cursor of its own inherits its parent's, so the list needs the arrow set
  // explicitly to be unaffected by the item's cursor.
  if (myListBox != nullptr)
    myListBox->setCursor(Qt::ArrowCursor);
}

QColor OvQCalendarDayGroupItem::applyStatusColor(int stateIndex)
{
  const QColor color = groupColor(stateIndex);
  setBackground(color);
  if (myListBox != nullptr)
  {
    QPalette listPalette = myListBox->palette();
    listPalette.setColor(QPalette::Base, plainColor(stateIndex));
    // The inactive highlight equals the base colour, so a selected row does not stand out while
    // the list is drawn with inactive colours.
    listPalette.setColor(QPalette::Inactive, QPalette::Highlight, plainColor(stateIndex));
    myListBox->setPalette(listPalette);
  }
  return color;
}

void OvQCalendarDayGroupItem::paintEvent(QPaintEvent *event)
{
  OvQCalendarDayItem::paintEvent(event);
  if (mySchedGroupData.isNull() || myListBox == nullptr)
    return;

  const int ascent = myFontAscent;
  const int lineWidthPx = lineWidth();
  const int itemHeight = height();
  int firstY = ascent + frameMargin() + lineWidthPx + 4;
  if (firstY >= itemHeight - lineWidthPx)
  {
    if (ascent > itemHeight - lineWidthPx)
      firstY = ascent - (ascent + 2 * lineWidthPx - itemHeight) / 2 + 3;
    else
      firstY = lineWidthPx + ascent + 4;
  }

  QPainter painter(this);
  // A group that both loops and is ordered gets only the loop icons.
  if (mySchedGroupData->isLoop())
  {
    const int status = mySchedGroupData->status();
    const bool isFinished = status >= OvQHasSchedTime::STATUS_COMPLETED && status < OvQHasSchedTime::STATUS_COUNT;
    const QPixmap loop = isFinished ? finishedLoopPixmap() : loopPixmap();
    // A missing icon has no height to step by.
    if (loop.isNull() || loop.height() <= 0)
      return;
    // Icons stand four icon heights apart and are drawn only where they fit whole. With a 16 pixel
    // icon, firstY 19, height 128 and line width 1, they go to 19 and 83; the next, at 147, would
    // pass the limit of 127.
    for (int iconY = firstY; iconY + loop.height() < itemHeight - lineWidthPx; iconY += 4 * loop.height())
      painter.drawPixmap(lineWidthPx + 1, iconY, loop);
  }
  else if (mySchedGroupData->isOrdered())
  {
    const QColor color = myListBox->palette().color(QPalette::Base);
    const int x = lineWidthPx + 8;
    const int bottom = itemHeight - lineWidthPx - 7;
    painter.setPen(color);
    painter.drawLine(x, firstY, x, bottom);
    // A shaft of 7 pixels or less gets no head. With height 64, line width 1 and firstY 19, the
    // shaft runs down x = 9 from 19 to 56 and the head joins (6, 53), (9, 56) and (12, 53).
    if (bottom - firstY > 7)
    {
      QPolygon head;
      head << QPoint(lineWidthPx + 5, itemHeight - lineWidthPx - 10) << QPoint(x, bottom)
           << QPoint(lineWidthPx + 11, itemHeight - lineWidthPx - 10);
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawPolygon(head);
    }
  }
}

bool OvQCalendarDayGroupItem::eventFilter(QObject *watched, QEvent *event)
{
  // The Left key moves the focus from the list to the selected item around it. Returning true
  // consumes the key, so the list does not act on it too; other events go on to the base class.
  if (watched == myListBox && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Left && myCalendarDay != nullptr &&
      myCalendarDay->selectedItem() == this)
  {
    setFocus();
    return true;
  }
  return OvQCalendarDayItem::eventFilter(watched, event);
}
