#ifndef OVQMAPPOLYSEGMENTS_H
#define OVQMAPPOLYSEGMENTS_H

#include "OvQMapPolyItem.h"

/// The polygon item ("polySegments") that draws separate segments between
/// points 0 and 1, 2 and 3, and so on; an odd last point draws nothing.
class OvQMapPolySegments : public OvQMapPolyItem
{
  Q_OBJECT

public:
  /// Follows its subject only while visible on a shown map.
  OvQMapPolySegments(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs, OvQMap *map,
                     int layer);
  ~OvQMapPolySegments() override;

  /// Nothing unless the subject's data is current.
  void draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
            int detailLevel) override;
  /// The points grown by the pen width squared + 50 mm.
  void computeBoundingRect() override;
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
  /// A horizontal line size long centred on the point.
  void drawShape(const OvQ::DoublePoint &point, double size, int pixelSize, QPainter *painter,
                 int detailLevel) override;

  int penWidth() const;

public slots:
  /// The colour, and the dimension as the pen width.
  void handlePrefsChanged() override;

protected:
  int myPenWidth;
};

#endif // OVQMAPPOLYSEGMENTS_H
