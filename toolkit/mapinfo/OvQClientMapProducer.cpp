/*
 * Carries a robot's map from its server into the environment's map data as a chain of packets and
 * posted events. The map name reply becomes a create-map event, whose handler binds the robot to
 * existing map data, waits for it with a timer, or creates it and sends one download request. The
 * data handlers then feed myOrvoMap until the end of the map arrives and a process-map event is
 * posted. Update notices go through myIsUpdateInProgress and myIsUpdatePending, and
 * handleMapUpdated() starts the chain again. myMutex guards the state shared by the loop and GUI
 * threads; helpers such as completeDownload() run with it already held.
 */
#include "OvQClientMapProducer.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQConfigData.h"
#include "OvQDownloadStatusData.h"
#include "OvQEmitSignalEvent.h"
#include "OvQEnv.h"
#include "OvQEventTypes.h"
#include "OvQMapData.h"
#include "OvQPacketEvent.h"
#include "OvQRobotServerInfo.h"
#include "OvQRobotDownloadInfo.h"
#include "OvQRobotToolkit.h"
#include "OvQSubRobotListData.h"

#include "OvClientBase.h"
#include "OvConfig.h"
#include "OvConfigSection.h"
#include "OvLog.h"
#include "OvMapInterface.h"
#include "OvMapSimple.h"
#include "OvNetPacket.h"

#include <QCoreApplication>
#include <QTimer>
#include <QVariant>
#include <QtDebug>

#include <cstring>
#include <vector>

namespace
{

/// Bytes of one point (x, y) and of one line segment (x1, y1, x2, y2).
constexpr int CLIENT_MAP_POINT_BYTES = 8;
// Both sizes follow from four-byte coordinates: 2 * 4 = 8 for a point and 4 * 4 = 16 for a
// segment. They must match the number of bufToByte4() reads per element in readPointBlock() and
// readLineBlock(), or the bounded counts come out wrong.
constexpr int CLIENT_MAP_SEGMENT_BYTES = 16;

/// The requests of a map, richest first.
const char *const CLIENT_MAP_REQUESTS[] = {"getMapWithMaxCategory", "getMapMultiScans", "getMapBinary",
                                          "getMap"};

const char *clientMapPrefix(int robotId)
{
  return OvQ::getRobotLogPrefix(robotId);
}

/// The connection map producer of another robot, when that robot's toolkit
/// has made one; null otherwise. Never makes a producer.
OvQClientMapProducer *clientMapProducerOf(int robotId)
{
  if (robotId == 0)
    return nullptr;
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
  if (toolkit == nullptr)
    return nullptr;
  // The cast also gives null when the toolkit has no producer or one of another class, so callers
  // test the result before using it.
  return qobject_cast<OvQClientMapProducer *>(toolkit->findMapProducer());
}

} // namespace

OvQClientMapProducer::OvQClientMapProducer(int robotId, OvClientBase *client, bool isMapEditable)
  : OvQOrvoMapProducer(QString(), QString(), isMapEditable), myRobotId(robotId), myClient(client)
{
  // The buffer has no initializer in the class, so it is made an empty string before anything can
  // read it.
  myLineBuffer[0] = '\0';
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
  // Without a toolkit the server text stays empty; it only goes into a log line.
  if (toolkit != nullptr)
    myServerText = toolkit->robotName().toLatin1().toStdString();
  OVQ_ASSERT(client != NULL);

  // The functors are made once and kept in members because stopProduction() has to hand
  // remHandler() the same pointers that startProduction() gave to addHandler().
  myMapNameCB = new PacketHandler(this, &OvQClientMapProducer::handleMapNamePacket);
  myMapDataCB = new PacketHandler(this, &OvQClientMapProducer::handleMapDataPacket);
  // This functor leads to the posting method, not to handleMapDataBinaryPacket(): binary packets
  // are read later, when their event reaches customEvent().
  myMapDataBinaryCB = new PacketHandler(this, &OvQClientMapProducer::postMapDataBinaryPacket);
  myMapDataMultiScansCB = new PacketHandler(this, &OvQClientMapProducer::handleMapDataMultiScansPacket);
  myExtendedMapCB = new PacketHandler(this, &OvQClientMapProducer::doHandleExtendedMap);
  myMapUpdateCB = new PacketHandler(this, &OvQClientMapProducer::handleMapUpdatePacket);
}

OvQClientMapProducer::~OvQClientMapProducer()
{
  // A producer still registered with its connection would be called after
  // it is gone; the handlers go first.
  if (myIsProducing)
    stopProduction();
  delete myMapNameCB;
  delete myMapDataCB;
  delete myMapDataBinaryCB;
  delete myMapDataMultiScansCB;
  delete myExtendedMapCB;
  delete myMapUpdateCB;
}

const char *OvQClientMapProducer::getPacketName()
{
  return "getMapWithMaxCategory";
}

// --- Life cycle ---

