#include "OvQClientRobotToolkit.h"

#include "OvClientBase.h"
#include "OvLog.h"
#include "OvQAssert.h"
#include "OvQClientBaseManager.h"
#include "OvQClientConnectThread.h"
#include "OvQClientRobotUserPrefs.h"
#include "OvQEnv.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
const char *const CLIENT_LOG_PREFIX = "OvQClientRobotToolkit: ";
}

OvQClientRobotToolkit *OvQClientRobotToolkit::create(int robotId, const OvQUserInfo &userInfo,
                                                     const OvQRobotServerInfo &serverInfo)
{
  if (OvQEnv::getIt()->getToolkit(robotId) != nullptr)
    return dynamic_cast<OvQClientRobotToolkit *>(OvQRobotToolkit::getIt(robotId));
  OvQClientRobotToolkit *toolkit = new OvQClientRobotToolkit(robotId, userInfo, serverInfo);
  OVQ_CHECK_PTR(toolkit);
  return toolkit;
}

OvQClientRobotUserPrefs *OvQClientRobotToolkit::sharedClientRobotUserPrefs()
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

OvQClientRobotToolkit::OvQClientRobotToolkit(int robotId, const OvQUserInfo &userInfo,
                                             const OvQRobotServerInfo &serverInfo)
  : OvQRobotToolkit(robotId),
    myServerInfo(serverInfo),
    myUserInfo(userInfo),
    myHasPassword(userInfo.hasPassword()),
    myClientLogPrefix(CLIENT_LOG_PREFIX)
{
}

OvQClientRobotToolkit::~OvQClientRobotToolkit()
{
  if (myConnectThread != nullptr)
  {
    myConnectThread->handleQuit();
    myConnectThread->releaseToolkit();
    myConnectThread->wait();
    delete myConnectThread;
    myConnectThread = nullptr;
  }
  finishShutdownClient();
  deleteAll();
  delete myClientBase;
  myClientBase = nullptr;
}

QString OvQClientRobotToolkit::robotName() const
{
  return QString::fromLatin1(myServerInfo.serverText());
}

bool OvQClientRobotToolkit::hasPassword() const
{
  return myHasPassword;
}

bool OvQClientRobotToolkit::isCentralServer() const
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return mySubRobotListData != nullptr;
}

int OvQClientRobotToolkit::connectionId() const
{
  return myConnectionId;
}

void OvQClientRobotToolkit::setConnectionTimeout(int msecs)
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  myConnectionTimeout = msecs;
}

int OvQClientRobotToolkit::getConnectionTimeout() const
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myConnectionTimeout;
}

void OvQClientRobotToolkit::init()
{
  QString name = robotName();
  if (myConnectThread != nullptr)
  {
    if (myConnectThread->isRunning())
      return;
    delete myConnectThread;
    myConnectThread = nullptr;
  }
  OvQClientRobotUserPrefs *prefs = getClientRobotUserPrefs();
  OvQEnv::getIt()->getRobotServerUserPrefs();
  if (myClientBase == nullptr)
  {
    myClientBase = new OvClientBase();
    myClientBase->setLogName(name.toLatin1().constData(), false, robotId());
  }
  setStatusMessage(tr("Connecting to %1...").arg(name));
  bool isRetryConnect = (prefs == nullptr) || prefs->isRetryConnect();
  myConnectThread = new OvQClientConnectThread(this, robotId(), myClientBase, isRetryConnect,
                                               myConnectionTimeout);
  connect(OvQEnv::getIt(), &OvQEnv::robotToolkitShutdown, myConnectThread,
          &OvQClientConnectThread::handleRobotToolkitShutdown);
  myConnectThread->start();
}

bool OvQClientRobotToolkit::isConnectFinished() const
{
  return myConnectThread == nullptr || !myConnectThread->isRunning();
}

OvQUserInfo OvQClientRobotToolkit::userInfo() const
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myUserInfo;
}

QString OvQClientRobotToolkit::serverHostName() const
{
  return QString::fromLatin1(myServerInfo.serverHostName());
}

int OvQClientRobotToolkit::serverPort() const
{
  return myServerInfo.serverPort();
}

const OvQRobotServerInfo &OvQClientRobotToolkit::getServerInfo() const
{
  return myServerInfo;
}

OvClientBase *OvQClientRobotToolkit::getClientBase() const
{
  return myClientBase;
}

OvQClientConnectThread *OvQClientRobotToolkit::getConnectThread() const
{
  return myConnectThread;
}

OvQClientRobotUserPrefs *OvQClientRobotToolkit::getClientRobotUserPrefs()
{
  return sharedClientRobotUserPrefs();
}

void OvQClientRobotToolkit::setMicrophoneSwitchPort(const QString &port)
{
  myMicrophoneSwitchPort = port.toLatin1().toStdString();
}

void OvQClientRobotToolkit::connectLogPrefs()
{
}

void OvQClientRobotToolkit::startNonBlockingShutdown()
{
  if (!isInitialized() && myConnectThread != nullptr)
    myConnectThread->handleQuit();
  OvQRobotToolkit::startNonBlockingShutdown();
}

void OvQClientRobotToolkit::finishNonBlockingShutdown()
{
  finishShutdownClient();
  OvQRobotToolkit::finishNonBlockingShutdown();
}

void OvQClientRobotToolkit::shutdown()
{
  OvQRobotToolkit::shutdown();
}

void OvQClientRobotToolkit::handleConnectionId(OvNetPacket *)
{
}

void OvQClientRobotToolkit::handleServerShutdown()
{
}

void OvQClientRobotToolkit::handleServerDisconnectOnError()
{
}

void OvQClientRobotToolkit::handleAboutToQuit()
{
  shutdown();
}

void OvQClientRobotToolkit::handleMapDataLoaded(const QString &, bool)
{
}

void OvQClientRobotToolkit::setStartupComplete()
{
}

void OvQClientRobotToolkit::handleLogPrefsChanged()
{
}

void OvQClientRobotToolkit::startShutdownClient()
{
}

bool OvQClientRobotToolkit::finishShutdownClient()
{
  if (myClientBase == nullptr)
    return true;
  if (myUseClientBaseManager)
    OvQClientBaseManager::getIt()->remClient(myClientBase);
  else
  {
    myClientBase->stopRunning();
    myClientBase->join();
  }
  return true;
}

std::string OvQClientRobotToolkit::clientLogPrefix() const
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myClientLogPrefix;
}
