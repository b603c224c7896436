/*
 * Turns each new tallest height into the label's minimum.
 */
#include "CorvanFixedHeightLabel.h"

#include <QResizeEvent>

CorvanFixedHeightLabel::CorvanFixedHeightLabel(QWidget *parent, const char *name, Qt::WindowFlags flags)
  : OvQLabel(parent, name, flags)
{
}

CorvanFixedHeightLabel::~CorvanFixedHeightLabel() = default;

void CorvanFixedHeightLabel::resizeEvent(QResizeEvent *event)
{
  OvQLabel::resizeEvent(event);
  const int height = event->size().height();
  // With a minimum of 20, a height of 35 raises it to 35.
  if (height > minimumHeight())
    setMinimumHeight(height);
}
