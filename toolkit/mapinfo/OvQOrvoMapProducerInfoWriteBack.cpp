#include "OvQOrvoMapProducer.h"

#include "OvQ.h"
#include "OvQArgTaskBuilderSequence.h"
#include "OvQArgTaskBuilderSwitch.h"
#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQHasSchedTime.h"
#include "OvQMapData.h"
#include "OvQMapInfo.h"
#include "OvQMapInfoArgDesc.h"
#include "OvQMapInfoFeedbackType.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMetaInfo.h"
#include "OvQMetaInfoScan.h"
#include "OvQOrvoMapProducerImpl.h"
#include "OvQRouteInfo.h"
#include "OvQRouteInfoEveryTaskList.h"
#include "OvQRouteInfoGoalAttr.h"
#include "OvQRouteInfoSubTaskList.h"
#include "OvQScanFileInfo.h"
#include "OvQSchedItemList.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"
#include "OvQVivazInfo.h"

#include "OvArgumentBuilder.h"
#include "OvMapInfoInterface.h"
#include "OvMapSimple.h"

#include <QtDebug>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

// The info sections written back from the map data. Each create operation
// rebuilds one section whole from the map data through the info-line objects
// that processing registered, and replaces the section's lines in the map.
// They run with the map data locked, on the thread of the map write-back.

namespace
{

/// The lines of one section while it is built; the map copies them in
/// setInfo, so they are deleted when the section is done.
class InfoWriteBackLines
{
public:
  InfoWriteBackLines() = default;
  InfoWriteBackLines(const InfoWriteBackLines &) = delete;
  InfoWriteBackLines &operator=(const InfoWriteBackLines &) = delete;
  ~InfoWriteBackLines()
  {
    for (OvArgumentBuilder *line : myLines)
      delete line;
  }
  std::list<OvArgumentBuilder *> *list() { return &myLines; }

private:
  std::list<OvArgumentBuilder *> myLines;
};

/// The RouteInfo writer registered under exactly this keyword. The registry
/// answers a keyword it does not know with the section's default parser,
/// which writes nothing; a list written through it would lose its header, and
/// its tasks would be read back into the list before it.
OvQArgInfo *infoWriteBackRouteBuilder(OvQOrvoMapProducer *producer, const QString &keyword)
{
  OvQArgInfo *builder = producer->findTaskBuilder(QStringLiteral("RouteInfo"), keyword);
  if (builder != nullptr && builder->getKeyword() != keyword)
  {
    qDebug("OvQOrvoMapProducer: no RouteInfo writer of its own for %s", qPrintable(keyword));
    return nullptr;
  }
  return builder;
}

/// Orders the subjects by name, character code by character code.
void infoWriteBackSortByName(std::vector<OvQCoordDataSubject *> &subjects)
{
  std::vector<std::pair<QString, OvQCoordDataSubject *>> named;
  named.reserve(subjects.size());
  for (OvQCoordDataSubject *subject : subjects)
    named.emplace_back(subject->name(), subject);
  std::stable_sort(named.begin(), named.end(),
                   [](const std::pair<QString, OvQCoordDataSubject *> &first,
                      const std::pair<QString, OvQCoordDataSubject *> &second) {
                     return first.first < second.first;
                   });
  subjects.clear();
  for (const auto &entry : named)
    subjects.push_back(entry.second);
}

/// Copies the lines of the section whose first word is the keyword.
void infoWriteBackCarryOver(std::list<OvArgumentBuilder *> *oldLines, const char *keyword,
                            std::list<OvArgumentBuilder *> *lines)
{
  if (oldLines == nullptr)
    return;
  for (OvArgumentBuilder *line : *oldLines)
  {
    if (line != nullptr && line->getArgc() > 0 && std::strcmp(line->getArg(0), keyword) == 0)
      lines->push_back(new OvArgumentBuilder(*line));
  }
}

/// Whether every registered writer was made for the map data being written.
/// The writers keep the map data they read; those of another map data, or of
/// one destroyed since, would write its lines, or none, into this map.
bool infoWriteBackWritersMatch(const OvQOrvoMapProducerImpl &impl, OvQMapData *mapData,
                               const char *operation)
{
  for (const auto &infoEntry : impl.myInfoParsers)
  {
    if (infoEntry.second == nullptr)
      continue;
    for (const auto &keywordEntry : *infoEntry.second)
    {
      if (keywordEntry.second != nullptr && keywordEntry.second->mapData() != mapData)
      {
        qWarning("OvQOrvoMapProducer::%s() the info-line writers were made for another map data; "
                 "the section is left as it was",
                 operation);
        return false;
      }
    }
  }
  return true;
}

} // namespace

