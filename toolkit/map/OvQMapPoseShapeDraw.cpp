/*
 * Turns a point and a size into one integer square and paints the pieces that the shapes are made
 * of. OvQMapPoseSymbol::drawShape() builds the Square, fills it and hands it on to the shape,
 * whose parts line up because they use the same corners. The painting functions leave their pen
 * and brush set on the painter.
 */
#include "OvQMapPoseShapeDraw.h"

#include <QBrush>
#include <QPainter>
#include <QPen>

namespace OvQMapPoseShapeDraw
{
Square::Square(const OvQ::DoublePoint &center, double size)
{
  OvQ::DoubleRect square;
  square.left = center.x - size * 0.5;
  square.top = center.y - size * 0.5;
  square.right = center.x + size * 0.5;
  square.bottom = center.y + size * 0.5;
  rect = OvQ::toRect(square);
  x1 = rect.left();
  y1 = rect.top();
  x2 = rect.right();
  y2 = rect.bottom();
  w = x2 - x1 + 1;
  h = y2 - y1 + 1;
  // The division drops the remainder: w = 20 gives 6, so three thirds can fall up to 2 short of
  // the side.
  w3 = w / 3;
  h3 = h / 3;
}

QRect Square::centeredBar(int width, int height) const
{
  // For x from 0 to 9 and a width of 3 the centre is 4 and the bar covers 3 to 5; for x from -10
  // to -1 the centre is -5 and it covers -6 to -4.
  const int centerX = (x1 + x2) / 2;
  const int centerY = (y1 + y2) / 2;
  return QRect(centerX - (width - 1) / 2, centerY - (height - 1) / 2, width, height);
}

void drawSquare(QPainter *painter, const Square &square, const QColor &color, int brushStyle)
{
  painter->setPen(pixelPen(color, 1));
  painter->setBrush(QBrush(color, static_cast<Qt::BrushStyle>(brushStyle)));
  painter->drawRect(outlined(square.rect));
}

void fillBar(QPainter *painter, const QRect &bar, const QColor &color)
{
  painter->setPen(Qt::NoPen);
  painter->setBrush(QBrush(color, Qt::SolidPattern));
  painter->drawRect(bar);
}

void drawSquareOutline(QPainter *painter, const Square &square, const QColor &color)
{
  painter->setPen(pixelPen(color, 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(outlined(square.rect));
}

QRect outlined(const QRect &rect)
{
  // Qt outlines a rectangle one pen width wider than it is.
  return rect.adjusted(0, 0, -1, -1);
}

QPen pixelPen(const QColor &color, int width)
{
  QPen pen(color, width, Qt::SolidLine);
  // A pen that is not cosmetic would have its width scaled by the painter's transformation.
  pen.setCosmetic(true);
  return pen;
}
} // namespace OvQMapPoseShapeDraw
