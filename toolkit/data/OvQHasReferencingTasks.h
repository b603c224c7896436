#ifndef OVQHASREFERENCINGTASKS_H
#define OVQHASREFERENCINGTASKS_H

#include <QList>

class OvQTaskData;

/// Implemented by objects that tasks can name, such as a goal that goal
/// tasks drive to.
class OvQHasReferencingTasks
{
public:
  virtual ~OvQHasReferencingTasks() = default;

  /// The tasks that name this object, in the order they were added; the
  /// tasks are not owned.
  virtual QList<OvQTaskData *> referencingTasks() = 0;
};

#endif // OVQHASREFERENCINGTASKS_H
