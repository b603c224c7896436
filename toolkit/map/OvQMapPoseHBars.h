#ifndef OVQMAPPOSEHBARS_H
#define OVQMAPPOSEHBARS_H

#include "OvQMapPoseSymbol.h"

/// The pose shape "HBars": the lower and the upper third of the square in the
/// item colour on a square of the symbol colour. A pose at most
/// simpleShapePixels() across is a plain square in the accent colour.
class OvQMapPoseHBars : public OvQMapPoseSymbol
{
  Q_OBJECT

public:
  OvQMapPoseHBars(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer);
  ~OvQMapPoseHBars() override;

  /// "HBars".
  QString shapeId() override;
  /// A new item of this class for the subject (a copy of this item's subject
  /// when null); a subject that is not pose data gives an item without one.
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
protected:
  void drawSymbol(const OvQMapPoseShapeDraw::Square &square, double size, int pixelSize,
                  QPainter *painter) override;
};

#endif // OVQMAPPOSEHBARS_H
