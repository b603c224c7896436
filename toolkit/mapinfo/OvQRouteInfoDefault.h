#ifndef OVQROUTEINFODEFAULT_H
#define OVQROUTEINFODEFAULT_H

#include "OvQRouteInfo.h"

/// The parser of every RouteInfo keyword without one of its own (the empty
/// keyword). A line naming a map object is an obsolete object task list: it
/// is accepted and the task lines after it are read but attached nowhere.
/// Any other line is reported and ignored.
class OvQRouteInfoDefault : public OvQRouteInfo
{
public:
  OvQRouteInfoDefault(OvQMapData *mapData, const QString &infoName);
  ~OvQRouteInfoDefault() override;

  /// 1 for an obsolete object list (current list and task cleared), else 0.
  int process(OvArgumentBuilder *args) override;
  /// Writes nothing: 0.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                    OvQTaskData *task, const OvConfigArg *param) override;
};

#endif // OVQROUTEINFODEFAULT_H
