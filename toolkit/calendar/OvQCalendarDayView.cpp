/*
 * Scrolls a calendar day and keeps its items in step with the first task list of the schedule
 * data. setScheduleData() makes an item for each timed entry and then connects to the list, whose
 * signals add and remove items one at a time. Additions and removals also steer the selection,
 * which the arrow keys move through the day's item order. clampX() and snapY() adjust positions in
 * the day, the latter to quarter hours while an item is dragged.
 */
#include "OvQCalendarDayView.h"

#include "OvQAssert.h"
#include "OvQCalendarDay.h"
#include "OvQCalendarDayGroupItem.h"
#include "OvQCalendarDayItem.h"
#include "OvQHasSchedTime.h"
#include "OvQListBox.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include <QKeyEvent>
#include <QResizeEvent>

#include <cstdlib>

OvQCalendarDayView::OvQCalendarDayView(QWidget *parent, const char *name, bool createDay)
    : OvQScrollView(parent, name, Qt::WindowFlags(), false), myCalendarDay(nullptr), myIsEditable(false)
{
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumHeight(22);
  // Without a day the pointer stays null, which the other methods have to allow for.
  if (createDay)
  {
    myCalendarDay = new OvQCalendarDay(this, viewport(), nullptr);
    OVQ_CHECK_PTR(myCalendarDay);
    if (myCalendarDay != nullptr)
    {
      // The view sizes the day itself (see resizeEvent()).
      setWidgetResizable(false);
      setWidget(myCalendarDay);
    }
  }
  // The view filters its own events, so eventFilter() sees the arrow keys before the scroll area
  // can use them for scrolling.
  installEventFilter(this);
}

OvQCalendarDayView::~OvQCalendarDayView() = default;

OvQTaskListData *OvQCalendarDayView::firstTaskList()
{
  // The cast gives null for no data and for data of another type, so both read as having no list.
  OvQTaskData *data = qobject_cast<OvQTaskData *>(myScheduleDataPtr.data());
  if (data == nullptr || data->taskListCount() <= 0)
    return nullptr;
  return data->taskList(0);
}

void OvQCalendarDayView::setScheduleData(QObject *scheduleData)
{
  if (scheduleData == myScheduleDataPtr.data())
    return;
  if (!myScheduleDataPtr.isNull())
    disconnect(myScheduleDataPtr.data(), nullptr, this, nullptr);
  // The connected list is remembered separately, so it can be released even when the schedule data
  // is gone or its first list is now a different one.
  if (!myTaskListPtr.isNull())
    disconnect(myTaskListPtr.data(), nullptr, this, nullptr);
  myTaskListPtr = nullptr;

  myScheduleDataPtr = scheduleData;
  if (myCalendarDay != nullptr)
    myCalendarDay->setData(scheduleData);

  OvQTaskListData *list = firstTaskList();
  if (list == nullptr)
    return;

  list->lock("OvQCalendarDayView::setScheduleData()");
  // Layout is deferred while the items are made and run once after the loop.
  if (myCalendarDay != nullptr)
    myCalendarDay->setLayoutDeferred(true);
  const int count = list->count();
  for (int i = 0; i < count; ++i)
  {
    OvQHasSchedTime *schedInfo = dynamic_cast<OvQHasSchedTime *>(list->taskAt(i));
    if (!OVQ_ASSERT(schedInfo != NULL))
      continue;
    createItem(schedInfo);
  }
  // Connected only after the loop, so the entries already present get their items from it alone.
  myTaskListPtr = list;
  connect(list, SIGNAL(taskAdded(const QString &, const QString &, int)), this,
          SLOT(handleTaskAdded(const QString &, const QString &, int)));
  connect(list, SIGNAL(aboutToRemoveTask(const QString &, const QString &, int)), this,
          SLOT(handleAboutToRemoveTask(const QString &, const QString &, int)));
  list->unlock("OvQCalendarDayView::setScheduleData()");
  if (myCalendarDay != nullptr)
  {
    myCalendarDay->layoutItems();
    myCalendarDay->setLayoutDeferred(false);
    myCalendarDay->update();
  }
}

