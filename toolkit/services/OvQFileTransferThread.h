#ifndef OVQFILETRANSFERTHREAD_H
#define OVQFILETRANSFERTHREAD_H

#include "OvQThread.h"

#include <QMutex>

#include <list>

class OvQFileTransferMgr;
class OvQFileTransferRequest;

/// The worker of a file transfer manager: it takes the queued requests one
/// at a time, first in first out, and has the manager start each. A request
/// it started stays current until the manager learns of its end; only then
/// does the next one start. It polls every POLL_MSECS, and while a request
/// runs it has the manager check on it at each wake-up.
///
/// The manager owns it and the requests in its queue. handleQuit() cuts it
/// off from the manager: from then on it starts nothing and reports nothing.
/// Its mutex comes after the manager's.
class OvQFileTransferThread : public OvQThread
{
  Q_OBJECT

public:
  static constexpr int POLL_MSECS = 100;

  explicit OvQFileTransferThread(OvQFileTransferMgr *mgr);
  ~OvQFileTransferThread() override;

public slots:
  /// Forgets the manager, then asks the thread to quit.
  void handleQuit() override;

protected:
  void run() override;

private:
  friend class OvQFileTransferMgr;

  OvQFileTransferMgr *myMgr; // not owned; null once told to quit
  QRecursiveMutex myMutex;   // guards the members below and myMgr
  std::list<OvQFileTransferRequest *> myQueue;
  OvQFileTransferRequest *myCurrentRequest;
};

#endif // OVQFILETRANSFERTHREAD_H
