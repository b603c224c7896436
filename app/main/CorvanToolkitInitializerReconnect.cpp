// The toolkit initializer after a robot's first connection: connections lost
// during start-up, the robots a central server adds and withdraws, the
// reconnection queue, the deferred end of shutdowns, and the check whether
// a robot that joins later offers what the windows built at start-up lack.

#include "CorvanToolkitInitializer.h"

#include "CorvanMainWindow.h"
#include "CorvanShowsToolkitInitStatus.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQAudioData.h"
#include "OvQCameraCollectionData.h"
#include "OvQClientDataTypes.h"
#include "OvQClientRobotToolkit.h"
#include "OvQConfigData.h"
#include "OvQEnv.h"
#include "OvQRobotCommander.h"
#include "OvQRobotData.h"
#include "OvQRobotToolkit.h"
#include "OvQRobotUnionStartupToolkit.h"
#include "OvQSubRobotListData.h"

#include <QSet>
#include <QTimer>

namespace {
// Characters outside Latin-1 are lost in the conversion. The result owns its bytes, so
// latin1(x).constData() is good only until the end of the statement that calls it;
// hasExtraFeatures() therefore keeps the array in a local.
QByteArray latin1(const QString &text)
{
  return text.toLatin1();
}

// Two entries count as the same robot when port and host name match exactly, case included. The
// robot's name is left out on purpose of the comparison: a host and port that now carry another
// name still match here.
bool isSameHost(const OvQRobotServerInfo &first, const OvQRobotServerInfo &second)
{
  return first.serverPort() == second.serverPort() &&
         qstrcmp(first.serverHostName(), second.serverHostName()) == 0;
}

/// The sub-robot list of a central server's toolkit; null for any other.
OvQSubRobotListData *subRobotListOf(OvQRobotToolkit *toolkit)
{
  // The null check comes first, so callers may pass the content of a guarded pointer whose toolkit
  // has already been deleted.
  if (toolkit == nullptr || !toolkit->isCentralServer())
    return nullptr;
  return toolkit->getSubRobotListData();
}

/// Whether more than a whole second lies between the two times, either way.
bool isSecondApart(const QDateTime &first, const QDateTime &second)
{
  // The sign is dropped, so a system clock set back by a second or more also counts as time
  // passed, and a waiting entry does not hang until the clock catches up. 999 ms is not enough,
  // 1000 ms is.
  return qAbs(first.msecsTo(second)) >= 1000;
}

/// Starts the single-shot timer unless it runs.
void startSingleShot(QTimer *timer, int msecs)
{
  // A running timer is left alone rather than restarted; otherwise a steady flow of new entries
  // would keep postponing the timeout for those already waiting.
  if (timer == nullptr || timer->isActive())
    return;
  timer->setSingleShot(true);
  timer->start(msecs);
}
}

// --- Connections lost during start-up ---

