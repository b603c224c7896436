/*
 * Gives the route line parsers a base that does nothing by default, plus two static slots shared
 * by them all: the list and the task being read. Parsers fill the slots through the setters, later
 * lines look them up, and clearCurrent empties both. Each accessor holds the mutex only for its
 * own call, so the lock does not cover later use of the returned pointer.
 */
#include "OvQRouteInfo.h"

#include "OvArgumentBuilder.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQGoalTaskData.h"
#include "OvQTaskData.h"
#include "OvQTaskListData.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

namespace
{
/// The reading state shared by every RouteInfo and SchedInfo parser. Guarded
/// pointers, so that a list or task destroyed between two lines (or between
/// two maps) reads as null instead of dangling.
QMutex ourCurrentMutex;
QPointer<OvQTaskListData> ourCurrentTaskList;
QPointer<OvQTaskData> ourCurrentTask;
} // namespace

OvQRouteInfo::OvQRouteInfo(OvQMapData *mapData, const QString &keyword, const QString &infoName)
    : OvQArgInfo(mapData, keyword, infoName)
{
}

OvQRouteInfo::~OvQRouteInfo() = default;

int OvQRouteInfo::process(OvArgumentBuilder *)
{
  return 0;
}

int OvQRouteInfo::addArgBuilder(std::list<OvArgumentBuilder *> *, OvQTaskListData *, OvQTaskData *,
                                const OvConfigArg *)
{
  return 0;
}

bool OvQRouteInfo::processParams()
{
  return false;
}

int OvQRouteInfo::findTaskListIndex(OvQCoordDataSubject *coordData, const QString &taskListId)
{
  if (!OVQ_ASSERT((coordData != NULL) && (!OvQ::isStringEmpty(taskListId))))
    return -1;
  return coordData->taskListIndex(taskListId);
}

OvQTaskListData *OvQRouteInfo::currentTaskList()
{
  QMutexLocker locker(&ourCurrentMutex);
  return ourCurrentTaskList.data();
}

void OvQRouteInfo::setCurrentTaskList(OvQTaskListData *taskList)
{
  QMutexLocker locker(&ourCurrentMutex);
  ourCurrentTaskList = taskList;
}

OvQTaskData *OvQRouteInfo::currentTask()
{
  QMutexLocker locker(&ourCurrentMutex);
  return ourCurrentTask.data();
}

void OvQRouteInfo::setCurrentTask(OvQTaskData *task)
{
  QMutexLocker locker(&ourCurrentMutex);
  ourCurrentTask = task;
}

OvQGoalTaskData *OvQRouteInfo::currentGoalTask()
{
  // Leaves the locking to currentTask(), because the mutex is not recursive and taking it here too
  // would deadlock. The cast passes null through.
  return qobject_cast<OvQGoalTaskData *>(currentTask());
}

void OvQRouteInfo::clearCurrent()
{
  // One lock covers both resets, so no accessor can run between them.
  QMutexLocker locker(&ourCurrentMutex);
  ourCurrentTaskList = nullptr;
  ourCurrentTask = nullptr;
}

OvArgumentBuilder *OvQRouteInfo::newNamedLine(const QString &name)
{
  OvArgumentBuilder *line = new OvArgumentBuilder(512);
  addKeyword(line);
  // The quotes are part of the added text, so a name such as Dock 1 stays delimited despite its
  // space.
  line->addPlain(QString::fromLatin1("\"%1\"").arg(carriableText(name, "Name")).toLatin1().constData());
  return line;
}
