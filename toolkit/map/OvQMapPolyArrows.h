#ifndef OVQMAPPOLYARROWS_H
#define OVQMAPPOLYARROWS_H

#include "OvQMapPolyItem.h"

#include <QPointer>

class OvQMapRobot;

/// The polygon item ("polyArrows") that draws at every point a filled
/// triangle, arrow size long, whose tip is on the point and which looks
/// toward the robot of its subject (or, without a robot item on the map,
/// toward the middle of the drawing).
class OvQMapPolyArrows : public OvQMapPolyItem
{
  Q_OBJECT

public:
  /// Follows its subject only while visible on a shown map.
  OvQMapPolyArrows(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs, OvQMap *map,
                   int layer);
  ~OvQMapPolyArrows() override;

  /// Nothing unless the subject's data is current.
  void draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
            int detailLevel) override;
  /// The points grown by the arrow size + 50 mm.
  void computeBoundingRect() override;
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
  /// An arrow pointing up, size - 2 high.
  void drawShape(const OvQ::DoublePoint &point, double size, int pixelSize, QPainter *painter,
                 int detailLevel) override;

  /// Millimetres.
  int arrowSize() const;

public slots:
  /// The colour, and the dimension as the arrow size.
  void handlePrefsChanged() override;

protected:
  /// Looked up on the view's map when first drawn; null once destroyed.
  QPointer<OvQMapRobot> myRobotItem;
  int myArrowSize;
};

#endif // OVQMAPPOLYARROWS_H
