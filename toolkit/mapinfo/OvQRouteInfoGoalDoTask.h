#ifndef OVQROUTEINFOGOALDOTASK_H
#define OVQROUTEINFOGOALDOTASK_H

#include "OvQRouteInfo.h"

/// The "_goto" line after a "GoalTask" line: checks that it names the goal
/// of the goal task just read, and changes nothing.
class OvQRouteInfoGoalDoTask : public OvQRouteInfo
{
public:
  /// Keyword "_goto".
  OvQRouteInfoGoalDoTask(OvQMapData *mapData, const QString &infoName);
  ~OvQRouteInfoGoalDoTask() override;

  /// 1 read; 2 without a current goal task or for another goal's name.
  int process(OvArgumentBuilder *args) override;
  /// Goal tasks only (0 otherwise): the "_goto" line, 1; 2 without goal.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                    OvQTaskData *task, const OvConfigArg *param) override;
};

#endif // OVQROUTEINFOGOALDOTASK_H
