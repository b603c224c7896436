/*
 * Arithmetic and comparison for planar poses. The constructor and the heading setter pass th
 * through OvMath::normalizeAngle, and sums and differences do the same with their result.
 * Comparisons treat each component on its own against one shared tolerance, OvMath::epsilon().
 */
#include "OvPose.h"

#include <cmath>

#include "OvLog.h"
#include "OvMath.h"

OvPose::OvPose(double x, double y, double th)
    : myX(x), myY(y), myTh(OvMath::normalizeAngle(th))
{
}

void OvPose::setPose(double x, double y, double th)
{
  myX = x;
  myY = y;
  setTh(th);
}

// Unlike plain assignment, which copies the fields as they are, this normalises the heading again
// through setTh.
void OvPose::setPose(const OvPose &pose)
{
  myX = pose.myX;
  myY = pose.myY;
  setTh(pose.myTh);
}

void OvPose::setTh(double th)
{
  myTh = OvMath::normalizeAngle(th);
}

double OvPose::findDistanceTo(const OvPose &position) const
{
  return OvMath::pointDistance(myX, myY, position.myX, position.myY);
}

double OvPose::squaredFindDistanceTo(const OvPose &position) const
{
  return OvMath::squaredPointDistance(myX, myY, position.myX, position.myY);
}

double OvPose::findAngleTo(const OvPose &position) const
{
  return OvMath::radToDeg(std::atan2(position.myY - myY, position.myX - myX));
}

void OvPose::log() const
{
  OvLog::log(OvLog::Terse, "%.0f %.0f %.1f", myX, myY, myTh);
}

// Adds component by component; the other pose is not rotated into this one's frame. For example,
// (1, 0, 90) + (1, 0, 90) gives (2, 0, 180), where chaining the two as movements would end at (1,
// 1, 180).
OvPose OvPose::operator+(const OvPose &other) const
{
  return OvPose(myX + other.myX, myY + other.myY,
                OvMath::normalizeAngle(myTh + other.myTh));
}

OvPose OvPose::operator-(const OvPose &other) const
{
  return OvPose(myX - other.myX, myY - other.myY,
                OvMath::normalizeAngle(myTh - other.myTh));
}

bool OvPose::operator==(const OvPose &other) const
{
  return std::fabs(myX - other.myX) < OvMath::epsilon() &&
         std::fabs(myY - other.myY) < OvMath::epsilon() &&
         std::fabs(myTh - other.myTh) < OvMath::epsilon();
}

bool OvPose::operator!=(const OvPose &other) const
{
  return std::fabs(myX - other.myX) > OvMath::epsilon() ||
         std::fabs(myY - other.myY) > OvMath::epsilon() ||
         std::fabs(myTh - other.myTh) > OvMath::epsilon();
}

bool OvPose::operator<(const OvPose &other) const
{
  // An x within the tolerance counts as a tie and passes the decision on to y, then th.
  if (std::fabs(myX - other.myX) > OvMath::epsilon())
    return myX < other.myX;
  if (std::fabs(myY - other.myY) > OvMath::epsilon())
    return myY < other.myY;
  if (std::fabs(myTh - other.myTh) > OvMath::epsilon())
    return myTh < other.myTh;
  return false;
}
