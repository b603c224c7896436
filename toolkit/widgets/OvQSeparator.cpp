/*
 * Draws one line in a widget whose size policy follows its orientation. The constructor sets up a
 * horizontal line; setOrientation() swaps policy and size, and paintEvent() reads the stored
 * orientation and offset at each repaint.
 */
#include "OvQSeparator.h"

#include <QPainter>
#include <QPaintEvent>
#include <QPalette>

// The offset centres the line: a thickness of 3 gives 3 / 2 = 1, the middle of the pixel rows 0 to
// 2.
OvQSeparator::OvQSeparator(QWidget *parent, const char *name, Qt::WindowFlags flags, int thickness)
  : QWidget(parent, flags),
    myOrientation(Qt::Horizontal),
    myOffset(thickness / 2)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  // Both minimums hold the thickness, since setOrientation() and getSeparatorSize() read the width
  // for a vertical line and the height for a horizontal one.
  setMinimumWidth(thickness);
  setMinimumHeight(thickness);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  resize(width(), thickness);

  QPalette pal = palette();
  pal.setColor(QPalette::All, QPalette::WindowText, QColor(160, 160, 164));
  setPalette(pal);
}

OvQSeparator::~OvQSeparator() = default;

void OvQSeparator::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  if (myOrientation == Qt::Vertical)
    painter.drawLine(myOffset, 0, myOffset, height());
  else
    painter.drawLine(0, myOffset, width(), myOffset);
}

Qt::Orientation OvQSeparator::orientation() const
{
  return myOrientation;
}

QSize OvQSeparator::getSeparatorSize() const
{
  const QWidget *parent = parentWidget();
  if (parent == nullptr)
    return QWidget::sizeHint();
  if (myOrientation == Qt::Vertical)
    return QSize(minimumWidth(), parent->height());
  return QSize(parent->width(), minimumHeight());
}

void OvQSeparator::setParentOrientation(Qt::Orientation parentOrientation)
{
  setOrientation(parentOrientation == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal);
}

void OvQSeparator::setOrientation(Qt::Orientation orientation)
{
  if (orientation == myOrientation)
    return;
  myOrientation = orientation;
  const QWidget *parent = parentWidget();
  if (parent == nullptr)
    return;
  if (orientation == Qt::Vertical)
  {
    // Fixed across the line and expanding along it; with the horizontal policy kept, a layout
    // would stretch the separator sideways.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    resize(minimumWidth(), parent->height());
  }
  else
  {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    resize(parent->width(), minimumHeight());
  }
  updateGeometry();
}
