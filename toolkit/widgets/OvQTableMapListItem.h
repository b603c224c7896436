#ifndef OVQTABLEMAPLISTITEM_H
#define OVQTABLEMAPLISTITEM_H

#include "OvQTableComboBoxItem.h"

/// A choice cell of the names of the robot's map objects of a type: its
/// choices are computed when it is made and again for each editor.
class OvQTableMapListItem : public OvQTableComboBoxItem
{
public:
  /// typeMode: 0 the sub types of the type (not the type itself); 1 the
  /// type alone; 2 the type and its parent type; others the type alone.
  OvQTableMapListItem(QTableWidget *table, EditType editType, const QString &text, int robotId,
                      const QString &type, int typeMode, bool isEmptyAllowed);
  ~OvQTableMapListItem() override;

  void fillComboBox(OvQComboBox *comboBox) override;

  /// The names of the map objects, sorted, with an empty text first when
  /// an empty value is allowed; empty without the robot's map data.
  virtual QStringList getObjectNames();

protected:
  int myRobotId;
  QString myType;
  int myTypeMode;
  bool myIsEmptyAllowed;
  bool myIsSorted;
};

#endif // OVQTABLEMAPLISTITEM_H
