/*
 * Hands each transfer request to a single worker thread and brings its outcome back to the GUI
 * thread as an event. addRequest() stores the request in a table and appends the same pointer to
 * the worker's queue; carryOut() has the subclass start it, and notifyTransferComplete() records
 * the end and posts it. An ended request stays the worker's current one until
 * handleTransferComplete() has run for its id, unless cancelCurrent() clears it sooner. The table
 * owns the requests, so the worker has to be gone before they are deleted.
 */
#include "OvQFileTransferMgr.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQEmitSignalEvent.h"
#include "OvQFileTransferRequest.h"
#include "OvQFileTransferThread.h"
#include "OvQRobotToolkit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <list>
#include <map>

namespace
{
typedef QMutexLocker<QRecursiveMutex> Locker;

bool isSeparator(QChar c)
{
  return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

/// A local path a download may write: it names a file (it does not end in a
/// separator) and holds no "." or ".." component that could lead it out of
/// the folder it names.
bool isSafeLocalPath(const QString &path)
{
  if (path.isEmpty() || isSeparator(path.back()))
    return false;
  const QString normal = QDir::fromNativeSeparators(path);
  // The test is on whole components: "out/../x" splits into "out", ".." and "x" and is refused,
  // while "out/..x" passes. A leading slash gives an empty component, which passes too, so
  // absolute paths are accepted.
  const QStringList components = normal.split(QLatin1Char('/'));
  for (const QString &component : components)
  {
    if (component == QLatin1String(".") || component == QLatin1String(".."))
      return false;
  }
  return true;
}
} // namespace

struct OvQFileTransferMgr::Private
{
  explicit Private(int robotId) : myRobotId(robotId) {}

  const int myRobotId;
  QRecursiveMutex myMutex;
  // Null once stopThread() or waitForThread() has deleted the worker.
  OvQFileTransferThread *myThread = nullptr;
  // Owns the requests. Ended ones stay for lookups until their id is taken again or the manager is
  // destroyed.
  std::map<int, OvQFileTransferRequest *> myRequests;
};

OvQFileTransferMgr::OvQFileTransferMgr(int robotId)
  : QObject(nullptr),
    d(new Private(robotId))
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  if (toolkit != nullptr)
    connect(toolkit, &OvQRobotToolkit::aboutToShutdown, this,
            &OvQFileTransferMgr::handleAboutToShutdown);
  else
    ovqAssertFailed("toolkit != NULL", __FILE__, __LINE__);

  d->myThread = new OvQFileTransferThread(this);
  // Connected before anyone else can connect, so among direct connections this slot runs first: a
  // listener to transferComplete() finds the ended request already released.
  connect(this, &OvQFileTransferMgr::transferComplete, this,
          &OvQFileTransferMgr::handleTransferComplete);
  // Started last, when the worker pointer and the connections are in place. The subclass
  // constructor has not run yet, but carryOut() needs a request, and the queue is empty until one
  // is added.
  d->myThread->start(QThread::InheritPriority);
}

OvQFileTransferMgr::~OvQFileTransferMgr()
{
  // The worker holds plain pointers to the requests, so it must have left before they are deleted.
  waitForThread();
  Locker locker(&d->myMutex);
  for (auto &entry : d->myRequests)
    delete entry.second;
  d->myRequests.clear();
}

int OvQFileTransferMgr::robotId() const
{
  return d->myRobotId;
}

void OvQFileTransferMgr::destroy()
{
  {
    Locker locker(&d->myMutex);
    if (d->myThread != nullptr)
      d->myThread->handleQuit();
  }
  // Posted ahead of the deferred deletion, so that listeners are told while the manager is still a
  // whole object.
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_ABOUT_TO_BE_DELETED));
  deleteLater();
}

int OvQFileTransferMgr::getFile(const QString &robotPath, const QString &localPath)
{
  return addRequest(OvQFileTransferRequest::TYPE_GET, robotPath, localPath);
}

int OvQFileTransferMgr::putFile(const QString &localPath, const QString &robotPath)
{
  return addRequest(OvQFileTransferRequest::TYPE_PUT, robotPath, localPath);
}

