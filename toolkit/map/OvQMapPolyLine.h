#ifndef OVQMAPPOLYLINE_H
#define OVQMAPPOLYLINE_H

#include "OvQMapPolyItem.h"

/// The polygon item that draws one connected line through the points in
/// order.
class OvQMapPolyLine : public OvQMapPolyItem
{
  Q_OBJECT

public:
  /// Follows its subject only while visible on a shown map.
  OvQMapPolyLine(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs, OvQMap *map,
                 int layer);
  ~OvQMapPolyLine() override;

  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
};

#endif // OVQMAPPOLYLINE_H
