#include "OvQRobotCommander.h"

#include "OvLog.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotToolkit.h"

#include <QMutex>
#include <QMutexLocker>

OvQRobotCommander *OvQRobotCommander::getIt(int robotId)
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  return toolkit != nullptr ? toolkit->getRobotCommander() : nullptr;
}

OvQRobotCommanderUserPrefs *OvQRobotCommander::getUserPrefs(bool readNow)
{
  static QMutex mutex;
  static OvQRobotCommanderUserPrefs *prefs = nullptr;
  QMutexLocker locker(&mutex);
  if (prefs == nullptr)
    prefs = new OvQRobotCommanderUserPrefs(readNow);
  return prefs;
}

OvQRobotCommander::OvQRobotCommander(int robotId) : QObject(nullptr), myRobotId(robotId)
{
}

OvQRobotCommander::~OvQRobotCommander() = default;

int OvQRobotCommander::robotId() const
{
  return myRobotId;
}

bool OvQRobotCommander::isCommandAvailable(int)
{
  return false;
}

bool OvQRobotCommander::isCommandEnabled(int commandId)
{
  return isCommandAvailable(commandId);
}

bool OvQRobotCommander::isCameraCommandAvailable(int, const QString &)
{
  return false;
}

bool OvQRobotCommander::sendCommand(int) { return false; }
bool OvQRobotCommander::sendCommand(int, int) { return false; }
bool OvQRobotCommander::sendCommand(int, const QString &) { return false; }
bool OvQRobotCommander::sendCameraCommand(int, const QString &) { return false; }
bool OvQRobotCommander::sendCameraCommand(int, const QString &, int) { return false; }

const OvQRobotCommander::CustomCommand *
OvQRobotCommander::findCustomCommand(const QString &name) const
{
  for (const CustomCommand &command : myCustomCommands)
    if (command.name == name)
      return &command;
  return nullptr;
}

QStringList OvQRobotCommander::customCommands()
{
  QStringList names;
  for (const CustomCommand &command : myCustomCommands)
    names << command.name;
  return names;
}

bool OvQRobotCommander::isCommandValid(const QString &name)
{
  return findCustomCommand(name) != nullptr;
}

bool OvQRobotCommander::isParamRequired(const QString &name)
{
  const CustomCommand *command = findCustomCommand(name);
  return command != nullptr && command->isParamRequired;
}

QString OvQRobotCommander::commandDescription(const QString &name)
{
  const CustomCommand *command = findCustomCommand(name);
  return command != nullptr ? command->description : QString();
}

void OvQRobotCommander::addCustomCommand(const QString &name, const QString &description,
                                         bool isParamRequired)
{
  if (findCustomCommand(name) != nullptr)
  {
    OvLog::log(OvLog::Normal, "OvQRobotCommander::addCustomCommand() %s already added",
               name.toLatin1().constData());
    return;
  }
  myCustomCommands.push_back(CustomCommand{name, description, isParamRequired});
}

void OvQRobotCommander::destroy()
{
  deleteLater();
}
