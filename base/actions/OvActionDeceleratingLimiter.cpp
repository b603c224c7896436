/*
 * Watches the space in one direction of travel and steps in when the robot could no longer stop
 * short of an obstacle there. fire() measures the room in two boxes through queryBox(): an outer
 * one sized by speed, and an inner one that must stay free. An intrusion into the inner box while
 * moving asks for a stop; otherwise the braking distance is compared with the room left, and a
 * higher deceleration is requested when the current one is too weak. The limits are fields read
 * afresh in each cycle.
 */
#include "OvActionDeceleratingLimiter.h"

#include <cmath>

#include "OvConfig.h"
#include "OvConfigArg.h"
#include "OvLog.h"
#include "OvRangeSource.h"
#include "OvRobot.h"
#include "OvRobotConfigPacketReader.h"
#include "OvRobotParams.h"

namespace
{
// Added to the box's length so that the query sees far enough ahead.
const double LOOK_AHEAD = 16000;
// Moving the other way faster than this, the limiter stands aside.
const double STAND_ASIDE_VELOCITY = 100;
// Above this speed an intrusion stops the robot.
const double STOP_SPEED = 5;
// Above this speed an intrusion calls for the emergency measures.
const double EMERGENCY_SPEED = 100;
// An inner distance below this is an intrusion.
const double INNER_THRESHOLD = 1;
// maxEmergencyDecel counts as set above this.
const double EMERGENCY_DECEL_SET = 1;

const char *sourceName(const OvRangeSource *source)
{
  return source != nullptr ? source->getName() : "unknown";
}
} // namespace

OvActionDeceleratingLimiter::OvActionDeceleratingLimiter(const char *name, LimiterType type)
  : OvAction(name, "Slows the robot down and cranks up deceleration so as not to hit anything in front of it."),
    myType(type)
{
  setParameters();
}

OvActionDeceleratingLimiter::~OvActionDeceleratingLimiter() = default;

void OvActionDeceleratingLimiter::setParameters(double clearance, double sideClearanceAtSlowSpeed,
                                                double paddingAtSlowSpeed, double slowSpeed,
                                                double sideClearanceAtFastSpeed, double paddingAtFastSpeed,
                                                double fastSpeed, double preferredDecel, bool useEStop,
                                                double maxEmergencyDecel)
{
  myClearance = clearance;
  mySideClearanceAtSlowSpeed = sideClearanceAtSlowSpeed;
  myPaddingAtSlowSpeed = paddingAtSlowSpeed;
  mySlowSpeed = slowSpeed;
  mySideClearanceAtFastSpeed = sideClearanceAtFastSpeed;
  myPaddingAtFastSpeed = paddingAtFastSpeed;
  myFastSpeed = fastSpeed;
  myPreferredDecel = preferredDecel;
  myUseEStop = useEStop;
  myMaxEmergencyDecel = maxEmergencyDecel;
}

