#ifndef OVACTIONJOYDRIVE_H
#define OVACTIONJOYDRIVE_H

#include "OvAction.h"
#include "OvActionDesired.h"

class OvJoyHandler;

/// Drives the robot from the computer's joystick while button 1 is held:
/// full forward or back asks for trans vel max, full right or left for a
/// heading change of turn amount max (right turns clockwise). With a throttle
/// range set and a joystick with a third axis, that axis picks the full speed
/// between the low and the high speed.
///
/// The joystick handler is the library's one (Orvo::getJoyHandler); when
/// there is none the action makes it, opens the device and installs it, and
/// the library keeps it. With the button up the action stops the robot when
/// told to, and otherwise asks for nothing, leaving the robot to actions of
/// lower priority. Runs in the robot's cycle, with the robot locked.
class OvActionJoydrive : public OvAction
{
public:
  explicit OvActionJoydrive(const char *name = "joydrive", double transVelMax = 400,
                            double turnAmountMax = 15, bool stopIfNoButtonPressed = true,
                            bool useOSCalibrationForJoystick = true);
  ~OvActionJoydrive() override;

  void setFullSpeeds(double transVelMax, double turnAmountMax);
  void setStopWithoutButton(bool stopWithoutButton) { myStopIfNoButtonPressed = stopWithoutButton; }
  bool getStopWithoutButton() const { return myStopIfNoButtonPressed; }
  /// Passed on to the joystick handler at once.
  void setUseOSCalibration(bool useOSCalibration);
  bool getUseOSCalibration() const { return myUseOSCal; }
  /// Whether the joystick handler has found a joystick.
  bool hasJoystick() const;
  /// Full speed from the throttle axis: low at one end, high at the other.
  void setThrottleRange(double lowSpeed, double highSpeed);

  OvActionDesired *fire(OvActionDesired currentDesired) override;
  OvActionDesired *getDesired() override { return &myDesired; }
  const OvActionDesired *getDesired() const override { return &myDesired; }

protected:
  OvJoyHandler *myJoyHandler; ///< not owned: the library's
  double myTransVelMax = 0;
  double myTurnAmountMax = 0;
  bool myStopIfNoButtonPressed;
  bool myUseOSCal;
  bool myPreviousUseOSCal;
  bool myUseThrottle = false;
  double myLowThrottle = 0;
  double myHighThrottle = 0;
  OvActionDesired myDesired;
};

#endif // OVACTIONJOYDRIVE_H
