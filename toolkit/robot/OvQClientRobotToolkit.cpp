#include "OvQClientRobotToolkit.h"

#include "Orvo.h"
#include "OvClientBase.h"
#include "OvLog.h"
#include "OvNetPacket.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQClientBaseManager.h"
#include "OvQClientConnectThread.h"
#include "OvQClientRobotCommander.h"
#include "OvQClientRobotUserPrefs.h"
#include "OvQDataSubject.h"
#include "OvQEnv.h"
#include "OvQLogUserPrefs.h"
#include "OvQMapData.h"
#include "OvUtil.h"

#include <QMutex>
#include <QMutexLocker>


namespace {
const char *const CLIENT_LOG_PREFIX = "OvQClientRobotToolkit: ";
// Longest robot part of a log prefix, terminator included.
// Waits, and the length of each, for an own loop thread to end.
const int FINISH_WAITS = 10;
const unsigned int FINISH_WAIT_MSECS = 5;

/// For a client base that no loop serves any more: a connection that is
/// still up says goodbye (unless its loop already did) and closes, without
/// waiting. One still connecting is left to its deletion.
void finishConnectedOutsideLoop(OvClientBase *client)
{
  if (client->getState() == OvClientBase::STATE_CONNECTED)
    client->finishDisconnect();
}

/// Stops the client base's own loop thread and joins it. True when the
/// thread was never made or has been joined; false when it is still busy
/// after the waits (it is then neither joined nor to be deleted).
bool joinOwnClientLoop(OvClientBase *client)
{
  if (client->getOSThread() == 0)
    return true;
  client->stopRunning();
  for (int i = 0; i < FINISH_WAITS && client->isThreadStarted() && !client->isThreadFinished();
       ++i)
    OvUtil::sleep(FINISH_WAIT_MSECS);
  // Not started yet: the body sees the cleared running flag at once.
  if (client->isThreadStarted() && !client->isThreadFinished())
    return false;
  client->join();
  return true;
}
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
  OvLog::log(OvLog::Normal, "%s", std::string(67, '-').c_str());
  OvLog::log(OvLog::Normal, "%screating toolkit for robot id %i name %s server %s:%i",
             myClientLogPrefix.c_str(), robotId, myServerInfo.serverText(),
             myServerInfo.serverHostName(), myServerInfo.serverPort());
  if (robotId == OvQ::NULL_ROBOT_ID)
    ovqAssertFailed("robotId != OvQ::NULL_ROBOT_ID", __FILE__, __LINE__);
  if (myServerInfo.serverHostName()[0] == '\0')
    ovqAssertFailed("serverInfo.serverHostName()", __FILE__, __LINE__);

  myAuxDataListCB = new PacketCB(this, &OvQClientRobotToolkit::receiveAuxDataList);
  OVQ_CHECK_PTR(myAuxDataListCB);
  myAuxDataListItemCB = new PacketCB(this, &OvQClientRobotToolkit::receiveAuxDataListItem);
  OVQ_CHECK_PTR(myAuxDataListItemCB);
  myCommandListCB = new PacketCB(this, &OvQClientRobotToolkit::receiveCommandList);
  OVQ_CHECK_PTR(myCommandListCB);
  myStringCommandListCB = new PacketCB(this, &OvQClientRobotToolkit::receiveStringCommandList);
  OVQ_CHECK_PTR(myStringCommandListCB);
}

