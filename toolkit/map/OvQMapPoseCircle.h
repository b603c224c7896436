#ifndef OVQMAPPOSECIRCLE_H
#define OVQMAPPOSECIRCLE_H

#include "OvQMapPoseSymbol.h"

/// The pose shape "Circle": a ring with a disc half as wide in the symbol
/// colour on a square of the item colour. A pose at most simpleShapePixels()
/// across is a plain square in the accent colour.
class OvQMapPoseCircle : public OvQMapPoseSymbol
{
  Q_OBJECT

public:
  OvQMapPoseCircle(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer);
  ~OvQMapPoseCircle() override;

  /// "Circle".
  QString shapeId() override;
  /// A new item of this class for the subject (a copy of this item's subject
  /// when null); a subject that is not pose data gives an item without one.
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
  /// 5.
  int simpleShapePixels() override;

  /// Above this many pixels the X of a pose without a heading is drawn 2
  /// wide; 12.
  virtual int thickLinePixels();

protected:
  void drawSymbol(const OvQMapPoseShapeDraw::Square &square, double size, int pixelSize,
                  QPainter *painter) override;
};

#endif // OVQMAPPOSECIRCLE_H
