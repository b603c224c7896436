#ifndef OVQMAPPOSEU_H
#define OVQMAPPOSEU_H

#include "OvQMapPose.h"

#include <QColor>

/// The pose shape "U": both sides and the bottom of a U in the item colour on a
/// square of the symbol colour. A pose at most simpleShapePixels() across is a
/// plain square in the accent colour.
class OvQMapPoseU : public OvQMapPose
{
  Q_OBJECT

public:
  /// The symbol colour follows the preferences' colour id 2 (white without
  /// preferences).
  OvQMapPoseU(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer);
  ~OvQMapPoseU() override;

  /// "U".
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

#endif // OVQMAPPOSEU_H
