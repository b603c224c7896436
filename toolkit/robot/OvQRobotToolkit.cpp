#include "OvQRobotToolkit.h"

#include "OvLog.h"
#include "OvQAssert.h"
#include "OvQAudioData.h"
#include "OvQCameraCollectionData.h"
#include "OvQConfigData.h"
#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"
#include "OvQMapProducer.h"
#include "OvQRobotCommander.h"
#include "OvQRobotData.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotAuxPolyData.h"
#include "OvQRobotAuxTextData.h"
#include "OvQRouteListData.h"
#include "OvQRouteListProducer.h"
#include "OvQTaskListData.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QVariant>

#include <cstdio>

namespace {
const char *const LOG_PREFIX_BASE = "OvQRobotToolkit: ";
// Longest robot part of a log prefix, terminator included.
const size_t ROBOT_PREFIX_SIZE = 512;

bool boolParam(const OvQEmitSignalEvent *event)
{
  const QVariant *param = event->getSignalParam();
  return param != nullptr && param->toBool();
}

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

OvQRobotToolkit *OvQRobotToolkit::getIt(int robotId)
{
  OvQEnv *env = OvQEnv::getIt();
  OvQRobotToolkit *toolkit = env->getToolkit(robotId);
  if (toolkit == nullptr && !env->isToolkitErased(robotId))
    OvLog::log(OvLog::Normal, "OvQRobotToolkit::getIt(%i) called before toolkit initialized",
               robotId);
  return toolkit;
}

void OvQRobotToolkit::setIt(OvQRobotToolkit *it)
{
  if (!OVQ_ASSERT(it != NULL))
    return;
  if (!OvQEnv::getIt()->addToolkit(it))
    OvLog::log(OvLog::Normal, "OvQRobotToolkit::setIt(), error setting toolkit for robot %i",
               it->robotId());
}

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

void OvQRobotToolkit::deleteAll()
{
  lock("OvQRobotToolkit::~OvQRobotToolkit()");
  // Owned members go in this order: myRobotCommander, myRobotProducer,
  // myRobotData, myClientActionProducer, myClientActionData,
  // myCameraCollectionProducer, myCameraCollectionData,
  // myCommMonitorProducer, myCommMonitorData, myConfigData, myDirData,
  // myDockingStatusProducer, myDockingStatusData, myDownloadStatusData,
  // myFileTransferMgr, myLocalizationProducer, myLocalizationData, the map
  // producer, myMappingStatusProducer, myMappingStatusData, myMessageMgr,
  // myPathProducer, myPathData, myPrototypeMgr, myRobotStatusProducer,
  // myRobotStatusData, myRouteListProducer, myRouteListData,
  // mySchedTaskListProducer, mySchedTaskListData, mySubRobotListProducer,
  // mySubRobotListData, myTaskListProducer, myTaskListData, myAudioData, the
  // aux producers, the aux subjects, myAuxTextProducer, myAuxTextData.
  // Each producer goes before its subject, so that none feeds a subject that
  // is going away. Members whose classes are not part of this build yet
  // cannot be filled; each is released here with releaseProducer() or
  // releaseDestroyable() as its class joins.
  releaseDestroyable(myRobotCommander);
  releaseDestroyable(myRobotData);
  releaseDestroyable(myCameraCollectionData);
  releaseDestroyable(myConfigData);
  releaseDestroyable(myLocalizationData);
  OvQMapProducer *mapProducer = myMapProducerPtr.data();
  myMapProducerPtr.clear();
  releaseProducer(mapProducer);
  releaseDestroyable(myPathData);
  releaseProducer(myRouteListProducer);
  releaseDestroyable(myRobotStatusData);
  releaseDestroyable(myRouteListData);
  releaseDestroyable(mySchedTaskListData);
  releaseDestroyable(myTaskListData);
  releaseDestroyable(myAudioData);
  if (myAuxProducerMap != nullptr)
  {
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

bool OvQRobotToolkit::connectInitialized(QObject *receiver, const char *initSlot,
                                         const char *destroyedSlot)
{
  if (receiver != nullptr && destroyedSlot != nullptr)
  {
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

void OvQRobotToolkit::shutdown()
{
  OvLog::log(OvLog::Normal, "%sshutdown in progress", logPrefix().c_str());
  startNonBlockingShutdown();
  finishNonBlockingShutdown();
}

void OvQRobotToolkit::startNonBlockingShutdown()
{
  if (myIsShutdownStarted)
    return;
  emit aboutToShutdown(robotId());
  myIsShutdownStarted = true;
}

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

OvQMapRobotPrototypeMgr *OvQRobotToolkit::getPrototypeMgr()
{
  // The manager is made here once the map item layer is part of the build.
  return myPrototypeMgr;
}

void OvQRobotToolkit::destroy()
{
  postSignal(EMIT_DISCONNECT_ALL);
  deleteLater();
}

// The subjects below are made from their producers once the data classes
// are part of the build; until then each getter hands out its member.

OvQRobotData *OvQRobotToolkit::getRobotData()
{
  return myRobotData;
}

OvQClientActionData *OvQRobotToolkit::getClientActionData()
{
  return myClientActionData;
}

OvQCameraCollectionData *OvQRobotToolkit::getCameraCollectionData()
{
  return myCameraCollectionData;
}

OvQCameraData *OvQRobotToolkit::getCameraData(const QString &cameraName)
{
  OvQCameraCollectionData *collection = getCameraCollectionData();
  return collection != nullptr ? collection->getCameraData(cameraName) : nullptr;
}

OvQCommMonitorData *OvQRobotToolkit::getCommMonitorData()
{
  return myCommMonitorData;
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
  return myDockingStatusData;
}

OvQDownloadStatusData *OvQRobotToolkit::getDownloadStatusData()
{
  return myDownloadStatusData;
}

OvQRobotAuxPolyData *OvQRobotToolkit::getLocalizationData()
{
  return myLocalizationData;
}

OvQMapData *OvQRobotToolkit::getMapData(QObject *receiver, const char *member)
{
  if (!hasMapData())
    return nullptr;
  if (receiver != nullptr && member != nullptr)
  {
    // One connection per caller, however often it asks.
    disconnect(this, SIGNAL(mapDataLoaded(const QString &, bool)), receiver, member);
    connect(this, SIGNAL(mapDataLoaded(const QString &, bool)), receiver, member);
  }
  if (getMapProducer() == nullptr)
  {
    OvLog::log(OvLog::Normal, "%sgetMapData() map producer not created", logPrefix().c_str());
    return nullptr;
  }
  // The map data comes from the environment's map registry or the map
  // producer, neither of which is part of the build yet.
  return nullptr;
}

bool OvQRobotToolkit::hasMapData()
{
  return dataExists("mapData");
}

OvQMappingStatusData *OvQRobotToolkit::getMappingStatusData()
{
  return myMappingStatusData;
}

OvQRobotAuxPolyData *OvQRobotToolkit::getPathData()
{
  return myPathData;
}

OvQRobotStatusData *OvQRobotToolkit::getRobotStatusData()
{
  return myRobotStatusData;
}

OvQRouteListData *OvQRobotToolkit::getRouteListData()
{
  return myRouteListData;
}

OvQScheduleData *OvQRobotToolkit::getScheduleData()
{
  return nullptr;
}

OvQTaskListData *OvQRobotToolkit::getSchedTaskListData()
{
  return mySchedTaskListData;
}

OvQTaskListData *OvQRobotToolkit::getTaskListData()
{
  return myTaskListData;
}

OvQRobotAuxPolyData *OvQRobotToolkit::getAuxData(const QString &name)
{
  if (name.isEmpty())
    return nullptr;
  OvQRobotAuxPolyData *data = nullptr;
  lock("OvQRobotToolkit::getAuxData()");
  if (myAuxDataMap != nullptr)
  {
    auto found = myAuxDataMap->find(name.toLatin1().toStdString());
    if (found != myAuxDataMap->end())
      data = found->second;
  }
  unlock("OvQRobotToolkit::getAuxData()");
  return data;
}

bool OvQRobotToolkit::hasAuxTextData()
{
  OvQRobotAuxTextData *data = getAuxTextData();
  return data != nullptr && data->numItems() > 0;
}

OvQRobotAuxTextData *OvQRobotToolkit::getAuxTextData()
{
  return myAuxTextData;
}

OvQVideoData *OvQRobotToolkit::getVideoData(const QString &cameraName)
{
  OvQCameraCollectionData *collection = getCameraCollectionData();
  return collection != nullptr ? collection->getVideoData(cameraName) : nullptr;
}

OvQFileData *OvQRobotToolkit::getDirData()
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
  return mySubRobotListData;
}

void OvQRobotToolkit::setStartupComplete()
{
}

void OvQRobotToolkit::setInit()
{
  setInit(true);
}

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
  if (isCentralServer() || isMultiRobot)
  {
    // Several robots share the log: name the robot on each line.
    myLogPrefix.clear();
    QByteArray name = robotName().toLatin1();
    if (!name.isEmpty())
    {
      char buffer[ROBOT_PREFIX_SIZE];
      snprintf(buffer, sizeof(buffer), "%s[%i]: ", name.constData(), robotId());
      myLogPrefix = buffer;
    }
    myLogPrefix += LOG_PREFIX_BASE;
  }
  if (myErrorMessage.empty())
    postSignal(EMIT_STATUS_MESSAGE_CHANGED, new QVariant(tr("Initialization complete.")));
  postSignal(EMIT_INITIALIZED);
  unlock("OvQRobotToolkit::setInit()");
}

void OvQRobotToolkit::setConnected(bool isConnected)
{
  lock("OvQRobotToolkit::setConnected()");
  if (isConnected != myIsConnected && !myIsShutdownStarted)
  {
    OvLog::log(OvLog::Normal, "%ssetConnected() robot = %i, connected = %i",
               myLogPrefix.c_str(), robotId(), isConnected ? 1 : 0);
    myIsConnected = isConnected;
    postSignal(EMIT_CONNECTION_CHANGED, new QVariant(isConnected));
  }
  unlock("OvQRobotToolkit::setConnected()");
}

void OvQRobotToolkit::setExitErrorCode(int code)
{
  if (myExitErrorCode.exchange(code) != code)
    postSignal(EMIT_EXIT_ERROR_CODE_CHANGED, new QVariant(code));
}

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

std::string OvQRobotToolkit::logPrefix() const
{
  QMutexLocker locker(&myMutex);
  return myLogPrefix;
}

void OvQRobotToolkit::postSignal(int signalId, QVariant *param)
{
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(signalId, param));
}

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
    // Named after the robot's map data; getMapData() has none to give
    // until the map registry holds map data, so the name stays empty.
    getMapData(nullptr, nullptr);
    emit mapDataLoaded(QString(), boolParam(emitEvent));
    break;
  }
  case EMIT_ROUTE_LIST_DATA_LOADED:
    emit routeListDataLoaded(boolParam(emitEvent));
    break;
  case EMIT_EXIT_ERROR_CODE_CHANGED:
    emit exitErrorCodeChanged(intParam(emitEvent));
    break;
  case EMIT_DISCONNECT_ALL:
    lock("OvQRobotToolkit::customEvent()");
    // Qt emits destroyed() only from the destructor; receivers are told now,
    // while the toolkit can still be asked, and then let go.
    emit destroyed(this);
    disconnect();
    unlock("OvQRobotToolkit::customEvent()");
    break;
  default:
    QObject::customEvent(event);
    break;
  }
}
