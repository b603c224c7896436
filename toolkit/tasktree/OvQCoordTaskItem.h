#ifndef OVQCOORDTASKITEM_H
#define OVQCOORDTASKITEM_H

#include "OvQTaskItem.h"

#include <vector>

class OvQCoordTaskData;
class OvQCoordTaskListItem;

/// The row of a task bound to a map object that has task lists (any
/// coordinate task but a goal task) in the task list view. Opened, it shows
/// one row per task list of its object, in the object's order, each with
/// the tasks of its list; the rows are made on the first opening. A list row
/// stays when its list empties. When the object's task lists are replaced,
/// the rows are made again (at once when the row is open).
///
/// The task is not owned (a guarded pointer); the list rows are children of
/// this row and forget it when it goes first.
class OvQCoordTaskItem : public OvQTaskItem
{
  Q_OBJECT

public:
  OvQCoordTaskItem(OvQTaskListView *view, OvQCoordTaskData *coordTask);
  OvQCoordTaskItem(QTreeWidgetItem *parent, OvQCoordTaskData *coordTask);
  ~OvQCoordTaskItem() override;

  int rtti() const override;
  void fillChildren() override;
  /// The list rows keep the object's order.
  void sortChildItems(int column, bool ascending) override;
  /// Fills the rows on the first opening and opens each.
  void setOpen(bool on) override;

  /// Makes the row of one list in its place among the rows, filled when
  /// fill is set.
  virtual OvQCoordTaskListItem *createChildList(OvQCoordTaskData *coordTask, int listIndex, bool fill);
  /// Shows or hides the open box; true when it changed.
  virtual bool updateExpandable();

  bool isFilled() const;
  int taskListCount() const;
  /// The row of the list; null when it has none.
  OvQCoordTaskListItem *childList(int listIndex) const;
  /// Called by a list row that goes before this row does.
  void forgetChildList(OvQCoordTaskListItem *row);

public slots:
  void handleTaskAdded(const QString &listName, int listIndex, const QString &taskName, int taskIndex);
  void handleAboutToRemoveTask(const QString &listName, int listIndex, const QString &taskName, int taskIndex);
  void handleTaskListsReset();

protected:
  void connectCoordTask();
  OvQCoordTaskData *coordTaskData() const;
  /// Reads the object's list count and makes room for as many rows.
  void readTaskListCount();
  /// Takes out and deletes every list row.
  void dropRows();

  bool myIsFilled;
  int myTaskListCount;
  std::vector<OvQCoordTaskListItem *> myChildLists;
};

#endif // OVQCOORDTASKITEM_H
