/*
 * Builds a robot's data subjects on demand and turns state changes made on any thread into Qt
 * signals on the toolkit's own thread. Most getters share one path: a read without the lock, then,
 * under the recursive toolkit lock, a second look, the producer, the new subject and its
 * publication. State setters store the value and post an event, which customEvent() turns into the
 * signal, unless a shutdown has started. At the end of its life, destroy() queues the notice to
 * receivers ahead of the deletion, and the destructor then releases producers before the subjects
 * they feed.
 */
#include "OvQRobotToolkit.h"

#include "OvLog.h"
#include "OvQAssert.h"
#include "OvQAudioData.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraCollectionProducer.h"
#include "OvQClientActionData.h"
#include "OvQClientActionProducer.h"
#include "OvQClientFileTransferMgr.h"
#include "OvQClientMessageMgr.h"
#include "OvQClientRobotAuxPolyProducer.h"
#include "OvQClientRobotAuxTextProducer.h"
#include "OvQClientRobotTaskListProducer.h"
#include "OvQClientSubRobotListProducer.h"
#include "OvQCommMonitorData.h"
#include "OvQCommMonitorProducer.h"
#include "OvQConfigData.h"
#include "OvQDockingStatusData.h"
#include "OvQDockingStatusProducer.h"
#include "OvQDownloadStatusData.h"
#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"
#include "OvQDirData.h"
#include "OvQFileData.h"
#include "OvQMapCoordItem.h"
#include "OvQMapData.h"
#include "OvQMapDefaultPrototypesRobot.h"
#include "OvQMapProducer.h"
#include "OvQMapRobotPrototypeMgr.h"
#include "OvQMappingStatusData.h"
#include "OvQMappingStatusProducer.h"
#include "OvQRobotAuxPolyData.h"
#include "OvQRobotAuxTextData.h"
#include "OvQRobotCommander.h"
#include "OvQRobotData.h"
#include "OvQRobotProducer.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotStatusProducer.h"
#include "OvQRouteListData.h"
#include "OvQRouteListProducer.h"
#include "OvQScheduleData.h"
#include "OvQSubRobotListData.h"
#include "OvQTaskListData.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QVariant>

#include <cstdio>

namespace {
const char *const LOG_PREFIX_BASE = "OvQRobotToolkit: ";
// Longest robot part of a log prefix, terminator included.
const size_t ROBOT_PREFIX_SIZE = 512;

// A missing parameter counts as false, so an event posted without one still gives a defined value
// to the signal.
bool boolParam(const OvQEmitSignalEvent *event)
{
  const QVariant *param = event->getSignalParam();
  return param != nullptr && param->toBool();
}

// The result is 0 for a missing parameter and also for one that QVariant cannot convert to an int.
int intParam(const OvQEmitSignalEvent *event)
{
  const QVariant *param = event->getSignalParam();
  return param != nullptr ? param->toInt() : 0;
}

QString stringParam(const OvQEmitSignalEvent *event)
{
  const QVariant *param = event->getSignalParam();
  return param != nullptr ? param->toString() : QString();
}
}

// A removed toolkit is an expected case, since late callers may still ask for it, and gives null
// without a log line; an id with no toolkit that was not erased is logged. Callers must handle
// null in both cases.
OvQRobotToolkit *OvQRobotToolkit::getIt(int robotId)
{
  OvQEnv *env = OvQEnv::getIt();
  OvQRobotToolkit *toolkit = env->getToolkit(robotId);
  if (toolkit == nullptr && !env->isToolkitErased(robotId))
    OvLog::log(OvLog::Normal, "OvQRobotToolkit::getIt(%i) called before toolkit initialized",
               robotId);
  return toolkit;
}

// A failed registration is only logged. The caller gets no result and must look the toolkit up
// again if it needs to know that it was accepted.
void OvQRobotToolkit::setIt(OvQRobotToolkit *it)
{
  if (!OVQ_ASSERT(it != NULL))
    return;
  if (!OvQEnv::getIt()->addToolkit(it))
    OvLog::log(OvLog::Normal, "OvQRobotToolkit::setIt(), error setting toolkit for robot %i",
               it->robotId());
}

// The toolkit has no Qt parent, so no parent deletes it; destroy() is the way to end it. The two
// aux maps are made empty here and stay until deleteAll(), and getAuxData() takes a null map as a
// sign that the toolkit has been cleared.
OvQRobotToolkit::OvQRobotToolkit(int robotId)
  : QObject(nullptr), myRobotId(robotId), myLogPrefix(LOG_PREFIX_BASE)
{
  myAuxDataMap = new std::map<std::string, OvQRobotAuxPolyData *>;
  OVQ_CHECK_PTR(myAuxDataMap);
  myAuxProducerMap = new std::map<std::string, OvQClientRobotAuxPolyProducer *>;
  OVQ_CHECK_PTR(myAuxProducerMap);
}

