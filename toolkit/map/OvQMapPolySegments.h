#ifndef OVQMAPPOLYSEGMENTS_H
#define OVQMAPPOLYSEGMENTS_H

#include "OvQMapPolyItem.h"

/// The polygon item that draws separate segments between points 0 and 1,
/// 2 and 3, and so on.
class OvQMapPolySegments : public OvQMapPolyItem
{
  Q_OBJECT

public:
  /// Follows its subject only while visible on a shown map.
  OvQMapPolySegments(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs, OvQMap *map,
                     int layer);
  ~OvQMapPolySegments() override;

  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
};

#endif // OVQMAPPOLYSEGMENTS_H
