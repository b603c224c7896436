#ifndef OVQUSERNAMEUSERPREFS_H
#define OVQUSERNAMEUSERPREFS_H

#include "OvQUserPrefs.h"

/// User names entered at login, kept in the group given at construction
/// (the environment uses "Users").
class OvQUserNameUserPrefs : public OvQUserPrefs
{
  Q_OBJECT

public:
  OvQUserNameUserPrefs(const QString &group, bool readNow, QObject *parent = nullptr,
                       const char *name = nullptr);
  ~OvQUserNameUserPrefs() override;

  bool setPrefs(const OvQUserPrefs *other) override;
  OvQUserPrefs *clone() override;
  OvQUserPrefs *createDefault() override;
  QString getGroupName() const override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

private:
  QString myGroupName;
};

#endif // OVQUSERNAMEUSERPREFS_H