OvQRobotToolkit::~OvQRobotToolkit()
{
  std::string prefix = logPrefix();
  OvLog::log(OvLog::Normal, "%s~OvQRobotToolkit() destroying toolkit for robot %i",
             prefix.c_str(), myRobotId);
  deleteAll();
  OvLog::log(OvLog::Normal, "%s~OvQRobotToolkit() toolkit for robot %i destroyed",
             prefix.c_str(), myRobotId);
}

// Runs under the toolkit lock, which is recursive, so a producer that calls back into the toolkit
// on this thread while it stops does not block. Each release helper clears the member before it
// touches the object, so such a call finds null rather than an object on its way out. A new
// producer and subject pair must be added here in the same order, producer first.
void OvQRobotToolkit::deleteAll()
{
  lock("OvQRobotToolkit::~OvQRobotToolkit()");
  // Each producer goes before its subject, so that none feeds a subject
  // that is going away.
  releaseDestroyable(myRobotCommander);
  releaseProducer(myRobotProducer);
  releaseDestroyable(myRobotData);
  releaseProducer(myClientActionProducer);
  releaseDestroyable(myClientActionData);
  releaseProducer(myCameraCollectionProducer);
  releaseDestroyable(myCameraCollectionData);
  releaseProducer(myCommMonitorProducer);
  releaseDestroyable(myCommMonitorData);
  releaseDestroyable(myConfigData);
  releaseDestroyable(myDirData);
  releaseProducer(myDockingStatusProducer);
  releaseDestroyable(myDockingStatusData);
  releaseDestroyable(myDownloadStatusData);
  releaseDestroyable(myFileTransferMgr);
  releaseProducer(myLocalizationProducer);
  releaseDestroyable(myLocalizationData);
  // The release helper needs a plain pointer it can set to null, which a QPointer does not offer,
  // so the producer is taken out and the QPointer cleared first. If the producer was deleted
  // elsewhere, the pointer is already null and nothing is released.
  OvQMapProducer *mapProducer = myMapProducerPtr.data();
  myMapProducerPtr.clear();
  releaseProducer(mapProducer);
  releaseProducer(myMappingStatusProducer);
  releaseDestroyable(myMappingStatusData);
  releaseDestroyable(myMessageMgr);
  releaseProducer(myPathProducer);
  releaseDestroyable(myPathData);
  releaseDestroyable(myPrototypeMgr);
  releaseProducer(myRobotStatusProducer);
  releaseDestroyable(myRobotStatusData);
  releaseProducer(myRouteListProducer);
  releaseDestroyable(myRouteListData);
  releaseDestroyable(myScheduleData);
  releaseProducer(mySchedTaskListProducer);
  releaseDestroyable(mySchedTaskListData);
  releaseProducer(mySubRobotListProducer);
  releaseDestroyable(mySubRobotListData);
  releaseProducer(myTaskListProducer);
  releaseDestroyable(myTaskListData);
  releaseDestroyable(myAudioData);
  if (myAuxProducerMap != nullptr)
  {
    // The helper sets each map value to null through the reference, without changing the map's
    // structure, so the loop stays valid. The whole producer map goes before the data map, which
    // keeps the order of producer before subject for the aux data too.
    for (auto &entry : *myAuxProducerMap)
      releaseProducer(entry.second);
    delete myAuxProducerMap;
    myAuxProducerMap = nullptr;
  }
  if (myAuxDataMap != nullptr)
  {
    for (auto &entry : *myAuxDataMap)
      releaseDestroyable(entry.second);
    delete myAuxDataMap;
    myAuxDataMap = nullptr;
  }
  releaseProducer(myAuxTextProducer);
  releaseDestroyable(myAuxTextData);
  unlock("OvQRobotToolkit::~OvQRobotToolkit()");
}

int OvQRobotToolkit::robotId() const
{
  return myRobotId;
}

QString OvQRobotToolkit::robotName() const
{
  return QString();
}

QString OvQRobotToolkit::robotDescription(bool capitalized) const
{
  if (isCentralServer())
    return (capitalized ? tr("Central %1") : tr("central server %1")).arg(robotName());
  return (capitalized ? tr("Robot %1") : tr("robot %1")).arg(robotName());
}

int OvQRobotToolkit::parentRobotId() const
{
  return 0;
}

// Both questions are virtual, so a subclass changes the answer by overriding them. In the base the
// robot is no central server and has no parent, which gives 0.
int OvQRobotToolkit::centralServerRobotId() const
{
  return isCentralServer() ? robotId() : parentRobotId();
}

int OvQRobotToolkit::connectionId() const
{
  return 0;
}

bool OvQRobotToolkit::isInitialized() const
{
  return myIsInitialized;
}

