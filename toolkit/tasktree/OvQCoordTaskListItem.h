#ifndef OVQCOORDTASKLISTITEM_H
#define OVQCOORDTASKLISTITEM_H

#include "OvQTaskListRowItem.h"

#include <QPointer>

class OvQCoordDataSubject;
class OvQCoordTaskData;
class OvQCoordTaskItem;

/// The row of one task list of a map object, under the row of a coordinate
/// task (OvQCoordTaskItem): the list's label, then one row per task of the
/// list in list order (never sorted).
///
/// The task and the list are not owned and are held by guarded pointers: a
/// list deleted while the row lives reads as null.
class OvQCoordTaskListItem : public OvQTaskListRowItem
{
public:
  /// Added as the last child of coordItem; the caller places it.
  OvQCoordTaskListItem(OvQCoordTaskItem *coordItem, OvQCoordTaskData *coordTask, int listIndex);
  /// Tells the coordinate row, which forgets it.
  ~OvQCoordTaskListItem() override;

  OvQCoordTaskListItem(const OvQCoordTaskListItem &) = delete;
  OvQCoordTaskListItem &operator=(const OvQCoordTaskListItem &) = delete;

  /// The task's map object.
  virtual OvQCoordDataSubject *coordData() const;
  int rtti() const override;

  OvQCoordTaskItem *coordItem() const;
  /// Called by the coordinate row as it goes first.
  void detachCoordItem();

protected:
  /// The coordinate row.
  const OvQTaskItem *ownerItem() const override;

  OvQCoordTaskItem *myCoordItem;
  QPointer<OvQCoordTaskData> myCoordTask;
};

#endif // OVQCOORDTASKLISTITEM_H
