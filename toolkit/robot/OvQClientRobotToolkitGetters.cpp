#include "OvQClientRobotToolkit.h"

#include "OvQAssert.h"
#include "OvQCameraCollectionData.h"
#include "OvQClientRobotUserPrefs.h"

#include <algorithm>

int OvQClientRobotToolkit::getCameraRequestInterval(const QString &cameraName,
                                                    const QString &command, int defaultInterval)
{
  OvQClientRobotUserPrefs *prefs = sharedClientRobotUserPrefs();
  OvQCameraCollectionData *cameras = getCameraCollectionData();
  if (prefs == nullptr || cameras == nullptr)
  {
    ovqAssertFailed("(prefs != NULL) && (myCameraCollectionData != NULL)", __FILE__, __LINE__);
    return defaultInterval;
  }
  const QString fastName = cameras->getDataTypeName(cameraName, command, false);
  const QString slowName = cameras->getDataTypeName(cameraName, command, true);
  if (fastName.isEmpty())
    return defaultInterval;

  int fastInterval = prefs->getRequestInterval(fastName);
  if (fastInterval < 0)
  {
    fastInterval = defaultInterval;
    if (command == QLatin1String("getVideo"))
      fastInterval = prefs->getRequestInterval(QStringLiteral("videoData"));
    else if (command == QLatin1String("getCameraDataInt"))
      fastInterval = prefs->getRequestInterval(QStringLiteral("cameraData"));
    if (fastInterval < 0)
      fastInterval = 100;
    prefs->setRequestInterval(fastName, fastInterval);
  }
  if (!slowName.isEmpty() && prefs->getRequestInterval(slowName) < 0)
  {
    int slowInterval = -1;
    if (command == QLatin1String("getVideo"))
      slowInterval = prefs->getRequestInterval(QStringLiteral("slowVideoData"));
    if (slowInterval < 0)
      slowInterval = std::min(10 * fastInterval, 2000);
    prefs->setRequestInterval(slowName, slowInterval);
  }
  return fastInterval;
}

void OvQClientRobotToolkit::createVideoProducers() {}

OvQRobotCommander *OvQClientRobotToolkit::getRobotCommander() { return myRobotCommander; }
QStringList OvQClientRobotToolkit::getAuxDataNames() { return QStringList(); }
OvQAudioData *OvQClientRobotToolkit::getAudioData() { return myAudioData; }
OvQCameraCollectionData *OvQClientRobotToolkit::getCameraCollectionData()
{
  return OvQRobotToolkit::getCameraCollectionData();
}
OvQConfigData *OvQClientRobotToolkit::getConfigData() { return nullptr; }
OvQConfigData *OvQClientRobotToolkit::getServerConfigData() { return nullptr; }
OvQScheduleData *OvQClientRobotToolkit::getScheduleData() { return nullptr; }
OvQFileData *OvQClientRobotToolkit::getDirData() { return nullptr; }
OvQClientFileTransferMgr *OvQClientRobotToolkit::getFileTransferMgr() { return nullptr; }
OvQClientMessageMgr *OvQClientRobotToolkit::getMessageMgr() { return nullptr; }

OvQRobotProducer *OvQClientRobotToolkit::getRobotProducer() { return nullptr; }
OvQClientActionProducer *OvQClientRobotToolkit::getClientActionProducer() { return nullptr; }
OvQCameraCollectionProducer *OvQClientRobotToolkit::getCameraCollectionProducer() { return nullptr; }
OvQDataProducer *OvQClientRobotToolkit::getCameraProducer(const QString &) { return nullptr; }
OvQCommMonitorProducer *OvQClientRobotToolkit::getCommMonitorProducer() { return nullptr; }
OvQDockingStatusProducer *OvQClientRobotToolkit::getDockingStatusProducer() { return nullptr; }
OvQClientRobotAuxPolyProducer *OvQClientRobotToolkit::getLocalizationProducer() { return nullptr; }
OvQMappingStatusProducer *OvQClientRobotToolkit::getMappingStatusProducer() { return nullptr; }
OvQClientRobotAuxPolyProducer *OvQClientRobotToolkit::getPathProducer() { return nullptr; }
OvQRobotStatusProducer *OvQClientRobotToolkit::getRobotStatusProducer() { return nullptr; }
OvQClientRobotTaskListProducer *OvQClientRobotToolkit::getSchedTaskListProducer() { return nullptr; }
OvQClientRobotTaskListProducer *OvQClientRobotToolkit::getTaskListProducer() { return nullptr; }
OvQClientRobotAuxPolyProducer *OvQClientRobotToolkit::getAuxDataProducer(const QString &) { return nullptr; }
OvQClientRobotAuxTextProducer *OvQClientRobotToolkit::getAuxTextProducer() { return nullptr; }
OvQVideoProducer *OvQClientRobotToolkit::getVideoProducer(const QString &) { return nullptr; }
OvQMapProducer *OvQClientRobotToolkit::getMapProducer() { return nullptr; }
OvQRouteListProducer *OvQClientRobotToolkit::getRouteListProducer() { return nullptr; }
OvQClientSubRobotListProducer *OvQClientRobotToolkit::getSubRobotListProducer() { return nullptr; }

void OvQClientRobotToolkit::setLocationInfo(bool) {}
void OvQClientRobotToolkit::handleLocationPrefsChanged() {}
