/*
 * Reads a map held by the map file library into the toolkit's map data. processMap() keeps both
 * locked while it reads the scans, the object type lines, the map objects, and then the task,
 * route, schedule, meta and parameter lines. Type lines must come before objects, because
 * processMapObject() looks up a prototype by type name and the creators clone it. Text lines go
 * through processInfoLines(), which picks a registered parser by section name and keyword. A bad
 * line or object is noted in myImpl->myErrorLines and reading goes on, while
 * myIsProcessingInactive tells the creators to add objects as inactive.
 */
#include "OvQOrvoMapProducer.h"

#include "OvQ.h"
#include "OvQArgInfo.h"
#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQLineData.h"
#include "OvQMapData.h"
#include "OvQMapInfo.h"
#include "OvQMapInfoArgDesc.h"
#include "OvQMapInfoBoundary.h"
#include "OvQMapInfoDock.h"
#include "OvQMapInfoFeedbackType.h"
#include "OvQMapInfoGoal.h"
#include "OvQMapInfoLocation.h"
#include "OvQMapInfoSector.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMetaInfoFeature.h"
#include "OvQMetaInfoRotation.h"
#include "OvQMetaInfoScan.h"
#include "OvQOrvoMapProducerImpl.h"
#include "OvQPoseData.h"
#include "OvQRectData.h"
#include "OvQRouteInfo.h"
#include "OvQRouteInfoCoordTaskList.h"
#include "OvQRouteInfoDefault.h"
#include "OvQRouteInfoEveryTaskList.h"
#include "OvQRouteInfoGoalAttr.h"
#include "OvQRouteInfoGoalDoTask.h"
#include "OvQRouteInfoGoalTask.h"
#include "OvQRouteInfoMacroTask.h"
#include "OvQRouteInfoMacroTaskList.h"
#include "OvQRouteInfoRoute.h"
#include "OvQRouteInfoTask.h"
#include "OvQSchedInfoSchedGroup.h"
#include "OvQSchedInfoSchedGroupRoute.h"
#include "OvQSchedInfoSchedRoute.h"
#include "OvQSchedInfoSchedTask.h"
#include "OvQSchedInfoSchedule.h"
#include "OvQTaskInfoArgDesc.h"
#include "OvQTaskInfoGoalTaskDesc.h"
#include "OvQTaskInfoTaskDesc.h"
#include "OvQTaskListData.h"
#include "OvQVivazInfo.h"

#include "OvArgumentBuilder.h"
#include "OvLog.h"
#include "OvMapInfoInterface.h"
#include "OvMapInterface.h"
#include "OvMapObject.h"
#include "OvMapObjectsInterface.h"
#include "OvMapSimple.h"
#include "OvPose.h"

#include <QPoint>
#include <QtDebug>

#include <climits>
#include <cstring>
#include <vector>

// The read path: a map of the map file library into the map data.

