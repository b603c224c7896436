/*
 * Shows schedule entries as child widgets on a tall canvas ruled into hours, and converts between
 * pixels and times on it. An entry comes in through createItem(), which reuses a pooled item or
 * makes one, fills it and passes it to addItem(); layoutItems() then sorts the list and staggers
 * overlapping items. Items leave through takeBackItem(), which strips them of selection, entry and
 * connections before pooling them. Selection changes signalled by an item come back to the day,
 * which deselects the previous item and records the new one.
 */
#include "OvQCalendarDay.h"

#include "OvQAssert.h"
#include "OvQCalendarDayGroupItem.h"
#include "OvQCalendarDayItem.h"
#include "OvQCalendarDayRouteItem.h"
#include "OvQCalendarDayTaskItem.h"
#include "OvQCalendarDayView.h"
#include "OvQHasSchedTime.h"
#include "OvQSchedGroupData.h"
#include "OvQSchedRouteData.h"
#include "OvQSchedTaskData.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>

namespace
{

const QColor NO_DATA_BACKGROUND(236, 233, 216);

/// Rounds numerator / denominator (denominator > 0) to the nearest integer,
/// halves upward.
int roundedQuotient(long long numerator, long long denominator)
{
  // Floor division of (2n + d) by 2d rounds n / d without leaving integers. C++ truncates towards
  // zero, so a negative result with a remainder is lowered by one: -100 / 60 becomes -140 / 120 =
  // -1 remainder -20, hence -2, while -90 / 60 divides evenly to -1.
  long long doubled = 2 * numerator + denominator;
  long long divisor = 2 * denominator;
  long long quotient = doubled / divisor;
  if (doubled % divisor != 0 && doubled < 0)
    --quotient;
  return static_cast<int>(quotient);
}

} // namespace

OvQCalendarDay::OvQCalendarDay(OvQCalendarDayView *calendarDayView, QWidget *parent, const char *name)
    : QWidget(parent),
      myCalendarDayView(calendarDayView),
      myItemColumnX(0),
      myFontHeight(0),
      mySelectedItem(nullptr),
      myIsLayoutDeferred(false),
      myStartTime(QDate(), QTime(0, 0)),
      myHoursShown(HOURS_PER_DAY),
      myHourHeight(64)
{
  setObjectName(QString::fromLatin1(name));
  // The canvas paints every pixel itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (!OVQ_ASSERT(myCalendarDayView != NULL))
    return;

  // The label column keeps the ordinary window colour, so it has to be read before the Window role
  // is replaced by the no-data background below.
  myLabelColumnColor = palette().color(QPalette::Window);
  myLineColor = palette().color(QPalette::Shadow);
  myNoonColor = palette().color(QPalette::Text);
  QPalette dayPalette = palette();
  dayPalette.setColor(QPalette::Window, NO_DATA_BACKGROUND);
  setPalette(dayPalette);

  const QFontMetrics metrics(font());
  myFontHeight = metrics.height();
  // paintEvent() draws the labels at x = 4, so the extra 8 pixels leave 4 on each side of "12:00".
  myItemColumnX = metrics.horizontalAdvance(tr("12:00")) + 8;

  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::StrongFocus);
  resize(width(), myHourHeight * myHoursShown);
  setMinimumHeight(myHourHeight * myHoursShown);
}

OvQCalendarDay::~OvQCalendarDay() = default;

OvQCalendarDayView *OvQCalendarDay::calendarDayView()
{
  return myCalendarDayView;
}

int OvQCalendarDay::itemColumnX()
{
  return myItemColumnX;
}

QDateTime OvQCalendarDay::startTime()
{
  return myStartTime;
}

bool OvQCalendarDay::isDatedMode() const
{
  return myStartTime.date().isValid();
}

int OvQCalendarDay::minutesToPixels(int minutes, int hourHeight)
{
  return static_cast<int>(static_cast<long long>(minutes) * hourHeight / 60);
}

