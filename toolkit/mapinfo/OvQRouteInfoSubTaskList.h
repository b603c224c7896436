#ifndef OVQROUTEINFOSUBTASKLIST_H
#define OVQROUTEINFOSUBTASKLIST_H

#include "OvQRouteInfo.h"

#include <vector>

class OvQArgTaskBuilder;

/// Writes a task together with the tasks of its first list: the parent
/// info writes the task's own line, then every sub-task is offered to each
/// sub-task builder in turn, for example a schedule group followed by its
/// routes. Reads nothing (process gives 0).
///
/// Neither the parent info nor the sub-task builders are owned. The map
/// data set on this writer is passed on to all of them.
class OvQRouteInfoSubTaskList : public OvQRouteInfo
{
public:
  /// Takes the parent's keyword and info name; the parent must not be null.
  explicit OvQRouteInfoSubTaskList(OvQRouteInfo *parentInfo);
  ~OvQRouteInfoSubTaskList() override;

  /// 0 for a null task, a task without list 0 or no parent; the parent's
  /// result when it is not 1; otherwise the result of the last sub-task
  /// builder that ran (2 stops the walk).
  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                    OvQTaskData *task, const OvConfigArg *param) override;
  /// Null until setMapData() is called.
  OvQMapData *mapData() override;
  /// Also sets it on every sub-task builder and on the parent info.
  void setMapData(OvQMapData *mapData) override;
  /// 0: nothing is read through this writer.
  int process(OvArgumentBuilder *args) override;

  /// Appends a sub-task builder; not owned.
  virtual void addTaskBuilder(OvQArgTaskBuilder *builder);

protected:
  OvQMapData *myMapData;
  OvQRouteInfo *myTaskBuilder;
  std::vector<OvQArgTaskBuilder *> mySubTaskBuilders;
};

#endif // OVQROUTEINFOSUBTASKLIST_H