// ---- order of tasks and schedule items ---------------------------------------

void OvQOrvoMapProducer::sortTaskList(OvQTaskListData *taskList, QList<OvQTaskData *> *sortedListOut)
{
  if (!OVQ_ASSERT((taskList != NULL) && (sortedListOut != NULL)))
    return;

  const int count = taskList->count();
  if (taskList->hasUniqueNames())
  {
    // Keyed by the lower-case name; names equal but for case keep their list
    // order among themselves, and every one of them is written.
    std::multimap<QString, OvQTaskData *> byLowerName;
    for (int i = 0; i < count; ++i)
    {
      OvQTaskData *task = taskList->taskAt(i);
      if (!OVQ_ASSERT(task != NULL))
        continue;
      byLowerName.emplace(task->taskName().toLower(), task);
    }
    for (const auto &entry : byLowerName)
      sortedListOut->append(entry.second);
    return;
  }

  for (int i = 0; i < count; ++i)
  {
    OvQTaskData *task = taskList->taskAt(i);
    if (!OVQ_ASSERT(task != NULL))
      continue;
    sortedListOut->append(task);
  }
}

void OvQOrvoMapProducer::sortScheduleItems(OvQTaskListData *taskList)
{
  if (!OVQ_ASSERT(taskList != NULL))
    return;

  OvQSchedItemList items;
  QList<OvQTaskData *> leftOut;
  const int count = taskList->count();
  for (int i = 0; i < count; ++i)
  {
    OvQTaskData *task = taskList->taskAt(i);
    OvQHasSchedTime *schedItem = dynamic_cast<OvQHasSchedTime *>(task);
    if (!OVQ_ASSERT(schedItem != NULL))
    {
      if (task != nullptr)
        leftOut.append(task);
      continue;
    }
    items.append(schedItem);
  }
  items.sort();

  taskList->recursiveBlockSignals(true);
  // The tasks are given up by the list and taken back in the new order.
  taskList->clear(false, false);
  for (OvQHasSchedTime *schedItem : items)
  {
    OvQTaskData *task = dynamic_cast<OvQTaskData *>(schedItem);
    const bool isPutBack = task != nullptr && taskList->append(task, false);
    if (!OVQ_ASSERT(isPutBack))
      leftOut.append(task);
  }
  taskList->recursiveBlockSignals(false);

  // Nobody holds the tasks that were left out any more.
  for (OvQTaskData *task : leftOut)
  {
    if (task != nullptr)
      task->destroy();
  }
}

// ---- writing task lists ------------------------------------------------------------

bool OvQOrvoMapProducer::createTaskListInfo(OvQTaskListData *taskList, OvQArgTaskBuilder *headerBuilder,
                                            OvQArgTaskBuilder *taskBuilder, OvQArgTaskBuilder *paramBuilder,
                                            std::list<OvArgumentBuilder *> *lines, bool isSkipMacros)
{
  if (!OVQ_ASSERT(taskList != NULL))
    return false;

  bool result = true;
  if (headerBuilder != nullptr)
    result = headerBuilder->addArgBuilder(lines, taskList, nullptr, nullptr) != 2;

  QList<OvQTaskData *> tasks;
  sortTaskList(taskList, &tasks);
  for (OvQTaskData *task : tasks)
  {
    if (!OVQ_ASSERT(task != NULL))
      continue;
    if (isSkipMacros && task->isMacroTask())
      continue;
    if (taskBuilder != nullptr)
    {
      const int written = taskBuilder->addArgBuilder(lines, taskList, task, nullptr);
      result = result && written != 2;
    }
    if (paramBuilder != nullptr)
    {
      std::list<OvConfigArg> *paramList = task->params();
      if (!OVQ_ASSERT(paramList != NULL))
        continue;
      for (const OvConfigArg &param : *paramList)
      {
        const int written = paramBuilder->addArgBuilder(lines, taskList, task, &param);
        result = result && written != 2;
      }
    }
  }
  return result;
}

