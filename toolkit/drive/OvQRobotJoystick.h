#ifndef OVQROBOTJOYSTICK_H
#define OVQROBOTJOYSTICK_H

#include "OvQModalJoystick.h"

/// Mode 1: drives a robot whose server offers the plain drive (DRIVE) and
/// not the ratio drive. While button 1 is held every poll sends DRIVE with
/// the rotation -20 x and the translation y times a speed that axis 3 sets
/// (up to 500 forward, 100 backward); letting go of button 1, or of every
/// button, sends DRIVE 0, 0. Button 4 resets the robot's cameras.
class OvQRobotJoystick : public OvQModalJoystick
{
public:
  OvQRobotJoystick();
  ~OvQRobotJoystick() override;

  /// Always.
  bool isModeSwitchAllowed(bool isToPrevious) override;
  /// The robot's commander offers DRIVE and not RATIO_DRIVE.
  bool canActivate(int robotId) override;
  int modeId() override;
  void handleInput(OvJoyHandler *reader, OvQRobotCommander *commander) override;
  /// Once per release: DRIVE 0, 0.
  void release(OvJoyHandler *reader, OvQRobotCommander *commander) override;
  /// Releases the robot when it was not released.
  void deactivate(OvJoyHandler *reader, OvQRobotCommander *commander) override;

protected:
  /// Whether the last drive sent moved the robot (button 1 was held).
  bool myIsDriving;
};

#endif // OVQROBOTJOYSTICK_H
