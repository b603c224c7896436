/*
 * Scales the robot joystick's position to percentages at each fire of the ratio action and applies
 * them, subject to a held button or a dead zone. myDeadZoneLast remembers between fires that the
 * stop for a resting stick has been sent.
 */
#include "OvRatioInputRobotJoydrive.h"

#include <cmath>

#include "Orvo.h"
#include "OvActionRatioInput.h"
#include "OvRobotJoyHandler.h"

OvRatioInputRobotJoydrive::OvRatioInputRobotJoydrive(OvRobot *robot, OvActionRatioInput *input,
                                                     int priority, bool requireDeadmanPushed)
    : myRobot(robot), myInput(input), myRequireDeadmanPushed(requireDeadmanPushed),
      myFireCB(this, &OvRatioInputRobotJoydrive::fireCallback)
{
  myInput->addFireCallback(priority, &myFireCB);
  myFireCB.setName("RobotJoydrive");
  myRobotJoyHandler = Orvo::getRobotJoyHandler();
  if (myRobotJoyHandler == nullptr)
  {
    myRobotJoyHandler = new OvRobotJoyHandler(robot);
    Orvo::setRobotJoyHandler(myRobotJoyHandler);
  }
}

OvRatioInputRobotJoydrive::~OvRatioInputRobotJoydrive()
{
  myInput->RemFireCallback(&myFireCB);
}

void OvRatioInputRobotJoydrive::fireCallback()
{
  // With the button up nothing is applied in this fire, not even a stop.
  if (myRequireDeadmanPushed && !myRobotJoyHandler->isFirstButtonPressed())
  {
    myDeadZoneLast = false;
    return;
  }

  double x = 0;
  double y = 0;
  double throttle = 0;
  myRobotJoyHandler->getDoubles(&x, &y, &throttle);
  x *= 100;
  y *= 100;
  throttle *= 100;

  // A held button switches the dead zone off. Without that requirement, x at 40 and y at 20 give
  // rotation 40 and translation 0; exactly 33 still counts as inside.
  const bool transOutside = myRequireDeadmanPushed || std::fabs(y) > 33;
  const bool rotOutside = myRequireDeadmanPushed || std::fabs(x) > 33;

  if (!transOutside && !rotOutside)
  {
    // A throttle change inside the zone is not passed on after the first stop.
    if (myDeadZoneLast && !myRequireDeadmanPushed)
      return;
    myInput->applyRatios(0, 0, throttle, 0);
    myDeadZoneLast = true;
    return;
  }

  // Lets the next return to the zone send a new stop.
  myDeadZoneLast = false;
  if (!transOutside)
    y = 0;
  if (!rotOutside)
    x = 0;
  myInput->applyRatios(y, x, throttle, 0);
}
