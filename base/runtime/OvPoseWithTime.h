#ifndef OVPOSEWITHTIME_H
#define OVPOSEWITHTIME_H

#include "OvPose.h"
#include "OvTime.h"

/// A pose together with the time it was taken.
class OvPoseWithTime : public OvPose
{
public:
  OvPoseWithTime(double x = 0, double y = 0, double th = 0,
                 const OvTime &thisTime = OvTime());
  OvPoseWithTime(const OvPoseWithTime &) = default;
  OvPoseWithTime &operator=(const OvPoseWithTime &) = default;
  ~OvPoseWithTime() override = default;

  OvTime getTimeStamp() const { return myTime; }

protected:
  OvTime myTime;
};

#endif // OVPOSEWITHTIME_H
