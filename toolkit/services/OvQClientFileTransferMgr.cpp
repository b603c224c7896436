#include "OvQClientFileTransferMgr.h"

#include "OvClientBase.h"
#include "OvClientDeleteFileOnServer.h"
#include "OvClientFileFromClient.h"
#include "OvClientFileToClient.h"
#include "OvLog.h"
#include "OvNetPacket.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQFileData.h"
#include "OvQFileTransferRequest.h"
#include "OvQRobotToolkit.h"
#include "OvUtil.h"

#include <QMutexLocker>

#include <cstdint>
#include <string>

const char *const OvQClientFileTransferMgr::GET_FILE = "getFile";
const char *const OvQClientFileTransferMgr::PUT_FILE = "putFile";
const char *const OvQClientFileTransferMgr::DELETE_FILE = "deleteFile";

namespace
{
typedef QMutexLocker<QRecursiveMutex> Locker;

const char *const GET_FILE_WITH_TIMESTAMP = "getFileWithTimestamp";

// The manager's codes of local download failures are the download
// service's (two unrelated enums, compared as ints).
static_assert(int(OvQClientFileTransferMgr::RESULT_CANNOT_WRITE_LOCAL_FILE) ==
                      int(OvClientFileToClient::RESULT_CANT_OPEN) &&
                  int(OvQClientFileTransferMgr::RESULT_WRITE_FAILED) == int(OvClientFileToClient::RESULT_WRITE_FAILED) &&
                  int(OvQClientFileTransferMgr::RESULT_BAD_PACKET) == int(OvClientFileToClient::RESULT_BAD_PACKET),
              "the download service's result codes");

/// The download service with a cancel that works: the download under way
/// stops at once and its partial local file is removed. The server goes on
/// sending that file, so the packets of its path are dropped until the one
/// that ends it (its last packet or an error) has come, or the server has
/// been silent for the reply time-out; a later download of the same path
/// then gets only its own packets.
class CancellableFileToClient : public OvClientFileToClient
{
public:
  explicit CancellableFileToClient(OvClientBase *client)
    : OvClientFileToClient(client),
      myIsDraining(false),
      myFilterCB(this, &CancellableFileToClient::filter, nullptr, false),
      myFilterWithTimestampCB(this, &CancellableFileToClient::filter, nullptr, true)
  {
    // The service's own handlers give way to the filter, which hands on
    // what it does not drop.
    if (myClient->remHandler(OvQClientFileTransferMgr::GET_FILE, &myGetFileCB))
      myClient->addHandler(OvQClientFileTransferMgr::GET_FILE, &myFilterCB);
    if (myClient->remHandler(GET_FILE_WITH_TIMESTAMP, &myGetFileWithTimestampCB))
      myClient->addHandler(GET_FILE_WITH_TIMESTAMP, &myFilterWithTimestampCB);
  }

  /// Whether a download is under way; isGivenUp tells whether this call
  /// gave up a silent one (for which no update callback runs).
  bool checkBusy(bool *isGivenUp)
  {
    myDataMutex.lock();
    *isGivenUp = giveUpSilentDownload();
    const bool isBusyNow = myIsBusy;
    myDataMutex.unlock();
    return isBusyNow;
  }

  /// No update callback runs for the cancelled download.
  void cancelDownload()
  {
    myDataMutex.lock();
    if (myIsBusy)
    {
      OvLog::log(OvLog::Normal, "OvClientFileToClient: Cancelling the download of %s into %s",
                 myServerPath.c_str(), myClientFileName.c_str());
      myDrainPath = myServerPath;
      myIsDraining = true;
      myDrainHeard.setToNow();
      abortDownload();
    }
    myDataMutex.unlock();
  }

private:
  void filter(OvNetPacket *packet, bool withTimestamp)
  {
    myDataMutex.lock();
    if (myIsDraining && OvClientReplyTimeout::isOverdue(myDrainHeard, myReplyTimeoutSeconds))
      myIsDraining = false;
    if (myIsDraining && packet->getDataLength() > 0)
    {
      const int ret = packet->bufToUByte2();
      char path[MAX_PATH_LENGTH];
      packet->bufToStr(path, sizeof(path));
      OvUtil::toForwardSlashes(path, sizeof(path));
      if (OvUtil::strcasecmp(path, myDrainPath) == 0)
      {
        myDrainHeard.setToNow();
        bool isLast = ret != 0;
        if (!isLast)
          isLast = packet->bufToUByte4() == 0 || !packet->isValid();
        if (isLast)
          myIsDraining = false;
        myDataMutex.unlock();
        return;
      }
      packet->resetRead();
    }
    myDataMutex.unlock();
    processFilePacket(packet, withTimestamp);
  }