QObject *OvQCalendarDayView::scheduleData()
{
  return myScheduleDataPtr.data();
}

void OvQCalendarDayView::setEditable(bool editable)
{
  myIsEditable = editable;
}

OvQCalendarDayItem *OvQCalendarDayView::createItem(OvQHasSchedTime *schedInfo)
{
  if (!OVQ_ASSERT(myCalendarDay != NULL))
    return nullptr;
  return myCalendarDay->createItem(schedInfo);
}

bool OvQCalendarDayView::removeItem(OvQCalendarDayItem *item)
{
  if (!OVQ_ASSERT(myCalendarDay != NULL))
    return false;
  return myCalendarDay->removeItem(item);
}

void OvQCalendarDayView::removeAllItems()
{
  if (!OVQ_ASSERT(myCalendarDay != NULL))
    return;
  myCalendarDay->removeAllItems();
}

void OvQCalendarDayView::handleTaskAdded(const QString &, const QString &, int taskIndex)
{
  // The index is checked against the list's count, so the signal has to arrive when the task is
  // already in the list.
  OvQTaskListData *list = firstTaskList();
  if (myCalendarDay == nullptr || myScheduleDataPtr.isNull() || list == nullptr || taskIndex < 0 ||
      taskIndex >= list->count())
  {
    ovqAssertFailed("(myCalendarDay != NULL) && (myScheduleDataPtr) && (myScheduleDataPtr->taskList(0) != NULL) && "
                    "(taskIndex >= 0) && (taskIndex < myScheduleDataPtr->taskList(0)->count())",
                    __FILE__, __LINE__);
    return;
  }
  OvQHasSchedTime *schedInfo = dynamic_cast<OvQHasSchedTime *>(list->taskAt(taskIndex));
  if (!OVQ_ASSERT(schedInfo != NULL))
    return;
  OvQCalendarDayItem *item = createItem(schedInfo);
  if (!OVQ_ASSERT(item != NULL))
    return;
  item->setSelected(true);
}

void OvQCalendarDayView::handleAboutToRemoveTask(const QString &, const QString &taskName, int taskIndex)
{
  OvQTaskListData *list = firstTaskList();
  if (myCalendarDay == nullptr || myScheduleDataPtr.isNull() || list == nullptr)
  {
    ovqAssertFailed("(myCalendarDay != NULL) && (myScheduleDataPtr) && (myScheduleDataPtr->taskList(0) != NULL)",
                    __FILE__, __LINE__);
    return;
  }
  // An empty name with index -1 announces that all tasks go.
  if (taskName.isEmpty() && taskIndex == -1)
  {
    removeAllItems();
    return;
  }
  // The signal comes before the removal, so the entry can still be looked up by its index.
  OvQHasSchedTime *schedInfo = dynamic_cast<OvQHasSchedTime *>(list->taskAt(taskIndex));
  if (!OVQ_ASSERT(schedInfo != NULL))
    return;
  OvQCalendarDayItem *item = myCalendarDay->findItem(schedInfo);
  if (item == nullptr)
    return;

  // Taken before removeItem(), as the item can no longer be found in the list afterwards; -1 means
  // that the selection need not pass on.
  const int position = item->isSelected() ? static_cast<int>(myCalendarDay->items().indexOf(item)) : -1;
  removeItem(item);
  if (position < 0)
    return;
  const OvQCalendarDayItemList &items = myCalendarDay->items();
  const int count = static_cast<int>(items.size());
  // The selection passes to the next entry in time, or to the new last one.
  if (count > position)
    items[position]->setSelected(true);
  else if (count > 0)
    items[count - 1]->setSelected(true);
}

int OvQCalendarDayView::clampX(int x)
{
  if (myCalendarDay == nullptr || x > myCalendarDay->itemColumnX())
    return x;
  // Keeps x right of the time scale: with the item column at 50, an x of 30 or 50 becomes 51.
  return myCalendarDay->itemColumnX() + 1;
}

