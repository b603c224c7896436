/*
 * Turns the joystick's position into a speed and a heading change each time it fires, provided a
 * joystick exists and button 1 is down. Otherwise it asks for a stop or returns null, depending on
 * the stop setting. The calibration choice is held twice, as the wanted value and the one last
 * noted, so that a change can be noticed between cycles.
 */
#include "OvActionJoydrive.h"

#include "OvJoyHandler.h"

OvActionJoydrive::OvActionJoydrive(const char *name, double transVelMax, double turnAmountMax,
                                   bool stopIfNoButtonPressed, bool useOSCalibrationForJoystick)
    : OvAction(name, "This action reads the joystick and sets the translational and rotational "
                     "velocities based on this."),
      myStopIfNoButtonPressed(stopIfNoButtonPressed), myUseOSCal(useOSCalibrationForJoystick),
      myPreviousUseOSCal(useOSCalibrationForJoystick)
{
  myJoyHandler = OvJoyHandler::getOrMakeLibraryHandler();
  setFullSpeeds(transVelMax, turnAmountMax);

  // The arguments are given the members' addresses, so a value written through them counts from
  // the next fire on.
  appendArgument(OvArg("trans vel max", &myTransVelMax,
                       "The full speed to go when the joystick is maxed forwards/backwards (mm/sec)"));
  appendArgument(OvArg("turn amount max", &myTurnAmountMax,
                       "The full amount to turn if the joystick is pushed all the way right/left "
                       "(deg)"));
  appendArgument(OvArg("stop if no button pressed", &myStopIfNoButtonPressed,
                       "If this is true, then joydrive will stop the robot if there is no button "
                       "pressed, otherwise it will just let whatever lower priority things go."));
  appendArgument(OvArg("use os calibration for joystick", &myUseOSCal,
                       "If this is true then the os calibration for the joystick will be used, "
                       "otherwise autocalibration will be used."));
}

OvActionJoydrive::~OvActionJoydrive() = default;

void OvActionJoydrive::setFullSpeeds(double transVelMax, double turnAmountMax)
{
  myTransVelMax = transVelMax;
  myTurnAmountMax = turnAmountMax;
}

void OvActionJoydrive::setUseOSCalibration(bool useOSCalibration)
{
  myUseOSCal = useOSCalibration;
  // Keeping both values equal stops fire from passing the same choice on again.
  myPreviousUseOSCal = useOSCalibration;
  myJoyHandler->setUseOSCalibration(useOSCalibration);
}

bool OvActionJoydrive::hasJoystick() const
{
  return myJoyHandler->hasJoystick();
}

void OvActionJoydrive::setThrottleRange(double lowSpeed, double highSpeed)
{
  // The flag is not cleared again here, so from now on myTransVelMax counts only for a joystick
  // without a third axis.
  myUseThrottle = true;
  myLowThrottle = lowSpeed;
  myHighThrottle = highSpeed;
}

OvActionDesired *OvActionJoydrive::fire(OvActionDesired currentDesired)
{
  (void)currentDesired;
  myDesired.reset();
  // A change made through the argument bypasses setUseOSCalibration, so it is handed to the
  // handler here, once per change.
  if (myUseOSCal != myPreviousUseOSCal)
  {
    myJoyHandler->setUseOSCalibration(myUseOSCal);
    myPreviousUseOSCal = myUseOSCal;
  }

  if (myJoyHandler->hasJoystick() && myJoyHandler->getButton(1))
  {
    double x = 0;
    double y = 0;
    myJoyHandler->getScaledAxes(&x, &y);
    const double turn = x * myTurnAmountMax;
    double speed;
    // An axis running from -1 to 1 is mapped to the span between the two speeds, then scaled by
    // the stick. With 100 and 500, an axis at 0 gives 300, and y at 0.5 makes it 150.
    if (myUseThrottle && myJoyHandler->hasZAxis())
      speed = (myLowThrottle +
               (myHighThrottle - myLowThrottle) * (myJoyHandler->getAxis(3) + 1.0) / 2.0) *
              y;
    else
      speed = y * myTransVelMax;
    myDesired.setVel(speed, OvActionDesired::MAX_STRENGTH);
    // The stick to the right turns clockwise.
    myDesired.setDeltaHeading(-turn, OvActionDesired::MAX_STRENGTH);
    return &myDesired;
  }
  // A missing joystick never causes a stop request; it falls through to the null return.
  if (myJoyHandler->hasJoystick() && myStopIfNoButtonPressed)
  {
    myDesired.setVel(0, OvActionDesired::MAX_STRENGTH);
    myDesired.setDeltaHeading(0, OvActionDesired::MAX_STRENGTH);
    return &myDesired;
  }
  return nullptr;
}
