/*
 * Edits a whole number as text, with an integer validator on the line edit that the text item base
 * makes. The range acts through that validator and not on the stored text.
 */
#include "OvQTableIntItem.h"

#include "OvQLineEdit.h"

#include <QIntValidator>

#include <limits>

OvQTableIntItem::OvQTableIntItem(QTableWidget *table, EditType editType)
  : OvQTableTextItem(table, editType), myHasRange(false), myMin(0), myMax(0)
{
}

OvQTableIntItem::OvQTableIntItem(QTableWidget *table, EditType editType, int value)
  : OvQTableTextItem(table, editType, QString::number(value)), myHasRange(false), myMin(0), myMax(0)
{
}

OvQTableIntItem::~OvQTableIntItem() = default;

void OvQTableIntItem::setRange(int min, int max)
{
  // The flag tells a range of 0 to 0 from no range at all. The value already in the cell isn't
  // checked against the bounds.
  myHasRange = true;
  myMin = min;
  myMax = max;
}

QWidget *OvQTableIntItem::createEditor()
{
  OvQLineEdit *lineEdit = createLineEdit();
  // The line edit is the validator's parent, so both are destroyed together.
  if (myHasRange)
    lineEdit->setValidator(new QIntValidator(myMin, myMax, lineEdit));
  else
    lineEdit->setValidator(new QIntValidator(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                             lineEdit));
  return lineEdit;
}
