#include "OvQTableDoubleItem.h"

#include "OvQLineEdit.h"

#include <QDoubleValidator>
#include <QLocale>

OvQTableDoubleItem::OvQTableDoubleItem(QTableWidget *table, EditType editType)
  : OvQTableTextItem(table, editType)
{
}

OvQTableDoubleItem::OvQTableDoubleItem(QTableWidget *table, EditType editType, double value)
  : OvQTableTextItem(table, editType, toText(value))
{
}

OvQTableDoubleItem::~OvQTableDoubleItem() = default;

QString OvQTableDoubleItem::toText(double value)
{
  const QString sixDigits = QString::number(value, 'g', 6);
  bool isNumber = false;
  if (sixDigits.toDouble(&isNumber) == value && isNumber)
    return sixDigits;
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QWidget *OvQTableDoubleItem::createEditor()
{
  OvQLineEdit *lineEdit = createLineEdit();
  auto *validator = new QDoubleValidator(lineEdit);
  validator->setLocale(QLocale::c()); // the texts are written in the C form
  lineEdit->setValidator(validator);
  return lineEdit;
}
