#ifndef OVQMAPPOLYARROWS_H
#define OVQMAPPOLYARROWS_H

#include "OvQMapPolyItem.h"

/// The polygon item that draws an arrow at every point, pointing at the robot.
class OvQMapPolyArrows : public OvQMapPolyItem
{
  Q_OBJECT

public:
  /// Follows its subject only while visible on a shown map.
  OvQMapPolyArrows(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs, OvQMap *map,
                   int layer);
  ~OvQMapPolyArrows() override;

  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
};

#endif // OVQMAPPOLYARROWS_H
