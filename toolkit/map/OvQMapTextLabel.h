#ifndef OVQMAPTEXTLABEL_H
#define OVQMAPTEXTLABEL_H

#include "OvQMapPose.h"

/// A pose item that draws nothing but its label next to its point: no symbol
/// and no heading line. Its size stays 1 and its minimum label pixels 0
/// whatever the preferences say, so the label is drawn at every zoom; with a
/// fixed font its bounding rectangle is therefore unbounded.
class OvQMapTextLabel : public OvQMapPose
{
  Q_OBJECT

public:
  OvQMapTextLabel(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer);
  ~OvQMapTextLabel() override;

  /// "Label".
  QString shapeId() override;
  /// Only the label; nothing while the subject's data is not current.
  void draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
            int detailLevel) override;
  /// A new label for the subject (a copy of this label's subject when null);
  /// a subject that is not pose data gives a label without one.
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;

public slots:
  /// The pose's, then size 1 and minimum label pixels 0 again.
  void handlePrefsChanged() override;
};

#endif // OVQMAPTEXTLABEL_H
