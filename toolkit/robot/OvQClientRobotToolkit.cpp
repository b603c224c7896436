#include "OvQClientRobotToolkit.h"

#include "OvClientBase.h"
#include "OvLog.h"
#include "OvQAssert.h"
#include "OvQCameraCollectionData.h"
#include "OvQClientBaseManager.h"
#include "OvQClientConnectThread.h"
#include "OvQClientRobotUserPrefs.h"
#include "OvQEnv.h"
#include "OvQEventTypes.h"

#include <QEvent>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {
const char *const CLIENT_LOG_PREFIX = "OvQClientRobotToolkit: ";
const char *const SUB_ROBOT_LIST_DATA = "subRobotListData";
}

OvQClientRobotUserPrefs *OvQClientRobotToolkit::getClientRobotUserPrefs()
{
  static std::atomic<OvQClientRobotUserPrefs *> prefs{nullptr};
  static QMutex mutex;
  OvQClientRobotUserPrefs *found = prefs.load();
  if (found != nullptr)
    return found;
  QMutexLocker<QMutex> locker(&mutex);
  found = prefs.load();
  if (found == nullptr)
  {
    found = new OvQClientRobotUserPrefs(true, nullptr);
    OVQ_CHECK_PTR(found);
    prefs.store(found);
  }
  return found;
}

int OvQClientRobotToolkit::getRequestInterval(const QString &dataTypeName, int robotId)
{
  OvQClientRobotToolkit *toolkit =
      dynamic_cast<OvQClientRobotToolkit *>(OvQEnv::getIt()->getToolkit(robotId));
  OvQClientRobotUserPrefs *prefs = toolkit == nullptr ? nullptr : getClientRobotUserPrefs();
  if (!OVQ_ASSERT(prefs != NULL))
  {
    qDebug("OvQClientRobotToolkit::getRequestInterval() no client preferences for robot %i, "
           "using 1000 ms for %s",
           robotId, qPrintable(dataTypeName));
    return 1000;
  }
  return prefs->getRequestInterval(dataTypeName);
}

int OvQClientRobotToolkit::getCameraRequestInterval(const QString &cameraName,
                                                    const QString &command, int defaultInterval)
{
  OvQClientRobotUserPrefs *prefs = getClientRobotUserPrefs();
  OvQCameraCollectionData *cameras = getCameraCollectionData();
  if (prefs == nullptr || cameras == nullptr)
  {
    ovqAssertFailed("(prefs != NULL) && (myCameraCollectionData != NULL)", __FILE__, __LINE__);
    return defaultInterval;
  }
  const QString fastName = cameras->getDataTypeName(cameraName, command, false);
  const QString slowName = cameras->getDataTypeName(cameraName, command, true);
  if (fastName.isEmpty())
    return defaultInterval;

  int fastInterval = prefs->getRequestInterval(fastName);
  if (fastInterval < 0)
  {
    fastInterval = defaultInterval;
    if (command == QLatin1String("getVideo"))
      fastInterval = prefs->getRequestInterval(QStringLiteral("videoData"));
    else if (command == QLatin1String("getCameraDataInt"))
      fastInterval = prefs->getRequestInterval(QStringLiteral("cameraData"));
    if (fastInterval < 0)
      fastInterval = 100;
    prefs->setRequestInterval(fastName, fastInterval);
  }
  if (!slowName.isEmpty() && prefs->getRequestInterval(slowName) < 0)
  {
    int slowInterval = -1;
    if (command == QLatin1String("getVideo"))
      slowInterval = prefs->getRequestInterval(QStringLiteral("slowVideoData"));
    if (slowInterval < 0)
      slowInterval = std::min(10 * fastInterval, 2000);
    prefs->setRequestInterval(slowName, slowInterval);
  }
  return fastInterval;
}

OvQClientRobotToolkit::OvQClientRobotToolkit(int robotId, const OvQUserInfo &userInfo,
                                             const OvQRobotServerInfo &serverInfo)
  : OvQRobotToolkit(robotId), myUserInfo(userInfo), myServerInfo(serverInfo)
{
}

OvQClientRobotToolkit::~OvQClientRobotToolkit()
{
  endConnectThread();
  releaseClient();
  delete myClient;
  myClient = nullptr;
}