QDateTime OvQCalendarDay::timeAt(int y)
{
  if (!OVQ_ASSERT(myCalendarDayView != NULL))
    return QDateTime();
  // At 64 pixels an hour, y = 100 is hour 1 with 36 pixels left, and 36 * 60 / 64 truncates to 33
  // minutes. yAt() rounds where this truncates, so 1:33 after the start maps back to 64 + 35 = 99,
  // not 100.
  const int hours = y / myHourHeight;
  const int rest = y - hours * myHourHeight;
  // rest / pixelsPerMinute(), truncated, without the rounding of a double.
  const int minutes = static_cast<int>(static_cast<long long>(rest) * 60 / myHourHeight);
  if (isDatedMode())
    return myStartTime.addSecs(static_cast<qint64>(hours) * 3600 + static_cast<qint64>(minutes) * 60);
  int hour = (myStartTime.time().hour() + hours) % myHoursShown;
  if (hour < 0)
    hour += myHoursShown;
  return QDateTime(QDate(), QTime(hour, minutes, 0));
}

int OvQCalendarDay::yAt(const QDateTime &time)
{
  if (!OVQ_ASSERT(myCalendarDayView != NULL))
    return 0;
  qint64 hours;
  qint64 minutes;
  if (isDatedMode())
  {
    // For a time before the start both parts are negative and still add up: 90 minutes early gives
    // -1 and -30, thus -64 - 32 = -96 at 64 pixels an hour. Leftover seconds are dropped.
    const qint64 seconds = myStartTime.secsTo(time);
    hours = seconds / 3600;
    minutes = (seconds % 3600) / 60;
  }
  else
  {
    // Adding the hours shown first avoids a negative remainder across midnight: from a start of
    // 22:00 with 24 hours shown, 03:00 gives (24 + 3 - 22) % 24 = 5 rows down.
    hours = (myHoursShown + time.time().hour() - myStartTime.time().hour()) % myHoursShown;
    minutes = time.time().minute();
  }
  return static_cast<int>(hours * myHourHeight) + roundedQuotient(minutes * myHourHeight, 60);
}

OvQCalendarDayItem *OvQCalendarDay::itemAt(int y)
{
  QWidget *child = childAt(itemColumnX() + 1, y);
  // The child found may lie inside an item (a group item's list).
  while (child != nullptr && child->parentWidget() != this)
    child = child->parentWidget();
  return qobject_cast<OvQCalendarDayItem *>(child);
}

OvQCalendarDayItem *OvQCalendarDay::itemAt(const QDateTime &time)
{
  return itemAt(yAt(time));
}

OvQCalendarDayItem *OvQCalendarDay::findItem(OvQHasSchedTime *schedInfo)
{
  if (!OVQ_ASSERT(schedInfo != NULL))
    return nullptr;
  for (OvQCalendarDayItem *tempItem : myItems)
  {
    if (!OVQ_ASSERT(tempItem != NULL))
      continue;
    if (tempItem->schedInfo() == schedInfo)
      return tempItem;
  }
  return nullptr;
}

