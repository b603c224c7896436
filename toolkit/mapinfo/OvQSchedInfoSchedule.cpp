#include "OvQSchedInfoSchedule.h"

#include "OvArgumentBuilder.h"
#include "OvQAssert.h"
#include "OvQMapData.h"
#include "OvQScheduleData.h"
#include "OvQTaskListData.h"

#include <QDate>

OvQSchedInfoSchedule::OvQSchedInfoSchedule(int listIndex, OvQMapData *mapData,
                                           const QString &keyword, const QString &infoName)
    : OvQRouteInfoList(mapData, keyword, infoName), myListIndex(listIndex)
{
}

OvQSchedInfoSchedule::~OvQSchedInfoSchedule() = default;

int OvQSchedInfoSchedule::listIndex() const
{
  return myListIndex;
}

int OvQSchedInfoSchedule::addArgBuilder(std::list<OvArgumentBuilder *> *lines,
                                        OvQTaskListData *taskList, OvQTaskData *task,
                                        const OvConfigArg *param)
{
  const int result = OvQRouteInfoList::addArgBuilder(lines, taskList, task, param);
  if ((result != 1) || (myListIndex != OvQMapData::HOLIDAY_SCHEDULE_LIST) ||
      (taskList == nullptr) || (mapData() == nullptr) || lines->empty())
    return result;

  // The list written may be a copy of the schedule's list: the schedule is
  // found again by the name the list carries.
  OvQTaskListData *holidays = mapData()->taskList(OvQMapData::HOLIDAY_SCHEDULE_LIST);
  OvQScheduleData *schedule =
      (holidays != nullptr)
          ? qobject_cast<OvQScheduleData *>(holidays->find(taskList->taskListName(), false))
          : nullptr;
  if (schedule != nullptr)
  {
    const QDate date = schedule->date();
    if (!date.isNull())
      lines->back()->addPlain(date.toString(Qt::ISODate).toLatin1().constData());
  }
  return result;
}

OvQTaskListData *OvQSchedInfoSchedule::createTaskList(const QString &listName,
                                                      OvArgumentBuilder *args)
{
  if (!OVQ_ASSERT((args != NULL) && (mapData() != NULL)))
    return nullptr;

  QDate date;
  const bool isHoliday = (myListIndex == OvQMapData::HOLIDAY_SCHEDULE_LIST);
  if (isHoliday && (args->getArgc() >= 3))
  {
    const QString dateText = stripEnclosing(QString::fromLatin1(args->getArg(2)), '"');
    if (!dateText.isEmpty())
    {
      date = QDate::fromString(dateText, Qt::ISODate);
      // Only a date that is written back as it was read is taken: a word with
      // trailing characters or an impossible day would otherwise become a
      // null date and be lost on the next save.
      if (!date.isValid() || (date.toString(Qt::ISODate) != dateText))
      {
        qWarning("OvQSchedInfoSchedule::createTaskList() holiday schedule %s has an invalid "
                 "date \"%s\" (expected YYYY-MM-DD)",
                 listName.toLatin1().constData(), dateText.toLatin1().constData());
        return nullptr;
      }
    }
  }

  OvQTaskListData *schedList = mapData()->taskList(myListIndex);
  if (!OVQ_ASSERT(schedList != NULL))
    return nullptr;

  if (myListIndex == OvQMapData::DAILY_SCHEDULE_LIST)
  {
    OvQScheduleData *existing = qobject_cast<OvQScheduleData *>(schedList->find(listName, false));
    if (existing != nullptr)
      return existing->taskList(0);
  }

  OvQScheduleData *schedule =
      new OvQScheduleData(listName, QString::fromLatin1(""), isHoliday, mapData(), schedList);
  schedule->setDate(date, false);
  if (!schedList->append(schedule, false))
  {
    // A schedule of that name exists; the list has said so.
    delete schedule;
    return nullptr;
  }
  return schedule->taskList(0);
}
