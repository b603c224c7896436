/*
 * Finds the map item under the pointer and sorts it by the type of its subject. goalAt() and
 * robotAt() both start from itemAt() and give null unless the type fits.
 */
#include "CorvanMapViewItems.h"

#include "OvQCoordDataSubject.h"
#include "OvQMapCoordItem.h"
#include "OvQMapData.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapView.h"

namespace
{
/// Pixels around the pointer in which an item counts as under it.
const int ITEM_TOLERANCE = 2;
const char *const GOAL_TYPE = "Goal";
const char *const ROBOT_TYPE = "robotData";
}

OvQMapCoordItem *CorvanMapViewItems::itemAt(OvQMapView *mapView, QPoint position)
{
  if (mapView == nullptr)
    return nullptr;
  // The cast gives null both for no item and for an item of another class.
  return qobject_cast<OvQMapCoordItem *>(mapView->itemAt(position, ITEM_TOLERANCE, true));
}

bool CorvanMapViewItems::isGoalItem(OvQMapView *mapView, OvQMapCoordItem *item)
{
  if (item == nullptr || item->subject() == nullptr)
    return false;
  const QString type = item->subject()->type();
  if (type == QLatin1String(GOAL_TYPE))
    return true;
  // Without map data the parent type cannot be looked up, so only the exact type counts.
  OvQMapData *mapData = mapView != nullptr ? mapView->mapData() : nullptr;
  return mapData != nullptr && mapData->getPrototypeMgr()->parentType(type) == QLatin1String(GOAL_TYPE);
}

OvQMapCoordItem *CorvanMapViewItems::goalAt(OvQMapView *mapView, QPoint position)
{
  OvQMapCoordItem *item = itemAt(mapView, position);
  // A null item needs no check here, as isGoalItem() answers false for it.
  return isGoalItem(mapView, item) ? item : nullptr;
}

OvQMapCoordItem *CorvanMapViewItems::robotAt(OvQMapView *mapView, QPoint position)
{
  OvQMapCoordItem *item = itemAt(mapView, position);
  if (item == nullptr || item->subject() == nullptr || item->subject()->type() != QLatin1String(ROBOT_TYPE))
    return nullptr;
  return item;
}