  bool myIsDraining;
  std::string myDrainPath;
  OvTime myDrainHeard;
  OvFunctor2C<CancellableFileToClient, OvNetPacket *, bool> myFilterCB;
  OvFunctor2C<CancellableFileToClient, OvNetPacket *, bool> myFilterWithTimestampCB;
};

CancellableFileToClient *cancellable(OvClientFileToClient *service)
{
  return static_cast<CancellableFileToClient *>(service);
}

/// The path a reply names, read from its start (after the return code) and
/// with forward slashes, as the services build their server paths.
std::string replyPath(OvNetPacket *packet, int *ret)
{
  *ret = packet->bufToUByte2();
  char path[OvClientFileToClient::MAX_PATH_LENGTH];
  packet->bufToStr(path, sizeof(path));
  OvUtil::toForwardSlashes(path, sizeof(path));
  return path;
}

/// The upload service with replies checked against the upload under way: a
/// reply naming another path (a late one to an upload that was cancelled or
/// given up) is dropped, so that it never ends the upload that followed.
class CheckedFileFromClient : public OvClientFileFromClient
{
public:
  explicit CheckedFileFromClient(OvClientBase *client)
    : OvClientFileFromClient(client),
      myFilterCB(this, &CheckedFileFromClient::filter)
  {
    // The service's own handler gives way to the filter, which hands on
    // what it does not drop.
    const char *const names[] = {OvQClientFileTransferMgr::PUT_FILE, "putFileInterleaved", "putFileWithTimestamp",
                                 "putFileWithTimestampInterleaved"};
    for (const char *name : names)
    {
      if (myClient->hasData(name) && myClient->remHandler(name, &myPutFileCB))
        myClient->addHandler(name, &myFilterCB);
    }
  }

  /// Whether an upload is under way; isGivenUp tells whether this call gave
  /// up one whose final reply is overdue (no update callback runs for it).
  bool checkBusy(bool *isGivenUp)
  {
    myDataMutex.lock();
    *isGivenUp = giveUpSilentUpload();
    const bool isBusyNow = myIsBusy;
    myDataMutex.unlock();
    return isBusyNow;
  }

private:
  void filter(OvNetPacket *packet)
  {
    myDataMutex.lock();
    if (myIsBusy)
    {
      int ret = 0;
      const std::string path = replyPath(packet, &ret);
      if (OvUtil::strcasecmp(path, myServerPath) != 0)
      {
        OvLog::log(OvLog::Normal,
                   "OvClientFileFromClient: Dropping a reply (ret %d) for a file ('%s') we are not "
                   "uploading (we are uploading '%s')",
                   ret, path.c_str(), myServerPath.c_str());
        myDataMutex.unlock();
        return;
      }
      packet->resetRead();
    }
    myDataMutex.unlock();
    netPutFile(packet);
  }

  OvFunctor1C<CheckedFileFromClient, OvNetPacket *> myFilterCB;
};

CheckedFileFromClient *checked(OvClientFileFromClient *service)
{
  return static_cast<CheckedFileFromClient *>(service);
}

/// The delete service with a cancel: the service is free at once for the
/// next delete (the robot still carries out the one it was sent). The reply
/// to the cancelled delete is dropped when it comes, or forgotten once the
/// server has been silent for the reply time-out; a reply naming another
/// path than the delete under way is dropped as well.
class CancellableDeleteFileOnServer : public OvClientDeleteFileOnServer
{
public:
  explicit CancellableDeleteFileOnServer(OvClientBase *client)
    : OvClientDeleteFileOnServer(client),
      myIsDraining(false),
      myFilterCB(this, &CancellableDeleteFileOnServer::filter)
  {
    if (myClient->hasData(OvQClientFileTransferMgr::DELETE_FILE) &&
        myClient->remHandler(OvQClientFileTransferMgr::DELETE_FILE, &myDeleteFileCB))
      myClient->addHandler(OvQClientFileTransferMgr::DELETE_FILE, &myFilterCB);
  }

