/*
 * Does plane geometry on lines held as a*x + b*y + c = 0, with coefficients that need not be
 * normalised. Crossings come from the determinant of two lines, and distances are measured to the
 * foot of the perpendicular. Where no single answer exists, the result is false, or -1 for a
 * distance.
 */
#include "OvLine.h"

#include <cmath>

#include "OvMath.h"
#include "OvPose.h"

namespace
{
// Below this the determinant of two lines counts as zero.
const double ourParallelTolerance = 1e-13;
}

OvLine::OvLine()
{
}

OvLine::OvLine(double a, double b, double c) : myA(a), myB(b), myC(c)
{
}

OvLine::OvLine(double x1, double y1, double x2, double y2)
{
  setFromPoints(x1, y1, x2, y2);
}

void OvLine::setFromPoints(double x1, double y1, double x2, double y2)
{
  // Points (1, 0) and (1, 4) give a = -4, b = 0, c = 4, the line x = 1. Equal points give a = b =
  // 0, the degenerate line.
  myA = y1 - y2;
  myB = x2 - x1;
  myC = y2 * x1 - y1 * x2;
}

void OvLine::setCoefficients(double a, double b, double c)
{
  myA = a;
  myB = b;
  myC = c;
}

void OvLine::makePerpendicularLine(const OvPose &point, OvLine *out) const
{
  out->setCoefficients(myB, -myA, myA * point.getY() - myB * point.getX());
}

bool OvLine::findIntersection(const OvLine *other, OvPose *out) const
{
  const double g = myA * other->myB - myB * other->myA;
  // Coincident lines end here too. The limit is absolute, so the size of the coefficients matters
  // as well as the angle.
  if (std::fabs(g) < ourParallelTolerance)
    return false;
  const double x = (myB * other->myC - myC * other->myB) / g;
  const double y = (other->myA * myC - myA * other->myC) / g;
  out->setPose(x, y, 0);
  return true;
}

bool OvLine::findPerpendicularFoot(const OvPose &point, double *footX,
                                   double *footY) const
{
  // Intersection with the perpendicular (b, -a, c') through the point,
  // written out so that no temporary line is needed.
  const double denom = -(myA * myA + myB * myB);
  if (std::fabs(denom) < ourParallelTolerance)
    return false;
  // For y = 2 held as (0, 1, -2) and the point (3, 4), denom is -1 and cPerp is -3, giving the
  // foot (3, 2).
  const double cPerp = myA * point.getY() - myB * point.getX();
  *footX = (myB * cPerp + myA * myC) / denom;
  *footY = (myB * myC - myA * cPerp) / denom;
  return true;
}

double OvLine::getPerpendicularDistance(const OvPose &point) const
{
  double footX, footY;
  if (!findPerpendicularFoot(point, &footX, &footY))
    return -1;
  return OvMath::pointDistance(point.getX(), point.getY(), footX, footY);
}

double OvLine::getPerpendicularSquaredDistance(const OvPose &point) const
{
  double footX, footY;
  if (!findPerpendicularFoot(point, &footX, &footY))
    return -1;
  return OvMath::squaredPointDistance(point.getX(), point.getY(), footX, footY);
}
