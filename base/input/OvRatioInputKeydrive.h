#ifndef OVRATIOINPUTKEYDRIVE_H
#define OVRATIOINPUTKEYDRIVE_H

#include "OvFunctor.h"

class OvActionRatioInput;
class OvRobot;

/// Feeds a ratio action from the terminal's keys, through the library's key
/// handler (Orvo::getKeyHandler; made, installed and attached to the robot
/// at the first fire when there is none).
///
///   OvActionRatioInput ratio;
///   robot.addAction(&ratio, 50);
///   OvRatioInputKeydrive keys(&robot, &ratio, 25, 5);   // made after ratio
///
/// Up and down step the translation by the increment within [-100, 100]; left
/// and right turn fully for one cycle; on a robot that moves sideways, z and
/// x (either case) step the lateral percentage; space zeroes translation,
/// rotation and lateral. The throttle is always 100.
///
/// The keys are taken at the first fire of the ratio action and given up
/// when the action is deactivated (and taken again at the first fire after
/// it is activated) or when this input is destroyed. Everything runs on the
/// robot's cycle thread with the robot locked. Destroy the input before its
/// ratio action.
class OvRatioInputKeydrive
{
public:
  OvRatioInputKeydrive(OvRobot *robot, OvActionRatioInput *input, int priority,
                       double velIncrement);
  /// Leaves the ratio action's callbacks and gives its keys up.
  virtual ~OvRatioInputKeydrive();

  OvRatioInputKeydrive(const OvRatioInputKeydrive &) = delete;
  OvRatioInputKeydrive &operator=(const OvRatioInputKeydrive &) = delete;

  void up();
  void down();
  void left();
  void right();
  void z();
  void x();
  void space();

  void takeKeys();
  void giveUpKeys();
  /// The ratio action's activate and deactivate callbacks.
  void activate();
  void deactivate();
  /// Passes the percentages on; takes the keys the first time.
  void fireCallback();

  /// The fire callback (named "Keydrive"), for whoever needs to find it.
  OvFunctor *getFireCB() { return &myFireCB; }

protected:
  OvRobot *myRobot;            ///< not owned
  OvActionRatioInput *myInput; ///< not owned
  double myTransRatio = 0;
  double myRotRatio = 0;
  double myLatRatio = 0;
  double myThrottle = 100;
  double myVelIncrement;
  double myLatVelIncrement;
  bool myHaveKeys = false;
  OvFunctorC<OvRatioInputKeydrive> myUpCB;
  OvFunctorC<OvRatioInputKeydrive> myDownCB;
  OvFunctorC<OvRatioInputKeydrive> myLeftCB;
  OvFunctorC<OvRatioInputKeydrive> myRightCB;
  OvFunctorC<OvRatioInputKeydrive> myZCB;
  OvFunctorC<OvRatioInputKeydrive> myXCB;
  OvFunctorC<OvRatioInputKeydrive> mySpaceCB;
  OvFunctorC<OvRatioInputKeydrive> myFireCB;
  OvFunctorC<OvRatioInputKeydrive> myActivateCB;
  OvFunctorC<OvRatioInputKeydrive> myDeactivateCB;
};

#endif // OVRATIOINPUTKEYDRIVE_H
