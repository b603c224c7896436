#include "CorvanToolkitInitializer.h"

#include "CorvanHasStartupLogin.h"
#include "CorvanMainWindow.h"
#include "CorvanShowsToolkitInitStatus.h"
#include "CorvanToolkitInitStatusMonitor.h"
#include "OvClientBase.h"
#include "OvLog.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQAudioData.h"
#include "OvQCameraCollectionData.h"
#include "OvQClientDataTypes.h"
#include "OvQClientRobotToolkit.h"
#include "OvQClientSubRobotToolkit.h"
#include "OvQEnv.h"
#include "OvQHasRobotServerInfo.h"
#include "OvQRobotData.h"
#include "OvQRobotServerUserPrefs.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotToolkit.h"
#include "OvQRobotUnionStartupToolkit.h"
#include "OvQSubRobotListData.h"
#include "OvUtil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QMutexLocker>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <algorithm>

CorvanToolkitInitializer *CorvanToolkitInitializer::ourInstance = nullptr;
QRecursiveMutex CorvanToolkitInitializer::ourInstanceMutex;
QString CorvanToolkitInitializer::ourMicrophoneSwitchPort;

namespace {
QByteArray nameOf(const OvQRobotToolkit *toolkit)
{
  return toolkit != nullptr ? toolkit->robotName().toLatin1() : QByteArray();
}

/// The user a toolkit connects with; empty texts for a toolkit that is not
/// a networked one.
OvQUserInfo userOf(OvQRobotToolkit *toolkit)
{
  OvQClientRobotToolkit *client = qobject_cast<OvQClientRobotToolkit *>(toolkit);
  return client != nullptr ? client->userInfo() : OvQUserInfo();
}

/// Whether the toolkit's connect ended because its connection broke while
/// it was being let in (the server took it, then the link went before the
/// login was through): the robot was lost, not refused; a server that
/// turned the login away or was never reached is no loss.
bool isLostWhileConnecting(OvQRobotToolkit *toolkit)
{
  OvQClientRobotToolkit *client = qobject_cast<OvQClientRobotToolkit *>(toolkit);
  OvClientBase *base = client != nullptr ? client->getClientBase() : nullptr;
  return base != nullptr && base->getState() == OvClientBase::STATE_LOST_CONNECTION;
}
}

// --- Instance ---

CorvanToolkitInitializer *CorvanToolkitInitializer::getIt()
{
  if (ourInstance == nullptr)
  {
    QMutexLocker<QRecursiveMutex> locker(&ourInstanceMutex);
    if (ourInstance == nullptr)
    {
      ourInstance = new CorvanToolkitInitializer();
      OVQ_ASSERT(ourInstance != NULL);
    }
  }
  return ourInstance;
}

void CorvanToolkitInitializer::setIt(CorvanToolkitInitializer *instance)
{
  QMutexLocker<QRecursiveMutex> locker(&ourInstanceMutex);
  ourInstance = instance;
}

void CorvanToolkitInitializer::setMicrophoneSwitchPort(const QString &port)
{
  ourMicrophoneSwitchPort = port;
}

QString CorvanToolkitInitializer::getMicrophoneSwitchPort()
{
  return ourMicrophoneSwitchPort;
}

CorvanToolkitInitializer::CorvanToolkitInitializer(QObject *parent) : QObject(parent)
{
  setObjectName(QStringLiteral("ToolkitInitializer"));
  myStatusMonitorPtr = new CorvanToolkitInitStatusMonitor(this);
  OVQ_ASSERT(myStatusMonitorPtr);
  myStatusWidgetPtr = myStatusMonitorPtr.data();
  myStatusDisplay = myStatusMonitorPtr.data();
}

CorvanToolkitInitializer::~CorvanToolkitInitializer()
{
  QMutexLocker<QRecursiveMutex> locker(&ourInstanceMutex);
  if (ourInstance == this)
    ourInstance = nullptr;
}

void CorvanToolkitInitializer::lock(const char *)
{
  myMutex.lock();
}

void CorvanToolkitInitializer::unlock(const char *)
{
  myMutex.unlock();
}

OvQRobotToolkit *CorvanToolkitInitializer::createToolkit(int robotId, const OvQUserInfo &user,
                                                         const OvQRobotServerInfo &server,
                                                         OvQRobotToolkit *parent)
{
  if (parent != nullptr)
    return OvQClientSubRobotToolkit::create(robotId, user, server, parent);
  return OvQClientRobotToolkit::create(robotId, user, server);
}

// --- Simple state ---

int CorvanToolkitInitializer::startupRobotId()
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::startupRobotId()");
  return myStartupRobotId;
}

bool CorvanToolkitInitializer::isTempStartupToolkit()
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::isTempStartupToolkit()");
  return myIsTempStartupToolkit;
}

OvQRobotUnionStartupToolkit *CorvanToolkitInitializer::getStartupToolkit()
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::getStartupToolkit()");
  return myStartupToolkitPtr.data();
}

bool CorvanToolkitInitializer::isStartupComplete()
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::isStartupComplete()");
  return myIsStartupComplete;
}

void CorvanToolkitInitializer::setTimeouts(int normalMs, int longMs)
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::setTimeouts()");
  myNormalTimeout = normalMs;
  myLongTimeout = longMs;
}

int CorvanToolkitInitializer::getNormalTimeout()
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::getNormalTimeout()");
  return myNormalTimeout;
}

int CorvanToolkitInitializer::getLongTimeout()
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::getLongTimeout()");
  return myLongTimeout;
}

void CorvanToolkitInitializer::setDelaySubRobotChanges(bool isDelay)
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::setDelaySubRobotChanges()");
  myIsDelaySubRobotChanges = isDelay;
}

QStringList CorvanToolkitInitializer::getPendingNames()
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::getPendingNames()");
  QStringList names;
  for (const auto &entry : myPendingToolkits)
    names << entry.first;
  return names;
}

QStringList CorvanToolkitInitializer::getServerQueueNames()
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::getServerQueueNames()");
  QStringList names;
  for (const QueuedServer &entry : myServerQueue)
    names << QString::fromLatin1(entry.server.serverText());
  return names;
}

// --- Status display ---

void CorvanToolkitInitializer::setStatusDisplay(QWidget *widget)
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::setStatusDisplay()");
  if (widget != nullptr)
  {
    myStatusWidgetPtr = widget;
    myStatusDisplay = dynamic_cast<CorvanShowsToolkitInitStatus *>(widget);
  }
  else
  {
    myStatusWidgetPtr = myStatusMonitorPtr.data();
    myStatusDisplay = myStatusMonitorPtr.data();
  }
}