namespace
{

// Passed to both lock() and unlock() of the map data, so that the two calls name the same holder.
const char *const PROCESS_MAP_LOCKER = "OvQOrvoMapProducer::processMap()";
const char *const WITH_HEADING_SUFFIX = "WithHeading";

/// The type without a trailing "WithHeading"; *hadSuffix tells whether it
/// had one.
QString readMapObjectTypeWithoutHeading(const char *type, bool *hadSuffix)
{
  // A null type reads as empty text, which has no suffix and comes back unchanged.
  QString text = QString::fromLatin1(type != nullptr ? type : "");
  const QString suffix = QString::fromLatin1(WITH_HEADING_SUFFIX);
  // "GoalWithHeading" gives "Goal" and true, while "Goal" stays as it is and gives false. The
  // suffix is cut once, and only at the end of the text.
  const bool isSuffixed = text.endsWith(suffix);
  if (isSuffixed)
    text.chop(suffix.size());
  if (hadSuffix != nullptr)
    *hadSuffix = isSuffixed;
  return text;
}

/// Whether the coordinate, truncated toward zero, is an int. A NaN is not.
bool readMapIsIntCoordinate(double coordinate)
{
  // Converting a double outside the range of int is undefined in C++, hence the test before the
  // cast. The limits lie one beyond the int range because the fraction is dropped: with a 32-bit
  // int, 2147483647.9 passes and becomes 2147483647, while 2147483648.0 is refused. A NaN fails
  // both comparisons.
  return coordinate > static_cast<double>(INT_MIN) - 1.0 && coordinate < static_cast<double>(INT_MAX) + 1.0;
}

// Truncates rather than rounds: 12.9 gives 12 and -12.9 gives -12. Out of range, 3e10 gives
// INT_MAX and -3e10 gives INT_MIN; a NaN is neither above nor below zero and gives 0.
int readMapTruncatedCoordinate(double coordinate)
{
  // Saturated, so that a coordinate beyond an int never reaches the
  // conversion; the creators refuse such objects before they get here.
  if (!readMapIsIntCoordinate(coordinate))
    return coordinate > 0 ? INT_MAX : (coordinate < 0 ? INT_MIN : 0);
  return static_cast<int>(coordinate);
}

QPoint readMapTruncatedPoint(const OvPose &pose)
{
  return QPoint(readMapTruncatedCoordinate(pose.getX()), readMapTruncatedCoordinate(pose.getY()));
}

/// Whether every point the object's subject is made from lies in the range
/// of map coordinates (an int, truncated toward zero): the pose point, and
/// the two end points when the object has an extent and it is used. Else the
/// program-log line, and the object is not made.
bool readMapObjectPointsInRange(OvMapObject *mapObject, const QString &type, bool isExtentUsed)
{
  // Holds just the poses the creator will turn into points, so an odd pose point does not refuse a
  // line or rect whose two ends are in range.
  std::vector<OvPose> used;
  if (isExtentUsed && mapObject->hasFromTo())
  {
    used.push_back(mapObject->getFromPose());
    used.push_back(mapObject->getToPose());
  }
  else
  {
    // Also reached by a line or rect without end points, since readMapObjectEnds() then falls back
    // to this same pose point.
    used.push_back(mapObject->getPose());
  }
  for (const OvPose &pose : used)
  {
    if (!readMapIsIntCoordinate(pose.getX()) || !readMapIsIntCoordinate(pose.getY()))
    {
      OvLog::log(OvLog::Normal,
                 "Map object %s %s could not be created because its point (%g, %g) lies beyond the "
                 "range of map coordinates",
                 qPrintable(type), mapObject->getName(), pose.getX(), pose.getY());
      // The first bad point settles the matter, so an object gets at most one such log line.
      return false;
    }
  }
  return true;
}

/// A copy of the subject prototype of the type, when it is of the kind
/// asked for. Else null, with the assertion (its text given) and the
/// program-log line that the object could not be created.
template <class Subject>
Subject *readMapSubjectOfKind(OvQMapData *mapData, const QString &type, OvMapObject *mapObject,
                              const char *assertion)
{
  // Null map data ends in the same failure path as a type without a prototype.
  OvQCoordDataSubject *prototype =
      mapData != nullptr ? mapData->getPrototypeMgr()->subjectPrototype(type) : nullptr;
  OvQCoordDataSubject *clone = prototype != nullptr ? prototype->clone() : nullptr;
  // The cast gives null both for a null clone and for a clone of another class, so the one test
  // below covers both cases.
  Subject *subject = qobject_cast<Subject *>(clone);
  if (subject == nullptr)
  {
    ovqAssertFailed(assertion, __FILE__, __LINE__);
    // A clone of the wrong class still belongs to this function and would leak without this;
    // deleting null does nothing.
    delete clone;
    OvLog::log(OvLog::Normal,
               "Map object %s %s could not be created because there is no prototype; probably a "
               "MapInfo error",
               qPrintable(type), mapObject->getName());
  }
  // The caller owns the returned clone until it hands it to readMapAddSubject().
  return subject;
}

/// The two end points of a line or rect object. Without them both are the
/// object's pose point, with the assertion and the program-log line, and
/// the result is false.
bool readMapObjectEnds(OvMapObject *mapObject, const QString &type, QPoint *from, QPoint *to)
{
  if (mapObject->hasFromTo())
  {
    *from = readMapTruncatedPoint(mapObject->getFromPose());
    *to = readMapTruncatedPoint(mapObject->getToPose());
    return true;
  }
  // The condition is known to be false here, so this reports the missing end points. Work then
  // goes on with both ends on the pose point, which gives a line or rect of no size.
  OVQ_ASSERT(mapObject->hasFromTo());
  *from = readMapTruncatedPoint(mapObject->getPose());
  *to = *from;
  OvLog::log(OvLog::Normal, "Map object %s %s is missing an endpoint; creating empty area at (%i, %i)",
             qPrintable(type), mapObject->getName(), from->x(), from->y());
  // The creators pass this on as their own result, so the object is added to the map data and yet
  // counted as an error by processMapObject().
  return false;
}

/// Gives the subject the object's name and description and its type, marks
/// it initialized when asked, and adds it to the map data (deleted when
/// refused).
void readMapAddSubject(OvQMapData *mapData, OvQCoordDataSubject *subject, OvMapObject *mapObject,
                       const QString &type, bool isInitialized, bool isActive)
{
  subject->setName(QString::fromLatin1(mapObject->getName()));
  subject->setDescription(QString::fromLatin1(mapObject->getDescription()));
  subject->setType(type);
  // Without the request the flag is left as the clone has it, not cleared. Pose objects take that
  // path; lines and rects ask for the flag.
  if (isInitialized)
    subject->setInitialized(true);
  // Once accepted the subject belongs to the map data, and a refused one is deleted here. Either
  // way the caller must not use its pointer after this function.
  if (!mapData->addObject(type, subject, false, isActive))
    delete subject;
}

/// Orders the corners so that left <= right and top <= bottom.
void readMapNormalise(OvQ::DoubleRect *rect)
{
  // The two axes are put in order independently: corners (5, 1) and (2, 8) become left 2, top 1,
  // right 5, bottom 8.
  if (rect->left > rect->right)
    std::swap(rect->left, rect->right);
  if (rect->top > rect->bottom)
    std::swap(rect->top, rect->bottom);
}

// No width or no height is enough, so a single point and a straight row of points along one axis
// both count as degenerate.
bool readMapIsDegenerate(const OvQ::DoubleRect &rect)
{
  return rect.left == rect.right || rect.top == rect.bottom;
}

/// Registers the seven parsers of the map's object types under the info
/// name ("MapInfo", or "_MapInfo" for the inactive lines).
void readMapAddMapInfoParsers(OvQOrvoMapProducer *producer, OvQMapData *mapData,
                              const QString &infoName)
{
  // The info name is part of the key that findInfoParser() is asked for, so the active and
  // inactive sections can use the same keywords, each with its own set of parser objects.
  producer->addInfoParser(new OvQMapInfoGoal(mapData, QStringLiteral("GoalType"), infoName));
  producer->addInfoParser(new OvQMapInfoDock(mapData, QStringLiteral("DockType"), infoName));
  producer->addInfoParser(new OvQMapInfoLocation(mapData, QStringLiteral("LocationType"), infoName));
  producer->addInfoParser(new OvQMapInfoBoundary(mapData, QStringLiteral("BoundaryType"), infoName));
  producer->addInfoParser(new OvQMapInfoSector(mapData, QStringLiteral("SectorType"), infoName));
  producer->addInfoParser(new OvQMapInfoArgDesc(mapData, QStringLiteral("ArgDesc"), infoName));
  producer->addInfoParser(
      new OvQMapInfoFeedbackType(mapData, QStringLiteral("FeedbackType"), infoName));
}

} // namespace

