#ifndef CORVANMAPVIEWITEMS_H
#define CORVANMAPVIEWITEMS_H

#include <QPoint>

class OvQMapCoordItem;
class OvQMapView;

/// What the map mouse handlers look for under the pointer: the coordinate
/// item the view finds within 2 pixels of a point (selectable items only),
/// and whether it shows a goal or a robot.
class CorvanMapViewItems
{
public:
  /// The coordinate item under the point; null when there is none or the
  /// item found is of another kind.
  static OvQMapCoordItem *itemAt(OvQMapView *mapView, QPoint position);
  /// The item under the point when its subject is a goal: of type "Goal", or
  /// of a type registered in the view's map data with "Goal" as its parent.
  static OvQMapCoordItem *goalAt(OvQMapView *mapView, QPoint position);
  /// The item under the point when its subject is a robot ("robotData").
  static OvQMapCoordItem *robotAt(OvQMapView *mapView, QPoint position);

  /// Whether the item's subject is a goal, as goalAt() decides.
  static bool isGoalItem(OvQMapView *mapView, OvQMapCoordItem *item);
};

#endif // CORVANMAPVIEWITEMS_H
