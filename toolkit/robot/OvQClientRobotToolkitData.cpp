// The networked toolkit's data flow: which data types the server offers,
// the requests that bring the data in, the count of what is awaited until the
// toolkit is initialized, request intervals and the video's pace while audio
// is in use.

#include "OvQClientRobotToolkit.h"

#include "OvClientBase.h"
#include "OvNetPacket.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQAudioData.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraProducer.h"
#include "OvQClientActionData.h"
#include "OvQClientDataTypes.h"
#include "OvQClientDockingStatusProducer.h"
#include "OvQClientMapProducer.h"
#include "OvQClientMappingStatusProducer.h"
#include "OvQClientRobotAuxPolyProducer.h"
#include "OvQClientRobotAuxTextProducer.h"
#include "OvQClientRobotProducer.h"
#include "OvQClientRobotStatusProducer.h"
#include "OvQClientRobotUserPrefs.h"
#include "OvQClientRouteListProducer.h"
#include "OvQClientSubRobotListProducer.h"
#include "OvQClientVideoProducer.h"
#include "OvQCommMonitorData.h"
#include "OvQConfigData.h"
#include "OvQDataProducer.h"
#include "OvQDataSubject.h"
#include "OvQDockingStatusData.h"
#include "OvQDockingStatusProducer.h"
#include "OvQDirData.h"
#include "OvQEnv.h"
#include "OvQMapData.h"
#include "OvQMappingStatusData.h"
#include "OvQMappingStatusProducer.h"
#include "OvQRobotAuxPolyData.h"
#include "OvQRobotAuxTextData.h"
#include "OvQRobotData.h"
#include "OvQRobotProducer.h"
#include "OvQRobotStatusData.h"
#include "OvQRouteListData.h"
#include "OvQScheduleData.h"
#include "OvQSubRobotListData.h"
#include "OvQTaskListData.h"
#include "OvQVideoProducer.h"

#include <QMutexLocker>

#include <algorithm>
#include <map>
#include <string>

namespace {

/// The request name tested for each data-type key. A producer's own request
/// name is asked of the producer class, so that the test and the request the
/// producer later sends always agree. An empty name marks a key that a rule
/// of its own decides or that is reached another way; a key not in the table
/// ("deliveryState", "mapChangeInProgress") is never offered.
std::map<std::string, std::string> buildRequestNameTable()
{
  std::map<std::string, std::string> table = {
      {"robotData", OvQClientRobotProducer::getPacketName()},
      {"auxPolyData", "getDrawingList"},
      {"auxTextData", ""},
      {"ClientActionData", ""},
      {"cameraCollectionData", "getCameraList"},
      {"cameraData", ""},
      {"commMonitorData", "getHeartbeatInterval"},
      {"configData", "getConfig"},
      {"dirData", "getDirListing"},
      {"dockData", OvQClientDockingStatusProducer::getPacketName()},
      {"locData", "getLocPoints"},
      {"mapData", OvQClientMapProducer::getPacketName()},
      {"mappingData", OvQClientMappingStatusProducer::getPacketName()},
      {"pathData", "getPath"},
      {"routeListData", OvQClientRouteListProducer::getPacketName()},
      {"scheduleData", "getSchedule"},
      {"schedTaskListData", "getSchedTaskList"},
      {"subRobotListData", OvQClientSubRobotListProducer::getPacketName()},
      {"taskListData", "getRobotTaskList"},
      {"videoData", ""},
      {"slowVideoData", ""},
  };
  static const char *const statusKeys[] = {
      "statusSafeDriveData", "waitState",   "pauseState",   "pathPlannerStatus",     "goalName",
      "queryMotors",         "locState",    "autoDockInfo", "modeBusyChanged", "idleProcessingPending"};
  for (const char *key : statusKeys)
    table[key] = OvQClientRobotStatusProducer::getPacketName(QString::fromLatin1(key)).toStdString();
  return table;
}

/// Restarts one producer with its pause state kept: a paused producer is
/// resumed first, so that the restart really asks again, and then paused.
void restartKeepingPause(OvQDataProducer *producer)
{
  if (producer == nullptr)
    return;
  const bool wasPaused = producer->isPaused();
  if (wasPaused)
    producer->resumeProduction();
  producer->restartProduction();
  if (wasPaused)
    producer->pauseProduction();
}

/// Restarts a camera's producer; a paused one is paused again afterwards.
void restartCameraProducer(OvQDataProducer *producer)
{
  if (producer == nullptr)
    return;
  const bool wasPaused = producer->isPaused();
  producer->restartProduction();
  if (wasPaused)
    producer->pauseProduction();
}

} // namespace

