/*
 * Adds double-precision mapping to QTransform for affine matrices. mapRect() builds on the double
 * map(), while mapPoints() uses QTransform's integer mapping and so gives rounded points.
 */
#include "OvQWMatrix.h"

#include "OvQAssert.h"

#include <algorithm>

OvQWMatrix::OvQWMatrix() : QTransform()
{
}

OvQWMatrix::OvQWMatrix(double m11, double m12, double m21, double m22, double dx, double dy) :
  QTransform(m11, m12, m21, m22, dx, dy)
{
}

OvQWMatrix::OvQWMatrix(const OvQWMatrix &other) = default;

// A projective source loses its m13, m23 and m33 here.
OvQWMatrix::OvQWMatrix(const QTransform &other) :
  QTransform(other.m11(), other.m12(), other.m21(), other.m22(), other.dx(), other.dy())
{
}

OvQWMatrix &OvQWMatrix::operator=(const OvQWMatrix &other)
{
  if (this != &other)
    setMatrix(other.m11(), other.m12(), other.m21(), other.m22(), other.dx(), other.dy());
  return *this;
}

void OvQWMatrix::setMatrix(double m11, double m12, double m21, double m22, double dx, double dy)
{
  // QTransform takes its nine values row by row; 0, 0, 1 in the third column keep the matrix
  // affine.
  QTransform::setMatrix(m11, m12, 0, m21, m22, 0, dx, dy, 1);
}

OvQWMatrix OvQWMatrix::invert(bool *invertible) const
{
  return OvQWMatrix(QTransform::inverted(invertible));
}

OvQ::DoublePoint OvQWMatrix::map(const OvQ::DoublePoint &point) const
{
  OvQ::DoublePoint result;
  result.x = m11() * point.x + m21() * point.y + dx();
  result.y = m12() * point.x + m22() * point.y + dy();
  return result;
}

OvQ::DoubleRect OvQWMatrix::mapRect(const OvQ::DoubleRect &rect) const
{
  OvQ::DoubleRect result;
  // Without rotation or shear the sides stay parallel to the axes, so two opposite corners are
  // enough. A quarter turn has m12 and m21 set and takes the other branch.
  if ((m12() == 0) && (m21() == 0)) {
    const OvQ::DoublePoint topLeft = map(OvQ::DoublePoint{rect.left, rect.top});
    const OvQ::DoublePoint bottomRight = map(OvQ::DoublePoint{rect.right, rect.bottom});
    result.left = topLeft.x;
    result.top = topLeft.y;
    result.right = bottomRight.x;
    result.bottom = bottomRight.y;
  } else {
    const OvQ::DoublePoint corners[4] = {
        map(OvQ::DoublePoint{rect.left, rect.top}), map(OvQ::DoublePoint{rect.right, rect.top}),
        map(OvQ::DoublePoint{rect.right, rect.bottom}),
        map(OvQ::DoublePoint{rect.left, rect.bottom})};
    result.left = result.right = corners[0].x;
    result.top = result.bottom = corners[0].y;
    for (const OvQ::DoublePoint &corner : corners) {
      result.left = std::min(result.left, corner.x);
      result.right = std::max(result.right, corner.x);
      result.top = std::min(result.top, corner.y);
      result.bottom = std::max(result.bottom, corner.y);
    }
  }
  // A negative scale mirrors the corners: with m22 = -1 and dy = 0, top 0 and bottom 10 map to 0
  // and -10 and are swapped to -10 and 0. The four-corner branch arrives here already in order.
  if (result.top > result.bottom)
    std::swap(result.top, result.bottom);
  if (result.left > result.right)
    std::swap(result.left, result.right);
  return result;
}

void OvQWMatrix::mapPoints(std::vector<QPoint> *toPoints,
                           const std::vector<QPoint> &fromPoints) const
{
  if (!OVQ_ASSERT(toPoints != NULL))
    return;
  // Source and destination may be the same vector: the size then stays as it is and each point is
  // read before it is overwritten.
  toPoints->resize(fromPoints.size());
  for (size_t i = 0; i < fromPoints.size(); i++)
    (*toPoints)[i] = QTransform::map(fromPoints[i]);
}