int OvQFileTransferMgr::deleteFile(const QString &robotPath)
{
  return addRequest(OvQFileTransferRequest::TYPE_DELETE, robotPath, QString());
}

bool OvQFileTransferMgr::isIdInUse(int id)
{
  auto found = d->myRequests.find(id);
  if (found == d->myRequests.end())
    return false;
  if (!found->second->isFinished())
    return true;
  // A request that has ended stays the worker's current one until its end
  // has been handled on the GUI thread.
  OvQFileTransferThread *thread = d->myThread;
  if (thread == nullptr)
    return false;
  Locker threadLocker(&thread->myMutex);
  // Such a request is compared by address and must not be deleted yet, even though its state says
  // it has ended.
  return thread->myCurrentRequest == found->second;
}

int OvQFileTransferMgr::addRequest(int type, const QString &robotPath, const QString &localPath)
{
  int id = -1;
  bool isQueued = false;
  {
    Locker locker(&d->myMutex);
    // The counter is shared with other managers and wraps: an id still in
    // use here is skipped, one of a request that has ended is taken over.
    for (int tries = 0; tries < OvQFileTransferRequest::MAX_ID && id < 0; ++tries)
    {
      // With request 7 still pending and request 8 ended and released, a counter at 7 gives 7,
      // which is skipped, then 8, whose old request is deleted below.
      const int candidate = OvQFileTransferRequest::takeNextId();
      if (!isIdInUse(candidate))
        id = candidate;
    }
    if (id < 0)
    {
      qWarning("%sOvQFileTransferMgr::addRequest() every request id is in use",
               OvQ::getRobotLogPrefix(d->myRobotId));
      return -1;
    }
    auto found = d->myRequests.find(id);
    if (found != d->myRequests.end())
    {
      // Pointers to the old request that findRequest() gave out end here, which is why their users
      // hold the lock.
      delete found->second;
      d->myRequests.erase(found);
    }
    OvQFileTransferRequest *request = new OvQFileTransferRequest(id, type, robotPath, localPath);
    d->myRequests[id] = request;

    OvQFileTransferThread *thread = d->myThread;
    if (thread != nullptr)
    {
      Locker threadLocker(&thread->myMutex);
      if (thread->myMgr != nullptr)
      {
        thread->myQueue.push_back(request);
        isQueued = true;
      }
    }
    if (!isQueued)
      request->setState(OvQFileTransferRequest::STATE_FAILED, RESULT_CANNOT_START);
  }
  // Emitted with this method's locks released. The worker may already have the request, but
  // transferStarted() goes through the event loop, so a caller on the GUI thread sees
  // transferPending() first.
  emit transferPending(id);
  if (!isQueued)
  {
    // The worker has been stopped: nothing will carry the request out.
    qDebug("%sOvQFileTransferMgr::addRequest() no worker for request %d",
           OvQ::getRobotLogPrefix(d->myRobotId), id);
    postSignal(EMIT_TRANSFER_COMPLETE, id, RESULT_CANNOT_START, true);
  }
  return id;
}

