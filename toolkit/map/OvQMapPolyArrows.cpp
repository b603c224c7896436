#include "OvQMapPolyArrows.h"

OvQMapPolyArrows::OvQMapPolyArrows(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs,
                                   OvQMap *map, int layer)
  : OvQMapPolyItem(subject, prefs, map, layer, true)
{
}

OvQMapPolyArrows::~OvQMapPolyArrows() = default;
