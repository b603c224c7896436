#include "OvQMapPolyLine.h"

OvQMapPolyLine::OvQMapPolyLine(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs,
                               OvQMap *map, int layer)
  : OvQMapPolyItem(subject, prefs, map, layer, true)
{
}

OvQMapPolyLine::~OvQMapPolyLine() = default;

OvQMapCoordItem *OvQMapPolyLine::clone(OvQCoordDataSubject *subject)
{
  return cloneAs<OvQMapPolyLine>(subject);
}