bool OvQOrvoMapProducer::createScheduleListInfo(OvQMapData *mapData, int taskListIndex,
                                                OvQArgTaskBuilder *headerBuilder,
                                                OvQArgTaskBuilder *itemBuilder,
                                                std::list<OvArgumentBuilder *> *lines)
{
  if (!OVQ_ASSERT(mapData != NULL))
    return false;

  bool result = true;
  QList<OvQTaskData *> schedules;
  sortTaskList(mapData->taskList(taskListIndex), &schedules);
  for (OvQTaskData *sched : schedules)
  {
    if (!OVQ_ASSERT((sched != NULL) && (sched->taskList(0) != NULL)))
      continue;
    // The items are written sorted by time from a copy, so the schedule in
    // the map data keeps the order the user gave it.
    OvQTaskListData *tempTaskList = sched->taskList(0)->clone();
    if (!OVQ_ASSERT(tempTaskList != NULL))
    {
      result = false;
      continue;
    }
    sortScheduleItems(tempTaskList);
    result = createTaskListInfo(tempTaskList, headerBuilder, itemBuilder, nullptr, lines, false) && result;
    tempTaskList->destroy();
  }
  return result;
}

// ---- the info sections ------------------------------------------------------------

bool OvQOrvoMapProducer::createMapInfo(OvQMapData *mapData)
{
  if (!OVQ_ASSERT((mapData) && (myOrvoMap != NULL)))
    return false;
  if (!infoWriteBackWritersMatch(*myImpl, mapData, "createMapInfo"))
    return false;

  // The writer of each of the five kinds.
  static const char *const KIND_KEYWORDS[][2] = {{"Goal", "GoalType"},
                                                 {"Dock", "DockType"},
                                                 {"Location", "LocationType"},
                                                 {"Boundary", "BoundaryType"},
                                                 {"Sector", "SectorType"}};
  std::map<QString, OvQMapInfo *> parentTypeToInfoMap;
  for (const auto &kind : KIND_KEYWORDS)
  {
    OvQMapInfo *mapInfo = dynamic_cast<OvQMapInfo *>(
        findInfoParser(QStringLiteral("MapInfo"), QString::fromLatin1(kind[1])));
    if (!OVQ_ASSERT(mapInfo != NULL))
      continue;
    parentTypeToInfoMap[QString::fromLatin1(kind[0])] = mapInfo;
  }

  OvQMapPrototypeMgr *prototypeMgr = mapData->getPrototypeMgr();
  std::multimap<QString, QString> typesByLowerName;
  for (const QString &type : prototypeMgr->registeredTypes())
    typesByLowerName.emplace(type.toLower(), type);

  InfoWriteBackLines lines;
  for (const auto &entry : typesByLowerName)
  {
    const QString &type = entry.second;
    QString parentType = prototypeMgr->parentType(type);
    if (OvQ::isStringEmpty(parentType))
      parentType = type;
    const auto mapIter = parentTypeToInfoMap.find(parentType);
    if (!OVQ_ASSERT(mapIter != parentTypeToInfoMap.end()))
      continue;
    OvQMapInfo *mapInfo = mapIter->second;
    if (!OVQ_ASSERT(mapInfo != NULL))
      continue;
    if (mapInfo->addArgBuilder(lines.list(), type) == 0)
      qDebug("OvQOrvoMapProducer::createMapInfo() error saving map info for %s", qPrintable(type));
  }

  // The parameter descriptions and feedback types were read from this
  // section too: written again from the prototype manager after the type
  // lines (a description names its type), or kept as they were when no
  // writer was registered for them.
  bool result = true;
  std::list<OvArgumentBuilder *> *oldLines = myOrvoMap->getInfo(OvMapInfoInterface::MAP_INFO_NAME);
  OvQMapInfoArgDesc *argDescInfo =
      dynamic_cast<OvQMapInfoArgDesc *>(findInfoParser(QStringLiteral("MapInfo"), QStringLiteral("ArgDesc")));
  if (argDescInfo != nullptr)
  {
    for (const auto &entry : typesByLowerName)
    {
      OvQCoordDataSubject *subject = prototypeMgr->subjectPrototype(entry.second);
      if (subject == nullptr || subject->params() == nullptr || subject->params()->empty())
        continue;
      result = (argDescInfo->addArgBuilder(lines.list(), entry.second) != 2) && result;
    }
  }
  else
  {
    infoWriteBackCarryOver(oldLines, "ArgDesc", lines.list());
  }
  OvQMapInfoFeedbackType *feedbackInfo = dynamic_cast<OvQMapInfoFeedbackType *>(
      findInfoParser(QStringLiteral("MapInfo"), QStringLiteral("FeedbackType")));
  if (feedbackInfo != nullptr)
    result = (feedbackInfo->addArgBuilder(lines.list()) != 2) && result;
  else
    infoWriteBackCarryOver(oldLines, "FeedbackType", lines.list());

  result = myOrvoMap->setInfo(OvMapInfoInterface::MAP_INFO_NAME, lines.list(), getChangeDetails()) && result;
  if (!result)
    qWarning("OvQOrvoMapProducer::createMapInfo() an error occurred while saving the map info");
  return result;
}

