#ifndef OVQTABLEDOUBLEITEM_H
#define OVQTABLEDOUBLEITEM_H

#include "OvQTableTextItem.h"

/// A cell of a floating-point number, edited with a line edit that takes
/// only numbers.
///
/// A cell made from a double shows it with 6 significant digits (1234567.0
/// as "1.23457e+06"). Its text, which the editor starts from and every owner
/// reads back, is that shown text when it reads back as the same double
/// (0.0001 as "0.0001"), else the shortest text that does ("1234567"):
/// showing a value never rounds it.
class OvQTableDoubleItem : public OvQTableTextItem
{
public:
  OvQTableDoubleItem(QTableWidget *table, EditType editType);
  OvQTableDoubleItem(QTableWidget *table, EditType editType, double value);
  ~OvQTableDoubleItem() override;

  /// The value with 6 significant digits: exponent notation when the
  /// decimal exponent is below -4 or 6 or more, without trailing zeros.
  static QString toDisplayText(double value);
  /// The display text when it reads back as the same double, else the
  /// shortest text that does.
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