OvQClientRobotToolkit::~OvQClientRobotToolkit()
{
  const std::pair<const char *, PacketCB **> functors[] = {
      {"listDrawings", &myAuxDataListCB},
      {"getDrawingList", &myAuxDataListItemCB},
      {"listCommands", &myCommandListCB},
      {"listStringCommands", &myStringCommandListCB},
      {"identGetConnectionID", &myConnectionIdCB}};
  for (const auto &functor : functors)
  {
    if (myClientBase != nullptr && *functor.second != nullptr)
      myClientBase->remHandler(functor.first, *functor.second);
    delete *functor.second;
    *functor.second = nullptr;
  }
  if (myClientBase != nullptr)
  {
    if (myDisconnectOnErrorCB != nullptr)
      myClientBase->remDisconnectOnErrorCB(myDisconnectOnErrorCB);
    if (myServerShutdownCB != nullptr)
      myClientBase->remServerShutdownCB(myServerShutdownCB);
  }
  delete myDisconnectOnErrorCB;
  myDisconnectOnErrorCB = nullptr;
  delete myServerShutdownCB;
  myServerShutdownCB = nullptr;

  startShutdownClient();

  if (myConnectThread != nullptr)
  {
    // The connect uses this toolkit and its client base during an attempt:
    // its destructor makes it let go of both before either goes.
    delete myConnectThread;
    myConnectThread = nullptr;
  }

  const std::string prefix = clientLogPrefix();
  OvLog::log(OvLog::Normal, "%sdtor (%i) calling finishShutdownClient...", prefix.c_str(),
             robotId());
  bool isDeletable = finishShutdownClient();
  // Even a client base whose connection was already closed (after an error)
  // may still run its own loop thread: it ends here, before anything it
  // serves is released.
  if (isDeletable && myClientBase != nullptr && !myUseClientBaseManager)
    isDeletable = joinOwnClientLoop(myClientBase);
  if (isDeletable)
  {
    // The shared loop lets go of the client base before the producers that
    // handle its packets go (after an error finishShutdownClient() has not
    // done so).
    if (myClientBase != nullptr && myUseClientBaseManager)
      OvQClientBaseManager::getIt()->remClient(myClientBase);
    deleteAll();
    lock("OvQClientRobotToolkit::~OvQClientRobotToolkit()");
    myDataExistsMap.clear();
    unlock("OvQClientRobotToolkit::~OvQClientRobotToolkit()");
    if (myClientBase != nullptr)
    {
      // No loop serves it any more: a connection still open (its own thread
      // ended only now) says goodbye before it goes.
      finishConnectedOutsideLoop(myClientBase);
      OvLog::log(OvLog::Normal, "%sdtor (%i) deleting client base", prefix.c_str(), robotId());
      delete myClientBase;
      myClientBase = nullptr;
    }
  }
  else
  {
    OvLog::log(OvLog::Normal, "%sdtor could not shutdown client base, not deleting it",
               prefix.c_str());
  }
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
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myConnectionId;
}

void OvQClientRobotToolkit::setConnectionTimeout(int msecs)
{
  lock("OvQClientRobotToolkit::setConnectionTimeout()");
  myConnectionTimeout = msecs;
  unlock("OvQClientRobotToolkit::setConnectionTimeout()");
}

int OvQClientRobotToolkit::getConnectionTimeout() const
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myConnectionTimeout;
}

void OvQClientRobotToolkit::init()
{
  if (isInitialized())
  {
    OvLog::log(OvLog::Normal, "OvQClientRobotToolkit::init() already initialized, exiting");
    return;
  }
  // Asked before the toolkit lock: the environment takes its own lock.
  connectLogPrefs();
  OvQClientRobotUserPrefs *prefs = getClientRobotUserPrefs();

  lock("OvQClientRobotToolkit::init()");
  Orvo::init(Orvo::SIGHANDLE_NONE, true, true);

  const QString name = robotName();
  const std::string robotPrefix = robotNamePrefix();
  OvQ::setRobotLogPrefix(robotId(), QString::fromLatin1(robotPrefix.c_str()));
  myClientLogPrefix = robotPrefix + CLIENT_LOG_PREFIX;

  // A client base made by an earlier init stays: a connect thread that is
  // still running uses it.
  if (myClientBase == nullptr)
  {
    myClientBase = new OvClientBase();
    OVQ_CHECK_PTR(myClientBase);
  }
  myClientBase->setLogName(name.toLatin1().constData(), false, robotId());

  setStatusMessage(tr("Connecting to %1...").arg(name));

  bool isRetryConnect = false;
  if (prefs != nullptr)
  {
    isRetryConnect = prefs->isRetryConnect();
    myClientBase->setConnectTimeout(prefs->getConnectTimeout());
    myClientBase->setBackupTimeout(prefs->getBackupTimeout());
  }
  const int retryPause = myConnectionTimeout;
  const std::string prefix = myClientLogPrefix;
  unlock("OvQClientRobotToolkit::init()");

  if (myConnectThread != nullptr)
  {
    if (myConnectThread->isRunning())
    {
      // One thread per client base: a second one would connect it twice.
      OvLog::log(OvLog::Normal, "%sinit() connect thread already running.", prefix.c_str());
      return;
    }
    delete myConnectThread;
    myConnectThread = nullptr;
  }

  OvQClientConnectThread *thread =
      new OvQClientConnectThread(this, robotId(), myClientBase, isRetryConnect, retryPause);
  OVQ_CHECK_PTR(thread);
  connect(OvQEnv::getIt(), &OvQEnv::robotToolkitShutdown, thread,
          &OvQClientConnectThread::handleRobotToolkitShutdown);
  myConnectThread = thread;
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
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return QString::fromLatin1(myServerInfo.serverHostName());
}