CorvanShowsToolkitInitStatus *CorvanToolkitInitializer::getStatusDisplay()
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::getStatusDisplay()");
  // The interface pointer is only good while its object lives.
  return myStatusWidgetPtr.isNull() ? nullptr : myStatusDisplay;
}

QObject *CorvanToolkitInitializer::getStatusWidget()
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::getStatusWidget()");
  return myStatusWidgetPtr.data();
}

CorvanToolkitInitStatusMonitor *CorvanToolkitInitializer::getStatusMonitor()
{
  return myStatusMonitorPtr.data();
}

void CorvanToolkitInitializer::connectStatusWidget(OvQRobotToolkit *toolkit)
{
  QObject *widget = myStatusWidgetPtr.data();
  if (toolkit == nullptr || widget == nullptr)
    return;
  // By slot name: every display carries these two slots.
  connect(toolkit, SIGNAL(statusMessageChanged(const QString &)), widget,
          SLOT(handleStatusMessageChanged(const QString &)), Qt::UniqueConnection);
  connect(toolkit, SIGNAL(errorMessageChanged(const QString &)), widget,
          SLOT(handleErrorMessageChanged(const QString &)), Qt::UniqueConnection);
}

void CorvanToolkitInitializer::disconnectStatusWidget(OvQRobotToolkit *toolkit)
{
  QObject *widget = myStatusWidgetPtr.data();
  if (toolkit == nullptr || widget == nullptr)
    return;
  disconnect(toolkit, nullptr, widget, nullptr);
}

// --- Splash ---

CorvanHasStartupLogin *CorvanToolkitInitializer::splashLogin()
{
  return dynamic_cast<CorvanHasStartupLogin *>(mySplashPtr.data());
}

OvQHasRobotServerInfo *CorvanToolkitInitializer::splashServers()
{
  return dynamic_cast<OvQHasRobotServerInfo *>(mySplashPtr.data());
}

bool CorvanToolkitInitializer::isSplashClosed()
{
  // A splash closed by the window system deletes itself: one that is gone
  // while the start-up runs was closed.
  if (myIsStartupRunning && mySplashPtr.isNull())
    return true;
  CorvanHasStartupLogin *login = splashLogin();
  return login != nullptr && login->isClosed();
}

bool CorvanToolkitInitializer::isWaitForToolkitInit()
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::isWaitForToolkitInit()");
  return !mySplashPtr.isNull();
}

bool CorvanToolkitInitializer::isWaitInterrupted()
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::isWaitInterrupted()");
  CorvanHasStartupLogin *login = splashLogin();
  return login != nullptr && login->isCancelRequested();
}

bool CorvanToolkitInitializer::isPassCancelled()
{
  return isWaitForToolkitInit() && isWaitInterrupted();
}

void CorvanToolkitInitializer::queueServers(OvQHasRobotServerInfo *servers, OvQRobotToolkit *parent)
{
  if (servers == nullptr)
    return;
  const int count = servers->getRobotServerInfoCount();
  for (int i = 0; i < count; ++i)
  {
    QueuedServer entry;
    entry.server = servers->getRobotServerInfo(i);
    entry.parent = parent;
    entry.hasParent = parent != nullptr;
    myServerQueue.append(entry);
  }
}

void CorvanToolkitInitializer::processEventsFor(int msecs, int sleepMsecs)
{
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < msecs)
  {
    unlock("CorvanToolkitInitializer::processEventsFor()");
    OvUtil::sleep(sleepMsecs);
    QCoreApplication::processEvents();
    lock("CorvanToolkitInitializer::processEventsFor()");
  }
}

void CorvanToolkitInitializer::waitForEvents(int maxMs)
{
  // Wakes on the GUI thread's next event (a toolkit's notice, a key or a
  // click on the splash, a timer); the timer bounds the sleep for what
  // changes without an event of its own.
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(std::max(1, maxMs));
  unlock("CorvanToolkitInitializer::waitForEvents()");
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  lock("CorvanToolkitInitializer::waitForEvents()");
}

void CorvanToolkitInitializer::yieldToEvents()
{
  unlock("CorvanToolkitInitializer::yieldToEvents()");
  QCoreApplication::processEvents();
  lock("CorvanToolkitInitializer::yieldToEvents()");
}

void CorvanToolkitInitializer::showProgress(ProgressShow when)
{
  if (myPassStarted.size() < 2 || myStatusWidgetPtr.isNull() || myStatusDisplay == nullptr)
    return;
  // Why a robot did not come in says more than the count does.
  if (isFailureHeld())
    return;
  const bool isDue = !myProgressClock.isValid() || myProgressClock.elapsed() >= PROGRESS_INTERVAL_MS;
  if (when != PROGRESS_NOW && !isDue)
    return;
  // Only the robots that are in: one refused, or let go after a cancel,
  // has not connected.
  int finished = 0;
  for (const QPointer<OvQRobotToolkit> &toolkit : std::as_const(myPassStarted))
  {
    if (!toolkit.isNull() && toolkit->isInitialized() && toolkit->isConnected() && !toolkit->isShuttingDown())
      ++finished;
  }
  if (when == PROGRESS_IF_CHANGED && finished == myShownProgress)
    return;
  myShownProgress = finished;
  myProgressClock.start();
  const QLocale locale;
  myStatusDisplay->handleStatusMessageChanged(
      tr("Connecting: %1 of %2 robots").arg(locale.toString(finished), locale.toString(myPassStarted.size())));
}

void CorvanToolkitInitializer::showFailure(const QString &text)
{
  if (myStatusWidgetPtr.isNull() || myStatusDisplay == nullptr)
    return;
  myStatusDisplay->handleErrorMessageChanged(text);
  myFailureClock.start();
  if (!mySplashPtr.isNull())
    myFailureText = text;
}

bool CorvanToolkitInitializer::isFailureHeld() const
{
  return !mySplashPtr.isNull() && myFailureClock.isValid() && myFailureClock.elapsed() < FAILURE_HOLD_MS;
}

void CorvanToolkitInitializer::holdFailure()
{
  // The pass ends with the window replacing the splash: a failure it has
  // just shown stays as long as it would against the pass's own texts, the
  // robot that failed answering last as much as one that answered first.
  if (!myFailureClock.isValid() || mySplashPtr.isNull())
    return;
  while (myFailureClock.elapsed() < FAILURE_HOLD_MS && !mySplashPtr.isNull() && !isSplashClosed() &&
         !isWaitInterrupted())
    waitForEvents(static_cast<int>(
        std::clamp<qint64>(FAILURE_HOLD_MS - myFailureClock.elapsed(), 1, WAIT_WAKE_MS)));
}

