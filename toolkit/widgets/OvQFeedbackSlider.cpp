/*
 * Paints a second value as a bar on top of the normal slider. The bar's pixel position is worked
 * out ahead of painting by updateFeedbackPosition(), which runs when the value changes and when
 * the widget is resized or shown; paintEvent() only reads the result.
 */
#include "OvQFeedbackSlider.h"

#include "OvQAssert.h"

#include <QPainter>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionSlider>

OvQFeedbackSlider::OvQFeedbackSlider(int minValue, int maxValue, int pageStep, int value,
                                     QWidget *parent, const char *name)
  : OvQSlider(minValue, maxValue, pageStep, value, Qt::Horizontal, parent, name),
    myFeedbackValue(maxValue),
    myFeedbackPos(0)
{
}

OvQFeedbackSlider::~OvQFeedbackSlider() = default;

QSize OvQFeedbackSlider::sizeHint() const
{
  ensurePolished();
  QStyleOptionSlider option;
  initStyleOption(&option);
  const int thickness = style()->pixelMetric(QStyle::PM_SliderThickness, &option, this);
  int tickRows = 0;
  if (tickPosition() & QSlider::TicksAbove)
    ++tickRows;
  if (tickPosition() & QSlider::TicksBelow)
    ++tickRows;
  // Each side with tick marks adds 5 pixels of height: ticks below only give the thickness plus 5,
  // ticks on both sides plus 10.
  const QSize contents(50, thickness + 5 * tickRows);
  return style()->sizeFromContents(QStyle::CT_Slider, &option, contents, this);
}

void OvQFeedbackSlider::setFeedbackValue(int v)
{
  if (!OVQ_ASSERT(minValue() <= v))
    v = minValue();
  if (!OVQ_ASSERT(maxValue() >= v))
    v = maxValue();
  // Compared after clamping: with a maximum of 100 and the marker already there, a value of 120
  // causes no repaint.
  if (v == myFeedbackValue)
    return;
  myFeedbackValue = v;
  updateFeedbackPosition();
  repaint();
}

void OvQFeedbackSlider::updateFeedbackPosition()
{
  const int range = maximum() - minimum();
  if (!OVQ_ASSERT(range != 0))
    return;
  QStyleOptionSlider option;
  initStyleOption(&option);
  const int handle =
    style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this).width();
  // The handle's centre can travel only the width less one handle. With width 210, handle 10,
  // range 0 to 100 and value 25, the span is 200 and the marker lies at 5 + 25 * 200 / 100 = 55.
  const int span = width() - handle;
  myFeedbackPos = int(handle * 0.5 + double(myFeedbackValue - minimum()) * span / range);
}

void OvQFeedbackSlider::paintEvent(QPaintEvent *event)
{
  OvQSlider::paintEvent(event);
  if (event->rect().isEmpty())
    return;
  // Three pixels wide, over the lower half where the tick marks are.
  const int top = int(height() * 0.5);
  QPainter painter(this);
  painter.fillRect(QRect(myFeedbackPos - 1, top, 3, height() - top), QColor(0, 0, 255));
}

void OvQFeedbackSlider::resizeEvent(QResizeEvent *event)
{
  OvQSlider::resizeEvent(event);
  updateFeedbackPosition();
}

void OvQFeedbackSlider::showEvent(QShowEvent *event)
{
  OvQSlider::showEvent(event);
  updateFeedbackPosition();
}
