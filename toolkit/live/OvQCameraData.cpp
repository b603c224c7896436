#include "OvQCameraData.h"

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
