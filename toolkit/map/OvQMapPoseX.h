#ifndef OVQMAPPOSEX_H
#define OVQMAPPOSEX_H

#include "OvQMapPoseSymbol.h"

/// The pose shape "X": the two diagonals in the symbol colour on a square of
/// the item colour, drawn thicker for a large pose without a heading. A pose at
/// most simpleShapePixels() across is a plain square in the accent colour.
class OvQMapPoseX : public OvQMapPoseSymbol
{
  Q_OBJECT

public:
  OvQMapPoseX(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer);
  ~OvQMapPoseX() override;

  /// "X".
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

#endif // OVQMAPPOSEX_H
