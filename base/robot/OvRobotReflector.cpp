// The robot's commands to the controller and the state reflector: once per
// cycle it sends, channel by channel, the direct motion command that holds
// the channel or else the actions' resolved desire, only what changed, with
// repeats every refresh time and a pulse when nothing else went out.

#include "OvRobot.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>

#include "OvLog.h"
#include "OvMath.h"
#include "OvRobotParams.h"

namespace
{
// What the "last action value" records hold when the next action value must
// go out whatever it is: no command value is ever this.
constexpr int NOTHING_SENT = INT_MIN;

// A value as the controller takes it: plus 0.49, floored, clamped to 16 bits
// (a NaN, such as 0 / 0, goes out as 0).
int cmd(double value)
{
  if (std::isnan(value))
    return 0;
  // For example, 10.5 becomes 10 and 10.6 becomes 11.
  return OvMath::roundToShort(value);
}

// A desire weaker than the minimum is treated as not given, and the robot's own setting or a
// default takes its place.
bool counts(double strength)
{
  return strength >= OvActionDesired::MIN_STRENGTH;
}
} // namespace

// --- Commands ---

bool OvRobot::com(unsigned char command)
{
  // The line is logged before the send, so it appears even when the sender returns false.
  if (myLogSentPackets)
    OvLog::log(OvLog::Normal, "Sent: com(%d)", command);
  return mySender.com(command);
}

bool OvRobot::comInt(unsigned char command, short argument)
{
  if (myLogSentPackets)
    OvLog::log(OvLog::Normal, "Sent: comInt(%d, %d)", command, argument);
  return mySender.comInt(command, argument);
}

bool OvRobot::com2Bytes(unsigned char command, char highByte, char lowByte)
{
  // The casts make the bytes print as signed numbers, such as -128, whether or not plain char is
  // signed on the platform.
  if (myLogSentPackets)
    OvLog::log(OvLog::Normal, "Sent: com2Bytes(%d, %d, %d)", command,
               static_cast<signed char>(highByte), static_cast<signed char>(lowByte));
  return mySender.com2Bytes(command, highByte, lowByte);
}

bool OvRobot::comStr(unsigned char command, const char *text)
{
  // A null text is logged as an empty string, because printing a null pointer with %s is
  // undefined.
  if (myLogSentPackets)
    OvLog::log(OvLog::Normal, "Sent: comStr(%d, '%s')", command,
               (text != nullptr) ? text : "");
  return mySender.comStr(command, text);
}

bool OvRobot::comStrN(unsigned char command, const char *text, int size)
{
  if (myLogSentPackets)
  {
    // The logged copy stops at size characters, at the text's end, and at 511.
    std::string copy;
    // strnlen stops at the size limit, so the text needs no terminating zero within it.
    if (text != nullptr && size > 0)
      copy.assign(text, strnlen(text, static_cast<size_t>(std::min(size, 511))));
    OvLog::log(OvLog::Normal, "Sent: comStrN(%d, '%s') (size %d)", command, copy.c_str(), size);
  }
  return mySender.comStrN(command, text, size);
}

bool OvRobot::comDataN(unsigned char command, const char *data, int size)
{
  // Only the size is logged, since the data may hold bytes that do not print.
  if (myLogSentPackets)
    OvLog::log(OvLog::Normal, "Sent: comDataN(%d, <data...>) (size %d)", command, size);
  return mySender.comDataN(command, data, size);
}

// --- The state reflector ---

void OvRobot::logMovement(const char *format, ...) const
{
  if (!myLogMovementSent)
    return;
  char line[1024];
  va_list args;
  va_start(args, format);
  // Longer messages are cut to 1023 characters plus the terminating zero.
  vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  // The finished line is passed as an argument, not as the format, so a percent sign in it is not
  // interpreted again.
  OvLog::log(OvLog::Normal, "%s", line);
}

// Type 0 means no direct command. A precedence time of 0 lets a direct command hold the channel
// without limit. With 2000, a command set 1999 ms ago still holds, and at 2000 ms the actions take
// over.
bool OvRobot::directHolds(int type, const OvTime &setTime) const
{
  if (type == 0)
    return false;
  return myDirectPrecedenceTime == 0 || setTime.elapsedMsec() < myDirectPrecedenceTime;
}

