#ifndef OVQMAPPOSEUPDATER_H
#define OVQMAPPOSEUPDATER_H

#include "OvQMapCoordItemUpdater.h"

class OvQMapPose;
class OvQPoseData;

/// Edits the pose data of a pose item: a press puts the pose at the point
/// (integer coordinates, no heading), a drag gives it the heading towards
/// the mouse once the mouse is farther than the heading threshold from it.
class OvQMapPoseUpdater : public OvQMapCoordItemUpdater
{
public:
  OvQMapPoseUpdater();
  ~OvQMapPoseUpdater() override;

  /// Each coordinate truncated to an integer (held to the int range, a NaN
  /// as 0); the heading becomes 0, and a
  /// pose whose heading is optional or never loses it. Marks the data
  /// initialized. Without pose data logs "pose != NULL" and does nothing.
  void setPosition(double x, double y) override;
  /// Heading in degrees from -90 up to but excluding 270 when the point lies
  /// farther than the threshold (in pixels at that zoom) from the pose;
  /// otherwise heading 0 and no heading. Without pose data logs
  /// "pose != NULL" and does nothing.
  void setHeadingTo(double x, double y, double zoom) override;

  /// The edited item when it is a pose item, else null.
  virtual OvQMapPose *mapPose();
  /// The pose item's pose data, or null.
  virtual OvQPoseData *poseData();
};

#endif // OVQMAPPOSEUPDATER_H
