/*
 * Turns four stored percentages into velocity requests once per cycle. In fire the registered
 * callbacks first refresh the percentages, then the full speeds are resolved against the robot's
 * current maxima, and each velocity is computed from its ratio, the throttle and a full speed.
 * Because the throttle multiplies them all and starts at 0, the requested velocities are 0 until
 * an input sets it. Activation and deactivation zero the percentages before running their own
 * callbacks, so old values do not carry over.
 */
#include "OvActionRatioInput.h"

#include <cmath>
#include <limits>

#include "OvConfig.h"
#include "OvConfigArg.h"
#include "OvLog.h"
#include "OvRobot.h"

namespace
{
double clamp(double value, double low, double high)
{
  if (value > high)
    return high;
  if (value < low)
    return low;
  return value;
}

// A full speed below 1 stands for the robot's own value.
double effective(double parameter, double robotValue)
{
  // The test is against 1, not 0, so 0.5 also selects the robot's value.
  return parameter >= 1 ? parameter : robotValue;
}

// With a position other than 1 or 2 the functor is not added, and only the log tells. The
// operation is the name of the calling method, used in that message.
void addToList(std::list<OvFunctor *> &list, OvFunctor *functor, int position,
               const char *operation)
{
  if (position == 1)
    list.push_front(functor);
  else if (position == 2)
    list.push_back(functor);
  else
    OvLog::log(OvLog::Terse, "OvActionRatioInput::%s: Invalid position.", operation);
}
} // namespace

OvActionRatioInput::OvActionRatioInput(const char *name)
  : OvAction(name, "RatioInputs vel and heading")
{
}

OvActionRatioInput::~OvActionRatioInput() = default;

void OvActionRatioInput::setTranslationRatio(double transRatio)
{
  myTransRatio = clamp(transRatio, -100, 100);
}

void OvActionRatioInput::setRotationRatio(double rotRatio) { myRotRatio = clamp(rotRatio, -100, 100); }

void OvActionRatioInput::setLateralRatio(double latRatio) { myLatRatio = clamp(latRatio, -100, 100); }

void OvActionRatioInput::setThrottle(double throttle) { myThrottle = clamp(throttle, 0, 100); }

// Leaving out latRatio sets the lateral percentage to 0 rather than keeping the old one.
void OvActionRatioInput::applyRatios(double transRatio, double rotRatio, double throttleRatio,
                                     double latRatio)
{
  setTranslationRatio(transRatio);
  setRotationRatio(rotRatio);
  setThrottle(throttleRatio);
  setLateralRatio(latRatio);
}

// Nothing is resolved here; fire does that each cycle, so a later change in the robot's maxima
// still reaches the parameters left below 1.
void OvActionRatioInput::setFullSpeeds(double fullThrottleForwards, double fullThrottleBackwards,
                                       double rotAtFullForwards, double rotAtFullBackwards,
                                       double rotAtStopped, double latAtFullForwards,
                                       double latAtFullBackwards, double latAtStopped)
{
  myFullThrottleForwards = fullThrottleForwards;
  myFullThrottleBackwards = fullThrottleBackwards;
  myRotAtFullForwards = rotAtFullForwards;
  myRotAtFullBackwards = rotAtFullBackwards;
  myRotAtStopped = rotAtStopped;
  myLatAtFullForwards = latAtFullForwards;
  myLatAtFullBackwards = latAtFullBackwards;
  myLatAtStopped = latAtStopped;
}

// A functor added more than once runs once for each entry. Only the pointer is kept, so the
// functor must stay alive until it is removed.
void OvActionRatioInput::addFireCallback(int priority, OvFunctor *functor)
{
  myFireCallbacks.insert(std::make_pair(priority, functor));
}

void OvActionRatioInput::RemFireCallback(OvFunctor *functor)
{
  for (std::multimap<int, OvFunctor *>::iterator it = myFireCallbacks.begin();
       it != myFireCallbacks.end(); ++it)
  {
    if (it->second == functor)
    {
      // Erasing invalidates the iterator, so the loop must end here; a functor added twice needs
      // two calls.
      myFireCallbacks.erase(it);
      return;
    }
  }
  OvLog::log(OvLog::Normal, "OvActionRatioInput::RemFireCallback: could not remove callback");
}

void OvActionRatioInput::addActivateCallback(OvFunctor *functor, int position)
{
  addToList(myActivateCallbacks, functor, position, "addActivateCallback");
}

void OvActionRatioInput::remActivateCallback(OvFunctor *functor) { myActivateCallbacks.remove(functor); }

void OvActionRatioInput::addDeactivateCallback(OvFunctor *functor, int position)
{
  addToList(myDeactivateCallbacks, functor, position, "addDeactivateCallback");
}

void OvActionRatioInput::remDeactivateCallback(OvFunctor *functor)
{
  myDeactivateCallbacks.remove(functor);
}

