/*
 * Holds a cell's value as item text and tracks whether an edit changed it. Subclasses make and
 * read the editor, takeEditorValue is their common way back, and isModified also looks into an
 * editor that is still open. The table is the one the item sits in or, before it is put there, the
 * guarded one from construction.
 */
#include "OvQTableEditItem.h"

#include "OvQTable.h"

#include <QLineEdit>

OvQTableEditItem::OvQTableEditItem(QTableWidget *table, EditType editType)
  : QTableWidgetItem(UserType), myIsModified(false), myTable(table), myEditType(editType)
{
  if (editType == Never)
    setFlags(flags() & ~Qt::ItemIsEditable);
}

OvQTableEditItem::OvQTableEditItem(QTableWidget *table, EditType editType, const QString &text)
  : OvQTableEditItem(table, editType)
{
  // Only the base part of the object exists yet, so this call doesn't reach a setData override in
  // a subclass.
  setText(text);
}

OvQTableEditItem::~OvQTableEditItem() = default;

OvQTableEditItem::EditType OvQTableEditItem::editType() const
{
  return myEditType;
}

QTableWidget *OvQTableEditItem::table() const
{
  return tableWidget() != nullptr ? tableWidget() : myTable.data();
}

QWidget *OvQTableEditItem::viewport() const
{
  QTableWidget *itemTable = table();
  return itemTable != nullptr ? itemTable->viewport() : nullptr;
}

QWidget *OvQTableEditItem::createEditor()
{
  return nullptr;
}

void OvQTableEditItem::setContentFromEditor(QWidget *widget)
{
  // The table's own line edit, for members that make no editor of their own.
  QLineEdit *lineEdit = qobject_cast<QLineEdit *>(widget);
  if (lineEdit != nullptr)
    setText(lineEdit->text());
}

bool OvQTableEditItem::isModified()
{
  if (myIsModified)
    return true;
  QTableWidget *itemTable = table();
  // An Always editor stays open, so its content is fetched here. row() and column() give -1 for an
  // item outside a table, hence the tableWidget() check.
  if (myEditType == Always && itemTable != nullptr && tableWidget() != nullptr) {
    QWidget *widget = itemTable->cellWidget(row(), column());
    if (widget != nullptr)
      setContentFromEditor(widget);
  }
  // With the text "5" and "7" typed in an open editor this sets the mark, though the text stays
  // "5" until the edit ends.
  if (!isSameValue(text(), getEditorText()))
    setModified(true);
  return myIsModified;
}

void OvQTableEditItem::setModified(bool isModified)
{
  if (isModified) {
    OvQTable *ovTable = getTable();
    if (ovTable != nullptr && ovTable->isReadOnly())
      return;
  }
  myIsModified = isModified;
}

OvQTable *OvQTableEditItem::getTable() const
{
  return qobject_cast<OvQTable *>(table());
}

bool OvQTableEditItem::isSameValue(const QString &text1, const QString &text2) const
{
  if (text1.isEmpty() && text2.isEmpty())
    return true;
  return text1 == text2;
}

QString OvQTableEditItem::displayText() const
{
  return text();
}

bool OvQTableEditItem::paint(QPainter *, const QPalette &, const QRect &, bool)
{
  return false;
}

QSize OvQTableEditItem::sizeHint(const QSize &tableSize) const
{
  return tableSize;
}

void OvQTableEditItem::takeEditorValue(const QString &value)
{
  // The comparison needs the old text, so it comes before setText.
  if (!isSameValue(text(), value))
    setModified(true);
  setText(value);
}
