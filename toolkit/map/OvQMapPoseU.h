#ifndef OVQMAPPOSEU_H
#define OVQMAPPOSEU_H

#include "OvQMapPoseSymbol.h"

/// The pose shape "U": both sides and the bottom of a U in the item colour on a
/// square of the symbol colour. A pose at most simpleShapePixels() across is a
/// plain square in the accent colour.
class OvQMapPoseU : public OvQMapPoseSymbol
{
  Q_OBJECT

public:
  OvQMapPoseU(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer);
  ~OvQMapPoseU() override;

  /// "U".
  QString shapeId() override;
  /// A new item of this class for the subject (a copy of this item's subject
  /// when null); a subject that is not pose data gives an item without one.
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
protected:
  void drawSymbol(const OvQMapPoseShapeDraw::Square &square, double size, int pixelSize,
                  QPainter *painter) override;
};

#endif // OVQMAPPOSEU_H
