/*
 * Keeps a rectangle as four local corners and a matrix made from an offset and a rotation in
 * degrees; the map corners in myPoints are derived by mapping the local ones. Methods that move,
 * turn or resize it change the matrix or the local corners first and then refresh myPoints, in
 * most cases through updateGlobalCoords(), which also notifies. A new rotation is announced
 * separately, by a posted event that customEvent() turns into a signal. Some methods call others
 * that lock again while they hold the lock, so it has to be recursive.
 */
#include "OvQRectData.h"

#include "OvQAssert.h"
#include "OvQEmitSignalEvent.h"

#include <QCoreApplication>

#include <algorithm>

OvQRectData::OvQRectData(int robotId, bool objectFlag)
  : OvQCoordDataSubject(4, robotId, objectFlag),
    myLocalPoints(4, QPoint(0, 0)),
    myX(0),
    myY(0),
    myRotation(0)
{
}

// Starts from the identity each time, so no rounding builds up. The offset goes in before the
// rotation, because other methods read the position back from dx() and dy().
void OvQRectData::rebuildMatrix()
{
  myMatrix.reset();
  myMatrix.translate(myX, myY);
  myMatrix.rotate(myRotation);
}

OvQ::DoublePoint OvQRectData::mappedCenter()
{
  OvQ::DoubleRect local = localRect();
  OvQ::DoubleRect mapped = myMatrix.mapRect(local);
  // Counts both edges as part of the extent: left 0 and right 10 give 5.5. In rotate() only the
  // difference of two centres is used, so the extra half cancels out.
  return OvQ::DoublePoint{mapped.left + (mapped.right - mapped.left + 1) * 0.5,
                          mapped.top + (mapped.bottom - mapped.top + 1) * 0.5};
}

void OvQRectData::translate(int dx, int dy)
{
  lock();
  myX = dx + myMatrix.dx();
  myY = dy + myMatrix.dy();
  rebuildMatrix();
  unlock();
  updateGlobalCoords();
}

// For callers that already hold the lock; it maps the points itself and emits the signal directly
// instead of going through updateGlobalCoords().
void OvQRectData::translateUnlocked(int dx, int dy)
{
  myX = dx + myMatrix.dx();
  myY = dy + myMatrix.dy();
  rebuildMatrix();
  myMatrix.mapPoints(&myPoints, myLocalPoints);
  emit dataChanged();
}

void OvQRectData::transform(const OvQWMatrix &matrix, bool notify)
{
  lock();
  myRotation = transformHeading(myRotation, matrix);
  myX = matrix.dx() + myMatrix.dx();
  myY = matrix.dy() + myMatrix.dy();
  rebuildMatrix();
  updateGlobalCoords();
  unlock();
  if (notify)
    internalNotifyDataChanged();
}

void OvQRectData::copyDataTo(OvQCoordDataSubject *target)
{
  OvQRectData *targetRect = qobject_cast<OvQRectData *>(target);
  // A null target, or one of another class, is refused before anything is copied.
  if (!OVQ_ASSERT(targetRect != NULL))
    return;
  OvQCoordDataSubject::copyDataTo(target);
  lock("OvQRectData::copyDataTo()");
  targetRect->myLocalPoints = myLocalPoints;
  targetRect->myX = myX;
  targetRect->myY = myY;
  targetRect->myRotation = myRotation;
  targetRect->myMatrix = myMatrix;
  unlock("OvQRectData::copyDataTo()");
}

QPoint OvQRectData::globalPoint(int index)
{
  return point(index);
}

QPoint OvQRectData::center()
{
  int x1 = myLocalPoints[0].x();
  int y1 = myLocalPoints[0].y();
  int x2 = x1;
  int y2 = y1;
  for (const QPoint &p : myLocalPoints) {
    x1 = std::min(x1, p.x());
    y1 = std::min(y1, p.y());
    x2 = std::max(x2, p.x());
    y2 = std::max(y2, p.y());
  }
  // The midpoint is an integer division, so local edges at 0 and 5 give 2; the mapped result is
  // cut to whole numbers again.
  OvQ::DoublePoint c = myMatrix.map(OvQ::DoublePoint{(double) ((x1 + x2) / 2),
                                                     (double) ((y1 + y2) / 2)});
  return QPoint((int) c.x, (int) c.y);
}