// A true result means that initSlot was not connected by this call and the signal may already be
// past, so the caller must do its initial work itself. With false, the work is left to the slot.
bool OvQRobotToolkit::connectInitialized(QObject *receiver, const char *initSlot,
                                         const char *destroyedSlot)
{
  if (receiver != nullptr && destroyedSlot != nullptr)
  {
    // Disconnecting first keeps a single connection when the same receiver asks again; without it,
    // two calls would run the slot twice per signal.
    disconnect(this, SIGNAL(destroyed()), receiver, destroyedSlot);
    connect(this, SIGNAL(destroyed()), receiver, destroyedSlot);
  }
  if (receiver != nullptr && initSlot != nullptr && !isInitialized())
  {
    disconnect(this, SIGNAL(initialized()), receiver, initSlot);
    connect(this, SIGNAL(initialized()), receiver, initSlot);
  }
  return isInitialized();
}

void OvQRobotToolkit::setConnectionTimeout(int)
{
}

bool OvQRobotToolkit::isConnected() const
{
  return myIsConnected;
}

bool OvQRobotToolkit::hasPassword() const
{
  return false;
}

bool OvQRobotToolkit::isCentralServer() const
{
  return false;
}

bool OvQRobotToolkit::isSubRobot() const
{
  return false;
}

int OvQRobotToolkit::getExitErrorCode() const
{
  return myExitErrorCode;
}

// The text is kept as Latin-1 bytes and turned back here. The lock is needed because
// setErrorMessage() may replace the string on another thread during the copy.
QString OvQRobotToolkit::getErrorMessage() const
{
  QMutexLocker locker(&myMutex);
  return QString::fromLatin1(myErrorMessage.c_str());
}

bool OvQRobotToolkit::isShuttingDown() const
{
  return myIsShutdownStarted;
}

bool OvQRobotToolkit::isUserFlagSet() const
{
  return myIsUserFlagSet;
}

void OvQRobotToolkit::setUserFlag(bool isSet)
{
  myIsUserFlagSet = isSet;
}

// Both steps are virtual and guard themselves, so calling this after startNonBlockingShutdown()
// only does the part that is still open.
void OvQRobotToolkit::shutdown()
{
  OvLog::log(OvLog::Normal, "%sshutdown in progress", logPrefix().c_str());
  startNonBlockingShutdown();
  finishNonBlockingShutdown();
}

// The signal is emitted directly, not through the event queue, because customEvent() drops posted
// signals once the shutdown has started. The flag is set after the emit, so directly connected
// receivers still find isShuttingDown() false and the toolkit in its working state.
void OvQRobotToolkit::startNonBlockingShutdown()
{
  if (myIsShutdownStarted)
    return;
  emit aboutToShutdown(robotId());
  myIsShutdownStarted = true;
}

// Emitted directly for the same reason as aboutToShutdown(): by now a posted signal would be
// dropped. Receivers connected directly still run before the complete flag is set.
void OvQRobotToolkit::finishNonBlockingShutdown()
{
  if (myIsShutdownComplete)
    return;
  emit shutdownComplete(robotId());
  myIsShutdownComplete = true;
}

bool OvQRobotToolkit::isConnectFinished() const
{
  return true;
}

namespace
{
/// The pattern of the base's data getters: the member when it is set,
/// read without the lock (written with the toolkit's publishMember()).
/// Otherwise, under the toolkit lock, the producer is asked for; with one,
/// make() makes and names the subject, which is stored and then handed to
/// the producer by attach(). Without a producer the member stays null and a
/// later call asks again.
template <class Subject, class GetProducer, class Make, class Attach>
Subject *subjectOnFirstUse(OvQRobotToolkit *toolkit, Subject *&member, const char *caller,
                           GetProducer getProducer, Make make, Attach attach)
{
  // The acquire load pairs with the release store below: a thread that sees the pointer also sees
  // the subject fully constructed and named. This path takes no lock, so repeated calls stay
  // cheap.
  Subject *subject = __atomic_load_n(&member, __ATOMIC_ACQUIRE);
  if (subject != nullptr)
    return subject;
  toolkit->lock(caller);
  // Another thread may have made the subject while this one waited for the lock, so the member is
  // read again; without this second look, two subjects could be made and the first one lost. A
  // plain read is enough here, since writers hold the same lock.
  subject = member;
  if (subject == nullptr)
  {
    auto *producer = getProducer();
    if (producer != nullptr)
    {
      subject = make(producer);
      OVQ_CHECK_PTR(subject);
      if (subject != nullptr)
      {
        // The subject must be on the toolkit's thread before it is published, as other threads can
        // use it from the store onwards. Qt lets an object be moved only from the thread it lives
        // on, which here is the thread that has just made it.
        toolkit->keepOnToolkitThread(subject);
        __atomic_store_n(&member, subject, __ATOMIC_RELEASE);
        // The producer gets the subject after it is stored, so a call back into the same getter
        // from attach() finds the member set instead of making a second subject. It also means
        // that another thread may see the subject shortly before its producer knows it.
        attach(producer, subject);
      }
    }
  }
  toolkit->unlock(caller);
  return subject;
}

/// Names a coordinate subject: its Qt object name, its type and its own
/// name.
template <class Subject>
Subject *named(Subject *subject, const char *objectName, const char *type, const char *name)
{
  subject->setObjectName(QLatin1String(objectName));
  subject->setType(QLatin1String(type));
  subject->setName(QLatin1String(name));
  return subject;
}

template <class Subject> Subject *withObjectName(Subject *subject, const char *objectName)
{
  subject->setObjectName(QLatin1String(objectName));
  return subject;
}
} // namespace