bool OvQOrvoMapProducer::createMetaInfo(OvQMapData *mapData)
{
  if (!OVQ_ASSERT((mapData) && (myOrvoMap != NULL)))
    return false;
  if (!infoWriteBackWritersMatch(*myImpl, mapData, "createMetaInfo"))
    return false;

  OvQMetaInfoScan *scanInfo =
      dynamic_cast<OvQMetaInfoScan *>(findTaskBuilder(QStringLiteral("MetaInfo"), QStringLiteral("Scan")));
  OvQMetaInfo *rotationInfo =
      dynamic_cast<OvQMetaInfo *>(findTaskBuilder(QStringLiteral("MetaInfo"), QStringLiteral("Rotation")));
  OvQMetaInfo *featureInfo =
      dynamic_cast<OvQMetaInfo *>(findTaskBuilder(QStringLiteral("MetaInfo"), QStringLiteral("Feature")));
  if (!OVQ_ASSERT((rotationInfo != NULL) && (featureInfo != NULL)))
    return false;

  InfoWriteBackLines lines;
  bool ok = true;
  if (mapData->hasScanFileInfo() && scanInfo != nullptr)
  {
    OvQScanFileInfo scanFileInfo;
    mapData->scanFileInfo(&scanFileInfo);
    ok = scanInfo->addArgBuilder(lines.list(), scanFileInfo) != 2;
  }

  const QString rotationText = QString::number(mapData->defaultRotation(), 'g', 6);
  ok = (rotationInfo->addArgBuilder(lines.list(), rotationText) != 2) && ok;

  std::multimap<QString, QString> featuresByLowerName;
  for (const QString &feature : mapData->featureList())
    featuresByLowerName.emplace(feature.toLower(), feature);
  for (const auto &entry : featuresByLowerName)
    featureInfo->addArgBuilder(lines.list(), entry.second);

  ok = myOrvoMap->setInfo(OvMapInfoInterface::META_INFO_NAME, lines.list(), getChangeDetails()) && ok;
  if (!ok)
    qWarning("OvQOrvoMapProducer::createMetaInfo() an error occurred while saving the map's meta info");
  return ok;
}

bool OvQOrvoMapProducer::createTaskInfo(OvQMapData *mapData)
{
  if (!OVQ_ASSERT((mapData) && (myOrvoMap != NULL)))
    return false;
  if (!infoWriteBackWritersMatch(*myImpl, mapData, "createTaskInfo"))
    return false;

  OvQArgInfo *taskDescInfo = findTaskBuilder(QStringLiteral("TaskInfo"), QStringLiteral("TaskDesc"));
  OvQArgInfo *goalTaskDescInfo = findTaskBuilder(QStringLiteral("TaskInfo"), QStringLiteral("GoalTaskDesc"));
  OvQArgInfo *argDescInfo = findTaskBuilder(QStringLiteral("TaskInfo"), QStringLiteral("ArgDesc"));
  if (!OVQ_ASSERT((taskDescInfo != NULL) && (goalTaskDescInfo != NULL) && (argDescInfo != NULL)))
    return false;

  // A goal task is written by its own writer, every other task as a plain
  // task description.
  OvQArgTaskBuilderSwitch taskWriter(taskDescInfo);
  taskWriter.addTaskBuilder(goalTaskDescInfo);

  InfoWriteBackLines lines;
  bool result = createTaskListInfo(mapData->taskList(OvQMapData::MASTER_TASK_LIST), nullptr, &taskWriter,
                                   argDescInfo, lines.list(), false);
  result = myOrvoMap->setInfo(OvMapInfoInterface::TASK_INFO_NAME, lines.list(), getChangeDetails()) && result;
  if (!result)
    qWarning("OvQOrvoMapProducer::createTaskInfo() an error occurred while saving the master task list");
  return result;
}

