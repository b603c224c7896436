#ifndef OVQROUTEINFOROUTETASK_H
#define OVQROUTEINFOROUTETASK_H

#include "OvQRouteInfoMacroTask.h"

/// A reference to a route, by name: the route must exist when the line is
/// read. Not registered for RouteInfo; the schedule's route items derive
/// from it.
class OvQRouteInfoRouteTask : public OvQRouteInfoMacroTask
{
public:
  OvQRouteInfoRouteTask(OvQMapData *mapData, const QString &keyword, const QString &infoName);
  ~OvQRouteInfoRouteTask() override;

  /// 1 for a route or a reference to a route; 0 for any other task.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                    OvQTaskData *task, const OvConfigArg *param) override;
  /// A new reference to the route of that name; null when there is none.
  OvQTaskData *createTask(const QString &taskName) override;
};

#endif // OVQROUTEINFOROUTETASK_H
