#ifndef OVQMAPPOLYPOINTS_H
#define OVQMAPPOLYPOINTS_H

#include "OvQMapPolyItem.h"

/// The polygon item that draws one screen point at every point.
class OvQMapPolyPoints : public OvQMapPolyItem
{
  Q_OBJECT

public:
  /// Follows its subject only while visible on a shown map.
  OvQMapPolyPoints(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs, OvQMap *map,
                   int layer);
  ~OvQMapPolyPoints() override;

  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
};

#endif // OVQMAPPOLYPOINTS_H