bool OvQOrvoMapProducer::createSchedTaskInfo(OvQMapData *mapData)
{
  if (!OVQ_ASSERT((mapData) && (myOrvoMap != NULL)))
    return false;
  if (!infoWriteBackWritersMatch(*myImpl, mapData, "createSchedTaskInfo"))
    return false;

  OvQArgInfo *taskDescInfo = findTaskBuilder(QStringLiteral("SchedTaskInfo"), QStringLiteral("TaskDesc"));
  OvQArgInfo *argDescInfo = findTaskBuilder(QStringLiteral("SchedTaskInfo"), QStringLiteral("ArgDesc"));
  if (!OVQ_ASSERT((taskDescInfo != NULL) && (argDescInfo != NULL)))
    return false;

  InfoWriteBackLines lines;
  bool result = createTaskListInfo(mapData->taskList(OvQMapData::SCHEDULE_TASK_LIST), nullptr, taskDescInfo,
                                   argDescInfo, lines.list(), true);
  result =
      myOrvoMap->setInfo(OvMapInfoInterface::SCHED_TASK_INFO_NAME, lines.list(), getChangeDetails()) && result;
  if (!result)
    qWarning("OvQOrvoMapProducer::createSchedTaskInfo() an error occurred while saving the master task list");
  return result;
}