void CorvanToolkitInitializer::handleRobotConnectionChanged(int robotId, bool isConnected)
{
  const char *prefix = OvQ::getRobotLogPrefix(robotId);
  qDebug("%sCorvanToolkitInitializer::handleRobotConnectionChanged(%i) isConnected = %i", prefix,
         robotId, isConnected ? 1 : 0);
  // The toolkit is looked up by id instead of being taken from the sender, since it may be gone by
  // the time the change is reported. Everything below relies on it being non-null.
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
  if (toolkit == nullptr || robotId == OvQ::NULL_ROBOT_ID)
  {
    qDebug("%sCorvanToolkitInitializer::handleRobotConnectionChanged(%i) toolkit no longer defined",
           prefix, robotId);
    return;
  }
  InitializerLocker locker(this, "CorvanToolkitInitializer::handleRobotConnectionChanged()");
  // The start-up toolkit connects nothing.
  if (toolkit == myStartupToolkitPtr.data())
    return;

  if (isConnected)
  {
    // While the splash exists, a new connection needs no handling here. Afterwards this handler is
    // what hooks the toolkit up to handleToolkitInitialized().
    if (!mySplashPtr.isNull())
      return;
    // A robot may report its connection more than once; the unique connection keeps
    // handleToolkitInitialized() from running several times for one signal.
    connect(toolkit, &OvQRobotToolkit::initialized, this,
            qOverload<>(&CorvanToolkitInitializer::handleToolkitInitialized), Qt::UniqueConnection);
    // The signal may have been emitted before the connect above, in which case it will not reach
    // this object, so the state is checked too. Connecting first and checking second leaves no gap
    // between the two.
    if (toolkit->isInitialized())
      handleToolkitInitialized(toolkit);
    return;
  }

  // After start-up the main window looks after lost connections; a
  // toolkit being shut down has not lost its connection, it is letting go.
  if (mySplashPtr.isNull() || toolkit->isShuttingDown())
    return;

  // A lost robot is queued again only if its parent is a client toolkit with a sub-robot list,
  // that list still names the robot, and sub-robot changes are not being delayed. In all other
  // cases the toolkit is just shut down.
  bool isReconnect = false;
  OvQRobotServerInfo server;
  if (OvQClientRobotToolkit *client = qobject_cast<OvQClientRobotToolkit *>(toolkit))
    server = client->getServerInfo();
  QPointer<OvQRobotToolkit> parent;
  const int parentRobotId = toolkit->parentRobotId();
  OvQRobotToolkit *parentToolkit =
      parentRobotId != 0 ? OvQEnv::getIt()->getToolkit(parentRobotId) : nullptr;
  OvQSubRobotListData *list =
      qobject_cast<OvQClientRobotToolkit *>(parentToolkit) != nullptr ? subRobotListOf(parentToolkit)
                                                                      : nullptr;
  if (list != nullptr)
  {
    qDebug("%sCorvanToolkitInitializer::handleRobotConnectionChanged() checking whether subrobot "
           "still defined",
           prefix);
    // The list stays locked from findIndex() to getRobotServerInfo(), because the index means
    // nothing once the list has changed in between.
    list->lock("CorvanToolkitInitializer::handleRobotConnectionChanged()");
    const int index = list->findIndex(toolkit->robotName());
    if (index >= 0)
    {
      isReconnect = !myIsDelaySubRobotChanges;
      // The list's own entry replaces the address taken from the toolkit, so the queue gets the
      // address the central server gives now.
      server = list->getRobotServerInfo(index);
      parent = parentToolkit;
    }
    list->unlock("CorvanToolkitInitializer::handleRobotConnectionChanged()");
    qDebug("%sCorvanToolkitInitializer::handleRobotConnectionChanged() isReconnect = %i", prefix,
           isReconnect ? 1 : 0);
  }

  QPointer<OvQRobotToolkit> toolkitPtr(toolkit);
  // A robot reached directly has nobody to bring it back during start-up:
  // the operator is told, as for a refused login.
  if (parentRobotId == 0)
    reportLostAtStartup(toolkit);
  // The toolkit leaves the list and the pending robots before it is shut down, so that nothing
  // triggered by the shutdown finds it there. Server and parent were copied to locals above,
  // because the toolkit may not be used after shutdownToolkit().
  myToolkitList.removeAll(toolkitPtr);
  removeFromPending(toolkit);
  shutdownToolkit(toolkit);

  if (isReconnect)
  {
    qDebug("%sCorvanToolkitInitializer::handleRobotConnectionChanged() during startup, pushing to "
           "server queue",
           prefix);
    // hasParent is kept beside the guarded parent pointer: if the parent is deleted while the
    // entry waits, the pointer turns null, but the entry can still be told from a robot that is
    // reached directly.
    QueuedServer entry;
    entry.server = server;
    entry.parent = parent;
    entry.hasParent = true;
    myServerQueue.append(entry);
  }
}

// --- Reconnection queue ---

