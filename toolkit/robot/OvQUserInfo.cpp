/*
 * Copies the given user name and password into the object's fields.
 */
#include "OvQUserInfo.h"

OvQUserInfo::OvQUserInfo(const QString &userName, const QString &password)
  : myUserName(userName), myPassword(password)
{
}
