#ifndef OVQMAPPOSET_H
#define OVQMAPPOSET_H

#include "OvQMapPose.h"

#include <QColor>

/// The pose shape "T": the top bar and the stem of a T in the item colour on a
/// square of the symbol colour. A pose at most simpleShapePixels() across is a
/// plain square in the accent colour.
class OvQMapPoseT : public OvQMapPose
{
  Q_OBJECT

public:
  /// The symbol colour follows the preferences' colour id 2 (white without
  /// preferences).
  OvQMapPoseT(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer);
  ~OvQMapPoseT() override;

  /// "T".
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

#endif // OVQMAPPOSET_H
