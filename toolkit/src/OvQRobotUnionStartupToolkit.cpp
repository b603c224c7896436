/*
 * Acts as a toolkit without data sources: init() marks it connected and initialized at once, and
 * the getters here answer null, false or an empty list. Code that reaches it through the base
 * class must therefore test each result before using it.
 */
#include "OvQRobotUnionStartupToolkit.h"

OvQRobotUnionStartupToolkit::OvQRobotUnionStartupToolkit(int robotId) : OvQRobotToolkit(robotId)
{
}

OvQRobotUnionStartupToolkit::~OvQRobotUnionStartupToolkit() = default;

void OvQRobotUnionStartupToolkit::init()
{
  // No reply is waited for, so both flags are set within this one call. Connected comes first, so
  // whatever setInit() triggers already finds the toolkit connected.
  setConnected(true);
  setInit(true);
}

OvQRobotCommander *OvQRobotUnionStartupToolkit::getRobotCommander() { return nullptr; }
// The name is ignored: the answer is false for every one, in keeping with the empty name list
// below.
bool OvQRobotUnionStartupToolkit::dataExists(const QString &) { return false; }
QStringList OvQRobotUnionStartupToolkit::getAuxDataNames() { return QStringList(); }
OvQAudioData *OvQRobotUnionStartupToolkit::getAudioData() { return nullptr; }

// The producer getters return a constant null and create nothing, so they can be called repeatedly
// and before init().
OvQRobotProducer *OvQRobotUnionStartupToolkit::getRobotProducer() { return nullptr; }
OvQClientActionProducer *OvQRobotUnionStartupToolkit::getClientActionProducer() { return nullptr; }
OvQCameraCollectionProducer *OvQRobotUnionStartupToolkit::getCameraCollectionProducer() { return nullptr; }
// The result does not depend on the camera name, so trying another name cannot help.
OvQDataProducer *OvQRobotUnionStartupToolkit::getCameraProducer(const QString &) { return nullptr; }
OvQCommMonitorProducer *OvQRobotUnionStartupToolkit::getCommMonitorProducer() { return nullptr; }
OvQDockingStatusProducer *OvQRobotUnionStartupToolkit::getDockingStatusProducer() { return nullptr; }
OvQClientRobotAuxPolyProducer *OvQRobotUnionStartupToolkit::getLocalizationProducer() { return nullptr; }
OvQMappingStatusProducer *OvQRobotUnionStartupToolkit::getMappingStatusProducer() { return nullptr; }
OvQClientRobotAuxPolyProducer *OvQRobotUnionStartupToolkit::getPathProducer() { return nullptr; }
OvQRobotStatusProducer *OvQRobotUnionStartupToolkit::getRobotStatusProducer() { return nullptr; }
OvQClientRobotTaskListProducer *OvQRobotUnionStartupToolkit::getSchedTaskListProducer() { return nullptr; }
OvQClientRobotTaskListProducer *OvQRobotUnionStartupToolkit::getTaskListProducer() { return nullptr; }
// A caller that loops over getAuxDataNames() never gets here, since that list is empty; one that
// asks with a fixed name gets null.
OvQClientRobotAuxPolyProducer *OvQRobotUnionStartupToolkit::getAuxDataProducer(const QString &) { return nullptr; }
OvQClientRobotAuxTextProducer *OvQRobotUnionStartupToolkit::getAuxTextProducer() { return nullptr; }
OvQVideoProducer *OvQRobotUnionStartupToolkit::getVideoProducer(const QString &) { return nullptr; }
OvQMapProducer *OvQRobotUnionStartupToolkit::getMapProducer() { return nullptr; }
OvQRouteListProducer *OvQRobotUnionStartupToolkit::getRouteListProducer() { return nullptr; }
OvQClientSubRobotListProducer *OvQRobotUnionStartupToolkit::getSubRobotListProducer() { return nullptr; }
