#ifndef OVQTABLEBOOLITEM_H
#define OVQTABLEBOOLITEM_H

#include "OvQTableEditItem.h"

#include <QPointer>

class OvQComboBox;

/// A cell of "True" or "False", edited with a combo box of these two.
class OvQTableBoolItem : public OvQTableEditItem
{
public:
  OvQTableBoolItem(QTableWidget *table, EditType editType);
  OvQTableBoolItem(QTableWidget *table, EditType editType, bool value);
  ~OvQTableBoolItem() override;

  /// "True" or "False".
  static QString toText(bool value);
  /// True exactly for "True" (case-sensitive).
  static bool toBool(const QString &text);

  QWidget *createEditor() override;
  void setContentFromEditor(QWidget *widget) override;
  QString getEditorText() const override;

protected:
  QPointer<OvQComboBox> myComboBox; // made by createEditor, destroyed by the table
};

#endif // OVQTABLEBOOLITEM_H