  /// No update callback runs for the cancelled delete.
  void cancelDelete()
  {
    myDataMutex.lock();
    if (myIsBusy)
    {
      OvLog::log(OvLog::Normal, "OvClientDeleteFileOnServer: Cancelling the delete of %s",
                 myServerPath.c_str());
      myDrainPath = myServerPath;
      myIsDraining = true;
      myDrainSince.setToNow();
      myIsBusy = false;
    }
    myDataMutex.unlock();
  }

  /// Whether a delete is under way; isGivenUp tells whether this call gave
  /// up one whose reply is overdue (no update callback runs for it).
  bool checkBusy(bool *isGivenUp)
  {
    myDataMutex.lock();
    *isGivenUp = giveUpSilentDelete();
    const bool isBusyNow = myIsBusy;
    myDataMutex.unlock();
    return isBusyNow;
  }

private:
  void filter(OvNetPacket *packet)
  {
    myDataMutex.lock();
    if (myIsDraining && OvClientReplyTimeout::isOverdue(myDrainSince, myReplyTimeoutSeconds))
      myIsDraining = false;
    if (myIsDraining || myIsBusy)
    {
      int ret = 0;
      const std::string path = replyPath(packet, &ret);
      // The server answers in order: the first reply for the cancelled
      // path is the cancelled delete's, even when that path is asked for
      // again.
      if (myIsDraining && OvUtil::strcasecmp(path, myDrainPath) == 0)
      {
        myIsDraining = false;
        OvLog::log(OvLog::Normal,
                   "OvClientDeleteFileOnServer: Dropping the reply (ret %d) to the cancelled delete of %s", ret,
                   path.c_str());
        myDataMutex.unlock();
        return;
      }
      if (myIsBusy && OvUtil::strcasecmp(path, myServerPath) != 0)
      {
        OvLog::log(OvLog::Normal,
                   "OvClientDeleteFileOnServer: Dropping a reply (ret %d) for a file ('%s') we are not "
                   "deleting (we are deleting '%s')",
                   ret, path.c_str(), myServerPath.c_str());
        myDataMutex.unlock();
        return;
      }
      packet->resetRead();
    }
    myDataMutex.unlock();
    netDeleteFile(packet);
  }

  bool myIsDraining;
  std::string myDrainPath;
  OvTime myDrainSince;
  OvFunctor1C<CancellableDeleteFileOnServer, OvNetPacket *> myFilterCB;
};

CancellableDeleteFileOnServer *cancellable(OvClientDeleteFileOnServer *service)
{
  return static_cast<CancellableDeleteFileOnServer *>(service);
}

const char *latin1(const std::string &text)
{
  return text.c_str();
}
} // namespace

OvQClientFileTransferMgr::OvQClientFileTransferMgr(int robotId, OvClientBase *clientBase)
  : OvQFileTransferMgr(robotId),
    myClientBase(clientBase),
    myFileToClient(nullptr),
    myFileFromClient(nullptr),
    myDeleteFileOnServer(nullptr),
    myFileReceivedCB(nullptr),
    myFileSentCB(nullptr),
    myFileDeletedCB(nullptr),
    myIsAvailable{false, false, false},
    myStartedIds{-1, -1, -1}
{
  if (!OVQ_ASSERT(myClientBase != NULL))
    return;

  myFileToClient = new CancellableFileToClient(myClientBase);
  myFileReceivedCB = new OvFunctor1C<OvQClientFileTransferMgr, int>(
      this, &OvQClientFileTransferMgr::handleFileReceived);
  myFileToClient->addUpdateCallback(myFileReceivedCB, 2);

  myFileFromClient = new CheckedFileFromClient(myClientBase);
  myFileSentCB =
      new OvFunctor1C<OvQClientFileTransferMgr, int>(this, &OvQClientFileTransferMgr::handleFileSent);
  myFileFromClient->addUpdateCallback(myFileSentCB, 2);

  myDeleteFileOnServer = new CancellableDeleteFileOnServer(myClientBase);
  myFileDeletedCB = new OvFunctor1C<OvQClientFileTransferMgr, int>(
      this, &OvQClientFileTransferMgr::handleFileDeleted);
  myDeleteFileOnServer->addUpdateCallback(myFileDeletedCB, 2);

  myIsAvailable[OvQFileTransferRequest::TYPE_GET] = myFileToClient->isAvailable();
  myIsAvailable[OvQFileTransferRequest::TYPE_PUT] = myFileFromClient->isAvailable();
  myIsAvailable[OvQFileTransferRequest::TYPE_DELETE] = myDeleteFileOnServer->isAvailable();
}