bool OvQOrvoMapProducer::processMap(QString *errorText)
{
  // Nothing is locked yet, so this return needs no clean-up, unlike the ones after the lock below.
  if (!OVQ_ASSERT((myMapDataPtr) && (myOrvoMap != NULL)))
    return false;

  // Messages go to the caller's text; without one they are dropped.
  QString ignoredErrorText;
  // With a local text to write to, the appends below need no null test.
  if (errorText == nullptr)
    errorText = &ignoredErrorText;

  // The library's map is locked first and released last. A return added after this line must
  // unlock it, as the two early ones below do.
  myOrvoMap->lock();
  bool isRunningOk = true;
  // The error lines describe one run, so those of an earlier map are dropped before anything is
  // read.
  myImpl->myErrorLines.clear();
  const std::list<std::string> scanTypeList = myOrvoMap->getScanTypes();

  // A map without a scan type is refused before the map data is locked or changed.
  if (!OVQ_ASSERT((!scanTypeList.empty())))
  {
    myOrvoMap->unlock();
    return false;
  }
  OvQMapData *mapData = myMapDataPtr.data();
  if (mapData == nullptr)
  {
    myOrvoMap->unlock();
    return false;
  }

  // From here to the unlock calls at the end there is no return. Errors are kept in flags instead,
  // so both locks are released on the one way out.
  mapData->lock(PROCESS_MAP_LOCKER);
  mapData->setScanTypes(scanTypeList);

  for (const std::string &scanType : scanTypeList)
  {
    // A failed scan is remembered, but the remaining scans are still read.
    if (!processMapScanData(scanType.c_str(), nullptr))
      isRunningOk = false;
  }

  // A task line read before the first list header of a section must not
  // land in a list of an earlier section or an earlier map.
  OvQRouteInfo::clearCurrent();

  // Clearing comes before this run registers a parser or reads a type line, so it can touch only
  // what was there before.
  OvQMapInfo::clearTypes();
  clearInfoParsers(QString());

  const QString mapInfoName = QStringLiteral("MapInfo");
  readMapAddMapInfoParsers(this, mapData, mapInfoName);
  // Must run before the map objects are read: a type whose line has not been processed may have no
  // prototype, and its objects would then be refused.
  const bool isMapInfoOk = processInfoLines(mapInfoName, myOrvoMap->getMapInfo());
  if (!isMapInfoOk)
    errorText->append(QString::fromLatin1("Errors were detected in the MapInfo lines.\n"));

  // A null list means there are no objects to read and is not an error. One failing object does
  // not stop the others.
  if (std::list<OvMapObject *> *mapObjects = myOrvoMap->getMapObjects())
  {
    for (OvMapObject *mapObject : *mapObjects)
    {
      if (!processMapObject(mapObject))
        isRunningOk = false;
    }
  }
  if (!isRunningOk)
    errorText->append(tr("Errors were detected in the map object definitions.\n"));

  // The creators read this flag and pass its opposite to the map data as the active state. It has
  // to be reset after the inactive objects, or objects read later would be added as inactive too.
  myImpl->myIsProcessingInactive = true;
  const QString inactiveMapInfoName = QStringLiteral("_MapInfo");
  readMapAddMapInfoParsers(this, mapData, inactiveMapInfoName);
  OvMapInfoInterface *inactiveInfo = myOrvoMap->getInactiveInfo();
  if (!processInfoLines(inactiveMapInfoName,
                        inactiveInfo != nullptr ? inactiveInfo->getMapInfo() : nullptr))
    errorText->append(QString::fromLatin1("Errors were detected in the inactive MapInfo lines.\n"));

  if (OvMapObjectsInterface *inactiveObjects = myOrvoMap->getInactiveObjects())
  {
    if (std::list<OvMapObject *> *objectList = inactiveObjects->getMapObjects())
    {
      for (OvMapObject *mapObject : *objectList)
      {
        if (!processMapObject(mapObject))
          isRunningOk = false;
      }
    }
  }
  myImpl->myIsProcessingInactive = false;
  if (!isRunningOk)
    qDebug("OvQOrvoMapProducer::processMap(%s) error processing inactive map objects",
           qPrintable(mapData->mapId().text()));

  const QString taskInfoName = QStringLiteral("TaskInfo");
  addInfoParser(new OvQTaskInfoArgDesc(mapData, taskInfoName, OvQMapData::MASTER_TASK_LIST));
  addInfoParser(new OvQTaskInfoTaskDesc(mapData, taskInfoName, OvQMapData::MASTER_TASK_LIST));
  addInfoParser(new OvQTaskInfoGoalTaskDesc(mapData, taskInfoName, OvQMapData::MASTER_TASK_LIST));
  // The library is asked for the section with a trailing colon, while the parsers are registered
  // without one. The two spellings must be kept apart.
  const bool isTaskInfoOk = processInfoLines(taskInfoName, myOrvoMap->getInfo("TaskInfo:"));
  if (!isTaskInfoOk)
    errorText->append(tr("Errors were detected in the task definitions.  Select Routes, Download "
                         "Robot Tasks to replace the task definitions.\n"));
  OvQTaskListData *masterList = mapData->taskList(OvQMapData::MASTER_TASK_LIST);
  // An empty master list keeps its flag as it was, so a map without task definitions does not mark
  // the list as initialized.
  if (masterList != nullptr && !masterList->isEmpty())
    masterList->setInitialized(true);

  const QString routeInfoName = QStringLiteral("RouteInfo");
  addInfoParser(new OvQRouteInfoRoute(mapData, routeInfoName));
  addInfoParser(new OvQRouteInfoEveryTaskList(mapData, 0, routeInfoName));
  addInfoParser(new OvQRouteInfoEveryTaskList(mapData, 1, routeInfoName));
  // The ids come from the map's own type lines: one that equals a keyword
  // of the producer's own parsers is refused there and never takes it over.
  const QStringList taskListIds = mapData->getPrototypeMgr()->registeredTaskListIds();
  for (const QString &taskListId : taskListIds)
    addTaskListParser(new OvQRouteInfoCoordTaskList(mapData, taskListId, routeInfoName));
  addInfoParser(new OvQRouteInfoMacroTaskList(mapData, routeInfoName));
  addInfoParser(new OvQRouteInfoTask(mapData, routeInfoName));
  addInfoParser(new OvQRouteInfoGoalTask(mapData, routeInfoName));
  // The pointer is kept because resolveReferences() is called on this very object after all the
  // RouteInfo lines have been processed.
  OvQRouteInfoMacroTask *macroTaskParser = new OvQRouteInfoMacroTask(mapData, routeInfoName);
  addInfoParser(macroTaskParser);
  addInfoParser(new OvQRouteInfoGoalAttr(mapData, 0, routeInfoName));
  addInfoParser(new OvQRouteInfoGoalAttr(mapData, 1, routeInfoName));
  addInfoParser(new OvQRouteInfoGoalDoTask(mapData, routeInfoName));
  addInfoParser(new OvQRouteInfoGoalAttr(mapData, 2, routeInfoName));
  addInfoParser(new OvQRouteInfoGoalAttr(mapData, 3, routeInfoName));
  addInfoParser(new OvQRouteInfoDefault(mapData, routeInfoName));
  OvQRouteInfo::clearCurrent();
  const bool isRouteInfoOk = processInfoLines(routeInfoName, myOrvoMap->getInfo("RouteInfo:"));
  if (!isRouteInfoOk)
    errorText->append(tr("Errors were detected in the route / macro definitions.\nPlease review "
                         "the information in the  Waycraft and\ncorrect any errors before saving "
                         "the map on the robot.\n\n"));

  // The parser made above is still the registered one: only a task list id
  // could have come after it under its keyword, and such an id is refused.
  macroTaskParser->resolveReferences();
  // Unlike the two task lists, the route list is marked as initialized even when it is empty.
  OvQTaskListData *routeList = mapData->taskList(OvQMapData::ROUTE_LIST);
  if (routeList != nullptr)
    routeList->setInitialized(true);

  const QString schedTaskInfoName = QStringLiteral("SchedTaskInfo");
  // The same three parser classes as for TaskInfo, bound to another section name and to the
  // schedule task list, so the two sets of definitions stay apart.
  addInfoParser(
      new OvQTaskInfoArgDesc(mapData, schedTaskInfoName, OvQMapData::SCHEDULE_TASK_LIST));
  addInfoParser(
      new OvQTaskInfoTaskDesc(mapData, schedTaskInfoName, OvQMapData::SCHEDULE_TASK_LIST));
  addInfoParser(
      new OvQTaskInfoGoalTaskDesc(mapData, schedTaskInfoName, OvQMapData::SCHEDULE_TASK_LIST));
  if (!processInfoLines(schedTaskInfoName, myOrvoMap->getInfo("SchedTaskInfo:")))
    errorText->append(tr("Errors were detected in the schedule task definitions.\n"));
  OvQTaskListData *scheduleTaskList = mapData->taskList(OvQMapData::SCHEDULE_TASK_LIST);
  if (scheduleTaskList != nullptr && !scheduleTaskList->isEmpty())
    scheduleTaskList->setInitialized(true);

  const QString schedInfoName = QStringLiteral("SchedInfo");
  // Three parsers of one class differ in keyword and target list: a "Current" line goes with the
  // daily list, "Holiday" with the holiday list and "Saved" with the saved list.
  addInfoParser(new OvQSchedInfoSchedule(OvQMapData::DAILY_SCHEDULE_LIST, mapData,
                                         QStringLiteral("Current"), schedInfoName));
  addInfoParser(new OvQSchedInfoSchedule(OvQMapData::HOLIDAY_SCHEDULE_LIST, mapData,
                                         QStringLiteral("Holiday"), schedInfoName));
  addInfoParser(new OvQSchedInfoSchedule(OvQMapData::SAVED_SCHEDULE_LIST, mapData,
                                         QStringLiteral("Saved"), schedInfoName));
  addInfoParser(new OvQSchedInfoSchedRoute(mapData, schedInfoName));
  addInfoParser(new OvQSchedInfoSchedGroup(mapData, schedInfoName));
  addInfoParser(new OvQSchedInfoSchedGroupRoute(mapData, schedInfoName));
  addInfoParser(new OvQSchedInfoSchedTask(mapData, schedInfoName));
  OvQRouteInfo::clearCurrent();
  if (!processInfoLines(schedInfoName, myOrvoMap->getInfo("SchedInfo:")))
    errorText->append(tr("Errors were detected in the schedule definitions.\nPlease review the "
                         "information in the  Timecraft and\ncorrect any errors before saving the "
                         "map on the robot.\n\n"));

  const QString metaInfoName = QStringLiteral("MetaInfo");
  addInfoParser(new OvQMetaInfoScan(mapData, QStringLiteral("Scan"), metaInfoName));
  addInfoParser(new OvQMetaInfoFeature(mapData, QStringLiteral("Feature"), metaInfoName));
  addInfoParser(new OvQMetaInfoRotation(mapData, QStringLiteral("Rotation"), metaInfoName));
  if (!processInfoLines(metaInfoName, myOrvoMap->getInfo("MetaInfo:")))
    errorText->append(tr("Errors were detected in the meta info definitions. \n"));

  const QString vivazInfoName = QStringLiteral("VivazInfo");
  addInfoParser(new OvQVivazInfo(mapData, QStringLiteral("Params"), vivazInfoName));
  if (!processInfoLines(vivazInfoName, myOrvoMap->getInfo(OvMapInfoInterface::VIVAZ_INFO_NAME)))
    errorText->append(tr("Errors were detected in the map object parameter definitions. \n"));

  // Lines in the library's remainder list are not parsed here; their full text is handed to the
  // map data as it stands.
  if (std::list<OvArgumentBuilder *> *remainder = myOrvoMap->getRemainderList())
  {
    for (OvArgumentBuilder *line : *remainder)
    {
      if (line != nullptr)
        mapData->addRemainderLine(line->getFullString());
    }
  }

  // Set even when errors were noted, because the readable part of the map has been loaded. The
  // caller learns of the errors from the result and the text.
  mapData->setInitialized(true);
  // Released in the reverse order of locking.
  mapData->unlock(PROCESS_MAP_LOCKER);
  myOrvoMap->unlock();
  // Nothing of this map's reading context may reach the next map.
  OvQRouteInfo::clearCurrent();

  // Covers the scans, the active and inactive objects, and the MapInfo, TaskInfo and RouteInfo
  // lines. Errors in the inactive MapInfo, schedule, meta and parameter lines reach only the error
  // text and the error lines, so a true result does not mean that the text is empty.
  return isRunningOk && isMapInfoOk && isTaskInfoOk && isRouteInfoOk;
}