OvQCalendarDayItem *OvQCalendarDay::createItem(OvQHasSchedTime *schedInfo)
{
  if (!OVQ_ASSERT(schedInfo != NULL))
    return nullptr;

  // The first cast that succeeds decides. The kind is also the pool key, so it must equal what the
  // new item's itemKind() returns, or a later reuse would hand out the wrong class.
  int kind = OvQCalendarDayItem::KIND_PLAIN;
  if (dynamic_cast<OvQSchedRouteData *>(schedInfo) != nullptr)
    kind = OvQCalendarDayItem::KIND_ROUTE;
  else if (dynamic_cast<OvQSchedGroupData *>(schedInfo) != nullptr)
    kind = OvQCalendarDayItem::KIND_GROUP;
  else if (dynamic_cast<OvQSchedTaskData *>(schedInfo) != nullptr)
    kind = OvQCalendarDayItem::KIND_TASK;

  OvQCalendarDayItem *item = takeCachedItem(kind);
  if (item == nullptr)
  {
    switch (kind)
    {
    case OvQCalendarDayItem::KIND_ROUTE:
      item = new OvQCalendarDayRouteItem(this);
      break;
    case OvQCalendarDayItem::KIND_GROUP:
      item = new OvQCalendarDayGroupItem(this);
      break;
    case OvQCalendarDayItem::KIND_TASK:
      item = new OvQCalendarDayTaskItem(this);
      break;
    default:
      item = new OvQCalendarDayItem(this);
      break;
    }
    OVQ_CHECK_PTR(item);
    if (item == nullptr)
      return nullptr;
  }

  if (myCalendarDayView != nullptr)
    item->setEditable(myCalendarDayView->isEditable());
  item->setSchedInfo(schedInfo);
  // takeBackItem() cuts the item's connections, so a pooled item must be connected afresh on each
  // use.
  connect(item, SIGNAL(itemSelectionChanged(bool)), this, SLOT(handleItemSelectionChanged(bool)));
  // The day hears of the entry's end itself: by then the entry can no
  // longer say so.
  QObject *entryObject = dynamic_cast<QObject *>(schedInfo);
  // This connection survives takeBackItem(), which cuts only those the item sends, so
  // Qt::UniqueConnection prevents a second one when the same entry is shown again.
  if (entryObject != nullptr)
    connect(entryObject, &QObject::destroyed, this, &OvQCalendarDay::handleSchedInfoDestroyed,
            Qt::UniqueConnection);
  addItem(item);
  return item;
}

void OvQCalendarDay::addItem(OvQCalendarDayItem *item)
{
  if (!OVQ_ASSERT(item != NULL))
    return;
  item->updatePos();
  item->show();
  myItems.inSort(item);
  if (!myIsLayoutDeferred)
    layoutItems();
}

bool OvQCalendarDay::removeItem(OvQCalendarDayItem *item)
{
  if (!OVQ_ASSERT(item != NULL))
    return false;
  if (!takeBackItem(item))
    return false;
  layoutItems();
  return true;
}

bool OvQCalendarDay::takeBackItem(OvQCalendarDayItem *item)
{
  if (!myItems.removeOne(item))
    return false;
  // Deselection comes while the item still has its entry and connections, so listeners can still
  // be told and can look the entry up.
  if (item == mySelectedItem)
  {
    item->setSelected(false);
    mySelectedItem = nullptr;
  }
  item->setSchedInfo(nullptr);
  // Drops every connection the item sends, including those made outside this class. Connections
  // sent by its child widgets, such as a group item's list box, stay for the next use.
  disconnect(item, nullptr, nullptr, nullptr);
  myItemPool[item->itemKind()].append(item);
  return true;
}

void OvQCalendarDay::removeAllItems()
{
  // A copy, because removeItem() takes items out of myItems while the loop runs.
  const OvQCalendarDayItemList items = myItems;
  for (OvQCalendarDayItem *item : items)
  {
    const bool isRemoved = removeItem(item);
    OVQ_ASSERT(isRemoved);
  }
}

void OvQCalendarDay::handleSchedInfoDestroyed(QObject *entry)
{
  // A data subject announces its end before it is deleted, while it is
  // still whole; a plain deletion announces it from QObject's destructor,
  // when the item's guarded entry already reads as none.
  OvQCalendarDayItemList leaving;
  for (OvQCalendarDayItem *item : myItems)
  {
    OvQHasSchedTime *schedInfo = item != nullptr ? item->schedInfo() : nullptr;
    // The comparison is made between QObject pointers, because the OvQHasSchedTime part may lie at
    // another address within the same object.
    if (item != nullptr && (schedInfo == nullptr || dynamic_cast<QObject *>(schedInfo) == entry))
      leaving.append(item);
  }
  if (leaving.isEmpty())
    return;
  for (OvQCalendarDayItem *item : leaving)
    takeBackItem(item);
  layoutItems();
}

OvQCalendarDayItem *OvQCalendarDay::takeCachedItem(int kind)
{
  auto pool = myItemPool.find(kind);
  if (pool == myItemPool.end() || pool->second.isEmpty())
    return nullptr;
  return pool->second.takeLast();
}

