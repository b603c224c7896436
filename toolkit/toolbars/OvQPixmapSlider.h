#ifndef OVQPIXMAPSLIDER_H
#define OVQPIXMAPSLIDER_H

#include "OvQSlider.h"

#include <QSize>

class QPaintEvent;

/// A slider with a "-" at its left end and a "+" at its right end, drawn
/// along its bottom edge (dark grey while it is disabled) under the
/// ordinary slider. A horizontal one is made taller than a plain slider by
/// half a line of text, so that the marks show below the groove. GUI thread
/// only.
class OvQPixmapSlider : public OvQSlider
{
  Q_OBJECT

public:
  explicit OvQPixmapSlider(QWidget *parent = nullptr, const char *name = nullptr);
  OvQPixmapSlider(Qt::Orientation orientation, QWidget *parent = nullptr,
                  const char *name = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  /// Nothing for an empty update rectangle.
  void paintEvent(QPaintEvent *event) override;
};

#endif // OVQPIXMAPSLIDER_H
