#ifndef OVQMAPPOSESHAPEDRAW_H
#define OVQMAPPOSESHAPEDRAW_H

#include "OvQ.h"
#include "OvQCoordDataSubject.h"
#include "OvQPoseData.h"

#include <QColor>
#include <QPen>
#include <QRect>

class OvQMapCoordItem;
class QPainter;

/// The drawing steps that the pose shapes share. Every shape stands on the
/// square of its size centred on its point, made integer: (x1, y1) to
/// (x2, y2), both corners included, y upward in the painter's units.
namespace OvQMapPoseShapeDraw
{
/// The integer square of side size centred on the point, with its thirds.
struct Square
{
  Square(const OvQ::DoublePoint &center, double size);

  QRect rect;
  int x1;
  int y1;
  int x2;
  int y2;
  /// Width and height, both corners included.
  int w;
  int h;
  /// A third of the width and of the height, in integers.
  int w3;
  int h3;

  /// A rectangle of the width and height whose centre is moved onto the
  /// square's centre (integer division toward zero).
  QRect centeredBar(int width, int height) const;
};

/// The square filled in the colour with the brush style and outlined in the
/// same colour.
void drawSquare(QPainter *painter, const Square &square, const QColor &color, int brushStyle);
/// A solid fill of the rectangle (left, bottom, width, height) without an
/// outline.
void fillBar(QPainter *painter, const QRect &bar, const QColor &color);
/// The square's outline in the colour, without a fill.
void drawSquareOutline(QPainter *painter, const Square &square, const QColor &color);
/// A rectangle to hand to drawRect() or drawEllipse() with a one-pixel pen so
/// that outline and fill cover exactly the rectangle, as Qt 3 drew them.
QRect outlined(const QRect &rect);
/// A solid pen of the width in pixels, whatever the painter's transformation.
QPen pixelPen(const QColor &color, int width);
/// The clone of a shape item: a new item of the shape's class for the
/// subject, or for a copy of the item's own subject when none is given, with
/// the item's preferences and layer and no map; a subject that is not pose
/// data gives an item without one.
template <class Shape>
OvQMapCoordItem *cloneShape(Shape *item, OvQCoordDataSubject *subject)
{
  OvQCoordDataSubject *data = subject;
  if (data == nullptr && item->subject() != nullptr)
    data = item->subject()->clone();
  Shape *copy = new Shape(qobject_cast<OvQPoseData *>(data), item->userPrefs(), nullptr,
                          item->layer());
  item->copyStateTo(copy);
  copy->connectSubject();
  return copy;
}

} // namespace OvQMapPoseShapeDraw

#endif // OVQMAPPOSESHAPEDRAW_H
