/*
 * Keeps a route list in step with its server. Route packets are decoded on the connection's thread
 * and posted as events, from which customEvent() builds the routes on the GUI thread; the notice
 * handlers write straight into the list under the route mutex. An update notice leads to an event
 * that clears the list and sends a new request, while a download flag and a pending flag fold
 * notices arriving meanwhile into one more round. setRouteListData() must come before a resume,
 * because it registers the notices that pause and resume look up.
 */
#include "OvQClientRouteListProducer.h"

#include "OvClientBase.h"
#include "OvLog.h"
#include "OvNetPacket.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQDownloadStatusData.h"
#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"
#include "OvQEventTypes.h"
#include "OvQGoalData.h"
#include "OvQGoalTaskData.h"
#include "OvQRobotToolkit.h"
#include "OvQRouteData.h"
#include "OvQRouteListData.h"
#include "OvQSubRobotListData.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutexLocker>

#include <vector>

// Entry i belongs to DataType i + 1 and to entry i of the handler table in setRouteListData():
// "gotoGoalInProgress" at index 1 goes with DATA_GOAL_IN_PROGRESS, which is 2. A new order here
// needs the same order in both.
const char *const OvQClientRouteListProducer::NOTICE_NAMES[DATA_COUNT - 1] = {
    "patrolInProgress", "gotoGoalInProgress", "patrolResumable"};

namespace {
const char ROUTES_NAME[] = "getRoutes";
const char ROUTES_UPDATED_NAME[] = "routesUpdated";
} // namespace

const char *OvQClientRouteListProducer::getPacketName()
{
  return ROUTES_NAME;
}

OvQClientRouteListProducer::OvQClientRouteListProducer(int robotId, OvClientBase *client)
    : QObject(nullptr), myRobotId(robotId), myClient(client)
{
  OVQ_ASSERT(client != NULL);
  myTextBuffer[0] = '\0';
  // Only the route handlers are added here; those of the notices wait until setRouteListData() has
  // asked what the server offers.
  myHandlers.add(ROUTES_NAME, this, &OvQClientRouteListProducer::handleRoutesPacket);
  myHandlers.add(ROUTES_UPDATED_NAME, this, &OvQClientRouteListProducer::handleRoutesUpdatedPacket);
}

OvQClientRouteListProducer::~OvQClientRouteListProducer()
{
  // Normally stopProduction() has removed them already; the client base must
  // never be left calling a deleted handler.
  myHandlers.detach(myClient);
}

int OvQClientRouteListProducer::robotId() const
{
  return myRobotId;
}

bool OvQClientRouteListProducer::isPausable() const
{
  return true;
}

void OvQClientRouteListProducer::setRouteListData(OvQRouteListData *routeListData)
{
  if (!OVQ_ASSERT(routeListData != NULL))
    return;
  {
    QMutexLocker locker(&myRouteMutex);
    if (!OVQ_ASSERT(myRouteListData == NULL))
      return;
    myRouteListData = routeListData;
    // Routes are expected whatever else the server offers, so markReceived() cannot initialize the
    // list on notices alone.
    myIsExpected[DATA_ROUTES] = true;
  }
  if (!OVQ_ASSERT(myClient != NULL))
    return;

  // The answers are collected without the route mutex and copied under it afterwards. The local
  // array also steers the registration loop below.
  bool isOffered[DATA_COUNT - 1];
  for (int i = 0; i < DATA_COUNT - 1; ++i)
    isOffered[i] = myClient->hasData(NOTICE_NAMES[i]);
  {
    // The expected flags must be complete before a handler is attached; otherwise an early reply
    // could find too few kinds expected and initialize the list too soon.
    QMutexLocker locker(&myRouteMutex);
    for (int i = 0; i < DATA_COUNT - 1; ++i)
      myIsExpected[i + 1] = isOffered[i];
    // Set before asking: a "routesUpdated" notice arriving at once must find
    // the first download running.
    myIsDownloadInProgress = true;
  }

  myHandlers.attach(myClient, ROUTES_NAME);
  myClient->requestOnce(ROUTES_NAME);

  myHandlers.attach(myClient, ROUTES_UPDATED_NAME);
  myClient->requestRepeating(ROUTES_UPDATED_NAME, -1);

  typedef void (OvQClientRouteListProducer::*NoticeHandler)(OvNetPacket *);
  const NoticeHandler noticeHandlers[DATA_COUNT - 1] = {
      &OvQClientRouteListProducer::handleRouteInProgressPacket,
      &OvQClientRouteListProducer::handleGotoGoalInProgressPacket,
      &OvQClientRouteListProducer::handleRouteResumablePacket};
  for (int i = 0; i < DATA_COUNT - 1; ++i)
  {
    if (!isOffered[i])
      continue;
    // Adding just the offered notices makes the handler table the record of what is offered: pause
    // and resume skip a name that find() does not know. The single request fetches a first value
    // although the producer starts paused, since the list cannot become initialized without it.
    myHandlers.add(NOTICE_NAMES[i], this, noticeHandlers[i]);
    myHandlers.attach(myClient, NOTICE_NAMES[i]);
    myClient->requestOnce(NOTICE_NAMES[i]);
    // The repeating requests begin with the first resume.
    lock();
    myIsPaused = true;
    unlock();
  }

  QMutexLocker locker(&myRouteMutex);
  myIsInit = true;
}

