#include "OvQTableDoubleItem.h"

#include "OvQLineEdit.h"

#include <QDoubleValidator>
#include <QLocale>

OvQTableDoubleItem::OvQTableDoubleItem(QTableWidget *table, EditType editType)
  : OvQTableTextItem(table, editType)
{
}

OvQTableDoubleItem::OvQTableDoubleItem(QTableWidget *table, EditType editType, double value)
  : OvQTableTextItem(table, editType, toText(value)),
    myMadeText(toText(value)),
    myMadeDisplayText(toDisplayText(value))
{
}

OvQTableDoubleItem::~OvQTableDoubleItem() = default;

QString OvQTableDoubleItem::toDisplayText(double value)
{
  return QString::number(value, 'g', 6);
}

QString OvQTableDoubleItem::toText(double value)
{
  // The shown form where it reads back as the same double, so that what the
  // cell shows, its text and its editor agree wherever they can.
  const QString shown = toDisplayText(value);
  bool isNumber = false;
  if (shown.toDouble(&isNumber) == value && isNumber)
    return shown;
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

QString OvQTableDoubleItem::displayText() const
{
  QString current = text();
  if (!myMadeText.isNull() && current == myMadeText)
    return myMadeDisplayText;
  return current;
}
