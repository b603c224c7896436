/*
 * Paints the two marks first and the ordinary slider over them, while both size hints pass through
 * withMarks() so that layouts reserve the extra height.
 */
#include "OvQPixmapSlider.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

OvQPixmapSlider::OvQPixmapSlider(QWidget *parent, const char *name) : OvQSlider(parent, name) {}

OvQPixmapSlider::OvQPixmapSlider(Qt::Orientation orientation, QWidget *parent, const char *name)
  : OvQSlider(orientation, parent, name)
{
}

namespace {
/// The room for the marks below a horizontal slider's groove.
QSize withMarks(const QSize &size, Qt::Orientation orientation, const QFontMetrics &metrics)
{
  if (orientation != Qt::Horizontal)
    return size;
  // Integer division: with a font height of 15, a 100 x 20 hint becomes 100 x 27.
  return QSize(size.width(), size.height() + metrics.height() / 2);
}
} // namespace

QSize OvQPixmapSlider::sizeHint() const
{
  return withMarks(OvQSlider::sizeHint(), orientation(), fontMetrics());
}

QSize OvQPixmapSlider::minimumSizeHint() const
{
  return withMarks(OvQSlider::minimumSizeHint(), orientation(), fontMetrics());
}

void OvQPixmapSlider::paintEvent(QPaintEvent *event)
{
  if (event->rect().isEmpty())
    return;
  {
    // The inner scope ends this painter before the base class paints the same widget, since Qt
    // allows only one active painter per device.
    QPainter painter(this);
    painter.setPen(isEnabled() ? Qt::black : Qt::darkGray);
    // Baselines on the bottom edge, under the two ends of the groove.
    const int baseline = height() - 1;
    painter.drawText(1, baseline, QStringLiteral("-"));
    painter.drawText(width() - 9, baseline, QStringLiteral("+"));
  }
  OvQSlider::paintEvent(event);
}
