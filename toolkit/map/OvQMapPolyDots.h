#ifndef OVQMAPPOLYDOTS_H
#define OVQMAPPOLYDOTS_H

#include "OvQMapPolyItem.h"

/// The polygon item that draws a filled circle at every point.
class OvQMapPolyDots : public OvQMapPolyItem
{
  Q_OBJECT

public:
  /// Follows its subject only while visible on a shown map.
  OvQMapPolyDots(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs, OvQMap *map,
                 int layer);
  ~OvQMapPolyDots() override;

  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
};

#endif // OVQMAPPOLYDOTS_H