// Follows the pattern of subjectOnFirstUse() but needs no producer, so the registry is available
// for a robot that offers no data. The defaults are registered and moved before the registry is
// published, because a reader on the fast path takes no lock and would otherwise meet a
// half-filled one.
OvQMapRobotPrototypeMgr *OvQRobotToolkit::getPrototypeMgr()
{
  OvQMapRobotPrototypeMgr *mgr = loadMember(myPrototypeMgr);
  if (mgr != nullptr)
    return mgr;
  lock("OvQRobotToolkit::getPrototypeMgr()");
  mgr = myPrototypeMgr;
  if (mgr == nullptr)
  {
    mgr = new OvQMapRobotPrototypeMgr(robotId());
    OVQ_CHECK_PTR(mgr);
    // The robot's own layers; a central server stands for several robots
    // and has none of its own.
    if (!isCentralServer())
      OvQMapDefaultPrototypesRobot().registerDefaults(mgr);
    keepOnToolkitThread(mgr);
    // The prototypes are no children of the registry: made on another
    // thread, they follow it one by one.
    for (const QString &type : mgr->registeredTypes())
    {
      keepOnToolkitThread(mgr->itemPrototype(type));
      keepOnToolkitThread(mgr->subjectPrototype(type));
    }
    publishMember(myPrototypeMgr, mgr);
  }
  unlock("OvQRobotToolkit::getPrototypeMgr()");
  return mgr;
}

// Both calls only queue work for the toolkit's thread, so this may be called from another thread.
// Qt delivers events of equal priority in the order they were posted: the receivers are told and
// disconnected first, and the toolkit is deleted afterwards. Swapping the two lines would lose the
// notice.
void OvQRobotToolkit::destroy()
{
  postSignal(EMIT_DISCONNECT_ALL);
  deleteLater();
}

OvQRobotData *OvQRobotToolkit::getRobotData()
{
  const int id = robotId();
  return subjectOnFirstUse(
      this, myRobotData, "OvQRobotToolkit::getRobotData()", [this] { return getRobotProducer(); },
      [id](OvQRobotProducer *producer) {
        return named(new OvQRobotData(id, producer), "Robot Data", "robotData", "robot");
      },
      [](OvQRobotProducer *producer, OvQRobotData *data) { producer->setRobotData(data); });
}

// The subject is built from the id alone, yet the producer still decides whether it exists:
// without one, the getter returns null.
OvQClientActionData *OvQRobotToolkit::getClientActionData()
{
  const int id = robotId();
  return subjectOnFirstUse(
      this, myClientActionData, "OvQRobotToolkit::getClientActionData()",
      [this] { return getClientActionProducer(); },
      [id](OvQClientActionProducer *) { return new OvQClientActionData(id); },
      [](OvQClientActionProducer *producer, OvQClientActionData *data) {
        producer->setClientActionData(data);
      });
}

OvQCameraCollectionData *OvQRobotToolkit::getCameraCollectionData()
{
  // The networked toolkit also stores this member itself, under the lock,
  // when it makes the default camera: read it under the lock too.
  const int id = robotId();
  // The helper takes the lock a second time inside this one, which works because the mutex is
  // recursive. Each lock needs its own unlock, so the one at the end must stay.
  lock("OvQRobotToolkit::getCameraCollectionData()");
  OvQCameraCollectionData *data = subjectOnFirstUse(
      this, myCameraCollectionData, "OvQRobotToolkit::getCameraCollectionData()",
      [this] { return getCameraCollectionProducer(); },
      [id](OvQCameraCollectionProducer *producer) {
        return new OvQCameraCollectionData(id, producer);
      },
      [](OvQCameraCollectionProducer *producer, OvQCameraCollectionData *cameras) {
        producer->setCameraCollectionData(cameras);
      });
  unlock("OvQRobotToolkit::getCameraCollectionData()");
  return data;
}

// Null stands for a robot without a camera collection; otherwise the collection answers for the
// name.
OvQCameraData *OvQRobotToolkit::getCameraData(const QString &cameraName)
{
  OvQCameraCollectionData *collection = getCameraCollectionData();
  return collection != nullptr ? collection->getCameraData(cameraName) : nullptr;
}