QString OvQClientRobotToolkit::robotName() const
{
  return QString::fromLatin1(myServerInfo.serverText());
}

bool OvQClientRobotToolkit::hasPassword() const
{
  return myUserInfo.hasPassword();
}

bool OvQClientRobotToolkit::isCentralServer() const
{
  return myIsCentralServer;
}

void OvQClientRobotToolkit::setConnectionTimeout(int msecs)
{
  myConnectionTimeout = msecs;
}

int OvQClientRobotToolkit::getConnectionTimeout() const
{
  return myConnectionTimeout;
}

void OvQClientRobotToolkit::init()
{
  QString name = robotName();
  lock("OvQClientRobotToolkit::init()");
  myLogPrefix.clear();
  if (!name.isEmpty())
    myLogPrefix = QString("%1[%2]: ").arg(name).arg(robotId()).toLatin1().toStdString();
  myLogPrefix += CLIENT_LOG_PREFIX;
  unlock("OvQClientRobotToolkit::init()");

  if (myConnectThread != nullptr)
  {
    if (myConnectThread->isRunning())
    {
      OvLog::log(OvLog::Normal, "%sinit() connect thread already running.", logPrefix().c_str());
      return;
    }
    delete myConnectThread;
    myConnectThread = nullptr;
  }

  OvQClientRobotUserPrefs *prefs = getClientRobotUserPrefs();
  // Made here, on the GUI thread, before the connect thread may read them.
  OvQEnv::getIt()->getRobotServerUserPrefs();
  if (myClient == nullptr)
  {
    myClient = new OvClientBase();
    myClient->setLogName(name.toLatin1().constData(), false, robotId());
  }
  if (prefs != nullptr)
  {
    myClient->setConnectTimeout(prefs->getConnectTimeout());
    myClient->setBackupTimeout(prefs->getBackupTimeout());
  }
  setStatusMessage(tr("Connecting to %1...").arg(name));

  bool isRetryConnect = (prefs == nullptr) || prefs->isRetryConnect();
  myConnectThread =
      new OvQClientConnectThread(this, robotId(), myClient, isRetryConnect, myConnectionTimeout);
  connect(OvQEnv::getIt(), &OvQEnv::robotToolkitShutdown, myConnectThread,
          &OvQClientConnectThread::handleRobotToolkitShutdown);
  myConnectThread->start();
}

bool OvQClientRobotToolkit::isConnectFinished() const
{
  return myConnectThread == nullptr || myConnectThread->isFinished();
}

void OvQClientRobotToolkit::startNonBlockingShutdown()
{
  if (!isInitialized() && myConnectThread != nullptr)
  {
    OvLog::log(OvLog::Normal, "%sshutdown(%i) connect thread in progress, quitting...",
               logPrefix().c_str(), robotId());
    myConnectThread->handleQuit();
  }
  OvQRobotToolkit::startNonBlockingShutdown();
}

void OvQClientRobotToolkit::finishNonBlockingShutdown()
{
  releaseClient();
  OvQRobotToolkit::finishNonBlockingShutdown();
}

OvQUserInfo OvQClientRobotToolkit::userInfo() const
{
  return myUserInfo;
}

QString OvQClientRobotToolkit::getServerHostName() const
{
  return QString::fromLatin1(myServerInfo.serverHostName());
}

int OvQClientRobotToolkit::getServerPort() const
{
  return myServerInfo.serverPort();
}

const OvQRobotServerInfo &OvQClientRobotToolkit::getServerInfo() const
{
  return myServerInfo;
}

OvClientBase *OvQClientRobotToolkit::getClientBase() const
{
  return myClient;
}

OvQClientConnectThread *OvQClientRobotToolkit::getConnectThread() const
{
  return myConnectThread;
}

void OvQClientRobotToolkit::customEvent(QEvent *event)
{
  if (event != nullptr && event->type() == OvQEventTypes::type(OvQEventTypes::CONNECT_EVENT))
  {
    handleConnected();
    return;
  }
  OvQRobotToolkit::customEvent(event);
}

