/*
 * Checks what a joystick-driven action asks of the robot: speed, heading change and their
 * strengths, or nothing at all. The fixture puts a scripted joystick behind the library's handler;
 * a test moves axes or buttons, then fires through the helper, which steps the held clock so that
 * the change is read. The last test runs without the fixture and needs a library with no handler
 * in place, so the fixture takes its own out again on teardown.
 */
#include "OvActionJoydrive.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ManualClock.h"
#include "Orvo.h"
#include "OvJoyHandler.h"
#include "ScriptedJoyHandler.h"

namespace
{

// A scripted joystick behind the library's joystick handler, on the held
// clock (the handler reads at most every 5 ms).
class OvActionJoydriveTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(myJoy.install()); }
  void TearDown() override { myJoy.uninstall(); }

  // Lets the handler read what the joystick did.
  OvActionDesired *fire(OvActionJoydrive &action)
  {
    // Ten milliseconds is more than the 5 ms between reads; without the step a second fire could
    // still answer from the earlier axis and button values.
    myClock.advance(10);
    return action.fire(OvActionDesired());
  }

  ManualClock myClock;
  ScriptedJoyHandler myJoy{3};
};

} // namespace

TEST_F(OvActionJoydriveTest, ButtonOneDownAndFullForwardAsksForTheFullSpeed)
{
  OvActionJoydrive joydrive("joydrive", 400, 15, true, true);
  EXPECT_EQ(Orvo::getJoyHandler(), &myJoy.handler);
  EXPECT_TRUE(joydrive.hasJoystick());
  myJoy.joystick.press(1);
  myJoy.joystick.moveAxis(2, 1.0);
  OvActionDesired *desired = fire(joydrive);
  // The action hands out its own request object, so a later fire may overwrite the values behind
  // this pointer.
  ASSERT_EQ(desired, joydrive.getDesired());
  EXPECT_NEAR(desired->getVel(), 400, 1e-6);
  EXPECT_EQ(desired->getVelStrength(), OvActionDesired::MAX_STRENGTH);
  EXPECT_EQ(desired->getDeltaHeading(), 0);
  EXPECT_EQ(desired->getDeltaHeadingStrength(), OvActionDesired::MAX_STRENGTH);

  // Half back and full right: half speed backwards, turning clockwise.
  myJoy.joystick.moveAxis(2, -0.5);
  // Axis 1 to the right is positive while a clockwise heading change is negative, hence -15 for
  // +1.0.
  myJoy.joystick.moveAxis(1, 1.0);
  desired = fire(joydrive);
  EXPECT_NEAR(desired->getVel(), -200, 1e-6);
  EXPECT_NEAR(desired->getDeltaHeading(), -15, 1e-6);
}

TEST_F(OvActionJoydriveTest, TheThrottleAxisPicksTheFullSpeedWithinTheRange)
{
  OvActionJoydrive joydrive("joydrive", 400, 15, true, true);
  joydrive.setThrottleRange(100, 500);
  myJoy.joystick.press(1);
  myJoy.joystick.moveAxis(2, 1.0);
  // The throttle axis runs from -1 to 1 over the range 100 to 500, so its middle gives 100 + 400 *
  // 0.5 = 300.
  myJoy.joystick.moveAxis(3, 0.0);
  fire(joydrive);
  ASSERT_TRUE(myJoy.handler.hasZAxis());
  EXPECT_NEAR(fire(joydrive)->getVel(), 300, 1e-6);
  myJoy.joystick.moveAxis(3, -1.0);
  EXPECT_NEAR(fire(joydrive)->getVel(), 100, 1.0);
}

TEST_F(OvActionJoydriveTest, WithoutTheButtonItStopsOrLeavesTheRobotToOthers)
{
  OvActionJoydrive joydrive("joydrive", 400, 15, true, true);
  myJoy.joystick.moveAxis(2, 1.0);
  OvActionDesired *desired = fire(joydrive);
  ASSERT_NE(desired, nullptr);
  EXPECT_EQ(desired->getVel(), 0);
  EXPECT_EQ(desired->getVelStrength(), OvActionDesired::MAX_STRENGTH);
  EXPECT_EQ(desired->getDeltaHeadingStrength(), OvActionDesired::MAX_STRENGTH);

  // With stopping switched off, a released button yields a null request rather than a zero speed
  // at full strength.
  joydrive.setStopWithoutButton(false);
  EXPECT_EQ(fire(joydrive), nullptr);

  // No joystick at all: nothing either, even when told to stop.
  joydrive.setStopWithoutButton(true);
  myJoy.joystick.unplug();
  // The result of this fire is ignored: it gives the handler a chance to notice that the joystick
  // has gone.
  fire(joydrive);
  EXPECT_FALSE(joydrive.hasJoystick());
  EXPECT_EQ(fire(joydrive), nullptr);
}

TEST_F(OvActionJoydriveTest, ArgumentsAndTheCalibrationChoice)
{
  OvActionJoydrive joydrive("joydrive", 400, 15, true, true);
  ASSERT_EQ(joydrive.getArgCount(), 4);
  const char *names[] = {"trans vel max", "turn amount max", "stop if no button pressed",
                         "use os calibration for joystick"};
  for (int i = 0; i < 4; ++i)
    EXPECT_STREQ(joydrive.getArgument(i)->getName(), names[i]);

  // The setter passes the choice on at once, with no fire in between.
  joydrive.setUseOSCalibration(false);
  EXPECT_FALSE(myJoy.handler.getUseOSCalibration());
  EXPECT_FALSE(joydrive.getUseOSCalibration());
  // A choice changed through the argument reaches the handler at the next fire.
  joydrive.getArgument(3)->setBool(true);
  EXPECT_FALSE(myJoy.handler.getUseOSCalibration());
  fire(joydrive);
  EXPECT_TRUE(myJoy.handler.getUseOSCalibration());
}

TEST(OvActionJoydriveAloneTest, WithoutALibraryHandlerItMakesAndInstallsOne)
{
  ASSERT_EQ(Orvo::getJoyHandler(), nullptr);
  {
    OvActionJoydrive joydrive;
    OvJoyHandler *made = Orvo::getJoyHandler();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->getUseOSCalibration());
    EXPECT_STREQ(joydrive.getName(), "joydrive");
    // A second action finds the handler that the first one installed and shares it.
    OvActionJoydrive second;
    EXPECT_EQ(Orvo::getJoyHandler(), made);
  }
  // The library keeps it after the actions are gone.
  OvJoyHandler *made = Orvo::getJoyHandler();
  ASSERT_NE(made, nullptr);
  // The library must drop its pointer before the handler is deleted, or it would keep a dangling
  // one.
  Orvo::setJoyHandler(nullptr);
  delete made;
}
