/*
 * Runs queued file requests one at a time on a worker thread and posts each outcome back as an
 * event. setFileInfo() fills the queue and starts or wakes run(), which moves a request into the
 * worker's own fields, calls the subclass's doFileAction() under the data's lock and hands the
 * outcome to postResult(). The queue mutex covers the request list and the three flags, and is
 * released before the data's lock is taken. Once handleQuit() sets the quit flag, run() leaves its
 * loop and answers what is left in the queue.
 */
#include "OvQConfigFileHelperThread.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQConfigData.h"
#include "OvQEmitSignalEvent.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QVariant>

OvQConfigFileHelperThread::OvQConfigFileHelperThread(OvQConfigData *configData, const char *threadName,
                                                     int signalId)
    : OvQThread(threadName),
      myConfigData(configData),
      mySignalId(signalId),
      myErrorBufferLen(ERROR_BUFFER_LEN),
      myErrorBuffer(new char[ERROR_BUFFER_LEN]),
      myIsActionInProgress(false),
      myIsStarted(false),
      myIsQuitRequested(false)
{
  myErrorBuffer[0] = '\0';
}

OvQConfigFileHelperThread::~OvQConfigFileHelperThread()
{
  // A subclass destructor that already called this makes the second call harmless: wait() returns
  // at once for a thread that has finished or never started.
  quitAndWait();
}

void OvQConfigFileHelperThread::quitAndWait()
{
  // The worker uses the configuration data and this object until its loop
  // ends; it must be gone before either is.
  handleQuit();
  wait();
}

bool OvQConfigFileHelperThread::setFileInfo(const QString &fileName, const QStringList *sectionNames)
{
  // Filled before the mutex is taken, so the path and name conversions do not hold up the worker.
  Request request;
  request.fileName = OvQ::toLocalPath(fileName);
  if (sectionNames != nullptr)
    for (const QString &name : *sectionNames)
      request.sectionNames.push_back(OvQConfigData::sectionNameText(name));

  QMutexLocker locker(&myQueueMutex);
  if (myIsQuitRequested)
  {
    qWarning("%s refused a request for '%s': the thread is quitting",
             objectName().toLatin1().constData(), request.fileName.c_str());
    return false;
  }
  myRequests.push_back(std::move(request));
  if (!myIsStarted)
  {
    // Started once; the worker then waits on the queue between requests.
    myIsStarted = true;
    // The new worker blocks on the queue mutex until this method returns, then finds the request
    // already queued, so it needs no wake-up.
    start();
  }
  else
  {
    myQueueCondition.wakeAll();
  }
  return true;
}

int OvQConfigFileHelperThread::getPendingCount()
{
  QMutexLocker locker(&myQueueMutex);
  // Two requests waiting and one under way give 3.
  return static_cast<int>(myRequests.size()) + (myIsActionInProgress ? 1 : 0);
}

bool OvQConfigFileHelperThread::isActionInProgress()
{
  QMutexLocker locker(&myQueueMutex);
  return myIsActionInProgress;
}

void OvQConfigFileHelperThread::handleQuit()
{
  OvQThread::handleQuit();
  QMutexLocker locker(&myQueueMutex);
  // Set under the mutex, so the change cannot fall between the worker's test of the flag and its
  // wait, which would lose the wake-up.
  myIsQuitRequested = true;
  myQueueCondition.wakeAll();
}

void OvQConfigFileHelperThread::run()
{
  for (;;)
  {
    {
      QMutexLocker locker(&myQueueMutex);
      // A loop, because a wait can end without a request or a quit.
      while (myRequests.empty() && !myIsQuitRequested)
        myQueueCondition.wait(&myQueueMutex);
      // Tested before the queue is read, so a quit wins over waiting requests; they stay queued
      // for the drain after the loop.
      if (myIsQuitRequested)
        break;
      myFileName = std::move(myRequests.front().fileName);
      mySectionNames = std::move(myRequests.front().sectionNames);
      myRequests.pop_front();
      myIsActionInProgress = true;
    }

    if (!OVQ_ASSERT(myConfigData != NULL))
    {
      QMutexLocker locker(&myQueueMutex);
      myIsActionInProgress = false;
      continue;
    }

    msleep(10);

    bool isSuccess = false;
    QString resultText;
    myErrorBuffer[0] = '\0';
    myResultText = QString();
    myConfigData->lock("OvQConfigFileHelperThread::run()");
    if (myConfigData->getConfig(OvQConfigData::USER_CONFIG) != nullptr)
    {
      isSuccess = doFileAction();
      // Null means the action set no text of its own; an empty but non-null text is still taken as
      // the result.
      if (!isSuccess && !myResultText.isNull())
      {
        resultText = myResultText;
      }
      else if (!isSuccess)
      {
        // The text names sections and values as the file holds them.
        myErrorBuffer[myErrorBufferLen - 1] = '\0';
        resultText = QString::fromUtf8(myErrorBuffer.get());
      }
    }
    else
    {
      resultText = QCoreApplication::translate("OvQConfigFileHelperThread", "Internal state error");
    }
    myConfigData->unlock("OvQConfigFileHelperThread::run()");

    postResult(isSuccess, resultText);

    QMutexLocker locker(&myQueueMutex);
    myIsActionInProgress = false;
  }

  // Asked to quit: every request still waiting gets its answer, so that no
  // caller waits for a result that never comes.
  std::deque<Request> dropped;
  {
    QMutexLocker locker(&myQueueMutex);
    // Complete, since setFileInfo() adds nothing once the quit flag is set; swapping lets the
    // answers be posted without the mutex.
    dropped.swap(myRequests);
  }
  for (const Request &request : dropped)
  {
    qWarning("%s quitting: the request for '%s' was not carried out",
             objectName().toLatin1().constData(), request.fileName.c_str());
    if (myConfigData != nullptr)
      postResult(false, QString(""));
  }
}

bool OvQConfigFileHelperThread::doFileAction()
{
  return false;
}

void OvQConfigFileHelperThread::postResult(bool isSuccess, const QString &text)
{
  QCoreApplication::postEvent(myConfigData,
                              new OvQEmitSignalEvent(mySignalId, new QVariant(isSuccess),
                                                     new QVariant(isSuccess ? QString() : text)));
}
