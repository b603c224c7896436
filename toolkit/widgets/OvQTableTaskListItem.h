#ifndef OVQTABLETASKLISTITEM_H
#define OVQTABLETASKLISTITEM_H

#include "OvQTableComboBoxItem.h"

/// A choice cell of the names of the tasks of one of the robot's task
/// lists, filtered by task class; the choices are computed for each editor
/// (so the value is first judged obsolete when an editor opens).
class OvQTableTaskListItem : public OvQTableComboBoxItem
{
public:
  OvQTableTaskListItem(QTableWidget *table, EditType editType, const QString &text, int robotId,
                       int taskListId, const QStringList &classFilter, bool isEmptyAllowed);
  ~OvQTableTaskListItem() override;

  void fillComboBox(OvQComboBox *comboBox) override;

  /// The tasks offered: with a class filter, a task with classes only when
  /// every class is in the filter; sorted, with an empty text first when an
  /// empty value is allowed; empty without the robot's map data.
  virtual QStringList getTaskNames() const;

protected:
  int myRobotId;
  int myTaskListId;
  bool myIsEmptyAllowed;
  bool myIsSorted;
  QStringList myClassFilter;
};

#endif // OVQTABLETASKLISTITEM_H