void OvQClientMapProducer::startProduction()
{
  // A producer that is already bound to map data is refused here, before a second set of handlers
  // could be registered.
  if (!OVQ_ASSERT(!myMapDataPtr))
    return;
  if (myClient == nullptr)
    return;
  // The handlers of all four map requests are registered, since handleCreateMap() picks the
  // request only after the map name is known.
  myClient->addHandler("getMap", myMapDataCB);
  myClient->addHandler("getMapBinary", myMapDataBinaryCB);
  myClient->addHandler("getMapMultiScans", myMapDataMultiScansCB);
  myClient->addHandler("getMapWithMaxCategory", myExtendedMapCB);
  myClient->addHandler("getMapName", myMapNameCB);
  myClient->addHandler("mapUpdated", myMapUpdateCB);
  myIsProducing = true;

  // Marked before the name is asked for: the reply may come at once on the
  // loop thread.
  lock("OvQClientMapProducer::startProduction()");
  // The first download counts as an update in progress. A "mapUpdated" notice that arrives during
  // it therefore becomes pending instead of starting a second download alongside.
  myIsUpdateInProgress = true;
  // Until this is set, the name and data handlers return without touching their packet.
  myIsInitialized = true;
  unlock("OvQClientMapProducer::startProduction()");

  // Sent only after the handlers are registered and the mutex is released: the reply is handled
  // under the same mutex, possibly before this call returns.
  myClient->requestOnce("getMapName", nullptr);
  myClient->requestRepeating("mapUpdated", -1);
}

void OvQClientMapProducer::saveData()
{
  qWarning("OvQClientMapProducer::saveData() not implemented");
}

void OvQClientMapProducer::requestMapUpdate()
{
  // Nothing is done in the caller's thread; handleMapUpdated() runs when the event is delivered to
  // the producer's own thread.
  postMapUpdated();
}

void OvQClientMapProducer::stopProduction()
{
  // A second call finds myIsProducing false and skips the removal, so the destructor may follow an
  // explicit stop.
  if (myClient != nullptr && myIsProducing)
  {
    qDebug("OvQClientMapProducer::stopProduction()");
    myClient->remHandler("getMapName", myMapNameCB);
    myClient->remHandler("getMap", myMapDataCB);
    myClient->remHandler("getMapBinary", myMapDataBinaryCB);
    myClient->remHandler("getMapMultiScans", myMapDataMultiScansCB);
    myClient->remHandler("getMapWithMaxCategory", myExtendedMapCB);
    myClient->remHandler("mapUpdated", myMapUpdateCB);
  }
  myIsProducing = false;
  OvQMapData *mapData = myMapDataPtr.data();
  if (mapData != nullptr)
  {
    mapData->clearProducer();
    myMapDataPtr = nullptr;
  }
}

int OvQClientMapProducer::robotId()
{
  return myRobotId;
}

void OvQClientMapProducer::lock(const char *)
{
  // A default QMutex is not recursive. Code that holds it must not call a method of the same
  // producer that locks again, such as updateMap(), updateMapName() or mapFileName(); the thread
  // would block on itself.
  myMutex.lock();
}

void OvQClientMapProducer::unlock(const char *)
{
  myMutex.unlock();
}

std::string OvQClientMapProducer::mapFileName()
{
  // Returns a copy made under the mutex, because the loop thread may assign a new name at any
  // moment.
  QMutexLocker<QMutex> locker(&myMutex);
  return myMapFileName;
}

// --- Events ---

void OvQClientMapProducer::postCreateMap(const QString &mapIdText, int create)
{
  // The event must come from new, since Qt deletes a posted event after delivery. The name travels
  // as text and handleCreateMap() builds the map ID from it again.
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(CREATE_MAP_SIGNAL_ID, new QVariant(mapIdText),
                                                           new QVariant(create)));
}

void OvQClientMapProducer::postMapUpdated()
{
  // 89456 is above QEvent::MaxUser (65535), so the number cannot serve as a Qt event type itself.
  // OvQEventTypes::type() supplies the type to post, and customEvent() turns it back with
  // systemNumber().
  QCoreApplication::postEvent(this, new QEvent(OvQEventTypes::type(MAP_UPDATED_EVENT_TYPE)));
}

void OvQClientMapProducer::postProcessMap()
{
  QCoreApplication::postEvent(this, new QEvent(OvQEventTypes::type(PROCESS_MAP_EVENT_TYPE)));
}

void OvQClientMapProducer::customEvent(QEvent *event)
{
  if (event == nullptr)
    return;
  // The two event classes are told apart by their own types first, and each branch returns; only
  // the events without payload are left for the number test below.
  if (event->type() == OvQEmitSignalEvent::eventType())
  {
    handleCreateMap(event);
    return;
  }
  if (event->type() == OvQPacketEvent::eventType())
  {
    OvQPacketEvent *packetEvent = static_cast<OvQPacketEvent *>(event);
    // The packet is used only during this call, because Qt deletes the event together with what it
    // owns once customEvent() returns.
    if (packetEvent->getPacket() != nullptr)
      handleMapDataBinaryPacket(packetEvent->getPacket());
    return;
  }
  const int number = OvQEventTypes::systemNumber(event->type());
  if (number == MAP_UPDATED_EVENT_TYPE)
    handleMapUpdated();
  else if (number == PROCESS_MAP_EVENT_TYPE)
    handleProcessMap();
}

// --- Map name and binding ---

