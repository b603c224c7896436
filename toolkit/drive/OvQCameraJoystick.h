#ifndef OVQCAMERAJOYSTICK_H
#define OVQCAMERAJOYSTICK_H

#include "OvQHasCameraName.h"
#include "OvQModalJoystick.h"

#include <QObject>
#include <QString>

/// Modes 20 and up: points one camera of the robot. Every camera mode takes
/// the next id of a count that starts at 20, in the order they are made.
/// While button 1, 2 or 3 is held every poll sends DRIVE_CAMERA with the pan
/// 2 x and the tilt 3 y from the stick (an axis within 0.1 of the middle, or
/// under a fifth of the other, counts as 0), and the zoom +2 for button 2 or
/// -2 for button 3; button 4 sends RESET_CAMERA. With the flip flag (the
/// preferences' fly mode) the tilt changes sign. Nothing is sent when the
/// buttons are let go.
class OvQCameraJoystick : public QObject, public OvQModalJoystick, public OvQHasCameraName
{
  Q_OBJECT

public:
  /// The flip flag follows the joystick preferences' camera flip.
  explicit OvQCameraJoystick(const QString &cameraName);
  /// The flip flag as given, not following the preferences.
  OvQCameraJoystick(const QString &cameraName, bool isFlip);
  ~OvQCameraJoystick() override;

  int modeId() override;
  /// Always.
  bool isModeSwitchAllowed(bool isToPrevious) override;
  /// The robot has a commander that takes DRIVE_CAMERA for this camera.
  bool canActivate(int robotId) override;
  QString cameraName() override;
  void handleInput(OvJoyHandler *reader, OvQRobotCommander *commander) override;
  bool isFlipCameraJoystick() const;

public slots:
  virtual void setFlipCameraJoystick(bool isFlip);

protected:
  const int myModeId;
  const QString myCameraName;
  bool myIsFlip;
};

#endif // OVQCAMERAJOYSTICK_H