// --- Data existence ---

void OvQClientRobotToolkit::checkDataExists()
{
  OvClientBase *client = myClientBase;
  // Only a connected toolkit can learn what its server offers.
  if (!OVQ_ASSERT(client != NULL))
    return;

  const std::map<std::string, std::string> requestNames = buildRequestNameTable();
  const std::string prefix = clientLogPrefix();
  const QStringList keys = OvQClientDataTypes::getIt()->getDataTypeList();

  lock("OvQClientRobotToolkit::checkDataExists()");
  for (const QString &keyText : keys)
  {
    const std::string key = keyText.toStdString();
    auto found = requestNames.find(key);
    if (found == requestNames.end())
    {
      qDebug("%scheckDataExists() did not find packet name for %s", prefix.c_str(), key.c_str());
      continue;
    }
    const std::string &requestName = found->second;
    if (requestName.empty())
    {
      if (key == "auxTextData")
      {
        const bool exists = client->hasData("getStringsInfo") && client->hasData("getStrings");
        myDataExistsMap[key] = exists;
        qDebug("%scheckDataExists() AUX_TEXT_DATA = %i", prefix.c_str(), exists ? 1 : 0);
      }
      else if (key == "ClientActionData")
      {
        const bool exists = client->hasData("beep") && client->hasData("requestClientScreenshot");
        myDataExistsMap[key] = exists;
        qDebug("%scheckDataExists() CLIENT_ACTION_DATA = %i", prefix.c_str(), exists ? 1 : 0);
      }
      continue;
    }
    myDataExistsMap[key] = client->hasData(requestName.c_str());
  }

  // Older servers offer the map, the task list and the drawings under
  // other requests; the producers choose among them later.
  static const char *const mapFallbacks[] = {"getMapMultiScans", "getMapBinary", "getMap"};
  for (const char *request : mapFallbacks)
  {
    if (hasMapData())
      break;
    myDataExistsMap["mapData"] = client->hasData(request);
  }
  if (!lookupDataExists(QStringLiteral("taskListData")))
    myDataExistsMap["taskListData"] = client->hasData("getTaskList");
  if (!lookupDataExists(QStringLiteral("auxPolyData")))
    myDataExistsMap["auxPolyData"] = client->hasData("listDrawings");
  myIsDataListRead = true;
  unlock("OvQClientRobotToolkit::checkDataExists()");
}

bool OvQClientRobotToolkit::dataExists(const QString &dataTypeName)
{
  return lookupDataExists(dataTypeName);
}

bool OvQClientRobotToolkit::lookupDataExists(const QString &dataTypeName)
{
  if (dataTypeName.isEmpty())
    return false;
  const std::string key = dataTypeName.toStdString();
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  auto found = myDataExistsMap.find(key);
  return found != myDataExistsMap.end() && found->second;
}

bool OvQClientRobotToolkit::hasMapData()
{
  return lookupDataExists(QStringLiteral("mapData"));
}

// --- Data requests and initialization ---