void OvQClientRobotToolkit::handleConnected()
{
  if (isShuttingDown() || myClient == nullptr || myIsSharedLoop || myIsOwnThread)
    return;
  if (myClient->hasData(SUB_ROBOT_LIST_DATA))
  {
    OvLog::log(OvLog::Normal,
               "OvQClientRobotToolkit::customEvent() connected to central server, running own "
               "client thread");
    myIsCentralServer = true;
    myIsOwnThread = true;
    myClient->runAsync();
  }
  else
  {
    OvQClientBaseManager::getIt()->addClient(robotId(), myClient);
    myIsSharedLoop = true;
  }
  OvQClientRobotUserPrefs *prefs = getClientRobotUserPrefs();
  if (prefs != nullptr && prefs->isTcpOnly())
    myClient->setTcpOnlyFromServer();
  setConnected(true);
  // Nothing else to wait for until the producers are made here.
  setInit(true);
}

void OvQClientRobotToolkit::releaseClient()
{
  if (myClient == nullptr)
    return;
  if (myIsSharedLoop)
  {
    OvQClientBaseManager::getIt()->remClient(myClient);
    myIsSharedLoop = false;
  }
  if (myIsOwnThread)
  {
    myClient->stopRunning();
    myClient->join();
    myIsOwnThread = false;
  }
}

void OvQClientRobotToolkit::endConnectThread()
{
  if (myConnectThread == nullptr)
    return;
  myConnectThread->handleQuit();
  myConnectThread->releaseToolkit();
  myConnectThread->wait();
  delete myConnectThread;
  myConnectThread = nullptr;
}

OvQRobotCommander *OvQClientRobotToolkit::getRobotCommander() { return myRobotCommander; }

bool OvQClientRobotToolkit::dataExists(const QString &dataTypeName)
{
  if (myClient == nullptr || dataTypeName.isEmpty())
    return false;
  return myClient->hasData(dataTypeName.toLatin1().constData());
}

QStringList OvQClientRobotToolkit::getAuxDataNames() { return QStringList(); }
OvQAudioData *OvQClientRobotToolkit::getAudioData() { return myAudioData; }

OvQRobotProducer *OvQClientRobotToolkit::getRobotProducer() { return nullptr; }
OvQClientActionProducer *OvQClientRobotToolkit::getClientActionProducer() { return nullptr; }
OvQCameraCollectionProducer *OvQClientRobotToolkit::getCameraCollectionProducer() { return nullptr; }
OvQDataProducer *OvQClientRobotToolkit::getCameraProducer(const QString &) { return nullptr; }
OvQCommMonitorProducer *OvQClientRobotToolkit::getCommMonitorProducer() { return nullptr; }
OvQDockingStatusProducer *OvQClientRobotToolkit::getDockingStatusProducer() { return nullptr; }
OvQClientRobotAuxPolyProducer *OvQClientRobotToolkit::getLocalizationProducer() { return nullptr; }
OvQMappingStatusProducer *OvQClientRobotToolkit::getMappingStatusProducer() { return nullptr; }
OvQClientRobotAuxPolyProducer *OvQClientRobotToolkit::getPathProducer() { return nullptr; }
OvQRobotStatusProducer *OvQClientRobotToolkit::getRobotStatusProducer() { return nullptr; }
OvQClientRobotTaskListProducer *OvQClientRobotToolkit::getSchedTaskListProducer() { return nullptr; }
OvQClientRobotTaskListProducer *OvQClientRobotToolkit::getTaskListProducer() { return nullptr; }
OvQClientRobotAuxPolyProducer *OvQClientRobotToolkit::getAuxDataProducer(const QString &) { return nullptr; }
OvQClientRobotAuxTextProducer *OvQClientRobotToolkit::getAuxTextProducer() { return nullptr; }
OvQVideoProducer *OvQClientRobotToolkit::getVideoProducer(const QString &) { return nullptr; }
OvQMapProducer *OvQClientRobotToolkit::getMapProducer() { return nullptr; }
OvQRouteListProducer *OvQClientRobotToolkit::getRouteListProducer() { return nullptr; }
OvQClientSubRobotListProducer *OvQClientRobotToolkit::getSubRobotListProducer() { return nullptr; }