int OvQCalendarDayView::snapY(int y)
{
  if (myCalendarDay == nullptr)
    return y;
  // A negative y is snapped by its distance from zero and gets its sign back at the end.
  const QDateTime time = myCalendarDay->timeAt(std::abs(y));
  // Snapping exists only in the time-of-day mode.
  if (!time.time().isValid() || time.date().isValid())
    return y;

  int minute = time.time().minute();
  int hour = time.time().hour();
  // Rounds to the nearest quarter: 10:22 has rest 7 and goes to 10:15, 10:23 has rest 8 and goes
  // to 10:30, and 10:53 reaches minute 60 and becomes 11:00 below.
  const int rest = minute % 15;
  minute = (minute / 15) * 15;
  if (rest > 7)
    minute += 15;
  if (minute == 60)
  {
    minute = 0;
    ++hour;
  }
  // The last place is the final quarter hour shown. For a day from 8:00 with 10 hours, 17:55
  // rounds to 18:00 and is brought back to 17:45.
  const int endHour = myCalendarDay->startTime().time().hour() + myCalendarDay->hoursShown();
  if (hour >= endHour)
  {
    hour = endHour - 1;
    minute = 45;
  }
  // When the hours shown run past midnight, 23:55 rounds to hour 24, which QTime cannot hold; y
  // then stays unsnapped.
  if (!QTime::isValid(hour, minute, 0))
    return y;
  const int snapped = myCalendarDay->yAt(QDateTime(QDate(), QTime(hour, minute, 0)));
  return y < 0 ? -snapped : snapped;
}

void OvQCalendarDayView::selectItemAt(int position)
{
  // The caller must have checked that the day exists and that the position is within its items.
  OvQCalendarDayItem *item = myCalendarDay->items().at(position);
  item->setSelected(true);
  item->setFocus();
  ensureVisible(item->x(), item->y());
}

bool OvQCalendarDayView::eventFilter(QObject *watched, QEvent *event)
{
  if (watched != this || event->type() != QEvent::KeyPress || myCalendarDay == nullptr)
    return OvQScrollView::eventFilter(watched, event);

  QKeyEvent *keyEvent = static_cast<QKeyEvent *>(event);
  OvQCalendarDayItem *selected = myCalendarDay->selectedItem();
  // The items are in display order, so the neighbours of this position are the entries above and
  // below. Without a selection it is -1 and neither Up nor Down selects anything.
  const int position = selected != nullptr ? static_cast<int>(myCalendarDay->items().indexOf(selected)) : -1;
  switch (keyEvent->key())
  {
  case Qt::Key_Up:
    if (position > 0)
      selectItemAt(position - 1);
    // Taken even at the first item or without a selection, so that the key does not scroll the
    // view instead.
    return true;
  case Qt::Key_Down:
    if (position >= 0 && position < static_cast<int>(myCalendarDay->items().size()) - 1)
      selectItemAt(position + 1);
    return true;
  case Qt::Key_Right:
  {
    OvQCalendarDayGroupItem *group = qobject_cast<OvQCalendarDayGroupItem *>(selected);
    if (group == nullptr || group->listBox() == nullptr)
      break;
    OvQListBox *listBox = group->listBox();
    listBox->setFocus();
    // A list without a current row starts at its first, so that the arrow keys have a row to move
    // from.
    if (listBox->currentRow() < 0 && listBox->count() > 0)
      listBox->setCurrentRow(0);
    return true;
  }
  default:
    break;
  }
  return OvQScrollView::eventFilter(watched, event);
}

void OvQCalendarDayView::customEvent(QEvent *event)
{
  OvQScrollView::customEvent(event);
}

void OvQCalendarDayView::resizeEvent(QResizeEvent *event)
{
  OvQScrollView::resizeEvent(event);
  // Only the width follows the viewport. The day keeps its own height, and the view scrolls over
  // what does not fit.
  if (myCalendarDay != nullptr)
    myCalendarDay->resize(viewport()->width(), myCalendarDay->height());
}

bool OvQCalendarDayView::focusNextPrevChild(bool)
{
  // Tells Qt that no widget was found to take the focus, so the view does not pass it on for Tab
  // or Shift+Tab.
  return false;
}
