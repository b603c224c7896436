/*
 * Paints a subject's points as filled circles whose diameter comes from the preferences. The base
 * item copies the points into myPoints, and draw() puts a circle on each. handlePrefsChanged()
 * sets the diameter, which draw(), drawShape() and the bounding margin then read, so a new
 * diameter affects all three.
 */
#include "OvQMapPolyDots.h"

#include "OvQMapItemUserPrefs.h"

#include <QPainter>
#include <QPoint>
#include <QRect>

#include <algorithm>

namespace
{
const int DEFAULT_DOT_DIAMETER = 10;
/// Room around the dots besides their diameter, in millimetres.
const double DOTS_BOUNDING_MARGIN = 50.0;
} // namespace

OvQMapPolyDots::OvQMapPolyDots(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs,
                               OvQMap *map, int layer)
  : OvQMapPolyItem(subject, prefs, map, layer, true), myDotDiameter(DEFAULT_DOT_DIAMETER)
{
  connectSubject();
  // The base constructor ran only the handler that knows no diameter, so the dimension is read
  // here, once the default is in place.
  OvQMapPolyDots::handlePrefsChanged();
}

OvQMapPolyDots::~OvQMapPolyDots() = default;

void OvQMapPolyDots::draw(OvQMapView *, const OvQ::DoubleRect &, QPainter *painter, int)
{
  if (!isSubjectCurrent())
    return;
  painter->setPen(Qt::NoPen);
  painter->setBrush(QBrush(color(), Qt::SolidPattern));
  // Diameter 10 gives 5.5: a point at x = 100 gets a rectangle that starts at 94, truncated from
  // 94.5, and is 10 wide.
  const double radius = myDotDiameter * 0.5 + 0.5;
  for (const QPoint &point : myPoints)
    painter->drawEllipse(QRect(static_cast<int>(point.x() - radius),
                               static_cast<int>(point.y() - radius), myDotDiameter,
                               myDotDiameter));
}

void OvQMapPolyDots::computeBoundingRect()
{
  computeBoundingRectWithMargin(myDotDiameter + DOTS_BOUNDING_MARGIN);
}

OvQMapCoordItem *OvQMapPolyDots::clone(OvQCoordDataSubject *subject)
{
  return cloneAs<OvQMapPolyDots>(subject);
}

void OvQMapPolyDots::drawShape(const OvQ::DoublePoint &point, double size, int, QPainter *painter,
                               int)
{
  painter->setPen(Qt::NoPen);
  painter->setBrush(QBrush(color(), Qt::SolidPattern));
  // The sample uses a twentieth of the real radius but no less than 2: diameter 10 gives 0.275, so
  // 2 is taken.
  const double radius = std::max(2.0, (myDotDiameter * 0.5 + 0.5) * 0.05);
  const int count = static_cast<int>(size / (2 * radius));
  const int diameter = static_cast<int>(2 * radius);
  for (int i = 0; i < count; ++i)
  {
    const int x = static_cast<int>(point.x - size * 0.5 + radius * (i + 1) + 2 * radius * i);
    const int y = static_cast<int>(point.y);
    painter->drawEllipse(QRect(static_cast<int>(x - radius), static_cast<int>(y - radius), diameter,
                               diameter));
  }
}

int OvQMapPolyDots::dotDiameter() const
{
  return myDotDiameter;
}

void OvQMapPolyDots::handlePrefsChanged()
{
  OvQMapCoordItem::handlePrefsChanged();
  OvQMapItemUserPrefs *prefs = userPrefs();
  // Without preferences the present diameter stays.
  if (prefs != nullptr)
    myDotDiameter = prefs->getDimension();
}
