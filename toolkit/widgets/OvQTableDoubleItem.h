#ifndef OVQTABLEDOUBLEITEM_H
#define OVQTABLEDOUBLEITEM_H

#include "OvQTableTextItem.h"

/// A cell of a floating-point number, edited with a line edit that takes
/// only numbers.
///
/// A cell made from a double shows it with 6 significant digits (1234567.0
/// as "1.23457e+06"), but its text, which the editor starts from and every
/// owner reads back, is the shortest text that reads back as the same
/// double ("1234567"): showing a value never rounds it.
class OvQTableDoubleItem : public OvQTableTextItem
{
public:
  OvQTableDoubleItem(QTableWidget *table, EditType editType);
  OvQTableDoubleItem(QTableWidget *table, EditType editType, double value);
  ~OvQTableDoubleItem() override;

  /// The value with 6 significant digits: exponent notation when the
  /// decimal exponent is below -4 or 6 or more, without trailing zeros.
  static QString toDisplayText(double value);
  /// The shortest text that reads back as the same double.
  static QString toText(double value);

  QWidget *createEditor() override;
  /// The 6-digit text while the text is the one the cell was made with,
  /// else the text itself.
  QString displayText() const override;

private:
  QString myMadeText;
  QString myMadeDisplayText;
};

#endif // OVQTABLEDOUBLEITEM_H