int OvQClientRobotToolkit::serverPort() const
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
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
  OvQClientRobotUserPrefs *prefs = sharedClientRobotUserPrefs();
  // Once per toolkit, without the toolkit lock: producers ask for the
  // preferences on the loop thread while holding their own lock.
  if (prefs != nullptr && !myPrefsConnected.exchange(true))
    connect(prefs, &OvQClientRobotUserPrefs::requestIntervalChanged, this,
            &OvQClientRobotToolkit::handleDataRequestIntervalChanged);
  return prefs;
}

void OvQClientRobotToolkit::setMicrophoneSwitchPort(const QString &port)
{
  lock("OvQClientRobotToolkit::setMicrophoneSwitchPort()");
  myMicrophoneSwitchPort = port.isNull() ? std::string() : port.toLatin1().toStdString();
  unlock("OvQClientRobotToolkit::setMicrophoneSwitchPort()");
}

void OvQClientRobotToolkit::connectLogPrefs()
{
  OvQLogUserPrefs *logUserPrefs = OvQEnv::getIt()->getLogUserPrefs();
  if (logUserPrefs == nullptr)
  {
    ovqAssertFailed("logUserPrefs != NULL", __FILE__, __LINE__);
    return;
  }
  connect(logUserPrefs, &OvQLogUserPrefs::prefsChanged, this,
          &OvQClientRobotToolkit::handleLogPrefsChanged, Qt::UniqueConnection);
}

void OvQClientRobotToolkit::handleLogPrefsChanged()
{
  OvQLogUserPrefs *logUserPrefs = OvQEnv::getIt()->getLogUserPrefs();
  if (logUserPrefs == nullptr)
  {
    ovqAssertFailed("logUserPrefs != NULL", __FILE__, __LINE__);
    return;
  }
  if (!logUserPrefs->isTraceCommands() || myClientBase == nullptr)
    return;
  OvQClientRobotCommander *commander =
      qobject_cast<OvQClientRobotCommander *>(getRobotCommander());
  if (commander != nullptr)
    commander->setTraceCommands(true);
}

void OvQClientRobotToolkit::handleConnectionId(OvNetPacket *packet)
{
  if (packet == nullptr)
  {
    ovqAssertFailed("packet != NULL", __FILE__, __LINE__);
    return;
  }
  lock("OvQClientRobotToolkit::handleConnectionId()");
  myConnectionId = static_cast<int>(packet->bufToUByte4());
  OvLog::log(OvLog::Normal, "%shandleConnectionId received connection id %i",
             myClientLogPrefix.c_str(), myConnectionId.load());
  unlock("OvQClientRobotToolkit::handleConnectionId()");
}

void OvQClientRobotToolkit::handleServerShutdown()
{
  lock("OvQClientRobotToolkit::handleServerShutdown()");
  if (myIsClientShutdownStarted)
  {
    unlock("OvQClientRobotToolkit::handleServerShutdown()");
    return;
  }
  OvLog::log(OvLog::Normal, "%shandleServerShutdown() id = %i", myClientLogPrefix.c_str(),
             robotId());
  if (isCentralServer())
    setErrorMessage(tr("Connection closed by central server %1.").arg(robotName()));
  else
    setErrorMessage(tr("Connection closed by robot %1.").arg(robotName()));
  myIsClientShutdownStarted = true;
  unlock("OvQClientRobotToolkit::handleServerShutdown()");
  // Outside the toolkit lock: setInit() asks the environment, which takes
  // its own lock first and may then call toolkits.
  setConnected(false);
  setInit(true);
}

