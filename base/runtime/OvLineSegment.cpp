/*
 * Answers distance, crossing and ordering questions for the stretch between two end points. The
 * geometry is done on the infinite line in myLine, and containsLinePoint then decides whether the
 * result falls within the stretch. setEndPoints stores the coordinates and rebuilds the line
 * together, which keeps the two in step.
 */
#include "OvLineSegment.h"

#include <cmath>

#include "OvMath.h"
#include "OvPose.h"

OvLineSegment::OvLineSegment(double x1, double y1, double x2, double y2)
{
  setEndPoints(x1, y1, x2, y2);
}

OvLineSegment::OvLineSegment(const OvPose &pose1, const OvPose &pose2)
{
  setEndPoints(pose1.getX(), pose1.getY(), pose2.getX(), pose2.getY());
}

void OvLineSegment::setEndPoints(double x1, double y1, double x2, double y2)
{
  myX1 = x1;
  myY1 = y1;
  myX2 = x2;
  myY2 = y2;
  myLine.setFromPoints(x1, y1, x2, y2);
}

bool OvLineSegment::containsLinePoint(const OvPose &point) const
{
  const double x = point.getX();
  const double y = point.getY();
  // The end points may come in either order, so both directions are tried. An axis on which they
  // agree is skipped because rounding in a computed crossing could miss the exact value: on a
  // segment from (0, 2) to (4, 2), the point (3, 2.0000001) passes and (5, 2) fails.
  if (myX1 != myX2 &&
      !((myX1 <= x && x <= myX2) || (myX2 <= x && x <= myX1)))
    return false;
  if (myY1 == myY2)
    return true;
  return (myY1 <= y && y <= myY2) || (myY2 <= y && y <= myY1);
}

bool OvLineSegment::findIntersection(const OvLine *line, OvPose *out) const
{
  // The crossing goes into a local pose first, so out stays untouched when it lies beyond an end
  // point.
  OvPose crossing;
  if (!myLine.findIntersection(line, &crossing) || !containsLinePoint(crossing))
    return false;
  out->setPose(crossing.getX(), crossing.getY(), 0);
  return true;
}

bool OvLineSegment::findFootOnSegment(const OvPose &point, OvPose *foot) const
{
  OvLine perpendicular;
  myLine.makePerpendicularLine(point, &perpendicular);
  // The foot is the crossing with the perpendicular; a segment that is a
  // single point has no direction, hence no perpendicular to cross.
  if (!myLine.findIntersection(&perpendicular, foot))
    return false;
  // foot has been written by now even if this returns false, so callers use it only after true.
  return containsLinePoint(*foot);
}

double OvLineSegment::getPerpendicularDistance(const OvPose &point) const
{
  OvPose foot;
  if (!findFootOnSegment(point, &foot))
    return -1;
  return point.findDistanceTo(foot);
}

double OvLineSegment::getPerpendicularSquaredDistance(const OvPose &point) const
{
  OvPose foot;
  if (!findFootOnSegment(point, &foot))
    return -1;
  return point.squaredFindDistanceTo(foot);
}

namespace
{
// Three-way comparison of one coordinate with the tolerance used for poses:
// -1 or 1 when the difference decides, 0 when it lies within the tolerance.
int compareCoordinate(double mine, double theirs)
{
  if (std::fabs(mine - theirs) > OvMath::epsilon())
    return mine < theirs ? -1 : 1;
  return 0;
}
}

bool OvLineSegment::operator==(const OvLineSegment &other) const
{
  return std::fabs(myX1 - other.myX1) < OvMath::epsilon() &&
         std::fabs(myY1 - other.myY1) < OvMath::epsilon() &&
         std::fabs(myX2 - other.myX2) < OvMath::epsilon() &&
         std::fabs(myY2 - other.myY2) < OvMath::epsilon();
}

bool OvLineSegment::operator!=(const OvLineSegment &other) const
{
  return std::fabs(myX1 - other.myX1) > OvMath::epsilon() ||
         std::fabs(myY1 - other.myY1) > OvMath::epsilon() ||
         std::fabs(myX2 - other.myX2) > OvMath::epsilon() ||
         std::fabs(myY2 - other.myY2) > OvMath::epsilon();
}

bool OvLineSegment::operator<(const OvLineSegment &other) const
{
  const double mine[4] = {myX1, myY1, myX2, myY2};
  const double theirs[4] = {other.myX1, other.myY1, other.myX2, other.myY2};
  for (int i = 0; i < 4; ++i)
  {
    const int cmp = compareCoordinate(mine[i], theirs[i]);
    // The first coordinate that differs decides: (0, 0, 5, 0) is not less than (0, 0, 3, 9), since
    // 5 against 3 settles it before 0 against 9.
    if (cmp != 0)
      return cmp < 0;
  }
  return false;
}