void OvQClientMapProducer::handleMapNamePacket(OvNetPacket *packet)
{
  if (!myIsInitialized)
  {
    OvLog::log(OvLog::Terse, "OvQClientMapProducer::handleMapNamePacket called before initialized");
    return;
  }
  if (packet == nullptr)
    return;
  const char *prefix = clientMapPrefix(myRobotId);

  // The mutex covers the shared line buffer as well as the name: other handlers read their text
  // into the same myLineBuffer.
  lock("OvQClientMapProducer::handleMapNamePacket()");
  packet->bufToStr(myLineBuffer, sizeof(myLineBuffer));
  // The local copy is what the code after the unlock uses; myLineBuffer and myMapFileName may have
  // changed by then.
  const std::string fileName = myLineBuffer;
  qDebug("%sOvQClientMapProducer::handleMapNamePacket() MapFile: %s\n", prefix, fileName.c_str());
  myMapFileName = fileName;
  OvQMapId mapId(QString::fromLatin1(fileName.c_str()));
  // By default this robot may create the map data. A robot whose map is pushed may only bind to
  // data that exists, so its flag becomes 0 below.
  int create = 1;
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(myRobotId);
  if (isCentralServerPushed())
  {
    // The toolkit cannot be null here, since isCentralServerPushed() returns true only when it
    // found one. If the robot reports "a.map" while the central server is on "b.map", the robot is
    // bound to "b.map".
    const OvQMapId centralMapId = OvQEnv::getIt()->getMapId(toolkit->centralServerRobotId());
    if (centralMapId.text() != mapId.text())
    {
      mapId = centralMapId;
      qWarning("Robot has wrong map");
    }
    create = 0;
  }
  unlock("OvQClientMapProducer::handleMapNamePacket()");

  postCreateMap(mapId.idText(), create);

  // A central server hands its map name on to the robots behind it.
  OvQSubRobotListData *subRobots = toolkit != nullptr ? toolkit->getSubRobotListData() : nullptr;
  // From here on myMutex is free. updateMapName() locks the mutex of each sub-robot's producer,
  // and no two producers' mutexes need to be held together for that.
  if (subRobots == nullptr)
    return;
  const QString name = QString::fromLatin1(fileName.c_str());
  for (int subRobotId : subRobots->robotIds())
  {
    OvQClientMapProducer *producer = clientMapProducerOf(subRobotId);
    if (producer != nullptr && producer != this)
      producer->updateMapName(name);
  }
}

void OvQClientMapProducer::updateMapName(const QString &mapName)
{
  lock("OvQClientMapProducer::updateMapName()");
  // The mutex is held just for the test. A robot that is not pushed ignores the name, because it
  // gets one from its own server.
  const bool isPushed = isCentralServerPushed();
  unlock("OvQClientMapProducer::updateMapName()");
  if (isPushed)
    postCreateMap(mapName, 0);
}

void OvQClientMapProducer::handleMapIdPacket(OvNetPacket *packet)
{
  if (!myIsInitialized || packet == nullptr)
    return;
  lock("OvQClientMapProducer::handleMapIdPacket()");
  // Two strings are read in packet order. The first has to be consumed even though it is
  // overwritten, otherwise the second read would return it in place of the map name.
  packet->bufToStr(myLineBuffer, sizeof(myLineBuffer)); // source name, not used
  packet->bufToStr(myLineBuffer, sizeof(myLineBuffer));
  myMapFileName = myLineBuffer;
  qDebug("%sOvQClientMapProducer::handleMapIdPacket() MapFile: %s\n", clientMapPrefix(myRobotId),
         myMapFileName.c_str());
  const QString name = QString::fromLatin1(myMapFileName.c_str());
  unlock("OvQClientMapProducer::handleMapIdPacket()");
  // With the create flag at 0, missing map data leads to the retry timer and not to a download.
  postCreateMap(name, 0);
}

