#include "OvQOrvoMapProducer.h"

#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQLineData.h"
#include "OvQMapData.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQOrvoMapProducerImpl.h"
#include "OvQPoseData.h"
#include "OvQRectData.h"

#include "OvLineSegment.h"
#include "OvMapChangeDetails.h"
#include "OvMapId.h"
#include "OvMapObject.h"
#include "OvMapSimple.h"
#include "OvMath.h"
#include "OvPose.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QList>
#include <QPolygon>
#include <QtDebug>

#include <algorithm>
#include <vector>

// Edits of the map data written back into the map: the driver that decides
// which parts are rewritten, the map objects, and the scans' points and lines.
//
// Everything here runs on the GUI thread with the map data locked by the
// caller (updateOrvoMap); the map's own setters are called under the map's
// lock, taken after the map data's, as the file writer does.

namespace
{

const char *const WRITE_BACK_LOCK_NAME = "OvQOrvoMapProducer::updateOrvoMap()";
const char *const WRITE_BACK_CHANGE_PROCESSING = "ChangeProcessing";
const char *const WRITE_BACK_HEADING_SUFFIX = "WithHeading";
const char *const WRITE_BACK_ICON_NAME = "ICON";
/// The object type of a home point or home area; reading recognises only
/// this exact name.
const char *const WRITE_BACK_ROBOT_HOME = "RobotHome";
/// How long the pending events may run between two stages of the update.
const int WRITE_BACK_EVENT_TIME_MSECS = 3000;

/// The text as the map file library takes it: the map's texts are Latin-1,
/// as the map data stores them.
QByteArray writeBackLatin1(const QString &text)
{
  return text.toLatin1();
}

/// Holds the map's own lock for the length of a scope.
class WriteBackMapLocker
{
public:
  explicit WriteBackMapLocker(OvMapSimple *map) : myMap(map) { myMap->lock(); }
  ~WriteBackMapLocker() { myMap->unlock(); }
  WriteBackMapLocker(const WriteBackMapLocker &) = delete;
  WriteBackMapLocker &operator=(const WriteBackMapLocker &) = delete;

private:
  OvMapSimple *myMap;
};

/// A new map object for a subject: icon "ICON", the subject's name and
/// description.
OvMapObject *newWriteBackObject(const QByteArray &objectType, const OvPose &pose,
                                OvQCoordDataSubject *subject, bool hasFromTo, const OvPose &fromPose,
                                const OvPose &toPose)
{
  const QByteArray name = writeBackLatin1(subject->name());
  const QByteArray description = writeBackLatin1(subject->description());
  return new OvMapObject(objectType.constData(), pose, description.constData(), WRITE_BACK_ICON_NAME,
                         name.constData(), hasFromTo, fromPose, toPose);
}

} // namespace

bool OvQOrvoMapProducer::createMapObjects(OvQMapData *mapData)
{
  if (!OVQ_ASSERT((myImpl->myIsMapEditable) && (myOrvoMap != NULL) && (mapData)))
    return false;

  std::list<OvMapObject *> mapObjects;
  bool result = true;
  bool isLinesWritten = false;

  const QStringList types = mapData->getPrototypeMgr()->registeredTypes();
  for (const QString &type : types)
  {
    if (mapData->isDataLineType(type))
    {
      // The lines of every scan are written in one go; the other data line
      // types would only write the same lines again.
      if (isLinesWritten)
        continue;
      if (mapData->isEdited(OvQMapData::LINE_DATA) || !myOrvoMap->isSortedLines(nullptr))
      {
        result = createMapLines(mapData) && result;
        isLinesWritten = true;
      }
      continue;
    }
    if (type == QLatin1String("HomeArea"))
    {
      result = createRectMapObjects(mapData, type, WRITE_BACK_ROBOT_HOME, &mapObjects) && result;
      continue;
    }
    if (type == QLatin1String("HomePoint"))
    {
      result = createPoseMapObjects(mapData, type, WRITE_BACK_ROBOT_HOME, &mapObjects) && result;
      continue;
    }

    OvQCoordDataSubject *subject = mapData->getPrototypeMgr()->subjectPrototype(type);
    if (!OVQ_ASSERT(subject != NULL))
      continue;
    const QByteArray objectType = writeBackLatin1(type);
    if (qobject_cast<OvQPoseData *>(subject) != nullptr)
      result = createPoseMapObjects(mapData, type, objectType.constData(), &mapObjects) && result;
    else if (qobject_cast<OvQRectData *>(subject) != nullptr)
      result = createRectMapObjects(mapData, type, objectType.constData(), &mapObjects) && result;
    else
      result = createLineMapObjects(mapData, type, objectType.constData(), &mapObjects) && result;
  }

  {
    WriteBackMapLocker mapLocker(myOrvoMap);
    myOrvoMap->setMapObjects(&mapObjects, false, getChangeDetails());
  }
  for (OvMapObject *mapObject : mapObjects)
    delete mapObject;

  if (!result)
    qWarning("OvQOrvoMapProducer::createMapObjects() an error occurred while saving the map items");
  return result;
}

