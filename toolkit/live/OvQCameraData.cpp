/*
 * Keeps the state of one camera behind a recursive mutex and tells observers when it changes.
 * Values come in through the setters, which store first and notify last, and go out through
 * getters that hand back copies, so a reader never holds a reference into guarded state. The
 * ranges and the mode list each have an atomic flag that a reader can test before taking the lock.
 * A mode is accepted only if the mode list set earlier contains it, so the list has to arrive
 * before the first mode. Copying moves the values to another camera subject through local
 * variables, holding one lock at a time.
 */
#include "OvQCameraData.h"

#include "OvQAssert.h"
#include "OvQCameraProducer.h"

#include <cmath>

const QString OvQCameraData::POSITION_MODE = QStringLiteral("Position");
const QString OvQCameraData::LOOK_AT_GOAL_MODE = QStringLiteral("LookAtGoal");
const QString OvQCameraData::LOOK_AT_POINT_MODE = QStringLiteral("LookAtPoint");

// The name is stored as a UTF-8 std::string and never changes afterwards, which is why
// cameraName() and the log call can read it without the lock.
OvQCameraData::OvQCameraData(int robotId, const QString &cameraName, OvQCameraProducer *producer)
  : OvQPoseData(robotId, HEADING_ALWAYS, false, nullptr, "Camera Data", producer,
                producer != nullptr),
    myCameraName(cameraName.toStdString())
{
}

OvQCameraData::~OvQCameraData() = default;

QRecursiveMutex *OvQCameraData::getMutex()
{
  return &myMutex;
}

OvQCameraData *OvQCameraData::clone()
{
  OvQCameraData *copy = new OvQCameraData(robotId(), cameraName(), nullptr);
  OVQ_CHECK_PTR(copy);
  // The copy's initialized notice is dropped while its signals are blocked.
  copy->recursiveBlockSignals(true);
  // The cast picks the overload that takes pose data, since the header's using declaration brings
  // the base class's overloads into this class too. The call is virtual and ends in the function
  // below.
  copyDataTo(static_cast<OvQPoseData *>(copy));
  copy->recursiveBlockSignals(false);
  return copy;
}

void OvQCameraData::copyDataTo(OvQPoseData *target)
{
  // qobject_cast gives null for a target of another class, and the copy then stops before anything
  // in the target has changed.
  OvQCameraData *cameraTarget = qobject_cast<OvQCameraData *>(target);
  if (!OVQ_ASSERT(cameraTarget != NULL))
    return;
  OvQPoseData::copyDataTo(target);
  cameraTarget->clearProducer();
  // All values are read in one locked section, so the target cannot receive the pan of one update
  // with the tilt of the next.
  lock("OvQCameraData::copyDataTo()");
  const double pan = myPan;
  const double tilt = myTilt;
  const double zoom = myZoom;
  // The order here must match the indices 0 to 5 used below: minimum before maximum, for pan, then
  // tilt, then zoom.
  const double ranges[6] = {myMinPan, myMaxPan, myMinTilt, myMaxTilt, myMinZoom, myMaxZoom};
  const bool isZoomAvailable = myIsZoomAvailable;
  unlock("OvQCameraData::copyDataTo()");
  // Each lock on its own: the target's mutex is not this one.
  cameraTarget->lock("OvQCameraData::copyDataTo()");
  cameraTarget->myPan = pan;
  cameraTarget->myTilt = tilt;
  cameraTarget->myZoom = zoom;
  cameraTarget->myIsZoomAvailable = isZoomAvailable;
  cameraTarget->myMinPan = ranges[0];
  cameraTarget->myMaxPan = ranges[1];
  cameraTarget->myMinTilt = ranges[2];
  cameraTarget->myMaxTilt = ranges[3];
  cameraTarget->myMinZoom = ranges[4];
  cameraTarget->myMaxZoom = ranges[5];
  cameraTarget->unlock("OvQCameraData::copyDataTo()");
}

