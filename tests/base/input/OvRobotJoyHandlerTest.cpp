/*
 * Checks how joystick packets from a robot become axis readings and button states. Packets are
 * built here byte by byte; most tests hand them straight to handleJoystickPacket() and read the
 * result back. The last test goes through a robot on a held clock with a simulated controller,
 * where the handler must ask for the packets on each connection and receive them through the
 * robot's packet handling.
 */
#include "OvRobotJoyHandler.h"

#include <gtest/gtest.h>

#include <memory>

#include "ControllerPackets.h"
#include "HeldClockRobot.h"
#include "LogCapture.h"
#include "OvRobot.h"
#include "OvRobotPacket.h"

namespace
{

// The payload is two button bytes followed by three 16-bit readings. The default id is the one the
// handler accepts; another id makes a packet it has to refuse.
ControllerPackets::Bytes joystickPacket(int button1, int button2, int x, int y, int throttle,
                                        std::uint8_t id = 0xF8)
{
  ControllerPackets::Writer writer;
  writer.u8(button1).u8(button2).u16(x).u16(y).u16(throttle);
  return ControllerPackets::frame(id, writer.data());
}

// The starting values lie outside the expected readings, so a value that getDoubles() fails to
// write shows up.
struct Values
{
  double x = -99;
  double y = -99;
  double throttle = -99;
};

Values valuesOf(const OvRobotJoyHandler &handler)
{
  Values values;
  handler.getDoubles(&values.x, &values.y, &values.throttle);
  return values;
}

struct ReadingCase
{
  int x;
  int y;
  int throttle;
  double expectedX;
  double expectedY;
  double expectedThrottle;
};

class RobotJoyReadingTest : public ::testing::TestWithParam<ReadingCase>
{
};

} // namespace

TEST(OvRobotJoyHandlerTest, BeforeAnyPacketTheStickIsCentredAtFullThrottle)
{
  OvRobot robot("joyRobot", true, false);
  OvRobotJoyHandler handler(&robot);
  const Values values = valuesOf(handler);
  EXPECT_EQ(values.x, 0.0);
  EXPECT_EQ(values.y, 0.0);
  // Full throttle is what a raw reading of 1024 would give, although no packet has come yet.
  EXPECT_EQ(values.throttle, 1.0);
  EXPECT_FALSE(handler.isFirstButtonPressed());
  EXPECT_FALSE(handler.isSecondButtonPressed());
  EXPECT_FALSE(handler.gotData());
  // Null pointers are skipped.
  handler.getDoubles(nullptr, nullptr, nullptr);
}

TEST_P(RobotJoyReadingTest, ReadingsAreScaledAroundTheCentre)
{
  const ReadingCase &reading = GetParam();
  OvRobot robot("joyRobot", true, false);
  OvRobotJoyHandler handler(&robot);
  auto packet = ControllerPackets::toPacket(joystickPacket(0, 0, reading.x, reading.y, reading.throttle));
  ASSERT_TRUE(handler.handleJoystickPacket(packet.get()));
  const Values values = valuesOf(handler);
  EXPECT_NEAR(values.x, reading.expectedX, 1e-9);
  EXPECT_NEAR(values.y, reading.expectedY, 1e-9);
  EXPECT_NEAR(values.throttle, reading.expectedThrottle, 1e-9);
}

// The cases follow x = (512 - raw) / 512, y = (raw - 512) / 512 and throttle = raw / 1024. So raw
// 256 gives x = 0.5, and raw 768 gives y = 0.5. The x axis is reversed, and raw 1023 stops just
// short of -1 on x and of 1 on y.
INSTANTIATE_TEST_SUITE_P(Readings, RobotJoyReadingTest,
                         ::testing::Values(ReadingCase{512, 512, 512, 0.0, 0.0, 0.5},
                                           ReadingCase{0, 0, 0, 1.0, -1.0, 0.0},
                                           ReadingCase{1023, 1023, 1023, -511.0 / 512, 511.0 / 512,
                                                       1023.0 / 1024},
                                           ReadingCase{256, 768, 1024, 0.5, 0.5, 1.0}));

