#ifndef OVQTASKINFO_H
#define OVQTASKINFO_H

#include "OvQArgInfo.h"

class OvQTaskListData;

/// The base of the task definition lines: "TaskInfo" lines fill and are
/// written from the map's master task list (0), "SchedTaskInfo" lines the
/// schedule task list (5). The object knows which list it works on.
class OvQTaskInfo : public OvQArgInfo
{
public:
  OvQTaskInfo(OvQMapData *mapData, const QString &keyword, const QString &infoName,
              int taskListIndex);
  ~OvQTaskInfo() override;

  /// The base writes nothing: 0.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                    OvQTaskData *task, const OvConfigArg *param) override;

  int taskListIndex() const;

protected:
  /// The map data's list of this object's index; null, with the assertion
  /// warning of the line readers, when there is no map data or no list.
  OvQTaskListData *requireTaskList();

  int myTaskListIndex;
};

#endif // OVQTASKINFO_H
