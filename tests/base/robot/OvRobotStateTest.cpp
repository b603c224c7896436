/*
 * Checks the sensor side of a robot object: what it reports before any packet, what packets
 * change, and what a reset puts back. Most tests build the bytes of a controller packet, run them
 * through the robot's packet handlers and read the getters afterwards. The sonar and range tests
 * go through the robot's own sonar table and source list instead. Nothing here starts the robot's
 * cycle, so the state moves only through the calls a test makes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControllerPackets.h"
#include "FakeRangeSource.h"
#include "ManualClock.h"
#include "OvRobot.h"
#include "RobotPacketSupport.h"

using ControllerPackets::MotorFields;

namespace
{

class RobotStateTest : public ::testing::Test
{
protected:
  RobotStateTest() : robot("state", true, false) { robot.setRobotParams(new ConvertingParams); }

  // True means that some handler claimed the packet. The packet is a temporary that ends with this
  // statement, so nothing may hold on to its pointer after handlePacket returns.
  bool feed(std::uint8_t id, const ControllerPackets::Bytes &data)
  {
    return robot.handlePacket(robotPacket(id, data).get());
  }

  OvRobot robot;
};

} // namespace

TEST_F(RobotStateTest, FreshRobotState)
{
  EXPECT_DOUBLE_EQ(robot.getBatteryVoltage(), 13);
  EXPECT_DOUBLE_EQ(robot.getBatteryVoltageNow(), 13);
  EXPECT_DOUBLE_EQ(robot.getRealBatteryVoltage(), 13);
  EXPECT_EQ(robot.getChargeState(), -1);
  EXPECT_FALSE(robot.isChargeStateOverridden());
  EXPECT_EQ(robot.getMotorPacketTrailer(), -128);
  EXPECT_TRUE(robot.isFirstMotorPacket());
  EXPECT_EQ(robot.getKinematicsDelay(), 0);
  EXPECT_EQ(robot.getIOAnalogSize(), 0);
  EXPECT_FALSE(robot.haveBatteryChargeValue());
  EXPECT_TRUE(robot.getPose() == OvPose(0, 0, 0));
}

TEST_F(RobotStateTest, ResetPutsTheSensorStateBackForANewConnection)
{
  ManualClock clock;
  // The trip's start was stamped on the running clock when the robot was made.
  robot.resetTripOdometer();
  MotorFields m;
  // A battery value is in tenths of a volt, so 100 is 10.0 V. That differs from the 13 a new robot
  // reports, which lets the reset show.
  m.battery = 100;
  ASSERT_TRUE(feed(0x32, ControllerPackets::motorData(m)));
  m.x = 200;
  ASSERT_TRUE(feed(0x32, ControllerPackets::motorData(m)));
  // The packet holds three groups, each a count followed by its values: the byte 5, the byte 6 and
  // the 16-bit value 7.
  ASSERT_TRUE(feed(0xF0, ControllerPackets::Writer().u8(1).u8(5).u8(1).u8(6).u8(1).u16(7).data()));
  robot.overrideChargeState(2);
  robot.setKinematicsDelay(40);
  // Without a distance on the trip, the zero expected after the reset would prove nothing.
  ASSERT_GT(robot.getTripOdometerDistance(), 0);
  clock.advance(3000);
  EXPECT_DOUBLE_EQ(robot.getTripOdometerTime(), 3);
  const double total = robot.getOdometerDistance();
  const OvPose pose = robot.getPose();

  robot.resetState();
  EXPECT_DOUBLE_EQ(robot.getBatteryVoltageNow(), 13);
  EXPECT_DOUBLE_EQ(robot.getBatteryVoltage(), 13);
  EXPECT_DOUBLE_EQ(robot.getRealBatteryVoltage(), 13);
  EXPECT_EQ(robot.getIODigInSize(), 0);
  EXPECT_EQ(robot.getIODigOutSize(), 0);
  EXPECT_EQ(robot.getIOAnalogSize(), 0);
  EXPECT_EQ(robot.getIOAnalog(0), 0);
  EXPECT_EQ(robot.getChargeState(), -1);
  EXPECT_FALSE(robot.isChargeStateOverridden());
  EXPECT_EQ(robot.getKinematicsDelay(), 0);
  EXPECT_TRUE(robot.isFirstMotorPacket());
  EXPECT_DOUBLE_EQ(robot.getTripOdometerDistance(), 0);
  EXPECT_DOUBLE_EQ(robot.getTripOdometerTime(), 0);
  // The total odometer and the pose in the world survive.
  EXPECT_DOUBLE_EQ(robot.getOdometerDistance(), total);
  EXPECT_TRUE(robot.getPose() == pose);
  // Charge state follows the packets again.
  m.chargeState = 1;
  // An override still in force would answer 2 here instead of the packet's 1.
  ASSERT_TRUE(feed(0x32, ControllerPackets::motorData(m)));
  EXPECT_EQ(robot.getChargeState(), 1);
}

TEST_F(RobotStateTest, BatteryAverageCoversTheLastTwentyPackets)
{
  MotorFields m;
  // Five packets more than the average holds, so 10.0 to 10.4 must drop out again. The mean of
  // 10.5 to 12.4 is 11.45; an average over all 25 would give 11.2.
  for (int i = 0; i < 25; ++i)
  {
    m.battery = 100 + i; // 10.0 .. 12.4 V
    ASSERT_TRUE(feed(0x32, ControllerPackets::motorData(m)));
  }
  // The last 20: 10.5 .. 12.4.
  EXPECT_NEAR(robot.getBatteryVoltage(), 11.45, 1e-9);
  EXPECT_DOUBLE_EQ(robot.getBatteryVoltageNow(), 12.4);
}

TEST_F(RobotStateTest, BatteryChargeValueIsKeptWithItsTime)
{
  ManualClock clock;
  robot.setBatteryChargeValue(87.5);
  EXPECT_TRUE(robot.haveBatteryChargeValue());
  EXPECT_DOUBLE_EQ(robot.getBatteryChargeValue(), 87.5);
  // The time was stamped when the value was set, so moving the held clock shows up as its age.
  clock.advance(250);
  EXPECT_EQ(robot.getBatteryChargeValueTime().elapsedMsec(), 250);
}

TEST_F(RobotStateTest, SonarQueriesGoToTheRobotsTable)
{
  OvSonarTable *table = robot.getSonarTable();
  // The three differ only in their angle, so the sector alone decides which of them a query may
  // pick.
  table->setSonar(0, 0, 0, 175);
  table->setSonar(1, 0, 0, -175);
  table->setSonar(2, 0, 0, 0);
  table->setNumSonar(3);
  robot.updateSonarReading(0, 500, OvTime());
  robot.updateSonarReading(1, 300, OvTime());
  robot.updateSonarReading(2, 100, OvTime());
  EXPECT_EQ(robot.getNumSonar(), 3);
  // The sector from 170 to -170 wraps through 180: 0 lies outside.
  EXPECT_EQ(robot.getClosestSonarNumber(170, -170), 1);
  // Both 175 and -175 lie in the sector, and 300 beats 500. Sonar 2 has the shortest reading, 100,
  // and would win if the sector ran through 0.
  EXPECT_EQ(robot.getClosestSonarRange(170, -170), 300);
  EXPECT_EQ(robot.getClosestSonarNumber(-10, 10), 2);
  EXPECT_EQ(robot.getClosestSonarNumber(20, 30), -1);
  // With three sonars the valid numbers are 0 to 2. Beyond them the range is -1 and the reading is
  // null.
  EXPECT_EQ(robot.getSonarRange(7), -1);
  EXPECT_EQ(robot.getSonarReading(7), nullptr);
  EXPECT_TRUE(robot.isSonarNew(2));
}

TEST_F(RobotStateTest, RangeQueriesGoToTheRobotsSources)
{
  std::vector<std::string> journal;
  FakeRangeSource laser("Laser", 40000, &journal);
  FakeRangeSource map("map", 700, &journal, true);
  robot.addRangeSource(&laser);
  EXPECT_EQ(laser.robot(), &robot);
  EXPECT_TRUE(robot.hasRangeSource(&laser));
  EXPECT_EQ(robot.getRangeSourceList()->size(), 1u);

  OvRangeSource *which = nullptr;
  EXPECT_DOUBLE_EQ(robot.nearestRangeInSector(-45, 45, nullptr, &which), 40000);
  EXPECT_EQ(which, &laser);

  robot.addRangeSource(&map);
  EXPECT_DOUBLE_EQ(robot.nearestCumulativeRangeInSector(-45, 45), 700);
  // The map's 700 is nearer, but only the cumulative queries consider it; this one still answers
  // with the laser.
  EXPECT_DOUBLE_EQ(robot.nearestRangeInBox(0, -100, 500, 100, nullptr, &which, false), 40000);
  EXPECT_EQ(which, &laser);
  EXPECT_DOUBLE_EQ(robot.nearestCumulativeRangeInBox(0, -100, 500, 100), 700);

  EXPECT_EQ(robot.findRangeSource("laser"), nullptr);
  // The second argument makes the search ignore case. Removal by name, just below, does not ignore
  // it, so "laser" leaves the source in place.
  EXPECT_EQ(robot.findRangeSource("laser", true), &laser);
  robot.remRangeSource("laser");
  EXPECT_TRUE(robot.hasRangeSource(&laser));
  robot.remRangeSource("Laser");
  EXPECT_FALSE(robot.hasRangeSource(&laser));
  robot.remRangeSource(&map);
  // With no source left the answer is -1. The sources are locals that die before the fixture's
  // robot, so both have to be off its list by now.
  EXPECT_DOUBLE_EQ(robot.nearestRangeInSector(-45, 45), -1);
}

TEST_F(RobotStateTest, StandardHandlersComeFirstAndLast)
{
  std::vector<int> seenAtBack;
  std::vector<int> seenAtFront;
  PacketHandlerFunctor back([&](OvRobotPacket *packet) {
    seenAtBack.push_back(packet->getID());
    return true;
  });
  PacketHandlerFunctor front([&](OvRobotPacket *packet) {
    seenAtFront.push_back(packet->getID());
    return false;
  });
  robot.addPacketHandler(&back, 2);
  robot.addPacketHandler(&front, 1);
  const ControllerPackets::Bytes motor = ControllerPackets::motorData(MotorFields());
  EXPECT_TRUE(feed(0x32, motor));
  EXPECT_TRUE(feed(0x90, ControllerPackets::Writer().s32(1).s32(2).data()));
  EXPECT_TRUE(feed(0xF0, ControllerPackets::Writer().u8(0).u8(0).u8(0).data()));
  // No standard handler claims 0x20, so it travels on to the back handler, whose true becomes the
  // result.
  EXPECT_TRUE(feed(0x20, {1, 2, 3}));
  // The front handler returns false and so passes each packet on, which is why it sees all four.
  EXPECT_EQ(seenAtFront, std::vector<int>({0x32, 0x90, 0xF0, 0x20}));
  // The encoder and IO handlers sit before a handler added later at the back.
  EXPECT_EQ(seenAtBack, std::vector<int>({0x20}));
  // The functors end with this test while the robot lives on in the fixture, so they are taken out
  // first.
  robot.remPacketHandler(&back);
  robot.remPacketHandler(&front);
}

namespace
{
class TableSensingParams : public ConvertingParams
{
public:
  TableSensingParams(bool tableSensing, bool newTableSensing)
  {
    myTableSensingIR = tableSensing;
    myNewTableSensingIR = newTableSensing;
  }
};
} // namespace

TEST_F(RobotStateTest, TableSensorsReadTheirBits)
{
  // The expected sensors tell which byte was read: with these inputs the motor packet's byte
  // triggers 1 and 4, the IO byte 2 and 4. Without table sensing none triggers, clear bits or not.
  struct Case
  {
    bool tableSensing;
    bool newTableSensing;
    int ioDigInBytes;
    bool ir1, ir2, ir3, ir4;
  };
  // Motor packet digital inputs 0x0A (bits 1 and 3 set); IO byte 3 0x06
  // (bits 1 and 2 set). A clear bit triggers.
  const Case cases[] = {
      {false, false, 4, false, false, false, false},
      {true, false, 4, true, false, false, true},
      {true, true, 4, false, true, false, true},
      // The IO packet brought too few bytes: the motor packet's byte counts.
      {true, true, 3, true, false, false, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.tableSensing << c.newTableSensing << c.ioDigInBytes);
    // The robot is kept from case to case, so the three-byte packet arrives after four-byte ones
    // and must not leave the old fourth byte in use.
    robot.setRobotParams(new TableSensingParams(c.tableSensing, c.newTableSensing));
    MotorFields m;
    m.digitalInputs = 0x0A;
    ASSERT_TRUE(feed(0x32, ControllerPackets::motorData(m)));
    ControllerPackets::Writer io;
    io.u8(c.ioDigInBytes);
    // Index 3 is the fourth byte. With three bytes the loop never gets there and sends 0xFF
    // throughout.
    for (int i = 0; i < c.ioDigInBytes; ++i)
      io.u8(i == 3 ? 0x06 : 0xFF);
    io.u8(0).u8(0);
    ASSERT_TRUE(feed(0xF0, io.data()));
    EXPECT_EQ(robot.isTableIR1Triggered(), c.ir1);
    EXPECT_EQ(robot.isTableIR2Triggered(), c.ir2);
    EXPECT_EQ(robot.isTableIR3Triggered(), c.ir3);
    EXPECT_EQ(robot.isTableIR4Triggered(), c.ir4);
  }
}
