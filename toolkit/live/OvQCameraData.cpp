#include "OvQCameraData.h"

#include <cmath>

OvQCameraData::OvQCameraData(int robotId, const QString &cameraName, OvQDataProducer *producer)
  : OvQPoseData(robotId, HEADING_ALWAYS, false, nullptr, "Camera Data", producer,
                producer != nullptr),
    myCameraName(cameraName)
{
}

OvQCameraData::~OvQCameraData() = default;

QString OvQCameraData::cameraName()
{
  return myCameraName;
}

QString OvQCameraData::getCameraName() const
{
  return myCameraName;
}

bool OvQCameraData::hasRanges()
{
  return lockedCopy(myHasRanges, "OvQCameraData::hasRanges()");
}

bool OvQCameraData::isUsable()
{
  return lockedCopy(myIsUsable, "OvQCameraData::isUsable()");
}

bool OvQCameraData::hasModes()
{
  lock("OvQCameraData::hasModes()");
  bool result = !myModes.isEmpty();
  unlock("OvQCameraData::hasModes()");
  return result;
}

void OvQCameraData::setRanges(double panMin, double panMax, double tiltMin, double tiltMax,
                              double zoomMin, double zoomMax)
{
  lock("OvQCameraData::setRanges()");
  const double ranges[6] = {panMin, panMax, tiltMin, tiltMax, zoomMin, zoomMax};
  for (int i = 0; i < 6; ++i)
    myRanges[i] = ranges[i];
  myHasRanges = true;
  unlock("OvQCameraData::setRanges()");
  notifyDataChanged();
}

void OvQCameraData::setUsable(bool isUsable)
{
  lock("OvQCameraData::setUsable()");
  bool isChanged = isUsable != myIsUsable;
  myIsUsable = isUsable;
  unlock("OvQCameraData::setUsable()");
  if (isChanged)
    notifyDataChanged();
}

void OvQCameraData::setModes(const QStringList &modes)
{
  lockedStore(&myModes, modes, "OvQCameraData::setModes()");
  notifyDataChanged();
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

void OvQCameraData::setPanTiltZoom(double pan, double tilt, double zoom)
{
  // A NaN never equals anything, itself included, so it always counts as a
  // change.
  auto store = [](double *field, double value) {
    bool isSame = *field == value && !std::isnan(value);
    *field = value;
    return !isSame;
  };
  lock("OvQCameraData::setPanTiltZoom()");
  bool isChanged = store(&myPan, pan);
  isChanged = store(&myTilt, tilt) || isChanged;
  isChanged = store(&myZoom, zoom) || isChanged;
  unlock("OvQCameraData::setPanTiltZoom()");
  if (isChanged)
    notifyDataChanged();
}

QString OvQCameraData::getCameraMode()
{
  return lockedCopy(myCameraMode, "OvQCameraData::getCameraMode()");
}

QVariantList OvQCameraData::getCameraModeParams()
{
  return lockedCopy(myCameraModeParams, "OvQCameraData::getCameraModeParams()");
}

void OvQCameraData::setCameraMode(const QString &mode)
{
  lock("OvQCameraData::setCameraMode()");
  if (!myModes.contains(mode))
  {
    unlock("OvQCameraData::setCameraMode()");
    qDebug("OvQCameraData::setCameraMode() camera %s mode %s is not available",
           qPrintable(myCameraName), qPrintable(mode));
    return;
  }
  bool isChanged = mode != myCameraMode;
  if (isChanged)
  {
    myCameraMode = mode;
    myCameraModeParams.clear();
  }
  unlock("OvQCameraData::setCameraMode()");
  if (isChanged)
    notifyDataChanged();
}

void OvQCameraData::setCameraMode(const QString &mode, const QVariantList &params)
{
  lock("OvQCameraData::setCameraMode()");
  if (!myModes.contains(mode))
  {
    unlock("OvQCameraData::setCameraMode()");
    qDebug("OvQCameraData::setCameraMode() camera %s mode %s is not available",
           qPrintable(myCameraName), qPrintable(mode));
    return;
  }
  myCameraMode = mode;
  myCameraModeParams = params;
  unlock("OvQCameraData::setCameraMode()");
  notifyDataChanged();
}
