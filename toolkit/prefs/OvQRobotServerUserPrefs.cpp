#include "OvQRobotServerUserPrefs.h"

OvQRobotServerUserPrefs::OvQRobotServerUserPrefs(bool readNow, QObject *parent, const char *name)
  : OvQUserPrefs(parent, name)
{
  if (readNow)
  {
    readState();
    connectSaveOnQuit();
  }
}

OvQRobotServerUserPrefs::~OvQRobotServerUserPrefs() = default;

bool OvQRobotServerUserPrefs::setPrefs(const OvQUserPrefs *other)
{
  if (qobject_cast<const OvQRobotServerUserPrefs *>(other) == nullptr)
    return false;
  emit prefsChanged();
  return true;
}

OvQUserPrefs *OvQRobotServerUserPrefs::clone()
{
  return new OvQRobotServerUserPrefs(false);
}

OvQUserPrefs *OvQRobotServerUserPrefs::createDefault()
{
  return new OvQRobotServerUserPrefs(false);
}

QString OvQRobotServerUserPrefs::getGroupName() const
{
  return QStringLiteral("/Robots");
}

void OvQRobotServerUserPrefs::doSaveState(QSettings *)
{
}

void OvQRobotServerUserPrefs::doReadState(QSettings *)
{
}