QPoint OvQRectData::firstGlobalCorner()
{
  return point(0);
}

QPoint OvQRectData::oppositeGlobalCorner()
{
  return point(2);
}

OvQWMatrix *OvQRectData::matrix()
{
  return &myMatrix;
}

// Corners 0 and 2 are opposite each other, so they span the rectangle. Either may hold the smaller
// value, since setGlobalCorners() stores them in the order it is given.
OvQ::DoubleRect OvQRectData::localRect()
{
  const QPoint &a = myLocalPoints[0];
  const QPoint &b = myLocalPoints[2];
  OvQ::DoubleRect rect;
  rect.left = std::min(a.x(), b.x());
  rect.top = std::min(a.y(), b.y());
  rect.right = std::max(a.x(), b.x());
  rect.bottom = std::max(a.y(), b.y());
  return rect;
}

double OvQRectData::rotation()
{
  lock();
  double result = myRotation;
  unlock();
  return result;
}

void OvQRectData::setGlobalCorners(const QPoint &p1, const QPoint &p2)
{
  lock();
  // The corners are stored in local axes, so the map points are taken back through the inverse
  // matrix and cut to whole numbers.
  OvQWMatrix inverse = myMatrix.invert();
  OvQ::DoublePoint a = inverse.map(OvQ::DoublePoint{(double) p1.x(), (double) p1.y()});
  OvQ::DoublePoint b = inverse.map(OvQ::DoublePoint{(double) p2.x(), (double) p2.y()});
  int ax = (int) a.x;
  int ay = (int) a.y;
  int bx = (int) b.x;
  int by = (int) b.y;

  // The corner that p1 becomes, and the direction in which the corners
  // follow it, depend on how the local axes are turned against the map.
  int i = 0;
  int s = 1;
  if (myRotation == 0) {
    i = 0;
    s = 1;
  }
  else if (myRotation == 90) {
    i = 3;
    s = 3;
  }
  else if (myRotation == 180) {
    i = 2;
    s = 1;
  }
  else if (myRotation == 270) {
    i = 1;
    s = 3;
  }
  else {
    OVQ_ASSERT(((int) myRotation % 90) == 0);
    unlock();
    return;
  }
  // At 90 degrees i and s are both 3: p1 becomes corner 3, (bx, ay) corner 2, p2 corner 1 and (ax,
  // by) corner 0.
  myLocalPoints[i] = QPoint(ax, ay);
  myLocalPoints[(i + s) % 4] = QPoint(bx, ay);
  myLocalPoints[(i + 2) % 4] = QPoint(bx, by);
  myLocalPoints[(i + s + 2) % 4] = QPoint(ax, by);
  unlock();
  updateGlobalCoords();
}

void OvQRectData::moveCorner(int index, const QPoint &globalPoint)
{
  if (!OVQ_ASSERT((index >= 0) && (index < 4)))
    return;
  lock();
  OvQ::DoublePoint n = myMatrix.invert().map(
      OvQ::DoublePoint{(double) globalPoint.x(), (double) globalPoint.y()});
  int nx = (int) n.x;
  int ny = (int) n.y;
  int x0 = myLocalPoints[0].x();
  int y0 = myLocalPoints[0].y();
  int x2 = myLocalPoints[2].x();
  int y2 = myLocalPoints[2].y();
  myLocalPoints[index] = QPoint(nx, ny);

  // A corner dragged past the opposite side stops there, so the rectangle
  // collapses instead of turning inside out.
  switch (index) {
  // With corner 0 at (0, 0) and corner 2 at (100, 50), dragging corner 0 to (120, 20) gives x0 =
  // 100 and y0 = 20, a rectangle of no width.
  case 0:
    x0 = std::min(nx, x2);
    y0 = std::min(ny, y2);
    break;
  case 1:
    y0 = std::min(ny, y2);
    x2 = std::max(x0, nx);
    break;
  case 2:
    x2 = std::max(nx, x0);
    y2 = std::max(y0, ny);
    break;
  case 3:
    x0 = std::min(nx, x2);
    y2 = std::max(y0, ny);
    break;
  }
  // All four corners are rebuilt from two opposite ones, which keeps the sides parallel to the
  // local axes.
  myLocalPoints[0] = QPoint(x0, y0);
  myLocalPoints[1] = QPoint(x2, y0);
  myLocalPoints[2] = QPoint(x2, y2);
  myLocalPoints[3] = QPoint(x0, y2);
  unlock();
  updateGlobalCoords();
}

