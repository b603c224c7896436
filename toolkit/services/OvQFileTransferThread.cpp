#include "OvQFileTransferThread.h"

#include "OvQFileTransferMgr.h"
#include "OvUtil.h"

#include <QMutexLocker>

OvQFileTransferThread::OvQFileTransferThread(OvQFileTransferMgr *mgr)
  : OvQThread("OvQFileTransferThread"),
    myMgr(mgr),
    myCurrentRequest(nullptr)
{
}

// The requests belong to the manager's table.
OvQFileTransferThread::~OvQFileTransferThread() = default;

void OvQFileTransferThread::handleQuit()
{
  {
    QMutexLocker<QRecursiveMutex> locker(&myMutex);
    myMgr = nullptr;
  }
  OvQThread::handleQuit();
}

void OvQFileTransferThread::run()
{
  while (!isQuitting())
  {
    OvQFileTransferMgr *mgr = nullptr;
    OvQFileTransferRequest *request = nullptr;
    bool isRunning = false;
    {
      QMutexLocker<QRecursiveMutex> locker(&myMutex);
      // One request at a time: the next waits until the manager has
      // learnt that the current one ended.
      if (myCurrentRequest == nullptr && !myQueue.empty() && myMgr != nullptr)
      {
        request = myQueue.front();
        myQueue.pop_front();
        myCurrentRequest = request;
        mgr = myMgr;
      }
      else if (myCurrentRequest != nullptr && myMgr != nullptr)
      {
        isRunning = true;
        mgr = myMgr;
      }
    }
    if (request == nullptr)
    {
      // The end of a running transfer may never be reported (a server that
      // fell silent): the manager looks after it.
      if (isRunning)
        mgr->checkRunningTransfer();
      OvUtil::sleep(POLL_MSECS);
      continue;
    }
    // Without any lock of the worker's: the manager takes its own first.
    // The manager waits for this thread before it goes.
    mgr->carryOut(this, request);
  }
}
