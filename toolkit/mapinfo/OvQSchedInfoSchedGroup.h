#ifndef OVQSCHEDINFOSCHEDGROUP_H
#define OVQSCHEDINFOSCHEDGROUP_H

#include "OvQSchedInfoSchedItem.h"

/// "Group NAME TIME DURATION ORDERED LOOP": a group of routes in a schedule.
/// NAME is required but not used: a group names itself after its kind
/// ("Route Group", "Route List", "Route Loop"). ORDERED and LOOP are bool
/// words; a missing or unreadable one reads as false. The group becomes the
/// current task, which the "GroupRoute" lines after it fill.
class OvQSchedInfoSchedGroup : public OvQSchedInfoSchedItem
{
public:
  OvQSchedInfoSchedGroup(OvQMapData *mapData, const QString &infoName);
  ~OvQSchedInfoSchedGroup() override;

  /// The item line for a schedule group (OvQSchedGroupData) followed by
  /// "true"/"false" for ordered and loop; 0 for any other task.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                    OvQTaskData *task, const OvConfigArg *param) override;
  /// A new empty OvQSchedGroupData, owned by the caller; null (with a log
  /// line) for a missing name or a bad time or duration.
  OvQTaskData *parseTask(OvArgumentBuilder *args) override;
};

#endif // OVQSCHEDINFOSCHEDGROUP_H
