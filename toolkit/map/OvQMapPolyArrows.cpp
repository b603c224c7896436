/*
 * Draws a filled triangle at each point of a subject, with its tip on the point and its base on
 * the side away from a common target. The target is the robot item's position, or the middle of
 * the bounding rectangle when no robot item is found. The arrow size from the preferences sets
 * both the triangle's length and the margin of the bounding rectangle.
 */
#include "OvQMapPolyArrows.h"

#include "OvQCoordDataSubject.h"
#include "OvQMap.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapRobot.h"
#include "OvQMapView.h"

#include <QPainter>
#include <QPoint>
#include <QPolygon>

#include <cmath>

namespace
{
// Stays in use when the item has no preferences.
const int DEFAULT_ARROW_SIZE = 10;
/// Room around the arrows besides their size, in millimetres.
const double ARROWS_BOUNDING_MARGIN = 50.0;
} // namespace

OvQMapPolyArrows::OvQMapPolyArrows(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs,
                                   OvQMap *map, int layer)
  : OvQMapPolyItem(subject, prefs, map, layer, true), myArrowSize(DEFAULT_ARROW_SIZE)
{
  connectSubject();
  OvQMapPolyArrows::handlePrefsChanged();
}

OvQMapPolyArrows::~OvQMapPolyArrows() = default;

void OvQMapPolyArrows::draw(OvQMapView *view, const OvQ::DoubleRect &, QPainter *painter, int)
{
  if (!isSubjectCurrent())
    return;
  // The pointer clears itself when the robot item is destroyed, so the next draw searches again.
  // While none is found, the search is repeated on every draw.
  if (myRobotItem.isNull())
    myRobotItem = findRobotItem(view);

  OvQ::DoublePoint target;
  if (!myRobotItem.isNull())
    target = myRobotItem->position();
  else
  {
    target.x = myBoundingRect.left + (myBoundingRect.right - myBoundingRect.left + 1) * 0.5;
    target.y = myBoundingRect.top + (myBoundingRect.bottom - myBoundingRect.top + 1) * 0.5;
  }

  painter->setPen(Qt::NoPen);
  painter->setBrush(QBrush(color(), Qt::SolidPattern));
  const double size = myArrowSize;
  QPolygon triangle(3);
  for (const QPoint &point : myPoints)
  {
    const double dx = point.x() - target.x;
    const double dy = point.y() - target.y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    // A point on the target has no direction: its arrow is drawn as if the
    // target lay just below it.
    double baseFactor = 1.0;
    // The base centre lies on the ray from the target through the point, one arrow size beyond the
    // point. With target (0, 0), point (30, 40) and size 10 the distance is 50 and the factor 1.2,
    // so the base centre is (36, 48).
    if (distance > 0)
      baseFactor = size / distance + 1;
    // Reached only with a negative size larger than the distance; the base centre then falls on
    // the target.
    if (baseFactor < 0)
      baseFactor = 0;
    OvQ::DoublePoint base;
    if (distance > 0)
    {
      base.x = baseFactor * point.x() + (1 - baseFactor) * target.x;
      base.y = baseFactor * point.y() + (1 - baseFactor) * target.y;
    }
    else
    {
      base.x = point.x();
      base.y = point.y() + size;
    }
    // A quarter of the tip-to-base vector, turned by a right angle, so the base is half as wide as
    // the arrow is long. In the example above the offsets are 2 and -1.5, giving corners (34,
    // 49.5) and (38, 46.5) before truncation.
    const double offsetX = (base.y - point.y()) * 0.25;
    const double offsetY = (point.x() - base.x) * 0.25;
    triangle.setPoint(0, point);
    triangle.setPoint(1, static_cast<int>(base.x - offsetX), static_cast<int>(base.y - offsetY));
    triangle.setPoint(2, static_cast<int>(base.x + offsetX), static_cast<int>(base.y + offsetY));
    painter->drawPolygon(triangle);
  }
}

void OvQMapPolyArrows::computeBoundingRect()
{
  // The base corners lie slightly farther from the point than the arrow size, about 10.3 for size
  // 10, which the fixed extra margin covers.
  computeBoundingRectWithMargin(myArrowSize + ARROWS_BOUNDING_MARGIN);
}

OvQMapCoordItem *OvQMapPolyArrows::clone(OvQCoordDataSubject *subject)
{
  return cloneAs<OvQMapPolyArrows>(subject);
}

void OvQMapPolyArrows::drawShape(const OvQ::DoublePoint &point, double size, int,
                                 QPainter *painter, int)
{
  painter->setPen(Qt::NoPen);
  painter->setBrush(QBrush(color(), Qt::SolidPattern));
  // For size 12 at (0, 0) the height is 10: the tip is at (0, 5) and the base corners, after
  // truncation, at (-2, -5) and (2, -5).
  const double height = size - 2;
  QPolygon triangle(3);
  triangle.setPoint(0, static_cast<int>(point.x), static_cast<int>(point.y + height * 0.5));
  triangle.setPoint(1, static_cast<int>(point.x - height * 0.25),
                    static_cast<int>(point.y - height * 0.5));
  triangle.setPoint(2, static_cast<int>(point.x + height * 0.25),
                    static_cast<int>(point.y - height * 0.5));
  painter->drawPolygon(triangle);
}

int OvQMapPolyArrows::arrowSize() const
{
  return myArrowSize;
}

void OvQMapPolyArrows::handlePrefsChanged()
{
  OvQMapCoordItem::handlePrefsChanged();
  OvQMapItemUserPrefs *prefs = userPrefs();
  if (prefs != nullptr)
    myArrowSize = prefs->getDimension();
}
