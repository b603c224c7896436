#include "OvQJoystick.h"

#include "OvQJoystickUserPrefs.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex ourJoystickMutex;
OvQJoystick *ourJoystick = nullptr;
}

OvQJoystick *OvQJoystick::getIt()
{
  QMutexLocker locker(&ourJoystickMutex);
  if (ourJoystick == nullptr)
    ourJoystick = new OvQJoystick();
  return ourJoystick;
}

OvQJoystick::OvQJoystick()
  : QObject(nullptr),
    myUserPrefs(nullptr)
{
  setObjectName(QStringLiteral("OvQJoystick"));
}

OvQJoystick::~OvQJoystick() = default;

OvQJoystickUserPrefs *OvQJoystick::getUserPrefs(bool readNow)
{
  QMutexLocker locker(&ourJoystickMutex);
  if (myUserPrefs == nullptr)
    myUserPrefs = new OvQJoystickUserPrefs(readNow, this);
  return myUserPrefs;
}