void OvQClientMapProducer::handleCreateMap(QEvent *event)
{
  OvQEmitSignalEvent *sigEvt = OvQEmitSignalEvent::cast(event);
  if (!OVQ_ASSERT(sigEvt != NULL))
    return;
  // Emit-signal events with another signal ID are ignored.
  if (sigEvt->getSignalId() != CREATE_MAP_SIGNAL_ID)
    return;
  if (!OVQ_ASSERT(sigEvt->getSignalParam() != NULL))
    return;
  const char *prefix = clientMapPrefix(myRobotId);
  OvQEnv *env = OvQEnv::getIt();

  lock("OvQClientMapProducer::customEvent()");
  const OvQMapId mapId(sigEvt->getSignalParam()->toString());
  // A missing second parameter counts as "do not create".
  const bool create = sigEvt->getSignalParam2() != nullptr && sigEvt->getSignalParam2()->toInt() != 0;

  OvQMapData *mapData = env->getMapData(mapId);
  bool isCreated = false;
  if (mapData == nullptr)
  {
    // The lookup is repeated under the environment's lock. Two producers on the same map may both
    // have found nothing above; the one that gets the lock second then finds the data of the first
    // and binds to it instead of creating it again.
    env->lock();
    mapData = env->getMapData(mapId);
    if (mapData == nullptr && create)
    {
      qDebug("%sOvQClientMapProducer::customEvent() creating map data for %s", prefix,
             mapId.toString().toLatin1().constData());
      mapData = env->createMapData(mapId, this);
      isCreated = mapData != nullptr;
    }
    env->unlock();
  }
  // Assigned even when null, so a binding to an earlier map does not survive a notice that names
  // another one.
  myMapDataPtr = mapData;

  if (mapData == nullptr)
  {
    unlock("OvQClientMapProducer::customEvent()");
    if (create)
      return;
    OvQRobotToolkit *toolkit = env->getToolkit(myRobotId);
    if (toolkit == nullptr || !toolkit->isConnected())
      qDebug("%sOvQClientMapProducer::customEvent() CREATE_MAP_SIGNAL_ID robot is not connected", prefix);
    // The retry fields are used without myMutex: they are touched only here and in the timer's
    // slot, and both run on the producer's thread.
    if (myIsRetryPending)
    {
      qDebug("%sOvQClientMapProducer::customEvent() CREATE_MAP_SIGNAL_ID retry is already pending", prefix);
      // The pending retry waits for the map named last: an earlier name (or
      // none) would be waited for in vain.
      if (!mapId.isNull())
        myRetryMapId = mapId;
      return;
    }
    if (myRetryTimer == nullptr)
    {
      // The parent makes Qt delete the timer with the producer. It is created once and restarted
      // for later waits.
      myRetryTimer = new QTimer(this);
      myRetryTimer->setObjectName(QStringLiteral("RetryCreateMap"));
      myRetryTimer->setSingleShot(true);
      connect(myRetryTimer, &QTimer::timeout, this, &OvQClientMapProducer::handleRetryCreateMapTimeout);
    }
    myIsRetryPending = true;
    myRetryMapId = mapId;
    myRetryCreate = create;
    // Each timeout posts the notice again, and it returns here while the map data is still
    // missing. Data that appears 120 ms after the first try is thus found by the third retry, at
    // about 150 ms.
    myRetryTimer->start(RETRY_CREATE_MAP_MSECS);
    return;
  }

  if (!isCreated)
  {
    // Another robot's map data, or the central server's: nothing to download.
    env->setRobotMap(myRobotId, mapId);
    // Binding to existing data completes the update as a download would, so a count raised by
    // handleMapUpdated() is closed here; no process-map event will follow to do it.
    completeDownload();
    myIsUpdateInProgress = false;
    if (myIsUpdatePending)
    {
      qDebug("%sOvQClientMapProducer::customEvent(CREATE_MAP_SIGNAL_ID) map update is pending", prefix);
      // Set again before the mutex is released, so a notice that arrives ahead of the posted event
      // is recorded as pending and does not post a second one.
      myIsUpdateInProgress = true;
      postMapUpdated();
      myIsUpdatePending = false;
    }
    unlock("OvQClientMapProducer::customEvent()");
    // Emitted after the unlock: a directly connected slot that calls mapFileName() would otherwise
    // block on the mutex this thread holds.
    emit mapDataLoaded(false);
    return;
  }

  env->setRobotMap(myRobotId, mapId);
  // The member is cleared first, then the old map's lock is taken and released once, which waits
  // for a current holder to finish before the delete.
  OvMapSimple *oldMap = myOrvoMap;
  myOrvoMap = nullptr;
  if (oldMap != nullptr)
  {
    oldMap->lock();
    oldMap->unlock();
    delete oldMap;
  }
  // Each download parses into a new map, so the section state and the contents of the previous one
  // cannot mix with the lines to come.
  myOrvoMap = new OvMapSimple("./", nullptr, nullptr);
  myOrvoMap->setQuietParsing(true);
  // The server's name identifies the map and stays whole; the map never
  // turns it into a path by itself (a save names its own file).
  myOrvoMap->setSourceFileName(env->getRobotName(myRobotId).toLatin1().constData(), myMapFileName.c_str());
  // Cleared together with the new map. With myIsDataDone left over from the last download,
  // handleMapDataBinaryPacket() would drop every packet of this one.
  myIsDataDone = false;
  myIsLinesDone = false;
  unlock("OvQClientMapProducer::customEvent()");

  emit mapDataLoaded(false);

  if (myClient != nullptr)
  {
    for (const char *request : CLIENT_MAP_REQUESTS)
    {
      // The first request the server offers wins. "getMap" is sent even when the server does not
      // list it, so the loop always ends with one request sent.
      if (!myClient->hasData(request) && std::strcmp(request, "getMap") != 0)
        continue;
      if (std::strcmp(request, "getMapWithMaxCategory") == 0)
      {
        // Only this request takes an argument, the map category wanted; the others go out without
        // a packet.
        OvNetPacket categoryPacket;
        categoryPacket.strToBuf(OvMapInterface::MAP_CATEGORY_2D_EXTENDED);
        myClient->requestOnce(request, &categoryPacket);
      }
      else
      {
        myClient->requestOnce(request, nullptr);
      }
      break;
    }
  }
  emit downloadingMapData(myRobotId);
}

void OvQClientMapProducer::handleRetryCreateMapTimeout()
{
  const char *prefix = clientMapPrefix(myRobotId);
  if (!myIsRetryPending)
  {
    qDebug("%sOvQClientMapProducer::handleRetryCreateMapTimeout() retry create map not pending", prefix);
    return;
  }
  // Whatever happens now, the retry is over: a later notice may schedule
  // another one.
  myIsRetryPending = false;
  // Without a map ID there is nothing to wait for, so the retries end here. A later create-map
  // notice, such as one from updateMapName(), can start them again.
  if (myRetryMapId.isNull())
  {
    qDebug("%sOvQClientMapProducer::handleRetryCreateMapTimeout() retry create map ID is null", prefix);
    return;
  }
  if (myRetryCreate)
  {
    qDebug("%sOvQClientMapProducer::handleRetryCreateMapTimeout() retry create map was creatable", prefix);
    return;
  }
  postCreateMap(myRetryMapId.idText(), 0);
}

// --- Download ---