bool OvQOrvoMapProducer::createPoseMapObjects(OvQMapData *mapData, const QString &subjectType,
                                              const char *objectType, std::list<OvMapObject *> *objects)
{
  if (mapData == nullptr || objects == nullptr || objectType == nullptr)
    return false;
  // A home point is read back only under the plain name, so it never gets
  // the heading suffix; its heading is stored in the pose either way.
  const bool isSuffixAllowed = qstrcmp(objectType, WRITE_BACK_ROBOT_HOME) != 0;
  const QByteArray plainType(objectType);
  const QByteArray headingType = plainType + WRITE_BACK_HEADING_SUFFIX;

  const QList<OvQCoordDataSubject *> subjects = mapData->objects(subjectType, true);
  for (OvQCoordDataSubject *subject : subjects)
  {
    OvQPoseData *poseData = qobject_cast<OvQPoseData *>(subject);
    if (!OVQ_ASSERT(poseData != NULL))
      continue;
    const bool isWithHeading = isSuffixAllowed && poseData->headingMode() == OvQPoseData::HEADING_OPTIONAL &&
                               poseData->hasHeading();
    const OvPose pose(poseData->x(), poseData->y(), OvMath::normalizeAngle(poseData->th()));
    objects->push_back(newWriteBackObject(isWithHeading ? headingType : plainType, pose, poseData, false,
                                          pose, pose));
  }
  return true;
}

bool OvQOrvoMapProducer::createLineMapObjects(OvQMapData *mapData, const QString &subjectType,
                                              const char *objectType, std::list<OvMapObject *> *objects)
{
  if (mapData == nullptr || objects == nullptr || objectType == nullptr)
    return false;
  const QByteArray type(objectType);

  const QList<OvQCoordDataSubject *> subjects = mapData->objects(subjectType, true);
  for (int i = 0; i < subjects.size(); ++i)
  {
    if (!OVQ_ASSERT(subjects.at(i) != NULL))
      continue;
    const QPolygon points = subjects.at(i)->points();
    if (!OVQ_ASSERT(points.count() == 2))
      continue;
    const OvPose fromPose(points.at(0).x(), points.at(0).y(), 0);
    const OvPose toPose(points.at(1).x(), points.at(1).y(), 0);
    objects->push_back(newWriteBackObject(type, fromPose, subjects.at(i), true, fromPose, toPose));
  }
  return true;
}

bool OvQOrvoMapProducer::createRectMapObjects(OvQMapData *mapData, const QString &subjectType,
                                              const char *objectType, std::list<OvMapObject *> *objects)
{
  if (mapData == nullptr || objects == nullptr || objectType == nullptr)
    return false;
  const QByteArray type(objectType);

  const QList<OvQCoordDataSubject *> subjects = mapData->objects(subjectType, true);
  for (OvQCoordDataSubject *subject : subjects)
  {
    OvQRectData *rectData = qobject_cast<OvQRectData *>(subject);
    if (!OVQ_ASSERT(rectData != NULL))
      continue;
    // With the local origin on the map origin the local corners turned by
    // the rotation are the map corners, which is how the object stores them.
    rectData->lock();
    rectData->normalizeLocalCoords();
    const OvQ::DoubleRect local = rectData->localRect();
    rectData->unlock();
    const double rotation = rectData->rotation();
    const OvPose pose(0, 0, OvMath::normalizeAngle(rotation));
    const OvPose fromPose(std::min(local.left, local.right), std::min(local.top, local.bottom), 0);
    const OvPose toPose(std::max(local.left, local.right), std::max(local.top, local.bottom), 0);
    objects->push_back(newWriteBackObject(type, pose, rectData, true, fromPose, toPose));
  }
  return true;
}

