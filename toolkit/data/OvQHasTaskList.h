#ifndef OVQHASTASKLIST_H
#define OVQHASTASKLIST_H

#include <QStringList>

class OvQTaskData;
class OvQTaskListData;

/// Implemented by anything that carries lists of tasks: map objects (the
/// tasks to run at or for the object) and tasks that contain other tasks
/// (macros, routes).
class OvQHasTaskList
{
public:
  virtual ~OvQHasTaskList() = default;

  /// The number of task lists.
  virtual int taskListCount() = 0;
  /// The list at the index, made on first use; null for an index out of
  /// range.
  virtual OvQTaskListData *taskList(int index) = 0;
  /// True for an index out of range, a list not made yet or an empty list.
  virtual bool isTaskListEmpty(int index) = 0;
  /// Whether the task may be put into one of the lists.
  virtual bool isTaskAllowed(OvQTaskData *task) = 0;
  /// The task classes the lists accept; empty when they accept any.
  virtual QStringList acceptedTaskClasses() = 0;
};

#endif // OVQHASTASKLIST_H
