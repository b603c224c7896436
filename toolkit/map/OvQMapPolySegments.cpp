#include "OvQMapPolySegments.h"

OvQMapPolySegments::OvQMapPolySegments(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs,
                                       OvQMap *map, int layer)
  : OvQMapPolyItem(subject, prefs, map, layer, true)
{
}

OvQMapPolySegments::~OvQMapPolySegments() = default;

OvQMapCoordItem *OvQMapPolySegments::clone(OvQCoordDataSubject *subject)
{
  return cloneAs<OvQMapPolySegments>(subject);
}
