// The environment's registry of map data: one map data object per map id,
// shared by every robot on that map, and the map id of each robot.
#include "OvQEnv.h"

#include "OvLog.h"
#include "OvQAssert.h"
#include "OvQEmitSignalEvent.h"
#include "OvQEnvImpl.h"
#include "OvQMapData.h"

#include <QCoreApplication>
#include <QTimer>
#include <QVariant>

#include <vector>

namespace {

const int MAP_MEMORY_TIMER_MSECS = 5000;

} // namespace

OvQMapId OvQEnv::getMapId(int robotId)
{
  OvQEnvLocker locker(this);
  auto iter = myImpl->myRobotIdToMapIdMap.find(robotId);
  if (iter == myImpl->myRobotIdToMapIdMap.end())
    return OvQMapId::nullId();
  return iter->second;
}

OvQMapData *OvQEnv::getMapData(const OvQMapId &mapId)
{
  OvQEnvLocker locker(this);
  auto iter = myImpl->myMapIdToMapDataMap.find(mapId);
  return iter == myImpl->myMapIdToMapDataMap.end() ? nullptr : iter->second;
}

OvQMapData *OvQEnv::getMapData(int robotId)
{
  OvQEnvLocker locker(this);
  // A robot without an entry is on no map, not on the map of the null id.
  auto iter = myImpl->myRobotIdToMapIdMap.find(robotId);
  if (iter == myImpl->myRobotIdToMapIdMap.end())
    return nullptr;
  return getMapData(iter->second);
}

OvQMapData *OvQEnv::createMapData(const OvQMapId &mapId, QObject *producer)
{
  OvQEnvLocker locker(this);
  OvQMapData *mapData = getMapData(mapId);
  if (!OVQ_ASSERT(mapData == NULL))
    return mapData;
  mapData = new OvQMapData(mapId, producer);
  connect(mapData, &OvQMapData::mapIdChanged, this, &OvQEnv::renameMap);
  myImpl->myMapIdToMapDataMap[mapId] = mapData;
  return mapData;
}

void OvQEnv::setRobotMap(int robotId, const OvQMapId &mapId)
{
  OvQEnvLocker locker(this);
  OvQMapData *mapData = getMapData(mapId);
  myImpl->myRobotIdToMapIdMap[robotId] = mapId;
  if (mapData != nullptr)
    mapData->addRobotId(robotId);
}

void OvQEnv::clearRobotMap(int robotId)
{
  OvQEnvLocker locker(this);
  OvQMapData *mapData = getMapData(robotId);
  if (mapData == nullptr)
  {
    OvLog::log(OvLog::Normal, "OvQEnv::clearRobotMap(%i) %s does not have a map", robotId,
               getRobotName(robotId).toLatin1().constData());
    return;
  }
  OvQMapId mapId = mapData->mapId();
  OvLog::log(OvLog::Normal, "OvQEnv::clearRobotMap() removing robot %s (%i) from %s",
             getRobotName(robotId).toLatin1().constData(), robotId,
             mapId.toString().toLatin1().constData());
  myImpl->myRobotIdToMapIdMap.erase(robotId);
  mapData->removeRobotId(robotId);
  if (mapData->robotIdCount() == 0 && isDeleteOrphanMapData())
    deleteMapData(mapId);
}

bool OvQEnv::deleteMapData(const OvQMapId &mapId)
{
  const QString idText = mapId.toString();
  OvLog::log(OvLog::Normal, "OvQEnv::deleteMapData(%s)", idText.toLatin1().constData());
  OvQMapData *mapData = getMapData(mapId);
  if (mapData == nullptr)
    return false;
  int robotCount = mapData->robotIdCount();
  if (robotCount > 0)
    OvLog::log(OvLog::Normal, "OvQEnv::eraseMapData(%s) - map has %i robots",
               idText.toLatin1().constData(), robotCount);
  // The map data is taken apart only on the GUI thread, once whoever asked
  // for this is done with it. The id goes as its idText(), so that the null
  // id and an empty name stay apart.
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_ENV_DELETE_MAP_DATA,
                                                           new QVariant(mapId.idText()), new QVariant()));
  return true;
}

void OvQEnv::handleDeleteMapDataEvent(OvQEmitSignalEvent *sigEvt)
{
  // The null id and a map with an empty name are deleted like any other: only
  // an event that names no id at all is ignored.
  if (sigEvt->getSignalParam() == nullptr)
    return;
  const QString idText = sigEvt->getSignalParam()->toString();

  // Receivers may still look the map data up while they let go of it; the
  // text makes the id again, the null id included.
  emit aboutToDeleteMapData(idText);

  OvQEnvLocker locker(this);
  OvQMapId mapId(idText);
  OvQMapData *mapData = getMapData(mapId);
  myImpl->myMapIdToMapDataMap.erase(mapId);
  if (mapData != nullptr)
  {
    mapData->destroy();
    myImpl->myMemoryTimer->setSingleShot(true);
    myImpl->myMemoryTimer->start(MAP_MEMORY_TIMER_MSECS);
  }
}

void OvQEnv::renameMap(const QString &newIdText, const QString &oldIdText)
{
  // Compared as ids: a null text is the null id, which an empty name is not.
  OvQMapId newId(newIdText);
  OvQMapId oldId(oldIdText);
  if (newId == oldId)
    return;

  OvQEnvLocker locker(this);
  if (getMapData(newId) != nullptr)
  {
    OvLog::log(OvLog::Normal, "OvQEnv::renameMap() map data for %s already exists",
               newIdText.toLatin1().constData());
    return;
  }
  auto iter = myImpl->myMapIdToMapDataMap.find(oldId);
  if (iter == myImpl->myMapIdToMapDataMap.end())
  {
    OvLog::log(OvLog::Normal, "OvQEnv::renameMap() map data for %s not found",
               oldIdText.toLatin1().constData());
    return;
  }
  OvQMapData *mapData = iter->second;
  myImpl->myMapIdToMapDataMap.erase(iter);
  if (mapData == nullptr)
  {
    OvLog::log(OvLog::Normal, "OvQEnv::renameMap() map data for %s already deleted",
               oldIdText.toLatin1().constData());
    return;
  }
  myImpl->myMapIdToMapDataMap[newId] = mapData;
  mapData->setMapId(newId);

  for (auto &entry : myImpl->myRobotIdToMapIdMap)
    if (entry.second == oldId)
      entry.second = newId;
}

void OvQEnv::setDeleteOrphanMapData(bool isDelete)
{
  myIsDeleteOrphanMapData.store(isDelete);
}

bool OvQEnv::isDeleteOrphanMapData()
{
  return myIsDeleteOrphanMapData.load();
}
