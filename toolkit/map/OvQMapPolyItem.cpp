#include "OvQMapPolyItem.h"

#include "OvQCoordDataSubject.h"
#include "OvQMapItemUserPrefs.h"

namespace
{
/// Room around the points, in millimetres.
const int BOUNDING_MARGIN = 50;
} // namespace

OvQMapPolyItem::OvQMapPolyItem(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs,
                               OvQMap *map, int layer, bool observesOnlyWhenVisible)
  : OvQMapCoordItem(subject, prefs, map, layer, observesOnlyWhenVisible)
{
  connectSubject();
  OvQMapCoordItem::handlePrefsChanged();
}

OvQMapPolyItem::~OvQMapPolyItem() = default;

void OvQMapPolyItem::computeBoundingRect()
{
  if (myPoints.isEmpty())
  {
    myBoundingRect = OvQ::DoubleRect();
    return;
  }
  const QRect box = myPoints.boundingRect();
  myBoundingRect.left = static_cast<double>(box.left()) - BOUNDING_MARGIN;
  myBoundingRect.top = static_cast<double>(box.top()) - BOUNDING_MARGIN;
  myBoundingRect.right = static_cast<double>(box.right()) + BOUNDING_MARGIN;
  myBoundingRect.bottom = static_cast<double>(box.bottom()) + BOUNDING_MARGIN;
}

void OvQMapPolyItem::updateFromSubject()
{
  OvQCoordDataSubject *data = subject();
  if (data != nullptr)
    data->getPoints(myPoints);
}

const QPolygon &OvQMapPolyItem::points() const
{
  return myPoints;
}