bool OvQOrvoMapProducer::createMapPoints(OvQMapData *mapData)
{
  if (!OVQ_ASSERT((myImpl->myIsMapEditable) && (myOrvoMap != NULL) && (mapData)))
    return false;

  const QStringList scanTypes = mapData->scanTypeList();
  for (const QString &scanType : scanTypes)
  {
    const QByteArray type = writeBackLatin1(scanType);
    const QPolygon points = mapData->points(type.constData());
    std::vector<OvPose> poses;
    poses.reserve(static_cast<size_t>(points.size()));
    for (const QPoint &point : points)
      poses.emplace_back(point.x(), point.y(), 0);
    std::sort(poses.begin(), poses.end());

    WriteBackMapLocker mapLocker(myOrvoMap);
    myOrvoMap->setPoints(&poses, type.constData(), true, getChangeDetails());
  }
  return true;
}

bool OvQOrvoMapProducer::createMapLines(OvQMapData *mapData)
{
  if (!OVQ_ASSERT((myImpl->myIsMapEditable) && (myOrvoMap != NULL) && (mapData)))
    return false;

  const QStringList scanTypes = mapData->scanTypeList();
  for (const QString &scanType : scanTypes)
  {
    const QByteArray type = writeBackLatin1(scanType);
    // Read without making the objects of compact lines.
    const std::vector<QLine> lines =
        mapData->dataLineSegments(mapData->getDataLineType(type.constData()));
    std::vector<OvLineSegment> segments;
    segments.reserve(lines.size());
    for (const QLine &line : lines)
      segments.emplace_back(line.x1(), line.y1(), line.x2(), line.y2());
    std::sort(segments.begin(), segments.end());

    WriteBackMapLocker mapLocker(myOrvoMap);
    myOrvoMap->setLines(&segments, type.constData(), true, getChangeDetails());
  }
  return true;
}

