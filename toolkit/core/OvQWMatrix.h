#ifndef OVQWMATRIX_H
#define OVQWMATRIX_H

#include "OvQ.h"

#include <QPoint>
#include <QTransform>

#include <vector>

/// The 2-D affine matrix between world and screen: (x, y) maps to
/// (m11 x + m21 y + dx, m12 x + m22 y + dy). It is a QTransform, so it can be
/// handed to the painter, with the mapping of double points and rectangles
/// and of point vectors added.
class OvQWMatrix : public QTransform
{
public:
  /// The identity.
  OvQWMatrix();
  OvQWMatrix(double m11, double m12, double m21, double m22, double dx, double dy);
  OvQWMatrix(const OvQWMatrix &other);
  /// Takes the affine part of a QTransform, such as the product of two matrices.
  OvQWMatrix(const QTransform &other);
  OvQWMatrix &operator=(const OvQWMatrix &other);

  using QTransform::setMatrix;
  /// Replaces the six coefficients.
  void setMatrix(double m11, double m12, double m21, double m22, double dx, double dy);
  /// The inverse; the identity when there is none, with invertible cleared.
  OvQWMatrix invert(bool *invertible = nullptr) const;

  using QTransform::map;
  OvQ::DoublePoint map(const OvQ::DoublePoint &point) const;
  using QTransform::mapRect;
  /// The normalised bounding rectangle of the mapped corners.
  OvQ::DoubleRect mapRect(const OvQ::DoubleRect &rect) const;
  /// Resizes the destination to the source and maps each point, rounding
  /// half away from zero.
  void mapPoints(std::vector<QPoint> *toPoints, const std::vector<QPoint> &fromPoints) const;
};

#endif // OVQWMATRIX_H