void OvActionRatioInput::zeroRatios()
{
  myTransRatio = 0;
  myRotRatio = 0;
  myLatRatio = 0;
  myThrottle = 0;
}

void OvActionRatioInput::activate()
{
  if (!isActive())
  {
    // Zeroing comes before the callbacks so that a callback can store starting values, such as a
    // throttle, without losing them.
    zeroRatios();
    for (OvFunctor *functor : myActivateCallbacks)
      functor->invoke();
  }
  OvAction::activate();
}

void OvActionRatioInput::deactivate()
{
  if (isActive())
  {
    zeroRatios();
    for (OvFunctor *functor : myDeactivateCallbacks)
      functor->invoke();
  }
  OvAction::deactivate();
}

void OvActionRatioInput::addToConfig(OvConfig *config, const char *section)
{
  // Infinity leaves the upper end open, while the lower bound of 0 still admits the value that
  // selects the robot's own.
  const double infinity = std::numeric_limits<double>::infinity();
  config->addParam(OvConfigArg(OvConfigArg::SEPARATOR), section, OvPriority::LEVEL_INTERMEDIATE);
  config->addParam(OvConfigArg("FullThrottleForwards", &myFullThrottleForwards,
                               "The maximum forwards speed (0 means robot's TransVelMax) (mm/sec)",
                               0, infinity),
                   section, OvPriority::LEVEL_INTERMEDIATE);
  config->addParam(
      OvConfigArg("FullThrottleBackwards", &myFullThrottleBackwards,
                  "The maximum backwards speed (0 means 1/4 robot's TransVelMax) (mm/sec)", 0, infinity),
      section, OvPriority::LEVEL_INTERMEDIATE);
  config->addParam(OvConfigArg("RotAtFullForwards", &myRotAtFullForwards,
                               "The maximum speed we turn at when going full forwards (0 means 1/2 "
                               "robots RotVelMax) (deg/sec)",
                               0, infinity),
                   section, OvPriority::LEVEL_INTERMEDIATE);
  config->addParam(OvConfigArg("RotAtFullBackwards", &myRotAtFullBackwards,
                               "The maximum speed we turn at when going full backwards (0 means 1/2 "
                               "robots RotVelMax) (deg/sec)",
                               0, infinity),
                   section, OvPriority::LEVEL_INTERMEDIATE);
  config->addParam(
      OvConfigArg("RotAtStopped", &myRotAtStopped,
                  "The maximum speed we turn at when stopped (0 means robot's RotVelMax) (deg/sec)", 0,
                  infinity),
      section, OvPriority::LEVEL_INTERMEDIATE);
  if (myRobot != nullptr && myRobot->hasLatVelocity())
  {
    config->addParam(OvConfigArg("LatAtFullForwards", &myLatAtFullForwards,
                                 "The maximum speed we turn at when going full forwards (0 means 1/2 "
                                 "robots LatVelMax) (mm/sec)",
                                 0, infinity),
                     section, OvPriority::LEVEL_INTERMEDIATE);
    config->addParam(OvConfigArg("LatAtFullBackwards", &myLatAtFullBackwards,
                                 "The maximum speed we turn at when going full backwards (0 means 1/2 "
                                 "robots LatVelMax) (mm/sec)",
                                 0, infinity),
                     section, OvPriority::LEVEL_INTERMEDIATE);
    config->addParam(
        OvConfigArg("LatAtStopped", &myLatAtStopped,
                    "The maximum speed we turn at when stopped (0 means robot's LatVelMax) (mm/sec)", 0,
                    infinity),
        section, OvPriority::LEVEL_INTERMEDIATE);
  }
  config->addParam(OvConfigArg(OvConfigArg::SEPARATOR), section, OvPriority::LEVEL_INTERMEDIATE);
}

