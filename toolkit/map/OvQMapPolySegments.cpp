/*
 * Paints the points pairwise as separate lines. The pen width comes from the preferences through
 * handlePrefsChanged() and feeds draw(), drawShape() and the bounding margin. The points
 * themselves are copied and kept by the base item.
 */
#include "OvQMapPolySegments.h"

#include "OvQMapItemUserPrefs.h"

#include <QLine>
#include <QPainter>
#include <QPen>

namespace
{
const int SEGMENTS_PEN_WIDTH = 2;
/// Room around the segments besides the square of their width, in
/// millimetres.
const double SEGMENTS_BOUNDING_MARGIN = 50.0;
} // namespace

OvQMapPolySegments::OvQMapPolySegments(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs,
                                       OvQMap *map, int layer)
  : OvQMapPolyItem(subject, prefs, map, layer, true), myPenWidth(SEGMENTS_PEN_WIDTH)
{
  connectSubject();
  // Run here because the base constructor knows nothing of the pen width.
  OvQMapPolySegments::handlePrefsChanged();
}

OvQMapPolySegments::~OvQMapPolySegments() = default;

void OvQMapPolySegments::draw(OvQMapView *, const OvQ::DoubleRect &, QPainter *painter, int)
{
  if (!isSubjectCurrent())
    return;
  painter->setPen(linePen(myPenWidth));
  // Pairs (0, 1), (2, 3), ...; an odd last point draws nothing.
  const int count = static_cast<int>(myPoints.size());
  // Testing i + 1 keeps the second index in range: 5 points give the pairs (0, 1) and (2, 3), and
  // point 4 is left over.
  for (int i = 0; i + 1 < count; i += 2)
    painter->drawLine(QLine(myPoints.at(i), myPoints.at(i + 1)));
}

void OvQMapPolySegments::computeBoundingRect()
{
  // Width 2 gives a margin of 54. The cast makes the product a double, so a large width cannot
  // overflow an int.
  computeBoundingRectWithMargin(static_cast<double>(myPenWidth) * myPenWidth + SEGMENTS_BOUNDING_MARGIN);
}

OvQMapCoordItem *OvQMapPolySegments::clone(OvQCoordDataSubject *subject)
{
  return cloneAs<OvQMapPolySegments>(subject);
}

void OvQMapPolySegments::drawShape(const OvQ::DoublePoint &point, double size, int,
                                   QPainter *painter, int)
{
  // A wide pen is cut to two less than the sample's size: width 10 at size 6 is drawn 4 wide.
  int width = myPenWidth;
  if (width > size - 2)
    width = static_cast<int>(size - 2);
  painter->setPen(linePen(width));
  const int half = static_cast<int>(size * 0.5);
  painter->drawLine(QLine(static_cast<int>(point.x - half), static_cast<int>(point.y),
                          static_cast<int>(point.x + half), static_cast<int>(point.y)));
}

int OvQMapPolySegments::penWidth() const
{
  return myPenWidth;
}

void OvQMapPolySegments::handlePrefsChanged()
{
  OvQMapCoordItem::handlePrefsChanged();
  OvQMapItemUserPrefs *prefs = userPrefs();
  // Without preferences the present width stays.
  if (prefs != nullptr)
    myPenWidth = prefs->getDimension();
}
