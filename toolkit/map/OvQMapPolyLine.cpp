#include "OvQMapPolyLine.h"

OvQMapPolyLine::OvQMapPolyLine(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs,
                               OvQMap *map, int layer)
  : OvQMapPolyItem(subject, prefs, map, layer, true)
{
}

OvQMapPolyLine::~OvQMapPolyLine() = default;
