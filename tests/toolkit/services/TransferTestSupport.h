#ifndef TOLVANE_TESTS_TOOLKIT_SERVICES_TRANSFERTESTSUPPORT_H
#define TOLVANE_TESTS_TOOLKIT_SERVICES_TRANSFERTESTSUPPORT_H

#include "OvQFileTransferMgr.h"

#include "QtWaitFor.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <algorithm>

/// Records a transfer manager's signals in the order they arrive, as
/// "pending 3", "started 3", "complete 3 -101".
class TransferLog
{
public:
  /// Generous for a loaded machine; the waits end as soon as the event came.
  static constexpr int WAIT_MS = 15000;

  void watch(OvQFileTransferMgr *mgr)
  {
    QObject::connect(mgr, &OvQFileTransferMgr::transferPending, mgr,
                     [this](int id) { myEvents << QStringLiteral("pending %1").arg(id); });
    QObject::connect(mgr, &OvQFileTransferMgr::transferStarted, mgr,
                     [this](int id) { myEvents << QStringLiteral("started %1").arg(id); });
    QObject::connect(mgr, &OvQFileTransferMgr::transferComplete, mgr, [this](int id, int result) {
      myEvents << QStringLiteral("complete %1 %2").arg(id).arg(result);
    });
  }

  const QStringList &events() const { return myEvents; }
  void clear() { myEvents.clear(); }
  bool has(const QString &event) const { return myEvents.contains(event); }
  int count(const QString &prefix) const
  {
    return static_cast<int>(std::count_if(myEvents.begin(), myEvents.end(),
                                          [&](const QString &event) { return event.startsWith(prefix); }));
  }
  bool hasStarted(int id) const { return has(QStringLiteral("started %1").arg(id)); }
  bool hasCompleted(int id) const { return count(QStringLiteral("complete %1 ").arg(id)) > 0; }

  /// Runs the GUI thread's events until the event arrived.
  bool waitFor(const QString &event, int timeoutMs = WAIT_MS)
  {
    return processEventsUntil([&] { return has(event); }, timeoutMs);
  }
  bool waitStarted(int id) { return waitFor(QStringLiteral("started %1").arg(id)); }
  bool waitCompleted(int id)
  {
    return processEventsUntil([&] { return hasCompleted(id); }, WAIT_MS);
  }
  /// The result of the first completion of the id; -999 for none.
  int resultOf(int id) const
  {
    const QString prefix = QStringLiteral("complete %1 ").arg(id);
    for (const QString &event : myEvents)
      if (event.startsWith(prefix))
        return event.mid(prefix.size()).toInt();
    return -999;
  }

  /// Runs the GUI thread's events for a while: for checks that something
  /// did NOT happen, once what did has been waited for.
  static void settle(int msecs = 400)
  {
    processEventsUntil([] { return false; }, msecs);
  }

private:
  QStringList myEvents;
};

#endif // TOLVANE_TESTS_TOOLKIT_SERVICES_TRANSFERTESTSUPPORT_H