bool OvQOrvoMapProducer::processInfoLines(const QString &infoName,
                                          std::list<OvArgumentBuilder *> *lines)
{
  // A map without this section has nothing to parse, which counts as success.
  if (lines == nullptr)
    return true;

  // Copied into a string of its own because the byte array from toLatin1() is gone at the end of
  // the statement, while the text is needed throughout the loop.
  const std::string infoNameText =
      infoName.isNull() ? std::string() : std::string(infoName.toLatin1().constData());
  // Takes the value 2, the code a parser returns on failure, at the first bad line and keeps it,
  // so later good lines cannot hide the error.
  int status = 1;
  for (OvArgumentBuilder *line : *lines)
  {
    // Without a first argument there is no keyword to look up, so an empty line is passed over and
    // not counted as an error.
    if (line == nullptr || line->getArgc() < 1)
      continue;
    const QString keyword = QString::fromLatin1(line->getArg(0));
    OvQArgInfo *parser = findInfoParser(infoName, keyword);
    bool isFailed = false;
    if (parser != nullptr)
    {
      line->compressQuoted(false);
      if (parser->process(line) == 2)
      {
        isFailed = true;
        qWarning("OvQOrvoMapProducer::processInfoLines(%s) failed on \"%s\"", infoNameText.c_str(),
                 line->getFullString());
      }
    }
    else
    {
      // An unknown keyword counts as a failure just like a line its parser rejects, so it also
      // makes the whole section fail.
      isFailed = true;
      qWarning("OvQOrvoMapProducer::processInfoLines(%s) ignored \"%s\"", infoNameText.c_str(),
               line->getFullString());
    }
    if (isFailed)
    {
      status = 2;
      // The section name is put back in front: a bad line "Foo bar" of TaskInfo is stored as
      // "TaskInfo: Foo bar".
      myImpl->myErrorLines.push_back(infoNameText + ": " + line->getFullString());
    }
  }
  return status != 2;
}

