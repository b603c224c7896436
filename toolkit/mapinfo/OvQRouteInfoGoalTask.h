#ifndef OVQROUTEINFOGOALTASK_H
#define OVQROUTEINFOGOALTASK_H

#include "OvQRouteInfoTask.h"

/// The "GoalTask" line: a goal task whose first parameter names its goal,
///   GoalTask "goto" "Dock 2"
/// The goal is looked up among the active goals, then among the inactive
/// objects (the task is then marked inactive); a goal that does not exist
/// fails the line. The goal task's non-empty lists start disabled; the
/// attribute lines that follow (OvQRouteInfoGoalAttr) enable those the route
/// uses.
class OvQRouteInfoGoalTask : public OvQRouteInfoTask
{
public:
  /// Keyword "GoalTask".
  OvQRouteInfoGoalTask(OvQMapData *mapData, const QString &infoName);
  ~OvQRouteInfoGoalTask() override;

  /// Goal tasks only (0 for any other task); 2 for a goal task without goal.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                    OvQTaskData *task, const OvConfigArg *param) override;
  bool polishTask(OvQTaskData *task) override;
};

#endif // OVQROUTEINFOGOALTASK_H