bool OvQOrvoMapProducer::updateOrvoMap()
{
  OvQMapData *mapData = myMapDataPtr.data();
  if (!OVQ_ASSERT((myImpl->myIsMapEditable) && (myOrvoMap != NULL) && (myMapDataPtr)))
    return false;

  // Lets the GUI run between two stages, with the map data unlocked; false
  // when the map data went meanwhile, or the map was replaced (a new
  // download), and the map data is then left unlocked.
  OvMapSimple *const updatedMap = myOrvoMap;
  auto pauseBetweenStages = [this, &mapData, updatedMap]() -> bool {
    mapData->unlock(WRITE_BACK_LOCK_NAME);
    QCoreApplication::processEvents(QEventLoop::AllEvents, WRITE_BACK_EVENT_TIME_MSECS);
    mapData = myMapDataPtr.data();
    if (mapData == nullptr || myOrvoMap != updatedMap)
      return false;
    mapData->lock(WRITE_BACK_LOCK_NAME);
    return true;
  };

  // Stage 1: the header, the scan types and resolutions, MetaInfo and MapInfo.
  mapData->lock(WRITE_BACK_LOCK_NAME);
  qDebug("OvQOrvoMapProducer::updateOrvoMap() about to save map. Edited:\n"
         "    POINT_DATA = %i,\n"
         "    LINE_DATA = %i,\n"
         "    MAP_OBJECT_DATA = %i,\n"
         "    VIVAZ_INFO_DATA = %i,\n"
         "    META_INFO_DATA = %i\n"
         "    MAP_INFO_DATA = %i,\n"
         "    TASK_INFO_DATA = %i,\n"
         "    ROUTE_INFO_DATA = %i\n"
         "    SCHED_INFO_DATA = %i\n",
         int(mapData->isEdited(OvQMapData::POINT_DATA)), int(mapData->isEdited(OvQMapData::LINE_DATA)),
         int(mapData->isEdited(OvQMapData::MAP_OBJECT_DATA)),
         int(mapData->isEdited(OvQMapData::VIVAZ_INFO_DATA)),
         int(mapData->isEdited(OvQMapData::META_INFO_DATA)),
         int(mapData->isEdited(OvQMapData::MAP_INFO_DATA)),
         int(mapData->isEdited(OvQMapData::TASK_INFO_DATA)),
         int(mapData->isEdited(OvQMapData::ROUTE_INFO_DATA)),
         int(mapData->isEdited(OvQMapData::SCHED_INFO_DATA)));

  // A map saved for the first time since it learnt change processing is
  // rewritten whole; from then on its MetaInfo says so, and only the parts
  // whose edited flags are set are rewritten.
  bool isUpdateAll = false;
  if (!mapData->isFeatureSupported(QLatin1String(WRITE_BACK_CHANGE_PROCESSING)))
  {
    isUpdateAll = true;
    qDebug("OvQOrvoMapProducer::updateOrvoMap() Feature ChangeProcessing not yet supported, updating all map");
    mapData->addSupportedFeature(QLatin1String(WRITE_BACK_CHANGE_PROCESSING));
  }
  // The flags are read at each step: a change of the scan types below marks
  // the points and lines.
  auto isToWrite = [&mapData, isUpdateAll](int editType) {
    return isUpdateAll || mapData->isEdited(editType);
  };

  OvMapChangeDetails *changeDetails = getChangeDetails();
  const QStringList scanTypes = mapData->scanTypeList();
  {
    WriteBackMapLocker mapLocker(myOrvoMap);
    if (changeDetails != nullptr)
    {
      OvMapId origMapId;
      myOrvoMap->getMapId(&origMapId);
      changeDetails->setOrigMapId(origMapId);
    }
    myOrvoMap->setSourceFileName(mySourceName.c_str(), myFileName.c_str(), false);

    const std::list<std::string> mapScanTypes = myOrvoMap->getScanTypes();
    bool isScanTypesChanged = static_cast<size_t>(scanTypes.size()) != mapScanTypes.size();
    std::list<std::string> newScanTypes;
    auto mapScanType = mapScanTypes.begin();
    for (const QString &newType : scanTypes)
    {
      if (!OVQ_ASSERT(!newType.isNull()))
        continue;
      const std::string type = writeBackLatin1(newType).toStdString();
      if (mapScanType != mapScanTypes.end())
      {
        if (qstricmp(type.c_str(), mapScanType->c_str()) != 0)
          isScanTypesChanged = true;
        ++mapScanType;
      }
      newScanTypes.push_back(type);
    }
    if (isScanTypesChanged)
    {
      mapData->setEdited(OvQMapData::POINT_DATA, true);
      mapData->setEdited(OvQMapData::LINE_DATA, true);
      myOrvoMap->setScanTypes(newScanTypes);
    }

    for (const QString &scanType : scanTypes)
    {
      const QByteArray type = writeBackLatin1(scanType);
      myOrvoMap->setResolution(mapData->resolution(type.constData()), type.constData(), changeDetails);
    }
  }

  bool result = true;
  if (isToWrite(OvQMapData::META_INFO_DATA))
    result = createMetaInfo(mapData);
  if (isToWrite(OvQMapData::MAP_INFO_DATA))
    result = createMapInfo(mapData) && result;
  if (!pauseBetweenStages())
    return false;

  // Stage 2: the map objects and the data lines.
  if (isToWrite(OvQMapData::MAP_OBJECT_DATA) || mapData->isEdited(OvQMapData::LINE_DATA))
    result = createMapObjects(mapData) && result;
  if (!pauseBetweenStages())
    return false;

  // Stage 3: the objects' parameters, the tasks and the routes.
  if (isToWrite(OvQMapData::VIVAZ_INFO_DATA))
    result = createVivazInfo(mapData) && result;
  if (isToWrite(OvQMapData::TASK_INFO_DATA))
    result = createTaskInfo(mapData) && result;
  if (isToWrite(OvQMapData::ROUTE_INFO_DATA))
    result = createRouteInfo(mapData) && result;
  if (!pauseBetweenStages())
    return false;

  // Stage 4: the schedules.
  if (isToWrite(OvQMapData::SCHED_TASK_INFO_DATA))
    result = createSchedTaskInfo(mapData) && result;
  if (isToWrite(OvQMapData::SCHED_INFO_DATA))
    result = createSchedInfo(mapData) && result;
  if (!pauseBetweenStages())
    return false;

  // Stage 5: the points, written sorted.
  bool isPointsSorted = true;
  {
    WriteBackMapLocker mapLocker(myOrvoMap);
    isPointsSorted = myOrvoMap->isSortedPoints(nullptr);
  }
  if (isToWrite(OvQMapData::POINT_DATA) || !isPointsSorted)
    result = createMapPoints(mapData) && result;

  mapData->unlock(WRITE_BACK_LOCK_NAME);
  return result;
}

OvMapChangeDetails *OvQOrvoMapProducer::getChangeDetails()
{
  return nullptr;
}