bool OvQOrvoMapProducer::processMapScanData(const char *scanType, QString *)
{
  if (!OVQ_ASSERT(scanType != NULL))
    return false;
  OvQMapData *mapData = myMapDataPtr.data();
  if (mapData == nullptr || myOrvoMap == nullptr)
    return false;

  const OvPose minPose = myOrvoMap->getMinPose(scanType);
  const OvPose maxPose = myOrvoMap->getMaxPose(scanType);
  const OvPose lineMinPose = myOrvoMap->getLineMinPose(scanType);
  const OvPose lineMaxPose = myOrvoMap->getLineMaxPose(scanType);
  const int minX = static_cast<int>(minPose.getX());
  const int minY = static_cast<int>(minPose.getY());
  const int maxX = static_cast<int>(maxPose.getX());
  const int maxY = static_cast<int>(maxPose.getY());
  const int lineMinX = static_cast<int>(lineMinPose.getX());
  const int lineMinY = static_cast<int>(lineMinPose.getY());
  const int lineMaxX = static_cast<int>(lineMaxPose.getX());
  const int lineMaxY = static_cast<int>(lineMaxPose.getY());

  OvQ::DoubleRect pointRect;
  // INT_MAX as the minimum or INT_MIN as the maximum is taken to mean that the scan has no point
  // extent, and the rect then keeps its default value.
  if (minX != INT_MAX && maxX != INT_MIN)
  {
    pointRect.left = minX;
    pointRect.top = minY;
    pointRect.right = maxX;
    pointRect.bottom = maxY;
    readMapNormalise(&pointRect);
  }
  OvQ::DoubleRect lineRect;
  if (lineMinX != INT_MAX)
  {
    lineRect.left = lineMinX;
    lineRect.top = lineMinY;
    lineRect.right = lineMaxX;
    lineRect.bottom = lineMaxY;
    readMapNormalise(&lineRect);
  }

  // A rect without width or height is left out, so that it cannot stretch the bounds towards its
  // own position. When both are degenerate the line rect is taken.
  OvQ::DoubleRect bounds;
  if (readMapIsDegenerate(pointRect))
    bounds = lineRect;
  else if (readMapIsDegenerate(lineRect))
    bounds = pointRect;
  else
    bounds = OvQ::unionRect(pointRect, lineRect);

  const char *display = myOrvoMap->getDisplayString(scanType);
  if (display != nullptr)
    mapData->setScanTypeDisplay(scanType, display);

  mapData->setMinPos(QPoint(static_cast<int>(bounds.left), static_cast<int>(bounds.top)), scanType);
  mapData->setMaxPos(QPoint(static_cast<int>(bounds.right), static_cast<int>(bounds.bottom)),
                     scanType);
  // Each scan keeps its own resolution: the write-back puts the map data's
  // value of every scan into the map, so one scan's value given to all
  // would replace the others' in the file on the next save.
  mapData->setResolution(myOrvoMap->getResolution(scanType), scanType);

  std::vector<OvPose> *points = myOrvoMap->getPoints(scanType);
  if (points != nullptr)
  {
    mapData->setNumPoints(static_cast<int>(points->size()), scanType);
    for (const OvPose &point : *points)
    {
      // Scan points are not refused for their range as map objects are: a coordinate beyond an int
      // is clamped to INT_MIN or INT_MAX by the truncation.
      if (!mapData->addPointToScan(readMapTruncatedPoint(point), scanType))
      {
        qDebug("OvQOrvoMapProducer::processMapScanData(%s) error adding point",
               qPrintable(mapData->mapId().text()));
        break;
      }
    }
  }
  else
  {
    // Set explicitly, so that a count from before does not remain for a scan without points.
    mapData->setNumPoints(0, scanType);
  }

  std::vector<OvLineSegment> *lines = myOrvoMap->getLines(scanType);
  if (lines != nullptr)
  {
    // Kept compact: each line's object is made when somebody asks for it.
    for (const OvLineSegment &segment : *lines)
    {
      const QPoint start(static_cast<int>(segment.getX1()), static_cast<int>(segment.getY1()));
      const QPoint end(static_cast<int>(segment.getX2()), static_cast<int>(segment.getY2()));
      mapData->addDataLine(scanType, start, end);
    }
  }
  return true;
}

