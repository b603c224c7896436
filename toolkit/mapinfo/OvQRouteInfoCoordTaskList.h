#ifndef OVQROUTEINFOCOORDTASKLIST_H
#define OVQROUTEINFOCOORDTASKLIST_H

#include "OvQRouteInfoList.h"

/// "ID OBJECTNAME": opens the task list ID of the map object OBJECTNAME.
/// One parser for every task list id a map object type declares; the id is
/// the keyword. An object found only among the inactive objects (also under
/// its name with "_" in front) gets a display task list.
class OvQRouteInfoCoordTaskList : public OvQRouteInfoList
{
public:
  OvQRouteInfoCoordTaskList(OvQMapData *mapData, const QString &taskListId,
                            const QString &infoName);
  ~OvQRouteInfoCoordTaskList() override;

  OvQTaskListData *createTaskList(const QString &listName, OvArgumentBuilder *args) override;

protected:
  std::string myTaskListId;
};

#endif // OVQROUTEINFOCOORDTASKLIST_H