OvQCommMonitorData *OvQRobotToolkit::getCommMonitorData()
{
  const int id = robotId();
  return subjectOnFirstUse(
      this, myCommMonitorData, "OvQRobotToolkit::getCommMonitorData()",
      [this] { return getCommMonitorProducer(); },
      [id](OvQCommMonitorProducer *producer) { return new OvQCommMonitorData(id, producer); },
      [](OvQCommMonitorProducer *producer, OvQCommMonitorData *data) {
        producer->setCommMonitorData(data);
      });
}

OvQConfigData *OvQRobotToolkit::getConfigData()
{
  return nullptr;
}

OvQConfigData *OvQRobotToolkit::getServerConfigData()
{
  return nullptr;
}

OvQDockingStatusData *OvQRobotToolkit::getDockingStatusData()
{
  const int id = robotId();
  return subjectOnFirstUse(
      this, myDockingStatusData, "OvQRobotToolkit::getDockingStatusData()",
      [this] { return getDockingStatusProducer(); },
      [id](OvQDockingStatusProducer *producer) { return new OvQDockingStatusData(id, producer); },
      [](OvQDockingStatusProducer *producer, OvQDockingStatusData *data) {
        producer->setDockingStatusData(data);
      });
}

OvQDownloadStatusData *OvQRobotToolkit::getDownloadStatusData()
{
  OvQDownloadStatusData *data = loadMember(myDownloadStatusData);
  if (data != nullptr)
    return data;
  lock("OvQRobotToolkit::getDownloadStatusData()");
  data = myDownloadStatusData;
  if (data == nullptr)
  {
    // Needs no producer: the toolkit and its producers fill it.
    data = new OvQDownloadStatusData(robotId());
    OVQ_CHECK_PTR(data);
    if (data != nullptr)
    {
      keepOnToolkitThread(data);
      // No producer will announce this subject as ready, so it is marked initialized here, before
      // other threads can reach it.
      data->setInitialized(true);
      publishMember(myDownloadStatusData, data);
    }
  }
  unlock("OvQRobotToolkit::getDownloadStatusData()");
  return data;
}

// Uses the same subject and producer types as getPathData(); the producer getter and the names
// given to the subject tell the two apart.
OvQRobotAuxPolyData *OvQRobotToolkit::getLocalizationData()
{
  const int id = robotId();
  return subjectOnFirstUse(
      this, myLocalizationData, "OvQRobotToolkit::getLocalizationData()",
      [this] { return getLocalizationProducer(); },
      [id](OvQClientRobotAuxPolyProducer *producer) {
        return named(new OvQRobotAuxPolyData(id, producer), "Localization Data", "locData",
                     "localization");
      },
      [](OvQClientRobotAuxPolyProducer *producer, OvQRobotAuxPolyData *data) {
        producer->setPolyData(data);
      });
}

// Looks for a map in the environment first and starts this robot's own producer only when there is
// none. A null result does not always mean that there is no map: the receiver has been connected
// by then and hears of the map through mapDataLoaded(). Only when hasMapData() is false is nothing
// connected.
OvQMapData *OvQRobotToolkit::getMapData(QObject *receiver, const char *member)
{
  if (!hasMapData())
    return nullptr;
  // Asked without the toolkit lock: the environment calls toolkits while it
  // holds its own lock.
  OvQMapData *mapData = OvQEnv::getIt()->getMapData(robotId());
  // Connected before any producer is started, so a load that finishes quickly cannot be missed. It
  // is done even when the map is already there, so that the receiver also hears of later loads.
  if (receiver != nullptr && member != nullptr)
  {
    // One connection per caller, however often it asks.
    disconnect(this, SIGNAL(mapDataLoaded(const QString &, bool)), receiver, member);
    connect(this, SIGNAL(mapDataLoaded(const QString &, bool)), receiver, member);
  }
  if (mapData != nullptr)
    return mapData;

  lock("OvQRobotToolkit::getMapData()");
  OvQMapProducer *producer = myMapProducerPtr.data();
  // The pointer is tested and set under the lock, so two callers cannot both start production.
  // Because it is a QPointer, a producer deleted elsewhere reads as null here and the next call
  // asks for a new one.
  if (producer == nullptr)
  {
    producer = getMapProducer();
    myMapProducerPtr = producer;
    if (producer != nullptr)
      producer->startProduction();
  }
  unlock("OvQRobotToolkit::getMapData()");
  if (producer == nullptr)
  {
    OvLog::log(OvLog::Normal, "%sgetMapData() map producer not created", logPrefix().c_str());
    return nullptr;
  }
  return producer->getMapData();
}

OvQMapProducer *OvQRobotToolkit::findMapProducer()
{
  lock("OvQRobotToolkit::findMapProducer()");
  OvQMapProducer *producer = myMapProducerPtr.data();
  unlock("OvQRobotToolkit::findMapProducer()");
  return producer;
}

bool OvQRobotToolkit::hasMapData()
{
  return dataExists("mapData");
}