void OvQFileTransferMgr::carryOut(OvQFileTransferThread *thread, OvQFileTransferRequest *request)
{
  // Copies, because the do...() calls below run without locks: a request cancelled meanwhile may
  // be deleted as soon as its id is taken again.
  int id;
  int type;
  QString robotPath;
  QString localPath;
  {
    Locker locker(&d->myMutex);
    Locker threadLocker(&thread->myMutex);
    // Cancelled between being taken from the queue and now.
    if (thread->myMgr == nullptr || thread->myCurrentRequest != request)
      return;
    request->setState(OvQFileTransferRequest::STATE_STARTED, 0);
    id = request->getId();
    type = request->getType();
    robotPath = request->getRobotPath();
    localPath = request->getLocalPath();
    // Posted while both locks are held. cancelCurrent() needs the same locks, so its completion
    // can only be posted after this start.
    postSignal(EMIT_TRANSFER_STARTED, id, 0, false);
  }

  // Stands for a refused download path, an unknown type and a start that the subclass turned down.
  int result = RESULT_CANNOT_START;
  bool isStarted = false;
  switch (type)
  {
  case OvQFileTransferRequest::TYPE_GET:
    if (isSafeLocalPath(localPath))
      isStarted = doGetFileFromRobot(robotPath, localPath);
    else
      qWarning("%sOvQFileTransferMgr: not downloading %s to the local path '%s'",
               OvQ::getRobotLogPrefix(d->myRobotId), robotPath.toLatin1().constData(),
               OvQ::toLocalPath(localPath).c_str());
    break;
  case OvQFileTransferRequest::TYPE_PUT:
  {
    isStarted = doPutFileOnRobot(localPath, robotPath);
    // The file is looked at only to explain a failed start: when it is missing or unreadable the
    // result changes from -100 to -102. An upload that did start is not affected.
    const QFileInfo localFile(localPath);
    if (!isStarted && (!localFile.exists() || !localFile.isReadable()))
      result = RESULT_LOCAL_FILE_UNREADABLE;
    break;
  }
  case OvQFileTransferRequest::TYPE_DELETE:
    isStarted = doDeleteFileOnRobot(robotPath);
    break;
  default:
    break;
  }
  if (isStarted)
    return;

  // The request may have been cancelled, or ended by notifyTransferComplete(), while no lock was
  // held; a second end must not be posted. The pointer is compared with the current request before
  // it is used, since a request that is no longer current may be gone.
  Locker locker(&d->myMutex);
  Locker threadLocker(&thread->myMutex);
  if (thread->myMgr != nullptr && thread->myCurrentRequest == request && !request->isFinished())
  {
    request->setState(OvQFileTransferRequest::STATE_FAILED, result);
    postSignal(EMIT_TRANSFER_COMPLETE, id, result, true);
  }
}

void OvQFileTransferMgr::notifyTransferComplete(int id, int result)
{
  {
    Locker locker(&d->myMutex);
    OvQFileTransferRequest *request = findRequest(id);
    if (request != nullptr && request->isFinished())
    {
      // A late result of a request that was cancelled (or failed) already:
      // the request has had its end.
      qDebug("%sOvQFileTransferMgr::notifyTransferComplete(%d, %d) request already ended, "
             "result dropped",
             OvQ::getRobotLogPrefix(d->myRobotId), id, result);
      return;
    }
    if (request != nullptr)
    {
      // The request stores 0 for a cancel as well as for a success; only its state tells the two
      // apart. The signal still carries RESULT_CANCELLED.
      if (result == RESULT_CANCELLED)
        request->setState(OvQFileTransferRequest::STATE_CANCELLED, 0);
      else if (result == RESULT_SUCCESS)
        request->setState(OvQFileTransferRequest::STATE_SUCCEEDED, 0);
      else
        request->setState(OvQFileTransferRequest::STATE_FAILED, result);
    }
  }
  postSignal(EMIT_TRANSFER_COMPLETE, id, result, true);
}

// postEvent() may be called from any thread and takes over the event. Events of equal priority
// arrive in the order they were posted, which keeps a start ahead of its completion.
void OvQFileTransferMgr::postSignal(int signalId, int id, int result, bool hasResult)
{
  QCoreApplication::postEvent(
      this, new OvQEmitSignalEvent(signalId, new QVariant(id),
                                   hasResult ? new QVariant(result) : nullptr));
}

void OvQFileTransferMgr::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  if (event->type() != OvQEmitSignalEvent::eventType())
  {
    QObject::customEvent(event);
    return;
  }
  OvQEmitSignalEvent *sigEvt = dynamic_cast<OvQEmitSignalEvent *>(event);
  if (!OVQ_ASSERT(sigEvt != NULL))
  {
    QObject::customEvent(event);
    return;
  }
  const QVariant *param = sigEvt->getSignalParam();
  const QVariant *param2 = sigEvt->getSignalParam2();
  switch (sigEvt->getSignalId())
  {
  case EMIT_TRANSFER_STARTED:
    emit transferStarted(param != nullptr ? param->toInt() : -1);
    break;
  case EMIT_TRANSFER_COMPLETE:
    emit transferComplete(param != nullptr ? param->toInt() : -1,
                          param2 != nullptr ? param2->toInt() : 0);
    break;
  case EMIT_ABOUT_TO_BE_DELETED:
  {
    // Listeners are called with the lock held; the mutex is recursive, so they can still call the
    // manager from this thread.
    Locker locker(&d->myMutex);
    emit destroyed(this);
    // Cuts every connection from the manager's signals, its own to handleTransferComplete()
    // included. QObject's destructor emits destroyed() again, and these listeners must not hear it
    // twice.
    disconnect();
    break;
  }
  default:
    QObject::customEvent(event);
    break;
  }
}

