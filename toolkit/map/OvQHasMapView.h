#ifndef OVQHASMAPVIEW_H
#define OVQHASMAPVIEW_H

class OvQMapView;

/// Implemented by the objects bound to one map view (windows, panes, action
/// sets, tool bars), so that a widget that explains or drives "the map in
/// front" can find the view of the window that became active.
class OvQHasMapView
{
public:
  virtual ~OvQHasMapView() = default;
  /// The view; null when there is none. Not owned by the caller.
  virtual OvQMapView *mapView() = 0;
};

#endif // OVQHASMAPVIEW_H
