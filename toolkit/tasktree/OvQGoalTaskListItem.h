#ifndef OVQGOALTASKLISTITEM_H
#define OVQGOALTASKLISTITEM_H

#include "OvQTaskListRowItem.h"

#include <QPointer>

class OvQGoalData;
class OvQGoalTaskData;
class OvQGoalTaskItem;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;

/// The row of one of the four task lists of a goal task, under the goal
/// task's row (OvQGoalTaskItem): the list's label, then one row per task of
/// the list in list order (never sorted). With the goal row's
/// EDITABLE_LISTS flag it carries a check box that shows whether the list is
/// switched on; a click switches it only on an editable view and within the
/// depth limit, and the goal row then emits taskListOnChanged(). The row
/// never changes the data itself.
///
/// The goal task and the list are not owned and are held by guarded
/// pointers: a list deleted while the row lives reads as null.
class OvQGoalTaskListItem : public OvQTaskListRowItem
{
public:
  /// Added as the last child of goalItem; the caller places it.
  OvQGoalTaskListItem(OvQGoalTaskItem *goalItem, OvQGoalTaskData *goalTask, int listIndex);
  /// Tells the goal row, which forgets it.
  ~OvQGoalTaskListItem() override;

  OvQGoalTaskListItem(const OvQGoalTaskListItem &) = delete;
  OvQGoalTaskListItem &operator=(const OvQGoalTaskListItem &) = delete;

  /// The goal task's goal.
  virtual OvQGoalData *goalData() const;
  virtual void setCheckBoxHidden(bool hidden);
  virtual bool isCheckBoxHidden() const;
  virtual void paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index);
  int rtti() const override;
  /// A click on the check box: switches it when the row allows it.
  virtual void activate();

  /// The check box state.
  bool isOn() const;
  /// Sets the check box without telling anyone.
  void setOn(bool on);
  OvQGoalTaskItem *goalItem() const;
  /// Called by the goal row as it goes first.
  void detachGoalItem();

  QVariant data(int column, int role) const override;
  /// A check state set from the view (the user's click) goes through
  /// activate()'s rules.
  void setData(int column, int role, const QVariant &value) override;

protected:
  /// The goal row.
  const OvQTaskItem *ownerItem() const override;
  /// Switches the check box to on when the row allows it; tells the goal
  /// row when it changed.
  void switchCheckBox(bool on);

  OvQGoalTaskItem *myGoalItem;
  QPointer<OvQGoalTaskData> myGoalTask;
  bool myIsCheckBoxHidden;
  bool myIsOn;
};

#endif // OVQGOALTASKLISTITEM_H