void OvActionDeceleratingLimiter::addToConfig(OvConfig *config, const char *section, const char *prefix)
{
  if (config == nullptr)
    return;
  // The prefix keeps the keys of several limiters apart: with "Lateral" the first becomes
  // "LateralClearance". A std::string must not be built from a null pointer, hence the test.
  const std::string start = prefix != nullptr ? prefix : "";
  const int priority = OvPriority::LEVEL_INTERMEDIATE;
  auto name = [&](const char *key) { return start + key; };

  config->addParam(OvConfigArg(OvConfigArg::SEPARATOR), section, priority);
  config->addParam(OvConfigArg(name("Clearance").c_str(), &myClearance,
                               "Don't get closer than this to something in front or back. (mm)"),
                   section, priority);
  config->addParam(OvConfigArg(name("SlowSpeed").c_str(), &mySlowSpeed, "Consider this speed slow (mm/sec)"),
                   section, priority);
  config->addParam(OvConfigArg(name("SideClearanceAtSlowSpeed").c_str(), &mySideClearanceAtSlowSpeed,
                               "Don't get closer than this to something on the side if we're going at slow "
                               "speed or below. (mm)"),
                   section, priority);
  config->addParam(OvConfigArg(name("PaddingAtSlowSpeed").c_str(), &myPaddingAtSlowSpeed,
                               "Try to stop this far away from clearance at slow speed or below. (mm)"),
                   section, priority);
  config->addParam(OvConfigArg(name("FastSpeed").c_str(), &myFastSpeed, "Consider this speed fast (mm/sec)"),
                   section, priority);
  config->addParam(OvConfigArg(name("SideClearanceAtFastSpeed").c_str(), &mySideClearanceAtFastSpeed,
                               "Don't get closer than this to something on the side if we're going at fast "
                               "speed or above. (mm)"),
                   section, priority);
  config->addParam(OvConfigArg(name("PaddingAtFastSpeed").c_str(), &myPaddingAtFastSpeed,
                               "Try to stop this far away from clearance at fast speed or below. (mm)"),
                   section, priority);
  config->addParam(OvConfigArg(name("PreferredDecel").c_str(), &myPreferredDecel,
                               "The maximum decel we'll use until something might infringe on clearance and "
                               "sideClearanceAtSlowSpeed (mm/sec/sec"),
                   section, priority);
  config->addParam(OvConfigArg(name("MaxEmergencyDecel").c_str(), &myMaxEmergencyDecel,
                               "The maximum decel we'll ever use, 0 means use the robot's maximum (mm/sec/sec"),
                   section, priority);
  config->addParam(OvConfigArg(name("UseEStop").c_str(), &myUseEStop,
                               "Whether to use an EStop to stop if something will intrude on our clearance"),
                   section, priority);
  config->addParam(OvConfigArg(OvConfigArg::SEPARATOR), section, priority);
}

// Gives the slow values up to mySlowSpeed, the fast ones from myFastSpeed on, and a straight line
// between them. Either output pointer may be null.
void OvActionDeceleratingLimiter::speedDependentClearance(double absVel, double *sideClearance,
                                                          double *padding) const
{
  double side;
  double pad;
  if (mySlowSpeed >= absVel)
  {
    side = mySideClearanceAtSlowSpeed;
    pad = myPaddingAtSlowSpeed;
  }
  else if (absVel >= myFastSpeed)
  {
    side = mySideClearanceAtFastSpeed;
    pad = myPaddingAtFastSpeed;
  }
  else
  {
    // Reached only with absVel strictly between the two speeds, so the divisor is above 0. With
    // speeds 200 and 1000 and side clearances 50 and 100, a speed of 600 gives a fraction of 0.5
    // and a clearance of 75.
    const double fraction = (absVel - mySlowSpeed) / (myFastSpeed - mySlowSpeed);
    side = mySideClearanceAtSlowSpeed + (mySideClearanceAtFastSpeed - mySideClearanceAtSlowSpeed) * fraction;
    pad = myPaddingAtSlowSpeed + (myPaddingAtFastSpeed - myPaddingAtSlowSpeed) * fraction;
  }
  if (sideClearance != nullptr)
    *sideClearance = side;
  if (padding != nullptr)
    *padding = pad;
}

// Asks for the nearest reading in a box that starts at the robot's origin and runs reach mm in the
// limiter's direction, with side mm to either side. The corners are in robot coordinates, x
// forwards and y to the left. myRobot must be set, which fire() checks first.
double OvActionDeceleratingLimiter::queryBox(double reach, double side, OvRangeSource **source)
{
  switch (myType)
  {
  case FORWARDS:
    return myRobot->nearestRangeInBox(0, -side, reach, side, nullptr, source, myUseLocationDependentDevices);
  case BACKWARDS:
    return myRobot->nearestRangeInBox(0, -side, -reach, side, nullptr, source, myUseLocationDependentDevices);
  case LATERAL_LEFT:
    return myRobot->nearestRangeInBox(-side, 0, side, reach, nullptr, source, myUseLocationDependentDevices);
  case LATERAL_RIGHT:
  default:
    return myRobot->nearestRangeInBox(-side, -reach, side, 0, nullptr, source, myUseLocationDependentDevices);
  }
}

