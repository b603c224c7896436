/*
 * Shows a rectangle from corner points that are copied out of the data subject into myPoints.
 * updateFromSubject() refreshes the corners, computeBoundingRect() derives the box from them, and
 * both draw calls pass them to drawPolygon(), so the box has to be recomputed once the corners
 * have changed. The brush and pen styles take a separate path, from the preferences through
 * handlePrefsChanged().
 */
#include "OvQMapRect.h"

#include "OvQMapItemUserPrefs.h"
#include "OvQRectData.h"

#include <QBrush>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace
{
/// Room around the corners for the outline's width.
const double BOUNDING_MARGIN = 50.0;
} // namespace

OvQMapRect::OvQMapRect(OvQRectData *rectData, OvQMapItemUserPrefs *prefs, OvQMap *map,
                       int layer, bool observesOnlyWhenVisible) :
    OvQMapCoordItem(rectData, prefs, map, layer, observesOnlyWhenVisible),
    myPoints(4),
    myBrushStyle(Qt::SolidPattern),
    myPenStyle(Qt::SolidLine)
{
  connectSubject();
  // Named with its class because virtual calls stop at the class under construction; a subclass
  // has to run its own version again in its constructor.
  OvQMapRect::handlePrefsChanged();
}

OvQMapRect::~OvQMapRect() = default;

void OvQMapRect::drawPolygon(QPainter *painter, bool isFilled)
{
  painter->setPen(screenPen(color(), 1, static_cast<Qt::PenStyle>(myPenStyle)));
  if (isFilled)
    painter->setBrush(QBrush(color(), static_cast<Qt::BrushStyle>(myBrushStyle)));
  else
    painter->setBrush(Qt::NoBrush);
  painter->drawPolygon(myPoints, Qt::OddEvenFill);
}

void OvQMapRect::draw(OvQMapView *, const OvQ::DoubleRect &, QPainter *painter, int)
{
  drawPolygon(painter, true);
}

void OvQMapRect::drawBackground(OvQMapView *, const OvQ::DoubleRect &, QPainter *painter, int)
{
  drawPolygon(painter, false);
}

void OvQMapRect::computeBoundingRect()
{
  // QPolygon::boundingRect() of no points is empty; take the origin then.
  const QRect box = myPoints.isEmpty() ? QRect(0, 0, 1, 1) : myPoints.boundingRect();
  // Corners from x = 100 to 300 give 50 to 350. The one-pixel box used for no points has left and
  // right both 0 and gives -50 to 50.
  myBoundingRect.left = std::min(box.left(), box.right()) - BOUNDING_MARGIN;
  myBoundingRect.top = std::min(box.top(), box.bottom()) - BOUNDING_MARGIN;
  myBoundingRect.right = std::max(box.left(), box.right()) + BOUNDING_MARGIN;
  myBoundingRect.bottom = std::max(box.top(), box.bottom()) + BOUNDING_MARGIN;
}

OvQMapCoordItem *OvQMapRect::clone(OvQCoordDataSubject *subject)
{
  OvQRectData *rectData = qobject_cast<OvQRectData *>(subject);
  if (rectData == nullptr && this->subject() != nullptr)
    rectData = qobject_cast<OvQRectData *>(this->subject()->clone());
  OvQMapRect *item = new OvQMapRect(rectData, userPrefs(), nullptr, layer(), false);
  copyStateTo(item);
  item->connectSubject();
  return item;
}

void OvQMapRect::drawShape(const OvQ::DoublePoint &point, double size, int, QPainter *painter,
                           int)
{
  painter->setPen(screenPen(color(), 1, static_cast<Qt::PenStyle>(myPenStyle)));
  painter->setBrush(QBrush(color(), static_cast<Qt::BrushStyle>(myBrushStyle)));
  const OvQ::DoubleRect square = OvQ::squareAround(point, size);
  painter->drawRect(OvQ::toRect(square));
}

void OvQMapRect::handlePrefsChanged()
{
  OvQMapCoordItem::handlePrefsChanged();
  OvQMapItemUserPrefs *prefs = userPrefs();
  // Without preferences the styles keep their last values, at first the solid ones from the
  // constructor.
  if (prefs != nullptr)
  {
    myBrushStyle = prefs->getBrushStyle();
    myPenStyle = prefs->getPenStyle();
  }
}

void OvQMapRect::updateFromSubject()
{
  OvQCoordDataSubject *data = subject();
  // Without a subject the old corners stay; a new item starts with four at (0, 0).
  if (data != nullptr)
    data->getPoints(myPoints);
}

QString OvQMapRect::shapeId()
{
  return QStringLiteral("Plain");
}