void CorvanToolkitInitializer::reconnectToRobot(const OvQUserInfo &user, const OvQRobotServerInfo &server,
                                                OvQRobotToolkit *parent)
{
  // Queues one robot of a central server for repeated attempts by handleReconnectTimeout(). Any
  // older entry for the same host and port is dropped first, so the queue holds at most one for
  // each, with the latest user and parent.
  InitializerLocker locker(this, "CorvanToolkitInitializer::reconnectToRobot()");
  removeFromReconnect(server);
  ReconnectEntry entry;
  entry.user = user;
  entry.server = server;
  entry.parent = parent;
  // The time of queuing counts as an attempt, so the first real one is made only when at least a
  // second has passed.
  entry.lastAttempt = QDateTime::currentDateTime();
  // The serial identifies the entry while positions in the queue shift. A robot queued anew gets a
  // new serial, so a visit already under way does not mistake it for the old entry.
  entry.serial = myNextReconnectSerial++;
  myReconnectQueue.append(entry);
  if (myReconnectTimer == nullptr)
  {
    // The timer is created on first use and belongs to this object as its parent, which also
    // deletes it. Later calls reuse it, so the timeout is connected once.
    myReconnectTimer = new QTimer(this);
    if (!OVQ_ASSERT(myReconnectTimer != NULL))
      return;
    connect(myReconnectTimer, &QTimer::timeout, this, &CorvanToolkitInitializer::handleReconnectTimeout);
  }
  startSingleShot(myReconnectTimer, RECONNECT_INTERVAL_MS);
}

void CorvanToolkitInitializer::removeFromReconnect(const OvQRobotServerInfo &server)
{
  // reconnectToRobot() calls this with the lock already held, so the lock has to admit the same
  // thread a second time.
  InitializerLocker locker(this, "CorvanToolkitInitializer::removeFromReconnect()");
  for (int i = 0; i < myReconnectQueue.size(); ++i)
  {
    if (isSameHost(myReconnectQueue[i].server, server))
    {
      // Stopping at the first match is enough, as reconnectToRobot() keeps one entry for each host
      // and port. Going on would also need the index corrected after the removal.
      myReconnectQueue.removeAt(i);
      return;
    }
  }
}

QStringList CorvanToolkitInitializer::getReconnectNames()
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::getReconnectNames()");
  QStringList names;
  for (const ReconnectEntry &entry : myReconnectQueue)
    names << QString::fromLatin1(entry.server.serverText());
  return names;
}

