#ifndef OVQJOYSTICK_H
#define OVQJOYSTICK_H

#include <QObject>

class OvQJoystickUserPrefs;

/// The program's joystick. So far only the singleton and its preferences.
class OvQJoystick : public QObject
{
  Q_OBJECT

public:
  /// The singleton, made on first use.
  static OvQJoystick *getIt();

  /// The joystick's preferences, made on first use with the read-now flag
  /// given then (later flags are ignored) and the joystick as parent.
  OvQJoystickUserPrefs *getUserPrefs(bool readNow);

protected:
  OvQJoystick();
  ~OvQJoystick() override;

  OvQJoystickUserPrefs *myUserPrefs;
};

#endif // OVQJOYSTICK_H