void OvQClientRobotToolkit::handleServerDisconnectOnError()
{
  lock("OvQClientRobotToolkit::handleServerDisconnectOnError()");
  if (myIsClientShutdownStarted)
  {
    unlock("OvQClientRobotToolkit::handleServerDisconnectOnError()");
    return;
  }
  OvLog::log(OvLog::Normal, "%shandleServerDisconnectOnError() id = %i",
             myClientLogPrefix.c_str(), robotId());
  if (isCentralServer())
    setErrorMessage(tr("Central server %1 disconnected after an error.").arg(robotName()));
  else
    setErrorMessage(tr("Robot %1 disconnected after an error.").arg(robotName()));
  myIsClientShutdownStarted = true;
  // The connection is gone; a central server's own loop thread still runs
  // and is stopped and joined by the destructor.
  myIsClientShutdownFinished = true;
  unlock("OvQClientRobotToolkit::handleServerDisconnectOnError()");
  setConnected(false);
  setInit(true);
}

void OvQClientRobotToolkit::handleAboutToQuit()
{
  OvLog::log(OvLog::Normal, "%shandleAboutToQuit(%i)", clientLogPrefix().c_str(), robotId());
  shutdown();
}

void OvQClientRobotToolkit::startNonBlockingShutdown()
{
  lock("OvQClientRobotToolkit::startNonBlockingShutdown()");
  if (myIsShutdownStarted)
  {
    unlock("OvQClientRobotToolkit::startNonBlockingShutdown()");
    return;
  }
  myIsShutdownStarted = true;
  OvLog::log(OvLog::Normal, "%sstartNonBlockingShutdown()", myClientLogPrefix.c_str());
  unlock("OvQClientRobotToolkit::startNonBlockingShutdown()");
  emit aboutToShutdown(robotId());
  lock("OvQClientRobotToolkit::startNonBlockingShutdown()");

  // A robot that is connected and still waiting for its data has a
  // connection to close as much as an initialized one: its goodbye goes out
  // now, during the pause before the shutdown is finished, not while that
  // finishing holds the GUI thread.
  if (isInitialized() || myIsConnected)
  {
    startShutdownClient();
    if (myIsConnected)
    {
      OvLog::log(OvLog::Normal, "%sstartNonBlockingShutdown: clearing connected",
                 myClientLogPrefix.c_str());
      myIsConnected = false;
      unlock("OvQClientRobotToolkit::startNonBlockingShutdown()");
      emit connectionChanged(false);
      emit connectionChanged(robotId(), false);
      lock("OvQClientRobotToolkit::startNonBlockingShutdown()");
    }
  }
  else if (myConnectThread != nullptr)
  {
    OvLog::log(OvLog::Normal, "%sshutdown(%i) connect thread in progress, quitting...",
               myClientLogPrefix.c_str(), robotId());
    myConnectThread->handleQuit();
  }
  unlock("OvQClientRobotToolkit::startNonBlockingShutdown()");
}

void OvQClientRobotToolkit::finishNonBlockingShutdown()
{
  lock("OvQClientRobotToolkit::finishNonBlockingShutdown()");
  if (myIsShutdownComplete)
  {
    unlock("OvQClientRobotToolkit::finishNonBlockingShutdown()");
    return;
  }
  myIsShutdownComplete = true;
  unlock("OvQClientRobotToolkit::finishNonBlockingShutdown()");
  // Outside the toolkit lock: the loop that serves the connection may be
  // inside a handler that waits for the lock, and finishing waits for that
  // loop.
  finishShutdownClient();
  emit shutdownComplete(robotId());
}

void OvQClientRobotToolkit::shutdown()
{
  if (isShuttingDown())
    return;
  OvLog::log(OvLog::Normal, "%sshutdown(%i)", clientLogPrefix().c_str(), robotId());
  // No pause between the halves: this runs on the GUI thread (a lost
  // robot's box, the start-up, quitting), which must not stand still. The
  // goodbye needs none either: the second half writes it, unless the loop
  // already did, before it closes the connection.
  startNonBlockingShutdown();
  finishNonBlockingShutdown();
}