// The client may be gone by now: only the services are touched, never it.
OvQClientFileTransferMgr::~OvQClientFileTransferMgr()
{
  // A download cut off here must not stay behind as if it were whole.
  if (myFileToClient != nullptr)
    cancellable(myFileToClient)->cancelDownload();
  // The worker may be inside a do...() operation: it leaves before the
  // services go.
  waitForThread();
  delete static_cast<CancellableFileToClient *>(myFileToClient);
  delete myFileFromClient;
  delete myDeleteFileOnServer;
  delete myFileReceivedCB;
  delete myFileSentCB;
  delete myFileDeletedCB;
}

void OvQClientFileTransferMgr::destroy()
{
  if (myFileToClient != nullptr && myFileReceivedCB != nullptr)
    myFileToClient->remUpdateCallback(myFileReceivedCB);
  if (myFileFromClient != nullptr && myFileSentCB != nullptr)
    myFileFromClient->remUpdateCallback(myFileSentCB);
  if (myDeleteFileOnServer != nullptr && myFileDeletedCB != nullptr)
    myDeleteFileOnServer->remUpdateCallback(myFileDeletedCB);
  OvQFileTransferMgr::destroy();
}

bool OvQClientFileTransferMgr::isTransferTypeSupported(int type)
{
  if (type < 0 || type >= SERVICE_COUNT)
    return false;
  return myIsAvailable[type];
}

void OvQClientFileTransferMgr::splitRobotPath(const QString &robotPath, std::string *directory,
                                              std::string *fileName)
{
  QString dirPath = OvQFileData::getDirName(robotPath);
  if (dirPath.endsWith(QLatin1Char('/')) || dirPath.endsWith(QLatin1Char('\\')))
    dirPath.chop(1);
  OvQ::toText(directory, dirPath);
  OvQ::toText(fileName, OvQFileData::getFileName(robotPath));
}

bool OvQClientFileTransferMgr::doGetFileFromRobot(const QString &robotPath, const QString &localPath)
{
  if (myFileToClient == nullptr)
    return false;
  std::string directory;
  std::string fileName;
  splitRobotPath(robotPath, &directory, &fileName);
  const std::string local = OvQ::toLocalPath(localPath);
  qDebug("%sOvQClientFileTransferMgr::doGetFileFromRobot:\n  directory = %s\n\tfileName = %s\n\t"
         "toFilePath = %s",
         OvQ::getRobotLogPrefix(robotId()), latin1(directory), latin1(fileName), local.c_str());

  // Checked and started in one step, so that a cancel comes either before
  // (nothing starts) or after (the download is stopped).
  Locker locker(&myServiceMutex);
  const int id = getCurrentTransferId();
  if (id < 0)
    return false;
  myStartedIds[OvQFileTransferRequest::TYPE_GET] = id;
  const bool isStarted = myFileToClient->getFileFromDirectory(
      directory.empty() ? nullptr : directory.c_str(), fileName.c_str(), local.c_str(), false);
  if (!isStarted)
    myStartedIds[OvQFileTransferRequest::TYPE_GET] = -1;
  return isStarted;
}