bool OvQOrvoMapProducer::createRouteInfo(OvQMapData *mapData)
{
  if (!OVQ_ASSERT((mapData) && (myOrvoMap != NULL)))
    return false;
  if (!infoWriteBackWritersMatch(*myImpl, mapData, "createRouteInfo"))
    return false;

  OvQArgInfo *routeInfo = infoWriteBackRouteBuilder(this, QStringLiteral("Route"));
  OvQArgInfo *macroAssocInfo = infoWriteBackRouteBuilder(this, QStringLiteral("Macro"));
  OvQArgInfo *taskInfo = infoWriteBackRouteBuilder(this, QStringLiteral("Task"));
  OvQArgInfo *goalTaskInfo = infoWriteBackRouteBuilder(this, QStringLiteral("GoalTask"));
  OvQArgInfo *macroTaskInfo = infoWriteBackRouteBuilder(this, QStringLiteral("MacroTask"));
  if (!OVQ_ASSERT((routeInfo != NULL) && (macroAssocInfo != NULL) && (taskInfo != NULL) &&
                  (goalTaskInfo != NULL) && (macroTaskInfo != NULL)))
    return false;

  // A goal task: its GoalTask line followed by its attribute lines.
  OvQArgTaskBuilderSequence goalTaskSequence;
  goalTaskSequence.addTaskBuilder(goalTaskInfo);
  for (int i = 0; i < 4; ++i)
  {
    const QString keyword = OvQRouteInfoGoalAttr::keywordForTaskListType(i);
    OvQArgInfo *goalAttrInfo = infoWriteBackRouteBuilder(this, keyword);
    if (goalAttrInfo == nullptr)
      qDebug("OvQOrvoMapProducer::createRouteInfo() could not find goal attr #%i = %s", i,
             qPrintable(keyword));
    else
      goalTaskSequence.addTaskBuilder(goalAttrInfo);
    if (i == 1)
    {
      OvQArgInfo *gotoInfo = infoWriteBackRouteBuilder(this, QStringLiteral("_goto"));
      if (gotoInfo == nullptr)
        qDebug("OvQOrvoMapProducer::createRouteInfo() could not find goto builder");
      else
        goalTaskSequence.addTaskBuilder(gotoInfo);
    }
  }

  // Goal tasks, then macros, routes and references; any other task is a
  // plain task line.
  OvQArgTaskBuilderSwitch taskWriter(taskInfo);
  taskWriter.addTaskBuilder(&goalTaskSequence);
  taskWriter.addTaskBuilder(macroTaskInfo);

  InfoWriteBackLines lines;
  bool result = true;

  // The lists run before and after every goal.
  OvQTaskListData *specialList = mapData->taskList(OvQMapData::SPECIAL_TASK_LIST);
  if (specialList != nullptr)
  {
    for (int i = 0; i < 2; ++i)
    {
      OvQTaskData *parentTask = specialList->taskAt(i);
      if (!OVQ_ASSERT((parentTask != NULL) && (parentTask->taskListCount() > 0)))
        continue;
      const QString keyword = OvQRouteInfoEveryTaskList::keywordForIndex(i);
      if (!OVQ_ASSERT(!OvQ::isStringEmpty(keyword)))
        continue;
      OvQArgInfo *everyAssocInfo = infoWriteBackRouteBuilder(this, keyword);
      if (!OVQ_ASSERT(everyAssocInfo != NULL))
        continue;
      result = createTaskListInfo(parentTask->taskList(0), everyAssocInfo, &taskWriter, nullptr, lines.list(),
                                  false) &&
               result;
    }
  }

  // The task lists of the map objects, active types and then inactive ones
  // together in character order.
  OvQMapPrototypeMgr *prototypeMgr = mapData->getPrototypeMgr();
  const QStringList registeredTypes = prototypeMgr->registeredTypes();
  QStringList types = registeredTypes + prototypeMgr->inactiveTypes();
  types.sort(Qt::CaseSensitive);
  for (const QString &type : types)
  {
    const bool isActive = registeredTypes.contains(type);
    // The first object decides, so that a type of many compact data lines
    // does not have all their objects made.
    OvQCoordDataSubject *first = mapData->firstObject(type, isActive);
    if (first == nullptr || first->taskListCount() <= 0)
      continue;
    const QList<OvQCoordDataSubject *> objects = mapData->objects(type, isActive);
    std::vector<OvQCoordDataSubject *> subjects;
    for (OvQCoordDataSubject *coordData : objects)
    {
      if (!OVQ_ASSERT(coordData != NULL))
        continue;
      subjects.push_back(coordData);
    }
    infoWriteBackSortByName(subjects);
    for (OvQCoordDataSubject *coordData : subjects)
    {
      const int listCount = coordData->taskListCount();
      for (int i = 0; i < listCount; ++i)
      {
        if (coordData->isTaskListEmpty(i))
          continue;
        const QString keyword = coordData->taskListId(i);
        if (!OVQ_ASSERT(!OvQ::isStringEmpty(keyword)))
          continue;
        // An id that one of the producer's own keywords takes was never read
        // as a task list; written under that keyword it would read back as
        // a route, a macro or a task.
        OvQArgInfo *coordAssocInfo =
            isReservedRouteInfoKeyword(keyword) ? nullptr : infoWriteBackRouteBuilder(this, keyword);
        if (!OVQ_ASSERT(coordAssocInfo != NULL))
          continue;
        result = createTaskListInfo(coordData->taskList(i), coordAssocInfo, &taskWriter, nullptr,
                                    lines.list(), false) &&
                 result;
      }
    }
  }

  // The macros.
  OvQTaskListData *macroList = mapData->taskList(OvQMapData::MACRO_TASK_LIST);
  if (macroList != nullptr)
  {
    QList<OvQTaskData *> macros;
    sortTaskList(macroList, &macros);
    for (OvQTaskData *parentTask : macros)
    {
      if (!OVQ_ASSERT((parentTask != NULL) && (parentTask->taskListCount() > 0)))
      {
        result = false;
        continue;
      }
      result = createTaskListInfo(parentTask->taskList(0), macroAssocInfo, &taskWriter, nullptr, lines.list(),
                                  false) &&
               result;
    }
  }

  // The routes; without the route list the section stays as it was.
  OvQTaskListData *routeListData = mapData->taskList(OvQMapData::ROUTE_LIST);
  if (!OVQ_ASSERT(routeListData != NULL))
    return false;
  QList<OvQTaskData *> routes;
  sortTaskList(routeListData, &routes);
  for (OvQTaskData *route : routes)
  {
    if (!OVQ_ASSERT((route != NULL) && (route->taskListCount() > 0)))
      continue;
    result =
        createTaskListInfo(route->taskList(0), routeInfo, &taskWriter, nullptr, lines.list(), false) && result;
  }

  result = myOrvoMap->setInfo(OvMapInfoInterface::ROUTE_INFO_NAME, lines.list(), getChangeDetails()) && result;
  if (!result)
    qWarning("OvQOrvoMapProducer::createRouteInfo() an error occurred while saving the route list");
  return result;
}

