#ifndef OVQMAPPOSETRIANGLE_H
#define OVQMAPPOSETRIANGLE_H

#include "OvQMapPoseSymbol.h"

/// The pose shape "Triangle": a triangle with its apex at the middle of the
/// upper edge in the item colour on a square of the symbol colour. A pose at
/// most simpleShapePixels() across is a plain square in the accent colour.
class OvQMapPoseTriangle : public OvQMapPoseSymbol
{
  Q_OBJECT

public:
  OvQMapPoseTriangle(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer);
  ~OvQMapPoseTriangle() override;

  /// "Triangle".
  QString shapeId() override;
  /// A new item of this class for the subject (a copy of this item's subject
  /// when null); a subject that is not pose data gives an item without one.
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
protected:
  void drawSymbol(const OvQMapPoseShapeDraw::Square &square, double size, int pixelSize,
                  QPainter *painter) override;
};

#endif // OVQMAPPOSETRIANGLE_H