void OvQClientRobotToolkit::startShutdownClient()
{
  lock("OvQClientRobotToolkit::startShutdownClient()");
  if (!myIsClientShutdownStarted.exchange(true) && myClientBase != nullptr)
  {
    OvLog::log(OvLog::Normal, "%sstartShutdownClient calling client base's disconnectSoon...",
               myClientLogPrefix.c_str());
    myClientBase->disconnectSoon();
  }
  unlock("OvQClientRobotToolkit::startShutdownClient()");
}

bool OvQClientRobotToolkit::finishShutdownClient()
{
  const std::string prefix = clientLogPrefix();
  if (myIsClientShutdownFinished.exchange(true))
  {
    OvLog::log(OvLog::Normal, "%sfinishShutdownClient (%i) already shutdown...", prefix.c_str(),
               robotId());
    return true;
  }
  if (myClientBase == nullptr)
  {
    OvLog::log(OvLog::Normal, "%sfinishShutdownClient (%i) no client base...", prefix.c_str(),
               robotId());
    return true;
  }

  // The connection is not waited for while its loop closes it: taken from
  // the loop, a connection still up is this thread's to close, goodbye
  // first (one write, unless the loop already said it).
  if (myUseClientBaseManager)
  {
    OvQClientBaseManager::getIt()->remClient(myClientBase);
    // The loop may not have had the time to say goodbye: out of it, the
    // client base is this thread's to finish.
    finishConnectedOutsideLoop(myClientBase);
    return true;
  }

  OvLog::log(OvLog::Normal, "%sfinishShutdownClient calling client base's stopRunning...",
             prefix.c_str());
  myClientBase->stopRunning();
  for (int i = 0;
       i < FINISH_WAITS && myClientBase->isThreadStarted() && !myClientBase->isThreadFinished();
       ++i)
  {
    OvLog::log(OvLog::Normal, "%sfinishShutdownClient waiting for client base to finish...",
               prefix.c_str());
    OvUtil::sleep(FINISH_WAIT_MSECS);
  }
  if (!myClientBase->isThreadStarted())
  {
    OvLog::log(OvLog::Normal, "%sfinishShutdownClient (%i) client base was not started .",
               prefix.c_str(), robotId());
    finishConnectedOutsideLoop(myClientBase);
    return true;
  }
  if (myClientBase->isThreadFinished())
  {
    OvLog::log(OvLog::Normal, "%sfinishShutdownClient (%i) client base has finished.",
               prefix.c_str(), robotId());
    finishConnectedOutsideLoop(myClientBase);
    return true;
  }
  OvLog::log(OvLog::Normal, "%sfinishShutdownClient (%i) client base failed to finish.",
             prefix.c_str(), robotId());
  myIsClientShutdownFinished = false;
  return false;
}

void OvQClientRobotToolkit::handleMapDataLoaded(const QString &, bool)
{
  OvQMapData *mapData = getMapData();
  if (mapData == nullptr)
    return;
  if (mapData->connectInitialized(this, SLOT(handleDataInitialized()), nullptr))
    handleDataInitialized(mapData->objectName());
}

void OvQClientRobotToolkit::setStartupComplete()
{
  lock("OvQClientRobotToolkit::setStartupComplete()");
  const std::string prefix = myClientLogPrefix;
  const QList<OvQDataSubject *> paused = myPausedSubjects;
  unlock("OvQClientRobotToolkit::setStartupComplete()");
  OvLog::log(OvLog::Normal, "%ssetStartupComplete() called..", prefix.c_str());
  for (OvQDataSubject *dataSubject : paused)
  {
    if (dataSubject == nullptr)
    {
      ovqAssertFailed("dataSubject != NULL", __FILE__, __LINE__);
      continue;
    }
    OvQDataProducer *producer = dataSubject->getProducer();
    if (producer == nullptr)
      continue;
    OvLog::log(OvLog::Normal, "%shandleDataInitialized() resuming production of %s",
               prefix.c_str(), dataSubject->objectName().toLatin1().constData());
    producer->resumeProduction();
  }
}

std::string OvQClientRobotToolkit::clientLogPrefix() const
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myClientLogPrefix;
}
