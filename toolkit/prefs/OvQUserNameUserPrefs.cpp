#include "OvQUserNameUserPrefs.h"

OvQUserNameUserPrefs::OvQUserNameUserPrefs(const QString &group, bool readNow, QObject *parent,
                                           const char *name)
  : OvQUserPrefs(parent, name),
    myGroupName(group)
{
  if (readNow)
  {
    readState();
    connectSaveOnQuit();
  }
}

OvQUserNameUserPrefs::~OvQUserNameUserPrefs() = default;

bool OvQUserNameUserPrefs::setPrefs(const OvQUserPrefs *other)
{
  if (qobject_cast<const OvQUserNameUserPrefs *>(other) == nullptr)
    return false;
  emit prefsChanged();
  return true;
}

OvQUserPrefs *OvQUserNameUserPrefs::clone()
{
  return new OvQUserNameUserPrefs(myGroupName, false);
}

OvQUserPrefs *OvQUserNameUserPrefs::createDefault()
{
  return new OvQUserNameUserPrefs(myGroupName, false);
}

QString OvQUserNameUserPrefs::getGroupName() const
{
  return myGroupName;
}

void OvQUserNameUserPrefs::doSaveState(QSettings *)
{
}

void OvQUserNameUserPrefs::doReadState(QSettings *)
{
}
