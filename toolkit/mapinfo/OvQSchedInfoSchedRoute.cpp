/*
 * Writes and reads the schedule item line that starts a whole route at a time of day. Reading
 * looks the route up by name in the map's route list, so that list has to be filled before such a
 * line is parsed. Writing only filters by task type and leaves the line itself to the base class.
 */
#include "OvQSchedInfoSchedRoute.h"

#include "OvArgumentBuilder.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQMapData.h"
#include "OvQRouteData.h"
#include "OvQSchedRouteData.h"
#include "OvQTaskListData.h"

#include <QDate>
#include <QDateTime>

OvQSchedInfoSchedRoute::OvQSchedInfoSchedRoute(OvQMapData *mapData, const QString &infoName)
    : OvQSchedInfoSchedItem(mapData, QString::fromLatin1("Route"), infoName)
{
}

OvQSchedInfoSchedRoute::~OvQSchedInfoSchedRoute() = default;

int OvQSchedInfoSchedRoute::addArgBuilder(std::list<OvArgumentBuilder *> *lines,
                                          OvQTaskListData *taskList, OvQTaskData *task,
                                          const OvConfigArg *param)
{
  // The null test has to come first, since isMacroTask() is called through the pointer.
  if ((task == nullptr) || !task->isMacroTask() || (qobject_cast<OvQSchedRouteData *>(task) == nullptr))
    return 0;
  return OvQSchedInfoSchedItem::addArgBuilder(lines, taskList, task, param);
}

OvQTaskData *OvQSchedInfoSchedRoute::parseTask(OvArgumentBuilder *args)
{
  // Four words are the minimum: keyword, name, time and duration.
  if (!OVQ_ASSERT((args != NULL) && (args->getArgc() >= 4) && (mapData() != NULL) &&
                  (mapData()->taskList(OvQMapData::ROUTE_LIST) != NULL)))
    return nullptr;

  const QString routeName = stripEnclosing(QString::fromLatin1(args->getArg(1)), '"');
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(routeName)))
    return nullptr;

  OvQRouteData *route = qobject_cast<OvQRouteData *>(
      mapData()->taskList(OvQMapData::ROUTE_LIST)->find(routeName, false));
  // The cast gives null for an unknown name as well as for an entry that is not a route, so one
  // check covers both.
  if (!OVQ_ASSERT(route != NULL))
    return nullptr;

  const QTime time = parseTime(args);
  const int duration = parseDuration(args);
  if (!OVQ_ASSERT(time.isValid() && (duration >= 0)))
    return nullptr;

  // Only the time of day is kept: a schedule repeats on its days.
  OvQSchedRouteData *item = new OvQSchedRouteData(route, QDateTime(QDate(), time));
  item->setDuration(duration);
  return item;
}