void OvQFileTransferMgr::handleTransferComplete(int id, int /*result*/)
{
  // If request 4 was cancelled and 5 is already running, the notice for 4 arrives here, finds 5
  // current and leaves it alone.
  Locker locker(&d->myMutex);
  OvQFileTransferThread *thread = d->myThread;
  if (thread == nullptr)
    return;
  Locker threadLocker(&thread->myMutex);
  // Only the end of the running request lets the next one start: a late
  // notice of a cancelled one names another id.
  if (thread->myCurrentRequest != nullptr && thread->myCurrentRequest->getId() == id)
    thread->myCurrentRequest = nullptr;
}

void OvQFileTransferMgr::cancelCurrent()
{
  Locker locker(&d->myMutex);
  OvQFileTransferThread *thread = d->myThread;
  if (thread == nullptr)
    return;
  Locker threadLocker(&thread->myMutex);
  OvQFileTransferRequest *request = thread->myCurrentRequest;
  if (thread->myMgr == nullptr || request == nullptr)
    return;
  // One that has failed already only waits for its end to be handled.
  if (!request->isFinished())
  {
    request->setState(OvQFileTransferRequest::STATE_CANCELLED, 0);
    postSignal(EMIT_TRANSFER_COMPLETE, request->getId(), RESULT_CANCELLED, true);
  }
  // Cleared at once, so the next request need not wait for the GUI thread to handle the posted
  // completion.
  thread->myCurrentRequest = nullptr;
}

void OvQFileTransferMgr::cancelAll()
{
  // With request 4 running and 5 and 6 queued, this list takes 5 and 6, cancelCurrent() ends 4,
  // and the loop below ends 5, then 6.
  std::list<OvQFileTransferRequest *> queued;
  bool hasMgr = false;
  {
    Locker locker(&d->myMutex);
    OvQFileTransferThread *thread = d->myThread;
    if (thread == nullptr)
      return;
    // Out of the worker's reach first, so that it cannot start one of them
    // once the running request is gone.
    Locker threadLocker(&thread->myMutex);
    queued.swap(thread->myQueue);
    hasMgr = thread->myMgr != nullptr;
  }
  cancelCurrent();
  if (!hasMgr)
    return;
  // The lock was let go in between, but the requests taken out were still pending, so isIdInUse()
  // kept addRequest() from replacing them.
  Locker locker(&d->myMutex);
  for (OvQFileTransferRequest *request : queued)
  {
    if (!OVQ_ASSERT(request != NULL))
      continue;
    request->setState(OvQFileTransferRequest::STATE_CANCELLED, 0);
    postSignal(EMIT_TRANSFER_COMPLETE, request->getId(), RESULT_CANCELLED, true);
  }
}

// Also true for a request that has ended but whose completion has not been handled yet.
bool OvQFileTransferMgr::isTransferInProgress()
{
  Locker locker(&d->myMutex);
  OvQFileTransferThread *thread = d->myThread;
  if (thread == nullptr)
    return false;
  Locker threadLocker(&thread->myMutex);
  return thread->myCurrentRequest != nullptr;
}

bool OvQFileTransferMgr::isTransferPending()
{
  return getPendingCount() > 0;
}

// Counts the queue only; the request the worker has made current is not included.
int OvQFileTransferMgr::getPendingCount()
{
  Locker locker(&d->myMutex);
  OvQFileTransferThread *thread = d->myThread;
  if (thread == nullptr)
    return 0;
  Locker threadLocker(&thread->myMutex);
  return static_cast<int>(thread->myQueue.size());
}

