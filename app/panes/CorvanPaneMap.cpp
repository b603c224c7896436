#include "CorvanPaneMap.h"

#include "OvQMapView.h"

CorvanPaneMap::CorvanPaneMap(OvQMapView *mapView, QWidget *parent) : QWidget(parent), myMapView(mapView) {}

CorvanPaneMap::~CorvanPaneMap() = default;

OvQMapView *CorvanPaneMap::getMapView()
{
  return myMapView.data();
}