// One visit to the queue. After each removal or attempt the scan starts again from the front, and
// it ends because each restart has either removed an entry or marked one as visited. With serials
// 4 and 5 both due and 4 failing, the second scan skips 4 and tries 5, and the third finds nothing
// left to do.
void CorvanToolkitInitializer::handleReconnectTimeout()
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::handleReconnectTimeout()");
  const QDateTime now = QDateTime::currentDateTime();
  // Entries tried or found waiting in this visit; connecting may run events
  // that change the queue, so each entry is found again by its serial.
  QSet<quint64> visited;
  bool isRestart = true;
  while (isRestart)
  {
    isRestart = false;
    for (int i = 0; i < myReconnectQueue.size(); ++i)
    {
      // A copy, not a reference: the queue may change during connectToRobot() below, and a
      // reference into it would then dangle.
      const ReconnectEntry entry = myReconnectQueue[i];
      if (visited.contains(entry.serial))
        continue;
      const QByteArray name(entry.server.serverText());
      OvQRobotToolkit *parent = entry.parent.data();
      OvQSubRobotListData *list = subRobotListOf(parent);
      // The list is missing when the parent has been deleted or is no central server. Without it
      // the robot cannot be reached, so the entry is given up.
      if (list == nullptr)
      {
        myReconnectQueue.removeAt(i);
        isRestart = true;
        break;
      }

      list->lock("CorvanToolkitInitializer::handleReconnectTimeout()");
      // The search goes by host and port, and the name is compared afterwards. That tells a
      // withdrawn robot (no index) from an address that now belongs to another robot: if the entry
      // was queued for one name and the list shows a different one there, reconnecting would reach
      // the wrong robot.
      const int index = list->findIndex(QString::fromLatin1(entry.server.serverHostName()),
                                        entry.server.serverPort());
      const QByteArray listedName =
          index >= 0 ? QByteArray(list->getRobotServerInfo(index).serverText()) : QByteArray();
      list->unlock("CorvanToolkitInitializer::handleReconnectTimeout()");
      if (index < 0)
      {
        qDebug("CorvanToolkitInitializer::handleReconnectTimeout() discontinuing reconnect to %s; "
               "%s:%i no longer defined",
               name.constData(), entry.server.serverHostName(), entry.server.serverPort());
        myReconnectQueue.removeAt(i);
        isRestart = true;
        break;
      }
      if (listedName != name)
      {
        qDebug("CorvanToolkitInitializer::handleReconnectTimeout() discontinuing reconnect to %s; "
               "%s:%i has been assigned to %s",
               name.constData(), entry.server.serverHostName(), entry.server.serverPort(),
               listedName.constData());
        myReconnectQueue.removeAt(i);
        isRestart = true;
        break;
      }

      // Marked before the age check, so an entry that is not yet due is also passed over by later
      // scans of this visit. It stays queued and is looked at again at the next timeout.
      visited.insert(entry.serial);
      if (!isSecondApart(entry.lastAttempt, now))
        continue;

      // Through the central server: the sub-robot toolkit's host rule
      // applies to every attempt.
      const int robotId = connectToRobot(entry.user, entry.server, parent, true);
      // The index i may be stale after connecting, so the entry is searched by serial. If it is
      // gone, for instance because the robot was withdrawn or queued anew meanwhile, there is
      // nothing to update.
      int current = -1;
      for (int j = 0; j < myReconnectQueue.size(); ++j)
      {
        if (myReconnectQueue[j].serial == entry.serial)
        {
          current = j;
          break;
        }
      }
      if (current >= 0)
      {
        // An id other than 0 means the attempt got a toolkit, and the entry has done its work.
        // After a failure the time is renewed from the clock, not from now, since connecting
        // itself may have taken a while.
        if (robotId != 0)
          myReconnectQueue.removeAt(current);
        else
          myReconnectQueue[current].lastAttempt = QDateTime::currentDateTime();
      }
      isRestart = true;
      break;
    }
  }
  // The timer is single-shot and has to be started again while entries remain. With an empty queue
  // it rests until reconnectToRobot() starts it.
  if (!myReconnectQueue.isEmpty())
    startSingleShot(myReconnectTimer, RECONNECT_INTERVAL_MS);
}

// --- A central server's list ---

void CorvanToolkitInitializer::handleSubRobotAdded(const QString &hostText, const QString &name)
{
  const OvQRobotServerInfo server(OvQRobotServerInfo::parseHost(hostText),
                                  OvQRobotServerInfo::parsePort(hostText), name);
  const int existingId = OvQEnv::getIt()->getRobotIdByName(QString::fromLatin1(server.serverText()));
  // sender() is set only while this runs as a slot of the list's signal. Called directly, the list
  // is null, no parent is found and the robot is refused below.
  OvQSubRobotListData *list = qobject_cast<OvQSubRobotListData *>(sender());

  InitializerLocker locker(this, "CorvanToolkitInitializer::handleSubRobotAdded()");
  OvQRobotToolkit *parent = nullptr;
  if (list != nullptr)
    parent = qobject_cast<OvQClientRobotToolkit *>(OvQEnv::getIt()->getToolkit(list->robotId()));
  if (parent == nullptr)
  {
    // Its robots are reached only through the central server.
    qWarning("CorvanToolkitInitializer::handleSubRobotAdded(%s) could not find parent toolkit",
             latin1(name).constData());
    return;
  }
  // The robot is connected with the login of its central server; the signal brings no user of its
  // own.
  const OvQUserInfo user = qobject_cast<OvQClientRobotToolkit *>(parent)->userInfo();
  QPointer<OvQRobotToolkit> parentPtr(parent);

  if (!mySplashPtr.isNull())
  {
    qDebug("CorvanToolkitInitializer::handleSubRobotAdded(%s) robot added during startup",
           latin1(name).constData());
    OvQRobotToolkit *existing = existingId != 0 ? OvQEnv::getIt()->getToolkit(existingId) : nullptr;
    if (existing != nullptr)
    {
      // A robot of the same name that is reached some other way keeps its toolkit, and the one the
      // central server announces is ignored. Only a toolkit under this same central server is
      // replaced.
      if (!isUnderCentralServer(existing, parent->robotId()))
      {
        qDebug("CorvanToolkitInitializer::handleSubRobotAdded(%s) robot id = %i is not reached "
               "through central server %s, ignoring the robot",
               latin1(name).constData(), existingId, latin1(parent->robotName()).constData());
        return;
      }
      qDebug("CorvanToolkitInitializer::handleSubRobotAdded() robot %s replacing previous id = %i "
             "isConnected = %i",
             latin1(name).constData(), existingId, existing->isConnected() ? 1 : 0);
      // The shutdown runs without the initializer's lock, so the state may change meanwhile. What
      // is used afterwards is the local server and the guarded parentPtr, not the raw parent. The
      // lock must be taken again, as the locker gives it back at the end of the method.
      unlock("CorvanToolkitInitializer::handleSubRobotAdded()");
      shutdownToolkit(existing);
      lock("CorvanToolkitInitializer::handleSubRobotAdded()");
    }
    QueuedServer entry;
    entry.server = server;
    entry.parent = parentPtr;
    entry.hasParent = true;
    myServerQueue.append(entry);
    return;
  }

  // A reconnect still waiting for this address is dropped before connecting; otherwise the timer
  // could start a second connection to the same robot.
  removeFromReconnect(server);
  if (connectToRobot(user, server, parent, false) == 0)
    qDebug("CorvanToolkitInitializer::handleSubRobotAdded(%s) error connecting to robot",
           latin1(name).constData());
}

