#ifndef OVQMAPPOLYDOTS_H
#define OVQMAPPOLYDOTS_H

#include "OvQMapPolyItem.h"

/// The polygon item ("polyDots") that draws a filled circle of the dot
/// diameter at every point.
class OvQMapPolyDots : public OvQMapPolyItem
{
  Q_OBJECT

public:
  /// Follows its subject only while visible on a shown map.
  OvQMapPolyDots(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs, OvQMap *map,
                 int layer);
  ~OvQMapPolyDots() override;

  /// Nothing unless the subject's data is current.
  void draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
            int detailLevel) override;
  /// The points grown by the dot diameter + 50 mm.
  void computeBoundingRect() override;
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
  /// A row of small dots across the size.
  void drawShape(const OvQ::DoublePoint &point, double size, int pixelSize, QPainter *painter,
                 int detailLevel) override;

  /// Millimetres.
  int dotDiameter() const;

public slots:
  /// The colour, and the dimension as the dot diameter.
  void handlePrefsChanged() override;

protected:
  int myDotDiameter;
};

#endif // OVQMAPPOLYDOTS_H