int OvQFileTransferMgr::getCurrentTransferId()
{
  Locker locker(&d->myMutex);
  OvQFileTransferThread *thread = d->myThread;
  if (thread == nullptr)
    return -1;
  Locker threadLocker(&thread->myMutex);
  return thread->myCurrentRequest != nullptr ? thread->myCurrentRequest->getId() : -1;
}

void OvQFileTransferMgr::checkRunningTransfer()
{
}

OvQFileTransferRequest *OvQFileTransferMgr::findRequest(int id)
{
  auto found = d->myRequests.find(id);
  return found != d->myRequests.end() ? found->second : nullptr;
}

QList<int> OvQFileTransferMgr::getRequestIds()
{
  QList<int> ids;
  for (const auto &entry : d->myRequests)
    ids.append(entry.first);
  return ids;
}

QString OvQFileTransferMgr::getResultText(int id, int result)
{
  // The path is read from the request under the lock, because addRequest() may delete it when the
  // id is reused. Without a request the text simply names no file.
  if (result == RESULT_LOCAL_FILE_UNREADABLE)
  {
    Locker locker(&d->myMutex);
    OvQFileTransferRequest *request = findRequest(id);
    if (request == nullptr)
      return tr("Error reading file.");
    return tr("Error reading file %1.").arg(request->getLocalPath());
  }
  if (result == RESULT_CANNOT_START)
    return tr("An internal scheduling error occurred.\nPlease try again in a few minutes.");
  return QString();
}

QString OvQFileTransferMgr::getLocalFilePath(const QString &localFolder, const QString &robotPath)
{
  // Both kinds of separator count on every platform. With the folder "/tmp", the robot path
  // "data\.cfg.txt" gives ".cfg.txt", then "cfg.txt" without its leading dot, and finally
  // "/tmp/cfg.txt". A path ending in a separator, or in "..", leaves no name.
  int start = robotPath.size();
  while (start > 0 && !isSeparator(robotPath.at(start - 1)))
    --start;
  QString name = robotPath.mid(start);
  int dots = 0;
  while (dots < name.size() && name.at(dots) == QLatin1Char('.'))
    ++dots;
  name = name.mid(dots);
  if (dots > 0 || name.isEmpty())
    qDebug("OvQFileTransferMgr::getLocalFilePath() robot file '%s' saved as '%s'",
           robotPath.toLatin1().constData(), name.toLatin1().constData());
  if (name.isEmpty())
    return QString();
  // An empty folder gives the bare name, not a path starting at the root.
  if (localFolder.isEmpty() || isSeparator(localFolder.back()))
    return localFolder + name;
  return localFolder + QLatin1Char('/') + name;
}

void OvQFileTransferMgr::handleAboutToShutdown(int /*robotId*/)
{
  // Must come before stopThread(), which may delete the worker: cancelAll() returns at once
  // without one, and the queued requests would get no completion.
  cancelAll();
  stopThread();
}

// The mutex is recursive and counts, so each lock() needs its own unlock() on the same thread.
void OvQFileTransferMgr::lock()
{
  d->myMutex.lock();
}

void OvQFileTransferMgr::unlock()
{
  d->myMutex.unlock();
}

void OvQFileTransferMgr::stopThread()
{
  Locker locker(&d->myMutex);
  OvQFileTransferThread *thread = d->myThread;
  if (thread == nullptr)
    return;
  if (!thread->isQuitting())
    thread->handleQuit();
  // A worker still running ends by itself; it no longer reaches the
  // manager, and the destructor waits for it.
  if (!thread->isRunning())
  {
    delete thread;
    d->myThread = nullptr;
  }
}

// Call it without holding the manager's lock. Because the mutex is recursive, the release inside
// would not free an outer hold, and a worker needing the lock would never finish.
void OvQFileTransferMgr::waitForThread()
{
  OvQFileTransferThread *thread;
  {
    Locker locker(&d->myMutex);
    thread = d->myThread;
    if (thread == nullptr)
      return;
    thread->handleQuit();
  }
  // Without the manager's lock: the worker may need it to finish its step.
  thread->wait();
  // The pointer was read before the lock was released, so it is compared again before the worker
  // is deleted.
  Locker locker(&d->myMutex);
  if (d->myThread == thread)
  {
    delete thread;
    d->myThread = nullptr;
  }
}