// During start-up the robot is taken out of the server queue by host and port. Later it is looked
// up by name, and only a toolkit that is neither connected nor initialized is ended; a working
// connection survives the withdrawal from the list.
void CorvanToolkitInitializer::handleAboutToRemoveSubRobot(const QString &hostText, const QString &name)
{
  OvQSubRobotListData *list = qobject_cast<OvQSubRobotListData *>(sender());
  InitializerLocker locker(this, "CorvanToolkitInitializer::handleAboutToRemoveSubRobot()");
  const OvQRobotServerInfo server(OvQRobotServerInfo::parseHost(hostText),
                                  OvQRobotServerInfo::parsePort(hostText), name);

  if (!mySplashPtr.isNull())
  {
    qDebug("CorvanToolkitInitializer::handleAboutToRemoveSubRobot(%s) robot removed during startup",
           latin1(name).constData());
    for (int i = 0; i < myServerQueue.size(); ++i)
    {
      if (isSameHost(myServerQueue[i].server, server))
      {
        qDebug("CorvanToolkitInitializer::handleAboutToRemoveSubRobot(%s) removing robot from queue",
               latin1(name).constData());
        const QPointer<OvQRobotToolkit> started = myServerQueue.takeAt(i).started;
        // One already connecting with the pass's others goes with its entry.
        if (!started.isNull())
          shutdownToolkit(started.data());
        break;
      }
    }
    if (myServerQueue.size() == 1 && !myIsAnyRobotInitialized)
      myWaitTimeout = -1;
  }
  else
  {
    const int robotId = OvQEnv::getIt()->getRobotIdByName(name);
    OvQRobotToolkit *toolkit = robotId != 0 ? OvQEnv::getIt()->getToolkit(robotId) : nullptr;
    // Only a robot reached through the central server that withdrew it.
    const bool isOwn = toolkit != nullptr &&
                       (list == nullptr || isUnderCentralServer(toolkit, list->robotId()));
    if (!isOwn || toolkit->isConnected() || toolkit->isInitialized())
      return;
    if (!toolkit->isShuttingDown())
    {
      qDebug("CorvanToolkitInitializer::handleAboutToRemoveSubRobot(%s) shutting down toolkit, not init",
             latin1(name).constData());
      // The shutdown is queued instead of carried out here, so this slot does not wait for it to
      // finish.
      queueShutdown(toolkit);
    }
    if (!myStatusWidgetPtr.isNull() && myStatusDisplay != nullptr)
      myStatusDisplay->reset();
  }
}

