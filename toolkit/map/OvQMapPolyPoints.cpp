#include "OvQMapPolyPoints.h"

OvQMapPolyPoints::OvQMapPolyPoints(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs,
                                   OvQMap *map, int layer)
  : OvQMapPolyItem(subject, prefs, map, layer, true)
{
}

OvQMapPolyPoints::~OvQMapPolyPoints() = default;

OvQMapCoordItem *OvQMapPolyPoints::clone(OvQCoordDataSubject *subject)
{
  return cloneAs<OvQMapPolyPoints>(subject);
}
