/*
 * Holds the two joystick settings and routes both copying and reading through the setters, so
 * listeners hear of each value that really changes, one signal per value. Only an object made with
 * readNow loads the stored state and is connected for saving on quit.
 */
#include "OvQJoystickUserPrefs.h"

#include <QSettings>

OvQJoystickUserPrefs::OvQJoystickUserPrefs(bool readNow, QObject *parent, const char *name)
  : OvQUserPrefs(parent, name),
    myIsCameraFlip(false),
    myMode(0)
{
  if (readNow)
  {
    readState();
    connectSaveOnQuit();
  }
}

OvQJoystickUserPrefs::~OvQJoystickUserPrefs() = default;

bool OvQJoystickUserPrefs::setPrefs(const OvQUserPrefs *other)
{
  const OvQJoystickUserPrefs *prefs = qobject_cast<const OvQJoystickUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  // The two values change one after the other: a slot of cameraFlipChanged() still sees the old
  // mode.
  setCameraFlip(prefs->myIsCameraFlip);
  setMode(prefs->myMode);
  return true;
}

OvQUserPrefs *OvQJoystickUserPrefs::clone()
{
  OvQJoystickUserPrefs *copy = new OvQJoystickUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

OvQUserPrefs *OvQJoystickUserPrefs::createDefault()
{
  return new OvQJoystickUserPrefs(false);
}

QString OvQJoystickUserPrefs::getGroupName() const
{
  return QStringLiteral("/JoystickPrefs");
}

void OvQJoystickUserPrefs::doSaveState(QSettings *settings)
{
  settings->setValue(QStringLiteral("/isCameraFlip"), myIsCameraFlip);
  // QSettings::status() holds the first error met, so a failure here is reported again after the
  // mode. Saving goes on regardless.
  if (settings->status() != QSettings::NoError)
    qDebug("OvQJoystickUserPrefs::saveState() error saving isCameraFlip");
  settings->setValue(QStringLiteral("/mode"), myMode);
  if (settings->status() != QSettings::NoError)
    qDebug("OvQJoystickUserPrefs::saveState() error saving mode");
}

void OvQJoystickUserPrefs::doReadState(QSettings *settings)
{
  const QString flipKey = QStringLiteral("/isCameraFlip");
  if (settings->contains(flipKey))
    setCameraFlip(readBoolEntry(settings, flipKey, false));
  // Without the contains() check a missing key would set the fallback 0; with it, a current mode
  // of 2 stays 2.
  const QString modeKey = QStringLiteral("/mode");
  if (settings->contains(modeKey))
    setMode(readNumEntry(settings, modeKey, 0));
}

bool OvQJoystickUserPrefs::isCameraFlip() const { return myIsCameraFlip; }
int OvQJoystickUserPrefs::getMode() const { return myMode; }

void OvQJoystickUserPrefs::setCameraFlip(bool isFlip)
{
  if (isFlip == myIsCameraFlip)
    return;
  myIsCameraFlip = isFlip;
  emit cameraFlipChanged(isFlip);
}

void OvQJoystickUserPrefs::setMode(int mode)
{
  if (mode == myMode)
    return;
  myMode = mode;
  emit modeChanged(mode);
}
