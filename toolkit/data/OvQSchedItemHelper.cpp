/*
 * Stores six schedule values under the lock of the owning item and turns real changes into
 * notices. A setter compares, stores and notes whether the record is silent under the lock, then
 * calls announce() after releasing it. announce() tells the owner at once and posts an event for
 * the values that have a signal; customEvent() later emits that signal, and the connections made
 * in connectSignals() carry it on to the owner. The signal block of QObject doubles as the silent
 * flag, so blocking this object mutes the owner's notice too.
 */
#include "OvQSchedItemHelper.h"

#include "OvQAssert.h"
#include "OvQDataSubject.h"
#include "OvQEmitSignalEvent.h"

#include <QCoreApplication>

namespace
{
// Date and time alone decide: a value that only names the same instant in
// another time zone counts as new.
bool sameDateTime(const QDateTime &a, const QDateTime &b)
{
  // Two null values are equal, so clearing a time that was never set changes nothing. 08:00 UTC
  // and 09:00 at UTC+1 are one instant, but their times differ and the result is false.
  return a.date() == b.date() && a.time() == b.time();
}
} // namespace

// The cast gives null for an owner that is not a data subject; the record then works without lock
// or notice but can still post its signals. As a member, the record is destroyed before the
// owner's QObject base and so leaves the list of children in time, which keeps Qt from deleting it
// again.
OvQSchedItemHelper::OvQSchedItemHelper(QObject *owner, int defaultDuration)
    : QObject(owner),
      myOwner(qobject_cast<OvQDataSubject *>(owner)),
      myDuration(defaultDuration),
      myIsFixedDuration(false),
      myStatus(STATUS_NONE)
{
  blockSignals(true);
}

OvQSchedItemHelper::~OvQSchedItemHelper() = default;

void OvQSchedItemHelper::lockOwner(const char *caller)
{
  if (myOwner != nullptr)
    myOwner->lock(caller);
}

void OvQSchedItemHelper::unlockOwner(const char *caller)
{
  if (myOwner != nullptr)
    myOwner->unlock(caller);
}

// The owner is known here only as a QObject, so its signals are looked up by their text at run
// time, and it must declare all three with these signatures. A second call would connect again,
// and each change would then reach the owner's signals twice.
void OvQSchedItemHelper::connectSignals()
{
  QObject *owner = parent();
  if (!OVQ_ASSERT(owner != NULL))
    return;
  connect(this, SIGNAL(timeChanged()), owner, SIGNAL(timeChanged()));
  connect(this, SIGNAL(durationChanged(int)), owner, SIGNAL(durationChanged(int)));
  connect(this, SIGNAL(statusChanged(int)), owner, SIGNAL(statusChanged(int)));
  // Setters on other threads look at the blocked flag under the owner's
  // lock.
  lockOwner("OvQSchedItemHelper::connectSignals()");
  blockSignals(false);
  unlockOwner("OvQSchedItemHelper::connectSignals()");
}

// Each getter copies its value out under the lock, so a later change does not reach what the
// caller holds.
QDateTime OvQSchedItemHelper::startTime()
{
  lockOwner("OvQSchedItemHelper::startTime()");
  const QDateTime result = myStartTime;
  unlockOwner("OvQSchedItemHelper::startTime()");
  return result;
}

int OvQSchedItemHelper::duration()
{
  lockOwner("OvQSchedItemHelper::duration()");
  const int result = myDuration;
  unlockOwner("OvQSchedItemHelper::duration()");
  return result;
}

bool OvQSchedItemHelper::isFixedDuration()
{
  lockOwner("OvQSchedItemHelper::isFixedDuration()");
  const bool result = myIsFixedDuration;
  unlockOwner("OvQSchedItemHelper::isFixedDuration()");
  return result;
}

int OvQSchedItemHelper::status()
{
  lockOwner("OvQSchedItemHelper::status()");
  const int result = myStatus;
  unlockOwner("OvQSchedItemHelper::status()");
  return result;
}

QDateTime OvQSchedItemHelper::actualStartTime()
{
  lockOwner("OvQSchedItemHelper::actualStartTime()");
  const QDateTime result = myActualStartTime;
  unlockOwner("OvQSchedItemHelper::actualStartTime()");
  return result;
}

QDateTime OvQSchedItemHelper::actualEndTime()
{
  lockOwner("OvQSchedItemHelper::actualEndTime()");
  const QDateTime result = myActualEndTime;
  unlockOwner("OvQSchedItemHelper::actualEndTime()");
  return result;
}

// The signal carries no value: a receiver that calls startTime() gets the one stored by then,
// which may be newer than the one set here.
void OvQSchedItemHelper::setStartTime(const QDateTime &startTime)
{
  lockOwner("OvQSchedItemHelper::setStartTime()");
  if (sameDateTime(myStartTime, startTime))
  {
    unlockOwner("OvQSchedItemHelper::setStartTime()");
    return;
  }
  myStartTime = startTime;
  // Read under the same lock as the store, so that connectSignals() on another thread cannot end
  // the silence between the two.
  const bool silent = signalsBlocked();
  unlockOwner("OvQSchedItemHelper::setStartTime()");
  if (!silent)
    announce(EMIT_TIME_CHANGED, 0);
}