bool OvQClientMapProducer::readMapLine(OvNetPacket *packet, const char *callerName)
{
  // Emptied first so that a failed read cannot leave the text of the previous packet behind.
  myLineBuffer[0] = '\0';
  packet->bufToStr(myLineBuffer, sizeof(myLineBuffer));
  if (!packet->isValid())
  {
    OvLog::log(OvLog::Normal, "%s%s invalid text line in map packet", clientMapPrefix(myRobotId),
               callerName);
    // handleMapDataPackets() depends on this result: it looks for section markers in myLineBuffer
    // only after a line was really read.
    return false;
  }
  myOrvoMap->parseLine(myLineBuffer);
  return true;
}

bool OvQClientMapProducer::readPointBlock(OvNetPacket *packet, const char *callerName)
{
  const char *prefix = clientMapPrefix(myRobotId);
  const int count = packet->bufToByte4();
  if (!packet->isValid())
  {
    OvLog::log(OvLog::Normal, "%s%s map packet ends before its point count", prefix, callerName);
    // A truncated packet is not an end marker, so the section is reported as still going on. Only
    // a count that was read and is zero or negative ends it.
    return true;
  }
  if (count <= 0)
    return false;
  // A count the packet cannot hold is cut to the points it does hold.
  const int bounded = packet->boundedCount(count, CLIENT_MAP_POINT_BYTES);
  if (bounded < count)
    OvLog::log(OvLog::Normal, "%s%s point count %i exceeds the %i points in the packet", prefix,
               callerName, count, bounded);
  for (int index = 0; index < bounded; ++index)
  {
    const double x = packet->bufToByte4();
    const double y = packet->bufToByte4();
    if (!packet->isValid())
    {
      OvLog::log(OvLog::Normal, "%s%s invalid point %i in map packet", prefix, callerName, index);
      break;
    }
    myOrvoMap->loadDataPoint(x, y);
    // Counted only after both coordinates proved valid, so myPointCount is the number of points
    // handed to the map.
    ++myPointCount;
  }
  return true;
}

bool OvQClientMapProducer::readLineBlock(OvNetPacket *packet, const char *callerName)
{
  const char *prefix = clientMapPrefix(myRobotId);
  const int count = packet->bufToByte4();
  if (!packet->isValid())
  {
    OvLog::log(OvLog::Normal, "%s%s map packet ends before its line count", prefix, callerName);
    return true;
  }
  if (count <= 0)
    return false;
  // Same bound as for points but with four coordinates each: 800 bytes left allow 800 / 16 = 50
  // segments.
  const int bounded = packet->boundedCount(count, CLIENT_MAP_SEGMENT_BYTES);
  if (bounded < count)
    OvLog::log(OvLog::Normal, "%s%s line count %i exceeds the %i lines in the packet", prefix,
               callerName, count, bounded);
  for (int index = 0; index < bounded; ++index)
  {
    const double x1 = packet->bufToByte4();
    const double y1 = packet->bufToByte4();
    const double x2 = packet->bufToByte4();
    const double y2 = packet->bufToByte4();
    if (!packet->isValid())
    {
      OvLog::log(OvLog::Normal, "%s%s invalid line %i in map packet", prefix, callerName, index);
      break;
    }
    myOrvoMap->loadLineSegment(x1, y1, x2, y2);
  }
  return true;
}

void OvQClientMapProducer::handleMapDataPacket(OvNetPacket *packet)
{
  if (!myIsInitialized)
  {
    OvLog::log(OvLog::Terse, "OvQClientMapProducer::handleMapDataPacket called before initialized");
    return;
  }
  if (packet == nullptr)
    return;
  const char *prefix = clientMapPrefix(myRobotId);
  bool isAnnounce = false;

  lock("OvQClientMapProducer::handleMapDataPacket()");
  // No map exists before handleCreateMap() has made one, and a robot bound to existing map data
  // does not get one there; such packets are dropped.
  if (myOrvoMap == nullptr)
  {
    unlock("OvQClientMapProducer::handleMapDataPacket()");
    return;
  }
  myLineBuffer[0] = '\0';
  packet->bufToStr(myLineBuffer, sizeof(myLineBuffer));
  myOrvoMap->lock();
  // In this text format an empty line marks the end of the map; every other packet holds one line.
  if (myLineBuffer[0] != '\0')
  {
    if (myIsFirstPacket)
    {
      myIsFirstPacket = false;
      myPointCount = 0;
      isAnnounce = true;
    }
    // Tested before the line is parsed, so the line that opens the points section is not counted
    // as a point. That line followed by three point lines gives a count of 3.
    if (myOrvoMap->isPointsSectionStarted())
      ++myPointCount;
    myOrvoMap->parseLine(myLineBuffer);
    myOrvoMap->unlock();
  }
  else
  {
    myOrvoMap->unlock();
    OvLog::log(OvLog::Terse, "OvQClientMapProducer::handleMapDataPacket() %s end map packet received",
               myServerText.c_str());
    myIsDataDone = true;
    OvLog::log(OvLog::Normal, "%sOvQClientMapProducer::handleMapDataPacket pointCount = %i, endPacketRcvd = %i",
               prefix, myPointCount, myIsDataDone ? 1 : 0);
    myOrvoMap->finishLineParsing();
    // Only posted here, on the thread that read the packet; the processing itself runs later, once
    // this handler has released the mutex.
    postProcessMap();
  }
  unlock("OvQClientMapProducer::handleMapDataPacket()");
  if (isAnnounce)
    emit statusMessageChanged(QStringLiteral("Downloading map..."));
}

