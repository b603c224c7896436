/*
 * Drives a server mode that brings the robot to a stop and keeps it stopped while idle processing
 * is pending. The constructor fills one stop group with decelerating limiters; activate and
 * deactivate switch that group on and off under the robot lock, and userTask decides when the mode
 * gives way. The limiters belong to this object, while the group and the robot only refer to them,
 * so setup and teardown both run with the robot locked.
 */
#include "OvServerModeIdle.h"

#include <cmath>

#include "OvActionDeceleratingLimiter.h"
#include "OvRobot.h"
#include "OvServerBase.h"

OvServerModeIdle::OvServerModeIdle(OvServerBase *server, OvRobot *robot)
    : OvServerMode(robot, server, "idle"),
      myLimiterForward(nullptr),
      myLimiterBackward(nullptr),
      myLimiterLateralLeft(nullptr),
      myLimiterLateralRight(nullptr),
      myStopGroup(robot),
      myUseLocationDependentDevices(true),
      myModeInterrupted(nullptr)
{
  myStatusString = "Idle processing";
  myModeString = "Idle";
  myRobot->lock();
  myLimiterForward = new OvActionDeceleratingLimiter("DeceleratingLimiterForward",
                                                     OvActionDeceleratingLimiter::FORWARDS);
  // Priorities step down from 150 to 147, so each limiter has its own place in the group: forward,
  // backward, left, then right.
  myStopGroup.addAction(myLimiterForward, 150);
  myLimiterBackward = new OvActionDeceleratingLimiter("DeceleratingLimiterBackward",
                                                      OvActionDeceleratingLimiter::BACKWARDS);
  myStopGroup.addAction(myLimiterBackward, 149);
  // The lateral pair stays null on a robot without lateral velocity, which is why later uses test
  // those two pointers. The forward and backward limiters exist on every robot and are used
  // unchecked.
  if (myRobot->hasLatVelocity())
  {
    myLimiterLateralLeft = new OvActionDeceleratingLimiter(
        "DeceleratingLimiterLateralLeft", OvActionDeceleratingLimiter::LATERAL_LEFT);
    myStopGroup.addAction(myLimiterLateralLeft, 148);
    myLimiterLateralRight = new OvActionDeceleratingLimiter(
        "DeceleratingLimiterLateralRight", OvActionDeceleratingLimiter::LATERAL_RIGHT);
    myStopGroup.addAction(myLimiterLateralRight, 147);
  }
  myRobot->unlock();
}

OvServerModeIdle::~OvServerModeIdle()
{
  myRobot->lock();
  // Only the group is switched off here; baseDeactivate is not run from the destructor.
  if (myIsActive)
    myStopGroup.deactivate();
  // The limiters leave the robot before they are deleted.
  myStopGroup.remAction(myLimiterForward);
  myStopGroup.remAction(myLimiterBackward);
  if (myLimiterLateralLeft != nullptr)
    myStopGroup.remAction(myLimiterLateralLeft);
  if (myLimiterLateralRight != nullptr)
    myStopGroup.remAction(myLimiterLateralRight);
  delete myLimiterForward;
  delete myLimiterBackward;
  delete myLimiterLateralLeft;
  delete myLimiterLateralRight;
  myRobot->unlock();
}

void OvServerModeIdle::activate()
{
  if (isActive())
    return;
  // When the base refuses, the robot is left untouched and the remembered interrupted mode is
  // dropped.
  if (!baseActivate())
  {
    myModeInterrupted = nullptr;
    return;
  }
  myRobot->lock();
  // Earlier motion commands are cancelled before the stop group takes over exclusively, all under
  // one lock, so no other holder of the lock sees a half-made switch.
  myRobot->stop();
  myRobot->clearDirectMotion();
  myStopGroup.activateExclusive();
  myRobot->unlock();
  setActivityTimeToNow();
  OvLog::log(myVerboseLogLevel, "Idle processing mode activated");
}

void OvServerModeIdle::deactivate()
{
  OvLog::log(myVerboseLogLevel, "Idle processing mode deactivating");
  myRobot->lock();
  myStopGroup.deactivate();
  myRobot->unlock();
  baseDeactivate();
}

void OvServerModeIdle::userTask()
{
  // Moving either way counts: backwards, turning right, sliding right.
  const bool moving =
      std::fabs(myRobot->getVelocity()) > MOVING_THRESHOLD ||
      std::fabs(myRobot->getRotVelocity()) > MOVING_THRESHOLD ||
      (myRobot->hasLatVelocity() && std::fabs(myRobot->getLatVelocity()) > MOVING_THRESHOLD);
  // A velocity of -150 counts as moving because its magnitude exceeds 2; exactly 2 counts as
  // still.
  if (moving)
  {
    myStatusString = "Stopping";
    setActivityTimeToNow();
  }
  else
  {
    myStatusString = "Idle processing";
  }
  OvServerBase *server = myServer != nullptr ? myServer : ourServerBase;
  // This test does not depend on movement: the mode ends as soon as nothing is pending, even if
  // the status was just set to "Stopping".
  if (server == nullptr || !server->idleProcessingPending())
    deactivate();
}

void OvServerModeIdle::addToConfig(OvConfig *config, const char *section)
{
  myLimiterForward->addToConfig(config, section, "Forward");
  myLimiterBackward->addToConfig(config, section, "Backward");
  if (myLimiterLateralLeft != nullptr)
    myLimiterLateralLeft->addToConfig(config, section, "Lateral");
  // Its own names: two limiters may not share one parameter name.
  if (myLimiterLateralRight != nullptr)
    myLimiterLateralRight->addToConfig(config, section, "LateralRight");
}

void OvServerModeIdle::setUseLocationDependentDevices(bool useLocationDependentDevices,
                                                      bool internal)
{
  if (!internal)
    myRobot->lock();
  // An unchanged value skips the limiters, so a first call with true does nothing, matching the
  // constructor's initial value.
  if (useLocationDependentDevices != myUseLocationDependentDevices)
  {
    myUseLocationDependentDevices = useLocationDependentDevices;
    myLimiterForward->setUseLocationDependentDevices(useLocationDependentDevices);
    myLimiterBackward->setUseLocationDependentDevices(useLocationDependentDevices);
    if (myLimiterLateralLeft != nullptr)
      myLimiterLateralLeft->setUseLocationDependentDevices(useLocationDependentDevices);
    if (myLimiterLateralRight != nullptr)
      myLimiterLateralRight->setUseLocationDependentDevices(useLocationDependentDevices);
  }
  if (!internal)
    myRobot->unlock();
}
