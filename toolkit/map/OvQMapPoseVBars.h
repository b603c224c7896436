#ifndef OVQMAPPOSEVBARS_H
#define OVQMAPPOSEVBARS_H

#include "OvQMapPoseSymbol.h"

/// The pose shape "VBars": the left and the right third of the square in the
/// item colour on a square of the symbol colour. A pose at most
/// simpleShapePixels() across is a plain square in the accent colour.
class OvQMapPoseVBars : public OvQMapPoseSymbol
{
  Q_OBJECT

public:
  OvQMapPoseVBars(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer);
  ~OvQMapPoseVBars() override;

  /// "VBars".
  QString shapeId() override;
  /// A new item of this class for the subject (a copy of this item's subject
  /// when null); a subject that is not pose data gives an item without one.
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
protected:
  void drawSymbol(const OvQMapPoseShapeDraw::Square &square, double size, int pixelSize,
                  QPainter *painter) override;
};

#endif // OVQMAPPOSEVBARS_H
