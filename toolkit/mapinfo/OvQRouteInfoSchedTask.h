#ifndef OVQROUTEINFOSCHEDTASK_H
#define OVQROUTEINFOSCHEDTASK_H

#include "OvQRouteInfoRobotTask.h"

/// The robot task line whose masters come from the schedule task list (5).
class OvQRouteInfoSchedTask : public OvQRouteInfoRobotTask
{
public:
  OvQRouteInfoSchedTask(OvQMapData *mapData, const QString &keyword, const QString &infoName);
  ~OvQRouteInfoSchedTask() override;

  /// 5.
  int masterTaskListIndex() override;
};

#endif // OVQROUTEINFOSCHEDTASK_H