bool OvQOrvoMapProducer::createSchedInfo(OvQMapData *mapData)
{
  if (!OVQ_ASSERT((mapData) && (myOrvoMap != NULL)))
    return false;
  if (!infoWriteBackWritersMatch(*myImpl, mapData, "createSchedInfo"))
    return false;

  OvQArgInfo *currentInfo = findTaskBuilder(QStringLiteral("SchedInfo"), QStringLiteral("Current"));
  OvQArgInfo *savedInfo = findTaskBuilder(QStringLiteral("SchedInfo"), QStringLiteral("Saved"));
  OvQArgInfo *holidayInfo = findTaskBuilder(QStringLiteral("SchedInfo"), QStringLiteral("Holiday"));
  OvQArgInfo *schedRouteInfo = findTaskBuilder(QStringLiteral("SchedInfo"), QStringLiteral("Route"));
  OvQArgInfo *schedTaskInfo = findTaskBuilder(QStringLiteral("SchedInfo"), QStringLiteral("Task"));
  OvQRouteInfo *schedGroupInfo =
      dynamic_cast<OvQRouteInfo *>(findTaskBuilder(QStringLiteral("SchedInfo"), QStringLiteral("Group")));
  OvQRouteInfo *groupMemberInfo =
      dynamic_cast<OvQRouteInfo *>(findTaskBuilder(QStringLiteral("SchedInfo"), QStringLiteral("GroupRoute")));
  if (!OVQ_ASSERT((currentInfo != NULL) && (savedInfo != NULL) && (holidayInfo != NULL) &&
                  (schedRouteInfo != NULL) && (schedTaskInfo != NULL) && (schedGroupInfo != NULL) &&
                  (groupMemberInfo != NULL)))
    return false;

  // A group is written with its routes after it.
  OvQRouteInfoSubTaskList groupWriter(schedGroupInfo);
  groupWriter.addTaskBuilder(groupMemberInfo);
  OvQArgTaskBuilderSwitch itemWriter(nullptr);
  itemWriter.addTaskBuilder(schedRouteInfo);
  itemWriter.addTaskBuilder(&groupWriter);
  itemWriter.addTaskBuilder(schedTaskInfo);

  const std::pair<int, OvQArgInfo *> scheduleLists[] = {{OvQMapData::SAVED_SCHEDULE_LIST, savedInfo},
                                                        {OvQMapData::HOLIDAY_SCHEDULE_LIST, holidayInfo},
                                                        {OvQMapData::DAILY_SCHEDULE_LIST, currentInfo}};
  InfoWriteBackLines lines;
  bool result = true;
  for (const auto &scheduleList : scheduleLists)
    result = createScheduleListInfo(mapData, scheduleList.first, scheduleList.second, &itemWriter, lines.list()) &&
             result;

  result = myOrvoMap->setInfo(OvMapInfoInterface::SCHED_INFO_NAME, lines.list(), getChangeDetails()) && result;
  if (!result)
    qWarning("OvQOrvoMapProducer::createSchedInfo() an error occurred while saving the schedules");
  return result;
}