void OvQRectData::rotate(double angle)
{
  if (angle == 0 || angle == 360)
    return;
  lock();
  // Must be taken before the matrix changes, as the point to which the centre returns.
  OvQ::DoublePoint c1 = mappedCenter();
  myRotation += angle;
  // Keeps the rotation from 0 up to but not including 360: 350 turned by 20 becomes 370 and then
  // 10.
  while (myRotation >= 360)
    myRotation -= 360;
  while (myRotation < 0)
    myRotation += 360;
  myX = myMatrix.dx();
  myY = myMatrix.dy();
  rebuildMatrix();
  OvQ::DoublePoint c2 = mappedCenter();
  // Turning about the local origin moved the centre: move it back.
  translate((int) (c1.x - c2.x), (int) (c1.y - c2.y));
  unlock();
  emitRotationChanged();
}

void OvQRectData::setRotation(double rotation)
{
  double current = this->rotation();
  if (rotation == current)
    return;
  // A smaller target is reached by turning on past 360: from 90 to 30 the turn is 300, and 390
  // wraps to 30.
  if (rotation > current)
    rotate(rotation - current);
  else
    rotate(360 - (current - rotation));
}

// The corners are taken as local ones and turned about the origin with no offset. No change notice
// is sent from here.
void OvQRectData::setRect(const QPoint &p1, const QPoint &p2, double rotation)
{
  lock();
  setLocalCorners(p1, p2);
  myRotation = rotation;
  myX = 0;
  myY = 0;
  myMatrix.reset();
  myMatrix.rotate(myRotation);
  myMatrix.mapPoints(&myPoints, myLocalPoints);
  unlock();
}

void OvQRectData::normalizeLocalCoords()
{
  lock();
  myX = 0;
  myY = 0;
  myMatrix.reset();
  myMatrix.rotate(myRotation);
  // Works backwards from the map corners, which stay put: the offset moves out of the matrix and
  // into the local corners.
  myMatrix.invert().mapPoints(&myLocalPoints, myPoints);
  unlock();
}

void OvQRectData::emitRotationChanged()
{
  // Posted rather than emitted, so the signal goes out later from the event loop and not while a
  // caller may hold the lock.
  QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_ROTATION_CHANGED));
}

void OvQRectData::updateGlobalCoords()
{
  lock();
  myMatrix.mapPoints(&myPoints, myLocalPoints);
  unlock();
  internalNotifyDataChanged();
}

void OvQRectData::printPoints(const char *, const std::vector<QPoint> &)
{
}

void OvQRectData::printPoints(const char *, const QPolygon &)
{
}

// p1 becomes corner 0 and p2 the opposite corner 2; the two between them share one coordinate with
// each.
void OvQRectData::setLocalCorners(const QPoint &p1, const QPoint &p2)
{
  myLocalPoints[0] = p1;
  myLocalPoints[1] = QPoint(p2.x(), p1.y());
  myLocalPoints[2] = p2;
  myLocalPoints[3] = QPoint(p1.x(), p2.y());
}

OvQRectData *OvQRectData::clone()
{
  OvQRectData *copy = new OvQRectData(0, false);
  OVQ_CHECK_PTR(copy);
  // The copy's initialized notice is dropped while its signals are blocked.
  copy->recursiveBlockSignals(true);
  copyDataTo(copy);
  copy->recursiveBlockSignals(false);
  return copy;
}

void OvQRectData::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(event);
  if (signalEvent != nullptr && signalEvent->getSignalId() == EMIT_ROTATION_CHANGED) {
    // Reads the rotation on delivery, so after several quick turns each signal carries the angle
    // that holds by then.
    emit rotationChanged(rotation());
    return;
  }
  OvQCoordDataSubject::customEvent(event);
}
