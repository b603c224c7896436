#ifndef OVACTIONRATIOINPUT_H
#define OVACTIONRATIOINPUT_H

#include <list>
#include <map>

#include "OvAction.h"
#include "OvFunctor.h"

class OvConfig;

/// Drives the robot from percentages instead of velocities: translation,
/// rotation and lateral in [-100, 100] (positive is forwards, to the left and
/// to the left) and a throttle in [0, 100], scaled every cycle by eight full
/// speeds and the robot's current maxima. The rotation and lateral speeds
/// granted shrink as the robot goes faster, and reversing a motion sharply
/// asks for a stronger deceleration.
///
/// Inputs (keyboard, joystick, the robot's joystick) register fire callbacks
/// and store their percentages there, just before they are used:
///
///   ratioInput.addFireCallback(50, &myFireCB);        // runs in every fire()
///   ratioInput.addActivateCallback(&myActivateCB, 2);
///   ...
///   ratioInput.RemFireCallback(&myFireCB);            // the input's own job
///
/// Fire callbacks run in ascending priority, so a higher priority's
/// percentages prevail. Activation and deactivation zero all four
/// percentages, the throttle included. No functor is owned.
///
/// A full speed below 1 takes the robot's value (see setFullSpeeds). While
/// the forward full speed is still 0 (a robot whose maxima are not yet
/// known) the speed fraction counts as 0, so no request is ever non-finite.
///
/// No lock: fire runs on the robot's cycle thread under the robot's lock;
/// other threads lock the robot around their calls.
class OvActionRatioInput : public OvAction
{
public:
  explicit OvActionRatioInput(const char *name = "RatioInput");
  /// Runs and deletes no functor.
  ~OvActionRatioInput() override;

  /// Stored clamped to [-100, 100].
  void setTranslationRatio(double transRatio);
  void setRotationRatio(double rotRatio);
  void setLateralRatio(double latRatio);
  /// Stored clamped to [0, 100].
  void setThrottle(double throttle);
  double getTranslationRatio() const { return myTransRatio; }
  double getRotationRatio() const { return myRotRatio; }
  double getLateralRatio() const { return myLatRatio; }
  double getThrottle() const { return myThrottle; }
  /// The four setters, in the order translation, rotation, throttle, lateral.
  void applyRatios(double transRatio, double rotRatio, double throttleRatio, double latRatio = 0);

  /// Stored as given; a value below 1 means the robot's own (translational
  /// maximum, a quarter of it backwards, half the rotational maximum at full
  /// speed, all of it when stopped; the same halves for lateral).
  void setFullSpeeds(double fullThrottleForwards, double fullThrottleBackwards,
                     double rotAtFullForwards, double rotAtFullBackwards, double rotAtStopped,
                     double latAtFullForwards = 0, double latAtFullBackwards = 0,
                     double latAtStopped = 0);

  /// Callbacks of equal priority run in the order they were added.
  void addFireCallback(int priority, OvFunctor *functor);
  /// Removes the first entry, in priority order, holding functor.
  void RemFireCallback(OvFunctor *functor);
  /// Position 1 puts functor first, 2 last; anything else is refused.
  void addActivateCallback(OvFunctor *functor, int position = 2);
  /// Removes every occurrence of functor.
  void remActivateCallback(OvFunctor *functor);
  void addDeactivateCallback(OvFunctor *functor, int position = 2);
  void remDeactivateCallback(OvFunctor *functor);

  /// Adds the full speeds to section of config (the lateral ones only on a
  /// robot that moves sideways); the action must be attached to its robot.
  void addToConfig(OvConfig *config, const char *section);

  void activate() override;
  void deactivate() override;
  OvActionDesired *fire(OvActionDesired currentDesired) override;
  OvActionDesired *getDesired() override { return &myDesired; }
  const OvActionDesired *getDesired() const override { return &myDesired; }

protected:
  void zeroRatios();

  double myTransRatio = 0;
  double myRotRatio = 0;
  double myLatRatio = 0;
  double myThrottle = 0;

  const double myTransDeadZone = 10;
  const double myRotDeadZone = 5;
  const double myLatDeadZone = 10;

  double myFullThrottleForwards = 0;
  double myFullThrottleBackwards = 0;
  double myRotAtFullForwards = 25;
  double myRotAtFullBackwards = 25;
  double myRotAtStopped = 50;
  double myLatAtFullForwards = 0;
  double myLatAtFullBackwards = 0;
  double myLatAtStopped = 0;

  std::multimap<int, OvFunctor *> myFireCallbacks;
  std::list<OvFunctor *> myActivateCallbacks;
  std::list<OvFunctor *> myDeactivateCallbacks;

  OvActionDesired myDesired;
};

#endif // OVACTIONRATIOINPUT_H
