#include "OvQMapPolyDots.h"

OvQMapPolyDots::OvQMapPolyDots(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs,
                               OvQMap *map, int layer)
  : OvQMapPolyItem(subject, prefs, map, layer, true)
{
}

OvQMapPolyDots::~OvQMapPolyDots() = default;

OvQMapCoordItem *OvQMapPolyDots::clone(OvQCoordDataSubject *subject)
{
  return cloneAs<OvQMapPolyDots>(subject);
}