// A fire callback must not remove itself, since erasing its entry would invalidate the iterator
// the loop is about to advance.
OvActionDesired *OvActionRatioInput::fire(OvActionDesired /*currentDesired*/)
{
  // Each input reads its device and stores its percentages just before use.
  for (std::multimap<int, OvFunctor *>::iterator it = myFireCallbacks.begin();
       it != myFireCallbacks.end(); ++it)
    it->second->invoke();

  myDesired.reset();
  // An action not yet attached knows no robot values: they count as 0.
  const bool attached = myRobot != nullptr;
  const double transVelMax = attached ? myRobot->getTransVelMax() : 0;
  const double rotVelMax = attached ? myRobot->getRotVelMax() : 0;
  const double latVelMax = attached ? myRobot->getLatVelMax() : 0;
  // With a robot maximum of 1000 mm/sec and both parameters 0, full speed is 1000 forwards and 250
  // backwards.
  const double fullThrottleForwards = effective(myFullThrottleForwards, transVelMax);
  const double fullThrottleBackwards = effective(myFullThrottleBackwards, transVelMax / 4);
  // The initial 25 and 50 deg/sec are not below 1 and so are used as they stand; the robot's
  // rotational maximum counts only once a parameter is set below 1.
  const double rotAtFullForwards = effective(myRotAtFullForwards, rotVelMax / 2);
  const double rotAtFullBackwards = effective(myRotAtFullBackwards, rotVelMax / 2);
  const double rotAtStopped = effective(myRotAtStopped, rotVelMax);
  const double latAtFullForwards = effective(myLatAtFullForwards, latVelMax / 2);
  const double latAtFullBackwards = effective(myLatAtFullBackwards, latVelMax / 2);
  const double latAtStopped = effective(myLatAtStopped, latVelMax);

  const double strength = OvActionDesired::MAX_STRENGTH;
  const double throttle = myThrottle / 100;
  const double robotVel = attached ? myRobot->getVelocity() : 0;
  const bool hasLat = attached && myRobot->hasLatVelocity();

  // Exactly 10 still counts as stopped, whereas the rotation and lateral tests below use
  // less-than, so a value equal to their dead zone gives motion.
  if (std::fabs(myTransRatio) > myTransDeadZone)
  {
    const bool forwards = myTransRatio > 0;
    // A ratio of 50 with throttle 80 and a full speed of 1000 gives 0.5 * 1000 * 0.8 = 400 mm/sec.
    myDesired.setVel(myTransRatio / 100 * (forwards ? fullThrottleForwards : fullThrottleBackwards) *
                         throttle,
                     strength);
    // How fast the robot goes, as a share of the forward full speed (also
    // when backing). With no full speed yet there is nothing to share.
    const double speedFraction =
        fullThrottleForwards > 0 ? std::fabs(robotVel / fullThrottleForwards) : 0;
    // Chosen by the direction asked for, not by the way the robot is moving.
    const double rotAtFull = forwards ? rotAtFullForwards : rotAtFullBackwards;
    const double latAtFull = forwards ? latAtFullForwards : latAtFullBackwards;
    // Interpolates between the stopped and full-speed values: with 50 and 25 deg/sec and the robot
    // at half speed, full ratio and throttle give 50 - 25 * 0.5 = 37.5. Backing at 250 with a
    // forward full speed of 1000 is a share of 0.25 and gives 43.75.
    if (std::fabs(myRotRatio) < myRotDeadZone)
      myDesired.setRotVel(0, strength);
    else
      myDesired.setRotVel(myRotRatio / 100 * (rotAtStopped + (rotAtFull - rotAtStopped) * speedFraction) *
                              throttle,
                          strength);
    // A robot without lateral motion gets no lateral request at all, not even 0.
    if (hasLat)
    {
      if (std::fabs(myLatRatio) < myLatDeadZone)
        myDesired.setLeftLatVel(0, strength);
      else
        myDesired.setLeftLatVel(
            myLatRatio / 100 * (latAtStopped + (latAtFull - latAtStopped) * speedFraction) * throttle,
            strength);
    }
  }
  else
  {
    // The stop is requested at full strength rather than left open. Turning here uses the stopped
    // value alone, so a ratio of 50 at 50 deg/sec and full throttle gives 25.
    myDesired.setVel(0, strength);
    if (std::fabs(myRotRatio) < myRotDeadZone)
      myDesired.setRotVel(0, strength);
    else
      myDesired.setRotVel(myRotRatio / 100 * rotAtStopped * throttle, strength);
    if (hasLat)
    {
      if (std::fabs(myLatRatio) < myLatDeadZone)
        myDesired.setLeftLatVel(0, strength);
      else
        myDesired.setLeftLatVel(myLatRatio / 100 * latAtStopped * throttle, strength);
    }
  }

  // Reversing a motion sharply: ask for three times the robot's deceleration.
  const double boost = OvActionDesired::MIN_STRENGTH;
  // robotVel is 0 without a robot, so a non-zero value means myRobot can be used without a test.
  // At 300 mm/sec a ratio of -60 triggers this and -50 does not; the throttle plays no part.
  if ((robotVel > 0 && myTransRatio < -50) || (robotVel < 0 && myTransRatio > 50))
    myDesired.setTransDecel(myRobot->getTransDecel() * 3, boost, true);
  const double robotRotVel = attached ? myRobot->getRotVelocity() : 0;
  if ((robotRotVel > 0 && myRotRatio < -50) || (robotRotVel < 0 && myRotRatio > 50))
    myDesired.setRotDecel(myRobot->getRotDecel() * 3, boost, true);
  // hasLat is true only with a robot attached, so the calls below need no null test of their own.
  if (hasLat)
  {
    const double robotLatVel = attached ? myRobot->getLatVelocity() : 0;
    if ((robotLatVel > 0 && myLatRatio < -50) || (robotLatVel < 0 && myLatRatio > 50))
      myDesired.setLatDecel(myRobot->getLatDecel() * 3, boost, true);
  }
  return &myDesired;
}