OvQMappingStatusData *OvQRobotToolkit::getMappingStatusData()
{
  const int id = robotId();
  return subjectOnFirstUse(
      this, myMappingStatusData, "OvQRobotToolkit::getMappingStatusData()",
      [this] { return getMappingStatusProducer(); },
      [id](OvQMappingStatusProducer *producer) { return new OvQMappingStatusData(id, producer); },
      [](OvQMappingStatusProducer *producer, OvQMappingStatusData *data) {
        producer->setMappingStatusData(data);
      });
}

OvQRobotAuxPolyData *OvQRobotToolkit::getPathData()
{
  const int id = robotId();
  return subjectOnFirstUse(
      this, myPathData, "OvQRobotToolkit::getPathData()", [this] { return getPathProducer(); },
      [id](OvQClientRobotAuxPolyProducer *producer) {
        return named(new OvQRobotAuxPolyData(id, producer), "Path Data", "pathData", "path");
      },
      [](OvQClientRobotAuxPolyProducer *producer, OvQRobotAuxPolyData *data) {
        producer->setPolyData(data);
      });
}

OvQRobotStatusData *OvQRobotToolkit::getRobotStatusData()
{
  const int id = robotId();
  return subjectOnFirstUse(
      this, myRobotStatusData, "OvQRobotToolkit::getRobotStatusData()",
      [this] { return getRobotStatusProducer(); },
      [id](OvQRobotStatusProducer *producer) {
        return withObjectName(new OvQRobotStatusData(id, producer), "Robot Status Data");
      },
      [](OvQRobotStatusProducer *producer, OvQRobotStatusData *data) {
        producer->setRobotStatusData(data);
      });
}

OvQRouteListData *OvQRobotToolkit::getRouteListData()
{
  const int id = robotId();
  return subjectOnFirstUse(
      this, myRouteListData, "OvQRobotToolkit::getRouteListData()",
      [this] { return getRouteListProducer(); },
      [id](OvQRouteListProducer *producer) {
        return withObjectName(new OvQRouteListData(id, producer), "Route List Data");
      },
      [](OvQRouteListProducer *producer, OvQRouteListData *data) {
        producer->setRouteListData(data);
      });
}

OvQScheduleData *OvQRobotToolkit::getScheduleData()
{
  return nullptr;
}

// Differs from getTaskListData() in the producer it asks for and in the object name; both give the
// same type, so the getter chosen decides which list a caller watches.
OvQTaskListData *OvQRobotToolkit::getSchedTaskListData()
{
  const int id = robotId();
  return subjectOnFirstUse(
      this, mySchedTaskListData, "OvQRobotToolkit::getSchedTaskListData()",
      [this] { return getSchedTaskListProducer(); },
      [id](OvQClientRobotTaskListProducer *producer) {
        return withObjectName(new OvQTaskListData(id, producer), "Schedule Task List");
      },
      [](OvQClientRobotTaskListProducer *producer, OvQTaskListData *data) {
        producer->setTaskListData(data);
      });
}

OvQTaskListData *OvQRobotToolkit::getTaskListData()
{
  const int id = robotId();
  return subjectOnFirstUse(
      this, myTaskListData, "OvQRobotToolkit::getTaskListData()",
      [this] { return getTaskListProducer(); },
      [id](OvQClientRobotTaskListProducer *producer) {
        return withObjectName(new OvQTaskListData(id, producer), "Robot Task List");
      },
      [](OvQClientRobotTaskListProducer *producer, OvQTaskListData *data) {
        producer->setTaskListData(data);
      });
}

// Aux subjects are kept by name in a map, and a map cannot be read while another thread inserts,
// so each call takes the lock and there is no fast path. A name without a producer is not stored,
// and a later call asks for its producer again. An empty name, or a toolkit already cleared by
// deleteAll(), gives null.
OvQRobotAuxPolyData *OvQRobotToolkit::getAuxData(const QString &name)
{
  if (name.isEmpty())
    return nullptr;
  const std::string key = name.toLatin1().toStdString();
  OvQRobotAuxPolyData *data = nullptr;
  lock("OvQRobotToolkit::getAuxData()");
  if (myAuxDataMap != nullptr)
  {
    auto found = myAuxDataMap->find(key);
    if (found != myAuxDataMap->end())
      data = found->second;
    else
    {
      OvQClientRobotAuxPolyProducer *producer = getAuxDataProducer(name);
      if (producer != nullptr)
      {
        // The one key serves as object name, type and name, so the subject can be found by the
        // same text as its map entry.
        data = named(new OvQRobotAuxPolyData(robotId(), producer), key.c_str(), key.c_str(),
                     key.c_str());
        OVQ_CHECK_PTR(data);
        keepOnToolkitThread(data);
        (*myAuxDataMap)[key] = data;
        producer->setPolyData(data);
      }
    }
  }
  unlock("OvQRobotToolkit::getAuxData()");
  return data;
}