void OvQClientRobotToolkit::requestData()
{
  lock("OvQClientRobotToolkit::requestData()");
  const std::string prefix = clientLogPrefix();

  requestDataObject(getSubRobotListData(), true);

  if (myClientBase != nullptr)
  {
    if (isCentralServer() && myClientBase->hasData("identGetConnectionID"))
    {
      if (myConnectionIdCB == nullptr)
      {
        myConnectionIdCB = new PacketCB(this, &OvQClientRobotToolkit::handleConnectionId);
        OVQ_CHECK_PTR(myConnectionIdCB);
      }
      if (myConnectionIdCB != nullptr)
      {
        myClientBase->addHandler("identGetConnectionID", myConnectionIdCB);
        myClientBase->requestOnce("identGetConnectionID", nullptr);
      }
    }
    else if (isSubRobot() && myClientBase->hasData("identSetConnectionID"))
    {
      const int id = connectionId();
      if (id != 0)
      {
        OvNetPacket packet;
        packet.uByte4ToBuf(static_cast<std::uint32_t>(id));
        myClientBase->requestOnce("identSetConnectionID", &packet);
        qDebug("%srequestData() set connection id %i", prefix.c_str(), id);
      }
      else
      {
        qDebug("%srequestData() set connection id is available, but id not set", prefix.c_str());
      }
    }
  }

  // The commander exists before any data arrives.
  getRobotCommander();

  if (hasMapData())
  {
    OvQMapData *mapData = getMapData(this, SLOT(handleMapDataLoaded(const QString &, bool)));
    if (mapData != nullptr)
    {
      requestDataObject(mapData, true);
    }
    else if (getMapProducer() != nullptr)
    {
      // The map data is made once the map producer has the map; its load
      // report ends this wait. Without a map producer nothing would ever
      // report the map, and the toolkit would never become initialized.
      myPendingDataNames.push_back("Map Data");
      ++myRequestedCount;
    }
  }

  requestDataObject(getRouteListData(), true);

  if (requestList("getDrawingList", "auxPolyData", myAuxDataListItemCB))
  {
    delete myAuxDataListCB;
    myAuxDataListCB = nullptr;
  }
  else
  {
    delete myAuxDataListItemCB;
    myAuxDataListItemCB = nullptr;
    if (!requestList("listDrawings", "auxPolyData", myAuxDataListCB))
    {
      delete myAuxDataListCB;
      myAuxDataListCB = nullptr;
    }
  }
  if (!requestList("listCommands", "Command List", myCommandListCB))
  {
    delete myCommandListCB;
    myCommandListCB = nullptr;
  }
  if (!requestList("listStringCommands", "String Command List", myStringCommandListCB))
  {
    delete myStringCommandListCB;
    myStringCommandListCB = nullptr;
  }

  requestDataObject(getRobotData(), true);
  requestDataObject(getAuxTextData(), true);
  requestDataObject(getCameraCollectionData(), true);
  requestDataObject(getConfigData(), true);
  requestDataObject(getServerConfigData(), true);
  requestDataObject(getCommMonitorData(), true);
  requestDataObject(getDockingStatusData(), true);
  requestDataObject(getLocalizationData(), true);
  requestDataObject(getMappingStatusData(), true);
  requestDataObject(getPathData(), true);
  requestDataObject(getRobotStatusData(), true);
  requestDataObject(getTaskListData(), true);
  requestDataObject(getClientActionData(), false);
  requestDataObject(getScheduleData(), true);
  requestDataObject(getSchedTaskListData(), true);
  requestDataObject(getDirData(), true);

  getMessageMgr();

  myRequestDataDone = true;
  // Everything awaited may have reported while it was being requested (data
  // that was complete already); no later report would then come to say so.
  const bool isAllReceived = myRequestedCount > 0 && myReceivedCount >= myRequestedCount;
  unlock("OvQClientRobotToolkit::requestData()");
  if (isAllReceived)
    setInit(true);
}

void OvQClientRobotToolkit::requestDataObject(QObject *subject, bool wait)
{
  if (subject == nullptr)
    return;
  const QString name = subject->objectName();
  qDebug("%srequestDataObject for %s", clientLogPrefix().c_str(), qPrintable(name));

  lock("OvQClientRobotToolkit::requestDataObject()");
  if (wait && !name.isEmpty())
  {
    OvQDataSubject *dataSubject = qobject_cast<OvQDataSubject *>(subject);
    // Only a data subject reports that it is initialized.
    if (OVQ_ASSERT(dataSubject != NULL))
    {
      myPendingDataNames.push_back(name.toStdString());
      ++myRequestedCount;
      if (dataSubject->connectInitialized(this, SLOT(handleDataInitialized()), nullptr))
        handleDataInitialized(name);
    }
  }
  unlock("OvQClientRobotToolkit::requestDataObject()");
}

bool OvQClientRobotToolkit::requestList(const char *packetName, const char *dataName,
                                        OvFunctor1<OvNetPacket *> *handlerCB)
{
  if (!OVQ_ASSERT(myClientBase && handlerCB && packetName && dataName))
    return false;
  if (!myClientBase->hasData(packetName))
    return false;
  myClientBase->addHandler(packetName, handlerCB);
  myClientBase->requestOnce(packetName, nullptr);

  lock("OvQClientRobotToolkit::requestList()");
  ++myRequestedCount;
  myPendingDataNames.push_back(dataName);
  qDebug("%srequestList for %s", clientLogPrefix().c_str(), dataName);
  unlock("OvQClientRobotToolkit::requestList()");
  return true;
}

