/*
 * Pairs a pose with a time stamp; OvPose normalises the heading.
 */
#include "OvPoseWithTime.h"

OvPoseWithTime::OvPoseWithTime(double x, double y, double th,
                               const OvTime &thisTime)
    : OvPose(x, y, th), myTime(thisTime)
{
}

