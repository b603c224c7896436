/*
 * Keeps a line's two end points in the point array of its base class, with the start at index 0
 * and the end at index 1. Reads and ordinary writes take the object's lock, and the setters
 * announce the change once the lock is released. Clipping writes through the unlocked setter and
 * announces nothing.
 */
#include "OvQLineData.h"

#include "OvQAssert.h"
#include "OvQGeometry.h"

OvQLineData::OvQLineData(int robotId, bool objectFlag)
  : OvQCoordDataSubject(2, robotId, objectFlag)
{
}

OvQLineData::OvQLineData(const QPoint &start, const QPoint &end, int robotId, bool objectFlag)
  : OvQCoordDataSubject(2, robotId, objectFlag)
{
  myPoints[0] = start;
  myPoints[1] = end;
  setInitialized(true);
}

QPoint OvQLineData::startPoint()
{
  lock();
  QPoint result = myPoints[0];
  unlock();
  return result;
}

QPoint OvQLineData::endPoint()
{
  lock();
  QPoint result = myPoints[1];
  unlock();
  return result;
}

void OvQLineData::setStartPoint(const QPoint &start)
{
  lock();
  myPoints[0] = start;
  unlock();
  internalNotifyDataChanged();
}

void OvQLineData::setEndPoint(const QPoint &end)
{
  lock();
  myPoints[1] = end;
  unlock();
  internalNotifyDataChanged();
}

// Moves both ends under one lock with one notice, so observers are not told of a line with only
// one end moved.
void OvQLineData::setPoints(const QPoint &start, const QPoint &end)
{
  lock();
  myPoints[0] = start;
  myPoints[1] = end;
  unlock();
  internalNotifyDataChanged();
}

void OvQLineData::setPointsUnlocked(const QPoint &start, const QPoint &end)
{
  myPoints[0] = start;
  myPoints[1] = end;
}

OvQLineData *OvQLineData::clone()
{
  OvQLineData *copy = new OvQLineData(0, false);
  OVQ_CHECK_PTR(copy);
  // The copy's initialized notice is dropped while its signals are blocked.
  copy->recursiveBlockSignals(true);
  copyDataTo(copy);
  copy->recursiveBlockSignals(false);
  return copy;
}

int OvQLineData::clip(OvQLineData *lineData, const OvQ::DoubleRect &rect)
{
  if (!OVQ_ASSERT(lineData != NULL))
    return 0;
  QPoint start = lineData->startPoint();
  QPoint end = lineData->endPoint();
  OvQ::DoublePoint p{(double) start.x(), (double) start.y()};
  OvQ::DoublePoint q{(double) end.x(), (double) end.y()};
  int result = OvQGeometry::clipLine(p, q, rect);
  // Only a cut line is written back. The casts drop the fraction towards zero, so 10.7 becomes 10
  // and -10.7 becomes -10. Observers hear of the new points only if the caller announces them.
  if (result == 1)
    lineData->setPointsUnlocked(QPoint((int) p.x, (int) p.y), QPoint((int) q.x, (int) q.y));
  return result;
}
