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

  myFileFromClient = new OvClientFileFromClient(myClientBase);
  myFileSentCB =
      new OvFunctor1C<OvQClientFileTransferMgr, int>(this, &OvQClientFileTransferMgr::handleFileSent);
  myFileFromClient->addUpdateCallback(myFileSentCB, 2);

  myDeleteFileOnServer = new OvClientDeleteFileOnServer(myClientBase);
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
  std::string local;
  splitRobotPath(robotPath, &directory, &fileName);
  OvQ::toText(&local, localPath);
  qDebug("%sOvQClientFileTransferMgr::doGetFileFromRobot:\n  directory = %s\n\tfileName = %s\n\t"
         "toFilePath = %s",
         OvQ::getRobotLogPrefix(robotId()), latin1(directory), latin1(fileName), latin1(local));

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
  std::string local;
  splitRobotPath(robotPath, &directory, &fileName);
  OvQ::toText(&local, localPath);
  qDebug("%sOvQClientFileTransferMgr::doPutFileOnRobot:\n  directory = %s\n\tfileName = %s\n\t"
         "fromFilePath = %s",
         OvQ::getRobotLogPrefix(robotId()), latin1(directory), latin1(fileName), latin1(local));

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
             localPath.toLatin1().constData());
      if (myFileToClient != nullptr && myStartedIds[OvQFileTransferRequest::TYPE_GET] == id)
        cancellable(myFileToClient)->cancelDownload();
    }
    else if (type == OvQFileTransferRequest::TYPE_PUT)
    {
      qDebug("%sOvQClientFileTransferMgr::cancelCurrent() cancelling put for %s", prefix,
             localPath.toLatin1().constData());
      if (myFileFromClient != nullptr && myStartedIds[OvQFileTransferRequest::TYPE_PUT] == id)
        myFileFromClient->cancelPut();
    }
    // A delete, once sent, cannot be stopped; its result is dropped when
    // it comes.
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

bool OvQClientFileTransferMgr::isTransferInProgress()
{
  const bool isCurrent = OvQFileTransferMgr::isTransferInProgress();
  const bool isBusy = (myFileToClient != nullptr && myFileToClient->isBusy()) ||
                      (myFileFromClient != nullptr && myFileFromClient->isBusy()) ||
                      (myDeleteFileOnServer != nullptr && myDeleteFileOnServer->isBusy());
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
    default:
      return OvQFileTransferMgr::getResultText(id, result);
    }
  }

  switch (result)
  {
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