bool OvQClientFileTransferMgr::doPutFileOnRobot(const QString &localPath, const QString &robotPath)
{
  if (myFileFromClient == nullptr)
    return false;
  std::string directory;
  std::string fileName;
  splitRobotPath(robotPath, &directory, &fileName);
  const std::string local = OvQ::toLocalPath(localPath);
  qDebug("%sOvQClientFileTransferMgr::doPutFileOnRobot:\n  directory = %s\n\tfileName = %s\n\t"
         "fromFilePath = %s",
         OvQ::getRobotLogPrefix(robotId()), latin1(directory), latin1(fileName), local.c_str());

  const int speed = myFileFromClient->isInterleavedSupported() ? OvClientFileFromClient::SPEED_INTERLEAVED
                                                               : OvClientFileFromClient::SPEED_ANY;
  {
    Locker locker(&myServiceMutex);
    const int id = getCurrentTransferId();
    if (id < 0)
      return false;
    myStartedIds[OvQFileTransferRequest::TYPE_PUT] = id;
  }
  // Not under the service lock: the upload blocks until the whole file is
  // queued, and a cancel must be able to stop it meanwhile.
  const bool isStarted = myFileFromClient->putFileToDirectory(
      directory.empty() ? nullptr : directory.c_str(), fileName.c_str(), local.c_str(), speed, false);
  if (!isStarted)
  {
    Locker locker(&myServiceMutex);
    myStartedIds[OvQFileTransferRequest::TYPE_PUT] = -1;
  }
  return isStarted;
}

bool OvQClientFileTransferMgr::doDeleteFileOnRobot(const QString &robotPath)
{
  if (myDeleteFileOnServer == nullptr)
    return false;
  std::string directory;
  std::string fileName;
  splitRobotPath(robotPath, &directory, &fileName);
  qDebug("%sOvQClientFileTransferMgr::doDeleteFileOnRobot:\n  directory = %s\n\tfileName = %s",
         OvQ::getRobotLogPrefix(robotId()), latin1(directory), latin1(fileName));

  Locker locker(&myServiceMutex);
  const int id = getCurrentTransferId();
  if (id < 0)
    return false;
  myStartedIds[OvQFileTransferRequest::TYPE_DELETE] = id;
  const bool isStarted = myDeleteFileOnServer->deleteFileFromDirectory(
      directory.empty() ? nullptr : directory.c_str(), fileName.c_str());
  if (!isStarted)
    myStartedIds[OvQFileTransferRequest::TYPE_DELETE] = -1;
  return isStarted;
}

int OvQClientFileTransferMgr::takeStartedId(int type)
{
  Locker locker(&myServiceMutex);
  const int id = myStartedIds[type];
  myStartedIds[type] = -1;
  return id;
}

void OvQClientFileTransferMgr::handleFileReceived(int result)
{
  qDebug("%sOvQClientFileTransferMgr::handleFileReceived(%i)", OvQ::getRobotLogPrefix(robotId()),
         result);
  const int transferId = takeStartedId(OvQFileTransferRequest::TYPE_GET);
  if (!OVQ_ASSERT(transferId >= 0))
    return;
  notifyTransferComplete(transferId, result);
}

void OvQClientFileTransferMgr::handleFileSent(int result)
{
  qDebug("%sOvQClientFileTransferMgr::handleFileSent(%i)", OvQ::getRobotLogPrefix(robotId()),
         result);
  const int transferId = takeStartedId(OvQFileTransferRequest::TYPE_PUT);
  (void)OVQ_ASSERT(transferId >= 0);
  notifyTransferComplete(transferId, result);
}

void OvQClientFileTransferMgr::handleFileDeleted(int result)
{
  qDebug("%sOvQClientFileTransferMgr::handleFileDeleted(%i)", OvQ::getRobotLogPrefix(robotId()),
         result);
  const int transferId = takeStartedId(OvQFileTransferRequest::TYPE_DELETE);
  (void)OVQ_ASSERT(transferId >= 0);
  notifyTransferComplete(transferId, result);
}

