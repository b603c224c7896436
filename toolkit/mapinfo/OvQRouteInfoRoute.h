#ifndef OVQROUTEINFOROUTE_H
#define OVQROUTEINFOROUTE_H

#include "OvQRouteInfoList.h"

/// "Route NAME": opens a new route of that name in the map's route list.
/// A second header of the same name fails.
class OvQRouteInfoRoute : public OvQRouteInfoList
{
public:
  OvQRouteInfoRoute(OvQMapData *mapData, const QString &infoName);
  ~OvQRouteInfoRoute() override;

  /// The new route's list, or null when the route list refuses the route.
  OvQTaskListData *createTaskList(const QString &listName, OvArgumentBuilder *args) override;
};

#endif // OVQROUTEINFOROUTE_H
