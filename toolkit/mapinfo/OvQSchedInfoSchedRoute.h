#ifndef OVQSCHEDINFOSCHEDROUTE_H
#define OVQSCHEDINFOSCHEDROUTE_H

#include "OvQSchedInfoSchedItem.h"

/// "Route NAME TIME DURATION": a scheduled route, the route NAME of the
/// map's route list started at TIME.
class OvQSchedInfoSchedRoute : public OvQSchedInfoSchedItem
{
public:
  OvQSchedInfoSchedRoute(OvQMapData *mapData, const QString &infoName);
  ~OvQSchedInfoSchedRoute() override;

  /// The item line for a scheduled route (OvQSchedRouteData); 0 for any
  /// other task.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                    OvQTaskData *task, const OvConfigArg *param) override;
  /// A new OvQSchedRouteData, owned by the caller; null (with a log line)
  /// for an unknown route or a bad time or duration.
  OvQTaskData *parseTask(OvArgumentBuilder *args) override;
};

#endif // OVQSCHEDINFOSCHEDROUTE_H
