#ifndef OVQSCHEDITEMHELPER_H
#define OVQSCHEDITEMHELPER_H

#include "OvQHasSchedTime.h"

#include <QDateTime>
#include <QObject>

class OvQDataSubject;

/// The one implementation of the schedule time record, embedded in every
/// schedule item class, which forwards its OvQHasSchedTime operations here.
///
/// Values are kept under the owning item's lock, so that a reader on any
/// thread sees either the old or the new value. A setter may run on a
/// connection's thread: it tells the owner that its data changed and posts
/// an emit-signal event to this object, whose signals are connected to the
/// owner's signals of the same names, so that the owner's timeChanged(),
/// durationChanged(int) and statusChanged(int) come on the GUI thread.
///
/// The record is silent until connectSignals(): an owner sets its start time
/// while it is being built, and that must not look like an edit.
class OvQSchedItemHelper : public QObject, public OvQHasSchedTime
{
  Q_OBJECT

public:
  static constexpr int EMIT_TIME_CHANGED = 85916;
  /// First parameter: the new duration.
  static constexpr int EMIT_DURATION_CHANGED = 85917;
  /// First parameter: the new status.
  static constexpr int EMIT_STATUS_CHANGED = 85918;

  /// owner is the schedule item (a data subject) embedding the record; it
  /// becomes the record's Qt parent and is not owned.
  OvQSchedItemHelper(QObject *owner, int defaultDuration);
  ~OvQSchedItemHelper() override;

  OvQSchedItemHelper(const OvQSchedItemHelper &) = delete;
  OvQSchedItemHelper &operator=(const OvQSchedItemHelper &) = delete;

  /// Relays the record's signals through the owner's signals of the same
  /// signatures and ends the silence; owners call it once, at the end of
  /// their constructor.
  virtual void connectSignals();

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

  /// Copies the six values into the target, with no notice and no signal.
  virtual void copyTo(OvQSchedItemHelper *target);

signals:
  void timeChanged();
  void durationChanged(int duration);
  void statusChanged(int status);

protected:
  void customEvent(QEvent *event) override;

private:
  void lockOwner(const char *caller);
  void unlockOwner(const char *caller);
  /// The tail of every setter that stored a new value while the record was
  /// not silent: the owner's notice and, for signalId other than 0, the
  /// posted signal.
  void announce(int signalId, int value);

  OvQDataSubject *myOwner;
  QDateTime myStartTime;
  int myDuration;
  bool myIsFixedDuration;
  int myStatus;
  QDateTime myActualStartTime;
  QDateTime myActualEndTime;
};

#endif // OVQSCHEDITEMHELPER_H
