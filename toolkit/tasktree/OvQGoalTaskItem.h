#ifndef OVQGOALTASKITEM_H
#define OVQGOALTASKITEM_H

#include "OvQTaskItem.h"

#include <QPointer>

class OvQGoalTaskData;
class OvQGoalTaskListItem;

/// The row of a goal task in the task list view. Opened, it shows the rows
/// of the goal task's four task lists and the goal's own row, always in this
/// order:
///
///   list 0  tasks before every goal (the first special macro of the map)
///   list 1  tasks before this goal
///   own row the goal itself, with its parameters
///   list 2  tasks after this goal
///   list 3  tasks after every goal (the second special macro)
///
/// Which of them exist is decided by the item flags (OvQTaskListView::
/// ItemFlag): a list row is shown always or only while its list holds tasks,
/// and such a row goes when its list empties. The rows are made when the
/// item is first opened; before that the open box shows only when a list
/// the flags ask for holds tasks. Additions and removals in the four lists
/// touch only the row of that list.
///
/// The goal task is not owned (a guarded pointer, as in every task row);
/// the list rows are children of this row and forget it when it goes first.
class OvQGoalTaskItem : public OvQTaskItem
{
  Q_OBJECT

public:
  /// The number of task lists of a goal task.
  static constexpr int LIST_COUNT = 4;

  OvQGoalTaskItem(OvQTaskListView *view, OvQGoalTaskData *goalTask, int flags);
  OvQGoalTaskItem(QTreeWidgetItem *parent, OvQGoalTaskData *goalTask, int flags);
  ~OvQGoalTaskItem() override;

  int rtti() const override;
  void fillChildren() override;
  /// Goal rows keep their lists in the order above.
  void sortChildItems(int column, bool ascending) override;
  /// Fills the rows on the first opening; see OvQTaskListView::ItemFlag for
  /// what opening and closing do to the rows.
  void setOpen(bool on) override;

  /// Makes the row of one list when the flags ask for it (always, or
  /// whenFilled while the list is shown), in its place among the rows, and
  /// fills it when fill is set; null when no row is made.
  virtual OvQGoalTaskListItem *createChildList(OvQGoalTaskData *goalTask, int listIndex, int always, int whenFilled,
                                               bool fill);
  /// Shows or hides the open box; true when it changed.
  virtual bool updateExpandable();
  /// Adds the goal's own row while a list row is shown and removes it when
  /// none is.
  virtual void updateGoalItem();
  virtual void emitTaskListOnChanged(int listIndex, bool on);

  int itemFlags() const;
  bool isFilled() const;
  /// The row of the list; null when it has none.
  OvQGoalTaskListItem *childList(int listIndex) const;
  /// The goal's own row; null when it has none.
  OvQTaskItem *goalItem() const;
  /// Called by a list row that goes before this row does.
  void forgetChildList(OvQGoalTaskListItem *row);

signals:
  void taskListOnChanged(int listIndex, bool on);

public slots:
  void handleTaskAdded(const QString &listName, int listIndex, const QString &taskName, int taskIndex);
  void handleAboutToRemoveTask(const QString &listName, int listIndex, const QString &taskName, int taskIndex);
  void handleTaskListEnabledChanged(int listIndex, bool on);

protected:
  void connectGoalTask();
  /// The goal task, when the row's task is one.
  OvQGoalTaskData *goalTaskData() const;
  /// The position of the element at slot (0 list 0, 1 list 1, 2 own row,
  /// 3 list 2, 4 list 3): just after the nearest earlier one that exists.
  int slotPosition(int slot) const;
  void createGoalRow();
  /// Takes out and deletes every row.
  void dropRows();
  /// The flags that show a list: "always" and "while filled".
  static int alwaysFlag(int listIndex);
  static int whenFilledFlag(int listIndex);

  int myFlags;
  bool myIsFilled;
  OvQGoalTaskListItem *myChildLists[LIST_COUNT];
  QPointer<OvQTaskItem> myGoalItem;
};

#endif // OVQGOALTASKITEM_H
