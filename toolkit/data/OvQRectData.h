#ifndef OVQRECTDATA_H
#define OVQRECTDATA_H

#include "OvQCoordDataSubject.h"

class QEvent;

/// A rectangle on the map that may be turned by a multiple of 90 degrees.
///
/// It is kept twice: in its own local coordinates, where its sides run along
/// the axes, and as the four inherited points in map coordinates. The local
/// corners run (min x, min y), (max x, min y), (max x, max y), (min x, max y);
/// the map corners are always the local ones mapped through matrix(), which
/// is rebuilt as a translation by the local origin's map position followed by
/// the rotation.
class OvQRectData : public OvQCoordDataSubject
{
  Q_OBJECT

public:
  /// Posted to itself to emit rotationChanged() on the GUI thread.
  static constexpr int EMIT_ROTATION_CHANGED = 79385;

  explicit OvQRectData(int robotId = 0, bool objectFlag = false);

  void translate(int dx, int dy) override;
  void translateUnlocked(int dx, int dy) override;
  void transform(const OvQWMatrix &matrix, bool notify) override;
  void copyDataTo(OvQCoordDataSubject *target) override;

  /// A map corner, index 0 to 3.
  virtual QPoint globalPoint(int index);
  /// The centre in map coordinates. No lock.
  virtual QPoint center();
  virtual QPoint firstGlobalCorner();
  virtual QPoint oppositeGlobalCorner();
  /// The local-to-map matrix. No lock.
  virtual OvQWMatrix *matrix();
  /// Local corners 0 and 2, ordered. No lock.
  virtual OvQ::DoubleRect localRect();
  virtual double rotation();
  /// Spans the rectangle between two map points, keeping its rotation;
  /// ignored unless the rotation is a multiple of 90.
  virtual void setGlobalCorners(const QPoint &p1, const QPoint &p2);
  /// Drags one corner to a map point; a corner dragged past the opposite one
  /// collapses the rectangle rather than turning it inside out.
  virtual void moveCorner(int index, const QPoint &globalPoint);
  /// Turns the rectangle about its centre.
  virtual void rotate(double angle);
  virtual void setRotation(double rotation);
  /// Sets up the rectangle at the map origin without a notice: the caller
  /// marks it initialized or notifies.
  virtual void setRect(const QPoint &p1, const QPoint &p2, double rotation);
  /// Moves the local origin onto the map origin, keeping the map corners.
  /// No notice.
  virtual void normalizeLocalCoords();
  virtual void emitRotationChanged();
  /// Maps the local corners to the map corners and notifies.
  virtual void updateGlobalCoords();
  /// Debugging hooks: print a label and the points.
  virtual void printPoints(const char *label, const std::vector<QPoint> &points);
  virtual void printPoints(const char *label, const QPolygon &points);
  /// Sets the local corners from two opposite ones. No lock.
  virtual void setLocalCorners(const QPoint &p1, const QPoint &p2);

  OvQRectData *clone() override;

  /// Local corners, no lock; for inspection.
  std::vector<QPoint> localPoints() const { return myLocalPoints; }

protected:
  void customEvent(QEvent *event) override;
  /// Rebuilds myMatrix from myX, myY and myRotation.
  void rebuildMatrix();
  /// The centre of the local corners' bounding box mapped through myMatrix.
  OvQ::DoublePoint mappedCenter();

  std::vector<QPoint> myLocalPoints;
  double myX;
  double myY;
  double myRotation;
  OvQWMatrix myMatrix;
};

#endif // OVQRECTDATA_H
