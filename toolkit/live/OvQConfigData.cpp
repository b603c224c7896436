#include "OvQConfigData.h"

OvQConfigData::OvQConfigData(int robotId)
  : OvQDataSubject(nullptr, "Config Data", nullptr, false), myRobotId(robotId)
{
}

OvQConfigData::~OvQConfigData() = default;

int OvQConfigData::robotId() const
{
  return myRobotId;
}

void OvQConfigData::startInit() {}
OvConfig *OvQConfigData::getConfig(int) { return nullptr; }
bool OvQConfigData::isActionAvailable(int) { return false; }
bool OvQConfigData::isConfigModified(int) { return false; }
void OvQConfigData::setConfigModified(int, bool) {}
bool OvQConfigData::isEmpty() { return true; }
bool OvQConfigData::isEditInProgress() { return false; }
void OvQConfigData::setEditInProgress(bool) {}
bool OvQConfigData::isSaveInProgress() { return false; }
void OvQConfigData::copyConfig(int, int) {}
bool OvQConfigData::save() { return false; }
bool OvQConfigData::saveToFile(const QString &) { return false; }
bool OvQConfigData::saveToFile(const QString &, int) { return false; }
bool OvQConfigData::loadFromFile(const QString &) { return false; }
bool OvQConfigData::loadFromFile(const QString &, int) { return false; }
bool OvQConfigData::resetToDefault() { return false; }
bool OvQConfigData::resetToCurrent() { return false; }
bool OvQConfigData::isSectionEditable(const QString &) { return false; }
bool OvQConfigData::isSectionEditable() { return false; }
