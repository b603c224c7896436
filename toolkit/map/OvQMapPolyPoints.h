#ifndef OVQMAPPOLYPOINTS_H
#define OVQMAPPOLYPOINTS_H

#include "OvQMapPolyItem.h"

/// The polygon item ("polyPoints") that draws one screen point at every
/// point.
class OvQMapPolyPoints : public OvQMapPolyItem
{
  Q_OBJECT

public:
  /// Follows its subject only while visible on a shown map.
  OvQMapPolyPoints(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs, OvQMap *map,
                   int layer);
  ~OvQMapPolyPoints() override;

  /// Nothing unless the subject's data is current.
  void draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
            int detailLevel) override;
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
  /// A sparse checker of points inside the square of the size.
  void drawShape(const OvQ::DoublePoint &point, double size, int pixelSize, QPainter *painter,
                 int detailLevel) override;
};

#endif // OVQMAPPOLYPOINTS_H