// Without repeats the controller would hear nothing while a value stays the same; a refresh time
// of 0 makes a repeat due in every cycle.
bool OvRobot::refreshDue(const OvTime &lastSent) const
{
  return lastSent.elapsedMsec() >= myStateReflectionRefreshTime;
}

// Forgets what the actions last sent. No rounded command equals NOTHING_SENT, so the next action
// value counts as changed, even a 0.
void OvRobot::resetActionRecord()
{
  myLastActionTransVal = NOTHING_SENT;
  myLastActionRotVal = NOTHING_SENT;
  myLastActionRotStopped = true;
  myLastActionRotHeading = false;
  myLastActionLatVal = NOTHING_SENT;
}

// Compares with the value last sent, not the one last seen, so small steps add up: after 300, a
// 300.6 is held back but 301 goes out. The direct and action paths share these records, so a limit
// is not repeated just because the channel changes hands.
void OvRobot::sendLimitIfChanged(unsigned char command, double value, double *lastSent,
                                 bool negate, bool onlyAboveOne, const char *logFormat)
{
  // Values from -1 to 1 are neither sent nor recorded, so the last real limit stays in force.
  if (onlyAboveOne && std::fabs(value) <= 1)
    return;
  if (std::fabs(value - *lastSent) < 1)
    return;
  // Acceleration and deceleration share one command number and differ by sign, so a deceleration
  // of 300 goes out as -300. Negating after the rounding keeps the magnitude the same for both:
  // 2.5 gives -2, while rounding -2.5 would give -3.
  const int sent = negate ? -cmd(value) : cmd(value);
  comInt(command, static_cast<short>(sent));
  *lastSent = value;
  if (logFormat != nullptr)
  {
    // Every format names its indentation first (%25s, %12s) or has none.
    if (strncmp(logFormat, "%", 1) == 0)
      logMovement(logFormat, "", sent);
    else
      logMovement(logFormat, sent);
  }
}

// Runs the channels in turn, each choosing its owner afresh, so a direct command that has run out
// gives way in the next cycle. The pulse check must come last, because it reads the send times the
// channels have just updated.
void OvRobot::stateReflector()
{
  // Without a connection nothing is touched, so the send records and myTryingToMove keep their
  // last values.
  if (!myConnected)
    return;
  // Cleared once per cycle; the channels only ever raise it, so one moving channel is enough.
  myTryingToMove = false;

  if (directHolds(myTransType, myTransSetTime))
    reflectTransDirect();
  else
    reflectTransActions();

  if (directHolds(myRotType, myRotSetTime))
    reflectRotDirect();
  else
    reflectRotActions();

  // Without lateral drive, the channel is neither run nor allowed to hold back the pulse below.
  const bool hasLat = hasLatVelocity();
  if (hasLat)
  {
    if (directHolds(myLatType, myLatSetTime))
      reflectLatDirect();
    else
      reflectLatActions();
  }

  const int refresh = myStateReflectionRefreshTime;
  // Any one recent send is enough to hold the pulse back. The test is strict while refreshDue
  // accepts equality, so a channel that is due repeats its own command first.
  if (myLastRotSent.elapsedMsec() > refresh && myLastTransSent.elapsedMsec() > refresh &&
      myLastPulseSent.elapsedMsec() > refresh &&
      (!hasLat || myLastLatSent.elapsedMsec() > refresh))
  {
    com(0);
    myLastPulseSent.setToNow();
    logMovement("Pulse");
  }
}