void OvQClientFileTransferMgr::cancelCurrent()
{
  const char *prefix = OvQ::getRobotLogPrefix(robotId());
  Locker locker(&myServiceMutex);
  const int id = getCurrentTransferId();
  if (id < 0)
  {
    qDebug("%sOvQClientFileTransferMgr::cancelCurrent() no request to cancel", prefix);
    return;
  }
  bool isFound = false;
  int type = -1;
  QString localPath;
  lock();
  if (OvQFileTransferRequest *transferRequest = findRequest(id))
  {
    isFound = true;
    type = transferRequest->getType();
    localPath = transferRequest->getLocalPath();
  }
  unlock();

  if (isFound)
  {
    if (type == OvQFileTransferRequest::TYPE_GET)
    {
      qDebug("%sOvQClientFileTransferMgr::cancelCurrent() cancelling get for %s", prefix,
             OvQ::toLocalPath(localPath).c_str());
      if (myFileToClient != nullptr && myStartedIds[OvQFileTransferRequest::TYPE_GET] == id)
        cancellable(myFileToClient)->cancelDownload();
    }
    else if (type == OvQFileTransferRequest::TYPE_PUT)
    {
      qDebug("%sOvQClientFileTransferMgr::cancelCurrent() cancelling put for %s", prefix,
             OvQ::toLocalPath(localPath).c_str());
      if (myFileFromClient != nullptr && myStartedIds[OvQFileTransferRequest::TYPE_PUT] == id)
        myFileFromClient->cancelPut();
    }
    else if (type == OvQFileTransferRequest::TYPE_DELETE)
    {
      // The robot carries out a delete it was sent; the service stops
      // waiting for it and drops its reply.
      if (myDeleteFileOnServer != nullptr && myStartedIds[OvQFileTransferRequest::TYPE_DELETE] == id)
        cancellable(myDeleteFileOnServer)->cancelDelete();
    }
  }
  else
  {
    ovqAssertFailed("transferRequest != NULL", __FILE__, __LINE__);
    qDebug("%sOvQClientFileTransferMgr::cancelCurrent() could not find request for %d, "
           "cancelling both directions",
           prefix, id);
    if (myFileToClient != nullptr)
      cancellable(myFileToClient)->cancelDownload();
    if (myFileFromClient != nullptr)
      myFileFromClient->cancelPut();
  }
  OvQFileTransferMgr::cancelCurrent();
}

bool OvQClientFileTransferMgr::checkService(int type)
{
  bool isBusy = false;
  bool isGivenUp = false;
  int transferId = -1;
  {
    Locker locker(&myServiceMutex);
    switch (type)
    {
    case OvQFileTransferRequest::TYPE_GET:
      isBusy = myFileToClient != nullptr && cancellable(myFileToClient)->checkBusy(&isGivenUp);
      break;
    case OvQFileTransferRequest::TYPE_PUT:
      isBusy = myFileFromClient != nullptr && checked(myFileFromClient)->checkBusy(&isGivenUp);
      break;
    case OvQFileTransferRequest::TYPE_DELETE:
      isBusy = myDeleteFileOnServer != nullptr && cancellable(myDeleteFileOnServer)->checkBusy(&isGivenUp);
      break;
    default:
      return false;
    }
    if (isGivenUp)
    {
      transferId = myStartedIds[type];
      myStartedIds[type] = -1;
    }
  }
  // No callback comes for a transfer given up: its request ends here.
  if (isGivenUp && transferId >= 0)
  {
    qDebug("%sOvQClientFileTransferMgr: no answer for request %d, giving it up",
           OvQ::getRobotLogPrefix(robotId()), transferId);
    notifyTransferComplete(transferId, RESULT_NO_REPLY);
  }
  return isBusy;
}

void OvQClientFileTransferMgr::checkRunningTransfer()
{
  for (int type = 0; type < SERVICE_COUNT; ++type)
    checkService(type);
}

void OvQClientFileTransferMgr::setReplyTimeout(int seconds)
{
  if (myFileToClient != nullptr)
    myFileToClient->setReplyTimeout(seconds);
  if (myFileFromClient != nullptr)
    myFileFromClient->setReplyTimeout(seconds);
  if (myDeleteFileOnServer != nullptr)
    myDeleteFileOnServer->setReplyTimeout(seconds);
}

