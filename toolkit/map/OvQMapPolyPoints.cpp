/*
 * Paints each point of the subject as a single dot in the item's colour. The colour is the only
 * setting, so the inherited preference handling and bounding rectangle serve unchanged.
 * drawShape() fills a square with a fixed pattern as a sample.
 */
#include "OvQMapPolyPoints.h"

#include <QPainter>
#include <QPen>
#include <QPoint>

OvQMapPolyPoints::OvQMapPolyPoints(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs,
                                   OvQMap *map, int layer)
  : OvQMapPolyItem(subject, prefs, map, layer, true)
{
  connectSubject();
  OvQMapCoordItem::handlePrefsChanged();
}

OvQMapPolyPoints::~OvQMapPolyPoints() = default;

void OvQMapPolyPoints::draw(OvQMapView *, const OvQ::DoubleRect &, QPainter *painter, int)
{
  if (!isSubjectCurrent())
    return;
  painter->setPen(linePen(0));
  painter->drawPoints(myPoints);
}

OvQMapCoordItem *OvQMapPolyPoints::clone(OvQCoordDataSubject *subject)
{
  return cloneAs<OvQMapPolyPoints>(subject);
}

void OvQMapPolyPoints::drawShape(const OvQ::DoublePoint &point, double size, int,
                                 QPainter *painter, int)
{
  painter->setPen(linePen(0));
  const double left = point.x - size * 0.5;
  // Rows are counted down from the edge with the largest y. Size 8 visits columns 1, 3 and 5:
  // column 3 gets rows 2, 4 and 6, the others rows 1, 3 and 5.
  const double top = point.y + size * 0.5;
  // A sparse checker: on every third column the even rows, elsewhere the
  // odd ones, of every other column.
  for (int i = 1; i < size - 1; i += 2)
    for (int j = 1; j < size - 1; ++j)
    {
      const bool isThirdColumn = (i % 3 == 0);
      if ((isThirdColumn && j % 2 == 0) || (!isThirdColumn && j % 2 == 1))
        painter->drawPoint(static_cast<int>(left + i), static_cast<int>(top - j));
    }
}
