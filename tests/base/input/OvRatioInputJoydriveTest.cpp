// OvKeyHandler stays out of this file: its key names clash with the macros
// of the kernel's input header, which the scripted joystick brings in.
#include "OvRatioInputJoydrive.h"
#include "OvRatioInputRobotJoydrive.h"

#include <gtest/gtest.h>

#include <memory>

#include "ControllerPackets.h"
#include "ExpectRatios.h"
#include "ManualClock.h"
#include "Orvo.h"
#include "OvActionRatioInput.h"
#include "OvJoyHandler.h"
#include "OvRobot.h"
#include "OvRobotJoyHandler.h"
#include "OvRobotPacket.h"
#include "ScriptedJoyHandler.h"

namespace
{

// A scripted joystick behind the library's joystick handler, on the held
// clock (the handler reads at most every 5 ms).
class RatioInputJoydriveTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(myJoy.install()); }
  void TearDown() override { myJoy.uninstall(); }
  void fire()
  {
    myClock.advance(10);
    myRatio.fire(OvActionDesired());
  }

  ManualClock myClock;
  ScriptedJoyHandler myJoy{2};
  OvActionRatioInput myRatio;
};

} // namespace

TEST_F(RatioInputJoydriveTest, ButtonDownFullForwardGivesFullTranslationAndThrottle)
{
  OvRatioInputJoydrive joy(nullptr, &myRatio, 50, false, true);
  EXPECT_TRUE(joy.hasJoystick());
  myJoy.joystick.press(1);
  myJoy.joystick.moveAxis(2, 1.0);
  fire();
  EXPECT_NEAR(myRatio.getTranslationRatio(), 100, 0.01);
  EXPECT_NEAR(myRatio.getRotationRatio(), 0, 1e-9);
  EXPECT_DOUBLE_EQ(myRatio.getThrottle(), 100);

  // Right turns clockwise.
  myJoy.joystick.moveAxis(1, 0.5);
  fire();
  EXPECT_NEAR(myRatio.getRotationRatio(), -50, 0.01);
}

TEST_F(RatioInputJoydriveTest, ReleasingTheButtonSendsOneStopThenLeavesTheRatios)
{
  OvRatioInputJoydrive joy(nullptr, &myRatio, 50, false, true);
  myJoy.joystick.press(1);
  myJoy.joystick.moveAxis(2, 0.5);
  fire();
  myRatio.setThrottle(60);
  myJoy.joystick.release(1);
  fire();
  EXPECT_RATIOS(myRatio, 0, 0, 0, 60);
  myRatio.setTranslationRatio(40);
  fire();
  EXPECT_DOUBLE_EQ(myRatio.getTranslationRatio(), 40);

  // Told to stop without the button: every cycle.
  joy.setStopWithoutButton(true);
  fire();
  EXPECT_DOUBLE_EQ(myRatio.getTranslationRatio(), 0);
  myRatio.setTranslationRatio(40);
  fire();
  EXPECT_DOUBLE_EQ(myRatio.getTranslationRatio(), 0);
}

TEST_F(RatioInputJoydriveTest, ADestroyedInputNoLongerFires)
{
  {
    OvRatioInputJoydrive joy(nullptr, &myRatio, 50, true, true);
  }
  myRatio.setTranslationRatio(40);
  fire();
  EXPECT_DOUBLE_EQ(myRatio.getTranslationRatio(), 40);
}

namespace
{

std::unique_ptr<OvRobotPacket> robotJoystick(int button1, double x, double y, double throttle)
{
  ControllerPackets::Writer writer;
  writer.u8(button1).u8(0);
  writer.u16(static_cast<unsigned int>(512 - x * 512));
  writer.u16(static_cast<unsigned int>(512 + y * 512));
  writer.u16(static_cast<unsigned int>(throttle * 1024));
  return ControllerPackets::toPacket(ControllerPackets::frame(0xF8, writer.data()));
}

class RatioInputRobotJoydriveTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(Orvo::getRobotJoyHandler(), nullptr);
    Orvo::setRobotJoyHandler(&myHandler);
  }
  void TearDown() override { Orvo::setRobotJoyHandler(nullptr); }
  void stick(int button1, double x, double y, double throttle = 0.5)
  {
    auto packet = robotJoystick(button1, x, y, throttle);
    ASSERT_TRUE(myHandler.handleJoystickPacket(packet.get()));
  }
  void fire() { myRatio.fire(OvActionDesired()); }

  OvRobot myRobot{"robotJoyRobot", true, false};
  OvRobotJoyHandler myHandler{&myRobot};
  OvActionRatioInput myRatio;
};

} // namespace

TEST_F(RatioInputRobotJoydriveTest, WithoutTheButtonADeadZoneOfAThirdHoldsEachAxis)
{
  OvRatioInputRobotJoydrive joy(&myRobot, &myRatio, 75, false);
  stick(0, 0.25, 0.5);
  fire();
  EXPECT_RATIOS(myRatio, 50, 0, 0, 50);
  stick(0, 0.5, 0.25);
  fire();
  EXPECT_RATIOS(myRatio, 0, 50, 0, 50);

  // Both inside: one stop, then nothing while the stick rests there.
  stick(0, 0.25, 0.25, 0.75);
  fire();
  EXPECT_RATIOS(myRatio, 0, 0, 0, 75);
  myRatio.setTranslationRatio(40);
  fire();
  EXPECT_DOUBLE_EQ(myRatio.getTranslationRatio(), 40);
  // Leaving the zone and coming back sends a stop again.
  stick(0, 0, 1.0);
  fire();
  EXPECT_DOUBLE_EQ(myRatio.getTranslationRatio(), 100);
  stick(0, 0, 0);
  fire();
  EXPECT_DOUBLE_EQ(myRatio.getTranslationRatio(), 0);
}

TEST_F(RatioInputRobotJoydriveTest, WithTheButtonRequiredOnlyAHeldButtonDrives)
{
  OvRatioInputRobotJoydrive joy(&myRobot, &myRatio, 75, true);
  myRatio.applyRatios(10, 20, 30, 0);
  stick(0, 0.5, 1.0);
  fire();
  EXPECT_RATIOS(myRatio, 10, 20, 0, 30);
  // Held: no dead zone at all.
  stick(1, 0.25, 0.125, 1.0);
  fire();
  EXPECT_RATIOS(myRatio, 12.5, 25, 0, 100);
}

TEST(RatioInputRobotJoydriveAloneTest, WithoutALibraryHandlerItMakesOneForTheRobot)
{
  ASSERT_EQ(Orvo::getRobotJoyHandler(), nullptr);
  OvRobot robot("madeJoyRobot", true, false);
  OvActionRatioInput ratio;
  {
    OvRatioInputRobotJoydrive joy(&robot, &ratio, 75, false);
    ASSERT_NE(Orvo::getRobotJoyHandler(), nullptr);
    // Before any packet the stick is centred: one stop at full throttle.
    ratio.applyRatios(10, 10, 10, 0);
    ratio.fire(OvActionDesired());
    EXPECT_RATIOS(ratio, 0, 0, 0, 100);
  }
  OvRobotJoyHandler *made = Orvo::getRobotJoyHandler();
  Orvo::setRobotJoyHandler(nullptr);
  delete made;
}
