/*
 * Poses are carried between planar frames by turning them through a stored angle and then adding a
 * stored offset. Both setters work out the angle, its cosine and sine, and the offset once; apply
 * and applyInverse then only read them, for single poses and for lists alike.
 */
#include "OvTransform.h"

#include "OvMath.h"

OvTransform::OvTransform() : myX(0), myY(0), myTh(0), myCos(1), mySin(0)
{
}

OvTransform::OvTransform(const OvPose &pose1, const OvPose &pose2)
{
  setTransform(pose1, pose2);
}

void OvTransform::setTransform(const OvPose &pose)
{
  myTh = pose.getTh();
  myCos = OvMath::cosDeg(-myTh);
  mySin = OvMath::sinDeg(-myTh);
  myX = pose.getX();
  myY = pose.getY();
}

void OvTransform::setTransform(const OvPose &from, const OvPose &to)
{
  myTh = OvMath::angleDifference(to.getTh(), from.getTh());
  myCos = OvMath::cosDeg(-myTh);
  mySin = OvMath::sinDeg(-myTh);
  // The offset is what is left of to after taking away the rotated from. With from (1, 0), to (5,
  // 5) and a turn of 90 degrees, cos is 0 and sin is -1, so x = 5 and y = 5 - 1 = 4.
  myX = to.getX() - (from.getY() * mySin + from.getX() * myCos);
  myY = to.getY() - (from.getY() * myCos - from.getX() * mySin);
}

OvPose OvTransform::apply(const OvPose &source) const
{
  OvPose result;
  result.setX(source.getX() * myCos + source.getY() * mySin + myX);
  result.setY(source.getY() * myCos - source.getX() * mySin + myY);
  result.setTh(OvMath::sumAngles(source.getTh(), myTh));
  return result;
}

OvPoseWithTime OvTransform::apply(const OvPoseWithTime &source) const
{
  OvPoseWithTime result(0, 0, 0, source.getTimeStamp());
  result.setX(source.getX() * myCos + source.getY() * mySin + myX);
  result.setY(source.getY() * myCos - source.getX() * mySin + myY);
  result.setTh(OvMath::sumAngles(source.getTh(), myTh));
  return result;
}

OvPose OvTransform::applyInverse(const OvPose &source) const
{
  // The offset comes off before turning back, the reverse of the order in apply.
  const double dx = source.getX() - myX;
  const double dy = source.getY() - myY;
  OvPose result;
  result.setX(myCos * dx - mySin * dy);
  result.setY(myCos * dy + mySin * dx);
  result.setTh(OvMath::angleDifference(source.getTh(), myTh));
  return result;
}

void OvTransform::apply(std::list<OvPose *> &poses) const
{
  for (OvPose *pose : poses)
    *pose = apply(*pose);
}

void OvTransform::apply(std::list<OvPoseWithTime *> &poses) const
{
  for (OvPoseWithTime *pose : poses)
    *pose = apply(*pose);
}
