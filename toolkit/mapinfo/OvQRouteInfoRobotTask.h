#ifndef OVQROUTEINFOROBOTTASK_H
#define OVQROUTEINFOROBOTTASK_H

#include "OvQRouteInfoTask.h"

/// A task line for tasks that run on the robot as given: a task read is
/// marked as not loaded from the map, and only tasks not so marked are
/// written. Not registered for RouteInfo; the schedule's task items use
/// OvQRouteInfoSchedTask.
class OvQRouteInfoRobotTask : public OvQRouteInfoTask
{
public:
  OvQRouteInfoRobotTask(OvQMapData *mapData, const QString &keyword, const QString &infoName);
  ~OvQRouteInfoRobotTask() override;

  /// 0 for a null task or one whose parameters are marked loaded; else as
  /// the plain task line.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                    OvQTaskData *task, const OvConfigArg *param) override;
  /// Marks the task as not loaded; true.
  bool polishTask(OvQTaskData *task) override;
};

#endif // OVQROUTEINFOROBOTTASK_H