// Closes only the watched direction; the opposite one gets no limit here, so the robot can still
// move away from the obstacle.
void OvActionDeceleratingLimiter::setDirectionMaximumToZero()
{
  switch (myType)
  {
  case FORWARDS:
    myDesired.setMaxTransVel(0, OvActionDesired::MAX_STRENGTH, true);
    break;
  case BACKWARDS:
    myDesired.setMaxTransNegVel(0, OvActionDesired::MAX_STRENGTH, true);
    break;
  case LATERAL_LEFT:
    myDesired.setMaxLeftLatVel(0, OvActionDesired::MAX_STRENGTH, true);
    break;
  case LATERAL_RIGHT:
  default:
    myDesired.setMaxRightLatVel(0, OvActionDesired::MAX_STRENGTH, true);
    break;
  }
}

OvActionDesired *OvActionDeceleratingLimiter::fire(OvActionDesired currentDesired)
{
  myDesired.reset();
  if (myRobot == nullptr)
    return nullptr;

  const bool lateral = isLateral();
  // Lateral velocity is positive to the left, which is why LATERAL_LEFT goes with FORWARDS in the
  // tests below.
  const double velocity = lateral ? myRobot->getLatVelocity() : myRobot->getVelocity();
  // Moving the other way: the opposite direction's limiter looks after that.
  if ((myType == FORWARDS || myType == LATERAL_LEFT) && velocity < -STAND_ASIDE_VELOCITY)
    return nullptr;
  if ((myType == BACKWARDS || myType == LATERAL_RIGHT) && velocity > STAND_ASIDE_VELOCITY)
    return nullptr;

  const double absVel = std::fabs(velocity);
  double sideClearance;
  double padding;
  speedDependentClearance(absVel, &sideClearance, &padding);

  const OvRobotParams *params = myRobot->getRobotParams();
  const double width = params->getRobotWidth();
  const double length = params->getRobotLength();
  // Along the direction of travel and across it.
  const double half = lateral ? width / 2 : length / 2;
  // Moving sideways, the width lies along the travel and the length across it.
  const double across = lateral ? length / 2 : width / 2;

  // The outer box takes in the speed-dependent side clearance and the padding. The inner one
  // leaves out the padding and uses the slow side clearance, so its size does not depend on speed.
  double dist = queryBox(half + myClearance + padding + LOOK_AHEAD, across + sideClearance, nullptr);
  OvRangeSource *source = nullptr;
  double distInner = queryBox(half + myClearance + LOOK_AHEAD, across + mySideClearanceAtSlowSpeed, &source);

  // Both become the room left before the limit. With half 250, clearance 100 and padding 50, a
  // reading of 1000 in both boxes leaves dist 600 and distInner 650; a negative value means the
  // obstacle is already inside.
  dist = dist - half - myClearance - padding;
  distInner = distInner - half - myClearance;

  // This test has to come before the braking calculation: above 5 mm/s it ensures that distInner
  // is at least 1 when it is used as a divisor there.
  if (distInner < INNER_THRESHOLD && absVel > STOP_SPEED)
  {
    if (absVel > EMERGENCY_SPEED)
    {
      if (myUseEStop)
      {
        OvLog::log(OvLog::Normal, "%s: estopping because of reading from %s", getName(), sourceName(source));
        myRobot->comInt(55, 1);
      }
      else
        OvLog::log(OvLog::Normal, "%s: maximum deceleration because of reading from %s", getName(),
                   sourceName(source));

      // The configured emergency value comes first, then the robot's own top value if its
      // configuration packet has arrived, and last the preferred deceleration.
      double emergencyDecel;
      OvRobotConfigPacketReader *reader = myRobot->getConfigPacketReader();
      if (std::fabs(myMaxEmergencyDecel) > EMERGENCY_DECEL_SET)
        emergencyDecel = myMaxEmergencyDecel;
      else if (reader != nullptr && reader->hasPacketArrived())
        emergencyDecel = lateral ? reader->getLatAccelTop() : reader->getTransAccelTop();
      else
        emergencyDecel = myPreferredDecel;
      if (lateral)
        myDesired.setLatDecel(emergencyDecel, OvActionDesired::MAX_STRENGTH, true);
      else
        myDesired.setTransDecel(emergencyDecel, OvActionDesired::MAX_STRENGTH, true);
    }
    setDirectionMaximumToZero();
    if (lateral)
      myDesired.setLeftLatVel(0, OvActionDesired::MAX_STRENGTH);
    else
      myDesired.setVel(0, OvActionDesired::MAX_STRENGTH);
    OvLog::log(OvLog::Verbose, "%s: Stopping (inner) because of reading from %s", getName(), sourceName(source));
    return &myDesired;
  }

  const double robotDecel = lateral ? myRobot->getLatDecel() : myRobot->getTransDecel();
  // A robot that has no deceleration yet (0) would make the stopping
  // distance infinite; judge it by the deceleration the limiter prefers.
  const double stoppingDecel = robotDecel > 0 ? robotDecel : myPreferredDecel;
  // Stopping takes v * v / (2 * a): 1000 mm/s at 500 mm/sec/sec needs 1000 mm, and with more room
  // than that there is no desire. At standstill the result is 0, so an obstacle inside the
  // clearance or padding still blocks setting off towards it.
  if (dist > absVel * absVel / 2 / stoppingDecel)
    return nullptr;

  // The same formula solved for the deceleration: 1000 mm/s with dist 800 needs 625 mm/sec/sec,
  // with distInner 900 about 556. The sign depends on which side of the limit the obstacle is, so
  // the tests below compare magnitudes.
  const double needed = -absVel * absVel / dist / 2;
  const double innerNeeded = -absVel * absVel / distInner / 2;
  const double currentDecel = lateral ? currentDesired.getLatDecel() : currentDesired.getTransDecel();
  const double currentDecelStrength =
      lateral ? currentDesired.getLatDecelStrength() : currentDesired.getTransDecelStrength();
  // The deceleration is raised only if the robot's own is too weak and the desire resolved so far
  // does not already ask for at least as much.
  if (std::fabs(needed) > std::fabs(robotDecel) &&
      (currentDecelStrength < OvActionDesired::MIN_STRENGTH || std::fabs(needed) > std::fabs(currentDecel)))
  {
    const bool emergencySet = std::fabs(myMaxEmergencyDecel) > EMERGENCY_DECEL_SET;
    double decel;
    // What the inner box needs comes first and may exceed the preferred value, up to the emergency
    // limit if one is set. What only the padding needs stops at the preferred value. With 625 and
    // 556 needed, 600 preferred and no emergency limit, the result is 600: some padding is given
    // up, the clearance is kept.
    if (emergencySet && std::fabs(innerNeeded) > myMaxEmergencyDecel)
      decel = myMaxEmergencyDecel;
    else if (std::fabs(innerNeeded) > myPreferredDecel)
      decel = std::fabs(innerNeeded);
    else if (emergencySet && std::fabs(needed) > myMaxEmergencyDecel)
      decel = myMaxEmergencyDecel;
    else if (std::fabs(needed) > myPreferredDecel)
      decel = myPreferredDecel;
    else
      decel = std::fabs(needed);
    if (lateral)
      myDesired.setLatDecel(decel, OvActionDesired::MAX_STRENGTH, true);
    else
      myDesired.setTransDecel(decel, OvActionDesired::MAX_STRENGTH, true);
  }
  OvLog::log(OvLog::Verbose, "%s: Stopping because of reading from %s", getName(), sourceName(source));
  // Set even when the deceleration was left alone; the robot then slows with the one in force. The
  // desire is rebuilt in each cycle, so the limit goes once there is room again.
  setDirectionMaximumToZero();
  return &myDesired;
}
