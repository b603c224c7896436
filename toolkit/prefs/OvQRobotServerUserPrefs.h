#ifndef OVQROBOTSERVERUSERPREFS_H
#define OVQROBOTSERVERUSERPREFS_H

#include "OvQUserPrefs.h"

/// Robot server preferences (group "/Robots").
class OvQRobotServerUserPrefs : public OvQUserPrefs
{
  Q_OBJECT

public:
  explicit OvQRobotServerUserPrefs(bool readNow, QObject *parent = nullptr,
                                   const char *name = nullptr);
  ~OvQRobotServerUserPrefs() override;

  bool setPrefs(const OvQUserPrefs *other) override;
  OvQUserPrefs *clone() override;
  OvQUserPrefs *createDefault() override;
  QString getGroupName() const override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;
};

#endif // OVQROBOTSERVERUSERPREFS_H