void OvQClientMapProducer::postMapDataBinaryPacket(OvNetPacket *packet)
{
  if (packet == nullptr)
    return;
  // Qt delivers events of equal priority to one receiver in the order they were posted, so the
  // blocks are read in the order they arrived.
  QCoreApplication::postEvent(this, new OvQPacketEvent(BINARY_PACKET_KIND, packet));
}

void OvQClientMapProducer::handleMapDataBinaryPacket(OvNetPacket *packet)
{
  if (!myIsInitialized)
  {
    OvLog::log(OvLog::Terse, "OvQClientMapProducer::handleMapDataBinaryPacket called before initialized");
    return;
  }
  if (packet == nullptr)
    return;
  const char *prefix = clientMapPrefix(myRobotId);
  const char *callerName = "OvQClientMapProducer::handleMapDataPacketBinary";
  bool isAnnounce = false;

  lock("OvQClientMapProducer::handleMapDataBinaryPacket()");
  // Packets that come after the end of the map are dropped. Without the myIsDataDone test, a late
  // one would be read as another point block and could post the processing twice.
  if (myOrvoMap == nullptr || myIsDataDone)
  {
    if (myOrvoMap == nullptr && !myIsDataDone)
      OvLog::log(OvLog::Terse, "%sOvQClientMapProducer::handleMapDataBinaryPacket null OvMap", prefix);
    unlock("OvQClientMapProducer::handleMapDataBinaryPacket()");
    return;
  }
  if (myIsFirstPacket)
  {
    qDebug("%sOvQClientMapProducer::handleMapDataBinaryPacket(%s) first packet received ", prefix,
           myMapFileName.c_str());
    myIsFirstPacket = false;
    myPointCount = 0;
    isAnnounce = true;
  }
  bool isEnd = false;
  myOrvoMap->lock();
  // The points section is tested first because it is the last one in this format: a point count of
  // 0 ends the whole map. A line count of 0 ends just the line block, and the following packets
  // are read as text again.
  if (myOrvoMap->isPointsSectionStarted())
    isEnd = !readPointBlock(packet, callerName);
  else if (myOrvoMap->isLinesSectionStarted() && !myIsLinesDone)
    myIsLinesDone = !readLineBlock(packet, callerName);
  else
    readMapLine(packet, callerName);
  myOrvoMap->unlock();
  if (isEnd)
  {
    myIsDataDone = true;
    OvLog::log(OvLog::Terse, "%s%s end map packet received", prefix, callerName);
    OvLog::log(OvLog::Normal, "%s%s pointCount = %i, endPacketRcvd = %i", prefix, callerName, myPointCount,
               myIsDataDone ? 1 : 0);
    myOrvoMap->finishLineParsing();
    postProcessMap();
  }
  unlock("OvQClientMapProducer::handleMapDataBinaryPacket()");
  if (isAnnounce)
    emit statusMessageChanged(QStringLiteral("Downloading map..."));
}

void OvQClientMapProducer::handleMapDataMultiScansPacket(OvNetPacket *packet)
{
  handleMapDataPackets(packet, "OvQClientMapProducer::handleMapDataMultiScansPacket");
}

void OvQClientMapProducer::doHandleExtendedMap(OvNetPacket *packet)
{
  handleMapDataPackets(packet, "OvQClientMapProducer::doHandleExtendedMap");
}

void OvQClientMapProducer::handleMapDataPackets(OvNetPacket *packet, const char *callerName)
{
  if (callerName == nullptr)
    callerName = "";
  if (!myIsInitialized)
  {
    OvLog::log(OvLog::Terse, "%s called before initialized", callerName);
    return;
  }
  if (packet == nullptr)
    return;
  const char *prefix = clientMapPrefix(myRobotId);
  bool isAnnounce = false;

  lock(callerName);
  if (myOrvoMap == nullptr)
  {
    if (!myIsDataDone)
      OvLog::log(OvLog::Terse, "%s%s null OvMap", callerName, prefix);
    unlock(callerName);
    return;
  }
  if (myIsFirstPacket)
  {
    qDebug("%s%s(%s) first packet received ", prefix, callerName, myMapFileName.c_str());
    myIsFirstPacket = false;
    myPointCount = 0;
    isAnnounce = true;
  }
  // These formats may hold several sections of each kind, so a zero count cannot mean the end of
  // the map. A packet without any data does.
  if (packet->getDataLeftLength() <= 0)
  {
    OvLog::log(OvLog::Terse, "%s%s end map packet received", prefix, callerName);
    OvLog::log(OvLog::Normal, "%s%s pointCount = %i, endPacketRcvd = %i", prefix, callerName, myPointCount,
               myIsDataDone ? 1 : 0);
    myOrvoMap->finishLineParsing();
    postProcessMap();
    unlock(callerName);
    if (isAnnounce)
      emit statusMessageChanged(QStringLiteral("Downloading map..."));
    return;
  }

  myOrvoMap->lock();
  // Both states are read under the same map lock as the parsing that follows, so the packet is
  // read in the form the map is currently at.
  const bool isPoints = myOrvoMap->isPointsSectionStarted();
  const bool isLines = myOrvoMap->isLinesSectionStarted();
  if (!isPoints && !isLines)
  {
    readMapLine(packet, callerName);
  }
  else if (isPoints && !myIsDataDone)
  {
    // A worked sequence: count 2 reads two points and the section goes on; count 0 sets
    // myIsDataDone; the next packets are read as text until a line containing "DATA" clears the
    // flag, and the packet after that is a point block again.
    myIsDataDone = !readPointBlock(packet, callerName);
  }
  else if (isLines && !myIsLinesDone)
  {
    myIsLinesDone = !readLineBlock(packet, callerName);
  }
  else if (readMapLine(packet, callerName))
  {
    // The marker of another scan's section reopens that kind of section.
    if (std::strstr(myLineBuffer, "LINES") != nullptr)
      myIsLinesDone = false;
    else if (std::strstr(myLineBuffer, "DATA") != nullptr)
      myIsDataDone = false;
  }
  myOrvoMap->unlock();
  unlock(callerName);
  if (isAnnounce)
    emit statusMessageChanged(QStringLiteral("Downloading map..."));
}