// Sends changed limits first, then the motion for the current type, and finally records what was
// decided so that the next cycle can tell whether anything changed.
void OvRobot::reflectTransDirect()
{
  // The actions lose the channel; their next value goes out when they get
  // it back.
  myActionTransSet = false;
  myLastActionTransVal = NOTHING_SENT;
  int f = cmd(myTransVal);
  int right = 0;

  if (hasSettableVelMaxes())
    sendLimitIfChanged(6, myTransVelMax, &myLastSentTransVelMax, false, false,
                       "Non-action trans max vel of %d");
  if (hasSettableAccsDecs())
  {
    // Both limits travel as command 5: positive sets the acceleration, negative the deceleration.
    sendLimitIfChanged(5, myTransAccel, &myLastSentTransAccel, false, true,
                       "Non-action trans accel of %d");
    sendLimitIfChanged(5, myTransDecel, &myLastSentTransDecel, true, true,
                       "Non-action trans decel of %d");
  }

  // Type 2 is a velocity, 3 a pair of velocities, 5 a distance not yet started, 4 a distance under
  // way, and 1 sends no motion.
  switch (myTransType)
  {
  case 2:
  {
    const int maxVel = cmd(myTransVelMax);
    // The velocity is held to the limit in both directions: with a maximum of 750, -900 becomes
    // -750.
    f = std::max(-maxVel, std::min(f, maxVel));
    // The type is compared too, because the same number under another type is a different command
    // and must go out.
    if (f != myLastTransVal || myTransType != myLastTransType || refreshDue(myLastTransSent))
    {
      comInt(11, static_cast<short>(f));
      myLastTransSent.setToNow();
      logMovement("Non-action trans vel of %d", f);
    }
    // f is a whole number, so this holds for any value but 0.
    if (std::abs(f) > 0.5)
      myTryingToMove = true;
    break;
  }
  case 3:
  {
    const double divisor = myParams->getVel2Divisor();
    // Each velocity must fit a signed byte, in units of the divisor. With a divisor of 20, 250
    // gives 12.5 and goes out as 12, while 3000 gives 150 and is held at 127.
    f = std::max(-128, std::min(cmd(myTransVal / divisor), 127));
    right = std::max(-128, std::min(cmd(myTransVal2 / divisor), 127));
    if (f != myLastTransVal || right != myLastTransVal2 || myTransType != myLastTransType ||
        refreshDue(myLastTransSent))
    {
      com2Bytes(32, static_cast<char>(f), static_cast<char>(right));
      myLastTransSent.setToNow();
      logMovement("Non-action vel2 of %d %d", f, right);
    }
    if (std::abs(f) > 0.5 || std::abs(right) > 0.5)
      myTryingToMove = true;
    break;
  }
  case 4:
  case 5:
    if (myParams->getHasMoveCommand())
    {
      // The distance goes out once. Switching to type 4 keeps later cycles from sending it again;
      // they only pulse to keep the link alive.
      if (myTransType == 5)
      {
        comInt(8, static_cast<short>(f));
        myLastTransSent.setToNow();
        myTransType = 4;
        logMovement("Non-action move of %d", f);
        myTryingToMove = true;
      }
      else if (refreshDue(myLastTransSent))
      {
        com(0);
        // Both times are set, so the general pulse at the end of the cycle does not follow this
        // one and the next waits a full refresh time.
        myLastPulseSent.setToNow();
        myLastTransSent.setToNow();
        logMovement("Non-action pulse for dist");
      }
    }
    else
    {
      // Without a move command the move is driven here, every cycle, at the
      // velocity that stops it in time at 200 mm/s^2.
      myTransType = 4;
      // Straight-line distance from the start, without sign; the direction comes from the sign of
      // myTransVal alone.
      const double travelled = myTransMoveStart.findDistanceTo(getPose());
      const double remaining = std::fabs(std::fabs(myTransVal) - travelled);
      // The move ends once the distance is passed, or when less than 10 mm remain and the robot is
      // slower than 30 mm/s. The speed condition keeps it from being declared finished while still
      // running fast.
      if (std::fabs(myTransVal) < travelled ||
          (remaining < 10 && std::fabs(getVelocity()) < 30))
      {
        comInt(11, 0);
        myLastTransSent.setToNow();
        // The finished move becomes a direct velocity of 0, so the channel stays with the direct
        // command and the robot is held still. The break leaves the switch, and the records below
        // then match the 0 just sent.
        myTransType = 2;
        myTransVal = 0;
        f = 0;
        break;
      }
      myTryingToMove = true;
      // Speed from which the remaining distance is just enough to brake, v = sqrt(2 * a * d): 1000
      // mm allows 632 mm/s and 100 mm allows 200 mm/s, capped by the velocity limit.
      double velocity = std::min(std::sqrt(2 * 200 * remaining), myTransVelMax);
      if (myTransVal < 0)
        velocity = -velocity;
      f = cmd(velocity);
      comInt(11, static_cast<short>(f));
      myLastTransSent.setToNow();
      logMovement("Non-action move-helper of %d", f);
    }
    break;
  case 1:
    break;
  default:
    // An unknown type sends no motion but is logged again in every cycle it stays.
    OvLog::log(OvLog::Terse, "OvRobot::stateReflector: Invalid translational type %d.",
               myTransType);
    break;
  }

  // Recorded after the switch, because it may have clamped the value or changed the type.
  myLastTransVal = f;
  myLastTransVal2 = right;
  myLastTransType = myTransType;
}

