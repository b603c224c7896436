#ifndef OVQTABLEINTITEM_H
#define OVQTABLEINTITEM_H

#include "OvQTableTextItem.h"

/// A cell of a decimal integer, edited with a line edit that takes only
/// integers (within the range, when one was set).
class OvQTableIntItem : public OvQTableTextItem
{
public:
  OvQTableIntItem(QTableWidget *table, EditType editType);
  OvQTableIntItem(QTableWidget *table, EditType editType, int value);
  ~OvQTableIntItem() override;

  /// The bounds of editors made afterwards.
  virtual void setRange(int min, int max);

  QWidget *createEditor() override;

protected:
  bool myHasRange;
  int myMin;
  int myMax;
};

#endif // OVQTABLEINTITEM_H
