#ifndef OVQUSERNAMEUSERPREFS_H
#define OVQUSERNAMEUSERPREFS_H

#include "OvQStringHistoryUserPrefs.h"

/// The history of user names entered at login, group "Users". Its clones and
/// defaults are plain string histories of the same group.
class OvQUserNameUserPrefs : public OvQStringHistoryUserPrefs
{
  Q_OBJECT

public:
  explicit OvQUserNameUserPrefs(bool readNow, QObject *parent = nullptr,
                                const char *name = nullptr);
  ~OvQUserNameUserPrefs() override;
};

#endif // OVQUSERNAMEUSERPREFS_H
