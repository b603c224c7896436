/*
 * Answers a calendar item's tool-tip events with text built from its schedule entry. The event
 * filter passes the mouse position to maybeTip(), which gets plain text from tipText(), converts
 * it to escaped rich text and shows it. The entry's status decides which times are fetched, and
 * whether those strings are empty then decides which lines appear. The entry is read afresh for
 * each event, so nothing is cached when the item is reused.
 */
#include "CorvanCalendarDayItemToolTip.h"

#include "OvQAssert.h"
#include "OvQCalendarDayItem.h"
#include "OvQHasSchedTime.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHelpEvent>
#include <QToolTip>

namespace
{

/// The texts are the toolkit item's, translated in its context.
QString itemText(const char *text)
{
  // The source text is the lookup key, including its leading blanks and line break; altering a
  // string passed here loses its translation.
  return QCoreApplication::translate("OvQCalendarDayItem", text);
}

/// The time of day as the tips show it; null for a null time. The format
/// is not translated.
QString tipTime(const QDateTime &time)
{
  if (!time.isValid())
    return QString();
  return time.time().toString(QStringLiteral("h:mm AP"));
}

} // namespace

CorvanCalendarDayItemToolTip::CorvanCalendarDayItemToolTip(OvQCalendarDayItem *item)
    : QObject(item), myItem(item)
{
  if (item != nullptr)
    item->installEventFilter(this);
}

CorvanCalendarDayItemToolTip::~CorvanCalendarDayItemToolTip() = default;

OvQCalendarDayItem *CorvanCalendarDayItemToolTip::item() const
{
  return myItem.data();
}

QString CorvanCalendarDayItemToolTip::toDisplayText(const QString &text)
{
  // Rich text of our own making, so that nothing in a label is read as
  // markup; the lines keep their leading blanks.
  QString escaped = text.toHtmlEscaped();
  // Must follow the escaping, or the inserted line breaks would themselves be escaped and shown as
  // text.
  escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));
  return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(escaped);
}

QString CorvanCalendarDayItemToolTip::tipText()
{
  OvQHasSchedTime *schedInfo = myItem.isNull() ? nullptr : myItem->schedInfo();
  if (schedInfo == nullptr)
  {
    ovqAssertFailed("(myItem != NULL) && (myItem->schedInfo() != NULL)", __FILE__, __LINE__);
    return QString();
  }

  // These stay null unless the status fills them, and an empty one drops its line from the tip.
  QString statusLine;
  QString scheduled;
  QString started;
  QString finished;
  const int status = schedInfo->status();
  switch (status)
  {
  // No status line here: the tip has only the label and the scheduled time.
  case OvQHasSchedTime::STATUS_NONE:
    scheduled = tipTime(schedInfo->startTime());
    break;
  case OvQHasSchedTime::STATUS_PENDING:
    statusLine = itemText("     Pending\n");
    scheduled = tipTime(schedInfo->startTime());
    break;
  case OvQHasSchedTime::STATUS_OVERDUE:
    statusLine = itemText("     Overdue\n");
    scheduled = tipTime(schedInfo->startTime());
    break;
  case OvQHasSchedTime::STATUS_IN_PROGRESS:
    statusLine = itemText("     In Progress\n");
    started = tipTime(schedInfo->actualStartTime());
    break;
  case OvQHasSchedTime::STATUS_INTERRUPTED:
    statusLine = itemText("     Interrupted\n");
    scheduled = tipTime(schedInfo->startTime());
    break;
  case OvQHasSchedTime::STATUS_COMPLETED:
    statusLine = itemText("     Completed\n");
    started = tipTime(schedInfo->actualStartTime());
    finished = tipTime(schedInfo->actualEndTime());
    break;
  // Cancelled and failed entries fetch no times, so their tips end after the status line.
  case OvQHasSchedTime::STATUS_CANCELLED:
    statusLine = itemText("     Cancelled\n");
    break;
  case OvQHasSchedTime::STATUS_FAILED:
    statusLine = itemText("     Failed\n");
    break;
  case OvQHasSchedTime::STATUS_COMPLETED_WITH_ERRORS:
    statusLine = itemText("     Completed (but with errors)\n");
    started = tipTime(schedInfo->actualStartTime());
    finished = tipTime(schedInfo->actualEndTime());
    break;
  // An unknown status leaves every string empty and the tip shows the label alone.
  default:
    break;
  }

  // An actual start takes precedence over the scheduled one, so at most one of the two lines
  // appears. An overdue entry planned for 9:30 in the morning gets "Overdue" and then "Scheduled:
  // 9:30 AM".
  QString timeLine;
  if (!started.isEmpty())
    timeLine = itemText("     Started:  %1\n").arg(started);
  else if (!scheduled.isEmpty())
    timeLine = itemText("     Scheduled: %1\n").arg(scheduled);
  QString finishLine;
  // A finish time is shown only beneath a start time; a completed entry without a valid actual
  // start shows neither.
  if (!started.isEmpty() && !finished.isEmpty())
    finishLine = itemText("     Finished: %1\n").arg(finished);

  // One pass over the markers: a label holding "%2" stays as it is.
  return itemText("%1\n%2%3%4").arg(myItem->title(), statusLine, timeLine, finishLine);
}

void CorvanCalendarDayItemToolTip::maybeTip(const QPoint &pos)
{
  const QString text = tipText();
  // Null means there was no item or entry. A built text always contains a line break, so even an
  // entry with an empty title gets a tip.
  if (text.isNull() || myItem.isNull())
    return;
  // The rectangle is in the item's own coordinates; Qt hides the tip when the mouse leaves it.
  QToolTip::showText(myItem->mapToGlobal(pos), toDisplayText(text), myItem.data(), myItem->rect());
}

bool CorvanCalendarDayItemToolTip::eventFilter(QObject *watched, QEvent *event)
{
  // Once the item is gone the pointer is null and matches no watched object. The event type
  // guarantees that the cast to QHelpEvent is valid.
  if (event->type() == QEvent::ToolTip && watched == myItem.data())
  {
    maybeTip(static_cast<QHelpEvent *>(event)->pos());
    // Consumes the event, so the item's own tool-tip handling does not run.
    return true;
  }
  return QObject::eventFilter(watched, event);
}
