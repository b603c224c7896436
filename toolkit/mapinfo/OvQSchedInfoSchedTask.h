#ifndef OVQSCHEDINFOSCHEDTASK_H
#define OVQSCHEDINFOSCHEDTASK_H

#include "OvQSchedInfoSchedItem.h"

/// "Task NAME TIME DURATION value ...": a scheduled task, a copy of the
/// master task NAME of the map's schedule task list with its parameter
/// values in list order. Missing trailing values keep the master's.
class OvQSchedInfoSchedTask : public OvQSchedInfoSchedItem
{
public:
  OvQSchedInfoSchedTask(OvQMapData *mapData, const QString &infoName);
  ~OvQSchedInfoSchedTask() override;

  /// The item line for a scheduled task (OvQSchedTaskData) followed by its
  /// values up to the last one that differs from the master (or has the
  /// highest priority); 0 for any other task or one without master.
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                    OvQTaskData *task, const OvConfigArg *param) override;
  /// A new OvQSchedTaskData, owned by the caller; null (with a log line) for
  /// an unknown master, a bad time, duration or value.
  OvQTaskData *parseTask(OvArgumentBuilder *args) override;
  /// The schedule task list (5).
  int masterTaskListIndex() override;
};

#endif // OVQSCHEDINFOSCHEDTASK_H
