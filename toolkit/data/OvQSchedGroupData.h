#ifndef OVQSCHEDGROUPDATA_H
#define OVQSCHEDGROUPDATA_H

#include "OvQHasSchedTime.h"
#include "OvQMacroTaskData.h"
#include "OvQSchedItemHelper.h"

#include <QDateTime>

class OvQMapData;
class OvQTaskListData;

/// A schedule item holding several routes that run as one block of the
/// schedule: once each in a random order (a random group), once each in the
/// given order (an ordered list), or over and over until the block's end
/// time (a loop, whose length is therefore fixed).
///
/// The group is a macro that admits only routes. Its kind decides its name,
/// display name and label, and those of its list; the group sets them itself
/// on every change of kind, so they are not meant to be edited.
class OvQSchedGroupData : public OvQMacroTaskData, public OvQHasSchedTime
{
  Q_OBJECT

public:
  /// A random group; the start time is set silently.
  OvQSchedGroupData(const QDateTime &startTime, OvQMapData *mapData = nullptr,
                    QObject *parent = nullptr, const char *name = nullptr);
  ~OvQSchedGroupData() override;

  OvQSchedGroupData(const OvQSchedGroupData &) = delete;
  OvQSchedGroupData &operator=(const OvQSchedGroupData &) = delete;

  /// The one list (index 0), made on first use and labelled after the kind.
  OvQTaskListData *taskList(int index) override;
  /// Routes only.
  bool isTaskAllowed(OvQTaskData *task) override;
  /// Same kind, time record and routes (as clones); not marked initialized.
  OvQTaskData *clone() override;
  void copyTo(OvQTaskData *target) override;
  /// Views keep groups in schedule order.
  bool isSortable() override;

  virtual bool isOrdered();
  virtual bool isLoop();
  virtual void setOrdered(bool ordered);
  /// A loop has a fixed duration; clearing the loop clears that flag too.
  virtual void setLoop(bool loop);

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

  /// Gives the group and its list the texts of the current kind; callers
  /// hold the lock (or are building the group).
  void updateGroupNames();

signals:
  void timeChanged();
  void durationChanged(int duration);
  void statusChanged(int status);

protected:
  OvQSchedItemHelper mySchedTime;
  bool myIsOrdered;
  bool myIsLoop;
};

#endif // OVQSCHEDGROUPDATA_H
