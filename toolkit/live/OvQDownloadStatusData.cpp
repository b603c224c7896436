#include "OvQDownloadStatusData.h"

#include "OvQAssert.h"
#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"
#include "OvQRobotToolkit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QVariant>

OvQDownloadStatusData::OvQDownloadStatusData(int robotId)
  : OvQDataSubject(nullptr, nullptr, nullptr, false),
    myRobotId(robotId),
    myDownloadCount(0),
    myIsAckNeeded(false),
    myIsKeepHistory(true),
    myIsAcked(false)
{
}

OvQDownloadStatusData::~OvQDownloadStatusData() = default;

int OvQDownloadStatusData::robotId() const
{
  return myRobotId;
}

QStringList OvQDownloadStatusData::getDownloadInfoList()
{
  QStringList result;
  lock("OvQDownloadStatusData::getDownloadInfoList()");
  for (const std::string &entry : myHistory)
    result << QString::fromLatin1(entry.c_str());
  unlock("OvQDownloadStatusData::getDownloadInfoList()");
  return result;
}

bool OvQDownloadStatusData::isHistoryEmpty()
{
  lock("OvQDownloadStatusData::isHistoryEmpty()");
  bool result = myIsKeepHistory && myHistory.empty();
  unlock("OvQDownloadStatusData::isHistoryEmpty()");
  return result;
}

bool OvQDownloadStatusData::isDownloading()
{
  lock("OvQDownloadStatusData::isDownloading()");
  bool result = myDownloadCount > 0;
  unlock("OvQDownloadStatusData::isDownloading()");
  return result;
}

bool OvQDownloadStatusData::isKeepHistory()
{
  return lockedCopy(myIsKeepHistory, "OvQDownloadStatusData::isKeepHistory()");
}

bool OvQDownloadStatusData::isAcked()
{
  return lockedCopy(myIsAcked, "OvQDownloadStatusData::isAcked()");
}

void OvQDownloadStatusData::addDownloadInfo(const QString &info)
{
  addDownloadInfo(info, INFO);
}

void OvQDownloadStatusData::addDownloadInfo(const QString &info,
                                            OvQDownloadStatusData::AddType addType)
{
  // Posted directly: a message is never dropped, whether or not anyone
  // listens at the moment.
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_DOWNLOAD_INFO, new QVariant(info),
                                                           new QVariant((int) addType)));
}

void OvQDownloadStatusData::clear()
{
  lock("OvQDownloadStatusData::clear()");
  myHistory.clear();
  unlock("OvQDownloadStatusData::clear()");
  internalNotifyDataChanged();
}

void OvQDownloadStatusData::setKeepHistory(bool isKeepHistory)
{
  lockedStore(&myIsKeepHistory, isKeepHistory, "OvQDownloadStatusData::setKeepHistory()");
}

void OvQDownloadStatusData::setAcked(bool isAcked)
{
  lock("OvQDownloadStatusData::setAcked()");
  myIsAcked = isAcked;
  if (isAcked)
    myIsAckNeeded = false;
  unlock("OvQDownloadStatusData::setAcked()");
}

bool OvQDownloadStatusData::isBackgroundSubRobot()
{
  OvQEnv *env = OvQEnv::getIt();
  OvQRobotToolkit *toolkit = env != nullptr ? env->getToolkit(myRobotId) : nullptr;
  return toolkit != nullptr && env->getCurrentRobotId() != myRobotId &&
         toolkit->parentRobotId() != 0;
}

void OvQDownloadStatusData::handleDownloadInfo(const QString &info, int addType)
{
  // Asked before the lock is taken, so that the environment's lock is never
  // taken inside the subject's.
  bool isBackground = addType == COMPLETE && isBackgroundSubRobot();

  lock("OvQDownloadStatusData::handleDownloadInfo()");
  QString time = QDateTime::currentDateTime().toString(tr("MMM dd hh:mm:ss"));
  QString timedInfo = tr("%1 - %2").arg(time, info);
  if (!OVQ_ASSERT(!timedInfo.isNull())) {
    unlock("OvQDownloadStatusData::handleDownloadInfo()");
    return;
  }
  if (myIsKeepHistory)
    myHistory.push_back(timedInfo.toLatin1().toStdString());
  switch (addType) {
  case UPDATE_NEEDS_ACK:
  case UPDATE:
    ++myDownloadCount;
    if (addType == UPDATE_NEEDS_ACK)
      myIsAckNeeded = true;
    setAcked(false);
    break;
  case COMPLETE:
    if (myDownloadCount > 0)
      --myDownloadCount;
    if (isBackground && myDownloadCount == 0 && !myIsAckNeeded)
      setAcked(true);
    break;
  default:
    break;
  }
  unlock("OvQDownloadStatusData::handleDownloadInfo()");
  emit downloadInfoAdded(timedInfo, addType);
  internalNotifyDataChanged();
}

void OvQDownloadStatusData::customEvent(QEvent *evt)
{
  if (!OVQ_ASSERT(evt != NULL))
    return;
  OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(evt);
  if (signalEvent == nullptr || signalEvent->getSignalId() != EMIT_DOWNLOAD_INFO) {
    OvQDataSubject::customEvent(evt);
    return;
  }
  if (!OVQ_ASSERT((signalEvent->getSignalParam() != NULL) && (signalEvent->getSignalParam2() != NULL)))
    return;
  handleDownloadInfo(signalEvent->getSignalParam()->toString(),
                     signalEvent->getSignalParam2()->toInt());
}
