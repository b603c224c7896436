#ifndef OVQUSERINFO_H
#define OVQUSERINFO_H

#include <QString>

/// The user name and password a toolkit connects with.
///
/// The password is handed only to the client base's login; it is never
/// logged or shown, whatever the log options say.
class OvQUserInfo
{
public:
  OvQUserInfo() = default;
  OvQUserInfo(const QString &userName, const QString &password);

  const QString &getUserName() const { return myUserName; }
  const QString &getPassword() const { return myPassword; }
  bool hasPassword() const { return !myPassword.isEmpty(); }

private:
  QString myUserName;
  QString myPassword;
};

#endif // OVQUSERINFO_H