// The posted value is the argument of this call. Going from 60 to 90 and then to 30 gives
// durationChanged(90) and durationChanged(30), though duration() may already return 30 when the
// first one arrives.
void OvQSchedItemHelper::setDuration(int duration)
{
  lockOwner("OvQSchedItemHelper::setDuration()");
  if (myDuration == duration)
  {
    unlockOwner("OvQSchedItemHelper::setDuration()");
    return;
  }
  myDuration = duration;
  const bool silent = signalsBlocked();
  unlockOwner("OvQSchedItemHelper::setDuration()");
  if (!silent)
    announce(EMIT_DURATION_CHANGED, duration);
}

// The flag has no signal, so the id 0 limits the announcement to the owner's notice. The two
// actual times do the same.
void OvQSchedItemHelper::setFixedDuration(bool isFixed)
{
  lockOwner("OvQSchedItemHelper::setFixedDuration()");
  if (myIsFixedDuration == isFixed)
  {
    unlockOwner("OvQSchedItemHelper::setFixedDuration()");
    return;
  }
  myIsFixedDuration = isFixed;
  const bool silent = signalsBlocked();
  unlockOwner("OvQSchedItemHelper::setFixedDuration()");
  if (!silent)
    announce(0, 0);
}

void OvQSchedItemHelper::setStatus(int status)
{
  lockOwner("OvQSchedItemHelper::setStatus()");
  if (myStatus == status)
  {
    unlockOwner("OvQSchedItemHelper::setStatus()");
    return;
  }
  myStatus = status;
  const bool silent = signalsBlocked();
  unlockOwner("OvQSchedItemHelper::setStatus()");
  if (!silent)
    announce(EMIT_STATUS_CHANGED, status);
}

void OvQSchedItemHelper::setActualStartTime(const QDateTime &actualStartTime)
{
  lockOwner("OvQSchedItemHelper::setActualStartTime()");
  if (sameDateTime(myActualStartTime, actualStartTime))
  {
    unlockOwner("OvQSchedItemHelper::setActualStartTime()");
    return;
  }
  myActualStartTime = actualStartTime;
  const bool silent = signalsBlocked();
  unlockOwner("OvQSchedItemHelper::setActualStartTime()");
  if (!silent)
    announce(0, 0);
}

void OvQSchedItemHelper::setActualEndTime(const QDateTime &actualEndTime)
{
  lockOwner("OvQSchedItemHelper::setActualEndTime()");
  if (sameDateTime(myActualEndTime, actualEndTime))
  {
    unlockOwner("OvQSchedItemHelper::setActualEndTime()");
    return;
  }
  myActualEndTime = actualEndTime;
  const bool silent = signalsBlocked();
  unlockOwner("OvQSchedItemHelper::setActualEndTime()");
  if (!silent)
    announce(0, 0);
}

// The notice runs directly in the calling thread, while postEvent() can be called from any thread
// and queues the event for the thread this object lives in. The event must come from new, because
// Qt takes it over and deletes it after delivery.
void OvQSchedItemHelper::announce(int signalId, int value)
{
  if (myOwner != nullptr)
    myOwner->notifyDataChanged();
  if (signalId == EMIT_TIME_CHANGED)
    QCoreApplication::postEvent(this, new OvQEmitSignalEvent(signalId));
  else if (signalId != 0)
    QCoreApplication::postEvent(this, new OvQEmitSignalEvent(signalId, new QVariant(value)));
}

void OvQSchedItemHelper::copyTo(OvQSchedItemHelper *target)
{
  if (!OVQ_ASSERT(target != NULL))
    return;
  if (target == this)
    return;
  // The source's lock is taken first, and both are held across the six assignments, so no getter
  // or setter runs between them. Writing the fields directly, not through the setters, is what
  // keeps the copy unannounced.
  lockOwner("OvQSchedItemHelper::copyTo()");
  target->lockOwner("OvQSchedItemHelper::copyTo()");
  target->myStartTime = myStartTime;
  target->myDuration = myDuration;
  target->myIsFixedDuration = myIsFixedDuration;
  target->myStatus = myStatus;
  target->myActualStartTime = myActualStartTime;
  target->myActualEndTime = myActualEndTime;
  target->unlockOwner("OvQSchedItemHelper::copyTo()");
  unlockOwner("OvQSchedItemHelper::copyTo()");
}

// Runs at delivery, which can be well after the change. Qt looks at the block again when a signal
// is emitted, so a record blocked in the meantime emits nothing.
void OvQSchedItemHelper::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(event);
  if (signalEvent == nullptr)
  {
    QObject::customEvent(event);
    return;
  }
  const QVariant *param = signalEvent->getSignalParam();
  switch (signalEvent->getSignalId())
  {
  case EMIT_TIME_CHANGED:
    emit timeChanged();
    break;
  case EMIT_DURATION_CHANGED:
    // Without its parameter there is no value to report, and the event is dropped.
    if (param != nullptr)
      emit durationChanged(param->toInt());
    break;
  case EMIT_STATUS_CHANGED:
    if (param != nullptr)
      emit statusChanged(param->toInt());
    break;
  default:
    QObject::customEvent(event);
    break;
  }
}
