#ifndef OVQROBOTRATIOJOYSTICK_H
#define OVQROBOTRATIOJOYSTICK_H

#include "OvQModalJoystick.h"

class OvQRobotCommander;

/// Mode 4: drives a robot whose server offers the ratio drive (RATIO_DRIVE)
/// and that cannot move sideways. While button 1 is held, the translation
/// 100 y, the rotation -100 x and the throttle 50 (axis 3 + 1), in whole
/// percent, are sent whenever they (or the commander) differ from those sent
/// last; letting go of button 1, or of every button, sends zeros once. Button
/// 4 resets the robot's cameras.
class OvQRobotRatioJoystick : public OvQModalJoystick
{
public:
  OvQRobotRatioJoystick();
  ~OvQRobotRatioJoystick() override;

  /// Always.
  bool isModeSwitchAllowed(bool isToPrevious) override;
  /// The robot's commander offers RATIO_DRIVE and the robot's data reports
  /// no sideways motion.
  bool canActivate(int robotId) override;
  int modeId() override;
  void handleInput(OvJoyHandler *reader, OvQRobotCommander *commander) override;
  /// Once per release: zeros, unless they were sent last.
  void release(OvJoyHandler *reader, OvQRobotCommander *commander) override;
  /// Takes zeros as the values sent last.
  void activate(OvJoyHandler *reader, OvQRobotCommander *commander) override;
  /// Releases the robot when it was not released.
  void deactivate(OvJoyHandler *reader, OvQRobotCommander *commander) override;

  /// Sends RATIO_DRIVE when the commander or a value differs from those of
  /// the last one sent. Without a commander only the commander is forgotten.
  virtual void sendIfChanged(OvQRobotCommander *commander, int translation, int rotation,
                             int throttle);

protected:
  LastRatioDrive myLastSent;
};

#endif // OVQROBOTRATIOJOYSTICK_H