QString OvQCameraData::cameraName()
{
  // fromStdString() reads UTF-8, the encoding the constructor wrote, so names outside ASCII
  // survive the round trip.
  return QString::fromStdString(myCameraName);
}

double OvQCameraData::getPan()
{
  return lockedCopy(myPan, "OvQCameraData::getPan()");
}

double OvQCameraData::getTilt()
{
  return lockedCopy(myTilt, "OvQCameraData::getTilt()");
}

double OvQCameraData::getZoom()
{
  return lockedCopy(myZoom, "OvQCameraData::getZoom()");
}

bool OvQCameraData::hasCameraInfo()
{
  return myHasCameraInfo;
}

double OvQCameraData::getMinPan()
{
  return lockedCopy(myMinPan, "OvQCameraData::getMinPan()");
}

double OvQCameraData::getMaxPan()
{
  return lockedCopy(myMaxPan, "OvQCameraData::getMaxPan()");
}

double OvQCameraData::getMinTilt()
{
  return lockedCopy(myMinTilt, "OvQCameraData::getMinTilt()");
}

double OvQCameraData::getMaxTilt()
{
  return lockedCopy(myMaxTilt, "OvQCameraData::getMaxTilt()");
}

double OvQCameraData::getMinZoom()
{
  return lockedCopy(myMinZoom, "OvQCameraData::getMinZoom()");
}

double OvQCameraData::getMaxZoom()
{
  return lockedCopy(myMaxZoom, "OvQCameraData::getMaxZoom()");
}

bool OvQCameraData::isZoomAvailable()
{
  return myIsZoomAvailable;
}

bool OvQCameraData::hasCameraModes()
{
  return myHasCameraModes;
}

bool OvQCameraData::isCameraModeAvailable(const QString &mode)
{
  // Without modes the answer is known from the atomic alone, and the mutex is not touched.
  if (!myHasCameraModes)
    return false;
  // setCameraMode() calls this with the mutex already held, so the mutex has to stay recursive; a
  // plain one would deadlock here.
  lock("OvQCameraData::isCameraModeAvailable()");
  const bool isAvailable = myCameraModeList.contains(mode);
  unlock("OvQCameraData::isCameraModeAvailable()");
  return isAvailable;
}

QString OvQCameraData::getCameraMode()
{
  return lockedCopy(myCameraMode, "OvQCameraData::getCameraMode()");
}

QVariantList OvQCameraData::getCameraModeParams()
{
  return lockedCopy(myCameraModeParams, "OvQCameraData::getCameraModeParams()");
}

QStringList OvQCameraData::getCameraModeList()
{
  return lockedCopy(myCameraModeList, "OvQCameraData::getCameraModeList()");
}

void OvQCameraData::setPan(double pan)
{
  lockedStore(&myPan, pan, "OvQCameraData::setPan()");
  internalNotifyDataChanged();
}

void OvQCameraData::setTilt(double tilt)
{
  lockedStore(&myTilt, tilt, "OvQCameraData::setTilt()");
  internalNotifyDataChanged();
}

void OvQCameraData::setZoom(double zoom)
{
  lockedStore(&myZoom, zoom, "OvQCameraData::setZoom()");
  internalNotifyDataChanged();
}

// One call for all three values gives observers at most one notice, where setPan(), setTilt() and
// setZoom() in turn would give three. Going from 10, 5, 1 to 10, 6, 1 notifies once; sending 10,
// 6, 1 again stores the values but stays silent.
void OvQCameraData::setPanTiltZoom(double pan, double tilt, double zoom)
{
  // A NaN never equals anything, itself included, so it always counts as a
  // change, on either side.
  auto store = [](double *field, double value) {
    const bool isSame = *field == value;
    *field = value;
    return !isSame;
  };
  lock("OvQCameraData::setPanTiltZoom()");
  bool isChanged = store(&myPan, pan);
  // store() stands to the left of || on purpose: with isChanged first, a changed pan would
  // short-circuit the expression and the new tilt would never be stored.
  isChanged = store(&myTilt, tilt) || isChanged;
  isChanged = store(&myZoom, zoom) || isChanged;
  unlock("OvQCameraData::setPanTiltZoom()");
  if (isChanged)
    internalNotifyDataChanged();
}

