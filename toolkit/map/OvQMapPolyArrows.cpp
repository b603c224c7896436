#include "OvQMapPolyArrows.h"

OvQMapPolyArrows::OvQMapPolyArrows(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs,
                                   OvQMap *map, int layer)
  : OvQMapPolyItem(subject, prefs, map, layer, true)
{
}

OvQMapPolyArrows::~OvQMapPolyArrows() = default;

OvQMapCoordItem *OvQMapPolyArrows::clone(OvQCoordDataSubject *subject)
{
  return cloneAs<OvQMapPolyArrows>(subject);
}
