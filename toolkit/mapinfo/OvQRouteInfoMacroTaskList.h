#ifndef OVQROUTEINFOMACROTASKLIST_H
#define OVQROUTEINFOMACROTASKLIST_H

#include "OvQRouteInfoList.h"

/// "Macro NAME": opens the macro of that name in the map's macro list,
/// created when missing; a second header of the same name appends to it.
class OvQRouteInfoMacroTaskList : public OvQRouteInfoList
{
public:
  OvQRouteInfoMacroTaskList(OvQMapData *mapData, const QString &infoName);
  ~OvQRouteInfoMacroTaskList() override;

  OvQTaskListData *createTaskList(const QString &listName, OvArgumentBuilder *args) override;
};

#endif // OVQROUTEINFOMACROTASKLIST_H