// --- Processing ---

void OvQClientMapProducer::handleProcessMap()
{
  const char *prefix = clientMapPrefix(myRobotId);
  OvQMapData *mapData = myMapDataPtr.data();
  bool isSuccess = false;
  bool isSkipped = false;
  QString errorText;

  // The robot may have been taken off this map while the download ran, for example by
  // handleMapUpdated(). Processing is skipped only if an update is pending too, since that update
  // brings its own download.
  if (mapData == nullptr || mapData != OvQEnv::getIt()->getMapData(myRobotId))
  {
    qDebug("%sOvQClientMapProducer::customEvent(PROCESS_MAP_EVENT_TYPE) it appears that the map data has "
           "been deleted",
           prefix);
    lock("OvQClientMapProducer::customEvent()");
    isSkipped = myIsUpdatePending;
    unlock("OvQClientMapProducer::customEvent()");
    if (isSkipped)
      qDebug("%sOvQClientMapProducer::customEvent(PROCESS_MAP_EVENT_TYPE) skipping processing because map "
             "name pending",
             prefix);
  }
  if (!isSkipped)
  {
    qDebug("%s OvQClientMapProducer calling process map", myFileName.c_str());
    // Called without myMutex, so the loop thread can still take update notices during a long
    // processing; they are recorded as pending and looked at below.
    isSuccess = processMap(&errorText);
    qDebug("%s OvQClientMapProducer process map complete (success = %i)", myFileName.c_str(),
           isSuccess ? 1 : 0);
  }

  if (isSuccess)
  {
    emit statusMessageChanged(tr("Map download complete"));
    emit downloadMapDataComplete(myRobotId);
  }
  else
  {
    qDebug("%sOvQClientMapProducer::customEvent(PROCESS_MAP_EVENT_TYPE) error processing map: %s", prefix,
           errorText.toLatin1().constData());
    // A superseded download is no failure to report: the next one follows.
    if (!isSkipped)
    {
      emit statusMessageChanged(errorText.isEmpty() ? tr("Map download failed")
                                                    : tr("Map download failed: %1").arg(errorText));
    }
  }

  lock("OvQClientMapProducer::customEvent()");
  if (isSuccess || isSkipped)
  {
    completeDownload();
  }
  else
  {
    // The failure goes into the download history in place of the
    // completion, closing the download that a map update opened.
    const bool isCounted = myUpdateCount > 0;
    if (isCounted)
      --myUpdateCount;
    // A first download that no update opened has a count of 0, so its failure is added as plain
    // information and closes nothing.
    addDownloadInfo(tr("Map download failed"), tr("Central server map download failed"),
                    isCounted ? OvQDownloadStatusData::COMPLETE : OvQDownloadStatusData::INFO);
  }
  myIsUpdateInProgress = false;
  if (myIsUpdatePending)
  {
    qDebug("%sOvQClientMapProducer::customEvent(PROCESS_MAP_EVENT_TYPE) map name request is pending "
           "(isCSUpdate = %i isSuccess = %i)",
           prefix, myIsCentralServerUpdate ? 1 : 0, isSuccess ? 1 : 0);
    // The pending update is not followed by another download when myIsCentralServerUpdate is set
    // and the processing succeeded. In every other case the map is asked for again, once, however
    // many notices came in.
    if (!(myIsCentralServerUpdate && isSuccess))
    {
      qDebug("%sOvQClientMapProducer::customEvent(PROCESS_MAP_EVENT_TYPE) map update is pending", prefix);
      myIsUpdateInProgress = true;
      postMapUpdated();
    }
    myIsUpdatePending = false;
  }
  // Cleared after every processing, so the flag describes only calls of updateMap() made since the
  // previous one ended.
  myIsCentralServerUpdate = false;
  unlock("OvQClientMapProducer::customEvent()");
}

// --- Map updates ---

bool OvQClientMapProducer::isCentralServerPushed()
{
  // Takes no lock of its own; its callers hold myMutex. All three conditions must hold: a toolkit
  // that marks the robot as a sub-robot, a client, and a server that offers
  // "centralServerPushMap".
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(myRobotId);
  return toolkit != nullptr && toolkit->isSubRobot() && myClient != nullptr &&
         myClient->hasData("centralServerPushMap");
}

