#ifndef OVQSCHEDINFOSCHEDGROUPROUTE_H
#define OVQSCHEDINFOSCHEDGROUPROUTE_H

#include "OvQRouteInfoRouteTask.h"

/// "GroupRoute NAME": a reference to the route NAME, appended to the group
/// that the last "Group" line made (the current task of OvQRouteInfo). The
/// current task stays the group, so every GroupRoute line after a Group line
/// fills that group.
///
/// A GroupRoute line with no group to fill (no Group line before it in the
/// schedule, or the Group line failed) fails with a warning instead of
/// dropping the route silently.
class OvQSchedInfoSchedGroupRoute : public OvQRouteInfoRouteTask
{
public:
  OvQSchedInfoSchedGroupRoute(OvQMapData *mapData, const QString &infoName);
  ~OvQSchedInfoSchedGroupRoute() override;

  /// 1 when the reference was appended to the current group; 2 otherwise.
  int process(OvArgumentBuilder *args) override;
  /// The task parser's own reading: the route reference, owned by the caller.
  OvQTaskData *parseTask(OvArgumentBuilder *args) override;
  /// "GroupRoute" and the route's name in double quotes, for a reference to
  /// a route; 0 for any other task.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                    OvQTaskData *task, const OvConfigArg *param) override;
};

#endif // OVQSCHEDINFOSCHEDGROUPROUTE_H
