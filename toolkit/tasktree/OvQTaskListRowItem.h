#ifndef OVQTASKLISTROWITEM_H
#define OVQTASKLISTROWITEM_H

#include "OvQHasTaskDepth.h"

#include <QPointer>
#include <QTreeWidgetItem>

class OvQTaskItem;
class OvQTaskListData;
class OvQTaskListView;

/// What every row of one task list has in common, under the row of the task
/// that owns the list (a goal task's or a map object's): the list's label,
/// then one row per task of the list in list order (never sorted). The
/// subclasses say which task row owns them and add what their kind of list
/// shows (OvQGoalTaskListItem, OvQCoordTaskListItem).
///
/// The list is not owned and is held by a guarded pointer: a list deleted
/// while the row lives reads as null.
class OvQTaskListRowItem : public QTreeWidgetItem, public OvQHasTaskDepth
{
public:
  ~OvQTaskListRowItem() override;

  OvQTaskListRowItem(const OvQTaskListRowItem &) = delete;
  OvQTaskListRowItem &operator=(const OvQTaskListRowItem &) = delete;

  virtual OvQTaskListData *taskList() const;
  /// One more than the owning task row's; while the row has no owner, one
  /// more than its depth in the tree.
  int taskDepth() const override;
  virtual void fillChildren();
  virtual QTreeWidgetItem *childAt(int index) const;
  virtual OvQTaskListView *taskListView() const;
  virtual bool checkTask() const;
  virtual void takeItem(QTreeWidgetItem *item);
  /// List rows keep the order of their list.
  virtual void sortChildItems(int column, bool ascending);
  virtual void setSelected(bool on);
  virtual int rtti() const = 0;

  /// Makes the row of the task at taskIndex of the list.
  void insertTask(int taskIndex);
  /// Removes the row of the task at taskIndex, which is about to leave the
  /// list; every task row when the name is empty or the index negative.
  void removeTask(const QString &taskName, int taskIndex);
  int listIndex() const;
  int depth() const;

protected:
  /// type is the subclass's item type; the list is set by showTaskList().
  OvQTaskListRowItem(int type, int listIndex);

  /// Holds the list and shows its label.
  void showTaskList(OvQTaskListData *taskList);
  /// The task row that owns the list; null once it has gone.
  virtual const OvQTaskItem *ownerItem() const = 0;

  int myTaskListIndex;
  QPointer<OvQTaskListData> myTaskList;
};

#endif // OVQTASKLISTROWITEM_H
