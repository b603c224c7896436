#ifndef OVQHASSCHEDTIME_H
#define OVQHASSCHEDTIME_H

#include <QDateTime>

/// The timing and progress record of anything placed in a schedule: when it
/// is to start, how long it lasts (minutes), whether that length is fixed,
/// how far it has got, and when it really started and finished.
///
/// Schedules, the calendar views and the map writer read and set items
/// through this interface, whatever the item's class. The items never change
/// their status themselves; whoever runs the schedule sets it.
class OvQHasSchedTime
{
public:
  /// No state yet; the value every item starts with.
  static constexpr int STATUS_NONE = 0;
  static constexpr int STATUS_PENDING = 1;
  static constexpr int STATUS_OVERDUE = 2;
  static constexpr int STATUS_IN_PROGRESS = 3;
  static constexpr int STATUS_INTERRUPTED = 4;
  // The finished statuses follow.
  static constexpr int STATUS_COMPLETED = 5;
  static constexpr int STATUS_CANCELLED = 6;
  static constexpr int STATUS_FAILED = 7;
  static constexpr int STATUS_COMPLETED_WITH_ERRORS = 8;
  /// Valid statuses are 0 to STATUS_COUNT - 1.
  static constexpr int STATUS_COUNT = 9;

  virtual ~OvQHasSchedTime() = default;

  virtual QDateTime startTime() = 0;
  /// The planned length in minutes.
  virtual int duration() = 0;
  virtual bool isFixedDuration() = 0;
  virtual int status() = 0;
  /// Null until known.
  virtual QDateTime actualStartTime() = 0;
  /// Null until known.
  virtual QDateTime actualEndTime() = 0;
  virtual void setStartTime(const QDateTime &startTime) = 0;
  virtual void setDuration(int duration) = 0;
  virtual void setFixedDuration(bool isFixed) = 0;
  /// Stored as given, in range or not.
  virtual void setStatus(int status) = 0;
  virtual void setActualStartTime(const QDateTime &actualStartTime) = 0;
  virtual void setActualEndTime(const QDateTime &actualEndTime) = 0;
};

#endif // OVQHASSCHEDTIME_H