TEST(OvRobotJoyHandlerTest, ButtonsAndTheFirstPacketsLogLine)
{
  OvRobot robot("joyRobot", true, false);
  OvRobotJoyHandler handler(&robot);
  LogCapture log(OvLog::Verbose);
  auto pressed = ControllerPackets::toPacket(joystickPacket(1, 0, 512, 512, 512));
  ASSERT_TRUE(handler.handleJoystickPacket(pressed.get()));
  EXPECT_TRUE(handler.isFirstButtonPressed());
  EXPECT_FALSE(handler.isSecondButtonPressed());
  EXPECT_TRUE(handler.gotData());
  // A button byte of 7 counts as pressed just as 1 does, and the 0 for the first button releases
  // it.
  auto second = ControllerPackets::toPacket(joystickPacket(0, 7, 512, 512, 512));
  ASSERT_TRUE(handler.handleJoystickPacket(second.get()));
  EXPECT_FALSE(handler.isFirstButtonPressed());
  EXPECT_TRUE(handler.isSecondButtonPressed());
  // Two packets were handled, but only the first may log.
  EXPECT_EQ(log.count("Received joystick information from the robot"), 1u) << log.text();
}

TEST(OvRobotJoyHandlerTest, PacketsOfOtherIdsAreLeftAlone)
{
  OvRobot robot("joyRobot", true, false);
  OvRobotJoyHandler handler(&robot);
  // Buttons down and throttle 0 differ from the starting state, so the checks below would notice
  // if this packet were read despite its id.
  auto motor = ControllerPackets::toPacket(joystickPacket(1, 1, 0, 0, 0, 0x32));
  EXPECT_FALSE(handler.handleJoystickPacket(motor.get()));
  EXPECT_FALSE(handler.isFirstButtonPressed());
  EXPECT_EQ(valuesOf(handler).throttle, 1.0);
  EXPECT_FALSE(handler.gotData());
}

TEST(OvRobotJoyHandlerTest, EveryConnectionAsksForJoystickPacketsAndTheyReachTheHandler)
{
  HeldClockRobot held;
  auto handler = std::make_unique<OvRobotJoyHandler>(&held.robot);
  // The robot is not connected yet, so making the handler sends nothing.
  EXPECT_EQ(held.controller.countCommands(17), 0);
  ASSERT_TRUE(held.robot.blockingConnect());
  EXPECT_EQ(held.controller.countCommands(17, 2), 1);

  // Offered before the robot's own handlers, through the packet handling.
  const OvTime before = handler->getLastDataTime();
  // The clock stands still by itself; without this step the new data time would equal the old one
  // and the difference would be 0.
  held.clock.advance(10);
  held.controller.push(joystickPacket(1, 0, 0, 1023, 512));
  held.robot.packetHandler();
  EXPECT_TRUE(handler->isFirstButtonPressed());
  EXPECT_NEAR(valuesOf(*handler).x, 1.0, 1e-9);
  EXPECT_NEAR(valuesOf(*handler).throttle, 0.5, 1e-9);
  EXPECT_GT(before.msecUntil(handler->getLastDataTime()), 0);

  // A handler made on a connected robot asks at once; a destroyed one
  // leaves the robot's lists.
  handler.reset();
  // Forgets the request of the first connection, so the counts below begin with the second
  // handler.
  held.controller.clearCommands();
  OvRobotJoyHandler second(&held.robot);
  EXPECT_EQ(held.controller.countCommands(17, 2), 1);
  held.robot.lock();
  held.robot.cancelConnection();
  held.robot.unlock();
  ASSERT_TRUE(held.robot.blockingConnect());
  // One request came from the construction and one from the new connection. A third would mean
  // that the destroyed handler was still in the robot's list.
  EXPECT_EQ(held.controller.countCommands(17, 2), 2);
}
