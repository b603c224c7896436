#ifndef OVQKEYBOARDUSERPREFS_H
#define OVQKEYBOARDUSERPREFS_H

#include "OvQUserPrefs.h"

/// Keyboard preferences (group "/KeyboardPrefs").
class OvQKeyboardUserPrefs : public OvQUserPrefs
{
  Q_OBJECT

public:
  explicit OvQKeyboardUserPrefs(bool readNow, QObject *parent = nullptr,
                                const char *name = nullptr);
  ~OvQKeyboardUserPrefs() override;

  bool setPrefs(const OvQUserPrefs *other) override;
  OvQUserPrefs *clone() override;
  OvQUserPrefs *createDefault() override;
  QString getGroupName() const override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;
};

#endif // OVQKEYBOARDUSERPREFS_H
