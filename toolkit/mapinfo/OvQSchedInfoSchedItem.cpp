#include "OvQSchedInfoSchedItem.h"

#include "OvArgumentBuilder.h"
#include "OvQAssert.h"
#include "OvQHasSchedTime.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include <QDateTime>

OvQSchedInfoSchedItem::OvQSchedInfoSchedItem(OvQMapData *mapData, const QString &keyword,
                                             const QString &infoName)
    : OvQRouteInfoTask(mapData, keyword, infoName)
{
}

OvQSchedInfoSchedItem::~OvQSchedInfoSchedItem() = default;

int OvQSchedInfoSchedItem::process(OvArgumentBuilder *args)
{
  // An item belongs to the schedule opened last; with none open (no header
  // yet in this section, or the header failed) it would be lost without a
  // word, so the line fails instead.
  if (currentTaskList() == nullptr)
  {
    qWarning("OvQSchedInfoSchedItem::process() no schedule is open for the line: %s",
             (args != nullptr) ? args->getFullString() : "");
    setCurrentTask(nullptr);
    return 2;
  }
  return OvQRouteInfoTask::process(args);
}

int OvQSchedInfoSchedItem::addArgBuilder(std::list<OvArgumentBuilder *> *lines,
                                         OvQTaskListData *, OvQTaskData *task,
                                         const OvConfigArg *)
{
  OvQHasSchedTime *item = dynamic_cast<OvQHasSchedTime *>(task);
  if (item == nullptr)
    return 0;
  if (!OVQ_ASSERT(lines != NULL))
    return 2;

  const QTime startTime = item->startTime().time();
  const int duration = item->duration();
  // A line without a time of day or with a negative duration would not read
  // back; the item is reported instead of being written broken.
  if (!startTime.isValid() || (duration < 0))
  {
    qWarning("OvQSchedInfoSchedItem::addArgBuilder() cannot save schedule item %s, start time "
             "\"%s\" duration %d",
             task->taskName().toLatin1().constData(),
             startTime.toString(QStringLiteral("HH:mm")).toLatin1().constData(), duration);
    return 2;
  }

  const QString name = carriableText(task->taskName(), "Name");
  OvArgumentBuilder *line = new OvArgumentBuilder(512);
  addKeyword(line);
  line->addPlain(("\"" + name + "\"").toLatin1().constData());
  line->addPlain(startTime.toString(QStringLiteral("HH:mm")).toLatin1().constData());
  line->addPlain(QString::number(duration).toLatin1().constData());
  lines->push_back(line);
  return 1;
}

QTime OvQSchedInfoSchedItem::parseTime(OvArgumentBuilder *args)
{
  if (!OVQ_ASSERT((args != NULL) && (args->getArgc() >= 4)))
    return QTime();

  const QString text = stripEnclosing(QString::fromLatin1(args->getArg(2)), '"');
  const QTime time = timeFromText(text);
  if (!time.isValid())
    qWarning("OvQSchedInfoSchedItem::parseTime() invalid start time \"%s\" (expected HH:mm) in "
             "line: %s",
             text.toLatin1().constData(), args->getFullString());
  return time;
}

int OvQSchedInfoSchedItem::parseDuration(OvArgumentBuilder *args)
{
  if (!OVQ_ASSERT((args != NULL) && (args->getArgc() >= 4)))
    return -1;

  bool ok = false;
  const int duration = args->getArgInt(3, &ok);
  if (!ok || (duration < 0))
  {
    qWarning("OvQSchedInfoSchedItem::parseDuration() invalid duration \"%s\" (expected minutes "
             "0 or more) in line: %s",
             args->getArg(3), args->getFullString());
    return -1;
  }
  return duration;
}

QTime OvQSchedInfoSchedItem::timeFromText(const QString &text)
{
  // Exactly "HH:mm": Qt's own reading would take "7:30" as 00:30 or a lone
  // hour as midnight.
  if ((text.size() != 5) || (text.at(2) != QLatin1Char(':')))
    return QTime();
  for (int i : {0, 1, 3, 4})
    if ((text.at(i) < QLatin1Char('0')) || (text.at(i) > QLatin1Char('9')))
      return QTime();
  const int hours = text.mid(0, 2).toInt();
  const int minutes = text.mid(3, 2).toInt();
  if ((hours > 23) || (minutes > 59))
    return QTime();
  return QTime(hours, minutes);
}
