#ifndef OVQROUTEINFOGOALATTR_H
#define OVQROUTEINFOGOALATTR_H

#include "OvQRouteInfo.h"

/// The attribute lines after a "GoalTask" line that enable one of the goal
/// task's four lists, with the goal's name:
///   _everyBefore "Dock 2"   (list 0)   _goalBefore "Dock 2"  (list 1)
///   _goalAfter "Dock 2"     (list 2)   _everyAfter "Dock 2"  (list 3)
/// The current task stays the goal task, so several may follow it.
class OvQRouteInfoGoalAttr : public OvQRouteInfo
{
public:
  /// The keyword comes from keywordForTaskListType(taskListType).
  OvQRouteInfoGoalAttr(OvQMapData *mapData, int taskListType, const QString &infoName);
  ~OvQRouteInfoGoalAttr() override;

  /// 1 read; 2 without a current goal task or for another goal's name.
  int process(OvArgumentBuilder *args) override;
  /// Goal tasks only (0 otherwise): a line when the list is enabled and not
  /// empty; 1 with or without a line; 2 for a task without goal.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                    OvQTaskData *task, const OvConfigArg *param) override;

  /// "_everyBefore", "_goalBefore", "_goalAfter", "_everyAfter" for 0 to 3;
  /// the empty text, with a log line, for any other type.
  static QString keywordForTaskListType(int taskListType);

protected:
  int myTaskListType;
};

#endif // OVQROUTEINFOGOALATTR_H