// --- Deferred shutdowns ---

void CorvanToolkitInitializer::queueShutdown(OvQRobotToolkit *toolkit)
{
  if (toolkit == nullptr)
    return;
  InitializerLocker locker(this, "CorvanToolkitInitializer::queueShutdown()");
  // startNonBlockingShutdown() may delete the toolkit at once. The guarded pointer shows that, and
  // then there is nothing left to finish and nothing is queued.
  QPointer<OvQRobotToolkit> toolkitPtr(toolkit);
  toolkit->startNonBlockingShutdown();
  if (toolkitPtr.isNull())
    return;
  ShutdownEntry entry;
  entry.toolkit = toolkitPtr;
  entry.started = QDateTime::currentDateTime();
  myShutdownQueue.append(entry);
  if (myShutdownTimer == nullptr)
  {
    myShutdownTimer = new QTimer(this);
    if (!OVQ_ASSERT(myShutdownTimer != NULL))
      return;
    connect(myShutdownTimer, &QTimer::timeout, this,
            &CorvanToolkitInitializer::handleShutdownToolkitTimeout);
  }
  startSingleShot(myShutdownTimer, RECONNECT_INTERVAL_MS);
}

// Toolkits deleted since they were queued are skipped, so the list may be shorter than the queue
// until the next timeout clears them out.
QList<int> CorvanToolkitInitializer::getShutdownQueueIds()
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::getShutdownQueueIds()");
  QList<int> ids;
  for (const ShutdownEntry &entry : myShutdownQueue)
  {
    if (!entry.toolkit.isNull())
      ids << entry.toolkit->robotId();
  }
  return ids;
}

// Second half of queueShutdown(): finishes each shutdown begun at least a second ago. One begun
// 600 ms before this timeout stays queued, and the timer is started again for it.
void CorvanToolkitInitializer::handleShutdownToolkitTimeout()
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::handleShutdownToolkitTimeout()");
  const QDateTime now = QDateTime::currentDateTime();
  bool isRestart = true;
  while (isRestart)
  {
    isRestart = false;
    for (int i = 0; i < myShutdownQueue.size(); ++i)
    {
      const ShutdownEntry entry = myShutdownQueue[i];
      if (entry.toolkit.isNull())
      {
        myShutdownQueue.removeAt(i);
        isRestart = true;
        break;
      }
      if (isSecondApart(entry.started, now))
      {
        // The entry leaves the queue before the shutdown is finished, so nothing that runs during
        // the finish can meet it there and finish it twice. The local copy still holds the guarded
        // pointer. The scan then restarts, as the positions have shifted.
        myShutdownQueue.removeAt(i);
        entry.toolkit->finishNonBlockingShutdown();
        isRestart = true;
        break;
      }
    }
  }
  if (!myShutdownQueue.isEmpty())
    startSingleShot(myShutdownTimer, RECONNECT_INTERVAL_MS);
}

// Forgets the start-up toolkit once it shuts down, so that hasExtraFeatures() does not compare
// against a dying object. A call for another id, or after the pointer was cleared, is a caller's
// error and fails the assertion.
void CorvanToolkitInitializer::handleStartupToolkitShutdown(int robotId)
{
  InitializerLocker locker(this, "CorvanToolkitInitializer::handleStartupToolkitShutdown()");
  if (!myStartupToolkitPtr.isNull() && myStartupToolkitPtr->robotId() == robotId)
  {
    myStartupToolkitPtr = nullptr;
    return;
  }
  ovqAssertFailed("(myStartupToolkitPtr) && (myStartupToolkitPtr->robotId() == robotId)", __FILE__,
                  __LINE__);
}

// --- Robots that join later ---