int OvQCalendarDay::cachedItemCount(int kind) const
{
  auto pool = myItemPool.find(kind);
  return pool == myItemPool.end() ? 0 : static_cast<int>(pool->second.size());
}

// --- Selection ---

void OvQCalendarDay::setItemSelected(OvQCalendarDayItem *item, bool selected)
{
  if (!OVQ_ASSERT(item != NULL))
    return;
  if (item->isSelected() != selected)
    item->setSelected(selected);
  if (selected)
  {
    if (mySelectedItem != nullptr && mySelectedItem != item)
      setItemSelected(mySelectedItem, false);
    mySelectedItem = item;
  }
  else if (item == mySelectedItem)
  {
    mySelectedItem = nullptr;
  }
}

void OvQCalendarDay::clearSelection()
{
  if (mySelectedItem == nullptr)
    return;
  setItemSelected(mySelectedItem, false);
  layoutItems();
}

void OvQCalendarDay::handleItemSelectionChanged(bool selected)
{
  OvQCalendarDayItem *item = qobject_cast<OvQCalendarDayItem *>(sender());
  if (!OVQ_ASSERT(item != NULL))
    return;
  // With A selected and B signalling its selection, this deselects A and restores the stacking
  // order before B is recorded.
  if (selected)
    clearSelection();
  setItemSelected(item, selected);
}

// --- Time and size ---

void OvQCalendarDay::setStartTime(const QDateTime &startTime)
{
  // Compared by parts: date-times without a date all compare equal.
  if (startTime.date() == myStartTime.date() && startTime.time() == myStartTime.time())
    return;
  myStartTime = startTime;
}

void OvQCalendarDay::setHoursShown(int hours)
{
  // timeAt() and yAt() take remainders by this number, so zero must not get in.
  if (!OVQ_ASSERT((hours > 0) && (hours <= HOURS_PER_DAY)))
    return;
  if (hours == myHoursShown)
    return;
  myHoursShown = hours;
  layoutItems();
  update();
}

void OvQCalendarDay::setHourHeight(int hourHeight)
{
  if (hourHeight == myHourHeight || hourHeight <= 0)
    return;
  myHourHeight = hourHeight;
  layoutItems();
}

// --- Data ---

void OvQCalendarDay::setData(QObject *scheduleData)
{
  if (scheduleData == myScheduleData.data())
    return;
  removeAllItems();
  // Must be read before the pointer changes. The background shows only whether there is data, so
  // exchanging one schedule for another needs no new palette.
  const bool hadData = !myScheduleData.isNull();
  myScheduleData = scheduleData;
  const bool hasData = scheduleData != nullptr;
  if (hadData == hasData)
    return;
  QPalette dayPalette = palette();
  dayPalette.setColor(QPalette::Window, hasData ? QColor(Qt::white) : NO_DATA_BACKGROUND);
  setPalette(dayPalette);
  update();
  if (myCalendarDayView != nullptr)
    myCalendarDayView->viewport()->update();
}

QObject *OvQCalendarDay::scheduleData()
{
  return myScheduleData.data();
}

// Turning the flag off runs no layout, so the caller must call layoutItems() itself. Within this
// class only addItem() heeds the flag; removals and size changes lay out at once.
void OvQCalendarDay::setLayoutDeferred(bool deferred)
{
  myIsLayoutDeferred = deferred;
}