void OvQClientMapProducer::handleMapUpdatePacket(OvNetPacket *)
{
  const char *prefix = clientMapPrefix(myRobotId);
  lock("OvQClientMapProducer::handleMapUpdatePacket()");
  if (isCentralServerPushed())
  {
    qDebug("%sOvQClientMapProducer::handleMapUpdatePacket() ignoring mapUpdate, since central server "
           "controls map",
           prefix);
  }
  else if (myIsUpdateInProgress)
  {
    myIsUpdatePending = true;
    qDebug("%sOvQClientMapProducer::handleMapUpdatePacket() update already in progress", prefix);
  }
  else
  {
    // Setting the flag and posting under one lock means that of several quick notices the first
    // posts an event and the others only mark an update as pending.
    myIsUpdateInProgress = true;
    qDebug("%sOvQClientMapProducer::handleMapUpdatePacket() posting update event", prefix);
    postMapUpdated();
  }
  unlock("OvQClientMapProducer::handleMapUpdatePacket()");
}

void OvQClientMapProducer::updateMap()
{
  lock("OvQClientMapProducer::updateMap()");
  // Set whether the update starts now or waits; handleProcessMap() uses it to decide about a
  // pending update.
  myIsCentralServerUpdate = true;
  if (myIsUpdateInProgress)
  {
    myIsUpdatePending = true;
  }
  else
  {
    myIsUpdateInProgress = true;
    postMapUpdated();
  }
  unlock("OvQClientMapProducer::updateMap()");
}

void OvQClientMapProducer::handleMapUpdated()
{
  OvQEnv *env = OvQEnv::getIt();
  lock("OvQClientMapProducer::customEvent()");
  bool notify = true;
  OvQRobotToolkit *toolkit = env->getToolkit(myRobotId);
  OvQSubRobotListData *subRobots = toolkit != nullptr ? toolkit->getSubRobotListData() : nullptr;
  if (subRobots != nullptr)
  {
    // Two passes on purpose: every sub-robot is taken off its map before the first of their
    // producers is told to update.
    const std::vector<int> subRobotIds = subRobots->robotIds();
    for (int subRobotId : subRobotIds)
    {
      if (!OVQ_ASSERT(subRobotId != OvQ::NULL_ROBOT_ID))
        continue;
      env->clearRobotMap(subRobotId);
    }
    for (int subRobotId : subRobotIds)
    {
      OvQClientMapProducer *producer = clientMapProducerOf(subRobotId);
      // updateMap() locks the producer's own mutex. Calling it on this producer, whose mutex is
      // held here, would block the thread for good.
      if (producer != nullptr && producer != this)
        producer->updateMap();
    }
  }
  // A pushed robot neither announces the update nor asks for a name. It gets its map when the
  // central server's producer calls updateMapName().
  if (isCentralServerPushed())
    notify = false;
  env->clearRobotMap(myRobotId);
  if (notify)
    addDownloadInfo(QStringLiteral("Map updated"), QStringLiteral("Central server map updated"),
                    OvQDownloadStatusData::UPDATE_NEEDS_ACK);
  // Raised for pushed robots too; completeDownload() or a failed processing lowers it again.
  ++myUpdateCount;
  // Makes the next data packet reset the point count and announce the download.
  myIsFirstPacket = true;
  unlock("OvQClientMapProducer::customEvent()");
  if (notify && myClient != nullptr)
    myClient->requestOnce("getMapName", nullptr);
}

// --- Download status ---

void OvQClientMapProducer::completeDownload()
{
  // Called with myMutex held, so it must not lock. The count is 0 for the first download after the
  // start, which therefore adds no completion line; after an update it goes from 1 back to 0 and
  // adds one.
  if (myUpdateCount <= 0)
    return;
  --myUpdateCount;
  addDownloadInfo(QStringLiteral("Map download complete"), QStringLiteral("Central server map download complete"),
                  OvQDownloadStatusData::COMPLETE);
}

void OvQClientMapProducer::addDownloadInfo(const QString &text, const QString &centralServerText, int addType)
{
  OvQRobotDownloadInfo::addToRobotAndSubRobots(myRobotId, text, centralServerText, addType);
}

void OvQClientMapProducer::addRobotDownloadInfo(int robotId, const QString &text, int addType)
{
  OvQRobotDownloadInfo::addToRobot(robotId, text, addType);
}

bool OvQClientMapProducer::isMapConfigured(int robotId, const OvQMapId &mapId)
{
  OvQEnv *env = OvQEnv::getIt();
  // The map is compared first, so the configuration is not read for a robot that is on another
  // map.
  if (env->getMapId(robotId) != mapId)
    return false;
  OvQRobotToolkit *toolkit = env->getToolkit(robotId);
  if (toolkit == nullptr)
    return false;
  OvQConfigData *configData = toolkit->getConfigData();
  if (configData == nullptr)
    return true;
  // Held until the section and parameter pointers are no longer used, since they point into the
  // configuration.
  configData->lock("OvQClientMapProducer::isMapConfigured()");
  OvConfig *orvoConfig = configData->getConfig(OvQConfigData::USER_CONFIG);
  bool isConfigured = false;
  if (OVQ_ASSERT(orvoConfig != NULL))
  {
    OvConfigSection *section = orvoConfig->findSection("Files");
    // A missing "Files" section and a section without "Map" both give true; a "Map" parameter
    // gives false whatever its value. Without a user configuration the result stays false.
    isConfigured = section == nullptr || section->findParam("Map") == nullptr;
  }
  configData->unlock("OvQClientMapProducer::isMapConfigured()");
  return isConfigured;
}