void CorvanToolkitInitializer::handleToolkitInitializedAfterStartup(OvQRobotToolkit *toolkit)
{
  if (toolkit == nullptr)
    return;
  CorvanMainWindow *window = CorvanMainWindow::findIt();
  // hasExtraFeatures() is asked before the window is checked, so its findings reach the log even
  // when there is no main window to show a message.
  if (hasExtraFeatures(toolkit) && window != nullptr)
    window->showNewFeaturesMessage(toolkit->robotId());

  // Robots on their way out do not count.
  QList<int> robotIds;
  for (int robotId : OvQEnv::getIt()->getRobotIdList(true))
  {
    OvQRobotToolkit *listed = OvQEnv::getIt()->getToolkit(robotId);
    if (listed != nullptr && listed->isConnected() && !listed->isShuttingDown())
      robotIds << robotId;
  }
  // With exactly one usable robot there is no choice to make and it becomes the current one. With
  // none, or with two or more, the current robot is left as it is.
  if (robotIds.size() == 1)
    OvQEnv::getIt()->setCurrentRobotId(robotIds.front(), false);
}

// Compares the newcomer with the start-up toolkit, area by area, and returns true if it offers
// anything more. A finding does not end the method: the later areas are still checked, so the log
// names the reasons from each. What only the start-up toolkit has is not reported.
bool CorvanToolkitInitializer::hasExtraFeatures(OvQRobotToolkit *newToolkit)
{
  if (!OVQ_ASSERT(newToolkit != NULL))
    return false;
  InitializerLocker locker(this, "CorvanToolkitInitializer::hasExtraFeatures()");
  OvQRobotToolkit *startup = myStartupToolkitPtr.data();
  // Without the start-up toolkit there is nothing to compare with, so the answer is false.
  if (!OVQ_ASSERT(myStartupToolkitPtr))
    return false;
  OvQClientDataTypes *cdt = OvQClientDataTypes::getIt();
  if (!OVQ_ASSERT(cdt != NULL))
    return false;

  const QByteArray name = latin1(newToolkit->robotName());
  bool isFound = false;
  // The lambda captures by reference, so each call logs one finding and sets isFound in the method
  // itself.
  auto found = [&](const QString &ending) {
    qDebug("CorvanToolkitInitializer::hasExtraFeatures() robot %s %s", name.constData(),
           latin1(ending).constData());
    isFound = true;
  };

  // Data types.
  for (const QString &type : cdt->getDataTypeList())
  {
    if (newToolkit->dataExists(type) && !startup->dataExists(type))
      found(QStringLiteral("supports new type %1").arg(type));
  }

  // Commands.
  OvQRobotCommander *newCommander = newToolkit->getRobotCommander();
  OvQRobotCommander *startupCommander = startup->getRobotCommander();
  if (newCommander != nullptr && startupCommander != nullptr)
  {
    for (int commandId = 0; commandId <= 36; ++commandId)
    {
      if (newCommander->isCommandAvailable(commandId) && !startupCommander->isCommandAvailable(commandId))
      {
        found(QStringLiteral("supports new command '%1' (#%2)")
                  .arg(OvQRobotCommander::commandName(commandId))
                  .arg(commandId));
        // One new command settles the area, so the log names the lowest new id only.
        break;
      }
    }
  }
  else if (newCommander != nullptr)
  {
    found(QStringLiteral("supports commands"));
  }

  // Cameras.
  OvQCameraCollectionData *newCameras = newToolkit->getCameraCollectionData();
  OvQCameraCollectionData *startupCameras = startup->getCameraCollectionData();
  if (newCameras != nullptr && startupCameras != nullptr)
  {
    const QStringList newNames = newCameras->getCameraNames();
    const QStringList startupNames = startupCameras->getCameraNames();
    // A larger number of cameras is enough by itself. Otherwise the cameras are compared by
    // position, not by name: the newcomer's camera 0 against the start-up toolkit's camera 0, and
    // so on.
    if (newNames.size() > startupNames.size())
    {
      found(QStringLiteral("supports more cameras"));
    }
    else
    {
      // Either of the two commands is enough, so a newcomer with only getCameraDataInt offers
      // nothing new over a camera with only getCameraData. A position past the end of the names
      // counts as not offered.
      auto offers = [](OvQCameraCollectionData *cameras, const QStringList &names, int index,
                       const char *first, const char *second) {
        if (index >= names.size())
          return false;
        return cameras->hasCommand(names[index], QLatin1String(first)) ||
               cameras->hasCommand(names[index], QLatin1String(second));
      };
      for (int i = 0; i < newNames.size(); ++i)
      {
        if (offers(newCameras, newNames, i, "getCameraData", "getCameraDataInt") &&
            !offers(startupCameras, startupNames, i, "getCameraData", "getCameraDataInt"))
          found(QStringLiteral("supports new camera %1").arg(newNames[i]));
        else if (offers(newCameras, newNames, i, "getPicture", "getVideo") &&
                 !offers(startupCameras, startupNames, i, "getPicture", "getVideo"))
          found(QStringLiteral("supports new video %1").arg(newNames[i]));
      }
    }
  }
  else if (newCameras != nullptr)
  {
    found(QStringLiteral("supports a camera collection"));
  }

  // Configuration, then the central server's configuration.
  auto checkConfig = [&](OvQConfigData *newConfig, OvQConfigData *startupConfig, const QString &what) {
    // The order of the branches matters: the first two deal with a null on either side, so the
    // last two may use both pointers. At most one finding is logged for each configuration.
    if (newConfig != nullptr && startupConfig == nullptr)
      found(QStringLiteral("supports non-null %1").arg(what));
    else if (newConfig == nullptr)
      return;
    else if (!newConfig->isEmpty() && startupConfig->isEmpty())
      found(QStringLiteral("supports non-empty %1").arg(what));
    else if (newConfig->isSectionEditable() && !startupConfig->isSectionEditable())
      found(QStringLiteral("has editable section in the %1").arg(what));
  };
  // A central server's own config data is passed as null and so left out of the comparison; its
  // server config data is still compared by the next call.
  checkConfig(newToolkit->isCentralServer() ? nullptr : newToolkit->getConfigData(),
              startup->getConfigData(), QStringLiteral("config data"));
  checkConfig(newToolkit->getServerConfigData(), startup->getServerConfigData(),
              QStringLiteral("server config data"));

  // Drawings and custom text.
  if (!newToolkit->getAuxDataNames().isEmpty() && startup->getAuxDataNames().isEmpty())
    found(QStringLiteral("supports new poly data"));
  if (newToolkit->hasAuxTextData() && !startup->hasAuxTextData())
    found(QStringLiteral("supports new custom text"));

  // Temperature.
  OvQRobotData *newRobotData = newToolkit->getRobotData();
  OvQRobotData *startupRobotData = startup->getRobotData();
  // Both sides must have robot data: unlike cameras or audio, a start-up toolkit without it makes
  // nothing count as new.
  if (newRobotData != nullptr && startupRobotData != nullptr && newRobotData->hasTemperature() &&
      !startupRobotData->hasTemperature())
    found(QStringLiteral("supports temperature"));

  // Audio.
  OvQAudioData *newAudio = newToolkit->getAudioData();
  OvQAudioData *startupAudio = startup->getAudioData();
  if (newAudio != nullptr && startupAudio == nullptr)
  {
    found(QStringLiteral("supports audio"));
  }
  else if (newAudio != nullptr)
  {
    const struct
    {
      bool isNew;
      bool isStartup;
      const char *ending;
    } features[] = {
        {newAudio->canListen(), startupAudio->canListen(), "supports listening"},
        {newAudio->canTalk(), startupAudio->canTalk(), "supports talking"},
        {newAudio->canSetVolume(), startupAudio->canSetVolume(), "supports volume control"},
        {newAudio->canSetRecordLevel(), startupAudio->canSetRecordLevel(), "supports rec level control"},
        {newAudio->hasAuxSounds(), startupAudio->hasAuxSounds(), "supports auxiliary sounds"},
        {newAudio->hasLocalMixer(), startupAudio->hasLocalMixer(), "supports local mixer"},
    };
    // The first new ability ends the loop. If both can listen but only the newcomer can talk and
    // set the volume, the log names talking alone.
    for (const auto &feature : features)
    {
      if (feature.isNew && !feature.isStartup)
      {
        found(QLatin1String(feature.ending));
        break;
      }
    }
  }
  return isFound;
}
