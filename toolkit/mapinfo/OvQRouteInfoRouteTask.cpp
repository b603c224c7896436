/*
 * Handles lines that name an existing route instead of cloning a master task. createTask looks the
 * name up in the map's route list and wraps the route in a macro reference; addArgBuilder lets
 * through only tasks that lead to a route and leaves the line itself to the macro task class.
 */
#include "OvQRouteInfoRouteTask.h"

#include "OvArgumentBuilder.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQMacroRefTaskData.h"
#include "OvQMapData.h"
#include "OvQRouteData.h"
#include "OvQTaskListData.h"

#include <QtGlobal>

OvQRouteInfoRouteTask::OvQRouteInfoRouteTask(OvQMapData *mapData, const QString &keyword,
                                             const QString &infoName)
    : OvQRouteInfoMacroTask(mapData, keyword, infoName)
{
}

OvQRouteInfoRouteTask::~OvQRouteInfoRouteTask() = default;

int OvQRouteInfoRouteTask::addArgBuilder(std::list<OvArgumentBuilder *> *lines,
                                         OvQTaskListData *taskList, OvQTaskData *task,
                                         const OvConfigArg *param)
{
  if (task == nullptr)
    return 0;
  bool isRoute = qobject_cast<OvQRouteData *>(task) != nullptr;
  if (!isRoute)
  {
    // A reference is judged by what it points to, so one to any other kind of task gives 0.
    OvQMacroRefTaskData *reference = qobject_cast<OvQMacroRefTaskData *>(task);
    isRoute = reference != nullptr &&
              qobject_cast<OvQRouteData *>(reference->referencedTask()) != nullptr;
  }
  if (!isRoute)
    return 0;
  return OvQRouteInfoMacroTask::addArgBuilder(lines, taskList, task, param);
}

OvQTaskData *OvQRouteInfoRouteTask::createTask(const QString &taskName)
{
  if (!OVQ_ASSERT((!OvQ::isStringEmpty(taskName)) && (mapData() != NULL) &&
                  (mapData()->taskList(OvQMapData::ROUTE_LIST) != NULL)))
    return nullptr;

  OvQRouteData *route = qobject_cast<OvQRouteData *>(
      mapData()->taskList(OvQMapData::ROUTE_LIST)->find(taskName, false));
  // Null covers both an unknown name and an entry that is no OvQRouteData, because qobject_cast
  // passes null through.
  if (route == nullptr)
  {
    qWarning("OvQRouteInfoRouteTask::process() cannot find route for %s",
             taskName.toLatin1().constData());
    return nullptr;
  }
  // The reference is built on the listed route itself, so only the reference is new and the
  // caller's to delete.
  OvQMacroRefTaskData *reference = new OvQMacroRefTaskData(route, nullptr, nullptr);
  reference->setMapData(mapData());
  return reference;
}
