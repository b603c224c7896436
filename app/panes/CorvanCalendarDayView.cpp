/*
 * Makes the calendar day and scrolls it once to the robot's time. Both a show and a resize try
 * that scroll through scrollToRobotTime(), and a try that comes before the schedule data or the
 * height is ready leaves the pending flag set, so the next event tries again.
 */
#include "CorvanCalendarDayView.h"

#include "CorvanCalendarDay.h"
#include "OvQAssert.h"
#include "OvQScheduleData.h"

#include <QDateTime>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>

CorvanCalendarDayView::CorvanCalendarDayView(QWidget *parent, const char *name, bool createDay)
    : OvQCalendarDayView(parent, name, false), myIsInitialScrollPending(true)
{
  if (!createDay)
    return;
  myCalendarDay = new CorvanCalendarDay(this, viewport(), nullptr);
  OVQ_CHECK_PTR(myCalendarDay);
  if (myCalendarDay == nullptr)
    return;
  // The view keeps the day as wide as the viewport itself.
  setWidgetResizable(false);
  setWidget(myCalendarDay);
}

CorvanCalendarDayView::~CorvanCalendarDayView() = default;

CorvanCalendarDay *CorvanCalendarDayView::corvanCalendarDay() const
{
  return qobject_cast<CorvanCalendarDay *>(myCalendarDay);
}

void CorvanCalendarDayView::scrollToRobotTime()
{
  if (!myIsInitialScrollPending)
    return;
  CorvanCalendarDay *day = corvanCalendarDay();
  OvQScheduleData *data = day != nullptr ? day->schedule() : nullptr;
  if (data == nullptr || !data->isInitialized())
    return;
  const int visibleHeight = viewport()->height();
  if (visibleHeight <= MIN_SCROLL_HEIGHT)
    return;

  const int offset = visibleHeight / 4;
  qDebug("offset = %i", offset);
  QDateTime robotTime = data->schedulerTime();
  if (!robotTime.isValid())
    robotTime = QDateTime(QDate(), QTime(8, 0));
  const int y = day->yAt(robotTime);
  horizontalScrollBar()->setValue(0);
  // With a visible height of 400 the offset is 100, so a time at y 250 gives the scroll value 150
  // and shows 100 pixels below the top.
  verticalScrollBar()->setValue(offset < y ? y - offset : y);
  myIsInitialScrollPending = false;
}

void CorvanCalendarDayView::showEvent(QShowEvent *event)
{
  if (myIsInitialScrollPending)
    scrollToRobotTime();
  OvQCalendarDayView::showEvent(event);
}

void CorvanCalendarDayView::resizeEvent(QResizeEvent *event)
{
  // The base class handles the new size first, so the scroll is worked out after it.
  OvQCalendarDayView::resizeEvent(event);
  if (myIsInitialScrollPending)
    scrollToRobotTime();
}
