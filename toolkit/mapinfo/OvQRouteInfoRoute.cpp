/*
 * Turns a route header into a new OvQRouteData appended to the map's route list, and gives the
 * caller that route's list 0.
 */
#include "OvQRouteInfoRoute.h"

#include "OvQAssert.h"
#include "OvQMapData.h"
#include "OvQRouteData.h"
#include "OvQTaskListData.h"

OvQRouteInfoRoute::OvQRouteInfoRoute(OvQMapData *mapData, const QString &infoName)
    : OvQRouteInfoList(mapData, QStringLiteral("Route"), infoName)
{
}

OvQRouteInfoRoute::~OvQRouteInfoRoute() = default;

OvQTaskListData *OvQRouteInfoRoute::createTaskList(const QString &listName, OvArgumentBuilder *)
{
  if (!OVQ_ASSERT(mapData() != NULL))
    return nullptr;
  OvQTaskListData *routeList = mapData()->taskList(OvQMapData::ROUTE_LIST);
  if (!OVQ_ASSERT(routeList != NULL))
    return nullptr;

  OvQRouteData *route = new OvQRouteData(listName, mapData());
  // The route list refuses (and reports) a second route of the same name.
  if (!routeList->append(route, false))
  {
    // A refused route still belongs to this method. Clearing the pointer after the delete makes
    // the check below fail, so the caller gets null.
    delete route;
    route = nullptr;
  }
  if (!OVQ_ASSERT(route != NULL))
    return nullptr;
  return route->taskList(0);
}
