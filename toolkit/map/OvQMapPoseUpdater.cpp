/*
 * Writes a press and a drag into the edited item's pose data. setPosition() stores the truncated
 * point and resets the heading; setHeadingTo() then measures from that stored position, not from
 * the exact point of the press. Both leave the heading flag alone when the mode is HEADING_ALWAYS,
 * and both look the pose data up anew through editedItem().
 */
#include "OvQMapPoseUpdater.h"

#include "OvQAssert.h"
#include "OvQMapPose.h"
#include "OvQPoseData.h"

#include "OvMath.h"

namespace
{
/// Radians in one degree, as the headings of the map have always used it.
const double RADIANS_PER_DEGREE = 0.017453292519444445;
} // namespace

OvQMapPoseUpdater::OvQMapPoseUpdater() = default;

OvQMapPoseUpdater::~OvQMapPoseUpdater() = default;

void OvQMapPoseUpdater::setPosition(double x, double y)
{
  OvQPoseData *pose = poseData();
  if (!OVQ_ASSERT(pose != NULL))
    return;
  pose->setPosition(OvMath::truncateToInt(x), OvMath::truncateToInt(y));
  pose->setTh(0);
  if (pose->headingMode() != OvQPoseData::HEADING_ALWAYS)
    pose->setHasHeading(false);
  // An item waiting for its data starts drawing it.
  pose->setInitialized(true);
}

void OvQMapPoseUpdater::setHeadingTo(double x, double y, double zoom)
{
  OvQPoseData *pose = poseData();
  if (!OVQ_ASSERT(pose != NULL))
    return;
  const double dx = x - pose->x();
  const double dy = y - pose->y();
  const double distance = std::sqrt(dx * dx + dy * dy);
  double heading = 0;
  bool hasHeading = false;
  // Dividing by the zoom turns pixels into map units: a threshold of 10 at zoom 2 is a distance of
  // 5.
  if (distance > myHeadingThreshold / zoom)
  {
    if (dx != 0)
    {
      // atan() yields only -90 to 90, so a point to the left needs another half turn: dx = -1 and
      // dy = 1 give -45 + 180 = 135.
      heading = std::atan(dy / dx) / RADIANS_PER_DEGREE;
      if (dx < 0)
        heading += 180;
    }
    else if (dy > 0)
      heading = 90;
    else if (dy < 0)
      heading = 270;
    hasHeading = true;
  }
  pose->setTh(heading);
  if (pose->headingMode() != OvQPoseData::HEADING_ALWAYS)
    pose->setHasHeading(hasHeading);
}

OvQMapPose *OvQMapPoseUpdater::mapPose()
{
  return qobject_cast<OvQMapPose *>(editedItem());
}

OvQPoseData *OvQMapPoseUpdater::poseData()
{
  OvQMapPose *pose = mapPose();
  return pose != nullptr ? pose->poseData() : nullptr;
}
