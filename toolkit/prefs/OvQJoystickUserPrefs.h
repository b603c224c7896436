#ifndef OVQJOYSTICKUSERPREFS_H
#define OVQJOYSTICKUSERPREFS_H

#include "OvQUserPrefs.h"

/// Joystick preferences (group "/JoystickPrefs"): the camera's fly mode and
/// a joystick mode number. The setters announce a change through their own
/// signal, never through prefsChanged(). The joystick owns the live object.
class OvQJoystickUserPrefs : public OvQUserPrefs
{
  Q_OBJECT

public:
  explicit OvQJoystickUserPrefs(bool readNow, QObject *parent = nullptr,
                                const char *name = nullptr);
  ~OvQJoystickUserPrefs() override;

  /// Copies through the setters, so each changed value emits its signal.
  bool setPrefs(const OvQUserPrefs *other) override;
  OvQUserPrefs *clone() override;
  OvQUserPrefs *createDefault() override;
  QString getGroupName() const override;
  void doSaveState(QSettings *settings) override;
  /// A missing key keeps the current value.
  void doReadState(QSettings *settings) override;

  virtual bool isCameraFlip() const;
  virtual int getMode() const;

public slots:
  virtual void setCameraFlip(bool isFlip);
  virtual void setMode(int mode);

signals:
  void cameraFlipChanged(bool isFlip);
  void modeChanged(int mode);

private:
  bool myIsCameraFlip;
  int myMode;
};

#endif // OVQJOYSTICKUSERPREFS_H