// Asking has a side effect: the text subject is made if the robot has a producer for it. Until
// items have arrived the answer is false, so an early false is not final.
bool OvQRobotToolkit::hasAuxTextData()
{
  OvQRobotAuxTextData *data = getAuxTextData();
  return data != nullptr && data->numItems() > 0;
}

OvQRobotAuxTextData *OvQRobotToolkit::getAuxTextData()
{
  const int id = robotId();
  return subjectOnFirstUse(
      this, myAuxTextData, "OvQRobotToolkit::getAuxTextData()",
      [this] { return getAuxTextProducer(); },
      [id](OvQClientRobotAuxTextProducer *producer) {
        return new OvQRobotAuxTextData(id, producer);
      },
      [](OvQClientRobotAuxTextProducer *producer, OvQRobotAuxTextData *data) {
        producer->setTextData(data);
      });
}

OvQVideoData *OvQRobotToolkit::getVideoData(const QString &cameraName)
{
  OvQCameraCollectionData *collection = getCameraCollectionData();
  return collection != nullptr ? collection->getVideoData(cameraName) : nullptr;
}

OvQDirData *OvQRobotToolkit::getDirData()
{
  return nullptr;
}

OvQClientFileTransferMgr *OvQRobotToolkit::getFileTransferMgr()
{
  return nullptr;
}

OvQClientMessageMgr *OvQRobotToolkit::getMessageMgr()
{
  return nullptr;
}

OvQSubRobotListData *OvQRobotToolkit::getSubRobotListData()
{
  const int id = robotId();
  return subjectOnFirstUse(
      this, mySubRobotListData, "OvQRobotToolkit::getSubRobotListData()",
      [this] { return getSubRobotListProducer(); },
      [id](OvQClientSubRobotListProducer *producer) {
        return new OvQSubRobotListData(id, producer);
      },
      [](OvQClientSubRobotListProducer *producer, OvQSubRobotListData *data) {
        producer->setSubRobotListData(data);
      });
}

void OvQRobotToolkit::setStartupComplete()
{
}

void OvQRobotToolkit::setInit()
{
  setInit(true);
}

// Acts on a change only: a second setInit(true) posts nothing, and setInit(false) clears the flag
// without a signal, after which a new setInit(true) announces the robot again.
void OvQRobotToolkit::setInit(bool isInit)
{
  // Asked before the toolkit lock: the environment calls toolkits while it
  // holds its own lock.
  bool isMultiRobot = isInit && OvQEnv::getIt()->isMultiRobot();
  lock("OvQRobotToolkit::setInit()");
  if (isInit == myIsInitialized)
  {
    unlock("OvQRobotToolkit::setInit()");
    return;
  }
  myIsInitialized = isInit;
  if (!isInit)
  {
    unlock("OvQRobotToolkit::setInit()");
    return;
  }
  // For a robot named "Dock" with id 3, the prefix becomes "Dock[3]: OvQRobotToolkit: ". It is
  // built from the base text rather than the current prefix, so a repeated initialization does not
  // add the name twice. Without a robot name it stays the base text.
  if (isCentralServer() || isMultiRobot)
  {
    // Several robots share the log: name the robot on each line.
    myLogPrefix = robotNamePrefix() + LOG_PREFIX_BASE;
  }
  // An error already reported is not followed by a message of success. When the message is posted,
  // it goes ahead of the initialized signal, so receivers get the two in that order.
  if (myErrorMessage.empty())
    postSignal(EMIT_STATUS_MESSAGE_CHANGED, new QVariant(tr("Initialization complete.")));
  postSignal(EMIT_INITIALIZED);
  unlock("OvQRobotToolkit::setInit()");
}

// Repeated values post nothing: from the initial false, the calls true, true, false give two
// events. Once a shutdown has started, the state is frozen and isConnected() keeps its last value.
void OvQRobotToolkit::setConnected(bool isConnected)
{
  lock("OvQRobotToolkit::setConnected()");
  if (isConnected != myIsConnected && !myIsShutdownStarted)
  {
    OvLog::log(OvLog::Normal, "%ssetConnected() robot = %i, connected = %i",
               myLogPrefix.c_str(), robotId(), isConnected ? 1 : 0);
    myIsConnected = isConnected;
    if (isConnected)
      myHasBeenConnected = true;
    postSignal(EMIT_CONNECTION_CHANGED, new QVariant(isConnected));
  }
  unlock("OvQRobotToolkit::setConnected()");
}

// The exchange stores and compares in one step, so when two threads set the same new code, one of
// them posts the change. The code starts at 0, so setting 0 first is no change.
void OvQRobotToolkit::setExitErrorCode(int code)
{
  if (myExitErrorCode.exchange(code) != code)
    postSignal(EMIT_EXIT_ERROR_CODE_CHANGED, new QVariant(code));
}