void CorvanToolkitInitializer::reportLostAtStartup(OvQRobotToolkit *toolkit)
{
  if (toolkit == nullptr)
    return;
  // The toolkit says why ("Robot ... disconnected after an error."); a loss
  // without a reason still names the robot.
  QString text = toolkit->getErrorMessage();
  if (text.isEmpty())
    text = tr("Robot %1 has been disconnected.").arg(toolkit->robotName());
  qDebug("CorvanToolkitInitializer::reportLostAtStartup() %s", qPrintable(text));
  // What the going toolkit says from now on is not the pass's news.
  disconnectStatusWidget(toolkit);
  // Robots lost together (one after another within the time a loss stays
  // shown) are each named: a loss joins those still shown rather than
  // taking their place, on the splash and in the window's status bar.
  if (!isFailureHeld())
    myShownLosses.clear();
  myShownLosses.removeAll(text);
  myShownLosses << text;
  showFailure(myShownLosses.join(QLatin1Char('\n')));
  // The count goes on over the robots still on their way in or in: the
  // one lost is named, not counted down.
  myPassStarted.removeAll(QPointer<OvQRobotToolkit>(toolkit));
  myShownProgress = -1;
  const QString name = toolkit->robotName();
  const bool isKnown = std::any_of(myLostAtStartup.cbegin(), myLostAtStartup.cend(),
                                   [&name](const LostRobot &lost) { return lost.name == name; });
  if (!isKnown)
    myLostAtStartup.append(LostRobot{name, toolkit->hasPassword()});
}

QStringList CorvanToolkitInitializer::getLostAtStartupNames()
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::getLostAtStartupNames()");
  QStringList names;
  for (const LostRobot &lost : std::as_const(myLostAtStartup))
    names << lost.name;
  return names;
}

// --- Start-up ---

bool CorvanToolkitInitializer::startup(QWidget *splash, OvQRobotServerUserPrefs *prefs)
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::startup()");
  setStatusDisplay(splash);
  mySplashPtr = splash;
  if (!OVQ_ASSERT(mySplashPtr))
  {
    setStatusDisplay(nullptr);
    return false;
  }
  if (!OVQ_ASSERT(splashLogin() != NULL))
  {
    setStatusDisplay(nullptr);
    mySplashPtr = nullptr;
    return false;
  }

  if (prefs != nullptr)
  {
    myNormalTimeout = prefs->getNormalConnTimeout();
    myLongTimeout = prefs->getLongConnTimeout();
    myIsDelaySubRobotChanges = prefs->isDelaySubRobotChanges();
  }

  connect(OvQEnv::getIt(), &OvQEnv::robotConnectionChanged, this,
          &CorvanToolkitInitializer::handleRobotConnectionChanged, Qt::UniqueConnection);

  myIsStartupRunning = true;
  while (!mySplashPtr.isNull())
  {
    CorvanHasStartupLogin *login = splashLogin();
    const OvQUserInfo user = login != nullptr ? login->getUserInfo() : OvQUserInfo();
    shutdownQueuedStarted();
    myServerQueue.clear();
    myIsAnyRobotInitialized = false;
    OvQHasRobotServerInfo *servers = splashServers();
    queueServers(servers, nullptr);
    if (connectToRobots(user, servers, nullptr))
      break;
  }

  myToolkitList.removeAll(QPointer<OvQRobotToolkit>());
  const bool isClosed = isSplashClosed();
  myIsStartupRunning = false;
  if (isClosed)
  {
    // Quit: nothing of the pass stays, whatever was on its way in.
    shutdownPass();
  }
  const bool isFailed = isClosed || myToolkitList.isEmpty() ||
                        (myToolkitList.size() == 1 && !myToolkitList.front()->isConnected());
  if (isFailed)
  {
    myStartupRobotId = 0;
    return false;
  }

  myStartupRobotId = OvQEnv::getIt()->getNextRobotId();
  OvQRobotUnionStartupToolkit *startupToolkit = new OvQRobotUnionStartupToolkit(myStartupRobotId);
  for (const QPointer<OvQRobotToolkit> &tempToolkit : QList<QPointer<OvQRobotToolkit>>(myToolkitList))
  {
    if (!OVQ_ASSERT(tempToolkit != NULL))
      continue;
    addToStartupToolkit(tempToolkit.data(), startupToolkit);
  }
  myStartupToolkitPtr = startupToolkit;
  primeStartupToolkit(startupToolkit);
  startupToolkit->setInit(true);
  OvQRobotToolkit::setIt(startupToolkit);
  myIsTempStartupToolkit = true;
  connect(startupToolkit, &OvQRobotToolkit::aboutToShutdown, this,
          &CorvanToolkitInitializer::handleStartupToolkitShutdown, Qt::UniqueConnection);
  return true;
}

void CorvanToolkitInitializer::primeStartupToolkit(OvQRobotUnionStartupToolkit *startupToolkit)
{
  // The start-up toolkit keeps the answers it gave before it was
  // initialized and answers every other question with "no": unasked, the
  // windows built for it would show nothing of its robots, and every robot
  // joining later would look new.
  if (startupToolkit == nullptr)
    return;
  if (OvQClientDataTypes *types = OvQClientDataTypes::getIt())
  {
    for (const QString &type : types->getDataTypeList())
      startupToolkit->dataExists(type);
  }
  startupToolkit->getAuxDataNames();
  startupToolkit->hasAuxTextData();
  startupToolkit->getConfigData();
  startupToolkit->getServerConfigData();
  if (OvQRobotData *robotData = startupToolkit->getRobotData())
  {
    robotData->hasTemperature();
    robotData->hasLatVelocity();
  }
  if (OvQRobotStatusData *statusData = startupToolkit->getRobotStatusData())
  {
    for (int type = 0; type < OvQRobotStatusData::STATUS_TYPE_COUNT; ++type)
      statusData->isStatusAvailable(type);
  }
  if (OvQAudioData *audio = startupToolkit->getAudioData())
  {
    audio->canListen();
    audio->canTalk();
    audio->canSetVolume();
    audio->canSetRecordLevel();
    audio->hasLocalMixer();
    audio->hasAuxSounds();
    audio->isLocalAudioOpen();
    audio->hasMicrophoneButton();
  }
  if (OvQCameraCollectionData *cameras = startupToolkit->getCameraCollectionData())
  {
    for (const QString &camera : cameras->getCameraNames())
    {
      for (const QString &command : cameras->getCommands(camera))
        cameras->hasCommand(camera, command);
    }
  }
}

bool CorvanToolkitInitializer::isUnderCentralServer(OvQRobotToolkit *toolkit, int centralRobotId)
{
  return toolkit != nullptr && centralRobotId != 0 && toolkit->parentRobotId() == centralRobotId;
}

