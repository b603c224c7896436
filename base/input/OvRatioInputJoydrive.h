#ifndef OVRATIOINPUTJOYDRIVE_H
#define OVRATIOINPUTJOYDRIVE_H

#include "OvFunctor.h"

class OvActionRatioInput;
class OvJoyHandler;
class OvRobot;

/// Feeds a ratio action from the computer's joystick while button 1 is held:
/// forward and back give the translation, sideways the rotation (right turns
/// clockwise), a third axis the throttle (100 without one).
///
/// When the button is let go the input sends one stop (translation and
/// rotation 0, the throttle kept), after which the percentages of inputs of
/// lower priority stand; with stop without button it sends the stop every
/// cycle instead. The joystick handler is the library's one; when there is
/// none this input makes, opens and installs it, and the library keeps it.
/// Runs on the robot's cycle thread; destroy it before its ratio action.
class OvRatioInputJoydrive
{
public:
  OvRatioInputJoydrive(OvRobot *robot, OvActionRatioInput *input, int priority = 50,
                       bool stopIfNoButtonPressed = false, bool useOSCalibration = true);
  /// Leaves the ratio action's fire callbacks.
  virtual ~OvRatioInputJoydrive();

  OvRatioInputJoydrive(const OvRatioInputJoydrive &) = delete;
  OvRatioInputJoydrive &operator=(const OvRatioInputJoydrive &) = delete;

  void setStopWithoutButton(bool stopWithoutButton) { myStopIfNoButtonPressed = stopWithoutButton; }
  bool getStopWithoutButton() const { return myStopIfNoButtonPressed; }
  /// Passed on to the joystick handler at once.
  void setUseOSCalibration(bool useOSCalibration);
  bool getUseOSCalibration() const { return myUseOSCal; }
  bool hasJoystick() const;
  void fireCallback();

protected:
  OvRobot *myRobot;            ///< not owned
  OvActionRatioInput *myInput; ///< not owned
  OvJoyHandler *myJoyHandler;  ///< not owned: the library's
  bool myStopIfNoButtonPressed;
  bool myUseOSCal;
  bool myPreviousUseOSCal;
  bool myFiredLast = false;
  OvFunctorC<OvRatioInputJoydrive> myFireCB;
};

#endif // OVRATIOINPUTJOYDRIVE_H
