/*
 * Keeps a day calendar aligned with the robot's clock. Each timer tick reads the scheduler's time,
 * derives the day's start from it, moves start and items when that start has changed, and then
 * places the marker. The marker's rectangle is shared state: moving the start, ticking, painting
 * and the marker's tool tip all use it, in day coordinates. Whatever depends on the old start or
 * the old rectangle has to be read before the start is moved, and repaints are held back until
 * everything is in place.
 */
#include "CorvanCalendarDay.h"

#include "CorvanCalendarDayItemToolTip.h"
#include "CorvanCalendarDayToolTip.h"
#include "OvQAssert.h"
#include "OvQCalendarDayItem.h"
#include "OvQCalendarDayView.h"
#include "OvQEnv.h"
#include "OvQScheduleData.h"

#include <QPainter>
#include <QScrollBar>
#include <QTimer>

// The marker begins hidden at the top of the day; the first tick with a valid robot time places it
// and makes it visible.
CorvanCalendarDay::CorvanCalendarDay(OvQCalendarDayView *calendarDayView, QWidget *parent, const char *name)
    : OvQCalendarDay(calendarDayView, parent, name),
      myHoursBefore(DEFAULT_HOURS_BEFORE),
      myMarkerPixmap(OvQEnv::getIt()->getPixmap(QStringLiteral("sched_robot_time.png"), QStringLiteral("corvan/"))),
      myIsMarkerVisible(false),
      myTimer(nullptr),
      myToolTip(nullptr)
{
  // One pixel left of the item column, in the hour labels' column.
  myMarkerRect = QRect(itemColumnX() - myMarkerPixmap.width() - 1, 0, myMarkerPixmap.width(), myMarkerPixmap.height());
  myToolTip = new CorvanCalendarDayToolTip(this);
  myTimer = new QTimer(this);
  connect(myTimer, &QTimer::timeout, this, &CorvanCalendarDay::handleTimeout);
  myTimer->start(TIMER_INTERVAL_MSECS);
}

CorvanCalendarDay::~CorvanCalendarDay() = default;

QDateTime CorvanCalendarDay::robotHourStart(const QDateTime &time, int hoursBefore)
{
  if (!time.isValid())
    return QDateTime();
  // Minutes are dropped before the hours are subtracted, so the result changes only once an hour:
  // with 8 hours, 14:37 and 14:59 both give 06:00, and 03:20 gives 19:00 of the previous day.
  QDateTime wholeHour = time;
  wholeHour.setTime(QTime(time.time().hour(), 0, 0));
  return wholeHour.addSecs(-3600LL * hoursBefore);
}

OvQScheduleData *CorvanCalendarDay::schedule()
{
  return qobject_cast<OvQScheduleData *>(scheduleData());
}

OvQCalendarDayItem *CorvanCalendarDay::createItem(OvQHasSchedTime *schedInfo)
{
  OvQCalendarDayItem *item = OvQCalendarDay::createItem(schedInfo);
  // Items come back from the day's pools: one that had a tip keeps it.
  if (item != nullptr && item->findChild<CorvanCalendarDayItemToolTip *>(QString(), Qt::FindDirectChildrenOnly) == nullptr)
    new CorvanCalendarDayItemToolTip(item);
  return item;
}

void CorvanCalendarDay::setStartTime(const QDateTime &startTime)
{
  // Called on its own, so the move has to hold back and release the updates itself;
  // handleTimeout() passes false because it does both around a longer sequence.
  moveStartTime(startTime, true);
}

void CorvanCalendarDay::setHoursShown(int hours)
{
  OvQCalendarDay::setHoursShown(hours);
}

void CorvanCalendarDay::setData(QObject *scheduleData)
{
  // The base takes the new data first, because schedule() asks the base for it. If the robot's
  // time is not yet known the start stays put, and a later tick moves it.
  OvQCalendarDay::setData(scheduleData);
  OvQScheduleData *data = schedule();
  if (data == nullptr)
    return;
  const QDateTime robotTime = data->schedulerTime();
  if (robotTime.isValid())
    setStartTime(robotHourStart(robotTime, myHoursBefore));
}

void CorvanCalendarDay::setItemsUpdatesEnabled(bool on)
{
  for (OvQCalendarDayItem *item : items())
  {
    if (item != nullptr)
      item->setUpdatesEnabled(on);
  }
}

