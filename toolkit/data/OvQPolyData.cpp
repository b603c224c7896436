/*
 * Replaces a polygon's points as a whole, from either point type, and clones the object by copying
 * its data into a new, parentless one.
 */
#include "OvQPolyData.h"

#include "OvQAssert.h"

OvQPolyData::OvQPolyData(int robotId, QObject *parent, const char *name,
                         OvQDataProducer *producer, bool pausable)
  : OvQCoordDataSubject(robotId, false, parent, name, producer, pausable)
{
}

void OvQPolyData::setPoints(const QPolygon &points)
{
  lock();
  OvQ::toPointVector(&myPoints, points);
  unlock();
  // Sent after unlock(), so this method's lock is not held while the change is announced.
  internalNotifyDataChanged();
}

void OvQPolyData::setPoints(const std::vector<QPoint> &points)
{
  lock();
  myPoints = points;
  unlock();
  internalNotifyDataChanged();
}

OvQPolyData *OvQPolyData::clone()
{
  OvQPolyData *copy = new OvQPolyData(0);
  OVQ_CHECK_PTR(copy);
  // The copy's initialized notice is dropped while its signals are blocked.
  copy->recursiveBlockSignals(true);
  copyDataTo(copy);
  copy->recursiveBlockSignals(false);
  return copy;
}
