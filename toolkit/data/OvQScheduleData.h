#ifndef OVQSCHEDULEDATA_H
#define OVQSCHEDULEDATA_H

#include "OvQMacroTaskData.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class OvQMapData;
class OvQTaskListData;

/// One schedule: a macro whose list (an OvQSchedTaskListData) holds
/// schedule items, that is scheduled routes and tasks and schedule groups,
/// each with its start time, duration and status.
///
/// The map keeps a current schedule per weekday and holiday schedules, which
/// carry their day. The schedule relays the status changes of all its items
/// as itemStatusChanged(int). The scheduler operations answer for a schedule
/// that no scheduler runs; the schedule a robot server runs derives from
/// this class and answers with the scheduler's state.
class OvQScheduleData : public OvQMacroTaskData
{
  Q_OBJECT

public:
  /// The Qt object name is "Schedule Data".
  OvQScheduleData(const QString &taskName, const QString &taskLabel, bool isHoliday,
                  OvQMapData *mapData = nullptr, QObject *parent = nullptr,
                  const char *name = nullptr);
  ~OvQScheduleData() override;

  OvQScheduleData(const OvQScheduleData &) = delete;
  OvQScheduleData &operator=(const OvQScheduleData &) = delete;

  /// The one list (index 0): an OvQSchedTaskListData named after the
  /// schedule, made on first use.
  OvQTaskListData *taskList(int index) override;
  /// Schedule items only, within what the macro allows.
  bool isTaskAllowed(OvQTaskData *task) override;
  /// Same name, label, holiday flag, date and items (as clones);
  /// initialized.
  OvQTaskData *clone() override;
  void copyTo(OvQTaskData *target) override;

  virtual bool isHoliday();
  /// The day of a holiday schedule; null otherwise.
  virtual QDate date();
  /// emitSignal emits dateChanged() at once, on the calling thread.
  virtual void setDate(const QDate &date, bool emitSignal);
  /// The scheduler's current time; null for a schedule no scheduler runs.
  virtual QDateTime schedulerTime();
  virtual bool isPaused();
  /// The second flag of the scheduler's state; true when there is none.
  virtual bool schedulerStateFlag();
  /// Whether a pause ends by itself.
  virtual bool isAutoResume();
  /// Whether an item of the list has that status; makes the list when
  /// there is none yet.
  virtual bool hasItemWithStatus(int status);

signals:
  void dateChanged();
  void pausedChanged(bool paused);
  /// The statusChanged(int) of any item in the list.
  void itemStatusChanged(int status);

public slots:
  void handleTaskAdded(const QString &listName, const QString &taskName, int index);
  void handleAboutToRemoveTask(const QString &listName, const QString &taskName, int index);

protected:
  /// Relays the status of every item now in the list (once per item).
  void relayItemStatus();

  QDate myDate;
  bool myIsHoliday;
};

#endif // OVQSCHEDULEDATA_H