bool OvQOrvoMapProducer::processMapObject(OvMapObject *mapObject)
{
  if (!OVQ_ASSERT(mapObject != NULL))
    return false;

  bool isCreated = false;
  // The robot's home needs no prototype, since its creator builds the subject itself; hence it is
  // picked out before the lookup.
  if (strcmp(mapObject->getType(), "RobotHome") == 0)
  {
    isCreated = createRobotHomeObject(mapObject);
  }
  else
  {
    const QString type = readMapObjectTypeWithoutHeading(mapObject->getType(), nullptr);
    OvQMapData *mapData = myMapDataPtr.data();
    OvQCoordDataSubject *prototype =
        mapData != nullptr ? mapData->getPrototypeMgr()->subjectPrototype(type) : nullptr;
    // The class of the prototype decides the shape, not the data of the object. A null prototype
    // fails all three casts and ends in the debug line with nothing created.
    if (qobject_cast<OvQPoseData *>(prototype) != nullptr)
      isCreated = createPoseObject(mapObject);
    else if (qobject_cast<OvQLineData *>(prototype) != nullptr)
      isCreated = createLineObject(mapObject);
    else if (qobject_cast<OvQRectData *>(prototype) != nullptr)
      isCreated = createRectObject(mapObject);
    else
      qDebug("OvQOrvoMapProducer::processMapObject() could not find shape for %s",
             qPrintable(type));
  }
  // This also lists a line or rect that was added with a missing end point, because its creator
  // returns false as well.
  if (!isCreated)
    myImpl->myErrorLines.push_back(mapObject->toString());
  return isCreated;
}

