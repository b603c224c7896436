#ifndef OVQROUTEINFOEVERYTASKLIST_H
#define OVQROUTEINFOEVERYTASKLIST_H

#include "OvQRouteInfoList.h"

/// "EveryBefore NAME" (index 0) and "EveryAfter NAME" (index 1): open the
/// list of tasks run before going to any goal or after arriving at any
/// goal, the special macros at the head of the map's special task list.
class OvQRouteInfoEveryTaskList : public OvQRouteInfoList
{
public:
  OvQRouteInfoEveryTaskList(OvQMapData *mapData, int index, const QString &infoName);
  ~OvQRouteInfoEveryTaskList() override;

  /// The special macro's list: the special list's macro named listName, or
  /// else a new special macro for myIndex.
  OvQTaskListData *createTaskList(const QString &listName, OvArgumentBuilder *args) override;

  /// "EveryBefore" for 0, "EveryAfter" for 1, otherwise empty.
  static QString keywordForIndex(int index);

protected:
  /// 0 (before every goal) or 1 (after every goal).
  int myIndex;
};

#endif // OVQROUTEINFOEVERYTASKLIST_H
