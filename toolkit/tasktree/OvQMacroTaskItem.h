#ifndef OVQMACROTASKITEM_H
#define OVQMACROTASKITEM_H

#include "OvQTaskItem.h"

/// The row of a macro (or of a reference to one) in the task list view: it
/// holds one row per task of the macro's list, made when the row is made
/// (the view fills it while its tree depth is below
/// OvQTaskListView::MAX_MACRO_FILL_DEPTH, so nested macros stop there), and
/// follows additions to and removals from that list, also when it was not
/// filled.
class OvQMacroTaskItem : public OvQTaskItem
{
  Q_OBJECT

public:
  /// Item flags of the children of a macro on an editable and on a
  /// read-only view, and of a child added later.
  static constexpr int EDITABLE_CHILD_FLAGS = 117;
  static constexpr int READ_ONLY_CHILD_FLAGS = 85;
  static constexpr int EDITABLE_ADDED_CHILD_FLAGS = 53;
  static constexpr int READ_ONLY_ADDED_CHILD_FLAGS = 21;

  OvQMacroTaskItem(OvQTaskListView *view, OvQTaskData *macro);
  OvQMacroTaskItem(QTreeWidgetItem *parent, OvQTaskData *macro);

  int rtti() const override;
  void fillChildren() override;

public slots:
  void handleTaskAdded(const QString &listName, int listIndex, const QString &taskName, int taskIndex);
  void handleAboutToRemoveTask(const QString &listName, int listIndex, const QString &taskName, int taskIndex);

private:
  void connectMacro();
};

#endif // OVQMACROTASKITEM_H
