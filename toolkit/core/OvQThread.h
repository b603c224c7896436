#ifndef OVQTHREAD_H
#define OVQTHREAD_H

#include <QThread>

#include <atomic>

/// Base of the toolkit's worker threads. It logs its creation and
/// destruction under its name, and is asked to quit when the application is
/// about to quit; run loops poll isQuitting() and leave when it is true.
class OvQThread : public QThread
{
  Q_OBJECT

public:
  explicit OvQThread(const char *name = nullptr);
  ~OvQThread() override;

  /// Whether the thread has been asked to quit; logs "<name> thread
  /// quitting..." each time it answers true.
  virtual bool isQuitting();

public slots:
  /// Asks the thread to quit; the worker reads it through isQuitting().
  virtual void handleQuit();

protected:
  void run() override = 0;

private:
  // Written on the GUI thread, read on the worker.
  std::atomic<bool> myIsQuitting{false};
};

#endif // OVQTHREAD_H