// Each limit comes from the actions if their desire is strong enough, else from the robot's own
// settings. The resolved velocity is then clamped and sent if it changed or a repeat is due.
void OvRobot::reflectTransActions()
{
  const OvActionDesired &desired = myActionDesired;
  if (hasSettableVelMaxes())
    sendLimitIfChanged(6, myTransVelMax, &myLastSentTransVelMax, false, false,
                       "Action-but-robot trans max vel of %d");

  if (counts(desired.getTransAccelStrength()))
  {
    const int a = cmd(desired.getTransAccel());
    // Checked on the rounded value, with the same thresholds sendLimitIfChanged applies to the
    // robot's own setting.
    if (hasSettableAccsDecs() && std::abs(a) > 1 && std::fabs(a - myLastSentTransAccel) >= 1)
    {
      comInt(5, static_cast<short>(a));
      myLastSentTransAccel = a;
      logMovement("Action trans accel of %d", a);
    }
  }
  else if (hasSettableAccsDecs())
    sendLimitIfChanged(5, myTransAccel, &myLastSentTransAccel, false, true,
                       "Action-but-robot trans accel of %d");

  if (counts(desired.getTransDecelStrength()))
  {
    const int a = cmd(desired.getTransDecel());
    if (hasSettableAccsDecs() && std::abs(a) > 1 && std::fabs(a - myLastSentTransDecel) >= 1)
    {
      // The sign marks a deceleration on the shared command, while the record keeps the positive
      // value for later comparisons.
      comInt(5, static_cast<short>(-a));
      myLastSentTransDecel = a;
      logMovement("Action trans decel of %d", -a);
    }
  }
  else if (hasSettableAccsDecs())
    sendLimitIfChanged(5, myTransDecel, &myLastSentTransDecel, true, true,
                       "Action-but-robot trans decel of %d");

  // Actions can tighten the robot's limit but not widen it: with 750 set, a desired 500 gives 500
  // and a desired 900 leaves 750.
  double upper = myTransVelMax;
  if (counts(desired.getMaxTransVelStrength()) && desired.getMaxTransVel() <= myTransVelMax)
    upper = desired.getMaxTransVel();
  double lower = -myTransVelMax;
  // The sign of the desired limit does not matter: 300 and -300 both give a lower bound of -300.
  if (counts(desired.getMaxTransNegVelStrength()) &&
      -std::fabs(desired.getMaxTransNegVel()) >= -myTransVelMax)
    lower = -std::fabs(desired.getMaxTransNegVel());

  // Without a velocity desire f stays 0, so actions that fall silent after driving stop the robot.
  int f = 0;
  if (counts(desired.getVelStrength()))
  {
    f = cmd(desired.getVel());
    myActionTransSet = true;
  }
  // Judged before the clamping, so a desire to move counts even when the limits bring it down to
  // 0.
  if (std::abs(f) > 0.5)
    myTryingToMove = true;
  if (f > cmd(upper))
    f = cmd(upper);
  if (f < cmd(lower))
    f = cmd(lower);

  // The flag stays set until a direct command takes the channel. Until an action has asked for a
  // velocity, nothing is sent here, not even a 0.
  if (myActionTransSet)
  {
    if (refreshDue(myLastTransSent) || f != myLastActionTransVal)
    {
      comInt(11, static_cast<short>(f));
      myLastTransSent.setToNow();
      logMovement("Action trans vel of %d", f);
    }
    myLastActionTransVal = f;
  }
}