void OvQClientRobotToolkit::handleDataInitialized(const QString &dataName)
{
  if (isInitialized())
    return;
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(dataName)))
    return;

  lock("OvQClientRobotToolkit::handleDataInitialized()");
  const std::string name = dataName.toStdString();
  qDebug("%shandleDataInitialized for %s", clientLogPrefix().c_str(), name.c_str());
  // Each time a name is awaited it counts once: a report of a name that is
  // not pending (a repeated list end, a subject initialized again) would
  // otherwise stand in for an item still missing.
  auto pending = std::find(myPendingDataNames.begin(), myPendingDataNames.end(), name);
  if (pending == myPendingDataNames.end())
  {
    unlock("OvQClientRobotToolkit::handleDataInitialized()");
    return;
  }
  myPendingDataNames.erase(pending);
  ++myReceivedCount;
  if (myReceivedCount < myRequestedCount)
  {
    // Near the end, name what is still missing, so that a data item that
    // never arrives shows in the log.
    if (myReceivedCount >= myRequestedCount - 3)
    {
      const char *robotPrefix = OvQ::getRobotLogPrefix(robotId());
      for (const std::string &pending : myPendingDataNames)
        qDebug("%sOvClientRobotToolkit: %s not yet received", robotPrefix, pending.c_str());
    }
  }
  else if (myRequestDataDone)
  {
    setInit(true);
  }
  unlock("OvQClientRobotToolkit::handleDataInitialized()");
}

void OvQClientRobotToolkit::handleDataInitialized()
{
  QString name = QStringLiteral("unknown");
  QObject *from = sender();
  if (from != nullptr)
    name = from->objectName();

  OvQDataSubject *subject = qobject_cast<OvQDataSubject *>(from);
  if (subject != nullptr && !subject->isPausable())
  {
    OvQDataProducer *producer = subject->getProducer();
    if (producer != nullptr)
    {
      qDebug("%shandleDataInitialized() pausing production of %s", clientLogPrefix().c_str(),
             qPrintable(subject->objectName()));
      // Called without the toolkit lock: a producer may ask the toolkit
      // for its interval while it holds its own lock.
      producer->pauseProduction();
      lock("OvQClientRobotToolkit::handleDataInitialized()");
      myPausedSubjects.append(subject);
      unlock("OvQClientRobotToolkit::handleDataInitialized()");
    }
  }
  handleDataInitialized(name);
}

int OvQClientRobotToolkit::getRequestedCount() const
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myRequestedCount;
}

int OvQClientRobotToolkit::getReceivedCount() const
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myReceivedCount;
}

QStringList OvQClientRobotToolkit::getPendingDataNames() const
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  QStringList names;
  for (const std::string &name : myPendingDataNames)
    names << QString::fromStdString(name);
  return names;
}

bool OvQClientRobotToolkit::isRequestDataDone() const
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return myRequestDataDone;
}

// --- Request intervals ---

int OvQClientRobotToolkit::getRequestInterval(const QString &dataTypeName, int robotId)
{
  const int defaultInterval = 1000;
  OvQClientRobotToolkit *ct = dynamic_cast<OvQClientRobotToolkit *>(OvQRobotToolkit::getIt(robotId));
  if (ct == nullptr && robotId != 0 && OvQEnv::getIt()->isToolkitErased(robotId))
  {
    // The robot has left the environment (lost, or let go), while its
    // producers stay until its toolkit is deleted: an observer pass queued
    // while it was there (a map item of it made or dropped as the windows
    // follow the loss) still pauses or resumes them. The robot preferences
    // are every networked robot's: they answer for it.
    OvQClientRobotUserPrefs *shared = sharedClientRobotUserPrefs();
    return shared != nullptr ? shared->getRequestInterval(dataTypeName) : defaultInterval;
  }
  if (!OVQ_ASSERT(ct != NULL))
  {
    qWarning("OvQClientRobotToolkit::getRequestInterval(%s) failed to get client toolkit for robot %i, "
             "returning %i",
             qPrintable(dataTypeName), robotId, defaultInterval);
    return defaultInterval;
  }
  OvQClientRobotUserPrefs *up = ct->getClientRobotUserPrefs();
  if (!OVQ_ASSERT(up != NULL))
  {
    qWarning("OvQClientRobotToolkit::getRequestInterval(%s) failed to get user prefs, returning %i",
             qPrintable(dataTypeName), defaultInterval);
    return defaultInterval;
  }
  return up->getRequestInterval(dataTypeName);
}

