#ifndef CORVANFIXEDHEIGHTLABEL_H
#define CORVANFIXEDHEIGHTLABEL_H

#include "OvQLabel.h"

/// A label that keeps the tallest height it has been given: whenever it is
/// resized taller than its minimum height, that height becomes its minimum;
/// the minimum is never lowered. A later, shorter text so leaves the label
/// as tall as before, and the widgets below it stay where they are.
/// GUI thread only.
class CorvanFixedHeightLabel : public OvQLabel
{
  Q_OBJECT

public:
  explicit CorvanFixedHeightLabel(QWidget *parent = nullptr, const char *name = nullptr,
                                  Qt::WindowFlags flags = Qt::WindowFlags());
  ~CorvanFixedHeightLabel() override;

protected:
  void resizeEvent(QResizeEvent *event) override;
};

#endif // CORVANFIXEDHEIGHTLABEL_H