void OvQClientRouteListProducer::pauseProduction()
{
  // After a true result the producer's lock is held, so both ways out below release it, the normal
  // one before the client base is called. After a false result there is nothing to unlock.
  if (!lockAndSwitchPaused(&myIsPaused, true))
    return;
  if (!OVQ_ASSERT(myClient != NULL))
  {
    unlock();
    return;
  }
  unlock();
  // The handlers stay attached and "routesUpdated" is not in this table, so route changes are
  // still followed during a pause.
  for (const char *name : NOTICE_NAMES)
    if (myHandlers.find(name) != nullptr)
      myClient->stopRequesting(name);
}

void OvQClientRouteListProducer::resumeProduction()
{
  if (!lockAndSwitchPaused(&myIsPaused, false))
    return;
  if (!OVQ_ASSERT(myClient != NULL))
  {
    unlock();
    return;
  }
  unlock();
  for (const char *name : NOTICE_NAMES)
  {
    if (myHandlers.find(name) == nullptr)
      continue;
    // The value may have changed during the pause, so it is asked for once right away in addition
    // to the repeating request.
    myClient->requestOnce(name);
    myClient->requestRepeating(name, -1);
  }
}

void OvQClientRouteListProducer::stopProduction()
{
  // Once the handlers are detached, the pointer is taken out under the mutex and clearProducer()
  // is called with the mutex free. Route events still waiting then find a null list and are
  // dropped in customEvent().
  myHandlers.detach(myClient);
  OvQRouteListData *routeListData;
  {
    QMutexLocker locker(&myRouteMutex);
    routeListData = myRouteListData;
    myRouteListData = nullptr;
  }
  if (routeListData != nullptr)
    routeListData->clearProducer();
}

bool OvQClientRouteListProducer::readText(OvNetPacket *packet, QString *text)
{
  // The buffer is shared by the packet handlers, so the caller must hold the route mutex. The text
  // is set even when the result is false, and the caller must then not use it.
  packet->bufToStr(myTextBuffer, TEXT_LENGTH);
  *text = QString::fromLatin1(myTextBuffer);
  return packet->isValid();
}

void OvQClientRouteListProducer::handleRoutesPacket(OvNetPacket *packet)
{
  if (!OVQ_ASSERT(packet != NULL))
    return;

  if (packet->getDataLength() == 0)
  {
    {
      QMutexLocker locker(&myRouteMutex);
      markReceived(DATA_ROUTES);
    }
    // Qt delivers events of equal priority to one receiver in the order they were posted, so
    // customEvent() has handled the routes sent before this packet when it comes to the end.
    QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_ROUTES_END));
    OvLog::log(OvLog::Normal, "Routes ended");
    return;
  }

  QString routeName;
  QStringList goalNames;
  {
    QMutexLocker locker(&myRouteMutex);
    // The first text is the route name and the rest are goals. With the nine bytes of "R1", "G1"
    // and "G2", each closed by a zero, the position goes 3, 6, 9 and the loop ends with two goals.
    bool isComplete = readText(packet, &routeName);
    // Each name moves the read position past its zero; the loop also ends
    // on a packet that ran out or a read that did not move.
    while (isComplete && packet->getDataReadLength() < packet->getDataLength())
    {
      const int before = packet->getDataReadLength();
      QString goalName;
      isComplete = readText(packet, &goalName);
      if (!isComplete || packet->getDataReadLength() <= before)
        break;
      goalNames << goalName;
    }
    // A route cut short is dropped whole, because one with just its first goals would look like a
    // complete route.
    if (!packet->isValid())
    {
      OvLog::log(OvLog::Normal,
                 "%sOvQClientRouteListProducer::handleRoutesPacket() route %s cut short, dropped",
                 OvQ::getRobotLogPrefix(myRobotId), routeName.toLatin1().constData());
      return;
    }
  }
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_ROUTE, new QVariant(routeName),
                                                           new QVariant(goalNames)));
}

