#ifndef OVQMAPPOSESYMBOL_H
#define OVQMAPPOSESYMBOL_H

#include "OvQMapPose.h"
#include "OvQMapPoseShapeDraw.h"

#include <QColor>

/// The base of the pose shapes: a symbol drawn on the square of the pose, in
/// the symbol colour (the preferences' colour id 2, white without
/// preferences) and the item colour. A pose at most simpleShapePixels()
/// across is its square alone.
class OvQMapPoseSymbol : public OvQMapPose
{
  Q_OBJECT

public:
  ~OvQMapPoseSymbol() override;

  /// The square, then, for a pose above simpleShapePixels(), the symbol.
  void drawShape(const OvQ::DoublePoint &point, double size, int pixelSize, QPainter *painter,
                 int detailLevel) final;

public slots:
  void handlePrefsChanged() override;

protected:
  /// With isSquareInItemColor the square of a full-size pose takes the item
  /// colour and a small one the symbol colour; without, the other way round.
  OvQMapPoseSymbol(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer,
                   bool isSquareInItemColor);

  /// Draws the symbol on the square of a pose above simpleShapePixels().
  virtual void drawSymbol(const OvQMapPoseShapeDraw::Square &square, double size, int pixelSize,
                          QPainter *painter) = 0;

  QColor mySymbolColor;
  const bool myIsSquareInItemColor;
};

#endif // OVQMAPPOSESYMBOL_H