bool OvQOrvoMapProducer::createVivazInfo(OvQMapData *mapData)
{
  if (!OVQ_ASSERT((mapData) && (myOrvoMap != NULL)))
    return false;
  if (!infoWriteBackWritersMatch(*myImpl, mapData, "createVivazInfo"))
    return false;

  OvQVivazInfo *vivazInfo =
      dynamic_cast<OvQVivazInfo *>(findTaskBuilder(QStringLiteral("VivazInfo"), QStringLiteral("Params")));
  if (!OVQ_ASSERT(vivazInfo != NULL))
    return false;

  // A line that would be read into another object than its own is never
  // written: the section is left as it was and the save fails.
  const QStringList unkeyedObjects = OvQOrvoMapProducerImpl::unkeyedParamObjects(mapData);
  if (!unkeyedObjects.isEmpty())
  {
    qWarning("OvQOrvoMapProducer::createVivazInfo() the parameters of map objects without a name of their "
             "own cannot be saved, the section is left as it was: %s",
             qPrintable(unkeyedObjects.join(QStringLiteral(", "))));
    return false;
  }

  OvQMapPrototypeMgr *prototypeMgr = mapData->getPrototypeMgr();
  const QStringList registeredTypes = prototypeMgr->registeredTypes();
  std::vector<OvQCoordDataSubject *> subjects;
  for (const QString &type : registeredTypes)
  {
    OvQCoordDataSubject *prototype = prototypeMgr->subjectPrototype(type);
    if (prototype == nullptr || prototype->params() == nullptr || prototype->params()->empty())
      continue;
    for (OvQCoordDataSubject *coordData : mapData->objects(type, true))
    {
      if (coordData != nullptr)
        subjects.push_back(coordData);
    }
  }

  // The values of inactive objects were read from this section as well and
  // are kept. A line is written only for the object it reads back into:
  // one that an active object's name hides, one without a name, and all but
  // the first of several of one name were given no values of their own when
  // read, and their lines would change those of another object.
  QStringList allTypes = registeredTypes + prototypeMgr->inactiveTypes();
  allTypes.removeDuplicates();
  for (const QString &type : allTypes)
  {
    for (OvQCoordDataSubject *coordData : mapData->objects(type, false))
    {
      if (coordData == nullptr || coordData->params() == nullptr || coordData->params()->empty())
        continue;
      if (mapData->findObject(coordData->name(), true) != nullptr)
      {
        qDebug("OvQOrvoMapProducer::createVivazInfo() inactive object %s shares its name with an active "
               "object, its parameters are not written",
               qPrintable(coordData->name()));
        continue;
      }
      if (mapData->findObject(coordData->name(), false) != coordData)
      {
        qDebug("OvQOrvoMapProducer::createVivazInfo() inactive object \"%s\" has no name of its own, its "
               "parameters are not written",
               qPrintable(coordData->name()));
        continue;
      }
      subjects.push_back(coordData);
    }
  }
  infoWriteBackSortByName(subjects);

  InfoWriteBackLines lines;
  bool result = true;
  for (OvQCoordDataSubject *coordData : subjects)
    result = (vivazInfo->addArgBuilder(lines.list(), coordData) != 2) && result;

  result = myOrvoMap->setInfo(OvMapInfoInterface::VIVAZ_INFO_NAME, lines.list(), getChangeDetails()) && result;
  if (!result)
    qWarning("OvQOrvoMapProducer::createVivazInfo() an error occurred while saving the map's cairn info");
  return result;
}

QStringList OvQOrvoMapProducerImpl::unkeyedParamObjects(OvQMapData *mapData)
{
  QStringList unkeyed;
  if (mapData == nullptr)
    return unkeyed;

  // The same objects as the Params lines are written for, and the names
  // that a line's lookup compares them with: those of every active object
  // but the scans' points and lines.
  mapData->lock("OvQOrvoMapProducer::unkeyedParamObjects()");
  OvQMapPrototypeMgr *prototypeMgr = mapData->getPrototypeMgr();
  std::map<QString, int> objectsByLowerName;
  std::vector<std::pair<QString, OvQCoordDataSubject *>> written;
  for (const QString &type : prototypeMgr->registeredTypes())
  {
    if (mapData->isDataLineType(type) || type == QLatin1String("DataPoint"))
      continue;
    OvQCoordDataSubject *prototype = prototypeMgr->subjectPrototype(type);
    const bool isWritten = prototype != nullptr && prototype->params() != nullptr && !prototype->params()->empty();
    for (OvQCoordDataSubject *coordData : mapData->objects(type, true))
    {
      if (coordData == nullptr)
        continue;
      const QString name = coordData->name();
      if (!name.isEmpty())
        ++objectsByLowerName[name.toLower()];
      if (isWritten)
        written.emplace_back(type, coordData);
    }
  }
  for (const auto &entry : written)
  {
    const QString name = entry.second->name();
    if (name.isEmpty() || objectsByLowerName[name.toLower()] > 1)
      unkeyed << QStringLiteral("%1 \"%2\"").arg(entry.first, name);
  }
  mapData->unlock("OvQOrvoMapProducer::unkeyedParamObjects()");
  return unkeyed;
}
