#ifndef TOLVANE_TESTS_QTWAITFOR_H
#define TOLVANE_TESTS_QTWAITFOR_H

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <functional>

/// Runs the GUI thread's event loop until the condition holds or the
/// deadline passes; whether it held. Posted events and timers are delivered
/// meanwhile, so signals handed to the GUI thread arrive.
inline bool processEventsUntil(const std::function<bool()> &condition, int timeoutMs = 5000)
{
  QDeadlineTimer deadline(timeoutMs);
  while (!condition())
  {
    if (deadline.hasExpired())
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents();
  }
  return true;
}

/// Delivers every event posted so far (one pass of the event loop).
inline void processPostedEvents()
{
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

/// Delivers every posted event, then deletes the objects whose
/// deleteLater() is pending.
inline void flushDeletes()
{
  processPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

#endif
