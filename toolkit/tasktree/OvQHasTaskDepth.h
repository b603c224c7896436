#ifndef OVQHASTASKDEPTH_H
#define OVQHASTASKDEPTH_H

#include <QTreeWidgetItem>

/// Carried by every row of the task list view that stands at a depth of the
/// task tree: task items and the rows of goal and coordinate task lists.
///
/// The task depth is not the row's depth in the tree widget: a list row
/// counts one more than the task that owns the list, so a task under a list
/// row is two deeper than its owner, and a top-level item may start deeper
/// than 0 (its depth offset). The view paints a row grey when its task depth
/// is above the view's depth limit.
class OvQHasTaskDepth
{
public:
  virtual ~OvQHasTaskDepth() = default;

  virtual int taskDepth() const = 0;

protected:
  /// The depth of item in the tree widget: 0 at top level.
  static int treeDepth(const QTreeWidgetItem *item)
  {
    int result = 0;
    for (QTreeWidgetItem *parent = item->parent(); parent != nullptr; parent = parent->parent())
      ++result;
    return result;
  }
};

#endif // OVQHASTASKDEPTH_H
