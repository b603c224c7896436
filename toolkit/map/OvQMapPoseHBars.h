#ifndef OVQMAPPOSEHBARS_H
#define OVQMAPPOSEHBARS_H

#include "OvQMapPose.h"

#include <QColor>

/// The pose shape "HBars": the lower and the upper third of the square in the
/// item colour on a square of the symbol colour. A pose at most
/// simpleShapePixels() across is a plain square in the accent colour.
class OvQMapPoseHBars : public OvQMapPose
{
  Q_OBJECT

public:
  /// The symbol colour follows the preferences' colour id 2 (white without
  /// preferences).
  OvQMapPoseHBars(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer);
  ~OvQMapPoseHBars() override;

  /// "HBars".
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

#endif // OVQMAPPOSEHBARS_H
