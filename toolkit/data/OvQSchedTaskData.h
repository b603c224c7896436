#ifndef OVQSCHEDTASKDATA_H
#define OVQSCHEDTASKDATA_H

#include "OvQHasSchedTime.h"
#include "OvQSchedItemHelper.h"
#include "OvQTaskData.h"

#include <QDateTime>

#include <atomic>

/// A task placed in a schedule: a copy of a master task (name, label,
/// classes, parameters) taken when it is made, plus the schedule time
/// record. Later changes of the master are not followed. Its default
/// duration is 15 minutes.
class OvQSchedTaskData : public OvQTaskData, public OvQHasSchedTime
{
  Q_OBJECT

public:
  /// masterTask must not be null; the start time is set silently.
  OvQSchedTaskData(OvQTaskData *masterTask, const QDateTime &startTime,
                   QObject *parent = nullptr, const char *name = nullptr);
  ~OvQSchedTaskData() override;

  OvQSchedTaskData(const OvQSchedTaskData &) = delete;
  OvQSchedTaskData &operator=(const OvQSchedTaskData &) = delete;

  QDateTime startTime() override;
  int duration() override;
  bool isFixedDuration() override;
  int status() override;
  QDateTime actualStartTime() override;
  QDateTime actualEndTime() override;
  void setStartTime(const QDateTime &startTime) override;
  void setDuration(int duration) override;
  void setFixedDuration(bool isFixed) override;
  void setStatus(int status) override;
  void setActualStartTime(const QDateTime &actualStartTime) override;
  void setActualEndTime(const QDateTime &actualEndTime) override;

  /// Not marked initialized.
  OvQTaskData *clone() override;
  /// Only onto another scheduled task: the task content and the time
  /// record.
  void copyTo(OvQTaskData *target) override;

  /// Logs the number of live scheduled tasks as a warning.
  static void printObjectCount();
  static int objectCount();

signals:
  void timeChanged();
  void durationChanged(int duration);
  void statusChanged(int status);

protected:
  OvQSchedItemHelper mySchedTime;

private:
  static std::atomic<int> ourObjectCount;
};

#endif // OVQSCHEDTASKDATA_H
