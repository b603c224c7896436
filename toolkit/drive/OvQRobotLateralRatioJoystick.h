#ifndef OVQROBOTLATERALRATIOJOYSTICK_H
#define OVQROBOTLATERALRATIOJOYSTICK_H

#include "OvQModalJoystick.h"

class OvQRobotCommander;

/// Mode 5: drives a robot that offers the ratio drive (RATIO_DRIVE) and can
/// move sideways. Buttons 1, 2, 6, 4 and 3 (the first held of them, in that
/// order) choose what the stick does:
///
///   button  translation   rotation      throttle   lateral
///   1       100 y         -100 x        100 t      0
///   2       100 y         100 axis 4    100 t      -100 x
///   6       100 v         100 axis 3    100        -100 x
///   4       100 y         0             100 t      -100 x
///   3       0             -100 x        100 t      100 y
///
/// where t is 1, or (axis 3 + 1) / 2 on a joystick with a third axis, and v
/// joins y and axis 4 past a dead zone of 0.1. Values are sent when they (or
/// the commander) differ from those sent last; letting go sends 0, 0, 50, 0
/// once. Button 6 drives here, so it never leaves this mode; button 5 does.
class OvQRobotLateralRatioJoystick : public OvQModalJoystick
{
public:
  /// |y| and |axis 4| below this count as centred for button 6.
  static constexpr double DEAD_ZONE = 0.1;
  /// The throttle sent with a stop, in percent.
  static constexpr double STOP_THROTTLE = 50.0;

  OvQRobotLateralRatioJoystick();
  ~OvQRobotLateralRatioJoystick() override;

  /// False towards the previous mode (button 6), true towards the next.
  bool isModeSwitchAllowed(bool isToPrevious) override;
  /// The robot's commander offers RATIO_DRIVE and the robot's data reports
  /// sideways motion.
  bool canActivate(int robotId) override;
  int modeId() override;
  void handleInput(OvJoyHandler *reader, OvQRobotCommander *commander) override;
  /// Once per release: 0, 0, 50, 0, unless they were sent last.
  void release(OvJoyHandler *reader, OvQRobotCommander *commander) override;
  /// Takes zeros as the values sent last.
  void activate(OvJoyHandler *reader, OvQRobotCommander *commander) override;
  /// Releases the robot when it was not released.
  void deactivate(OvJoyHandler *reader, OvQRobotCommander *commander) override;

  /// Sends RATIO_DRIVE when the commander or a value differs from those of
  /// the last one sent. Without a commander only the commander is forgotten.
  virtual void sendIfChanged(OvQRobotCommander *commander, double translation, double rotation,
                             double throttle, double lateral);

protected:
  LastRatioDrive myLastSent;
  /// Whether a drive button moved the robot since the last stop.
  bool myIsMoving;
};

#endif // OVQROBOTLATERALRATIOJOYSTICK_H
