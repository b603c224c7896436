#ifndef OVQLOCATIONUSERPREFS_H
#define OVQLOCATIONUSERPREFS_H

#include "OvQUserPrefs.h"

/// How this installation names itself to robot servers (group "/Location"):
/// the computer name, the goal nearest to the operator and whether the user
/// has been asked for them.
class OvQLocationUserPrefs : public OvQUserPrefs
{
  Q_OBJECT

public:
  explicit OvQLocationUserPrefs(bool readNow, QObject *parent = nullptr,
                                const char *name = nullptr);
  ~OvQLocationUserPrefs() override;

  bool setPrefs(const OvQUserPrefs *other) override;
  OvQUserPrefs *clone() override;
  OvQUserPrefs *createDefault() override;
  QString getGroupName() const override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual bool isUserPrompted() const;
  virtual QString getComputerName() const;
  virtual QString getNearestGoalName() const;

public slots:
  virtual void setUserPrompted(bool isPrompted);
  virtual void setComputerName(const QString &computerName);
  virtual void setNearestGoalName(const QString &goalName);

private:
  bool myIsUserPrompted;
  QString myComputerName;
  QString myNearestGoalName;
};

#endif // OVQLOCATIONUSERPREFS_H
