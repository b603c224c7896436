/*
 * Holds what the point-drawing items share: a copy of the subject's points, the rectangle around
 * them, the pen and the lookup of the robot's item. updateFromSubject() refills myPoints, from
 * which computeBoundingRectWithMargin() derives the rectangle.
 */
#include "OvQMapPolyItem.h"

#include "OvQCoordDataSubject.h"
#include "OvQMap.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapRobot.h"
#include "OvQMapView.h"

namespace
{
/// Room around the points, in millimetres.
const double BOUNDING_MARGIN = 50.0;
} // namespace

OvQMapPolyItem::OvQMapPolyItem(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs,
                               OvQMap *map, int layer, bool observesOnlyWhenVisible)
  : OvQMapCoordItem(subject, prefs, map, layer, observesOnlyWhenVisible)
{
  connectSubject();
  // The derived part does not exist yet at this point, so a kind with a setting of its own runs
  // its own handler in its constructor.
  OvQMapCoordItem::handlePrefsChanged();
}

OvQMapPolyItem::~OvQMapPolyItem() = default;

void OvQMapPolyItem::computeBoundingRect()
{
  computeBoundingRectWithMargin(BOUNDING_MARGIN);
}

void OvQMapPolyItem::computeBoundingRectWithMargin(double margin)
{
  // The box of an empty polygon runs from 0 to -1; grown by a margin it would claim an area around
  // the origin.
  if (myPoints.isEmpty())
  {
    myBoundingRect = OvQ::DoubleRect();
    return;
  }
  // Points (0, 0) and (100, 200) with margin 50 give left -50, top -50, right 150 and bottom 250.
  const QRect box = myPoints.boundingRect();
  myBoundingRect.left = static_cast<double>(box.left()) - margin;
  myBoundingRect.top = static_cast<double>(box.top()) - margin;
  myBoundingRect.right = static_cast<double>(box.right()) + margin;
  myBoundingRect.bottom = static_cast<double>(box.bottom()) + margin;
}

bool OvQMapPolyItem::isSubjectCurrent()
{
  OvQCoordDataSubject *data = subject();
  return data != nullptr && data->isDataCurrent();
}

void OvQMapPolyItem::updateFromSubject()
{
  OvQCoordDataSubject *data = subject();
  // Without a subject the last copied points stay.
  if (data != nullptr)
    data->getPoints(myPoints);
}

const QPolygon &OvQMapPolyItem::points() const
{
  return myPoints;
}

QPen OvQMapPolyItem::linePen(int width)
{
  QPen pen(color(), width, Qt::SolidLine);
  pen.setCosmetic(true);
  return pen;
}

OvQMapRobot *OvQMapPolyItem::findRobotItem(OvQMapView *view)
{
  OvQCoordDataSubject *data = subject();
  // Robot id 0 counts as no robot.
  if (data == nullptr || data->robotId() == 0 || view == nullptr)
    return nullptr;
  OvQMap *map = view->map();
  if (map == nullptr || map->mapData() == nullptr)
    return nullptr;
  return map->findRobotItem(data->robotId());
}
