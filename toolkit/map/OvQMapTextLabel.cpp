#include "OvQMapTextLabel.h"

#include "OvQMapPoseShapeDraw.h"
#include "OvQPoseData.h"

namespace
{
/// The label stands for the point itself.
const int LABEL_SIZE = 1;
} // namespace

OvQMapTextLabel::OvQMapTextLabel(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map,
                                 int layer)
  : OvQMapPose(poseData, prefs, map, layer, false)
{
  // Drawn at every zoom, next to the point; the area follows at once.
  myMinLabelPixels = 0;
  mySize = LABEL_SIZE;
  computeBoundingRect();
}

OvQMapTextLabel::~OvQMapTextLabel() = default;

QString OvQMapTextLabel::shapeId()
{
  return QStringLiteral("Label");
}

void OvQMapTextLabel::draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                           int detailLevel)
{
  OvQCoordDataSubject *data = subject();
  if (data != nullptr && !data->isDataCurrent())
    return;
  drawLabel(view, rect, painter, detailLevel);
}

OvQMapCoordItem *OvQMapTextLabel::clone(OvQCoordDataSubject *subject)
{
  return OvQMapPoseShapeDraw::cloneShape(this, subject);
}

void OvQMapTextLabel::handlePrefsChanged()
{
  OvQMapPose::handlePrefsChanged();
  // The preferences' dimension does not apply to a label.
  if (myMinLabelPixels == 0 && mySize == LABEL_SIZE)
    return;
  myMinLabelPixels = 0;
  mySize = LABEL_SIZE;
  computeBoundingRect();
}