void OvRobot::reflectRotDirect()
{
  if (hasSettableVelMaxes())
    sendLimitIfChanged(10, myRotVelMax, &myLastSentRotVelMax, false, false, nullptr);
  if (hasSettableAccsDecs())
  {
    // As with translation, one command carries both limits, the deceleration as a negative number.
    sendLimitIfChanged(23, myRotAccel, &myLastSentRotAccel, false, true,
                       "%25sNon-action rot accel of %d");
    sendLimitIfChanged(23, myRotDecel, &myLastSentRotDecel, true, true,
                       "%25sNon-action rot decel of %d");
  }

  // The actions lose the channel here as well; clearing the record makes their next value go out
  // when they regain it.
  myActionRotSet = false;
  myLastActionRotVal = NOTHING_SENT;
  int q = cmd(myRotVal);

  switch (myRotType)
  {
  case 2:
  {
    // The heading asked for is in the world; the controller steers by its
    // own odometry.
    const double encoderHeading =
        OvMath::normalizeAngle(myRotVal - myEncoderTransform.getRotation());
    // Adds the offset between raw and corrected odometry. For a world heading of 90, a transform
    // rotation of 30 and a raw heading 10 ahead of the encoder pose, the encoder heading is 60 and
    // 70 is sent. Normalizing at each step keeps sums across the half turn in range.
    q = cmd(OvMath::normalizeAngle(
        encoderHeading +
        OvMath::normalizeAngle(myRawEncoderPose.getTh() - myEncoderPose.getTh())));
    const bool away = std::fabs(OvMath::normalizeAngle(q - getTh())) > 1;
    if (q != myLastRotVal || myRotType != myLastRotType || away || refreshDue(myLastRotSent))
    {
      comInt(12, static_cast<short>(q));
      myLastRotSent.setToNow();
      logMovement("%25sNon-action rot heading of %d (encoder %d, raw %d)", "", cmd(myRotVal),
                  cmd(encoderHeading), q);
    }
    if (away)
      myTryingToMove = true;
    break;
  }
  case 3:
    if (q != myLastRotVal || myRotType != myLastRotType || refreshDue(myLastRotSent))
    {
      comInt(21, static_cast<short>(q));
      myLastRotSent.setToNow();
      // The empty string fills the %25s, which indents rotation lines to set them apart from
      // translation in the log.
      logMovement("%25sNon-action rot vel of %d", "", q);
      if (std::abs(q) > 0.5)
        myTryingToMove = true;
    }
    break;
  case 1:
    break;
  default:
    OvLog::log(OvLog::Terse, "OvRobot::stateReflector: Invalid rotation type %d.", myRotType);
    break;
  }

  // For a heading this is the controller's value, so a change in the odometry offset also counts
  // as a change.
  myLastRotVal = q;
  myLastRotType = myRotType;
}

