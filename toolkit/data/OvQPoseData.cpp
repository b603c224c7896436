/*
 * Keeps one map position together with a heading whose use depends on a mode. Coordinates and
 * angle are read and written under the lock, while the mode and the heading flag are atomics that
 * their getters read without it. The plain setters release the lock before they send the change
 * notice, and clone() relies on copyDataTo() to carry everything over.
 */
#include "OvQPoseData.h"

#include "OvQAssert.h"

#include <QCoreApplication>

// Only HEADING_ALWAYS starts with a heading; an optional one is off until setHasHeading(true).
OvQPoseData::OvQPoseData(int robotId, int headingMode, bool objectFlag, QObject *parent,
                         const char *name, OvQDataProducer *producer, bool pausable)
  : OvQCoordDataSubject(1, robotId, objectFlag, parent, name, producer, pausable),
    myHeadingMode(headingMode),
    myHasHeading(headingMode == HEADING_ALWAYS),
    myTh(0)
{
}

int OvQPoseData::numPoints()
{
  return 1;
}

void OvQPoseData::transform(const OvQWMatrix &matrix, bool notify)
{
  lock("OvQPoseData::transform()");
  // The base sends no notice here, since the heading has yet to follow the position.
  OvQCoordDataSubject::transform(matrix, false);
  if (myHasHeading)
    setTh(transformHeading(myTh, matrix));
  unlock("OvQPoseData::transform()");
  if (notify)
    internalNotifyDataChanged();
}

int OvQPoseData::x()
{
  lock();
  int result = myPoints[0].x();
  unlock();
  return result;
}

int OvQPoseData::y()
{
  lock();
  int result = myPoints[0].y();
  unlock();
  return result;
}

double OvQPoseData::th()
{
  lock();
  double result = myTh;
  unlock();
  return result;
}

bool OvQPoseData::hasHeading()
{
  return myHasHeading;
}

int OvQPoseData::headingMode()
{
  return myHeadingMode;
}

QString OvQPoseData::displayName()
{
  // Looked up by its UTF-8 form so that an untranslated name comes back
  // unchanged.
  QByteArray key = name().toUtf8();
  return QCoreApplication::translate("OvQPoseData", key.constData());
}

void OvQPoseData::setPosition(int x, int y)
{
  lock();
  myPoints[0] = QPoint(x, y);
  unlock();
  internalNotifyDataChanged();
}

bool OvQPoseData::setTh(double th)
{
  if (myHeadingMode == HEADING_NEVER)
    return false;
  lock();
  myTh = th;
  unlock();
  // Sent even when the angle is the same as before, unlike in setPose().
  internalNotifyDataChanged();
  return true;
}

bool OvQPoseData::setHasHeading(bool hasHeading)
{
  lock();
  bool allowed = false;
  switch (myHeadingMode) {
  case HEADING_ALWAYS:
    allowed = hasHeading;
    break;
  case HEADING_OPTIONAL:
    allowed = true;
    break;
  case HEADING_NEVER:
    allowed = !hasHeading;
    break;
  default:
    allowed = false;
    break;
  }
  // A permitted value that is already set returns true without a notice. In HEADING_ALWAYS, false
  // is refused and the flag stays set.
  bool changed = allowed && hasHeading != myHasHeading;
  if (changed)
    myHasHeading = hasHeading;
  unlock();
  if (changed)
    internalNotifyDataChanged();
  return allowed;
}

void OvQPoseData::setHeadingMode(int headingMode)
{
  lock();
  bool changed = headingMode != myHeadingMode;
  if (changed)
    myHeadingMode = headingMode;
  unlock();
  if (changed)
    internalNotifyDataChanged();
}

void OvQPoseData::setPose(int x, int y, double th)
{
  lock();
  if (myPoints[0] == QPoint(x, y) && myTh == th) {
    unlock();
    return;
  }
  myPoints[0] = QPoint(x, y);
  myTh = th;
  unlock();
  internalNotifyDataChanged();
}

void OvQPoseData::copyDataTo(OvQPoseData *target)
{
  if (!OVQ_ASSERT(target != NULL))
    return;
  OvQCoordDataSubject::copyDataTo(target);
  lock("OvQPoseData::copyDataTo()");
  target->myTh = myTh;
  target->myObjectFlag = myObjectFlag;
  // An atomic cannot be assigned from another atomic, hence the explicit load().
  target->myHeadingMode = myHeadingMode.load();
  target->myHasHeading = myHasHeading.load();
  unlock("OvQPoseData::copyDataTo()");
}

OvQPoseData *OvQPoseData::clone()
{
  OvQPoseData *copy = new OvQPoseData(robotId(), headingMode());
  OVQ_CHECK_PTR(copy);
  // The copy's initialized notice is dropped while its signals are blocked.
  copy->recursiveBlockSignals(true);
  // The type of copy selects the overload that includes the heading.
  copyDataTo(copy);
  copy->recursiveBlockSignals(false);
  return copy;
}