bool OvQClientFileTransferMgr::isTransferInProgress()
{
  const bool isCurrent = OvQFileTransferMgr::isTransferInProgress();
  // Every service is asked, so that each one overdue is given up (and its
  // request ended) here.
  bool isBusy = false;
  for (int type = 0; type < SERVICE_COUNT; ++type)
    isBusy = checkService(type) || isBusy;
  if (isCurrent && !isBusy)
    qDebug("%sOvQClientFileTransferMgr::isTransferInProgress() bad state error",
           OvQ::getRobotLogPrefix(robotId()));
  else if (!isCurrent && isBusy)
    qDebug("%sOvQClientFileTransferMgr::isTransferInProgress() probably still cancelling...",
           OvQ::getRobotLogPrefix(robotId()));
  return isCurrent || isBusy;
}

QString OvQClientFileTransferMgr::getResultText(int id, int result)
{
  int type = -1;
  QString robotPath;
  QString localPath;
  lock();
  OvQFileTransferRequest *request = findRequest(id);
  if (request != nullptr)
  {
    type = request->getType();
    robotPath = request->getRobotPath();
    localPath = request->getLocalPath();
  }
  unlock();
  if (!OVQ_ASSERT(request != NULL))
    return OvQFileTransferMgr::getResultText(id, result);

  const QString robotDir = OvQFileData::getDirName(robotPath);
  const QString robotFullPath = OvQFileData::joinPath(robotDir, OvQFileData::getFileName(robotPath));
  const QString localFullPath =
      OvQFileData::joinPath(OvQFileData::getDirName(localPath), OvQFileData::getFileName(localPath));
  QString robotName;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId());
  if (OVQ_ASSERT(toolkit != NULL))
    robotName = toolkit->robotName();

  if (type == OvQFileTransferRequest::TYPE_PUT)
  {
    switch (result)
    {
    case 0:
      return QString();
    case 1:
      return tr("A file is currently being downloaded.");
    case 2:
      return tr("Access to folder %1 is not allowed on robot %2.").arg(robotDir, robotName);
    case 3:
      return tr("Folder %1 does not exist on robot %2.").arg(robotDir, robotName);
    case 4:
      return tr("The file name (%1) was invalid.").arg(robotFullPath);
    case 5:
      return tr("An error occurred while writing the temp file for %1\non robot %2.")
          .arg(robotFullPath, robotName);
    case 6:
      return tr("An error occurred while saving the file\n%1 on robot %2.").arg(robotFullPath, robotName);
    case 7:
      return tr("Another user is currently uploading the file\n%1 to robot %2.")
          .arg(robotFullPath, robotName);
    case 8:
      return tr("The request timed out and was cancelled because\nanother user is waiting.");
    case 9:
      return tr("The file %1 does not exist\non robot %2.").arg(robotFullPath, robotName);
    case RESULT_NO_REPLY:
      return tr("Robot %1 did not answer about %2 in time; the transfer was given up.")
          .arg(robotName, robotFullPath);
    default:
      return OvQFileTransferMgr::getResultText(id, result);
    }
  }

  switch (result)
  {
  case RESULT_NO_REPLY:
    return tr("Robot %1 did not answer about %2 in time; the transfer was given up.")
        .arg(robotName, robotFullPath);
  case RESULT_BAD_PACKET:
    return tr("File %1 arrived damaged from robot %2 and was not saved.").arg(robotFullPath, robotName);
  case RESULT_WRITE_FAILED:
    return tr("Error writing file %1; the incomplete file was removed.").arg(localFullPath);
  case RESULT_CANNOT_WRITE_LOCAL_FILE:
    return tr("Error writing file %1").arg(localFullPath);
  case RESULT_INTERNAL_DIRECTORY_MISMATCH:
    return tr("An internal error occurred (directory does not match).");
  case 0:
    return QString();
  case 1:
    return tr("Access to folder %1 is not allowed on robot %2.").arg(robotDir, robotName);
  case 2:
    return tr("File %1 does not exist on\nrobot %2.").arg(robotFullPath, robotName);
  case 3:
    return tr("The file name (%1) was invalid.").arg(robotFullPath);
  case 4:
    return tr("Error reading file %1 on robot %2.").arg(robotFullPath, robotName);
  default:
    return OvQFileTransferMgr::getResultText(id, result);
  }
}