// Resolves the limits first, then reduces the desires to one of three outcomes: stopped, steer to
// a heading, or turn at a velocity. That outcome is sent when it differs from the last one or has
// grown too old.
void OvRobot::reflectRotActions()
{
  const OvActionDesired &desired = myActionDesired;

  if (counts(desired.getMaxRotVelStrength()))
  {
    // The actions' limit is capped by the robot's absolute maximum, not by myRotVelMax, so they
    // may go above the robot's current setting.
    const int m = cmd(std::min(desired.getMaxRotVel(), myAbsoluteMaxRotVel));
    if (std::fabs(m - myLastSentRotVelMax) >= 1)
    {
      myLastSentRotVelMax = m;
      comInt(10, static_cast<short>(m));
      logMovement("%25sAction rot vel max of %d", "", m);
    }
  }
  else if (hasSettableVelMaxes())
    sendLimitIfChanged(10, myRotVelMax, &myLastSentRotVelMax, false, false,
                       "%25sAction-but-robot rot vel max of %d");

  if (counts(desired.getRotAccelStrength()))
  {
    const int a = cmd(desired.getRotAccel());
    if (std::fabs(a - myLastSentRotAccel) >= 1)
    {
      comInt(23, static_cast<short>(a));
      myLastSentRotAccel = a;
      logMovement("%25sAction rot accel of %d", "", a);
    }
  }
  else if (hasSettableAccsDecs())
    sendLimitIfChanged(23, myRotAccel, &myLastSentRotAccel, false, true,
                       "%25sAction-but-robot rot accel of %d");

  if (counts(desired.getRotDecelStrength()))
  {
    const int a = cmd(desired.getRotDecel());
    if (std::fabs(a - myLastSentRotDecel) >= 1)
    {
      comInt(23, static_cast<short>(-a));
      myLastSentRotDecel = a;
      logMovement("%25sAction rot decel of %d", "", -a);
    }
  }
  else if (hasSettableAccsDecs())
    sendLimitIfChanged(23, myRotDecel, &myLastSentRotDecel, true, true,
                       "%25sAction-but-robot rot decel of %d");

  bool stopped = false;
  bool heading = false;
  int q = 0;
  double target = 0;
  double encoderHeading = 0;
  // A heading desire wins over a rotational velocity desire; the velocity is looked at only when
  // no heading counts.
  if (counts(desired.getDeltaHeadingStrength()))
  {
    myActionRotSet = true;
    // The rounded turn decides: 0.4 degrees becomes 0 and stops, 0.6 becomes 1 and steers.
    if (cmd(desired.getDeltaHeading()) == 0)
    {
      // Too small a turn to steer by: stand still.
      stopped = true;
    }
    else
    {
      // The turn is relative to the present heading, so the target is worked out anew each cycle.
      // At heading 170, a turn of 20 gives 190, normalized to -170.
      target = OvMath::normalizeAngle(desired.getDeltaHeading() + getTh());
      encoderHeading = OvMath::normalizeAngle(target - myEncoderTransform.getRotation());
      q = cmd(OvMath::normalizeAngle(
          encoderHeading +
          OvMath::normalizeAngle(myRawEncoderPose.getTh() - myEncoderPose.getTh())));
      heading = true;
      myTryingToMove = true;
    }
  }
  else if (counts(desired.getRotVelStrength()))
  {
    myActionRotSet = true;
    q = cmd(desired.getRotVel());
    // A velocity that rounds to 0 takes the same path as having no desire, so both are sent and
    // compared alike.
    if (q == 0)
      stopped = true;
    else
      myTryingToMove = true;
  }
  else
  {
    stopped = true;
  }

  // The value alone is not enough to see a change: 30 as a heading and 30 as a velocity are
  // different commands, which the heading flag tells apart.
  if (myActionRotSet &&
      (myLastRotSent.elapsedMsec() > myStateReflectionRefreshTime ||
       stopped != myLastActionRotStopped || q != myLastActionRotVal ||
       heading != myLastActionRotHeading))
  {
    if (stopped)
    {
      // Standing still goes out as a velocity of 0, not as a heading, so the controller is not
      // asked to hold a direction.
      comInt(21, 0);
      logMovement("%25sAction rot vel of 0 (rotStopped)", "");
    }
    else if (heading)
    {
      comInt(12, static_cast<short>(q));
      logMovement("%25sAction rot heading of %d (encoder %d, raw %d)", "", cmd(target),
                  cmd(encoderHeading), q);
    }
    else
    {
      comInt(21, static_cast<short>(q));
      logMovement("%25sAction rot vel of %d", "", q);
    }
    myLastRotSent.setToNow();
  }

  myLastActionRotVal = q;
  myLastActionRotStopped = stopped;
  myLastActionRotHeading = heading;
}