void OvQCalendarDay::layoutItems()
{
  // Items whose entry went unannounced go back to their pools first.
  OvQCalendarDayItemList orphans;
  for (OvQCalendarDayItem *item : myItems)
  {
    if (item != nullptr && item->schedInfo() == nullptr)
      orphans.append(item);
  }
  for (OvQCalendarDayItem *item : orphans)
    takeBackItem(item);

  myItems.sort();

  // Later items lie above the earlier ones they overlap.
  for (int i = static_cast<int>(myItems.size()) - 2; i >= 0; --i)
    myItems[i]->stackUnder(myItems[i + 1]);

  // The chain holds the steps of the current staircase, searched from the newest back. Take A at 0
  // to 200, B at 50 to 100, C at 120 to 160 and D at 210. B overlaps A and gets offset 25. C has
  // passed B but still overlaps A, so B is dropped from the chain and C also gets 25. D overlaps
  // neither, so the chain is cleared and D starts at offset 0.
  OvQCalendarDayItemList chain;
  for (OvQCalendarDayItem *item : myItems)
  {
    item->setOffset(0, false);
    bool isOverlapping = false;
    for (int i = static_cast<int>(chain.size()) - 1; i >= 0; --i)
    {
      OvQCalendarDayItem *above = chain[i];
      if (item->y() < above->y() + above->height())
      {
        item->setOffset(above->offset() + OVERLAP_STEP);
        chain.erase(chain.begin() + i + 1, chain.end());
        isOverlapping = true;
        break;
      }
    }
    if (!isOverlapping)
    {
      item->updatePos();
      chain.clear();
    }
    chain.append(item);
  }

  for (OvQCalendarDayItem *item : myItems)
    item->updatePos();
}

// --- Events ---

void OvQCalendarDay::mousePressEvent(QMouseEvent *event)
{
  clearSelection();
  QWidget::mousePressEvent(event);
}

void OvQCalendarDay::paintEvent(QPaintEvent *event)
{
  if (!OVQ_ASSERT(myCalendarDayView != NULL))
    return;
  const QRect exposed = event->rect();
  if (exposed.isNull())
    return;

  QPainter painter(this);
  painter.fillRect(exposed, palette().color(QPalette::Window));

  // The first row that reaches into the exposed part, and enough rows to
  // pass below it.
  const int first = std::max(0, exposed.top() / myHourHeight);
  // The exposed part can cut a row at both ends, hence the 2 extra: top 100 and height 100 at 64
  // pixels a row start at row 1 and take 3 rows, covering 64 to 255.
  const int count = exposed.height() / myHourHeight + 2;

  painter.setPen(Qt::NoPen);
  painter.fillRect(QRect(0, 0, myItemColumnX, height()), myLabelColumnColor);

  painter.setPen(myLineColor);
  painter.drawLine(myItemColumnX, 0, myItemColumnX, height());
  for (int i = first; i < myHoursShown; ++i)
    painter.drawLine(0, i * myHourHeight, width(), i * myHourHeight);

  const int startHour = myStartTime.time().hour();
  // Labels use a clock of half the hours shown; the lower bound of 1 avoids a remainder by zero
  // when one hour is shown. With 24 hours from 8:00, i = 8 is "8:00" AM at y = 0, i = 12 is
  // "12:00" PM at y = 256, and i = 20 is "8:00" PM.
  const int halfDay = std::max(1, myHoursShown / 2);
  for (int i = first + startHour; i < first + startHour + count; ++i)
  {
    const int clockHour = i % halfDay;
    const int rowY = (i - startHour) * myHourHeight;
    if (clockHour == 0)
    {
      painter.setPen(myNoonColor);
      painter.drawText(4, rowY + myFontHeight + 2, tr("12:00"));
    }
    else
    {
      painter.drawText(4, rowY + myFontHeight + 2, tr("%1:00").arg(clockHour));
    }
    painter.drawText(4, rowY + 2 * myFontHeight + 4, i % myHoursShown > 11 ? tr("PM") : tr("AM"));
    // The pen is restored only now, so that AM or PM shares the colour of the "12:00" above it.
    if (clockHour == 0)
      painter.setPen(myLineColor);
  }

  // Child widgets are painted after their parent, so what an override draws here lies under the
  // items.
  paintOverlay(&painter);
}

void OvQCalendarDay::paintOverlay(QPainter *)
{
}

void OvQCalendarDay::resizeEvent(QResizeEvent *event)
{
  QWidget::resizeEvent(event);
  for (OvQCalendarDayItem *item : myItems)
    item->updatePos();
}
