#ifndef OVTRANSFORM_H
#define OVTRANSFORM_H

#include <list>

#include "OvPose.h"
#include "OvPoseWithTime.h"

/// A planar rigid transform: a rotation by th degrees followed by a
/// translation by (x, y).
class OvTransform
{
public:
  /// The identity.
  OvTransform();
  /// The transform that carries pose1 onto pose2.
  OvTransform(const OvPose &pose1, const OvPose &pose2);
  OvTransform(const OvTransform &) = default;
  OvTransform &operator=(const OvTransform &) = default;
  virtual ~OvTransform() = default;

  /// The transform from the local frame of pose into the frame pose is
  /// given in.
  void setTransform(const OvPose &pose);
  /// The transform for which apply(from) yields to.
  void setTransform(const OvPose &from, const OvPose &to);

  OvPose apply(const OvPose &source) const;
  /// As apply for a pose; the result keeps the source's time stamp.
  OvPoseWithTime apply(const OvPoseWithTime &source) const;
  /// Undoes apply.
  OvPose applyInverse(const OvPose &source) const;
  /// Transforms every pointed-to pose in place, front to back.
  void apply(std::list<OvPose *> &poses) const;
  /// As above; each time stamp is kept.
  void apply(std::list<OvPoseWithTime *> &poses) const;

  /// The rotation in degrees, in (-180, 180].
  double getRotation() const { return myTh; }

protected:
  double myX;
  double myY;
  double myTh;
  // cos and sin of -myTh, kept in step with myTh by every setter.
  double myCos;
  double mySin;
};

#endif // OVTRANSFORM_H
