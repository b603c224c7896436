/*
 * Binds the string history of the base class to the group "Users".
 */
#include "OvQUserNameUserPrefs.h"

OvQUserNameUserPrefs::OvQUserNameUserPrefs(bool readNow, QObject *parent, const char *name)
  : OvQStringHistoryUserPrefs(QStringLiteral("Users"), readNow, parent, name)
{
}

OvQUserNameUserPrefs::~OvQUserNameUserPrefs() = default;
