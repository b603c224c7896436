/*
 * Keeps the computer name, the nearest goal and the prompted flag, and exchanges them with
 * QSettings. Reading assigns the members directly and without a signal, while setters emit
 * prefsChanged() on a real change and setPrefs() emits it once per copy. Objects from clone() and
 * createDefault() are neither read nor saved on quit.
 */
#include "OvQLocationUserPrefs.h"

#include <QSettings>

OvQLocationUserPrefs::OvQLocationUserPrefs(bool readNow, QObject *parent, const char *name)
  : OvQUserPrefs(parent, name),
    myIsUserPrompted(false)
{
  if (readNow)
  {
    readState();
    connectSaveOnQuit();
  }
}

OvQLocationUserPrefs::~OvQLocationUserPrefs() = default;

bool OvQLocationUserPrefs::setPrefs(const OvQUserPrefs *other)
{
  // The cast yields null for a null pointer or a different class, so the copy is refused before
  // any member changes.
  const OvQLocationUserPrefs *prefs = qobject_cast<const OvQLocationUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  myIsUserPrompted = prefs->myIsUserPrompted;
  myComputerName = prefs->myComputerName;
  myNearestGoalName = prefs->myNearestGoalName;
  emit prefsChanged();
  return true;
}

OvQUserPrefs *OvQLocationUserPrefs::clone()
{
  // Made without a parent, so ownership passes to the caller. The signal from setPrefs() fires
  // before the caller can connect to the copy.
  OvQLocationUserPrefs *copy = new OvQLocationUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

OvQUserPrefs *OvQLocationUserPrefs::createDefault()
{
  return new OvQLocationUserPrefs(false);
}

QString OvQLocationUserPrefs::getGroupName() const
{
  return QStringLiteral("/Location");
}

void OvQLocationUserPrefs::doSaveState(QSettings *settings)
{
  settings->setValue(QStringLiteral("/isUserPrompted"), myIsUserPrompted);
  settings->setValue(QStringLiteral("/computerName"), myComputerName);
  settings->setValue(QStringLiteral("/nearestGoalName"), myNearestGoalName);
}

void OvQLocationUserPrefs::doReadState(QSettings *settings)
{
  // The fallbacks differ: the flag falls back to its current value, the names to an empty string.
  // Reading again with no stored name therefore clears a name set earlier, but leaves a true flag
  // true.
  myIsUserPrompted = readBoolEntry(settings, QStringLiteral("/isUserPrompted"), myIsUserPrompted);
  myComputerName = readTextEntry(settings, QStringLiteral("/computerName"), QString());
  myNearestGoalName = readTextEntry(settings, QStringLiteral("/nearestGoalName"), QString());
}

bool OvQLocationUserPrefs::isUserPrompted() const { return myIsUserPrompted; }
QString OvQLocationUserPrefs::getComputerName() const { return myComputerName; }
QString OvQLocationUserPrefs::getNearestGoalName() const { return myNearestGoalName; }

void OvQLocationUserPrefs::setUserPrompted(bool isPrompted)
{
  if (isPrompted == myIsUserPrompted)
    return;
  myIsUserPrompted = isPrompted;
  emit prefsChanged();
}

void OvQLocationUserPrefs::setComputerName(const QString &computerName)
{
  // QString treats null and empty as equal, so setting "" on a name that was not set yet emits
  // nothing.
  if (computerName == myComputerName)
    return;
  myComputerName = computerName;
  emit prefsChanged();
}

void OvQLocationUserPrefs::setNearestGoalName(const QString &goalName)
{
  if (goalName == myNearestGoalName)
    return;
  myNearestGoalName = goalName;
  emit prefsChanged();
}
