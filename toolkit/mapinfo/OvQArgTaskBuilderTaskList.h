#ifndef OVQARGTASKBUILDERTASKLIST_H
#define OVQARGTASKBUILDERTASKLIST_H

#include "OvQArgTaskBuilder.h"

#include <vector>

/// Writes a task with the builder of the parent task and then every task of
/// the task's first child task list with the sub-task builders, each
/// sub-task through every sub-task builder in the order they were added.
/// The sub-tasks are written as entries of the list being written, which is
/// passed on unchanged. An error stops the writing at once.
///
/// No builder is owned. The sub-task builders are taken as given: they do
/// not share the composite's map data until setMapData() is called.
class OvQArgTaskBuilderTaskList : public OvQArgTaskBuilder
{
public:
  /// The builder of the parent task; null writes nothing.
  explicit OvQArgTaskBuilderTaskList(OvQArgTaskBuilder *taskBuilder);
  ~OvQArgTaskBuilderTaskList() override = default;

  OvQArgTaskBuilderTaskList(const OvQArgTaskBuilderTaskList &) = delete;
  OvQArgTaskBuilderTaskList &operator=(const OvQArgTaskBuilderTaskList &) = delete;

  int addArgBuilder(std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList, OvQTaskData *task,
                    const OvConfigArg *param) override;
  OvQMapData *mapData() override;
  /// Also sets it on every sub-task builder and on the parent-task builder.
  void setMapData(OvQMapData *mapData) override;

  /// Appends a sub-task builder.
  virtual void addTaskBuilder(OvQArgTaskBuilder *builder);

  /// Writes the task through taskBuilder and, when that wrote it (1), each
  /// sub-task of the task's first list through every sub-task builder in
  /// turn, stopping at the first error (2; a null builder is one). 0 for a
  /// task without a list or without a builder.
  static int addTaskAndSubTasks(OvQArgTaskBuilder *taskBuilder,
                                const std::vector<OvQArgTaskBuilder *> &subTaskBuilders,
                                std::list<OvArgumentBuilder *> *lines, OvQTaskListData *taskList,
                                OvQTaskData *task, const OvConfigArg *param);

private:
  OvQMapData *myMapData = nullptr;
  OvQArgTaskBuilder *myTaskBuilder;
  std::vector<OvQArgTaskBuilder *> mySubTaskBuilders;
};

#endif // OVQARGTASKBUILDERTASKLIST_H
