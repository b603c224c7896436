#ifndef CORVANMULTIROBOTUSERPREFS_H
#define CORVANMULTIROBOTUSERPREFS_H

#include "OvQUserPrefs.h"

/// Which conditions of a robot ask for the operator's attention while several
/// robots are watched, group "/MultiRobotPrefs": seven switches, all on until
/// saved otherwise. The robot list's items read six of them and turn a
/// robot's entry orange while a switched-on condition holds; the seventh,
/// "/isNotifyDisconnect", is for the main window's message about a lost robot
/// behind a central server.
///
/// The application keeps one, made by the main window with the read-now flag
/// (CorvanMainWindow::multiRobotPrefs()); readers follow prefsChanged().
/// GUI thread only.
class CorvanMultiRobotUserPrefs : public OvQUserPrefs
{
  Q_OBJECT

public:
  /// With readNow the saved state is read at once and saved again when the
  /// application is about to quit.
  explicit CorvanMultiRobotUserPrefs(bool readNow, QObject *parent = nullptr, const char *name = nullptr);
  ~CorvanMultiRobotUserPrefs() override;

  /// Copies the seven switches and announces prefsChanged(), changed or not;
  /// false for null or another class.
  bool setPrefs(const OvQUserPrefs *other) override;
  OvQUserPrefs *clone() override;
  OvQUserPrefs *createDefault() override;
  QString getGroupName() const override;
  void doSaveState(QSettings *settings) override;
  /// A missing key keeps the value held.
  void doReadState(QSettings *settings) override;

  virtual bool isNotifyDisconnect() const;
  virtual bool isNotifyPendingPopupMsg() const;
  virtual bool isNotifyPendingSystemMsg() const;
  virtual bool isNotifyLost() const;
  virtual bool isNotifyMotorsDisabled() const;
  virtual bool isNotifyPaused() const;
  virtual bool isNotifyDockingShutdown() const;

public slots:
  // Each announces prefsChanged() when the value changes.
  virtual void setNotifyDisconnect(bool isOn);
  virtual void setNotifyPendingPopupMsg(bool isOn);
  virtual void setNotifyPendingSystemMsg(bool isOn);
  virtual void setNotifyLost(bool isOn);
  virtual void setNotifyMotorsDisabled(bool isOn);
  virtual void setNotifyPaused(bool isOn);
  virtual void setNotifyDockingShutdown(bool isOn);

private:
  /// The switches in the order of their keys.
  enum Switch
  {
    NOTIFY_DISCONNECT = 0,
    NOTIFY_PENDING_POPUP_MSG,
    NOTIFY_PENDING_SYSTEM_MSG,
    NOTIFY_LOST,
    NOTIFY_MOTORS_DISABLED,
    NOTIFY_PAUSED,
    NOTIFY_DOCKING_SHUTDOWN,
    SWITCH_COUNT
  };

  void setSwitch(Switch which, bool isOn);

  bool mySwitches[SWITCH_COUNT];
};

#endif // CORVANMULTIROBOTUSERPREFS_H
