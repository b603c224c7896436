#ifndef OVQTABLEDOUBLEITEM_H
#define OVQTABLEDOUBLEITEM_H

#include "OvQTableTextItem.h"

/// A cell of a floating-point number, edited with a line edit that takes
/// only numbers.
///
/// A cell made from a double has one text, which it shows, which its editor
/// starts from and which every owner reads back: the value with 6
/// significant digits (0.1 as "0.1", 0.0001 as "0.0001") when that text
/// reads back as the same double, else the shortest text that does
/// (123456789.125 as "123456789.125"). Showing a value never rounds it.
class OvQTableDoubleItem : public OvQTableTextItem
{
public:
  OvQTableDoubleItem(QTableWidget *table, EditType editType);
  OvQTableDoubleItem(QTableWidget *table, EditType editType, double value);
  ~OvQTableDoubleItem() override;

  /// The text of a value: 6 significant digits (exponent notation when the
  /// decimal exponent is below -4 or 6 or more, without trailing zeros)
  /// when they read back as the same double, else the shortest text that
  /// reads back as the same double.
  static QString toText(double value);

  QWidget *createEditor() override;
};

#endif // OVQTABLEDOUBLEITEM_H
