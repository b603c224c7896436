#include "OvQUserNameUserPrefs.h"

OvQUserNameUserPrefs::OvQUserNameUserPrefs(bool readNow, QObject *parent, const char *name)
  : OvQStringHistoryUserPrefs(QStringLiteral("Users"), readNow, parent, name)
{
}

OvQUserNameUserPrefs::OvQUserNameUserPrefs(const QString &group, bool readNow, QObject *parent,
                                           const char *name)
  : OvQStringHistoryUserPrefs(group, readNow, parent, name)
{
}

OvQUserNameUserPrefs::~OvQUserNameUserPrefs() = default;