void CorvanCalendarDay::moveStartTime(const QDateTime &startTime, bool manageUpdates)
{
  const QDateTime oldStart = OvQCalendarDay::startTime();
  // Compared by parts, as the base does: times without a date compare equal.
  if (startTime.date() == oldStart.date() && startTime.time() == oldStart.time())
    return;

  if (manageUpdates)
  {
    setUpdatesEnabled(false);
    setItemsUpdatesEnabled(false);
  }

  // The marker's top edge is turned into a time while the old start still applies; after the base
  // has moved, the same y would stand for another time.
  QDateTime markerTime;
  const int oldTop = myMarkerRect.top();
  if (myIsMarkerVisible)
    markerTime = timeAt(oldTop);

  OvQCalendarDay::setStartTime(startTime);

  if (myIsMarkerVisible)
  {
    // If an hour took 40 pixels and the start went from 06:00 to 07:00, a marker top at 14:00
    // would go from 320 to 280. Scrolling by the same -40 leaves it at the same height on screen.
    myMarkerRect.moveTop(yAt(markerTime));
    scrollViewBy(myMarkerRect.top() - oldTop);
  }

  for (OvQCalendarDayItem *item : items())
  {
    if (item != nullptr)
      item->updatePos();
  }

  if (manageUpdates)
  {
    setItemsUpdatesEnabled(true);
    setUpdatesEnabled(true);
    update();
  }
}

void CorvanCalendarDay::handleTimeout()
{
  OvQScheduleData *data = schedule();
  if (data == nullptr)
    return;

  const QDateTime robotTime = data->schedulerTime();
  if (!robotTime.isValid())
  {
    // Without a robot time the marker is hidden and its old place repainted once; the day's start
    // is left alone.
    if (myIsMarkerVisible)
    {
      myIsMarkerVisible = false;
      update(myMarkerRect);
    }
    return;
  }

  // Saved before moveStartTime(), which shifts the rectangle: the old place is needed at the end
  // to erase the marker there. The visibility test below depends on the old scroll position for
  // the same reason.
  const QRect oldRect = myMarkerRect;
  // Only a marker that is drawn can keep its place on screen.
  const bool wasShown = myIsMarkerVisible && myMarkerRect.intersects(visibleContentsRect());

  OvQCalendarDayView *view = calendarDayView();
  const QDateTime start = robotHourStart(robotTime, myHoursBefore);
  const QDateTime oldStart = startTime();
  const bool isChanged = start.date() != oldStart.date() || start.time() != oldStart.time();
  if (isChanged)
  {
    if (view != nullptr)
    {
      view->viewport()->setUpdatesEnabled(false);
      view->setUpdatesEnabled(false);
    }
    else
    {
      setUpdatesEnabled(false);
      setItemsUpdatesEnabled(false);
    }
    // False keeps moveStartTime() from switching the updates back on before the marker has its
    // final position.
    moveStartTime(start, false);
  }

  if (!myMarkerPixmap.isNull())
  {
    const bool wasVisible = myIsMarkerVisible;
    myIsMarkerVisible = true;
    // Read after the start has moved, so deltaY holds only the remaining shift; moveStartTime()
    // has already scrolled for its own part.
    const int oldTop = myMarkerRect.top();
    // Centres the marker on the time: a 16 pixel high marker for y 300 gets its top at 292.
    myMarkerRect.moveTop(yAt(robotTime) - myMarkerRect.height() / 2);
    const int deltaY = myMarkerRect.top() - oldTop;
    if (wasShown)
      scrollViewBy(deltaY);
    // The united rectangle covers both the old and the new place. A marker that has just become
    // visible is painted even if it did not move.
    if (deltaY != 0 || !wasVisible)
      update(oldRect.isNull() ? myMarkerRect : myMarkerRect.united(oldRect));
  }

  if (isChanged)
  {
    if (view != nullptr)
    {
      view->setUpdatesEnabled(true);
      view->viewport()->setUpdatesEnabled(true);
    }
    else
    {
      setItemsUpdatesEnabled(true);
      setUpdatesEnabled(true);
    }
    update();
  }
}

void CorvanCalendarDay::paintOverlay(QPainter *painter)
{
  if (painter == nullptr || !myIsMarkerVisible || myMarkerPixmap.isNull())
    return;
  painter->drawPixmap(myMarkerRect.topLeft(), myMarkerPixmap);
}

void CorvanCalendarDay::scrollViewBy(int deltaY)
{
  OvQCalendarDayView *view = calendarDayView();
  if (view == nullptr || deltaY == 0)
    return;
  QScrollBar *bar = view->verticalScrollBar();
  // The scroll bar clamps the value to its range, so near either end of the day the view may move
  // by less than deltaY.
  bar->setValue(bar->value() + deltaY);
}

QRect CorvanCalendarDay::visibleContentsRect()
{
  OvQCalendarDayView *view = calendarDayView();
  if (view == nullptr)
    return rect();
  // The scroll values are the day coordinates of the viewport's top left corner: scrolled to 240
  // with a viewport 200 high, rows 240 to 439 are visible.
  return QRect(QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()),
               view->viewport()->size());
}
