/*
 * Ties a time to a pose: the OvPose part and myTime are set and copied together, so a copy keeps
 * its time.
 */
#include "OvPoseWithTime.h"

OvPoseWithTime::OvPoseWithTime(double x, double y, double th,
                               const OvTime &thisTime)
    : OvPose(x, y, th), myTime(thisTime)
{
}

OvPoseWithTime::OvPoseWithTime(const OvPoseWithTime &pose)
    : OvPose(pose), myTime(pose.myTime)
{
}

OvPoseWithTime &OvPoseWithTime::operator=(const OvPoseWithTime &pose)
{
  OvPose::operator=(pose);
  myTime = pose.myTime;
  return *this;
}

OvPoseWithTime::~OvPoseWithTime()
{
}
