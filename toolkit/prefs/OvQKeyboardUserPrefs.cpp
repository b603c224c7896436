#include "OvQKeyboardUserPrefs.h"

OvQKeyboardUserPrefs::OvQKeyboardUserPrefs(bool readNow, QObject *parent, const char *name)
  : OvQUserPrefs(parent, name)
{
  if (readNow)
  {
    readState();
    connectSaveOnQuit();
  }
}

OvQKeyboardUserPrefs::~OvQKeyboardUserPrefs() = default;

bool OvQKeyboardUserPrefs::setPrefs(const OvQUserPrefs *other)
{
  if (qobject_cast<const OvQKeyboardUserPrefs *>(other) == nullptr)
    return false;
  emit prefsChanged();
  return true;
}

OvQUserPrefs *OvQKeyboardUserPrefs::clone()
{
  return new OvQKeyboardUserPrefs(false);
}

OvQUserPrefs *OvQKeyboardUserPrefs::createDefault()
{
  return new OvQKeyboardUserPrefs(false);
}

QString OvQKeyboardUserPrefs::getGroupName() const
{
  return QStringLiteral("/KeyboardPrefs");
}

void OvQKeyboardUserPrefs::doSaveState(QSettings *)
{
}

void OvQKeyboardUserPrefs::doReadState(QSettings *)
{
}