void CorvanToolkitInitializer::addToStartupToolkit(OvQRobotToolkit *toolkit,
                                                   OvQRobotUnionStartupToolkit *startupToolkit)
{
  if (!OVQ_ASSERT((toolkit != NULL) && (startupToolkit != NULL)))
    return;
  if (!toolkit->isInitialized())
  {
    disconnect(toolkit, &OvQRobotToolkit::initialized, this,
               qOverload<>(&CorvanToolkitInitializer::handleToolkitInitialized));
    connect(toolkit, &OvQRobotToolkit::initialized, this,
            qOverload<>(&CorvanToolkitInitializer::handleToolkitInitialized));
    return;
  }
  // One that initialized without a connection failed: it stands for no
  // robot.
  if (!toolkit->isConnected() || toolkit->isShuttingDown())
  {
    qDebug("CorvanToolkitInitializer::addToStartupToolkit() leaving out %s, which is not connected",
           nameOf(toolkit).constData());
    return;
  }
  startupToolkit->addRobot(toolkit->robotId());
  if (!toolkit->isCentralServer())
    return;
  OvQSubRobotListData *list = toolkit->getSubRobotListData();
  if (list == nullptr)
    return;
  for (int subRobotId : list->robotIds())
  {
    OvQRobotToolkit *subToolkit = OvQEnv::getIt()->getToolkit(subRobotId);
    // Only the robots reached through this central server are its own.
    if (subRobotId != OvQ::NULL_ROBOT_ID && isUnderCentralServer(subToolkit, toolkit->robotId()))
      addToStartupToolkit(subToolkit, startupToolkit);
  }
}

bool CorvanToolkitInitializer::connectToRobots(const OvQUserInfo &user,
                                               OvQHasRobotServerInfo *serverInfoList,
                                               OvQRobotToolkit *parent)
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::connectToRobots()");
  OvQUserInfo passUser = user;
  QPointer<OvQRobotToolkit> parentPtr(parent);
  const bool hasParent = parent != nullptr;

  if (!mySplashPtr.isNull() || myIsStartupRunning)
  {
    while (!mySplashPtr.isNull())
    {
      CorvanHasStartupLogin *login = splashLogin();
      if (login == nullptr || login->isClosed() || login->isConnectClicked())
        break;
      waitForEvents(WAIT_WAKE_MS);
    }
    // The robots of an earlier pass that are still letting go are gone
    // before the next pass names their servers again, or before start-up
    // ends.
    if (!hasParent)
      finishQueuedShutdowns();
    if (mySplashPtr.isNull() || isSplashClosed() || splashLogin() == nullptr)
    {
      shutdownPass();
      return true;
    }
    if (!hasParent)
    {
      passUser = splashLogin()->getUserInfo();
      shutdownQueuedStarted();
      myServerQueue.clear();
      queueServers(splashServers(), nullptr);
      myIsAnyRobotInitialized = false;
    }
  }

  if (!OVQ_ASSERT(serverInfoList != NULL))
    return true;

  if (myServerQueue.size() > 1)
    OvQEnv::getIt()->setMultiRobot(true);

  if (!hasParent && isWaitForToolkitInit())
    startQueuedServers(passUser);
  QElapsedTimer slice;
  slice.start();

  while (!myServerQueue.isEmpty())
  {
    // Closed while an earlier robot was waited for, or while the robots of
    // a central server were: the rest of the queue goes with the pass.
    if (isSplashClosed())
    {
      shutdownPass();
      return true;
    }
    // Escape ends the pass whatever it was waiting for: no robot of it
    // stays, however far it got.
    if (isPassCancelled())
      break;
    myWaitTimeout = (myServerQueue.size() == 1 && !myIsAnyRobotInitialized) ? -1 : myNormalTimeout;
    const QueuedServer entry = myServerQueue.takeFirst();
    const QByteArray serverText(entry.server.serverText());

    int robotId = 0;
    if (entry.startedId != 0)
    {
      // Started with the pass's others; only its outcome is left.
      if (!entry.started.isNull())
        robotId = finishConnect(entry.started, entry.startedId, nullptr);
      // Shown again over the robot's own text, at most every interval.
      showProgress(myServerQueue.isEmpty() ? PROGRESS_NOW : PROGRESS_IF_DUE);
      // Robots that are in already are taken one after another without a
      // wait: the splash still gets its events every slice.
      if (slice.elapsed() >= START_SLICE_MS)
      {
        yieldToEvents();
        slice.start();
      }
    }
    else
    {
      OvQRobotToolkit *entryParent = nullptr;
      if (entry.hasParent)
      {
        entryParent = entry.parent.data();
        // A robot announced by a central server is reached only through it.
        if (entryParent == nullptr || entryParent->isShuttingDown())
        {
          qDebug("CorvanToolkitInitializer::connectToRobots() dropping %s: its central server is gone",
                 serverText.constData());
          continue;
        }
      }

      const int existingId = OvQEnv::getIt()->getRobotIdByName(QString::fromLatin1(serverText));
      OvQRobotToolkit *existing = existingId != 0 ? OvQEnv::getIt()->getToolkit(existingId) : nullptr;
      if (existing != nullptr && existing->isConnected())
      {
        qDebug("CorvanToolkitInitializer::connectToRobots() skipping robot %s because conn already "
               "established (id = %i)",
               serverText.constData(), existingId);
        continue;
      }
      robotId = connectToRobot(passUser, entry.server, entryParent, false);
    }

    if (robotId == 0)
    {
      qDebug("CorvanToolkitInitializer::connectToRobots() error connecting to %s",
             serverText.constData());
      continue;
    }
    OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
    if (!myIsAnyRobotInitialized && toolkit != nullptr)
      myIsAnyRobotInitialized = toolkit->isInitialized();
    // A cancel while a central server's robots were connected ends the pass
    // as one during any other wait.
    if (myServerQueue.isEmpty() && !isPassCancelled())
    {
      qDebug("CorvanToolkitInitializer::connectToRobots() last robot connected");
      if (hasParent)
        return true;
      // Escape while a failure stays on the splash still cancels the pass.
      holdFailure();
      if (!isPassCancelled())
        return true;
    }
  }

  if (isPassCancelled())
  {
    // The robots still queued go at once, as those already let go did.
    for (const QueuedServer &entry : std::as_const(myServerQueue))
    {
      if (!entry.started.isNull())
        discardFailedToolkit(entry.started.data(), false);
    }
    myServerQueue.clear();
    // A central server's pass ends here; the pass it belongs to fails.
    if (hasParent)
      return false;
  }
  if (hasParent)
    return true;
  // The last server in the list failed or was skipped: the pass stands on
  // the robots it connected, as it does when an earlier one failed.
  if (!isPassCancelled() && hasConnectedRobot())
  {
    qDebug("CorvanToolkitInitializer::connectToRobots() pass ended with robots connected");
    holdFailure();
    if (!isPassCancelled())
      return true;
  }
  // The splash stays and waits for Connect: its robots let go while it
  // answers, and the next pass waits for them to be gone.
  shutdownAllLater();
  if (!myStatusWidgetPtr.isNull() && myStatusDisplay != nullptr)
    myStatusDisplay->reset();
  return false;
}

