#ifndef OVQSCHEDINFOSCHEDITEM_H
#define OVQSCHEDINFOSCHEDITEM_H

#include "OvQRouteInfoTask.h"

#include <QString>
#include <QTime>

#include <list>

/// The base of the schedule item lines of the "SchedInfo" section:
///   KEYWORD NAME TIME DURATION ...
/// TIME is the start as a time of day written "HH:mm" (two digits each, 24-hour
/// clock), DURATION the length in minutes as a non-negative integer. An item
/// is appended to the schedule opened by the last header line (the current
/// task list of OvQRouteInfo) and becomes the current task.
///
/// A time or duration that cannot be read fails the item with a warning that
/// names the word and the line; a time is never taken as midnight because it
/// is malformed. An item line with no schedule open (before the first header,
/// or after a header that failed) fails as well and attaches nowhere.
class OvQSchedInfoSchedItem : public OvQRouteInfoTask
{
public:
  OvQSchedInfoSchedItem(OvQMapData *mapData, const QString &keyword, const QString &infoName);
  ~OvQSchedInfoSchedItem() override;

  /// 1 when the item was made and appended to the open schedule; 2 when it
  /// could not be made or no schedule is open (the current task is then null).
  int process(OvArgumentBuilder *args) override;
  /// The item line common to every item: keyword, the task's name in double
  /// quotes, "HH:mm" of the start time and the duration: 1. 0 for a task that
  /// is no schedule item.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                    OvQTaskData *task, const OvConfigArg *param) override;

  /// The start time of the line (argument 2 unquoted), or an invalid time
  /// (with a warning) when it is missing or not a valid "HH:mm".
  QTime parseTime(OvArgumentBuilder *args);
  /// The duration of the line (argument 3), or -1 (with a warning) when it
  /// is missing, not an integer or negative.
  int parseDuration(OvArgumentBuilder *args);

  /// The time of day as "HH:mm" when it is exactly two digits, a colon and
  /// two digits within 00:00 to 23:59; otherwise an invalid time.
  static QTime timeFromText(const QString &text);
};

#endif // OVQSCHEDINFOSCHEDITEM_H
