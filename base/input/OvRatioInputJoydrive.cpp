/*
 * Turns the joystick's position into percentages each time the ratio action fires: the constructor
 * hooks fireCallback into the action, and fireCallback reads the library's joystick handler and
 * calls applyRatios. myFiredLast remembers between fires that the stick was driving, so that
 * letting go sends a stop.
 */
#include "OvRatioInputJoydrive.h"

#include "OvActionRatioInput.h"
#include "OvJoyHandler.h"

OvRatioInputJoydrive::OvRatioInputJoydrive(OvRobot *robot, OvActionRatioInput *input, int priority,
                                           bool stopIfNoButtonPressed, bool useOSCalibration)
    : myRobot(robot), myInput(input), myStopIfNoButtonPressed(stopIfNoButtonPressed),
      myUseOSCal(useOSCalibration), myPreviousUseOSCal(useOSCalibration),
      myFireCB(this, &OvRatioInputJoydrive::fireCallback)
{
  myInput->addFireCallback(priority, &myFireCB);
  myFireCB.setName("Joydrive");
  myJoyHandler = OvJoyHandler::getOrMakeLibraryHandler();
}

OvRatioInputJoydrive::~OvRatioInputJoydrive()
{
  myInput->RemFireCallback(&myFireCB);
}

void OvRatioInputJoydrive::setUseOSCalibration(bool useOSCalibration)
{
  myUseOSCal = useOSCalibration;
  myPreviousUseOSCal = useOSCalibration;
  myJoyHandler->setUseOSCalibration(useOSCalibration);
}

bool OvRatioInputJoydrive::hasJoystick() const
{
  return myJoyHandler->hasJoystick();
}

void OvRatioInputJoydrive::fireCallback()
{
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
    double throttle = 1;
    // Maps the axis from [-1, 1] to [0, 1]: 0.5 gives 0.75, a throttle of 75 percent.
    if (myJoyHandler->hasZAxis())
      throttle = (myJoyHandler->getAxis(3) + 1.0) / 2.0;
    // The sign of x is turned: x at 0.5 becomes rotation -50.
    myInput->applyRatios(y * 100, -x * 100, throttle * 100, 0);
    myFiredLast = true;
  }
  else if (myJoyHandler->hasJoystick() && (myStopIfNoButtonPressed || myFiredLast))
  {
    // Cleared so that the stop goes out once, unless myStopIfNoButtonPressed repeats it.
    myFiredLast = false;
    myInput->applyRatios(0, 0, myInput->getThrottle(), 0);
  }
}