bool CorvanToolkitInitializer::hasConnectedRobot()
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::hasConnectedRobot()");
  return std::any_of(myToolkitList.begin(), myToolkitList.end(), [](const QPointer<OvQRobotToolkit> &toolkit) {
    return !toolkit.isNull() && toolkit->isConnected() && !toolkit->isShuttingDown();
  });
}

int CorvanToolkitInitializer::connectToRobot(const OvQUserInfo &user, const OvQRobotServerInfo &server)
{
  {
    InitializerLocker locker(this, "CorvanToolkitInitializer::connectToRobot()");
    myToolkitList.clear();
  }
  return connectToRobot(user, server, nullptr, false);
}

int CorvanToolkitInitializer::connectToRobot(const OvQUserInfo &user, const OvQRobotServerInfo &server,
                                             OvQRobotToolkit *parent, bool isReconnect)
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::connectToRobot()");
  const QString serverText = QString::fromLatin1(server.serverText());
  QPointer<OvQRobotToolkit> parentPtr(parent);

  const int existingId = OvQEnv::getIt()->getRobotIdByName(serverText);
  OvQRobotToolkit *existing = existingId != 0 ? OvQEnv::getIt()->getToolkit(existingId) : nullptr;
  if (existing != nullptr)
  {
    // A central server's robot may only take the place of one reached
    // through that same central server.
    if (parent != nullptr && !isUnderCentralServer(existing, parent->robotId()))
    {
      qDebug("CorvanToolkitInitializer::connectToRobot() not replacing %s (id = %i): it is not "
             "reached through central server %s",
             serverText.toLatin1().constData(), existingId, nameOf(parent).constData());
      return 0;
    }
    qDebug("CorvanToolkitInitializer::connectToRobot() replacing %s", serverText.toLatin1().constData());
    shutdownToolkit(existing);
  }
  if (parent != nullptr && parentPtr.isNull())
    return 0;

  QPointer<OvQRobotToolkit> toolkit;
  const int robotId = startToolkit(user, server, parent, isReconnect, &toolkit);
  if (robotId == 0)
    return 0;
  return finishConnect(toolkit, robotId, parent);
}

int CorvanToolkitInitializer::startToolkit(const OvQUserInfo &user, const OvQRobotServerInfo &server,
                                           OvQRobotToolkit *parent, bool isReconnect,
                                           QPointer<OvQRobotToolkit> *toolkitOut)
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::startToolkit()");
  const int robotId = OvQEnv::getIt()->getNextRobotId();
  if (OvUtil::isStrEmpty(server.serverHostName()))
  {
    qDebug("CorvanToolkitInitializer::connectToRobot() no server specified");
    return 0;
  }

  OvQRobotToolkit *created = createToolkit(robotId, user, server, parent);
  if (created == nullptr)
    return 0;
  QPointer<OvQRobotToolkit> toolkit(created);

  OvQRobotToolkit::setIt(created);
  connect(created, &OvQRobotToolkit::downloadingMapData, this,
          &CorvanToolkitInitializer::handleDownloadingMapData, Qt::UniqueConnection);
  connect(created, &OvQRobotToolkit::downloadMapDataComplete, this,
          &CorvanToolkitInitializer::handleDownloadMapDataComplete, Qt::UniqueConnection);
  connectStatusWidget(created);

  if (!ourMicrophoneSwitchPort.isEmpty())
  {
    OvLog::log(OvLog::Normal,
               "Tolvane: -microphoneSwitch command line argument given, using microphone switch on "
               "port \"%s\"",
               ourMicrophoneSwitchPort.toLatin1().constData());
    OvQClientRobotToolkit *client = qobject_cast<OvQClientRobotToolkit *>(created);
    if (client != nullptr)
      client->setMicrophoneSwitchPort(ourMicrophoneSwitchPort);
  }

  if (isReconnect)
    created->setConnectionTimeout(RECONNECT_CONNECTION_TIMEOUT_MS);
  // A sub-robot's start may ask the operator, running an event loop.
  created->init();
  *toolkitOut = toolkit;
  return toolkit.isNull() ? 0 : robotId;
}

void CorvanToolkitInitializer::startQueuedServers(const OvQUserInfo &user)
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::startQueuedServers()");
  myPassStarted.clear();
  myShownProgress = -1;
  myProgressClock.invalidate();
  myFailureClock.invalidate();
  myFailureText.clear();
  myShownLosses.clear();
  myLostAtStartup.clear();
  // A server already known to the environment, or named twice, is left to
  // its turn: connecting it then replaces or skips a robot as it always did.
  QSet<QString> taken;
  QElapsedTimer slice;
  slice.start();
  QElapsedTimer clock;
  clock.start();
  // The robots started and not yet initialized, with their start times.
  QList<QPair<QPointer<OvQRobotToolkit>, qint64>> connecting;
  int i = 0;
  bool isStopped = false;
  for (; i < myServerQueue.size(); ++i)
  {
    const QString serverText = QString::fromLatin1(myServerQueue[i].server.serverText());
    if (myServerQueue[i].hasParent || myServerQueue[i].startedId != 0 || taken.contains(serverText))
      continue;
    taken.insert(serverText);
    if (OvQEnv::getIt()->getRobotIdByName(serverText) != 0)
      continue;
    // Events handled meanwhile may have changed the queue.
    if (!waitForStartWindow(&connecting, clock))
    {
      taken.remove(serverText);
      isStopped = true;
      break;
    }
    if (i >= myServerQueue.size())
      break;
    QPointer<OvQRobotToolkit> toolkit;
    const int robotId = startToolkit(user, myServerQueue[i].server, nullptr, false, &toolkit);
    if (robotId == 0)
      continue;
    QueuedServer &entry = myServerQueue[i];
    entry.started = toolkit;
    entry.startedId = robotId;
    myPassStarted << toolkit;
    connecting.append(qMakePair(toolkit, clock.elapsed()));
    // The splash answers its keys and repaints while a large pass starts.
    if (slice.elapsed() >= START_SLICE_MS)
    {
      yieldToEvents();
      slice.start();
      if (mySplashPtr.isNull() || isSplashClosed() || isWaitInterrupted())
      {
        ++i;
        isStopped = true;
        break;
      }
    }
  }
  // Closed or cancelled before every robot was started: the servers that
  // would have been started are dropped, else each would be started only to
  // be shut down again, one after another.
  if (isStopped)
  {
    int index = 0;
    myServerQueue.removeIf([&](const QueuedServer &entry) {
      if (index++ < i || entry.hasParent || entry.startedId != 0)
        return false;
      const QString serverText = QString::fromLatin1(entry.server.serverText());
      if (taken.contains(serverText))
        return false;
      taken.insert(serverText);
      return OvQEnv::getIt()->getRobotIdByName(serverText) == 0;
    });
  }
  showProgress(PROGRESS_NOW);
}

