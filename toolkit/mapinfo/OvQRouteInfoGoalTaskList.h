#ifndef OVQROUTEINFOGOALTASKLIST_H
#define OVQROUTEINFOGOALTASKLIST_H

#include "OvQRouteInfoList.h"

/// "GoalBefore GOAL" (index 0) and "GoalAfter GOAL" (index 1): open the
/// goal's task list of that index. The map producer does not register it.
class OvQRouteInfoGoalTaskList : public OvQRouteInfoList
{
public:
  OvQRouteInfoGoalTaskList(OvQMapData *mapData, int index, const QString &infoName);
  ~OvQRouteInfoGoalTaskList() override;

  OvQTaskListData *createTaskList(const QString &listName, OvArgumentBuilder *args) override;

  /// "GoalBefore" for 0, "GoalAfter" for 1, otherwise empty.
  static QString keywordForIndex(int index);

protected:
  int myIndex;
};

#endif // OVQROUTEINFOGOALTASKLIST_H
