#ifndef OVQMAPPOSETRIANGLE_H
#define OVQMAPPOSETRIANGLE_H

#include "OvQMapPose.h"

#include <QColor>

/// The pose shape "Triangle": a triangle with its apex at the middle of the
/// upper edge in the item colour on a square of the symbol colour. A pose at
/// most simpleShapePixels() across is a plain square in the accent colour.
class OvQMapPoseTriangle : public OvQMapPose
{
  Q_OBJECT

public:
  /// The symbol colour follows the preferences' colour id 2 (white without
  /// preferences).
  OvQMapPoseTriangle(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer);
  ~OvQMapPoseTriangle() override;

  /// "Triangle".
  QString shapeId() override;
  void drawShape(const OvQ::DoublePoint &point, double size, int pixelSize, QPainter *painter,
                 int detailLevel) override;
  /// A new item of this class for the subject (a copy of this item's subject
  /// when null); a subject that is not pose data gives an item without one.
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
public slots:
  void handlePrefsChanged() override;

protected:
  QColor mySymbolColor;
};

#endif // OVQMAPPOSETRIANGLE_H