bool CorvanToolkitInitializer::waitForStartWindow(QList<QPair<QPointer<OvQRobotToolkit>, qint64>> *connecting,
                                                  const QElapsedTimer &clock)
{
  while (true)
  {
    const qint64 now = clock.elapsed();
    connecting->removeIf([now](const QPair<QPointer<OvQRobotToolkit>, qint64> &each) {
      return each.first.isNull() || each.first->isInitialized() || each.first->isShuttingDown() ||
             now - each.second >= START_HOLD_MS;
    });
    if (connecting->size() < START_WINDOW)
      return true;
    // The earliest of them gives its place up at the latest then.
    waitForEvents(static_cast<int>(std::clamp<qint64>(START_HOLD_MS - (now - connecting->front().second), 1,
                                                       WAIT_WAKE_MS)));
    if (mySplashPtr.isNull() || isSplashClosed() || isWaitInterrupted())
      return false;
  }
}

QList<QPointer<OvQRobotToolkit>> CorvanToolkitInitializer::takeQueuedStarted()
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::takeQueuedStarted()");
  QList<QPointer<OvQRobotToolkit>> started;
  for (const QueuedServer &entry : std::as_const(myServerQueue))
  {
    if (entry.startedId != 0)
      started << entry.started;
  }
  myServerQueue.removeIf([](const QueuedServer &entry) { return entry.startedId != 0; });
  return started;
}

void CorvanToolkitInitializer::shutdownQueuedStarted()
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::shutdownQueuedStarted()");
  QList<QPointer<OvQRobotToolkit>> started = takeQueuedStarted();
  started.removeAll(QPointer<OvQRobotToolkit>());
  shutdownToolkits(started);
}

void CorvanToolkitInitializer::shutdownPass()
{
  shutdownQueuedStarted();
  shutdownAll();
}

int CorvanToolkitInitializer::finishConnect(QPointer<OvQRobotToolkit> toolkit, int robotId,
                                            OvQRobotToolkit *parent)
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::connectToRobot()");
  // A splash closed before this robot's turn (the window system's close
  // takes it away at once) ends the pass as a close during its wait does.
  const bool isClosed = isSplashClosed();
  if (isClosed || (isWaitForToolkitInit() && !toolkit.isNull()))
  {
    if (isClosed || !waitForToolkitInit(toolkit.data(), parent))
    {
      qDebug("CorvanToolkitInitializer::connectToRobot() splash closing, shutting down all robots");
      // The pass's robots, those still queued and this one, not in the
      // pass's list yet, go together.
      QList<QPointer<OvQRobotToolkit>> toolkits = myToolkitList;
      myToolkitList.clear();
      toolkits << takeQueuedStarted() << toolkit;
      toolkits.removeAll(QPointer<OvQRobotToolkit>());
      shutdownToolkits(toolkits);
      return 0;
    }
  }

  if (toolkit.isNull())
    return 0;
  // Escape during the wait: the robot goes, however far it got (connected
  // and waiting for its data, or initialized meanwhile), and so does the
  // pass.
  if (isPassCancelled())
  {
    discardFailedToolkit(toolkit.data(), false);
    return 0;
  }
  if (parent == nullptr)
    myToolkitList.append(toolkit);

  // A robot behind a central server that initialized and then lost its
  // connection is announced by its loss, which connects it again through
  // the central server. A robot reached directly that has no connection at
  // its turn failed, whether it was refused or lost its connection while (or
  // right after) it initialized: the pass goes on without it.
  const bool isLostAfterInit = parent != nullptr && toolkit->isInitialized() && toolkit->hasBeenConnected();
  if (!toolkit->isConnected() && isWaitForToolkitInit() && !isLostAfterInit)
  {
    const bool isRefused = toolkit->isInitialized();
    // A robot behind a central server that is still connecting has been
    // postponed; it goes on in the background.
    if (parent != nullptr && !isRefused)
      return robotId;
    // One let go already was lost before its turn, and named then; one
    // whose loss is only now seen is named now, and kept to come back:
    // lost after it came in, while it waited for its data, or while it was
    // still being let in alike.
    if (isRefused && !toolkit->isShuttingDown())
    {
      if (parent == nullptr && (toolkit->hasBeenConnected() || isLostWhileConnecting(toolkit.data())))
        reportLostAtStartup(toolkit.data());
      else
        showFailure(toolkit->getErrorMessage());
    }
    // Once the operator cancelled, every robot of the pass goes at once:
    // none waits for another's pause.
    discardFailedToolkit(toolkit.data(), !isWaitInterrupted());
    return 0;
  }

  if (!isWaitForToolkitInit())
  {
    connect(toolkit.data(), &OvQRobotToolkit::initialized, this,
            qOverload<>(&CorvanToolkitInitializer::handleToolkitInitialized), Qt::UniqueConnection);
  }
  if (toolkit->isInitialized())
  {
    if (!handleToolkitInitialized(toolkit.data()))
      return 0;
  }

  if (isWaitForToolkitInit() && !toolkit.isNull())
    disconnectStatusWidget(toolkit.data());
  return robotId;
}

