/*
 * Keeps a read-only snapshot of another robot's configuration data. The constructor does all the
 * gathering: it copies the flags and the server configuration from the source, and no pointer to
 * the source is kept. Later changes there are therefore not seen here. The queries return the
 * copied values, while editing, saving, loading and resetting do nothing or return false.
 */
#include "OvQRobotUnionStartupConfigData.h"

#include "OvConfig.h"

OvQRobotUnionStartupConfigData::OvQRobotUnionStartupConfigData(int robotId, OvQConfigData *source)
  : OvQConfigData(robotId)
{
  // Without a source nothing is copied.
  if (source == nullptr)
    return;
  myIsEmpty = source->isEmpty();
  myIsActionAvailable[0] = source->isActionAvailable(0);
  myIsActionAvailable[1] = source->isActionAvailable(1);
  source->lock("OvQRobotUnionStartupConfigData::OvQRobotUnionStartupConfigData()");
  // Fetching the pointer and copying what it points to share one lock on the source; the pointer
  // is not used after the unlock.
  OvConfig *serverConfig = source->getConfig(SERVER_CONFIG);
  if (serverConfig != nullptr)
    myConfig = std::make_unique<OvConfig>(*serverConfig);
  myIsAnySectionEditable = source->isSectionEditable();
  source->unlock("OvQRobotUnionStartupConfigData::OvQRobotUnionStartupConfigData()");
}

OvQRobotUnionStartupConfigData::~OvQRobotUnionStartupConfigData() = default;

void OvQRobotUnionStartupConfigData::startInit() {}

OvConfig *OvQRobotUnionStartupConfigData::getConfig(int)
{
  // The index is ignored, so every kind of configuration yields the same copy. It stays owned by
  // this object and is null when the source had no server configuration.
  return myConfig.get();
}

bool OvQRobotUnionStartupConfigData::isActionAvailable(int action)
{
  // The check comes before the array access, so an action such as 2 or -1 gives false without
  // reading outside the two stored flags.
  return (action == 0 || action == 1) ? myIsActionAvailable[action] : false;
}

bool OvQRobotUnionStartupConfigData::isConfigModified(int) { return false; }
void OvQRobotUnionStartupConfigData::setConfigModified(int, bool, bool) {}

bool OvQRobotUnionStartupConfigData::isEmpty()
{
  return myIsEmpty;
}

bool OvQRobotUnionStartupConfigData::isEditInProgress(bool) { return false; }
void OvQRobotUnionStartupConfigData::setEditInProgress(bool) {}
bool OvQRobotUnionStartupConfigData::isSaveInProgress(bool) { return false; }
void OvQRobotUnionStartupConfigData::copyConfig(int, int, bool, bool) {}
bool OvQRobotUnionStartupConfigData::save() { return false; }
bool OvQRobotUnionStartupConfigData::saveToFile(const QString &) { return false; }
bool OvQRobotUnionStartupConfigData::saveToFile(const QString &, const QStringList *) { return false; }
bool OvQRobotUnionStartupConfigData::loadFromFile(const QString &) { return false; }
bool OvQRobotUnionStartupConfigData::loadFromFile(const QString &, const QStringList *) { return false; }
bool OvQRobotUnionStartupConfigData::resetToDefault(const QString &) { return false; }
bool OvQRobotUnionStartupConfigData::resetToCurrent() { return false; }

bool OvQRobotUnionStartupConfigData::isSectionEditable(const QString &)
{
  return true;
}

bool OvQRobotUnionStartupConfigData::isSectionEditable()
{
  return myIsAnySectionEditable;
}