// Mirrors reflectTransDirect for sideways motion, with a single velocity type; stateReflector
// calls it only on robots with lateral velocity.
void OvRobot::reflectLatDirect()
{
  myActionLatSet = false;
  myLastActionLatVal = NOTHING_SENT;
  int h = cmd(myLatVal);

  sendLimitIfChanged(0, myLatVelMax, &myLastSentLatVelMax, false, false,
                     "%12sNon-action lat max vel of %d");
  // Command 113 again serves both limits, told apart by sign.
  sendLimitIfChanged(113, myLatAccel, &myLastSentLatAccel, false, true,
                     "%12sNon-action lat accel of %d");
  sendLimitIfChanged(113, myLatDecel, &myLastSentLatDecel, true, true,
                     "%12sNon-action lat decel of %d");

  switch (myLatType)
  {
  case 2:
  {
    const int maxVel = cmd(myLatVelMax);
    // Clamped the same way in both directions, since a direct command has one limit for left and
    // right.
    h = std::max(-maxVel, std::min(h, maxVel));
    if (h != myLastLatVal || myLatType != myLastLatType || refreshDue(myLastLatSent))
    {
      comInt(110, static_cast<short>(h));
      myLastLatSent.setToNow();
      logMovement("%12sNon-action lat vel of %d", "", h);
    }
    if (std::abs(h) > 0.5)
      myTryingToMove = true;
    break;
  }
  case 1:
    break;
  default:
    OvLog::log(OvLog::Terse, "OvRobot::stateReflector: Invalid lat type %d.", myLatType);
    break;
  }

  myLastLatVal = h;
  myLastLatType = myLatType;
}

// Works as reflectTransActions does, except that left and right have limits of their own: positive
// velocities are to the left, negative to the right.
void OvRobot::reflectLatActions()
{
  const OvActionDesired &desired = myActionDesired;
  sendLimitIfChanged(0, myLatVelMax, &myLastSentLatVelMax, false, false,
                     "%12sAction-but-robot lat max vel of %d");

  if (counts(desired.getLatAccelStrength()))
  {
    const int a = cmd(desired.getLatAccel());
    if (std::abs(a) > 1 && std::fabs(a - myLastSentLatAccel) >= 1)
    {
      comInt(113, static_cast<short>(a));
      myLastSentLatAccel = a;
      logMovement("%12sAction lat accel of %d", "", a);
    }
  }
  else
    sendLimitIfChanged(113, myLatAccel, &myLastSentLatAccel, false, true,
                       "%12sAction-but-robot lat accel of %d");

  if (counts(desired.getLatDecelStrength()))
  {
    const int a = cmd(desired.getLatDecel());
    if (std::abs(a) > 1 && std::fabs(a - myLastSentLatDecel) >= 1)
    {
      comInt(113, static_cast<short>(-a));
      myLastSentLatDecel = a;
      logMovement("%12sAction lat decel of %d", "", -a);
    }
  }
  else
    sendLimitIfChanged(113, myLatDecel, &myLastSentLatDecel, true, true,
                       "%12sAction-but-robot lat decel of %d");

  double left = myLatVelMax;
  // As with translation, an action's limit replaces the robot's only when it is no larger.
  if (counts(desired.getMaxLeftLatVelStrength()) && desired.getMaxLeftLatVel() <= myLatVelMax)
    left = desired.getMaxLeftLatVel();
  double right = myLatVelMax;
  if (counts(desired.getMaxRightLatVelStrength()) && desired.getMaxRightLatVel() <= myLatVelMax)
    right = desired.getMaxRightLatVel();

  int h = 0;
  if (counts(desired.getLatVelStrength()))
  {
    h = cmd(desired.getLatVel());
    myActionLatSet = true;
  }
  if (std::abs(h) > 0.5)
    myTryingToMove = true;
  // Truncating instead of rounding keeps the result inside the limit: with a limit of 150.7, a
  // desired 200 becomes 150, where rounding would give 151.
  if (h > 0 && h > left)
    h = OvMath::truncateToInt(left);
  if (h < 0 && h < -right)
    h = -OvMath::truncateToInt(right);

  // Stays silent until an action has asked for a lateral velocity; after that a missing desire
  // sends 0 and stops the sideways motion.
  if (myActionLatSet)
  {
    if (refreshDue(myLastLatSent) || h != myLastActionLatVal)
    {
      comInt(110, static_cast<short>(h));
      myLastLatSent.setToNow();
      logMovement("%12sAction lat vel of %d", "", h);
    }
    myLastActionLatVal = h;
  }
}
