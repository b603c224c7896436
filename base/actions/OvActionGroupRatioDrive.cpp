/*
 * Builds a driving mode in which three input devices feed one ratio action and decelerating
 * limiters sit below it in priority. The actions belong to the base class, but the three device
 * inputs are plain pointers that this class deletes itself. The ratio action is created first
 * because each input is constructed with a pointer to it.
 */
#include "OvActionGroupRatioDrive.h"

#include "OvActionDeceleratingLimiter.h"
#include "OvActionRatioInput.h"
#include "OvRatioInputJoydrive.h"
#include "OvRatioInputKeydrive.h"
#include "OvRatioInputRobotJoydrive.h"
#include "OvRobot.h"
#include "OvRobotParams.h"

OvActionGroupRatioDrive::OvActionGroupRatioDrive(OvRobot *robot) : OvActionGroup(robot)
{
  myInput = addOwnedAction(new OvActionRatioInput("RatioInput"), 50);
  myKeydrive = new OvRatioInputKeydrive(robot, myInput, 25, 5);
  myJoydrive = new OvRatioInputJoydrive(robot, myInput, 50, false, true);
  myRobotJoydrive = new OvRatioInputRobotJoydrive(robot, myInput, 75, true);

  myDeceleratingLimiterForward = addOwnedAction(
      new OvActionDeceleratingLimiter("DeceleratingLimiterForward", OvActionDeceleratingLimiter::FORWARDS), 40);
  myDeceleratingLimiterBackward = addOwnedAction(
      new OvActionDeceleratingLimiter("DeceleratingLimiterBackward", OvActionDeceleratingLimiter::BACKWARDS), 39);
  // The null check comes first because the parameters are read through the robot. If either test
  // fails, both lateral pointers stay null, so users of their getters must check.
  if (robot != nullptr && robot->getRobotParams()->getHasLatVel())
  {
    myDeceleratingLimiterLateralLeft = addOwnedAction(
        new OvActionDeceleratingLimiter("DeceleratingLimiterLateral", OvActionDeceleratingLimiter::LATERAL_LEFT), 38);
    myDeceleratingLimiterLateralRight = addOwnedAction(
        new OvActionDeceleratingLimiter("DeceleratingLimiterLateralRight", OvActionDeceleratingLimiter::LATERAL_RIGHT),
        37);
  }
}

OvActionGroupRatioDrive::~OvActionGroupRatioDrive()
{
  // The ratio action outlives this body: the base destructor deletes it, after the inputs are
  // gone.
  removeActions();
  dropActions();
  // The inputs hang in the ratio input's callbacks: they go first.
  delete myKeydrive;
  delete myJoydrive;
  delete myRobotJoydrive;
}

void OvActionGroupRatioDrive::addToConfig(OvConfig *config, const char *section)
{
  myInput->addToConfig(config, section);
  // The prefixes tell the two limiters' parameters apart within the one section.
  myDeceleratingLimiterForward->addToConfig(config, section, "Forward");
  myDeceleratingLimiterBackward->addToConfig(config, section, "Backward");
}