void OvQCameraData::setCameraInfo(double minPan, double maxPan, double minTilt, double maxTilt,
                                  double minZoom, double maxZoom, bool)
{
  lock("OvQCameraData::setCameraInfo()");
  // The flag goes up before the ranges are stored, but inside the lock. A reader that sees it
  // early and then asks for a range waits on the mutex and gets the new value.
  myHasCameraInfo = true;
  myMinPan = minPan;
  myMaxPan = maxPan;
  myMinTilt = minTilt;
  myMaxTilt = maxTilt;
  myMinZoom = minZoom;
  myMaxZoom = maxZoom;
  unlock("OvQCameraData::setCameraInfo()");
  internalNotifyDataChanged();
}

void OvQCameraData::setCameraModeList(const QStringList &modes)
{
  lock("OvQCameraData::setCameraModeList()");
  // An empty list turns the modes off. The mode in force and its parameters stay as they were,
  // even if the new list no longer names that mode.
  myHasCameraModes = !modes.isEmpty();
  myCameraModeList = modes;
  unlock("OvQCameraData::setCameraModeList()");
  internalNotifyDataChanged();
}

void OvQCameraData::logModeNotAvailable(const QString &mode)
{
  qDebug("OvQCameraData::setCameraMode() camera %s mode %s is not available",
         myCameraName.c_str(), qPrintable(mode));
}

void OvQCameraData::setCameraMode(const QString &mode)
{
  lock("OvQCameraData::setCameraMode()");
  // This test comes before the availability check, so repeating the mode in force succeeds
  // silently even after it has left the list. It also keeps that mode's parameters, which the code
  // below would clear.
  if (mode == myCameraMode)
  {
    unlock("OvQCameraData::setCameraMode()");
    return;
  }
  // The check runs under the same lock as the store, so the list cannot be replaced between the
  // two.
  if (!isCameraModeAvailable(mode))
  {
    unlock("OvQCameraData::setCameraMode()");
    // Logging waits until the lock is released, so that writing the message does not hold up
    // readers.
    logModeNotAvailable(mode);
    return;
  }
  myCameraMode = mode;
  myCameraModeParams.clear();
  unlock("OvQCameraData::setCameraMode()");
  internalNotifyDataChanged();
}

// Unlike the overload without parameters, this one does not return early for the mode in force,
// because the parameters may differ, for example a new point to look at. It therefore notifies on
// each accepted call.
void OvQCameraData::setCameraMode(const QString &mode, const QVariantList &params)
{
  lock("OvQCameraData::setCameraMode()");
  if (!isCameraModeAvailable(mode))
  {
    unlock("OvQCameraData::setCameraMode()");
    logModeNotAvailable(mode);
    return;
  }
  myCameraMode = mode;
  // Clearing first makes the new parameters replace the old ones instead of following them. A
  // skipped entry leaves no gap: of three entries with the second invalid, the third ends up at
  // index 1.
  myCameraModeParams.clear();
  for (const QVariant &info : params)
  {
    // An invalid variant stands for a missing parameter.
    if (!info.isValid())
    {
      ovqAssertFailed("info != NULL", __FILE__, __LINE__);
      continue;
    }
    myCameraModeParams.append(info);
  }
  unlock("OvQCameraData::setCameraMode()");
  internalNotifyDataChanged();
}

void OvQCameraData::setUsable(bool isUsable)
{
  // exchange() reads the old value and writes the new one in a single step, so when two threads
  // set the same new value only one of them sees a change and notifies.
  const bool wasUsable = myIsZoomAvailable.exchange(isUsable);
  if (wasUsable != isUsable)
    internalNotifyDataChanged();
}
