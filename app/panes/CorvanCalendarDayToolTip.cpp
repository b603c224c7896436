/*
 * Shows the robot's name, time and date when the mouse rests on the day's time marker. The event
 * filter hands the position to maybeTip(), and tipText() checks it against the marker's current
 * rectangle before building the text. Escaping for display is shared with the item tips.
 */
#include "CorvanCalendarDayToolTip.h"

#include "CorvanCalendarDay.h"
#include "CorvanCalendarDayItemToolTip.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQScheduleData.h"

#include <QDateTime>
#include <QHelpEvent>
#include <QToolTip>

CorvanCalendarDayToolTip::CorvanCalendarDayToolTip(CorvanCalendarDay *calendarDay)
    : QObject(calendarDay), myCalendarDay(calendarDay)
{
  if (calendarDay != nullptr)
    calendarDay->installEventFilter(this);
}

CorvanCalendarDayToolTip::~CorvanCalendarDayToolTip() = default;

QString CorvanCalendarDayToolTip::tipText(const QPoint &pos)
{
  OvQScheduleData *data = myCalendarDay.isNull() ? nullptr : myCalendarDay->schedule();
  if (data == nullptr)
  {
    ovqAssertFailed("(myCalendarDay != NULL) && (myCalendarDay->scheduleData() != NULL)", __FILE__, __LINE__);
    return QString();
  }
  // An undrawn marker has no tip.
  if (!myCalendarDay->isMarkerVisible() || !myCalendarDay->markerRect().contains(pos))
    return QString();

  const QDateTime robotTime = data->schedulerTime();
  const QString name = OvQEnv::getIt()->getRobotName(data->robotId());
  // The format itself is translatable, so a translation can change the clock style; untranslated,
  // 14:05 reads "2:05 PM".
  const QString time = robotTime.time().toString(CorvanCalendarDay::tr("h:mm AP"));
  const QString label = data->taskLabel();
  // A schedule label takes the place of the weekday in front of the date.
  QString date;
  if (label.isEmpty())
    date = robotTime.date().toString(CorvanCalendarDay::tr("ddd M/d/yy"));
  else
    date = CorvanCalendarDay::tr("%1, %2").arg(label, robotTime.date().toString(CorvanCalendarDay::tr("M/d/yy")));
  // All three values are filled in one pass, so a robot name containing "%2" is left as it stands.
  return CorvanCalendarDay::tr("%1:\n      %2\n      %3").arg(name, time, date);
}

void CorvanCalendarDayToolTip::maybeTip(const QPoint &pos)
{
  const QString text = tipText(pos);
  // Being off the marker yields a null text, which also counts as empty.
  if (text.isEmpty() || myCalendarDay.isNull())
    return;
  QToolTip::showText(myCalendarDay->mapToGlobal(pos), CorvanCalendarDayItemToolTip::toDisplayText(text),
                     myCalendarDay.data(), myCalendarDay->markerRect());
}

bool CorvanCalendarDayToolTip::eventFilter(QObject *watched, QEvent *event)
{
  if (event->type() == QEvent::ToolTip && watched == myCalendarDay.data())
  {
    maybeTip(static_cast<QHelpEvent *>(event)->pos());
    // Tool-tip events for the day end here even when the point is off the marker and nothing is
    // shown.
    return true;
  }
  return QObject::eventFilter(watched, event);
}