void OvQClientRobotToolkit::handleDataRequestIntervalChanged(const QString &dataTypeName, int interval)
{
  const std::string prefix = clientLogPrefix();
  qDebug("%shandleDataRequestIntervalChanged() type %s interval = %i", prefix.c_str(),
         qPrintable(dataTypeName), interval);
  // The preferences are shared: another robot's start changes them while
  // this one is going (lost, refused, let go). A producer restarted now
  // would ask a robot that is dropped for data again.
  if (isShuttingDown())
    return;

  // Each producer reads its interval again when it restarts.
  OvQDataProducer *producer = nullptr;
  if (getAuxDataNames().contains(dataTypeName))
    producer = getAuxDataProducer(dataTypeName);
  else if (dataTypeName == QLatin1String("robotData"))
    producer = getRobotProducer();
  else if (dataTypeName == QLatin1String("auxTextData"))
    producer = getAuxTextProducer();
  else if (dataTypeName == QLatin1String("dockData"))
    producer = getDockingStatusProducer();
  else if (dataTypeName == QLatin1String("locData"))
    producer = getLocalizationProducer();
  else if (dataTypeName == QLatin1String("mappingData"))
    producer = getMappingStatusProducer();
  else if (dataTypeName == QLatin1String("pathData"))
    producer = getPathProducer();
  else if (dataTypeName == QLatin1String("ClientActionData") || dataTypeName == QLatin1String("configData") ||
           dataTypeName == QLatin1String("mapData") || dataTypeName == QLatin1String("routeListData"))
    return;
  else if (dataTypeName == QLatin1String("audioRecLev"))
  {
    qDebug("%sSetting audio record level request interval is unimplemented.", prefix.c_str());
    return;
  }
  else if (dataTypeName == QLatin1String("audioVolume"))
  {
    qDebug("%sSetting audio volume level request interval is unimplemented.", prefix.c_str());
    return;
  }
  else
  {
    const bool isCamera = dataTypeName.contains(QLatin1String("CameraData"), Qt::CaseSensitive);
    const bool isVideo =
        !isCamera && dataTypeName.contains(QLatin1String("VideoData"), Qt::CaseSensitive);
    if (!isCamera && !isVideo)
      return;
    OvQCameraCollectionData *cameras = getCameraCollectionData();
    if (cameras == nullptr)
      return;
    // Only producers that exist are restarted: one made here would ask for
    // data nobody shows.
    for (const QString &cameraName : cameras->getCameraNames())
    {
      if (isCamera)
        restartCameraProducer(cameras->findCameraProducer(cameraName));
      else
        restartCameraProducer(cameras->findVideoProducer(cameraName));
    }
    return;
  }
  restartKeepingPause(producer);
}

// --- Audio ---

void OvQClientRobotToolkit::handleListening()
{
  lock("OvQClientRobotToolkit::handleListening()");
  OvQAudioData *audioData = myAudioData;
  unlock("OvQClientRobotToolkit::handleListening()");
  if (audioData == nullptr)
  {
    ovqAssertFailed("myAudioData != NULL", __FILE__, __LINE__);
    return;
  }
  OvQClientRobotUserPrefs *up = getClientRobotUserPrefs();
  if (!OVQ_ASSERT(up != NULL))
    return;

  const bool isAudioInUse = audioData->isListening() || audioData->isTalking();
  OvQCameraCollectionData *cameras = getCameraCollectionData();
  if (cameras == nullptr)
    return;
  for (const QString &cameraName : cameras->getCameraNames())
  {
    OvQClientVideoProducer *video = dynamic_cast<OvQClientVideoProducer *>(getVideoProducer(cameraName));
    if (video != nullptr)
      video->setSlowVideo(isAudioInUse);
  }
}