bool CorvanToolkitInitializer::waitForToolkitInit(OvQRobotToolkit *toolkit, OvQRobotToolkit *parent)
{
  if (!OVQ_ASSERT(toolkit != NULL))
    return false;
  InitializerLocker locker(this, "CorvanToolkitInitializer::waitForToolkitInit()");
  if (mySplashPtr.isNull())
    return false;

  QPointer<OvQRobotToolkit> toolkitPtr(toolkit);
  QPointer<OvQRobotToolkit> parentPtr(parent);
  const bool hasParent = parent != nullptr;
  myWaitTime.start();
  myWaitRobotId = toolkit->robotId();
  bool isTimedOut = false;
  bool isCancelled = false;

  while (true)
  {
    CorvanHasStartupLogin *login = splashLogin();
    if (login == nullptr || login->isClosed())
      break;
    if (login->isCancelRequested())
    {
      isCancelled = true;
      break;
    }
    if (toolkitPtr.isNull() || toolkitPtr->isInitialized() || isTimedOut)
      break;
    // A limited wait wakes when its time is up.
    int wakeMs = WAIT_WAKE_MS;
    if (hasParent && myWaitTimeout >= 0)
      wakeMs = static_cast<int>(std::clamp<qint64>(myWaitTimeout - myWaitTime.elapsed() + 1, 1, WAIT_WAKE_MS));
    waitForEvents(wakeMs);
    showProgress(PROGRESS_IF_CHANGED);
    if (hasParent && !parentPtr.isNull())
      isTimedOut = myWaitTimeout >= 0 && myWaitTime.elapsed() > myWaitTimeout;
  }
  myWaitRobotId = 0;

  if (mySplashPtr.isNull())
  {
    qWarning("CorvanToolkitInitializer::waitForToolkitInit() null splash ");
    return false;
  }
  if (isSplashClosed())
    return false;

  if (isTimedOut && !isCancelled && !toolkitPtr.isNull() && !toolkitPtr->isInitialized())
  {
    const QString name = toolkitPtr->robotName();
    myPendingToolkits[name] = toolkitPtr;
    if (!myStatusWidgetPtr.isNull())
    {
      disconnectStatusWidget(toolkitPtr.data());
      if (myStatusDisplay != nullptr)
      {
        myStatusDisplay->handleStatusMessageChanged(tr("Postponing initialization of robot %1.").arg(name));
        processEventsFor(POSTPONE_SHOW_MS, POSTPONE_SLEEP_MS);
      }
    }
  }
  return true;
}

void CorvanToolkitInitializer::handleDownloadingMapData(int robotId)
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::handleDownloadingMapData()");
  if (robotId == myWaitRobotId && myWaitTimeout >= 0)
    myWaitTimeout = myLongTimeout;
}

void CorvanToolkitInitializer::handleDownloadMapDataComplete(int)
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::handleDownloadMapDataComplete()");
  if (myWaitTimeout == myLongTimeout)
  {
    myWaitTimeout = myNormalTimeout;
    myWaitTime.start();
  }
}

// --- Initialization ---

void CorvanToolkitInitializer::handleToolkitInitialized()
{
  qDebug("CorvanToolkitInitializer::handleToolkitInitialized() checking sender");
  OvQRobotToolkit *toolkit = dynamic_cast<OvQRobotToolkit *>(sender());
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  handleToolkitInitialized(toolkit);
}

bool CorvanToolkitInitializer::handleToolkitInitialized(OvQRobotToolkit *toolkit)
{
  if (!OVQ_ASSERT(toolkit != NULL))
    return false;
  InitializerLocker locker(this, "CorvanToolkitInitializer::handleToolkitInitialized()");
  QPointer<OvQRobotToolkit> toolkitPtr(toolkit);
  qDebug("CorvanToolkitInitializer::handleToolkitInitialized(%s)", nameOf(toolkit).constData());

  disconnect(toolkit, &OvQRobotToolkit::initialized, this,
             qOverload<>(&CorvanToolkitInitializer::handleToolkitInitialized));
  disconnect(toolkit, &OvQRobotToolkit::downloadingMapData, this,
             &CorvanToolkitInitializer::handleDownloadingMapData);
  disconnect(toolkit, &OvQRobotToolkit::downloadMapDataComplete, this,
             &CorvanToolkitInitializer::handleDownloadMapDataComplete);
  removeFromPending(toolkit);

  if (!myStatusWidgetPtr.isNull())
  {
    disconnectStatusWidget(toolkit);
    if (myStatusDisplay != nullptr && toolkit->isConnected() && !isFailureHeld())
      myStatusDisplay->handleStatusMessageChanged(tr("%1 initialization complete.").arg(toolkit->robotName()));
  }

  // Initialized without a connection: the login was refused or the robot's
  // host not confirmed. It stands for no robot. One that was connected lost
  // its connection after its initialized notice was posted: that loss is on
  // its way to be announced like any other, so the robot is handled as one
  // that initialized.
  if (!toolkit->isConnected() && !toolkit->hasBeenConnected())
  {
    qDebug("CorvanToolkitInitializer::handleToolkitInitialized(%s) not connected, shutting it down",
           nameOf(toolkit).constData());
    // A toolkit that gave up inside init() said why before anyone listened.
    if (!toolkit->getErrorMessage().isEmpty())
      showFailure(toolkit->getErrorMessage());
    discardFailedToolkit(toolkit, false);
    return false;
  }

  bool result = true;
  OvQSubRobotListData *list = toolkit->isCentralServer() ? toolkit->getSubRobotListData() : nullptr;
  if (list != nullptr)
  {
    QPointer<OvQSubRobotListData> listPtr(list);
    if (myIsDelaySubRobotChanges)
      list->holdEvents();
    connect(list, &OvQSubRobotListData::subRobotAdded, this,
            &CorvanToolkitInitializer::handleSubRobotAdded, Qt::UniqueConnection);
    connect(list, &OvQSubRobotListData::aboutToRemoveSubRobot, this,
            &CorvanToolkitInitializer::handleAboutToRemoveSubRobot, Qt::UniqueConnection);
    const OvQUserInfo user = userOf(toolkit);
    queueServers(list, toolkit);
    result = connectToRobots(user, list, toolkit);
    if (myIsDelaySubRobotChanges && !listPtr.isNull())
      listPtr->releaseEvents();
  }
  if (toolkitPtr.isNull())
    return false;

  if (!myStartupToolkitPtr.isNull() && myStartupToolkitPtr->isInitialized())
    handleToolkitInitializedAfterStartup(toolkitPtr.data());

  if (myIsStartupComplete && !toolkitPtr.isNull())
    toolkitPtr->setStartupComplete();
  return result;
}

void CorvanToolkitInitializer::discardFailedToolkit(OvQRobotToolkit *toolkit, bool isBlocking)
{
  if (toolkit == nullptr)
    return;
  myToolkitList.removeAll(QPointer<OvQRobotToolkit>(toolkit));
  myPendingToolkits.erase(toolkit->robotName());
  disconnect(toolkit, &OvQRobotToolkit::initialized, this,
             qOverload<>(&CorvanToolkitInitializer::handleToolkitInitialized));
  if (isBlocking)
  {
    shutdownToolkit(toolkit);
    return;
  }
  // Inside the toolkit's own signal: finished a second later, when the
  // environment takes it out.
  queueShutdown(toolkit);
}

