#ifndef OVQSCHEDINFOSCHEDULE_H
#define OVQSCHEDINFOSCHEDULE_H

#include "OvQRouteInfoList.h"

#include <QString>

#include <list>

/// The schedule header lines of the "SchedInfo" section:
///   Current NAME        opens the daily schedule NAME (an existing one is reused)
///   Holiday NAME DATE   opens a new holiday schedule for DATE (YYYY-MM-DD)
///   Saved NAME          opens a new saved schedule
/// One parser per keyword, told apart by the map task list it fills (8 daily,
/// 7 holiday, 6 saved). The opened schedule's item list becomes the current
/// task list of OvQRouteInfo, which the item lines after the header fill.
///
/// A Holiday line without a date opens a schedule with a null date; a date
/// word that is not a valid ISO date fails the header (result 2) with a
/// warning naming it, so that the date is never lost silently. A Saved or
/// Holiday name that exists already fails too.
class OvQSchedInfoSchedule : public OvQRouteInfoList
{
public:
  OvQSchedInfoSchedule(int listIndex, OvQMapData *mapData, const QString &keyword,
                       const QString &infoName);
  ~OvQSchedInfoSchedule() override;

  /// The header line of a schedule's item list (keyword and the list's name
  /// in double quotes), with the ISO date of a dated holiday schedule added:
  /// 1; 0 for a null list.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                    OvQTaskData *task, const OvConfigArg *param) override;
  /// The item list of the schedule the header opens, or null (with a log
  /// line); owned by the schedule.
  OvQTaskListData *createTaskList(const QString &listName, OvArgumentBuilder *args) override;

  /// The map task list the parser fills: 8, 7 or 6.
  int listIndex() const;

protected:
  int myListIndex;
};

#endif // OVQSCHEDINFOSCHEDULE_H