bool OvQOrvoMapProducer::createPoseObject(OvMapObject *mapObject)
{
  if (!OVQ_ASSERT(mapObject != NULL))
    return false;
  bool hasHeading = false;
  const QString type = readMapObjectTypeWithoutHeading(mapObject->getType(), &hasHeading);
  // Only reports: the result is not tested, and an object that does have end points goes on with
  // its pose point.
  OVQ_ASSERT(!mapObject->hasFromTo());
  // The extent is passed as unused because a pose object is made from the pose point alone.
  if (!readMapObjectPointsInRange(mapObject, type, false))
    return false;

  OvQMapData *mapData = myMapDataPtr.data();
  OvQPoseData *poseData = readMapSubjectOfKind<OvQPoseData>(mapData, type, mapObject, "poseData != NULL");
  if (poseData == nullptr)
    return false;

  const OvPose pose = mapObject->getPose();
  const QPoint point = readMapTruncatedPoint(pose);
  poseData->setPosition(point.x(), point.y());
  // Only where the heading is optional does the type's suffix decide: "GoalWithHeading" turns it
  // on and "Goal" turns it off. The angle itself is set below in either case.
  if (poseData->headingMode() == OvQPoseData::HEADING_OPTIONAL)
    poseData->setHasHeading(hasHeading);
  poseData->setTh(pose.getTh());
  readMapAddSubject(mapData, poseData, mapObject, type, false, !myImpl->myIsProcessingInactive);
  return true;
}

