#include "OvQCameraCollectionData.h"

#include "OvQEmitSignalEvent.h"

OvQCameraCollectionData::OvQCameraCollectionData(int robotId, OvQDataProducer *producer)
  : OvQDataSubject(nullptr, "Camera Collection Data", producer, producer != nullptr),
    myRobotId(robotId)
{
}

OvQCameraCollectionData::~OvQCameraCollectionData() = default;

int OvQCameraCollectionData::robotId() const
{
  return myRobotId;
}

bool OvQCameraCollectionData::isEmpty()
{
  lock("OvQCameraCollectionData::isEmpty()");
  bool result = myCameras.empty();
  unlock("OvQCameraCollectionData::isEmpty()");
  return result;
}

QStringList OvQCameraCollectionData::getCameraNames()
{
  QStringList names;
  lock("OvQCameraCollectionData::getCameraNames()");
  for (const auto &camera : myCameras)
    names << QString::fromLatin1(camera.first.c_str());
  unlock("OvQCameraCollectionData::getCameraNames()");
  return names;
}

OvQCameraData *OvQCameraCollectionData::getCameraData(const QString &)
{
  return nullptr;
}

OvQVideoData *OvQCameraCollectionData::getVideoData(const QString &)
{
  return nullptr;
}

QString OvQCameraCollectionData::getCameraDisplayName(const QString &cameraName)
{
  QString result("");
  lock("OvQCameraCollectionData::getCameraDisplayName()");
  auto found = myCameras.find(cameraName.toLatin1().toStdString());
  if (found != myCameras.end())
    result = found->second.displayName;
  unlock("OvQCameraCollectionData::getCameraDisplayName()");
  return result;
}

QStringList OvQCameraCollectionData::getCameraCommands(const QString &cameraName)
{
  QStringList result;
  lock("OvQCameraCollectionData::getCameraCommands()");
  auto found = myCameras.find(cameraName.toLatin1().toStdString());
  if (found != myCameras.end())
    result = found->second.commands;
  unlock("OvQCameraCollectionData::getCameraCommands()");
  return result;
}

QStringList OvQCameraCollectionData::getCameraParams(const QString &cameraName)
{
  QStringList result;
  lock("OvQCameraCollectionData::getCameraParams()");
  auto found = myCameras.find(cameraName.toLatin1().toStdString());
  if (found != myCameras.end())
    result = found->second.params;
  unlock("OvQCameraCollectionData::getCameraParams()");
  return result;
}

bool OvQCameraCollectionData::hasCameraCommand(const QString &cameraName, const QString &command)
{
  return getCameraCommands(cameraName).contains(command);
}

void OvQCameraCollectionData::setCamera(const QString &cameraName, const QString &displayName,
                                        const QStringList &commands, const QStringList &params)
{
  lock("OvQCameraCollectionData::setCamera()");
  myCameras[cameraName.toLatin1().toStdString()] = Camera{displayName, commands, params};
  unlock("OvQCameraCollectionData::setCamera()");
  notifyDataChanged();
}

void OvQCameraCollectionData::setInitialized(bool value)
{
  if (value && !isInitialized())
  {
    postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_COMPLETE_INITIALIZED));
    return;
  }
  OvQDataSubject::setInitialized(value);
}

void OvQCameraCollectionData::customEvent(QEvent *event)
{
  OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(event);
  if (signalEvent != nullptr && signalEvent->getSignalId() == EMIT_COMPLETE_INITIALIZED)
  {
    OvQDataSubject::setInitialized(true);
    return;
  }
  OvQDataSubject::customEvent(event);
}
