/*
 * Edits a cell's text in a line edit. createLineEdit() starts it with the cell text and keeps a
 * guarded pointer to it, so getEditorText() gives the text being typed while the editor lives and
 * the stored text afterwards.
 */
#include "OvQTableTextItem.h"

#include "OvQLineEdit.h"

OvQTableTextItem::OvQTableTextItem(QTableWidget *table, EditType editType)
  : OvQTableEditItem(table, editType)
{
}

OvQTableTextItem::OvQTableTextItem(QTableWidget *table, EditType editType, const QString &text)
  : OvQTableEditItem(table, editType, text)
{
}

OvQTableTextItem::~OvQTableTextItem() = default;

OvQLineEdit *OvQTableTextItem::createLineEdit()
{
  auto *lineEdit = new OvQLineEdit(text(), viewport(), nullptr, 0);
  myLineEdit = lineEdit;
  // Connected once the line edit already holds the cell text, so that filling it reports no
  // change.
  connectToTable(lineEdit, &QLineEdit::textChanged);
  return lineEdit;
}

QWidget *OvQTableTextItem::createEditor()
{
  return createLineEdit();
}

void OvQTableTextItem::setContentFromEditor(QWidget *widget)
{
  OvQLineEdit *lineEdit = qobject_cast<OvQLineEdit *>(widget);
  if (lineEdit != nullptr)
    takeEditorValue(lineEdit->text());
  else
    OvQTableEditItem::setContentFromEditor(widget);
}

QString OvQTableTextItem::getEditorText() const
{
  return myLineEdit.isNull() ? text() : myLineEdit->text();
}
