#ifndef TOLVANE_TESTS_TOOLKIT_WORKERTHREADSETTERS_H
#define TOLVANE_TESTS_TOOLKIT_WORKERTHREADSETTERS_H

#include "OvQDataSubject.h"

#include "QtWaitFor.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

/// Helpers for data subjects whose setters run on a connection's loop thread
/// while their signals arrive on the GUI thread.
///
/// The test's own thread is the GUI thread. callOnWorker() runs the setters
/// on a worker thread and joins it without delivering any event, so that
/// every notice the burst posts is still queued when it returns; pumpGuiLoop()
/// then delivers them (and the observer recount a subject queues after a
/// connection).

/// Runs the calls on a fresh worker thread and waits for it. The GUI thread
/// delivers nothing meanwhile.
inline void callOnWorker(const std::function<void()> &calls)
{
  std::thread worker(calls);
  worker.join();
}

/// Delivers the events posted so far, and those their handlers post in turn.
inline void pumpGuiLoop()
{
  for (int pass = 0; pass < 3; ++pass)
    processPostedEvents();
}

/// callOnWorker(), then pumpGuiLoop().
inline void callOnWorkerAndPump(const std::function<void()> &calls)
{
  callOnWorker(calls);
  pumpGuiLoop();
}

/// Counts the emissions of one signal and notes whether any came on another
/// thread than the GUI thread. Connecting it makes the subject observed.
class EmissionCounter
{
public:
  template <class Sender, class Signal>
  EmissionCounter(Sender *sender, Signal signal)
  {
    myConnection = QObject::connect(sender, signal, [this]() {
      ++myCount;
      if (QThread::currentThread() != QCoreApplication::instance()->thread())
        myWasOffGuiThread = true;
    });
  }
  ~EmissionCounter() { QObject::disconnect(myConnection); }
  EmissionCounter(const EmissionCounter &) = delete;
  EmissionCounter &operator=(const EmissionCounter &) = delete;

  int count() const { return myCount; }
  bool wasOffGuiThread() const { return myWasOffGuiThread; }
  /// The count since the last take.
  int take() { return myCount.exchange(0); }

private:
  QMetaObject::Connection myConnection;
  std::atomic<int> myCount{0};
  std::atomic<bool> myWasOffGuiThread{false};
};

/// Whether the access waits for the subject's lock: the GUI thread holds the
/// lock while a worker runs the access; the access must not finish before
/// the lock is released (a short grace period is given for it to try), and
/// must finish after. A loaded machine can only make an access that ignores
/// the lock look as if it waited, never the other way round.
inline bool accessWaitsForLock(OvQDataSubject &subject, const std::function<void()> &access)
{
  std::atomic<bool> isStarted{false};
  std::atomic<bool> isDone{false};
  subject.lock("accessWaitsForLock");
  std::thread worker([&] {
    isStarted = true;
    access();
    isDone = true;
  });
  while (!isStarted)
    std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  bool finishedWhileLocked = isDone;
  subject.unlock("accessWaitsForLock");
  worker.join();
  return !finishedWhileLocked && isDone;
}

#endif // TOLVANE_TESTS_TOOLKIT_WORKERTHREADSETTERS_H