void OvQClientRouteListProducer::handleRoutesUpdatedPacket(OvNetPacket * /*packet*/)
{
  QMutexLocker locker(&myRouteMutex);
  // The running download may have been answered before this change, so another one must follow.
  // Three notices during one download set the same flag and still cause one further round.
  if (myIsDownloadInProgress)
  {
    myIsUpdatePending = true;
    return;
  }
  // Set before the event is handled, so that a second notice in between becomes pending and does
  // not post a second event.
  myIsDownloadInProgress = true;
  QCoreApplication::postEvent(
      this, new QEvent(OvQEventTypes::type(OvQEventTypes::ROUTES_UPDATED_EVENT)));
}

void OvQClientRouteListProducer::handleRouteInProgressPacket(OvNetPacket *packet)
{
  QMutexLocker locker(&myRouteMutex);
  if (!OVQ_ASSERT((myRouteListData != NULL) && (packet != NULL)))
    return;
  QString routeName;
  // The result is not tested here: the isValid() check after the last read covers the three fields
  // and the skipped byte, and nothing is stored before it.
  readText(packet, &routeName);
  const int value = packet->bufToByte4();
  // The byte has to be consumed, or the looping flag would be taken from the wrong position.
  packet->bufToUByte(); // read and not used
  const bool isLooping = packet->bufToUByte() != 0;
  if (!packet->isValid())
  {
    OvLog::log(OvLog::Normal,
               "%sOvQClientRouteListProducer::handleRouteInProgressPacket() packet cut short, ignored",
               OvQ::getRobotLogPrefix(myRobotId));
    return;
  }
  myRouteListData->setRouteInProgress(routeName, value, isLooping);
  markReceived(DATA_ROUTE_IN_PROGRESS);
}

void OvQClientRouteListProducer::handleGotoGoalInProgressPacket(OvNetPacket *packet)
{
  QMutexLocker locker(&myRouteMutex);
  if (!OVQ_ASSERT((myRouteListData != NULL) && (packet != NULL)))
    return;
  QString goalName;
  if (!readText(packet, &goalName))
  {
    OvLog::log(OvLog::Normal,
               "%sOvQClientRouteListProducer::handleGotoGoalInProgressPacket() packet cut short, ignored",
               OvQ::getRobotLogPrefix(myRobotId));
    return;
  }
  myRouteListData->setGoalInProgress(goalName);
  markReceived(DATA_GOAL_IN_PROGRESS);
}

void OvQClientRouteListProducer::handleRouteResumablePacket(OvNetPacket *packet)
{
  QMutexLocker locker(&myRouteMutex);
  if (!OVQ_ASSERT((myRouteListData != NULL) && (packet != NULL)))
    return;
  QString routeName;
  readText(packet, &routeName);
  const bool isResumable = packet->bufToUByte() != 0;
  if (!packet->isValid())
  {
    OvLog::log(OvLog::Normal,
               "%sOvQClientRouteListProducer::handleRouteResumablePacket() packet cut short, ignored",
               OvQ::getRobotLogPrefix(myRobotId));
    return;
  }
  myRouteListData->setRouteResumable(routeName, isResumable);
  markReceived(DATA_ROUTE_RESUMABLE);
}

void OvQClientRouteListProducer::markReceived(int dataType)
{
  // Later reports, such as the end of a repeated download, change nothing once the list is
  // initialized.
  if (myRouteListData == nullptr || myRouteListData->isInitialized())
    return;
  if (!OVQ_ASSERT((dataType >= 0) && (dataType < DATA_COUNT)))
    return;
  // If the server offers just "patrolInProgress" and "patrolResumable", kinds 0, 1 and 3 are
  // expected. After kinds 0 and 1 the loop stops at 3 and returns; when 3 arrives it runs through
  // and the list is initialized.
  myIsReceived[dataType] = true;
  for (int i = 0; i < DATA_COUNT; ++i)
    if (myIsExpected[i] && !myIsReceived[i])
      return;
  myRouteListData->setInitialized(true);
}

// The list pointer is not tested here; customEvent() does that under the same lock before the
// call.
void OvQClientRouteListProducer::addRoute(const QString &routeName, const QStringList &goalNames)
{
  OvQRouteData *route = new OvQRouteData(routeName);
  OvQTaskListData *goalTasks = route->taskList(0);
  for (const QString &goalName : goalNames)
  {
    OvQGoalData *goal = new OvQGoalData();
    goal->setGoalName(goalName);
    goal->setInitialized(true);
    OvQGoalTaskData *goalTask = new OvQGoalTaskData(goal);
    goal->setParent(goalTask);
    // When the route has no such list or the list refuses the task, the task is released and the
    // route goes on without that goal.
    if (goalTasks == nullptr || !goalTasks->append(goalTask, false))
      goalTask->destroy();
  }
  route->setInitialized(true);
  // A refused route (a second one of the same name) stays ours to release.
  if (!myRouteListData->append(route, false))
    route->destroy();
}

