/*
 * Stores a bool as the cell text "True" or "False" and edits it with a combo box in the table's
 * viewport. The box starts on the entry that matches the text. While it lives, its choice answers
 * for the cell's current value, and when the edit ends takeEditorValue marks a change and stores
 * the text.
 */
#include "OvQTableBoolItem.h"

#include "OvQComboBox.h"

OvQTableBoolItem::OvQTableBoolItem(QTableWidget *table, EditType editType)
  : OvQTableEditItem(table, editType)
{
}

OvQTableBoolItem::OvQTableBoolItem(QTableWidget *table, EditType editType, bool value)
  : OvQTableEditItem(table, editType, toText(value))
{
}

OvQTableBoolItem::~OvQTableBoolItem() = default;

QString OvQTableBoolItem::toText(bool value)
{
  return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool OvQTableBoolItem::toBool(const QString &text)
{
  return text == QLatin1String("True");
}

QWidget *OvQTableBoolItem::createEditor()
{
  auto *comboBox = new OvQComboBox(false, viewport());
  comboBox->addItem(toText(true));
  comboBox->addItem(toText(false));
  int index = comboBox->findText(text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index >= 0)
    comboBox->setCurrentIndex(index);
  else
    comboBox->setItemText(comboBox->currentIndex(), text()); // the box's rule for a text it lacks
  myComboBox = comboBox;
  // activated comes from the user's choice, not from setCurrentIndex, so setting up the box isn't
  // reported to the table as a value change.
  connectToTable(comboBox, QOverload<int>::of(&QComboBox::activated));
  return comboBox;
}

void OvQTableBoolItem::setContentFromEditor(QWidget *widget)
{
  OvQComboBox *comboBox = qobject_cast<OvQComboBox *>(widget);
  if (comboBox != nullptr)
    takeEditorValue(comboBox->currentText());
  else
    OvQTableEditItem::setContentFromEditor(widget);
}

QString OvQTableBoolItem::getEditorText() const
{
  return myComboBox.isNull() ? text() : myComboBox->currentText();
}