void CorvanToolkitInitializer::setStartupComplete()
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::setStartupComplete()");
  setStatusDisplay(nullptr);
  mySplashPtr = nullptr;
  myIsStartupComplete = true;
  // The window replaces the splash sooner than anyone reads a sentence:
  // it keeps showing why a robot did not come in.
  if (!myFailureText.isEmpty() && !myStatusMonitorPtr.isNull())
    myStatusMonitorPtr->showHeldMessage(myFailureText, WINDOW_FAILURE_HOLD_MS);
  myFailureText.clear();
  // Robots lost while the splash was up come back as those lost later do,
  // once the window that offers them again is up; none that another path
  // connected meanwhile.
  const QList<LostRobot> lost = myLostAtStartup;
  myLostAtStartup.clear();
  if (!lost.isEmpty())
  {
    QTimer::singleShot(0, this, [lost] {
      CorvanMainWindow *window = CorvanMainWindow::findIt();
      if (window == nullptr || OvQEnv::getIt()->isShuttingDown())
        return;
      for (const LostRobot &robot : lost)
      {
        if (OvQEnv::getIt()->getRobotIdByName(robot.name) == 0)
          window->reconnectLostAtStartup(robot.name, robot.hasPassword);
      }
    });
  }
  for (const QPointer<OvQRobotToolkit> &toolkit : QList<QPointer<OvQRobotToolkit>>(myToolkitList))
  {
    if (!OVQ_ASSERT(toolkit != NULL))
      continue;
    toolkit->setStartupComplete();
    OvQSubRobotListData *list = toolkit->isCentralServer() ? toolkit->getSubRobotListData() : nullptr;
    if (list == nullptr)
      continue;
    // The ids are taken under the list's lock.
    for (int subRobotId : list->robotIds())
    {
      if (!OVQ_ASSERT(subRobotId != OvQ::NULL_ROBOT_ID))
        continue;
      OvQRobotToolkit *subToolkit = OvQEnv::getIt()->getToolkit(subRobotId);
      if (!OVQ_ASSERT(subToolkit != NULL))
        continue;
      if (isUnderCentralServer(subToolkit, toolkit->robotId()))
        subToolkit->setStartupComplete();
    }
  }
  myToolkitList.clear();
}

// --- Shutdown ---

QList<QPointer<OvQRobotToolkit>> CorvanToolkitInitializer::takeToolkitList(const char *caller)
{
  InitializerLocker locker(this, caller);
  QList<QPointer<OvQRobotToolkit>> toolkits = myToolkitList;
  myToolkitList.clear();
  return toolkits;
}

void CorvanToolkitInitializer::shutdownAll()
{
  QList<QPointer<OvQRobotToolkit>> toolkits = takeToolkitList("CorvanToolkitInitializer::shutdownAll()");
  for (const QPointer<OvQRobotToolkit> &tempToolkit : toolkits)
    OVQ_ASSERT(tempToolkit != NULL);
  toolkits.removeAll(QPointer<OvQRobotToolkit>());
  shutdownToolkits(toolkits);
}

void CorvanToolkitInitializer::shutdownAllLater()
{
  const QList<QPointer<OvQRobotToolkit>> order =
      shutdownOrder(takeToolkitList("CorvanToolkitInitializer::shutdownAllLater()"));
  for (const QPointer<OvQRobotToolkit> &toolkit : order)
  {
    if (!toolkit.isNull() && !toolkit->isShuttingDown())
      queueShutdown(toolkit.data());
  }
}

void CorvanToolkitInitializer::finishQueuedShutdowns()
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::finishQueuedShutdowns()");
  while (true)
  {
    handleShutdownToolkitTimeout();
    if (myShutdownQueue.isEmpty())
      return;
    waitForEvents(WAIT_WAKE_MS);
  }
}

QList<QPointer<OvQRobotToolkit>> CorvanToolkitInitializer::shutdownOrder(
    const QList<QPointer<OvQRobotToolkit>> &toolkits)
{
  QList<QPointer<OvQRobotToolkit>> order;
  for (const QPointer<OvQRobotToolkit> &toolkit : toolkits)
  {
    if (!toolkit.isNull())
      collectForShutdown(toolkit.data(), &order);
  }
  return order;
}

void CorvanToolkitInitializer::collectForShutdown(OvQRobotToolkit *toolkit, QList<QPointer<OvQRobotToolkit>> *order)
{
  {
    InitializerLocker locker(this, "CorvanToolkitInitializer::shutdownToolkit()");
    myToolkitList.removeAll(QPointer<OvQRobotToolkit>(toolkit));
    auto pending = myPendingToolkits.find(toolkit->robotName());
    if (pending != myPendingToolkits.end() && pending->second == toolkit)
      myPendingToolkits.erase(pending);
  }
  OvQSubRobotListData *list = toolkit->isCentralServer() ? toolkit->getSubRobotListData() : nullptr;
  if (list != nullptr)
  {
    const int centralRobotId = toolkit->robotId();
    for (int subRobotId : list->robotIds())
    {
      if (subRobotId == OvQ::NULL_ROBOT_ID)
        continue;
      OvQRobotToolkit *subToolkit = OvQEnv::getIt()->getToolkit(subRobotId);
      // A robot of the same name connected another way is not this
      // central server's to shut down.
      if (isUnderCentralServer(subToolkit, centralRobotId))
        collectForShutdown(subToolkit, order);
    }
  }
  order->append(toolkit);
}

void CorvanToolkitInitializer::shutdownToolkits(const QList<QPointer<OvQRobotToolkit>> &toolkits)
{
  if (toolkits.size() < 2)
  {
    for (const QPointer<OvQRobotToolkit> &toolkit : toolkits)
    {
      if (!toolkit.isNull())
        shutdownToolkit(toolkit.data());
    }
    return;
  }
  // Many at once: every connection is told to go, then each is finished.
  // Nothing is waited for between the two: finishing a connection that is
  // still up says its goodbye and closes it.
  const QList<QPointer<OvQRobotToolkit>> order = shutdownOrder(toolkits);
  for (const QPointer<OvQRobotToolkit> &toolkit : order)
  {
    if (!toolkit.isNull() && !toolkit->isShuttingDown())
      toolkit->startNonBlockingShutdown();
  }
  for (const QPointer<OvQRobotToolkit> &toolkit : order)
  {
    if (!toolkit.isNull())
      toolkit->finishNonBlockingShutdown();
  }
}

void CorvanToolkitInitializer::shutdownToolkit(OvQRobotToolkit *toolkit)
{
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  // Its robots behind it first, then the toolkit itself, each blocking.
  QList<QPointer<OvQRobotToolkit>> order;
  collectForShutdown(toolkit, &order);
  for (const QPointer<OvQRobotToolkit> &each : order)
  {
    if (!each.isNull())
      each->shutdown();
  }
}

void CorvanToolkitInitializer::removeFromPending(OvQRobotToolkit *toolkit)
{
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  InitializerLocker locker(this, "CorvanToolkitInitializer::removeFromPending()");
  auto found = myPendingToolkits.find(toolkit->robotName());
  if (found == myPendingToolkits.end())
    return;
  qDebug("CorvanToolkitInitializer::handleToolkitInitialized() %s is no longer pending",
         nameOf(toolkit).constData());
  myPendingToolkits.erase(found);
}
