#ifndef OVQTABLETEXTITEM_H
#define OVQTABLETEXTITEM_H

#include "OvQTableEditItem.h"

#include <QPointer>

class OvQLineEdit;

/// A cell of free text, edited with a line edit.
class OvQTableTextItem : public OvQTableEditItem
{
public:
  OvQTableTextItem(QTableWidget *table, EditType editType);
  OvQTableTextItem(QTableWidget *table, EditType editType, const QString &text);
  ~OvQTableTextItem() override;

  QWidget *createEditor() override;
  void setContentFromEditor(QWidget *widget) override;
  QString getEditorText() const override;

protected:
  /// A line edit with the cell text, reporting its changes to the table.
  OvQLineEdit *createLineEdit();

  QPointer<OvQLineEdit> myLineEdit; // made by createEditor, destroyed by the table
};

#endif // OVQTABLETEXTITEM_H
