/*
 * Gives a toolkit without a robot behind it, so that code can hold a toolkit object where there is
 * no connection. Its state changes only in init(), which completes at once because there is no
 * server to wait for; the other overrides return fixed empty answers.
 */
#include "OvQNullRobotToolkit.h"

OvQNullRobotToolkit::OvQNullRobotToolkit(int robotId) : OvQRobotToolkit(robotId)
{
}

OvQNullRobotToolkit::~OvQNullRobotToolkit() = default;

void OvQNullRobotToolkit::init()
{
  // Connected is set first, so that code reacting to the initialization already finds the toolkit
  // connected.
  setConnected(true);
  setInit(true);
}

// There is nothing to send commands to, so callers must test the commander for null before using
// it.
OvQRobotCommander *OvQNullRobotToolkit::getRobotCommander() { return nullptr; }
// False for every name, in keeping with the null producers below: code that asks here first does
// not go on to request data.
bool OvQNullRobotToolkit::dataExists(const QString &) { return false; }
QStringList OvQNullRobotToolkit::getAuxDataNames() { return QStringList(); }
OvQAudioData *OvQNullRobotToolkit::getAudioData() { return nullptr; }

OvQRobotProducer *OvQNullRobotToolkit::getRobotProducer() { return nullptr; }
OvQClientActionProducer *OvQNullRobotToolkit::getClientActionProducer() { return nullptr; }
OvQCameraCollectionProducer *OvQNullRobotToolkit::getCameraCollectionProducer() { return nullptr; }
OvQDataProducer *OvQNullRobotToolkit::getCameraProducer(const QString &) { return nullptr; }
OvQCommMonitorProducer *OvQNullRobotToolkit::getCommMonitorProducer() { return nullptr; }
OvQDockingStatusProducer *OvQNullRobotToolkit::getDockingStatusProducer() { return nullptr; }
OvQClientRobotAuxPolyProducer *OvQNullRobotToolkit::getLocalizationProducer() { return nullptr; }
OvQMappingStatusProducer *OvQNullRobotToolkit::getMappingStatusProducer() { return nullptr; }
OvQClientRobotAuxPolyProducer *OvQNullRobotToolkit::getPathProducer() { return nullptr; }
OvQRobotStatusProducer *OvQNullRobotToolkit::getRobotStatusProducer() { return nullptr; }
OvQClientRobotTaskListProducer *OvQNullRobotToolkit::getSchedTaskListProducer() { return nullptr; }
OvQClientRobotTaskListProducer *OvQNullRobotToolkit::getTaskListProducer() { return nullptr; }
// The name is ignored, so an unknown name and a known one get the same null.
OvQClientRobotAuxPolyProducer *OvQNullRobotToolkit::getAuxDataProducer(const QString &) { return nullptr; }
OvQClientRobotAuxTextProducer *OvQNullRobotToolkit::getAuxTextProducer() { return nullptr; }
OvQVideoProducer *OvQNullRobotToolkit::getVideoProducer(const QString &) { return nullptr; }
OvQMapProducer *OvQNullRobotToolkit::getMapProducer() { return nullptr; }
OvQRouteListProducer *OvQNullRobotToolkit::getRouteListProducer() { return nullptr; }
OvQClientSubRobotListProducer *OvQNullRobotToolkit::getSubRobotListProducer() { return nullptr; }