void OvQClientRouteListProducer::customEvent(QEvent *evt)
{
  {
    // The mutex is held just for this check, because the update branch below has to call the
    // client base without it.
    QMutexLocker locker(&myRouteMutex);
    if (!OVQ_ASSERT((evt != NULL) && (myRouteListData != NULL)))
      return;
  }

  if (evt->type() == OvQEmitSignalEvent::eventType())
  {
    OvQEmitSignalEvent *sigEvt = dynamic_cast<OvQEmitSignalEvent *>(evt);
    if (!OVQ_ASSERT(sigEvt != NULL))
      return;
    if (sigEvt->getSignalId() == EMIT_ROUTE)
    {
      if (!OVQ_ASSERT((sigEvt->getSignalParam() != NULL) && (sigEvt->getSignalParam2() != NULL)))
        return;
      const QString routeName = sigEvt->getSignalParam()->toString();
      if (!OVQ_ASSERT(!OvQ::isStringEmpty(routeName)))
        return;
      // The mutex was free since the check at the top, so the pointer is tested again under the
      // lock that addRoute() relies on.
      QMutexLocker locker(&myRouteMutex);
      if (myRouteListData != nullptr)
        addRoute(routeName, sigEvt->getSignalParam2()->toStringList());
      return;
    }
    if (sigEvt->getSignalId() == EMIT_ROUTES_END)
    {
      QMutexLocker locker(&myRouteMutex);
      // Only a download begun by a notice is reported. The first download finds the count at 0 and
      // stays silent; one after a notice finds 1, adds the message and takes it back to 0.
      if (myPendingReportCount > 0)
      {
        --myPendingReportCount;
        addStatusMessage(tr("Routes download complete"), tr("Central server routes download complete"),
                         OvQDownloadStatusData::INFO);
      }
      // The flag must be cleared before the call below. Were it still true,
      // handleRoutesUpdatedPacket() would merely set the pending flag, which is then reset, and
      // the requested download would be lost.
      myIsDownloadInProgress = false;
      if (myIsUpdatePending)
      {
        handleRoutesUpdatedPacket(nullptr);
        myIsUpdatePending = false;
      }
      return;
    }
  }
  else if (evt->type() == OvQEventTypes::type(OvQEventTypes::ROUTES_UPDATED_EVENT))
  {
    {
      QMutexLocker locker(&myRouteMutex);
      addStatusMessage(tr("Routes updated"), tr("Central server routes updated"),
                       OvQDownloadStatusData::INFO);
      ++myPendingReportCount;
      // The old routes go before the new request is sent, since the list refuses a second route of
      // the same name and would keep the outdated one.
      if (myRouteListData != nullptr)
        myRouteListData->clear(true, true);
    }
    if (myClient != nullptr)
      myClient->requestOnce(ROUTES_NAME);
    return;
  }
  QObject::customEvent(evt);
}

void OvQClientRouteListProducer::addStatusMessage(const QString &text,
                                                  const QString &centralServerText, int addType)
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  addRobotStatusMessage(myRobotId, text, addType);

  // Without a list of robots behind this one, the message stays with the robot itself.
  OvQSubRobotListData *subRobots = toolkit->getSubRobotListData();
  if (subRobots == nullptr)
    return;
  // The server texts are copied under the list's lock; the robots are then
  // looked up without it, since the environment's lock comes first.
  std::vector<QString> serverTexts;
  subRobots->lock("OvQClientRouteListProducer::addStatusMessage()");
  const int count = subRobots->getRobotServerInfoCount();
  for (int i = 0; i < count; ++i)
    serverTexts.push_back(QString::fromLatin1(subRobots->getRobotServerInfo(i).serverText()));
  subRobots->unlock("OvQClientRouteListProducer::addStatusMessage()");

  for (const QString &serverText : serverTexts)
  {
    const int subRobotId = OvQEnv::getIt()->getRobotIdByName(serverText);
    // A server text that matches no known robot is passed over, and the remaining robots still get
    // their message.
    if (!OVQ_ASSERT(subRobotId != OvQ::NULL_ROBOT_ID))
      continue;
    addRobotStatusMessage(subRobotId, centralServerText, addType);
  }
}

void OvQClientRouteListProducer::addRobotStatusMessage(int robotId, const QString &text, int addType)
{
  // A robot without a toolkit or a history is skipped quietly, so it does not stop the loop in
  // addStatusMessage().
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  if (toolkit == nullptr)
    return;
  OvQDownloadStatusData *history = toolkit->getDownloadStatusData();
  if (history == nullptr)
    return;
  history->addDownloadInfo(text, static_cast<OvQDownloadStatusData::AddType>(addType));
  if (robotId != OvQEnv::getIt()->getCurrentRobotId() && toolkit->parentRobotId() != 0 &&
      !history->isDownloading())
    history->setAcked(true);
}
