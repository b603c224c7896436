#include "OvQConfigDialog.h"

#include "OvQConfigUserPrefs.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>

OvQConfigUserPrefs *OvQConfigDialog::getUserPrefs(const QString &groupName)
{
  static QMutex mutex;
  // Never deleted: the objects save on quit and are used until the end.
  static QMap<QString, OvQConfigUserPrefs *> *prefsByGroup =
      new QMap<QString, OvQConfigUserPrefs *>();
  QMutexLocker locker(&mutex);
  OvQConfigUserPrefs *prefs = prefsByGroup->value(groupName, nullptr);
  if (prefs == nullptr)
  {
    prefs = new OvQConfigUserPrefs(groupName, true);
    prefsByGroup->insert(groupName, prefs);
  }
  return prefs;
}
