#ifndef OVQMAPPOSET_H
#define OVQMAPPOSET_H

#include "OvQMapPoseSymbol.h"

/// The pose shape "T": the top bar and the stem of a T in the item colour on a
/// square of the symbol colour. A pose at most simpleShapePixels() across is a
/// plain square in the accent colour.
class OvQMapPoseT : public OvQMapPoseSymbol
{
  Q_OBJECT

public:
  OvQMapPoseT(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer);
  ~OvQMapPoseT() override;

  /// "T".
  QString shapeId() override;
  /// A new item of this class for the subject (a copy of this item's subject
  /// when null); a subject that is not pose data gives an item without one.
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
protected:
  void drawSymbol(const OvQMapPoseShapeDraw::Square &square, double size, int pixelSize,
                  QPainter *painter) override;
};

#endif // OVQMAPPOSET_H