bool OvQOrvoMapProducer::createLineObject(OvMapObject *mapObject)
{
  if (!OVQ_ASSERT(mapObject != NULL))
    return false;
  const QString type = QString::fromLatin1(mapObject->getType());
  // Checked before the prototype is cloned, so a refusal leaves nothing to delete.
  if (!readMapObjectPointsInRange(mapObject, type, true))
    return false;

  OvQMapData *mapData = myMapDataPtr.data();
  OvQLineData *lineData = readMapSubjectOfKind<OvQLineData>(mapData, type, mapObject, "lineData != NULL");
  if (lineData == nullptr)
    return false;

  QPoint from;
  QPoint to;
  // A missing end point does not stop the work: the line is still added, with no length, and the
  // false result is returned at the end.
  const bool isOk = readMapObjectEnds(mapObject, type, &from, &to);
  lineData->setPoints(from, to);
  readMapAddSubject(mapData, lineData, mapObject, type, true, !myImpl->myIsProcessingInactive);
  return isOk;
}

bool OvQOrvoMapProducer::createRectObject(OvMapObject *mapObject)
{
  if (!OVQ_ASSERT(mapObject != NULL))
    return false;
  const QString type = QString::fromLatin1(mapObject->getType());
  if (!readMapObjectPointsInRange(mapObject, type, true))
    return false;

  OvQMapData *mapData = myMapDataPtr.data();
  OvQRectData *rectData = readMapSubjectOfKind<OvQRectData>(mapData, type, mapObject, "rectData != NULL");
  if (rectData == nullptr)
    return false;

  QPoint from;
  QPoint to;
  const bool isOk = readMapObjectEnds(mapObject, type, &from, &to);
  // The angle is taken from the pose even when the corners come from the two end points.
  rectData->setRect(from, to, mapObject->getPose().getTh());
  readMapAddSubject(mapData, rectData, mapObject, type, true, !myImpl->myIsProcessingInactive);
  return isOk;
}

bool OvQOrvoMapProducer::createRobotHomeObject(OvMapObject *mapObject)
{
  if (!OVQ_ASSERT(mapObject != NULL))
    return false;
  OvQMapData *mapData = myMapDataPtr.data();
  // Tested here because this creator does not go through readMapSubjectOfKind(), which handles
  // null map data for the others.
  if (mapData == nullptr)
    return false;
  if (!readMapObjectPointsInRange(mapObject, QString::fromLatin1(mapObject->getType()), true))
    return false;

  const OvPose pose = mapObject->getPose();
  OvQCoordDataSubject *subject = nullptr;
  QString type;
  // Having end points decides the kind of home. With them it becomes a rect of type "HomeArea";
  // without them, a pose at (1200.7, -300.2) becomes a "HomePoint" at (1200, -300). The library's
  // type "RobotHome" is not kept.
  if (mapObject->hasFromTo())
  {
    OvQRectData *rectData = new OvQRectData(0, false);
    rectData->setName(QString::fromLatin1(mapObject->getName()));
    rectData->setDescription(QString::fromLatin1(mapObject->getDescription()));
    rectData->setRect(readMapTruncatedPoint(mapObject->getFromPose()),
                      readMapTruncatedPoint(mapObject->getToPose()), pose.getTh());
    rectData->setInitialized(true);
    subject = rectData;
    type = QStringLiteral("HomeArea");
  }
  else
  {
    // With the heading mode fixed to always, no type suffix has to be looked at, unlike in
    // createPoseObject().
    OvQPoseData *poseData = new OvQPoseData(0, OvQPoseData::HEADING_ALWAYS, false, nullptr, nullptr);
    poseData->setName(QString::fromLatin1(mapObject->getName()));
    poseData->setDescription(QString::fromLatin1(mapObject->getDescription()));
    const QPoint point = readMapTruncatedPoint(pose);
    poseData->setPosition(point.x(), point.y());
    poseData->setTh(pose.getTh());
    poseData->setInitialized(true);
    subject = poseData;
    type = QStringLiteral("HomePoint");
  }
  subject->setType(type);
  // The same ownership rule as in readMapAddSubject(): an accepted subject belongs to the map
  // data, a refused one is deleted here.
  if (!mapData->addObject(type, subject, false, !myImpl->myIsProcessingInactive))
    delete subject;
  return true;
}