// Storing and posting happen under one lock, so with several callers the last event posted carries
// the text that is stored last. Unlike setConnected(), it posts even when the text is the same.
// The event carries the text itself, while the stored copy is its Latin-1 form.
void OvQRobotToolkit::setErrorMessage(const QString &text)
{
  lock("OvQRobotToolkit::setErrorMessage()");
  myErrorMessage = text.toLatin1().toStdString();
  postSignal(EMIT_ERROR_MESSAGE_CHANGED, new QVariant(text));
  unlock("OvQRobotToolkit::setErrorMessage()");
}

void OvQRobotToolkit::setStatusMessage(const QString &text)
{
  postSignal(EMIT_STATUS_MESSAGE_CHANGED, new QVariant(text));
}

void OvQRobotToolkit::setMapDataLoaded(bool isLoaded)
{
  postSignal(EMIT_MAP_DATA_LOADED, new QVariant(isLoaded));
}

void OvQRobotToolkit::lock(const char *)
{
  myMutex.lock();
}

void OvQRobotToolkit::unlock(const char *)
{
  myMutex.unlock();
}

// Returns a copy because setInit() may rebuild the string on another thread as soon as the lock is
// released.
std::string OvQRobotToolkit::logPrefix() const
{
  QMutexLocker locker(&myMutex);
  return myLogPrefix;
}

std::string OvQRobotToolkit::robotNamePrefix() const
{
  QByteArray name = robotName().toLatin1();
  if (name.isEmpty())
    return std::string();
  char buffer[ROBOT_PREFIX_SIZE];
  // snprintf() cuts an overlong name at the buffer's end and still terminates it; in that case the
  // id and the colon are cut off too.
  snprintf(buffer, sizeof(buffer), "%s[%i]: ", name.constData(), robotId());
  return buffer;
}

// Qt's event queue takes the event and deletes it after delivery, so the event must be on the heap
// and must not be touched after this call. Posting only queues, so it can be done with the toolkit
// lock held; no receiver runs inside the call.
void OvQRobotToolkit::postSignal(int signalId, QVariant *param)
{
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(signalId, param));
}

// Runs on the toolkit's thread, where Qt delivers posted events, and so gives the setters' signals
// one thread and one order. Events of other types are ignored.
void OvQRobotToolkit::customEvent(QEvent *event)
{
  OvQEmitSignalEvent *emitEvent = OvQEmitSignalEvent::cast(event);
  if (emitEvent == nullptr)
    return;
  int signalId = emitEvent->getSignalId();
  // Nothing may reach the receivers of a toolkit that is going away, except
  // the notice that lets them forget it.
  if (isShuttingDown() && signalId != EMIT_DISCONNECT_ALL)
  {
    OvLog::log(OvLog::Normal, "%scustomEvent() robot %i dropping event due to shutdown (signal ID = %i)",
               logPrefix().c_str(), robotId(), signalId);
    return;
  }
  switch (signalId)
  {
  case EMIT_INITIALIZED:
    emit initialized();
    break;
  case EMIT_CONNECTION_CHANGED:
  {
    bool isConnected = boolParam(emitEvent);
    emit connectionChanged(isConnected);
    emit connectionChanged(robotId(), isConnected);
    break;
  }
  case EMIT_STATUS_MESSAGE_CHANGED:
    emit statusMessageChanged(stringParam(emitEvent));
    break;
  case EMIT_ERROR_MESSAGE_CHANGED:
    emit errorMessageChanged(stringParam(emitEvent));
    break;
  case EMIT_MAP_DATA_LOADED:
  {
    // Called without a receiver, so it adds no connection. If the environment has no map yet, this
    // may start the map producer, and the signal carries an empty name when there is still no map.
    OvQMapData *mapData = getMapData(nullptr, nullptr);
    emit mapDataLoaded(mapData != nullptr ? mapData->mapId().idText() : QString(),
                       boolParam(emitEvent));
    break;
  }
  case EMIT_ROUTE_LIST_DATA_LOADED:
    emit routeListDataLoaded(boolParam(emitEvent));
    break;
  case EMIT_EXIT_ERROR_CODE_CHANGED:
    emit exitErrorCodeChanged(intParam(emitEvent));
    break;
  case EMIT_DISCONNECT_ALL:
    // The lock is held while receivers run. Those called directly on this thread can still use the
    // toolkit, since the lock is recursive, but they must not wait for another thread that needs
    // it.
    lock("OvQRobotToolkit::customEvent()");
    // Qt emits destroyed() only from the destructor; receivers are told now,
    // while the toolkit can still be asked, and then let go.
    emit destroyed(this);
    // Drops the connections to all of the toolkit's signals, so the destroyed() that Qt emits from
    // the destructor does not reach the same receivers a second time.
    disconnect();
    unlock("OvQRobotToolkit::customEvent()");
    break;
  default:
    QObject::customEvent(event);
    break;
  }
}
